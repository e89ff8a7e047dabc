// test_layout_editor.cpp — a dialog's own window as a layout editor: the handle under a point,
// selection by clicks with and without shift, dragging the selection and single edges, the
// live items put in place after the drag, frames drawn inverted and erased by drawing them
// again, the grow box that resizes the window, and the item-number choice handed on.
#include <gtest/gtest.h>

#include <memory>

#include "dialog/UOS_Resourcer_DlogItemMgr.h"
#include "dialog/UOS_Resourcer_DlogSize.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

class LayoutEditorTest : public BindingTest {
protected:
    void TearDown() override
    {
        ssShowOrHideItmeNo = 1;
        BindingTest::TearDown();
    }
    static Rect Frame(COS_DlogItem_Uni* item)
    {
        Rect frame{};
        item->GetFrameOW(frame);
        return frame;
    }
    static std::vector<short> Edges(const Rect& r) { return {r.top, r.left, r.bottom, r.right}; }
    // Inverted frames and paints drawn into the window since the log was cleared.
    static long Inverted(WindowRef window, const char* kind)
    {
        long count = 0;
        for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
            count += op.kind == kind && op.state == patXor;
        return count;
    }
};

TEST_F(LayoutEditorTest, HandleUnderThePointFollowsTheSquaresInOrder)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 100, 100, 140, 200, "T"}});
    ASSERT_NE(dialog, nullptr);
    COS_Resourcer_DlogItem wrapper(dialog->Item(1));
    struct Case {
        long v, h;
        ItemsDragHandle handle;
    };
    const Case cases[] = {
        {100, 100, kDragHandle_TopLeft},     {101, 150, kDragHandle_Top},         {102, 198, kDragHandle_TopRight},
        {120, 199, kDragHandle_Right},       {139, 197, kDragHandle_BottomRight}, {138, 150, kDragHandle_Bottom},
        {140, 100, kDragHandle_BottomLeft},  {121, 101, kDragHandle_Left},        {120, 150, kDragHandle_Inside},
        {105, 130, kDragHandle_Inside},      {99, 150, kDragHandle_None},         {120, 201, kDragHandle_None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wrapper.PointInDragHandle(c.v, c.h), c.handle) << c.v << "," << c.h;
    dialog->OS_CloseDlog();
}

