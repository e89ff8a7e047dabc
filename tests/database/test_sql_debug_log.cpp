// test_sql_debug_log.cpp — the SQL recorders on real SQLite connections: the container
// recorder's entries, rows and values, its scrambled owner-only file in the container stream
// form, cursors adding to the same recording; the database recorder's two tables, its
// transactions per row and per recording, and the refusal of a connection recording itself.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "database/UZIM_SqlDebugLogArray.h"
#include "database/UZIM_SqlDebugLogDB.h"
#include "database/UZIMdb_SQLite3.h"
#include "database/ZIMdb_Recorders.h"
#include "db_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "qm_test_support.h"

using namespace qm_db_test;

namespace {

class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.Make("db-rec-", qm_test::TestTempBase()));
        ZIMdb_InstallRecorders();   // over the scripted user's hooks
    }
    void TearDown() override
    {
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            (*it)->doDBLogout(nullptr);
            delete *it;
        }
    }

    CZIMdb_SQLite3* Open(const std::string& name, const char* commit = "Auto")
    {
        auto* db = new CZIMdb_SQLite3(kZIMdb_UTF8);
        CString profile(const_cast<char*>(Profile({{"Login", "TCPIP", ColonPath(folder.Path()) + ":" + name},
                                                   {"Login", "Port", "create"},
                                                   {"ZIM-Setup", "Commit", commit}})
                                              .c_str()));
        EXPECT_EQ(db->doDBLogin(T(""), T(""), &profile), 0);
        open.push_back(db);
        return db;
    }
    void Close(CZIMdb_SQLite3* db)
    {
        db->doDBLogout(nullptr);
        delete db;
        open.erase(std::find(open.begin(), open.end(), db));
    }
    // A table t(a TEXT, n INT) with two rows, made before any recorder is on.
    void Fill(CZIMdb* db)
    {
        db->Execf(T("CREATE TABLE t(a TEXT, n INT)"));
        db->Execf(T("INSERT INTO t VALUES('it''s', 7)"));
        db->Execf(T("INSERT INTO t VALUES('two', 8)"));
    }
    // Reads every row of the select as text.
    void ReadAll(CZIMdb* db, const char* sql)
    {
        ASSERT_EQ(db->Execf(T(sql)), 0);
        while (db->NextRow() == 0)
            for (long c = 0; c < db->GetMaxColCount(); ++c) {
                CString text;
                db->GetCurColAsString(text);
            }
    }
    std::vector<std::string> Rows(CZIMdb* db, const char* sql)
    {
        std::vector<std::string> rows;
        CString out;
        db->ExecAndRecieveArrayf(out, T("%s|%s|%s|%s|%s|%s"), T(sql));
        std::string all = out.Get() != nullptr ? out.Get() : "";
        for (size_t at = 0; at < all.size();) {
            size_t end = all.find('\r', at);
            rows.push_back(all.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? all.size() : end + 1;
        }
        return rows;
    }
    std::string Colon(const std::string& name) { return ColonPath(folder.Path()) + ":" + name; }

    qm_test::TempFolder folder;
    ScriptedUser user;
    std::vector<CZIMdb_SQLite3*> open;
};

std::vector<std::string> Texts(CB_LLArray* row)
{
    std::vector<std::string> out;
    for (long id = kRecValue;; ++id) {
        CString text;
        if (!row->Convert2Str(id, text))
            return out;
        out.push_back(text.Get());
    }
}

}  // namespace

