// The product's start gives the factory the preferences database: object 46 of the running
// application keeps its records in a table of the application's temporary database.
#include <string>

#include "IOS_Handle.h"
#include "IOS_TolvPrefDB.h"
#include "IOS_WString.h"
#include "ZIM_ObjectIds.h"
#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "platform/ZIM_SmallServiceObjects.h"
#include "tracker_test_support.h"

using namespace tracker_test;

TEST_F(TrackerTest, TheRunningProductAnswersObject46WithAWorkingStore)
{
    // Any maker left by an earlier test is removed, so the object below can only come from the one
    // this start installs.
    ZIM_SetTolvPrefDBMaker(nullptr);
    CQuillmoorMain* app = Start(nullptr);
    ASSERT_NE(app, nullptr);
    auto* db = static_cast<IOS_TolvPrefDB*>(ZIM_CreateObject(kZIMObjTolvPrefDB, nullptr));
    ASSERT_NE(db, nullptr) << "the product installed the database layer's maker";
    ASSERT_EQ(db->Initialize(app->GetDynamicDatabase(0)), 0);

    IOS_WString* name = new IUNI_WString();
    IOS_WString* text = new IUNI_WString();
    name->SetUTF8(T("Last folder"));
    text->SetUTF8(T("Root:home:anna:Bilder"));
    long id = db->AddWithWString(name, 100, text);
    EXPECT_EQ(id, 1);
    // The text is emptied before reading, so the comparison sees what the database returned and
    // not the value stored a moment ago.
    text->SetUTF8(T(""));
    EXPECT_EQ(db->GetAsWString(id, text), 0);
    EXPECT_STREQ(text->GetUTF8(), "Root:home:anna:Bilder");
    IOS_Handle* bytes = ZIM_NewHandleObject();
    EXPECT_EQ(db->GetAsBinary(id, bytes), 0);
    // The text has 21 characters, 4+1+4+1+4+1+6, all ASCII, so the binary form is one byte each
    // without a closing zero.
    EXPECT_EQ(bytes->GetSize(), 21);

    bytes->Release();
    name->Release();
    text->Release();
    db->Release();
}
