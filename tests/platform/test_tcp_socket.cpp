// test_tcp_socket.cpp — the framed TCP connection against a loopback peer: the bytes of a
// frame, messages in pieces, containers both ways, a peer that closes early, an oversized
// length word, a refused connection, the server side and closing twice. Only the loopback
// address is ever used.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"
#include "loopback_server.h"
#include "platform/UOS_TCP_Socket.h"
#include "platform/ZIM_SocketExports.h"

namespace {

using loopback::Server;

// A writable array instead of a literal, so it can be passed as char* without a cast.
char kLoopback[] = "127.0.0.1";

// Builds the expected wire form by shifts, so the result does not depend on the byte order of the
// machine. A payload of 300 bytes gets the head 00 00 01 2C: 300 >> 8 is 1, and the low byte is
// 44, or 2C.
std::string Frame(const std::string& payload)
{
    uint32_t n = static_cast<uint32_t>(payload.size());
    std::string frame = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                         static_cast<char>(n)};
    return frame + payload;
}

// Looks for the handle first, so a block that was never filled reads as empty and is not locked.
std::string Bytes(COS_Handle& block)
{
    if (block.Get_OS_Handle() == nullptr)
        return "";
    return std::string(block.Lock(), static_cast<size_t>(block.GetSize()));
}

// A script that records the first `count` bytes it receives.
Server::Script Receive(size_t count)
{
    // The count is captured by value because the script runs after this function has returned.
    return [count](int fd, Server& s) { s.Record(s.ReadBytes(fd, count)); };
}

// A script that sends the pieces with a pause between them, then closes.
Server::Script SendPieces(std::vector<std::string> pieces)
{
    return [pieces](int fd, Server& s) {
        for (const std::string& piece : pieces) {
            Server::SendAll(fd, piece);
            s.Pause(30);
        }
    };
}

// The cast keeps the 16 bits: port 40000 becomes -25536, which is 40000 again when read as
// unsigned.
short Port(const Server& server)
{
    return static_cast<short>(server.Port());  // ports above 32767 read negative as a short
}

}  // namespace

