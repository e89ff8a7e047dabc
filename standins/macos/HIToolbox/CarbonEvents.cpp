// CarbonEvents.cpp — event objects and their parameters, targets and handler chains, and
// sending with propagation. The queue, timers and the loop live in EventLoop.cpp.
#include "HIToolbox/CarbonEvents.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "HIToolbox/QMToolkit.h"

namespace {

// Holds the address of every event created and not yet destroyed. An EventRef is looked up here
// before it is read, so a stale one is recognised without touching its memory. Being a local
// static, the set is built on first use, even if that happens during another file's static
// initialisation.
std::unordered_set<EventRef>& LiveEvents()
{
    static std::unordered_set<EventRef> set;
    return set;
}

// Handlers that are still installed. One that was removed is missing here although its record
// still exists in RemovedHandlers.
std::unordered_set<EventHandlerRef>& LiveHandlers()
{
    static std::unordered_set<EventHandlerRef> set;
    return set;
}

// Handlers that were removed. Their records stay until the toolkit is reset, so a chain
// that is running, or a caller that removes a handler a second time, never reads freed
// memory.
std::vector<std::unique_ptr<OpaqueEventHandlerRef>>& RemovedHandlers()
{
    static std::vector<std::unique_ptr<OpaqueEventHandlerRef>> list;
    return list;
}

OpaqueEventTargetRef& ApplicationTarget()
{
    static OpaqueEventTargetRef target;
    return target;
}

// Counts the sends now in progress, nested ones included; DispatchDepth reports it.
long sDispatchDepth = 0;

// The state of one target's chain while it runs: the handlers that matched when the event
// arrived, newest first, and how far the chain has got.
struct ChainCall {
    // A pointer to this record is what handlers receive as their EventHandlerCallRef. It lives on
    // the stack of DispatchToTarget, so the reference must not be used once that dispatch has
    // returned.
    EventRef event = nullptr;
    EventTargetRef target = nullptr;
    std::vector<EventHandlerRef> chain;
    size_t next = 0;
    // Set before the standard handler runs, so that it runs at most once for each target however
    // often the chain is re-entered.
    bool standardDone = false;
};

// Ownership passes to RemovedHandlers, so a handler may be retired only once; a second time would
// give the record two owners. The caller takes it out of the target's list. The removed flag is
// for chains already running, which still hold the pointer.
void RetireHandler(EventHandlerRef handler)
{
    handler->removed = true;
    LiveHandlers().erase(handler);
    RemovedHandlers().emplace_back(handler);
}

OSStatus StandardHandler(EventTargetRef target, EventRef event)
{
    // Only windows have standard behaviour at this stage; for other targets the event stays
    // unhandled and can go on to the parent.
    if (target->kind != QMTargetKind::Window)
        return eventNotHandledErr;
    WindowRef window = static_cast<WindowRef>(target->owner);
    // An earlier handler of this same chain may have disposed of the window, so the flag is tested
    // here, after the handlers have run. The record can still be read because the sender holds the
    // window busy.
    if (window->disposed || (window->attributes & kWindowStandardHandlerAttribute) == 0)
        return eventNotHandledErr;
    return qm_toolkit::WindowStandardHandler(window, event);
}

OSStatus RunChain(ChainCall& call)
{
    while (call.next < call.chain.size()) {
        // The position moves on before the handler is called. If the handler calls
        // CallNextEventHandler, that nested run starts at the handler after it instead of calling
        // the same one again.
        EventHandlerRef handler = call.chain[call.next++];
        // The handler may have been removed since the chain was collected; its record is kept, so
        // the flag can still be read.
        if (handler->removed)
            continue;
        OSStatus result = handler->proc(reinterpret_cast<EventHandlerCallRef>(&call), call.event, handler->userData);
        // Any result but eventNotHandledErr ends the chain, errors included.
        if (result != eventNotHandledErr)
            return result;
    }
    // Reached when a handler has already run the rest through CallNextEventHandler and then
    // returned eventNotHandledErr itself. With handlers B and A, B's nested call runs A and the
    // standard handler; back in the outer loop nothing is left, and the event counts as unhandled.
    if (call.standardDone)
        return eventNotHandledErr;
    call.standardDone = true;
    return StandardHandler(call.target, call.event);
}

OSStatus DispatchToTarget(EventRef event, EventTargetRef target)
{
    ChainCall call;
    call.event = event;
    call.target = target;
    // Handlers are appended when installed, so walking backwards puts the newest first. The chain
    // is a copy: handlers may change the target's list while it runs, and one installed meanwhile
    // does not see this event. Event types are matched only here, so types changed during the run
    // count from the next dispatch.
    for (auto it = target->handlers.rbegin(); it != target->handlers.rend(); ++it)
        if ((*it)->Wants(event->eventClass, event->kind))
            call.chain.push_back(*it);
    return RunChain(call);
}

// The window that holds the target while it is being dispatched to, or null.
WindowRef HolderOf(EventTargetRef target)
{
    if (target->kind == QMTargetKind::Window)
        return static_cast<WindowRef>(target->owner);
    if (target->kind == QMTargetKind::Control)
        return static_cast<ControlRef>(target->owner)->window;
    return nullptr;
}

// The target an unhandled event goes on to: superview, window, application.
EventTargetRef ParentTarget(EventTargetRef target)
{
    switch (target->kind) {
    case QMTargetKind::Control: {
        ControlRef control = static_cast<ControlRef>(target->owner);
        // Goes up one control at a time, and only a control without a parent passes the event to
        // its window. For a button inside a group box the order is button, box, window,
        // application.
        if (control->parent != nullptr)
            return &control->parent->target;
        return control->window != nullptr ? &control->window->target : &ApplicationTarget();
    }
    case QMTargetKind::Window:
    // A menu's events go straight to the application, not through any window.
    case QMTargetKind::Menu:
        return &ApplicationTarget();
    case QMTargetKind::Application:
        return nullptr;
    }
    return nullptr;
}

// Targets are looked up before they are read: a reference to a target that went with its
// window, control or menu is never dereferenced.
std::unordered_set<EventTargetRef>& LiveTargets()
{
    static std::unordered_set<EventTargetRef> set;
    return set;
}

bool IsLiveTarget(EventTargetRef target)
{
    // The application's target is recognised by its address, since it need not be in the set.
    // Others count as live from RegisterTarget until DetachHandlers.
    return target != nullptr && (target == &ApplicationTarget() || LiveTargets().count(target) != 0);
}

bool TargetGone(EventTargetRef target)
{
    // Reads the target itself, so it must be called while the window is still held busy and before
    // dead controls are collected. Targets without a window, such as the application's, are never
    // reported gone.
    WindowRef holder = HolderOf(target);
    if (holder == nullptr)
        return false;
    if (holder->disposed)
        return true;
    return target->kind == QMTargetKind::Control && !qm_toolkit::IsLiveControl(static_cast<ControlRef>(target->owner));
}

// The size a pointer-like parameter must have, or 0 for types whose size is not checked.
size_t ParamSize(EventParamType type)
{
    switch (type) {
    case typeWindowRef:
    case typeControlRef:
    case typeMenuRef:
    case typeEventRef:
    case typeEventTargetRef:
    case typeVoidPtr:
    case typePtr:
        return sizeof(void*);
    default:
        return 0;
    }
}

}  // namespace

