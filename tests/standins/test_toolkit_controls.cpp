// test_toolkit_controls.cpp — controls under the scripted user: a click applies the kind's
// action and gives exactly one control-hit event, keys reach the focused control through the
// raw-key and text-input events, values are pinned, control data goes through handlers
// first, focus moves in embedding order, and redraw is coalesced.
#include <functional>
#include <string>
#include <vector>

#include <WebKit/HIWebView.h>

#include "toolkit_test_support.h"

using qm_test::CfText;
using qm_test::ToolkitTest;

namespace {

struct Hit {
    ControlRef control;
    ControlPartCode part;
    UInt32 modifiers;
};

OSStatus CountHits(EventHandlerCallRef, EventRef event, void* data)
{
    Hit hit{qm_test::DirectControl(event), 0, 0};
    GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof hit.part, nullptr, &hit.part);
    GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof hit.modifiers, nullptr,
                      &hit.modifiers);
    static_cast<std::vector<Hit>*>(data)->push_back(hit);
    return eventNotHandledErr;
}

class ControlsTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Rect bounds{100, 100, 400, 500};
        CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute, &bounds,
                        &mWindow);
        ShowWindow(mWindow);
        SelectWindow(mWindow);
        const EventTypeSpec kHit = {kEventClassControl, kEventControlHit};
        InstallWindowEventHandler(mWindow, CountHits, 1, &kHit, &mHits, nullptr);
    }

    // A standard edit field holding the text, given the keyboard focus; null when it cannot be.
    ControlRef FocusedField(const char* text)
    {
        Rect r{10, 10, 30, 210};
        ControlRef field = nullptr;
        CreateEditUnicodeTextControl(mWindow, &r, CfText(text), false, nullptr, &field);
        return SetKeyboardFocus(mWindow, field, kControlFocusNextPart) == noErr ? field : nullptr;
    }

    static std::string FieldText(ControlRef field)
    {
        CFStringRef s = nullptr;
        GetControlData(field, 0, kControlEditTextCFStringTag, sizeof s, &s, nullptr);
        return qm_test::TakeText(s);
    }

    MenuRef Menu(MenuID id, int items)
    {
        MenuRef menu = nullptr;
        CreateNewMenu(id, 0, &menu);
        for (int i = 1; i <= items; ++i) {
            CfText text(("item " + std::to_string(i)).c_str());
            AppendMenuItemTextWithCFString(menu, text, 0, 0, nullptr);
        }
        return menu;
    }

    WindowRef mWindow = nullptr;
    std::vector<Hit> mHits;
};

Rect At(short top, short left, short height = 20, short width = 80)
{
    return Rect{top, left, static_cast<short>(top + height), static_cast<short>(left + width)};
}

}  // namespace

TEST_F(ControlsTest, AClickAppliesTheKindsActionAndGivesExactlyOneHit)
{
    Menu(300, 3);
    Menu(30001, 4);
    struct Case {
        const char* name;
        ControlRef control;
        short choice;          // scripted menu choice, -1 none scripted
        short clickPart;       // for ClickControl
        long hits;
        ControlPartCode part;
        SInt32 value;
    };
    Rect r = At(10, 10);
    ControlRef push = nullptr, check = nullptr, radio = nullptr, popup = nullptr, popupCancelled = nullptr;
    ControlRef bevel = nullptr, tabs = nullptr, text = nullptr, disabled = nullptr;
    CreatePushButtonControl(mWindow, &r, nullptr, &push);
    r = At(40, 10);
    CreateCheckBoxControl(mWindow, &r, nullptr, 0, true, &check);
    r = At(70, 10);
    CreateRadioButtonControl(mWindow, &r, nullptr, 0, true, &radio);
    r = At(100, 10);
    CreatePopupButtonControl(mWindow, &r, nullptr, 300, false, 0, 0, 0, &popup);
    r = At(130, 10);
    CreatePopupButtonControl(mWindow, &r, nullptr, 300, false, 0, 0, 0, &popupCancelled);
    r = At(160, 10);
    CreateBevelButtonControl(mWindow, &r, nullptr, 0, 0, nullptr, 30001, 0, 0, &bevel);
    r = At(10, 200, 100, 150);
    ControlTabEntry entries[3] = {{nullptr, nullptr, 1}, {nullptr, nullptr, 1}, {nullptr, nullptr, 1}};
    CreateTabsControl(mWindow, &r, 0, 0, 3, entries, &tabs);
    r = At(190, 10);
    CreateStaticTextControl(mWindow, &r, nullptr, nullptr, &text);
    r = At(220, 10);
    CreatePushButtonControl(mWindow, &r, nullptr, &disabled);
    DisableControl(disabled);

    const Case kCases[] = {
        {"push", push, -1, 0, 1, kControlButtonPart, 0},
        {"check", check, -1, 0, 1, kControlCheckBoxPart, 1},
        {"radio", radio, -1, 0, 1, kControlRadioButtonPart, 1},
        {"popup", popup, 2, 0, 1, kControlMenuPart, 2},
        {"popup left without choice", popupCancelled, 0, 0, 0, 0, 1},
        {"bevel menu", bevel, 3, 0, 1, kControlMenuPart, 0},
        {"third tab", tabs, -1, 3, 1, 3, 3},
        {"static text", text, -1, 0, 0, 0, 0},
        {"disabled", disabled, -1, 0, 0, 0, 0},
    };
    for (const Case& c : kCases) {
        mHits.clear();
        if (c.choice >= 0)
            qm_testing::ChooseMenuItem(c.choice);
        qm_testing::ClickControl(c.control, c.clickPart, shiftKey);
        ASSERT_EQ(static_cast<long>(mHits.size()), c.hits) << c.name;
        if (c.hits == 1) {
            EXPECT_EQ(mHits[0].control, c.control) << c.name;
            EXPECT_EQ(mHits[0].part, c.part) << c.name;
            EXPECT_EQ(mHits[0].modifiers, static_cast<UInt32>(shiftKey)) << c.name;
        }
        EXPECT_EQ(GetControl32BitValue(c.control), c.value) << c.name;
    }
    SInt16 menuValue = 0;
    SInt16 lastMenu = 0;
    EXPECT_EQ(GetControlData(bevel, 0, kControlBevelButtonMenuValueTag, sizeof menuValue, &menuValue, nullptr), noErr);
    EXPECT_EQ(GetControlData(bevel, 0, kControlBevelButtonLastMenuTag, sizeof lastMenu, &lastMenu, nullptr), noErr);
    EXPECT_EQ(menuValue, 3);
    EXPECT_EQ(lastMenu, 30001);
    // A second click on the check box takes it back.
    qm_testing::ClickControl(check);
    EXPECT_EQ(GetControl32BitValue(check), 0);
}

