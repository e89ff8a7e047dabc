// Tests of the items made of one standard control: buttons (default, cancel, bevel with menu
// and help tags), check boxes, password fields, static texts, group boxes, progress bars,
// chasing arrows and the web view.
#include <gtest/gtest.h>

#include <WebKit/HIWebView.h>
#include <WebKit/WebView.h>

#include <memory>

#include "HIToolbox/testing_help.h"
#include "carbon/UOS_DlogItem_Mac_MultiText.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

// Opens small dialogs with one or a few items and checks each item class against the toolkit
// control it wraps. The tests call the item's methods and then read the control's bounds, value,
// title or data, or do the reverse: they click the control and look at what the dialog recorded in
// mActions and mMenuActions. The frame an item reports and the bounds of its control can differ,
// so several tests check both. A dialog is closed at the end of its test, and its items and
// controls are not used after that.
class SimpleItemTest : public BindingTest {};

// Item 1 carries both styles and item 2 only cancel. The default style takes precedence, so item 1
// becomes the default button and item 2 the cancel button, both in the window and in the dialog's
// platform part.
TEST_F(SimpleItemTest, PushButtonSitsOnePixelLowerAndDefaultWinsOverCancel)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Btn, 10, 20, 30, 100, "Both", 0, kBtnStyleDefault | kBtnStyleCancel},
                                    {2, kDlogItem_Btn, 40, 20, 60, 100, "Cancel", 0, kBtnStyleCancel}});
    ASSERT_NE(dialog, nullptr);
    Rect control{};
    GetControlBounds(dialog->Control(1), &control);
    EXPECT_EQ(control.top, 11);
    Rect frame{};
    // The item's frame is still the one it was described with: the pixel added for the control is
    // taken off again, or was never counted, so a frame can be read and set back without the
    // button creeping down.
    dialog->Item(1)->GetFrameOW(frame);
    EXPECT_EQ(frame.top, 10);
    Rect moved{100, 20, 120, 100};
    // Resizing applies the same shift as creation: a frame top of 100 puts the control at 101.
    dialog->Item(1)->ReSizeOW(moved, 0);
    GetControlBounds(dialog->Control(1), &control);
    EXPECT_EQ(control.top, 101);

    ControlRef button = nullptr;
    GetWindowDefaultButton(dialog->Window(), &button);
    EXPECT_EQ(button, dialog->Control(1));
    GetWindowCancelButton(dialog->Window(), &button);
    EXPECT_EQ(button, dialog->Control(2)) << "a default button is never the cancel button";
    EXPECT_EQ(dialog->Platform()->GetDefaultBtn(), dialog->Control(1));
    EXPECT_EQ(dialog->Platform()->GetCancelBtn(), dialog->Control(2));

    auto* btn = static_cast<COS_DlogItem_Mac_Btn*>(dialog->Item(2));
    EXPECT_EQ(btn->SetTitleOW(T("Stop")), 0);
    CString title;
    btn->GetTitleOW(title);
    EXPECT_STREQ(title.Get(), "Stop");
    EXPECT_EQ(btn->SendClickOW(), noErr);
    EXPECT_EQ(dialog->mActions, (std::vector<long>{2})) << "one press, one report";
    HideControl(btn->GetControl());
    // noErr is 0 as well, so the return value does not tell a press from a refused one. The
    // unchanged number of actions does.
    EXPECT_EQ(btn->SendClickOW(), 0);
    EXPECT_EQ(dialog->mActions.size(), 1u) << "hidden buttons are not pressed";
    dialog->OS_CloseDlog();
}

