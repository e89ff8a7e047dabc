// Drag.h — the Drag Manager: drags made of items that carry data under flavours, and the
// tracking and receive handlers a window installs. Drags come from the scripted user
// (testing_toolkit.h DragFiles); nothing is shown.
#pragma once
#include "CoreServices/Files.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"

typedef struct OpaqueDragRef* DragRef;
typedef UInt32 DragItemRef;
typedef OSType FlavorType;
typedef UInt32 FlavorFlags;
typedef SInt16 DragTrackingMessage;

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : FlavorType {
    kDragFlavorTypeHFS = QMFourChar("hfs "),
    kDragFlavorTypePromiseHFS = QMFourChar("phfs"),
    flavorTypeHFS = QMFourChar("hfs "),
    flavorTypePromiseHFS = QMFourChar("phfs"),
};
enum : FlavorFlags { flavorSenderOnly = 1, flavorSenderTranslated = 2, flavorNotSaved = 4, flavorSystemTranslated = 0x100 };

enum : OSErr {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

// The file a Finder drag carries: type, creator, Finder flags and the file's specification.
struct HFSFlavor {
    OSType fileType;
    OSType fileCreator;
    UInt16 fdFlags;
    FSSpec fileSpec;
};

typedef OSErr (*DragTrackingHandlerProcPtr)(DragTrackingMessage message, WindowRef theWindow, void* handlerRefCon,
                                            DragRef theDrag);
typedef DragTrackingHandlerProcPtr DragTrackingHandlerUPP;
typedef OSErr (*DragReceiveHandlerProcPtr)(WindowRef theWindow, void* handlerRefCon, DragRef theDrag);
typedef DragReceiveHandlerProcPtr DragReceiveHandlerUPP;

inline DragTrackingHandlerUPP NewDragTrackingHandlerUPP(DragTrackingHandlerProcPtr proc)
{
    return proc;
}
inline DragReceiveHandlerUPP NewDragReceiveHandlerUPP(DragReceiveHandlerProcPtr proc)
{
    return proc;
}
inline void DisposeDragTrackingHandlerUPP(DragTrackingHandlerUPP) {}
inline void DisposeDragReceiveHandlerUPP(DragReceiveHandlerUPP) {}

// One tracking and one receive handler per procedure and window; duplicateHandlerErr for
// a second, handlerNotFoundErr when removing one that is not there.
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon);
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow);

OSErr NewDrag(DragRef* theDrag);
OSErr DisposeDrag(DragRef theDrag);
// Adds the flavour's bytes to the item (made on first use); duplicateFlavorErr when the
// item has the flavour already.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags);
OSErr CountDragItems(DragRef theDrag, UInt16* numItems);
OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef);   // from 1
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors);
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType);
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize);
// dataSize in: room; out: bytes copied, starting at dataOffset.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset);
// The mouse now and where the drag pins it, in global coordinates.
OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse);
OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers);
