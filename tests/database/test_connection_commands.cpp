// Tests of the connection's commands: the formatting dialect, the command buffer, execution
// with its recorder calls, the blob statement's bound buffer, and the places of the
// connection's and its back ends' operations.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>

#include "database/UZIMdb_DebugDataArrayFile.h"
#include "database/UZIMdb_ODBC.h"
#include "database/UZIMdb_RemoteClient.h"
#include "database/UZIMdb_RouterClient.h"
#include "database/UZIMdb_TextImport.h"
#include "database/UZIMdb_mySQL.h"
#include "db_test_support.h"

using namespace qm_db_test;

namespace {

// The arguments are read untyped, so a number for %ld, %lu or %lx must be passed as a long (5L,
// not 5); a plain int would be read with the wrong size. The text is copied into the returned
// string before out is destroyed.
std::string Format(CZIMdb& db, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    CString out;
    db.ZIMDb_Vsprintf(out, const_cast<char*>(fmt), args);
    va_end(args);
    return out.Get();
}

// The place of a virtual operation in its class's table of operations, as the C++ ABI of
// g++ and clang on Linux keeps it: a pointer to a virtual member holds 1 + the place's byte
// offset, a pointer to any other member the function's (even) address; -1 for the latter.
template <class Member>
long PlaceOf(Member member)
{
    // A pointer to a member is two words here, the function word and an adjustment of this; only
    // the first is looked at. With 8-byte pointers, place 35 is held as 35 * 8 + 1 = 281, and (281
    // - 1) / 8 gives 35 back. The assertion stops the build where the layout has another size, as
    // memcpy would then read the wrong bytes.
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t));
    uintptr_t words[2];
    memcpy(words, &member, sizeof words);
    return (words[0] & 1) != 0 ? static_cast<long>((words[0] - 1) / sizeof(void*)) : -1;
}

}  // namespace

TEST(ConnectionDialect, QuotesSpliceAndNumbersAsTheBaseFormatsThem)
{
    FakeDb db;
    EXPECT_EQ(Format(db, "a=%q", "x"), "a='x'");
    EXPECT_EQ(Format(db, "a=%s", "x"), "a=x");
    EXPECT_EQ(Format(db, "100%%"), "100%");
    EXPECT_EQ(Format(db, "%d"), "d") << "a % before a letter other than l, q, s is dropped";
    EXPECT_EQ(Format(db, "%ld|%lu|%lx|%lX", -5L, 7L, 255L, 255L), "-5|7|ff|FF");
    // The width stands after the l, not before it as in printf: 42 in a width of 5 gets three
    // blanks in front.
    EXPECT_EQ(Format(db, "[%l5d]", 42L), "[   42]");
    // The magnitude of LONG_MIN does not fit a long, so a formatter that simply negates the value
    // before writing its digits would overflow here.
    EXPECT_EQ(Format(db, "%ld", LONG_MIN), std::to_string(LONG_MIN));
    EXPECT_EQ(Format(db, "end%"), "end") << "a % at the end stops the text";
    // The %ls writes nothing but still uses up its argument. That is why the %ld after it prints 2
    // and not 1; skipping the argument as well would shift all later values by one.
    EXPECT_EQ(Format(db, "%ls|%ld", 1L, 2L), "|2") << "a %ls never reads a long as a text";
    // The base keeps a quote as it is: only a back end that overrides slot 30 escapes.
    EXPECT_EQ(Format(db, "%q", "O'Brien"), "'O'Brien'");
}

TEST(ConnectionCommands, TwoSendsRunOnceAsOneCommandAndEmptyTheBuffer)
{
    FakeDb db;
    db.SendCmd(const_cast<char*>("SELECT 1 "));
    db.SendCmd(const_cast<char*>("FROM t"));
    // The pieces are joined without a separator: 9 characters, counting the blank at the end of
    // the first, plus 6 make 15. A caller has to send that blank itself.
    EXPECT_EQ(db.GetCmdBufferLen(), 15);
    EXPECT_EQ(db.ExecCmd(), 0);
    ASSERT_EQ(db.commands.size(), 1u);
    EXPECT_EQ(db.commands[0], "SELECT 1 FROM t");
    EXPECT_EQ(db.GetCmdBufferLen(), 0);
    EXPECT_EQ(db.GetAffecedRows(), 0);
}