// The menu has to exist under kBevelMenuID before the dialog opens, since the item picks it up
// while it is built. The item then changes the menu itself, giving it another ID and font size,
// but the test created the menu and disposes of it after the dialog is closed.
TEST_F(SimpleItemTest, BevelMenuChoiceSendsItsMenuAction)
{
    MenuRef menu = nullptr;
    CreateNewMenu(kBevelMenuID, 0, &menu);
    CFStringRef text = CFStringCreateWithCString(nullptr, "Entry", kCFStringEncodingUTF8);
    for (int i = 0; i < 3; ++i)
        AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
    CFRelease(text);
    HookDialog* dialog = OpenItems({{7, kDlogItem_Btn, 10, 20, 40, 60, "", 0, kBtnStyleBevel | kBtnStyleBevelMenu}});
    ASSERT_NE(dialog, nullptr);
    auto* bevel = static_cast<COS_DlogItem_Mac_Btn*>(dialog->Item(7));
    EXPECT_EQ(bevel->IsPushButton(), 0);
    EXPECT_EQ(bevel->GetMenuHandle(), menu);
    EXPECT_EQ(GetMenuID(menu), 30007);
    SInt16 font = 0;
    UInt16 size = 0;
    GetMenuFont(menu, &font, &size);
    EXPECT_EQ(size, 10);
    EXPECT_EQ(bevel->SetTitleOW(T("ignored")), 0);

    // The choice is set up before the click, because the click is what opens the menu and takes
    // it.
    qm_testing::ChooseMenuItem(3);
    qm_testing::ClickControl(bevel->GetControl());
    // The action value holds the chosen entry in the high word and the menu's ID in the low word:
    // entry 3 of menu 30007 is 3 * 65536 + 30007 = 226615.
    EXPECT_EQ(dialog->mMenuActions, (std::vector<std::pair<long, long>>{{7, (3L << 16) | 30007L}}));
    dialog->OS_CloseDlog();
    DisposeMenu(menu);
}

TEST_F(SimpleItemTest, HelpTagsShowTheTooltipOfBevelButtons)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Btn, 10, 20, 40, 60, "", 0, kBtnStyleBevel, "Pick a picture"},
                                    {2, kDlogItem_Btn, 10, 80, 40, 120, "", 0, kBtnStyleBevel},
                                    {3, kDlogItem_Check, 60, 20, 80, 200, "Check", 0, 0, "Not a bevel"}});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    // Points are vertical first and relative to the window's content: {25, 40} lies in item 1,
    // whose frame is {10, 20, 40, 60}.
    qm_testing::HelpTag tag = qm_testing::HelpAt(window, Point{25, 40});
    ASSERT_TRUE(tag.provided);
    EXPECT_EQ(tag.text, "Pick a picture");
    EXPECT_EQ(tag.version, 3);
    EXPECT_EQ(tag.side, 6);
    EXPECT_EQ(tag.secondContentType, static_cast<unsigned long>(kHMNoContent));
    Rect content{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    // The tag's hot rectangle is in global coordinates, so the origin of the window's content is
    // added to the item's top of 10 and left of 20.
    EXPECT_EQ(tag.hotRect.top, content.top + 10);
    EXPECT_EQ(tag.hotRect.left, content.left + 20);

    EXPECT_FALSE(qm_testing::HelpAt(window, Point{25, 100}).provided) << "no tooltip, no tag";
    // The window's callback answers for the item controls under the mouse.
    EXPECT_TRUE(qm_testing::HelpAt(window, Point{70, 50}).provided);
    EXPECT_FALSE(qm_testing::HelpAt(window, Point{250, 350}).provided);
    dialog->OS_CloseDlog();

    // The same check box with a tooltip, but without a bevel button beside it. The point that gave
    // a tag above gives none now.
    HookDialog* plain = OpenItems({{1, kDlogItem_Check, 60, 20, 80, 200, "Check", 0, 0, "Tip"}});
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(qm_testing::HelpAt(plain->Window(), Point{70, 50}).provided)
        << "help tags come with bevel buttons only";
    plain->OS_CloseDlog();
}

