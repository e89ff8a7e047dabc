// test_object_factory.cpp — the object factory: who is asked in which order, what the core
// builds itself, ownership of what it hands out (InPtr), the appender identifier, the two
// hosts the core brings along, and hosts joining through ZIM_ExpandInterfaceFactory.
#include <gtest/gtest.h>

#include "testing.h"

#include "IOS_DateTime.h"
#include "IOS_FileSystem.h"
#include "IOS_Handle.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "platform/UIOS_ApplicationDefault.h"
#include "foundation/UInPtr.h"
#include "platform/UPluginIOS_Application.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"
#include "application_test_support.h"

using namespace app_test;

namespace {

// The first host (type 3) answers 10 and 50; the second 10, 51; the plug-in 51 and 60. No host
// answers a core service such as the string (9): the core itself asks for strings while it
// writes its preferences at the end, and a host's object of another kind would be called as one.
class ObjectFactory : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        mFirst.Answer(kZIMObjDocument);
        mFirst.Answer(50);
        mSecond.Answer(kZIMObjDocument);
        mSecond.Answer(51);
        mPlugin.mAnswers[51] = true;
        mPlugin.mAnswers[60] = true;
    }
    COS_ZIMMain* StartWithHostsAndPlugin()
    {
        COS_ZIMMain* app = Start(&mFirst);
        if (app == nullptr)
            return nullptr;
        COS_ZIMMain::CreateApplicationObject(&mSecond, nullptr);
        app->AddPlugin(&mPlugin, nullptr);
        TestHost::sAsked.clear();
        return app;
    }
    // The answer's origin; releases it.
    static std::string Take(void* object)
    {
        if (object == nullptr)
            return "null";
        CountedObject* counted = static_cast<CountedObject*>(object);
        std::string origin = counted->Origin();
        counted->Release();
        return origin;
    }

    TestHost mFirst{"first", kZIMHostInDesign, kZIMHostCodeInDesignCS4};
    TestHost mSecond{"second", kZIMHostInDesign};
    TestPluginHandler mPlugin{"plugin"};
};

struct AskCase {
    long id;
    const char* answeredBy;
    std::vector<std::string> asked;
};

}  // namespace

TEST_F(ObjectFactory, AsksFirstHostThenCoreThenEveryHostThenPlugins)
{
    ASSERT_NE(StartWithHostsAndPlugin(), nullptr);
    const AskCase cases[] = {
        // The first host wins, also over the core's own class.
        {kZIMObjDocument, "first", {"first"}},
        {50, "first", {"first"}},
        // Then every host again, the first included.
        {51, "second", {"first", "first", "second"}},
        // Then the plug-ins.
        {60, "plugin", {"first", "first", "second", "plugin"}},
        {61, "null", {"first", "first", "second", "plugin"}},
        // A core identifier the core answers with nothing goes on to hosts and plug-ins.
        {kZIMObjPreferenceProvide, "null", {"first", "first", "second", "plugin"}},
    };
    for (const AskCase& c : cases) {
        TestHost::sAsked.clear();
        EXPECT_EQ(Take(ZIM_CreateObject(c.id, nullptr)), c.answeredBy) << c.id;
        EXPECT_EQ(TestHost::sAsked, c.asked) << c.id;
    }
}

TEST_F(ObjectFactory, CoreAnswersItsOwnIdentifiersAfterTheFirstHost)
{
    mFirst.mAnswers.clear();
    ASSERT_NE(StartWithHostsAndPlugin(), nullptr);

    void* made = ZIM_CreateObject(kZIMObjString, nullptr);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(TestHost::sAsked, std::vector<std::string>{"first"});  // nobody after the core
    {
        InPtr<IOS_String> text(static_cast<IOS_String*>(made));
        EXPECT_EQ(text->Set(T("core string")), 0);
        EXPECT_STREQ(text->Get(), "core string");
    }  // InPtr's end releases it; the sanitizer build sees a leak or a double free

    void* wide = ZIM_CreateObject(kZIMObjWString, nullptr);
    ASSERT_NE(wide, nullptr);
    {
        // The answer is the IOS_WString interface inside the object, not its start.
        InPtr<IOS_WString> text(static_cast<IOS_WString*>(wide));
        EXPECT_EQ(text->SetUTF8(T("hi")), 0);
        EXPECT_EQ(text->Len(), 2);
    }

    // Two requests give two objects.
    InPtr<IOS_String> one(static_cast<IOS_String*>(ZIM_CreateObject(kZIMObjString, nullptr)));
    InPtr<IOS_String> two(static_cast<IOS_String*>(ZIM_CreateObject(kZIMObjString, nullptr)));
    EXPECT_TRUE(one != nullptr);
    EXPECT_TRUE(two != nullptr);
    one->Set(T("a"));
    two->Set(T("b"));
    EXPECT_STREQ(one->Get(), "a");
}

