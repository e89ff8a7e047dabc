// Tests that the toolkit's single-control items are their framework kinds: code that holds an
// item only as its kind (a button, a static text, a progress bar ...), as the product's
// windows do, reaches the item's control through the kind's operations, and the kinds'
// loading from the description shows in the controls.
#include <gtest/gtest.h>

#include <WebKit/WebView.h>

#include <cstring>
#include <string>

#include "dialog_binding_support.h"

namespace binding_test {
namespace {

constexpr short kPictID = 20009;

// The explicit length is needed because the data starts with a NUL, at which a plain C-string
// constructor would stop and give an empty string. The 15 is the two leading bytes plus the 13
// characters of "picture 20009".
std::string PictBytes()
{
    return std::string("\x00\x20picture 20009", 15);
}

class ItemKindTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The framework's resource file again, now with a picture for the bevel buttons.
        delete mResources;
        // The old scope is deleted before this one is built, so the two never exist together. The
        // three dialog templates are listed again because this scope replaces the earlier one
        // instead of adding to it.
        mResources = new qm_test::FrameworkResourceScope(
            mFolder.Path() + "/Kinds.rsrc",
            {{QMFourChar("DLOG"), 31500, DlogTemplate(1, "small")},
             {QMFourChar("DLOG"), 31505, DlogTemplate(5, "fixed")},
             {QMFourChar("DLOG"), 31510, DlogTemplate(8, "resizable")},
             {QMFourChar("PICT"), kPictID, PictBytes()}});
    }

    // The cast is checked at run time: an item of another kind gives null, as a null item does.
    // The tests therefore assert on the result before they call through it.
    template <class Kind>
    Kind* As(HookDialog* dialog, long number)
    {
        return dynamic_cast<Kind*>(dialog->Item(number));
    }
};

std::string StaticText(ControlRef control)
{
    CFStringRef value = nullptr;
    if (GetControlData(control, 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr) != noErr)
        return "<none>";
    return qm_test::TakeText(value);
}

TEST_F(ItemKindTest, ButtonsAnswerThroughTheButtonKind)
{
    // The four numbers after the kind are top, left, bottom and right, so the bevel button is 32
    // by 32.
    HookDialog* dialog = OpenItems({{1, kDlogItem_Btn, 10, 20, 30, 100, "Search"},
                                    {2, kDlogItem_Btn, 40, 20, 72, 52, "", 0, kBtnStyleBevel}});
    ASSERT_NE(dialog, nullptr);
    auto* push = As<COS_DlogItem_Uni_Btn>(dialog, 1);
    auto* bevel = As<COS_DlogItem_Uni_Btn>(dialog, 2);
    ASSERT_NE(push, nullptr);
    ASSERT_NE(bevel, nullptr);

    CString title(T("Stop"));
    EXPECT_EQ(push->SetTitle(title), 0);
    EXPECT_EQ(qm_testing::ControlTitle(push->GetControl()), "Stop");
    CString read;
    EXPECT_EQ(push->GetTitleOW(read), 0);
    EXPECT_STREQ(read.Get(), "Stop");
    EXPECT_EQ(push->SetAsDefaultBtnOW(), 0);
    ControlRef button = nullptr;
    // The default button is asked of the window, which shows that the call on the item took effect
    // outside the item.
    GetWindowDefaultButton(dialog->Window(), &button);
    EXPECT_EQ(button, push->GetControl());
    EXPECT_EQ(push->SendClickOW(), noErr);
    // The list must hold this one entry: the click reports the item's number once, and setting the
    // title or the default button reports nothing.
    EXPECT_EQ(dialog->mActions, (std::vector<long>{1}));

    // The picture the product's windows give their picture buttons.
    bevel->SetPictureOW(kPictID);
    ControlButtonContentInfo content{};
    ASSERT_EQ(GetControlData(bevel->GetControl(), 0, kControlBevelButtonContentTag, sizeof content, &content, nullptr),
              noErr);
    // The button must hold the picture's data as a handle, not just a resource number, so its
    // bytes can be compared below.
    EXPECT_EQ(content.contentType, kControlContentPictHandle);
    ASSERT_NE(content.u.picture, nullptr);
    // The size is asserted first because the memcmp below would read past the handle's block if it
    // were shorter.
    ASSERT_EQ(GetHandleSize(content.u.picture), static_cast<Size>(PictBytes().size()));
    EXPECT_EQ(std::memcmp(*content.u.picture, PictBytes().data(), PictBytes().size()), 0);
    dialog->OS_CloseDlog();
}

