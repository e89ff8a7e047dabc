// CFMessagePort.h — named message ports between processes of one user on one machine: a
// local port receives requests through its run-loop source and may answer each with bytes;
// a remote port sends a request and may wait for the answer while the sender's own run loop
// keeps running (so a process can send to its own port).
//
// On Linux a port is a Unix-domain stream socket in a folder of the user's temporary folder
// that only the user may enter (mode 0700, owned by the user, no link); the local side also
// refuses every connection whose peer runs as another user. Requests and replies larger than
// kQMMessagePortMaxBytes are refused.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFRunLoop.h"
#include "CoreFoundation/CFString.h"

typedef struct QMMessagePort* CFMessagePortRef;

enum : CFTypeID { kQMCFTypeMessagePort = 62 };

// Results of CFMessagePortSendRequest.
enum : SInt32 {
    kCFMessagePortSuccess = 0,
    kCFMessagePortSendTimeout = -1,
    kCFMessagePortReceiveTimeout = -2,
    kCFMessagePortIsInvalid = -3,
    kCFMessagePortTransportError = -4,
    kCFMessagePortBecameInvalidError = -5,
};

// The largest request data and the largest reply, in bytes (16 MiB).
constexpr CFIndex kQMMessagePortMaxBytes = 16 * 1024 * 1024;

// Answers a request: the reply bytes (released by the port after sending), or null for none.
typedef CFDataRef (*CFMessagePortCallBack)(CFMessagePortRef local, SInt32 msgid, CFDataRef data, void* info);

struct CFMessagePortContext {
    CFIndex version;
    void* info;
    const void* (*retain)(const void* info);
    void (*release)(const void* info);
    CFStringRef (*copyDescription)(const void* info);
};

// A local port of that name, or null when the name is taken by a live port, is empty or
// longer than 255 bytes, or the port folder is not safe to use. shouldFreeInfo, when given,
// is set to true on failure (the caller keeps its info).
CFMessagePortRef CFMessagePortCreateLocal(CFAllocatorRef allocator, CFStringRef name, CFMessagePortCallBack callout,
                                          CFMessagePortContext* context, Boolean* shouldFreeInfo);
// The remote port of that name, or null when no port of that name is registered.
CFMessagePortRef CFMessagePortCreateRemote(CFAllocatorRef allocator, CFStringRef name);
// The source that receives the local port's requests in the loop it is added to; it keeps
// the port alive. Null for a remote or invalid port.
CFRunLoopSourceRef CFMessagePortCreateRunLoopSource(CFAllocatorRef allocator, CFMessagePortRef local, CFIndex order);

// Sends a request. With a reply mode the call waits up to rcvTimeout seconds for the answer,
// running the current run loop in that mode meanwhile; *returnData becomes the reply (to be
// released) or null when the other side answered nothing. Without a reply mode the call
// returns once the request is written. Times are real seconds.
SInt32 CFMessagePortSendRequest(CFMessagePortRef remote, SInt32 msgid, CFDataRef data, CFTimeInterval sendTimeout,
                                CFTimeInterval rcvTimeout, CFStringRef replyMode, CFDataRef* returnData);

// A local port stops receiving and gives its name free; a remote port stops sending.
void CFMessagePortInvalidate(CFMessagePortRef port);
Boolean CFMessagePortIsValid(CFMessagePortRef port);
Boolean CFMessagePortIsRemote(CFMessagePortRef port);
CFStringRef CFMessagePortGetName(CFMessagePortRef port);
