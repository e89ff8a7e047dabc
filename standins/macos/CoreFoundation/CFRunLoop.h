// CFRunLoop.h — the run loop of the current thread: input sources (descriptors watched with
// poll, and sources that work on every pass) and timers on the stand-in's clock, run in a
// mode for a while. Timers compare their fire dates with CFAbsoluteTimeGetCurrent, so a
// test that freezes and advances the tick clock decides when they fire.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"

typedef struct QMRunLoop* CFRunLoopRef;
typedef struct QMRunLoopSource* CFRunLoopSourceRef;
typedef struct QMRunLoopTimer* CFRunLoopTimerRef;

// Type ids of the run-loop kinds.
enum : CFTypeID { kQMCFTypeRunLoopSource = 60, kQMCFTypeRunLoopTimer = 61 };

// Modes: an item added in the common modes runs in the default mode and in every mode
// run with the common set; an item added in a named mode runs only in that mode.
extern const CFStringRef kCFRunLoopDefaultMode;
extern const CFStringRef kCFRunLoopCommonModes;

// Results of CFRunLoopRunInMode.
enum : SInt32 {
    kCFRunLoopRunFinished = 1,       // nothing to run in that mode
    kCFRunLoopRunStopped = 2,        // CFRunLoopStop
    kCFRunLoopRunTimedOut = 3,       // the time ran out
    kCFRunLoopRunHandledSource = 4,  // a source worked and the caller asked to return then
};

CFRunLoopRef CFRunLoopGetCurrent();
CFRunLoopRef CFRunLoopGetMain();

// Runs the loop of the current thread in the mode: due timers fire, ready sources work,
// for up to `seconds` of real time (0: one pass that does not wait). Calls may nest (a
// source or timer may run the loop again); an item never runs inside its own call.
SInt32 CFRunLoopRunInMode(CFStringRef mode, CFTimeInterval seconds, Boolean returnAfterSourceHandled);
// Ends the innermost CFRunLoopRunInMode of that loop after the current pass.
void CFRunLoopStop(CFRunLoopRef rl);

// Sources are added retained and released when removed or invalidated.
void CFRunLoopAddSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
void CFRunLoopRemoveSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
Boolean CFRunLoopContainsSource(CFRunLoopRef rl, CFRunLoopSourceRef source, CFStringRef mode);
// Takes the source out of every loop for good.
void CFRunLoopSourceInvalidate(CFRunLoopSourceRef source);
Boolean CFRunLoopSourceIsValid(CFRunLoopSourceRef source);

// --- Timers.
typedef void (*CFRunLoopTimerCallBack)(CFRunLoopTimerRef timer, void* info);
struct CFRunLoopTimerContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

// A timer first due at fireDate; interval 0 makes it fire once and then become invalid,
// a positive interval repeats it. The context is copied (info retained when it says how).
CFRunLoopTimerRef CFRunLoopTimerCreate(CFAllocatorRef allocator, CFAbsoluteTime fireDate, CFTimeInterval interval,
                                       CFOptionFlags flags, CFIndex order, CFRunLoopTimerCallBack callout,
                                       CFRunLoopTimerContext* context);
void CFRunLoopAddTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
void CFRunLoopRemoveTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
Boolean CFRunLoopContainsTimer(CFRunLoopRef rl, CFRunLoopTimerRef timer, CFStringRef mode);
// A date far ahead (for example the current time plus 1.0e10) keeps the timer from firing.
void CFRunLoopTimerSetNextFireDate(CFRunLoopTimerRef timer, CFAbsoluteTime fireDate);
CFAbsoluteTime CFRunLoopTimerGetNextFireDate(CFRunLoopTimerRef timer);
// Stops the timer for good and takes it out of every loop.
void CFRunLoopTimerInvalidate(CFRunLoopTimerRef timer);
Boolean CFRunLoopTimerIsValid(CFRunLoopTimerRef timer);
