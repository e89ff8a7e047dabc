// HidTxtMemento.h — what a hidden text keeps while the story text that holds its anchor is
// deleted, replaced, cut, copied and pasted: its characters between a cut or copy and the
// paste, and the hidden text it serves (a copy of it once it was handed to another story).
#pragma once
#include <memory>
#include <optional>

#include "layouthost/LHTextModel.h"

class HidTxtMemento final : public lh::OwnedItemMemento {
public:
    explicit HidTxtMemento(const lh::UIDRef& hiddenText) : mHiddenText(hiddenText) {}

    const lh::UIDRef& GetOwnedItemUIDRef() const { return mHiddenText; }
    void SetOwnedItemUIDRef(const lh::UIDRef& ref) { mHiddenText = ref; }

    // Disconnects the hidden text and takes its thread out: into the paste data with `cut`,
    // else deleted.
    lh::ErrorCode RemoveContentFromStory(bool cut);

    lh::ErrorCode OnCut(const lh::UIDRef& story, int32_t start, int32_t length) override;
    lh::ErrorCode OnDelete(const lh::UIDRef& story, int32_t start, int32_t length,
                           std::vector<std::unique_ptr<lh::Command>>& commands) override;
    lh::ErrorCode OnReplace(const lh::UIDRef& story, int32_t start, int32_t length, int32_t newLength,
                            std::vector<std::unique_ptr<lh::Command>>& commands) override;
    lh::ErrorCode OnCopyRange() override;
    lh::ErrorCode TransferTo(const lh::TransferContext& context) override;
    lh::ErrorCode OnPaste() override;
    lh::UID GetAssociatedUID() const override { return mHiddenText.uid; }

    bool IsCopyPending() const { return mCopyPending; }
    bool HasPasteData() const { return mPasteData.has_value(); }

private:
    // The verify step that follows a deletion of text holding hidden links.
    void CountVerify(const lh::UIDRef& story, std::vector<std::unique_ptr<lh::Command>>& commands);

    lh::UIDRef mHiddenText;
    bool mCopyPending = false;
    std::optional<lh::WideString> mPasteData;
};
