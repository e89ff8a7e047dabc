// UInSpreadAndPages.cpp — CInSpreadAndPages: page lookup, going to a page, page facts, master
// names, page insertion, moves and deletion, master-item overrides.
#include "InSpreadAndPages.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "IApp_Tolvane.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_FixedValue.h"
#include "IOS_HiddenLink.h"
#include "IOS_String.h"
#include "InAdapters.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "ZIM_ObjectIds.h"
#include "ZMData.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPages.h"

namespace {

// Finds pages by number across the document's spreads and builds host commands to show, add, move
// and delete them or to override master items. Most calls turn a page number counted from 1 into a
// spread, a page and an index in the spread through GetPageDetails, then hand these to a command.
// Initalize binds the object to a document by handle, and Document looks it up again at each use;
// a few calls work on the front document instead. Changes made by several commands are not undone
// here when a later one fails.
constexpr long kAutoTextFlag = 0x20;

// The page's applied master spread and the items of its master page; false when the page has
// no master.
bool MasterItemsOfPage(const lh::UIDRef& page, std::vector<lh::UID>* items)
{
    const lh::Object* p = page.IsNull() ? nullptr : page.db->Get(page.uid);
    if (p == nullptr || p->cls != lh::kPageClass || page.db->GetClass(p->master) != lh::kMasterSpreadClass)
        return false;
    *items = lh::ItemsOnPage(*page.db, p->master, p->masterIndex, true, false);
    // True says only that a master is applied; the list may still be empty.
    return true;
}

// Overrides the items onto the page by the host's override command.
short OverrideItems(const lh::UIDRef& page, const std::vector<lh::UID>& items)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kOverrideMasterCmdClass);
    if (cmd == nullptr)
        return -1;
    // All the items travel in one command, so one answer covers the whole list.
    cmd->SetItemList(lh::UIDList(page.db, items));
    cmd->Data().target = page;
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

}  // namespace

lh::Database* CInSpreadAndPages::Document() const
{
    return mDocument == 0 ? nullptr : inGetDocumentByHandle(mDocument);
}

short CInSpreadAndPages::Initalize(long doc)
{
    lh::Database* db = inGetDocumentByHandle(doc);
    // The handle is asked back from the document found, not copied from the argument; 0 marks an
    // unbound object.
    mDocument = db == nullptr ? 0 : inGetDocumentHandle(db);
    return db == nullptr ? -1 : 0;
}

// Turns a page number counted from 1 into its spread, its page and its 0-based index within the
// spread. The three results are written only on success.
short CInSpreadAndPages::GetPageDetails(lh::UIDRef& spread, lh::UIDRef& page, long& index, long number)
{
    lh::Database* db = Document();
    if (db == nullptr || number < 1)
        return -1;
    long before = 0;
    for (lh::UID s : db->Root().spreads) {
        const lh::Object* o = db->Get(s);
        if (o == nullptr)
            return -1;
        long count = static_cast<long>(o->pages.size());
        // With spreads of 1, 2 and 2 pages, number 4 passes the first two spreads (before is 3)
        // and stops at the third with index 0.
        if (number <= before + count) {
            index = number - before - 1;
            spread = {db, s};
            page = {db, o->pages[static_cast<size_t>(index)]};
            return 0;
        }
        before += count;
    }
    return -1;
}

// Answers 1 when found, 0 when not and -1 without a document, so callers must test for 1, not for
// non-zero. If two masters share a name, the first in document order wins.
short CInSpreadAndPages::FindMasterPageByName(lh::UIDRef& master, const lh::HostString& name)
{
    lh::Database* db = Document();
    if (db == nullptr)
        return -1;
    std::string utf8 = name.GetUTF8();
    for (lh::UID m : db->Root().masterSpreads) {
        const lh::Object* o = db->Get(m);
        if (o == nullptr)
            return 0;
        if (o->name == utf8) {
            master = {db, m};
            return 1;
        }
    }
    return 0;
}