TEST_F(SimpleItemTest, CheckBoxStateAnswersThePreviousState)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Check, 10, 20, 30, 200, "Check"}});
    ASSERT_NE(dialog, nullptr);
    auto* check = static_cast<COS_DlogItem_Mac_Check*>(dialog->Item(1));
    struct Case {
        short set, previous, now;
    };
    // The cases build on each other, as each one starts from the state the last one left. 5 is
    // stored as 1 and -1 as 0, so a positive value checks the box and a negative one clears it.
    for (const Case& c : {Case{5, 0, 1}, Case{1, 1, 1}, Case{-1, 1, 0}, Case{0, 0, 0}}) {
        EXPECT_EQ(check->SetStateOW(c.set), c.previous) << c.set;
        EXPECT_EQ(check->GetStateOW(), c.now) << c.set;
    }
    EXPECT_EQ(GetControl32BitValue(check->GetControl()), 0);
    // The loop ended with the box cleared, so one click has to bring it to 1.
    qm_testing::ClickControl(check->GetControl());
    EXPECT_EQ(check->GetStateOW(), 1) << "the box toggles itself";
    dialog->OS_CloseDlog();
}

TEST_F(SimpleItemTest, PasswordFieldIsInsetAndKeepsMacRomanText)
{
    HookDialog* dialog =
        OpenItems({{1, kDlogItem_Edit, 10, 20, 32, 200, nullptr, 0, kEditStylePassword}});
    ASSERT_NE(dialog, nullptr);
    // A dynamic_cast, because the class is itself under test: the password style decides which of
    // the two edit classes is made.
    auto* edit = dynamic_cast<COS_DlogItem_Mac_Edit*>(dialog->Item(1));
    ASSERT_NE(edit, nullptr);
    Rect control{};
    GetControlBounds(edit->GetControl(), &control);
    // The control is inset by 3 pixels on all sides: the frame {10, 20, 32, 200} becomes {13, 23,
    // 29, 197}. GetFrameOW below still answers the outer frame.
    EXPECT_EQ(control.top, 13);
    EXPECT_EQ(control.left, 23);
    EXPECT_EQ(control.bottom, 29);
    EXPECT_EQ(control.right, 197);
    Rect frame{};
    edit->GetFrameOW(frame);
    EXPECT_EQ(frame.top, 10);
    EXPECT_EQ(frame.right, 200);
    Rect bigger{10, 20, 42, 250};
    edit->ReSizeOW(bigger, 1);
    GetControlBounds(edit->GetControl(), &control);
    // The inset is applied anew to the new frame: 250 - 3.
    EXPECT_EQ(control.right, 247);
    EXPECT_TRUE(IsControlVisible(edit->GetControl()));

    EXPECT_EQ(edit->SetTextOW(T("Gr\x9A\xA7")), 0);   // Mac Roman ü ß
    CString text;
    edit->GetTextOW(text);
    EXPECT_STREQ(text.Get(), "Gr\x9A\xA7");
    CString utf8;
    utf8.Set(T("Stra\xC3\x9F" "e"));
    EXPECT_EQ(edit->SetTextUtf8OW(utf8), 0);
    edit->GetTextUtf8OW(text);
    // The two UTF-8 bytes of the sharp s come back as the single byte A7. What SetTextUtf8OW takes
    // and GetTextUtf8OW gives are thus in different encodings, and a caller cannot pass the result
    // straight back.
    EXPECT_STREQ(text.Get(), "Stra\xA7" "e") << "read back as Mac Roman";
    EXPECT_EQ(edit->SetSelectionOW(1, 4), 0);
    long start = 0, end = 0;
    EXPECT_EQ(edit->GetSelectionOW(start, end), 0);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 4);

    // Plain edit fields are another kind: an edit field on a text object.
    HookDialog* plain = OpenItems({{2, kDlogItem_Edit, 10, 20, 32, 200}});
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(dynamic_cast<COS_DlogItem_Mac_EditText*>(plain->Item(2)), nullptr);
    plain->OS_CloseDlog();
    dialog->OS_CloseDlog();
}

