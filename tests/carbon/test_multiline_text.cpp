// Tests of the edit fields on text objects: the forms the factory picks, the text in its
// encodings, writes and the read-only state, focus and its ring, keys (insertion, caret
// keys, edit commands, Tab and Return), the source-editor mode and its markers, and the
// scroll-view form of compositing windows.
#include <gtest/gtest.h>

#include <string>

#include "HIToolbox/testing_appearance.h"
#include "HIToolbox/testing_mlte.h"
#include "HIToolbox/testing_render.h"
#include "HIToolbox/testing_scrap.h"
#include "HIToolbox/testing_toolkit.h"
#include "carbon/UOS_DlogItem_Mac_MultiText.h"
#include "dialog_binding_support.h"
#include "foundation/UWString.h"

namespace binding_test {
namespace {

enum : short {
    kKeyA = 0,
    kKeyX = 7,
    kKeyB = 11,
    kKeyQ = 12,
    kKeyC = 8,
    kKeyV = 9,
    kKeyUndo = 16,
    kKeyW = 13,
    kKeyReturn = 36,
    kKeyTab = 48,
    kKeyDelete = 51,
    kKeyLeft = 123,
};

class MultiTextTest : public BindingTest {
protected:
    static COS_DlogItem_Mac_TextObject* Field(HookDialog* dialog, long number)
    {
        return dynamic_cast<COS_DlogItem_Mac_TextObject*>(dialog->Item(number));
    }
    static std::string Text(COS_DlogItem_Mac_TextObject* field)
    {
        CString text;
        field->GetTextUtf8OW(text);
        return text.Get() != nullptr ? text.Get() : "";
    }
    static void SetUtf8(COS_DlogItem_Mac_TextObject* field, const char* text)
    {
        CString value;
        value.Set(T(text));
        ASSERT_EQ(field->SetTextUtf8OW(value), 0);
    }
    static qm_testing::TXNInspection Look(COS_DlogItem_Mac_TextObject* field)
    {
        return qm_testing::InspectTXNObject(field->GetTextObject());
    }
    static void Focus(HookDialog* dialog, ControlRef control)
    {
        ASSERT_EQ(SetKeyboardFocus(dialog->Window(), control, kMultiTextPart), noErr);
    }
    static long Count(WindowRef window, const std::string& kind, long state)
    {
        long n = 0;
        for (const auto& op : qm_testing::DrawLog(window))
            n += op.kind == kind && op.state == state ? 1 : 0;
        return n;
    }
};

// The factory's three forms and the text object's frame options by style.
TEST_F(MultiTextTest, FactoryPicksTheFormAndStyleSetsTheFrameOptions)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 30, 200, nullptr, 0, 0},
                                    {2, kDlogItem_Edit, 40, 20, 140, 200, nullptr, 0, 1 | 16 | 32},
                                    {3, kDlogItem_Edit, 150, 20, 172, 200, nullptr, 0, 8}});
    ASSERT_NE(dialog, nullptr);
    auto* single = dynamic_cast<COS_DlogItem_Mac_EditText*>(dialog->Item(1));
    auto* multi = dynamic_cast<COS_DlogItem_Mac_EditText*>(dialog->Item(2));
    ASSERT_NE(single, nullptr);
    ASSERT_NE(multi, nullptr);
    EXPECT_NE(dynamic_cast<COS_DlogItem_Mac_Edit*>(dialog->Item(3)), nullptr) << "style 8: the standard control";

    qm_testing::TXNInspection one = Look(single);
    EXPECT_EQ(one.options, kTXNSingleLineOnlyMask | kTXNAlwaysWrapAtViewEdgeMask);
    Rect textFrame{11, 21, 29, 199};
    EXPECT_TRUE(EqualRect(&one.frame, &textFrame)) << "the text frame is the bounds inset by 1";
    EXPECT_EQ(one.margins.topMargin, 1);
    EXPECT_EQ(one.margins.leftMargin, 3);
    EXPECT_EQ(one.margins.bottomMargin, 2);
    EXPECT_EQ(one.margins.rightMargin, 1);
    EXPECT_EQ(one.background.red, 65535);
    EXPECT_EQ(Look(multi).options, kTXNWantVScrollBarMask | kTXNWantHScrollBarMask | kTXNAlwaysWrapAtViewEdgeMask);

    // The whole text takes the small system font, its size, and black.
    SetUtf8(single, "abc");
    qm_testing::TXNCharStyle style = qm_testing::TXNStyleAt(single->GetTextObject(), 1);
    Str255 name{};
    SInt16 size = 0;
    Style face = 0;
    GetThemeFont(kThemeSmallSystemFont, 0, name, &size, &face);
    EXPECT_EQ(style.size, static_cast<Fixed>(size) << 16);
    EXPECT_NE(style.font, 0u);
    EXPECT_EQ(style.color.red, 0);
    dialog->OS_CloseDlog();
    EXPECT_EQ(qm_testing::LiveTXNObjectCount(), 0) << "the text objects go with their items";
}

