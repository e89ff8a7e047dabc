// IMAC_InterApplicationEvent.h — the inter-application event service (object identifier 0):
// a local named message port whose requests reach its owner on the thread that registered
// it, and requests sent to other ports with a 44-byte header in front of the data.
//
// A request's bytes: 0 four zero bytes | 4 the sender's port name, zero-terminated, in 32
// bytes (at most 31 characters; a longer name is cut) | 36 message id, 32-bit | 40 data
// length n, 32-bit (both in the machine's byte order) | 44 the n data bytes.
#pragma once
#include <CoreFoundation/CFMessagePort.h>

#include <cstdint>
#include <string>

#include "IOS_InterApplicationEvent.h"

class COS_Handle;
class COS_InterApplicationEvent;

// A request read from its bytes; data points into those bytes.
struct ZIM_InterAppRequest {
    char sender[32];  // always zero-terminated
    int32_t id;
    int32_t length;
    const unsigned char* data;
};

class IMAC_InterApplicationEvent : public IOS_InterApplicationEvent {
public:
    static constexpr long kHeaderBytes = 44;
    static constexpr long kSenderBytes = 32;
    static constexpr long kMaxPortName = 255;
    static constexpr double kTimeoutSeconds = 500.0;  // for sending and for the reply

    IMAC_InterApplicationEvent();
    // Gives the port name free.
    virtual ~IMAC_InterApplicationEvent();

    IMAC_InterApplicationEvent(const IMAC_InterApplicationEvent&) = delete;
    IMAC_InterApplicationEvent& operator=(const IMAC_InterApplicationEvent&) = delete;

    // Registers the local port portName (at most 255 characters) on the current run loop, its
    // requests going to owner: 0, or 29029 when the name is taken or the port cannot be made.
    short Initalize(COS_InterApplicationEvent* owner, char* portName) override;
    // Sends a request; see COS_InterApplicationEvent::SendMessage. 0 or 29030.
    short SendMessage(char* port, long id, void* data, long length, COS_Handle* reply) override;

    // The port's callback: the owner's MessageHandler, then its handler function; the reply
    // block's bytes are the answer (none when it stays empty). A request too short for its
    // header or its length field gets no answer and reaches nobody.
    static CFDataRef IMAC_InterApplicationEvent_CallBack(CFMessagePortRef local, SInt32 msgid, CFDataRef data,
                                                         void* info);

    // The request's bytes for sender (cut to 31 characters), id and data; false when length
    // is negative, data is missing or the request would exceed what a port carries.
    static bool BuildRequest(const char* sender, long id, const void* data, long length, std::string& out);
    // Reads a request: true, or false when it is shorter than its header, its length field is
    // negative or claims more bytes than follow.
    static bool ParseRequest(const unsigned char* bytes, long size, ZIM_InterAppRequest& request);

    // The core's endpoints whose owner is owner end (see ~COS_InterApplicationEvent); true
    // when there was one.
    static bool EndEndpointOf(COS_InterApplicationEvent* owner);

protected:
    void GiveUpPort();

    char mName[kMaxPortName + 1] = {};
    CFMessagePortRef mPort = nullptr;  // kept so the port can be taken down with the object
    COS_InterApplicationEvent* mOwner = nullptr;
};