TEST(FramedSocket, AFrameIsTheBigEndianLengthThenThePayload)
{
    struct Case {
        size_t size;
        std::string head;
    };
    // The heads are built with an explicit length of 4, since their zero bytes would end a C
    // string at once. The sizes reach into different bytes of the length word: 70000 is 0x11170
    // and needs the third byte from the right.
    const Case cases[] = {
        {0, std::string("\x00\x00\x00\x00", 4)},
        {300, std::string("\x00\x00\x01\x2C", 4)},
        {70000, std::string("\x00\x01\x11\x70", 4)},
    };
    for (const Case& c : cases) {
        std::string payload(c.size, '\0');
        for (size_t i = 0; i < c.size; ++i)
            payload[i] = static_cast<char>(i * 7);
        Server server(Receive(4 + c.size), 1);
        {
            // The inner block ends the connection before the records are looked at.
            COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
            ASSERT_EQ(socket.GetLastSocketError(), 0);
            EXPECT_EQ(socket.SendBytes(payload.data(), static_cast<long>(c.size)), 0);
        }
        // The server records on its own time, so the test polls, for about 5 seconds at most (2500
        // times 2 ms), before it gives up.
        for (int i = 0; i < 2500 && server.Records().empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(server.Records().size(), 1u) << c.size;
        EXPECT_EQ(server.Records()[0], c.head + payload) << c.size;
    }
}

TEST(FramedSocket, AMessageArrivingInPiecesIsReceivedWhole)
{
    std::string payload(300, 'x');
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<char>('a' + i % 26);
    // The frame has 304 bytes, cut below into 2, 102, 100 and 100. The second piece completes the
    // length word and brings the first 100 payload bytes with it.
    std::string frame = Frame(payload);
    // The length word split too, then the payload in pieces of 100.
    Server server(SendPieces({frame.substr(0, 2), frame.substr(2, 102), frame.substr(104, 100), frame.substr(204)}), 1);
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    COS_Handle block;
    EXPECT_EQ(socket.ReceiveBytes(block), 0);
    EXPECT_EQ(Bytes(block), payload);
    block.Free();
}

TEST(FramedSocket, AnEmptyPayloadIsAnEmptyBlock)
{
    Server server(SendPieces({Frame("")}), 1);
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    // The block starts with a size of its own, so the 0 below must come from the receive.
    COS_Handle block(8L);
    EXPECT_EQ(socket.ReceiveBytes(block), 0);
    EXPECT_EQ(block.GetSize(), 0);
    block.Free();
}

TEST(FramedSocket, APeerClosingEarlyGivesOutOfMemoryAndNoContainer)
{
    const std::vector<std::string> cut[] = {
        {},                                         // before the length word
        {std::string("\x00\x00", 2)},               // inside it
        {std::string("\x00\x00\x00\x0A", 4) + "abc"},  // inside the payload
    };
    for (const auto& pieces : cut) {
        // Two connections, one for each socket below; both get the same cut frame.
        Server server(SendPieces(pieces), 2);
        COS_TCP_Socket bytes(kLoopback, Port(server), kOS_SocketNetDefault);
        CTmpHandle block;
        EXPECT_EQ(bytes.ReceiveBytes(block), -108) << pieces.size();
        COS_TCP_Socket container(kLoopback, Port(server), kOS_SocketNetDefault);
        // This call has no error result to return: it answers null and leaves the code for
        // ZIM_GetError.
        EXPECT_EQ(container.ReceiveCB_LLArray(), nullptr);
        EXPECT_EQ(ZIM_GetError(), -108);
    }
}

TEST(FramedSocket, ALengthAboveTheCapIsRefusedBeforeAnyAllocation)
{
    // The length word is 4294967280, which would be -16 as a signed 32-bit number and so pass a
    // signed comparison with the cap.
    Server server(SendPieces({std::string("\xFF\xFF\xFF\xF0", 4) + "tail"}), 1);
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    CTmpHandle block;
    EXPECT_EQ(socket.ReceiveBytes(block), 29016);
    EXPECT_EQ(block.Get_OS_Handle(), nullptr);
    std::string big;
    // The string is empty, so the length must be refused before a single byte of the data is read.
    EXPECT_EQ(socket.SendBytes(big.data(), COS_TCP_Socket::kMaxPayloadBytes + 1), 29016);
}

TEST(FramedSocket, APeerAnnouncingMoreThanItSendsCostsOnlyWhatCame)
{
    // 60 MB announced, three bytes sent: the block never grows toward the announced length.
    Server server(SendPieces({std::string("\x03\x93\x87\x00", 4) + "abc"}), 1);
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    CTmpHandle block;
    EXPECT_EQ(socket.ReceiveBytes(block), -108);
    // The failed receive leaves the bytes that came in the block, so only the result, not a filled
    // block, tells whether the message is whole.
    ASSERT_NE(block.Get_OS_Handle(), nullptr);
    EXPECT_EQ(Bytes(block), "abc");
}

TEST(FramedSocket, APayloadLargerThanTheFirstStepArrivesWhole)
{
    // Sizes around the receive step and its doublings, sent in uneven pieces.
    const long step = COS_TCP_Socket::kReceiveStep;
    for (long size : {step - 1, step, step + 1, 3 * step + 17}) {
        std::string payload(static_cast<size_t>(size), '\0');
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = static_cast<char>(i * 13 + i / 251);
        std::string frame = Frame(payload);
        // The cut stays at least one byte before the end, so the last piece is never empty. The
        // frame must have at least 1001 bytes, or cut - 1000 would wrap around.
        size_t cut = std::min<size_t>(71000, frame.size() - 1);
        Server server(SendPieces({frame.substr(0, 1000), frame.substr(1000, cut - 1000), frame.substr(cut)}), 1);
        COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
        CTmpHandle block;
        ASSERT_EQ(socket.ReceiveBytes(block), 0) << size;
        EXPECT_EQ(block.GetSize(), size);
        // Compared inside EXPECT_TRUE so that a failure does not print the whole payload.
        EXPECT_TRUE(Bytes(block) == payload) << size;
    }
}

TEST(FramedSocket, ContainersTravelInStreamForm)
{
    // The peer sends back what it received: one frame.
    Server server(
        [](int fd, Server& s) {
            std::string head = s.ReadBytes(fd, 4);
            if (head.size() != 4)
                return;
            // Each byte goes through uint8_t first: a char can be signed, and a byte from 0x80 up
            // would then spread its sign over the higher bytes.
            uint32_t n = (uint32_t(uint8_t(head[0])) << 24) | (uint32_t(uint8_t(head[1])) << 16) |
                         (uint32_t(uint8_t(head[2])) << 8) | uint8_t(head[3]);
            std::string payload = s.ReadBytes(fd, n);
            // Recorded before the answer is sent, so the record is there once the client has its
            // container, and the test need not poll for it.
            s.Record(payload);
            Server::SendAll(fd, head + payload);
        },
        1);
    CB_LLArray sent;
    sent.SetWithInt32(1, 42);
    sent.SetWithCString(2, const_cast<char*>("router command"));
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    ASSERT_EQ(socket.SendCB_LLArray(sent), 0);
    CB_LLArray* back = socket.ReceiveCB_LLArray();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValue<long>(1, 0), 42);
    EXPECT_STREQ(back->GetAsChar(2), "router command");
    // The received container belongs to the caller, who must delete it.
    delete back;
    // The payload is the container's whole stream form: it reads back on its own.
    CTmpHandle payload;
    std::string recorded = server.Records().at(0);
    ASSERT_TRUE(payload.SetBytes(recorded.data(), static_cast<long>(recorded.size()), 0));
    CB_LLArray* again = payload.GetBytesAs_CB_LLArray();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetValue<long>(1, 0), 42);
    delete again;
}

