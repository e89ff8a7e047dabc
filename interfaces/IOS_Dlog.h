// IOS_Dlog.h — the interface through which a host talks to a dialog it shows on one of its
// own panels: detach, resize and redraw the panel, size limits, id, type, open flags and
// title. Core and hosts include this one header, so the slots keep one order.
#pragma once

// No virtual destructor ahead of the slots: the dialog behind the interface is ended by the
// framework, never by a host through this type.
class IOS_Dlog {
public:
    virtual short DlogDetach(void* host) = 0;                       // slot 0
    virtual short DlogResize(long dy, long dx, void* host) = 0;     // slot 1
    virtual short DlogRedraw(void* host) = 0;                       // slot 2
    virtual long GetResID() = 0;                                    // slot 3
    virtual long GetDialogType() = 0;                               // slot 4
    virtual short IsDialogResizeable() = 0;                         // slot 5
    virtual long GetOpenFlags() { return 0; }                       // slot 6
    virtual short WAPItemState() = 0;                               // slot 7
    // Minimum and maximum width and height in pixels; each pointer may be null.
    virtual short GetDlogResizeMinMax(long* minWidth, long* minHeight, long* maxWidth, long* maxHeight) = 0;  // slot 8
    // The title in the current language, or null without a description.
    virtual char* GetDialogResTitle() = 0;                          // slot 9
    virtual short WAPItemStateEx(long kind, long value, void* data) = 0;  // slot 10
    virtual long WAPSendInfoHelper(long a, long b, long c, long d) = 0;  // slot 11

protected:
    ~IOS_Dlog() = default;
};
