// IMAC_HttpDownload.cpp — the HTTP download service over the platform's HTTP read stream:
// starting the transfer, the stream events, the idle timer and the end of a transfer.
#include "platform/IMAC_HttpDownload.h"
#include "platform/OS_UserInterface.h"

#include <CFNetwork/CFNetwork.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFNumber.h>
#include <CoreFoundation/CFURL.h>
#include <SystemConfiguration/SystemConfiguration.h>

#include <cstring>
#include <string>

#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "zim3/Zim/Interfaces/IMAC_HttpDownload";
// The open-completed event has no case of its own in the callback: it falls to the default branch,
// where it only counts as activity for the idle timer.
constexpr CFOptionFlags kStreamEvents = kCFStreamEventOpenCompleted | kCFStreamEventHasBytesAvailable |
                                        kCFStreamEventErrorOccurred | kCFStreamEventEndEncountered;

// Declares a local named traceScope, so it can stand once per scope; as a macro it records the
// line where it is used.
#define NETWORK_TRACE(method) \
    CLoggingCallMethode traceScope(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, method)

void TraceValue(const char* name, long value)
{
    CLogging::WriteValue(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, name, value);
}

bool ContainsHttp(const std::string& text)
{
    // Adding to i instead of subtracting from size() keeps the unsigned arithmetic from wrapping:
    // for "abc" the test is 0 + 4 <= 3, and the loop never runs.
    for (size_t i = 0; i + 4 <= text.size(); ++i) {
        if (strncasecmp(text.c_str() + i, "http", 4) == 0)
            return true;
    }
    return false;
}

// Lets the events that are waiting run, without waiting for new ones.
void DispatchPendingEvents()
{
    OS_DispatcheEvents();
}

// A read stream for a GET of the URL text (Mac Roman), with the system's proxy and redirects
// followed; null when the text makes no URL.
CFReadStreamRef NewGetStream(const std::string& text)
{
    // Each step runs only if the one before gave an object, so one failure leaves the later
    // results null down to stream.
    CFStringRef urlText = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingMacRoman);
    CFURLRef url = urlText != nullptr ? CFURLCreateWithString(nullptr, urlText, nullptr) : nullptr;
    CFHTTPMessageRef request =
        url != nullptr ? CFHTTPMessageCreateRequest(nullptr, CFSTR("GET"), url, kCFHTTPVersion1_1) : nullptr;
    CFReadStreamRef stream = request != nullptr ? CFReadStreamCreateForHTTPRequest(nullptr, request) : nullptr;
    // These three were created here and are released on success and failure alike; the null test
    // is needed because CFRelease does not accept null.
    for (CFTypeRef made : {CFTypeRef(request), CFTypeRef(url), CFTypeRef(urlText)}) {
        if (made != nullptr)
            CFRelease(made);
    }
    if (stream == nullptr)
        return nullptr;
    // The proxy settings and the redirect flag have to be set before the stream is opened. The
    // copied dictionary is owned here, so it is released once the property is set.
    if (CFDictionaryRef proxies = SCDynamicStoreCopyProxies(nullptr)) {
        CFReadStreamSetProperty(stream, kCFStreamPropertyHTTPProxy, proxies);
        CFRelease(proxies);
    }
    CFReadStreamSetProperty(stream, kCFStreamPropertyHTTPShouldAutoredirect, kCFBooleanTrue);
    return stream;
}

}  // namespace

IMAC_HttpDownload::IMAC_HttpDownload()
{
    NETWORK_TRACE("IMAC_HttpDownload::IMAC_HttpDownload");
}

IMAC_HttpDownload::~IMAC_HttpDownload()
{
    NETWORK_TRACE("IMAC_HttpDownload::~IMAC_HttpDownload");
    // Mended: a transfer still running is ended here, so no callback finds a deleted object.
    if (mStream != nullptr || mTimer != nullptr)
        TerminateDownload(mState);
}

