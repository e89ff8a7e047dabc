// UOS_TCP_Socket.cpp — the framed TCP connection over BSD sockets: connecting, the server
// side, sending and receiving blocks, and the framed messages of bytes and containers.
#include "platform/UOS_TCP_Socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

// Carries length-prefixed messages over a TCP connection, for clients and for the server side. A
// client makes a stream and connects it; a server makes one, binds, listens and accepts, and wraps
// the accepted descriptor in an object of its own. Containers are flattened to bytes and travel
// through SendBytes and ReceiveBytes, which put a four-byte length ahead of the payload and rest
// on SendStream and RecvStream. These share the one descriptor in mSocket, where a negative value
// means that no stream is open.
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_TCP_Socket";

// Declares a local object, so the trace covers the rest of the enclosing block, and the name
// traceScope allows one use per block.
#define SOCKET_TRACE(method) \
    CLoggingCallMethode traceScope(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, method)

void TraceValue(const char* name, long value)
{
    CLogging::WriteValue(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, name, value);
}

// Port numbers above 32767 arrive as negative shorts: 50000 comes in as -15536, and the unsigned
// cast makes it 50000 again.
uint16_t NetworkPort(short port)
{
    return htons(static_cast<uint16_t>(port));
}

}  // namespace

COS_TCP_Socket::COS_TCP_Socket(char* address, short port, OS_SOCKET_NETTYPE type)
{
    short err = InitSocket();
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        ZIM_CONSTRUCT_FAILED(this);
        return;
    }
    // The result is not passed on: a failed connection still leaves a constructed object, with the
    // code stored in mLastError by Failed.
    ConnectToServer(address, port, type);
}

// Takes over a descriptor that is already open, such as one from AcceptStream; the destructor
// closes it, so the caller must not.
COS_TCP_Socket::COS_TCP_Socket(long socket) : mSocket(static_cast<int>(socket))
{
    short err = InitSocket();
    if (err != 0) {
        ZIM_SetError(static_cast<unsigned short>(err));
        ZIM_CONSTRUCT_FAILED(this);
    }
}

COS_TCP_Socket::~COS_TCP_Socket()
{
    CloseStream();
}

short COS_TCP_Socket::Failed(short code, long line)
{
    mLastError = code;
    return ZIM_TraceFail(code, kSourceFile, line);
}

short COS_TCP_Socket::InitSocket()
{
    return OS_InializeNetwork();
}

short COS_TCP_Socket::NewStream(OS_SOCKET_NETTYPE)
{
    SOCKET_TRACE("COS_TCP_Socket::NewStream");
    CloseStream();  // a descriptor already held is not lost
    // SOCK_CLOEXEC keeps the descriptor from being inherited by programs the process starts with
    // exec.
    mSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    return mSocket >= 0 ? 0 : Failed(kZIMErr_BadStream, __LINE__);
}

