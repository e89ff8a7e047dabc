// CarbonEvents.h — the Carbon Event Manager: event objects with typed parameters, event
// targets (application, window, control, menu) with chains of handlers, sending with
// propagation, the event queue, event-loop timers on the toolkit clock, and the loop itself.
//
// Dispatch, as the toolkit guarantees it:
// - A target's handlers run newest first. Any answer other than eventNotHandledErr stops the
//   chain; CallNextEventHandler runs the rest of the chain, the target's standard handler last.
// - When the whole chain of a target answers eventNotHandledErr, the event goes on to the
//   next target: a control's superviews up to the root, then the window, then the application.
// - A posted event goes to its post target when it has one, else to its direct object (a
//   window, control or menu), else to the application. An event whose direct object is gone
//   by the time it is delivered is dropped: nothing reads a disposed object.
// - Timers fire in order of due time, then of installation; a repeating timer is scheduled
//   again from its due time; a delay of 0 fires on the next pass of the loop.
// The clock is virtual unless the host program switches to real time (testing_toolkit.h).
#pragma once
#include "AE/AEDataModel.h"
#include "CoreFoundation/CFString.h"
#include "HIToolbox/HIGeometry.h"
#include "HIToolbox/MacWindows.h"
#include "MacTypes.h"

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
typedef struct OpaqueEventQueueRef* EventQueueRef;
typedef struct OpaqueEventLoopRef* EventLoopRef;
typedef struct OpaqueEventLoopTimerRef* EventLoopTimerRef;
typedef struct OpaqueControlRef* ControlRef;
typedef struct OpaqueMenuRef* MenuRef;

typedef double EventTime;           // seconds
typedef EventTime EventTimeout;
typedef EventTime EventTimerInterval;
typedef UInt32 EventParamName;
typedef UInt32 EventParamType;
typedef UInt32 EventAttributes;
typedef UInt32 MenuCommand;
typedef UInt16 MenuItemIndex;
typedef SInt16 MenuID;
typedef SInt16 ControlPartCode;
typedef UInt32 WindowClass;
typedef UInt32 WindowAttributes;

struct EventTypeSpec {
    UInt32 eventClass;
    UInt32 eventKind;
};

struct HICommand {
    UInt32 attributes;
    UInt32 commandID;
    struct {
        MenuRef menuRef;
        MenuItemIndex menuItemIndex;
    } menu;
};
typedef HICommand HICommandExtended;

typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent, void* inUserData);
typedef EventHandlerProcPtr EventHandlerUPP;
typedef void (*EventLoopTimerProcPtr)(EventLoopTimerRef inTimer, void* inUserData);
typedef EventLoopTimerProcPtr EventLoopTimerUPP;

inline EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc)
{
    return proc;
}
inline void DisposeEventHandlerUPP(EventHandlerUPP) {}
inline EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc)
{
    return proc;
}
inline void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

constexpr UInt32 QMFourChar(const char (&s)[5])
{
    return (static_cast<UInt32>(static_cast<unsigned char>(s[0])) << 24) |
           (static_cast<UInt32>(static_cast<unsigned char>(s[1])) << 16) |
           (static_cast<UInt32>(static_cast<unsigned char>(s[2])) << 8) | static_cast<unsigned char>(s[3]);
}

enum : OSStatus {
    eventAlreadyPostedErr = -9860,
    eventTargetBusyErr = -9861,
    eventClassInvalidErr = -9862,
    eventClassIncorrectErr = -9864,
    eventHandlerAlreadyInstalledErr = -9866,
    eventInternalErr = -9868,
    eventKindIncorrectErr = -9869,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
    eventLoopTimedOutErr = -9875,
    eventLoopQuitErr = -9876,
    eventNotInQueueErr = -9877,
    // The toolkit's own: a loop found nothing left to do (no event, no timer, no scripted
    // user step) and would wait for ever; tests fail on it instead of hanging.
    qmEventLoopStarvedErr = -9899,
};