TEST_F(RecorderTest, ContainerRecordingHoldsCommandsColumnCountsRowsAndValues)
{
    CZIMdb_SQLite3* db = Open("data.db");
    Fill(db);
    ASSERT_EQ(db->LOG_Enable(T(Colon("rec.dat").c_str())), 0);
    auto* recorder = dynamic_cast<CZIM_SqlDebugLogArray*>(db->GetRecorder());
    ASSERT_NE(recorder, nullptr);
    ReadAll(db, "SELECT a, n FROM t ORDER BY n");
    long n = 0;
    db->ExecAndRecievef(n, T("SELECT n FROM t WHERE a = %q"), "two");
    CTmpHandle bytes;
    db->ExecAndRecievef(bytes, T("SELECT 3, x'000102'"));

    CB_LLArray* rec = recorder->GetRecording();
    rec->SetupNextItem();
    CB_LLArray* select = rec->NextCB_LLArray(kRecCommand, nullptr);
    ASSERT_NE(select, nullptr);
    EXPECT_STREQ(select->GetAsChar(kRecCommandText), "SELECT a, n FROM t ORDER BY n");
    EXPECT_EQ(select->GetValue<long>(kRecColumnCount, -1), 2);
    select->SetupNextItem();
    CB_LLArray* row1 = select->NextCB_LLArray(kRecRow, nullptr);
    CB_LLArray* row2 = select->NextCB_LLArray(kRecRow, nullptr);
    ASSERT_NE(row2, nullptr);
    EXPECT_EQ(select->NextCB_LLArray(kRecRow, nullptr), nullptr);
    EXPECT_EQ(Texts(row1), (std::vector<std::string>{"it's", "7"}));
    EXPECT_EQ(Texts(row2), (std::vector<std::string>{"two", "8"}));
    EXPECT_NE(row1->GetAsCString(kRecValue), nullptr) << "texts as text items";

    CB_LLArray* number = rec->NextCB_LLArray(kRecCommand, nullptr);
    ASSERT_NE(number, nullptr);
    EXPECT_STREQ(number->GetAsChar(kRecCommandText), "SELECT n FROM t WHERE a = 'two'");
    EXPECT_EQ(number->GetAsArray(kRecRow)->GetValue<long>(kRecValue, -1), 8);
    EXPECT_NE(number->GetAsArray(kRecRow)->GetAsInt32(kRecValue), nullptr) << "numbers as int32 items";

    CB_LLArray* blob = rec->NextCB_LLArray(kRecCommand, nullptr);
    ASSERT_NE(blob, nullptr);
    CTmpHandle kept;
    EXPECT_EQ(blob->GetAsArray(kRecRow)->GetValue<long>(kRecValue, -1), 3) << "the length column";
    EXPECT_EQ(blob->GetAsArray(kRecRow)->GetAsCOS_Handle(kRecValue + 1, kept), 1);
    EXPECT_EQ(kept.GetSize(), 3);
    EXPECT_EQ(recorder->AddCol(static_cast<COS_Handle*>(nullptr)), kZIMErr_NotSupported);
}

TEST_F(RecorderTest, RecordingFileIsScrambledOwnerOnlyAndInTheContainerStreamForm)
{
    std::string file = folder.Path() + "/rec.dat";
    CZIMdb_SQLite3* db = Open("data.db");
    Fill(db);
    ASSERT_EQ(db->LOG_Enable(T(Colon("rec.dat").c_str())), 0);
    db->SetFlags(db->GetFlags() | kZIMdb_RecordToFile);   // as the login sets it: cursors record too
    CZIMdb* cursor = db->doCreateCursor();
    ASSERT_NE(cursor, nullptr);
    ReadAll(db, "SELECT a FROM t WHERE n = 7");
    ReadAll(cursor, "SELECT n FROM t WHERE a = 'two'");
    ReadAll(db, "SELECT 'PWD=' || 'hunter2'");
    db->Execf(T("SELECT 'DSN=x;UID=anna;PWD=secret;'"));
    EXPECT_FALSE(qm_test::Exists(file)) << "written when the recording ends";
    Close(db);   // the cursor outlives its connection and still records into the recording
    EXPECT_TRUE(qm_test::Exists(file));
    cursor->SendCmd(T("SELECT 1"));
    cursor->ExecCmd();
    cursor->doDBLogout(nullptr);
    delete cursor;   // a cursor's recorder writes nothing

    struct stat info;
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::string raw = qm_test::ReadFileBytes(file);
    EXPECT_EQ(raw.find("SELECT"), std::string::npos) << "scrambled";
    EXPECT_EQ(raw.find("hunter2"), std::string::npos) << "scrambled";

    CB_LLArray read(T(Colon("rec.dat").c_str()));
    ASSERT_FALSE(read.IsConstructFailed());
    std::vector<std::string> commands;
    read.SetupNextItem();
    while (CB_LLArray* entry = read.NextCB_LLArray(kRecCommand, nullptr))
        commands.push_back(entry->GetAsChar(kRecCommandText));
    // The commands and values as they ran and were read, so that a replay finds and answers
    // them: a password among them is no exception.
    EXPECT_EQ(commands, (std::vector<std::string>{"SELECT a FROM t WHERE n = 7", "SELECT n FROM t WHERE a = 'two'",
                                                  "SELECT 'PWD=' || 'hunter2'", "SELECT 'DSN=x;UID=anna;PWD=secret;'"}));
    read.SetupNextItem();
    read.NextCB_LLArray(kRecCommand, nullptr);
    read.NextCB_LLArray(kRecCommand, nullptr);
    CB_LLArray* secret = read.NextCB_LLArray(kRecCommand, nullptr);
    EXPECT_EQ(Texts(secret->GetAsArray(kRecRow)), std::vector<std::string>{"PWD=hunter2"});

    // The file is the container's scrambled stream form, byte for byte.
    ASSERT_EQ(read.WriteToFile(T(Colon("again.dat").c_str()), 1), 0);
    EXPECT_EQ(qm_test::ReadFileBytes(folder.Path() + "/again.dat"), raw);
}

