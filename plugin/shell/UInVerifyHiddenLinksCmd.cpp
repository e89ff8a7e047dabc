// UInVerifyHiddenLinksCmd.cpp — InVerifyHiddenLinksCmd: removes the markers of a story that
// have no partner, left behind when an edit took away one marker of a link.
#include <new>

#include "HidTxtModel.h"
#include "InHiddenLink.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHTextModel.h"

namespace {

constexpr lh::ClassID kHidTxtProtocol = 0xA7108;

class InVerifyHiddenLinksCmd final : public lh::Command {
public:
    InVerifyHiddenLinksCmd() : Command(kInVerifyHiddenLinksCmdClass, "0xA7100kHidTxtModelModifyTextCmdStringKey") {}

    lh::ErrorCode Do() override
    {
        if (CInHidTxtHelper::sInsideVerifyCmd != 0)
            return lh::kSuccess;
        CInHidTxtHelper::sInsideVerifyCmd = 1;
        const lh::UIDList& items = GetItemList();
        if (items.Length() == 1 && items.GetDataBase() != nullptr &&
            items.GetDataBase()->GetClass(items.At(0)) == lh::kStoryClass)
            RemoveOrphans(items.GetRef(0));
        CInHidTxtHelper::sInsideVerifyCmd = 0;
        return lh::kSuccess;
    }

    void DoNotify() override { lh::NotifyObservers(*this, GetClass(), kHidTxtProtocol); }

private:
    void RemoveOrphans(const lh::UIDRef& story)
    {
        CInHidTxtHelper helper;
        helper.CollectHiddenLinks(story, -1, 0, -1);
        const std::vector<CHiddenItem> markers = helper.Items();
        int32_t replaced = -1;  // the anchor that becomes a space, as it stood before any removal
        int32_t removedBefore = 0;
        for (size_t i = markers.size(); i-- > 0;) {
            const CHiddenItem& marker = markers[i];
            const long code = static_cast<long>(marker.typeCode);
            const bool paired = marker.IsOpen() != 0 ? helper.FindCloseItem(code, marker.textIndex + 1) != nullptr
                                                     : helper.FindOpenItem(code, marker.textIndex - 1) != nullptr;
            if (paired)
                continue;
            // Taking the anchor away takes the hidden text with it. A deletion that reached
            // the end of the main text has its anchor (the last orphan's) replaced by a space
            // that goes afterwards: that is done once the orphans before it are gone, so
            // that the space and its deletion stand where the anchor has moved to.
            if (CInHidTxtHelper::sReplaceItem == 1 && replaced < 0) {
                replaced = marker.textIndex;
                continue;
            }
            if (ReplaceText(story, marker.textIndex, 1, lh::WideString()) == lh::kSuccess && replaced >= 0)
                ++removedBefore;
        }
        if (replaced >= 0)
            ReplaceWithSpace(story, replaced - removedBefore);
    }

    static void ReplaceWithSpace(const lh::UIDRef& story, int32_t index)
    {
        ReplaceText(story, index, 1, u" ");
        if (std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kDeleteTextCmdClass)) {
            cmd->SetItemList(lh::UIDList(story.db, {story.uid}));
            cmd->Data().start = index;
            cmd->Data().length = 1;
            lh::ScheduleCommand(std::move(cmd), 0);
        }
        CInHidTxtHelper::sReplaceItem = 0;
    }

    static lh::ErrorCode ReplaceText(const lh::UIDRef& story, int32_t start, int32_t length, const lh::WideString& text)
    {
        const int32_t total = lh::TextModelLength(*story.db, story.uid);
        if (start < 0 || start >= total || length <= 0 || length >= total)
            return lh::kFailure;
        return lh::ProcessReplaceText(*story.db, story.uid, start, length, text);
    }
};

std::unique_ptr<lh::Command> MakeVerifyCmd()
{
    return std::unique_ptr<lh::Command>(new (std::nothrow) InVerifyHiddenLinksCmd);
}

}  // namespace

void RegisterVerifyHiddenLinksCmd()
{
    lh::RegisterCommand(kInVerifyHiddenLinksCmdClass, &MakeVerifyCmd);
}

void UnregisterVerifyHiddenLinksCmd()
{
    lh::UnregisterCommand(kInVerifyHiddenLinksCmdClass);
}