// Event classes.
enum : UInt32 {
    kEventClassMouse = QMFourChar("mous"),
    kEventClassKeyboard = QMFourChar("keyb"),
    kEventClassTextInput = QMFourChar("text"),
    kEventClassApplication = QMFourChar("appl"),
    kEventClassMenu = QMFourChar("menu"),
    kEventClassWindow = QMFourChar("wind"),
    kEventClassControl = QMFourChar("cntl"),
    kEventClassCommand = QMFourChar("cmds"),
};

// Event kinds.
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventMouseEntered = 8,
    kEventMouseExited = 9,
    kEventMouseWheelMoved = 10,

    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventRawKeyModifiersChanged = 4,

    kEventTextInputUnicodeForKeyEvent = 2,

    kEventWindowUpdate = 1,
    kEventWindowDrawContent = 2,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowGetClickActivation = 7,
    kEventWindowShowing = 22,
    kEventWindowHiding = 23,
    kEventWindowShown = 24,
    kEventWindowHidden = 25,
    kEventWindowBoundsChanging = 26,
    kEventWindowBoundsChanged = 27,
    kEventWindowResizeStarted = 28,
    kEventWindowResizeCompleted = 29,
    kEventWindowDragStarted = 30,
    kEventWindowDragCompleted = 31,
    kEventWindowCursorChange = 40,
    kEventWindowClose = 72,
    kEventWindowClosed = 73,
    kEventWindowContextualMenuSelect = 78,
    kEventWindowGetIdealSize = 80,
    kEventWindowGetMinimumSize = 81,
    kEventWindowGetMaximumSize = 82,
    kEventWindowFocusAcquired = 200,
    kEventWindowFocusRelinquish = 201,
    kEventWindowFocusContent = 202,
    kEventWindowFocusDrawer = 204,

    kEventControlHit = 1,
    kEventControlSimulateHit = 2,
    kEventControlHitTest = 3,
    kEventControlDraw = 4,
    kEventControlSetFocusPart = 7,
    kEventControlGetFocusPart = 8,
    kEventControlActivate = 9,
    kEventControlDeactivate = 10,
    kEventControlSetCursor = 11,
    kEventControlClick = 13,
    kEventControlGetClickActivation = 17,
    kEventControlTrack = 51,
    kEventControlGetPartRegion = 101,
    kEventControlSetData = 103,
    kEventControlGetData = 104,
    kEventControlValueFieldChanged = 151,
    kEventControlAddedSubControl = 152,
    kEventControlBoundsChanged = 154,
    kEventControlDragLeave = 40,
    kEventControlDispose = 1001,

    kEventCommandProcess = 1,
    kEventCommandUpdateStatus = 2,
};

// Parameter names and types.
enum : UInt32 {
    kEventParamDirectObject = QMFourChar("----"),
    kEventParamPostTarget = QMFourChar("ptrg"),
    kEventParamWindowRef = QMFourChar("wind"),
    kEventParamControlRef = QMFourChar("ctrl"),
    kEventParamMouseLocation = QMFourChar("mloc"),
    kEventParamWindowMouseLocation = QMFourChar("wmou"),
    kEventParamKeyModifiers = QMFourChar("kmod"),
    kEventParamMouseButton = QMFourChar("mbtn"),
    kEventParamClickCount = QMFourChar("ccnt"),
    kEventParamMouseWheelDelta = QMFourChar("mwdd"),
    kEventParamKeyCode = QMFourChar("kcod"),
    kEventParamKeyMacCharCodes = QMFourChar("kchr"),
    kEventParamKeyUnicodes = QMFourChar("kuni"),
    kEventParamTextInputSendText = QMFourChar("tstx"),
    kEventParamTextInputSendKeyboardEvent = QMFourChar("tske"),
    kEventParamAttributes = QMFourChar("attr"),
    kEventParamOriginalBounds = QMFourChar("orct"),
    kEventParamPreviousBounds = QMFourChar("prct"),
    kEventParamCurrentBounds = QMFourChar("crct"),
    kEventParamDimensions = QMFourChar("dims"),
    kEventParamControlPart = QMFourChar("cprt"),
    kEventParamControlDataTag = QMFourChar("cdtg"),
    kEventParamControlDataBuffer = QMFourChar("cdbf"),
    kEventParamControlDataBufferSize = QMFourChar("cdbs"),
    kEventParamMenuRef = QMFourChar("menu"),

