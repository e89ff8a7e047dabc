// Tests of the scrolling text control: creation and disposal, its data tags (text in both
// forms, selection, tabs, switches, sizes), focus and its ring, Tab moving the focus, the
// read-only field's Return, and the edit commands with their menu state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "HIToolbox/testing_mlte.h"
#include "HIToolbox/testing_scrap.h"
#include "HIToolbox/testing_toolkit.h"
#include "carbon/ZIM_YASTControl.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

// Drives the scrolling text control through control data tags, keyboard focus, key presses and
// Carbon events, and compares the answers with the state of the text object underneath. The
// fixture opens a fresh dialog for each test, and Make adds controls straight to its window, so
// they are not items of the dialog. Text, selection and switches pass through the tag helpers,
// while Object fetches the text object for inspection. Tests that press keys set the focus first,
// because a key goes to whatever control holds it.
class ScrollingTextTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // The dialog's one item is number 3, the default button. The read-only test relies on that
        // number: it expects 3 in mActions after Return.
        mDialog = OpenItems({{3, kDlogItem_Btn, 250, 20, 270, 100, "OK", 0, kBtnStyleDefault}});
        ASSERT_NE(mDialog, nullptr);
        mWindow = mDialog->Window();
    }
    void TearDown() override
    {
        // Google Test runs TearDown even after a fatal failure in SetUp, so the pointer is still
        // null here when the dialog could not be opened.
        if (mDialog != nullptr)
            mDialog->OS_CloseDlog();
        BindingTest::TearDown();
    }
    ControlRef Make(short top, UInt32 options = kYASTControlMultiLine)
    {
        // A Rect lists top, left, bottom, right. Make(10) therefore gives {10, 20, 90, 220}, 80
        // high and 200 wide, and a second control made at 100 does not overlap it.
        Rect bounds{top, 20, static_cast<short>(top + 80), 220};
        ControlRef control = nullptr;
        // The ASSERT macros return without a value and so cannot stand in a function that returns
        // one. A failed creation is recorded here and the test goes on.
        EXPECT_EQ(CreateYASTControl(mWindow, &bounds, &control, options, false, false), noErr);
        return control;
    }
    // Asks the control for its text object by tag. The object stays the control's own: callers
    // inspect it but do not dispose of it, and it goes when the control is disposed of.
    static TXNObject Object(ControlRef control)
    {
        TXNObject object = nullptr;
        EXPECT_EQ(GetControlData(control, 0, kYASTControlTXObjectTag, sizeof object, &object, nullptr), noErr);
        return object;
    }
    static void SetText(ControlRef control, const char* text)
    {
        // The size leaves out the terminating zero, so "hello world" is sent as 11 bytes.
        ASSERT_EQ(SetControlData(control, 0, kYASTControlAllTextTag, static_cast<Size>(strlen(text)), text), noErr);
    }
    // Reads the whole text, or the selected text when given that tag. The string is cut to the
    // reported count instead of ending at a zero byte, and the buffer limits it to 256 bytes.
    static std::string GetText(ControlRef control, ResType tag = kYASTControlAllTextTag)
    {
        char buffer[256] = {0};
        Size actual = 0;
        EXPECT_EQ(GetControlData(control, 0, tag, sizeof buffer, buffer, &actual), noErr);
        return std::string(buffer, static_cast<size_t>(actual));
    }
    // Sets one of the switches, which take a value of exactly one byte; DataTags shows that the
    // read-only switch refuses two.
    static void SetByte(ControlRef control, ResType tag, UInt8 value)
    {
        ASSERT_EQ(SetControlData(control, 0, tag, 1, &value), noErr);
    }

    HookDialog* mDialog = nullptr;
    WindowRef mWindow = nullptr;
};

