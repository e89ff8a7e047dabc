// Tests of the items on custom controls and popup buttons: the picture (drawing, hit test,
// click), the popup (entries, texts, data values, geometry), the splitter (dragging, cursor,
// hit test) and the selection frame (creation, handles, drawing, click).
#include <gtest/gtest.h>

#include <CoreFoundation/testing_cocoa.h>

#include <cstdint>
#include <string>

#include "HIToolbox/testing_appearance.h"
#include "HIToolbox/testing_toolkit.h"
#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "dialog_binding_support.h"
#include "foundation/UWString.h"

namespace binding_test {
namespace {

// Drives the items as the toolkit would: Send delivers a control event to an item's control, and
// Find and Kinds read what the handler drew from the window's draw log. Tests clear that log
// before an event so that it holds only what this event drew.
class CustomItemTest : public BindingTest {
protected:
    // Sends a control event with an optional mouse location; the handler's answer.
    static OSStatus Send(ControlRef control, UInt32 kind, const Point* where = nullptr,
                         ControlPartCode* part = nullptr)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassControl, kind, 0, 0, &event);
        SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
        // Only events that depend on the mouse get a location; draw, hit and cursor events are
        // sent without one.
        if (where != nullptr)
            SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof *where, where);
        OSStatus answer = SendEventToEventTarget(event, GetControlEventTarget(control));
        // Set to -1 first, so that a handler that stores no part at all can be told from one that
        // stores 0 for "nothing hit".
        if (part != nullptr) {
            *part = -1;
            GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof *part, nullptr,
                              part);
        }
        // The part has to be read before this, since the event carries the handler's answer.
        ReleaseEvent(event);
        return answer;
    }
    static std::vector<std::string> Kinds(WindowRef window)
    {
        std::vector<std::string> kinds;
        for (const auto& op : qm_testing::DrawLog(window))
            kinds.push_back(op.kind);
        return kinds;
    }
    static const qm_testing::DrawOp* Find(WindowRef window, const std::string& kind)
    {
        // Gives the first operation of the kind, in drawing order, or null. The pointer leads into
        // the window's log, so it must not be used after the next ClearDrawLog.
        for (const auto& op : qm_testing::DrawLog(window))
            if (op.kind == kind)
                return &op;
        return nullptr;
    }
};

