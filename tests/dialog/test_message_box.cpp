// test_message_box.cpp — the framework's message box (dialog 30006) opened through the manager
// and ZIM_StrMessage: buttons, texts, icon, default button and result for each flag word,
// command-key mnemonics, the UTF-8 text and a description that lacks items.
#include <CoreFoundation/testing_cocoa.h>
#include <HIToolbox/testing_controls.h>
#include <HIToolbox/testing_scrap.h>
#include <HIToolbox/testing_toolkit.h>
#include <Carbon/Carbon.h>

#include <string>

#include "dialog_test_support.h"
#include "dialog/UZIMX_StdMsgWap.h"
#include "dialog/ZIM_DlogInput.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UOS_Handle.h"
#include "framework_test_support.h"
#include "item_doubles.h"
#include "platform/UOS_ZIMMain.h"

namespace dlg_test {
namespace {

std::string Stream(CB_LLArray& record)
{
    // The handle is a local temporary, so its bytes are copied out before it goes. The length is
    // passed along because a serialized record can hold zero bytes, and a string built from the
    // pointer alone would end at the first one.
    CTmpHandle bytes;
    EXPECT_TRUE(bytes.SetBytesFrom_CB_LLArray(&record));
    return std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize()));
}

// String list 30000: "T1" .. "T9", except the yes/no texts that the mnemonics need.
std::string TextList(long list)
{
    // A text's place in this array plus one is its number in the list, and that number is also
    // what a button answers. "OK" stands fourth, so pressing it gives 4; "Yes" gives 5, "No" 6 and
    // "Cancel" 1. Reordering the array would break the result columns of the tests below.
    static const char* kTexts[] = {"Cancel", "Two", "Three", "OK", "Yes", "No", "Stop", "Caution", "Note"};
    CB_LLArray record;
    record.AddInt32(1, list);
    for (long i = 0; i < 9; ++i) {
        CB_LLArray* entry = record.InsArray(3, 0);
        entry->AddInt32(5, i + 1);
        CB_LLArray* texts = entry->InsArray(6, 0);
        texts->InsCString(1, const_cast<char*>(kTexts[i]));
        // Both strings of an entry get the same text, so a test sees the same word whichever of
        // the two is read.
        texts->InsCString(2, const_cast<char*>(kTexts[i]));
    }
    return Stream(record);
}

