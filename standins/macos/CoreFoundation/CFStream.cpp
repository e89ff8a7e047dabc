// CFStream.cpp — what every read stream shares: its client, its run-loop source that moves
// the transfer on and tells the client, its properties, reading and closing.
#include "CoreFoundation/CFStream.h"

#include "CoreFoundation/QMReadStream.h"
#include "CoreFoundation/QMRunLoopSource.h"

namespace {

// Moves a scheduled stream on in every pass of its loop. While the transfer runs the loop
// waits no longer than kPumpMs, since the transfer's own descriptors are not watched.
constexpr int kPumpMs = 10;
constexpr int kBlocksPerPass = 32;

struct StreamSource : QMRunLoopSource {
    explicit StreamSource(QMReadStream* owner) : stream(owner) {}

    int WaitLimitMs() override
    {
        if (stream == nullptr || stream->status == kCFStreamStatusClosed)
            return -1;
        return stream->KindHasBytes() ? 0 : kPumpMs;
    }

    bool Perform(const pollfd*, size_t) override
    {
        if (stream == nullptr)
            return false;
        QMReadStream* s = stream;
        CFRetain(s);  // the client may let the stream go from its callback
        s->KindPump(0);
        bool handled = s->Deliver();
        CFRelease(s);
        return handled;
    }

    QMReadStream* stream;  // not retained: the stream owns this source
};

}  // namespace

QMReadStream::~QMReadStream()
{
    Unschedule();
    for (auto& p : properties)
        CFRelease(p.second);
    if (context.release != nullptr)
        context.release(context.info);
}

void QMReadStream::Notify(CFStreamEventType event)
{
    if (callback != nullptr && (clientEvents & event) != 0)
        callback(this, event, context.info);
}

bool QMReadStream::Deliver()
{
    CFRunLoopSourceRef mine = source;
    auto stillScheduled = [&] { return source == mine && mine != nullptr; };
    if (status != kCFStreamStatusOpen && status != kCFStreamStatusReading)
        return false;
    bool handled = false;
    if (!openReported) {
        openReported = true;
        handled = true;
        Notify(kCFStreamEventOpenCompleted);
        if (!stillScheduled())
            return true;
    }
    if (KindHasBytes()) {
        // Several blocks a pass while the client keeps reading, so a long body does not take
        // a pass per block.
        for (int i = 0; i < kBlocksPerPass && KindHasBytes() && stillScheduled(); ++i) {
            CFIndex before = KindHeld();
            Notify(kCFStreamEventHasBytesAvailable);
            if (!stillScheduled() || KindHeld() == before)
                break;
        }
        return true;
    }
    if (KindFinished() && !endReported) {
        endReported = true;
        bool failed = KindFailed();
        status = failed ? kCFStreamStatusError : kCFStreamStatusAtEnd;
        Notify(failed ? kCFStreamEventErrorOccurred : kCFStreamEventEndEncountered);
        return true;
    }
    return handled;
}

void QMReadStream::Unschedule()
{
    if (source == nullptr)
        return;
    CFRunLoopSourceRef s = source;
    source = nullptr;
    static_cast<StreamSource*>(s)->stream = nullptr;
    CFRunLoopSourceInvalidate(s);
    CFRelease(s);
}

Boolean CFReadStreamSetClient(CFReadStreamRef stream, CFOptionFlags events, CFReadStreamClientCallBack callback,
                              CFStreamClientContext* context)
{
    if (stream == nullptr)
        return false;
    if (stream->context.release != nullptr)
        stream->context.release(stream->context.info);
    stream->context = CFStreamClientContext{};
    stream->callback = callback;
    stream->clientEvents = callback != nullptr ? events : 0;
    if (callback != nullptr && context != nullptr) {
        stream->context = *context;
        if (stream->context.retain != nullptr)
            stream->context.info = stream->context.retain(stream->context.info);
    }
    return true;
}

void CFReadStreamScheduleWithRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef mode)
{
    if (stream == nullptr || runLoop == nullptr)
        return;
    if (stream->source == nullptr)
        stream->source = new StreamSource(stream);
    CFRunLoopAddSource(runLoop, stream->source, mode);
}

void CFReadStreamUnscheduleFromRunLoop(CFReadStreamRef stream, CFRunLoopRef runLoop, CFStringRef mode)
{
    if (stream == nullptr || stream->source == nullptr)
        return;
    CFRunLoopRemoveSource(runLoop, stream->source, mode);
    if (!CFRunLoopContainsSource(runLoop, stream->source, mode) && stream->source->mLoop == nullptr)
        stream->Unschedule();
}

Boolean CFReadStreamSetProperty(CFReadStreamRef stream, CFStringRef propertyName, CFTypeRef propertyValue)
{
    char name[256] = {};
    if (stream == nullptr || !CFStringGetCString(propertyName, name, sizeof name, kCFStringEncodingUTF8))
        return false;
    auto it = stream->properties.find(name);
    if (it != stream->properties.end()) {
        CFRelease(it->second);
        stream->properties.erase(it);
    }
    if (propertyValue != nullptr)
        stream->properties[name] = CFRetain(propertyValue);
    return true;
}

CFTypeRef CFReadStreamCopyProperty(CFReadStreamRef stream, CFStringRef propertyName)
{
    char name[256] = {};
    if (stream == nullptr || !CFStringGetCString(propertyName, name, sizeof name, kCFStringEncodingUTF8))
        return nullptr;
    auto it = stream->properties.find(name);
    return it != stream->properties.end() ? CFRetain(it->second) : nullptr;
}

Boolean CFReadStreamOpen(CFReadStreamRef stream)
{
    if (stream == nullptr || stream->status != kCFStreamStatusNotOpen)
        return false;
    if (!stream->KindOpen()) {
        stream->status = kCFStreamStatusError;
        return false;
    }
    stream->status = kCFStreamStatusOpen;
    return true;
}

CFIndex CFReadStreamRead(CFReadStreamRef stream, UInt8* buffer, CFIndex bufferLength)
{
    if (stream == nullptr || buffer == nullptr || bufferLength <= 0)
        return -1;
    if (stream->status != kCFStreamStatusOpen && stream->status != kCFStreamStatusReading &&
        stream->status != kCFStreamStatusAtEnd)
        return -1;
    for (;;) {
        CFIndex n = stream->KindTake(buffer, bufferLength);
        if (n > 0)
            return n;
        if (stream->KindFinished())
            return stream->KindFailed() ? -1 : 0;
        stream->KindPump(100);
    }
}

Boolean CFReadStreamHasBytesAvailable(CFReadStreamRef stream)
{
    return stream != nullptr && stream->KindHasBytes();
}

CFStreamStatus CFReadStreamGetStatus(CFReadStreamRef stream)
{
    return stream != nullptr ? stream->status : kCFStreamStatusError;
}

void CFReadStreamClose(CFReadStreamRef stream)
{
    if (stream == nullptr || stream->status == kCFStreamStatusClosed)
        return;
    stream->Unschedule();
    stream->KindClose();
    stream->status = kCFStreamStatusClosed;
}
