// test_toolkit_databrowser.cpp — the data browser: notifications in the toolkit's order for
// selection changes, a stable sort that survives comparators answering true for equal items,
// containers opening and closing, in-place edits through the key filter, custom cells with
// their part bounds, row drags, and a browser disposed while it notifies.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "HIToolbox/testing_databrowser.h"
#include "toolkit_test_support.h"

using qm_test::CfText;
using qm_test::ToolkitTest;

namespace {

const DataBrowserPropertyID kName = 2000;
const DataBrowserPropertyID kEdit = 2001;
const DataBrowserPropertyID kCustom = 2002;

// A client whose items are small numbers: container items hold the children listed for them,
// the sort key is id / 10, and every callback is recorded.
struct Client {
    std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> notes;
    std::map<DataBrowserItemID, std::vector<DataBrowserItemID>> kids;
    std::vector<DataBrowserItemID> unselectable;
    std::vector<std::string> committed;
    std::vector<std::string> log;
    int compareMode = 0;   // 0 by key, 1 always true, 2 by the keys below, 3 the same or equal
    std::map<DataBrowserItemID, int> keys;
    long compares = 0;
    DataBrowserItemID removeOnCompare = 0;   // removed by the next compare, once
    bool sortOnAdded = false;                // sorts the list when told of each add
    // Asked whether this item is a container, the client takes it out (answering yes), once.
    DataBrowserItemID removeOnContainerAsk = 0;
    // Asked for the name of the first item, the client takes the second out, once.
    std::pair<DataBrowserItemID, DataBrowserItemID> removeOnNameAsk{0, 0};
    bool editable = true;
    bool disposeOnSelect = false;
    DataBrowserTrackingResult tracking = kDataBrowserContentHit;
    SInt16 dragModifiers = 0;
    std::vector<DataBrowserItemID> received;
    DataBrowserItemID receivedOn = 99;
    bool accept = true;
};

// The rows in the order a stable sort by the client's keys gives: ties keep the order they came in.
void StableSortByKey(std::vector<DataBrowserItemID>& rows, Client& client)
{
    std::stable_sort(rows.begin(), rows.end(),
                     [&](DataBrowserItemID a, DataBrowserItemID b) { return client.keys[a] < client.keys[b]; });
}

std::map<ControlRef, Client*>& Clients()
{
    static std::map<ControlRef, Client*> map;
    return map;
}

Client* Of(ControlRef browser)
{
    auto it = Clients().find(browser);
    return it == Clients().end() ? nullptr : it->second;
}

bool Has(const std::vector<DataBrowserItemID>& list, DataBrowserItemID id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

OSStatus Data(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemDataRef data,
              Boolean set)
{
    Client* c = Of(browser);
    if (set) {
        CFStringRef text = nullptr;
        GetDataBrowserItemDataText(data, &text);
        c->committed.push_back(qm_test::TakeText(text));
        return noErr;
    }
    switch (property) {
    case kDataBrowserItemIsContainerProperty:
        if (c->removeOnContainerAsk == item) {
            c->removeOnContainerAsk = 0;
            RemoveDataBrowserItems(browser, 0, 1, &item, 0);
            return SetDataBrowserItemDataBooleanValue(data, true);
        }
        return SetDataBrowserItemDataBooleanValue(data, c->kids.count(item) != 0);
    case kDataBrowserItemIsSelectableProperty:
        return SetDataBrowserItemDataBooleanValue(data, !Has(c->unselectable, item));
    case kDataBrowserItemIsEditableProperty:
        return SetDataBrowserItemDataBooleanValue(data, c->editable);
    case kName:
    case kEdit: {
        if (property == kName && c->removeOnNameAsk.first == item) {
            const DataBrowserItemID gone = c->removeOnNameAsk.second;
            c->removeOnNameAsk = {0, 0};
            RemoveDataBrowserItems(browser, 0, 1, &gone, 0);
        }
        CfText text(("row " + std::to_string(item)).c_str());
        return SetDataBrowserItemDataText(data, text);
    }
    default:
        return errDataBrowserPropertyNotFound;
    }
}

Boolean Compare(ControlRef browser, DataBrowserItemID a, DataBrowserItemID b, DataBrowserPropertyID)
{
    Client* c = Of(browser);
    ++c->compares;
    if (c->removeOnCompare != 0) {
        const DataBrowserItemID gone = c->removeOnCompare;
        c->removeOnCompare = 0;
        RemoveDataBrowserItems(browser, 0, 1, &gone, 0);
    }
    if (c->compareMode == 2)
        return c->keys[a] < c->keys[b];
    if (c->compareMode == 3)
        return c->keys[a] <= c->keys[b];
    return c->compareMode == 1 ? true : a / 10 < b / 10;
}

void Notification(ControlRef browser, DataBrowserItemID item, DataBrowserItemNotification message)
{
    Client* c = Of(browser);
    c->notes.push_back({item, message});
    if (message == kDataBrowserContainerOpened) {
        const auto& kids = c->kids[item];
        AddDataBrowserItems(browser, item, static_cast<UInt32>(kids.size()), kids.data(), 0);
    }
    if (message == kDataBrowserItemSelected && c->disposeOnSelect)
        DisposeControl(browser);
    if (message == kDataBrowserItemAdded && c->sortOnAdded)
        SortDataBrowserContainer(browser, 0, false);
}

void DrawItem(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID property, DataBrowserItemState state,
              const Rect* rect, SInt16, Boolean)
{
    // The cell's bounds as the client asks for them while it draws: where it is drawn.
    Rect asked{};
    if (GetDataBrowserItemPartBounds(browser, item, property, kDataBrowserPropertyEnclosingPart, &asked) != noErr ||
        asked.top != rect->top || asked.left != rect->left || asked.bottom != rect->bottom ||
        asked.right != rect->right)
        Of(browser)->log.push_back("asked bounds of " + std::to_string(item) + " differ");
    Of(browser)->log.push_back("draw " + std::to_string(item) + "/" + std::to_string(property) + " state " +
                               std::to_string(state) + " top " + std::to_string(rect->top) + " left " +
                               std::to_string(rect->left));
}

Boolean HitTest(ControlRef, DataBrowserItemID, DataBrowserPropertyID, const Rect*, const Rect*)
{
    return true;
}

DataBrowserTrackingResult Track(ControlRef browser, DataBrowserItemID item, DataBrowserPropertyID, const Rect*, Point,
                                EventModifiers)
{
    Of(browser)->log.push_back("track " + std::to_string(item));
    return Of(browser)->tracking;
}

Boolean AddDragItem(ControlRef, DragRef drag, DataBrowserItemID item, DragItemRef* ref)
{
    return AddDragItemFlavor(drag, *ref, QMFourChar("item"), &item, sizeof item, 0) == noErr;
}

Boolean AcceptDrag(ControlRef browser, DragRef, DataBrowserItemID)
{
    return Of(browser)->accept;
}

Boolean ReceiveDrag(ControlRef browser, DragRef drag, DataBrowserItemID item)
{
    Client* c = Of(browser);
    UInt16 count = 0;
    CountDragItems(drag, &count);
    for (UInt16 i = 1; i <= count; ++i) {
        DragItemRef ref = 0;
        GetDragItemReferenceNumber(drag, i, &ref);
        DataBrowserItemID id = 0;
        Size size = sizeof id;
        GetFlavorData(drag, ref, QMFourChar("item"), &id, &size, 0);
        c->received.push_back(id);
    }
    GetDragModifiers(drag, &c->dragModifiers, nullptr, nullptr);
    c->receivedOn = item;
    return true;
}

class DataBrowserTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Rect bounds{100, 100, 600, 600};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute, &bounds,
                        &mWindow);
        ShowWindow(mWindow);
    }
    void TearDown() override
    {
        Clients().clear();
        ToolkitTest::TearDown();
        EXPECT_EQ(qm_testing::LiveDataBrowserCount(), 0);
    }

    ControlRef Browser(Client& client, short top = 10, short left = 20)
    {
        Rect frame{top, left, static_cast<short>(top + 400), static_cast<short>(left + 300)};
        ControlRef browser = nullptr;
        EXPECT_EQ(CreateDataBrowserControl(mWindow, &frame, kDataBrowserListView, &browser), noErr);
        Clients()[browser] = &client;
        DataBrowserCallbacks callbacks{};
        callbacks.version = kDataBrowserLatestCallbacks;
        InitDataBrowserCallbacks(&callbacks);
        callbacks.u.v1.itemDataCallback = Data;
        callbacks.u.v1.itemCompareCallback = Compare;
        callbacks.u.v1.itemNotificationCallback = Notification;
        callbacks.u.v1.addDragItemCallback = AddDragItem;
        callbacks.u.v1.acceptDragCallback = AcceptDrag;
        callbacks.u.v1.receiveDragCallback = ReceiveDrag;
        EXPECT_EQ(SetDataBrowserCallbacks(browser, &callbacks), noErr);
        DataBrowserCustomCallbacks custom{};
        custom.version = kDataBrowserLatestCustomCallbacks;
        InitDataBrowserCustomCallbacks(&custom);
        custom.u.v1.drawItemCallback = DrawItem;
        custom.u.v1.hitTestCallback = HitTest;
        custom.u.v1.trackingCallback = Track;
        SetDataBrowserCustomCallbacks(browser, &custom);
        AddColumn(browser, kName, kDataBrowserTextType, kDataBrowserListViewSelectionColumn, 100);
        AddColumn(browser, kEdit, kDataBrowserTextType, kDataBrowserPropertyIsMutable, 60);
        AddColumn(browser, kCustom, kDataBrowserCustomType, 0, 40);
        SetDataBrowserTableViewRowHeight(browser, 20);
        return browser;
    }

    static void AddColumn(ControlRef browser, DataBrowserPropertyID property, DataBrowserPropertyType type,
                          DataBrowserPropertyFlags flags, UInt16 width)
    {
        DataBrowserListViewColumnDesc desc{};
        desc.propertyDesc = {property, type, flags};
        desc.headerBtnDesc.maximumWidth = 500;
        ASSERT_EQ(AddDataBrowserListViewColumn(browser, &desc, kDataBrowserListViewAppendColumn), noErr);
        SetDataBrowserTableViewNamedColumnWidth(browser, property, width);
    }

    static void Add(ControlRef browser, std::vector<DataBrowserItemID> ids, DataBrowserItemID container = 0)
    {
        ASSERT_EQ(AddDataBrowserItems(browser, container, static_cast<UInt32>(ids.size()), ids.data(), 0), noErr);
    }

    // Rows 10, 20 .. 350 at the root: 10 .. 200 fill the frame, 210 .. 350 lie below it.
    static void AddRowsPastTheFrame(ControlRef browser)
    {
        std::vector<DataBrowserItemID> ids;
        for (DataBrowserItemID id = 1; id <= 35; ++id)
            ids.push_back(id * 10);
        Add(browser, ids);
    }

    WindowRef mWindow = nullptr;
};

