// test_router_client.cpp — the router client against a fake router: the login and the
// commands it sends, the result set read row by column, lists and their text conversion,
// the data-source list's own socket, cursors, blobs, the refused and failed exchanges, and
// the transit files with their time-out.
#include <cstdio>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>

#include "database/ZIMdb_LoginDialog.h"
#include "db_test_support.h"
#include "router_test_support.h"

namespace {

using namespace router_test;
using qm_db_test::ErrorListCapture;

std::string Text(CB_LLArray& array, long id)
{
    CString* text = array.GetAsCString(id);
    return text != nullptr && text->Get() != nullptr ? text->Get() : "<none>";
}

// -1 stands for a missing item; 0 could not, since the login sends 0 as its session.
long Number(CB_LLArray& array, long id)
{
    return array.GetValue<long>(id, -1L);
}

std::string ProfileValue(const std::string& profile, const char* section, const char* key)
{
    CString text(const_cast<char*>(profile.c_str()));
    CString value;
    text.GetProfileData(const_cast<char*>(section), const_cast<char*>(key), const_cast<char*>("<none>"), value);
    return value.Get() != nullptr ? value.Get() : "";
}

std::unique_ptr<CB_LLArray> LoginReply(long session)
{
    // The session number is what makes a login reply a success; a reply without it is refused, as
    // LoginFailuresLeaveNoSocket checks.
    auto reply = std::make_unique<CB_LLArray>();
    reply->AddInt32(kRouterItem_Session, session);
    return reply;
}

// A result set of two rows of three columns, with its column names.
std::unique_ptr<CB_LLArray> TwoRows()
{
    auto reply = std::make_unique<CB_LLArray>();
    CB_LLArray* set = reply->InsArray(kRouterItem_ResultSet, 0);
    set->AddInt32(kRouterItem_RowCount, 2);
    // Three columns are announced but names and cells exist only for the first two, so column 3
    // serves as the missing value in the tests.
    set->AddInt32(kRouterItem_ColumnCount, 3);
    set->AddInt32(kRouterItem_Affected, 9);
    CB_LLArray* names = set->InsArray(kRouterItem_ColumnNames, 0);
    names->InsCString(1, const_cast<char*>("id"));
    names->InsCString(2, const_cast<char*>("name"));
    // Rows are numbered from kRes_Rows_First_Data_Node up and cells from 1, so the second row is
    // the node plus 1 and its name cell is item 2.
    CB_LLArray* row1 = set->InsArray(kRes_Rows_First_Data_Node, 0);
    row1->InsCString(1, const_cast<char*>("17"));
    row1->InsCString(2, const_cast<char*>("Anselm"));
    CB_LLArray* row2 = set->InsArray(kRes_Rows_First_Data_Node + 1, 0);
    row2->InsCString(1, const_cast<char*>("-4"));
    row2->InsCString(2, const_cast<char*>("B"));
    return reply;
}

// Replies are queued in the fake router before the client sends the command they answer, and the
// commands it received are read back afterwards. Once LogIn has run, command 0 is the login, so a
// test's own first command is at index 1.
class RouterClientTest : public ::testing::Test {
protected:
    // The last error outlives a test, so it is cleared before one that reads it.
    void SetUp() override { ZIM_ClearError(); }

    // A client logged in with session 77 over the fake router.
    void LogIn(CZIMdb_RouterClient& client)
    {
        mRouter.Reply(*LoginReply(77));
        CString profile(const_cast<char*>(mRouter.Profile().c_str()));
        ASSERT_EQ(client.doDBLogin(const_cast<char*>("anna"), const_cast<char*>("pw"), &profile), 0);
    }

