// UOS_Dlog_Uni.h — COS_Dlog_Uni, the platform object of a dialog: the operations through
// which the dialog reaches the window system; a platform layer derives from it and implements
// them, the steps of the platform open that do not depend on the window system, and the
// window-location memory.
#pragma once

#include <MacTypes.h>

#include "foundation/UZIM_Debug.h"

class COS_Dlog;
class COS_DlogItem_Uni;
class CString;
class CWString;
struct OpaqueWindowPtr;
struct __EventLoopTimer;

// Window-location memory: the preferences sub-array with one rectangle per dialog id.
enum : long { kDlogPrefs_WindowLocations = -100 };

class COS_Dlog_Uni : public virtual CZIM_Debug {
public:
    COS_Dlog_Uni(long resID, COS_Dlog* owner);
    ~COS_Dlog_Uni() override;

    // --- Platform operations, in slot order from slot 2. Each default reports "Not
    // Implemted" through DEBUGSTR and answers 29015 (null for the pointer results).
    virtual short OS_OpenDlogOW(long resID, long flags, COS_DlogItem_Uni* tab);
    virtual short OS_CloseDlogOW();
    virtual short OS_ShowDlogOW();
    virtual short OS_SelectDlogOW();
    virtual short OS_HideDlogOW();
    virtual short OS_RedrawDlogOW();
    virtual long OS_GetLocationTopOW();
    virtual long OS_GetLocationLeftOW();
    virtual short OS_SetLocationOW(long top, long left);
    virtual long OS_GetWidthOW();
    virtual long OS_GetHeightOW();
    virtual short OS_SizeDlogOW(long height, long width);
    virtual long OS_GetResourceWidthOW();
    virtual long OS_GetResourceHeightOW();
    // A repeating timer whose first tick comes at the next pass of the event loop; its
    // handle, or null on failure.
    virtual __EventLoopTimer* OS_StartTimerOW(unsigned long ms, long id);
    // 0, or -108 when no timer of this dialog has the handle.
    virtual short OS_StopTimerOW(__EventLoopTimer* handle);
    virtual short OS_SetTitleOW(char* title);
    virtual short OS_SetTitleOW(CString& title);
    virtual short OS_SetTitleWOW(CWString& title) = 0;
    virtual short OS_GetTitleOW(CString& title);
    virtual short OS_GetTitleWOW(CWString& title) = 0;
    virtual long OS_GetFocusItemOW();
    virtual short OS_SetFocusItemOW(long item);
    virtual long OS_GetLastFocusItemOW();
    virtual short OS_CloseOKOW();
    virtual short OS_CloseCancelOW();
    virtual short OS_CloseOW();
    virtual short OS_CreateSelControlOW(COS_Dlog* dialog, COS_DlogItem_Uni* item, long flags);
    virtual short OS_CreateSelControlOW(COS_Dlog* dialog, Rect& frame, long flags);
    virtual COS_DlogItem_Uni* OS_CreateControlOW(COS_Dlog* dialog, long type, long item, long top, long left,
                                                 long bottom, long right, char* title, long anchoring,
                                                 long style);
    virtual short OS_DestroyControlOW(COS_DlogItem_Uni* item);
    virtual short OS_RunModalLoopOW();
    // The host tears its palette down; the platform marks the window closed and for deletion
    // and saves the location.
    virtual short DlogDetach(void* host) { return 0; }
    virtual short OS_SetWindowPlacementOW(long how);

    // --- Window-location memory.
    // Stores (top, left, width, height) under the dialog id in the preferences' sub-array
    // -100, unless DLOG_INFO 16 is non-zero or an InDesign palette has no control window.
    void SaveWindowLocation();
    // Restores the location (or size, for a resizable palette) at the open; see the .cpp.
    void RememberWindowLocation();

    OpaqueWindowPtr*& GetWindowRef() { return mWindowRef; }
    COS_Dlog* GetOwner() { return mOwner; }
    long GetResID() const { return mResID; }
    short IsPaletteResizing() const { return mPaletteResizing; }
    // What the platform layer keeps and the framework reads: its window object (null until
    // the window exists) and whether the window was closed or detached.
    void* GetWindowObject() { return mWindowObject; }
    short IsClosed() const { return mClosed; }

protected:
    short NotImplemented(long line);

    // --- Steps of the platform open that any window system shares, in the order the open
    // must run them (see OS_OpenDlogOW of a platform layer).
    // The open flags in effect: the dialog's stored flags united with flags.
    long OpenFlags(long flags);
    // Reads the description the flags name: 0x10 or 0x80 the container of the first open
    // parameter (0x10 adds 0x20), 0x8 the module's file, 0x2 the 'XDLG' resource, 0x800
    // the module dialog's file, a tab control the 'XDLG' resource; else 29015. The flags
    // 0x10, 0x80 and 0x1000 need a first parameter: without one 29002.
    short OpenReadDescription(long resID, long& flags, COS_DlogItem_Uni* tab);
    // Small font (DLOG_INFO 19 = 1 adds 0x4000), the flags stored in the dialog, the title in
    // the current language and the described size.
    short OpenApplyDescription(long& flags);
    // Creates every described item (numbers 1-9999) through OS_CreateControlOW, its frame in
    // pixels moved by the offset; with 0x10 bit 0 of the style is cleared.
    short OpenCreateItems(long flags, long offsetTop, long offsetLeft);
    // WAPInit, WAPLoadItemData, items ready, WAPItemState, WAPItemStateEx(0, 0, 0).
    void OpenItemsReady();
    // RememberWindowLocation, except for a palette or host window under a QuarkXPress host
    // whose loader kind is 5 or 7.
    void OpenRememberLocation(long flags);

    OpaqueWindowPtr* mWindowRef = nullptr;
    COS_Dlog* mOwner;
    long mResID;
    short mPaletteResizing = 0;
    void* mWindowObject = nullptr;
    short mClosed = 0;
};