// Fixture that gives each test a real window, fake dialog items and a resource file with the box
// description. A test queues scripted user actions first and then opens the box, because the
// opening call returns only when the box has been answered.
class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // This is a static of the platform class and outlives the test, so TearDown sets it back
        // to null.
        RecordingPlatform::sItemMakers = kItemMakers;
        Rect bounds = {0, 0, 400, 400};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
        // The fakes reach the window through this global, so it is set before any dialog can be
        // opened.
        gItemControlWindow = mWindow;
        // Button A is item 7, B is item 6 and C is item 5, so the numbers run against the letters.
        // Items 1 to 3 are the three icons and share one rectangle, since only one of them is
        // meant to show. Item 4 holds the message text.
        Install({{1, kDlogItem_Picture, 10, 10, 42, 42, ""},
                 {2, kDlogItem_Picture, 10, 10, 42, 42, ""},
                 {3, kDlogItem_Picture, 10, 10, 42, 42, ""},
                 {4, kDlogItem_Edit, 10, 50, 80, 290, ""},
                 {5, kDlogItem_Btn, 90, 20, 110, 90, ""},
                 {6, kDlogItem_Btn, 90, 110, 110, 180, ""},
                 {7, kDlogItem_Btn, 90, 200, 110, 280, ""},
                 {8, kDlogItem_Picture, 0, 0, 5, 300, ""}});
    }
    void TearDown() override
    {
        // The resource file is given up first, while the base fixture is still set up. The window
        // goes last, after the global that points to it has been cleared.
        mResources.reset();
        DialogTest::TearDown();
        RecordingPlatform::sItemMakers = nullptr;
        gItemControlWindow = nullptr;
        qm_testing::DisposeTestWindow(mWindow);
    }
    // The box's description and the text list as the framework's resources.
    // Other dialogs' descriptions (id, items) go into the same file.
    void Install(const std::vector<ItemSpec>& items,
                 const std::vector<std::pair<long, std::vector<ItemSpec>>>& others = {})
    {
        // The old file is closed before the new one is built. With the assignment below alone, the
        // new scope would be constructed first and both would be open for a moment.
        mResources.reset();
        // Lists 30000 and 30002 carry the same texts under the same numbers, so the expected words
        // don't depend on which of the two a caller reads.
        std::vector<qm_test::ResourceBytes> resources = {{0x58535452, 30000, TextList(30000)},
                                                         {0x58535452, 30002, TextList(30002)}};
        CB_LLArray box;
        FillDescription(box, 30006, 300, 120, items);
        resources.push_back({0x58444C47, 30006, Stream(box)});
        for (const auto& [id, specs] : others) {
            CB_LLArray tree;
            FillDescription(tree, id, 300, 120, specs);
            // Resource ids are short, so an id passed in must not be above 32767; those used here
            // end at 30011.
            resources.push_back({0x58444C47, static_cast<short>(id), Stream(tree)});
        }
        // The counter gives each install its own file name within a test: SetUp writes box1.rsrc,
        // and a test that installs again gets box2.rsrc.
        mResources = std::make_unique<qm_test::FrameworkResourceScope>(
            mFolder.Path() + "/box" + std::to_string(++mInstalls) + ".rsrc", resources);
    }

    // What the box showed when it opened, taken by the scripted user's first pass.
    struct Shown {
        std::string title, a, b, c, text;
        bool visA = false, visB = false, visC = false;
        // The icon field lists the visible pictures as decimal digits. Item 2 alone gives 2, while
        // items 1 and 3 together would give 13, so comparing with a single digit also proves that
        // no second icon is showing.
        long icon = 0, focus = 0, defaultItem = 0;
    };
    // Shows a message with flags; the scripted user records the box, then acts.
    long Show(long flags, const char* title, const std::function<void(COS_Dlog*)>& act, Shown* shown = nullptr)
    {
        // The lambda copies the action and the pointer, not the Shown record itself, so the
        // caller's record has to live until the message call below returns.
        loop::Script([=](COS_Dlog* d) {
            if (shown != nullptr) {
                // Recording needs the full description: the casts give null for an item that is
                // absent or of another kind, and the results are used at once.
                auto btn = [d](long n) { return dynamic_cast<FakeBtn*>(d->GetDlogItem(n)); };
                shown->title = Platform(d)->mWindow.title;
                shown->a = btn(7)->mTitle;
                shown->b = btn(6)->mTitle;
                shown->c = btn(5)->mTitle;
                shown->visA = btn(7)->IsVisibleOW();
                shown->visB = btn(6)->IsVisibleOW();
                shown->visC = btn(5)->IsVisibleOW();
                for (long n = 1; n <= 3; ++n)
                    if (d->GetDlogItem(n)->IsVisibleOW())
                        shown->icon = shown->icon * 10 + n;
                shown->focus = Platform(d)->mFocus;
                // Should several buttons be marked as default, the highest item number is kept;
                // with none marked the field stays 0.
                for (long n = 5; n <= 7; ++n)
                    if (btn(n)->mDefault)
                        shown->defaultItem = n;
                shown->text = dynamic_cast<FakeEdit*>(d->GetDlogItem(4))->mText;
            }
            // The action runs after the recording because it may close the box.
            act(d);
        });
        return Mgr().ZIMX_StrMessage(flags, const_cast<char*>("Disk full"), const_cast<char*>(title));
    }

    // Declared before mResources, whose files lie inside this folder, so the folder is destroyed
    // after them.
    qm_test::TempFolder mFolder{"qmmsgbox-"};
    std::unique_ptr<qm_test::FrameworkResourceScope> mResources;
    long mInstalls = 0;
    // Owned by the fixture: made in SetUp and disposed of in TearDown. The global
    // gItemControlWindow only borrows it.
    WindowRef mWindow = nullptr;
};