typedef std::vector<std::pair<DataBrowserItemID, DataBrowserItemNotification>> Notes;

// The items ForEachDataBrowserItem hands out, in order; each must carry the state asked for.
std::vector<DataBrowserItemID> EachOf(ControlRef browser, DataBrowserItemID container, bool recurse,
                                      DataBrowserItemState state)
{
    struct Seen {
        DataBrowserItemState state;
        std::vector<DataBrowserItemID> ids;
        bool allHaveState = true;
    } seen{state, {}};
    auto note = [](DataBrowserItemID id, DataBrowserItemState has, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->ids.push_back(id);
        s->allHaveState = s->allHaveState && (s->state == kDataBrowserItemAnyState || (has & s->state) == s->state);
    };
    EXPECT_EQ(ForEachDataBrowserItem(browser, container, recurse, state, note, &seen), noErr);
    EXPECT_TRUE(seen.allHaveState);
    return seen.ids;
}

TEST_F(DataBrowserTest, EachItemIsHandedOutInTheListsOrder)
{
    Client client;
    client.kids[20] = {40, 21, 33};
    ControlRef browser = Browser(client);
    Add(browser, {30, 10, 20});
    ASSERT_EQ(OpenDataBrowserContainer(browser, 20), noErr);
    Add(browser, {15});   // sorted in when the order is next read
    const struct {
        DataBrowserItemID container;
        bool recurse;
        std::vector<DataBrowserItemID> items;
    } cases[] = {
        {0, false, {10, 15, 20, 30}},
        {0, true, {10, 15, 20, 21, 33, 40, 30}},
        {20, false, {21, 33, 40}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EachOf(browser, c.container, c.recurse, kDataBrowserItemAnyState), c.items)
            << c.container << (c.recurse ? " and deeper" : "");

    auto none = [](DataBrowserItemID, DataBrowserItemState, void*) {};
    EXPECT_EQ(ForEachDataBrowserItem(browser, 0, false, kDataBrowserItemAnyState, nullptr, nullptr), paramErr);
    EXPECT_EQ(ForEachDataBrowserItem(browser, 99, false, kDataBrowserItemAnyState, none, nullptr),
              errDataBrowserItemNotFound);
}

TEST_F(DataBrowserTest, SelectionChangesNotifyDeselectedThenSelectedThenTheSetOnce)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1, 2, 3, 4});
    client.notes.clear();
    DataBrowserItemID first[] = {1, 2};
    SetDataBrowserSelectedItems(browser, 2, first, kDataBrowserItemsAssign);
    client.notes.clear();
    DataBrowserItemID second[] = {3, 2};
    SetDataBrowserSelectedItems(browser, 2, second, kDataBrowserItemsAssign);
    EXPECT_EQ(client.notes, (Notes{{1, kDataBrowserItemDeselected}, {3, kDataBrowserItemSelected},
                                   {3, kDataBrowserSelectionSetChanged}}));
    client.notes.clear();
    SetDataBrowserSelectedItems(browser, 2, second, kDataBrowserItemsAdd);
    EXPECT_TRUE(client.notes.empty()) << "an unchanged selection is not notified";
    DataBrowserItemID toggle[] = {2, 4};
    SetDataBrowserSelectedItems(browser, 2, toggle, kDataBrowserItemsToggle);
    EXPECT_EQ(client.notes, (Notes{{2, kDataBrowserItemDeselected}, {4, kDataBrowserItemSelected},
                                   {4, kDataBrowserSelectionSetChanged}}));
    EXPECT_FALSE(IsDataBrowserItemSelected(browser, 2));
    EXPECT_TRUE(IsDataBrowserItemSelected(browser, 4));
    UInt32 count = 0;
    GetDataBrowserItemCount(browser, 0, false, kDataBrowserItemIsSelected, &count);
    EXPECT_EQ(count, 2u);

    // One-only selection: adding replaces.
    SetDataBrowserSelectionFlags(browser, kDataBrowserSelectOnlyOne);
    DataBrowserItemID one[] = {1};
    SetDataBrowserSelectedItems(browser, 1, one, kDataBrowserItemsAdd);
    GetDataBrowserItemCount(browser, 0, false, kDataBrowserItemIsSelected, &count);
    EXPECT_EQ(count, 1u);
    EXPECT_TRUE(IsDataBrowserItemSelected(browser, 1));
}

