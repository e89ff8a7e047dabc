// UTSheet.h — TSheet, a window shown as a sheet of its parent window.
#pragma once
#include "carbon/UTWindow.h"

class TSheet : public TWindow {
public:
    TSheet(CFStringRef nibName, CFStringRef windowName, TWindow* parent);

    // Shows the sheet on the parent's window, then moves the keyboard focus into it.
    void Show() override;
    // Hides the sheet while it is visible.
    void Hide() override;
    virtual TWindow* GetParent();
    virtual WindowRef GetParentWindowRef();   // null without a parent

private:
    TWindow* mParent;
};
