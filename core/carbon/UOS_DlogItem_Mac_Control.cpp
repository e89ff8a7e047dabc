// UOS_DlogItem_Mac_Control.cpp — COS_DlogItem_Mac_ControlOf: resizing and redrawing an item
// through its control, for each framework kind of the single-control items.
#include "carbon/UOS_DlogItem_Mac.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_Dlog_Uni.h"

// Gives the single-control items their shared behaviour: resizing, redrawing, finding the window
// and linking a new control to its item. Derived items pass the result of their create call
// through Tagged, and mControl then decides whether the other methods use the control or fall
// back.
template <class Kind>
void COS_DlogItem_Mac_ControlOf<Kind>::ReSizeOW(Rect& frame, short redraw)
{
    if (this->mControl == nullptr) {
        COS_DlogItem_Uni::ReSizeOW(frame, redraw);
        return;
    }
    SetControlBounds(this->mControl, &frame);
    if (redraw)
        ZIM_HIViewSetNeedsDisplay(this->mControl, true);
}

template <class Kind>
void COS_DlogItem_Mac_ControlOf<Kind>::InvalOW()
{
    if (this->mControl != nullptr)
        ZIM_HIViewSetNeedsDisplay(this->mControl, true);
}

// Works before and after creation: an existing control names its own window, otherwise the
// dialog's platform object does. The result is null if neither is available.
template <class Kind>
WindowRef COS_DlogItem_Mac_ControlOf<Kind>::OwnerWindow()
{
    if (this->mControl != nullptr)
        return GetControlOwner(this->mControl);
    COS_Dlog* dialog = this->mDlog;
    if (dialog == nullptr || dialog->GetOS_Dlog() == nullptr)
        return nullptr;
    return dialog->GetOS_Dlog()->GetWindowRef();
}

// Keeps the rule that mControl is either a control linked to this item or null. The status passes
// through unchanged, so a create call can be wrapped in place.
template <class Kind>
OSStatus COS_DlogItem_Mac_ControlOf<Kind>::Tagged(OSStatus created)
{
    if (created == noErr && this->mControl != nullptr)
        ZIM_TagItemControl(this);
    else
        this->mControl = nullptr;
    return created;
}

// The template bodies are in this source file, so each item kind used elsewhere must be
// instantiated here. A new kind without its line fails to link.
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Btn>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Check>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Edit>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Text>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Group>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_ProgressBar>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Wait>;
template class COS_DlogItem_Mac_ControlOf<COS_DlogItem_Uni_Browser>;
