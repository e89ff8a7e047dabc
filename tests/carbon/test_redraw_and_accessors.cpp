// test_redraw_and_accessors.cpp — the redraw functions in compositing and classic windows,
// the drawing of a dialog's own controls, and the accessors over control data with their
// -50 for null arguments.
#include "carbon/ZIM_CarbonRedraw.h"
#include "carbon/ZIM_ControlAccessors.h"
#include "carbon_test_support.h"

using carbon_test::CarbonTest;
using qm_test::CfText;

namespace {

// Shared setup for the redraw tests. Window and Button build the scene, the test calls a redraw
// function, and Drawn turns the window's draw log into a list of titles, so that one comparison
// checks both which controls were drawn and in what order.
class RedrawTest : public CarbonTest {
protected:
    // The attributes decide which redraw path a test takes: kWindowNoAttributes gives a classic
    // window, kWindowCompositingAttribute a compositing one. The window is shown before it is
    // returned, because nothing is drawn into a hidden window.
    WindowRef Window(WindowAttributes attributes)
    {
        Rect bounds{100, 100, 400, 500};
        WindowRef window = nullptr;
        CreateNewWindow(kDocumentWindowClass, attributes, &bounds, &window);
        ShowWindow(window);
        return window;
    }

    // Makes a push button 20 high and 80 wide at left edge 10; only the top varies, so buttons can
    // be stacked without overlapping.
    ControlRef Button(WindowRef window, const char* title, long zimId, short top)
    {
        Rect r{top, 10, static_cast<short>(top + 20), 90};
        ControlRef button = nullptr;
        CreatePushButtonControl(window, &r, CfText(title), &button);
        // A zimId of 0 leaves the control without a "zim3" ID, so the caller can give it a
        // different signature or none at all.
        if (zimId != 0) {
            ControlID id{QMFourChar("zim3"), static_cast<SInt32>(zimId)};
            SetControlID(button, &id);
        }
        return button;
    }

    // Returns the logged texts in drawing order. A control without a title appears as an empty
    // string, so it still counts in a comparison.
    static std::vector<std::string> Drawn(WindowRef window)
    {
        std::vector<std::string> titles;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
            titles.push_back(op.text);
        return titles;
    }
};

}  // namespace

// Each control except "own" and "last" breaks one condition: foreign signature, hidden, inactive,
// or not a direct child. "last" is added after all of them, which shows that a skipped control
// does not end the walk.
TEST_F(RedrawTest, DrawControlsTakesOnlyTheDialogsOwnVisibleActiveDirectChildren)
{
    WindowRef window = Window(kWindowNoAttributes);
    Button(window, "own", 1, 10);
    ControlRef foreign = Button(window, "foreign", 0, 40);
    // Has an ID, but with another signature: the signature decides whether a control belongs to
    // the dialog, not the mere presence of an ID.
    ControlID other{QMFourChar("othr"), 2};
    SetControlID(foreign, &other);
    Button(window, "hidden", 3, 70);
    HideControl(qm_testing::FindControl(window, QMFourChar("zim3"), 3));
    Button(window, "inactive", 4, 100);
    DeactivateControl(qm_testing::FindControl(window, QMFourChar("zim3"), 4));
    Rect paneBounds{130, 0, 250, 300};
    ControlRef pane = nullptr;
    CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane);
    ControlID paneId{QMFourChar("zim3"), 5};
    SetControlID(pane, &paneId);
    // The button is created in the window first and then moved into the pane. It carries a "zim3"
    // ID like the others, so only its depth keeps it from being drawn in its own right.
    EmbedControl(Button(window, "nested", 6, 140), pane);
    Button(window, "last", 7, 260);
    // Building the scene may already have logged drawing, so the log is emptied right before the
    // call under test.
    qm_testing::ClearDrawLog(window);

    EXPECT_EQ(ZIM_DrawControls(window), noErr);
    // The pane is drawn with what it holds; the nested button is not drawn for itself.
    EXPECT_EQ(Drawn(window), (std::vector<std::string>{"own", "", "nested", "last"}));
    EXPECT_EQ(ZIM_DrawControls(nullptr), errInvalidWindowRef);
}