// The selected items are answered in list order for a container, with or without what lies
// deeper, and selection changes notify in list order: for a few items and for many alike.
TEST_F(DataBrowserTest, SelectedItemsComeInListOrderAtEveryDepth)
{
    Client client;
    client.kids[20] = {21, 22, 23};
    client.kids[22] = {220, 225};
    ControlRef browser = Browser(client);
    Add(browser, {30, 10, 20});
    ASSERT_EQ(OpenDataBrowserContainer(browser, 20), noErr);
    ASSERT_EQ(OpenDataBrowserContainer(browser, 22), noErr);
    auto selectedIn = [&](DataBrowserItemID container, bool recurse) {
        Handle h = NewHandle(0);
        EXPECT_EQ(GetDataBrowserItems(browser, container, recurse, kDataBrowserItemIsSelected, h), noErr);
        std::vector<DataBrowserItemID> ids(static_cast<size_t>(GetHandleSize(h)) / sizeof(DataBrowserItemID));
        if (!ids.empty())
            memcpy(ids.data(), *h, ids.size() * sizeof(DataBrowserItemID));
        DisposeHandle(h);
        EXPECT_EQ(EachOf(browser, container, recurse, kDataBrowserItemIsSelected), ids);
        return ids;
    };
    DataBrowserItemID some[] = {225, 30, 21, 10};
    SetDataBrowserSelectedItems(browser, 4, some, kDataBrowserItemsAssign);
    const struct {
        DataBrowserItemID container;
        bool recurse;
        std::vector<DataBrowserItemID> selected;
    } cases[] = {
        {0, true, {10, 21, 225, 30}}, {0, false, {10, 30}}, {20, true, {21, 225}},
        {20, false, {21}},            {22, true, {225}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(selectedIn(c.container, c.recurse), c.selected) << c.container << (c.recurse ? " and deeper" : "");

    client.notes.clear();
    DataBrowserItemID other[] = {23, 10};
    SetDataBrowserSelectedItems(browser, 2, other, kDataBrowserItemsAssign);
    EXPECT_EQ(client.notes, (Notes{{21, kDataBrowserItemDeselected}, {225, kDataBrowserItemDeselected},
                                   {30, kDataBrowserItemDeselected}, {23, kDataBrowserItemSelected},
                                   {23, kDataBrowserSelectionSetChanged}}));

    // Many rows: the same answers.
    std::vector<DataBrowserItemID> many;
    for (DataBrowserItemID id = 199; id >= 100; --id)
        many.push_back(id);
    Add(browser, many);
    SetDataBrowserSelectedItems(browser, static_cast<UInt32>(many.size()), many.data(), kDataBrowserItemsAdd);
    std::vector<DataBrowserItemID> expected = {10, 23};
    std::vector<DataBrowserItemID> sortedMany = qm_testing::DataBrowserRows(browser);
    sortedMany.erase(std::remove_if(sortedMany.begin(), sortedMany.end(), [](DataBrowserItemID id) { return id < 100 || id >= 200; }),
                     sortedMany.end());
    expected.insert(expected.end(), sortedMany.begin(), sortedMany.end());
    EXPECT_EQ(selectedIn(0, true), expected);
    EXPECT_EQ(selectedIn(20, true), (std::vector<DataBrowserItemID>{23}));
    client.notes.clear();
    SetDataBrowserSelectedItems(browser, 1, other, kDataBrowserItemsAssign);
    ASSERT_EQ(client.notes.size(), 1u + 100u + 1u);
    EXPECT_EQ(client.notes.front(), (std::pair<DataBrowserItemID, DataBrowserItemNotification>{10, kDataBrowserItemDeselected}));
    EXPECT_EQ(client.notes[1].first, sortedMany.front());
    EXPECT_EQ(selectedIn(0, true), (std::vector<DataBrowserItemID>{23}));

    // Two items, whose list order is not the order of their numbers: the same answers.
    DataBrowserItemID ten = 10, two[] = {23, 225};
    SetDataBrowserSelectedItems(browser, 1, &ten, kDataBrowserItemsAssign);
    client.notes.clear();
    SetDataBrowserSelectedItems(browser, 2, two, kDataBrowserItemsAssign);
    ASSERT_GE(client.notes.size(), 3u);
    EXPECT_EQ(Notes(client.notes.begin(), client.notes.begin() + 3),
              (Notes{{10, kDataBrowserItemDeselected}, {225, kDataBrowserItemSelected}, {23, kDataBrowserItemSelected}}));
    EXPECT_EQ(selectedIn(0, true), (std::vector<DataBrowserItemID>{225, 23}));
}

TEST_F(DataBrowserTest, ClicksSelectToggleWithCommandAndDoubleClickAfterTheSelection)
{
    struct Case {
        DataBrowserSelectionFlags flags;
        UInt32 modifiers;
        std::vector<DataBrowserItemID> selected;   // after clicking 1, then 2 with the modifiers
    };
    const Case cases[] = {
        {kDataBrowserCmdTogglesSelection, 0, {2}},
        {kDataBrowserCmdTogglesSelection, cmdKey, {1, 2}},
        {kDataBrowserSelectOnlyOne | kDataBrowserCmdTogglesSelection, cmdKey, {2}},
        {0, cmdKey, {2}},
        {0, shiftKey, {1, 2}},
    };
    for (const Case& c : cases) {
        Client client;
        ControlRef browser = Browser(client);
        Add(browser, {1, 2, 3});
        SetDataBrowserSelectionFlags(browser, c.flags);
        qm_testing::ClickDataBrowserRow(browser, 1);
        qm_testing::ClickDataBrowserRow(browser, 2, c.modifiers);
        std::vector<DataBrowserItemID> selected;
        for (DataBrowserItemID id : {1, 2, 3})
            if (IsDataBrowserItemSelected(browser, id))
                selected.push_back(id);
        EXPECT_EQ(selected, c.selected) << "flags " << c.flags << " modifiers " << c.modifiers;
        DisposeControl(browser);
    }

    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1, 2});
    client.unselectable = {2};
    client.notes.clear();
    qm_testing::ClickDataBrowserRow(browser, 1, 0, 2);
    EXPECT_EQ(client.notes, (Notes{{1, kDataBrowserItemSelected}, {1, kDataBrowserSelectionSetChanged},
                                   {1, kDataBrowserItemDoubleClicked}}));
    client.notes.clear();
    qm_testing::ClickDataBrowserRow(browser, 2);
    EXPECT_TRUE(client.notes.empty()) << "an unselectable row is not selected";
}

TEST_F(DataBrowserTest, SortIsStableAndKeepsOrderForComparatorsTrueOnEqualItems)
{
    struct Case {
        int mode;
        DataBrowserSortOrder order;
        std::vector<DataBrowserItemID> added;
        std::vector<DataBrowserItemID> shown;
    };
    const Case cases[] = {
        {1, kDataBrowserOrderIncreasing, {5, 3, 9, 1}, {5, 3, 9, 1}},
        {1, kDataBrowserOrderDecreasing, {5, 3, 9, 1}, {5, 3, 9, 1}},
        {0, kDataBrowserOrderIncreasing, {31, 12, 35, 11, 20}, {12, 11, 20, 31, 35}},
        {0, kDataBrowserOrderDecreasing, {31, 12, 35, 11, 20}, {31, 35, 20, 12, 11}},
    };
    for (const Case& c : cases) {
        Client client;
        client.compareMode = c.mode;
        ControlRef browser = Browser(client);
        SetDataBrowserSortOrder(browser, c.order);
        Add(browser, c.added);
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), c.shown) << "mode " << c.mode << " order " << c.order;
        DisposeControl(browser);
    }

    // The user reverses the order by clicking the sorting column's header.
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {31, 12, 20});
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{12, 20, 31}));
    qm_testing::ClickDataBrowserHeader(browser, kName);
    EXPECT_EQ(qm_testing::InspectDataBrowser(browser).sortOrder, kDataBrowserOrderDecreasing);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{31, 20, 12}));
}

