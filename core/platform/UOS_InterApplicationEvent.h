// UOS_InterApplicationEvent.h — COS_InterApplicationEvent, an endpoint through which the
// process receives requests from other processes on this machine and sends requests to
// theirs over named message ports; and the C entry points over it for modules in plain C.
// The endpoint's platform part is the service object 0 (IMAC_InterApplicationEvent).
#pragma once
#include "IOS_InterApplicationEvent.h"
#include "foundation/UZIM_Debug.h"

class COS_Handle;

// A creator's request handler: sender port name, message id, data, data length and the reply
// block (bytes written there go back to the sender); a result code.
typedef short (*ZIM_InterAppEventHandler)(char* sender, long id, void* data, long length, COS_Handle* reply);

class COS_InterApplicationEvent : public virtual CZIM_Debug {
public:
    // Stores the handler (may be null), asks the factory for object 0 and registers the local
    // port portName through it (a failed registration leaves an endpoint that can still send).
    COS_InterApplicationEvent(char* portName, ZIM_InterAppEventHandler handler);
    // The core's own endpoint ends with its owner, giving its port name free; an endpoint a
    // host answered is left to the host.
    ~COS_InterApplicationEvent() override;

    COS_InterApplicationEvent(const COS_InterApplicationEvent&) = delete;
    COS_InterApplicationEvent& operator=(const COS_InterApplicationEvent&) = delete;

    // Sends a request to the port named port; with a reply block, waits for the answer and
    // puts its bytes there (a request answered with no bytes leaves the block as it was).
    // 0, or 29030 when there is no endpoint, no such port, or the request failed.
    short SendMessage(char* port, long id, void* data, long length, COS_Handle* reply);
    // A request arrived: the application object's AppInterAppEvent(sender, id, data, length,
    // reply, 0) and its code; 29002 without an application object.
    virtual short MessageHandler(char* sender, long id, void* data, long length, COS_Handle* reply);

    IOS_InterApplicationEvent* GetEndpoint() { return mEndpoint; }
    ZIM_InterAppEventHandler GetHandler() const { return mHandler; }

protected:
    IOS_InterApplicationEvent* mEndpoint = nullptr;
    ZIM_InterAppEventHandler mHandler = nullptr;
};

// The last reply of a C-level request that wanted one, kept for the life of the process;
// null until the first such request.
extern COS_Handle* gReplyDataPtr;

extern "C" {
// A new endpoint, as an untyped pointer.
void* New_COS_InterApplicationEvent(char* portName, ZIM_InterAppEventHandler handler);
// Sends through the endpoint. With replyLength given, the process-wide reply handle is
// emptied and used as the reply block; on success *replyData points at its bytes and
// *replyLength is their number (0 when the other side answered nothing). SendMessage's code.
short SendMessage_COS_InterApplicationEvent(void* event, char* port, long id, void* data, long length,
                                            long* replyLength, void** replyData);
// Copies the last reply's bytes to destination (sized by the reply length): 0, or 29003 when
// there is no reply.
short CopyReplyData_COS_InterApplicationEvent(void* destination);
}