TEST_F(ObjectFactory, StandAloneHostGetsServicesButNoLayoutObject)
{
    ASSERT_NE(Start(nullptr), nullptr);
    EXPECT_EQ(ZIM_CreateObject(kZIMObjDocument, nullptr), nullptr);
    EXPECT_EQ(ZIM_CreateObject(kZIMObjBox, nullptr), nullptr);
    InPtr<IOS_String> text(static_cast<IOS_String*>(ZIM_CreateObject(kZIMObjString, nullptr)));
    EXPECT_TRUE(text != nullptr);
    // Each service identifier the core builds gives a new object, ended through InPtr.
    InPtr<IOS_FileSystem> files(static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr)));
    EXPECT_TRUE(files != nullptr);
    InPtr<IOS_Handle> one(static_cast<IOS_Handle*>(ZIM_CreateObject(kZIMObjHandle, nullptr)));
    InPtr<IOS_Handle> two(static_cast<IOS_Handle*>(ZIM_CreateObject(kZIMObjHandle, nullptr)));
    EXPECT_TRUE(one != nullptr);
    EXPECT_FALSE(one == two.operator->());
    InPtr<IOS_DateTime> time(static_cast<IOS_DateTime*>(ZIM_CreateObject(kZIMObjDateTime, nullptr)));
    EXPECT_TRUE(time != nullptr);
}

TEST_F(ObjectFactory, CoreWideStringIsNotSoughtElsewhere)
{
    mSecond.Answer(kZIMObjWString);
    ASSERT_NE(StartWithHostsAndPlugin(), nullptr);
    // The core's own wide string answers, with its room for 63 units; the host that could
    // answer too is not asked.
    InPtr<IOS_WString> text(static_cast<IOS_WString*>(ZIM_CreateObject(kZIMObjWString, nullptr)));
    ASSERT_TRUE(text != nullptr);
    EXPECT_EQ(text->Len(), 0);
    EXPECT_EQ(text->GetSize(), 63);
    EXPECT_EQ(TestHost::sAsked, std::vector<std::string>{"first"});
}

TEST_F(ObjectFactory, HostObjectsAreOwnedByTheCaller)
{
    ASSERT_NE(StartWithHostsAndPlugin(), nullptr);
    {
        InPtr<CountedObject> document(static_cast<CountedObject*>(ZIM_CreateObject(kZIMObjDocument, nullptr)));
        InPtr<CountedObject> other(static_cast<CountedObject*>(ZIM_CreateObject(60, nullptr)));
        EXPECT_EQ(CountedObject::sLive, 2);
        EXPECT_EQ(CountedObject::sReleased, 0);
    }
    EXPECT_EQ(CountedObject::sReleased, 2);
    EXPECT_EQ(CountedObject::sLive, 0);
}

TEST_F(ObjectFactory, AppenderOnlyWhenTheProductUsesItsOwnLog)
{
    COS_ZIMMain* app = StartWithHostsAndPlugin();
    ASSERT_NE(app, nullptr);

    EXPECT_EQ(ZIM_CreateObject(kZIMObjLoggingAppender, nullptr), nullptr);
    EXPECT_EQ(TestHost::sAsked, (std::vector<std::string>{"first", "first", "second", "plugin"}));

    TestProduct::sUseLog = 1;
    TestHost::sAsked.clear();
    EXPECT_EQ(ZIM_CreateObject(kZIMObjLoggingAppender, nullptr),
              static_cast<IOS_LoggingAppender*>(&app->GetLogging()));
    EXPECT_EQ(TestHost::sAsked, std::vector<std::string>{"first"});
}