// Rows added one by one land where a sort of the whole list puts them, without the list
// being compared anew for each: a list built in order costs a compare or two per row. When
// the client says its rows changed, the next add sorts the whole list again.
TEST_F(DataBrowserTest, RowsAddedOneByOneAreSortedInAsAWholeSortWould)
{
    const std::vector<std::vector<DataBrowserItemID>> orders = {
        {10, 20, 30, 40, 50, 60},
        {60, 50, 40, 30, 20, 10},
        {31, 12, 35, 11, 20, 39, 15, 30},   // equal keys keep the order they came in
    };
    for (const auto& order : orders) {
        Client client;
        ControlRef browser = Browser(client);
        for (DataBrowserItemID id : order)
            Add(browser, {id});
        std::vector<DataBrowserItemID> expected = order;
        std::stable_sort(expected.begin(), expected.end(),
                         [](DataBrowserItemID a, DataBrowserItemID b) { return a / 10 < b / 10; });
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected) << "first " << order.front();
        DisposeControl(browser);
    }

    Client client;
    client.compareMode = 2;
    ControlRef browser = Browser(client);
    const long rows = 300;
    for (DataBrowserItemID id = 1; id <= static_cast<DataBrowserItemID>(rows); ++id) {
        client.keys[id] = static_cast<int>(id);
        Add(browser, {id});
    }
    EXPECT_LE(client.compares, 2 * rows) << "each row is compared with its neighbours, not with the whole list";
    EXPECT_EQ(qm_testing::DataBrowserRows(browser).front(), 1u);
    // A row that belongs in front finds its place without a compare with every row.
    client.compares = 0;
    client.keys[2000] = 0;
    Add(browser, {2000});
    EXPECT_LE(client.compares, 2 + 2 * 10);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser).front(), 2000u);
    client.keys[2001] = 150;
    Add(browser, {2001});
    EXPECT_EQ(qm_testing::DataBrowserRows(browser)[151], 2001u) << "after 2000, 1 .. 150, before 151";

    // One row's key changes and the client says so: sorting puts it in its new place; a row
    // whose key changed silently stays where it was.
    client.keys[5] = 1000;
    client.keys[6] = 1000;
    DataBrowserItemID changed = 5;
    UpdateDataBrowserItems(browser, 0, 1, &changed, 0, kName);
    SortDataBrowserContainer(browser, 0, false);
    std::vector<DataBrowserItemID> now = qm_testing::DataBrowserRows(browser);
    EXPECT_EQ(now.back(), 5u);
    EXPECT_EQ(now[5], 6u) << "2000, 1 .. 4, then 6";

    // The client reverses its keys and says so: the next add puts every row in the new order.
    for (auto& [id, key] : client.keys)
        key = -key;
    UpdateDataBrowserItems(browser, 0, 0, nullptr, 0, kName);
    client.keys[1000] = 0;
    Add(browser, {1000});
    std::vector<DataBrowserItemID> shown = qm_testing::DataBrowserRows(browser);
    ASSERT_EQ(shown.size(), static_cast<size_t>(rows + 3));
    EXPECT_EQ(shown[0], 6u) << "keys -1000 first, tied in the order they stood";
    EXPECT_EQ(shown[1], 5u);
    EXPECT_EQ(shown[2], static_cast<DataBrowserItemID>(rows));
    EXPECT_EQ(shown.back(), 1000u) << "key 0 after the rows of key 0 and below that came first";
}

// A comparator that orders strictly is asked once where a row's place is looked for; one that
// also answers true on equal rows is asked both ways, and rows with equal keys keep the order
// they came in either way.
TEST_F(DataBrowserTest, AStrictComparatorIsAskedOnceForEachPlaceLookedAt)
{
    long asked[2] = {};
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Client client;
        client.compareMode = mode;
        ControlRef browser = Browser(client);
        std::vector<DataBrowserItemID> expected;
        for (DataBrowserItemID id = 1; id <= 200; ++id) {
            client.keys[id] = 1000 - static_cast<int>(id / 2);   // each pair of rows ties
            Add(browser, {id});
            qm_testing::DataBrowserRows(browser);   // read: each row is sorted in as it comes
            expected.push_back(id);
        }
        StableSortByKey(expected, client);
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
        asked[mode - 2] = client.compares;
        DisposeControl(browser);
    }
    EXPECT_LT(asked[0] * 10, asked[1] * 7) << "strict " << asked[0] << ", or equal " << asked[1];
}

// Rows sorted in one at a time, each read before the next comes, each belonging in front:
// every row costs the look at the row before it and the halving, and the comparator is asked
// once in all, not once for each row, whether it answers true on equal rows.
TEST_F(DataBrowserTest, AComparatorsStrictnessIsAskedOnceUnderASort)
{
    Client client;
    client.compareMode = 2;
    ControlRef browser = Browser(client);
    const DataBrowserItemID rows = 100;
    long bound = 1;   // the one question about strictness
    for (DataBrowserItemID id = 1; id <= rows; ++id) {
        client.keys[id] = -static_cast<int>(id);
        Add(browser, {id});
        qm_testing::DataBrowserRows(browser);
        if (id >= 2)
            ++bound;   // the row in front of it
        for (DataBrowserItemID halving = id >= 2 ? id - 2 : 0; halving > 0; halving /= 2)
            ++bound;
    }
    std::vector<DataBrowserItemID> expected;
    for (DataBrowserItemID id = rows; id >= 1; --id)
        expected.push_back(id);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
    EXPECT_LE(client.compares, bound);
    // The client says its rows changed, and its comparator now answers true on equal rows:
    // it is asked again, and ties keep the order they came in.
    client.compareMode = 3;
    client.keys[rows + 1] = -static_cast<int>(rows);   // ties with the row put in last
    UpdateDataBrowserItems(browser, 0, 0, nullptr, 0, kName);
    Add(browser, {rows + 1});
    const std::vector<DataBrowserItemID> now = qm_testing::DataBrowserRows(browser);
    ASSERT_EQ(now.size(), static_cast<size_t>(rows + 1));
    EXPECT_EQ(now[0], rows);
    EXPECT_EQ(now[1], rows + 1) << "tied, and added later";
    DisposeControl(browser);
}

// Rows added a few at a time to a sorted list, read after each batch: the list is what a
// stable sort of the list as it stood plus the new rows gives, ties in the order they came,
// for comparators strict or true on equal rows; a batch of rows in order costs no halving.
TEST_F(DataBrowserTest, BatchesOfRowsAddedToASortedListLandWhereAStableSortPutsThem)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Client client;
        client.compareMode = mode;
        ControlRef browser = Browser(client);
        std::vector<DataBrowserItemID> expected;
        unsigned seed = 7;
        DataBrowserItemID next = 1;
        for (int round = 0; round < 40; ++round) {
            seed = seed * 1103515245u + 12345u;
            const size_t batch = 2 + (seed >> 16) % 7;
            std::vector<DataBrowserItemID> rows;
            for (size_t i = 0; i < batch; ++i, ++next) {
                seed = seed * 1103515245u + 12345u;
                client.keys[next] = static_cast<int>((seed >> 16) % 12);   // many ties
                rows.push_back(next);
            }
            // One batch as one add, the next as single adds: either way they wait together.
            if (round % 2 == 0)
                Add(browser, rows);
            else
                for (DataBrowserItemID id : rows)
                    Add(browser, {id});
            expected.insert(expected.end(), rows.begin(), rows.end());
            StableSortByKey(expected, client);
            ASSERT_EQ(qm_testing::DataBrowserRows(browser), expected) << "round " << round;
        }
        // Rows with the highest key, in order: each is asked about once.
        client.compares = 0;
        std::vector<DataBrowserItemID> last;
        for (int i = 0; i < 5; ++i, ++next) {
            client.keys[next] = 100;
            last.push_back(next);
        }
        Add(browser, last);
        expected.insert(expected.end(), last.begin(), last.end());
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
        EXPECT_LE(client.compares, mode == 2 ? 5 : 10);
        DisposeControl(browser);
    }
}

// A list filled from its far end a batch at a time (each row sorting before every row added
// earlier, the rows of a batch included): each row finds its place with a few looks, next to
// where the row before it went, not with a halving of the list and of its batch. Rows of a
// batch that land apart from each other still go where a stable sort puts them.
TEST_F(DataBrowserTest, RowsComingInTheirOwnOrderFindTheirPlaceNextToTheRowBefore)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Client client;
        client.compareMode = mode;
        ControlRef browser = Browser(client);
        std::vector<DataBrowserItemID> expected;
        DataBrowserItemID next = 1;
        const size_t batches = 12, batch = 40;
        for (size_t round = 0; round < batches; ++round) {
            std::vector<DataBrowserItemID> rows;
            for (size_t i = 0; i < batch; ++i, ++next) {
                client.keys[next] = -static_cast<int>(next);
                rows.push_back(next);
            }
            Add(browser, rows);
            if (round == 0)
                qm_testing::DataBrowserRows(browser);   // the list is sorted before the batches come
            else
                client.compares = 0;
            expected.insert(expected.begin(), rows.rbegin(), rows.rend());
            ASSERT_EQ(qm_testing::DataBrowserRows(browser), expected) << "round " << round;
        }
        // The last batch: one look next to the row before among the rows kept and one among
        // the batch's, for each row but the first, which halves the list (both ways for a
        // comparator true on equal rows).
        EXPECT_LE(client.compares, static_cast<long>((mode == 2 ? 1 : 2) * (2 * batch + 12)));

        // A batch whose rows go now near the front, now near the end, now in the middle.
        const int keys[] = {-10000, 5, -10001, -300, 7, -299, -9999};
        std::vector<DataBrowserItemID> rows;
        for (int key : keys) {
            client.keys[next] = key;
            rows.push_back(next++);
        }
        Add(browser, rows);
        expected.insert(expected.end(), rows.begin(), rows.end());
        StableSortByKey(expected, client);
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
        DisposeControl(browser);
    }
}

