// DataBrowser.cpp — the data browser in list view: columns, items in containers, the
// selection set with its notifications, sorting by a stable insertion sort, the client's
// callbacks, in-place editing, cell drawing into the draw log, and the test driver.
#include "HIToolbox/HIDataBrowser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <unordered_map>
#include <utility>

#include "CoreServices/MacMemory.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_databrowser.h"

struct OpaqueDataBrowserItemDataRef {
    DataBrowserPropertyID property = 0;
    bool setRequest = false;
    bool answered = false;
    bool hasText = false;
    std::u16string text;
    bool hasButton = false;
    ThemeButtonValue button = 0;
    bool hasBoolean = false;
    Boolean boolean = 0;
    bool hasItem = false;
    DataBrowserItemID itemID = 0;
};

namespace {

const DataBrowserItemID kRootKey = 0;   // the root's items are kept under the id no item may have

struct Column {
    DataBrowserPropertyDesc desc{};
    UInt16 width = 80;
    UInt32 headerVersion = 0;
    UInt16 minimumWidth = 0, maximumWidth = 0;
    SInt16 titleOffset = 0;
    std::u16string title;
    DataBrowserSortOrder initialOrder = 0;
    ControlFontStyleRec font{};
    ControlButtonContentInfo content{};
};

struct Item {
    DataBrowserItemID parent = kRootKey;
    bool container = false;
    bool open = false;
    bool selected = false;
    unsigned long stamp = 0;   // new on each add and update that names it
    bool waiting = false;      // added or updated since its container was last sorted
};

struct EditSession {
    bool active = false;
    DataBrowserItemID item = 0;
    DataBrowserPropertyID property = 0;
    std::u16string text;
};

// What a container's order was sorted under: when none of it changed, the order still holds,
// and new items need only be sorted in.
struct SortStamp {
    DataBrowserPropertyID property = 0;
    DataBrowserSortOrder order = 0;
    DataBrowserItemCompareUPP compare = nullptr;
    bool operator==(const SortStamp&) const = default;
};

struct Browser {
    ControlRef control = nullptr;
    bool alive = true;
    DataBrowserCallbacks callbacks{};
    DataBrowserCustomCallbacks custom{};
    std::vector<Column> columns;
    std::unordered_map<DataBrowserItemID, Item> items;
    std::set<DataBrowserItemID> selected;   // the items whose Item::selected is set
    std::unordered_map<DataBrowserItemID, std::vector<DataBrowserItemID>> children;   // in sort order
    DataBrowserItemID target = kDataBrowserNoItem;
    DataBrowserPropertyID sortProperty = 0;
    DataBrowserSortOrder sortOrder = kDataBrowserOrderIncreasing;
    UInt16 rowHeight = 16;
    DataBrowserSelectionFlags selectionFlags = 0;
    OptionBits attributes = 0;
    DataBrowserTableViewHiliteStyle hilite = 0;
    bool hScroll = false, vScroll = false, plain = true;
    long autoSizes = 0;
    long sorts = 0;   // containers sorted, for the test face
    bool varWidth = false, varHeight = false;
    DataBrowserPropertyID disclosure = 0;
    bool expandable = false;
    bool activeItems = true;
    EditSession edit;
    std::vector<std::pair<DataBrowserItemID, DataBrowserPropertyID>> revealed;
    // Every update asked for, for the test face: kept in pieces, so that a long list updated
    // row by row never copies what it holds to grow.
    std::deque<std::pair<DataBrowserItemID, DataBrowserPropertyID>> updates;
    // Counts the changes to which rows are shown and in what order (items added or removed,
    // containers sorted, opened or closed). The shown rows are kept with the count they were
    // made at, so drawing a list asks for each cell's place without walking every row again.
    unsigned long shape = 0;
    // Containers whose order holds under the sort they were last sorted with, but for the items
    // added or updated since (unsorted): sorting such a container sorts only those in.
    std::unordered_map<DataBrowserItemID, SortStamp> sortedUnder;
    // Whether the comparator answers false for an item against itself (1) or true (0), found
    // out under the sort strictUnder and kept until the sort changes or the client says its
    // rows changed; -1 while not yet asked.
    int strict = -1;
    SortStamp strictUnder;
    // The count of each container's waiting items (Item::waiting).
    std::unordered_map<DataBrowserItemID, size_t> unsorted;
    // Containers whose sort an add put off until their order is next read: rows added one by
    // one, each filled after it was added, are sorted in once, with the texts they were given.
    std::set<DataBrowserItemID> owed;
    bool settling = false;
    // What the last drawing showed, to tell whether a change to the rows reaches the frame:
    // each row with its stamp (Item::stamp) and state.
    struct ShownCell {
        DataBrowserItemID id;
        unsigned long stamp;
        DataBrowserItemState state;
        bool container;
        bool operator==(const ShownCell&) const = default;
    };
    unsigned long lastStamp = 0, allStamp = 0;
    bool rowsChanged = false;          // rows changed since the last drawing, perhaps out of view
    std::vector<ShownCell> drawnRows;  // empty before the first drawing
    unsigned long drawnAll = 0;
    EditSession drawnEdit;
    unsigned long shownShape = ~0ul;
    std::vector<DataBrowserItemID> shownRows;
    unsigned long shownMade = 0;   // counts the times shownRows was made
    std::unordered_map<DataBrowserItemID, size_t> shownAt;   // made from shownRows when asked
    unsigned long shownAtMade = ~0ul;   // the shownRows it was made from (shownMade)
    bool shownComplete = false;   // shownRows holds every shown row, not only the first ones
    // The row whose cells are being drawn, its place, and the shape it was found at: the
    // client's drawing of a cell asks where the cell lies.
    DataBrowserItemID drawingItem = kDataBrowserNoItem;
    long drawingRow = -1;
    unsigned long drawingShape = 0;
};

typedef std::shared_ptr<Browser> BrowserPtr;

std::map<ControlRef, BrowserPtr>& Browsers()
{
    static std::map<ControlRef, BrowserPtr> map;
    return map;
}

// The control last found and its entry in the map, answered without a look in the map: a
// list's calls come one after the other for one control. Forgotten when the entry goes
// (ForgetDataBrowser).
ControlRef sLastControl = nullptr;
const BrowserPtr* sLastEntry = nullptr;

BrowserPtr Get(ControlRef control)
{
    if (control == sLastControl && control != nullptr && qm_toolkit::IsLiveControl(control))
        return *sLastEntry;
    auto it = Browsers().find(control);
    if (it == Browsers().end() || !qm_toolkit::IsLiveControl(control))
        return nullptr;
    sLastControl = control;
    sLastEntry = &it->second;
    return it->second;
}

Column* FindColumn(Browser& b, DataBrowserPropertyID property)
{
    for (Column& c : b.columns)
        if (c.desc.propertyID == property)
            return &c;
    return nullptr;
}

// Container 0 and the target name the root.
DataBrowserItemID Key(const Browser& b, DataBrowserItemID container)
{
    return container == b.target ? kRootKey : container;
}


DataBrowserItemState StateOf(const Item& item)
{
    return (item.selected ? kDataBrowserItemIsSelected : 0u) | (item.open ? kDataBrowserContainerIsOpen : 0u);
}

bool HasContainer(const Browser& b, DataBrowserItemID key)
{
    if (key == kRootKey)
        return true;
    auto it = b.items.find(key);
    return it != b.items.end() && it->second.container;
}

// The item waits to be sorted in under its container.
void SetWaiting(Browser& b, Item& item)
{
    if (!item.waiting) {
        item.waiting = true;
        ++b.unsorted[item.parent];
    }
}

bool IsWaiting(const Browser& b, DataBrowserItemID id)
{
    auto it = b.items.find(id);
    return it != b.items.end() && it->second.waiting;
}

size_t WaitingCount(const Browser& b, DataBrowserItemID key)
{
    auto it = b.unsorted.find(key);
    return it != b.unsorted.end() ? it->second : 0;
}

// The container's items are sorted in: none waits any longer. When the caller knows which
// items waited (known, and as many as still wait), only those are looked at, else its whole list.
void ClearWaiting(Browser& b, DataBrowserItemID key, const std::vector<DataBrowserItemID>& waited, bool known)
{
    auto count = b.unsorted.find(key);
    if (count == b.unsorted.end())
        return;
    const std::vector<DataBrowserItemID>* list = &waited;
    if (!known || count->second != waited.size()) {
        auto kids = b.children.find(key);
        list = kids != b.children.end() ? &kids->second : nullptr;
    }
    if (list != nullptr)
        for (DataBrowserItemID id : *list) {
            auto it = b.items.find(id);
            if (it != b.items.end() && it->second.parent == key)
                it->second.waiting = false;
        }
    b.unsorted.erase(count);
}

void Notify(Browser& b, DataBrowserItemID item, DataBrowserItemNotification message)
{
    if (b.alive && b.callbacks.u.v1.itemNotificationCallback != nullptr)
        b.callbacks.u.v1.itemNotificationCallback(b.control, item, message);
}

// Hands the request for a property of the item to the client.
void CallData(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property, OpaqueDataBrowserItemDataRef& request)
{
    request.property = property;
    if (b.alive && b.callbacks.u.v1.itemDataCallback != nullptr)
        b.callbacks.u.v1.itemDataCallback(b.control, item, property, &request, false);
}

// Asks the client for a property of the item into the request, made new but for the room of
// its text.
void AskInto(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property, OpaqueDataBrowserItemDataRef& request)
{
    std::u16string room = std::move(request.text);
    room.clear();
    request = OpaqueDataBrowserItemDataRef{};
    request.text = std::move(room);
    CallData(b, item, property, request);
}

// Asks the client for a property of the item; the request as answered.
OpaqueDataBrowserItemDataRef Ask(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property)
{
    OpaqueDataBrowserItemDataRef request;
    CallData(b, item, property, request);
    return request;
}

bool AskBool(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property, bool unanswered)
{
    OpaqueDataBrowserItemDataRef request = Ask(b, item, property);
    return request.hasBoolean ? request.boolean != 0 : unanswered;
}

// Asks the client whether the item is a container and keeps the answer, when the item is
// still there after the client's call. The caller may hand the item it holds: it is looked up
// again only when the client's call took rows out or added some (items stay where they are
// until taken out, and every row taken out changes the browser's shape).
void LearnIsContainer(Browser& b, DataBrowserItemID id, Item* known = nullptr)
{
    const unsigned long shape = b.shape;
    bool isContainer = AskBool(b, id, kDataBrowserItemIsContainerProperty, false);
    if (known != nullptr && b.shape == shape) {
        known->container = isContainer;
        return;
    }
    auto it = b.items.find(id);
    if (it != b.items.end())
        it->second.container = isContainer;
}

void CollectAll(const Browser& b, DataBrowserItemID key, bool recurse, std::vector<DataBrowserItemID>& out)
{
    auto it = b.children.find(key);
    if (it == b.children.end())
        return;
    for (DataBrowserItemID id : it->second) {
        out.push_back(id);
        if (recurse)
            CollectAll(b, id, true, out);
    }
}

// Appends the shown rows under the key in order, up to limit rows in all; false when it
// stopped at the limit with rows left.
bool CollectShown(const Browser& b, DataBrowserItemID key, std::vector<DataBrowserItemID>& out, size_t limit)
{
    auto it = b.children.find(key);
    if (it == b.children.end())
        return true;
    for (DataBrowserItemID id : it->second) {
        if (out.size() >= limit)
            return false;
        out.push_back(id);
        auto item = b.items.find(id);
        if (item != b.items.end() && item->second.open && !CollectShown(b, id, out, limit))
            return false;
    }
    return true;
}

// At least the first limit shown rows in order (all of them when there are fewer), remade only
// when the browser's shape changed since they were made or more rows are wanted. Drawing
// wants only the rows the frame shows: a long list that changes on every tick is not walked
// to its end for them.
const std::vector<DataBrowserItemID>& ShownPrefix(Browser& b, size_t limit)
{
    if (b.shownShape == b.shape && (b.shownComplete || b.shownRows.size() >= limit))
        return b.shownRows;
    b.shownRows.clear();
    b.shownComplete = CollectShown(b, kRootKey, b.shownRows, limit);
    b.shownShape = b.shape;
    ++b.shownMade;
    return b.shownRows;
}

// Each row of shownRows by its item, made when first asked after shownRows was made: telling
// whether the frame shows a change reads the rows in order and asks for no item's place.
const std::unordered_map<DataBrowserItemID, size_t>& ShownAt(Browser& b)
{
    if (b.shownAtMade != b.shownMade) {
        b.shownAt.clear();
        for (size_t row = 0; row < b.shownRows.size(); ++row)
            b.shownAt.emplace(b.shownRows[row], row);
        b.shownAtMade = b.shownMade;
    }
    return b.shownAt;
}

// The shown rows in order.
const std::vector<DataBrowserItemID>& ShownRows(Browser& b)
{
    return ShownPrefix(b, SIZE_MAX);
}

// The item's row among the shown rows, or -1 when it is not shown.
long ShownRow(Browser& b, DataBrowserItemID id)
{
    if (b.shownShape == b.shape) {
        const auto& shownAt = ShownAt(b);
        auto at = shownAt.find(id);
        if (at != shownAt.end())
            return static_cast<long>(at->second);
        if (b.shownComplete)
            return -1;
    }
    ShownRows(b);
    const auto& shownAt = ShownAt(b);
    auto at = shownAt.find(id);
    return at == shownAt.end() ? -1 : static_cast<long>(at->second);
}

long Depth(const Browser& b, DataBrowserItemID id)
{
    long depth = 0;
    for (auto it = b.items.find(id); it != b.items.end() && it->second.parent != kRootKey;
         it = b.items.find(it->second.parent))
        ++depth;
    return depth;
}

// Takes the item and everything inside it out of the browser, deepest first, each notified
// as removed.
void RemoveTree(Browser& b, DataBrowserItemID id)
{
    auto kids = b.children.find(id);
    if (kids != b.children.end()) {
        std::vector<DataBrowserItemID> inside = kids->second;
        for (DataBrowserItemID child : inside)
            RemoveTree(b, child);
        b.children.erase(id);
        b.sortedUnder.erase(id);
        b.unsorted.erase(id);
        b.owed.erase(id);
        ++b.shape;
    }
    auto it = b.items.find(id);
    if (it == b.items.end())
        return;
    auto& siblings = b.children[it->second.parent];
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    if (b.edit.active && b.edit.item == id)
        b.edit.active = false;
    if (it->second.waiting) {
        auto waiting = b.unsorted.find(it->second.parent);
        if (waiting != b.unsorted.end() && --waiting->second == 0)
            b.unsorted.erase(waiting);
    }
    b.items.erase(it);
    b.selected.erase(id);
    ++b.shape;
    Notify(b, id, kDataBrowserItemRemoved);
}

SortStamp StampOf(const Browser& b)
{
    return SortStamp{b.sortProperty, b.sortOrder, b.callbacks.u.v1.itemCompareCallback};
}

// Stable insertion sort: an item moves in front of another only when it compares strictly
// less (less one way and not the other), so a comparator that answers true for equal items
// leaves them in their order. A container sorted before under the same sort, with only some
// items added or updated since, has the others still in order: those few are taken out and
// each put back where the whole sort would put it (after the items it does not come before
// and, among items it ties with, by its place in the list), found by halving; a container not
// sorted before under this sort has all its items put in that way, one after the other.
// The items waiting under a container sorted before all stand at its end, each in order after
// the one in front of it: the list is sorted as it is. Asks the comparator about each waiting
// item once; false as soon as one is out of order (or the browser went away).
template <typename Before>
bool WaitingTailInOrder(const Browser& b, const std::vector<DataBrowserItemID>& list, size_t count, Before before)
{
    const size_t size = list.size();
    if (count > size)
        return false;
    for (size_t i = size - count; i < size; ++i)
        if (!IsWaiting(b, list[i]))
            return false;
    for (size_t i = size - count; i < size; ++i)
        if (i > 0 && (!b.alive || before(list[i], list[i - 1])))
            return false;
    return b.alive;
}

// The first place in [0, last] whose item the moving item goes before, found by halving (last
// when none before it); stops early when the browser goes away.
template <typename GoesBefore>
size_t PlaceByHalving(const Browser& b, size_t last, GoesBefore goesBefore)
{
    size_t lo = 0, hi = last;
    while (lo < hi && b.alive) {
        size_t mid = lo + (hi - lo) / 2;
        if (goesBefore(mid))
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

// The first place in [0, count) whose item the moving item goes before (count when none),
// looking first at the place near, where the row sorted in before this one went: rows that
// come in an order of their own (each going in front of the one before it, say) each find
// their place with a look or two instead of a halving of the whole list. Without such a place
// (near at or past count), or away from it, one look at the end comes first (most often a row
// goes last), then the halving of the side where the place lies. Stops early when the browser
// goes away.
template <typename GoesBefore>
size_t PlaceNear(const Browser& b, size_t count, size_t near, GoesBefore goesBefore)
{
    if (near < count && goesBefore(near)) {
        if (near == 0 || !b.alive || !goesBefore(near - 1))
            return near;
        return PlaceByHalving(b, near - 1, goesBefore);
    }
    const size_t from = near < count ? near + 1 : 0;   // the place lies at or after from
    if (from >= count || !b.alive || !goesBefore(count - 1))
        return count;
    return from + PlaceByHalving(b, count - 1 - from, [&](size_t at) { return goesBefore(from + at); });
}

void SortKey(const BrowserPtr& b, DataBrowserItemID key, bool recurse)
{
    b->owed.erase(key);
    auto found = b->children.find(key);
    if (found == b->children.end())
        return;
    ++b->sorts;
    DataBrowserItemCompareUPP compare = b->callbacks.u.v1.itemCompareCallback;
    std::vector<DataBrowserItemID> ids;
    if (compare != nullptr && found->second.size() <= 1) {
        // A list of one item or none stands in its order: the client is asked nothing (a
        // container given its first item is not taken apart and put together again).
        if (recurse)
            ids = found->second;
        ++b->shape;
        b->sortedUnder[key] = StampOf(*b);
        ClearWaiting(*b, key, found->second, false);
    } else if (compare != nullptr) {
        const SortStamp stamp = StampOf(*b);
        bool decreasing = b->sortOrder == kDataBrowserOrderDecreasing;
        auto less = [&](DataBrowserItemID x, DataBrowserItemID y) {
            return decreasing ? compare(b->control, y, x, b->sortProperty) != 0
                              : compare(b->control, x, y, b->sortProperty) != 0;
        };
        // A comparator that answers false for an item against itself orders strictly: its
        // "less" one way is never "less" the other way too, so a true answer needs no second
        // call. Asked once under a sort, at the first true answer (not again for each row
        // sorted in); a comparator true for an item against itself (true on equal items) is
        // asked both ways every time.
        if (!(b->strictUnder == stamp)) {
            b->strict = -1;
            b->strictUnder = stamp;
        }
        auto before = [&](DataBrowserItemID x, DataBrowserItemID y) {
            if (!less(x, y))
                return false;
            if (b->strict < 0 && b->alive) {
                const int answer = less(x, x) ? 0 : 1;
                if (b->strictUnder == stamp)
                    b->strict = answer;
                return answer == 1 || !less(y, x);
            }
            return b->strict == 1 || !less(y, x);
        };
        auto sorted = b->sortedUnder.find(key);
        const size_t waitingAtStart = WaitingCount(*b, key);
        const bool sortedBefore = sorted != b->sortedUnder.end() && sorted->second == stamp;
        const size_t size = found->second.size();
        // Rows added at the end of a sorted list in their order (a list filled row by row)
        // leave it sorted: it is not copied and taken apart for each row added.
        const bool inPlace =
            sortedBefore &&
            WaitingTailInOrder(*b, found->second, waitingAtStart, before);
        if (!b->alive)
            return;
        found = b->children.find(key);
        if (found == b->children.end() || (inPlace && found->second.size() != size))
            return;   // the client changed the container while it compared
        const size_t waiting = WaitingCount(*b, key);
        // One row added at the end that belongs further up (a list filled out of its order):
        // it was found to come before the row in front of it; its place among the others is
        // found by halving, and it moves there, in the list itself (a long list filled row by
        // row is not copied for each row).
        const bool oneFromTheEnd = !inPlace && !recurse && sortedBefore && waiting == 1 &&
                                   found->second.size() >= 2 && IsWaiting(*b, found->second.back());
        // Several rows added at the end, some out of order (a list filled a tick's rows at a
        // time): each finds its place among the rows before them by halving, and the list is
        // merged in place, from its end (a long list is not copied for each tick).
        bool tailIn = !inPlace && !oneFromTheEnd && !recurse && sortedBefore && waiting >= 2 &&
                      waiting <= found->second.size();
        for (size_t i = found->second.size() - (tailIn ? waiting : 0); tailIn && i < found->second.size(); ++i)
            tailIn = IsWaiting(*b, found->second[i]);
        if ((!inPlace && !oneFromTheEnd && !tailIn) || recurse)
            ids = found->second;
        // The items found waiting, cleared once the sort is done (waitedKnown), else found again
        // along the list then.
        std::vector<DataBrowserItemID> waited;
        bool waitedKnown = false;
        if (inPlace) {
            const std::vector<DataBrowserItemID>& list = found->second;
            waited.assign(list.end() - static_cast<long>(std::min(list.size(), waitingAtStart)), list.end());
            waitedKnown = true;
        }
        if (oneFromTheEnd) {
            const DataBrowserItemID x = found->second.back();
            const size_t count = found->second.size();
            const unsigned long shape = b->shape;
            waited.assign(1, x);
            waitedKnown = true;
            // The list is read for a question only while the browser's shape stands: the client
            // may change the lists while it compares (a list taken out goes with a new shape),
            // which ends the sort.
            const std::vector<DataBrowserItemID>* kept = &found->second;
            const size_t lo = PlaceByHalving(*b, count - 2, [&](size_t at) {
                return b->shape == shape && before(x, (*kept)[at]);
            });
            if (!b->alive)
                return;
            found = b->children.find(key);
            if (b->shape != shape || found == b->children.end() || found->second.size() != count)
                return;   // the client changed the container while it compared
            std::rotate(found->second.begin() + static_cast<long>(lo), found->second.end() - 1, found->second.end());
        } else if (tailIn) {
            const size_t count = found->second.size();
            const size_t firstWaiting = count - waiting;
            const unsigned long shape = b->shape;
            waited.assign(found->second.end() - static_cast<long>(waiting), found->second.end());
            waitedKnown = true;
            // Every row waiting stands after every row kept, so "x before y" is the whole
            // question, each later row asked against the earlier ones. The list is read for a
            // question only while the browser's shape stands (the client may change the lists
            // while it compares, a list taken out going with a new shape, which ends the sort).
            const std::vector<DataBrowserItemID>* kept = &found->second;
            auto beforeKept = [&](DataBrowserItemID x, size_t at) {
                return b->shape == shape && before(x, (*kept)[at]);
            };
            std::vector<std::pair<size_t, size_t>> slots;   // place among the kept, row waiting
            slots.reserve(waiting);
            size_t near = firstWaiting;   // where the row before went
            for (size_t t = 0; t < waiting; ++t) {
                if (!b->alive)
                    return;
                const DataBrowserItemID x = waited[t];
                const size_t slot = PlaceNear(*b, firstWaiting, near, [&](size_t at) { return beforeKept(x, at); });
                slots.push_back({slot, t});
                near = slot;
            }
            std::stable_sort(slots.begin(), slots.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            // The rows that meet at one place, put in order among themselves the same way.
            std::vector<DataBrowserItemID> placed;   // in their final order, with slots alike
            placed.reserve(waiting);
            for (size_t g = 0; g < slots.size();) {
                const size_t start = placed.size();
                size_t near = SIZE_MAX;   // where the row before went among the group's
                size_t h = g;
                for (; h < slots.size() && slots[h].first == slots[g].first; ++h) {
                    const DataBrowserItemID x = waited[slots[h].second];
                    near = PlaceNear(*b, placed.size() - start, near,
                                     [&](size_t at) { return before(x, placed[start + at]); });
                    placed.insert(placed.begin() + static_cast<long>(start + near), x);
                }
                if (!b->alive)
                    return;
                g = h;
            }
            found = b->children.find(key);
            if (b->shape != shape || found == b->children.end() || found->second.size() != count)
                return;   // the client changed the container while it compared
            // Merged from the end: the kept rows move up by the rows placed before them, each
            // run of kept rows between two placed ones in one move.
            std::vector<DataBrowserItemID>& list = found->second;
            size_t out = count, k = firstWaiting, p = waiting;
            while (p > 0) {
                const size_t slot = slots[p - 1].first;
                if (k > slot) {
                    std::move_backward(list.begin() + static_cast<long>(slot), list.begin() + static_cast<long>(k),
                                       list.begin() + static_cast<long>(out));
                    out -= k - slot;
                    k = slot;
                }
                list[--out] = placed[--p];
            }
        } else if (!inPlace) {
            // The items to sort in, in list order: those waiting under a container sorted
            // before, or every item of a container never sorted under this sort.
            std::vector<size_t> places;
            if (!sortedBefore) {
                places.resize(ids.size());
                for (size_t i = 0; i < ids.size(); ++i)
                    places[i] = i;
            } else if (waiting > 0) {
                // Rows added since the last sort stand at the end: when every waiting item is
                // there, the rest of the list is not looked at.
                places.reserve(waiting);
                const size_t tail = std::min(waiting, ids.size());
                size_t inTail = 0;
                for (size_t i = ids.size() - tail; i < ids.size(); ++i)
                    if (IsWaiting(*b, ids[i]))
                        ++inTail;
                for (size_t i = inTail == waiting ? ids.size() - tail : 0; i < ids.size(); ++i)
                    if (IsWaiting(*b, ids[i]))
                        places.push_back(i);
                for (size_t at : places)
                    waited.push_back(ids[at]);
                waitedKnown = true;
            }
            std::vector<std::pair<DataBrowserItemID, size_t>> kept, taken;   // with their places
            kept.reserve(ids.size());
            taken.reserve(places.size());
            size_t next = 0;
            for (size_t i = 0; i < ids.size(); ++i) {
                if (next < places.size() && places[next] == i) {
                    taken.push_back({ids[i], i});
                    ++next;
                } else {
                    kept.push_back({ids[i], i});
                }
            }
            // x before y by the sort, or tied and earlier in the list.
            auto precedes = [&](const std::pair<DataBrowserItemID, size_t>& x,
                                const std::pair<DataBrowserItemID, size_t>& y) {
                return x.second < y.second ? !before(y.first, x.first) : before(x.first, y.first);
            };
            // Each item taken out finds its place among the kept ones by halving (they stay
            // where they are meanwhile); items that meet at one place are put in order among
            // themselves the same way, and the list is made again in one pass.
            std::vector<std::pair<size_t, size_t>> slots;   // place among the kept, item taken
            slots.reserve(taken.size());
            for (size_t t = 0; t < taken.size(); ++t) {
                if (!b->alive)
                    return;
                const auto& x = taken[t];
                // Most often an item goes last (rows added in order): one look at the end.
                size_t slot = kept.size();
                if (!kept.empty() && precedes(x, kept.back()))
                    slot = PlaceByHalving(*b, kept.size() - 1, [&](size_t at) { return precedes(x, kept[at]); });
                slots.push_back({slot, t});
            }
            std::stable_sort(slots.begin(), slots.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            std::vector<std::pair<DataBrowserItemID, size_t>> group;
            size_t out = 0, k = 0;
            for (size_t g = 0; g < slots.size();) {
                group.clear();
                size_t h = g;
                for (; h < slots.size() && slots[h].first == slots[g].first; ++h) {
                    const auto& x = taken[slots[h].second];
                    if (group.empty() || !precedes(x, group.back())) {
                        group.push_back(x);
                        continue;
                    }
                    const size_t lo =
                        PlaceByHalving(*b, group.size() - 1, [&](size_t at) { return precedes(x, group[at]); });
                    group.insert(group.begin() + static_cast<long>(lo), x);
                }
                if (!b->alive)
                    return;
                while (k < slots[g].first)
                    ids[out++] = kept[k++].first;
                for (const auto& x : group)
                    ids[out++] = x.first;
                g = h;
            }
            while (k < kept.size())
                ids[out++] = kept[k++].first;
        }
        if (!inPlace && !oneFromTheEnd && !tailIn) {
            if (!b->alive)
                return;
            found = b->children.find(key);
            if (found == b->children.end() || found->second.size() != ids.size())
                return;   // the client changed the container while it compared
            found->second = ids;
        }
        ++b->shape;
        if (StampOf(*b) == stamp)
            b->sortedUnder[key] = stamp;
        else
            b->sortedUnder.erase(key);
        ClearWaiting(*b, key, waited, waitedKnown);
    } else if (recurse) {
        ids = found->second;
    }
    if (recurse)
        for (DataBrowserItemID id : ids)
            if (b->alive && b->children.count(id) != 0)
                SortKey(b, id, true);
}

// Sorts the containers whose sort an add put off. Called before anything reads an order; a
// read from the client's comparator while it runs sees the order as it stands.
void Settle(const BrowserPtr& b)
{
    if (b->settling || b->owed.empty())
        return;
    b->settling = true;
    while (!b->owed.empty() && b->alive) {
        const DataBrowserItemID key = *b->owed.begin();
        b->owed.erase(b->owed.begin());
        SortKey(b, key, false);
    }
    b->settling = false;
}

void MarkChanged(Browser& b)
{
    if (qm_toolkit::IsLiveControl(b.control))
        b.control->needsDisplay = true;
}

// Rows were added, removed, updated, moved, opened, closed or (de)selected: the control is
// drawn again only when that changed what its frame shows (qm_toolkit::DataBrowserShowsChange).
void MarkRowsChanged(Browser& b)
{
    b.rowsChanged = true;
    qm_toolkit::NoteMarkSet();
}

// How far apart rows lie: the row height asked for, but at least what a line of the list's
// text needs (a list may ask for less, as the framework's lists do). Cells are laid out, drawn
// and shown at this height, so what a client draws into a cell keeps its shape on screen.
long RowPitch(const Browser& b)
{
    return std::max<long>(b.rowHeight, qm_toolkit::kDataBrowserMinRowPitch);
}

// The rows the frame shows: those that start inside it.
size_t VisibleRows(const Browser& b)
{
    const long pitch = RowPitch(b);
    const long visible = (b.control->bounds.bottom - b.control->bounds.top + pitch - 1) / pitch;
    return visible > 0 ? static_cast<size_t>(visible) : 0;
}

// The visible rows in order with what their drawing shows.
std::vector<Browser::ShownCell> VisibleCells(Browser& b)
{
    const size_t visible = VisibleRows(b);
    const std::vector<DataBrowserItemID>& shown = ShownPrefix(b, visible);
    const size_t count = std::min(visible, shown.size());
    std::vector<Browser::ShownCell> cells;
    cells.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const DataBrowserItemID id = shown[i];
        auto item = b.items.find(id);
        cells.push_back(Browser::ShownCell{id, item != b.items.end() ? item->second.stamp : 0,
                                           item != b.items.end() ? StateOf(item->second) : 0u,
                                           item != b.items.end() && item->second.container});
    }
    return cells;
}

bool SameEdit(const EditSession& a, const EditSession& b)
{
    return a.active == b.active && (!a.active || (a.item == b.item && a.property == b.property && a.text == b.text));
}

std::vector<DataBrowserItemID> AllInOrder(const Browser& b)
{
    std::vector<DataBrowserItemID> out;
    CollectAll(b, kRootKey, true, out);
    return out;
}

// Up to this many items are put in list order by their places among their siblings; more are
// picked out of a walk of the whole list.
const size_t kFewItems = 64;

// The item's place in the list as the places of it and its containers among their siblings,
// outermost first.
std::vector<size_t> PlaceInList(const Browser& b, DataBrowserItemID id)
{
    std::vector<size_t> place;
    for (auto it = b.items.find(id); it != b.items.end(); it = b.items.find(it->second.parent)) {
        auto siblings = b.children.find(it->second.parent);
        size_t at = 0;
        if (siblings != b.children.end())
            at = static_cast<size_t>(std::find(siblings->second.begin(), siblings->second.end(), id) -
                                     siblings->second.begin());
        place.push_back(at);
        if (it->second.parent == kRootKey)
            break;
        id = it->second.parent;
    }
    std::reverse(place.begin(), place.end());
    return place;
}

// A few items in list order, without a walk of the whole list.
std::vector<DataBrowserItemID> FewInListOrder(const Browser& b, const std::vector<DataBrowserItemID>& ids)
{
    // One item or none is in order as it is: its place (a search of its siblings, at every
    // level) is not looked for.
    if (ids.size() < 2)
        return ids;
    std::vector<std::pair<std::vector<size_t>, DataBrowserItemID>> placed;
    placed.reserve(ids.size());
    for (DataBrowserItemID id : ids)
        placed.push_back({PlaceInList(b, id), id});
    std::sort(placed.begin(), placed.end());
    std::vector<DataBrowserItemID> out;
    out.reserve(placed.size());
    for (const auto& p : placed)
        out.push_back(p.second);
    return out;
}

// Whether the item lies in the container: directly, or (recurse) at any depth.
bool Inside(const Browser& b, DataBrowserItemID id, DataBrowserItemID key, bool recurse)
{
    for (auto it = b.items.find(id); it != b.items.end(); it = b.items.find(it->second.parent)) {
        if (it->second.parent == key)
            return true;
        if (!recurse || it->second.parent == kRootKey)
            return false;
    }
    return false;
}

// Applies a new selection set with the notifications in the toolkit's order. A change of a
// few items is found from the selection kept, not from a walk of every item.
void ApplySelection(const BrowserPtr& b, const std::set<DataBrowserItemID>& wanted)
{
    Settle(b);
    std::vector<DataBrowserItemID> off, on;
    if (wanted.size() + b->selected.size() <= kFewItems) {
        for (DataBrowserItemID id : b->selected)
            if (wanted.count(id) == 0)
                off.push_back(id);
        for (DataBrowserItemID id : wanted)
            if (b->selected.count(id) == 0 && b->items.count(id) != 0)
                on.push_back(id);
        off = FewInListOrder(*b, off);
        on = FewInListOrder(*b, on);
    } else {
        std::vector<DataBrowserItemID> order = AllInOrder(*b);
        for (DataBrowserItemID id : order) {
            bool now = b->items[id].selected;
            bool then = wanted.count(id) != 0;
            if (now && !then)
                off.push_back(id);
            if (!now && then)
                on.push_back(id);
        }
    }
    if (off.empty() && on.empty())
        return;
    for (DataBrowserItemID id : off) {
        b->items[id].selected = false;
        b->selected.erase(id);
    }
    for (DataBrowserItemID id : on) {
        b->items[id].selected = true;
        b->selected.insert(id);
    }
    MarkRowsChanged(*b);
    for (DataBrowserItemID id : off)
        Notify(*b, id, kDataBrowserItemDeselected);
    for (DataBrowserItemID id : on)
        Notify(*b, id, kDataBrowserItemSelected);
    Notify(*b, on.empty() ? off.back() : on.back(), kDataBrowserSelectionSetChanged);
}

std::set<DataBrowserItemID> Selected(const Browser& b)
{
    return b.selected;
}

// The part's bounds in the item's row, when the row is shown; the depth, when known (-1 when
// not), spares walking the item's containers for the disclosure column.
bool PartBoundsInRow(Browser& b, long row, DataBrowserItemID item, DataBrowserPropertyID property,
                     DataBrowserPropertyPart part, Rect* out, long depth = -1)
{
    if (row < 0)
        return false;
    short left = b.control->bounds.left;
    const Column* column = nullptr;
    for (const Column& c : b.columns) {
        if (c.desc.propertyID == property) {
            column = &c;
            break;
        }
        left = static_cast<short>(left + c.width);
    }
    if (column == nullptr)
        return false;
    const long pitch = RowPitch(b);
    short top = static_cast<short>(b.control->bounds.top + row * pitch);
    *out = Rect{top, left, static_cast<short>(top + pitch), static_cast<short>(left + column->width)};
    if (property == b.disclosure && (part == kDataBrowserPropertyDisclosurePart ||
                                     part == kDataBrowserPropertyContentPart)) {
        short triangle = static_cast<short>(left + (depth >= 0 ? depth : Depth(b, item)) * 16);
        if (part == kDataBrowserPropertyDisclosurePart) {
            out->left = triangle;
            out->right = static_cast<short>(triangle + 16);
        } else {
            out->left = static_cast<short>(triangle + 16);
        }
    }
    return true;
}

bool PartBounds(Browser& b, DataBrowserItemID item, DataBrowserPropertyID property,
                DataBrowserPropertyPart part, Rect* out)
{
    return PartBoundsInRow(b, ShownRow(b, item), item, property, part, out);
}

void TakeHeader(Column& column, const DataBrowserListViewHeaderDesc& h)
{
    column.headerVersion = h.version;
    column.minimumWidth = h.minimumWidth;
    column.maximumWidth = h.maximumWidth;
    column.titleOffset = h.titleOffset;
    column.title = qm_toolkit::ToU16(h.titleString);
    column.initialOrder = h.initialOrder;
    column.font = h.btnFontStyle;
    column.content = h.btnContentInfo;
}

void EndEdit(const BrowserPtr& b, bool commit)
{
    EditSession session = b->edit;
    b->edit.active = false;
    if (commit && b->callbacks.u.v1.itemDataCallback != nullptr) {
        OpaqueDataBrowserItemDataRef request;
        request.property = session.property;
        request.setRequest = true;
        request.hasText = true;
        request.text = session.text;
        b->callbacks.u.v1.itemDataCallback(b->control, session.item, session.property, &request, true);
    }
    MarkChanged(*b);
    Notify(*b, session.item, kDataBrowserEditStopped);
}

}  // namespace

// --- Callbacks ----------------------------------------------------------------------------

namespace {

// Clears a callback table of the version the caller states; paramErr for another version.
template <typename Table>
OSStatus ClearCallbacks(Table* callbacks, UInt32 latestVersion)
{
    if (callbacks == nullptr || callbacks->version != latestVersion)
        return paramErr;
    std::memset(&callbacks->u, 0, sizeof callbacks->u);
    return noErr;
}

}  // namespace

OSStatus InitDataBrowserCallbacks(DataBrowserCallbacks* callbacks)
{
    return ClearCallbacks(callbacks, kDataBrowserLatestCallbacks);
}

OSStatus InitDataBrowserCustomCallbacks(DataBrowserCustomCallbacks* callbacks)
{
    return ClearCallbacks(callbacks, kDataBrowserLatestCustomCallbacks);
}

// --- Creation and settings ------------------------------------------------------------------

OSStatus CreateDataBrowserControl(WindowRef window, const Rect* boundsRect, DataBrowserViewStyle style,
                                  ControlRef* outControl)
{
    if (outControl == nullptr || boundsRect == nullptr)
        return paramErr;
    *outControl = nullptr;
    if (!qm_toolkit::IsLiveWindow(window))
        return errInvalidWindowRef;
    if (style != kDataBrowserListView)
        return paramErr;   // only the list view is here
    ControlRef c = qm_toolkit::MakeControl(window, kControlKindDataBrowser, boundsRect, nullptr);
    c->features = kControlSupportsFocus | kControlGetsFocusOnClick | kControlSupportsDataAccess;
    auto b = std::make_shared<Browser>();
    b->control = c;
    Browsers()[c] = b;
    *outControl = c;
    return noErr;
}

#define QM_BROWSER(control)                 \
    BrowserPtr b = Get(control);            \
    if (b == nullptr)                       \
        return errUnknownControl

namespace {

// Keeps one setting of the browser; errUnknownControl when it is no live browser.
template <typename Field, typename Value>
OSStatus WriteSetting(ControlRef browser, Field Browser::*field, Value value)
{
    QM_BROWSER(browser);
    b.get()->*field = static_cast<Field>(value);
    return noErr;
}

// Reads one setting of the browser into *out; paramErr without out.
template <typename Field>
OSStatus ReadSetting(ControlRef browser, Field Browser::*field, Field* out)
{
    QM_BROWSER(browser);
    if (out == nullptr)
        return paramErr;
    *out = b.get()->*field;
    return noErr;
}

// Takes a client's callback table of the version the browser knows; paramErr for another.
template <typename Table>
OSStatus TakeCallbacks(ControlRef browser, Table Browser::*field, const Table* callbacks, UInt32 latestVersion)
{
    QM_BROWSER(browser);
    if (callbacks == nullptr || callbacks->version != latestVersion)
        return paramErr;
    b.get()->*field = *callbacks;
    return noErr;
}

}  // namespace

OSStatus SetDataBrowserHasScrollBars(ControlRef browser, Boolean horiz, Boolean vert)
{
    QM_BROWSER(browser);
    b->hScroll = horiz != 0;
    b->vScroll = vert != 0;
    return noErr;
}

OSStatus SetDataBrowserTableViewRowHeight(ControlRef browser, UInt16 height)
{
    QM_BROWSER(browser);
    b->rowHeight = height;
    MarkChanged(*b);
    return noErr;
}

OSStatus GetDataBrowserTableViewRowHeight(ControlRef browser, UInt16* height)
{
    return ReadSetting(browser, &Browser::rowHeight, height);
}

OSStatus SetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder order)
{
    return WriteSetting(browser, &Browser::sortOrder, order);
}

OSStatus GetDataBrowserSortOrder(ControlRef browser, DataBrowserSortOrder* order)
{
    return ReadSetting(browser, &Browser::sortOrder, order);
}

OSStatus SetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID property)
{
    QM_BROWSER(browser);
    if (FindColumn(*b, property) == nullptr)
        return errDataBrowserPropertyNotFound;
    b->sortProperty = property;
    return noErr;
}

OSStatus GetDataBrowserSortProperty(ControlRef browser, DataBrowserPropertyID* property)
{
    return ReadSetting(browser, &Browser::sortProperty, property);
}

OSStatus SetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags flags)
{
    return WriteSetting(browser, &Browser::selectionFlags, flags);
}

