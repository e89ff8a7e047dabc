// test_inter_application_event.cpp — inter-application events: the request's bytes, reading
// hostile requests, requests and replies between two endpoints and to the endpoint's own
// port, the application hook before the handler, unknown ports, taken names, and the C entry
// points with the process-wide reply.
#include <cstring>
#include <string>
#include <vector>

#include <CoreFoundation/CFMessagePort.h>

#include "application_test_support.h"
#include "foundation/UOS_Handle.h"
#include "platform/IMAC_InterApplicationEvent.h"
#include "platform/UOS_InterApplicationEvent.h"
#include "platform/ZIM_NetworkServiceObjects.h"

namespace {

using namespace app_test;

std::vector<std::string> gSeen;  // "<who> <sender> <id> <data>" of every request, in order
std::string gAnswer;             // what the handler writes into the reply ("" writes nothing)

// The sender is read as a C string, but the data is taken by its length alone, so it needs no
// terminator. A hook call for "ping" sent by qm.self with id 9 gives "hook qm.self 9 ping".
std::string Describe(const char* who, char* sender, long id, void* data, long length)
{
    return std::string(who) + " " + sender + " " + std::to_string(id) + " " +
           std::string(static_cast<char*>(data), static_cast<size_t>(length));
}

// Records the request before it answers. With gAnswer empty the reply block is not touched at all,
// which is how the tests produce a request that is handled but gets no reply bytes.
short Handler(char* sender, long id, void* data, long length, COS_Handle* reply)
{
    gSeen.push_back(Describe("handler", sender, id, data, length));
    if (!gAnswer.empty())
        reply->SetBytes(gAnswer.data(), static_cast<long>(gAnswer.size()), 0);
    return 0;
}

// Writes to the same gSeen list as Handler, so the position of the "hook" entry against the
// "handler" entry shows which of the two ran first.
class HookedProduct : public TestProduct {
public:
    short AppInterAppEvent(char* sender, long id, void* data, long length, COS_Handle*, void*) override
    {
        gSeen.push_back(Describe("hook", sender, id, data, length));
        return 0;
    }
};

// Plain new throws instead of returning null, so whenever this function returns, it returns 1.
short MakeHookedProduct()
{
    return new HookedProduct() != nullptr ? 1 : 0;
}

// A block without an OS handle reads as "" and is not locked. Otherwise the copy goes by the
// block's size, so zero bytes inside the reply survive.
std::string Bytes(COS_Handle& block)
{
    if (block.Get_OS_Handle() == nullptr)
        return "";
    return std::string(block.Lock(), static_cast<size_t>(block.GetSize()));
}

std::string Int32(int32_t value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);  // the machine's byte order
}

class InterAppEvents : public AppTest {
protected:
    // The factory has to be in place before Start(), or the application would come up without the
    // hook. The records are cleared last, so that each test counts only its own requests and
    // begins with a handler that answers nothing.
    void SetUp() override
    {
        AppTest::SetUp();
        gMakeProduct = MakeHookedProduct;
        Start();
        gSeen.clear();
        gAnswer.clear();
    }
};

}  // namespace

// The header takes 4 + 32 + 4 + 4 = 44 bytes: the sender begins at offset 4, the id at 36, the
// length at 40 and the data at 44. Three data bytes make 47.
TEST(InterAppRequest, HeaderThenData)
{
    std::string out;
    ASSERT_TRUE(IMAC_InterApplicationEvent::BuildRequest("client", 7, "abc", 3, out));
    std::string expected = std::string(4, '\0')              // reserved
                           + "client" + std::string(26, '\0')  // sender in its 32 bytes
                           + Int32(7)                          // message id
                           + Int32(3)                          // data length
                           + "abc";
    EXPECT_EQ(out.size(), 47u);
    EXPECT_EQ(out, expected);

    std::string longName(40, 'n');
    ASSERT_TRUE(IMAC_InterApplicationEvent::BuildRequest(longName.c_str(), 1, nullptr, 0, out));
    EXPECT_EQ(out.substr(4, 32), std::string(31, 'n') + '\0');  // cut, still terminated
    // Null data is accepted with length 0, as just above, but refused once a length is claimed for
    // it. A negative length is refused even when there is data.
    EXPECT_FALSE(IMAC_InterApplicationEvent::BuildRequest("x", 1, nullptr, 5, out));
    EXPECT_FALSE(IMAC_InterApplicationEvent::BuildRequest("x", 1, "a", -1, out));
}

