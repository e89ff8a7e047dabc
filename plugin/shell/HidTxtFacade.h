// HidTxtFacade.h — the hidden text anchored at one index of a story, as the rest of the
// plug-in works with it: create, read, change and delete it, each change inside a command
// sequence that is rolled back when a step fails.
#pragma once
#include "layouthost/LHTypes.h"

class HidTxtFacade {
public:
    HidTxtFacade(const lh::UIDRef& story, const int32_t& index);
    virtual ~HidTxtFacade() = default;

    virtual bool CanCreateHiddenText();
    virtual lh::ErrorCode CreateHiddenText(const lh::WideString& text);
    virtual bool CanGetHiddenText();
    virtual lh::ErrorCode GetHiddenText(lh::WideString& out);
    virtual bool CanModifyHiddenText();
    virtual lh::ErrorCode ModifyHiddenText(const lh::WideString& text);
    virtual bool CanDeleteHiddenText();
    virtual lh::ErrorCode DeleteHiddenText();
    virtual bool CanChangeHiddenText();
    virtual bool IsTextLocked();

    const lh::UIDRef& GetHiddenTxtUIDRef() const { return mHiddenText; }

private:
    lh::UIDRef mStory;
    int32_t mIndex;
    lh::UIDRef mHiddenText;
};
