// ZIM_CarbonDialogs.cpp — the control tags of items and dialogs, and the installation of the
// Carbon layer as the dialog framework's platform.
#include "carbon/ZIM_CarbonDialogs.h"

#include "carbon/UBaseDialog.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/UTWindow.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogItem_Uni.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/ZIM_DlogPlatform.h"
#include "platform/UOS_Picture.h"
#include "platform/ZIM_AppHooks.h"

#include <new>

namespace {

template <class T>
T* PointerProperty(ControlRef control, OSType tag)
{
    T* value = nullptr;
    if (control == nullptr ||
        GetControlProperty(control, tag, tag, sizeof value, nullptr, &value) != noErr)
        return nullptr;
    return value;
}

// The Carbon layer's handlers go with this library: when it is unloaded (or the process ends)
// the application handler leaves the application target and the window handlers still listed
// are removed, so that the toolkit, which stays, never calls into code that is gone, and the
// list itself is freed.
struct CarbonLayerEnd {
    ~CarbonLayerEnd()
    {
        ZIM_RemoveApplicationEventHandler();
        ShutDownEventHandlerRef();
    }
} sCarbonLayerEnd;

COS_Dlog_Uni* NewCarbonPlatform(long resID, COS_Dlog* owner)
{
    return new (std::nothrow) COS_Dlog_Mac(resID, owner);
}

void DrawDialogControls(OpaqueWindowPtr* window)
{
    ZIM_DrawControls(window);
}

// The picture items' pictures: files and the bundle's 'PICT' resources through the picture
// holder. An empty path (a new item's) and a picture that cannot be loaded give no picture,
// so the item shows none.
COS_Picture* PictureFromPath(char* path)
{
    if (path == nullptr || path[0] == 0)
        return nullptr;
    auto* picture = new (std::nothrow) COS_Picture();
    if (picture != nullptr && picture->SetPictDataFromFile(path) != 0) {
        delete picture;
        return nullptr;
    }
    return picture;
}

COS_Picture* PictureFromResource(short resID)
{
    auto* picture = new (std::nothrow) COS_Picture();
    if (picture != nullptr && picture->SetPictDataFromResource(resID) != 0) {
        delete picture;
        return nullptr;
    }
    return picture;
}

void DisposePicture(COS_Picture* picture)
{
    delete picture;
}

}  // namespace

CFStringRef ZIM_CopyItemTitle(const char* title)
{
    return CFStringCreateWithCString(nullptr, title != nullptr ? title : "", kCFStringEncodingMacRoman);
}

OSStatus ZIM_SetItemControlTitle(ControlRef control, const char* title)
{
    CFStringRef text = ZIM_CopyItemTitle(title);
    OSStatus err = SetControlTitleWithCFString(control, text);
    CFRelease(text);
    return err;
}

OSStatus ZIM_TagItemControl(COS_DlogItem_Uni* item)
{
    if (item == nullptr || item->GetControl() == nullptr)
        return paramErr;
    ControlID id{kZIM3ControlSignature, static_cast<SInt32>(item->GetItemNo())};
    OSStatus err = SetControlID(item->GetControl(), &id);
    if (err != noErr)
        return err;
    return SetControlProperty(item->GetControl(), kZIMItemPropertyTag, kZIMItemPropertyTag, sizeof item, &item);
}

OSStatus ZIM_SetControlDialog(ControlRef control, COS_Dlog* dialog)
{
    if (control == nullptr)
        return paramErr;
    return SetControlProperty(control, kZIMDialogPropertyTag, kZIMDialogPropertyTag, sizeof dialog, &dialog);
}

COS_Dlog* ZIM_ControlDialog(ControlRef control)
{
    return PointerProperty<COS_Dlog>(control, kZIMDialogPropertyTag);
}

COS_DlogItem_Uni* ZIM_ControlItem(ControlRef control)
{
    return PointerProperty<COS_DlogItem_Uni>(control, kZIMItemPropertyTag);
}

void ZIM_InstallCarbonDialogs()
{
    const ZIM_DlogPlatformHooks hooks = {&NewCarbonPlatform, &DrawDialogControls};
    ZIM_SetDlogPlatformHooks(&hooks);
}

void ZIM_InstallDialogServices()
{
    ZIM_InstallCarbonDialogs();
    ZIM_AppHooks hooks = ZIM_GetAppHooks();
    hooks.openDialog = &ZIM_DlogMgrOpenDialog;
    hooks.closeAllDialogs = &ZIM_DlogMgrCloseAllDialogs;
    ZIM_SetAppHooks(&hooks);
    ZIM_DlogPictureHooks pictures;
    pictures.fromPath = &PictureFromPath;
    pictures.fromResource = &PictureFromResource;
    pictures.dispose = &DisposePicture;
    ZIM_SetDlogPictureHooks(pictures);
}

void ZIM_ItemFontStyle(bool small, ControlFontStyleRec& font)
{
    if (small) {
        Str255 name = {0};
        SInt16 size = 0;
        Style face = 0;
        GetThemeFont(kThemeMiniSystemFont, smSystemScript, name, &size, &face);
        ATSUFontID fontID = 0;
        ATSUFindFontFromName(name + 1, name[0], kFontFullName, kFontNoPlatformCode, kFontNoScriptCode,
                             kFontNoLanguageCode, &fontID);
        font.flags = kControlUseFontMask | kControlUseFaceMask | kControlUseSizeMask;
        font.font = static_cast<SInt16>(fontID);
        font.style = face;
        font.size = size;
    } else {
        font.flags = kControlUseFontMask;
        font.font = kControlFontSmallSystemFont;
    }
}

HIViewRef ZIM_ItemEmbeddingView(COS_DlogItem_Uni* item)
{
    WindowRef window = item->GetWindowRef();
    if (window == nullptr)
        return nullptr;
    COS_Dlog_Uni* platform = item->GetDlog() != nullptr ? item->GetDlog()->GetOS_Dlog() : nullptr;
    HIViewRef pane = platform != nullptr ? static_cast<COS_Dlog_Mac*>(platform)->GetTabPaneControl() : nullptr;
    return pane != nullptr ? pane : HIViewGetRoot(window);
}