long CInSpreadAndPages::GetPageNr(lh::UID page)
{
    // The page is looked up in the front document, not in the one this object is bound to.
    lh::Database* db = inGetFrontDataBase();
    if (db == nullptr)
        return -1;
    return lh::PageIndex(*db, page);
}

short CInSpreadAndPages::GetMasterPageNameForGraphicFrame(const lh::UIDRef& frame, lh::HostString& name)
{
    if (frame.IsNull() || !lh::IsPageItem(*frame.db, frame.uid))
        return -1;
    // The owner can be a spread when the item lies on the pasteboard, so its class is tested
    // before its master is read.
    const lh::Object* page = frame.db->Get(lh::OwnerPage(*frame.db, frame.uid));
    const lh::Object* master = page == nullptr || page->cls != lh::kPageClass ? nullptr : frame.db->Get(page->master);
    if (master == nullptr)
        return -1;
    name = lh::HostString::FromUTF8(master->name);
    return 0;
}

// Supplies the hidden-link adapter; while it is null, only slots can mark a master item as linked.
CInSpreadAndPages::HiddenLinkMaker CInSpreadAndPages::sHiddenLinkMaker = nullptr;

namespace {

// The link markers' type as the hidden-link adapter takes it: its characters laid in memory.
constexpr long kLinkMarkerTypeArgument = 0x14514642;

// A master item is linked when its store holds a slot, or else when its text holds a hidden link.
bool IsLinkedItem(const lh::UIDRef& item)
{
    std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom(item);
    if (store == nullptr)
        return false;
    // The slot count settles the matter without creating a link adapter.
    if (store->GetSlugCount() > 0)
        return true;
    IOS_HiddenLink* link = CInSpreadAndPages::sHiddenLinkMaker != nullptr ? CInSpreadAndPages::sHiddenLinkMaker() : nullptr;
    if (link == nullptr)
        return false;
    bool found = false;
    if (link->Initalize(static_cast<long>(item.uid), kLinkMarkerTypeArgument, kLinkMarkerTypeArgument, 0, 0) == 0) {
        // The search has to be set up before the first link is asked for; one hit is enough.
        link->SetupNextHiddenLink();
        found = link->NextHiddenLink() == 1;
    }
    // Reached whether or not Initalize succeeded, so the adapter is released on both paths.
    link->Release();
    return found;
}

}  // namespace

// Overrides the linked items one command at a time. If one fails, the answer is -1 and the items
// before it stay overridden. A page without a master counts as success.
short CInSpreadAndPages::OverrideLinkedMasterItems(const lh::UIDRef& page)
{
    std::vector<lh::UID> items;
    if (!MasterItemsOfPage(page, &items))
        return 0;
    // The list was gathered before the first override, so the loop does not depend on how the
    // overrides change the page.
    for (lh::UID item : items) {
        if (!lh::CanOverrideMasterItem(*page.db, item, page.uid) || !IsLinkedItem({page.db, item}))
            continue;
        if (OverrideItems(page, {item}) != 0)
            return -1;
    }
    return 0;
}

// Unlike the override of linked items, this first collects every item with the auto-text flag and
// then overrides them in a single command.
short CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(const lh::UIDRef& page)
{
    std::vector<lh::UID> items;
    if (!MasterItemsOfPage(page, &items))
        return 0;
    IOS_ApplicationHandler* core = inGetCoreHandler();
    IApp_Tolvane* links = core == nullptr ? nullptr : static_cast<IApp_Tolvane*>(core->AppCreateObject(kZIMObjTolvApp, nullptr));
    if (links == nullptr)
        return -1;
    std::vector<lh::UID> flagged;
    for (lh::UID item : items) {
        long flags = 0;
        // ReadLinkFlags reports success with a non-zero value, unlike the calls here that answer
        // 0. Flags of 0x21 pass the mask, flags of 0x11 do not.
        if (links->ReadLinkFlags(item, &flags) != 0 && (flags & kAutoTextFlag) != 0)
            flagged.push_back(item);
    }
    links->Release();
    return flagged.empty() ? 0 : OverrideItems(page, flagged);
}