OSStatus GetDataBrowserSelectionFlags(ControlRef browser, DataBrowserSelectionFlags* flags)
{
    return ReadSetting(browser, &Browser::selectionFlags, flags);
}

OSStatus SetDataBrowserListViewUsePlainBackground(ControlRef browser, Boolean usePlainBackground)
{
    return WriteSetting(browser, &Browser::plain, usePlainBackground != 0);
}

OSStatus AutoSizeDataBrowserListViewColumns(ControlRef browser)
{
    QM_BROWSER(browser);
    ++b->autoSizes;
    return noErr;
}

OSStatus SetDataBrowserTableViewHiliteStyle(ControlRef browser, DataBrowserTableViewHiliteStyle style)
{
    return WriteSetting(browser, &Browser::hilite, style);
}

OSStatus DataBrowserChangeAttributes(ControlRef browser, OptionBits toSet, OptionBits toClear)
{
    QM_BROWSER(browser);
    b->attributes = (b->attributes | toSet) & ~toClear;
    return noErr;
}

OSStatus DataBrowserGetAttributes(ControlRef browser, OptionBits* attributes)
{
    return ReadSetting(browser, &Browser::attributes, attributes);
}

OSStatus SetDataBrowserCallbacks(ControlRef browser, const DataBrowserCallbacks* callbacks)
{
    return TakeCallbacks(browser, &Browser::callbacks, callbacks, kDataBrowserLatestCallbacks);
}