    typeWindowRef = QMFourChar("wind"),
    typeControlRef = QMFourChar("ctrl"),
    typeMenuRef = QMFourChar("menu"),
    typeEventRef = QMFourChar("evrf"),
    typeEventTargetRef = QMFourChar("etrg"),
    typeHICommand = QMFourChar("hcmd"),
    typeQDPoint = QMFourChar("QDpt"),
    typeQDRectangle = QMFourChar("qdrt"),
    typeHIPoint = QMFourChar("hipt"),
    typeHISize = QMFourChar("hisz"),
    typeHIRect = QMFourChar("hirc"),
    typeUInt32 = QMFourChar("magn"),
    typeSInt16 = QMFourChar("shor"),
    typeSInt32 = QMFourChar("long"),
    typeBoolean = QMFourChar("bool"),
    typeUnicodeText = QMFourChar("utxt"),
    typeVoidPtr = QMFourChar("void"),
    typePtr = QMFourChar("ptr "),
    typeControlPartCode = QMFourChar("cprt"),
    typeEnumeration = QMFourChar("enum"),
    typeMouseButton = QMFourChar("mbtn"),
    typeMouseWheelAxis = QMFourChar("mwax"),
};

enum : UInt32 { kEventAttributeNone = 0, kEventAttributeUserEvent = 1 };

// Bounds-change attributes of the window bounds events.
enum : UInt32 {
    kWindowBoundsChangeUserDrag = 1u << 0,
    kWindowBoundsChangeUserResize = 1u << 1,
    kWindowBoundsChangeSizeChanged = 1u << 2,
    kWindowBoundsChangeOriginChanged = 1u << 3,
    kWindowBoundsChangeZoom = 1u << 4,
};

// Command ids.
enum : UInt32 {
    kHICommandOK = QMFourChar("ok  "),
    kHICommandCancel = QMFourChar("not!"),
    kHICommandClose = QMFourChar("clos"),
    kHICommandQuit = QMFourChar("quit"),
    kHICommandFromMenu = 1,
    kHICommandFromControl = 2,
    kHICommandFromWindow = 4,
};

// Modifier bits of kEventParamKeyModifiers.
enum : UInt32 {
    btnState = 0x0080,
    cmdKey = 0x0100,
    shiftKey = 0x0200,
    alphaLock = 0x0400,
    optionKey = 0x0800,
    controlKey = 0x1000,
};

// The classic event record, as the classic hooks of windows receive it.
typedef UInt16 EventKind;
typedef UInt16 EventModifiers;
struct EventRecord {
    EventKind what;
    UInt32 message;
    UInt32 when;
    Point where;
    EventModifiers modifiers;
};
enum : EventKind { nullEvent = 0, mouseDown = 1, mouseUp = 2, keyDown = 3, keyUp = 4, autoKey = 5, updateEvt = 6,
                   activateEvt = 8 };

enum EventPriority : SInt16 { kEventPriorityLow = 0, kEventPriorityStandard = 1, kEventPriorityHigh = 2 };

constexpr EventTime kEventDurationSecond = 1.0;
constexpr EventTime kEventDurationMillisecond = 0.001;
constexpr EventTime kEventDurationNoWait = 0.0;
constexpr EventTime kEventDurationForever = -1.0;

// --- Events ---
OSStatus CreateEvent(CFAllocatorRef allocator, UInt32 inClassID, UInt32 inKind, EventTime inWhen,
                     EventAttributes inAttributes, EventRef* outEvent);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