// In a classic window the drawing happens inside the call itself, so the log is checked without a
// Redraw in between.
TEST_F(RedrawTest, AClassicWindowDrawsNowAndInvalidatesTheFocusRingToo)
{
    WindowRef window = Window(kWindowNoAttributes);
    ControlRef button = Button(window, "OK", 1, 10);
    GrafPtr before = nullptr;
    // Sets the port to a known value, so that the GetPort further down can tell whether the call
    // restored it.
    SetPort(nullptr);
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(ZIM_DrawOneControl(button), noErr);
    EXPECT_EQ(Drawn(window), (std::vector<std::string>{"OK"}));
    ASSERT_EQ(qm_testing::InvalidRects(window).size(), 1u);
    // The button spans 10, 10, 30, 90 (top, left, bottom, right). Widened by 4 on every side for
    // the focus ring, that gives 6, 6, 34, 94.
    Rect ring = qm_testing::InvalidRects(window)[0];
    EXPECT_EQ(ring.top, 6);
    EXPECT_EQ(ring.left, 6);
    EXPECT_EQ(ring.bottom, 34);
    EXPECT_EQ(ring.right, 94);
    GetPort(&before);
    EXPECT_EQ(before, nullptr);   // the current port is put back

    qm_testing::ClearDrawLog(window);
    // Drawing the root view draws the button it holds; the root adds no entry of its own to the
    // log.
    EXPECT_EQ(ZIM_DrawControlInCurrentPort(HIViewGetRoot(window)), noErr);
    EXPECT_EQ(Drawn(window), (std::vector<std::string>{"OK"}));

    // Nothing is drawn for an inactive control or into a hidden window.
    qm_testing::ClearDrawLog(window);
    DeactivateControl(button);
    ZIM_DrawOneControl(button);
    // Made active again before the window is hidden, so that the second call has the hidden window
    // as its only reason not to draw.
    ActivateControl(button);
    HideWindow(window);
    ZIM_DrawOneControl(button);
    EXPECT_TRUE(qm_testing::DrawLog(window).empty());

    EXPECT_EQ(ZIM_HIViewSetNeedsDisplay(button, false), noErr);
    Rect bounds{};
    GetControlBounds(button, &bounds);
    EXPECT_EQ(ZIM_HIViewSetNeedsDisplay(button, true), noErr);
    ASSERT_FALSE(qm_testing::InvalidRects(window).empty());
    // Marking invalidates the plain control bounds, without the 4 pixel ring that
    // ZIM_DrawOneControl adds. The newest rectangle is compared because earlier ones may still be
    // in the list.
    EXPECT_TRUE(EqualRect(&qm_testing::InvalidRects(window).back(), &bounds));
}

// Here the same call only sets the needs-display flag, and the button reaches the log at the next
// Redraw.
TEST_F(RedrawTest, ACompositingWindowMarksInsteadOfDrawing)
{
    WindowRef window = Window(kWindowCompositingAttribute);
    ControlRef button = Button(window, "OK", 1, 10);
    // Uses up the marks left from creating and showing the window, so that the flag checked below
    // can only come from ZIM_DrawOneControl.
    qm_testing::Redraw(window);
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(ZIM_DrawOneControl(button), noErr);
    EXPECT_TRUE(qm_testing::DrawLog(window).empty());
    EXPECT_TRUE(HIViewGetNeedsDisplay(button));
    EXPECT_EQ(ZIM_HIViewSetNeedsDisplay(button, false), noErr);
    EXPECT_FALSE(HIViewGetNeedsDisplay(button));
    EXPECT_EQ(ZIM_HIViewSetNeedsDisplay(button, true), noErr);
    qm_testing::Redraw(window);
    EXPECT_EQ(Drawn(window), (std::vector<std::string>{"OK"}));
    // The compositing path works through the view's flag and leaves the window's list of invalid
    // rectangles empty.
    EXPECT_TRUE(qm_testing::InvalidRects(window).empty());
    EXPECT_EQ(ZIM_HIViewSetNeedsDisplay(nullptr, true), noErr);   // no owner window: nothing to do
}

