// QMReadStream.h — inside the stand-in: the shape of a read stream, which each stream kind
// fills in (the HTTP stream of CFNetwork), and the client, run-loop and property handling
// that every kind shares (CFStream.cpp).
#pragma once
#include <map>
#include <string>

#include "CoreFoundation/CFStream.h"

struct QMReadStream : QMCFObject {
    QMReadStream() : QMCFObject(kQMCFTypeReadStream) {}
    ~QMReadStream() override;

    // The kind's work.
    virtual bool KindOpen() = 0;
    // Bytes that arrived, up to length: the number copied, 0 when none are there now.
    virtual CFIndex KindTake(UInt8* buffer, CFIndex length) = 0;
    virtual bool KindHasBytes() = 0;
    virtual CFIndex KindHeld() = 0;  // bytes waiting for the client
    // Moves the transfer on without waiting (a pass of the run loop) or, with waitMs, for up
    // to that long; true when the state of the stream may have changed.
    virtual bool KindPump(int waitMs) = 0;
    virtual bool KindFinished() = 0;  // no more bytes will arrive
    virtual bool KindFailed() = 0;    // the transfer ended with an error
    virtual void KindClose() = 0;

    // Tells the client what happened since the last pass; called from the run-loop source.
    bool Deliver();
    void Notify(CFStreamEventType event);
    void Unschedule();

    CFStreamStatus status = kCFStreamStatusNotOpen;
    CFOptionFlags clientEvents = 0;
    CFReadStreamClientCallBack callback = nullptr;
    CFStreamClientContext context{};
    CFRunLoopSourceRef source = nullptr;  // while scheduled
    bool openReported = false;
    bool endReported = false;
    std::map<std::string, CFTypeRef> properties;  // retained values
};