TEST(RecorderSecrets, PasswordsInConnectionStringsAndLoginRecordsAreMasked)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"DSN=a;UID=u;PWD=s3cr3t;PORT=1", "DSN=a;UID=u;PWD=********;PORT=1"},
        // In a login record a value runs to its line's end, ';' and all; a connection string
        // kept in one of its lines still ends its pairs at ';'.
        {"[Login]\rUser=anna\rPassword=hun;ter2\rHost=h", "[Login]\rUser=anna\rPassword=********\rHost=h"},
        {"[Login]\nPWD=a;b;c\n", "[Login]\nPWD=********\n"},
        {"Password=p;w\r\nHost=h", "Password=********\r\nHost=h"},
        {"[ODBC-Setup]\rConnectionString=DSN=x;PWD=s;UID=u\r", "[ODBC-Setup]\rConnectionString=DSN=x;PWD=********;UID=u\r"},
        {"pwd = x", "pwd =********"},
        {"SELECT password FROM users", "SELECT password FROM users"},
        {"PWDX=1;NOPWD=2", "PWDX=1;NOPWD=2"},
        {"PASSWORD=", "PASSWORD=********"},
        // A braced value is one value, whatever it holds; "}}" is a brace inside it.
        {"DSN=a;PWD={hun;ter2};UID=u", "DSN=a;PWD=********;UID=u"},
        {"PWD={a}};b;c};X=1", "PWD=********;X=1"},
        {"PWD= {x;y}", "PWD=********"},
        {"PWD={never;closed;X=1", "PWD=********"},
        // Every password key, in any letter case.
        {"Pass=abc;X=1", "Pass=********;X=1"},
        {"pAsSwOrD={x;y};pass=z", "pAsSwOrD=********;pass=********"},
        {"[Login]\rUser=anna\rPASS=p\rHost=h", "[Login]\rUser=anna\rPASS=********\rHost=h"},
        {"PASSX=1;MYPASS=2;PASSWORDS=3", "PASSX=1;MYPASS=2;PASSWORDS=3"},
        // Blanks around a key are no part of it: a key after the blank that follows a ';' (as
        // people write connection strings) is masked like one that follows it at once.
        {"DSN=a; PWD=x", "DSN=a; PWD=********"},
        {"DSN=a;\tPass=x;UID=u", "DSN=a;\tPass=********;UID=u"},
        {"UID=u; Password = x", "UID=u; Password =********"},
        {"; Password = x", "; Password =********"},
        {"DSN=a; NOPWD=x", "DSN=a; NOPWD=x"},
    };
    for (const auto& c : cases) {
        std::string text = c.in;
        ZIMdb_MaskSecrets(text);
        EXPECT_EQ(text, c.out) << c.in;
    }
}

TEST_F(RecorderTest, DatabaseRecordingFillsBothTablesWithQuotesKeptAndLengthsAfterDoubling)
{
    CZIMdb_SQLite3* data = Open("data.db");
    CZIMdb_SQLite3* recording = Open("rec.db");
    Fill(data);
    ASSERT_EQ(data->LOG_Enable(recording), 0);
    ReadAll(data, "SELECT a FROM t WHERE a = 'it''s'");
    long n = 0;
    data->ExecAndRecievef(n, T("SELECT n FROM t WHERE n = %ld"), 8L);
    CTmpHandle bytes;
    data->ExecAndRecievef(bytes, T("SELECT 2, x'0a0b'"));
    ReadAll(data, "SELECT 'PWD=' || 'hunter2'");

    EXPECT_EQ(Rows(recording, "SELECT ID, SqlCmd, Used, '', '', '' FROM __ZM__TestSqlCmd ORDER BY ID"),
              (std::vector<std::string>{"1|SELECT a FROM t WHERE a = 'it''s'|0|||", "2|SELECT n FROM t WHERE n = 8|0|||",
                                        "3|SELECT 2, x'0a0b'|0|||", "4|SELECT 'PWD=' || 'hunter2'|0|||"}));
    EXPECT_EQ(Rows(recording, "SELECT ID, Row, Col, quote(ColData), ColDataType, ColDataLen FROM __ZM__TestColData "
                              "ORDER BY ID, Col"),
              (std::vector<std::string>{"1|1|1|'it''s'|1|5", "2|1|1|'8'|0|1", "3|1|1|'2'|0|1", "3|1|2|X'0A0B'|2|2",
                                        "4|1|1|'PWD=hunter2'|1|11"}));
    EXPECT_EQ(recording->GetAutoCommit(), 1) << "every complete row is committed";
    auto* recorder = dynamic_cast<CZIM_SqlDebugLogDB*>(data->GetRecorder());
    ASSERT_NE(recorder, nullptr);
    EXPECT_EQ(recorder->GetTransactionCount(), 0);

    // A second recorder on the same recording connection starts the recording afresh.
    CZIMdb_SQLite3* other = Open("other.db");
    ASSERT_EQ(other->LOG_Enable(recording), 0);
    EXPECT_EQ(Rows(recording, "SELECT count(*), '', '', '', '', '' FROM __ZM__TestSqlCmd"),
              std::vector<std::string>{"0|||||"});
    EXPECT_EQ(Rows(recording, "SELECT count(*), '', '', '', '', '' FROM __ZM__TestColData"),
              std::vector<std::string>{"0|||||"});
    EXPECT_EQ(dynamic_cast<CZIM_SqlDebugLogDB*>(other->GetRecorder())->CreateIndex(), 0);
}