// A sorted list emptied and filled again: the new rows wait together under a list sorted
// before, and two that come in the wrong order are put in order all the same.
TEST_F(DataBrowserTest, AListEmptiedAndFilledAgainShowsItsNewRowsSorted)
{
    for (int mode : {2, 3}) {
        SCOPED_TRACE(mode);
        Client client;
        client.compareMode = mode;
        client.keys = {{1, 10}, {2, 20}, {3, 30}, {4, 1}, {5, 2}, {6, 3}};
        ControlRef browser = Browser(client);
        Add(browser, {3, 1, 2});
        ASSERT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{1, 2, 3}));
        ASSERT_EQ(RemoveDataBrowserItems(browser, kDataBrowserNoItem, 0, nullptr, 0), noErr);
        ASSERT_TRUE(qm_testing::DataBrowserRows(browser).empty());
        Add(browser, {5, 4});
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{4, 5}));
        // One at a time, the same.
        ASSERT_EQ(RemoveDataBrowserItems(browser, kDataBrowserNoItem, 0, nullptr, 0), noErr);
        Add(browser, {6});
        Add(browser, {4});
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{4, 6}));
        DisposeControl(browser);
    }
}

// A client that sorts the list as it is told of each row of a batch has the rows added so far
// sorted in at once; the rest of the batch still waits to be sorted in and lands where a
// stable sort puts it.
TEST_F(DataBrowserTest, RowsOfABatchTheClientSortsAsTheyComeAreAllSortedIn)
{
    Client client;
    client.compareMode = 2;
    ControlRef browser = Browser(client);
    client.keys = {{10, 5}, {11, 25}, {1, 30}, {2, 20}, {3, 1}, {4, 5}};
    Add(browser, {10, 11});
    ASSERT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{10, 11}));
    client.sortOnAdded = true;
    Add(browser, {1, 2, 3, 4});
    client.sortOnAdded = false;
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{3, 10, 4, 2, 11, 1}));
    DisposeControl(browser);
}

// Rows sorted in from the end while the client removes another row from inside its
// comparator: the sort stops, the removal holds, and the next sort puts the rows in place.
TEST_F(DataBrowserTest, ARowRemovedWhileARowIsSortedInStaysRemoved)
{
    const std::vector<DataBrowserItemID> batches[] = {{5}, {5, 7}, {55, 5}};   // 5 and 7: key 0
    for (const auto& batch : batches) {
        for (DataBrowserItemID removed : {10, 50, 100}) {
            SCOPED_TRACE(std::to_string(batch.front()) + " first, " + std::to_string(removed) + " removed");
            Client client;
            ControlRef browser = Browser(client);
            for (DataBrowserItemID id = 10; id <= 100; id += 10) {
                Add(browser, {id});
                qm_testing::DataBrowserRows(browser);
            }
            Add(browser, batch);
            client.removeOnCompare = removed;
            std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(browser);
            EXPECT_EQ(rows.size(), 9u + batch.size());
            EXPECT_FALSE(Has(rows, removed));
            for (DataBrowserItemID id : batch)
                EXPECT_TRUE(Has(rows, id));
            SortDataBrowserContainer(browser, 0, false);
            std::vector<DataBrowserItemID> expected = {5};
            if (Has(batch, 7))
                expected.push_back(7);
            for (DataBrowserItemID id = 10; id <= 100; id += 10) {
                if (id != removed)
                    expected.push_back(id);
                if (id == 50 && Has(batch, 55))
                    expected.push_back(55);
            }
            EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
            DisposeControl(browser);
        }
    }
}

// Rows whose keys changed, a few or many, go where a stable sort of the list as it stands
// would put them, ties kept in their order in the list; a changed row removed before the sort
// leaves the others to be sorted in all the same.
TEST_F(DataBrowserTest, UpdatedRowsGoWhereAStableSortPutsThem)
{
    const struct {
        const char* what;
        std::map<DataBrowserItemID, int> changed;
        std::vector<DataBrowserItemID> removed = {};
    } cases[] = {
        {"one row to the front", {{17, -1}}},
        {"two rows, one tied with others", {{3, 5}, {30, -2}}},
        {"the last row and a tie with the first", {{40, 0}, {21, 9}}},
        {"rows meeting at one place, tied with rows before and after them", {{30, 3}, {2, 3}, {25, 3}, {9, 3}, {39, 2}}},
        {"more rows than are looked for one by one",
         {{1, 9}, {4, 2}, {7, 2}, {11, 0}, {13, 7}, {19, 3}, {22, 3}, {26, 1}, {33, 8}, {38, 5}}},
        {"the last row changed and removed, one before it changed", {{40, 0}, {39, 0}}, {40}},
        {"a changed row removed between two changed rows", {{5, 9}, {20, 0}, {35, 1}}, {20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Client client;
        client.compareMode = 2;
        ControlRef browser = Browser(client);
        for (DataBrowserItemID id = 1; id <= 40; ++id) {
            client.keys[id] = static_cast<int>(id) / 4;
            Add(browser, {id});
        }
        std::vector<DataBrowserItemID> expected = qm_testing::DataBrowserRows(browser);
        std::vector<DataBrowserItemID> updated;
        for (const auto& [id, key] : c.changed) {
            client.keys[id] = key;
            updated.push_back(id);
        }
        UpdateDataBrowserItems(browser, 0, static_cast<UInt32>(updated.size()), updated.data(), 0, kName);
        for (DataBrowserItemID id : c.removed) {
            RemoveDataBrowserItems(browser, 0, 1, &id, 0);
            expected.erase(std::find(expected.begin(), expected.end(), id));
        }
        SortDataBrowserContainer(browser, 0, false);
        StableSortByKey(expected, client);
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), expected);
        DisposeControl(browser);
    }
}

// A row the client takes out while it is asked whether the row is a container (as the row is
// added or updated) stays out, and the rows kept answer for themselves.
TEST_F(DataBrowserTest, ARowTakenOutWhileAskedWhetherItIsAContainerStaysOut)
{
    for (bool updated : {false, true}) {
        SCOPED_TRACE(updated ? "updated" : "added");
        Client client;
        client.kids[30] = {31};
        ControlRef browser = Browser(client);
        Add(browser, {10, 30});
        DataBrowserItemID row = 20;
        if (updated) {
            Add(browser, {row});
            client.removeOnContainerAsk = row;
            EXPECT_EQ(UpdateDataBrowserItems(browser, 0, 1, &row, 0, kName), noErr);
        } else {
            client.removeOnContainerAsk = row;
            Add(browser, {row});
        }
        DataBrowserItemState state = 0;
        EXPECT_EQ(GetDataBrowserItemState(browser, row, &state), errDataBrowserItemNotFound);
        EXPECT_EQ(OpenDataBrowserContainer(browser, 30), noErr) << "30 is still a container";
        EXPECT_EQ(OpenDataBrowserContainer(browser, 10), paramErr) << "10 is none";
        EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{10, 30, 31}));
        DisposeControl(browser);
    }
}

