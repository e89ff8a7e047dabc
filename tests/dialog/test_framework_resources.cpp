// test_framework_resources.cpp — the framework's own dialogs opened from the bundle's compiled
// descriptions and texts on the dialog tests' platform double: the message box shows the
// bundle's button texts and answers the pressed button, its texts give every button of a set
// its own command-key letter in each language, and the standard dialogs and the settings page
// find every item they bind and reach their answers through a scripted user.
#include <cctype>
#include <string>

#include "bundle_dialog_test.h"
#include "dialog/UZIMX_StdMsgWap.h"
#include "dialog/UZIMX_StdPreferences_Tab.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/ZIM_StringLists.h"
#include "platform/UOS_ZIMMain.h"

namespace dlg_test {
namespace {

// The language hook is a plain function without arguments, so the number it answers has to live at
// file scope, where a test body can change it between two text lookups.
short sLanguage = 0;
short TestLanguage() { return sLanguage; }

class FrameworkResourceTest : public BundleDialogTest {
protected:
    // The hook is taken out before the base class tears down, so neither that teardown nor a later
    // test reads its language from sLanguage.
    void TearDown() override
    {
        ZIM_SetCurrentLanguageHook(nullptr);
        sLanguage = 0;
        BundleDialogTest::TearDown();
    }

