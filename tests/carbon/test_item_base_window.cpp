// test_item_base_window.cpp — what the item base and the framework's drawing-port guard read
// from the toolkit: an item's frame (as its kind gives it) in a rectangle object, whether its window composites, the
// edit field's length, the list's row slot reached through the framework's list, and the
// drawing port made current for a scope and put back.
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UOS_Resourcer_DlogItem.h"
#include "dialog_binding_support.h"
#include "foundation/URectangle.h"

namespace binding_test {
namespace {

class ItemBaseWindowTest : public BindingTest {};

TEST_F(ItemBaseWindowTest, FrameAndCompositingComeFromTheControlAndItsWindow)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Btn, 10, 20, 30, 100, "OK"}});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Uni* item = dialog->Item(1);
    ASSERT_NE(item, nullptr);
    // The button's own frame (its control is drawn larger than its described frame).
    Rect bounds{};
    item->GetFrameOW(bounds);
    CRectangle<Rect, short> frame;
    item->GetFrame(frame);
    EXPECT_EQ(frame.Top(), bounds.top);
    EXPECT_EQ(frame.Left(), bounds.left);
    EXPECT_EQ(frame.Bottom(), bounds.bottom);
    EXPECT_EQ(frame.Right(), bounds.right);
    EXPECT_GT(frame.Width(), 0);

    WindowRef window = item->GetWindowRef();
    ASSERT_NE(window, nullptr);
    ChangeWindowAttributes(window, kWindowCompositingAttribute, 0);
    EXPECT_EQ(item->IsCompositingWindow(), 1);
    ChangeWindowAttributes(window, 0, kWindowCompositingAttribute);
    EXPECT_EQ(item->IsCompositingWindow(), 0);

    COS_DlogItem_Uni loose(nullptr, 7);
    EXPECT_EQ(loose.IsCompositingWindow(), 0) << "no dialog, no window";
    dialog->OS_CloseDlog();
}

TEST_F(ItemBaseWindowTest, EditLengthCountsTheBytesOfItsSystemText)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_Edit, 10, 20, 30, 200}});
    ASSERT_NE(dialog, nullptr);
    auto* edit = dynamic_cast<COS_DlogItem_Uni_Edit*>(dialog->Item(1));
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->GetLen(), 0);
    CString text(T("Gr\xC3\xBCn"));
    edit->SetTextUtf8OW(text);
    EXPECT_EQ(edit->GetLen(), 4) << "one byte for the u with diaeresis in the system encoding";
    dialog->OS_CloseDlog();
}

TEST_F(ItemBaseWindowTest, TheListsRowDeletionSlotReachesTheBinding)
{
    HookDialog* dialog = OpenItems({{1, kDlogItem_List, 10, 20, 200, 300}});
    ASSERT_NE(dialog, nullptr);
    auto* list = dynamic_cast<COS_DlogItem_Uni_List*>(dialog->Item(1));
    ASSERT_NE(list, nullptr);
    list->AddRow(-3);
    list->AddRow(-3);
    EXPECT_EQ(list->DeleteUniRowOW(0), 0);
    EXPECT_EQ(list->CountRows(), 1);
    EXPECT_NE(list->DeleteUniRowOW(5), 0) << "no such row";
    dialog->OS_CloseDlog();
}

TEST_F(ItemBaseWindowTest, DrawingPortGuardSetsTheWindowsPortAndPutsTheOldOneBack)
{
    Rect bounds{100, 100, 300, 400};
    WindowRef first = nullptr, second = nullptr;
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &first), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowNoAttributes, &bounds, &second), noErr);
    SetPort(GetWindowPort(first));
    {
        COS_Dlog_SetHDC guard(second);
        EXPECT_EQ(guard.GetCurHDC(), GetWindowPort(second));
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(now, GetWindowPort(second));
    }
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, GetWindowPort(first));
    {
        COS_Dlog_SetHDC none(static_cast<OpaqueWindowPtr*>(nullptr));
        EXPECT_EQ(none.GetCurHDC(), nullptr);
        GrafPtr now = nullptr;
        GetPort(&now);
        EXPECT_EQ(now, GetWindowPort(first)) << "a window without a port changes nothing";
    }
    GetPort(&after);
    EXPECT_EQ(after, GetWindowPort(first));
    DisposeWindow(second);
    DisposeWindow(first);
}

}  // namespace
}  // namespace binding_test