short COS_TCP_Socket::ConnectStream(char* host, short port)
{
    SOCKET_TRACE("COS_TCP_Socket::ConnectStream");
    TraceValue("fPort", static_cast<uint16_t>(port));
    if (host == nullptr || mSocket < 0)
        return Failed(kZIMErr_BadStream, __LINE__);
    CLogging::WriteValue(kZIMLog_Info, kZIMLogSource_NetworkIO, kSourceFile, __LINE__, "fAddress", host);
    hostent* entry = gethostbyname(host);
    // The address family is checked before the copy below, which takes a fixed IPv4 address size
    // from the entry. Only the first address of the host is tried.
    if (entry == nullptr || entry->h_addrtype != AF_INET || entry->h_addr_list[0] == nullptr)
        return Failed(kZIMErr_BadStream, __LINE__);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = NetworkPort(port);
    memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
    int result;
    do {
        result = connect(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : Failed(kZIMErr_BadStream, __LINE__);
}

short COS_TCP_Socket::ConnectToServer(char* host, short port, OS_SOCKET_NETTYPE type)
{
    short err = NewStream(type);
    if (err == 0)
        err = ConnectStream(host, port);
    return ZIM_Fail(err);
}

short COS_TCP_Socket::BindStream(short port)
{
    SOCKET_TRACE("COS_TCP_Socket::BindStream");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = NetworkPort(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (mSocket < 0 || bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        return Failed(kZIMErr_BadStream, __LINE__);
    return 0;
}

short COS_TCP_Socket::ListenStreamPassive()
{
    SOCKET_TRACE("COS_TCP_Socket::ListenStreamPassive");
    if (mSocket < 0 || listen(mSocket, 1) != 0)
        return Failed(kZIMErr_BadStream, __LINE__);
    return 0;
}

short COS_TCP_Socket::AcceptStream(long& socketOut)
{
    SOCKET_TRACE("COS_TCP_Socket::AcceptStream");
    int accepted = -1;
    if (mSocket >= 0) {
        do {
            accepted = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
        } while (accepted < 0 && errno == EINTR);
    }
    // On failure the caller gets -1. On success the new descriptor is the caller's to close, while
    // this object keeps its listening socket and can accept again.
    socketOut = accepted;
    return accepted >= 0 ? 0 : Failed(kZIMErr_BadStream, __LINE__);
}

short COS_TCP_Socket::CloseStream()
{
    if (mSocket < 0)
        return 0;
    int result = shutdown(mSocket, SHUT_RDWR);
    // Mended: the descriptor is closed too; after the shutdown nothing refers to it.
    close(mSocket);
    // Makes a second call, such as the destructor's after an explicit close, return at once; the
    // old number may by then belong to another open file of the process.
    mSocket = -1;
    return result == 0 ? 0 : mLastError;
}

short COS_TCP_Socket::SetTimeout(unsigned long milliseconds)
{
    timeval value{};
    // 2500 milliseconds become 2 seconds and 500000 microseconds. For these socket options a value
    // of 0 means waiting without limit.
    value.tv_sec = static_cast<time_t>(milliseconds / 1000);
    value.tv_usec = static_cast<suseconds_t>((milliseconds % 1000) * 1000);
    // The sending limit is set first, so it stays in force even when setting the receiving one
    // fails and the answer is -1.
    if (setsockopt(mSocket, SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0)
        return -1;
    return setsockopt(mSocket, SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) == 0 ? 0 : -1;
}

short COS_TCP_Socket::SendStream(long length, void* data, long flags)
{
    TraceValue("fWriteBytes", length);
    if (mSocket < 0 || length < 0 || (length > 0 && data == nullptr))
        return Failed(kZIMErr_BadStream, __LINE__);
    // Mended: a send may take only part of the block (a signal, a send time-out); the rest
    // follows, so the framing stays whole. A peer that is gone gives an error, not a signal.
    const char* p = static_cast<const char*>(data);
    // If send takes 60 of 100 bytes, p moves on by 60 and the next pass offers the remaining 40. A
    // length of 0 skips the loop and succeeds.
    long left = length;
    while (left > 0) {
        ssize_t sent = send(mSocket, p, static_cast<size_t>(left), static_cast<int>(flags) | MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return Failed(kZIMErr_BadStream, __LINE__);
        p += sent;
        left -= static_cast<long>(sent);
    }
    return 0;
}

// On entry length is the room in data, on return the number of bytes received, which may be fewer,
// so callers needing an exact count must loop. A closed connection, a time-out and an error all
// give length 0 and the same code; since success brings at least one byte, such loops always
// advance.
short COS_TCP_Socket::RecvStream(long& length, void* data, long flags)
{
    if (mSocket < 0 || length <= 0 || data == nullptr) {
        length = 0;
        return kZIMErr_OutOfMemory;
    }
    ssize_t received;
    do {
        received = recv(mSocket, data, static_cast<size_t>(length), static_cast<int>(flags));
    } while (received < 0 && errno == EINTR);
    length = received > 0 ? static_cast<long>(received) : 0;
    TraceValue("fReadBytes", length);
    return received > 0 ? 0 : kZIMErr_OutOfMemory;
}

short COS_TCP_Socket::SendBytes(void* data, long length)
{
    SOCKET_TRACE("COS_TCP_Socket::SendBytes");
    TraceValue("fBytes", length);
    // Checked before anything is sent, so a refused payload leaves the stream at a message
    // boundary.
    if (length < 0 || length > kMaxPayloadBytes)
        return ZIM_Fail(Failed(kZIMErr_BadStream, __LINE__));
    uint32_t word = static_cast<uint32_t>(length);
    OS_PackBitsInt32(&word);
    // The length word goes first, converted in place by the same function the receiver applies to
    // it. An empty message consists of this word alone.
    short err = SendStream(4, &word, 0);
    if (err == 0 && length > 0)
        err = SendStream(length, data, 0);
    return ZIM_Fail(err);
}

short COS_TCP_Socket::ReceiveBytes(COS_Handle& block)
{
    SOCKET_TRACE("COS_TCP_Socket::ReceiveBytes");
    unsigned char word[4];
    long have = 0;
    // TCP keeps no block boundaries, so even these four bytes can arrive in pieces.
    while (have < 4) {
        long count = 4 - have;
        short err = RecvStream(count, word + have, 0);
        if (err != 0)
            return ZIM_Fail(err);
        have += count;
    }
    uint32_t length32;
    memcpy(&length32, word, 4);
    OS_PackBitsInt32(&length32);
    // Compared unsigned: a word of FFFFFFFF counts as 4294967295 and is refused, where a signed
    // reading would be -1 and slip under the limit.
    if (length32 > static_cast<uint32_t>(kMaxPayloadBytes))
        return ZIM_Fail(Failed(kZIMErr_BadStream, __LINE__));  // refused before allocating
    long length = static_cast<long>(length32);
    TraceValue("fBytes", length);
    // The block grows with the bytes that arrive, never ahead of them by more than what
    // arrived so far (or the first step): a peer announcing a large payload and sending
    // little costs little. On a failed receive the block holds the bytes that came.
    long room = length < kReceiveStep ? length : kReceiveStep;
    if (!block.SetSize(room))
        return ZIM_Fail(kZIMErr_OutOfMemory);
    long done = 0;
    while (done < length) {
        if (done == room) {
            // Doubles the room but stops at the length: starting from 1000 for a payload of 5000
            // it goes to 2000, 4000 and 5000. Comparing the remainder first means that 2 * room
            // never exceeds length and cannot overflow.
            room = length - room < room ? length : 2 * room;
            if (!block.SetSize(room))
                return ZIM_Fail(kZIMErr_OutOfMemory);
        }
        // The pointer is fetched anew on each pass, because SetSize may have moved the block.
        char* p = block.Lock();
        if (p == nullptr)
            return ZIM_Fail(kZIMErr_OutOfMemory);
        long count = room - done;
        short err = RecvStream(count, p + done, 0);
        if (err != 0) {
            block.SetSize(done);
            return ZIM_Fail(err);
        }
        done += count;
    }
    TraceValue("fBytes - fMaxBytes", done - length);
    return 0;
}

short COS_TCP_Socket::SendCB_LLArray(CB_LLArray& array)
{
    SOCKET_TRACE("COS_TCP_Socket::SendCB_LLArray");
    CTmpHandle bytes;
    // Cleared first so that a code found after a failed conversion stems from this conversion and
    // not from an earlier call.
    ZIM_ClearError();
    if (!bytes.SetBytesFrom_CB_LLArray(&array)) {
        long code = ZIM_GetError();
        return ZIM_Fail(code != 0 ? static_cast<short>(code) : static_cast<short>(kZIMErr_BadStream));
    }
    return SendBytes(bytes.Lock(), bytes.GetSize());
}

CB_LLArray* COS_TCP_Socket::ReceiveCB_LLArray()
{
    SOCKET_TRACE("COS_TCP_Socket::ReceiveCB_LLArray");
    CTmpHandle bytes;
    // A failed receive gives null, and the bytes that did arrive go with the local handle.
    if (ReceiveBytes(bytes) != 0)
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}

short COS_TCP_Socket::WriteStream(long, void*)
{
    SOCKET_TRACE("COS_TCP_Socket::WriteStream");
    return 0;
}

short COS_TCP_Socket::ReadStream(long&, void*)
{
    SOCKET_TRACE("COS_TCP_Socket::ReadStream");
    return 0;
}