    // Finds an item by number and checks its kind in one step: a null pointer or an item of
    // another class both leave the cast null. EXPECT only records the failure and the null is
    // still returned, so a script that goes on to read a member relies on the item being there.
    template <class Kind>
    static Kind* Item(COS_Dlog* d, long number)
    {
        Kind* item = dynamic_cast<Kind*>(d->GetDlogItem(number));
        EXPECT_NE(item, nullptr) << "dialog " << d->GetResID() << " item " << number;
        return item;
    }
};

TEST_F(FrameworkResourceTest, MessageBoxShowsTheBundleTextsAndAnswersThePressedButton)
{
    // a, b and c stand for items 7, 6 and 5 in that order, so the titles run against the item
    // numbers. An empty b or c means the button must be invisible.
    struct Case {
        long flags;
        long pressed;
        const char *a, *b, *c;  // shown titles; "" hidden
        const char* title;      // with an empty title parameter
        long result;
    };
    // The result depends on the flags as well as on the item: item 7 answers 5 under 0x90 but 4
    // under 0x102, and item 5 answers 3 under 0x41 but 1 under 0x20. In the first row item 7 shows
    // "Ja", item 6 shows "Nein" and item 5 is hidden.
    const Case cases[] = {
        {0x90, 7, "Ja", "Nein", "", "Hinweis", 5},
        {0x90, 6, "Ja", "Nein", "", "Hinweis", 6},
        {0x102, 7, "OK", "", "", "Fehler", 4},
        {0x4, 6, "OK", "Abbrechen", "", "Fehler", 1},
        {0x41, 5, "Abbrechen", "Wiederholen", "Ignorieren", "Achtung", 3},
        {0x20, 5, "Ja", "Nein", "Abbrechen", "Fehler", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags 0x" << std::hex << c.flags << " item " << std::dec << c.pressed);
        std::string a, b, c3, title, text;
        bool visB = false, visC = false;
        // The script is set before the message call because that call returns only with the
        // answer. Inside it the texts are copied into locals, since the dialog is there to be read
        // only until the pressed button ends it. A failed ASSERT leaves just the lambda, not the
        // test.
        loop::Script([&](COS_Dlog* d) {
            ASSERT_EQ(d->GetResID(), kZIMX_StdMsgDlogID);
            for (long n : {1L, 2L, 3L, 8L})
                Item<FakePicture>(d, n);
            a = Item<FakeBtn>(d, 7)->mTitle;
            b = Item<FakeBtn>(d, 6)->mTitle;
            c3 = Item<FakeBtn>(d, 5)->mTitle;
            visB = d->GetDlogItem(6)->IsVisibleOW() != 0;
            visC = d->GetDlogItem(5)->IsVisibleOW() != 0;
            text = Item<FakeEdit>(d, 4)->mText;
            title = Platform(d)->mWindow.title;
            d->WAPUserAction(c.pressed, 1);
        });
        // The title parameter is empty on purpose: the box then has to pick its own title from the
        // flags, for example "Hinweis" for 0x90 and "Achtung" for 0x41.
        EXPECT_EQ(Mgr().ZIMX_StrMessage(c.flags, const_cast<char*>("Disk full"), const_cast<char*>("")), c.result);
        EXPECT_EQ(a, c.a);
        EXPECT_EQ(visB, *c.b != 0);
        EXPECT_EQ(visC, *c.c != 0);
        // Titles of the second and third button are compared only while they are visible, so a
        // hidden button may hold any text.
        if (visB)
            EXPECT_EQ(b, c.b);
        if (visC)
            EXPECT_EQ(c3, c.c);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(text, "Disk full");
    }
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

// Command-key letters: within each button set the titles start with different letters, in
// the fallback texts and in English, so that every shown button can be pressed by its letter.
TEST_F(FrameworkResourceTest, MessageBoxTextsGiveEachButtonOfASetItsOwnLetter)
{
    // From here on text lookups follow sLanguage, which the loop sets before it fetches a text: 0
    // takes the fallback texts, 2 the English ones.
    ZIM_SetCurrentLanguageHook(TestLanguage);
    for (short language : {0, 2}) {
        sLanguage = language;
        for (long set : {0x1L, 0x2L, 0x4L, 0x8L, 0x10L, 0x20L}) {
            SCOPED_TRACE(testing::Message() << "language " << language << " set 0x" << std::hex << set);
            // Receives the text numbers of up to three buttons. A 0 marks a place without a button
            // and is skipped below.
            long texts[3];
            ZIM_MsgButtonTexts(set, texts);
            // Collects the first letters met so far in this set, and each new letter is searched
            // before it is added. Titles such as Ja, Nein and Abbrechen would build "jna"; a
            // second title with j would be found and reported.
            std::string letters;
            for (long n : texts) {
                if (n == 0)
                    continue;
                CString text;
                GetXSTRItem(text, kZIMX_StdMsgTextList, n);
                ASSERT_GT(text.Len(), 0) << "text " << n;
                // The byte goes through unsigned char because tolower is undefined for negative
                // values, which a character above 0x7F would give where char is signed.
                char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text.Get()[0])));
                EXPECT_EQ(letters.find(letter), std::string::npos) << "text " << n << " " << text.Get();
                letters += letter;
            }
        }
        // Texts 7 to 9 are default window titles, not buttons, so they only have to exist in both
        // languages and take no part in the letter rule.
        for (long n = 7; n <= 9; ++n) {
            CString title;
            GetXSTRItem(title, kZIMX_StdMsgTextList, n);
            EXPECT_GT(title.Len(), 0) << "default title " << n;
        }
    }
    // One known English text proves that the hook really switches the language; without it, a
    // lookup that ignored the hook could pass both rounds with the same texts.
    sLanguage = 2;
    CString yes;
    GetXSTRItem(yes, kZIMX_StdMsgTextList, 5);
    EXPECT_STREQ(yes.Get(), "Yes");
}

TEST_F(FrameworkResourceTest, RenameAndSelectOpenFromTheBundleAndAnswer)
{
    // Rename: the prompt is the title, the label sits above the field, OK confirms.
    long renameFlags = 0x1004;
    // The dialog gets the address of this string and writes the answer back through it, so the
    // string has to outlive the OpenDlogf call.
    CString value(T("Old name"));
    short confirmed = 0;
    std::string label, shown, title;
    loop::Script([&](COS_Dlog* d) {
        ASSERT_EQ(d->GetResID(), 30001);
        label = Item<FakeText>(d, 2)->mTitle;
        Item<FakePicture>(d, 5);
        Item<FakeBtn>(d, 3);
        auto* edit = Item<FakeEdit>(d, 1);
        shown = edit->mText;
        edit->mText = "New name";
        title = Platform(d)->mWindow.title;
        d->WAPUserAction(4, 1);
    });
    // Parameters travel as longs, pointers included: flags, value, the number 5, prompt, label and
    // the confirmation flag. The script's new field text reaches value, and confirmed turns from 0
    // to 1, because item 4 was pressed.
    Mgr().OpenDlogf(0x42, 30001, reinterpret_cast<long>(&renameFlags), reinterpret_cast<long>(&value), 5L,
                    reinterpret_cast<long>("Rename the set"), reinterpret_cast<long>("Name:"),
                    reinterpret_cast<long>(&confirmed), 0L);
    EXPECT_EQ(title, "Rename the set");
    EXPECT_EQ(label, "Name:");
    EXPECT_EQ(shown, "Old name");
    EXPECT_STREQ(value.Get(), "New name");
    EXPECT_EQ(confirmed, 1);

    // Select: the choices fill the one-column list, the current value is selected, OK answers it.
    long selectFlags = 0;
    // The text before the return is the current value and the tab-separated rest are the choices,
    // so Blue is preselected among three. After OK the first cell is read back as the answer.
    CString data(T("Blue\rRed\tBlue\tGreen"));
    std::string rows, ok;
    loop::Script([&](COS_Dlog* d) {
        ASSERT_EQ(d->GetResID(), 30004);
        rows = Item<FakeList>(d, 1)->Texts();
        Item<FakeEdit>(d, 2);
        Item<FakeBtn>(d, 3);
        Item<FakePicture>(d, 5);
        ok = Item<FakeBtn>(d, 4)->mTitle;
        d->WAPUserAction(4, 1);
    });
    Mgr().OpenDlogf(0x42, 30004, reinterpret_cast<long>(&selectFlags), reinterpret_cast<long>(&data), 5L,
                    reinterpret_cast<long>("Pick a colour"), 0L);
    // The three expected rows take 5, 6 and 7 characters, 18 together; whatever follows them in
    // the list is not compared.
    EXPECT_EQ(rows.substr(0, 18), "Red,|Blue,|Green,|");
    EXPECT_EQ(ok, "Ausw\x8A" "hlen") << "item 5 of the button titles, in Mac Roman";
    CString cell;
    data.GetCellAsCString(cell, 1, 1, 1);
    EXPECT_STREQ(cell.Get(), "Blue");
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

TEST_F(FrameworkResourceTest, ErrorListAndAdminWarningOpenFromTheBundleAndAnswer)
{
    gOS_ZIMMainPtr->StartErrorLog();
    gOS_ZIMMainPtr->AddErrorf(100, "UFile.cpp", 12, -43, 29003, "%s", "no file");
    // Starts at -1 so that a script that never ran cannot be mistaken for an empty list.
    long rows = -1;
    loop::Script([&](COS_Dlog* d) {
        ASSERT_EQ(d->GetResID(), 30000);
        rows = Item<FakeList>(d, 1)->CountRowsOW();
        Item<FakePicture>(d, 2);
        Item<FakeBtn>(d, 4);
        Item<FakePicture>(d, 5);
        Item<FakeBtn>(d, 3);
        d->WAPUserAction(3, 1);
    });
    Mgr().OpenDlogf(0x42, 30000, 0L);
    EXPECT_EQ(rows, 1);

    for (long pressed : {2L, 3L}) {
        // 7 is neither of the two possible answers, so the check passes only if the dialog wrote
        // one: 1 for item 2, 0 for item 3.
        short answer = 7;
        loop::Script([&](COS_Dlog* d) {
            ASSERT_EQ(d->GetResID(), 30011);
            Item<FakeBtn>(d, 2);
            Item<FakeBtn>(d, 3);
            Item<FakePicture>(d, 4);
            d->WAPUserAction(pressed, 1);
        });
        Mgr().OpenDlogf(0x42, 30011, reinterpret_cast<long>(&answer), 0L);
        EXPECT_EQ(answer, pressed == 2 ? 1 : 0);
    }
    loop::Pass();
    EXPECT_EQ(Mgr().Count(), 0);
}

}  // namespace
}  // namespace dlg_test