TEST_F(SimpleItemTest, TextAndGroupTitles)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 20, 30, 200, "First"},
                                    {2, kDlogItem_Group, 40, 10, 200, 300, "Box"}});
    ASSERT_NE(dialog, nullptr);
    auto* text = static_cast<COS_DlogItem_Mac_Text*>(dialog->Item(1));
    // 8E is the e with acute accent in Mac Roman. The control holds the title as a CFString, so it
    // reads back as the UTF-8 bytes C3 A9.
    EXPECT_EQ(text->SetTitleOW(T("Caf\x8E")), 0);
    CFStringRef value = nullptr;
    GetControlData(text->GetControl(), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    EXPECT_EQ(qm_test::TakeText(value), "Caf\xC3\xA9");
    // The wide overload takes Unicode text, so no Mac Roman conversion is involved for this title.
    CWString wide;
    wide.SetUTF8(T("\xC3\x9C" "ber"));
    EXPECT_EQ(text->SetTitleOW(wide), 0);
    GetControlData(text->GetControl(), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    EXPECT_EQ(qm_test::TakeText(value), "\xC3\x9C" "ber");

    auto* group = static_cast<COS_DlogItem_Mac_Group*>(dialog->Item(2));
    EXPECT_EQ(group->SetTitleOW(T("Options")), 0);
    EXPECT_EQ(qm_testing::ControlTitle(group->GetControl()), "Options");
    ControlKind kind{};
    GetControlKind(group->GetControl(), &kind);
    EXPECT_EQ(kind.kind, kControlKindGroupBox);
    dialog->OS_CloseDlog();
}

// A text set at once is drawn at once; one set for the display is drawn by the window's
// next display, once, with the last of the texts set before it.
TEST_F(SimpleItemTest, TextSetForTheDisplayIsDrawnOnceByTheNextDisplay)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 20, 30, 200, "First"}});
    ASSERT_NE(dialog, nullptr);
    auto* text = static_cast<COS_DlogItem_Mac_Text*>(dialog->Item(1));
    WindowRef window = dialog->Window();
    // Lists the text of every operation in the window's draw log, in order. Comparing the whole
    // list also catches a text drawn twice or a drawing of something else.
    auto texts = [&] {
        std::vector<std::string> drawn;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
            drawn.push_back(op.text);
        return drawn;
    };
    // Anything still waiting to be drawn since the opening is drawn first and then dropped from
    // the log, so that only the new title can show up.
    qm_testing::Redraw(window);
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(text->SetTitleOW(T("now")), 0);
    EXPECT_EQ(texts(), (std::vector<std::string>{"now"}));

    qm_testing::ClearDrawLog(window);
    // Three titles in a row without a display between them, as a progress report would set them.
    for (const char* step : {"1 of 3", "2 of 3", "3 of 3"}) {
        CString title(T(step));
        EXPECT_EQ(text->SetTitleForDisplay(title), 0);
    }
    EXPECT_TRUE(texts().empty());
    CFStringRef value = nullptr;
    GetControlData(text->GetControl(), 0, kControlStaticTextCFStringTag, sizeof value, &value, nullptr);
    // The control already holds the last title although nothing has been drawn: only the drawing
    // waits, not the value.
    EXPECT_EQ(qm_test::TakeText(value), "3 of 3");
    qm_testing::Redraw(window);
    EXPECT_EQ(texts(), (std::vector<std::string>{"3 of 3"}));
    qm_testing::ClearDrawLog(window);
    // The first display used up the pending drawing, so a second one finds nothing to do.
    qm_testing::Redraw(window);
    EXPECT_TRUE(texts().empty());
    dialog->OS_CloseDlog();
}