bool OpaqueEventHandlerRef::Wants(UInt32 eventClass, UInt32 kind) const
{
    for (const EventTypeSpec& spec : types)
        if (spec.eventClass == eventClass && spec.eventKind == kind)
            return true;
    return false;
}

// --- Events -----------------------------------------------------------------------------

OSStatus CreateEvent(CFAllocatorRef, UInt32 inClassID, UInt32 inKind, EventTime inWhen, EventAttributes inAttributes,
                     EventRef* outEvent)
{
    if (outEvent == nullptr)
        return paramErr;
    EventRef event = new OpaqueEventRef;
    event->eventClass = inClassID;
    event->kind = inKind;
    // A time of 0 stands for now, which lets callers leave the time out.
    event->when = inWhen != 0 ? inWhen : GetCurrentEventTime();
    event->attributes = inAttributes;
    LiveEvents().insert(event);
    *outEvent = event;
    return noErr;
}

EventRef RetainEvent(EventRef inEvent)
{
    if (qm_toolkit::IsLiveEvent(inEvent))
        ++inEvent->refCount;
    return inEvent;
}

void ReleaseEvent(EventRef inEvent)
{
    if (!qm_toolkit::IsLiveEvent(inEvent))
        return;
    // The event leaves the live set before it is deleted, so a later call with the same reference
    // finds it unknown and does nothing.
    if (--inEvent->refCount > 0)
        return;
    LiveEvents().erase(inEvent);
    delete inEvent;
}

