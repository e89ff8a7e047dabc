// UInTextBoxThread.cpp — CInTextBox: threading text frames, the frames of a chain, and
// continuing an automatic text frame onto new pages based on master pages.
#include "InTextBox.h"

#include "IApp_Tolvane.h"
#include "InItemHelpers.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "InSpecial.h"
#include "InSpreadAndPages.h"
#include "InTextFrames.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextFrames.h"
#include "layouthost/LHTextModel.h"

namespace {

// Link-service flags of a page item.
constexpr long kFlagAutomaticFrame = 16;
// A page item on a new page must carry this flag together with kFlagAutomaticFrame before the
// overset text is continued into it.
constexpr long kFlagContinuationFrame = 32;

// Pages one continuation adds at most.
constexpr long kMaxAddedPages = 500;

// Page-item walk of a new page: text frames, each only when it starts its thread.
constexpr short kWalkBoxType = 1;
constexpr long kWalkFlags = 33;

}  // namespace

// The target is emptied before it is threaded, so text it held is not merged into this frame's
// story. The second argument is ignored.
short CInTextBox::ThreadToBox(long target, long)
{
    CInTextBox second;
    if (second.Initalize(target) != 0 || second.ClearText() != 0)
        return -1;
    lh::UIDRef frame = GetUIDRef();
    lh::BeginCommandSequence("Thread Text Frames");
    lh::UID from = inGetTextContentUID(frame);
    lh::UIDRef to = second.GetTextModel();
    lh::ErrorCode err = lh::kFailure;
    // err starts as a failure, so a missing content item, a target in another database or a target
    // story whose main thread spans two or more ends as -1 without the command being run.
    if (from != lh::kInvalidUID && !to.IsNull() && to.db == frame.db && lh::MainThreadSpan(*to.db, to.uid) < 2)
        err = InProcessSimpleCommand(lh::kThreadTextCmdClass, lh::UIDList(frame.db, {from, to.uid}));
    // An error the host has already recorded is kept. The code is set before the sequence ends, so
    // that the sequence closes with the failure in place.
    if (err != lh::kSuccess && lh::GetGlobalErrorCode() == lh::kSuccess)
        lh::SetGlobalErrorCode(err);
    lh::EndCommandSequence();
    return err == lh::kSuccess ? 0 : -1;
}

// Lists the frames in the order of the story's columns. A frame with several columns turns up once
// per column but is listed once: columns in frames 7, 7, 9 give {7, 9}. When the box cannot be
// initialized, the list is left as the caller passed it.
short CInTextBox::GetAllThreadedGraphicFrames(lh::UID frame, lh::UIDList& list)
{
    CInTextBox box;
    short err = box.Initalize(frame);
    if (err != 0)
        return err;
    lh::UIDRef story = box.GetTextModel();
    list = lh::UIDList(story.db, {});
    for (const lh::TextColumn& column : lh::StoryFrameList(*story.db, story.uid)) {
        if (column.frame == lh::kInvalidUID)
            return -1;
        if (!list.Contains(column.frame))
            list.Append(column.frame);
    }
    return 0;
}

lh::UID CInTextBox::GetFirstThreadedGraphicFrame(lh::UID frame)
{
    lh::UIDList list;
    return GetAllThreadedGraphicFrames(frame, list) == 0 && !list.IsEmpty() ? list.At(0) : lh::kInvalidUID;
}

lh::UID CInTextBox::GetLastThreadedGraphicFrame(lh::UID frame)
{
    lh::UIDList list;
    return GetAllThreadedGraphicFrames(frame, list) == 0 && !list.IsEmpty() ? list.At(list.Length() - 1) : lh::kInvalidUID;
}

// Appends the whole chain of `member` behind `from`. The chain is collected before any threading,
// because threading changes which story its frames belong to. With A and the chain {B, C}, A is
// threaded to B; C then shares the story already, so `from` merely moves on to it.
short CInTextBox::ThreadTextFramesMulti(lh::UID from, lh::UID member)
{
    lh::UIDList chain;
    if (GetAllThreadedGraphicFrames(member, chain) != 0)
        return -1;
    lh::Database* db = chain.GetDataBase();
    for (lh::UID f : chain.UIDs()) {
        // Threading the first frame brings the rest of its chain along with it.
        if (db != nullptr && inGetTextModelRef(*db, f) == inGetTextModelRef(*db, from)) {
            from = f;
            continue;
        }
        CInTextBox box;
        if (box.Initalize(from) != 0 || box.ThreadToBox(f, 0) != 0)
            return -1;
        from = f;
    }
    return 0;
}