TEST_F(SimpleItemTest, ProgressBarGeometryAndRange)
{
    struct Case {
        // Up to a height of 10 the frame is kept. For 12, 21 and 30, half the excess over 10,
        // rounded down, comes off the top and the bottom: 21 gives 5, so 105 to 116, a bar 11
        // high. A height of 11 loses one pixel at the top only.
        short height, top, bottom;
    };
    // The frame starts at 100.
    for (const Case& c : {Case{8, 100, 108}, Case{10, 100, 110}, Case{11, 101, 111}, Case{12, 101, 111},
                          Case{21, 105, 116}, Case{30, 110, 120}}) {
        Rect bar = COS_DlogItem_Mac_ProgressBar::BarRect(Rect{100, 0, static_cast<short>(100 + c.height), 50});
        EXPECT_EQ(bar.top, c.top) << c.height;
        EXPECT_EQ(bar.bottom, c.bottom) << c.height;
    }
    HookDialog* dialog = OpenItems({{1, kDlogItem_ProgressBar, 10, 20, 31, 200}});
    ASSERT_NE(dialog, nullptr);
    auto* bar = static_cast<COS_DlogItem_Mac_ProgressBar*>(dialog->Item(1));
    ControlRef control = bar->GetControl();
    Rect bounds{};
    GetControlBounds(control, &bounds);
    // The item is 21 high, from 10 to 31, so 5 pixels come off each end and the bar runs from 15
    // to 26.
    EXPECT_EQ(bounds.top, 15);
    EXPECT_EQ(bounds.bottom, 26);
    EXPECT_EQ(GetControl32BitMaximum(control), 100);
    EXPECT_EQ(bar->SetCurValueOW(150), 0);
    EXPECT_EQ(GetControl32BitValue(control), 100) << "pinned to the range";
    // The new maximum has to be in place before the value is set; under the old maximum of 100 the
    // 250 would be cut down, as the 150 was.
    EXPECT_EQ(bar->SetUpProgressOW(400, 250), 0);
    EXPECT_EQ(GetControl32BitMaximum(control), 400);
    EXPECT_EQ(GetControl32BitValue(control), 250) << "a new range takes a value above the old one";
    dialog->OS_CloseDlog();
}

// The control's value and its active state follow its visibility: 1 and active while shown, 0 and
// inactive while hidden. Showing it again sets the value back to 1.
TEST_F(SimpleItemTest, ChasingArrowsTurnWhileShown)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Wait, 10, 20, 26, 36}});
    ASSERT_NE(dialog, nullptr);
    ControlRef arrows = dialog->Control(1);
    EXPECT_TRUE(IsControlVisible(arrows));
    EXPECT_TRUE(::IsControlActive(arrows));
    EXPECT_EQ(GetControl32BitValue(arrows), 1);
    dialog->Item(1)->VisibleOW(0);
    EXPECT_FALSE(IsControlVisible(arrows));
    EXPECT_FALSE(::IsControlActive(arrows));
    EXPECT_EQ(GetControl32BitValue(arrows), 0);
    dialog->Item(1)->VisibleOW(1);
    EXPECT_EQ(GetControl32BitValue(arrows), 1);
    dialog->OS_CloseDlog();
}

TEST_F(SimpleItemTest, WebViewLoadsTheTitleAsAddress)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Browser, 10, 20, 210, 320, "http://example.org/start", 0,
                                     kBrowserStyleNoScrolling}});
    ASSERT_NE(dialog, nullptr);
    auto* browser = static_cast<COS_DlogItem_Mac_Browser*>(dialog->Item(1));
    ASSERT_NE(browser->GetWebView(), nullptr);
    // GetWebView hands out an opaque reference, so the cast goes through the base object type to
    // reach the view's own methods.
    auto* web = static_cast<WebView*>(static_cast<QMCFObject*>(browser->GetWebView()));
    EXPECT_EQ(web->mainFrame()->loadedURLs(), (std::vector<std::string>{"http://example.org/start"}));
    EXPECT_FALSE(web->mainFrame()->allowsScrolling());
    // In this window the web view is a child of the item's control. The compositing test below
    // shows the other arrangement, where the two are the same.
    EXPECT_EQ(web->superview(), static_cast<void*>(browser->GetControl()));
    EXPECT_EQ(browser->LoadURL(T("")), 0);
    EXPECT_EQ(web->mainFrame()->loadedURLs().size(), 1u) << "no address, nothing loaded";
    EXPECT_EQ(browser->InstallControlProperty(), 0);
    UInt32 size = 0;
    // Asking for the size is enough to show that the property exists, as the call would fail for a
    // missing one.
    EXPECT_EQ(GetControlPropertySize(browser->GetControl(), QMFourChar("zimE"), QMFourChar("zimE"), &size), noErr);
    dialog->OS_CloseDlog();
}