// Opens the box once for each button a row names, so that each result comes from a real press, and
// checks the whole appearance again each time.
TEST_F(MessageBoxTest, EachFlagWordGivesItsButtonsIconTitleDefaultAndResult)
{
    struct Case {
        long flags;
        const char *a, *b, *c;  // "" for a hidden button
        long icon;
        const char* title;  // with an empty title parameter
        long defaultItem;
        long resA, resB, resC;
    };
    // Rows to compare: 0x90 and 0x410 both show Yes and No, but 0x410 makes item 6 the default
    // instead of item 7. 0x622 also contains the 0x400 bit, yet it shows only OK, so its default
    // stays on item 7.
    const Case cases[] = {
        {0x0, "OK", "", "", 1, "Stop", 7, 4, 0, 0},
        {0x102, "OK", "", "", 1, "Stop", 7, 4, 0, 0},
        {0x1, "Cancel", "Two", "Three", 1, "Stop", 7, 1, 2, 3},
        {0x4, "OK", "Cancel", "", 1, "Stop", 7, 4, 1, 0},
        {0x8, "Two", "Cancel", "", 1, "Stop", 7, 2, 1, 0},
        {0x90, "Yes", "No", "", 2, "Note", 7, 5, 6, 0},
        {0x410, "Yes", "No", "", 1, "Stop", 6, 5, 6, 0},
        {0x820, "Yes", "No", "Cancel", 1, "Stop", 5, 5, 6, 1},
        {0x622, "OK", "", "", 1, "Stop", 7, 4, 0, 0},
        {0xC0, "OK", "", "", 3, "Caution", 7, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags);
        const char* expected[3] = {c.a, c.b, c.c};
        const long results[3] = {c.resA, c.resB, c.resC};
        for (int i = 0; i < 3; ++i) {
            // A hidden button can't be pressed, so 0x0 opens one box and 0x1 opens three.
            if (*expected[i] == 0)
                continue;
            Shown shown;
            // Maps the column to the item: 0 is A and item 7, 1 is B and item 6, 2 is C and item
            // 5.
            long item = 7 - i;
            EXPECT_EQ(Show(c.flags, "", [item](COS_Dlog* d) { d->WAPUserAction(item, 1); }, &shown), results[i]);
            EXPECT_EQ(shown.a, c.a);
            EXPECT_EQ(shown.visB, *c.b != 0);
            EXPECT_EQ(shown.visC, *c.c != 0);
            // Text is compared only for a button that shows; what a hidden one holds is left open.
            if (*c.b)
                EXPECT_EQ(shown.b, c.b);
            if (*c.c)
                EXPECT_EQ(shown.c, c.c);
            EXPECT_EQ(shown.icon, c.icon);
            EXPECT_EQ(shown.title, c.title);
            EXPECT_EQ(shown.defaultItem, c.defaultItem);
            EXPECT_EQ(shown.focus, c.defaultItem) << "the first show focuses the default button";
            EXPECT_EQ(shown.text, "Disk full");
        }
        // The count is taken after one more pass of the loop, and must be back at zero so that no
        // box is carried into the next row.
        loop::Pass();
        EXPECT_EQ(Mgr().Count(), 0);
    }
}

TEST_F(MessageBoxTest, TitleParameterWinsAndOtherItemsLeaveTheBoxOpen)
{
    // The beep counter is shared by all tests in the process, so it starts from zero here.
    qm_testing::ResetBeepCount();
    Shown shown;
    long result = 0;
    // Queued ahead of the script that Show adds, so the press on the text comes first. Had it
    // closed the box, the second script could not press No and the result would not be 6.
    loop::Script([](COS_Dlog* d) { d->WAPUserAction(4, 1); });  // the text is no button
    result = Show(0x10, "Question", [](COS_Dlog* d) { d->WAPUserAction(6, 1); }, &shown);
    EXPECT_EQ(result, 6);
    EXPECT_EQ(shown.title, "Question");
    EXPECT_EQ(qm_testing::BeepCount(), 1);
}

TEST_F(MessageBoxTest, CommandKeyMnemonicsPressVisibleButtons)
{
    struct Case {
        long flags, modifiers, character, result;
    };
    // A result of 0 means that the key must do nothing. For 0x2 the only button is OK, so 'c'
    // leaves the box open, the follow-up press on A ends it, and the expected answer is 4.
    const Case cases[] = {
        {0x10, 8, 'y', 5},      // Yes, either case
        {0x10, 8, 'N', 6},
        {0x10, 0, 'n', 0},      // no command key: nothing
        {0x2, 8, 'c', 0},       // "Cancel" only on a hidden button
        {0x20, 8, 'c', 1},      // C "Cancel"
        {0x1, 8, 't', 2},       // B "Two" beats C "Three"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " key " << char(c.character));
        long result = Show(c.flags, "", [&c](COS_Dlog* d) {
            d->WAPKeyboardAction(c.modifiers, 0, c.character);
            // Without this check a key that has already closed the box would be followed by a
            // press on a closed dialog.
            if (!Platform(d)->IsClosed())
                d->WAPUserAction(7, 1);  // then A, so the loop ends
        });
        long texts[3];
        ZIM_MsgButtonTexts(c.flags, texts);
        // The first number that ZIM_MsgButtonTexts fills in is the text of button A, and a button
        // answers with its text number, so it serves as the expected result of the follow-up
        // press.
        EXPECT_EQ(result, c.result != 0 ? c.result : texts[0]);
    }
}