TEST(FramedSocket, ARefusedConnectionIsASocketErrorNotAFailedObject)
{
    // Clears any error left from before, so the code read at the end comes from this connection.
    ZIM_ClearError();
    COS_TCP_Socket socket(kLoopback, static_cast<short>(loopback::UnusedPort()), kOS_SocketNetDefault);
    EXPECT_EQ(socket.GetLastSocketError(), 29016);
    // The object counts as constructed although it is not connected, so a caller must ask
    // GetLastSocketError before using it.
    EXPECT_EQ(socket.IsConstructFailed(), 0);
    EXPECT_EQ(ZIM_GetError(), 29016);
}

TEST(FramedSocket, ClosingTwiceIsHarmless)
{
    Server server(Receive(1), 1);
    COS_TCP_Socket socket(kLoopback, Port(server), kOS_SocketNetDefault);
    EXPECT_EQ(socket.CloseStream(), 0);
    EXPECT_EQ(socket.CloseStream(), 0);
    char byte = 1;
    EXPECT_EQ(socket.SendStream(1, &byte, 0), 29016);  // nothing left to send on
}

// The server side: listen, accept, then a second object on the accepted descriptor.
class ListeningSocket : public COS_TCP_Socket {
public:
    // Starts without a descriptor; NewStream makes one later.
    ListeningSocket() : COS_TCP_Socket(-1L) {}
    // Reads back the port the system chose for a bind to port 0, so it is useful only after
    // BindStream. The address starts zeroed, so a failed query gives 0.
    int BoundPort()
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
};

TEST(FramedSocket, AnAcceptedConnectionIsWrappedAndExchangesFrames)
{
    ListeningSocket listener;
    // The socket must be listening before its port is handed to the client thread, or the
    // connection could be refused.
    ASSERT_EQ(listener.NewStream(kOS_SocketNetDefault), 0);
    ASSERT_EQ(listener.BindStream(0), 0);
    ASSERT_EQ(listener.ListenStreamPassive(), 0);
    short port = static_cast<short>(listener.BoundPort());
    std::thread client([port] {
        COS_TCP_Socket socket(kLoopback, port, kOS_SocketNetDefault);
        char text[] = "from the client";
        socket.SendBytes(text, static_cast<long>(strlen(text)));
    });
    long accepted = -1;
    ASSERT_EQ(listener.AcceptStream(accepted), 0);
    ASSERT_GE(accepted, 0);
    // The accepted descriptor gets an object of its own; the listener keeps the listening one.
    COS_TCP_Socket served(accepted);
    CTmpHandle block;
    EXPECT_EQ(served.ReceiveBytes(block), 0);
    EXPECT_EQ(Bytes(block), "from the client");
    // The thread must be joined before its object goes out of scope, or the program is terminated.
    client.join();
}

TEST(FramedSocket, TheExportedCallsForwardToTheSystem)
{
    int fd = export_socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    // The port stays 0, so the system picks a free one and the test cannot collide with a port in
    // use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(export_bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(export_listen(fd, 1), 0);
    EXPECT_NE(export_gethostbyname("127.0.0.1"), nullptr);
    // -1 is no valid descriptor, so the system's own failure value must come back through the
    // call.
    EXPECT_EQ(export_shutdown(-1, SHUT_RDWR), -1);
    close(fd);
}
