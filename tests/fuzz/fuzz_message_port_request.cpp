// Fuzz target: the two readers of a message-port request, the port's own framing of a
// connection and the 44-byte inter-application header inside it. Oracle: whatever is
// accepted lies wholly inside the bytes given, and the sender name is terminated in its field.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "CoreFoundation/QMMessagePortWire.h"
#include "platform/IMAC_InterApplicationEvent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMPortRequest port;
    const uint8_t* end = data + size;
    if (QMMessagePortReadRequest(data, size, &port) == kQMPortRequestComplete) {
        if (port.name < data || port.name + port.nameLength > end || port.data + port.dataLength > end)
            __builtin_trap();
    }
    ZIM_InterAppRequest request;
    if (IMAC_InterApplicationEvent::ParseRequest(data, static_cast<long>(size), request)) {
        if (request.length < 0 || request.data + request.length > end || memchr(request.sender, 0, 32) == nullptr)
            __builtin_trap();
    }
    return 0;
}
