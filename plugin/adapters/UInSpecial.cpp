// UInSpecial.cpp — CInSpecial: the walk over pages, the page's items with the owner filter,
// their expansion and the flag test.
#include "InSpecial.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"

namespace {

// Deepest nesting of groups, frames and inline frames the expansion follows.
constexpr int kMaxDepth = 256;

}  // namespace

short CInSpecial::Initalize(long firstPage, long lastPage, short type, long flags)
{
    mCurPage = static_cast<int32_t>(firstPage - 1);
    mLastPage = static_cast<int32_t>(lastPage - 1);
    mType = type;
    mFlags = static_cast<int32_t>(flags);
    mMasterMode = CInLayoutHelpers::sIsMasterModeOn;
    mDocument = inGetDocumentHandle(inGetFrontDocument());
    if (mDocument == -1)
        mDocument = 0;
    mPending.Clear();
    mPendingAt = 0;
    mCurrent = lh::kInvalidUID;
    mSpreadAt = 0;
    mSpreadAtChanges = 0;
    mPagesBefore = 0;
    return 0;
}

short CInSpecial::Nextbox()
{
    mCurrent = lh::kInvalidUID;
    while (mCurrent == lh::kInvalidUID) {
        if (mPendingAt >= mPending.Length()) {
            if (mCurPage > mLastPage)
                return 0;
            if (!GetPageItems(mCurPage))
                return 0;
            ++mCurPage;
        }
        // The page's items are handed out from the front by a cursor: taking each out of the
        // list would move all the others each time. The document is looked up once for the
        // items this call passes over: nothing closes it within the call.
        if (mPendingAt < mPending.Length()) {
            const lh::Database* db = mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument);
            while (mCurrent == lh::kInvalidUID && mPendingAt < mPending.Length()) {
                mCurrent = mPending.At(mPendingAt++);
                if (CheckValidItem(db, mCurrent) == 0)
                    mCurrent = lh::kInvalidUID;
            }
        }
    }
    return 1;
}

long CInSpecial::GetCurBox()
{
    return mCurrent;
}

bool CInSpecial::GetPageItems(int32_t pageIndex)
{
    lh::Database* db = mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument);
    if (db == nullptr || pageIndex < 0)
        return false;
    // Read through the document's unchangeable face: a changeable spread or page handed out
    // counts as a change of the pages, and would end the walk's start below for nothing.
    const lh::Database& doc = *db;
    // The spread that holds the page, counting pages across spreads.
    const std::vector<lh::UID>& spreads = mMasterMode == 1 ? doc.Root().masterSpreads : doc.Root().spreads;
    lh::UID walkedSpread = lh::kInvalidUID;
    int32_t indexInSpread = 0;
    int32_t counted = 0;
    size_t at = 0;
    // The walk's last spread is the start while no spread or page of the document has changed
    // since it was found (a page added to an earlier spread moves every later page on) and
    // the page lies at or after it; else the pages are counted from the first spread.
    if (mSpreadAtChanges == doc.StructureChanges() && mSpreadAt < spreads.size() && pageIndex >= mPagesBefore) {
        at = mSpreadAt;
        counted = mPagesBefore;
    }
    for (; at < spreads.size(); ++at) {
        const lh::Object* s = doc.Get(spreads[at]);
        if (s == nullptr)
            return false;
        int32_t pages = static_cast<int32_t>(s->pages.size());
        if (pageIndex < counted + pages) {
            walkedSpread = spreads[at];
            indexInSpread = pageIndex - counted;
            mSpreadAt = at;
            mSpreadAtChanges = doc.StructureChanges();
            mPagesBefore = counted;
            break;
        }
        counted += pages;
    }
    if (walkedSpread == lh::kInvalidUID)
        return false;
    mPending.Clear();
    mPendingAt = 0;
    lh::UIDList items(db);

    lh::UID itemSpread = walkedSpread;
    lh::UID wantedPage = doc.Get(walkedSpread)->pages[static_cast<size_t>(indexInSpread)];
    if (mFlags & kSpecialAppliedMaster) {
        std::vector<lh::UID> pages = lh::AllPages(doc, false);
        if (pageIndex >= static_cast<int32_t>(pages.size()))
            return true;
        const lh::Object* page = doc.Get(pages[static_cast<size_t>(pageIndex)]);
        if (page == nullptr || page->master == lh::kInvalidUID)
            return true;  // no master applied: an empty page
        const lh::Object* master = doc.Get(page->master);
        if (master == nullptr || master->cls != lh::kMasterSpreadClass || page->masterIndex < 0 ||
            page->masterIndex >= static_cast<int32_t>(master->pages.size()))
            return false;
        itemSpread = page->master;
        wantedPage = master->pages[static_cast<size_t>(page->masterIndex)];
    }

    // Every item of the spread, pasteboard included; the owner filter picks the page's.
    for (lh::UID item : lh::TopLevelItems(doc, itemSpread))
        items.Append(item);
    // The first page of a spread of its own keeps every item: each lies on the page or on
    // its spread's pasteboard, so the filter need not work out where each one lies.
    const lh::Object* spreadOfItems = doc.Get(itemSpread);
    const bool keepAll = itemSpread == walkedSpread && indexInSpread == 0 && spreadOfItems != nullptr &&
                         spreadOfItems->pages.size() == 1;
    for (long m = items.Length() - 1; m >= 0; --m) {
        lh::UID item = items.At(m);
        if (!db->Exists(item))
            return false;
        if (keepAll)
            continue;
        lh::UID owner = lh::OwnerPage(*db, item);
        bool keep = owner == wantedPage || (indexInSpread == 0 && owner == walkedSpread);
        if (!keep)
            items.Remove(m);
    }
    if (mFlags & kSpecialAppliedMaster)
        lh::SortBackToFront(*db, items);
    if (!(mFlags & kSpecialRaw))
        ExpandItems(items, mType == 0 ? 1 : 0);
    mPending = items;
    mPendingAt = 0;
    return true;
}