// Containers given one row each (a long list whose rows each hold one found file) are not
// sorted for it, on a redraw nor when their rows are read; a second row sorts its container
// whole, where a stable sort puts both rows.
TEST_F(DataBrowserTest, AContainerOfOneRowIsSortedOnlyWhenASecondComes)
{
    Client client;
    std::vector<DataBrowserItemID> holders;
    for (DataBrowserItemID holder = 1000; holder < 1100; holder += 10) {
        client.kids[holder] = {holder + 5};
        holders.push_back(holder);
    }
    ControlRef browser = Browser(client);
    Add(browser, holders);
    qm_testing::Redraw(mWindow);
    const long sorted = qm_testing::InspectDataBrowser(browser).sorts;
    EXPECT_EQ(sorted, 1) << "the root";
    for (DataBrowserItemID holder : holders)
        ASSERT_EQ(OpenDataBrowserContainer(browser, holder), noErr);
    qm_testing::Redraw(mWindow);
    std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(browser);
    ASSERT_EQ(rows.size(), 20u);
    for (size_t i = 0; i < holders.size(); ++i) {
        EXPECT_EQ(rows[2 * i], holders[i]);
        EXPECT_EQ(rows[2 * i + 1], holders[i] + 5);
        EXPECT_EQ(EachOf(browser, holders[i], false, kDataBrowserItemAnyState),
                  (std::vector<DataBrowserItemID>{holders[i] + 5}));
    }
    EXPECT_EQ(qm_testing::InspectDataBrowser(browser).sorts, sorted) << "no container of one row was sorted";

    // 1056 ties with 1055 and stays after it; 1041 sorts before both.
    Add(browser, {1056}, 1050);
    Add(browser, {1041}, 1050);
    EXPECT_EQ(EachOf(browser, 1050, false, kDataBrowserItemAnyState),
              (std::vector<DataBrowserItemID>{1041, 1055, 1056}));
    rows = qm_testing::DataBrowserRows(browser);
    EXPECT_EQ(std::vector<DataBrowserItemID>(rows.begin() + 10, rows.begin() + 15),
              (std::vector<DataBrowserItemID>{1050, 1041, 1055, 1056, 1060}));
    EXPECT_GT(qm_testing::InspectDataBrowser(browser).sorts, sorted);
    client.notes.clear();
    RemoveDataBrowserItems(browser, 1050, 0, nullptr, 0);
    EXPECT_EQ(client.notes, (Notes{{1041, kDataBrowserItemRemoved}, {1055, kDataBrowserItemRemoved},
                                   {1056, kDataBrowserItemRemoved}}));
}

TEST_F(DataBrowserTest, ContainersFillWhenOpenedAndEmptyWhenClosed)
{
    Client client;
    client.kids[100] = {101, 102};
    client.kids[102] = {103};
    ControlRef browser = Browser(client);
    SetDataBrowserTarget(browser, 5000);
    Add(browser, {100, 1});
    Add(browser, {5}, 5000);   // the target stands for the root
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{1, 5, 100}));
    DataBrowserItemID dup = 1;
    EXPECT_EQ(AddDataBrowserItems(browser, 0, 1, &dup, 0), errDataBrowserItemNotAdded);

    client.notes.clear();
    qm_testing::ToggleDataBrowserContainer(browser, 100);
    OpenDataBrowserContainer(browser, 102);
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{1, 5, 100, 101, 102, 103}));
    DataBrowserItemState state = 0;
    GetDataBrowserItemState(browser, 100, &state);
    EXPECT_EQ(state, kDataBrowserContainerIsOpen);

    Handle items = NewHandle(0);
    ASSERT_EQ(GetDataBrowserItems(browser, 100, true, kDataBrowserItemAnyState, items), noErr);
    ASSERT_EQ(GetHandleSize(items), static_cast<Size>(3 * sizeof(DataBrowserItemID)));
    const auto* ids = reinterpret_cast<const DataBrowserItemID*>(*items);
    EXPECT_EQ(std::vector<DataBrowserItemID>(ids, ids + 3), (std::vector<DataBrowserItemID>{101, 102, 103}));
    DisposeHandle(items);

    Rect disclosure{}, inner{};
    GetDataBrowserItemPartBounds(browser, 100, kName, kDataBrowserPropertyEnclosingPart, &disclosure);
    EXPECT_EQ(disclosure.top, 10 + 2 * 20);
    EXPECT_EQ(disclosure.left, 20);
    SetDataBrowserListViewDisclosureColumn(browser, kName, true);
    GetDataBrowserItemPartBounds(browser, 103, kName, kDataBrowserPropertyDisclosurePart, &inner);
    EXPECT_EQ(inner.left, 20 + 2 * 16) << "the triangle is indented by the depth";
    EXPECT_EQ(inner.top, 10 + 5 * 20);

    client.notes.clear();
    qm_testing::ToggleDataBrowserContainer(browser, 100);
    // Each item is removed after what it holds.
    EXPECT_EQ(client.notes, (Notes{{100, kDataBrowserContainerClosing}, {101, kDataBrowserItemRemoved},
                                   {103, kDataBrowserItemRemoved}, {102, kDataBrowserItemRemoved},
                                   {100, kDataBrowserContainerClosed}}));
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{1, 5, 100}));
    UInt32 count = 0;
    GetDataBrowserItemCount(browser, 0, true, kDataBrowserItemAnyState, &count);
    EXPECT_EQ(count, 3u);
}

// A row's place is asked between changes of every kind (adds, a reversed sort, a container
// opened and closed, removals): each answer follows the rows as they are shown at that moment.
TEST_F(DataBrowserTest, ARowsPlaceFollowsEveryChangeToTheShownRows)
{
    Client client;
    client.kids[20] = {21, 22};
    ControlRef browser = Browser(client);
    auto topOf = [&](DataBrowserItemID id) {
        Rect cell{};
        if (GetDataBrowserItemPartBounds(browser, id, kEdit, kDataBrowserPropertyEnclosingPart, &cell) != noErr)
            return -1;
        EXPECT_EQ(cell.left, 20 + 100);
        return (cell.top - 10) / 20;
    };
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<DataBrowserItemID> rows;
    };
    const Step steps[] = {
        {"add", [&] { Add(browser, {30, 10, 20}); }, {10, 20, 30}},
        {"add more", [&] { Add(browser, {5, 40}); }, {5, 10, 20, 30, 40}},
        {"reverse", [&] { qm_testing::ClickDataBrowserHeader(browser, kName); }, {40, 30, 20, 10, 5}},
        {"open", [&] { OpenDataBrowserContainer(browser, 20); }, {40, 30, 20, 21, 22, 10, 5}},
        {"remove",
         [&] {
             DataBrowserItemID gone = 30;
             RemoveDataBrowserItems(browser, 0, 1, &gone, 0);
         },
         {40, 20, 21, 22, 10, 5}},
        {"close", [&] { CloseDataBrowserContainer(browser, 20); }, {40, 20, 10, 5}},
    };
    for (const Step& step : steps) {
        topOf(10);   // asked before the change too, so an answer kept from then would show
        step.change();
        ASSERT_EQ(qm_testing::DataBrowserRows(browser), step.rows) << step.what;
        for (size_t row = 0; row < step.rows.size(); ++row)
            EXPECT_EQ(topOf(step.rows[row]), static_cast<long>(row)) << step.what << " item " << step.rows[row];
        if (!Has(step.rows, 30))
            EXPECT_EQ(topOf(30), -1) << step.what << ": a removed item has no place";
    }
    // A cell drawn for each shown row, at its row.
    client.log.clear();
    Draw1Control(browser);
    EXPECT_EQ(client.log, (std::vector<std::string>{"draw 40/2002 state 0 top 10 left 180",
                                                    "draw 20/2002 state 0 top 30 left 180",
                                                    "draw 10/2002 state 0 top 50 left 180",
                                                    "draw 5/2002 state 0 top 70 left 180"}));
}