TEST_F(ControlsTest, ClicksReachTheFrontmostDeepestControlAndMissesGoToTheApplication)
{
    Rect paneBounds = At(10, 10, 100, 200);
    Rect buttonBounds = At(20, 20);
    ControlRef pane = nullptr, button = nullptr, hidden = nullptr;
    CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &pane);
    CreatePushButtonControl(mWindow, &buttonBounds, nullptr, &button);
    EmbedControl(button, pane);
    CreatePushButtonControl(mWindow, &buttonBounds, nullptr, &hidden);
    EmbedControl(hidden, pane);
    HideControl(hidden);   // in front of the button, but hidden

    ControlPartCode part = 0;
    EXPECT_EQ(FindControlUnderMouse(Point{25, 25}, mWindow, &part), button);
    EXPECT_EQ(part, kControlButtonPart);
    EXPECT_EQ(FindControlUnderMouse(Point{90, 150}, mWindow, &part), pane);
    EXPECT_EQ(part, kControlNoPart);
    EXPECT_EQ(TestControl(button, Point{5, 5}), kControlNoPart);

    long appClicks = 0;
    const EventTypeSpec kDown = {kEventClassMouse, kEventMouseDown};
    InstallApplicationEventHandler(
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            ++*static_cast<long*>(data);
            return noErr;
        },
        1, &kDown, &appClicks, nullptr);
    qm_testing::Click(mWindow, Point{25, 25});
    qm_testing::Click(mWindow, Point{250, 350});   // nothing there
    EXPECT_EQ(mHits.size(), 1u);
    EXPECT_EQ(appClicks, 1);
}

// Dialogs often make a group box after the controls it frames, so the group box lies in front
// of them as a sibling; a click on a control inside the frame must still reach that control.
TEST_F(ControlsTest, AGroupBoxMadeAfterTheControlsItFramesPassesTheirClicksOn)
{
    Rect checkBounds = At(30, 30, 20, 100);     // inside both frames
    Rect innerCheckBounds = At(130, 40, 20, 100);   // inside the inner frame
    Rect straddleBounds = At(170, 150, 60, 100);   // across the outer frame's bottom edge
    Rect frontBounds = At(60, 30, 20, 100);
    Rect innerBounds = At(120, 30, 40, 200);
    Rect outerBounds = At(10, 10, 180, 300);
    ControlRef check = nullptr, innerCheck = nullptr, straddle = nullptr, inner = nullptr, outer = nullptr;
    ControlRef front = nullptr;
    CreateCheckBoxControl(mWindow, &checkBounds, nullptr, 0, true, &check);
    CreateCheckBoxControl(mWindow, &innerCheckBounds, nullptr, 0, true, &innerCheck);
    CreatePushButtonControl(mWindow, &straddleBounds, nullptr, &straddle);
    CreateGroupBoxControl(mWindow, &innerBounds, CfText("Inner"), true, &inner);
    CreateGroupBoxControl(mWindow, &outerBounds, CfText("Outer"), true, &outer);
    CreatePushButtonControl(mWindow, &frontBounds, nullptr, &front);   // made last: in front

    struct Case {
        const char* name;
        Point where;
        ControlRef want;
        ControlPartCode part;
    };
    const Case kCases[] = {
        {"check box framed by a group box made after it", Point{40, 40}, check, kControlCheckBoxPart},
        {"check box in a group box in a group box", Point{140, 50}, innerCheck, kControlCheckBoxPart},
        {"inner frame's own area", Point{150, 220}, inner, kControlNoPart},
        {"outer frame's own area", Point{100, 250}, outer, kControlNoPart},
        {"control only partly inside the frame", Point{180, 160}, outer, kControlNoPart},
        {"same control outside the frame", Point{210, 160}, straddle, kControlButtonPart},
        {"control made after the group box", Point{70, 40}, front, kControlButtonPart},
    };
    for (const Case& c : kCases) {
        ControlPartCode part = -1;
        EXPECT_EQ(FindControlUnderMouse(c.where, mWindow, &part), c.want) << c.name;
        EXPECT_EQ(part, c.part) << c.name;
        HIViewRef deep = nullptr, direct = nullptr;
        HIPoint at{static_cast<double>(c.where.h), static_cast<double>(c.where.v)};
        HIViewGetSubviewHit(HIViewGetRoot(mWindow), &at, true, &deep);
        HIViewGetSubviewHit(HIViewGetRoot(mWindow), &at, false, &direct);
        EXPECT_EQ(deep, c.want) << c.name;
        EXPECT_EQ(direct, c.want) << c.name;   // every control here is the root's own subview
    }

    // The scripted user's click on each check box toggles it and gives it the one hit.
    for (ControlRef box : {check, innerCheck}) {
        mHits.clear();
        qm_testing::ClickControl(box);
        ASSERT_EQ(mHits.size(), 1u);
        EXPECT_EQ(mHits[0].control, box);
        EXPECT_EQ(GetControl32BitValue(box), 1);
    }
    // A control embedded in the group box is found inside it as before.
    ControlRef embedded = nullptr;
    Rect embeddedBounds = At(100, 200, 20, 80);
    CreatePushButtonControl(mWindow, &embeddedBounds, nullptr, &embedded);
    EmbedControl(embedded, outer);
    EXPECT_EQ(FindControlUnderMouse(Point{110, 210}, mWindow, nullptr), embedded);
}