TEST_F(ItemKindTest, TextsProgressAndValuesAnswerThroughTheirKinds)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 20, 30, 200, "Pages"},
                                    {2, kDlogItem_ProgressBar, 40, 20, 60, 200},
                                    {3, kDlogItem_Group, 70, 10, 200, 300, "Box"},
                                    {4, kDlogItem_Check, 80, 20, 100, 200, "Option"},
                                    {5, kDlogItem_Edit, 110, 20, 132, 200, nullptr, 0, kEditStylePassword},
                                    {6, kDlogItem_Browser, 140, 20, 240, 320, "http://example.org/start"},
                                    {7, kDlogItem_Wait, 10, 250, 26, 266}});
    ASSERT_NE(dialog, nullptr);

    auto* text = As<COS_DlogItem_Uni_Text>(dialog, 1);
    ASSERT_NE(text, nullptr);
    CString shown(T("3 pages"));
    EXPECT_EQ(text->SetTitle(shown), 0);
    EXPECT_EQ(StaticText(text->GetControl()), "3 pages");

    auto* bar = As<COS_DlogItem_Uni_ProgressBar>(dialog, 2);
    ASSERT_NE(bar, nullptr);
    ControlRef control = bar->GetControl();
    // keptValue is what the kind answers afterwards and controlValue what the control shows; they
    // differ only in the negative case.
    struct Case {
        long max, value, keptValue, controlMax, controlValue;
    };
    // The kind fits large ranges into 16 bits; the control shows what the kind kept, a
    // negative value pinned to its minimum.
    for (const Case& c : {Case{400, 250, 250, 400, 250}, Case{100000, 50000, 16383, 32767, 16383},
                          Case{-5, 3, -19660, 32767, 0}}) {
        // A maximum of 400 fits and passes unchanged. For 100000 the maximum becomes 32767 and the
        // value 50000 * 32767 / 100000 = 16383.5, cut to 16383. For -5 the same sum gives 3 *
        // 32767 / -5 = -19660.2, cut to -19660, which the control shows as 0.
        EXPECT_EQ(bar->SetUpProgress(c.max, c.value), 0) << c.max;
        EXPECT_EQ(GetControl32BitMaximum(control), c.controlMax) << c.max;
        EXPECT_EQ(GetControl32BitValue(control), c.controlValue) << c.max;
        EXPECT_EQ(bar->GetMax(), c.controlMax) << c.max;
        EXPECT_EQ(bar->GetValue(), c.keptValue) << c.max;
    }
    // Starts again from a small range, since the last case left a maximum of 32767 and a negative
    // value; 42 of 100 then needs no scaling.
    bar->SetUpProgress(100, 0);
    EXPECT_EQ(bar->SetCurValueOW(42), 0);
    EXPECT_EQ(GetControl32BitValue(control), 42);

    auto* group = As<COS_DlogItem_Uni_Group>(dialog, 3);
    ASSERT_NE(group, nullptr);
    CString box(T("Options"));
    EXPECT_EQ(group->SetTitle(box), 0);
    EXPECT_EQ(qm_testing::ControlTitle(group->GetControl()), "Options");

    auto* check = As<COS_DlogItem_Uni_Check>(dialog, 4);
    ASSERT_NE(check, nullptr);
    // The starting point is taken before SetState, so the dirty and changed answers below come
    // from that call.
    check->CacheDirty();
    dialog->ResetChanged();
    // Unlike the results of the SetTitle calls above, this 0 is not a success code.
    EXPECT_EQ(check->SetState(1), 0) << "the previous state";
    EXPECT_EQ(GetControl32BitValue(check->GetControl()), 1);
    EXPECT_EQ(check->IsDirty(), 1);
    EXPECT_TRUE(dialog->IsChanged());

    auto* edit = As<COS_DlogItem_Uni_Edit>(dialog, 5);
    ASSERT_NE(edit, nullptr);
    CString secret(T("s3cret"));
    EXPECT_EQ(edit->SetText(secret), 0);
    CString read;
    EXPECT_EQ(edit->GetTextOW(read), 0);
    // The password style must not affect what is read back: the caller gets the typed characters.
    EXPECT_STREQ(read.Get(), "s3cret");
    // Whether the edit changed since the dialog took its clean state is read back from the
    // control: any other text is a change, however short.
    const struct {
        const char *before, *after;
        short dirty;
    } edits[] = {{"7", "8", 1}, {"7", "7", 0}, {"", "8", 1}, {"7", "", 1}, {"78", "79", 1}, {"78", "7", 1}};
    for (const auto& c : edits) {
        CString before(T(c.before)), after(T(c.after));
        ASSERT_EQ(edit->SetText(before), 0);
        // This has to follow the first SetText, or writing the starting text would itself count as
        // a change. In the "7" to "7" case the second write must then leave both answers at 0.
        dialog->ClearDirty();
        EXPECT_EQ(dialog->IsDirty(), 0) << c.before;
        ASSERT_EQ(edit->SetText(after), 0);
        EXPECT_EQ(edit->IsDirty(), c.dirty) << c.before << " to " << c.after;
        EXPECT_EQ(dialog->IsDirty(), c.dirty) << c.before << " to " << c.after;
    }

    auto* browser = As<COS_DlogItem_Uni_Browser>(dialog, 6);
    ASSERT_NE(browser, nullptr);
    CString next(T("http://example.org/next"));
    EXPECT_EQ(browser->LoadURL(next), 0);
    // GetWebView is reached through the Mac class, so the test leaves the kind's interface here.
    // These static casts are unchecked and rely on item 6 having been made as a
    // COS_DlogItem_Mac_Browser.
    auto* web = static_cast<WebView*>(
        static_cast<QMCFObject*>(static_cast<COS_DlogItem_Mac_Browser*>(browser)->GetWebView()));
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->mainFrame()->loadedURLs(),
              (std::vector<std::string>{"http://example.org/start", "http://example.org/next"}))
        << "the title's page is loaded once, when the item is made";

    EXPECT_NE(As<COS_DlogItem_Uni_Wait>(dialog, 7), nullptr);
    dialog->OS_CloseDlog();
}

// Opening loads each item through its kind: a check box takes its state from its value.
TEST_F(ItemKindTest, CheckBoxesOpenWithTheirDescribedState)
{
    ItemSpec on{1, kDlogItem_Check, 10, 20, 30, 200, "On"};
    on.value = 1;
    ItemSpec off{2, kDlogItem_Check, 40, 20, 60, 200, "Off"};
    off.value = 0;
    // The third box sets no value, so it covers a description that leaves ItemSpec's default in
    // place; it must open unchecked like the one given 0.
    HookDialog* dialog = OpenItems({on, off, {3, kDlogItem_Check, 70, 20, 90, 200, "Plain"}});
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(GetControl32BitValue(dialog->Control(1)), 1);
    EXPECT_EQ(GetControl32BitValue(dialog->Control(2)), 0);
    EXPECT_EQ(GetControl32BitValue(dialog->Control(3)), 0);
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
