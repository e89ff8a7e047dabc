// CFStream.h — read streams: a source of bytes opened once, read in blocks, that tells a
// client about its events while it is scheduled on a run loop. The stream kinds come from
// other frameworks (the HTTP stream of CFNetwork).
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFString.h"

typedef struct QMReadStream* CFReadStreamRef;

enum : CFTypeID { kQMCFTypeReadStream = 63 };

typedef CFOptionFlags CFStreamEventType;
enum : CFOptionFlags {
    kCFStreamEventNone = 0,
    kCFStreamEventOpenCompleted = 1,
    kCFStreamEventHasBytesAvailable = 2,
    kCFStreamEventCanAcceptBytes = 4,
    kCFStreamEventErrorOccurred = 8,
    kCFStreamEventEndEncountered = 16,
};

typedef CFIndex CFStreamStatus;
enum : CFIndex {
    kCFStreamStatusNotOpen = 0,
    kCFStreamStatusOpening = 1,
    kCFStreamStatusOpen = 2,
    kCFStreamStatusReading = 3,
    kCFStreamStatusWriting = 4,
    kCFStreamStatusAtEnd = 5,
    kCFStreamStatusClosed = 6,
    kCFStreamStatusError = 7,
};

struct CFStreamClientContext {
    CFIndex version;
    void* info;
    void* (*retain)(void* info);
    void (*release)(void* info);
    CFStringRef (*copyDescription)(void* info);
};

typedef void (*CFReadStreamClientCallBack)(CFReadStreamRef stream, CFStreamEventType type, void* info);

// A null callback removes the client; true when the stream took the client.
Boolean CFReadStreamSetClient(CFReadStreamRef stream, CFOptionFlags events, CFReadStreamClientCallBack callback,
                              CFStreamClientContext* context);
void CFReadStreamScheduleWithRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef mode);
void CFReadStreamUnscheduleFromRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef mode);
// Properties are kept by name; a stream kind reads those it knows when it opens.
Boolean CFReadStreamSetProperty(CFReadStreamRef stream, CFStringRef propertyName, CFTypeRef propertyValue);
CFTypeRef CFReadStreamCopyProperty(CFReadStreamRef stream, CFStringRef propertyName);
// Starts the stream; false when it cannot start (the status is then kCFStreamStatusError).
Boolean CFReadStreamOpen(CFReadStreamRef stream);
// Up to bufferLength bytes: the number read, 0 at the end, -1 on error. Waits for bytes when
// none are there yet.
CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength);
Boolean CFReadStreamHasBytesAvailable(CFReadStreamRef stream);
CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream);
void CFReadStreamClose(CFReadStreamRef stream);
