// test_application_wiring.cpp — the services other parts built, reached through a started
// application object: the factory's small service objects and its own appender, the process
// log configured by ":PREF:LOGGING.config" and written through the facade, the application
// name of %NAME, and string-list texts in the current language through ResourceTxtReplace.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "IOS_CB_LLArray.h"
#include "IOS_Handle.h"
#include "IOS_IntArray.h"
#include "IOS_LoggingAppender.h"
#include "IOS_MiscTools.h"
#include "IOS_String.h"
#include "foundation/UB_LLArray.h"
#include "platform/ULogging.h"
#include "foundation/UOS_Handle.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"
#include "application_test_support.h"
#include "platform/testing_application.h"

using namespace app_test;

namespace {

// A product that rewrites "<APP>" in resource texts to its name, and has a product number
// of its own, so the log shows whether the appender asks the application object.
class WiredProduct : public TestProduct {
public:
    WiredProduct() { mProductNumber = 17; }
    void ResourceTxtReplace(CString& text) override
    {
        text.ReplaceAll(0, T("<APP>"), GetApplicationName(), 0);
    }
};

short MakeWiredProduct()
{
    return new WiredProduct() != nullptr ? 1 : 0;
}

// Formats through the tools object (object 47), which takes a real argument list.
short FormatThrough(IOS_MiscTools* tools, IOS_String* out, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    short result = tools->Sprintf(out, T(format), args);
    va_end(args);
    return result;
}

// The log's lines without their CR.
std::vector<std::string> LogLines(const std::string& log)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr = log.find('\r'); cr != std::string::npos; cr = log.find('\r', start)) {
        lines.push_back(log.substr(start, cr - start));
        start = cr + 1;
    }
    return lines;
}

// The eight tab-separated columns of a log line:
// LEVEL TIME PROCESS FILE LINE INFOTAG METHODE/FUNCTION INFOTEXT.
std::vector<std::string> Columns(const std::string& line)
{
    std::vector<std::string> columns;
    size_t start = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', start)) {
        columns.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    columns.push_back(line.substr(start));
    columns.resize(8);
    return columns;
}

std::string Trimmed(const std::string& column)
{
    size_t first = column.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : column.substr(first);
}

// The first log line with this INFOTEXT (and, when given, this INFOTAG); empty columns when
// there is none.
std::vector<std::string> LineWithText(const std::vector<std::string>& lines, const std::string& text,
                                      const char* tag = nullptr)
{
    for (const std::string& line : lines) {
        std::vector<std::string> columns = Columns(line);
        if (columns[7] == text && (tag == nullptr || columns[5] == tag))
            return columns;
    }
    return std::vector<std::string>(8);
}

const char kLoggingConfig[] =
    "[OUTPUT]\n"
    "FILE=:TEMP:WIRED.CSV\n"
    "ACTIVE=YES\n"
    "MODUS=INFO\n"
    "[SOURCETYPE]\n"
    "DEFAULT=YES\n";

constexpr unsigned long kXSTR = 0x58535452;  // 'XSTR'

class ApplicationWiring : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gMakeProduct = MakeWiredProduct;
        ZIM_SetTolvPrefDBMaker(nullptr);
        CLogging::StopLog(2);  // no appender left over from other tests
    }
    void TearDown() override
    {
        AppTest::TearDown();
        CLogging::StopLog(2);
    }

    // Starts with the product's own log and a configuration in the preferences folder of
    // the host kind.
    COS_ZIMMain* StartLogging(IOS_Application* host, const std::string& kind)
    {
        TestProduct::sUseLog = 1;
        MakeFolders(PrefsFolder(kind));
        WriteFileBytes(PrefsFolder(kind) + "/LOGGING.config", kLoggingConfig);
        return Start(host);
    }

    // A framework resource file holding string list 700: string 3 with a fallback text and
    // an English one (language 2). It becomes the framework's resource file.
    void OpenStringList()
    {
        CB_LLArray list;
        list.AddInt32(1, 700);
        CB_LLArray* entry = list.InsArray(3, 0);
        entry->AddInt32(5, 3);
        CB_LLArray* texts = entry->InsArray(6, 0);
        texts->InsCString(1, T("Welcome to <APP>"));
        texts->InsCString(2, T("English <APP>"));
        CTmpHandle bytes;
        ASSERT_TRUE(bytes.SetBytesFrom_CB_LLArray(&list));

        std::string path = mRoot + "/framework.rsrc";
        ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
        short writable = QMOpenResFileAtPath(path.c_str(), 3);
        ASSERT_GT(writable, 0);
        Handle h = NewHandle(static_cast<Size>(bytes.GetSize()));
        ASSERT_NE(h, nullptr);
        memcpy(*h, *bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
        AddResource(h, kXSTR, 700, nullptr);
        ASSERT_EQ(ResError(), noErr);
        CloseResFile(writable);
        mFramework = QMOpenResFileAtPath(path.c_str(), 1);
        ASSERT_GT(mFramework, 0);
        gResNum = mFramework;
    }

    short mFramework = -1;
};

}  // namespace

