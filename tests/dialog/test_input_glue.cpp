// test_input_glue.cpp — the text-input glue: prompts formatted and cut to the shared buffer,
// the parameters the rename and select dialogs receive, the old text back on cancel, and the
// wide forms' round trip.
#include <cstring>
#include <string>

#include "dialog_test_support.h"
#include "dialog/ZIM_DlogInput.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UWString.h"
#include "framework_test_support.h"

namespace dlg_test {
namespace {

// Runs the glue functions against recorded dialogs instead of real ones: the init handler notes
// the parameters, the action handler plays the user, and the tests compare both with what the glue
// returns.
class InputGlueTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        std::vector<qm_test::ResourceBytes> resources;
        // The descriptions hold a frame and no items, enough for the two dialogs to open. Their
        // bytes are copied into a string because the temporary handle ends with each round of the
        // loop.
        for (long id : {30001L, 30004L}) {
            CB_LLArray tree;
            FillDescription(tree, id, 300, 120, {});
            CTmpHandle bytes;
            EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&tree));
            resources.push_back({0x58444C47, static_cast<short>(id),
                                 std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()))});
        }
        mResources = std::make_unique<qm_test::FrameworkResourceScope>(mFolder.Path() + "/in.rsrc", resources);
        // The application stands in for both dialogs: it records what it got, then the
        // scripted answer writes the text (rename: and the confirmation) and closes.
        for (long id : {30001L, 30004L})
            mApp->mDialogs[id] = [this](RecordingDlog* d) {
                // Runs when the dialog opens and copies the texts behind the pointers, since the
                // tests look at them only after the glue call has returned.
                d->mOnInit = [this](RecordingDlog* self) {
                    mCount = self->CountParams();
                    mMode = *reinterpret_cast<long*>(self->GetParam(0));
                    mSeen = reinterpret_cast<CString*>(self->GetParam(1))->Get();
                    mOption = self->GetParam(2);
                    mPrompt = reinterpret_cast<char*>(self->GetParam(3));
                    mFifth = reinterpret_cast<char*>(self->GetParam(4));
                };
                // Writes the answer through the caller's own string. Rename passes six parameters,
                // the sixth being the confirmation flag, while select passes five, so the count
                // decides whether there is a flag to set.
                d->mOnUserAction = [this](RecordingDlog* self) {
                    reinterpret_cast<CString*>(self->GetParam(1))->Set(const_cast<char*>(mAnswer.c_str()));
                    if (self->CountParams() > 5)
                        *reinterpret_cast<short*>(self->GetParam(5)) = mConfirm;
                    // The dialog closes with OK even when a test plays a cancel; for rename the
                    // cancel is told by mConfirm being 0.
                    self->OS_CloseOK();
                };
            };
        // Serves one dialog. A test that opens a second one has to set another script first.
        loop::Script([](COS_Dlog* d) { d->WAPUserAction(1, 1); });
    }
    void TearDown() override
    {
        mResources.reset();
        DialogTest::TearDown();
    }

    // Declared before mResources, so the folder is destroyed after the scope that was given a file
    // in it. TearDown also releases the scope early, before the base class tears down.
    qm_test::TempFolder mFolder{"qminput-"};
    std::unique_ptr<qm_test::FrameworkResourceScope> mResources;
    long mCount = 0, mMode = 0, mOption = 0;
    std::string mSeen, mPrompt, mFifth, mAnswer;
    short mConfirm = 1;
};

TEST_F(InputGlueTest, RenameHandsOverModePromptAndLabelAndKeepsTheAnswer)
{
    CString value(T("old name"));
    mAnswer = "new name";
    EXPECT_EQ(ZIMX_StringInput(value, 0, 0, 0, 0, 0, "Rename %s (%ld):", "pic.tif", 3L), 1);
    EXPECT_STREQ(value.Get(), "new name");
    EXPECT_EQ(mCount, 6) << "an option of 0 does not end the parameters";
    EXPECT_EQ(mMode, 0x1004);
    EXPECT_EQ(mSeen, "old name");
    EXPECT_EQ(mOption, 0);
    EXPECT_EQ(mPrompt, "Rename pic.tif (3):");
    EXPECT_EQ(mFifth, "") << "no label list: an empty label";
}