// A pane with its text object: frame options by the creation options, the text frame, the
// margins; the command id becomes 1; disposal frees the object.
TEST_F(ScrollingTextTest, CreationAndDisposal)
{
    ControlRef single = Make(10, 0);
    ControlRef multi = Make(100, kYASTControlMultiLine | kYASTControlVScroll | kYASTControlHScroll);
    qm_testing::TXNInspection one = qm_testing::InspectTXNObject(Object(single));
    EXPECT_EQ(one.options, kTXNSingleLineOnlyMask | kTXNAlwaysWrapAtViewEdgeMask);
    // Creation bounds of {10, 20, 90, 220} shrink by 3 at the top, 2 at the left, 2 at the bottom
    // and 3 at the right, which gives this frame.
    Rect frame{13, 22, 88, 217};
    EXPECT_TRUE(EqualRect(&one.frame, &frame));
    EXPECT_EQ(one.margins.topMargin, 2);
    EXPECT_EQ(one.margins.leftMargin, 3);
    EXPECT_FALSE(one.active) << "the text is active only while focused";
    EXPECT_EQ(qm_testing::InspectTXNObject(Object(multi)).options,
              kTXNWantVScrollBarMask | kTXNWantHScrollBarMask | kTXNAlwaysWrapAtViewEdgeMask);
    UInt32 command = 0;
    GetControlCommandID(single, &command);
    EXPECT_EQ(command, 1u);

    // Bounds follow into the text frame.
    Rect moved{20, 30, 60, 130};
    SetControlBounds(single, &moved);
    // The same insets applied to the moved bounds: 20 + 3, 30 + 2, 60 - 2 and 130 - 3.
    Rect text{23, 32, 58, 127};
    Rect now = qm_testing::InspectTXNObject(Object(single)).frame;
    EXPECT_TRUE(EqualRect(&now, &text));

    // The count is compared with its value just before the disposal, because the second control's
    // text object is still alive.
    long before = qm_testing::LiveTXNObjectCount();
    DisposeControl(single);
    EXPECT_EQ(qm_testing::LiveTXNObjectCount(), before - 1);
    // The window handler went with it: a cursor change reaches nothing stale.
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowCursorChange, 0, 0, &event);
    // A Point is vertical first. This one lies inside the bounds the disposed control had last,
    // {20, 30, 60, 130}, and above the remaining control, so no control should answer for it.
    Point where{30, 50};
    SetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, sizeof where, &where);
    EXPECT_EQ(SendEventToEventTarget(event, GetWindowEventTarget(mWindow)), eventNotHandledErr);
    ReleaseEvent(event);
    DisposeControl(multi);
}

// The text tags: 8-bit whole text and selection, a short buffer, CFStrings in and out, the
// selection range and the tab width; wrong sizes and unknown tags.
TEST_F(ScrollingTextTest, DataTags)
{
    ControlRef control = Make(10);
    SetText(control, "hello world");
    EXPECT_EQ(GetText(control), "hello world");
    char small[5] = {0};
    Size actual = 0;
    // Five bytes of room for an 11-byte text is not an error. The reported size is the number of
    // bytes copied, not the full length.
    EXPECT_EQ(GetControlData(control, 0, kYASTControlAllTextTag, sizeof small, small, &actual), noErr);
    EXPECT_EQ(actual, 5);
    EXPECT_EQ(std::string(small, 5), "hello") << "the first bytes, no terminator";

    // Offsets count from zero and the end is exclusive: 6 to 11 covers the five characters of
    // "world".
    SInt32 range[2] = {6, 11};
    ASSERT_EQ(SetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof range, range), noErr);
    EXPECT_EQ(GetText(control, kYASTControlSelectedTextTag), "world");
    // Setting the selected text replaces the selection and leaves the rest, so "hello " stays in
    // front.
    ASSERT_EQ(SetControlData(control, 0, kYASTControlSelectedTextTag, 5, "there"), noErr);
    EXPECT_EQ(GetText(control), "hello there");

    // The literal is split before the "e" because a hex escape takes in all hex digits that
    // follow; unsplit, the e would become part of the escape.
    CFStringRef wide = CFStringCreateWithCString(nullptr, "Gr\xC3\xBC\xC3\x9F" "e", kCFStringEncodingUTF8);
    // For this tag the data is the string reference itself, so the size is that of a pointer and
    // the address of the variable is passed.
    ASSERT_EQ(SetControlData(control, 0, kYASTControlAllUnicodeTextTag, sizeof wide, &wide), noErr);
    CFRelease(wide);
    CFStringRef back = nullptr;
    ASSERT_EQ(GetControlData(control, 0, kYASTControlAllUnicodeTextTag, sizeof back, &back, nullptr), noErr);
    ASSERT_NE(back, nullptr);
    char utf8[32] = {0};
    CFStringGetCString(back, utf8, sizeof utf8, kCFStringEncodingUTF8);
    // The reference read through this tag belongs to the caller, who has to release it.
    CFRelease(back);
    EXPECT_STREQ(utf8, "Gr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(qm_testing::TXNStyleAt(Object(control), 0).font != 0, true) << "restyled after the set";

    // A caret: start equal to end, scrolled to.
    SInt32 caret[2] = {3, 3};
    ASSERT_EQ(SetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof caret, caret), noErr);
    EXPECT_EQ(qm_testing::InspectTXNObject(Object(control)).shownOffset, 3u);
    // Starting from -1 makes sure that the 3s below were written by the call.
    SInt32 got[2] = {-1, -1};
    ASSERT_EQ(GetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof got, got, nullptr), noErr);
    EXPECT_EQ(got[0], 3);
    EXPECT_EQ(got[1], 3);

    CFStringRef empty = CFStringCreateWithCString(nullptr, "", kCFStringEncodingUTF8);
    ASSERT_EQ(SetControlData(control, 0, kYASTControlAllUnicodeTextTag, sizeof empty, &empty), noErr);
    CFRelease(empty);
    EXPECT_EQ(GetText(control), "");

    SInt16 tab = 28;
    ASSERT_EQ(SetControlData(control, 0, kYASTControlTabSizeTag, sizeof tab, &tab), noErr);
    EXPECT_EQ(qm_testing::InspectTXNObject(Object(control)).tab.value, 28);
    EXPECT_EQ(qm_testing::InspectTXNObject(Object(control)).tab.tabType, -1);
    SInt16 tabBack = 0;
    ASSERT_EQ(GetControlData(control, 0, kYASTControlTabSizeTag, sizeof tabBack, &tabBack, nullptr), noErr);
    EXPECT_EQ(tabBack, 28);

    // Each size here differs from what its tag takes: a string reference, a range of two SInt32 (8
    // bytes), an SInt16 (2) and a single byte. The first case needs pointers wider than 4 bytes,
    // as in a 64-bit build.
    struct Case {
        ResType tag;
        Size size;
    } wrong[] = {{kYASTControlAllUnicodeTextTag, 4},
                 {kYASTControlSelectionRangeTag, 4},
                 {kYASTControlTabSizeTag, 4},
                 {kYASTControlReadOnlyTag, 2}};
    char buffer[16] = {0};
    for (const Case& c : wrong) {
        // A known tag with a wrong size answers paramErr, for setting and getting alike. That
        // keeps it apart from errDataNotSupported, the answer to an unknown tag further down.
        EXPECT_EQ(SetControlData(control, 0, c.tag, c.size, buffer), paramErr) << c.tag;
        EXPECT_EQ(GetControlData(control, 0, c.tag, c.size, buffer, nullptr), paramErr) << c.tag;
    }
    TXNObject object = Object(control);
    EXPECT_EQ(SetControlData(control, 0, kYASTControlTXObjectTag, sizeof object, &object), errDataNotSupported)
        << "not settable: the request falls through to the pane";
    EXPECT_EQ(SetControlData(control, 0, QMFourChar("zzzz"), 1, buffer), errDataNotSupported);
}