short CInSpreadAndPages::GotToPage(long page)
{
    lh::UIDRef spread, ref;
    long index = 0;
    // A front layout is required as well as an existing page, otherwise no command is made.
    if (GetPageDetails(spread, ref, index, page) != 0 || inQueryFrontLayoutData() == nullptr)
        return -1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kSetPageCmdClass);
    if (cmd == nullptr)
        return -1;
    // The command takes the spread as its item and the page itself as its target.
    cmd->SetItemList(lh::UIDList(spread.db, {spread.uid}));
    cmd->Data().target = ref;
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}

long CInSpreadAndPages::GetPageCount()
{
    lh::Database* db = Document();
    return db == nullptr ? 0 : CInLayoutHelpers::GetPageCountFromDoc(*db);
}

long CInSpreadAndPages::GetCurrentPageNum()
{
    // The current page comes from the layout helpers, without regard to the document bound here.
    CInLayoutHelpers helpers;
    return helpers.GetCurPage();
}

// The answer is the 0-based place in the spread, or -1 for an unknown page. With facing pages and
// spreads of 1 and 2 pages, pages 1, 2 and 3 answer 1, 0 and 1.
long CInSpreadAndPages::GetPageLocation(long page)
{
    lh::UIDRef spread, ref;
    long index = 0;
    if (GetPageDetails(spread, ref, index, page) != 0)
        return -1;
    // Every page answers its place in its spread; page 1 answers 1 (a right page) when the
    // document's page setup puts two pages on a spread.
    if (page == 1 && ref.db->Root().facingPages)
        return 1;
    return index;
}

short CInSpreadAndPages::GetPageSize(long page, IOS_FixedValue* width, IOS_FixedValue* height)
{
    lh::UIDRef spread, ref;
    long index = 0;
    if (GetPageDetails(spread, ref, index, page) != 0)
        return -1;
    lh::PMRect bounds = lh::PageBounds(*ref.db, ref.uid);
    // Either output may be null when the caller wants only one measure.
    if (width != nullptr)
        width->SetWithDouble(bounds.Width());
    if (height != nullptr)
        height->SetWithDouble(bounds.Height());
    return 0;
}

short CInSpreadAndPages::GetAllMasterPageNames(IOS_String* names)
{
    lh::Database* db = Document();
    if (db == nullptr || names == nullptr)
        return -1;
    for (lh::UID m : db->Root().masterSpreads) {
        const lh::Object* o = db->Get(m);
        if (o == nullptr)
            return -1;
        // The converted name is held in a local string so that its buffer stays alive while Add
        // reads it.
        std::string system = lh::HostString::FromUTF8(o->name).GrabCString();
        names->Add(system.data());
        names->AddRow();
    }
    return 0;
}

// Appends a page after the document's last one, applies the named master and goes to the new page.
// The second argument is ignored.
short CInSpreadAndPages::AddNewPageWithMasterPage(char* master, short)
{
    lh::UIDRef found;
    if (master == nullptr || FindMasterPageByName(found, lh::HostString::FromSystem(master)) != 1)
        return -1;
    long n = GetPageCount();
    lh::UIDRef spread, page;
    long index = 0;
    if (GetPageDetails(spread, page, index, n) != 0)
        return -1;
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kNewPageCmdClass);
    if (cmd == nullptr)
        return -1;
    cmd->SetItemList(lh::UIDList(spread.db, {spread.uid}));
    // The insert position is just behind the last page: if that page has index 1 in its spread,
    // the mode is 2.
    cmd->Data().mode = static_cast<int32_t>(index + 1);
    cmd->Data().target = found;
    if (lh::ProcessCommand(cmd.get()) != lh::kSuccess)
        return -1;
    // Page n + 1 must now exist and be shown, so a failure here is reported even though the page
    // was already inserted.
    return GotToPage(n + 1) == 0 && GetPageDetails(spread, page, index, n + 1) == 0 ? 0 : -1;
}

