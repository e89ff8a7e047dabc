// db_test_support.h — what the database tests share: a scripted back end that records what
// it is asked, a recorder that keeps what it is handed, the user stand-ins behind the
// layer's hooks (messages and choosers answered from a script), the error list's entries,
// and colon paths of files in the test's own folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include <CoreServices/Files.h>

#include "database/UZIMdb.h"
#include "database/UZIM_SqlDebugLog.h"
#include "database/ZIMdb_Hooks.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"
#include "QMExtensions.h"

namespace qm_db_test {

// A wide text from UTF-8.
inline CWString Wide(const char* utf8)
{
    CWString text;
    text.SetUTF8(const_cast<char*>(utf8));
    return text;
}

// Bytes as upper-case hex digits, two a byte.
inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
        out += std::string{digits[c >> 4], digits[c & 15]};
    return out;
}

// A handle's bytes.
inline std::string Bytes(COS_Handle& handle)
{
    long size = handle.Get_OS_Handle() != nullptr ? handle.GetSize() : 0;
    std::string bytes(size > 0 ? handle.Lock() : "", static_cast<size_t>(size));
    if (size > 0)
        handle.Unlock();
    return bytes;
}

// Payloads a preference record gives back byte for byte, whatever the database: none at
// all, small bytes, a NUL inside, UTF-8 and Latin-1 letters, bytes that are text in no encoding, and a
// stored settings container (its stream form).
inline std::vector<std::pair<std::string, std::string>> PreferencePayloads()
{
    CB_LLArray settings;
    settings.AddInt32(1, -7);
    settings.InsArray(2, 0)->InsCString(3, const_cast<char*>("caf\xc3\xa9 \x80\xff"));
    CTmpHandle stream;
    EXPECT_TRUE(stream.SetBytesFrom_CB_LLArray(&settings));
    return {{"empty", ""},
            {"01 02 03", std::string("\x01\x02\x03", 3)},
            {"A NUL B", std::string("A\0B", 3)},
            {"UTF-8 a-umlaut", "\xc3\xa4"},
            {"Latin-1 a-umlaut", "\xe4"},
            {"80", "\x80"},
            {"FF FE 00 01", std::string("\xff\xfe\x00\x01", 4)},
            {"container stream", Bytes(stream)}};
}

// The end code the scripted back end gives after its last row.
constexpr short kFakeEnd = 100;

// A back end with a scripted result: every execution records its command text and the
// script's next result (rows of text cells) becomes current.
class FakeDb : public CZIMdb {
public:
    explicit FakeDb(long flags = 0) : CZIMdb(flags) {}
    FakeDb(FakeDb& other) : CZIM_Debug(), CZIMdb(other) {}

    std::vector<std::string> commands;
    std::deque<std::vector<std::vector<std::string>>> results;   // one per execution
    std::vector<std::string> columnNames;
    std::vector<std::vector<std::string>> rows;
    long row = -1;

    short doDBExecCmdBuffer() override
    {
        commands.push_back(mCmdBuffer.Get());
        rows.clear();
        if (!results.empty()) {
            rows = results.front();
            results.pop_front();
        }
        row = -1;
        mMaxColCount = rows.empty() ? static_cast<long>(columnNames.size()) : static_cast<long>(rows[0].size());
        return CZIMdb::doDBExecCmdBuffer();
    }
    short doDBNextRow() override
    {
        mCurColCount = 0;
        return ++row < static_cast<long>(rows.size()) ? 0 : kFakeEnd;
    }
    bool Cell(std::string& text)
    {
        if (row < 0 || row >= static_cast<long>(rows.size()) || mCurColCount >= static_cast<long>(rows[row].size()))
            return false;
        text = rows[row][mCurColCount++];
        return true;
    }
    short doDBGetColAsString(CString& text) override
    {
        std::string cell;
        if (!Cell(cell))
            return kZIMErr_OutOfMemory;
        text.Set(cell.data());
        return 0;
    }
    short doDBGetColAsLong(long& value) override
    {
        std::string cell;
        if (!Cell(cell))
            return kZIMErr_OutOfMemory;
        value = atol(cell.c_str());
        return 0;
    }
    short doDBGetColName(short column, CString& name) override
    {
        name.SetNil();
        if (column >= 1 && column <= static_cast<short>(columnNames.size()))
            name.Set(columnNames[column - 1].data());
        return 0;
    }
    short doDBGetColAsBinary(COS_Handle& data) override
    {
        std::string cell;
        if (!Cell(cell))
            return kZIMErr_OutOfMemory;
        data.SetSize(static_cast<long>(cell.size()));
        data.SetBytes(cell.data(), static_cast<long>(cell.size()), 0);
        return 0;
    }
    std::vector<std::string> blobStatements;
    short doExecWithBlob(CString& sql, void*, long) override
    {
        blobStatements.push_back(sql.Get());
        return 0;
    }
};