    FakeRouter mRouter;
    ErrorListCapture mErrors;
};

TEST_F(RouterClientTest, LoginSendsTheUserTheProfileAndKeepsTheSocket)
{
    TestRouterClient client(0);
    mRouter.Reply(*LoginReply(77));
    CString profile(const_cast<char*>(mRouter.Profile().c_str()));
    // A Mac Roman u with diaeresis (0x9F) leaves as its two UTF-8 bytes.
    ASSERT_EQ(client.doDBLogin(const_cast<char*>("J\x9Frg"), const_cast<char*>("s\x9F"), &profile), 0);
    EXPECT_EQ(client.GetSessionID(), 77);
    EXPECT_TRUE(client.HasSocket());

    auto commands = mRouter.Commands();
    ASSERT_EQ(commands.size(), 1u);
    CB_LLArray& login = *commands[0];
    EXPECT_EQ(Number(login, kRouterItem_Command), kRouterCmd_Login);
    EXPECT_EQ(Number(login, kRouterItem_CmdSession), 0);
    EXPECT_EQ(Text(login, kRouterItem_User), "J\xC3\xBCrg");
    EXPECT_EQ(Text(login, kRouterItem_Password), "s\xC3\xBC");
    EXPECT_NE(Text(login, kRouterItem_Address), "<none>");
    // The router reads the values it needs from the profile it is sent.
    std::string sent = Text(login, kRouterItem_Profile);
    EXPECT_EQ(ProfileValue(sent, "ODBC-Setup", "Prompt"), "NoPrompt");
    // The encoding value follows the client's flags: 0 for this client, while the data-source test
    // below, made with kZIMdb_UTF8, sees 2048.
    EXPECT_EQ(ProfileValue(sent, "ODBCRouter-Setup", "StringEncoding"), "0");
    EXPECT_EQ(ProfileValue(sent, "ODBCRouter-Setup", "ProtocolVersion"), "2");
    EXPECT_EQ(ProfileValue(sent, "Login", "Port"), std::to_string(mRouter.Port()));
    EXPECT_EQ(profile.GetEncoding(), kZIMEncoding_UTF8) << "the caller's profile keeps its UTF-8 form";

    // Logout sends the session's logout and lets the socket go.
    auto ok = std::make_unique<CB_LLArray>();
    ok->AddInt32(kRouterItem_Error, 0);
    mRouter.Reply(*ok);
    EXPECT_EQ(client.doDBLogout(nullptr), 0);
    EXPECT_FALSE(client.HasSocket());
    commands = mRouter.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(Number(*commands[1], kRouterItem_Command), kRouterCmd_Logout);
    EXPECT_EQ(Number(*commands[1], kRouterItem_CmdSession), 77);
    EXPECT_EQ(commands[1]->GetItem(kRouterItem_LogoutProfile), nullptr);
}

TEST_F(RouterClientTest, ACommitIsSentAsTheseBytes)
{
    TestRouterClient client(0);
    LogIn(client);
    auto ok = std::make_unique<CB_LLArray>();
    mRouter.Reply(*ok);
    ASSERT_EQ(client.doCommit(), 0);
    auto raw = mRouter.Raw();
    ASSERT_EQ(raw.size(), 2u);
    // Stream header (version 1, Mac flag); item 10 = 5 and item 11 = 77, each as type tag 3
    // (32-bit integer), value, ID; the end marker; every number most significant byte first.
    const std::string expected(
        "\x00\x00\x00\x01" "\x00\x00\x00\x01"
        "\x00\x00\x00\x03" "\x00\x00\x00\x05" "\x00\x00\x00\x0A"
        "\x00\x00\x00\x03" "\x00\x00\x00\x4D" "\x00\x00\x00\x0B"
        "\x00\x00\x03\xE9",
        36);
    EXPECT_EQ(raw[1], expected);
}

TEST_F(RouterClientTest, ExecuteReadsTheResultSetRowByColumn)
{
    TestRouterClient client(0);
    LogIn(client);
    mRouter.Reply(*TwoRows());
    CString sql(const_cast<char*>("SELECT id, name FROM t"));
    ASSERT_EQ(client.Exec(sql), 0);
    auto commands = mRouter.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(Number(*commands[1], kRouterItem_Command), kRouterCmd_Execute);
    EXPECT_EQ(Number(*commands[1], kRouterItem_CmdSession), 77);
    EXPECT_EQ(Text(*commands[1], kRouterItem_Sql), "SELECT id, name FROM t");
    EXPECT_EQ(client.GetMaxColCount(), 3);
    EXPECT_EQ(client.GetAffecedRows(), 9);
    EXPECT_TRUE(client.GetCmdBuffer().IsNil());

    CString name;
    EXPECT_EQ(client.doDBGetColName(2, name), 0);
    EXPECT_STREQ(name.Get(), "name");
    EXPECT_EQ(client.doDBGetColName(3, name), 0) << "a column without a name is no error";
    EXPECT_TRUE(name.IsNil());

    ASSERT_EQ(client.doDBNextRow(), 0);
    long number = 0;
    // Each value read moves one column on: the number comes from column 1, the text from column 2
    // and the missing value from column 3, which leaves the count at 4. doDBNextRow starts again
    // at column 1.
    EXPECT_EQ(client.doDBGetColAsLong(number), 0);
    EXPECT_EQ(number, 17);
    char buffer[8] = "xxxxxxx";
    long length = 4;  // the capacity: three characters and the terminator
    EXPECT_EQ(client.doDBGetColAsChar(buffer, length), 0);
    EXPECT_STREQ(buffer, "Ans");
    // On return the length is that of the text without its terminator: "Anselm" cut to "Ans" gives
    // 3.
    EXPECT_EQ(length, 3);
    EXPECT_EQ(buffer[4], 'x') << "nothing written beyond the capacity";
    CString missing(const_cast<char*>("kept"));
    EXPECT_EQ(client.doDBGetColAsString(missing), kZIMErr_Missing);
    EXPECT_STREQ(missing.Get(), "kept");
    EXPECT_EQ(client.GetCurColCount(), 4) << "the column advances also past a missing value";

    ASSERT_EQ(client.doDBNextRow(), 0);
    EXPECT_EQ(client.doDBGetColAsLong(number), 0);
    EXPECT_EQ(number, -4);
    EXPECT_EQ(client.doDBNextRow(), kRouterErr_EndOfRows);
    // The row index stands one past the two rows after the end has been reported.
    EXPECT_EQ(client.RowIndex(), 3);

    short size = 0;
    EXPECT_EQ(client.doDBGetColDisplaySize(1, size), 0);
    EXPECT_EQ(size, 255);
}

// The router's columns count from 1: without a row format the result is still every cell of
// every row, the first column included.
TEST_F(RouterClientTest, ResultWithoutRowFormatHoldsEveryCellOfEveryRow)
{
    TestRouterClient client(0);
    LogIn(client);
    auto reply = std::make_unique<CB_LLArray>();
    CB_LLArray* set = reply->InsArray(kRouterItem_ResultSet, 0);
    set->AddInt32(kRouterItem_RowCount, 2);
    set->AddInt32(kRouterItem_ColumnCount, 3);
    // The six letters differ, so a skipped, repeated or swapped cell shows in the joined text.
    // With an empty row format nothing is put between them: abc and def make abcdef.
    const char* const cells[2][3] = {{"a", "b", "c"}, {"d", "e", "f"}};
    for (long r = 0; r < 2; ++r) {
        CB_LLArray* row = set->InsArray(kRes_Rows_First_Data_Node + r, 0);
        for (long c = 0; c < 3; ++c)
            row->InsCString(c + 1, T(cells[r][c]));
    }
    mRouter.Reply(*reply);
    CString all;
    EXPECT_EQ(client.ExecAndRecieveArrayf(all, T(""), T("SELECT 'a','b','c' UNION ALL SELECT 'd','e','f'")), 0);
    EXPECT_STREQ(all.Get(), "abcdef");
}

TEST_F(RouterClientTest, ExecuteRepliesWithoutRowsOrWithAnError)
{
    TestRouterClient client(0);
    LogIn(client);
    // An empty container is a valid answer: success with no result set, so the first doDBNextRow
    // already reports the end.
    auto empty = std::make_unique<CB_LLArray>();
    mRouter.Reply(*empty);
    CString sql(const_cast<char*>("DELETE FROM t"));
    EXPECT_EQ(client.Exec(sql), 0);
    EXPECT_EQ(client.doDBNextRow(), kRouterErr_EndOfRows);

    auto refused = std::make_unique<CB_LLArray>();
    refused->AddInt32(kRouterItem_Error, 42);
    // The two bytes C3 BC are one UTF-8 letter, which the client has to report as the single Mac
    // Roman byte 9F.
    refused->InsCString(kRouterItem_ErrorText, const_cast<char*>("no table Gr\xC3\xBC"));
    mRouter.Reply(*refused);
    client.ClearLastError();
    EXPECT_EQ(client.Exec(sql), 42);
    EXPECT_EQ(client.GetMaxColCount(), 0);
    // Reported once, in Mac Roman.
    EXPECT_STREQ(client.GetLastError().Get(), "no table Gr\x9F\r");
}

TEST_F(RouterClientTest, LoginFailuresLeaveNoSocket)
{
    // A case says which router the client meets: the fake one (listening), a profile without a
    // host (emptyHost) or a port nobody serves. reply is null where no exchange takes place,
    // expected is the login's code and reported the full error text.
    struct Case {
        const char* name;
        bool listening;
        bool emptyHost;
        std::function<std::unique_ptr<CB_LLArray>()> reply;
        short expected;
        const char* reported;
    };
    // The first two cases reach the router and fail on its answer; the last two never get a
    // connection and end with the same code and message. A refusal by the router keeps the
    // router's own code and text, 7 and "bad password".
    const Case cases[] = {
        {"no session in the reply", true, false, [] { return std::make_unique<CB_LLArray>(); },
         kRouterErr_LoginRefused, "TCP/IP socket or pipe is not connected! [10001]\r"},
        {"router refuses", true, false,
         [] {
             auto r = std::make_unique<CB_LLArray>();
             r->AddInt32(kRouterItem_Error, 7);
             r->InsCString(kRouterItem_ErrorText, const_cast<char*>("bad password"));
             return r;
         },
         7, "bad password\r"},
        {"empty host", false, true, nullptr, kZIMErr_BadStream, "TCP/IP socket or pipe is not connected! [29016]\r"},
        {"nobody listening", false, false, nullptr, kZIMErr_BadStream,
         "TCP/IP socket or pipe is not connected! [29016]\r"},
    };
    qm_test::TempFolder cwd("router_cwd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestRouterClient client(0);
        // Queued only for cases that reach the router; a reply nobody fetched could otherwise be
        // taken by a later case.
        if (c.reply)
            mRouter.Reply(*c.reply());
        std::string text = c.emptyHost ? "[Login]\rPort=1\r"
                           : c.listening ? mRouter.Profile()
                                         : "[Login]\rTCPIP=127.0.0.1\rPort=" + std::to_string(loopback::UnusedPort()) + "\r";
        CString profile(const_cast<char*>(text.c_str()));
        EXPECT_EQ(client.doDBLogin(const_cast<char*>("u"), const_cast<char*>("p"), &profile), c.expected);
        EXPECT_FALSE(client.HasSocket());
        EXPECT_STREQ(client.GetLastError().Get(), c.reported);
    }
}

TEST_F(RouterClientTest, ListsAreDecodedUnlessTheConnectionIsUTF8)
{
    // The flags decide the conversion both ways: with 0 the names are turned from UTF-8 to Mac
    // Roman on arrival and back on sending, with kZIMdb_UTF8 they pass unchanged.
    for (long flags : {0L, static_cast<long>(kZIMdb_UTF8)}) {
        SCOPED_TRACE(flags);
        TestRouterClient client(flags);
        LogIn(client);
        auto tables = std::make_unique<CB_LLArray>();
        tables->InsCString(kRouterItem_Answer, const_cast<char*>("T\xC3\xBC\r"));
        mRouter.Reply(*tables);
        mRouter.Reply(*tables);
        CString list(const_cast<char*>("old"));
        ASSERT_EQ(client.doDBGetAllTables(list), 0);
        EXPECT_STREQ(list.Get(), flags == 0 ? "T\x9F\r" : "T\xC3\xBC\r");
        ASSERT_EQ(client.doDBGetAllColsFromTable(list, const_cast<char*>("Gr\x9F")), 0);
        auto commands = mRouter.Commands();
        // The last command and not a fixed index, because both rounds share mRouter and its list
        // of commands keeps growing.
        CB_LLArray& columns = *commands.back();
        EXPECT_EQ(Number(columns, kRouterItem_Command), kRouterCmd_ListColumns);
        EXPECT_EQ(Text(columns, kRouterItem_Table), flags == 0 ? "Gr\xC3\xBC" : "Gr\x9F");
        client.doDBLogout(nullptr);
    }
}

TEST_F(RouterClientTest, DataSourceListOpensItsOwnSocketAndLetsItGo)
{
    TestRouterClient client(kZIMdb_UTF8);
    CString list;
    EXPECT_EQ(client.doDBGetDSN(list, 3, nullptr), kZIMErr_Missing);

    auto sources = std::make_unique<CB_LLArray>();
    sources->InsCString(kRouterItem_Answer, const_cast<char*>("alpha\rbeta\r"));
    mRouter.Reply(*sources);
    CString profile(const_cast<char*>(mRouter.Profile().c_str()));
    ASSERT_EQ(client.doDBGetDSN(list, 3, &profile), 0);
    EXPECT_STREQ(list.Get(), "alpha\rbeta\r");
    EXPECT_FALSE(client.HasSocket());
    auto commands = mRouter.Commands();
    // One command only: the list is asked for without a login and without a logout.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(Number(*commands[0], kRouterItem_Command), kRouterCmd_ListDataSources);
    EXPECT_EQ(Number(*commands[0], kRouterItem_ListOption), 3);
    EXPECT_EQ(ProfileValue(Text(*commands[0], kRouterItem_Profile), "ODBCRouter-Setup", "StringEncoding"), "2048");

    auto none = std::make_unique<CB_LLArray>();
    mRouter.Reply(*none);
    // A reply without an answer item is reported as not found, and the socket is let go in that
    // case too.
    EXPECT_EQ(client.doDBGetDSN(list, 3, &profile), kZIMErr_NotFound);
    EXPECT_FALSE(client.HasSocket());
}

TEST_F(RouterClientTest, CursorsShareTheSessionAndSocket)
{
    auto client = std::make_unique<TestRouterClient>(0);
    LogIn(*client);
    CZIMdb* cursor = client->doCreateCursor();
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->IsCursor(), 1);
    EXPECT_EQ(cursor->doDBLogout(nullptr), 0) << "a cursor's logout sends nothing";
    // The parent goes first: the cursor still talks over the link they shared.
    client.reset();
    auto ok = std::make_unique<CB_LLArray>();
    mRouter.Reply(*ok);
    EXPECT_EQ(cursor->doRollback(), 0);
    auto commands = mRouter.Commands();
    // Login and rollback only, so neither the cursor's logout nor the end of the parent sent a
    // command over the shared socket.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(Number(*commands[1], kRouterItem_Command), kRouterCmd_Rollback);
    EXPECT_EQ(Number(*commands[1], kRouterItem_CmdSession), 77);
    cursor->Release();
}

