// UHidTxtMemento.cpp — HidTxtMemento, a hidden text's keeping through text edits and the clipboard.
#include "HidTxtMemento.h"

#include "HidTxtCommands.h"
#include "HidTxtModel.h"
#include "InHidTxtHelper.h"

namespace {

// Carries a hidden text through cut, delete, replace, copy and paste. On the way out its
// characters are read into mPasteData where they will be needed again, and taken out of the story
// together with their thread; on the way in OnPaste adds the thread back and inserts the kept
// characters. TransferTo stands between the two: after a copy it swaps mHiddenText for a duplicate
// on the target story, and OnPaste then works on the duplicate. OnDelete and OnReplace also append
// follow-up commands to the caller's list, with CInHidTxtHelper's static counters deciding whether
// a verify command is among them.
std::unique_ptr<lh::Command> NewVerifyCmd(const lh::UIDRef& story)
{
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(kInVerifyHiddenLinksCmdClass);
    if (cmd != nullptr)
        cmd->SetItemList(lh::UIDList(story.db, {story.uid}));
    return cmd;
}

}  // namespace

lh::ErrorCode HidTxtMemento::RemoveContentFromStory(bool cut)
{
    HidTxtModel model(mHiddenText);
    lh::UIDRef story = model.QueryTextModel();
    if (story.IsNull())
        return lh::kFailure;
    model.SetConnectedToTextContent(0);
    int32_t start = -1, length = 0;
    if (model.GetHiddenTextRange(start, length) != 0) {
        if (cut)
            mPasteData = lh::ReadText(*story.db, story.uid, start, length);
        lh::ErrorCode err = lh::DeleteText(*story.db, story.uid, start, length);
        if (err != lh::kSuccess)
            return err;
    }
    // Reached for an empty hidden text too: the thread entry goes whether or not it held
    // characters.
    lh::RemoveThreadDictionary(*story.db, story.uid, mHiddenText.uid);
    return lh::kSuccess;
}

lh::ErrorCode HidTxtMemento::OnCut(const lh::UIDRef&, int32_t, int32_t)
{
    return RemoveContentFromStory(true);
}

// Spends one count of sVerifyCmdCounter per call that gets past the test, so a counter of 2 allows
// at most two verify commands however many hidden texts go. Nothing is spent while
// sInsideVerifyCmd is set.
void HidTxtMemento::CountVerify(const lh::UIDRef& story, std::vector<std::unique_ptr<lh::Command>>& commands)
{
    if (CInHidTxtHelper::sInsideVerifyCmd != 0 || CInHidTxtHelper::sVerifyCmdCounter <= 0)
        return;
    --CInHidTxtHelper::sVerifyCmdCounter;
    if (std::unique_ptr<lh::Command> verify = NewVerifyCmd(story))
        commands.push_back(std::move(verify));
}

lh::ErrorCode HidTxtMemento::OnDelete(const lh::UIDRef& story, int32_t start, int32_t length,
                                      std::vector<std::unique_ptr<lh::Command>>& commands)
{
    RemoveContentFromStory(false);
    if (std::unique_ptr<lh::Command> cmd = NewHidTxtModelDeleteCmd(mHiddenText))
        commands.push_back(std::move(cmd));
    // A deletion that ends just before the main text's last character replaces the story's
    // text item.
    if (CInHidTxtHelper::sInsideVerifyCmd == 0 && CInHidTxtHelper::sVerifyCmdCounter > 0 && !story.IsNull() &&
        lh::MainThreadSpan(*story.db, story.uid) == start + length + 1)
        CInHidTxtHelper::sReplaceItem = 1;
    // Has to follow the sReplaceItem test, which reads the counter this call lowers: with the
    // counter at 1, the other order would find 0 there and leave the flag unset.
    CountVerify(story, commands);
    return lh::kSuccess;
}

lh::ErrorCode HidTxtMemento::OnReplace(const lh::UIDRef& story, int32_t, int32_t, int32_t,
                                       std::vector<std::unique_ptr<lh::Command>>& commands)
{
    RemoveContentFromStory(true);
    if (std::unique_ptr<lh::Command> cmd = NewHidTxtModelDeleteCmd(mHiddenText))
        commands.push_back(std::move(cmd));
    CountVerify(story, commands);
    return lh::kSuccess;
}

lh::ErrorCode HidTxtMemento::OnCopyRange()
{
    gCopyToPasteboard = 1;
    HidTxtModel model(mHiddenText);
    lh::UIDRef story = model.QueryTextModel();
    int32_t start = -1, length = 0;
    if (story.IsNull() || model.GetHiddenTextRange(start, length) == 0)
        return lh::kFailure;
    mPasteData = lh::ReadText(*story.db, story.uid, start, length);
    mCopyPending = true;
    return lh::kSuccess;
}

lh::ErrorCode HidTxtMemento::TransferTo(const lh::TransferContext& context)
{
    if (mCopyPending) {
        lh::UIDRef copy = ProcessHidTxtModelCopyCmd(mHiddenText, context.targetStory);
        if (context.crossReferences != nullptr)
            context.crossReferences->push_back({mHiddenText.uid, copy.uid});
        mHiddenText = copy;
        // The duplicate is made once per OnCopyRange; a further transfer keeps the model already
        // made.
        mCopyPending = false;
    }
    // The characters themselves travel with this object.
    return mPasteData ? lh::kSuccess : lh::kFailure;
}

lh::ErrorCode HidTxtMemento::OnPaste()
{
    HidTxtModel model(mHiddenText);
    lh::UIDRef story = model.QueryTextModel();
    if (story.IsNull())
        return lh::kFailure;
    if (std::unique_ptr<lh::Command> verify = NewVerifyCmd(story))
        lh::ScheduleCommand(std::move(verify), 0);
    lh::AddThreadDictionary(*story.db, story.uid, mHiddenText.uid);
    if (!mPasteData)
        return lh::kFailure;
    int32_t at = 0;
    lh::ThreadBlockRange(*story.db, story.uid, mHiddenText.uid, &at, nullptr);
    lh::ErrorCode err = lh::InsertThreadText(*story.db, story.uid, mHiddenText.uid, at, *mPasteData);
    if (err == lh::kSuccess) {
        // Dropped only after a successful insertion, so a failed one still holds the characters.
        mPasteData.reset();
        model.SetConnectedToTextContent(1);
    }
    return err;
}