OSStatus GetDataBrowserCallbacks(ControlRef browser, DataBrowserCallbacks* callbacks)
{
    return ReadSetting(browser, &Browser::callbacks, callbacks);
}

OSStatus SetDataBrowserCustomCallbacks(ControlRef browser, const DataBrowserCustomCallbacks* callbacks)
{
    return TakeCallbacks(browser, &Browser::custom, callbacks, kDataBrowserLatestCustomCallbacks);
}

OSStatus SetDataBrowserActiveItems(ControlRef browser, Boolean active)
{
    return WriteSetting(browser, &Browser::activeItems, active != 0);
}

// --- Columns ------------------------------------------------------------------------------

OSStatus AddDataBrowserListViewColumn(ControlRef browser, DataBrowserListViewColumnDesc* columnDesc,
                                      DataBrowserTableViewColumnIndex position)
{
    QM_BROWSER(browser);
    if (columnDesc == nullptr)
        return paramErr;
    DataBrowserPropertyID property = columnDesc->propertyDesc.propertyID;
    if (property < 1024 || FindColumn(*b, property) != nullptr)
        return errDataBrowserPropertyNotSupported;
    Column column;
    column.desc = columnDesc->propertyDesc;
    TakeHeader(column, columnDesc->headerBtnDesc);
    if (position >= b->columns.size())
        b->columns.push_back(column);
    else
        b->columns.insert(b->columns.begin() + position, column);
    if (b->sortProperty == 0)
        b->sortProperty = property;
    MarkChanged(*b);
    return noErr;
}

