// Navigation Services answered by the scripted user: choices, cancels, several items only
// where allowed, the save chooser's folder and name, the filter, and nothing left alive.
#include "files_test_support.h"

#include <AE/testing_ae.h>
#include <HIToolbox/Navigation.h>
#include <HIToolbox/testing_navigation.h>

namespace {

using files_test::FilesTest;
using qm_test::MakeFolders;
using qm_test::WriteFileBytes;

class Choosers : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        qm_testing::ResetChoosers();
        MakeFolders(Path("dir"));
        WriteFileBytes(Path("a.tif"), "a");
        WriteFileBytes(Path("b.tif"), "b");
    }
    void TearDown() override
    {
        EXPECT_EQ(qm_testing::LiveChooserCount(), 0);
        EXPECT_EQ(qm_testing::LiveAEDescCount(), 0);
        qm_testing::ResetChoosers();
        FilesTest::TearDown();
    }
    // Runs a get-file chooser; the chosen paths, or "cancel" with the reply's error.
    std::vector<std::string> RunGetFile(NavDialogOptionFlags flags, NavObjectFilterUPP filter = nullptr)
    {
        NavDialogCreationOptions options;
        EXPECT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
        options.optionFlags = flags;
        options.windowTitle = CFSTR("Pick");
        NavDialogRef dialog = nullptr;
        EXPECT_EQ(NavCreateGetFileDialog(&options, nullptr, nullptr, nullptr, filter, nullptr, &dialog), noErr);
        EXPECT_EQ(NavDialogRun(dialog), noErr);
        std::vector<std::string> chosen;
        NavReplyRecord reply;
        OSErr err = NavDialogGetReply(dialog, &reply);
        if (err != noErr) {
            EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionCancel);
            EXPECT_FALSE(reply.validRecord);
            chosen.push_back("cancel " + std::to_string(err));
        } else {
            EXPECT_EQ(NavDialogGetUserAction(dialog), kNavUserActionOpen);
            long count = 0;
            EXPECT_EQ(AECountItems(&reply.selection, &count), noErr);
            for (long i = 1; i <= count; ++i) {
                FSRef ref;
                Size size = 0;
                EXPECT_EQ(AEGetNthPtr(&reply.selection, i, typeFSRef, nullptr, nullptr, &ref, sizeof ref, &size), noErr);
                EXPECT_EQ(size, static_cast<Size>(sizeof ref));
                char path[4200];
                EXPECT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
                chosen.push_back(path);
            }
            NavDisposeReply(&reply);
        }
        NavDialogDispose(dialog);
        return chosen;
    }
};

TEST_F(Choosers, ScriptedAnswersAreTakenInOrderAndAnEmptyQueueCancels)
{
    qm_testing::QueueChooserChoice({Path("a.tif"), Path("b.tif")});
    qm_testing::QueueChooserCancel();
    qm_testing::QueueChooserChoice({Path("a.tif"), Path("b.tif")});
    qm_testing::QueueChooserChoice({Path("missing")});
    EXPECT_EQ(RunGetFile(kNavDefaultNavDlogOptions), (std::vector<std::string>{Path("a.tif"), Path("b.tif")}));
    EXPECT_EQ(RunGetFile(kNavDefaultNavDlogOptions), std::vector<std::string>{"cancel -128"});
    EXPECT_EQ(RunGetFile(0), std::vector<std::string>{Path("a.tif")}) << "one item unless several are allowed";
    EXPECT_EQ(RunGetFile(0), std::vector<std::string>{"cancel -128"}) << "nothing there to pick";
    EXPECT_EQ(RunGetFile(0), std::vector<std::string>{"cancel -128"}) << "no answer left";
    ASSERT_EQ(qm_testing::ChooserCount(), 5);
    EXPECT_EQ(qm_testing::ChooserAt(0)->title, "Pick");
    EXPECT_EQ(qm_testing::ChooserAt(0)->kind, qm_testing::ChooserKind::GetFile);
}

Boolean HideB(AEDesc* item, void*, void*, NavFilterModes)
{
    FSRef ref;
    if (item->descriptorType != typeFSRef || AEGetDescData(item, &ref, sizeof ref) != noErr)
        return true;
    char path[4200];
    FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path);
    return std::string(path).find("b.tif") == std::string::npos;
}

TEST_F(Choosers, TheFilterDecidesWhatCanBeChosen)
{
    qm_testing::QueueChooserChoice({Path("b.tif"), Path("a.tif")});
    qm_testing::QueueChooserChoice({Path("b.tif")});
    EXPECT_EQ(RunGetFile(kNavDefaultNavDlogOptions, HideB), std::vector<std::string>{Path("a.tif")});
    EXPECT_EQ(RunGetFile(kNavDefaultNavDlogOptions, HideB), std::vector<std::string>{"cancel -128"});
}

TEST_F(Choosers, FolderAndSaveChoosersAnswerWithFolders)
{
    NavDialogCreationOptions options;
    NavGetDefaultDialogCreationOptions(&options);
    options.saveFileName = CFSTR("proposed.txt");
    qm_testing::QueueChooserChoice({Path("a.tif"), Path("dir")});
    qm_testing::QueueChooserSave(Path("dir"), "typed.txt");

    NavDialogRef folder = nullptr;
    ASSERT_EQ(NavCreateChooseFolderDialog(&options, nullptr, nullptr, nullptr, &folder), noErr);
    NavDialogRun(folder);
    NavReplyRecord reply;
    ASSERT_EQ(NavDialogGetReply(folder, &reply), noErr);
    long count = 0;
    AECountItems(&reply.selection, &count);
    EXPECT_EQ(count, 1) << "a file cannot be chosen as a folder";
    NavDisposeReply(&reply);
    NavDialogDispose(folder);

    NavDialogRef save = nullptr;
    ASSERT_EQ(NavCreatePutFileDialog(&options, 0x3F3F3F3F, 0x3F3F3F3F, nullptr, nullptr, &save), noErr);
    NavDialogRun(save);
    EXPECT_EQ(NavDialogGetUserAction(save), kNavUserActionSaveAs);
    ASSERT_EQ(NavDialogGetReply(save, &reply), noErr);
    EXPECT_FALSE(reply.replacing);
    char name[64];
    ASSERT_TRUE(CFStringGetCString(reply.saveFileName, name, sizeof name, kCFStringEncodingUTF8));
    EXPECT_STREQ(name, "typed.txt");
    EXPECT_EQ(NavCompleteSave(&reply, kNavTranslateInPlace), noErr);
    NavDisposeReply(&reply);
    NavDialogDispose(save);
    EXPECT_EQ(qm_testing::ChooserAt(1)->proposedName, "proposed.txt");
}

}  // namespace