TEST_F(ControlsTest, AControlHitIsNotAMouseEventSoItCannotBeClickedAgain)
{
    Rect r = At(10, 10);
    ControlRef button = nullptr;
    CreatePushButtonControl(mWindow, &r, nullptr, &button);
    std::vector<OSStatus> seen;
    const EventTypeSpec kHit = {kEventClassControl, kEventControlHit};
    InstallControlEventHandler(
        button,
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            ControlRef self = qm_test::DirectControl(event);
            HIViewRef view = nullptr;
            static_cast<std::vector<OSStatus>*>(data)->push_back(HIViewGetViewForMouseEvent(self, event, &view));
            static_cast<std::vector<OSStatus>*>(data)->push_back(HIViewClick(self, event));
            return eventNotHandledErr;
        },
        1, &kHit, &seen, nullptr);
    qm_testing::ClickControl(button);
    EXPECT_EQ(seen, (std::vector<OSStatus>{paramErr, paramErr}));
    EXPECT_EQ(mHits.size(), 1u);
    ControlPartCode clicked = 0;
    EXPECT_EQ(HIViewSimulateClick(button, kControlButtonPart, 0, &clicked), noErr);
    EXPECT_EQ(clicked, kControlButtonPart);
    EXPECT_EQ(mHits.size(), 2u);
}

TEST_F(ControlsTest, KeysGoRawThenAsTextThenToTheControlItself)
{
    ControlRef field = FocusedField("ab");
    ASSERT_NE(field, nullptr);
    struct Answers {
        OSStatus raw;
        OSStatus text;
        std::vector<std::string> seen;
    } answers{eventNotHandledErr, eventNotHandledErr, {}};
    const EventTypeSpec kRaw = {kEventClassKeyboard, kEventRawKeyDown};
    const EventTypeSpec kText = {kEventClassTextInput, kEventTextInputUnicodeForKeyEvent};
    InstallWindowEventHandler(
        mWindow,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            static_cast<Answers*>(data)->seen.push_back("raw");
            return static_cast<Answers*>(data)->raw;
        },
        1, &kRaw, &answers, nullptr);
    InstallControlEventHandler(
        field,
        [](EventHandlerCallRef, EventRef, void* data) -> OSStatus {
            static_cast<Answers*>(data)->seen.push_back("text");
            return static_cast<Answers*>(data)->text;
        },
        1, &kText, &answers, nullptr);
    auto text = [&] { return FieldText(field); };
    struct Case {
        OSStatus raw;
        OSStatus text;
        std::vector<std::string> seen;
        const char* result;
    };
    const Case kCases[] = {
        {noErr, eventNotHandledErr, {"raw"}, "ab"},
        {eventNotHandledErr, noErr, {"raw", "text"}, "ab"},
        {eventNotHandledErr, eventNotHandledErr, {"raw", "text"}, "abc"},
    };
    for (const Case& c : kCases) {
        answers.raw = c.raw;
        answers.text = c.text;
        answers.seen.clear();
        qm_testing::Key(8, u'c');
        EXPECT_EQ(answers.seen, c.seen);
        EXPECT_EQ(text(), c.result);
    }
    qm_testing::Key(51, 8);   // delete
    qm_testing::Type(u"xy");
    EXPECT_EQ(text(), "abxy");
}

// A command key in a standard edit field is a command, never text: command-A selects the
// whole text, which the next keys replace; other command keys leave the text alone.
TEST_F(ControlsTest, CommandKeysInAnEditFieldAreNoTextAndCommandASelectsAll)
{
    ControlRef field = FocusedField("old text");
    ASSERT_NE(field, nullptr);
    auto text = [&] { return FieldText(field); };
    const struct {
        short keyCode;
        char16_t character;
        UInt32 modifiers;
    } kCommands[] = {{8, u'c', cmdKey}, {9, u'v', cmdKey}, {13, u'w', cmdKey}, {12, u'Q', cmdKey | shiftKey}};
    for (const auto& key : kCommands) {
        qm_testing::Key(key.keyCode, key.character, key.modifiers);
        EXPECT_EQ(text(), "old text") << "command-" << static_cast<char>(key.character);
    }
    qm_testing::Key(0, u'a', cmdKey);
    ControlEditTextSelectionRec selection{};
    GetControlData(field, 0, kControlEditTextSelectionTag, sizeof selection, &selection, nullptr);
    EXPECT_EQ(selection.selStart, 0);
    EXPECT_EQ(selection.selEnd, 8);
    qm_testing::Type(u"new");
    EXPECT_EQ(text(), "new");
}