TEST(ConnectionCommands, SendSetsTheBufferEncodingByTheUnicodeBits)
{
    // Each flag gets a fresh connection, so no encoding is carried over from the round before. The
    // UTF-16 and UTF-32 bits also give a UTF-8 buffer; only the connection without a Unicode bit
    // stays with MacRoman.
    for (long flags : std::vector<long>{0, kZIMdb_UTF8, kZIMdb_UTF16, kZIMdb_UTF32}) {
        FakeDb db(flags);
        db.SendCmd(const_cast<char*>("x"));
        EXPECT_EQ(db.GetCmdBuffer().GetEncoding(), flags == 0 ? kZIMEncoding_MacRoman : kZIMEncoding_UTF8) << flags;
    }
}

TEST(ConnectionCommands, ReceiveOnAnEmptyResultGivesTheEndCodeAndKeepsTheValue)
{
    FakeDb db;
    long value = 77;
    // The receiving variable comes before the format, and 3L fills the %ld. No result has been
    // queued, so the fetch meets the end at once and its code is returned in place of 0. The
    // starting value 77 makes an unwanted write visible.
    EXPECT_EQ(db.ExecAndRecievef(value, const_cast<char*>("SELECT n FROM t WHERE id=%ld"), 3L), kFakeEnd);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(db.commands.back(), "SELECT n FROM t WHERE id=3");

    // A queued result is a list of rows, each a list of cell texts. This one has a single row with
    // a single cell, which the long overload turns into the number 42; the CString overload below
    // hands its cell over as text.
    db.results.push_back({{"42"}});
    EXPECT_EQ(db.ExecAndRecievef(value, const_cast<char*>("SELECT n")), 0);
    EXPECT_EQ(value, 42);
    db.results.push_back({{"text"}});
    CString text;
    EXPECT_EQ(db.ExecAndRecievef(text, const_cast<char*>("SELECT %q"), "a"), 0);
    EXPECT_STREQ(text.Get(), "text");
}

TEST(ConnectionCommands, RecorderSeesCommandsColumnCountsRowsAndValues)
{
    // Declared before the connection, so it is destroyed after it and its script is still there
    // while the connection lets go of its recorder.
    ScriptedUser user;
    FakeDb db;
    ASSERT_EQ(db.LOG_Enable(const_cast<char*>("rec.xml")), 0);
    EXPECT_EQ(db.LOG_Enable(const_cast<char*>("other.xml")), kZIMErr_AlreadyActive);
    EXPECT_EQ(user.script.recorderPaths, std::vector<std::string>{"rec.xml"}) << "the first recorder stays";
    db.results.push_back({{"a", "7"}});
    db.Execf(const_cast<char*>("SELECT a, n"));
    CString a;
    long n = 0;
    EXPECT_EQ(db.NextRow(), 0);
    db.GetCurColAsString(a);
    db.GetCurColAsLong(n);
    // The call that finds the end is neither recorded as a row nor counted. One fetched row
    // therefore gives one "row" line and an affected row count of 1.
    EXPECT_EQ(db.NextRow(), kFakeEnd);
    EXPECT_EQ(db.GetAffecedRows(), 1);
    // The column count is recorded at execution, ahead of the first row, and each value when it is
    // fetched. A number is recorded as its text, so 7 appears as "col 7".
    std::vector<std::string> want = {"cmd SELECT a, n", "cols 2", "row", "col a", "col 7"};
    EXPECT_EQ(user.script.recorded.lines, want);
    EXPECT_EQ(db.LOG_Disable(), 0);
    EXPECT_EQ(user.script.recorded.recorders, 0);
}

TEST(ConnectionCommands, RecorderIsRefusedWithoutPathAndAbsentWithoutItsMaker)
{
    FakeDb db;
    // The casts choose the overload, since a bare nullptr would fit both the path and the
    // connection form.
    EXPECT_EQ(db.LOG_Enable(static_cast<char*>(nullptr)), kZIMErr_Missing);
    EXPECT_EQ(db.LOG_Enable(static_cast<CZIMdb*>(nullptr)), kZIMErr_Missing);
    EXPECT_EQ(db.LOG_Enable(const_cast<char*>("rec.xml")), kZIMErr_NotImplemented) << "no recorder part installed";
    // Without a recorder the call does nothing and reports success, so callers need not ask first
    // whether recording is on.
    EXPECT_EQ(db.LOG_AddRow(), 0);
}

