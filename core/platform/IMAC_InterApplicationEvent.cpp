// IMAC_InterApplicationEvent.cpp — the inter-application event service over message ports:
// registering the local port, building and reading requests, sending and answering them.
#include "platform/IMAC_InterApplicationEvent.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "platform/UOS_InterApplicationEvent.h"

namespace {

// The core's endpoints alive in the process, so an owner that ends can end its endpoint.
std::vector<IMAC_InterApplicationEvent*>& LiveEndpoints()
{
    // Built on first use, so it exists before the first constructor adds to it. No lock guards the
    // list: endpoints have to be made and ended on one thread.
    static std::vector<IMAC_InterApplicationEvent*> endpoints;
    return endpoints;
}

// The caller owns the returned string and must release it; it can be null.
CFStringRef PortName(const char* name)
{
    return CFStringCreateWithCString(nullptr, name, kCFStringEncodingMacRoman);
}

}  // namespace

IMAC_InterApplicationEvent::IMAC_InterApplicationEvent()
{
    LiveEndpoints().push_back(this);
}

IMAC_InterApplicationEvent::~IMAC_InterApplicationEvent()
{
    // The port goes first, since its context holds a bare pointer to this object and a later
    // request would reach a destroyed one.
    GiveUpPort();
    auto& live = LiveEndpoints();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void IMAC_InterApplicationEvent::GiveUpPort()
{
    if (mPort == nullptr)
        return;
    // Releasing alone would not free the name, because the run loop's source still holds the port;
    // invalidating also stops that source.
    CFMessagePortInvalidate(mPort);
    CFRelease(mPort);
    mPort = nullptr;
}

bool IMAC_InterApplicationEvent::EndEndpointOf(COS_InterApplicationEvent* owner)
{
    // Matches are collected before any is deleted, because each destructor erases its entry from
    // the live list and would upset a loop over it.
    std::vector<IMAC_InterApplicationEvent*> ending;
    for (IMAC_InterApplicationEvent* endpoint : LiveEndpoints()) {
        // An endpoint not yet initialised has a null owner, so without the second test a null
        // argument would delete all of those.
        if (endpoint->mOwner == owner && owner != nullptr)
            ending.push_back(endpoint);
    }
    for (IMAC_InterApplicationEvent* endpoint : ending)
        delete endpoint;
    return !ending.empty();
}

short IMAC_InterApplicationEvent::Initalize(COS_InterApplicationEvent* owner, char* portName)
{
    // The old port is given up before the new one is made, so the same name can be registered
    // again. A failure further on leaves the endpoint without a port.
    GiveUpPort();
    mOwner = owner;
    mName[0] = 0;
    // mName has 256 bytes: a name of 255 characters fits with its zero, one of 256 is refused.
    if (portName == nullptr || strlen(portName) > static_cast<size_t>(kMaxPortName))
        return ZIM_Fail(kZIMErr_PortCreate);
    strcpy(mName, portName);
    CFStringRef name = PortName(mName);
    CFMessagePortContext context = {0, this, nullptr, nullptr, nullptr};
    Boolean shouldFreeInfo = false;
    CFMessagePortRef port = name != nullptr
                                ? CFMessagePortCreateLocal(nullptr, name, &IMAC_InterApplicationEvent_CallBack, &context,
                                                           &shouldFreeInfo)
                                : nullptr;
    if (name != nullptr)
        CFRelease(name);
    CFRunLoopSourceRef source = port != nullptr ? CFMessagePortCreateRunLoopSource(nullptr, port, 0) : nullptr;
    CFRunLoopRef loop = CFRunLoopGetCurrent();
    // Port and source may each be missing here, so each is undone separately; mPort is set only
    // once everything has succeeded.
    if (source == nullptr || loop == nullptr) {
        if (port != nullptr) {
            CFMessagePortInvalidate(port);
            CFRelease(port);
        }
        if (source != nullptr)
            CFRelease(source);
        return ZIM_Fail(kZIMErr_PortCreate);
    }
    CFRunLoopAddSource(loop, source, kCFRunLoopCommonModes);
    CFRelease(source);  // the loop keeps it, and it keeps the port
    mPort = port;
    return 0;
}

bool IMAC_InterApplicationEvent::BuildRequest(const char* sender, long id, const void* data, long length,
                                              std::string& out)
{
    // The header size is subtracted from the limit rather than added to length, so a huge length
    // cannot overflow the test.
    if (length < 0 || (length > 0 && data == nullptr) || length > kQMMessagePortMaxBytes - kHeaderBytes)
        return false;
    // Filling with zeros supplies the four leading bytes and the sender's padding and terminator.
    // A 40-character sender has 31 characters copied to offsets 4 to 34, and offset 35 stays zero.
    out.assign(static_cast<size_t>(kHeaderBytes), '\0');
    if (sender != nullptr)
        memcpy(&out[4], sender, std::min(strlen(sender), static_cast<size_t>(kSenderBytes - 1)));
    // Both fields are exactly 32 bits wide in the request, whatever the size of long; the id is
    // narrowed to fit.
    int32_t id32 = static_cast<int32_t>(id);
    int32_t length32 = static_cast<int32_t>(length);
    memcpy(&out[36], &id32, 4);
    memcpy(&out[40], &length32, 4);
    if (length > 0)
        out.append(static_cast<const char*>(data), static_cast<size_t>(length));
    return true;
}

bool IMAC_InterApplicationEvent::ParseRequest(const unsigned char* bytes, long size, ZIM_InterAppRequest& request)
{
    if (bytes == nullptr || size < kHeaderBytes)
        return false;
    memcpy(request.sender, bytes + 4, kSenderBytes);
    request.sender[kSenderBytes - 1] = 0;  // a sender field without its zero is cut, not overread
    memcpy(&request.id, bytes + 36, 4);
    memcpy(&request.length, bytes + 40, 4);
    // Of 50 bytes, 6 follow the header: a length field of 6 or less is accepted, 7 is refused.
    // Bytes beyond the stated length are ignored.
    if (request.length < 0 || request.length > size - kHeaderBytes)
        return false;
    // Points into the caller's bytes, so the request is usable only as long as they are.
    request.data = bytes + kHeaderBytes;
    return true;
}

short IMAC_InterApplicationEvent::SendMessage(char* port, long id, void* data, long length, COS_Handle* reply)
{
    std::string request;
    if (port == nullptr || !BuildRequest(mName, id, data, length, request))
        return ZIM_Fail(kZIMErr_PortSend);
    CFStringRef name = PortName(port);
    CFMessagePortRef remote = name != nullptr ? CFMessagePortCreateRemote(nullptr, name) : nullptr;
    if (name != nullptr)
        CFRelease(name);
    if (remote == nullptr)
        return ZIM_Fail(kZIMErr_PortSend);
    CFDataRef message =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(request.data()), static_cast<CFIndex>(request.size()));
    CFDataRef answer = nullptr;
    bool wantsReply = reply != nullptr;
    // Without a reply block the call does not wait for an answer. With one it runs this thread's
    // loop in the default mode for up to 500 seconds, so other sources of that mode, the
    // endpoint's own port included, can be served meanwhile.
    SInt32 sent = CFMessagePortSendRequest(remote, static_cast<SInt32>(id), message, kTimeoutSeconds,
                                           wantsReply ? kTimeoutSeconds : 0,
                                           wantsReply ? kCFRunLoopDefaultMode : nullptr, wantsReply ? &answer : nullptr);
    CFRelease(message);
    CFRelease(remote);
    short result = sent == kCFMessagePortSuccess ? 0 : kZIMErr_PortSend;
    // A receiver may answer nothing; that still counts as success and leaves the reply block
    // untouched.
    if (answer != nullptr) {
        CFIndex size = CFDataGetLength(answer);
        if (size > 0 && !reply->SetBytes(const_cast<UInt8*>(CFDataGetBytePtr(answer)), static_cast<long>(size), 0))
            result = kZIMErr_OutOfMemory;
        CFRelease(answer);
    }
    return result != 0 ? ZIM_Fail(result) : 0;
}

