// test_remote_client.cpp — the remote router client against a fake router listening on the
// router's message port in this process: the login with its record and the interface-version
// check, the router that is not running, execute and the column reads, cursors and their
// release, hostile replies, and the login with dialog.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "database/UZIMdb_RemoteClient.h"
#include "database/ZIMdb_LoginDialog.h"
#include "dialog_test_support.h"
#include "foundation/UOS_Handle.h"
#include "platform/UOS_InterApplicationEvent.h"

namespace {

// Drives CZIMdb_RemoteClient through its public calls while a handler in the same process plays
// the router. A test puts raw reply bytes into gAnswers under a request id, calls the client, and
// then checks both the client's results and what RouterHandler stored in gRequests. Both
// containers are shared between tests, so SetUp refills them. StartRouter has to run before a call
// that expects an answer; without it the client finds nobody on the port.
struct Request {
    long id;
    int32_t session;
    std::string data;  // the request data after the head
};

// Kept in order of arrival, so back() is the latest request that a client call caused.
std::vector<Request> gRequests;
// What the router answers per request id: the reply's bytes ("" answers nothing).
std::map<long, std::string> gAnswers;

// Lays out five 32-bit words in native byte order, followed by the data. The fifth word is
// data.size() unless length is 0 or more: Reply(0, 0, 0, 0, "abc", 100000) announces 100000 bytes
// and carries 3.
std::string Reply(int32_t session, int32_t error, int32_t columns = 0, int32_t affected = 0,
                  const std::string& data = "", long length = -1)
{
    int32_t words[5] = {session, error, columns, affected,
                        static_cast<int32_t>(length >= 0 ? length : static_cast<long>(data.size()))};
    return std::string(reinterpret_cast<const char*>(words), sizeof words) + data;
}

short RouterHandler(char*, long id, void* data, long length, COS_Handle* reply)
{
    // A request shorter than its head is still recorded, with session 0 and no data, so that it
    // counts in the list of ids.
    Request request{id, 0, ""};
    if (length >= kRemoteRequestHead) {
        int32_t size = 0;
        // The head holds the session in bytes 0 to 3 and the data size in bytes 4 to 7. They are
        // copied out because the raw buffer need not be aligned for an int32_t.
        memcpy(&request.session, data, 4);
        memcpy(&size, static_cast<char*>(data) + 4, 4);
        EXPECT_EQ(size, length - kRemoteRequestHead) << "request " << id;
        request.data.assign(static_cast<char*>(data) + kRemoteRequestHead, static_cast<size_t>(length - kRemoteRequestHead));
    }
    gRequests.push_back(request);
    auto answer = gAnswers.find(id);
    // An id missing from gAnswers acts like an empty entry: the reply handle is left untouched
    // while the handler still returns 0.
    if (answer != gAnswers.end() && !answer->second.empty())
        reply->SetBytes(const_cast<char*>(answer->second.data()), static_cast<long>(answer->second.size()), 0);
    return 0;
}

// Repeated ids stay in the list, which lets a test count the attempts made for one request.
std::vector<long> Ids()
{
    std::vector<long> ids;
    for (const Request& r : gRequests)
        ids.push_back(r.id);
    return ids;
}

class RemoteClientTest : public dlg_test::DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        mApp->StartErrorLog();
        gRequests.clear();
        // These are the answers a plain login needs; it then holds session 42. The texts are built
        // with an explicit length so that the terminator is sent too: std::string("21\0", 3) has
        // three bytes, while the literal alone would give two.
        gAnswers = {{kRemoteReq_ProcessInfo, Reply(0, 0, 0, 0, std::string(8, '\1'))},
                    {kRemoteReq_InterfaceVersion, Reply(0, 0, 0, 0, std::string("21\0", 3))},
                    {kRemoteReq_Login, Reply(42, 0)},
                    {kRemoteReq_Release, Reply(0, 0)}};
    }
    void TearDown() override
    {
        // The router stops listening before the base class deletes the application.
        mRouter.reset();
        DialogTest::TearDown();
    }
    void StartRouter()
    {
        // The port is served only as long as this object lives. The ASSERT below leaves just this
        // method, so a test goes on after a failure here.
        mRouter = std::make_unique<COS_InterApplicationEvent>(const_cast<char*>(kZIMdbRemoteRouterPort), RouterHandler);
        ASSERT_NE(mRouter->GetEndpoint(), nullptr);
    }
    std::string ErrorLog()
    {
        CString text;
        mApp->ErrorLogIntoString(text);
        // A std::string must not be made from a null pointer, so a null text becomes "".
        return text.Get() != nullptr ? text.Get() : "";
    }

    std::unique_ptr<COS_InterApplicationEvent> mRouter;
};