// Text goes in and out as UTF-8, UTF-16 and the string's own 8-bit encoding; adds append;
// every write marks the dialog changed, also on a read-only field that stays read-only.
TEST_F(MultiTextTest, TextFormsAndWritesOnReadOnlyFields)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1 | 4}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 1);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(Look(field).readOnly);
    dialog->ResetChanged();

    SetUtf8(field, "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");   // "Grüße €"
    EXPECT_TRUE(dialog->IsChanged());
    EXPECT_TRUE(Look(field).readOnly) << "the write lifts the read-only state only for itself";
    EXPECT_EQ(Text(field), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC");
    CWString wide;
    EXPECT_EQ(field->GetTextOW(wide), 0);
    EXPECT_EQ(wide.Len(), 7);
    EXPECT_EQ(wide.GetChar(6), 0x20AC);
    CString roman;
    EXPECT_EQ(field->GetTextOW(roman), 0);
    EXPECT_STREQ(roman.Get(), "Gr\x9F\xA7" "e \xDB") << "Mac Roman";

    EXPECT_EQ(field->AddTextOW(T("!")), 0);
    CWString tail;
    tail.SetUTF8(T("\xC3\xA9"));
    EXPECT_EQ(field->AddTextOW(tail), 0);
    EXPECT_EQ(Text(field), "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC!\xC3\xA9");
    EXPECT_EQ(field->SetTextOW(T("caf\x8E")), 0) << "8-bit text is Mac Roman";
    EXPECT_EQ(Text(field), "caf\xC3\xA9");
    // A read-only field's text is grey; a writable one's black.
    EXPECT_EQ(qm_testing::TXNStyleAt(field->GetTextObject(), 0).color.red, 0x7FFF);

    // A write the text object refuses is answered with its error and changes nothing.
    dialog->ResetChanged();
    qm_testing::FailNextTXNEdit(-108);
    EXPECT_EQ(field->SetTextOW(T("lost")), -108);
    EXPECT_FALSE(dialog->IsChanged());
    EXPECT_EQ(Text(field), "caf\xC3\xA9");
    dialog->OS_CloseDlog();
}

// Disabling makes a field read-only and enabling writable, whatever its style said; the
// selection is set, scrolled to and read back.
TEST_F(MultiTextTest, EnableFollowsReadOnlyAndSelectionScrolls)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1 | 4}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 1);
    field->EnableOW(0);
    EXPECT_TRUE(Look(field).readOnly);
    field->EnableOW(1);
    EXPECT_FALSE(Look(field).readOnly);
    EXPECT_EQ(field->GetStyle() & kMultiTextStyleReadOnly, 0);
    EXPECT_EQ(qm_testing::TXNStyleAt(field->GetTextObject(), 0).color.red, 0x7FFF)
        << "the attributes change only with the next styled write";

    SetUtf8(field, "one\rtwo\rthree");
    EXPECT_EQ(field->SetSelectionOW(8, 13), 0);
    long start = 0, end = 0;
    EXPECT_EQ(field->GetSelectionOW(start, end), 0);
    EXPECT_EQ(start, 8);
    EXPECT_EQ(end, 13);
    EXPECT_EQ(Look(field).shownOffset, 8u) << "the start is scrolled into view";
    dialog->OS_CloseDlog();
}