// Where a row passes the valid control c, the null text, filter, date or output pointer is the
// only null argument left to cause the error.
TEST_F(CarbonTest, EveryAccessorAnswersParamErrForNullArguments)
{
    Rect bounds{100, 100, 300, 400};
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window);
    Rect r{10, 10, 30, 200};
    ControlRef c = nullptr;
    // One edit field serves for the list box, clock and popup rows too. Those still expect
    // paramErr, not errDataNotSupported, so a null argument has to win over a control of the wrong
    // kind.
    CreateEditUnicodeTextControl(window, &r, nullptr, false, nullptr, &c);
    Str255 text{};
    // Kept as a named local rather than a temporary, so that it outlives every use of s in the
    // table.
    CfText held("x");
    CFStringRef s = held;
    short a = 0, b = 0;
    ListHandle list = nullptr;
    LongDateRec date{};
    MenuRef menu = nullptr;
    ControlKeyFilterUPP filter = [](ControlRef, SInt16*, SInt16*, UInt32*) -> ControlPartCode { return 1; };
    struct Case {
        const char* name;
        OSStatus result;
    };
    // The accessors run while this array is being initialised, from top to bottom; the loop
    // afterwards only compares the stored results.
    const Case kCases[] = {
        {"GetEditTextText", GetEditTextText(nullptr, text)},
        {"GetEditTextText out", GetEditTextText(c, nullptr)},
        {"GetStaticTextText", GetStaticTextText(nullptr, text)},
        {"GetEditTextPasswordText", GetEditTextPasswordText(nullptr, text)},
        {"SetEditTextText", SetEditTextText(nullptr, text, false)},
        {"SetEditTextText text", SetEditTextText(c, nullptr, false)},
        {"SetStaticTextText", SetStaticTextText(nullptr, text, false)},
        {"CopyEditTextCFString", CopyEditTextCFString(nullptr, &s)},
        {"CopyEditTextCFString out", CopyEditTextCFString(c, nullptr)},
        {"CopyStaticTextCFString", CopyStaticTextCFString(nullptr, &s)},
        {"SetEditTextCFString", SetEditTextCFString(nullptr, s, false)},
        {"SetEditTextCFString text", SetEditTextCFString(c, nullptr, false)},
        {"SetStaticTextCFString text", SetStaticTextCFString(c, nullptr, false)},
        {"SetEditTextKeyFilter", SetEditTextKeyFilter(nullptr, filter)},
        {"SetEditTextKeyFilter filter", SetEditTextKeyFilter(c, nullptr)},
        {"SetListBoxKeyFilter filter", SetListBoxKeyFilter(c, nullptr)},
        {"SetEditTextSelection", SetEditTextSelection(nullptr, 0, 0)},
        {"GetEditTextSelection", GetEditTextSelection(nullptr, &a, &b)},
        {"GetEditTextSelection out", GetEditTextSelection(c, &a, nullptr)},
        {"GetStaticTextTextHeight", GetStaticTextTextHeight(nullptr, &a)},
        {"GetStaticTextTextHeight out", GetStaticTextTextHeight(c, nullptr)},
        {"SetProgressIndicatorState", SetProgressIndicatorState(nullptr, true)},
        {"GetProgressIndicatorState out", GetProgressIndicatorState(c, nullptr)},
        {"SetPushButtonDefaultState", SetPushButtonDefaultState(nullptr, true)},
        {"GetPushButtonDefaultState out", GetPushButtonDefaultState(c, nullptr)},
        {"GetListBoxListHandle", GetListBoxListHandle(nullptr, &list)},
        {"GetListBoxListHandle out", GetListBoxListHandle(c, nullptr)},
        {"SetIconControlTransform", SetIconControlTransform(nullptr, 0)},
        {"SetIconControlAlignment", SetIconControlAlignment(nullptr, 0)},
        {"SetClockDateTime", SetClockDateTime(nullptr, &date)},
        {"SetClockDateTime date", SetClockDateTime(c, nullptr)},
        {"GetClockDateTime out", GetClockDateTime(c, nullptr)},
        {"GetPopupButtonMenuRef", GetPopupButtonMenuRef(nullptr, &menu)},
        {"GetPopupButtonMenuRef out", GetPopupButtonMenuRef(c, nullptr)},
        {"SyncPopupButtonToMenu", SyncPopupButtonToMenu(nullptr)},
    };
    for (const Case& k : kCases)
        EXPECT_EQ(k.result, paramErr) << k.name;
    // Checked apart from the table because it returns a string reference and has no status to
    // report; null in gives null out.
    EXPECT_EQ(CFStringFromStr255(nullptr), nullptr);
}