TEST_F(RemoteClientTest, LoginSendsTheRecordAfterTheRouterAndVersionChecks)
{
    StartRouter();
    auto client = std::make_unique<CZIMdb_RemoteClient>(kZIMdb_ErrorAlert | kZIMdb_UTF8);
    EXPECT_TRUE(gRequests.empty()) << "making the client sends nothing";
    // 300 characters are more than the 256-byte name field holds, so the client has to cut the
    // name.
    std::string user(300, 'u');
    CString profile(const_cast<char*>("[Login]\rAlias=ORCL\r"));
    ASSERT_EQ(client->doDBLogin(user.data(), const_cast<char*>("geheim"), &profile), 0);
    EXPECT_EQ(client->GetSessionNumber(), 42);
    EXPECT_EQ(Ids(), (std::vector<long>{116, 115, 100}));

    const std::string& record = gRequests.back().data;
    // The record has fixed offsets: flags at 0, user name at 4, password at 260, profile text at
    // 516, process id in the four bytes from 4616. A changed field size moves everything behind
    // it.
    ASSERT_EQ(record.size(), 4620u);
    int32_t flags = 0;
    memcpy(&flags, record.data(), 4);
    EXPECT_EQ(flags, kZIMdb_UTF8) << "the error-alert bit is cleared";
    EXPECT_EQ(record.substr(4, 256), std::string(256, 'u')) << "a long name fills its field without terminator";
    // Seven bytes are compared for six letters, so the terminator is checked as well.
    EXPECT_EQ(record.substr(260, 7), std::string("geheim\0", 7));
    EXPECT_EQ(record.substr(516, 20), std::string("[Login]\rAlias=ORCL\r\0", 20));
    uint32_t low = 0;
    memcpy(&low, record.data() + 4616, 4);
    EXPECT_EQ(low, static_cast<uint32_t>(getpid()));

    // The destructor ends the session it holds.
    client.reset();
    EXPECT_EQ(gRequests.back().id, kRemoteReq_Release);
    EXPECT_EQ(gRequests.back().session, 42);
}

TEST_F(RemoteClientTest, InterfaceVersionDecidesWhetherTheLoginIsSent)
{
    struct Case {
        const char* name;
        std::string answer;
        short expected;
        const char* version;  // as the error names it
    };
    // The 21 from SetUp is accepted, while 19 is refused. A router error outweighs the text, so
    // the 25 is reported as [0]. A router that gives no answer to this request does not stop the
    // login.
    const Case cases[] = {
        {"version 19", Reply(0, 0, 0, 0, std::string("19\0", 3)), kZIMErr_RouterNoResult, "[19]"},
        {"router error", Reply(0, 3, 0, 0, std::string("25\0", 3)), kZIMErr_RouterNoResult, "[0]"},
        {"empty text", Reply(0, 0), kZIMErr_RouterNoResult, "[0]"},
        {"no answer at all passes", "", 0, ""},
    };
    StartRouter();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAnswers[kRemoteReq_InterfaceVersion] = c.answer;
        gRequests.clear();
        // Clears the messages of the previous case, which would otherwise satisfy the searches
        // below.
        mApp->ClearErrors();
        CZIMdb_RemoteClient client(0);
        EXPECT_EQ(client.doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), nullptr), c.expected);
        // The client is still alive here and has not sent its release, so a login that was sent is
        // the last request.
        bool loginSent = Ids().back() == kRemoteReq_Login;
        EXPECT_EQ(loginSent, c.expected == 0);
        if (c.expected != 0) {
            std::string expected = std::string("interface has not a valid interface version ") + c.version;
            EXPECT_NE(ErrorLog().find(expected), std::string::npos) << ErrorLog();
            EXPECT_NE(ErrorLog().find("Critical errors are detected."), std::string::npos);
        }
    }
}