TEST_F(MessageBoxTest, Utf8FlagChoosesTheTextPath)
{
    // Starts at a value that no count can have, so a script that never ran can't pass for a
    // result.
    long sets = -1;
    loop::Script([&sets](COS_Dlog* d) {
        sets = dynamic_cast<FakeEdit*>(d->GetDlogItem(4))->mUtf8Sets;
        d->WAPUserAction(7, 1);
    });
    // The two flag words differ only in the 0x1000 bit. This text is well-formed UTF-8, with
    // two-byte sequences for its last two letters; the second call passes a lone 0x9F, which is
    // not valid UTF-8 and must not go down that path.
    EXPECT_EQ(Mgr().ZIMX_StrMessage(0x1002, const_cast<char*>("Gr\xC3\xBC\xC3\x9F"), const_cast<char*>("")), 4);
    EXPECT_EQ(sets, 1);
    loop::Script([&sets](COS_Dlog* d) {
        sets = dynamic_cast<FakeEdit*>(d->GetDlogItem(4))->mUtf8Sets;
        d->WAPUserAction(7, 1);
    });
    EXPECT_EQ(Mgr().ZIMX_StrMessage(0x2, const_cast<char*>("Gr\x9F"), const_cast<char*>("")), 4);
    EXPECT_EQ(sets, 0);
}

TEST_F(MessageBoxTest, StrMessageFormatsAndAnswersThePressedButton)
{
    std::string text;
    loop::Script([&text](COS_Dlog* d) {
        text = dynamic_cast<FakeEdit*>(d->GetDlogItem(4))->mText;
        EXPECT_EQ(Platform(d)->mWindow.title, "Message");
        d->WAPUserAction(7, 1);
    });
    // The number is passed as a long to match %ld. Item 7 is Yes for this flag word, hence the
    // answer 5.
    EXPECT_EQ(ZIM_StrMessage(0x90, 0, 0, "%ld files in %s", 3L, "Pictures"), 5);
    EXPECT_EQ(text, "3 files in Pictures");
}

