// UTolvaneTextPreProcess.cpp — TolvaneTextPreProcess: the link check before text deletions and
// replacements, and the drop capture on text insertions.
#include "TolvaneTextPreProcess.h"

#include <Carbon/Carbon.h>

#include "IApp_Tolvane.h"
#include "InHidTxtHelper.h"
#include "IndesignMain.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHStories.h"

namespace {

// The code that ends the host's text command without a change.
constexpr lh::ErrorCode kCancelTextCommand = 2;

// Every marker of the list has its partner in the list: a close marker an open one of its type
// before it, an open marker a close one after it. Checked from the last marker to the first.
bool SplitsALink(CInHidTxtHelper& helper)
{
    const std::vector<CHiddenItem>& items = helper.Items();
    for (size_t i = items.size(); i-- > 0;) {
        const CHiddenItem& item = items[i];
        long type = static_cast<long>(item.typeCode);
        CHiddenItem* partner = item.IsClose() != 0 ? helper.FindOpenItem(type, item.textIndex - 1L)
                                                   : helper.FindCloseItem(type, item.textIndex + 1L);
        if (partner == nullptr)
            return true;
    }
    return false;
}

}  // namespace

int16_t TolvaneTextPreProcess::DeletePreProcess(const lh::UIDRef& story, int32_t& start, int32_t& end)
{
    if (HiddenTextDeleteRequest(story, start, end) == 0)
        lh::SetGlobalErrorCode(kCancelTextCommand);
    return 1;
}

int16_t TolvaneTextPreProcess::InsertPreProcess(const lh::UIDRef&, int32_t&, const lh::WideString*)
{
    if (CIndesignMain::sAbortDropTask == 1) {
        CIndesignMain::sMousePosition = GetMousePosition();
        lh::SetGlobalErrorCode(kCancelTextCommand);
        CIndesignMain::sAbortDropTask = 0;
    }
    CIndesignMain::sDropReceived = 1;
    return 0;
}

int16_t TolvaneTextPreProcess::ReplacePreProcess(const lh::UIDRef& story, int32_t& start, int32_t& end,
                                                 const lh::WideString*)
{
    if (HiddenTextDeleteRequest(story, start, end) == 0)
        lh::SetGlobalErrorCode(kCancelTextCommand);
    return 0;
}

int16_t TolvaneTextPreProcess::HiddenTextDeleteRequest(const lh::UIDRef& story, int32_t& start, int32_t& end)
{
    if (gIndesignMain == nullptr || CInHidTxtHelper::sInsideVerifyCmd == 1)
        return 1;
    IApp_Tolvane* linkService = gIndesignMain->LinkService();
    if (linkService == nullptr || story.IsNull())
        return 1;
    // The frame the link service knows the story by: the one that shows its start.
    std::vector<lh::UID> frames = lh::StoryThread(*story.db, story.uid);
    if (frames.empty())
        return 1;
    if (end <= start)
        return 1;  // an empty range holds no marker
    CInHidTxtHelper helper;
    helper.CollectHiddenLinks(story, -1, start, static_cast<long>(end) - start);
    if (helper.Items().empty())
        return 1;
    bool splits = SplitsALink(helper);
    // The link service may ask the user: the arrow cursor shows while it does.
    SetThemeCursor(kThemeArrowCursor);
    if (linkService->MayDeleteHiddenRange(frames.front(), start, end) == 0)
        return 0;
    if (splits)
        ++CInHidTxtHelper::sVerifyCmdCounter;
    return 1;
}

lh::PMPoint TolvaneTextPreProcess::GetMousePosition()
{
    Point mouse{};
    GetGlobalMouse(&mouse);
    return lh::PMPoint{static_cast<lh::PMReal>(mouse.h), static_cast<lh::PMReal>(mouse.v)};
}