// The window's draw log keeps each control's last drawing: a list redrawn again and again
// holds one set of cells, showing what the rows say now, beside what other controls drew.
TEST_F(DataBrowserTest, RedrawsReplaceTheListsEarlierCellsInTheDrawLog)
{
    Client client;
    ControlRef browser = Browser(client);
    Rect buttonFrame{300, 20, 320, 100};
    ControlRef button = nullptr;
    CfText title("OK");
    ASSERT_EQ(CreatePushButtonControl(mWindow, &buttonFrame, title, &button), noErr);
    Add(browser, {1, 2});
    qm_testing::ClearDrawLog(mWindow);
    Draw1Control(button);
    auto count = [&](const std::string& kind) {
        long n = 0;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
            n += op.kind == kind ? 1 : 0;
        return n;
    };
    for (int round = 0; round < 50; ++round)
        Draw1Control(browser);
    EXPECT_EQ(count("cell"), 2 * 2) << "two rows of two text columns, once";
    EXPECT_EQ(count("push"), 1) << "the button's drawing stays";
    Add(browser, {3});
    Draw1Control(browser);
    EXPECT_EQ(count("cell"), 3 * 2);
    const std::vector<qm_testing::DrawOp>& log = qm_testing::DrawLog(mWindow);
    EXPECT_EQ(log.back().text, "row 3");

    // The log keeps each control's last drawing in the order they were last drawn, whether
    // it is read between the drawings or only after many of them.
    auto kinds = [&] {
        std::string out;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
            out += op.kind == "cell" ? "c" : op.kind == "push" ? "P" : "";
        return out;
    };
    Draw1Control(button);
    EXPECT_EQ(kinds(), "ccccccP");
    for (int round = 0; round < 100; ++round) {
        Draw1Control(browser);
        if (round % 3 == 0)
            Draw1Control(button);
    }
    EXPECT_EQ(kinds(), "ccccccP") << "the button was drawn last";
    Draw1Control(browser);
    EXPECT_EQ(kinds(), "Pcccccc");
    EXPECT_EQ(qm_testing::DrawLog(mWindow).back().text, "row 3");
}

// A row the client takes out while the list is drawn moves the cells drawn after it up to
// the rows' new places; the cells drawn before stay as they were drawn.
TEST_F(DataBrowserTest, ARowTakenOutWhileTheListIsDrawnMovesTheLaterCellsUp)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {10, 20, 30, 40});
    client.removeOnNameAsk = {20, 10};
    qm_testing::ClearDrawLog(mWindow);
    client.log.clear();
    Draw1Control(browser);
    std::vector<std::string> cells;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
        if (op.kind == "cell")
            cells.push_back(op.text + " top " + std::to_string(op.rect.top));
    EXPECT_EQ(cells, (std::vector<std::string>{"row 10 top 10", "row 10 top 10", "row 20 top 30", "row 20 top 10",
                                               "row 30 top 30", "row 30 top 30", "row 40 top 50", "row 40 top 50"}));
    EXPECT_EQ(client.log, (std::vector<std::string>{"draw 10/2002 state 0 top 10 left 180",
                                                    "draw 20/2002 state 0 top 10 left 180",
                                                    "draw 30/2002 state 0 top 30 left 180",
                                                    "draw 40/2002 state 0 top 50 left 180"}));
    EXPECT_EQ(qm_testing::DataBrowserRows(browser), (std::vector<DataBrowserItemID>{20, 30, 40}));
}

// The list does not scroll: of 35 rows, those that start inside its 400-pixel frame (rows
// of 20) are drawn, and the client is asked for no cell below it.
TEST_F(DataBrowserTest, OnlyTheRowsInsideTheFrameAreDrawn)
{
    Client client;
    ControlRef browser = Browser(client);
    AddRowsPastTheFrame(browser);
    qm_testing::ClearDrawLog(mWindow);
    Draw1Control(browser);
    long cells = 0, lowest = 0;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
        if (op.kind == "cell") {
            ++cells;
            lowest = std::max<long>(lowest, op.rect.top);
        }
    EXPECT_EQ(cells, 20 * 2);
    EXPECT_EQ(lowest, 10 + 19 * 20);
    ASSERT_EQ(client.log.size(), 20u);
    EXPECT_EQ(client.log.back(), "draw 200/2002 state 0 top 390 left 180");
    EXPECT_EQ(qm_testing::DataBrowserRows(browser).size(), 35u) << "every row is still in the list";
}

// The list is drawn again when a change reaches the rows its frame shows: rows added, updated,
// removed or selected below the frame leave it as it is; the same inside the frame draw it.
TEST_F(DataBrowserTest, OnlyChangesInsideTheFrameDrawTheListAgain)
{
    Client client;
    ControlRef browser = Browser(client);
    AddRowsPastTheFrame(browser);
    qm_testing::Redraw(mWindow);
    DataBrowserItemID one = 0;
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn;
    } cases[] = {
        {"a row below updated", [&] { one = 300; UpdateDataBrowserItems(browser, 0, 1, &one, 0, kName); }, false},
        {"a row added below", [&] { Add(browser, {400}); }, false},
        {"a row below removed", [&] { one = 350; RemoveDataBrowserItems(browser, 0, 1, &one, 0); }, false},
        {"a row below selected", [&] { one = 330; SetDataBrowserSelectedItems(browser, 1, &one, kDataBrowserItemsAssign); }, false},
        {"a shown row updated", [&] { one = 50; UpdateDataBrowserItems(browser, 0, 1, &one, 0, kName); }, true},
        {"a row added at the top", [&] { Add(browser, {5}); }, true},
        {"a shown row selected", [&] { one = 20; SetDataBrowserSelectedItems(browser, 1, &one, kDataBrowserItemsAssign); }, true},
        {"a shown row removed", [&] { one = 10; RemoveDataBrowserItems(browser, 0, 1, &one, 0); }, true},
        {"every row updated", [&] { UpdateDataBrowserItems(browser, 0, 0, nullptr, 0, kName); }, true},
        {"a row below updated once more", [&] { one = 300; UpdateDataBrowserItems(browser, 0, 1, &one, 0, kName); }, false},
    };
    for (const auto& c : cases) {
        client.log.clear();
        c.change();
        qm_testing::Redraw(mWindow);
        EXPECT_EQ(client.log.size(), c.drawn ? 20u : 0u) << c.what;
    }
    std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(browser);
    EXPECT_EQ(rows.front(), 5u);
    EXPECT_EQ(rows.back(), 400u);
}

// Rows of 17 pixels in a frame of 400: the twenty-fourth row is partly shown. It is drawn,
// and a change to it draws the list again; one to the twenty-fifth, wholly below, does not.
TEST_F(DataBrowserTest, APartlyShownLastRowIsDrawnAndItsChangesDrawTheList)
{
    Client client;
    ControlRef browser = Browser(client);
    SetDataBrowserTableViewRowHeight(browser, 17);
    AddRowsPastTheFrame(browser);
    client.log.clear();
    qm_testing::Redraw(mWindow);
    ASSERT_EQ(client.log.size(), 24u);
    EXPECT_EQ(client.log.back(), "draw 240/2002 state 0 top 401 left 180");
    DataBrowserItemID one = 0;
    const struct {
        const char* what;
        DataBrowserItemID row;
        bool drawn;
    } cases[] = {{"the partly shown row", 240, true}, {"the row below it", 250, false}, {"a whole row", 30, true}};
    for (const auto& c : cases) {
        client.log.clear();
        one = c.row;
        UpdateDataBrowserItems(browser, 0, 1, &one, 0, kName);
        qm_testing::Redraw(mWindow);
        EXPECT_EQ(client.log.size(), c.drawn ? 24u : 0u) << c.what;
    }
}

// The loop's passes draw the list when its rows change in view, also after passes that found
// nothing to draw or only changes out of view.
TEST_F(DataBrowserTest, ALoopPassDrawsRowsChangedInViewAfterQuietPasses)
{
    Client client;
    ControlRef browser = Browser(client);
    AddRowsPastTheFrame(browser);
    qm_testing::RunPending();
    DataBrowserItemID one = 0;
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn;
    } cases[] = {
        {"nothing", [] {}, false},
        {"a row added below", [&] { Add(browser, {400}); }, false},
        {"a row added at the top", [&] { Add(browser, {5}); }, true},
        {"a row below updated", [&] { one = 300; UpdateDataBrowserItems(browser, 0, 1, &one, 0, kName); }, false},
        {"a shown row selected", [&] { one = 20; SetDataBrowserSelectedItems(browser, 1, &one, kDataBrowserItemsAssign); }, true},
        {"a shown row removed", [&] { one = 10; RemoveDataBrowserItems(browser, 0, 1, &one, 0); }, true},
    };
    for (const auto& c : cases) {
        client.log.clear();
        c.change();
        qm_testing::RunPending();
        EXPECT_EQ(client.log.size(), c.drawn ? 20u : 0u) << c.what;
    }
}