CFDataRef IMAC_InterApplicationEvent::IMAC_InterApplicationEvent_CallBack(CFMessagePortRef, SInt32 msgid,
                                                                          CFDataRef data, void* info)
{
    auto* self = static_cast<IMAC_InterApplicationEvent*>(info);
    ZIM_InterAppRequest request;
    if (self == nullptr || self->mOwner == nullptr || data == nullptr ||
        !ParseRequest(CFDataGetBytePtr(data), static_cast<long>(CFDataGetLength(data)), request))
        return nullptr;
    // From here on only owner and locals are used; self is not read again once the handlers have
    // run.
    COS_InterApplicationEvent* owner = self->mOwner;
    // The request's bytes belong to this call; handlers get them as their own data.
    void* bytes = const_cast<unsigned char*>(request.data);
    COS_Handle reply;
    // Both handlers share one reply block: the handler function runs second and finds what
    // MessageHandler left in it. They get the id the port delivered, not the copy in the header.
    owner->MessageHandler(request.sender, msgid, bytes, request.length, &reply);
    if (ZIM_InterAppEventHandler handler = owner->GetHandler())
        handler(request.sender, msgid, bytes, request.length, &reply);
    CFDataRef answer = nullptr;
    long size = reply.Get_OS_Handle() != nullptr ? reply.GetSize() : 0;
    // CFDataCreate copies the bytes, so the block can be freed before returning. The port releases
    // the returned data; null means no answer.
    if (size > 0)
        answer = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(reply.Lock()), static_cast<CFIndex>(size));
    reply.Free();
    return answer;
}