TEST_F(CarbonTest, AccessorsReadAndWriteTheControlsData)
{
    Rect bounds{100, 100, 300, 400};
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &window);
    ShowWindow(window);
    Rect r{10, 10, 30, 200};
    ControlRef field = nullptr, password = nullptr, label = nullptr, bar = nullptr, push = nullptr, popup = nullptr;
    CreateEditUnicodeTextControl(window, &r, nullptr, false, nullptr, &field);
    CreateEditUnicodeTextControl(window, &r, CfText("geheim"), true, nullptr, &password);
    CreateStaticTextControl(window, &r, nullptr, nullptr, &label);
    CreateProgressBarControl(window, &r, 0, 0, 100, false, &bar);
    CreatePushButtonControl(window, &r, nullptr, &push);

    // A Pascal string: the length byte 5, then five characters. The literal is split after \x05
    // because the B that follows is a hex digit and would otherwise be read as part of the escape.
    static const unsigned char kText[] = "\x05" "Bild\x8A";   // "Bildä" in Mac Roman
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(SetEditTextText(field, kText, true), noErr);
    EXPECT_EQ(qm_testing::DrawLog(window).size(), 1u);   // drawn when asked
    Str255 back{};
    EXPECT_EQ(GetEditTextText(field, back), noErr);
    // Compares six bytes, the length byte and the five characters, so a wrong length fails as well
    // as wrong text.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), 6), std::string(reinterpret_cast<const char*>(kText), 6));
    CFStringRef s = nullptr;
    EXPECT_EQ(CopyEditTextCFString(field, &s), noErr);
    // The single Mac Roman byte 8A comes back as the two UTF-8 bytes C3 A4, so the text was
    // converted and not copied byte by byte.
    EXPECT_EQ(qm_test::TakeText(s), "Bild\xC3\xA4");
    CFStringRef fromPascal = CFStringFromStr255(kText);
    EXPECT_EQ(SetStaticTextCFString(label, fromPascal, false), noErr);
    // The caller still owns the string it created and releases it here; the label's text is read
    // back only afterwards.
    CFRelease(fromPascal);
    EXPECT_EQ(GetStaticTextText(label, back), noErr);
    EXPECT_EQ(back[0], 5);
    EXPECT_EQ(GetEditTextPasswordText(password, back), noErr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back + 1), back[0]), "geheim");

    EXPECT_EQ(SetEditTextSelection(field, 1, 3), noErr);
    short start = 0, end = 0;
    EXPECT_EQ(GetEditTextSelection(field, &start, &end), noErr);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    short height = 0;
    EXPECT_EQ(GetStaticTextTextHeight(label, &height), noErr);
    EXPECT_EQ(height, 14);

    // The progress bar keeps "not determinate".
    EXPECT_EQ(SetProgressIndicatorState(bar, false), noErr);
    Boolean raw = 0;
    // Reads the stored byte directly to show the inversion: setting determinate to false stores 1
    // under the indeterminate tag, and the accessor turns that back into 0.
    GetControlData(bar, 0, kControlProgressBarIndeterminateTag, 1, &raw, nullptr);
    EXPECT_EQ(raw, 1);
    // Starts at the opposite of the expected answer, so the check fails if the accessor returns
    // noErr without writing. isDefault below starts at 1 for the same reason.
    Boolean determinate = 1;
    EXPECT_EQ(GetProgressIndicatorState(bar, &determinate), noErr);
    EXPECT_EQ(determinate, 0);

    Boolean isDefault = 1;
    EXPECT_EQ(GetPushButtonDefaultState(push, &isDefault), noErr);
    EXPECT_EQ(isDefault, 0);
    EXPECT_EQ(SetPushButtonDefaultState(push, true), noErr);
    EXPECT_EQ(GetPushButtonDefaultState(push, &isDefault), noErr);
    EXPECT_EQ(isDefault, 1);
    EXPECT_EQ(SetPushButtonDefaultState(push, false), noErr);
    EXPECT_EQ(GetPushButtonDefaultState(push, &isDefault), noErr);
    EXPECT_EQ(isDefault, 0);

    // Tags of kinds this window does not have come back from the Control Manager.
    ListHandle list = nullptr;
    // With valid arguments the push button gets past the null checks, and the error for an
    // unsupported tag is handed on unchanged.
    EXPECT_EQ(GetListBoxListHandle(push, &list), errDataNotSupported);
    EXPECT_EQ(SetIconControlAlignment(push, 1), errDataNotSupported);
    LongDateRec date{};
    EXPECT_EQ(GetClockDateTime(push, &date), errDataNotSupported);

    MenuRef menu = nullptr;
    // The popup is created with menu ID 400, the ID given to this menu; the last check confirms
    // that both are the same menu.
    CreateNewMenu(400, 0, &menu);
    CreatePopupButtonControl(window, &r, nullptr, 400, false, 0, 0, 0, &popup);
    // With an empty menu the range becomes 0 to 0, not 1 to 0.
    EXPECT_EQ(SyncPopupButtonToMenu(popup), noErr);
    EXPECT_EQ(GetControl32BitMinimum(popup), 0);
    EXPECT_EQ(GetControl32BitMaximum(popup), 0);
    for (const char* item : {"A", "B", "C"})
        AppendMenuItemTextWithCFString(menu, CfText(item), 0, 0, nullptr);
    // Synced again after the items are added: three items give the range 1 to 3, matching menu
    // item numbers, which start at 1.
    EXPECT_EQ(SyncPopupButtonToMenu(popup), noErr);
    EXPECT_EQ(GetControl32BitMinimum(popup), 1);
    EXPECT_EQ(GetControl32BitMaximum(popup), 3);
    MenuRef back2 = nullptr;
    EXPECT_EQ(GetPopupButtonMenuRef(popup, &back2), noErr);
    EXPECT_EQ(back2, menu);
}
