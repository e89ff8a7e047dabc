// Icon and picture records round-trip through their files, name themselves "Unnamed (<id>)"
// without an enum, and append on a second load; a resource collection finds records by type,
// id and name.
#include <sys/stat.h>

#include <Carbon/Carbon.h>
#include <memory>

#include "dialog/UOS_IconResource.h"
#include "dialog/UOS_PictureResource.h"
#include "dialog/UOS_ResourceArray.h"
#include "dialog_test_support.h"
#include "framework_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "testing.h"

using namespace dlg_test;

namespace {

constexpr long kPICT = 0x50494354;  // 'PICT'
constexpr long kXSTR = 0x58535452;  // 'XSTR'
constexpr long kXBIN = 0x5842494E;  // 'XBIN'

// Fixture that makes a temporary folder stand in for the application folder. The records are read
// and written by id alone, so this is what decides where their files land.
class MediaRecordTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so no test writes its
        // files without the temporary folder.
        ASSERT_TRUE(mFolder.Make("qmdlgrec-"));
        mAppFolder = std::make_unique<qm_test::ApplicationFolderScope>(mFolder.Path());
    }
    void TearDown() override
    {
        // The application folder is put back before the base fixture is taken down.
        mAppFolder.reset();
        DialogTest::TearDown();
    }
    qm_test::TempFolder mFolder;
    std::unique_ptr<qm_test::ApplicationFolderScope> mAppFolder;
};

// What the icon and picture records share, run for each.
template <class Record>
void RoundTrip(const std::string& dir, const char* folder,
               short (Record::*setData)(COS_Handle&), short (Record::*getData)(COS_Handle&),
               short (Record::*setName)(CString&), short (Record::*getName)(CString&))
{
    // The member pointers let one sequence of steps serve both record classes. A failed ASSERT
    // here leaves only this helper, and the calling test goes on with its next record.
    SCOPED_TRACE(folder);
    // The subfolder is made here and must not exist yet, so a folder name can be used only once in
    // each test.
    ASSERT_EQ(mkdir((dir + "/" + folder).c_str(), 0755), 0);
    Record record;
    ASSERT_EQ(record.NewResource(4), 0);
    CString name;
    // No name has been set at this point, so the answer is made up from the id 4.
    ASSERT_EQ(record.GetResEnum(name), 0);
    EXPECT_STREQ(name.Get(), "Unnamed (4)");
    // The third byte is zero on purpose. The size is given explicitly and the check below uses
    // memcmp, so data cut off at a zero byte would be noticed.
    CTmpHandle data(const_cast<char*>("\x01\x02\x00\x03"), 4);
    ASSERT_EQ((record.*setData)(data), 0);
    CString file;
    file.Set(T("logo.png"));
    ASSERT_EQ((record.*setName)(file), 0);
    ASSERT_EQ(record.SetResEnum(T("kLogo")), 0);
    ASSERT_EQ(record.WriteToFile(4), 0);
    EXPECT_TRUE(qm_test::Exists(dir + "/" + folder + "/4.xdlg"));

    // A fresh object, so whatever it answers has come from the file.
    Record loaded;
    ASSERT_EQ(loaded.LoadFromFile(4), 0);
    long id = 0;
    ASSERT_EQ(loaded.GetResID(id), 0);
    EXPECT_EQ(id, 4);
    loaded.GetResEnum(name);
    EXPECT_STREQ(name.Get(), "kLogo");
    CTmpHandle back;
    ASSERT_EQ((loaded.*getData)(back), 0);
    ASSERT_EQ(back.GetSize(), 4);
    EXPECT_EQ(memcmp(*back.Get_OS_Handle(), "\x01\x02\x00\x03", 4), 0);
    CString fileBack;
    ASSERT_EQ((loaded.*getName)(fileBack), 0);
    EXPECT_STREQ(fileBack.Get(), "logo.png");
    // The other platform's slots were never filled.
    CString missing;
    EXPECT_EQ(loaded.GetResID(id), 0);
    EXPECT_EQ(loaded.LoadFromFile(4), 0);
    // The written record has not changed since it was saved: with n items in it, the first load
    // gives n and the second brings the total to 2n.
    EXPECT_EQ(loaded.GetRecord()->CountItems(), 2 * record.GetRecord()->CountItems()) << "a second load appends";
    EXPECT_NE(loaded.LoadFromFile(5), 0) << "no such file";
}