// Typed text reaches a standard edit field whole, also what lies beyond Latin-1; the
// character code HandleControlKey is given is Mac Roman, as the keyboard events give it.
TEST_F(ControlsTest, AnEditFieldTakesTypedUnicodeAndMacRomanCharacterCodes)
{
    ControlRef field = FocusedField("");
    ASSERT_NE(field, nullptr);
    qm_testing::Type(u"\u00E9\u20AC\u0394");   // e acute, euro sign, capital delta
    EXPECT_EQ(FieldText(field), "\xC3\xA9\xE2\x82\xAC\xCE\x94");
    EXPECT_EQ(HandleControlKey(field, 0, static_cast<SInt16>(static_cast<signed char>(0x8E)), 0), kControlEditTextPart);
    EXPECT_EQ(HandleControlKey(field, 0, static_cast<SInt16>(static_cast<signed char>(0xDB)), 0), kControlEditTextPart);
    EXPECT_EQ(FieldText(field), "\xC3\xA9\xE2\x82\xAC\xCE\x94\xC3\xA9\xE2\x82\xAC") << "Mac Roman 0x8E and 0xDB";
}

TEST_F(ControlsTest, ValuesArePinnedToTheirRange)
{
    Rect r = At(10, 10);
    ControlRef bar = nullptr;
    CreateProgressBarControl(mWindow, &r, 150, 0, 100, false, &bar);
    EXPECT_EQ(GetControl32BitValue(bar), 100);   // pinned at creation
    SetControl32BitValue(bar, -5);
    EXPECT_EQ(GetControl32BitValue(bar), 0);
    SetControl32BitValue(bar, 70);
    SetControl32BitMaximum(bar, 50);
    EXPECT_EQ(GetControl32BitValue(bar), 50);
    SetControl32BitMinimum(bar, 80);   // above the maximum: the maximum follows
    EXPECT_EQ(GetControl32BitMaximum(bar), 80);
    EXPECT_EQ(GetControl32BitValue(bar), 80);
    SetControl32BitMaximum(bar, 10);   // below the minimum: the minimum follows
    EXPECT_EQ(GetControl32BitMinimum(bar), 10);
    EXPECT_EQ(GetControl32BitValue(bar), 10);
    SetControl32BitMaximum(bar, 100000);
    SetControl32BitValue(bar, 70000);
    EXPECT_EQ(GetControl32BitValue(bar), 70000);
    EXPECT_EQ(GetControlValue(bar), static_cast<SInt16>(70000));   // the 16-bit view cuts
}

TEST_F(ControlsTest, ControlDataGoesToHandlersFirstThenToTheKindsOwnTags)
{
    Rect r = At(10, 10, 20, 200);
    ControlRef label = nullptr, password = nullptr, bar = nullptr;
    CreateStaticTextControl(mWindow, &r, CfText("one"), nullptr, &label);
    CreateEditUnicodeTextControl(mWindow, &r, CfText("secret"), true, nullptr, &password);
    CreateProgressBarControl(mWindow, &r, 0, 0, 100, false, &bar);

    const char macText[] = {'c', 'a', 'f', static_cast<char>(0x8E)};   // "café" in Mac Roman
    EXPECT_EQ(SetControlData(label, 0, kControlStaticTextTextTag, sizeof macText, macText), noErr);
    CFStringRef s = nullptr;
    EXPECT_EQ(GetControlData(label, 0, kControlStaticTextCFStringTag, sizeof s, &s, nullptr), noErr);
    EXPECT_EQ(qm_test::TakeText(s), "caf\xC3\xA9");
    char back[8] = {};
    Size size = 0;
    EXPECT_EQ(GetControlData(label, 0, kControlStaticTextTextTag, sizeof back, back, &size), noErr);
    EXPECT_EQ(std::string(back, static_cast<size_t>(size)), std::string(macText, 4));
    SInt16 height = 0;
    EXPECT_EQ(GetControlData(label, 0, kControlStaticTextTextHeightTag, sizeof height, &height, nullptr), noErr);
    EXPECT_EQ(height, 14);

    // A password field answers its password tags only.
    EXPECT_EQ(GetControlData(password, 0, kControlEditTextTextTag, sizeof back, back, &size), errDataNotSupported);
    EXPECT_EQ(GetControlData(password, 0, kControlEditTextPasswordTag, sizeof back, back, &size), noErr);
    EXPECT_EQ(std::string(back, static_cast<size_t>(size)), "secret");

    Boolean indeterminate = 1;
    EXPECT_EQ(SetControlData(bar, 0, kControlProgressBarIndeterminateTag, 1, &indeterminate), noErr);
    indeterminate = 0;
    EXPECT_EQ(GetControlData(bar, 0, kControlProgressBarIndeterminateTag, 1, &indeterminate, nullptr), noErr);
    EXPECT_EQ(indeterminate, 1);
    EXPECT_EQ(SetControlData(bar, 0, kControlProgressBarIndeterminateTag, 2, &height), errDataSizeMismatch);
    EXPECT_EQ(SetControlData(bar, 0, kControlEditTextTextTag, 1, "x"), errDataNotSupported);

    // A handler of the control takes over a tag, even one the kind does not have.
    const EventTypeSpec kData[] = {{kEventClassControl, kEventControlSetData}, {kEventClassControl, kEventControlGetData}};
    EventHandlerRef taker = nullptr;
    InstallControlEventHandler(
        bar,
        [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            ResType tag = 0;
            GetEventParameter(event, kEventParamControlDataTag, typeEnumeration, nullptr, sizeof tag, nullptr, &tag);
            if (tag != QMFourChar("mine"))
                return eventNotHandledErr;
            if (GetEventKind(event) == kEventControlGetData) {
                void* buffer = nullptr;
                GetEventParameter(event, kEventParamControlDataBuffer, typePtr, nullptr, sizeof buffer, nullptr, &buffer);
                *static_cast<char*>(buffer) = 'M';
            }
            return noErr;
        },
        2, kData, nullptr, &taker);
    char mine = 0;
    EXPECT_EQ(SetControlData(bar, 0, QMFourChar("mine"), 1, "x"), noErr);
    EXPECT_EQ(GetControlData(bar, 0, QMFourChar("mine"), 1, &mine, nullptr), noErr);
    EXPECT_EQ(mine, 'M');
    // A handler for other events takes no data; with the taker gone the kind answers again.
    const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(
        bar, [](EventHandlerCallRef, EventRef, void*) -> OSStatus { return noErr; }, 1, &kDraw, nullptr, nullptr);
    RemoveEventHandler(taker);
    EXPECT_EQ(SetControlData(bar, 0, QMFourChar("mine"), 1, "x"), errDataNotSupported);
    EXPECT_EQ(SetControlData(bar, 0, kControlProgressBarIndeterminateTag, 1, &indeterminate), noErr);
    EXPECT_EQ(GetControlData(nullptr, 0, kControlEditTextTextTag, 1, &mine, nullptr), errUnknownControl);
}