TEST_F(RecorderTest, EachDatabaseRecordingKeepsItsOwnTransactions)
{
    CZIMdb_SQLite3* a1 = Open("a1.db");
    CZIMdb_SQLite3* a2 = Open("a2.db");
    CZIMdb_SQLite3* b1 = Open("b1.db", "Manual");
    CZIMdb_SQLite3* b2 = Open("b2.db", "Manual");
    Fill(a1);
    Fill(a2);
    ASSERT_EQ(a1->LOG_Enable(b1), 0);
    ASSERT_EQ(a2->LOG_Enable(b2), 0);
    a1->SetFlags(a1->GetFlags() | kZIMdb_RecordToDB);
    auto* r1 = dynamic_cast<CZIM_SqlDebugLogDB*>(a1->GetRecorder());
    auto* r2 = dynamic_cast<CZIM_SqlDebugLogDB*>(a2->GetRecorder());

    // Both recordings begin a row; neither touches the other's transaction.
    a1->Execf(T("SELECT a, n FROM t"));
    a2->Execf(T("SELECT a FROM t"));
    ASSERT_EQ(a1->NextRow(), 0);
    ASSERT_EQ(a2->NextRow(), 0);
    EXPECT_EQ(r1->GetTransactionCount(), 1);
    EXPECT_EQ(r2->GetTransactionCount(), 1);
    EXPECT_EQ(b1->GetAutoCommit(), 0);
    EXPECT_EQ(b2->GetAutoCommit(), 0);

    CString text;
    a2->GetCurColAsString(text);   // a2's row is complete: only b2 commits
    EXPECT_EQ(r2->GetTransactionCount(), 0);
    EXPECT_EQ(b2->GetAutoCommit(), 1);
    EXPECT_EQ(r1->GetTransactionCount(), 1);
    EXPECT_EQ(b1->GetAutoCommit(), 0);

    // A cursor's recorder continues the same recording and its transactions.
    CZIMdb* cursor = a1->doCreateCursor();
    auto* rc = dynamic_cast<CZIM_SqlDebugLogDB*>(cursor->GetRecorder());
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(rc->GetTransactionCount(), 1);
    cursor->doDBLogout(nullptr);
    delete cursor;

    a1->LOG_Disable();   // the open row's transaction is committed with the recorder
    EXPECT_EQ(b1->GetAutoCommit(), 1);
}

TEST_F(RecorderTest, AConnectionNeverRecordsIntoItselfNorIntoACycle)
{
    CZIMdb_SQLite3* a = Open("a.db");
    CZIMdb_SQLite3* b = Open("b.db");
    CZIMdb_SQLite3* c = Open("c.db");
    Fill(a);
    EXPECT_EQ(a->LOG_Enable(a), kZIMErr_ParamErr);
    EXPECT_EQ(a->GetRecorder(), nullptr);

    // a records into b, b into c: c may not record into a, nor b into a.
    ASSERT_EQ(a->LOG_Enable(b), 0);
    ASSERT_EQ(b->LOG_Enable(c), 0);
    EXPECT_EQ(c->LOG_Enable(a), kZIMErr_ParamErr);
    EXPECT_EQ(c->LOG_Enable(b), kZIMErr_ParamErr);
    long n = 0;
    EXPECT_EQ(a->ExecAndRecievef(n, T("SELECT n FROM t WHERE a = 'two'")), 0);
    EXPECT_EQ(n, 8) << "the result survives the recording";
    EXPECT_EQ(Rows(b, "SELECT SqlCmd, '', '', '', '', '' FROM __ZM__TestSqlCmd"),
              std::vector<std::string>{"SELECT n FROM t WHERE a = 'two'|||||"});
}