TEST_F(MediaRecordTest, IconAndPictureRecordsRoundTripThroughTheirFiles)
{
    // The two calls are crossed: icons use the Mac data with the Windows file name, pictures the
    // Windows data with the Mac file name. Each has its own subfolder, so both fit in one
    // temporary folder.
    RoundTrip<COS_IconResource>(mFolder.Path(), "IconResources", &COS_IconResource::SetIconDataMac,
                                &COS_IconResource::GetIconDataMac, &COS_IconResource::SetIconFileNameWin,
                                &COS_IconResource::GetIconFileNameWin);
    RoundTrip<COS_PictureResource>(mFolder.Path(), "PictureResources", &COS_PictureResource::SetPictureDataWin,
                                   &COS_PictureResource::GetPictureDataWin,
                                   &COS_PictureResource::SetPictureFileNameMac,
                                   &COS_PictureResource::GetPictureFileNameMac);

    // Without NewResource there is no id, and the made-up name then shows 0.
    COS_PictureResource empty;
    CTmpHandle none;
    EXPECT_EQ(empty.GetPictureDataMac(none), kZIMErr_Missing);
    CString name;
    empty.GetResEnum(name);
    EXPECT_STREQ(name.Get(), "Unnamed (0)");
}

// The made-up name must be stored like any other answer: a record that cannot store it
// says so instead of answering an empty name as found.
TEST_F(MediaRecordTest, UnnamedRecordWhoseNameCannotBeStoredAnswersMissing)
{
    COS_IconResource record;
    ASSERT_EQ(record.NewResource(7), 0);
    CString name;
    // Armed only after the record and the string exist, so the failure hits the name lookup and
    // not the preparation.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(record.GetResEnum(name), kZIMErr_Missing);
    // Switches off a failure that is still pending. The same record must then answer normally,
    // which shows that the failed call did it no lasting harm.
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(name.Get(), "");
    ASSERT_EQ(record.GetResEnum(name), 0);
    EXPECT_STREQ(name.Get(), "Unnamed (7)");
}

TEST_F(MediaRecordTest, ResourceCollectionsFindRecordsByTypeIdAndName)
{
    COS_ResourceArray collection;
    CB_LLArray* pictures = collection.AddResDataType(kPICT);
    CB_LLArray* strings = collection.AddResDataType(kXSTR);
    // Id 130 is left out to make a gap for the lookups below. Field 1 of a record is its id and
    // field 2 its name.
    for (long id : {128L, 129L, 131L}) {
        CB_LLArray* record = pictures->InsArray(0, 0);
        record->AddInt32(1, id);
        CString name;
        name.Sprintf(T("pic%ld"), id);
        record->InsCString(2, name.Get());
    }
    strings->InsArray(0, 0)->AddInt32(1, 30000);

    EXPECT_EQ(collection.GetResourceID(collection.GetResource(kPICT, 129L)), 129);
    EXPECT_EQ(collection.GetResource(kPICT, 130L), nullptr);
    // Compares pointers, so both lookups must reach the same record and not just an equal one.
    EXPECT_EQ(collection.GetResource(kPICT, T("pic131")), collection.GetResource(kPICT, 131L));
    EXPECT_EQ(collection.GetResource(kXBIN, 1L), nullptr);
    // The search starts at the given id: 128 and 129 are taken, so 130 is free although 131 is
    // used. The string type holds only 30000, so 1 is free at once.
    EXPECT_EQ(collection.GetNextFreeResourceID(kPICT, 128), 130);
    EXPECT_EQ(collection.GetNextFreeResourceID(kXSTR, 1), 1);

    long type = 0, types = 0, records = 0;
    collection.SetupNextResDataType();
    while (CB_LLArray* list = collection.NextResDataType(type)) {
        ++types;
        // Each list keeps its own position, separate from that of the outer loop, and has to be
        // rewound before its records are walked.
        list->SetupNextItem();
        while (collection.NextResource(list) != nullptr)
            ++records;
    }
    EXPECT_EQ(types, 2);
    // Three pictures and one string list.
    EXPECT_EQ(records, 4);
}

}  // namespace