TEST(InterAppRequest, ReadingRefusesWhatDoesNotAddUp)
{
    std::string good;
    // The negative id checks that the sign survives both writing and reading. The request is 44 +
    // 4 = 48 bytes long.
    IMAC_InterApplicationEvent::BuildRequest("peer", -5, "data", 4, good);
    std::string negative = good;
    // Offset 40 is the length field, behind 4 reserved bytes, 32 of sender and 4 of id. Patching
    // it leaves the rest of the request valid, so a refusal can only come from the length.
    negative.replace(40, 4, Int32(-1));
    std::string beyond = good;
    // Claims 5 bytes where 4 follow, the smallest overrun there is.
    beyond.replace(40, 4, Int32(5));
    struct Case {
        const char* name;
        std::string bytes;
        bool ok;
    };
    // 43 bytes is one short of the header. Extra bytes behind the data do no harm, since the
    // length field and not the size of the block says where the data ends.
    const Case cases[] = {
        {"whole", good, true},
        {"shorter than the header", good.substr(0, 43), false},
        {"negative length", negative, false},
        {"length beyond the data", beyond, false},
        {"extra bytes after the data", good + "zz", true},
    };
    for (const Case& c : cases) {
        ZIM_InterAppRequest request;
        bool ok = IMAC_InterApplicationEvent::ParseRequest(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                           static_cast<long>(c.bytes.size()), request);
        EXPECT_EQ(ok, c.ok) << c.name;
        // The fields are compared only for accepted requests; a refused one promises nothing about
        // what is in the structure.
        if (ok) {
            EXPECT_STREQ(request.sender, "peer");
            EXPECT_EQ(request.id, -5);
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(request.data), 4), "data");
        }
    }
    // All 32 sender bytes are filled, so no terminator arrives with the request. The reader has to
    // end the name itself, which costs the last character and leaves 31.
    std::string unterminated = good;
    unterminated.replace(4, 32, std::string(32, 'A'));
    ZIM_InterAppRequest request;
    ASSERT_TRUE(IMAC_InterApplicationEvent::ParseRequest(
        reinterpret_cast<const unsigned char*>(unterminated.data()), static_cast<long>(unterminated.size()), request));
    EXPECT_EQ(std::string(request.sender), std::string(31, 'A'));
}

// The sender waits for a reply that only its own process can give. The test never runs the loop
// itself, so both records and the reply must be there when SendMessage returns.
TEST_F(InterAppEvents, ARequestToTheOwnPortIsAnsweredWithoutDeadlock)
{
    gAnswer = "pong";
    COS_InterApplicationEvent self(T("qm.self"), Handler);
    ASSERT_NE(self.GetEndpoint(), nullptr);
    COS_Handle reply;
    EXPECT_EQ(self.SendMessage(T("qm.self"), 9, T("ping"), 4, &reply), 0);
    EXPECT_EQ(Bytes(reply), "pong");
    // The application's hook sees the request first, then the handler.
    EXPECT_EQ(gSeen, (std::vector<std::string>{"hook qm.self 9 ping", "handler qm.self 9 ping"}));
    reply.Free();
}

TEST_F(InterAppEvents, TwoEndpointsExchangeRequestsAndReplies)
{
    // An endpoint without a handler can still send and receive replies.
    COS_InterApplicationEvent client(T("qm.client"), nullptr);
    COS_InterApplicationEvent server(T("qm.server"), Handler);
    gAnswer = std::string(100000, 'r');  // a reply larger than one socket buffer
    std::string data(200000, 'd');
    COS_Handle reply;
    EXPECT_EQ(client.SendMessage(T("qm.server"), 3, data.data(), static_cast<long>(data.size()), &reply), 0);
    EXPECT_EQ(Bytes(reply), gAnswer);
    ASSERT_EQ(gSeen.size(), 2u);
    // Entry 0 is the hook's and entry 1 the handler's. The sender named there is the client's own
    // port, not the port the request was sent to.
    EXPECT_EQ(gSeen[1], "handler qm.client 3 " + data);
    reply.Free();
}

// The same error comes back with and without a reply block, so a caller that does not wait still
// learns that the port is missing.
TEST_F(InterAppEvents, AnUnknownPortCannotBeSentTo)
{
    COS_InterApplicationEvent client(T("qm.lonely"), nullptr);
    COS_Handle reply;
    EXPECT_EQ(client.SendMessage(T("qm.nobody"), 1, nullptr, 0, &reply), 29030);
    EXPECT_EQ(client.SendMessage(T("qm.nobody"), 1, nullptr, 0, nullptr), 29030);
}

TEST_F(InterAppEvents, NoReplyBytesLeaveTheReplyBlockAsItWas)
{
    COS_InterApplicationEvent endpoint(T("qm.quiet"), Handler);
    COS_Handle reply;
    ASSERT_TRUE(reply.SetBytes(T("old"), 3, 0));
    // The handler ran but wrote nothing, since SetUp left gAnswer empty. The send still counts as
    // a success, and the two records below prove that the request was delivered.
    EXPECT_EQ(endpoint.SendMessage(T("qm.quiet"), 2, T("x"), 1, &reply), 0);
    EXPECT_EQ(Bytes(reply), "old");
    EXPECT_EQ(gSeen.size(), 2u);
    reply.Free();
}