TEST_F(ControlsTest, IdsPropertiesAndTheHierarchy)
{
    Rect r = At(10, 10);
    ControlRef a = nullptr, b = nullptr, group = nullptr;
    CreateGroupBoxControl(mWindow, &r, CfText("Group"), true, &group);
    CreatePushButtonControl(mWindow, &r, CfText("A"), &a);
    CreatePushButtonControl(mWindow, &r, CfText("B"), &b);
    EmbedControl(b, group);
    ControlID id{QMFourChar("zim3"), 7};
    SetControlID(b, &id);
    EXPECT_EQ(qm_testing::FindControl(mWindow, QMFourChar("zim3"), 7), b);
    ControlRef found = nullptr;
    ControlID missing{QMFourChar("zim3"), 8};
    EXPECT_EQ(GetControlByID(mWindow, &missing, &found), errUnknownControl);
    EXPECT_EQ(EmbedControl(group, b), errControlIsNotEmbedder);   // no control inside its own child

    void* item = &id;
    SetControlProperty(b, QMFourChar("zimA"), QMFourChar("clas"), sizeof item, &item);
    void* back = nullptr;
    UInt32 size = 0;
    EXPECT_EQ(GetControlProperty(b, QMFourChar("zimA"), QMFourChar("clas"), sizeof back, &size, &back), noErr);
    EXPECT_EQ(back, item);
    EXPECT_EQ(GetControlProperty(b, QMFourChar("zimA"), QMFourChar("dlog"), sizeof back, &size, &back),
              errControlPropertyNotFound);

    UInt16 count = 0;
    ControlRef root = HIViewGetRoot(mWindow);
    CountSubControls(root, &count);
    EXPECT_EQ(count, 2);
    ControlRef first = nullptr;
    GetIndexedSubControl(root, 1, &first);
    EXPECT_EQ(first, group);
    HIViewSetZOrder(a, kHIViewZOrderBelow, nullptr);
    GetIndexedSubControl(root, 1, &first);
    EXPECT_EQ(first, a);
    EXPECT_EQ(HIViewGetSuperview(b), group);
    ControlKind kind{};
    GetControlKind(group, &kind);
    EXPECT_EQ(kind.kind, kControlKindGroupBox);
    EXPECT_EQ(qm_testing::ControlTitle(a), "A");
}

// What a walk of the controls finds (which controls, how they nest, their order and IDs)
// holds while the tree-change count stands still; drawing, values, titles and visibility
// leave it where it is.
TEST_F(ControlsTest, TheTreeChangeCountMovesOnlyWhenWhatAWalkFindsChanges)
{
    Rect r = At(10, 10);
    ControlRef pane = nullptr, a = nullptr, b = nullptr;
    CreateUserPaneControl(mWindow, &r, kControlSupportsEmbedding, &pane);
    CreatePushButtonControl(mWindow, &r, CfText("A"), &a);
    CreateCheckBoxControl(mWindow, &r, nullptr, 0, true, &b);
    struct Case {
        const char* name;
        std::function<void()> act;
        bool moves;
    };
    ControlRef made = nullptr;
    const Case cases[] = {
        {"make", [&] { CreatePushButtonControl(mWindow, &r, nullptr, &made); }, true},
        {"embed", [&] { EmbedControl(a, pane); }, true},
        {"set an ID", [&] { ControlID id{QMFourChar("zim3"), 4}; SetControlID(a, &id); }, true},
        {"reorder", [&] { HIViewSetZOrder(b, kHIViewZOrderBelow, nullptr); }, true},
        {"dispose", [&] { DisposeControl(made); }, true},
        {"set a value", [&] { SetControl32BitValue(b, 1); }, false},
        {"retitle", [&] { SetControlTitleWithCFString(a, CfText("B")); }, false},
        {"hide", [&] { HideControl(b); }, false},
        {"disable", [&] { DisableControl(a); }, false},
        {"draw", [&] { Draw1Control(a); qm_testing::Redraw(mWindow); }, false},
    };
    for (const Case& c : cases) {
        const unsigned long before = qm_testing::ControlTreeChanges();
        c.act();
        EXPECT_EQ(qm_testing::ControlTreeChanges() != before, c.moves) << c.name;
    }
}