TEST_F(RouterClientTest, BlobsTravelWithTheCommandAndBack)
{
    TestRouterClient client(0);
    LogIn(client);
    auto ok = std::make_unique<CB_LLArray>();
    mRouter.Reply(*ok);
    // The zero in the second place shows that the blob travels by its size and is not cut like a C
    // string.
    const char bytes[] = {1, 0, 2, 3};
    CTmpHandle blob;
    blob.SetBytes(const_cast<char*>(bytes), 4, 0);
    CString sql(const_cast<char*>("INSERT INTO t VALUES (?)"));
    EXPECT_EQ(client.doExecWithBlob(sql, blob), 0);

    auto answer = std::make_unique<CB_LLArray>();
    CB_LLArray* set = answer->InsArray(kRouterItem_ResultSet, 0);
    set->AddInt32(kRouterItem_RowCount, 1);
    CTmpHandle back;
    back.SetBytes(const_cast<char*>("\x09\x08"), 2, 0);
    answer->AddCOS_Handle(kRouterItem_Answer, back);
    mRouter.Reply(*answer);
    CTmpHandle result;
    EXPECT_EQ(client.ExecAndRecievef(result, const_cast<char*>("SELECT b FROM t WHERE id = %ld"), 5L), 0);
    EXPECT_EQ(std::string(result.Lock(), 2), "\x09\x08");

    auto commands = mRouter.Commands();
    ASSERT_EQ(commands.size(), 3u);
    CTmpHandle sent;
    ASSERT_TRUE(commands[1]->GetAsCOS_Handle(kRouterItem_Blob, sent));
    EXPECT_EQ(std::string(sent.Lock(), 4), std::string(bytes, 4));
    EXPECT_EQ(Text(*commands[2], kRouterItem_Sql), "__BLOB__SELECT b FROM t WHERE id = 5");
    EXPECT_EQ(commands[2]->GetItem(kRouterItem_Blob), nullptr) << "the blob goes with one command only";
}

