// UInSpecial.cpp — CInSpecial: the walk over pages, the page's items with the owner filter,
// their expansion and the flag test.
#include "InSpecial.h"

#include <vector>

#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"

namespace {

// Deepest nesting of groups, frames and inline frames the expansion follows.
constexpr int kMaxDepth = 256;

// Asks memory for the objects of the items at once, before the walk reads them one by one:
// a walk reads each for the first time, and read one after the other each would wait for its
// memory in turn. The first look reads an item's class, the filter its story.
void PrefetchItems(const lh::Database& db, const std::vector<lh::UID>& items)
{
    for (lh::UID item : items) {
        if (const lh::Object* o = db.Get(item)) {
            __builtin_prefetch(o);
            __builtin_prefetch(&o->story);
        }
    }
}

// The same for the content of each frame, which the expansion looks at after the frame.
void PrefetchFrameContents(const lh::Database& db, const std::vector<lh::UID>& items)
{
    for (lh::UID item : items) {
        const lh::Object* o = db.Get(item);
        if (o == nullptr || o->cls != lh::kGraphicFrameClass || o->children.empty())
            continue;
        if (const lh::Object* content = db.Get(o->children.front()))
            __builtin_prefetch(content);
    }
}

// The same for the link of each image among the items and for the link's path: a walk over
// pictures asks each box for its path and its state, which read them next. The links are
// asked for over the whole page before their paths are read through them, so that the page's
// pictures wait for memory together; the paths of the first kPrefetchedLinks only. The
// image's own object was read by the expansion.
constexpr size_t kPrefetchedLinks = 64;
void PrefetchPictureLinks(const lh::Database& db, const std::vector<lh::UID>& items)
{
    const lh::Object* links[kPrefetchedLinks];
    size_t count = 0;
    for (lh::UID item : items) {
        const lh::Object* o = db.Get(item);
        if (o == nullptr || o->cls != lh::kImageClass || o->children.empty())
            continue;
        const lh::Object* link = db.Get(o->children.front());
        if (link == nullptr)
            continue;
        __builtin_prefetch(link);
        __builtin_prefetch(&link->embedded);
        __builtin_prefetch(&link->path);
        __builtin_prefetch(&link->mtime);
        if (count < kPrefetchedLinks)
            links[count++] = link;
    }
    for (size_t i = 0; i < count; ++i)
        if (links[i]->cls == lh::kLinkClass)
            __builtin_prefetch(links[i]->path.data());
}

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
    PrefetchItems(doc, items.UIDs());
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
    if (mFlags & kSpecialPicture)
        PrefetchPictureLinks(doc, items.UIDs());
    mPending = items;
    mPendingAt = 0;
    return true;
}

void CInSpecial::ExpandItems(lh::UIDList& list, short expandInline)
{
    const lh::Database* db = list.GetDataBase();
    if (db == nullptr)
        return;
    PrefetchFrameContents(*db, list.UIDs());
    lh::UIDList inner(list.GetDataBase());  // one block for every item of the list
    for (long m = list.Length() - 1; m >= 0; --m) {
        lh::UID item = list.At(m);
        inner.Clear();
        ExpandPageItem(*db, item, expandInline, inner, list);
        if (inIsGroup(*db, item))
            list.Remove(m);
        for (long i = inner.Length() - 1; i >= 0; --i)
            list.Insert(inner.At(i), m);
    }
}

void CInSpecial::ExpandPageItem(const lh::Database& db, lh::UID item, short expandInline, lh::UIDList& out,
                                const lh::UIDList& present, int depth)
{
    if (depth > kMaxDepth)
        return;
    // One look at the item answers every test: the walk asks this of every item of a page.
    const lh::Object* o = db.Get(item);
    const lh::ClassID cls = o == nullptr ? lh::kInvalidClass : o->cls;
    if (cls == lh::kGroupClass) {
        ExpandGroupItem(db, item, expandInline, out, present, depth);
        return;
    }
    if (cls == lh::kGraphicFrameClass) {
        // Inline frames of the frame's story first, then the frame's content.
        if (expandInline == 1 && o->story != lh::kInvalidUID)
            ExpandInlineItems(db, item, out, present, depth);
        if (!o->children.empty())
            ExpandPageItem(db, o->children.front(), expandInline, out, present, depth + 1);
    }
    if (!present.Contains(item) && !out.Contains(item))
        out.Append(item);
}

void CInSpecial::ExpandGroupItem(const lh::Database& db, lh::UID group, short expandInline, lh::UIDList& out,
                                 const lh::UIDList& present, int depth)
{
    const lh::Object* g = db.Get(group);
    if (g == nullptr)
        return;
    for (lh::UID child : std::vector<lh::UID>(g->children))
        ExpandPageItem(db, child, expandInline, out, present, depth + 1);
}

void CInSpecial::ExpandInlineItems(const lh::Database& db, lh::UID frame, lh::UIDList& out, const lh::UIDList& present,
                                   int depth)
{
    if (!inIsGraphicFrame(db, frame))
        return;
    lh::UID story = inGetTextModelRef(db, frame);
    if (story == lh::kInvalidUID)
        return;
    for (lh::UID owned : lh::OwnedItems(db, story, 0, lh::StoryTextLength(db, story))) {
        lh::UID inner = lh::InlineFrame(db, owned);
        if (inner != lh::kInvalidUID)
            ExpandPageItem(db, inner, 1, out, present, depth + 1);
    }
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
