// Drag.cpp — drags, their items and flavours, the windows' tracking and receive handlers,
// and the scripted user's file drags.
#include "HIToolbox/Drag.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <unordered_set>

#include "HIToolbox/QMToolkit.h"

namespace {

struct Flavor {
    FlavorType type;
    FlavorFlags flags;
    std::string bytes;
};

struct DragItem {
    DragItemRef ref;
    std::vector<Flavor> flavors;
};

}  // namespace

struct OpaqueDragRef {
    std::vector<DragItem> items;
    Point mouse{};
    UInt32 modifiers = 0;
};

namespace {

template <class Proc>
struct Handler {
    Proc proc;
    WindowRef window;
    void* refCon;
};

std::vector<Handler<DragTrackingHandlerUPP>>& TrackingHandlers()
{
    static std::vector<Handler<DragTrackingHandlerUPP>> list;
    return list;
}

std::vector<Handler<DragReceiveHandlerUPP>>& ReceiveHandlers()
{
    static std::vector<Handler<DragReceiveHandlerUPP>> list;
    return list;
}

std::unordered_set<DragRef>& LiveDrags()
{
    static std::unordered_set<DragRef> set;
    return set;
}

bool Known(DragRef drag)
{
    return drag != nullptr && LiveDrags().count(drag) != 0;
}

DragItem* Item(DragRef drag, DragItemRef ref)
{
    for (DragItem& item : drag->items)
        if (item.ref == ref)
            return &item;
    return nullptr;
}

Flavor* FindFlavor(DragRef drag, DragItemRef ref, FlavorType type, OSErr* err)
{
    *err = noErr;
    if (!Known(drag)) {
        *err = badDragRefErr;
        return nullptr;
    }
    DragItem* item = Item(drag, ref);
    if (item == nullptr) {
        *err = badDragItemErr;
        return nullptr;
    }
    for (Flavor& f : item->flavors)
        if (f.type == type)
            return &f;
    *err = badDragFlavorErr;
    return nullptr;
}

template <class Proc>
OSErr Install(std::vector<Handler<Proc>>& list, Proc proc, WindowRef window, void* refCon)
{
    if (proc == nullptr || (window != nullptr && !IsValidWindowPtr(window)))
        return paramErr;
    for (const auto& h : list)
        if (h.proc == proc && h.window == window)
            return duplicateHandlerErr;
    list.push_back(Handler<Proc>{proc, window, refCon});
    return noErr;
}

template <class Proc>
OSErr Remove(std::vector<Handler<Proc>>& list, Proc proc, WindowRef window)
{
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->proc == proc && it->window == window) {
            list.erase(it);
            return noErr;
        }
    return handlerNotFoundErr;
}

// The handlers for the window (its own, then those for every window), copied: a handler may
// remove itself while it runs.
template <class Proc>
std::vector<Handler<Proc>> For(const std::vector<Handler<Proc>>& list, WindowRef window)
{
    std::vector<Handler<Proc>> out;
    for (const auto& h : list)
        if (h.window == window)
            out.push_back(h);
    for (const auto& h : list)
        if (h.window == nullptr)
            out.push_back(h);
    return out;
}

void Track(WindowRef window, DragTrackingMessage message, DragRef drag)
{
    for (const auto& h : For(TrackingHandlers(), window))
        if (IsValidWindowPtr(window))
            h.proc(message, window, h.refCon, drag);
}

}  // namespace

OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow, void* handlerRefCon)
{
    return Install(TrackingHandlers(), trackingHandler, theWindow, handlerRefCon);
}

OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow, void* handlerRefCon)
{
    return Install(ReceiveHandlers(), receiveHandler, theWindow, handlerRefCon);
}

OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow)
{
    return Remove(TrackingHandlers(), trackingHandler, theWindow);
}

OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow)
{
    return Remove(ReceiveHandlers(), receiveHandler, theWindow);
}

OSErr NewDrag(DragRef* theDrag)
{
    if (theDrag == nullptr)
        return paramErr;
    *theDrag = new OpaqueDragRef;
    LiveDrags().insert(*theDrag);
    return noErr;
}

OSErr DisposeDrag(DragRef theDrag)
{
    if (!Known(theDrag))
        return badDragRefErr;
    LiveDrags().erase(theDrag);
    delete theDrag;
    return noErr;
}

OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (dataSize < 0 || (dataSize > 0 && dataPtr == nullptr))
        return paramErr;
    DragItem* item = Item(theDrag, theItemRef);
    if (item == nullptr) {
        theDrag->items.push_back(DragItem{theItemRef, {}});
        item = &theDrag->items.back();
    }
    for (const Flavor& f : item->flavors)
        if (f.type == theType)
            return duplicateFlavorErr;
    std::string bytes = dataPtr != nullptr ? std::string(static_cast<const char*>(dataPtr), static_cast<size_t>(dataSize))
                                           : std::string();
    item->flavors.push_back(Flavor{theType, theFlags, std::move(bytes)});
    return noErr;
}

OSErr CountDragItems(DragRef theDrag, UInt16* numItems)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (numItems == nullptr)
        return paramErr;
    *numItems = static_cast<UInt16>(theDrag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (theItemRef == nullptr)
        return paramErr;
    if (index < 1 || index > theDrag->items.size())
        return badDragItemErr;
    *theItemRef = theDrag->items[index - 1u].ref;
    return noErr;
}

OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = Item(theDrag, theItemRef);
    if (item == nullptr)
        return badDragItemErr;
    if (numFlavors == nullptr)
        return paramErr;
    *numFlavors = static_cast<UInt16>(item->flavors.size());
    return noErr;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType)
{
    if (!Known(theDrag))
        return badDragRefErr;
    DragItem* item = Item(theDrag, theItemRef);
    if (item == nullptr)
        return badDragItemErr;
    if (theType == nullptr || index < 1 || index > item->flavors.size())
        return paramErr;
    *theType = item->flavors[index - 1u].type;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize)
{
    OSErr err = noErr;
    Flavor* flavor = FindFlavor(theDrag, theItemRef, theType, &err);
    if (flavor == nullptr)
        return err;
    if (dataSize == nullptr)
        return paramErr;
    *dataSize = static_cast<Size>(flavor->bytes.size());
    return noErr;
}

OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset)
{
    OSErr err = noErr;
    Flavor* flavor = FindFlavor(theDrag, theItemRef, theType, &err);
    if (flavor == nullptr)
        return err;
    if (dataSize == nullptr || *dataSize < 0 || (*dataSize > 0 && dataPtr == nullptr))
        return paramErr;
    size_t offset = std::min<size_t>(dataOffset, flavor->bytes.size());
    size_t count = std::min(static_cast<size_t>(*dataSize), flavor->bytes.size() - offset);
    if (count > 0)
        std::memcpy(dataPtr, flavor->bytes.data() + offset, count);
    *dataSize = static_cast<Size>(count);
    return noErr;
}

OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse)
{
    if (!Known(theDrag))
        return badDragRefErr;
    if (mouse != nullptr)
        *mouse = theDrag->mouse;
    if (globalPinnedMouse != nullptr)
        *globalPinnedMouse = theDrag->mouse;
    return noErr;
}

OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers)
{
    if (!Known(theDrag))
        return badDragRefErr;
    for (SInt16* out : {modifiers, mouseDownModifiers, mouseUpModifiers})
        if (out != nullptr)
            *out = static_cast<SInt16>(theDrag->modifiers);
    return noErr;
}

namespace qm_toolkit {

void SetDragModifiers(DragRef drag, UInt32 modifiers)
{
    if (Known(drag))
        drag->modifiers = modifiers;
}

void ResetDrags()
{
    TrackingHandlers().clear();
    ReceiveHandlers().clear();
    for (DragRef drag : LiveDrags())
        delete drag;
    LiveDrags().clear();
}

void ForgetDragHandlersOf(WindowRef window)
{
    auto& tracking = TrackingHandlers();
    tracking.erase(std::remove_if(tracking.begin(), tracking.end(), [&](const auto& h) { return h.window == window; }),
                   tracking.end());
    auto& receive = ReceiveHandlers();
    receive.erase(std::remove_if(receive.begin(), receive.end(), [&](const auto& h) { return h.window == window; }),
                  receive.end());
}

}  // namespace qm_toolkit

namespace qm_testing {

short DragFiles(WindowRef window, const std::vector<Point>& points, const std::vector<std::string>& posixPaths,
                UInt32 modifiers)
{
    if (!IsValidWindowPtr(window) || points.empty())
        return paramErr;
    DragRef drag = nullptr;
    NewDrag(&drag);
    drag->modifiers = modifiers;
    DragItemRef ref = 1;
    for (const std::string& path : posixPaths) {
        FSRef fsRef{};
        HFSFlavor flavor{};
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &fsRef, nullptr) != noErr ||
            FSGetCatalogInfo(&fsRef, kFSCatInfoNone, nullptr, nullptr, &flavor.fileSpec, nullptr) != noErr)
            continue;
        FInfo info{};
        if (FSpGetFInfo(&flavor.fileSpec, &info) == noErr) {
            flavor.fileType = info.fdType;
            flavor.fileCreator = info.fdCreator;
            flavor.fdFlags = info.fdFlags;
        }
        AddDragItemFlavor(drag, ref++, kDragFlavorTypeHFS, &flavor, sizeof flavor, 0);
    }
    short result = DragOntoWindow(window, points, drag);
    DisposeDrag(drag);
    return result;
}

short DragOntoWindow(WindowRef window, const std::vector<Point>& points, DragRef drag)
{
    if (!IsValidWindowPtr(window) || points.empty() || !Known(drag))
        return paramErr;
    auto moveTo = [&](Point local) {
        drag->mouse = Point{static_cast<short>(local.v + window->bounds.top),
                            static_cast<short>(local.h + window->bounds.left)};
    };
    moveTo(points.front());
    Track(window, kDragTrackingEnterHandler, drag);
    Track(window, kDragTrackingEnterWindow, drag);
    for (Point p : points) {
        moveTo(p);
        Track(window, kDragTrackingInWindow, drag);
    }
    OSErr result = dragNotAcceptedErr;
    for (const auto& h : For(ReceiveHandlers(), window)) {
        if (!IsValidWindowPtr(window))
            break;
        result = h.proc(window, h.refCon, drag);
        if (result == noErr)
            break;
    }
    Track(window, kDragTrackingLeaveWindow, drag);
    Track(window, kDragTrackingLeaveHandler, drag);
    return result;
}

}  // namespace qm_testing