void IMAC_HttpDownload::Release()
{
    delete this;
}

short IMAC_HttpDownload::Download(char* url)
{
    NETWORK_TRACE("IMAC_HttpDownload::Download");
    // Passing mState leaves the state as it was while the old stream and timer go; the outcome of
    // the new start then replaces it.
    if (mStream != nullptr || mTimer != nullptr)
        TerminateDownload(mState);  // one transfer at a time
    std::string text = url != nullptr ? url : "";
    if (!ContainsHttp(text))
        text = "http://" + text;
    CLogging::WriteValue(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, "&urlCpy", text.c_str());

    // Stored in the member before opening, because the callback accepts events only from mStream
    // and TerminateDownload cleans up only what the members hold.
    mStream = NewGetStream(text);
    // Without retain and release functions the stream holds a bare pointer to this object and does
    // not keep it alive, which is why the client is detached before the object goes.
    CFStreamClientContext context = {0, this, nullptr, nullptr, nullptr};
    bool started = mStream != nullptr &&
                   CFReadStreamSetClient(mStream, kStreamEvents, &IMAC_HttpDownload::ReadStreamClientCallBack, &context);
    if (started) {
        // Scheduled before opening, so that the events of the opening have a run loop to arrive
        // on. The common modes include the default mode that DownloadSyncron runs.
        CFReadStreamScheduleWithRunLoop(mStream, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
        started = CFReadStreamOpen(mStream);
    }
    // Covers a missing stream as well as one that was made but not opened; TerminateDownload skips
    // whichever members are null.
    if (!started) {
        TerminateDownload(kZIMErr_NetworkTimeout);
        TraceValue("iErr", 0);
        return kZIMErr_NetworkTimeout;
    }
    CFRunLoopTimerContext timerContext = {0, this, nullptr, nullptr, nullptr};
    // An interval of 0 makes the timer fire once. RearmTimer keeps pushing that single date ahead,
    // so it is reached only after 30 seconds without activity.
    mTimer = CFRunLoopTimerCreate(nullptr, CFAbsoluteTimeGetCurrent() + kIdleTimeoutSeconds, 0, 0, 0,
                                  &IMAC_HttpDownload::NetworkTimeoutTimerProc, &timerContext);
    if (mTimer != nullptr)
        CFRunLoopAddTimer(CFRunLoopGetCurrent(), mTimer, kCFRunLoopCommonModes);
    mState = kZIMErr_DownloadRunning;
    TraceValue("mErr", mState);
    return 0;
}

CString* IMAC_HttpDownload::GetBuffer()
{
    return &mReply;
}

short IMAC_HttpDownload::GetError()
{
    // Dispatching comes before reading the state, as callbacks run here may end the transfer. A
    // caller that polls this method thereby also drives the transfer.
    DispatchPendingEvents();
    return mState;
}

short IMAC_HttpDownload::DownloadSyncron(char* url)
{
    if (Download(url) != 0)
        return mState;
    // The state changes only through callbacks on this run loop, so the loop must be run and not
    // just slept through. Each pass returns after one handled source or 0.1 seconds; the idle
    // timer ends a stalled transfer and with it this loop.
    while (mState == kZIMErr_DownloadNotFinished || mState == kZIMErr_DownloadRunning)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.1, true);
    return mState;
}

short IMAC_HttpDownload::PostRequest(char*, char*, long, char*)
{
    NETWORK_TRACE("IMAC_HttpDownload::PostRequest");
    return 0;
}

void IMAC_HttpDownload::ReadStreamClientCallBack(CFReadStreamRef stream, CFStreamEventType type, void* info)
{
    NETWORK_TRACE("IMAC_HttpDownload::ReadStreamClientCallBack");
    auto* self = static_cast<IMAC_HttpDownload*>(info);
    // After TerminateDownload mStream is null or belongs to a newer transfer, so an event of an
    // older stream is dropped here.
    if (self == nullptr || stream != self->mStream)
        return;
    TraceValue("type", static_cast<long>(type));
    switch (type) {
    case kCFStreamEventHasBytesAvailable:
        self->ReadBlock();
        break;
    case kCFStreamEventEndEncountered:
        self->TerminateDownload(0);
        break;
    case kCFStreamEventErrorOccurred:
        self->TerminateDownload(kZIMErr_NetworkTimeout);
        break;
    default:
        self->RearmTimer();
        break;
    }
}