TEST_F(CustomItemTest, PictureWithoutDataErasesItsRectangleInsideTheWell)
{
    // Two pictures of the same size, 50 high and 100 wide, of which only the second has the well
    // style; neither has a picture to show.
    HookDialog* dialog = OpenItems({{1, kDlogItem_Picture, 10, 20, 60, 120, nullptr, 0, 0},
                                    {2, kDlogItem_Picture, 100, 20, 150, 120, nullptr, 0, kPictStyleWell}});
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->Control(1), nullptr);
    EXPECT_EQ(dialog->Item(1)->GetType(), kDlogItem_Picture);
    // Opening the dialog may already have drawn something; from here on the log holds only the one
    // draw event.
    qm_testing::ClearDrawLog(dialog->Window());
    EXPECT_EQ(Send(dialog->Control(1), kEventControlDraw), noErr);
    const qm_testing::DrawOp* erase = Find(dialog->Window(), "erase");
    ASSERT_NE(erase, nullptr);
    EXPECT_TRUE(EqualRect(&erase->rect, &(const Rect&)Rect{10, 20, 60, 120}));
    EXPECT_EQ(Find(dialog->Window(), "well"), nullptr);

    qm_testing::ClearDrawLog(dialog->Window());
    Send(dialog->Control(2), kEventControlDraw);
    const qm_testing::DrawOp* well = Find(dialog->Window(), "well");
    ASSERT_NE(well, nullptr);
    EXPECT_EQ(well->state, static_cast<long>(kThemeStatePressed));
    EXPECT_EQ(well->text, "") << "the well's centre is not filled";
    erase = Find(dialog->Window(), "erase");
    ASSERT_NE(erase, nullptr);
    // The well's border takes 4 from each side of {100, 20, 150, 120}: 100 + 4, 20 + 4, 150 - 4
    // and 120 - 4.
    Rect inset{104, 24, 146, 116};
    EXPECT_TRUE(EqualRect(&erase->rect, &inset));
    EXPECT_EQ(Kinds(dialog->Window()).front(), "well") << "the well lies behind the picture";
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, PictureHitTestAndClickReportTheItem)
{
    HookDialog* dialog = OpenItems({{3, kDlogItem_Picture, 10, 20, 60, 120, nullptr, 0, 0}});
    ASSERT_NE(dialog, nullptr);
    struct Case {
        // Points are written v first, then h. The top and left edges belong to the picture and the
        // bottom and right ones do not: {10, 20} hits, while {60, 50} and {30, 120} lie just
        // outside. {5, 50} is above it.
        Point where;
        ControlPartCode part;
    } cases[] = {{{30, 50}, kPictHitPart}, {{10, 20}, kPictHitPart}, {{60, 50}, 0}, {{30, 120}, 0}, {{5, 50}, 0}};
    for (const Case& c : cases) {
        ControlPartCode part = -1;
        EXPECT_EQ(Send(dialog->Control(3), kEventControlHitTest, &c.where, &part), noErr);
        EXPECT_EQ(part, c.part) << c.where.v << "," << c.where.h;
    }
    // The hit event is what reports the action to the dialog; the click event further down is left
    // to the toolkit, as its answer shows.
    EXPECT_EQ(Send(dialog->Control(3), kEventControlHit), noErr);
    EXPECT_EQ(dialog->mActions, (std::vector<long>{3}));
    EXPECT_EQ(Send(dialog->Control(3), kEventControlClick), eventNotHandledErr);
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, PopupEntriesTextsAndPointerSizedData)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Popup, 10, 20, 30, 200, nullptr, 0, 0},
                                    {2, kDlogItem_Popup, 40, 20, 60, 200, nullptr, 0, 0}});
    ASSERT_NE(dialog, nullptr);
    auto* popup = static_cast<COS_DlogItem_Mac_Popup*>(dialog->Item(1));
    auto* other = static_cast<COS_DlogItem_Mac_Popup*>(dialog->Item(2));
    Rect control{}, frame{};
    GetControlBounds(popup->GetControl(), &control);
    popup->GetFrameOW(frame);
    // The control sits 2 below the described top of 10, and GetFrameOW takes that shift out again,
    // so callers keep working with the numbers of the description.
    EXPECT_EQ(control.top, 12);
    EXPECT_EQ(frame.top, 10) << "the frame is the described one";

    EXPECT_EQ(popup->GetCurItemOW(), -1) << "nothing chosen in an empty popup";
    // Entries are numbered from 0, and adding one answers its index, whichever of the two text
    // types it comes in.
    EXPECT_EQ(popup->AddItemOW(T("Alpha")), 0);
    EXPECT_EQ(popup->AddItemOW(T("Beta")), 1);
    CWString wide;
    // The literal is split before the last letter because a hex escape takes in every hex digit
    // that follows, and "e" is one: "\x9Fe" would be read as a single, too large character.
    wide.GetIOS_WString()->SetUTF8(T("Gr\xC3\xBC\xC3\x9F" "e"));
    EXPECT_EQ(popup->AddItemOW(wide), 2);
    EXPECT_EQ(popup->CountItemsOW(), 3);
    EXPECT_EQ(other->CountItemsOW(), 0) << "popups never share their entries";

    CString text;
    EXPECT_EQ(popup->GetItemTextOW(2, text), 0);
    // Each of the two characters that take two bytes in UTF-8 is a single byte here, so the text
    // read back is two bytes shorter than the one put in.
    EXPECT_STREQ(text.Get(), "Gr\x9F\xA7" "e") << "Mac Roman of the wide text";
    EXPECT_EQ(popup->SetItemTextOW(1, T("Bravo")), 0);
    popup->GetItemTextOW(1, text);
    EXPECT_STREQ(text.Get(), "Bravo");
    EXPECT_NE(popup->GetItemTextOW(7, text), 0) << "a missing entry is the lookup's error";

    // The value needs more than 32 bits, so storing it in a 32-bit field anywhere on the way would
    // lose its upper part and fail the comparison.
    void* wideValue = reinterpret_cast<void*>(static_cast<uintptr_t>(0x123456789ABCull));
    EXPECT_EQ(popup->GetItemDataOW(0), nullptr) << "entries start with data 0";
    EXPECT_EQ(popup->SetItemDataOW(0, wideValue), 0);
    EXPECT_EQ(popup->GetItemDataOW(0), wideValue) << "data values are pointer-sized";
    EXPECT_EQ(popup->GetItemDataOW(9), nullptr);

    EXPECT_EQ(popup->SetCurItemOW(2), 0);
    EXPECT_EQ(popup->GetCurItemOW(), 2);
    // With entry 0 gone, the chosen index 2 no longer exists: two entries are left, 0 and 1, and
    // "Bravo" moves from 1 to 0.
    EXPECT_EQ(popup->DeleteItemOW(0), 0);
    EXPECT_EQ(popup->CountItemsOW(), 2);
    popup->GetItemTextOW(0, text);
    EXPECT_STREQ(text.Get(), "Bravo");
    EXPECT_LE(popup->GetCurItemOW(), 1) << "the choice stays within the entries";
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, PopupWithoutMenuAnswersMinusTwoAndSetsNoText)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Popup, 10, 20, 30, 200, nullptr, 0, 0}});
    ASSERT_NE(dialog, nullptr);
    auto* popup = static_cast<COS_DlogItem_Mac_Popup*>(dialog->Item(1));
    MenuRef menu = nullptr;
    // Takes the menu away from the control while the item stays, which is the state the calls
    // below have to cope with.
    SetControlData(popup->GetControl(), 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu);
    CWString wide;
    wide.GetIOS_WString()->SetUTF8(T("x"));
    EXPECT_EQ(popup->AddItemOW(wide), -2);
    EXPECT_EQ(popup->AddItemOW(T("x")), -2);
    // Without a menu only adding reports -2; counting and deleting answer 0, and the data look-up
    // gives null.
    EXPECT_EQ(popup->CountItemsOW(), 0);
    EXPECT_EQ(popup->DeleteItemOW(0), 0);
    EXPECT_EQ(popup->GetItemDataOW(0), nullptr);
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, DraggingAHorizontalSplitterMovesOnlySidewaysAndResizesBothSides)
{
    // The splitter fills the gap between the two texts: its left edge, 100, is the right edge of
    // the left item, and its right edge, 106, is the left edge of the right one.
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 10, 200, 100, "left", 0, 0},
                                    {2, kDlogItem_Text, 10, 106, 200, 300, "right", 0, 0},
                                    {3, kDlogItem_Splitter, 10, 100, 200, 106, nullptr, 0, kSplitterStyleHorizontal}});
    ASSERT_NE(dialog, nullptr);
    auto* splitter = static_cast<COS_DlogItem_Mac_Splitter*>(dialog->Item(3));
    splitter->AddItem(dialog->Item(1), 1, 8);    // the left item's right edge follows
    splitter->AddItem(dialog->Item(2), 2, 32);   // the right item's left edge follows
    // The mouse path must be queued before the track event is sent, because the drag runs to its
    // end inside that one call.
    qm_testing::QueueMouseTrack({{60, 110}, {90, 125}});
    Point start{50, 103};
    EXPECT_EQ(Send(splitter->GetControl(), kEventControlTrack, &start), noErr);
    Rect bounds{}, left{}, right{};
    GetControlBounds(splitter->GetControl(), &bounds);
    dialog->Item(1)->GetFrameOW(left);
    dialog->Item(2)->GetFrameOW(right);
    // The drag ends at h 125 after starting at 103, so everything moves by 22: 100 becomes 122 and
    // 106 becomes 128. The 40 that the mouse moved down are ignored.
    Rect movedSplitter{10, 122, 200, 128};
    EXPECT_TRUE(EqualRect(&bounds, &movedSplitter)) << bounds.top << "," << bounds.left;
    EXPECT_EQ(left.right, 122);
    EXPECT_EQ(right.left, 128);
    EXPECT_EQ(left.bottom, 200) << "no vertical movement";
    EXPECT_EQ(right.top, 10);
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, VerticalSplitterCursorHitTestAndDrawing)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 10, 100, 300, "top", 0, 0},
                                    {2, kDlogItem_Splitter, 100, 10, 106, 300, nullptr, 0, kSplitterStyleUpDownCursor},
                                    {3, kDlogItem_Splitter, 110, 10, 116, 300, nullptr, 0, 0}});
    ASSERT_NE(dialog, nullptr);
    auto* splitter = static_cast<COS_DlogItem_Mac_Splitter*>(dialog->Item(2));
    // With 16 it is the bottom edge of the text that follows the splitter.
    splitter->AddItem(dialog->Item(1), 1, 16);
    qm_testing::QueueMouseTrack({{120, 200}});
    Point start{103, 50};
    Send(splitter->GetControl(), kEventControlTrack, &start);
    Rect top{}, bounds{};
    dialog->Item(1)->GetFrameOW(top);
    GetControlBounds(splitter->GetControl(), &bounds);
    // The mouse goes from v 103 to 120, so the splitter's top and the text's bottom both move by
    // 17, from 100 to 117. The sideways move from 50 to 200 has no effect.
    EXPECT_EQ(bounds.top, 117);
    EXPECT_EQ(bounds.left, 10) << "without style 2 the splitter moves only vertically";
    EXPECT_EQ(top.bottom, 117);

    // The cursor goes by the style bit: item 2 has kSplitterStyleUpDownCursor, and item 3, without
    // it, shows the left-right cursor although it has the same flat shape.
    Send(dialog->Control(2), kEventControlSetCursor);
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeResizeUpDownCursor));
    Send(dialog->Control(3), kEventControlSetCursor);
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeResizeLeftRightCursor));

    ControlPartCode part = -1;
    // Item 3 covers v 110 to 116, so 112 hits it and 120 is below it; h is 50 in both, well within
    // its width.
    Point inside{112, 50}, outside{120, 50};
    Send(dialog->Control(3), kEventControlHitTest, &inside, &part);
    EXPECT_EQ(part, kSplitterHitPart);
    Send(dialog->Control(3), kEventControlHitTest, &outside, &part);
    EXPECT_EQ(part, 0);
    // Unlike the picture, the splitter answers a click as handled.
    EXPECT_EQ(Send(dialog->Control(3), kEventControlClick), noErr);
    EXPECT_EQ(Send(dialog->Control(3), 52), eventNotHandledErr) << "events above track are not handled";

    qm_testing::ClearDrawLog(dialog->Window());
    EXPECT_EQ(Send(dialog->Control(3), kEventControlDraw), noErr);
    const qm_testing::DrawOp* drawn = Find(dialog->Window(), "splitter");
    ASSERT_NE(drawn, nullptr);
    Rect expected{110, 10, 116, 300};
    EXPECT_TRUE(EqualRect(&drawn->rect, &expected));
    EXPECT_EQ(drawn->state, static_cast<long>(kHIThemeSplitterAdornmentMetal));
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, SelectionFrameHandlesAnswerByPosition)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 50, 50, 90, 150, "framed", 0, 0}});
    ASSERT_NE(dialog, nullptr);
    // The frame is 100 high and 200 wide and starts at 0,0, so the points below can be read as
    // distances from its top-left corner.
    Rect free{0, 0, 100, 200};
    ASSERT_EQ(dialog->Platform()->OS_CreateSelControlOW(dialog, free, 40), 0);
    auto* frame = static_cast<COS_DlogItem_Mac_SelControl*>(dialog->Item(40));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetType(), kDlogItem_SelControl);
    EXPECT_EQ(frame->HandlesShown(), 0) << "a frame from a rectangle shows no handles";
    struct Case {
        long v, h;
        // The answers 2 to 9 go clockwise round the eight handles from the top-left corner; 1 is
        // inside but on no handle, and 0 is outside. A corner handle reaches from 0 to 6, so {6,
        // 6} is still 2 and {7, 7} is 1; a middle one reaches 3 to the near side, so {97, 97} is
        // the bottom handle centred on h 100. The bottom and right edges count as inside here:
        // {100, 200} is a handle, {101, 50} is not.
        short answer;
    } cases[] = {
        {0, 0, 2},     {3, 100, 3},  {0, 199, 4},  {50, 200, 5}, {100, 200, 6}, {97, 97, 7},
        {100, 0, 8},   {47, 0, 9},   {50, 100, 1}, {6, 6, 2},    {7, 7, 1},     {101, 50, 0},
        {-1, 0, 0},    {50, 201, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame->PointInDragHandleOW(c.v, c.h), c.answer) << c.v << "," << c.h;
    dialog->OS_CloseDlog();
}