// Moves one page next to the target, then re-spreads the pages between them. An after of 0 puts it
// at the target's index, 1 just behind it.
lh::ErrorCode CInSpreadAndPages::CreateAndProcessMovePageTo(long page, long target, long after)
{
    lh::UIDRef pageSpread, pageRef, targetSpread, targetRef;
    long pageIndex = 0, targetIndex = 0;
    if (GetPageDetails(pageSpread, pageRef, pageIndex, page) != 0 ||
        GetPageDetails(targetSpread, targetRef, targetIndex, target) != 0)
        return lh::kFailure;
    std::unique_ptr<lh::Command> move = lh::CreateCommand(lh::kMovePageCmdClass);
    // Both commands are created before either runs, so a missing shuffle command cannot leave a
    // page moved without re-spreading.
    std::unique_ptr<lh::Command> shuffle = lh::CreateCommand(lh::kShuffleCmdClass);
    if (move == nullptr || shuffle == nullptr)
        return lh::kFailure;
    move->SetItemList(lh::UIDList(pageRef.db, {pageRef.uid}));
    move->Data().target = targetSpread;
    move->Data().mode = static_cast<int32_t>(targetIndex + after);
    // A page that did not move is a failure, whatever the re-spreading answers.
    if (lh::ErrorCode err = lh::ProcessCommand(move.get()); err != lh::kSuccess)
        return err;
    lh::UIDRef low, high, unused;
    long index = 0;
    // The spreads are looked up again because the move may have changed which spread holds each
    // number.
    if (GetPageDetails(low, unused, index, std::min(page, target)) != 0 ||
        GetPageDetails(high, unused, index, std::max(page, target)) != 0)
        return lh::kFailure;
    shuffle->SetItemList(lh::UIDList(low.db, {low.uid, high.uid}));
    return lh::ProcessCommand(shuffle.get());
}

// Moves the block first to last so that it starts at dest, one page per step. A failing step
// answers -1 and leaves the earlier pages moved.
short CInSpreadAndPages::MovePages(long first, long last, long dest, long)
{
    long count = last - first + 1;
    if (count < 1)
        return -1;
    if (dest == first)
        return 0;
    // A destination inside the block itself has no meaning and is refused.
    if (dest > first && dest <= last)
        return -1;
    if (dest > first) {
        long pages = GetPageCount();
        // Moving pages 2 to 3 to 6 in a document of 10 gives target 7, and the block ends on pages
        // 6 and 7. A destination too near the end is held to the last page.
        long target = dest + count > pages ? pages : dest + count - 1;
        // Each step takes the page at first again, because the rest of the block has moved down
        // one place.
        for (long i = 0; i < count; ++i)
            if (CreateAndProcessMovePageTo(first, target, 1) != lh::kSuccess)
                return -1;
    } else {
        // Going backwards, the pages still to be moved keep their numbers: for 5 to 6 moved to 2,
        // page 5 goes to 2, then page 6 to 3.
        for (long i = 0; i < count; ++i)
            if (CreateAndProcessMovePageTo(first + i, dest + i, 0) != lh::kSuccess)
                return -1;
    }
    return 0;
}

short CInSpreadAndPages::DeletePages(long first, long count)
{
    // The front document, whichever document this object is bound to.
    lh::Database* db = inGetFrontDataBase();
    if (db == nullptr || first < 1 || count < 1)
        return -1;
    std::vector<lh::UID> pages = lh::AllPages(*db);
    // The whole range must exist: with 8 pages, first 7 and count 3 give 9, and nothing is
    // deleted.
    if (first - 1 + count > static_cast<long>(pages.size()))
        return -1;
    lh::UIDList list(db);
    // Pages are gathered by UID and deleted by one command, so no page number shifts midway.
    for (long i = first - 1; i < first - 1 + count; ++i)
        list.Append(pages[static_cast<size_t>(i)]);
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kDeletePageCmdClass);
    if (cmd == nullptr)
        return -1;
    cmd->SetItemList(list);
    return lh::ProcessCommand(cmd.get()) == lh::kSuccess ? 0 : -1;
}