TEST_F(RouterClientTest, BlobFromFileSendsTheFilesBytes)
{
    TestRouterClient client(0);
    LogIn(client);
    qm_test::TempFolder folder("router_blob");
    std::string posix = folder.Path() + "/picture.bin";
    // Written with its length of 3, since the second byte is zero and would end a C string. The
    // temporary stream closes at the end of the statement, so the file is complete before the
    // client reads it.
    std::ofstream(posix, std::ios::binary) << std::string("\x01\x00\xFF", 3);
    std::string colon = qm_db_test::ColonPath(posix);
    auto ok = std::make_unique<CB_LLArray>();
    mRouter.Reply(*ok);
    EXPECT_EQ(client.ExecWithBlobFromFile(colon.data(), const_cast<char*>("UPDATE t SET b = ? WHERE id = %d"), 3), 0);
    auto commands = mRouter.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(Text(*commands[1], kRouterItem_Sql), "UPDATE t SET b = ? WHERE id = 3");
    CTmpHandle sent;
    ASSERT_TRUE(commands[1]->GetAsCOS_Handle(kRouterItem_Blob, sent));
    EXPECT_EQ(std::string(sent.Lock(), 3), std::string("\x01\x00\xFF", 3));

    std::string missing = qm_db_test::ColonPath(folder.Path()) + ":none.bin";
    EXPECT_NE(client.ExecWithBlobFromFile(missing.data(), const_cast<char*>("UPDATE t")), 0);
    EXPECT_EQ(mRouter.Commands().size(), 2u) << "nothing sent without the file";
    std::string huge(kZIMdbFormatBuffer, 'x');
    EXPECT_EQ(client.ExecWithBlobFromFile(colon.data(), const_cast<char*>("%s"), huge.c_str()), kZIMErr_ParamErr);
    EXPECT_EQ(mRouter.Commands().size(), 2u) << "a statement that does not fit is never sent cut";
}