TEST_F(MessageBoxTest, MissingItemReportsOnceAndNeverLoops)
{
    // Leaves out the text and two of the buttons. A message box opened to report the gap is built
    // from this same description and meets the gap again, which is how reports could chain without
    // end.
    Install({{1, kDlogItem_Picture, 10, 10, 42, 42, ""}, {7, kDlogItem_Btn, 90, 200, 110, 280, ""}});
    // Nobody acts: both boxes (the message and the report) go away by themselves.
    EXPECT_EQ(ZIM_StrMessage(0x2, 0, 0, "%s", "hello"), 0);
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

// --- The rename dialog and the administrator warning, made by the framework ---------------------

class StandardDialogTest : public MessageBoxTest {
protected:
    void SetUp() override
    {
        // The base class has already installed a file holding only the message box. The Install
        // below replaces it, so the box's items are listed again to keep message boxes working
        // beside the other dialogs.
        MessageBoxTest::SetUp();
        mBoxItems = {{1, kDlogItem_Picture, 10, 10, 42, 42, ""}, {2, kDlogItem_Picture, 10, 10, 42, 42, ""},
                     {3, kDlogItem_Picture, 10, 10, 42, 42, ""}, {4, kDlogItem_Edit, 10, 50, 80, 290, ""},
                     {5, kDlogItem_Btn, 90, 20, 110, 90, ""},     {6, kDlogItem_Btn, 90, 110, 110, 180, ""},
                     {7, kDlogItem_Btn, 90, 200, 110, 280, ""},   {8, kDlogItem_Picture, 0, 0, 5, 300, ""}};
        // In the first three descriptions item 4 confirms or copies and item 3 cancels or closes.
        // The warning, 30011, differs: it has no item 1, and its buttons are items 2 and 3.
        Install(mBoxItems, {{30001,
                             {{1, kDlogItem_Edit, 30, 10, 50, 290, ""},
                              {2, kDlogItem_Text, 10, 10, 25, 290, ""},
                              {3, kDlogItem_Btn, 90, 110, 110, 180, ""},
                              {4, kDlogItem_Btn, 90, 200, 110, 280, ""},
                              {5, kDlogItem_Picture, 0, 0, 5, 300, ""}}},
                            {30000,
                             {{1, kDlogItem_List, 10, 10, 80, 290, ""},
                              {2, kDlogItem_Picture, 0, 0, 5, 5, ""},
                              {3, kDlogItem_Btn, 90, 110, 110, 180, ""},
                              {4, kDlogItem_Btn, 90, 200, 110, 280, ""},
                              {5, kDlogItem_Picture, 0, 0, 5, 300, ""}}},
                            {30004,
                             {{1, kDlogItem_List, 10, 10, 60, 290, ""},
                              {2, kDlogItem_Edit, 65, 10, 80, 290, ""},
                              {3, kDlogItem_Btn, 90, 110, 110, 180, ""},
                              {4, kDlogItem_Btn, 90, 200, 110, 280, ""},
                              {5, kDlogItem_Picture, 0, 0, 5, 300, ""}}},
                            {30011,
                             {{2, kDlogItem_Btn, 90, 110, 110, 180, ""},
                              {3, kDlogItem_Btn, 90, 200, 110, 280, ""},
                              {4, kDlogItem_Picture, 0, 0, 5, 300, ""}}}});
    }
    std::vector<ItemSpec> mBoxItems;
};

TEST_F(StandardDialogTest, RenameShowsPromptLabelValueAndWritesTheAnswer)
{
    // Item 4 is OK and item 3 is Cancel. Both rounds type the same text, so only the button
    // decides whether it reaches the caller.
    for (long pressed : {4L, 3L}) {
        SCOPED_TRACE(pressed);
        CString value(T("old"));
        std::string title, label, shown, ok;
        loop::Script([&](COS_Dlog* d) {
            title = Platform(d)->mWindow.title;
            label = dynamic_cast<FakeText*>(d->GetDlogItem(2))->mTitle;
            auto* edit = dynamic_cast<FakeEdit*>(d->GetDlogItem(1));
            shown = edit->mText;
            ok = dynamic_cast<FakeBtn*>(d->GetDlogItem(4))->mTitle;
            // Put straight into the fake field before the press, so it is there when the dialog
            // reads its answer.
            edit->mText = "typed";
            d->WAPUserAction(pressed, 1);
        });
        long result = ZIMX_StringInput(value, 5, 0, 0, 0, 0, "Name of %s", "set");
        EXPECT_EQ(title, "Name of set");
        EXPECT_EQ(label, "");
        EXPECT_EQ(shown, "old");
        EXPECT_EQ(ok, "Yes") << "item 5 of the button titles";
        if (pressed == 4) {
            EXPECT_EQ(result, 1);
            EXPECT_STREQ(value.Get(), "typed");
        } else {
            EXPECT_EQ(result, 0);
            EXPECT_STREQ(value.Get(), "old") << "cancel gives the old text back";
        }
    }
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(StandardDialogTest, ErrorListShowsRowsAndCopiesTheWholeLog)
{
    gOS_ZIMMainPtr->StartErrorLog();
    gOS_ZIMMainPtr->AddErrorf(100, "UFile.cpp", 12, -43, 29003, "%s", "no file\there");
    gOS_ZIMMainPtr->AddErrorf(101, "UDb.cpp", 7, 0, 29400, "%s", "slow");
    // Emptied first so that the text read back can only come from this copy.
    qm_testing::ResetScrap();
    std::string rows;
    loop::Script([&rows](COS_Dlog* d) {
        auto* list = dynamic_cast<FakeList*>(d->GetDlogItem(1));
        list->mCols = 3;  // the description here names no columns
        rows = list->Texts();
        d->WAPUserAction(4, 1);  // copy: the window stays
    });
    // Copying does not close the window, so a second script is needed to press item 3 and let the
    // call return.
    loop::Script([&rows](COS_Dlog* d) {
        EXPECT_FALSE(Platform(d)->IsClosed());
        d->WAPUserAction(3, 1);
    });
    Mgr().OpenDlogf(0x42, 30000, 0L);
    std::string copied;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor('TEXT', copied));
    // One closing zero byte, if the flavor carries it, is dropped so that the comparison sees just
    // the text.
    if (!copied.empty() && copied.back() == 0)
        copied.pop_back();
    EXPECT_EQ(copied,
              "Info\tOSErr\tZIMErr\tDesc\tLine\tSource\r"
              "100\t-43\t29003\tno file here\t12\tUFile.cpp\r"
              "101\t0\t29400\tslow\t7\tUDb.cpp\r")
        << "a TAB inside a text does not split the table";
    EXPECT_EQ(gOS_ZIMMainPtr->CountErrors(100), 1) << "the log is not changed";
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(StandardDialogTest, SelectOffersTheChoicesAndAnswersTypedOrPicked)
{
    struct Case {
        const char* data;
        long pressed;  // 4 OK, 3 Cancel, 1 double click in the list
        const char* typed;
        long pick;  // row to select before, -1 none
        const char* answerCell;  // cell (1, 1) afterwards; nullptr: the caller's text is kept
        std::string shownEdit;
    };
    // The first line of the data is the current value and the second, after the return, holds the
    // choices split by TABs. Rows count from 0, so picking 2 in a, b, c answers "c". On OK, text
    // in the edit field beats the selection; with an empty field the selected row answers.
    const Case cases[] = {
        {"b\ra\tb\tc", 4, "", -1, "b", ""},           // current value in the list: selected
        {"zz\ra\tb", 4, "zz", -1, "zz", "zz"},          // not in the list: in the edit field
        {"b\ra\tb\tc", 4, "typed", -1, "typed", ""},   // the edit field wins
        {"b\ra\tb\tc", 1, "", 2, "c", ""},             // double click
        {"b\ra\tb\tc", 3, "", -1, nullptr, ""},        // cancel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        CString value(T(c.data));
        std::string shown, rows;
        loop::Script([&](COS_Dlog* d) {
            auto* list = dynamic_cast<FakeList*>(d->GetDlogItem(1));
            auto* edit = dynamic_cast<FakeEdit*>(d->GetDlogItem(2));
            rows = list->Texts();
            shown = edit->mText;
            // Written for each case, even when empty, so the field holds exactly what the row says
            // at the moment of the press.
            edit->mText = c.typed;
            if (c.pick >= 0)
                list->SelOnlyThisRowOW(c.pick, 1);
            d->WAPUserAction(c.pressed, 1);
        });
        short answered = ZIM_SelectCString(value, 5, 0, 0, "%s", "Pick one");
        // Only the first two choices are common to all rows, so just the five characters "a,|b,"
        // are compared.
        EXPECT_EQ(rows.substr(0, 5), "a,|b,");
        EXPECT_EQ(shown, c.shownEdit);
        if (c.answerCell == nullptr) {
            EXPECT_EQ(answered, 0);
            // Cancel has to leave the whole string alone, the list of choices included, and not
            // only its first cell.
            EXPECT_STREQ(value.Get(), c.data);
        } else {
            EXPECT_EQ(answered, 1);
            CString cell;
            value.GetCellAsCString(cell, 1, 1, 1);
            EXPECT_STREQ(cell.Get(), c.answerCell);
        }
    }
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(StandardDialogTest, AdminWarningAnswersOnlyThroughItsButtons)
{
    struct Case {
        std::vector<long> presses;
        short answer;
    };
    // Item 2 answers 1 and item 3 answers 0. In the last row the press on item 4, a picture, must
    // leave the dialog open, so the following press on item 3 gives the answer.
    const Case cases[] = {{{2}, 1}, {{3}, 0}, {{4, 3}, 0}};
    for (const Case& c : cases) {
        // Neither possible answer is 7, so a dialog that never writes its result is noticed.
        short answer = 7;
        for (long item : c.presses)
            loop::Script([item](COS_Dlog* d) { d->WAPUserAction(item, 1); });
        // The address of the local travels as a long and the dialog writes through it, so the
        // variable has to stay alive until this call returns.
        Mgr().OpenDlogf(0x42, 30011, reinterpret_cast<long>(&answer), 0L);
        EXPECT_EQ(answer, c.answer);
    }
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

}  // namespace
}  // namespace dlg_test
