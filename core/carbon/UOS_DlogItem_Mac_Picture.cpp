// UOS_DlogItem_Mac_Picture.cpp — COS_DlogItem_Mac_Picture: the picture item's custom control,
// which draws the held picture (optionally in a theme well) and reports clicks; and the
// registration and creation of the items' custom control classes.
#include "carbon/UOS_DlogItem_Mac_Items.h"

#include <string>

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "platform/UOS_Picture.h"

namespace {

// Registered on the first picture item and then shared by later ones; it stays null until a
// registration succeeds.
ToolboxObjectClassRef sPictClass = nullptr;

// The events the class handler is registered for. The count passed in CreateOW has to match this
// list, or entries at its end are left out.
const EventTypeSpec kPictEvents[] = {
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlHitTest},
    {kEventClassControl, kEventControlHit},
};

// The control bounds in the control's own coordinates in a compositing window.
Rect DrawingBounds(ControlRef control)
{
    // Control bounds are window-relative without compositing and relative to the parent view with
    // it, where drawing starts at the control's own origin. Bounds of left 30, top 50, right 130,
    // bottom 90 then become 0, 0, 100, 40. A control without a window keeps its bounds, as
    // attributes stays 0.
    Rect bounds{};
    GetControlBounds(control, &bounds);
    WindowRef window = GetControlOwner(control);
    WindowAttributes attributes = 0;
    if (window != nullptr)
        GetWindowAttributes(window, &attributes);
    if ((attributes & kWindowCompositingAttribute) != 0)
        OffsetRect(&bounds, static_cast<short>(-bounds.left), static_cast<short>(-bounds.top));
    return bounds;
}

}  // namespace

// Clears control first, so an event without a control parameter gives null for both the control
// and the item.
COS_DlogItem_Uni* ZIM_ItemOfControlEvent(EventRef event, ControlRef& control)
{
    control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return control != nullptr ? COS_DlogItem_Uni::FromControl(control) : nullptr;
}

// Registers the class only while slot is null, so each slot needs its own ending to get a distinct
// class ID. The handler is bound to the class, not to one control, and has to find the item from
// the event.
OSStatus ZIM_CreateItemCustomControl(COS_DlogItem_Uni* item, const char* ending, ToolboxObjectClassRef& slot,
                                     UInt32 count, const EventTypeSpec* events, EventHandlerProcPtr handler, long top,
                                     long left, long bottom, long right, ControlRef& control)
{
    control = nullptr;
    if (slot == nullptr) {
        std::string id = std::string("com.quillmoor.zim3") + ending;
        CFStringRef name = CFStringCreateWithCString(nullptr, id.c_str(), kCFStringEncodingMacRoman);
        ToolboxObjectClassRef made = nullptr;
        if (RegisterToolboxObjectClass(name, nullptr, count, events, NewEventHandlerUPP(handler), nullptr, &made) ==
            noErr)
            slot = made;
        CFRelease(name);
    }
    // A failed registration leaves slot null, so the next item created tries again.
    if (slot == nullptr)
        return paramErr;
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    ControlDefSpec def{};
    def.defType = kControlDefObjectClass;
    def.u.classRef = slot;
    OSStatus err = CreateCustomControl(item->GetWindowRef(), &bounds, &def, nullptr, &control);
    if (err != noErr) {
        control = nullptr;
        return err;
    }
    // The tagging call gets only the item, so control should be a reference to the item's own
    // control field, as in CreateOW, and is already filled in here.
    return ZIM_TagItemControl(item);
}

short COS_DlogItem_Mac_Picture::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    mStyle = style;
    OSStatus err = ZIM_CreateItemCustomControl(this, ".cntrlPict.%NAME", sPictClass, 3, kPictEvents,
                                               &COS_DlogItem_Mac_Picture::PictControlHandler,
                                               top, left, bottom, right, mControl);
    return static_cast<short>(err);
}

OSStatus COS_DlogItem_Mac_Picture::PictControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    // The cast relies on CreateOW being the one place that uses this class, always with a picture
    // item.
    auto* item = static_cast<COS_DlogItem_Mac_Picture*>(ZIM_ItemOfControlEvent(event, control));
    if (item == nullptr)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventControlHitTest: {
        Point where{};
        GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof where, nullptr, &where);
        Rect bounds{};
        GetControlBounds(control, &bounds);
        // Part 0 means that the point hit nothing.
        ControlPartCode part = PtInRect(where, &bounds) ? kPictHitPart : 0;
        SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
        return noErr;
    }
    case kEventControlDraw: {
        Rect r = DrawingBounds(control);
        WindowRef window = GetControlOwner(control);
        GrafPtr saved = nullptr;
        // The port is global state, so the caller's port is put back after drawing.
        GetPort(&saved);
        CGrafPtr port = window != nullptr ? GetWindowPort(window) : nullptr;
        if (port != nullptr)
            SetPort(port);
        if (item->GetStyle() & kPictStyleWell) {
            DrawThemeGenericWell(&r, kThemeStatePressed, false);
            // Keeps the picture off the well's edge: a 100 by 40 control leaves 92 by 32.
            InsetRect(&r, 4, 4);
        }
        COS_Picture* picture = item->GetPicture();
        // Without a picture, its data or a port, the area is erased instead; inside a well only
        // the inset part, so the frame stays.
        if (picture != nullptr && picture->GetPictData() != nullptr && port != nullptr)
            picture->COS_DrawPicture(port, r, (item->GetStyle() & kPictStyleStretch) ? 0 : 1);
        else
            EraseRect(&r);
        SetPort(saved);
        ZIM_HIViewSetNeedsDisplay(control, true);
        return noErr;
    }
    case kEventControlHit:
        if (item->GetDlog() != nullptr)
            item->GetDlog()->WAPUserAction(item->GetItemNo(), 0);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}