EventRef CopyEvent(EventRef inEvent)
{
    if (!qm_toolkit::IsLiveEvent(inEvent))
        return nullptr;
    EventRef copy = nullptr;
    // The original's time is passed on, so the copy is not stamped anew.
    CreateEvent(nullptr, inEvent->eventClass, inEvent->kind, inEvent->when, inEvent->attributes, &copy);
    // Parameters are copied as bytes: a window or control reference in the copy names the same
    // object as in the original.
    copy->params = inEvent->params;
    return copy;
}

UInt32 GetEventClass(EventRef inEvent)
{
    return qm_toolkit::IsLiveEvent(inEvent) ? inEvent->eventClass : 0;
}

UInt32 GetEventKind(EventRef inEvent)
{
    return qm_toolkit::IsLiveEvent(inEvent) ? inEvent->kind : 0;
}

EventTime GetEventTime(EventRef inEvent)
{
    return qm_toolkit::IsLiveEvent(inEvent) ? inEvent->when : 0;
}

OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, UInt32 inSize,
                           const void* inDataPtr)
{
    if (!qm_toolkit::IsLiveEvent(inEvent) || (inSize > 0 && inDataPtr == nullptr))
        return paramErr;
    // Setting a name that is already present replaces its type and bytes.
    QMEventParam& param = inEvent->params[inName];
    param.type = inType;
    param.bytes.assign(static_cast<const char*>(inDataPtr), inSize);
    return noErr;
}

OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, UInt32 inBufferSize, UInt32* outActualSize, void* outData)
{
    if (!qm_toolkit::IsLiveEvent(inEvent))
        return paramErr;
    auto it = inEvent->params.find(inName);
    if (it == inEvent->params.end())
        return eventParameterNotFoundErr;
    const QMEventParam& param = it->second;
    // A parameter of another type is reported as not found; nothing is converted. typeWildCard
    // accepts whatever is stored.
    if (inDesiredType != typeWildCard && inDesiredType != param.type)
        return eventParameterNotFoundErr;
    size_t want = ParamSize(param.type);
    // SetEventParameter takes any size, so a reference stored with the wrong length is caught
    // here, before a caller could use part of a pointer.
    if (want != 0 && param.bytes.size() != want)
        return eventInternalErr;
    if (outActualType != nullptr)
        *outActualType = param.type;
    if (outActualSize != nullptr)
        *outActualSize = static_cast<UInt32>(param.bytes.size());
    // Copies no more than the buffer holds and still returns noErr. For a 16-byte parameter and an
    // 8-byte buffer, 8 bytes are written and the actual size reads 16, which is how a caller
    // notices the cut.
    if (outData != nullptr)
        std::memcpy(outData, param.bytes.data(), std::min<size_t>(inBufferSize, param.bytes.size()));
    return noErr;
}

// --- Targets and handlers ---------------------------------------------------------------

EventTargetRef GetApplicationEventTarget()
{
    return &ApplicationTarget();
}

EventTargetRef GetWindowEventTarget(WindowRef inWindow)
{
    return qm_toolkit::IsLiveWindow(inWindow) ? &inWindow->target : nullptr;
}

EventTargetRef GetControlEventTarget(ControlRef inControl)
{
    return qm_toolkit::IsLiveControl(inControl) ? &inControl->target : nullptr;
}

EventTargetRef GetUserFocusEventTarget()
{
    WindowRef window = GetUserFocusWindow();
    if (window == nullptr)
        return &ApplicationTarget();
    // The focus reference may outlast its control, so it is looked up first; if the control is
    // gone, the window gets the event.
    if (window->focus != nullptr && qm_toolkit::IsLiveControl(window->focus))
        return &window->focus->target;
    return &window->target;
}

OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    // The window and control variants pass on a null target when their object is not live, and it
    // is turned into paramErr here.
    if (!IsLiveTarget(inTarget) || inHandler == nullptr || (inNumTypes > 0 && inList == nullptr))
        return paramErr;
    auto* handler = new OpaqueEventHandlerRef;
    handler->target = inTarget;
    handler->proc = inHandler;
    handler->userData = inUserData;
    handler->types.assign(inList, inList + inNumTypes);
    // The place at the end of the list makes this handler the first to be called.
    inTarget->handlers.push_back(handler);
    LiveHandlers().insert(handler);
    if (outRef != nullptr)
        *outRef = handler;
    return noErr;
}

OSStatus InstallWindowEventHandler(WindowRef inWindow, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                   const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetWindowEventTarget(inWindow), inHandler, inNumTypes, inList, inUserData, outRef);
}