// Focus: part 1 focuses and activates the text, the ring is drawn; 'fdrw' 0 erases it at
// once; the next part on a focused control unfocuses it.
TEST_F(ScrollingTextTest, FocusActivationAndTheRing)
{
    ControlRef control = Make(10);
    TXNObject object = Object(control);
    qm_testing::ClearDrawLog(mWindow);
    ASSERT_EQ(SetKeyboardFocus(mWindow, control, 1), noErr);
    EXPECT_TRUE(qm_testing::InspectTXNObject(object).active);
    EXPECT_TRUE(qm_testing::InspectTXNObject(object).focused);
    // Counts the focus ring entries logged since the log was cleared. State 1 stands for a drawn
    // ring and state 0 for an erased one.
    auto rings = [&](long state) {
        long n = 0;
        for (const auto& op : qm_testing::DrawLog(mWindow))
            n += op.kind == "focusring" && op.state == state ? 1 : 0;
        return n;
    };
    EXPECT_EQ(rings(1), 1);
    SetByte(control, kYASTControlDoDrawFocusTag, 0);
    EXPECT_EQ(rings(0), 1) << "erased at once";
    // Starts at 1 so that the 0 expected below can only come from the control.
    UInt8 flag = 1;
    GetControlData(control, 0, kYASTControlDoDrawFocusTag, 1, &flag, nullptr);
    EXPECT_EQ(flag, 0);

    EXPECT_EQ(SetKeyboardFocus(mWindow, control, kControlFocusNextPart), noErr);
    ControlRef focus = nullptr;
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, nullptr) << "the next part toggles the focus off";
    EXPECT_FALSE(qm_testing::InspectTXNObject(object).active);

    // An invisible control leaves drawing to others.
    HideControl(control);
    EventRef event = nullptr;
    // The draw event is sent directly to the control's target, which shows the control's own
    // answer while it is hidden.
    CreateEvent(nullptr, kEventClassControl, kEventControlDraw, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(control)), eventNotHandledErr);
    ReleaseEvent(event);
}

// Tab moves the focus (backwards with shift) while 'ftab' is 1; with 0 the control passes the
// typed Tab on. (A raw Tab key in a dialog window moves the focus through the window anyway.)
TEST_F(ScrollingTextTest, TabMovesTheFocusOnlyWhileAsked)
{
    ControlRef first = Make(10);
    ControlRef second = Make(100);
    ASSERT_EQ(SetKeyboardFocus(mWindow, first, 1), noErr);
    qm_testing::Key(48, '\t');
    ControlRef focus = nullptr;
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, second);
    qm_testing::Key(48, '\t', shiftKey);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, first);

    // Delivers the Tab as typed text directly to the control, bypassing the window, so that a
    // focus change here is the control's own doing.
    auto typeTab = [&](ControlRef control) {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &event);
        UniChar tab = '\t';
        SetEventParameter(event, kEventParamTextInputSendText, typeUnicodeText, sizeof tab, &tab);
        SendEventToEventTarget(event, GetControlEventTarget(control));
        ReleaseEvent(event);
    };
    typeTab(first);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, second);
    // The switch belongs to a single control: it is cleared on the second, which holds the focus
    // by now and must keep it after the next Tab.
    SetByte(second, kYASTControlTabsAdvanceFocusTag, 0);
    typeTab(second);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, second);
}