// In a compositing window the web view itself is the item's control, in the content view,
// untagged, with the frame drawn around it; a pane's view follows the pane once the item
// marked it, and forgets the item when the item goes.
TEST_F(SimpleItemTest, WebViewInACompositingWindowIsTheControl)
{
    HookDialog* dialog = OpenItems({});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    // The dialog is opened without items so that the window is already compositing when the
    // browser item is created; the item chooses its arrangement at that point.
    ChangeWindowAttributes(window, kWindowCompositingAttribute, 0);
    // The item is made by hand and owned by the test, not by the dialog, even though it is given
    // the dialog to work with.
    auto browser = std::make_unique<COS_DlogItem_Mac_Browser>(dialog, 7);
    ASSERT_EQ(browser->CreateOW(T("http://example.org/own"), 0, 0, 10, 20, 110, 220), 0);
    ControlRef view = browser->GetControl();
    // There is no separate web view to hand out in this arrangement, so the view is fetched from
    // the control instead.
    EXPECT_EQ(browser->GetWebView(), nullptr);
    WebView* web = HIWebViewGetWebView(view);
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(web->mainFrame()->loadedURLs(), (std::vector<std::string>{"http://example.org/own"}));
    EXPECT_EQ(HIViewGetSuperview(view), HIViewGetRoot(window));
    EXPECT_TRUE(IsControlVisible(view));
    ControlID id{};
    GetControlID(view, &id);
    EXPECT_EQ(id.signature, 0u) << "the web view is not tagged";
    // The structure part's region is the view grown by 5 pixels (the frame drawn around it).
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlGetPartRegion, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof view, &view);
    ControlPartCode part = -1;
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    // The region travels as a handle inside the event: the test creates it, the handler fills it,
    // and the test disposes of it.
    RgnHandle region = NewRgn();
    SetEventParameter(event, QMFourChar("rgn "), typeWildCard, sizeof region, &region);
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(view)), noErr);
    Rect grown{};
    GetRegionBounds(region, &grown);
    // The region is in the view's own coordinates. The view is 100 high and 200 wide, so 5 more
    // pixels on each side run from -5 to 105 and from -5 to 205.
    EXPECT_EQ(grown.top, -5);
    EXPECT_EQ(grown.left, -5);
    EXPECT_EQ(grown.bottom, 105);
    EXPECT_EQ(grown.right, 205);
    DisposeRgn(region);
    ReleaseEvent(event);
    // The item goes before its dialog does, since it was created with a pointer to the dialog and
    // its control sits in the dialog's window.
    browser.reset();
    dialog->OS_CloseDlog();
}

TEST_F(SimpleItemTest, WebViewInAPaneFollowsItOnceMarked)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Browser, 10, 20, 210, 320, "http://example.org/start", 0, 0}});
    ASSERT_NE(dialog, nullptr);
    auto* browser = static_cast<COS_DlogItem_Mac_Browser*>(dialog->Item(1));
    auto* web = static_cast<WebView*>(static_cast<QMCFObject*>(browser->GetWebView()));
    ASSERT_NE(web, nullptr);
    Rect frame{20, 30, 120, 330};
    browser->ReSizeOW(frame, 0);   // marks the pane first
    // The Rect is top, left, bottom, right while the view's frame is an origin and a size: {20,
    // 30, 120, 330} becomes x 30, y 20, width 300 and height 100.
    EXPECT_EQ(web->frame().origin.x, 30);
    EXPECT_EQ(web->frame().origin.y, 20);
    EXPECT_EQ(web->frame().size.width, 300);
    EXPECT_EQ(web->frame().size.height, 100);
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