OSStatus InstallControlEventHandler(ControlRef inControl, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetControlEventTarget(inControl), inHandler, inNumTypes, inList, inUserData, outRef);
}

OSStatus InstallApplicationEventHandler(EventHandlerUPP inHandler, UInt32 inNumTypes, const EventTypeSpec* inList,
                                        void* inUserData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetApplicationEventTarget(), inHandler, inNumTypes, inList, inUserData, outRef);
}

OSStatus InstallMenuEventHandler(MenuRef inMenu, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                 const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef)
{
    return InstallEventHandler(GetMenuEventTarget(inMenu), inHandler, inNumTypes, inList, inUserData, outRef);
}

OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef)
{
    // The lookup comes before any read, so removing a handler a second time gives paramErr. A live
    // handler's target still exists, because DetachHandlers retires a target's handlers along with
    // it.
    if (inHandlerRef == nullptr || LiveHandlers().count(inHandlerRef) == 0)
        return paramErr;
    auto& list = inHandlerRef->target->handlers;
    list.erase(std::remove(list.begin(), list.end(), inHandlerRef), list.end());
    RetireHandler(inHandlerRef);
    return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList)
{
    if (inHandlerRef == nullptr || LiveHandlers().count(inHandlerRef) == 0 || (inNumTypes > 0 && inList == nullptr))
        return paramErr;
    for (UInt32 i = 0; i < inNumTypes; ++i)
        if (!inHandlerRef->Wants(inList[i].eventClass, inList[i].eventKind))
            inHandlerRef->types.push_back(inList[i]);
    return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList)
{
    if (inHandlerRef == nullptr || LiveHandlers().count(inHandlerRef) == 0 || (inNumTypes > 0 && inList == nullptr))
        return paramErr;
    auto& types = inHandlerRef->types;
    // A type the handler does not have is skipped without an error. The handler stays installed
    // even when its last type goes.
    for (UInt32 i = 0; i < inNumTypes; ++i)
        types.erase(std::remove_if(types.begin(), types.end(),
                                   [&](const EventTypeSpec& s) {
                                       return s.eventClass == inList[i].eventClass &&
                                              s.eventKind == inList[i].eventKind;
                                   }),
                    types.end());
    return noErr;
}

OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef)
{
    if (inCallRef == nullptr)
        return paramErr;
    // The event argument is ignored: the chain goes on with the event it was started with. The
    // result covers only the rest of this target's chain, not the parent targets.
    return RunChain(*reinterpret_cast<ChainCall*>(inCallRef));
}

OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget)
{
    if (!qm_toolkit::IsLiveEvent(inEvent) || !IsLiveTarget(inTarget))
        return paramErr;
    // Keeps the event alive if a handler gives up the caller's reference while the event is being
    // sent.
    RetainEvent(inEvent);
    ++sDispatchDepth;
    OSStatus result = eventNotHandledErr;
    for (EventTargetRef target = inTarget; target != nullptr; target = ParentTarget(target)) {
        // The window of the target stays in memory until this dispatch has returned, even
        // when a handler disposes of it.
        WindowRef holder = HolderOf(target);
        if (holder != nullptr)
            ++holder->busy;
        result = DispatchToTarget(inEvent, target);
        // This must be known before the busy count falls, because collecting dead controls may
        // free the target that TargetGone reads.
        bool gone = TargetGone(target);
        // Only the outermost dispatch to a window brings its count to 0. A nested send to the same
        // window leaves the dead controls for the outer one, which may still be using them.
        if (holder != nullptr && --holder->busy == 0)
            qm_toolkit::CollectDeadControls(holder);
        // Once the target is gone the loop must stop, even if nobody handled the event, because
        // ParentTarget would read the target's owner to find the next one.
        if (result != eventNotHandledErr || gone)
            break;
    }
    // The depth is lowered first, so DispatchDepth no longer counts this send when disposed
    // windows are collected.
    --sDispatchDepth;
    qm_toolkit::CollectDisposedWindows();
    ReleaseEvent(inEvent);
    return result;
}

OSStatus SendEventToWindow(EventRef inEvent, WindowRef inWindow)
{
    return SendEventToEventTarget(inEvent, GetWindowEventTarget(inWindow));
}

OSStatus SendEventToApplication(EventRef inEvent)
{
    return SendEventToEventTarget(inEvent, GetApplicationEventTarget());
}