// Focus: part 5 focuses and selects the whole text, next/previous toggles, the ring is drawn
// while focused and active and erased after; hiding a focused field clears the focus.
TEST_F(MultiTextTest, FocusSelectsAllTogglesAndDrawsTheRing)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1}});
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<COS_DlogItem_Mac_EditText*>(dialog->Item(1));
    ASSERT_NE(field, nullptr);
    WindowRef window = dialog->Window();
    SetUtf8(field, "hello");
    ClearKeyboardFocus(window);   // the dialog focused its first field when it opened
    EXPECT_FALSE(field->IsFocused());
    qm_testing::ClearDrawLog(window);
    Focus(dialog, dialog->Control(1));
    EXPECT_TRUE(field->IsFocused());
    EXPECT_TRUE(Look(field).focused);
    EXPECT_EQ(Look(field).selStart, 0u);
    EXPECT_EQ(Look(field).selEnd, 5u);
    EXPECT_EQ(Count(window, "focusring", 1), 1);

    // A second request with the next part takes the focus away again.
    EXPECT_EQ(SetKeyboardFocus(window, dialog->Control(1), kControlFocusNextPart), noErr);
    EXPECT_FALSE(field->IsFocused());
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, nullptr);
    EXPECT_EQ(Count(window, "focusring", 0), 1) << "the ring is erased";

    Focus(dialog, dialog->Control(1));
    field->VisibleOW(0);
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, nullptr);
    EXPECT_FALSE(Look(field).visible);
    EXPECT_FALSE(field->IsFocused());
    dialog->OS_CloseDlog();
}

// Typing replaces the selection and reports each key to the dialog; the caret and delete
// keys go to the text object; a read-only field takes no typing.
TEST_F(MultiTextTest, TypingCaretKeysAndHooks)
{
    HookDialog* dialog = OpenItems({{4, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1},
                                    {5, kDlogItem_Edit, 110, 20, 140, 200, nullptr, 0, 1 | 4}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 4);
    SetUtf8(field, "old");
    Focus(dialog, dialog->Control(4));
    size_t from = Log().size();
    qm_testing::Type(u"ab\u00E9");
    EXPECT_EQ(Text(field), "ab\xC3\xA9") << "the selected text is replaced";
    EXPECT_NE(Joined(from).find("stateEx 1,4 action 4,0"), std::string::npos) << Joined(from);
    EXPECT_EQ(dialog->mActions.size(), 3u);

    qm_testing::Key(kKeyLeft, 0x1C);
    qm_testing::Key(kKeyDelete, 8);
    EXPECT_EQ(Text(field), "a\xC3\xA9");
    EXPECT_EQ(Look(field).selStart, 1u);

    COS_DlogItem_Mac_TextObject* locked = Field(dialog, 5);
    SetUtf8(locked, "fixed");
    Focus(dialog, dialog->Control(5));
    qm_testing::Type(u"x");
    qm_testing::Key(kKeyDelete, 8);
    EXPECT_EQ(Text(locked), "fixed");
    dialog->OS_CloseDlog();
}

// Command keys are edit commands of the field: copy, cut, paste (with the field's own
// attributes), select all, undo and redo; other command keys copy and never reach the
// window, so command-W does not close the dialog from inside a field.
TEST_F(MultiTextTest, CommandKeysAreEditCommands)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 1);
    SetUtf8(field, "alpha beta");
    Focus(dialog, dialog->Control(1));
    std::string scrap;

    field->SetSelectionOW(0, 5);
    qm_testing::Key(kKeyC, 'c', cmdKey);
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, scrap));
    EXPECT_EQ(scrap, "alpha");

    dialog->ResetChanged();
    field->SetSelectionOW(5, 10);
    qm_testing::Key(kKeyX, 'x', cmdKey);
    EXPECT_EQ(Text(field), "alpha");
    EXPECT_TRUE(dialog->IsChanged());
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, scrap));
    EXPECT_EQ(scrap, " beta");

    // Text from the clipboard carries foreign attributes; pasted, it takes the field's.
    ClearCurrentScrap();
    qm_testing::PresetScrapFlavor(kScrapFlavorTypeText, "GAMMA", 5);
    qm_testing::Key(kKeyV, 'v', cmdKey);
    EXPECT_EQ(Text(field), "alphaGAMMA");
    qm_testing::TXNCharStyle pasted = qm_testing::TXNStyleAt(field->GetTextObject(), 7);
    EXPECT_FALSE(pasted.foreign);
    EXPECT_EQ(pasted.size, qm_testing::TXNStyleAt(field->GetTextObject(), 0).size);

    qm_testing::Key(kKeyUndo, 'z', cmdKey);
    EXPECT_EQ(Text(field), "alpha");
    qm_testing::Key(kKeyUndo, 'z', cmdKey | shiftKey);
    EXPECT_EQ(Text(field), "alphaGAMMA");
    qm_testing::Key(kKeyA, 'a', cmdKey);
    EXPECT_EQ(Look(field).selEnd - Look(field).selStart, 10u);

    size_t from = Log().size();
    qm_testing::Key(kKeyW, 'w', cmdKey);
    EXPECT_EQ(Joined(from).find("query"), std::string::npos) << "command-W stays in the field";
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, scrap));
    EXPECT_EQ(scrap, "alphaGAMMA") << "an unlisted command key copies";
    dialog->OS_CloseDlog();
}

