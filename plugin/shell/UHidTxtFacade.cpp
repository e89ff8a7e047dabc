// UHidTxtFacade.cpp — HidTxtFacade, the hidden text at one index of a story.
#include "HidTxtFacade.h"

#include "CSSequencePtr.h"
#include "HidTxtCommands.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHTextModel.h"

// Tests, creates, reads, changes and deletes the hidden text at one index of a story. The
// constructor looks it up once and keeps the reference in mHiddenText, which the other methods
// rely on; only a successful CreateHiddenText replaces it. The three editing methods run inside a
// CSSequencePtr and report their final error code to it. They do not ask the Can methods
// themselves, so a caller that respects locks asks first.
HidTxtFacade::HidTxtFacade(const lh::UIDRef& story, const int32_t& index) : mStory(story), mIndex(index)
{
    HidTxtCommands commands;
    if (std::unique_ptr<HidTxtModel> found = commands.Query(mStory, mIndex))
        mHiddenText = found->GetRef();
}

bool HidTxtFacade::IsTextLocked()
{
    // A null story or a missing object counts as not locked, so CanCreateHiddenText answers true
    // for it; CreateHiddenText does its own check of the story.
    const lh::Object* story = mStory.IsNull() ? nullptr : mStory.db->Get(mStory.uid);
    return story != nullptr && story->locked;
}

bool HidTxtFacade::CanCreateHiddenText()
{
    return !IsTextLocked();
}

bool HidTxtFacade::CanGetHiddenText()
{
    return !mHiddenText.IsNull();
}

bool HidTxtFacade::CanChangeHiddenText()
{
    return CanGetHiddenText() && !IsTextLocked();
}

bool HidTxtFacade::CanModifyHiddenText()
{
    return CanChangeHiddenText();
}

bool HidTxtFacade::CanDeleteHiddenText()
{
    return CanChangeHiddenText();
}

lh::ErrorCode HidTxtFacade::CreateHiddenText(const lh::WideString& text)
{
    CSSequencePtr sequence(1);
    lh::ErrorCode err = lh::kFailure;
    if (!mStory.IsNull() && mStory.db->GetClass(mStory.uid) == lh::kStoryClass) {
        HidTxtCommands commands;
        std::unique_ptr<HidTxtModel> created = commands.Create(mStory, mIndex);
        // Each step runs only if the one before succeeded, and mHiddenText is set last, so it
        // never refers to a half-made hidden text.
        err = created != nullptr ? commands.ClearHiddenTextStyle(created.get(), lh::kInvalidUID) : lh::kFailure;
        if (err == lh::kSuccess)
            err = commands.ModifyHiddenText(created.get(), text);
        if (err == lh::kSuccess)
            mHiddenText = created->GetRef();
    }
    // Failures also come through here rather than returning early, so the sequence learns of them.
    sequence.SetState(err);
    return err;
}

lh::ErrorCode HidTxtFacade::ModifyHiddenText(const lh::WideString& text)
{
    CSSequencePtr sequence(1);
    lh::ErrorCode err = lh::kFailure;
    if (!mHiddenText.IsNull()) {
        HidTxtModel model(mHiddenText);
        err = HidTxtCommands().ModifyHiddenText(&model, text);
    }
    sequence.SetState(err);
    return err;
}

lh::ErrorCode HidTxtFacade::DeleteHiddenText()
{
    CSSequencePtr sequence(1);
    lh::ErrorCode err = lh::kFailure;
    if (!mHiddenText.IsNull()) {
        HidTxtModel model(mHiddenText);
        err = HidTxtCommands().Delete(&model);
    }
    sequence.SetState(err);
    return err;
}

lh::ErrorCode HidTxtFacade::GetHiddenText(lh::WideString& out)
{
    out.clear();
    HidTxtModel model(mHiddenText);
    lh::UIDRef story = model.QueryTextModel();
    int32_t start = -1, length = 0;
    // The length includes the terminator, which is not returned: length 4 reads three characters,
    // length 1 gives an empty text with success, and length 0 fails.
    if (mHiddenText.IsNull() || story.IsNull() || model.GetHiddenTextRange(start, length) == 0 || length - 1 < 0)
        return lh::kFailure;
    out = lh::ReadText(*story.db, story.uid, start, length - 1);
    return lh::kSuccess;
}