namespace {

// Where the items of a list being expanded stand, for the question whether an item is in the
// list already: the list is expanded from its last item to its first, and while item m is
// expanded it holds the original items up to m and everything expanded after them. An item
// is there when it first stood at m or before, or has joined the expanded part. A hash table
// over the items answers in a few steps where a look through the list took one step per item.
class ListPlaces {
public:
    explicit ListPlaces(size_t expected)
    {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        mEntries.assign(capacity, Entry{});
    }
    void NoteOriginal(lh::UID uid, long at)
    {
        Entry& e = Place(uid);
        if (e.first > at)
            e.first = at;
    }
    void NoteExpanded(lh::UID uid) { Place(uid).expanded = true; }
    bool Present(lh::UID uid, long upTo) const
    {
        const size_t mask = mEntries.size() - 1;
        for (size_t i = Hash(uid) & mask;; i = (i + 1) & mask) {
            const Entry& e = mEntries[i];
            if (!e.used)
                return false;
            if (e.uid == uid)
                return e.expanded || e.first <= upTo;
        }
    }

private:
    struct Entry {
        lh::UID uid = lh::kInvalidUID;
        bool used = false;
        bool expanded = false;
        long first = LONG_MAX;  // the first place in the original list; LONG_MAX: none
    };
    static size_t Hash(lh::UID uid) { return static_cast<size_t>(static_cast<uint32_t>(uid) * 0x9E3779B1u); }
    Entry& Place(lh::UID uid)
    {
        if ((mUsed + 1) * 2 > mEntries.size())
            Grow();
        const size_t mask = mEntries.size() - 1;
        for (size_t i = Hash(uid) & mask;; i = (i + 1) & mask) {
            Entry& e = mEntries[i];
            if (e.used && e.uid == uid)
                return e;
            if (!e.used) {
                e.used = true;
                e.uid = uid;
                ++mUsed;
                return e;
            }
        }
    }
    void Grow()
    {
        std::vector<Entry> old(mEntries.size() * 2, Entry{});
        old.swap(mEntries);
        const size_t mask = mEntries.size() - 1;
        for (const Entry& e : old) {
            if (!e.used)
                continue;
            size_t i = Hash(e.uid) & mask;
            while (mEntries[i].used)
                i = (i + 1) & mask;
            mEntries[i] = e;
        }
    }