// A read-only field: cut only copies; paste, undo and redo are not taken.
TEST_F(MultiTextTest, ReadOnlyFieldCopiesButDoesNotChange)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1 | 4}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 1);
    SetUtf8(field, "keep");
    Focus(dialog, dialog->Control(1));
    field->SetSelectionOW(0, 4);
    dialog->ResetChanged();
    qm_testing::Key(kKeyX, 'x', cmdKey);
    std::string scrap;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, scrap));
    EXPECT_EQ(scrap, "keep");
    qm_testing::Key(kKeyV, 'v', cmdKey);
    qm_testing::Key(kKeyUndo, 'z', cmdKey);
    EXPECT_EQ(Text(field), "keep");
    EXPECT_FALSE(dialog->IsChanged());
    dialog->OS_CloseDlog();
}

// Tab moves the focus; Return goes into a writable multi-line field but presses the default
// button from a single-line one.
TEST_F(MultiTextTest, TabMovesFocusAndReturnDependsOnTheField)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1},
                                    {2, kDlogItem_Edit, 110, 20, 130, 200, nullptr, 0, 0},
                                    {3, kDlogItem_Btn, 150, 20, 170, 100, "OK", 0, kBtnStyleDefault}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* multi = Field(dialog, 1);
    COS_DlogItem_Mac_TextObject* single = Field(dialog, 2);
    Focus(dialog, dialog->Control(1));
    qm_testing::Type(u"a");
    qm_testing::Key(kKeyReturn, '\r');
    qm_testing::Type(u"b");
    EXPECT_EQ(Text(multi), "a\rb");
    EXPECT_TRUE(dialog->mActions.size() >= 3u);

    qm_testing::Key(kKeyTab, '\t');
    ControlRef focus = nullptr;
    GetKeyboardFocus(dialog->Window(), &focus);
    EXPECT_EQ(focus, dialog->Control(2));
    EXPECT_EQ(Text(multi), "a\rb") << "the Tab was not inserted";

    dialog->mActions.clear();
    qm_testing::Key(kKeyReturn, '\r');
    EXPECT_EQ(Text(single), "");
    EXPECT_EQ(dialog->mActions, (std::vector<long>{3})) << "the default button was pressed";
    dialog->OS_CloseDlog();
}