OSStatus RemoveDataBrowserTableViewColumn(ControlRef browser, DataBrowserTableViewColumnID column)
{
    QM_BROWSER(browser);
    for (auto it = b->columns.begin(); it != b->columns.end(); ++it)
        if (it->desc.propertyID == column) {
            b->columns.erase(it);
            if (b->sortProperty == column)
                b->sortProperty = b->columns.empty() ? 0 : b->columns.front().desc.propertyID;
            return noErr;
        }
    return errDataBrowserPropertyNotFound;
}

OSStatus GetDataBrowserTableViewColumnCount(ControlRef browser, UInt32* numColumns)
{
    QM_BROWSER(browser);
    if (numColumns == nullptr)
        return paramErr;
    *numColumns = static_cast<UInt32>(b->columns.size());
    return noErr;
}

OSStatus SetDataBrowserTableViewGeometry(ControlRef browser, Boolean variableWidthColumns,
                                         Boolean variableHeightRows)
{
    QM_BROWSER(browser);
    b->varWidth = variableWidthColumns != 0;
    b->varHeight = variableHeightRows != 0;
    return noErr;
}

OSStatus SetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16 width)
{
    QM_BROWSER(browser);
    Column* c = FindColumn(*b, column);
    if (c == nullptr)
        return errDataBrowserPropertyNotFound;
    c->width = width;
    MarkChanged(*b);
    return noErr;
}