TEST_F(LayoutEditorTest, ClicksSelectAndDragsMoveTheSelectionThenTheLiveItems)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 10, 30, 90, "A"},
                                    {2, kDlogItem_Text, 50, 10, 70, 90, "B"},
                                    {3, kDlogItem_Text, 90, 10, 130, 90, "C"}});
    ASSERT_NE(dialog, nullptr);
    COS_Resourcer_DlogItemMgr mgr;
    for (long n = 1; n <= 3; ++n)
        ASSERT_NE(mgr.AddItem(dialog->Item(n)), nullptr);
    for (long i = 0; i < 3; ++i)
        mgr.MessageHandler();  // capture, draw, idle
    auto selected = [&] {
        std::vector<long> out;
        mgr.SelectedItemsCount();
        for (long i = 0; i < mgr.GetSelectedItems().CountItems(); ++i)
            out.push_back(mgr.GetSelectedItems().Get(i));
        return out;
    };

    // Clicks: an unselected item alone, shift adds, empty space clears.
    mgr.MouseClickDown(0, 20, 50);
    EXPECT_EQ(selected(), (std::vector<long>{1}));
    mgr.MouseClickDown(0, 60, 50);
    EXPECT_EQ(selected(), (std::vector<long>{2}));
    mgr.MouseClickDown(1, 20, 50);
    EXPECT_EQ(selected(), (std::vector<long>{1, 2}));
    EXPECT_EQ(mgr.SelectedItemsCount(), 2);

    // A press inside a selected item drags the whole selection by the same amount.
    mgr.MouseClickDown(0, 20, 50);
    EXPECT_EQ(selected(), (std::vector<long>{1, 2})) << "a selected item keeps the selection";
    EXPECT_FALSE(dialog->Item(1)->IsVisibleOW()) << "an edited item shows its picture";
    mgr.MouseClickMove(0, 25, 60);
    mgr.MouseClickMove(0, 27, 62);
    EXPECT_EQ(Edges(*mgr.GetWrapper(0)->GetEditFrame().GetRect()), (std::vector<short>{17, 22, 37, 102}));
    EXPECT_EQ(Edges(*mgr.GetWrapper(1)->GetEditFrame().GetRect()), (std::vector<short>{57, 22, 77, 102}));
    EXPECT_EQ(Edges(*mgr.GetWrapper(2)->GetEditFrame().GetRect()), (std::vector<short>{90, 10, 130, 90}));
    EXPECT_EQ(Edges(Frame(dialog->Item(1))), (std::vector<short>{10, 10, 30, 90})) << "the live item waits";

    // Released: the live items move to the edited frames and show again.
    mgr.MouseClickUp(0, 27, 62);
    mgr.MessageHandler();
    EXPECT_EQ(Edges(Frame(dialog->Item(1))), (std::vector<short>{17, 22, 37, 102}));
    EXPECT_EQ(Edges(Frame(dialog->Item(2))), (std::vector<short>{57, 22, 77, 102}));
    EXPECT_TRUE(dialog->Item(1)->IsVisibleOW());
    EXPECT_EQ(mgr.GetWrapper(0)->GetState(), kResourcer_Shown);
    EXPECT_EQ(mgr.GetWrapper(2)->GetState(), kResourcer_Idle);

    // Reloading an item's data takes a new picture of it at the next step.
    mgr.ExecWAPLoadItemData(2);
    EXPECT_EQ(mgr.GetWrapper(1)->GetState(), kResourcer_Capture);
    mgr.MessageHandler();
    EXPECT_FALSE(dialog->Item(2)->IsVisibleOW());
    EXPECT_EQ(Edges(Frame(dialog->Item(2))), (std::vector<short>{57, 22, 77, 102}));

    mgr.MouseClickDown(0, 300, 300);
    EXPECT_EQ(mgr.SelectedItemsCount(), 0);

    // Edges: a corner changes nothing, an edge square moves only its edge.
    mgr.MouseClickDown(0, 100, 50);  // selects 3
    struct Drag {
        long v, h, dv, dh;
        std::vector<short> after;
    };
    const Drag drags[] = {{90, 10, 5, 5, {90, 10, 130, 90}},     // top-left corner
                          {110, 88, 3, 6, {90, 10, 130, 96}},    // right edge
                          {129, 53, 4, 9, {90, 10, 134, 96}},    // bottom edge
                          {92, 52, -2, 3, {88, 10, 134, 96}}};   // top edge
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << d.v << "," << d.h);
        mgr.MouseClickDown(0, d.v, d.h);
        mgr.MouseClickMove(0, d.v + d.dv, d.h + d.dh);
        mgr.MouseClickUp(0, d.v + d.dv, d.h + d.dh);
        EXPECT_EQ(Edges(*mgr.GetWrapper(2)->GetEditFrame().GetRect()), d.after);
    }
    dialog->OS_CloseDlog();
}