TEST_F(ControlsTest, DisposingAControlSendsItsDisposeEventAndForgetsItEverywhere)
{
    Rect r = At(10, 10);
    ControlRef pane = nullptr, ok = nullptr, field = nullptr;
    CreateUserPaneControl(mWindow, &r, kControlSupportsEmbedding, &pane);
    CreatePushButtonControl(mWindow, &r, nullptr, &ok);
    CreateEditUnicodeTextControl(mWindow, &r, nullptr, false, nullptr, &field);
    EmbedControl(ok, pane);
    EmbedControl(field, pane);
    SetWindowDefaultButton(mWindow, ok);
    SetKeyboardFocus(mWindow, field, kControlFocusNextPart);
    std::vector<ControlRef> disposed;
    const EventTypeSpec kDispose = {kEventClassControl, kEventControlDispose};
    for (ControlRef c : {pane, ok, field})
        InstallControlEventHandler(
            c,
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                static_cast<std::vector<ControlRef>*>(data)->push_back(qm_test::DirectControl(event));
                return eventNotHandledErr;
            },
            1, &kDispose, &disposed, nullptr);
    ASSERT_TRUE(IsValidControlHandle(field));   // the control last asked about goes too
    DisposeControl(pane);
    EXPECT_EQ(disposed, (std::vector<ControlRef>{field, ok, pane}));   // embedded ones first
    for (ControlRef gone : {field, ok, pane})
        EXPECT_FALSE(IsValidControlHandle(gone));
    ControlRef now = ok;
    GetWindowDefaultButton(mWindow, &now);
    EXPECT_EQ(now, nullptr);
    GetKeyboardFocus(mWindow, &now);
    EXPECT_EQ(now, nullptr);
    EXPECT_FALSE(IsValidControlHandle(ok));
    EXPECT_EQ(SetControlData(ok, 0, kControlSizeTag, 0, nullptr), errUnknownControl);
}

// Moving an embedder moves what it embeds, at every depth, by the same distance, and each
// control hears of its new bounds; a control beside it stays where it is.
TEST_F(ControlsTest, MovingAnEmbedderMovesWhatItEmbeds)
{
    Rect paneBounds = At(0, 0, 200, 300), groupBounds = At(20, 10, 100, 200), okBounds = At(40, 20),
         besideBounds = At(250, 10);
    ControlRef pane = nullptr, group = nullptr, ok = nullptr, beside = nullptr;
    CreateUserPaneControl(mWindow, &paneBounds, kControlSupportsEmbedding, &pane);
    CreateGroupBoxControl(mWindow, &groupBounds, CfText("Group"), true, &group);
    CreatePushButtonControl(mWindow, &okBounds, CfText("OK"), &ok);
    CreatePushButtonControl(mWindow, &besideBounds, CfText("Beside"), &beside);
    ASSERT_EQ(EmbedControl(group, pane), noErr);
    ASSERT_EQ(EmbedControl(ok, group), noErr);
    std::vector<ControlRef> told;
    const EventTypeSpec kBounds = {kEventClassControl, kEventControlBoundsChanged};
    for (ControlRef c : {pane, group, ok, beside})
        InstallControlEventHandler(
            c,
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                static_cast<std::vector<ControlRef>*>(data)->push_back(qm_test::DirectControl(event));
                return eventNotHandledErr;
            },
            1, &kBounds, &told, nullptr);

    MoveControl(pane, 30, 100);   // 30 right, 100 down
    const struct {
        ControlRef control;
        Rect want;
    } kPlaces[] = {{pane, At(100, 30, 200, 300)}, {group, At(120, 40, 100, 200)}, {ok, At(140, 50)}, {beside, besideBounds}};
    for (const auto& place : kPlaces) {
        Rect now{};
        GetControlBounds(place.control, &now);
        EXPECT_TRUE(EqualRect(&now, &place.want)) << now.top << "," << now.left << " " << now.bottom << "," << now.right;
    }
    EXPECT_EQ(told, (std::vector<ControlRef>{pane, group, ok}));
}

TEST_F(ControlsTest, FocusMovesInEmbeddingOrderAndSkipsWhatCannotTakeIt)
{
    Rect r = At(10, 10);
    ControlRef first = nullptr, button = nullptr, second = nullptr, hidden = nullptr;
    CreateEditUnicodeTextControl(mWindow, &r, nullptr, false, nullptr, &first);
    CreatePushButtonControl(mWindow, &r, nullptr, &button);
    CreateEditUnicodeTextControl(mWindow, &r, nullptr, false, nullptr, &second);
    CreateEditUnicodeTextControl(mWindow, &r, nullptr, false, nullptr, &hidden);
    HideControl(hidden);
    ControlRef focus = nullptr;
    struct Move {
        OSErr (*call)(WindowRef);
        ControlRef want;
    };
    const Move kMoves[] = {
        {AdvanceKeyboardFocus, first}, {AdvanceKeyboardFocus, second}, {AdvanceKeyboardFocus, first},
        {ReverseKeyboardFocus, second}, {ReverseKeyboardFocus, first},
    };
    for (const Move& m : kMoves) {
        EXPECT_EQ(m.call(mWindow), noErr);
        GetKeyboardFocus(mWindow, &focus);
        EXPECT_EQ(focus, m.want);
    }
    EXPECT_EQ(SetKeyboardFocus(mWindow, button, kControlFocusNextPart), errCouldntSetFocus);
    EXPECT_EQ(HIViewAdvanceFocus(HIViewGetRoot(mWindow), shiftKey), noErr);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, second);
    ClearKeyboardFocus(mWindow);
    GetKeyboardFocus(mWindow, &focus);
    EXPECT_EQ(focus, nullptr);
}