bool CInTextBox::IsAutomaticTextFrame()
{
    IApp_Tolvane* links = LinkService();
    long flags = 0;
    return links != nullptr && links->ReadLinkFlags(mFrameUID, &flags) != 0 && (flags & kFlagAutomaticFrame) != 0;
}

// The names go by reference, so a master name found on the first run stays in the member for later
// runs.
short CInTextBox::AdjustAutomaticTextFrame()
{
    return ProcessAutomaticTextframe(mMasterPageNames);
}

short CInTextBox::ProcessAutomaticTextframe(std::vector<lh::HostString>& names)
{
    IApp_Tolvane* links = LinkService();
    if (links == nullptr)
        return -1;
    long flags = 0;
    if (links->ReadLinkFlags(mFrameUID, &flags) == 0)
        return -1;
    if ((flags & kFlagAutomaticFrame) == 0)
        return 0;
    lh::UIDRef frame = GetUIDRef();
    CInSpreadAndPages pages;
    if (frame.IsNull() || pages.Initalize(inGetDocumentHandle(frame.db)) != 0)
        return -1;
    // An empty list takes the frame's own master page, which also keeps the divisor of the name
    // choice below from being zero.
    if (names.empty()) {
        lh::HostString name;
        if (CInSpreadAndPages::GetMasterPageNameForGraphicFrame(frame, name) != 0)
            return -1;
        names.push_back(name);
    }
    RecomposeText(frame);
    long added = 0;
    while (inIsStoryOverset(GetTextModel())) {
        // Looked up anew on each pass, since the previous pass made the chain longer.
        lh::UID last = GetLastThreadedGraphicFrame(mFrameUID);
        if (last == lh::kInvalidUID)
            return -1;
        CInLayoutHelpers helpers;
        if (pages.GotToPage(helpers.GetPageFromBox(last)) != 0)
            return -1;
        // The 501st pass gives up before adding its page; the 500 pages already added stay.
        if (++added > kMaxAddedPages)
            return -1;
        // The masters take turns: with two names, passes 1, 2 and 3 use the first, the second and
        // the first again.
        std::string master = names[static_cast<size_t>((added - 1) % static_cast<long>(names.size()))].GrabCString();
        lh::UIDRef spread, page;
        long index = 0;
        if (pages.AddNewPageWithMasterPage(master.data(), 0) != 0 ||
            pages.GetPageDetails(spread, page, index, pages.GetCurrentPageNum()) != 0 ||
            CInSpreadAndPages::OverrideLinkedMasterItemsForAutoText(page) != 0)
            return -1;
        long number = pages.GetCurrentPageNum();
        CInSpecial walk;
        walk.Initalize(number, number, kWalkBoxType, kWalkFlags);
        lh::UID continuation = lh::kInvalidUID;
        while (continuation == lh::kInvalidUID && walk.Nextbox() != 0) {
            long itemFlags = 0;
            long item = walk.GetCurBox();
            // Both bits must be set: 16 | 32 is 48, so flags of 48 or 49 match while 16 or 32
            // alone do not.
            if (links->ReadLinkFlags(item, &itemFlags) != 0 &&
                (itemFlags & (kFlagAutomaticFrame | kFlagContinuationFrame)) ==
                    (kFlagAutomaticFrame | kFlagContinuationFrame))
                continuation = static_cast<lh::UID>(item);
        }
        // A new page without a continuation frame ends the run as a success, although the text is
        // still overset.
        if (continuation == lh::kInvalidUID)
            return 0;
        if (ThreadTextFramesMulti(last, GetFirstThreadedGraphicFrame(continuation)) != 0)
            return -1;
        // The overset test needs the text composed into the added frames, or the loop would go on
        // adding pages.
        RecomposeText(frame);
    }
    return 0;
}
