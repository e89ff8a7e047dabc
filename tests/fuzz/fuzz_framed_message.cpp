// Fuzz target: framed TCP messages read from a connection that carries any bytes, as raw
// payloads or as containers (the first byte chooses). Oracle: every payload received has the
// length its word announced, nothing is read beyond the bytes sent, and a payload cut short
// costs no more than the bytes that came.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "platform/UOS_TCP_Socket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 65536)
        return 0;  // what fits the connection's buffer, written before anything is read
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
        return 0;
    int buffer = 1 << 18;
    setsockopt(pair[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    if (write(pair[0], data + 1, size - 1) != static_cast<ssize_t>(size - 1))
        __builtin_trap();
    close(pair[0]);  // the peer is done: every read ends at these bytes
    bool containers = (data[0] & 1) != 0;
    COS_TCP_Socket socket(static_cast<long>(pair[1]));
    size_t consumed = 0;
    for (;;) {
        if (containers) {
            CB_LLArray* array = socket.ReceiveCB_LLArray();
            if (array == nullptr)
                break;
            delete array;
            continue;
        }
        CTmpHandle block;
        if (socket.ReceiveBytes(block) != 0) {
            // A payload cut short holds no more than the bytes that came, whatever its word
            // announced: the block never grows ahead of them.
            if (block.Get_OS_Handle() != nullptr && static_cast<size_t>(block.GetSize()) + consumed > size - 1)
                __builtin_trap();
            break;
        }
        consumed += 4 + static_cast<size_t>(block.Get_OS_Handle() != nullptr ? block.GetSize() : 0);
        if (consumed > size - 1)
            __builtin_trap();
    }
    return 0;
}