TEST_F(ControlsTest, RedrawIsCoalescedAndAMarkSetWhileDrawingWaitsForTheNextRedraw)
{
    Rect r = At(10, 10);
    ControlRef pane = nullptr, button = nullptr;
    CreateUserPaneControl(mWindow, &r, 0, &pane);
    CreatePushButtonControl(mWindow, &r, CfText("OK"), &button);
    long draws = 0;
    const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
    InstallControlEventHandler(
        pane,
        [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
            ++*static_cast<long*>(data);
            HIViewSetNeedsDisplay(qm_test::DirectControl(event), true);   // asks again while drawing
            return noErr;
        },
        1, &kDraw, &draws, nullptr);
    qm_testing::Redraw(mWindow);
    EXPECT_EQ(draws, 1);
    ASSERT_EQ(qm_testing::DrawLog(mWindow).size(), 1u);   // the pane drew itself; the button went to the log
    EXPECT_EQ(qm_testing::DrawLog(mWindow)[0].kind, "push");
    EXPECT_EQ(qm_testing::DrawLog(mWindow)[0].text, "OK");
    qm_testing::ClearDrawLog(mWindow);
    HIViewSetNeedsDisplay(button, true);
    HIViewSetNeedsDisplay(button, true);
    qm_testing::Redraw(mWindow);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(qm_testing::DrawLog(mWindow).size(), 1u);   // two marks, one drawing
    qm_testing::RunPending();   // the loop redraws too, and ends although the pane keeps asking
    EXPECT_EQ(draws, 3);
    HideWindow(mWindow);
    qm_testing::ClearDrawLog(mWindow);
    Draw1Control(button);
    EXPECT_TRUE(qm_testing::DrawLog(mWindow).empty());   // nothing is drawn into a hidden window
}

// A control is drawn again when its state changes, not when it is set to the state it has:
// a window that enables or shows its controls on every tick is not redrawn for it.
// A control's text goes to the log in UTF-8 whatever the width of its characters; a password
// field shows a dot for each character and never its text.
TEST_F(ControlsTest, DrawnTextsGoToTheLogInUtf8)
{
    const struct {
        const char* text;
        bool password;
        const char* logged;
    } cases[] = {
        {"", false, ""},
        {"OK", false, "OK"},
        {"caf\xC3\xA9 \xE2\x82\xAC" "5 \xE3\x81\x82", false, "caf\xC3\xA9 \xE2\x82\xAC" "5 \xE3\x81\x82"},
        {"s\xC3\xA9" "cret", true, "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        Rect r = At(10, 10, 20, 200);
        ControlRef control = nullptr;
        if (c.password)
            CreateEditUnicodeTextControl(mWindow, &r, CfText(c.text), true, nullptr, &control);
        else
            CreateStaticTextControl(mWindow, &r, CfText(c.text), nullptr, &control);
        qm_testing::ClearDrawLog(mWindow);
        Draw1Control(control);
        ASSERT_EQ(qm_testing::DrawLog(mWindow).size(), 1u);
        EXPECT_EQ(qm_testing::DrawLog(mWindow)[0].text, c.logged);
        DisposeControl(control);
    }
}

TEST_F(ControlsTest, SettingAControlToTheStateItHasDrawsNothing)
{
    Rect r = At(10, 10);
    ControlRef button = nullptr;
    CreatePushButtonControl(mWindow, &r, CfText("OK"), &button);
    SetControl32BitMaximum(button, 10);
    qm_testing::Redraw(mWindow);
    const struct {
        const char* what;
        std::function<void()> change;
        bool drawn;
    } cases[] = {
        {"enabled again", [&] { EnableControl(button); }, false},
        {"activated again", [&] { ActivateControl(button); }, false},
        {"shown again", [&] { SetControlVisibility(button, true, true); }, false},
        {"the same value", [&] { SetControl32BitValue(button, 0); }, false},
        {"disabled", [&] { DisableControl(button); }, true},
        {"enabled", [&] { EnableControl(button); }, true},
        {"deactivated", [&] { DeactivateControl(button); }, true},
        {"hidden and shown", [&] { SetControlVisibility(button, false, true); SetControlVisibility(button, true, true); }, true},
        {"a new value", [&] { SetControl32BitValue(button, 3); }, true},
        {"a value pinned to the one it has", [&] { SetControl32BitValue(button, 3); SetControl32BitValue(button, 20); SetControl32BitValue(button, 10); }, true},
        {"a value above the maximum once more", [&] { SetControl32BitValue(button, 20); }, false},
    };
    for (const auto& c : cases) {
        qm_testing::ClearDrawLog(mWindow);
        c.change();
        qm_testing::Redraw(mWindow);
        EXPECT_EQ(qm_testing::DrawLog(mWindow).size(), c.drawn ? 1u : 0u) << c.what;
    }
}

// The loop looks for marks only when one was set since its last look found none: whatever
// calls for drawing after such a quiet pass is still drawn by the next one, however it came.
TEST_F(ControlsTest, ALoopPassDrawsWhatWasMarkedAfterAQuietPass)
{
    Rect r = At(10, 10), elsewhere = At(100, 10);
    ControlRef shown = nullptr, hidden = nullptr, button = nullptr, other = nullptr;
    CreateUserPaneControl(mWindow, &r, kControlSupportsEmbedding, &shown);
    CreateUserPaneControl(mWindow, &elsewhere, kControlSupportsEmbedding, &hidden);
    CreatePushButtonControl(mWindow, &r, CfText("OK"), &button);
    CreatePushButtonControl(mWindow, &elsewhere, CfText("Other"), &other);
    SetControl32BitMaximum(button, 10);
    EmbedControl(other, hidden);
    SetControlVisibility(hidden, false, false);
    qm_testing::RunPending();
    const struct {
        const char* what;
        std::function<void()> change;
        const char* drawn;   // the text of the one control drawn, or null for none
    } cases[] = {
        {"nothing", [] {}, nullptr},
        {"a mark inside a hidden pane", [&] { HIViewSetNeedsDisplay(other, true); }, nullptr},
        {"that control moved into a shown pane", [&] { EmbedControl(other, shown); }, "Other"},
        {"a mark set directly", [&] { HIViewSetNeedsDisplay(button, true); }, "OK"},
        {"a new value", [&] { SetControl32BitValue(button, 1); }, "OK"},
        {"a new title", [&] { SetControlTitleWithCFString(button, CfText("Yes")); }, "Yes"},
        {"a mark cleared again", [&] { HIViewSetNeedsDisplay(button, true); HIViewSetNeedsDisplay(button, false); }, nullptr},
    };
    // A window shown after quiet passes has what it holds drawn by the next one.
    Rect bounds{120, 120, 300, 400};
    WindowRef later = nullptr;
    CreateNewWindow(kDocumentWindowClass, kWindowStandardHandlerAttribute | kWindowCompositingAttribute, &bounds, &later);
    ControlRef inLater = nullptr;
    CreatePushButtonControl(later, &r, CfText("Later"), &inLater);
    qm_testing::RunPending();
    qm_testing::RunPending();
    EXPECT_TRUE(qm_testing::DrawLog(later).empty());
    ShowWindow(later);
    qm_testing::RunPending();
    ASSERT_FALSE(qm_testing::DrawLog(later).empty());
    EXPECT_EQ(qm_testing::DrawLog(later).back().text, "Later");
    DisposeWindow(later);
    for (const auto& c : cases) {
        qm_testing::ClearDrawLog(mWindow);
        c.change();
        qm_testing::RunPending();
        std::vector<std::string> drawn;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(mWindow))
            if (op.kind == "push")
                drawn.push_back(op.text);
        EXPECT_EQ(drawn, c.drawn != nullptr ? std::vector<std::string>{c.drawn} : std::vector<std::string>{})
            << c.what;
    }
}