TEST_F(ApplicationWiring, FactoryHandsOutWorkingServiceObjects)
{
    ASSERT_NE(Start(nullptr), nullptr);

    IOS_IntArray* numbers = static_cast<IOS_IntArray*>(ZIM_CreateObject(kZIMObjIntArray, nullptr));
    ASSERT_NE(numbers, nullptr);
    numbers->Add(5);
    numbers->Add(9);
    EXPECT_EQ(numbers->Count(), 2);
    EXPECT_EQ(numbers->Find(9), 1);
    numbers->Release();

    IOS_Handle* bytes = static_cast<IOS_Handle*>(ZIM_CreateObject(kZIMObjHandle, nullptr));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes->SetBytes(T("abc"), 3, 0), 1);
    EXPECT_EQ(bytes->AddBytes(T("de"), 2, 0), 1);
    ASSERT_EQ(bytes->GetSize(), 5);
    EXPECT_EQ(std::string(bytes->Get_OS_Ptr(), 5), "abcde");
    bytes->Release();

    IOS_CB_LLArray* container = static_cast<IOS_CB_LLArray*>(ZIM_CreateObject(kZIMObjCB_LLArray, nullptr));
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->SetValueInt32(nullptr, 5, 55), 1);
    EXPECT_EQ(container->GetValueInt32(nullptr, 5, -1), 55);
    void* nested = container->InsArray(nullptr, 6);
    ASSERT_NE(nested, nullptr);
    EXPECT_EQ(container->SetValueInt32(nested, 1, 7), 1);
    EXPECT_EQ(container->GetValueInt32(container->GetAsArray(nullptr, 6), 1, -1), 7);
    container->Release();

    // The tools format with the framework's dialect, %NAME included.
    IOS_MiscTools* tools = static_cast<IOS_MiscTools*>(ZIM_CreateObject(kZIMObjMiscTools, nullptr));
    ASSERT_NE(tools, nullptr);
    IOS_String* text = static_cast<IOS_String*>(ZIM_CreateObject(kZIMObjString, nullptr));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(FormatThrough(tools, text, "%NAME has %ld pictures", 12L), 1);
    EXPECT_STREQ(text->Get(), "TestProduct has 12 pictures");
    text->Release();
    tools->Release();

    // Two requests, two objects.
    IOS_IntArray* one = static_cast<IOS_IntArray*>(ZIM_CreateObject(kZIMObjIntArray, nullptr));
    IOS_IntArray* two = static_cast<IOS_IntArray*>(ZIM_CreateObject(kZIMObjIntArray, nullptr));
    ASSERT_NE(one, nullptr);
    EXPECT_NE(one, two);
    one->Release();
    if (two != nullptr)
        two->Release();
}

TEST_F(ApplicationWiring, AppenderIsTheApplicationObjectsMemberAndOutlivesItsRelease)
{
    TestProduct::sUseLog = 1;
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    IOS_LoggingAppender* appender =
        static_cast<IOS_LoggingAppender*>(ZIM_CreateObject(kZIMObjLoggingAppender, nullptr));
    EXPECT_EQ(appender, static_cast<IOS_LoggingAppender*>(&app->GetLogging()));
    ASSERT_NE(appender, nullptr);
    appender->Release();  // does nothing: the application object still holds it
    EXPECT_EQ(appender->LogActive(), 0);
    EXPECT_EQ(ZIM_CreateObject(kZIMObjLoggingAppender, nullptr), appender);
}

TEST_F(ApplicationWiring, PreferencesDatabaseWithoutItsMakerIsLeftToThePlugins)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    TestPluginHandler plugin("plugin");
    plugin.mAnswers[kZIMObjTolvPrefDB] = true;
    ASSERT_EQ(app->AddPlugin(&plugin, nullptr), 1);

    TestHost::sAsked.clear();
    void* answer = ZIM_CreateObject(kZIMObjTolvPrefDB, nullptr);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(static_cast<CountedObject*>(answer)->Origin(), "plugin");
    static_cast<CountedObject*>(answer)->Release();
    EXPECT_EQ(TestHost::sAsked, std::vector<std::string>{"plugin"});
    delete app;  // the plug-in's handler is asked for its preferences at the end: it must still live
}