// A read-only field answers Return by pressing the dialog's default button; it refuses
// edits and keeps its flag when asked.
TEST_F(ScrollingTextTest, ReadOnlyReturnPressesTheDefaultButton)
{
    ControlRef control = Make(10);
    SetText(control, "fixed");
    // The flag comes after the text, because a read-only control refuses a new text, as the
    // failing set below shows.
    SetByte(control, kYASTControlReadOnlyTag, 1);
    EXPECT_TRUE(qm_testing::InspectTXNObject(Object(control)).readOnly);
    UInt8 flag = 0;
    GetControlData(control, 0, kYASTControlReadOnlyTag, 1, &flag, nullptr);
    EXPECT_EQ(flag, 1);
    EXPECT_NE(SetControlData(control, 0, kYASTControlAllTextTag, 3, "new"), noErr);
    EXPECT_EQ(GetText(control), "fixed");

    ASSERT_EQ(SetKeyboardFocus(mWindow, control, 1), noErr);
    // Cleared so that the comparison sees nothing but what the Return key causes.
    mDialog->mActions.clear();
    qm_testing::Key(36, '\r');
    EXPECT_EQ(mDialog->mActions, (std::vector<long>{3}));
}

// Command keys run the edit commands; the Edit menu's items follow the selection and the
// undo state.
TEST_F(ScrollingTextTest, EditCommandsAndTheirMenuState)
{
    ControlRef control = Make(10);
    SetText(control, "abc def");
    ASSERT_EQ(SetKeyboardFocus(mWindow, control, 1), noErr);
    SInt32 range[2] = {0, 3};
    SetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof range, range);
    // Copy comes before cut because it leaves the text and the selection in place; the cut then
    // removes the same "abc".
    qm_testing::Key(8, 'c', cmdKey);
    std::string scrap;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, scrap));
    EXPECT_EQ(scrap, "abc");
    qm_testing::Key(7, 'x', cmdKey);
    EXPECT_EQ(GetText(control), " def");
    qm_testing::Key(16, 'z', cmdKey);
    EXPECT_EQ(GetText(control), "abc def");
    // With shift the same key redoes the cut. The text is " def" from here on, and there is
    // something to undo, which the menu checks below depend on.
    qm_testing::Key(16, 'z', cmdKey | shiftKey);
    EXPECT_EQ(GetText(control), " def");

    MenuRef menu = nullptr;
    CreateNewMenu(200, 0, &menu);
    CFStringRef title = CFStringCreateWithCString(nullptr, "Copy", kCFStringEncodingUTF8);
    AppendMenuItemTextWithCFString(menu, title, 0, QMFourChar("copy"), nullptr);
    CFRelease(title);
    // Asks the control to update menu item 1 for a command. The return value tells whether the
    // control knows the command; the enabled state has to be read from the menu afterwards.
    auto status = [&](UInt32 commandID) {
        HICommand command{};
        command.attributes = kHICommandFromMenu;
        command.commandID = commandID;
        command.menu.menuRef = menu;
        command.menu.menuItemIndex = 1;
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassCommand, kEventCommandUpdateStatus, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof command, &command);
        OSStatus answer = SendEventToEventTarget(event, GetControlEventTarget(control));
        ReleaseEvent(event);
        return answer;
    };
    SInt32 caret[2] = {1, 1};
    SetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof caret, caret);
    EXPECT_EQ(status(QMFourChar("copy")), noErr);
    EXPECT_FALSE(IsMenuItemEnabled(menu, 1)) << "nothing selected";
    // In " def" the range 1 to 4 skips the space and selects "def".
    SInt32 word[2] = {1, 4};
    SetControlData(control, 0, kYASTControlSelectionRangeTag, sizeof word, word);
    EXPECT_EQ(status(QMFourChar("copy")), noErr);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    EXPECT_EQ(status(QMFourChar("undo")), noErr);
    EXPECT_TRUE(IsMenuItemEnabled(menu, 1));
    // A command that is not the control's comes back unhandled, which leaves it to other handlers.
    EXPECT_EQ(status(QMFourChar("quit")), eventNotHandledErr);
    DisposeMenu(menu);
}

}  // namespace
}  // namespace binding_test