TEST_F(InterAppEvents, ATakenNameCannotBeRegisteredUntilItsOwnerEnds)
{
    // Created with new so that the test can end this endpoint in the middle, while the second
    // object lives on.
    auto* first = new COS_InterApplicationEvent(T("qm.taken"), Handler);
    IOS_InterApplicationEvent* second = ZIM_NewInterAppEventObject();
    EXPECT_EQ(second->Initalize(nullptr, T("qm.taken")), 29029);
    delete first;  // its endpoint ends with it and gives the name free
    // The object whose first attempt failed can be initialised again; the failure does not use it
    // up.
    EXPECT_EQ(second->Initalize(nullptr, T("qm.taken")), 0);
    std::string tooLong(256, 'L');
    EXPECT_EQ(second->Initalize(nullptr, tooLong.data()), 29029);
    delete static_cast<IMAC_InterApplicationEvent*>(second);
}

TEST_F(InterAppEvents, AnEndedEndpointReceivesNothing)
{
    COS_InterApplicationEvent client(T("qm.sender"), nullptr);
    auto* gone = new COS_InterApplicationEvent(T("qm.gone"), Handler);
    delete gone;
    // The result is the same as for a name that was never registered.
    EXPECT_EQ(client.SendMessage(T("qm.gone"), 1, nullptr, 0, nullptr), 29030);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(InterAppEvents, MalformedRequestsReachNobodyAndGetNoReply)
{
    COS_InterApplicationEvent endpoint(T("qm.strict"), Handler);
    std::string good;
    IMAC_InterApplicationEvent::BuildRequest("peer", 1, "abc", 3, good);
    std::string beyond = good;
    beyond.replace(40, 4, Int32(1000));
    // SendMessage builds its own well-formed requests, so the broken bytes have to go straight to
    // the port.
    CFMessagePortRef remote = CFMessagePortCreateRemote(nullptr, CFSTR("qm.strict"));
    ASSERT_NE(remote, nullptr);
    for (const std::string& bytes : {good.substr(0, 20), beyond}) {
        CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
        CFDataRef answer = nullptr;
        // The two timeouts are 5 seconds each. Success with a null answer means that the port took
        // the message and returned no data; a port that failed to respond would give a timeout
        // code instead.
        EXPECT_EQ(CFMessagePortSendRequest(remote, 1, data, 5, 5, kCFRunLoopDefaultMode, &answer), kCFMessagePortSuccess);
        EXPECT_EQ(answer, nullptr);
        CFRelease(data);
    }
    CFRelease(remote);
    EXPECT_TRUE(gSeen.empty());
}

TEST_F(InterAppEvents, TheCEntryPointsKeepOnlyTheLastReply)
{
    void* event = New_COS_InterApplicationEvent(T("qm.c"), Handler);
    ASSERT_NE(event, nullptr);
    gAnswer = "reply bytes";
    // Starts at a value no reply can have, so that a call which leaves the length unset is
    // noticed.
    long length = -1;
    void* bytes = nullptr;
    ASSERT_EQ(SendMessage_COS_InterApplicationEvent(event, T("qm.c"), 4, T("q"), 1, &length, &bytes), 0);
    ASSERT_EQ(length, 11);
    EXPECT_EQ(std::string(static_cast<char*>(bytes), 11), "reply bytes");
    // The copy function takes no buffer size, so the caller must provide the room the last send
    // reported, here 11 bytes. No terminator is counted.
    char copy[11];
    EXPECT_EQ(CopyReplyData_COS_InterApplicationEvent(copy), 0);
    EXPECT_EQ(std::string(copy, 11), "reply bytes");

    // A request answered with nothing reports no reply, not the previous one.
    gAnswer.clear();
    ASSERT_EQ(SendMessage_COS_InterApplicationEvent(event, T("qm.c"), 5, T("q"), 1, &length, &bytes), 0);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(CopyReplyData_COS_InterApplicationEvent(copy), 29003);

    // Without a reply length nothing waits: the request is handled when the loop runs next.
    gSeen.clear();
    ASSERT_EQ(SendMessage_COS_InterApplicationEvent(event, T("qm.c"), 6, T("later"), 5, nullptr, nullptr), 0);
    // Each turn waits at most 10 ms and returns after one handled source. The limit of 200 turns
    // ends the test after about two seconds if the request never arrives.
    for (int i = 0; i < 200 && gSeen.size() < 2; ++i)
        CFRunLoopRunInMode(kCFRunLoopDefaultMode, 0.01, true);
    EXPECT_EQ(gSeen, (std::vector<std::string>{"hook qm.c 6 later", "handler qm.c 6 later"}));
    delete static_cast<COS_InterApplicationEvent*>(event);
}
