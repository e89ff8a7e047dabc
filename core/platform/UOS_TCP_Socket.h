// UOS_TCP_Socket.h — COS_TCP_Socket, the framework's blocking IPv4 TCP connection: connects
// to a host and port, or wraps an accepted connection, and exchanges framed messages of raw
// bytes or of a container in stream form.
//
// A framed message: the payload length n as 4 bytes, most significant first, then the n
// payload bytes. Payloads above kMaxPayloadBytes are refused on both sides.
#pragma once
#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;

// The kind of network; passed on, not read.
enum OS_SOCKET_NETTYPE : long { kOS_SocketNetDefault = 0 };

class COS_TCP_Socket : public virtual CZIM_Debug {
public:
    // The largest payload of one framed message (64 MiB): a length word above it is refused
    // with 29016 before anything is allocated.
    static constexpr long kMaxPayloadBytes = 64L * 1024 * 1024;
    // The first allocation of a payload being received; the block then doubles as it fills.
    static constexpr long kReceiveStep = 64L * 1024;

    // Network start-up (its failure marks the object construct-failed), then ConnectToServer.
    // A failed connection leaves the object made, with GetLastSocketError() 29016.
    COS_TCP_Socket(char* address, short port, OS_SOCKET_NETTYPE type);
    // Wraps a connected descriptor (for example one from AcceptStream); takes it over.
    explicit COS_TCP_Socket(long socket);
    ~COS_TCP_Socket() override;  // CloseStream

    COS_TCP_Socket(const COS_TCP_Socket&) = delete;
    COS_TCP_Socket& operator=(const COS_TCP_Socket&) = delete;

    // --- Connection. Each answers 0 or its failure code; 29016 is also kept as last error.
    short InitSocket();
    short NewStream(OS_SOCKET_NETTYPE type);        // a new IPv4 stream socket
    // Resolves host (a name or a dotted address) and connects to its first address. Ports
    // count from 0 to 65535: a short that reads negative stands for the port above 32767.
    short ConnectStream(char* host, short port);
    short ConnectToServer(char* host, short port, OS_SOCKET_NETTYPE type);  // NewStream, ConnectStream
    short BindStream(short port);                   // every local address
    short ListenStreamPassive();                    // a backlog of 1
    short AcceptStream(long& socket);               // socket: the new descriptor, negative on failure
    // Shuts the connection down both ways and closes the descriptor: 0, or the last error when
    // the shutdown failed; without a descriptor nothing happens (0).
    short CloseStream();
    // The send and then the receive time-out in milliseconds (0: none): 0, or -1.
    short SetTimeout(unsigned long milliseconds);
    short GetLastSocketError() { return mLastError; }

    // --- Transfer.
    // The whole block, continuing after partial sends: 0, or 29016.
    short SendStream(long length, void* data, long flags);
    // One receive of up to length bytes; length becomes the number received. 0, or -108
    // when the peer closed the connection or the receive failed.
    short RecvStream(long& length, void* data, long flags);
    // One framed message: 0, or the failing step's code (recorded in the error register).
    short SendBytes(void* data, long length);
    // One framed message into block, resized to the payload: 0, -108 when the peer closed,
    // 29016 for a payload above kMaxPayloadBytes, -108 when the block cannot grow.
    short ReceiveBytes(COS_Handle& block);
    // The container's stream form as one framed message: 0, the error register's code when
    // the container could not be written, or SendBytes's code.
    short SendCB_LLArray(CB_LLArray& array);
    // A new container (the caller's) read from one framed message; null on failure (the code
    // is in the error register).
    CB_LLArray* ReceiveCB_LLArray();
    short WriteStream(long length, void* data);   // trace lines only; 0
    short ReadStream(long& length, void* data);   // trace lines only; 0

protected:
    short Failed(short code, long line);  // last error := code, recorded and traced

    short mLastError = 0;
    int mSocket = -1;
};