OSStatus GetDataBrowserTableViewNamedColumnWidth(ControlRef browser, DataBrowserTableViewColumnID column,
                                                 UInt16* width)
{
    QM_BROWSER(browser);
    Column* c = FindColumn(*b, column);
    if (c == nullptr || width == nullptr)
        return c == nullptr ? errDataBrowserPropertyNotFound : static_cast<OSStatus>(paramErr);
    *width = c->width;
    return noErr;
}

OSStatus SetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc)
{
    QM_BROWSER(browser);
    Column* c = FindColumn(*b, column);
    if (c == nullptr)
        return errDataBrowserPropertyNotFound;
    if (desc == nullptr)
        return paramErr;
    TakeHeader(*c, *desc);
    MarkChanged(*b);
    return noErr;
}

OSStatus GetDataBrowserListViewHeaderDesc(ControlRef browser, DataBrowserTableViewColumnID column,
                                          DataBrowserListViewHeaderDesc* desc)
{
    QM_BROWSER(browser);
    Column* c = FindColumn(*b, column);
    if (c == nullptr)
        return errDataBrowserPropertyNotFound;
    if (desc == nullptr)
        return paramErr;
    desc->version = c->headerVersion;
    desc->minimumWidth = c->minimumWidth;
    desc->maximumWidth = c->maximumWidth;
    desc->titleOffset = c->titleOffset;
    desc->titleString = qm_toolkit::FromU16(c->title);
    desc->initialOrder = c->initialOrder;
    desc->btnFontStyle = c->font;
    desc->btnContentInfo = c->content;
    return noErr;
}

OSStatus SetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID column,
                                                Boolean expandableRows)
{
    QM_BROWSER(browser);
    if (FindColumn(*b, column) == nullptr)
        return errDataBrowserPropertyNotFound;
    b->disclosure = column;
    b->expandable = expandableRows != 0;
    return noErr;
}

OSStatus GetDataBrowserListViewDisclosureColumn(ControlRef browser, DataBrowserTableViewColumnID* column,
                                                Boolean* expandableRows)
{
    QM_BROWSER(browser);
    if (column != nullptr)
        *column = b->disclosure;
    if (expandableRows != nullptr)
        *expandableRows = b->expandable ? 1 : 0;
    return noErr;
}

OSStatus SetDataBrowserTarget(ControlRef browser, DataBrowserItemID target)
{
    QM_BROWSER(browser);
    if (target != kDataBrowserNoItem && b->items.count(target) != 0)
        return paramErr;   // an item of the browser cannot stand for the root
    b->target = target;
    return noErr;
}

OSStatus GetDataBrowserTarget(ControlRef browser, DataBrowserItemID* target)
{
    return ReadSetting(browser, &Browser::target, target);
}

// --- Items --------------------------------------------------------------------------------

OSStatus AddDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                             const DataBrowserItemID* items, DataBrowserPropertyID)
{
    QM_BROWSER(browser);
    if (numItems > 0 && items == nullptr)
        return paramErr;
    DataBrowserItemID key = Key(*b, container);
    // The container's item (none for the root), found again only when rows came or went in
    // the client's callbacks: items stay where they are until taken out.
    const Item* holder = nullptr;
    if (key != kRootKey) {
        auto it = b->items.find(key);
        if (it == b->items.end() || !it->second.container)
            return errDataBrowserItemNotFound;
        holder = &it->second;
    }
    unsigned long holderShape = b->shape;
    OSStatus result = noErr;
    // The container's list and its count of waiting items, found once for the whole call:
    // they stay where they are while no row is added or taken out elsewhere or sorted (the
    // client's callbacks may do so), which the browser's shape tells.
    std::vector<DataBrowserItemID>* kids = nullptr;
    size_t* waiting = nullptr;
    unsigned long knownShape = 0;
    for (UInt32 i = 0; i < numItems && b->alive; ++i) {
        DataBrowserItemID id = items[i];
        if (id == kDataBrowserNoItem || id == b->target) {
            result = paramErr;
            continue;
        }
        if (b->shape != holderShape && key != kRootKey) {
            auto it = b->items.find(key);
            holder = it != b->items.end() ? &it->second : nullptr;
            holderShape = b->shape;
        }
        if (key != kRootKey && (holder == nullptr || !holder->container)) {
            if (b->items.count(id) != 0) {
                result = errDataBrowserItemNotAdded;
                continue;
            }
            return errDataBrowserItemNotFound;   // the client removed it meanwhile
        }
        auto [placed, fresh] = b->items.try_emplace(id);
        if (!fresh) {
            result = errDataBrowserItemNotAdded;
            continue;
        }
        if (kids == nullptr || b->shape != knownShape) {
            kids = &b->children[key];
            waiting = &b->unsorted[key];
        }
        placed->second.parent = key;
        placed->second.stamp = ++b->lastStamp;
        placed->second.waiting = true;   // waits to be sorted in (SetWaiting)
        ++*waiting;
        kids->push_back(id);
        knownShape = ++b->shape;
        holderShape = knownShape;
        LearnIsContainer(*b, id, &placed->second);
        Notify(*b, id, kDataBrowserItemAdded);
    }
    // Sorted when its order is read (Settle). A list of one item or none stands in its order:
    // a container given its one row (as each of a long list's rows may be) is not sorted for it,
    // and its row waits until a second one comes, when the container is sorted whole.
    const std::vector<DataBrowserItemID>* list = kids != nullptr && b->shape == knownShape ? kids : nullptr;
    if (list == nullptr) {
        auto found = b->children.find(key);
        list = found != b->children.end() ? &found->second : nullptr;
    }
    if (list == nullptr || list->size() > 1)
        b->owed.insert(key);
    MarkRowsChanged(*b);
    return result;
}