struct LogHostCase {
    const char* name;
    long type;       // 0: the stand-alone host made for a null host
    long hostCode;
    const char* kind;
    const char* framework;  // the host's loader-version values as the log shows them
    const char* interfaceVersion;
    const char* hostType;
};
const LogHostCase kLogHosts[] = {
    {"stand-alone", 0, 0, "APP", "ZIM Header [30000]", "Interface [1004]", "Application/Framework Type [0]"},
    {"InDesign CS4", kZIMHostInDesign, kZIMHostCodeInDesignCS4, "InDesignCS4", "ZIM Header [0]", "Interface [1004]",
     "Application/Framework Type [8]"},
};

TEST_F(ApplicationWiring, ConfiguredLogReceivesStartLinesAndFacadeLines)
{
    for (const LogHostCase& c : kLogHosts) {
        SCOPED_TRACE(c.name);
        qm_testing::ForgetApplicationType();
        TestHost inDesign("first", c.type, c.hostCode);
        COS_ZIMMain* app = StartLogging(c.type == 0 ? nullptr : &inDesign, c.kind);
        ASSERT_NE(app, nullptr);
        ASSERT_EQ(app->GetLogging().LogActive(), 1);
        EXPECT_EQ(app->CountErrors(kZIMErrorKind_Error), 0);

        EXPECT_EQ(LInfo(kZIMLogSource_Default, "wiring.cpp", 42, "reached", "the file"), 1);
        {
            CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, "wiring.cpp", 50, "Wired::Scope");
        }
        std::string path = TempFolder(c.kind) + "/WIRED.CSV";
        std::vector<std::string> lines = LogLines(ReadFileBytes(path));

        // The start-up lines ask the application object for its name, product number and
        // first host.
        std::vector<std::string> intro = LineWithText(lines, "", "??");
        EXPECT_EQ(Trimmed(intro[2]), "TestProduct");
        EXPECT_EQ(LineWithText(lines, "ProductNo [29020017]")[7], "ProductNo [29020017]");
        EXPECT_EQ(LineWithText(lines, c.hostType)[7], c.hostType);
        EXPECT_EQ(LineWithText(lines, c.framework)[7], c.framework);
        EXPECT_EQ(LineWithText(lines, c.interfaceVersion)[7], c.interfaceVersion);

        std::vector<std::string> info = LineWithText(lines, "reached the file");
        EXPECT_EQ(Trimmed(info[3]), "wiring.cpp");
        EXPECT_EQ(info[4], "...42");
        EXPECT_EQ(info[5], "->->->");
        ASSERT_GE(lines.size(), 2u);
        std::vector<std::string> entry = Columns(lines[lines.size() - 2]);
        std::vector<std::string> exit = Columns(lines.back());
        EXPECT_EQ(entry[5], ">>>>>>");
        EXPECT_EQ(entry[6], "Wired::Scope");
        EXPECT_EQ(exit[5], "<<<<<<");
        EXPECT_EQ(exit[6], "Wired::Scope");

        // The ended application object takes its appender along: the facade writes nothing.
        app->Release();
        size_t written = ReadFileBytes(path).size();
        EXPECT_EQ(LInfo(kZIMLogSource_Default, "wiring.cpp", 60, "after", "the end"), 0);
        EXPECT_EQ(ReadFileBytes(path).size(), written);
    }
}

TEST_F(ApplicationWiring, NameDirectiveGivesTheApplicationNameWhileItLives)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    CString out;
    ZIM_Sprintf(out, T("[%NAME]"));
    EXPECT_STREQ(out.Get(), "[TestProduct]");
    static_cast<TestProduct*>(app)->SetName("Renamed");
    ZIM_Sprintf(out, T("[%NAME]"));
    EXPECT_STREQ(out.Get(), "[Renamed]");
    app->Release();
    ZIM_Sprintf(out, T("[%NAME]"));
    EXPECT_STREQ(out.Get(), "[]");
}

TEST_F(ApplicationWiring, StringListTextsFollowTheLanguageAndPassThroughResourceTxtReplace)
{
    COS_ZIMMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    OpenStringList();

    CString out;
    EXPECT_EQ(GetXSTRItem(out, 700, 3), 0);
    EXPECT_STREQ(out.Get(), "Welcome to TestProduct");  // no language yet: the fallback
    EXPECT_EQ(app->AppSetlanguage(2, nullptr), 0);
    EXPECT_EQ(GetXSTRItem(out, 700, 3), 0);
    EXPECT_STREQ(out.Get(), "English TestProduct");

    // Once the object has ended, texts are read as stored, in no particular language.
    app->Release();
    gResNum = mFramework;
    EXPECT_EQ(GetXSTRItem(out, 700, 3), 0);
    EXPECT_STREQ(out.Get(), "Welcome to <APP>");
}