TEST_F(RouterClientTest, LoginWithDialogAsksForTheRouterLogin)
{
    // Static, because the dialog is set as a plain function and the lambda may therefore capture
    // nothing. It is emptied first, as a static keeps its contents if the test runs again in the
    // same process.
    static std::vector<short> asked;
    asked.clear();
    ZIMdb_SetLoginDialog([](short id, long flags, CString* profile, CString& result) {
        asked.push_back(id);
        EXPECT_EQ(flags, 66);
        EXPECT_NE(profile, nullptr);
        result.Set(const_cast<char*>("false"));
    });
    TestRouterClient client(0);
    CString profile;
    EXPECT_EQ(client.doDBLoginWithDlog(&profile), kZIMErr_Cancelled);
    EXPECT_EQ(asked, std::vector<short>{30007});
    ASSERT_FALSE(ErrorListCapture::Entries().empty());
    EXPECT_EQ(ErrorListCapture::Entries().back().text, "User cancel [false]");
    ZIMdb_SetLoginDialog(nullptr);

    // "NoPrompt" goes straight to the login with the profile's user.
    mRouter.Reply(*LoginReply(5));
    // User=ute continues the last section of the router's profile, where the login finds it, so it
    // has to stand before the new section header.
    std::string text = mRouter.Profile() + "User=ute\r[ODBC-Setup]\rPrompt=NoPrompt\r";
    CString quiet(const_cast<char*>(text.c_str()));
    EXPECT_EQ(client.doDBLoginWithDlog(&quiet), 0);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Text(*mRouter.Commands().at(0), kRouterItem_User), "ute");
}