TEST_F(RemoteClientTest, ARouterThatIsNotRunningIsLaunchedAndItsFailureReported)
{
    // Nothing listens on the router's port, and the router's application is not there.
    CZIMdb_RemoteClient client(0);
    short code = client.doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), nullptr);
    EXPECT_NE(code, 0);
    std::string log = ErrorLog();
    EXPECT_NE(log.find("ZIM.Oracle.Router.app not running."), std::string::npos) << log;
    EXPECT_NE(log.find("Critical errors are detected."), std::string::npos);
    EXPECT_EQ(log.find("RPC to ZIM.Oracle.Router.app failed."), std::string::npos)
        << "the failed requests before the launch are cleared";
    EXPECT_EQ(mApp->CountErrors(100), 2);
    // Without a router every request fails after its attempts and says so.
    mApp->ClearErrors();
    CString name;
    EXPECT_EQ(client.doDBConnectionName(name), kZIMErr_Missing);
    EXPECT_NE(ErrorLog().find("RPC to ZIM.Oracle.Router.app failed."), std::string::npos);
}

TEST_F(RemoteClientTest, ExecuteAndTheColumnReads)
{
    StartRouter();
    CZIMdb_RemoteClient client(kZIMdb_UTF8);
    ASSERT_EQ(client.doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), nullptr), 0);
    // The third and fourth words are 3 columns and 7 affected rows, read back below through the
    // client's getters.
    gAnswers[kRemoteReq_Execute] = Reply(0, 0, 3, 7);
    CString sql(const_cast<char*>("SELECT a FROM t"));
    ASSERT_EQ(client.Exec(sql), 0);
    EXPECT_EQ(gRequests.back().id, kRemoteReq_Execute);
    EXPECT_EQ(gRequests.back().session, 42);
    EXPECT_EQ(gRequests.back().data, std::string("SELECT a FROM t\0", 16));
    EXPECT_EQ(client.GetMaxColCount(), 3);
    EXPECT_EQ(client.GetAffecedRows(), 7);
    EXPECT_EQ(client.GetCurRowCount(), 1);

    gAnswers[kRemoteReq_NextRow] = Reply(0, 0);
    // Any value other than 1 would do; it makes the reset by doDBNextRow visible.
    client.SetCurColCount(5);
    EXPECT_EQ(client.doDBNextRow(), 0);
    EXPECT_EQ(client.GetCurColCount(), 1);
    gAnswers[kRemoteReq_NextRow] = Reply(0, 100);
    client.SetCurColCount(5);
    EXPECT_EQ(client.doDBNextRow(), 100);
    EXPECT_EQ(client.GetCurColCount(), 5) << "the end leaves the column";

    // A Mac Roman text: converted for the string read, as sent for the character read.
    gAnswers[kRemoteReq_ColumnText] = Reply(0, 0, 0, 0, std::string("Gr\x9F\0", 4));
    CString text;
    EXPECT_EQ(client.doDBGetColAsString(text), 0);
    EXPECT_STREQ(text.Get(), "Gr\xC3\xBC");
    char buffer[16];
    // Goes in as the buffer's size, 16, and comes back as the text's length without terminator, 3.
    long length = sizeof buffer;
    EXPECT_EQ(client.doDBGetColAsChar(buffer, length), 0);
    EXPECT_STREQ(buffer, "Gr\x9F");
    EXPECT_EQ(length, 3);
    gAnswers[kRemoteReq_ColumnText] = Reply(0, 0, 0, 0, std::string("123\0", 4));
    long number = 0;
    EXPECT_EQ(client.doDBGetColAsLong(number), 0);
    EXPECT_EQ(number, 123);
    // Unlike the character read, this length includes the terminator: "123" counts as 4.
    EXPECT_EQ(client.doDBGetColDataLength(length), 0);
    EXPECT_EQ(length, 4);
    // The reply carries an error and still announces 40 bytes. The error decides, and the 99 set
    // below shows that length is really reset to 0.
    gAnswers[kRemoteReq_ColumnText] = Reply(0, 9, 0, 0, "", 40);
    length = 99;
    EXPECT_EQ(client.doDBGetColDataLength(length), 9);
    EXPECT_EQ(length, 0);

    // The router's error: its text asked for and reported.
    gAnswers[kRemoteReq_Execute] = Reply(0, 904, 3, 7);
    // The percent signs have to arrive unchanged; used as a format, this text would ask for
    // arguments nobody passed. The client's stored error text ends with a carriage return.
    gAnswers[kRemoteReq_LastErrorText] = Reply(0, 0, 0, 0, std::string("ORA-00904 %s%n\0", 15));
    client.ClearLastError();
    EXPECT_EQ(client.Exec(sql), 904);
    // The failed reply names 3 columns, but the count is 0 after an error.
    EXPECT_EQ(client.GetMaxColCount(), 0);
    EXPECT_EQ(Ids().back(), kRemoteReq_LastErrorText);
    EXPECT_STREQ(client.GetLastError().Get(), "ORA-00904 %s%n\r");

    short size = 0;
    size_t sent = gRequests.size();
    EXPECT_EQ(client.doDBGetColDisplaySize(1, size), 0);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(gRequests.size(), sent) << "the display size asks nothing";
}

