// HidTxtCommands.h — the commands that create, change, delete and copy hidden texts, the
// wrapper through which the plug-in runs them, and their registration with the host (with the
// hidden text's owned-item class and memento).
#pragma once
#include <memory>

#include "HidTxtModel.h"
#include "layouthost/LHCommands.h"

// Set to 1 by every copy of story text that holds a hidden text.
extern int16_t gCopyToPasteboard;

class HidTxtCommands {
public:
    virtual ~HidTxtCommands() = default;
    // A new hidden text anchored at the index of the story; null on failure.
    virtual std::unique_ptr<HidTxtModel> Create(const lh::UIDRef& story, const int32_t& index);
    // The hidden text anchored at the index; null when there is none.
    virtual std::unique_ptr<HidTxtModel> Query(const lh::UIDRef& story, const int32_t& index);
    virtual lh::ErrorCode ModifyHiddenText(HidTxtModel* hiddenText, const lh::WideString& text);
    // The hidden text's styles go back to the roots whatever style is passed; its thread
    // carries no attributes in this host, so only the range is checked.
    virtual lh::ErrorCode ClearHiddenTextStyle(HidTxtModel* hiddenText, lh::UID style);
    // Deletes the anchor, which takes the hidden text with it.
    virtual lh::ErrorCode Delete(HidTxtModel* hiddenText);

    lh::ErrorCode ClearHiddenTextStyle(const lh::UIDRef& hiddenText, lh::UID style);
};

// Copies a hidden text into the database of a target story; the copy (not connected), or the
// null reference on failure.
lh::UIDRef ProcessHidTxtModelCopyCmd(const lh::UIDRef& source, const lh::UIDRef& targetStory);
std::unique_ptr<lh::Command> NewHidTxtModelDeleteCmd(const lh::UIDRef& hiddenText);

// Registers the commands and the owned-item class with the host, and takes them out again.
void RegisterHiddenText();
void UnregisterHiddenText();