TEST_F(CustomItemTest, SelectionFrameAroundAnItemDrawsHandlesAndBeepsOnClick)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 50, 50, 90, 150, "framed", 0, 0}});
    ASSERT_NE(dialog, nullptr);
    // Given an item instead of a rectangle, the call takes the place from the item, and the frame
    // shows its handles from the start.
    ASSERT_EQ(dialog->Platform()->OS_CreateSelControlOW(dialog, dialog->Item(1), 41), 0);
    auto* frame = static_cast<COS_DlogItem_Mac_SelControl*>(dialog->Item(41));
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->HandlesShown(), 1);
    EXPECT_EQ(frame->GetFramedItem(), dialog->Item(1));
    Rect bounds{};
    GetControlBounds(frame->GetControl(), &bounds);
    // 50 - 11 is 39 for top and left, 90 + 11 is 101 and 150 + 11 is 161; this border gives the
    // handles and the focus ring room around the item.
    Rect expected{39, 39, 101, 161};
    EXPECT_TRUE(EqualRect(&bounds, &expected)) << "the framed item's bounds grown by 11";

    // The master frame has filled handles and the others only outlined ones, so each round expects
    // eight of one kind and none of the other.
    for (short master : {1, 0}) {
        frame->MasterSel(master);
        qm_testing::ClearDrawLog(dialog->Window());
        EXPECT_EQ(Send(frame->GetControl(), kEventControlDraw), noErr);
        long painted = 0, framed = 0;
        for (const auto& op : qm_testing::DrawLog(dialog->Window())) {
            painted += op.kind == "paint";
            framed += op.kind == "frame";
        }
        EXPECT_EQ(master ? painted : framed, 8) << "master " << master;
        EXPECT_EQ(master ? framed : painted, 0);
        const qm_testing::DrawOp* ring = Find(dialog->Window(), "focusring");
        ASSERT_NE(ring, nullptr);
        // The ring lies 6 outside the item, at 50 - 6, 50 - 6, 90 + 6 and 150 + 6, which is 5
        // inside the frame's own bounds.
        Rect ringRect{44, 44, 96, 156};
        EXPECT_TRUE(EqualRect(&ring->rect, &ringRect));
        const qm_testing::DrawOp* number = Find(dialog->Window(), "text");
        ASSERT_NE(number, nullptr);
        // The text matches the number of the framed item, 1, and not the frame's own number, 41.
        EXPECT_EQ(number->text, "1");
        const qm_testing::DrawOp* first = Find(dialog->Window(), master ? "paint" : "frame");
        // The frame begins at 39, so inset by 1 its first handle starts at 40 and is 4 wide and
        // high. Find gives the first match, so this handle is also the first one drawn.
        Rect firstHandle{40, 40, 44, 44};
        EXPECT_TRUE(EqualRect(&first->rect, &firstHandle)) << "the top-left handle, inset by 1";
    }
    Rect inner{};
    GetControlBounds(dialog->Control(1), &inner);
    Rect innerExpected{50, 50, 90, 150};
    EXPECT_TRUE(EqualRect(&inner, &innerExpected)) << "the framed item keeps its place at offset 0";

    // The beep counter is not tied to a dialog, so it is set to 0 right before the click that is
    // to beep exactly once.
    qm_testing::ResetBeepCount();
    EXPECT_EQ(Send(frame->GetControl(), kEventControlClick), noErr);
    EXPECT_EQ(qm_testing::BeepCount(), 1);
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