// Keeps every call in one list of lines: "cmd <text>", "cols <n>", "row", "col <value>".
struct RecordedCalls {
    std::vector<std::string> lines;
    long recorders = 0;   // recorder objects alive
};

class RecordingLog : public CZIM_SqlDebugLog {
public:
    explicit RecordingLog(RecordedCalls* calls) : mCalls(calls) { ++mCalls->recorders; }
    ~RecordingLog() override { --mCalls->recorders; }
    short AddCmd(char* command) override { return Add("cmd " + std::string(command)); }
    short AddMaxColCount(long count) override { return Add("cols " + std::to_string(count)); }
    short AddRow() override { return Add("row"); }
    short AddCol(long value) override { return Add("col " + std::to_string(value)); }
    short AddCol(char* text) override { return Add("col " + std::string(text)); }
    short AddCol(COS_Handle* data) override { return Add("col " + std::to_string(data->GetSize()) + " bytes"); }
    CZIM_SqlDebugLog* CopyForCursor() override { return new RecordingLog(mCalls); }

private:
    short Add(const std::string& line)
    {
        mCalls->lines.push_back(line);
        return 0;
    }
    RecordedCalls* mCalls;
};

// The scripted user and the services behind the layer's hooks, with what they were asked.
struct UserScript {
    std::vector<std::pair<long, std::string>> messages;   // style, text
    std::deque<std::string> chooserAnswers;               // colon paths; none left = cancel
    long choosersShown = 0;
    long debuggerBreaks = 0;
    RecordedCalls recorded;
    std::vector<std::string> recorderPaths;
    std::vector<CZIMdb*> recorderTargets;
};

inline UserScript*& CurrentScript()
{
    static UserScript* script = nullptr;
    return script;
}

// Installs the script's hooks for the life of the object.
class ScriptedUser {
public:
    ScriptedUser()
    {
        CurrentScript() = &script;
        ZIMdb_Hooks hooks = {};
        hooks.message = [](long style, const char* text) -> short {
            CurrentScript()->messages.emplace_back(style, text);
            return 1;
        };
        hooks.selectFile = [](CString& path, short, short, short) -> short {
            UserScript* s = CurrentScript();
            ++s->choosersShown;
            if (s->chooserAnswers.empty())
                return 0;
            path.Set(s->chooserAnswers.front().data());
            s->chooserAnswers.pop_front();
            return 1;
        };
        hooks.debuggerBreak = [] { ++CurrentScript()->debuggerBreaks; };
        hooks.newFileRecorder = [](char* path) -> CZIM_SqlDebugLog* {
            CurrentScript()->recorderPaths.push_back(path);
            return new RecordingLog(&CurrentScript()->recorded);
        };
        hooks.newDatabaseRecorder = [](CZIMdb* db) -> CZIM_SqlDebugLog* {
            CurrentScript()->recorderTargets.push_back(db);
            return new RecordingLog(&CurrentScript()->recorded);
        };
        ZIMdb_SetHooks(&hooks);
    }
    ~ScriptedUser()
    {
        ZIMdb_SetHooks(nullptr);
        CurrentScript() = nullptr;
    }
    ScriptedUser(const ScriptedUser&) = delete;
    ScriptedUser& operator=(const ScriptedUser&) = delete;

    UserScript script;
};

// The entries the application's error list received while the object lived.
struct ErrorListEntry {
    short kind;
    std::string source;
    long line;
    short osErr;
    short zimErr;
    std::string text;
};

class ErrorListCapture {
public:
    ErrorListCapture()
    {
        Entries().clear();
        ZIM_SetVAddErrorHook([](short kind, const char* source, long line, short osErr, short zimErr,
                                const char* format, va_list args) {
            char text[1024];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
            vsnprintf(text, sizeof text, format, args);
#pragma GCC diagnostic pop
            Entries().push_back({kind, source, line, osErr, zimErr, text});
        });
    }
    ~ErrorListCapture() { ZIM_SetVAddErrorHook(nullptr); }
    ErrorListCapture(const ErrorListCapture&) = delete;
    ErrorListCapture& operator=(const ErrorListCapture&) = delete;

    static std::vector<ErrorListEntry>& Entries()
    {
        static std::vector<ErrorListEntry> entries;
        return entries;
    }
};

inline std::string ColonPath(const std::string& posix)
{
    char colon[4096];
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), colon, sizeof colon), noErr) << posix;
    return colon;
}

// A profile text of "[section]" and "key=value" lines, CR-ended, built from triples.
inline std::string Profile(const std::vector<std::vector<std::string>>& entries)
{
    CString text;
    for (const auto& e : entries)
        text.SetProfileData(const_cast<char*>(e[0].c_str()), const_cast<char*>(e[1].c_str()),
                            const_cast<char*>(e[2].c_str()));
    return text.Get();
}

}  // namespace qm_db_test