    std::vector<Entry> mEntries;
    size_t mUsed = 0;
};

// What is inside item, appended to out unless present says the list has it already; the
// item itself last (a group: only its members).
template <class Present>
void ExpandInto(const lh::Database& db, lh::UID item, short expandInline, lh::UIDList& out, const Present& present,
                int depth);

template <class Present>
void ExpandGroupInto(const lh::Database& db, lh::UID group, short expandInline, lh::UIDList& out,
                     const Present& present, int depth)
{
    const lh::Object* g = db.Get(group);
    if (g == nullptr)
        return;
    for (lh::UID child : std::vector<lh::UID>(g->children))
        ExpandInto(db, child, expandInline, out, present, depth + 1);
}

template <class Present>
void ExpandInlineInto(const lh::Database& db, lh::UID frame, lh::UIDList& out, const Present& present, int depth)
{
    if (!inIsGraphicFrame(db, frame))
        return;
    lh::UID story = inGetTextModelRef(db, frame);
    if (story == lh::kInvalidUID)
        return;
    for (lh::UID owned : lh::OwnedItems(db, story, 0, lh::StoryTextLength(db, story))) {
        lh::UID inner = lh::InlineFrame(db, owned);
        if (inner != lh::kInvalidUID)
            ExpandInto(db, inner, 1, out, present, depth + 1);
    }
}

template <class Present>
void ExpandInto(const lh::Database& db, lh::UID item, short expandInline, lh::UIDList& out, const Present& present,
                int depth)
{
    if (depth > kMaxDepth)
        return;
    // One look at the item answers every test: the walk asks this of every item of a page.
    const lh::Object* o = db.Get(item);
    const lh::ClassID cls = o == nullptr ? lh::kInvalidClass : o->cls;
    if (cls == lh::kGroupClass) {
        ExpandGroupInto(db, item, expandInline, out, present, depth);
        return;
    }
    if (cls == lh::kGraphicFrameClass) {
        // Inline frames of the frame's story first, then the frame's content.
        if (expandInline == 1 && o->story != lh::kInvalidUID)
            ExpandInlineInto(db, item, out, present, depth);
        if (!o->children.empty())
            ExpandInto(db, o->children.front(), expandInline, out, present, depth + 1);
    }
    if (!present(item) && !out.Contains(item))
        out.Append(item);
}

}  // namespace

void CInSpecial::ExpandItems(lh::UIDList& list, short expandInline)
{
    const lh::Database* db = list.GetDataBase();
    if (db == nullptr)
        return;
    // From the last item to the first, each item is replaced by what is inside it followed by
    // itself (a group by its members alone). The result is gathered back to front, and the
    // question whether the list holds an item already is answered by where the items stand.
    const std::vector<lh::UID> items = list.UIDs();
    const long count = static_cast<long>(items.size());
    ListPlaces places(items.size() * 2);
    for (long m = 0; m < count; ++m)
        places.NoteOriginal(items[static_cast<size_t>(m)], m);
    std::vector<lh::UID> backwards;
    backwards.reserve(items.size() * 2);
    lh::UIDList inner(list.GetDataBase());  // one block for every item of the list
    for (long m = count - 1; m >= 0; --m) {
        const lh::UID item = items[static_cast<size_t>(m)];
        inner.Clear();
        ExpandInto(*db, item, expandInline, inner, [&places, m](lh::UID uid) { return places.Present(uid, m); }, 0);
        if (!inIsGroup(*db, item)) {
            backwards.push_back(item);
            places.NoteExpanded(item);
        }
        for (long i = inner.Length() - 1; i >= 0; --i) {
            backwards.push_back(inner.At(i));
            places.NoteExpanded(inner.At(i));
        }
    }
    list = lh::UIDList(list.GetDataBase(), std::vector<lh::UID>(backwards.rbegin(), backwards.rend()));
}

void CInSpecial::ExpandPageItem(const lh::Database& db, lh::UID item, short expandInline, lh::UIDList& out,
                                const lh::UIDList& present, int depth)
{
    ExpandInto(db, item, expandInline, out, [&present](lh::UID uid) { return present.Contains(uid); }, depth);
}

short CInSpecial::CheckValidItem(lh::UID item)
{
    if (mFlags & kSpecialRaw)
        return 1;
    return CheckValidItem(mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument), item);
}

short CInSpecial::CheckValidItem(const lh::Database* db, lh::UID item)
{
    if (mFlags & kSpecialRaw)
        return 1;
    // A frame or a table, told apart by one look at the item.
    const lh::Object* o = db == nullptr ? nullptr : db->Get(item);
    if (o == nullptr || (o->cls != lh::kGraphicFrameClass && o->cls != lh::kTableClass))
        return 0;
    if (mFlags & kSpecialAnyFrame)
        return 1;
    bool table = o->cls == lh::kTableClass;
    bool text = !table && o->story != lh::kInvalidUID;
    bool picture = !text && !table;
    if ((picture && (mFlags & kSpecialPicture)) || (table && (mFlags & kSpecialTables)))
        return 1;
    if (text && (mFlags & kSpecialText)) {
        bool first = isFirstThreadedTextFrame(*db, item);
        if ((mFlags & kSpecialFirstOfThread) && !first)
            return 0;
        if ((mFlags & kSpecialNotFirstOfThread) && first)
            return 0;
        return 1;
    }
    return 0;
}
