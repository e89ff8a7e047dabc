// UDragHandlers.cpp — the drag handlers on the front document window. A drop of a core list
// row carries the row's class and list and the id of the dialog it came from; the dialog is
// looked up by that id among the dialogs the plug-in hosts, so no address ever comes out of
// drag data.
#include "DragHandlers.h"

#include <cstdio>

#include "HIToolbox/Appearance.h"
#include "IOS_Dlog.h"
#include "IndesignMain.h"
#include "layouthost/LHSession.h"

namespace {

DragTrackingHandlerUPP gTrackingUPP = nullptr;
DragReceiveHandlerUPP gReceiveUPP = nullptr;

constexpr FlavorType kClassFlavor = QMFourChar("clas");
constexpr FlavorType kTextFlavor = QMFourChar("TEXT");
constexpr FlavorType kListFlavor = QMFourChar("list");
constexpr FlavorType kDialogFlavor = QMFourChar("dlog");

// A 4-byte flavour of the drag's first item: its value and size, 0 when it is missing.
int32_t FlavorValue(DragRef drag, FlavorType type, Size* size)
{
    DragItemRef item = 0;
    int32_t value = 0;
    *size = sizeof value;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr || GetFlavorData(drag, item, type, &value, size, 0) != noErr)
        *size = 0;
    return *size == static_cast<Size>(sizeof value) ? value : 0;
}

// The drag's mouse in the window's local coordinates (its content's top left is 0,0).
Point LocalDragMouse(DragRef drag, WindowRef window)
{
    Point mouse{}, pinned{};
    GetDragMouse(drag, &mouse, &pinned);
    Rect content{};
    if (window != nullptr && GetWindowBounds(window, kWindowContentRgn, &content) == noErr) {
        mouse.h = static_cast<short>(mouse.h - content.left);
        mouse.v = static_cast<short>(mouse.v - content.top);
    }
    return mouse;
}

WindowRef FrontDocumentWindow()
{
    for (int ask = 0; ask < 2; ++ask) {
        if (WindowRef window = FrontNonFloatingWindow())
            return window;
        printf("docWindow == nil ");
    }
    return nullptr;
}

}  // namespace

OSErr TolvaneDragTrackingHandler(DragTrackingMessage message, WindowRef window, void* refCon, DragRef drag)
{
    switch (message) {
    case kDragTrackingEnterHandler: {
        UInt16 items = 0;
        if (CountDragItems(drag, &items) != noErr || items == 0)
            return dragNotAcceptedErr;
        Size size = 0;
        FlavorValue(drag, kClassFlavor, &size);
        if (size <= 0)
            return dragNotAcceptedErr;
        printf("class found %ld\n", static_cast<long>(size));
        return noErr;
    }
    case kDragTrackingEnterWindow:
        LocalDragMouse(drag, window);
        return noErr;
    case kDragTrackingInWindow:
        SetThemeCursor(kThemeCopyArrowCursor);
        LocalDragMouse(drag, window);
        return noErr;
    case kDragTrackingLeaveWindow:
        printf("kDragTrackingInWindow %ld\n", reinterpret_cast<long>(refCon));
        SetThemeCursor(kThemeArrowCursor);
        LocalDragMouse(drag, window);
        return noErr;
    case kDragTrackingLeaveHandler:
        SetThemeCursor(kThemeArrowCursor);
        return noErr;
    default:
        return noErr;
    }
}

OSErr TolvaneDragReceiveHandler(WindowRef, void*, DragRef drag)
{
    DragItemRef item = 0;
    char text[200];
    Size size = sizeof text;
    OSErr err = GetDragItemReferenceNumber(drag, 1, &item);
    if (err == noErr)
        err = GetFlavorData(drag, item, kTextFlavor, text, &size, 0);
    if (err != noErr || size <= 0) {
        printf("isPictDrag");
        return err;
    }
    Size listSize = 0, dialogSize = 0;
    int32_t list = FlavorValue(drag, kListFlavor, &listSize);
    int32_t dialogId = FlavorValue(drag, kDialogFlavor, &dialogSize);
    if (list == 0 || dialogId == 0 || dialogSize <= 0)
        return dragNotAcceptedErr;
    IOS_Dlog* dialog = gIndesignMain == nullptr ? nullptr : gIndesignMain->FindHostedDialog(dialogId);
    if (dialog == nullptr)
        return dragNotAcceptedErr;
    printf("clas found %ld\n", static_cast<long>(dialogSize));
    dialog->WAPSendInfoHelper(1, 0, 0, 0);
    return noErr;
}

void InstallTolvaneDragHandlers()
{
    if (gTrackingUPP == nullptr)
        gTrackingUPP = NewDragTrackingHandlerUPP(&TolvaneDragTrackingHandler);
    if (gReceiveUPP == nullptr)
        gReceiveUPP = NewDragReceiveHandlerUPP(&TolvaneDragReceiveHandler);
    if (lh::Application::Get().DocumentCount() <= 0)
        return;
    WindowRef window = FrontDocumentWindow();
    if (window == nullptr)
        return;
    auto* refCon = reinterpret_cast<void*>(static_cast<intptr_t>(kTolvaneDragRefCon));
    InstallTrackingHandler(gTrackingUPP, window, refCon);
    InstallReceiveHandler(gReceiveUPP, window, refCon);
}