// The source-editor mode: its margins and switches, Tab inserted, focus without selecting
// all and without a ring, the marker strip and message 11 at each draw, and the markers'
// drawing operations.
TEST_F(MultiTextTest, SourceEditorModeAndMarkers)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 110, 220, nullptr, 0, 1 | 32}});
    ASSERT_NE(dialog, nullptr);
    auto* field = dynamic_cast<COS_DlogItem_Mac_EditText*>(dialog->Item(1));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->SetIsLuaEditor(), 1);
    qm_testing::TXNInspection look = Look(field);
    EXPECT_EQ(look.margins.leftMargin, 16);
    EXPECT_FALSE(look.autoWrap);
    EXPECT_FALSE(look.dragAndDrop);

    WindowRef window = dialog->Window();
    SetUtf8(field, "x = 1\ry = 2");
    qm_testing::ClearDrawLog(window);
    Focus(dialog, dialog->Control(1));
    EXPECT_EQ(Look(field).selEnd, Look(field).selStart) << "the focus does not select all";
    EXPECT_EQ(Count(window, "focusring", 1), 0);
    qm_testing::Key(kKeyTab, '\t');
    EXPECT_EQ(Text(field), "x = 1\ry = 2\t");

    dialog->mMessages.clear();
    qm_testing::ClearDrawLog(window);
    Draw1Control(dialog->Control(1));
    // The strip: 14 pixels along the left of the text frame, 2 plus the scroll bar above
    // its bottom, with an inactive frame.
    Rect strip{11, 21, 109 - 2 - 15, 35};
    bool found = false;
    for (const auto& op : qm_testing::DrawLog(window))
        found = found || (op.kind == "editframe" && op.state == kThemeStateInactive && EqualRect(&op.rect, &strip));
    EXPECT_TRUE(found);
    ASSERT_FALSE(dialog->mMessages.empty());
    EXPECT_EQ(dialog->mMessages.back().first, kMultiTextMsgDrawMarkers);
    EXPECT_EQ(dialog->mMessages.back().second, reinterpret_cast<long>(field));

    // Line 1 starts at offset 6: 16 pixels down; the frame reaches 20 pixels left of it.
    qm_testing::ClearDrawLog(window);
    EXPECT_EQ(field->DrawSelectionFrame(6, 1, 0), 1);
    ASSERT_FALSE(qm_testing::DrawLog(window).empty());
    const qm_testing::DrawOp& frame = qm_testing::DrawLog(window).back();
    EXPECT_EQ(frame.kind, "focusring");
    Point at{};
    TXNOffsetToPoint(field->GetTextObject(), 6, &at);
    EXPECT_EQ(frame.rect.top, at.v);
    EXPECT_EQ(frame.rect.left, at.h - 20);
    EXPECT_EQ(frame.rect.bottom - frame.rect.top, 16);
    EXPECT_EQ(field->DrawSelectionPoint(6, 1, 0), 1);
    SetUtf8(field, std::string(20, '\r').c_str());
    EXPECT_EQ(field->DrawSelectionPoint(19, 19, 0), 0) << "a marker below the view is not drawn";

    // ShowLine scrolls to the offset and keeps the selection.
    field->SetSelectionOW(1, 2);
    EXPECT_EQ(field->ShowLine(15), 1);
    EXPECT_EQ(Look(field).shownOffset, 15u);
    EXPECT_EQ(Look(field).selStart, 1u);
    dialog->OS_CloseDlog();
}

// Moving the item moves the text frame with it.
TEST_F(MultiTextTest, ResizingMovesTheTextFrame)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 100, 200, nullptr, 0, 1}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_TextObject* field = Field(dialog, 1);
    Rect bigger{30, 40, 150, 260};
    field->ReSizeOW(bigger, 1);
    Rect frame{};
    field->GetFrameOW(frame);
    EXPECT_TRUE(EqualRect(&frame, &bigger));
    Rect text{31, 41, 149, 259};
    Rect now = Look(field).frame;
    EXPECT_TRUE(EqualRect(&now, &text));
    dialog->OS_CloseDlog();
}