OSStatus ProcessHICommand(const HICommand* inCommand)
{
    if (inCommand == nullptr)
        return paramErr;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kEventCommandProcess, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof(HICommand), inCommand);
    // Starts at the focused control, or else the focused window, and climbs to the application if
    // the command is not handled. The event is released here after the send.
    OSStatus result = SendEventToEventTarget(event, GetUserFocusEventTarget());
    ReleaseEvent(event);
    return result;
}

namespace qm_toolkit {

bool IsLiveEvent(EventRef event)
{
    return event != nullptr && LiveEvents().count(event) != 0;
}

// Until a target is registered, handlers cannot be installed on it and events sent to it are
// refused.
void RegisterTarget(EventTargetRef target)
{
    LiveTargets().insert(target);
}

void DetachHandlers(EventTargetRef target)
{
    // The target stops being live first, so no new handler can be installed on it. RetireHandler
    // leaves the list alone, which keeps this loop valid; the list is emptied afterwards.
    LiveTargets().erase(target);
    for (EventHandlerRef handler : target->handlers)
        RetireHandler(handler);
    target->handlers.clear();
}

// Looks only at handlers installed on the control itself, not at those of its parents or window.
bool ControlHandles(ControlRef control, UInt32 eventClass, UInt32 kind)
{
    for (EventHandlerRef handler : control->target.handlers)
        if (!handler->removed && handler->Wants(eventClass, kind))
            return true;
    return false;
}

EventRef NewControlEvent(ControlRef control, UInt32 kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event);
    // The reference itself is the data, so its size is that of a pointer, as GetEventParameter
    // demands for this type. The caller owns the event and must release it.
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    return event;
}

EventRef NewWindowEvent(WindowRef window, UInt32 kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    return event;
}

// Runs one target's chain, standard handler included, without passing an unhandled event on to the
// parent. The event and the window are held as in SendEventToEventTarget.
OSStatus SendToTargetOnly(EventRef event, EventTargetRef target)
{
    if (!IsLiveEvent(event) || !IsLiveTarget(target))
        return paramErr;
    RetainEvent(event);
    ++sDispatchDepth;
    WindowRef holder = HolderOf(target);
    if (holder != nullptr)
        ++holder->busy;
    OSStatus result = DispatchToTarget(event, target);
    if (holder != nullptr && --holder->busy == 0)
        CollectDeadControls(holder);
    --sDispatchDepth;
    CollectDisposedWindows();
    ReleaseEvent(event);
    return result;
}

long DispatchDepth()
{
    return sDispatchDepth;
}

long LiveEventCount()
{
    return static_cast<long>(LiveEvents().size());
}

EventTargetRef DeliveryTarget(EventRef event)
{
    // An explicit post target wins if it is still live; otherwise the direct object decides. The
    // event must be live, since its parameters are read directly below.
    EventTargetRef post = nullptr;
    if (GetEventParameter(event, kEventParamPostTarget, typeEventTargetRef, nullptr, sizeof post, nullptr, &post) ==
            noErr &&
        IsLiveTarget(post))
        return post;
    auto it = event->params.find(kEventParamDirectObject);
    // With no direct object, or one that is not the size of a pointer, the event belongs to the
    // application.
    if (it == event->params.end() || it->second.bytes.size() != sizeof(void*))
        return &ApplicationTarget();
    void* object = nullptr;
    std::memcpy(&object, it->second.bytes.data(), sizeof object);
    switch (it->second.type) {
    case typeWindowRef:
        // Null means the object the event was meant for no longer exists. That differs from an
        // event naming no window, control or menu, which goes to the application.
        return IsLiveWindow(static_cast<WindowRef>(object)) ? &static_cast<WindowRef>(object)->target : nullptr;
    case typeControlRef:
        return IsLiveControl(static_cast<ControlRef>(object)) ? &static_cast<ControlRef>(object)->target : nullptr;
    case typeMenuRef:
        return IsLiveMenu(static_cast<MenuRef>(object)) ? GetMenuEventTarget(static_cast<MenuRef>(object)) : nullptr;
    default:
        return &ApplicationTarget();
    }
}

void ResetEvents()
{
    // The application's target stays usable afterwards, because IsLiveTarget knows it by address.
    // Handlers on other targets are not touched.
    DetachHandlers(&ApplicationTarget());
    // Frees the records of removed handlers, so no chain may be running: it could still hold
    // pointers to them.
    RemovedHandlers().clear();
}

}  // namespace qm_toolkit