void IMAC_HttpDownload::NetworkTimeoutTimerProc(CFRunLoopTimerRef, void* info)
{
    NETWORK_TRACE("IMAC_HttpDownload::NetworkTimeoutTimerProc");
    if (auto* self = static_cast<IMAC_HttpDownload*>(info))
        self->TerminateDownload(kZIMErr_NetworkTimeout);
}

void IMAC_HttpDownload::ReadBlock()
{
    UInt8 block[kBlockBytes];
    // Called when bytes are available, so the read does not block. One block is taken per event,
    // and the stream signals again while more remains: 20000 bytes need at least three reads, for
    // instance 8192, 8192 and 3616.
    CFIndex bytesRead = CFReadStreamRead(mStream, block, kBlockBytes);
    TraceValue("bytesRead", static_cast<long>(bytesRead));
    // Zero means the end of the body, the same outcome as the end event. Whichever is seen first
    // ends the transfer and detaches the client.
    if (bytesRead == 0) {
        TerminateDownload(0);
        return;
    }
    if (bytesRead < 0) {
        TerminateDownload(kZIMErr_NetworkTimeout);
        return;
    }
    if (AppendBlock(mReply, block, static_cast<long>(bytesRead)) != 0) {
        TerminateDownload(kZIMErr_NetworkTimeout);
        return;
    }
    RearmTimer();
}

short IMAC_HttpDownload::AppendBlock(CString& reply, const unsigned char* block, long length)
{
    // The reply is text: a block counts up to its first zero byte.
    long text = static_cast<long>(strnlen(reinterpret_cast<const char*>(block), static_cast<size_t>(length)));
    // The limit itself is still allowed: with 1048000 bytes held, a block of 576 brings the reply
    // to exactly 1048576 and is taken, while one of 577 is refused whole.
    if (reply.Len() + text > kMaxReplyBytes)
        return kZIMErr_NetworkTimeout;  // refused rather than growing without bound
    // A block that begins with a zero byte gives text == 0; nothing is added and the transfer goes
    // on.
    if (text > 0 && reply.AddChars(const_cast<char*>(reinterpret_cast<const char*>(block)), text) != 0)
        return kZIMErr_NetworkTimeout;
    return 0;
}

void IMAC_HttpDownload::RearmTimer()
{
    if (mTimer != nullptr)
        CFRunLoopTimerSetNextFireDate(mTimer, CFAbsoluteTimeGetCurrent() + kIdleTimeoutSeconds);
}

// Serves the normal end, failures, half-made starts and the destructor. Each member is set to null
// once released, so a repeated call only sets the state.
void IMAC_HttpDownload::TerminateDownload(short result)
{
    if (mTimer != nullptr) {
        // Invalidating takes the timer off the run loop, which holds its own reference; releasing
        // alone would leave it able to fire with a pointer to this object.
        CFRunLoopTimerInvalidate(mTimer);
        CFRelease(mTimer);
        mTimer = nullptr;
    }
    if (mStream != nullptr) {
        // The client is detached first so that closing reports nothing back to this object.
        // Unscheduling names the current run loop, so this must run on the thread that started the
        // transfer.
        CFReadStreamSetClient(mStream, kCFStreamEventNone, nullptr, nullptr);
        CFReadStreamUnscheduleFromRunLoop(mStream, CFRunLoopGetCurrent(), kCFRunLoopCommonModes);
        CFReadStreamClose(mStream);
        CFRelease(mStream);
        mStream = nullptr;
    }
    mState = result;
}
