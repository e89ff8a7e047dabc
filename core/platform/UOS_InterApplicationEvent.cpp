// UOS_InterApplicationEvent.cpp — the endpoint class and its C entry points with the
// process-wide reply handle.
#include "platform/UOS_InterApplicationEvent.h"

#include <new>

#include "ZIM_ObjectIds.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "platform/IMAC_InterApplicationEvent.h"
#include "platform/UOS_ZIMMain.h"

// Links the process to others through a platform endpoint object and gives plain C callers a reply
// buffer shared by the whole process. The constructor gets the endpoint from the application
// object and registers the port name with it; outgoing requests then go straight to the endpoint,
// while arriving ones are passed to the application object. The C send function puts a wanted
// reply into one global handle, so a caller must read or copy it before the next request that
// wants a reply.
COS_Handle* gReplyDataPtr = nullptr;

COS_InterApplicationEvent::COS_InterApplicationEvent(char* portName, ZIM_InterAppEventHandler handler)
    : mHandler(handler)
{
    // Without an application object nobody can make the endpoint: mEndpoint stays null and
    // SendMessage answers kZIMErr_PortSend.
    if (gOS_ZIMMainPtr != nullptr)
        mEndpoint = static_cast<IOS_InterApplicationEvent*>(gOS_ZIMMainPtr->AppCreateObject(kZIMObjInterAppEvent, nullptr));
    if (mEndpoint != nullptr)
        mEndpoint->Initalize(this, portName);
}

COS_InterApplicationEvent::~COS_InterApplicationEvent()
{
    // Mended: an endpoint left behind would hand its next request to this deleted object.
    IMAC_InterApplicationEvent::EndEndpointOf(this);
    mEndpoint = nullptr;
}

short COS_InterApplicationEvent::SendMessage(char* port, long id, void* data, long length, COS_Handle* reply)
{
    if (mEndpoint == nullptr)
        return ZIM_Fail(kZIMErr_PortSend);
    return mEndpoint->SendMessage(port, id, data, length, reply);
}

short COS_InterApplicationEvent::MessageHandler(char* sender, long id, void* data, long length, COS_Handle* reply)
{
    if (gOS_ZIMMainPtr == nullptr)
        return kZIMErr_Missing;
    return gOS_ZIMMainPtr->AppInterAppEvent(sender, id, data, length, reply, nullptr);
}

void* New_COS_InterApplicationEvent(char* portName, ZIM_InterAppEventHandler handler)
{
    return new (std::nothrow) COS_InterApplicationEvent(portName, handler);
}

short SendMessage_COS_InterApplicationEvent(void* event, char* port, long id, void* data, long length,
                                            long* replyLength, void** replyData)
{
    auto* endpoint = static_cast<COS_InterApplicationEvent*>(event);
    if (endpoint == nullptr)
        return ZIM_Fail(kZIMErr_PortSend);
    if (replyLength == nullptr)
        return endpoint->SendMessage(port, id, data, length, nullptr);
    // Made by the first request that wants a reply and then reused, so later requests allocate no
    // new handle object.
    if (gReplyDataPtr == nullptr) {
        gReplyDataPtr = new (std::nothrow) COS_Handle();
        if (gReplyDataPtr == nullptr)
            return ZIM_Fail(kZIMErr_NewFailed);
    }
    // Mended: the reply of an earlier request is dropped first, so a request answered with
    // no bytes reports no reply instead of the previous one.
    gReplyDataPtr->Free();
    *replyLength = 0;
    if (replyData != nullptr)
        *replyData = nullptr;
    short result = endpoint->SendMessage(port, id, data, length, gReplyDataPtr);
    // Filled in only when the send succeeded and left a block; otherwise the caller keeps the 0
    // and null set above. The pointer leads into the shared handle, so the next request with a
    // replyLength makes it stale.
    if (result == 0 && gReplyDataPtr->Get_OS_Handle() != nullptr) {
        *replyLength = gReplyDataPtr->GetSize();
        if (replyData != nullptr)
            *replyData = gReplyDataPtr->Lock();
    }
    return result;
}

short CopyReplyData_COS_InterApplicationEvent(void* destination)
{
    if (gReplyDataPtr == nullptr || gReplyDataPtr->Get_OS_Handle() == nullptr || gReplyDataPtr->GetSize() <= 0)
        return ZIM_Fail(kZIMErr_NotFound);
    // A null destination merely asks whether there is a reply. No capacity is passed, so the
    // buffer must have room for the full reply length.
    if (destination != nullptr)
        gReplyDataPtr->GetBytes(destination, gReplyDataPtr->GetSize(), 0);
    return 0;
}