OSStatus RemoveDataBrowserItems(ControlRef browser, DataBrowserItemID container, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID)
{
    QM_BROWSER(browser);
    DataBrowserItemID key = Key(*b, container);
    std::vector<DataBrowserItemID> gone;
    if (numItems == 0) {
        auto it = b->children.find(key);
        if (it != b->children.end())
            gone = it->second;
    } else {
        if (items == nullptr)
            return paramErr;
        gone.assign(items, items + numItems);
    }
    OSStatus result = noErr;
    for (DataBrowserItemID id : gone) {
        if (!b->alive)
            break;
        auto it = b->items.find(id);
        if (it == b->items.end() || it->second.parent != key) {
            result = errDataBrowserItemNotFound;
            continue;
        }
        RemoveTree(*b, id);
    }
    MarkRowsChanged(*b);
    return result;
}

OSStatus UpdateDataBrowserItems(ControlRef browser, DataBrowserItemID, UInt32 numItems,
                                const DataBrowserItemID* items, DataBrowserPropertyID, DataBrowserPropertyID propertyID)
{
    QM_BROWSER(browser);
    if (numItems > 0 && items == nullptr)
        return paramErr;
    // The items named, copied from the caller before the client is asked anything (one, the
    // common case, without a list made for it).
    DataBrowserItemID single = numItems == 1 ? items[0] : kDataBrowserNoItem;
    std::vector<DataBrowserItemID> several;
    if (numItems > 1)
        several.assign(items, items + numItems);
    const std::span<const DataBrowserItemID> ids =
        numItems == 1 ? std::span<const DataBrowserItemID>(&single, 1) : std::span<const DataBrowserItemID>(several);
    // The client's answers may differ now, the sort keys among them: the items are sorted in
    // again by the next sort; with no items named, every container is sorted whole.
    if (numItems == 0) {
        b->sortedUnder.clear();
        b->strict = -1;
        b->allStamp = ++b->lastStamp;
    }
    Item* first = nullptr;   // the one item named, found here (no client call comes between)
    for (DataBrowserItemID id : ids) {
        auto item = b->items.find(id);
        if (item != b->items.end()) {
            SetWaiting(*b, item->second);
            item->second.stamp = ++b->lastStamp;
            if (numItems == 1)
                first = &item->second;
        }
    }
    for (DataBrowserItemID id : ids) {
        b->updates.push_back({id, propertyID});
        // An item may have become a container (or stopped being one) since it was added.
        if (first != nullptr || b->items.count(id) != 0) {
            LearnIsContainer(*b, id, first);
            if (!b->alive)
                return noErr;
        }
    }
    if (numItems == 0)
        b->updates.push_back({kDataBrowserNoItem, propertyID});
    MarkRowsChanged(*b);
    return noErr;
}

namespace {

std::vector<DataBrowserItemID> Matching(const Browser& b, DataBrowserItemID container, bool recurse,
                                        DataBrowserItemState state)
{
    std::vector<DataBrowserItemID> all, out;
    if (state == kDataBrowserItemIsSelected && b.selected.size() <= kFewItems) {
        // The selected items, from the selection kept: the list is not walked for a few.
        const DataBrowserItemID key = Key(b, container);
        for (DataBrowserItemID id : b.selected)
            if (Inside(b, id, key, recurse))
                out.push_back(id);
        return FewInListOrder(b, out);
    }
    CollectAll(b, Key(b, container), recurse, all);
    for (DataBrowserItemID id : all) {
        DataBrowserItemState has = StateOf(b.items.at(id));
        if (state == kDataBrowserItemAnyState || (has & state) == state)
            out.push_back(id);
    }
    return out;
}

}  // namespace

OSStatus GetDataBrowserItems(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                             DataBrowserItemState state, Handle items)
{
    QM_BROWSER(browser);
    if (items == nullptr)
        return paramErr;
    if (!HasContainer(*b, Key(*b, container)))
        return errDataBrowserItemNotFound;
    Settle(b);
    std::vector<DataBrowserItemID> found = Matching(*b, container, recurse != 0, state);
    Size old = GetHandleSize(items);
    Size bytes = static_cast<Size>(found.size() * sizeof(DataBrowserItemID));
    SetHandleSize(items, old + bytes);
    if (GetHandleSize(items) != old + bytes)
        return memFullErr;
    if (bytes > 0)
        std::memcpy(*items + old, found.data(), static_cast<size_t>(bytes));
    return noErr;
}

OSStatus ForEachDataBrowserItem(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                DataBrowserItemState state, DataBrowserItemUPP callback, void* clientData)
{
    QM_BROWSER(browser);
    if (callback == nullptr)
        return paramErr;
    const DataBrowserItemID key = Key(*b, container);
    if (!HasContainer(*b, key))
        return errDataBrowserItemNotFound;
    Settle(b);
    if (recurse == 0 && state == kDataBrowserItemAnyState) {
        // A container's own items: read where they are kept, nothing gathered.
        auto kids = b->children.find(key);
        if (kids == b->children.end())
            return noErr;
        for (DataBrowserItemID id : kids->second)
            callback(id, StateOf(b->items.at(id)), clientData);
        return noErr;
    }
    for (DataBrowserItemID id : Matching(*b, container, recurse != 0, state))
        callback(id, StateOf(b->items.at(id)), clientData);
    return noErr;
}

OSStatus GetDataBrowserItemCount(ControlRef browser, DataBrowserItemID container, Boolean recurse,
                                 DataBrowserItemState state, UInt32* numItems)
{
    QM_BROWSER(browser);
    if (numItems == nullptr)
        return paramErr;
    if (!HasContainer(*b, Key(*b, container)))
        return errDataBrowserItemNotFound;
    if (recurse == 0 && state == kDataBrowserItemAnyState) {
        auto kids = b->children.find(Key(*b, container));
        *numItems = kids == b->children.end() ? 0 : static_cast<UInt32>(kids->second.size());
        return noErr;
    }
    Settle(b);
    *numItems = static_cast<UInt32>(Matching(*b, container, recurse != 0, state).size());
    return noErr;
}

OSStatus GetDataBrowserItemState(ControlRef browser, DataBrowserItemID item, DataBrowserItemState* state)
{
    QM_BROWSER(browser);
    auto it = b->items.find(item);
    if (it == b->items.end())
        return errDataBrowserItemNotFound;
    if (state != nullptr)
        *state = StateOf(it->second);
    return noErr;
}

OSStatus SetDataBrowserSelectedItems(ControlRef browser, UInt32 numItems, const DataBrowserItemID* items,
                                     DataBrowserSetOption operation)
{
    QM_BROWSER(browser);
    if (numItems > 0 && items == nullptr)
        return paramErr;
    std::set<DataBrowserItemID> wanted = operation == kDataBrowserItemsAssign ? std::set<DataBrowserItemID>()
                                                                               : Selected(*b);
    for (UInt32 i = 0; i < numItems; ++i) {
        DataBrowserItemID id = items[i];
        if (b->items.count(id) == 0)
            continue;
        switch (operation) {
        case kDataBrowserItemsAssign:
        case kDataBrowserItemsAdd:
            wanted.insert(id);
            break;
        case kDataBrowserItemsRemove:
            wanted.erase(id);
            break;
        case kDataBrowserItemsToggle:
            if (!wanted.erase(id))
                wanted.insert(id);
            break;
        default:
            return paramErr;
        }
        if ((b->selectionFlags & kDataBrowserSelectOnlyOne) != 0 && wanted.count(id) != 0)
            wanted = {id};
    }
    ApplySelection(b, wanted);
    return noErr;
}

Boolean IsDataBrowserItemSelected(ControlRef browser, DataBrowserItemID item)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return 0;
    auto it = b->items.find(item);
    return it != b->items.end() && it->second.selected ? 1 : 0;
}

OSStatus RevealDataBrowserItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID propertyID,
                               DataBrowserRevealOptions)
{
    QM_BROWSER(browser);
    if (b->items.count(item) == 0)
        return errDataBrowserItemNotFound;
    b->revealed.push_back({item, propertyID});
    return noErr;
}

OSStatus OpenDataBrowserContainer(ControlRef browser, DataBrowserItemID container)
{
    QM_BROWSER(browser);
    auto it = b->items.find(container);
    if (it == b->items.end())
        return errDataBrowserItemNotFound;
    if (!it->second.container)
        return paramErr;
    if (it->second.open)
        return noErr;
    it->second.open = true;
    b->children[container];
    ++b->shape;
    MarkRowsChanged(*b);
    Notify(*b, container, kDataBrowserContainerOpened);
    return noErr;
}

OSStatus CloseDataBrowserContainer(ControlRef browser, DataBrowserItemID container)
{
    QM_BROWSER(browser);
    auto it = b->items.find(container);
    if (it == b->items.end())
        return errDataBrowserItemNotFound;
    if (!it->second.open)
        return noErr;
    Notify(*b, container, kDataBrowserContainerClosing);
    if (!b->alive)
        return noErr;
    Settle(b);
    std::vector<DataBrowserItemID> inside;
    CollectAll(*b, container, false, inside);
    for (DataBrowserItemID id : inside)
        if (b->alive)
            RemoveTree(*b, id);
    it = b->items.find(container);
    if (it == b->items.end())
        return noErr;
    it->second.open = false;
    ++b->shape;
    MarkRowsChanged(*b);
    Notify(*b, container, kDataBrowserContainerClosed);
    return noErr;
}

