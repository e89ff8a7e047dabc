// logging_test_support.h — what the appender, facade and service-object tests share: a fresh
// folder per test with the preferences and temporary folders inside it, a test owner of the
// appender with a fixed name and fixed host versions, a fixed clock, a factory that answers
// the objects the facade asks for, and readers of the log file's lines and columns.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"

#include "platform/IUNI_MiscTools.h"
#include "foundation/IUNI_WString.h"
#include "foundation/UB_LLArray.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "QMExtensions.h"

namespace log_test {

using namespace qm_test;  // the temporary folder, settings and whole-file helpers

// Tue Nov 14 22:13:20 2023 in UTC, the zone every test runs in.
constexpr time_t kFixedTime = 1700000000;
constexpr const char* kFixedTimeText = "Tue Nov 14 22:13:20 2023";
inline time_t FixedClock()
{
    return kFixedTime;
}

inline std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == separator) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    return parts;
}

inline std::string Pad(const std::string& text, size_t width)
{
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The log's lines without their CR; the text after the last CR (normally empty) is dropped.
inline std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> lines = Split(log, '\r');
    lines.pop_back();
    return lines;
}

// The columns of one log line, in the order of the header:
// LEVEL TIME PROCESS FILE LINE INFOTAG METHODE/FUNCTION INFOTEXT.
struct LogLine {
    std::string level, time, process, file, line, tag, method, text;
};
inline LogLine Columns(const std::string& line)
{
    std::vector<std::string> c = Split(line, '\t');
    c.resize(8);
    return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

// What the appender asks of its application object.
class TestOwner : public COS_ZIMMainLogging::Owner {
public:
    char* LoggingApplicationName() override { return mName.data(); }
    long LoggingProductNumber() override { return 2902; }
    short LoggingLoaderVersion(long* framework, long* interfaceVersion, long* host) override
    {
        if (!mHasHost)
            return 0;
        *framework = 0x30000;
        *interfaceVersion = 1004;
        *host = 8;
        return 1;
    }
    CB_LLArray* LoggingPreferences() override { return mPreferences; }

    std::string mName = "Quillmoor";
    bool mHasHost = true;
    CB_LLArray* mPreferences = nullptr;
};

// The factory the facade reaches through ZIM_CreateObject: strings (9), wide strings (43),
// the miscellaneous tools (47) and, when one is set, the appender (38). Counts the requests
// for the appender.
struct TestFactory {
    static IOS_LoggingAppender*& Appender()
    {
        static IOS_LoggingAppender* appender = nullptr;
        return appender;
    }
    static long& AppenderRequests()
    {
        static long count = 0;
        return count;
    }
    static void* Create(long id, void*)
    {
        switch (id) {
        case 9: return static_cast<IOS_String*>(new (std::nothrow) CString());
        case 38: ++AppenderRequests(); return Appender();
        case 43: return static_cast<IOS_WString*>(new (std::nothrow) IUNI_WString());
        case 47: return static_cast<IOS_MiscTools*>(new (std::nothrow) IUNI_MiscTools());
        default: return nullptr;
        }
    }
};

// Colon paths of the test's preferences and temporary folders, for the framework paths.
struct TestFolders {
    static std::string& Prefs()
    {
        static std::string path;
        return path;
    }
    static std::string& Temp()
    {
        static std::string path;
        return path;
    }
    static void PrefsFolder(CString& out) { out.Set(T(Prefs().c_str())); }
    static void TempFolder(CString& out) { out.Set(T(Temp().c_str())); }
};

inline std::string Colon(const std::string& posix)
{
    char out[4096];
    EXPECT_EQ(QMPosixToColonPath(posix.c_str(), out, sizeof out), noErr) << posix;
    return out;
}

// A fresh root with prefs/ and temp/ as the framework's folders, the facade reset and the
// test factory installed; the appender is made by the test (MakeAppender).
class LoggingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qmlog-"));
        mRoot = mFolder.Path();
        mkdir(Prefs().c_str(), 0755);
        mkdir(Temp().c_str(), 0755);
        TestFolders::Prefs() = Colon(Prefs());
        TestFolders::Temp() = Colon(Temp());
        ZIM_FrameworkFolders folders = {};
        folders.preferencesFolder = TestFolders::PrefsFolder;
        folders.temporaryFolder = TestFolders::TempFolder;
        ZIM_SetFrameworkFolders(&folders);

        CLogging::StopLog(2);
        CLogging::ClearMem();
        CLogging::SetAlternateProcessName("");
        TestFactory::Appender() = nullptr;
        TestFactory::AppenderRequests() = 0;
        ZIM_SetCreateObjectHook(TestFactory::Create);
        ZIM_ClearError();
    }

    void TearDown() override
    {
        CLogging::StopLog(2);
        TestFactory::Appender() = nullptr;
        mAppender.reset();
        CLogging::ClearMem();
        ZIM_SetCreateObjectHook(nullptr);
        ZIM_SetFrameworkFolders(nullptr);
        mFolder.Remove();
    }

    std::string Prefs() const { return mRoot + "/prefs"; }
    std::string Temp() const { return mRoot + "/temp"; }
    std::string LogPath() const { return Temp() + "/LOGGING.csv"; }

    void WriteConfig(const std::string& text) { WriteFileBytes(Prefs() + "/LOGGING.config", text); }

    // A new appender of the test owner on the fixed clock; the facade gets it from the
    // factory when `forFacade` is set.
    COS_ZIMMainLogging& MakeAppender(bool forFacade)
    {
        mAppender = std::make_unique<COS_ZIMMainLogging>(&mOwner);
        mAppender->SetClock(FixedClock);
        if (forFacade)
            TestFactory::Appender() = mAppender.get();
        return *mAppender;
    }

    // Configures a new appender from config and returns it.
    COS_ZIMMainLogging& Configure(const std::string& config, bool forFacade = false)
    {
        WriteConfig(config);
        COS_ZIMMainLogging& appender = MakeAppender(forFacade);
        EXPECT_EQ(appender.ReadFlags(static_cast<long>(kZIMLogMode_ReadConfiguration)), 0);
        return appender;
    }

    // The log's lines from the first line after the start-up lines on (the start-up block
    // ends with the "Interface [...]" line of the host versions).
    std::vector<std::string> LinesAfterStartup()
    {
        std::vector<std::string> lines = Lines(ReadFileBytes(LogPath()));
        size_t i = 0;
        while (i < lines.size() && Columns(lines[i]).text.rfind("Interface [", 0) != 0)
            ++i;
        return std::vector<std::string>(i < lines.size() ? lines.begin() + static_cast<long>(i) + 1 : lines.end(),
                                        lines.end());
    }

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
    TestOwner mOwner;
    std::unique_ptr<COS_ZIMMainLogging> mAppender;
};

// A configuration that writes every line of the default source type to the default file.
constexpr const char* kDebugConfig =
    "[OUTPUT]\nACTIVE=YES\nCLEARLOG=YES\nMODUS=DEBUG\n[SOURCETYPE]\nDEFAULT=YES\n";

}  // namespace log_test
