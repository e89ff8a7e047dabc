// ZIM_CarbonDialogs.h — what the dialog layer's Carbon classes share: the tags that tie a
// control to its dialog and item, the lookups through them, and the installation of the
// layer as the dialog framework's platform.
#pragma once
#include <Carbon/Carbon.h>

class COS_Dlog;
class COS_DlogItem_Uni;

// Control id signature of every item's control ({'zim3', item number}), the property that
// names the item ('clas'/'clas') and the one that names the dialog ('dlog'/'dlog'). A dialog's
// own window carries its dialog id as the window property 'zim3'/'dlid' (a 32-bit number), so
// that tools outside the framework (the host's window snapshots) can tell the windows apart.
enum : OSType {
    kZIM3ControlSignature = 0x7A696D33,   // 'zim3'
    kZIMItemPropertyTag = 0x636C6173,     // 'clas'
    kZIMDialogPropertyTag = 0x646C6F67,   // 'dlog'
    kZIMDialogIDWindowTag = 0x646C6964,   // 'dlid'
};

// Item control creation helpers: the id {'zim3', item number} and the item property.
OSStatus ZIM_TagItemControl(COS_DlogItem_Uni* item);
OSStatus ZIM_SetControlDialog(ControlRef control, COS_Dlog* dialog);
// An item's Mac Roman title as a new CFString the caller releases; the empty text for null.
CFStringRef ZIM_CopyItemTitle(const char* title);
// Sets the control's title to an item's Mac Roman title (empty for null): the toolkit's result.
OSStatus ZIM_SetItemControlTitle(ControlRef control, const char* title);
// The dialog or item a control names; null without the property.
COS_Dlog* ZIM_ControlDialog(ControlRef control);
COS_DlogItem_Uni* ZIM_ControlItem(ControlRef control);

// Where a view item of the dialog goes in a compositing window: the tab page's pane while
// its pages are built, else the window's root view; null without a window.
HIViewRef ZIM_ItemEmbeddingView(COS_DlogItem_Uni* item);

// Makes the Carbon layer the dialog framework's platform: every new dialog gets a
// COS_Dlog_Mac and the framework draws through ZIM_DrawControls. Safe to call again.
void ZIM_InstallCarbonDialogs();
// The same, the application object's way to open and close dialogs through the dialog
// manager (ZIM_AppHooks openDialog and closeAllDialogs) and the picture items' way to make
// pictures from files and resources: what a program or bundle installs before its
// application object starts.
void ZIM_InstallDialogServices();

// The font of item controls and list headers: the small system font, or with small set the
// mini system theme font looked up by name, with its theme size and face.
void ZIM_ItemFontStyle(bool small, ControlFontStyleRec& font);