OSStatus SortDataBrowserContainer(ControlRef browser, DataBrowserItemID container, Boolean sortChildren)
{
    QM_BROWSER(browser);
    DataBrowserItemID key = Key(*b, container);
    if (!HasContainer(*b, key))
        return errDataBrowserItemNotFound;
    SortKey(b, key, sortChildren != 0);
    MarkRowsChanged(*b);
    return noErr;
}

OSStatus GetDataBrowserItemPartBounds(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property,
                                      DataBrowserPropertyPart part, Rect* bounds)
{
    QM_BROWSER(browser);
    if (bounds == nullptr)
        return paramErr;
    // The row being drawn is where the drawing found it while no row came, went or moved
    // and no sort waits.
    const bool drawing = item == b->drawingItem && b->shape == b->drawingShape && b->owed.empty();
    if (!drawing && b->items.count(item) == 0)
        return errDataBrowserItemNotFound;
    if (FindColumn(*b, property) == nullptr)
        return errDataBrowserPropertyNotFound;
    if (part == kDataBrowserPropertyDisclosurePart && property != b->disclosure)
        return errDataBrowserInvalidPropertyPart;
    if (!drawing)
        Settle(b);
    const bool found = drawing ? PartBoundsInRow(*b, b->drawingRow, item, property, part, bounds)
                               : PartBounds(*b, item, property, part, bounds);
    return found ? static_cast<OSStatus>(noErr) : errDataBrowserItemNotFound;   // inside a closed one
}

#undef QM_BROWSER

// --- Item data ----------------------------------------------------------------------------

namespace {

// The client's answer to a data request: the value and the flag that says it was given.
template <typename Field, typename Value>
OSStatus AnswerRequest(DataBrowserItemDataRef itemData, bool OpaqueDataBrowserItemDataRef::*given,
                       Field OpaqueDataBrowserItemDataRef::*field, Value value)
{
    if (itemData == nullptr)
        return paramErr;
    itemData->*given = true;
    itemData->*field = std::move(value);
    itemData->answered = true;
    return noErr;
}

// Reads one field of a data request; paramErr without the request or out.
template <typename Field>
OSStatus ReadRequest(DataBrowserItemDataRef itemData, Field OpaqueDataBrowserItemDataRef::*field, Field* out)
{
    if (itemData == nullptr || out == nullptr)
        return paramErr;
    *out = itemData->*field;
    return noErr;
}

}  // namespace

OSStatus SetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef theData)
{
    if (itemData == nullptr)
        return paramErr;
    // Read into the request's own text: a request asked again for each cell of a drawing keeps
    // its room.
    qm_toolkit::AssignU16(itemData->text, theData);
    itemData->hasText = true;
    itemData->answered = true;
    return noErr;
}

OSStatus GetDataBrowserItemDataText(DataBrowserItemDataRef itemData, CFStringRef* theData)
{
    if (itemData == nullptr || theData == nullptr)
        return paramErr;
    *theData = qm_toolkit::FromU16(itemData->text);
    return noErr;
}

OSStatus SetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue theData)
{
    return AnswerRequest(itemData, &OpaqueDataBrowserItemDataRef::hasButton, &OpaqueDataBrowserItemDataRef::button,
                         theData);
}

OSStatus GetDataBrowserItemDataButtonValue(DataBrowserItemDataRef itemData, ThemeButtonValue* theData)
{
    return ReadRequest(itemData, &OpaqueDataBrowserItemDataRef::button, theData);
}

OSStatus SetDataBrowserItemDataBooleanValue(DataBrowserItemDataRef itemData, Boolean theData)
{
    return AnswerRequest(itemData, &OpaqueDataBrowserItemDataRef::hasBoolean, &OpaqueDataBrowserItemDataRef::boolean,
                         theData);
}

OSStatus SetDataBrowserItemDataItemID(DataBrowserItemDataRef itemData, DataBrowserItemID theData)
{
    return AnswerRequest(itemData, &OpaqueDataBrowserItemDataRef::hasItem, &OpaqueDataBrowserItemDataRef::itemID,
                         theData);
}

OSStatus GetDataBrowserItemDataProperty(DataBrowserItemDataRef itemData, DataBrowserPropertyID* theData)
{
    return ReadRequest(itemData, &OpaqueDataBrowserItemDataRef::property, theData);
}

// --- Shared with the other files of the toolkit ---------------------------------------------

namespace qm_toolkit {

bool DataBrowserShowsChange(ControlRef control)
{
    BrowserPtr b = Get(control);
    if (b == nullptr || !b->rowsChanged)
        return false;
    Settle(b);
    if (!b->alive)
        return false;
    if (b->drawnRows.empty() || b->drawnAll != b->allStamp || !SameEdit(b->drawnEdit, b->edit) ||
        VisibleCells(*b) != b->drawnRows)
        return true;
    b->rowsChanged = false;   // every change lies out of view
    return false;
}

void ForgetDataBrowser(ControlRef control)
{
    auto it = Browsers().find(control);
    if (it == Browsers().end())
        return;
    it->second->alive = false;   // a call still running on it stops at its next step
    if (sLastControl == control) {
        sLastControl = nullptr;
        sLastEntry = nullptr;
    }
    Browsers().erase(it);
}

// Each cell of the shown rows: custom cells through the client's draw callback, the others as
// a "cell" entry holding the text the client supplies.
void DrawDataBrowserCells(ControlRef control)
{
    BrowserPtr b = Get(control);
    if (b == nullptr)
        return;
    Settle(b);
    // The list does not scroll: rows that start below its frame are never seen, so they are
    // not drawn (a long list would otherwise ask the client for every cell on each redraw).
    std::vector<Browser::ShownCell> cells = VisibleCells(*b);
    std::vector<DataBrowserItemID> rows;
    rows.reserve(cells.size());
    for (const Browser::ShownCell& cell : cells)
        rows.push_back(cell.id);
    b->drawnRows = std::move(cells);
    b->drawnAll = b->allStamp;
    b->drawnEdit = b->edit;
    b->rowsChanged = false;
    std::vector<Column> columns = b->columns;
    OpaqueDataBrowserItemDataRef request;   // asked for each text cell, its room kept
    // While the browser's shape stands (no row added, taken out, moved, opened or closed in the
    // client's callbacks), each row's item stays where it is and the row stays at its place
    // among the rows drawn: they are found once a row, not once a cell.
    const unsigned long shape = b->shape;
    for (size_t at = 0; at < rows.size(); ++at) {
        const DataBrowserItemID id = rows[at];
        const Item* held = nullptr;
        long depth = -1;
        for (const Column& column : columns) {
            if (!b->alive)
                break;
            const bool standing = b->shape == shape;
            if (held == nullptr || !standing) {
                auto item = b->items.find(id);
                if (item == b->items.end())
                    break;
                held = &item->second;
                depth = -1;
            }
            const DataBrowserItemState state = StateOf(*held);
            // In the disclosure column the cell's content lies right of the row's triangle.
            const DataBrowserPropertyPart part = column.desc.propertyID == b->disclosure
                                                     ? kDataBrowserPropertyContentPart
                                                     : kDataBrowserPropertyEnclosingPart;
            if (part == kDataBrowserPropertyContentPart && depth < 0)
                depth = Depth(*b, id);
            Rect cell{};
            const long row = standing ? static_cast<long>(at) : ShownRow(*b, id);
            b->drawingItem = id;
            b->drawingRow = row;
            b->drawingShape = b->shape;
            if (!PartBoundsInRow(*b, row, id, column.desc.propertyID, part, &cell, depth))
                continue;
            if (column.desc.propertyType == kDataBrowserCustomType) {
                if (b->custom.u.v1.drawItemCallback != nullptr)
                    b->custom.u.v1.drawItemCallback(control, id, column.desc.propertyID, state, &cell, 32, 1);
                continue;
            }
            if (b->edit.active && b->edit.item == id && b->edit.property == column.desc.propertyID) {
                NoteWindowDraw(control->window, qm_testing::DrawOp{"edit", cell, static_cast<long>(state),
                                                                   ToUtf8(b->edit.text)});
                continue;   // the edit field shows the cell while it is edited
            }
            AskInto(*b, id, column.desc.propertyID, request);
            if (b->alive)
                NoteWindowDraw(control->window,
                               qm_testing::DrawOp{"cell", cell, static_cast<long>(state), ToUtf8(request.text)});
        }
    }
    b->drawingItem = kDataBrowserNoItem;
}

}  // namespace qm_toolkit

// --- Test face ------------------------------------------------------------------------------