// In the disclosure column a row's text is drawn right of its triangle, never under it.
TEST_F(DataBrowserTest, TheDisclosureColumnsTextLiesRightOfTheTriangle)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1, 2});
    SetDataBrowserListViewDisclosureColumn(browser, kName, true);
    qm_testing::ClearDrawLog(mWindow);
    Draw1Control(browser);
    for (DataBrowserItemID id : {1, 2}) {
        Rect triangle{};
        ASSERT_EQ(GetDataBrowserItemPartBounds(browser, id, kName, kDataBrowserPropertyDisclosurePart, &triangle), noErr);
        bool found = false;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
            if (op.kind == "cell" && op.rect.top == triangle.top && op.text == "row " + std::to_string(id)) {
                found = true;
                EXPECT_GE(op.rect.left, triangle.right) << id;
            }
        EXPECT_TRUE(found) << id;
    }
}

ControlPartCode BlockX(ControlRef, SInt16*, SInt16* ch, UInt32*)
{
    return *ch == 'x' ? 0 : 1;
}

TEST_F(DataBrowserTest, EditsCommitThroughASetRequestAndEscapeCancels)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1});
    ControlKeyFilterUPP filter = BlockX;
    ASSERT_EQ(SetControlData(browser, kControlListBoxPart, kControlListBoxKeyFilterTag, sizeof filter, &filter), noErr);
    EXPECT_FALSE(qm_testing::StartDataBrowserEdit(browser, 1, kName)) << "the column is not mutable";
    client.notes.clear();
    ASSERT_TRUE(qm_testing::StartDataBrowserEdit(browser, 1, kEdit));
    EXPECT_EQ(qm_testing::InspectDataBrowser(browser).editText, "row 1");
    qm_testing::TypeIntoDataBrowserEdit(browser, u"\bxy!");
    EXPECT_EQ(qm_testing::InspectDataBrowser(browser).editText, "row y!") << "the filter dropped x";
    qm_testing::DataBrowserEditKey(browser, 13);
    EXPECT_EQ(client.committed, (std::vector<std::string>{"row y!"}));
    EXPECT_EQ(client.notes, (Notes{{1, kDataBrowserEditStarted}, {1, kDataBrowserEditStopped}}));

    ASSERT_TRUE(qm_testing::StartDataBrowserEdit(browser, 1, kEdit));
    qm_testing::TypeIntoDataBrowserEdit(browser, u"zz");
    qm_testing::DataBrowserEditKey(browser, 27);
    EXPECT_FALSE(qm_testing::InspectDataBrowser(browser).editing);
    EXPECT_EQ(client.committed.size(), 1u) << "Escape hands no text";
    EXPECT_FALSE(qm_testing::DataBrowserEditKey(browser, 'a')) << "no edit, no key";

    client.editable = false;
    EXPECT_FALSE(qm_testing::StartDataBrowserEdit(browser, 1, kEdit));
}

TEST_F(DataBrowserTest, CustomCellsAreDrawnAndTrackedByTheClient)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1, 2});
    DataBrowserItemID sel = 2;
    SetDataBrowserSelectedItems(browser, 1, &sel, kDataBrowserItemsAssign);
    qm_testing::ClearDrawLog(mWindow);
    Draw1Control(browser);
    EXPECT_EQ(client.log, (std::vector<std::string>{"draw 1/2002 state 0 top 10 left 180",
                                                    "draw 2/2002 state 1 top 30 left 180"}));
    int cells = 0;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
        if (op.kind == "cell" && op.rect.top == 30 && op.rect.left == 120) {
            EXPECT_EQ(op.text, "row 2");
            EXPECT_EQ(op.state, 1);
            ++cells;
        }
    EXPECT_EQ(cells, 1);

    client.log.clear();
    EXPECT_EQ(qm_testing::ClickDataBrowserCell(browser, 1, kCustom), kDataBrowserContentHit);
    EXPECT_EQ(client.log, (std::vector<std::string>{"track 1"}));
    EXPECT_FALSE(IsDataBrowserItemSelected(browser, 1)) << "the client took the click";
    client.tracking = kDataBrowserNothingHit;
    qm_testing::ClickDataBrowserCell(browser, 1, kCustom);
    EXPECT_TRUE(IsDataBrowserItemSelected(browser, 1)) << "an empty hit selects the row";
    qm_testing::ClickDataBrowserCell(browser, 2, kName);
    EXPECT_EQ(client.log.size(), 2u) << "text cells are not tracked";
}

TEST_F(DataBrowserTest, RowsDragBetweenBrowsersWithTheirModifiers)
{
    Client left, right;
    ControlRef from = Browser(left);
    ControlRef to = Browser(right, 220);
    Add(from, {1, 2, 3});
    Add(to, {7});
    EXPECT_TRUE(qm_testing::DragDataBrowserRows(from, {1, 3}, to, 7, optionKey));
    EXPECT_EQ(right.received, (std::vector<DataBrowserItemID>{1, 3}));
    EXPECT_EQ(right.receivedOn, 7u);
    EXPECT_EQ(right.dragModifiers, static_cast<SInt16>(optionKey));
    right.received.clear();
    EXPECT_TRUE(qm_testing::DragDataBrowserRows(from, {2}, to, kDataBrowserNoItem));
    EXPECT_EQ(right.receivedOn, 0u) << "the empty area is the root";
    right.accept = false;
    right.received.clear();
    EXPECT_FALSE(qm_testing::DragDataBrowserRows(from, {2}, to, 7));
    EXPECT_TRUE(right.received.empty());
}

TEST_F(DataBrowserTest, ABrowserDisposedWhileItNotifiesStopsThere)
{
    Client client;
    ControlRef browser = Browser(client);
    Add(browser, {1, 2});
    client.disposeOnSelect = true;
    client.notes.clear();
    DataBrowserItemID both[] = {1, 2};
    SetDataBrowserSelectedItems(browser, 2, both, kDataBrowserItemsAssign);
    EXPECT_EQ(client.notes, (Notes{{1, kDataBrowserItemSelected}})) << "nothing after the disposal";
    EXPECT_EQ(qm_testing::LiveDataBrowserCount(), 0);
    EXPECT_EQ(SetDataBrowserSelectedItems(browser, 2, both, kDataBrowserItemsAssign), errUnknownControl);
    EXPECT_TRUE(qm_testing::DataBrowserRows(browser).empty());
}

// Calls alternating between two browsers each reach their own; a disposed browser answers
// none, and a browser made after it (perhaps at its address) starts empty.
TEST_F(DataBrowserTest, EachCallReachesItsOwnBrowserAndNoneADisposedOne)
{
    Client first, second;
    ControlRef a = Browser(first);
    ControlRef b = Browser(second, 220);
    for (DataBrowserItemID id = 1; id <= 3; ++id) {
        Add(a, {id});
        Add(b, {10 * id});
    }
    EXPECT_EQ(qm_testing::DataBrowserRows(a), (std::vector<DataBrowserItemID>{1, 2, 3}));
    EXPECT_EQ(qm_testing::DataBrowserRows(b), (std::vector<DataBrowserItemID>{10, 20, 30}));
    DisposeControl(a);
    DataBrowserItemID one = 4;
    EXPECT_EQ(AddDataBrowserItems(a, 0, 1, &one, 0), errUnknownControl);
    EXPECT_TRUE(qm_testing::DataBrowserRows(a).empty());
    ControlRef c = Browser(first);
    EXPECT_TRUE(qm_testing::DataBrowserRows(c).empty());
    Add(c, {5});
    EXPECT_EQ(qm_testing::DataBrowserRows(c), (std::vector<DataBrowserItemID>{5}));
    EXPECT_EQ(qm_testing::DataBrowserRows(b), (std::vector<DataBrowserItemID>{10, 20, 30}));
    DisposeControl(b);
    DisposeControl(c);
}

}  // namespace
