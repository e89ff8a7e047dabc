// QMMessagePortWire.h — inside the stand-in: reading the request that a connection to a
// message port carries (layout in CFMessagePort.cpp), kept apart so it can be fuzzed.
#pragma once
#include <cstddef>
#include <cstdint>

#include "MacTypes.h"

struct QMPortRequest {
    SInt32 msgid;
    bool wantsReply;
    const unsigned char* name;  // the port name the sender means (not terminated)
    uint32_t nameLength;
    const unsigned char* data;
    uint32_t dataLength;
};

enum QMPortRequestState {
    kQMPortRequestIncomplete,  // more bytes are needed
    kQMPortRequestComplete,    // request filled in, pointing into the bytes
    kQMPortRequestRefused,     // not a request, a name or data too long, or bytes beyond it
};

QMPortRequestState QMMessagePortReadRequest(const unsigned char* bytes, size_t size, QMPortRequest* request);