EventRef CopyEvent(EventRef inEvent);
UInt32 GetEventClass(EventRef inEvent);
UInt32 GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
// Stores a copy of the bytes under the name; a later set replaces it.
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType, UInt32 inSize,
                           const void* inDataPtr);
// inDesiredType typeWildCard takes any type. eventParameterNotFoundErr when absent; the
// type's error when the stored type differs; at most inBufferSize bytes are copied.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, UInt32 inBufferSize, UInt32* outActualSize, void* outData);

// --- Targets and handlers ---
EventTargetRef GetApplicationEventTarget();
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
EventTargetRef GetControlEventTarget(ControlRef inControl);
EventTargetRef GetMenuEventTarget(MenuRef inMenu);
EventTargetRef GetUserFocusEventTarget();
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler, UInt32 inNumTypes,
                             const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus InstallWindowEventHandler(WindowRef inWindow, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                   const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus InstallControlEventHandler(ControlRef inControl, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                    const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
OSStatus InstallApplicationEventHandler(EventHandlerUPP inHandler, UInt32 inNumTypes, const EventTypeSpec* inList,
                                        void* inUserData, EventHandlerRef* outRef);
OSStatus InstallMenuEventHandler(MenuRef inMenu, EventHandlerUPP inHandler, UInt32 inNumTypes,
                                 const EventTypeSpec* inList, void* inUserData, EventHandlerRef* outRef);
// paramErr for a handler that is unknown or already gone (with its window or control).
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus AddEventTypesToHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList);
OSStatus RemoveEventTypesFromHandler(EventHandlerRef inHandlerRef, UInt32 inNumTypes, const EventTypeSpec* inList);
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);
OSStatus SendEventToWindow(EventRef inEvent, WindowRef inWindow);
OSStatus SendEventToApplication(EventRef inEvent);
// Sends a command-process event with the command to the user focus (or the application).
OSStatus ProcessHICommand(const HICommand* inCommand);

// --- Queue ---
EventQueueRef GetMainEventQueue();
EventQueueRef GetCurrentEventQueue();
OSStatus PostEventToQueue(EventQueueRef inQueue, EventRef inEvent, EventPriority inPriority);
Boolean IsEventInQueue(EventQueueRef inQueue, EventRef inEvent);
OSStatus RemoveEventFromQueue(EventQueueRef inQueue, EventRef inEvent);
UInt32 GetCurrentEventKeyModifiers();
// The modifier keys held down now (qm_testing::HoldModifierKeys), with those of the input
// being delivered.
UInt32 GetCurrentKeyModifiers();
EventTime GetCurrentEventTime();

// --- Timers and the loop ---
EventLoopRef GetMainEventLoop();
EventLoopRef GetCurrentEventLoop();
OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc, void* inTimerData,
                               EventLoopTimerRef* outTimer);
// A timer removed while its procedure runs never fires again; paramErr for an unknown timer.
OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer);
OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire);
// Runs the loop: queued events, due timers, redraw. eventLoopTimedOutErr after inTimeout,
// eventLoopQuitErr after QuitEventLoop; kEventDurationForever with nothing left to do on
// the virtual clock gives qmEventLoopStarvedErr.
OSStatus RunCurrentEventLoop(EventTimeout inTimeout);
OSStatus QuitEventLoop(EventLoopRef inEventLoop);
// The classic wait for the next event. The stand-in queues no classic events: each call runs
// one round of the loop (queued Carbon events and due timers; when there are none, the
// scripted user's next action, else a wait for the next timer up to the sleep in ticks) and
// answers false with a null event.
typedef UInt16 EventMask;
enum : EventMask { everyEvent = 0xFFFF };
Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, RgnHandle mouseRgn);
// Runs the loop until QuitAppModalLoopForWindow for this window (or its disposal); loops
// nest. The scripted user acts whenever nothing else is left; with nothing left at all, or
// after the pass limit, the loop ends with qmEventLoopStarvedErr.
OSStatus RunAppModalLoopForWindow(WindowRef inWindow);
OSStatus QuitAppModalLoopForWindow(WindowRef inWindow);