namespace qm_testing {

DataBrowserInfo InspectDataBrowser(ControlRef browser)
{
    DataBrowserInfo info;
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return info;
    info.exists = true;
    for (const Column& c : b->columns) {
        DataBrowserColumnInfo col;
        col.property = c.desc.propertyID;
        col.type = c.desc.propertyType;
        col.flags = c.desc.propertyFlags;
        col.width = c.width;
        col.minimumWidth = c.minimumWidth;
        col.maximumWidth = c.maximumWidth;
        col.titleOffset = c.titleOffset;
        col.headerVersion = c.headerVersion;
        col.title = qm_toolkit::ToUtf8(c.title);
        col.fontFlags = c.font.flags;
        col.font = c.font.font;
        col.fontSize = c.font.size;
        col.contentType = c.content.contentType;
        info.columns.push_back(col);
    }
    info.rowHeight = b->rowHeight;
    info.rowPitch = static_cast<UInt16>(RowPitch(*b));
    info.sortOrder = b->sortOrder;
    info.sortProperty = b->sortProperty;
    info.selectionFlags = b->selectionFlags;
    info.attributes = b->attributes;
    info.hiliteStyle = b->hilite;
    info.horizontalScrollBar = b->hScroll;
    info.verticalScrollBar = b->vScroll;
    info.plainBackground = b->plain;
    info.autoSizes = b->autoSizes;
    info.sorts = b->sorts;
    info.variableWidthColumns = b->varWidth;
    info.variableHeightRows = b->varHeight;
    info.disclosureColumn = b->disclosure;
    info.expandableRows = b->expandable;
    info.target = b->target;
    info.active = b->activeItems;
    info.revealed = b->revealed;
    info.updates.assign(b->updates.begin(), b->updates.end());
    info.editing = b->edit.active;
    info.editItem = b->edit.item;
    info.editProperty = b->edit.property;
    info.editText = qm_toolkit::ToUtf8(b->edit.text);
    return info;
}

std::vector<DataBrowserItemID> DataBrowserRows(ControlRef browser)
{
    std::vector<DataBrowserItemID> rows;
    if (BrowserPtr b = Get(browser)) {
        Settle(b);
        rows = ShownRows(*b);
    }
    return rows;
}

std::string DataBrowserCellText(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return std::string();
    return qm_toolkit::ToUtf8(Ask(*b, item, property).text);
}

std::vector<DrawOp> DataBrowserCellDrawing(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property)
{
    std::vector<DrawOp> drawn;
    BrowserPtr b = Get(browser);
    if (b == nullptr || b->custom.u.v1.drawItemCallback == nullptr)
        return drawn;
    Settle(b);
    Column* column = FindColumn(*b, property);
    auto held = b->items.find(item);
    Rect cell{};
    if (column == nullptr || column->desc.propertyType != kDataBrowserCustomType || held == b->items.end() ||
        !PartBounds(*b, item, property, kDataBrowserPropertyEnclosingPart, &cell))
        return drawn;
    // Drawn outside any control's drawing, the entries carry no source: they are taken off
    // the end of the log again and leave the window's note of its drawers alone.
    WindowRef window = browser->window;
    const size_t before = window->drawLog.size();
    b->custom.u.v1.drawItemCallback(browser, item, property, StateOf(held->second), &cell, 32, 1);
    if (!qm_toolkit::IsLiveWindow(window) || window->drawLog.size() < before)
        return drawn;
    drawn.assign(window->drawLog.begin() + static_cast<std::ptrdiff_t>(before), window->drawLog.end());
    window->drawLog.resize(before);
    window->drawSource.resize(before);
    return drawn;
}

bool DataBrowserItemIsContainer(ControlRef browser, DataBrowserItemID item)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return false;
    auto it = b->items.find(item);
    return it != b->items.end() && it->second.container;
}

long LiveDataBrowserCount()
{
    return static_cast<long>(Browsers().size());
}

namespace {

// The control's click handlers see the click first; true when one takes it.
bool ClickHandled(ControlRef control, UInt32 modifiers)
{
    EventRef event = qm_toolkit::NewControlEvent(control, kEventControlClick);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    OSStatus result = qm_toolkit::SendToTargetOnly(event, &control->target);
    ReleaseEvent(event);
    return result == noErr;
}

}  // namespace

void ClickDataBrowserRow(ControlRef browser, DataBrowserItemID item, UInt32 modifiers, long clicks)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr || ClickHandled(browser, modifiers) || !b->alive)
        return;
    std::vector<DataBrowserItemID> rows = DataBrowserRows(browser);
    if (std::find(rows.begin(), rows.end(), item) == rows.end())
        return;
    if (!AskBool(*b, item, kDataBrowserItemIsSelectableProperty, true) || !b->alive || b->items.count(item) == 0)
        return;
    bool many = (b->selectionFlags & kDataBrowserSelectOnlyOne) == 0;
    std::set<DataBrowserItemID> wanted = Selected(*b);
    if (many && (modifiers & cmdKey) != 0 && (b->selectionFlags & kDataBrowserCmdTogglesSelection) != 0) {
        if (!wanted.erase(item))
            wanted.insert(item);
    } else if (many && (modifiers & shiftKey) != 0) {
        wanted.insert(item);
    } else {
        wanted = {item};
    }
    ApplySelection(b, wanted);
    if (clicks >= 2 && b->alive && b->items.count(item) != 0)
        Notify(*b, item, kDataBrowserItemDoubleClicked);
}

DataBrowserTrackingResult ClickDataBrowserCell(ControlRef browser, DataBrowserItemID item,
                                               DataBrowserPropertyID property, UInt32 modifiers)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return kDataBrowserNothingHit;
    Settle(b);
    Column* column = FindColumn(*b, property);
    Rect cell{};
    if (column != nullptr && column->desc.propertyType == kDataBrowserCustomType &&
        PartBounds(*b, item, property, kDataBrowserPropertyEnclosingPart, &cell) &&
        b->custom.u.v1.hitTestCallback != nullptr && b->custom.u.v1.trackingCallback != nullptr) {
        if (ClickHandled(browser, modifiers) || !b->alive)
            return kDataBrowserNothingHit;
        Point start{static_cast<short>((cell.top + cell.bottom) / 2), static_cast<short>((cell.left + cell.right) / 2)};
        Rect mouse{start.v, start.h, static_cast<short>(start.v + 1), static_cast<short>(start.h + 1)};
        if (b->custom.u.v1.hitTestCallback(browser, item, property, &cell, &mouse) && b->alive) {
            DataBrowserTrackingResult result = b->custom.u.v1.trackingCallback(
                browser, item, property, &cell, start, static_cast<EventModifiers>(modifiers));
            if (result != kDataBrowserNothingHit || !b->alive)
                return result;
        }
        if (!b->alive)
            return kDataBrowserNothingHit;
    }
    ClickDataBrowserRow(browser, item, modifiers, 1);
    return kDataBrowserNothingHit;
}

void ToggleDataBrowserContainer(ControlRef browser, DataBrowserItemID item)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr)
        return;
    auto it = b->items.find(item);
    if (it == b->items.end() || !it->second.container)
        return;
    if (it->second.open) {
        if (AskBool(*b, item, kDataBrowserContainerIsClosableProperty, true) && b->alive)
            CloseDataBrowserContainer(browser, item);
    } else if (AskBool(*b, item, kDataBrowserContainerIsOpenableProperty, true) && b->alive) {
        OpenDataBrowserContainer(browser, item);
    }
}

bool StartDataBrowserEdit(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr || b->edit.active || b->items.count(item) == 0)
        return false;
    Column* column = FindColumn(*b, property);
    if (column == nullptr || (column->desc.propertyFlags & kDataBrowserPropertyIsMutable) == 0 ||
        (column->desc.propertyType != kDataBrowserTextType && column->desc.propertyType != kDataBrowserIconAndTextType))
        return false;
    if (!AskBool(*b, item, kDataBrowserItemIsEditableProperty, true) || !b->alive)
        return false;
    OpaqueDataBrowserItemDataRef request = Ask(*b, item, property);
    if (!b->alive || b->items.count(item) == 0)
        return false;
    b->edit = EditSession{true, item, property, request.text};
    Notify(*b, item, kDataBrowserEditStarted);
    return true;
}

bool DataBrowserEditKey(ControlRef browser, UInt16 character)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr || !b->edit.active)
        return false;
    for (ControlPartCode part : {kControlListBoxPart, kControlNoPart}) {
        auto filter = browser->data.find({part, kControlListBoxKeyFilterTag});
        if (filter == browser->data.end() || filter->second.size() != sizeof(ControlKeyFilterUPP))
            continue;
        ControlKeyFilterUPP proc = nullptr;
        std::memcpy(&proc, filter->second.data(), sizeof proc);
        SInt16 keyCode = 0, charCode = static_cast<SInt16>(character);
        UInt32 modifiers = 0;
        ControlPartCode pass = proc != nullptr ? proc(browser, &keyCode, &charCode, &modifiers) : 1;
        if (!b->alive || !b->edit.active)
            return true;
        if (pass == 0)
            return true;   // the filter kept the key
        character = static_cast<UInt16>(charCode);
        break;
    }
    switch (character) {
    case 27:
        EndEdit(b, false);
        break;
    case 13:
    case 3:
        EndEdit(b, true);
        break;
    case 8:
        if (!b->edit.text.empty())
            b->edit.text.pop_back();
        break;
    default:
        b->edit.text.push_back(static_cast<char16_t>(character));
        break;
    }
    return true;
}

void TypeIntoDataBrowserEdit(ControlRef browser, const std::u16string& text)
{
    for (char16_t ch : text)
        if (!DataBrowserEditKey(browser, static_cast<UInt16>(ch)))
            return;
}

void ClickDataBrowserHeader(ControlRef browser, DataBrowserPropertyID property)
{
    BrowserPtr b = Get(browser);
    if (b == nullptr || FindColumn(*b, property) == nullptr)
        return;
    if (b->sortProperty == property)
        b->sortOrder = b->sortOrder == kDataBrowserOrderIncreasing ? kDataBrowserOrderDecreasing
                                                                   : kDataBrowserOrderIncreasing;
    else
        b->sortProperty = property;
    SortKey(b, kRootKey, true);
    MarkChanged(*b);
}

bool DragDataBrowserRows(ControlRef source, const std::vector<DataBrowserItemID>& items, ControlRef target,
                         DataBrowserItemID targetItem, UInt32 modifiers)
{
    BrowserPtr from = Get(source);
    BrowserPtr to = Get(target);
    if (from == nullptr || to == nullptr || from->callbacks.u.v1.addDragItemCallback == nullptr)
        return false;
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr)
        return false;
    qm_toolkit::SetDragModifiers(drag, modifiers);
    UInt16 added = 0;
    for (size_t i = 0; i < items.size() && from->alive; ++i) {
        if (from->items.count(items[i]) == 0)
            continue;
        DragItemRef ref = static_cast<DragItemRef>(i + 1);
        if (from->callbacks.u.v1.addDragItemCallback(source, drag, items[i], &ref))
            ++added;
    }
    UInt16 count = 0;
    CountDragItems(drag, &count);
    bool received = false;
    if (added > 0 && count > 0 && to->alive && to->callbacks.u.v1.acceptDragCallback != nullptr &&
        to->callbacks.u.v1.receiveDragCallback != nullptr &&
        (targetItem == kDataBrowserNoItem || to->items.count(targetItem) != 0) &&
        to->callbacks.u.v1.acceptDragCallback(target, drag, targetItem) && to->alive)
        received = to->callbacks.u.v1.receiveDragCallback(target, drag, targetItem) != 0;
    DisposeDrag(drag);
    return received;
}

}  // namespace qm_testing