TEST_F(ObjectFactory, NothingIsAskedWithoutApplicationObject)
{
    EXPECT_EQ(ZIM_CreateObject(kZIMObjString, nullptr), nullptr);
    COS_ZIMMain* app = Start(&mFirst);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->AppCreateObjectCustom(kZIMObjDocument, nullptr), nullptr);
    app->Release();
    TestHost::sAsked.clear();
    EXPECT_EQ(ZIM_CreateObject(kZIMObjDocument, nullptr), nullptr);
    EXPECT_TRUE(TestHost::sAsked.empty());
}

TEST_F(ObjectFactory, ExpandedInterfaceJoinsTheHostList)
{
    TestHost extension("extension", kZIMHostInDesign);
    extension.Answer(70);
    mFirst.mExtensionId = 5;
    mFirst.mExtension = &extension;
    COS_ZIMMain* app = Start(&mFirst);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(Take(ZIM_CreateObject(70, nullptr)), "null");
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(4), kZIMErr_Missing);
    EXPECT_EQ(app->CountHosts(), 1);
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(5), 0);
    ASSERT_EQ(app->CountHosts(), 2);
    EXPECT_EQ(app->AppGetIOS_Application(1, nullptr), &extension);
    EXPECT_EQ(Take(ZIM_CreateObject(70, nullptr)), "extension");
}

TEST_F(ObjectFactory, PluginHostForwardsToItsOwner)
{
    ASSERT_NE(StartWithHostsAndPlugin(), nullptr);
    CPluginIOS_Application pluginHost;
    EXPECT_EQ(pluginHost.AppCreateObject(kZIMObjDocument, nullptr), nullptr);  // no owner yet
    EXPECT_TRUE(TestHost::sAsked.empty());
    pluginHost.SetOwner(gOS_ZIMMainPtr);
    EXPECT_EQ(Take(pluginHost.AppCreateObject(kZIMObjDocument, nullptr)), "first");
    EXPECT_EQ(Take(pluginHost.AppCreateObject(60, nullptr)), "plugin");
}

TEST_F(ObjectFactory, BuiltInHostsAnswerAsStandAloneHosts)
{
    CIOS_ApplicationDefault standAlone;
    CPluginIOS_Application pluginHost;
    IOS_Application* hosts[] = {&standAlone, &pluginHost};
    for (IOS_Application* host : hosts) {
        EXPECT_EQ(host->AppGetType(), kZIMHostStandAlone);
        EXPECT_EQ(host->AppGetStatus(), 4);
        EXPECT_EQ(host->AppGetTypeMask(), 0);
        EXPECT_EQ(host->AppGetVersion(), 0);
        EXPECT_EQ(host->AppCreatePalette(1, nullptr, nullptr), 0);
        EXPECT_EQ(host->AppGetMainWindow(), nullptr);
        EXPECT_EQ(host->AppGetIOS_ApplicationFromXTension(5, nullptr), nullptr);
        EXPECT_EQ(host->AppWaitForScheduleCommand(), 0);
    }
    EXPECT_EQ(standAlone.AppCreateObjectCustom(kZIMObjDocument, nullptr), nullptr);
    EXPECT_EQ(pluginHost.AppCreateObjectCustom(kZIMObjDocument, nullptr), nullptr);

    long framework = -1, interface = -1, code = -1;
    standAlone.AppGetLoaderVersion(&framework, &interface, &code);
    EXPECT_EQ(framework, 0x30000);
    EXPECT_EQ(interface, 1004);
    EXPECT_EQ(code, 0);
    standAlone.AppGetLoaderVersion(nullptr, nullptr, nullptr);  // each value only through a pointer
    framework = interface = code = -1;
    pluginHost.AppGetLoaderVersion(&framework, &interface, &code);
    EXPECT_EQ(framework, -1);
    EXPECT_EQ(interface, -1);
    EXPECT_EQ(code, -1);

    // Only the stand-alone host's quit request reaches the quit flag.
    EXPECT_EQ(pluginHost.AppQuit(nullptr), 1);
    EXPECT_EQ(gQuit, 0);
    EXPECT_EQ(standAlone.AppQuit(nullptr), 1);
    EXPECT_EQ(gQuit, 1);
}