TEST_F(InputGlueTest, CancelledRenameGivesTheOldTextBack)
{
    CString value(T("keep"));
    // The handler writes "changed" into the string although the rename is not confirmed, so
    // getting "keep" back shows that the glue saved the old text and restored it.
    mAnswer = "changed";
    mConfirm = 0;
    EXPECT_EQ(ZIMX_StringInputUTF8(value, 5, 0, 0, 0, 0, "%s", "x"), 0);
    EXPECT_STREQ(value.Get(), "keep");
    EXPECT_EQ(mMode, 0x0402);
    EXPECT_EQ(mOption, 5);
}

TEST_F(InputGlueTest, WideFormsRoundTripThroughUtf8)
{
    CWString value;
    // The dialog works on UTF-8 bytes while the caller holds a wide string, so mSeen shows the
    // conversion on the way in and GetUTF8 the one on the way out.
    value.SetUTF8(T("Gr\xC3\xBC\xC3\x9F"));
    mAnswer = "\xE2\x82\xAC 5";
    EXPECT_EQ(ZIMX_StringInputW(value, 1, 0, 0, 0, 0, "%s", "p"), 1);
    EXPECT_EQ(mSeen, "Gr\xC3\xBC\xC3\x9F");
    EXPECT_EQ(mMode, 0x0402);
    EXPECT_STREQ(value.GetUTF8(), "\xE2\x82\xAC 5");

    loop::Script([](COS_Dlog* d) { d->WAPUserAction(1, 1); });
    mAnswer = "\xC3\xA9t\xC3\xA9";
    EXPECT_EQ(ZIM_SelectCStringW(value, 1, 0, 0, "%s", "pick"), 1);
    EXPECT_EQ(mMode, 0x0402);
    EXPECT_STREQ(value.GetUTF8(), "\xC3\xA9t\xC3\xA9");
}

TEST_F(InputGlueTest, SelectPassesTheFormatAndAnEmptyAnswerKeepsTheValue)
{
    CString value(T("a\rb\tc"));
    // Select has no confirmation flag, so an empty answer stands for "nothing chosen": the call
    // returns 0 and the whole text, choices included, comes back.
    mAnswer = "";
    EXPECT_EQ(ZIM_SelectCString(value, 2, 0, 0, "Pick %ld", 7L), 0);
    EXPECT_STREQ(value.Get(), "a\rb\tc");
    EXPECT_EQ(mCount, 5);
    EXPECT_EQ(mPrompt, "Pick 7");
    EXPECT_EQ(mFifth, "Pick %ld") << "the unformatted format text";

    loop::Script([](COS_Dlog* d) { d->WAPUserAction(1, 1); });
    mAnswer = "b";
    EXPECT_EQ(ZIM_SelectCStringUTF8(value, 2, 0, 0, "x"), 1);
    EXPECT_STREQ(value.Get(), "b");
    EXPECT_EQ(mMode, 0x0402);
}

TEST_F(InputGlueTest, LongPromptIsCutToTheSharedBufferAndNoDialogFormsAnswerTheValue)
{
    // Longer than the shared buffer, so the prompt is cut to its size less one, which leaves room
    // for the closing zero.
    std::string huge(40000, 'x');
    CString value(T("v"));
    mAnswer = "w";
    EXPECT_EQ(ZIMX_StringInput(value, 1, 0, 0, 0, 0, "%s", huge.c_str()), 1);
    EXPECT_EQ(mPrompt.size(), static_cast<size_t>(kZIMPromptBufferSize - 1));

    // No further script is set here, as these two forms open no dialog. They answer by the value
    // alone: 0 for the empty string, 1 for value, which holds "w" by now.
    CString empty;
    EXPECT_EQ(ZIM_StringInput(empty, 0, 0, 0, "%s", "p"), 0);
    EXPECT_EQ(ZIM_StringInputZwei(value, 0, 0, 0, 0, 0, "%s", "p"), 1);
}

}  // namespace
}  // namespace dlg_test