// --- Transit files ------------------------------------------------------------------------------

// The file events of a folder (inotify), so that the router's side can wait for what the
// client does to a file instead of waiting for time to pass.
class FolderEvents {
public:
    // A failed watch closes the descriptor and leaves -1, the one sign of failure that Ok and the
    // destructor test. Finished files announce themselves by IN_CLOSE_WRITE when written in place
    // or by IN_MOVED_TO when renamed in, and IN_ACCESS tells of a read.
    explicit FolderEvents(const std::string& folder)
    {
        mFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (mFd >= 0 && inotify_add_watch(mFd, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE | IN_ACCESS) < 0) {
            close(mFd);
            mFd = -1;
        }
    }
    ~FolderEvents()
    {
        if (mFd >= 0)
            close(mFd);
    }
    // The object owns its descriptor; a copy would close it a second time.
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool Ok() const { return mFd >= 0; }

    // Waits for an event of the mask on the named file of the folder: true when it came, false
    // when stop was set or nothing came within ten seconds.
    bool WaitFor(const std::string& name, uint32_t mask, const std::atomic<bool>& stop)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!stop && std::chrono::steady_clock::now() < until) {
            pollfd ready{mFd, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;  // the bound only lets the stop flag be seen
            // The kernel writes inotify_event structures straight into the buffer, hence the
            // alignment. One read may bring several events.
            alignas(inotify_event) char buffer[4096];
            ssize_t n = read(mFd, buffer, sizeof buffer);
            // Events have different lengths: each is the fixed part plus len bytes of name, so at
            // moves on by their sum. A read that fails gives n below 0 and skips the loop.
            for (ssize_t at = 0; n > 0 && at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // Only events about a file inside the folder carry a name, so len is tested before
                // name is used. Events behind a match in the same buffer are dropped; a caller
                // should wait for things in an order where the next one happens later.
                if ((event->mask & mask) != 0 && event->len > 0 && name == event->name)
                    return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int mFd = -1;
};

class TransitTest : public RouterClientTest {
protected:
    void SetUp() override
    {
        RouterClientTest::SetUp();
        ASSERT_TRUE(mFolder.Make("router_transit"));
        // The client does not log in during these tests; having no socket, it exchanges files in
        // this folder instead.
        mClient.UseTransitFolder(qm_db_test::ColonPath(mFolder.Path()), 120);
        // Watched before the client starts, so that none of its steps is missed.
        mEvents = std::make_unique<FolderEvents>(mFolder.Path());
        ASSERT_TRUE(mEvents->Ok());
    }
    void TearDown() override
    {
        // The flag goes up before the join, so a peer still waiting for an event gives up instead
        // of holding the test for ten seconds. The join must come before the members the thread
        // uses are destroyed.
        mStop = true;
        if (mPeer.joinable())
            mPeer.join();
    }
    std::string CmdPath() const { return mFolder.Path() + "/CmdFile.xni"; }
    std::string ResultPath() const { return mFolder.Path() + "/ResultFile.xni"; }

    // The router's side: waits for the command file, notes whether an earlier reply was still
    // there, keeps the command's bytes, removes it and writes the reply under a passing name,
    // then renames it into place.
    void Answer(const std::string& reply)
    {
        // The reply is captured by value because the thread goes on after Answer has returned. The
        // thread's results, mCommand and mEarlierReplyLeft, may be read only after joining it.
        mPeer = std::thread([this, reply] {
            if (!mEvents->WaitFor("CmdFile.xni", IN_MOVED_TO | IN_CLOSE_WRITE, mStop))
                return;
            // Looked at before anything is written here, so a result file found now can only be
            // the old one.
            mEarlierReplyLeft = access(ResultPath().c_str(), F_OK) == 0;
            std::ifstream in(CmdPath(), std::ios::binary);
            mCommand.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            in.close();
            unlink(CmdPath().c_str());
            std::string part = ResultPath() + ".part";
            std::ofstream(part, std::ios::binary) << reply;
            // Both names are in one folder, so the rename puts the complete file in place in one
            // step and the client cannot read half of it.
            rename(part.c_str(), ResultPath().c_str());
        });
    }

    qm_test::TempFolder mFolder;
    TestRouterClient mClient{0};
    std::thread mPeer;
    std::atomic<bool> mStop{false};
    std::unique_ptr<FolderEvents> mEvents;
    std::string mCommand;
    bool mEarlierReplyLeft = false;
};

TEST_F(TransitTest, WithoutASocketTheCommandGoesThroughTheFiles)
{
    auto reply = std::make_unique<CB_LLArray>();
    reply->InsCString(kRouterItem_Answer, const_cast<char*>("t1\r"));
    // A reply left from before is not taken for this command's.
    std::ofstream(ResultPath(), std::ios::binary) << Bytes(*LoginReply(1));
    // The peer starts only now, with the old reply in place and the client not yet running, so it
    // cannot miss the command file.
    Answer(Bytes(*reply));
    CString list;
    ASSERT_EQ(mClient.doDBGetAllTables(list), 0);
    mPeer.join();
    EXPECT_FALSE(mEarlierReplyLeft) << "the earlier reply is removed before the command is written";
    EXPECT_STREQ(list.Get(), "t1\r");
    // The command file is a scrambled container stream (flag 4 in its header).
    ASSERT_GE(mCommand.size(), 8u);
    // The last byte of the header is 5: flag 1, which the plain stream of the commit test has too,
    // plus flag 4.
    EXPECT_EQ(mCommand.substr(0, 8), std::string("\x00\x00\x00\x01\x00\x00\x00\x05", 8));
    auto command = Parse(mCommand);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(Number(*command, kRouterItem_Command), kRouterCmd_ListTables);
    EXPECT_NE(access(ResultPath().c_str(), F_OK), 0) << "the result file is removed once read";
    EXPECT_NE(access((CmdPath() + "__").c_str(), F_OK), 0);
}

TEST_F(TransitTest, NoResultFileInTimeGives29012AndTakesTheCommandBack)
{
    // No peer is started, so nobody answers and the client has to run into its time limit.
    EXPECT_EQ(mClient.doCommit(), kZIMErr_RouterNoResult);
    EXPECT_NE(access(CmdPath().c_str(), F_OK), 0) << "the unanswered command file is deleted";
    EXPECT_STREQ(mClient.GetLastError().Get(), "TCP/IP socket or pipe is not connected!\r");
    EXPECT_EQ(ZIM_GetError(), kZIMErr_RouterNoResult);
}

TEST_F(TransitTest, AResultFileStillBeingWrittenIsWaitedFor)
{
    auto reply = std::make_unique<CB_LLArray>();
    reply->InsCString(kRouterItem_Answer, const_cast<char*>("whole\r"));
    std::string bytes = Bytes(*reply);
    bool halfRead = false;
    // The router writes the file in two steps, the rest only once the client has read from
    // the half: the half it read must not be the answer.
    mPeer = std::thread([&] {
        if (!mEvents->WaitFor("CmdFile.xni", IN_MOVED_TO | IN_CLOSE_WRITE, mStop))
            return;
        {
            // The inner block closes the file, so that the half is really in it before the wait
            // for the client's read begins.
            std::ofstream out(ResultPath(), std::ios::binary);
            out << bytes.substr(0, bytes.size() / 2);
        }
        halfRead = mEvents->WaitFor("ResultFile.xni", IN_ACCESS, mStop);
        // The rest arrives at once (written aside, then put in place), so the only partial
        // file the client can meet is the half this test is about.
        const std::string whole = ResultPath() + ".whole";
        std::ofstream(whole, std::ios::binary) << bytes;
        std::rename(whole.c_str(), ResultPath().c_str());
    });
    CString list;
    // Kept in a variable and asserted only after the join: a failing ASSERT would return at once,
    // with the thread still using halfRead and bytes.
    short code = mClient.doDBGetAllTables(list);
    mPeer.join();
    EXPECT_TRUE(halfRead) << "the client never read the half-written file";
    ASSERT_EQ(code, 0);
    EXPECT_STREQ(list.Get(), "whole\r");
}

// --- Replies read as an execute's answer ------------------------------------------------------

TEST(RouterReply, HostileResultSetsReadNothingBeyondWhatIsThere)
{
    TestRouterClient client(0);
    auto reply = std::make_unique<CB_LLArray>();
    CB_LLArray* set = reply->InsArray(kRouterItem_ResultSet, 0);
    set->AddInt32(kRouterItem_RowCount, 1000000);  // more rows than it holds
    set->InsCString(kRes_Rows_First_Data_Node, const_cast<char*>("not a row"));
    EXPECT_EQ(client.TakeExecReply(reply.release()), 0);
    // The announced count lets the client step onto the first row, though the node there is a text
    // and not a row. Reading a cell then finds nothing and says so.
    ASSERT_EQ(client.doDBNextRow(), 0);
    CString text;
    EXPECT_EQ(client.doDBGetColAsString(text), kZIMErr_Missing);
    COS_Handle none;
    EXPECT_EQ(client.doDBGetColAsBinary(none), kZIMErr_Missing);
    CString name;
    // Without any list of names the call fails, unlike in the execute test, where the list exists
    // and merely lacks column 3.
    EXPECT_EQ(client.doDBGetColName(1, name), kZIMErr_CannotAdd);
}

}  // namespace