TEST_F(LayoutEditorTest, DragFramesAreDrawnInvertedAndErasedByTheSecondDrawing)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 40, 40, 80, 140, "A"}});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    COS_Resourcer_DlogItemMgr mgr;
    mgr.AddItem(dialog->Item(1));
    mgr.MessageHandler();
    mgr.MessageHandler();
    qm_testing::ClearDrawLog(window);

    mgr.MouseClickDown(0, 60, 90);  // selects: the next step draws the frame and its handles
    mgr.MessageHandler();
    EXPECT_EQ(Inverted(window, "frame"), 9);

    // A drag erases the frame drawn before and draws the moved one.
    mgr.MouseClickDown(0, 60, 90);
    qm_testing::ClearDrawLog(window);
    mgr.MouseClickMove(0, 64, 90);
    EXPECT_EQ(Inverted(window, "frame"), 18);
    std::vector<Rect> outlines;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
        if (op.rect.bottom - op.rect.top > 4)
            outlines.push_back(op.rect);
    ASSERT_EQ(outlines.size(), 2u);
    EXPECT_EQ(Edges(outlines[0]), (std::vector<short>{40, 40, 80, 140})) << "the old frame, drawn again";
    EXPECT_EQ(Edges(outlines[1]), (std::vector<short>{44, 40, 84, 140}));

    // Unselected, nothing is drawn for it.
    mgr.UnSelectAll();
    qm_testing::ClearDrawLog(window);
    mgr.MessageHandler();
    EXPECT_EQ(Inverted(window, "frame"), 0);
    dialog->OS_CloseDlog();
}

TEST_F(LayoutEditorTest, GrowBoxResizesTheWindowByItsDrag)
{
    HookDialog* dialog = OpenItems({});
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    qm_testing::ClearDrawLog(window);
    COS_Resourcer_DlogSize grow(dialog);
    EXPECT_EQ(Edges(*grow.GetBox().GetRect()), (std::vector<short>{290, 390, 300, 400}));
    EXPECT_EQ(Inverted(window, "paint"), 1) << "drawn at once";

    grow.PointInDragHandle(100, 100);
    EXPECT_EQ(grow.IsDragging(), 0);
    grow.DragHandle(120, 130);
    EXPECT_EQ(dialog->OS_GetHeight(), 300) << "no drag started outside the box";

    grow.PointInDragHandle(295, 395);
    EXPECT_EQ(grow.IsDragging(), 1);
    grow.DragHandle(315, 385);
    EXPECT_EQ(dialog->OS_GetHeight(), 320);
    EXPECT_EQ(dialog->OS_GetWidth(), 390);
    grow.DragHandle(315, 385);  // no movement: nothing more
    EXPECT_EQ(dialog->OS_GetHeight(), 320);
    EXPECT_EQ(Inverted(window, "paint"), 3) << "erased once and drawn again";

    // Its redraw state shows the box once, whatever was drawn before.
    qm_testing::ClearDrawLog(window);
    grow.SetState(kResourcer_Redraw);
    grow.MessageHandler();
    EXPECT_EQ(Inverted(window, "paint"), 2);
    EXPECT_EQ(grow.GetState(), kResourcer_Idle);
    dialog->OS_CloseDlog();
}

TEST_F(LayoutEditorTest, ItemNumberChoiceIsInvertedAndHandedToNewWrappers)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Text, 10, 10, 30, 90, "A"}, {2, kDlogItem_Text, 50, 10, 70, 90, "B"}});
    ASSERT_NE(dialog, nullptr);
    {
        COS_Resourcer_DlogItemMgr mgr;
        mgr.AddItem(dialog->Item(1));
        EXPECT_EQ(mgr.GetWrapper(0)->GetShowNumber(), 1);
        mgr.InvertItemNumbers();
        EXPECT_EQ(mgr.GetWrapper(0)->GetShowNumber(), 0);
        EXPECT_EQ(mgr.GetWrapper(0)->GetState(), kResourcer_Redraw);
        mgr.AddItem(dialog->Item(2));
        EXPECT_EQ(mgr.GetWrapper(1)->GetShowNumber(), 0) << "a new wrapper takes the last choice";
        mgr.InvertItemNumbers();
        mgr.InvertItemNumbers();
        EXPECT_EQ(mgr.GetWrapper(0)->GetShowNumber(), 0) << "twice gives the first display again";
    }
    EXPECT_EQ(ssShowOrHideItmeNo, 0) << "the choice outlives the editor";
    dialog->OS_CloseDlog();
}

}  // namespace
}  // namespace binding_test