// In a compositing window: a text view in a scroll view with the scroll options of the
// style, the frame and ring drawn by the scroll view (no ring with style 64), the structure
// region grown for the ring, and typing into the view.
TEST_F(MultiTextTest, CompositingFormIsATextViewInAScrollView)
{
    HookDialog* dialog = OpenItems({});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    ChangeWindowAttributes(window, kWindowCompositingAttribute, 0);
    auto field = std::make_unique<COS_DlogItem_Mac_EditTextCompo>(dialog, 7);
    ASSERT_EQ(field->CreateOW(nullptr, 0, 1 | 32, 10, 20, 110, 220), 0);
    ControlRef scroll = field->GetControl();
    HIViewRef view = field->GetTextView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(HIViewGetSuperview(view), scroll);
    EXPECT_EQ(qm_testing::ScrollViewOptions(scroll), kHIScrollViewOptionsVertScroll | kHIScrollViewOptionsHorizScroll);
    EXPECT_TRUE(qm_testing::ScrollViewAutoHides(scroll));
    OptionBits attributes = 0;
    HIViewGetAttributes(scroll, &attributes);
    EXPECT_EQ(attributes, 0x101u);
    ControlID id{};
    GetControlID(scroll, &id);
    EXPECT_EQ(id.id, 7);
    EXPECT_EQ(Look(field.get()).options, kTXNDontDrawCaretWhenInactiveMask | kTXNDontDrawSelectionWhenInactiveMask |
                                             kTXNMonostyledTextMask | kTXNWantHScrollBarMask);

    ASSERT_EQ(SetKeyboardFocus(window, view, kControlEditTextPart), noErr);
    qm_testing::Type(u"hi");
    EXPECT_EQ(Text(field.get()), "hi");

    qm_testing::ClearDrawLog(window);
    Draw1Control(scroll);
    EXPECT_EQ(Count(window, "txn", 3), 1) << "the text view drew its active, focused text";
    EXPECT_EQ(Count(window, "editframe", kThemeStateActive), 1);
    EXPECT_EQ(Count(window, "focusring", 1), 1);

    auto quiet = std::make_unique<COS_DlogItem_Mac_EditTextCompo>(dialog, 8);
    ASSERT_EQ(quiet->CreateOW(nullptr, 0, 64, 120, 20, 140, 220), 0);
    EXPECT_EQ(Look(quiet.get()).options & kTXNSingleLineOnlyMask, kTXNSingleLineOnlyMask);
    ASSERT_EQ(SetKeyboardFocus(window, quiet->GetTextView(), kControlEditTextPart), noErr);
    qm_testing::ClearDrawLog(window);
    Draw1Control(quiet->GetControl());
    EXPECT_EQ(Count(window, "focusring", 1), 0) << "style 64: no ring";

    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlGetPartRegion, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof scroll, &scroll);
    ControlPartCode part = -1;
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    RgnHandle region = NewRgn();
    SetEventParameter(event, QMFourChar("rgn "), typeWildCard, sizeof region, &region);
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(scroll)), noErr);
    Rect grown{};
    GetRegionBounds(region, &grown);
    EXPECT_EQ(grown.top, -5);
    EXPECT_EQ(grown.right, 205);
    DisposeRgn(region);
    ReleaseEvent(event);
    quiet.reset();
    field.reset();
    EXPECT_EQ(qm_testing::LiveTXNObjectCount(), 0);
    dialog->OS_CloseDlog();
}

// What a user does to replace a field's text: a click gives the field the focus (a second
// click keeps it), command keys never become text, command-A selects what the field holds
// and the typed text replaces it. The field's control is the one that shows its text object,
// and the window, painted, shows the typed text inside the field.
TEST_F(MultiTextTest, ClickCommandAAndTypingReplaceTheTextAsAUserDoes)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 30, 300, nullptr, 0, 0},
                                    {2, kDlogItem_Edit, 40, 20, 60, 300, nullptr, 0, 0}});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    COS_DlogItem_Mac_TextObject* find = Field(dialog, 1);
    COS_DlogItem_Mac_TextObject* other = Field(dialog, 2);
    EXPECT_EQ(qm_testing::TXNObjectOfControl(dialog->Control(1)), find->GetTextObject());
    EXPECT_EQ(qm_testing::TXNObjectOfControl(dialog->Control(2)), other->GetTextObject());
    SetUtf8(find, "old text");

    for (long item : {2L, 1L, 1L}) {   // the other field, this one, this one again
        qm_testing::ClickControl(dialog->Control(item));
        ControlRef focus = nullptr;
        GetKeyboardFocus(window, &focus);
        EXPECT_EQ(focus, dialog->Control(item)) << "after a click on item " << item;
    }
    EXPECT_TRUE(Look(find).focused);
    EXPECT_FALSE(Look(other).focused);

    qm_testing::Key(kKeyB, 'b', cmdKey);
    qm_testing::Key(kKeyQ, 'q', cmdKey | shiftKey);
    EXPECT_EQ(Text(find), "old text") << "command keys are no text";
    qm_testing::Key(kKeyA, 'a', cmdKey);
    qm_testing::Type(u"Root:New:");
    EXPECT_EQ(Text(find), "Root:New:");
    EXPECT_EQ(Text(other), "");

    qm_testing::WindowImage image;
    ASSERT_TRUE(qm_testing::RenderWindow(window, image));
    long ink = 0;
    for (long v = 12; v < 29; ++v)
        for (long h = 22; h < 200; ++h) {
            uint32_t p = image.AtContent(h, v);
            ink += ((p >> 16 & 0xFF) * 299 + (p >> 8 & 0xFF) * 587 + (p & 0xFF) * 114) / 1000 < 100 ? 1 : 0;
        }
    EXPECT_GT(ink, 20) << "the typed text shows inside the field's frame";
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