TEST(ConnectionCommands, BlobStatementIsBoundedAndNeverCut)
{
    FakeDb db;
    char data[] = "bytes";
    EXPECT_EQ(db.ExecWithBlobf(data, 5, const_cast<char*>("INSERT INTO b VALUES(%ld, ?)"), 9L), 0);
    ASSERT_EQ(db.blobStatements.size(), 1u);
    EXPECT_EQ(db.blobStatements[0], "INSERT INTO b VALUES(9, ?)");

    // The inserted text alone is as long as the whole format buffer, and "INSERT " adds 7
    // characters more, so the statement cannot fit. It must be refused as a whole: a shortened
    // statement could still be valid SQL with another meaning.
    std::string huge(kZIMdbFormatBuffer, 'x');
    EXPECT_EQ(db.ExecWithBlobf(data, 5, const_cast<char*>("INSERT %s"), huge.c_str()), kZIMErr_ParamErr);
    EXPECT_EQ(db.blobStatements.size(), 1u) << "a statement that does not fit is not run";
    EXPECT_STREQ(db.GetLastError().Get(), "statement too long\r");
}

TEST(ConnectionCommands, BaseSlotsAnswerAsUnsupported)
{
    // The base class itself is built here, not FakeDb, so the answers are those a back end
    // inherits for the operations it does not override.
    CZIMdb db(0);
    CString s;
    long n = 0;
    short size = 0;
    EXPECT_EQ(db.Ok(), 1);
    EXPECT_EQ(db.doDBNextRow(), kZIMErr_OutOfMemory);
    EXPECT_EQ(db.doDBGetColAsLong(n), kZIMErr_OutOfMemory);
    EXPECT_EQ(db.doDBGetColDisplaySize(1, size), kZIMErr_OutOfMemory);
    EXPECT_EQ(db.doDBLoginWithDlog(nullptr), kZIMErr_NotImplemented);
    EXPECT_EQ(db.CreateTables(nullptr), kZIMErr_NotImplemented);
    EXPECT_EQ(db.ExecWithBlobFromFile(const_cast<char*>("p"), const_cast<char*>("f")), kZIMErr_NotImplemented);
    // The text is filled first so that IsNil below proves the failing call emptied it, and did not
    // merely leave an empty text alone.
    s.Set(const_cast<char*>("name"));
    EXPECT_EQ(db.doDBConnectionName(s), kZIMErr_OutOfMemory);
    EXPECT_TRUE(s.IsNil());
    EXPECT_EQ(db.doCreateCursor(), nullptr);
    EXPECT_EQ(db.IsCursor(), 1);
    // The four getters share one signature, so they can be called through member pointers. A call
    // through such a pointer is still virtual and would reach an override in a derived class.
    struct { short (CZIMdb::*get)(CString&); const char* name; } types[] = {
        {&CZIMdb::GetTypeText, "VARCHAR(255)"}, {&CZIMdb::GetTypeInt, "INTEGER"},
        {&CZIMdb::GetTypeFloat, "FLOAT"}, {&CZIMdb::GetTypeDate, "DATE"}};
    for (auto& t : types) {
        (db.*t.get)(s);
        EXPECT_STREQ(s.Get(), t.name);
    }
}