TEST_F(RemoteClientTest, CursorsHaveTheirOwnSessionAndEndIt)
{
    StartRouter();
    CZIMdb_RemoteClient client(0);
    ASSERT_EQ(client.doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), nullptr), 0);
    gAnswers[kRemoteReq_NewCursor] = Reply(0, 5);
    EXPECT_EQ(client.doCreateCursor(), nullptr) << "a refused cursor";
    // Session 43 differs from the login's 42, so the session of a request shows whether the cursor
    // or the connection sent it.
    gAnswers[kRemoteReq_NewCursor] = Reply(43, 0);
    CZIMdb* cursor = client.doCreateCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->IsCursor(), 1);
    gAnswers[kRemoteReq_Commit] = Reply(0, 0);
    EXPECT_EQ(cursor->doCommit(), 0);
    EXPECT_EQ(gRequests.back().session, 43);
    // The connection's own release follows only when client goes out of scope, so the last request
    // here belongs to the cursor.
    cursor->Release();
    EXPECT_EQ(gRequests.back().id, kRemoteReq_Release);
    EXPECT_EQ(gRequests.back().session, 43);
}

TEST_F(RemoteClientTest, RepliesShorterThanTheirHeadOrLengthAreNotReadBeyond)
{
    StartRouter();
    CZIMdb_RemoteClient client(0);
    // Six bytes are fewer than the 20 of the five-word head, so no attempt yields a usable reply.
    gAnswers[kRemoteReq_Tables] = std::string("\0\0\0\0\0\0", 6);
    CString list;
    EXPECT_EQ(client.doDBGetAllTables(list), kZIMErr_Missing);
    std::vector<long> ids = Ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), kRemoteReq_Tables), 10) << "ten attempts";

    // A length beyond the bytes sent, and a text without its terminator.
    gAnswers[kRemoteReq_ColumnBinary] = Reply(0, 0, 0, 0, "abc", 100000);
    CTmpHandle data;
    EXPECT_EQ(client.doDBGetColAsBinary(data), 0);
    // The size follows the 3 bytes that arrived, not the 100000 announced.
    EXPECT_EQ(data.GetSize(), 3);
    gAnswers[kRemoteReq_Tables] = Reply(0, 0, 0, 0, "t1\rt2");
    EXPECT_EQ(client.doDBGetAllTables(list), 0);
    EXPECT_STREQ(list.Get(), "t1\rt2");
}

TEST_F(RemoteClientTest, LoginWithDialogAsksForTheOracleLogin)
{
    // A lambda without captures can still reach a static. It outlives the test, so it is cleared
    // first.
    static std::vector<short> asked;
    asked.clear();
    ZIMdb_SetLoginDialog([](short id, long, CString* profile, CString& result) {
        asked.push_back(id);
        // The client takes the user name for its login record from this profile entry.
        profile->SetProfileData(const_cast<char*>("Login"), const_cast<char*>("User"), const_cast<char*>("scott"));
        result.SetNil();
    });
    StartRouter();
    CZIMdb_RemoteClient client(0);
    EXPECT_EQ(client.doDBLoginWithDlog(nullptr), 0);
    // The dialog function is set globally, so it is removed again before another test can meet it.
    ZIMdb_SetLoginDialog(nullptr);
    EXPECT_EQ(asked, std::vector<short>{30005});
    // The name field starts behind the four bytes of flags; the sixth byte compared is the
    // terminator.
    EXPECT_EQ(gRequests.back().data.substr(4, 6), std::string("scott\0", 6));
}

}  // namespace