namespace {

// Views made without a window (web views of their own) join a window when they are added
// to one of its views, and go with it; the root answers as the window's content view.
TEST_F(ControlsTest, ViewWithoutAWindowJoinsTheContentView)
{
    HIViewRef root = HIViewGetRoot(mWindow);
    HIViewRef content = nullptr;
    ASSERT_EQ(HIViewFindByID(root, kHIViewWindowContentID, &content), noErr);
    EXPECT_EQ(content, root);
    ControlRef button = nullptr;
    Rect at = At(10, 10);
    CreatePushButtonControl(mWindow, &at, nullptr, &button);
    HIViewRef none = nullptr;
    EXPECT_EQ(HIViewFindByID(button, kHIViewWindowContentID, &none), errUnknownControl) << "only the root";

    HIViewRef view = nullptr;
    ASSERT_EQ(HIWebViewCreate(&view), noErr);
    EXPECT_EQ(GetControlOwner(view), nullptr);
    EXPECT_FALSE(IsControlVisible(view));
    EXPECT_EQ(qm_testing::TakeToolkitCensus().unownedViews, 1);
    // Another windowless view cannot hold it: only a view of a window takes it in.
    HIViewRef other = nullptr;
    ASSERT_EQ(HIWebViewCreate(&other), noErr);
    EXPECT_EQ(HIViewAddSubview(other, view), errUnknownControl);
    ASSERT_EQ(HIViewAddSubview(content, view), noErr);
    EXPECT_EQ(GetControlOwner(view), mWindow);
    EXPECT_EQ(HIViewGetSuperview(view), root);
    EXPECT_EQ(HIViewChangeFeatures(view, 1 | 4, 4), noErr);
    UInt32 features = 0;
    GetControlFeatures(view, &features);
    EXPECT_EQ(features, 1u);
    EXPECT_EQ(HIViewSetVisible(view, true), noErr);
    EXPECT_TRUE(IsControlVisible(view));
    // Windowless and disposed of: gone at once; the adopted one goes with its window.
    ASSERT_TRUE(IsValidControlHandle(other));
    DisposeControl(other);
    EXPECT_FALSE(IsValidControlHandle(other));
    EXPECT_EQ(qm_testing::TakeToolkitCensus().unownedViews, 0);
    DisposeWindow(mWindow);
    EXPECT_FALSE(IsValidControlHandle(view));
    // A windowless view left over goes with the reset (the leak check sees the web view).
    ASSERT_EQ(HIWebViewCreate(&other), noErr);
    qm_testing::ResetToolkit();
    EXPECT_EQ(qm_testing::TakeToolkitCensus().unownedViews, 0);
}

}  // namespace