// Callers built against the connection's table of operations reach each one by its place:
// the connection's own end with the date type (35), and every back end's own follow it.
TEST(ConnectionSlots, BackEndsOwnOperationsFollowTheConnectionsLast)
{
    using HandleBlob = short (CZIMdb_ODBC::*)(CString&, COS_Handle&);
    // An override keeps the place of the operation it replaces, while an overload with new
    // parameters gets a place of its own. The casts pick the COS_Handle overload, which is new in
    // each back end and so starts at 36, after the connection's last at 35. Where a back end
    // declares another new operation first, as with RaiseError, it moves to 37. A virtual
    // operation inserted earlier in a class shifts those behind it and breaks callers already
    // built.
    const struct {
        const char* name;
        long place;
        long want;
    } places[] = {
        {"CZIMdb::Ok", PlaceOf(&CZIMdb::Ok), 2},
        {"CZIMdb::doExecWithBlob", PlaceOf(&CZIMdb::doExecWithBlob), 23},
        {"CZIMdb::doErrorMsg", PlaceOf(&CZIMdb::doErrorMsg), 25},
        {"CZIMdb::ZIMDb_VSprintfVerifySQLText", PlaceOf(&CZIMdb::ZIMDb_VSprintfVerifySQLText), 30},
        {"CZIMdb::GetTypeDate", PlaceOf(&CZIMdb::GetTypeDate), 35},
        {"CZIMdb_ODBC::RaiseError", PlaceOf(&CZIMdb_ODBC::RaiseError), 36},
        {"CZIMdb_ODBC::doExecWithBlob", PlaceOf(static_cast<HandleBlob>(&CZIMdb_ODBC::doExecWithBlob)), 37},
        {"CZIMdb_mySQL::doExecWithBlob",
         PlaceOf(static_cast<short (CZIMdb_mySQL::*)(CString&, COS_Handle&)>(&CZIMdb_mySQL::doExecWithBlob)), 36},
        {"CZIMdb_TextImport::doExecWithBlob",
         PlaceOf(static_cast<short (CZIMdb_TextImport::*)(CString&, COS_Handle&)>(&CZIMdb_TextImport::doExecWithBlob)),
         36},
        {"CZIMdb_DebugDataArrayFile::doExecWithBlob",
         PlaceOf(static_cast<short (CZIMdb_DebugDataArrayFile::*)(CString&, COS_Handle&)>(
             &CZIMdb_DebugDataArrayFile::doExecWithBlob)),
         36},
        {"CZIMdb_RouterClient::ExecAndRecievef",
         PlaceOf(static_cast<short (CZIMdb_RouterClient::*)(COS_Handle&, char*, ...)>(
             &CZIMdb_RouterClient::ExecAndRecievef)),
         36},
        {"CZIMdb_RouterClient::doExecWithBlob",
         PlaceOf(static_cast<short (CZIMdb_RouterClient::*)(CString&, COS_Handle&)>(
             &CZIMdb_RouterClient::doExecWithBlob)),
         37},
        {"CZIMdb_RemoteClient::doExecWithBlob",
         PlaceOf(static_cast<short (CZIMdb_RemoteClient::*)(CString&, COS_Handle&)>(
             &CZIMdb_RemoteClient::doExecWithBlob)),
         36},
    };
    // An operation that stops being virtual fails here too, because its place becomes -1.
    for (const auto& p : places)
        EXPECT_EQ(p.place, p.want) << p.name;
}

TEST(ConnectionCommands, InterfaceWrappersCopyInRunAndCopyBack)
{
    FakeDb db;
    CString command(const_cast<char*>("SELECT 1"));
    command.SetEncoding(kZIMEncoding_UTF8);
    db.results.push_back({{"cell", "9"}});
    EXPECT_EQ(db.IExec(&command), 0);
    EXPECT_EQ(db.commands.back(), "SELECT 1");
    // Each successful read moves on to the next column, so the text must be read before the number
    // to match the order of the cells "cell" and "9".
    ASSERT_EQ(db.NextRow(), 0);
    CString text;
    EXPECT_EQ(db.IGetCurColAsString(&text), 0);
    EXPECT_STREQ(text.Get(), "cell");
    long n = 0;
    EXPECT_EQ(db.IGetCurColAsLong(&n), 0);
    EXPECT_EQ(n, 9);
    EXPECT_EQ(db.IGetCurColAsLong(nullptr), kZIMErr_OutOfMemory) << "a null object gets nothing back";

    CString profile(const_cast<char*>("[ZIM-Setup]\rCommit=Manual\r"));
    EXPECT_EQ(db.IdoDBLogin(nullptr, nullptr, &profile), 0);
    EXPECT_STREQ(db.GetProfile().Get(), "[ZIM-Setup]\rCommit=Manual\r");
    // The login with a null object follows one that stored a profile, so the empty profile
    // afterwards shows that the old one was dropped and not kept.
    EXPECT_EQ(db.IdoDBLogin(nullptr, nullptr, nullptr), 0);
    EXPECT_TRUE(db.GetProfile().IsNil()) << "a null object logs in without a profile";
}
