// test_dialog_items.cpp — the item base and the platform-neutral item kinds, driven through
// the platform double with headless kinds: creation from descriptions, geometry, values,
// change tracking, tabs, splitters, selection frames and popups.
#include <HIToolbox/testing_controls.h>
#include <HIToolbox/testing_toolkit.h>
#include <Carbon/Carbon.h>

#include <cstring>
#include <memory>
#include <set>

#include "dialog_test_support.h"
#include "item_doubles.h"

namespace dlg_test {
namespace {

// Opens dialogs from description trees and lets the headless kinds in kItemMakers make the items.
// It owns the trees and the optional toolkit window, because both have to outlive the dialogs that
// use them.
class ItemTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The maker table is a static of the platform double and has to be set before a dialog
        // opens, since the described items are made during opening.
        RecordingPlatform::sItemMakers = kItemMakers;
    }
    void TearDown() override
    {
        // The base is torn down first, so whatever it still closes finds the makers, picture hooks
        // and window in place. The statics are reset afterwards because they outlive the test: the
        // page trees, for one, can point to a test's local variables.
        DialogTest::TearDown();
        RecordingPlatform::sItemMakers = nullptr;
        gItemControlWindow = nullptr;
        FakeTab::sPageTrees.clear();
        ZIM_SetDlogPictureHooks(ZIM_DlogPictureHooks{});
        if (mWindow != nullptr)
            qm_testing::DisposeTestWindow(mWindow);
    }
    // Opens dialog 600 (made by the application) with these items.
    RecordingDlog* Open(const std::vector<ItemSpec>& items, long flags = 0, long width = 200, long height = 100)
    {
        // The empty entry makes 600 a dialog without a setup callback. The tab test stores a
        // callback here, which is given the new dialog before its items are made.
        mApp->mDialogs[600] = nullptr;
        CB_LLArray& tree = NewTree();
        FillDescription(tree, 600, width, height, items);
        return OpenFromTree(tree, flags);
    }
    // A fresh description tree that lives as long as the test.
    CB_LLArray& NewTree()
    {
        // Each tree has its own allocation, so the returned reference stays valid when the vector
        // grows. Tests that open several dialogs in a loop need this.
        mTrees.push_back(std::make_unique<CB_LLArray>());
        return *mTrees.back();
    }
    // A toolkit window the kinds make their controls in, also the dialog's window.
    WindowRef UseToolkitWindow()
    {
        // Call this before Open: items are made while the dialog opens, and the window for their
        // controls has to be known by then.
        Rect bounds = {0, 0, 400, 400};
        CreateNewWindow(kDocumentWindowClass, 0, &bounds, &mWindow);
        gItemControlWindow = mWindow;
        return mWindow;
    }
    template <class T>
    static T* Item(COS_Dlog* dialog, long number)
    {
        // Gives null both for a number without an item and for an item of another kind.
        return dynamic_cast<T*>(dialog->GetDlogItem(number));
    }
    static CB_LLArray* Options(CB_LLArray& tree, long item)
    {
        // The description borrows the tree, so the returned array belongs to the tree and stays
        // valid after this local object is gone.
        COS_DlogResource description(&tree);
        return description.Get_Item_Options(item);
    }

    // For tests that change the description between filling it and opening the dialog.
    CB_LLArray mItems;
    // Trees handed out by NewTree, kept until the fixture itself is destroyed, which is after
    // TearDown.
    std::vector<std::unique_ptr<CB_LLArray>> mTrees;
    // Stays null unless UseToolkitWindow was called. TearDown disposes of the window only in that
    // case.
    WindowRef mWindow = nullptr;
};

Rect Frame(COS_DlogItem_Uni* item)
{
    Rect frame;
    item->GetFrameOW(frame);
    return frame;
}

// Rect is a plain C structure without a comparison operator, so the edges are compared one by one.
bool Same(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// --- Creation -------------------------------------------------------------------------------

TEST_F(ItemTest, DescribedItemsAreMadeByTheirKindAndUnknownCodesAreSkipped)
{
    // Four of the seven make nothing: the unknown kind, the selection frame, code 99 beyond the
    // table and the tree, which has no maker. The others keep their described numbers, so gaps in
    // the numbering are normal.
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"},
                               {2, kDlogItem_Unknown, 10, 10, 30, 90, "none"},
                               {3, kDlogItem_Text, 40, 10, 60, 90, "Label"},
                               {4, kDlogItem_SelControl, 40, 10, 60, 90, "frame"},
                               {5, 99, 40, 10, 60, 90, "future"},
                               {6, kDlogItem_Tree, 40, 10, 60, 90, "no maker"},
                               {7, kDlogItem_Group, 70, 10, 90, 90, "Box"}});
    ASSERT_NE(dlg, nullptr);
    std::vector<long> made;
    for (long n = 1; n <= 7; ++n)
        if (dlg->GetDlogItem(n) != nullptr)
            made.push_back(n);
    EXPECT_EQ(made, (std::vector<long>{1, 3, 7}));
    // The type is stored and the description's texts were loaded right after creation.
    EXPECT_EQ(Item<FakeBtn>(dlg, 1)->GetType(), kDlogItem_Btn);
    // No test code sets these titles, so they can only come from the description, loaded while the
    // dialog was opening.
    EXPECT_EQ(Item<FakeBtn>(dlg, 1)->mTitle, "OK");
    EXPECT_EQ(Item<FakeText>(dlg, 3)->mTitle, "Label");
    EXPECT_EQ(Item<FakeGroup>(dlg, 7)->mTitle, "Box");
    EXPECT_TRUE(Same(Frame(dlg->GetDlogItem(3)), Rect{40, 10, 60, 90}));
}

TEST_F(ItemTest, FactoryDropsAnItemWhoseCreateFailedWithoutAControl)
{
    RecordingDlog* dlg = Open({});
    // The maker below is a lambda without captures, so it can reach this flag only because the
    // flag is static.
    static bool failed = false;
    ZIM_DlogItemMaker makers[kDlogItem_MakerCount] = {};
    makers[kDlogItem_Btn] = [](COS_Dlog* d, long n) -> COS_DlogItem_Uni* {
        auto* item = new FakeBtn(d, n);
        item->mCreateResult = failed ? kZIMErr_NotImplemented : 0;
        return item;
    };
    failed = true;
    // The dialog must forget the failed item entirely, as the same number 1 is used again for the
    // successful attempt below.
    EXPECT_EQ(ZIM_MakeDlogItem(makers, dlg, kDlogItem_Btn, 1, 0, 0, 10, 10, T("x"), 0, 0), nullptr);
    EXPECT_EQ(dlg->GetDlogItem(1), nullptr);
    failed = false;
    COS_DlogItem_Uni* item = ZIM_MakeDlogItem(makers, dlg, kDlogItem_Btn, 1, 0, 0, 10, 10, T("x"), 8, 4);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(dlg->GetDlogItem(1), item);
    // The last two arguments of the factory are the anchoring and the style, in that order: 8 and
    // 4.
    EXPECT_EQ(item->GetAnchoring(), 8);
    EXPECT_EQ(item->GetStyle(), 4);
    // Out-of-table and the selection frame's code make nothing.
    EXPECT_EQ(ZIM_MakeDlogItem(makers, dlg, -1, 2, 0, 0, 1, 1, T(""), 0, 0), nullptr);
    EXPECT_EQ(ZIM_MakeDlogItem(kItemMakers, dlg, kDlogItem_SelControl, 2, 0, 0, 1, 1, T(""), 0, 0), nullptr);
    // The maker count is the first code past the end of the table, so this checks the upper bound
    // just as -1 checks the lower one.
    EXPECT_EQ(ZIM_MakeDlogItem(kItemMakers, dlg, kDlogItem_MakerCount, 2, 0, 0, 1, 1, T(""), 0, 0), nullptr);
}

// --- Geometry -------------------------------------------------------------------------------

TEST_F(ItemTest, HitTestCountsEdgesAsInside)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
    COS_DlogItem_Uni* item = dlg->GetDlogItem(1);
    // The frame is top 10, left 20, bottom 30, right 90. The point (30, 90) counts as inside,
    // whereas the toolbox's PtInRect leaves out the bottom and right edges, so it cannot replace
    // IsPtIn.
    struct Case {
        short v, h;
        short inside;
    } cases[] = {{10, 20, 1}, {30, 90, 1}, {20, 50, 1}, {9, 50, 0}, {31, 50, 0}, {20, 19, 0}, {20, 91, 0}};
    for (const Case& c : cases) {
        // A Point holds the vertical coordinate first.
        Point p = {c.v, c.h};
        EXPECT_EQ(item->IsPtIn(p), c.inside) << c.v << "," << c.h;
    }
}

TEST_F(ItemTest, AnchoringMovesTheNamedEdges)
{
    // The anchoring is a sum of bits, one for each edge that follows the change: 8 right, 16
    // bottom, 32 left, 64 top. With a change of 10 across and 5 down, 40 = 32 + 8 shifts the item
    // by 10 at an unchanged width, while 8 alone widens it.
    struct Case {
        long anchoring;
        Rect expected;
    } cases[] = {
        {0, {10, 20, 30, 90}},  {8, {10, 20, 30, 100}},  {40, {10, 30, 30, 100}},
        {16, {10, 20, 35, 90}}, {80, {15, 20, 35, 90}}, {120, {15, 30, 35, 100}},
    };
    for (const Case& c : cases) {
        RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
        COS_DlogItem_Uni* item = dlg->GetDlogItem(1);
        // Create is called again on the existing item to give it the anchoring of this case, which
        // the item list does not carry.
        item->Create(T("OK"), c.anchoring, 0, 10, 20, 30, 90);
        item->WAPDlogReSizeAdjustItemSizeOW(10, 5, 210, 105);
        EXPECT_TRUE(Same(Frame(item), c.expected)) << "anchoring " << c.anchoring;
        dlg->OS_CloseDlog();
        loop::Pass();
    }
}

TEST_F(ItemTest, EdgesStopAtTheEndsOfTheSixteenBitRange)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 32000, "OK"}});
    COS_DlogItem_Uni* item = dlg->GetDlogItem(1);
    item->Create(T("OK"), 8, 0, 10, 20, 30, 32000);
    // 32000 + 5000 is 37000, above the largest 16-bit value 32767. Simply cut to 16 bits it would
    // become -28536 and turn the frame inside out.
    item->WAPDlogReSizeAdjustItemSizeOW(5000, 0, 0, 0);
    EXPECT_EQ(Frame(item).right, 32767);
    Point delta = {0, -20000};
    // One move takes the left edge from 20 to -19980, still in range. The second would reach
    // -39980 and stops at -32768.
    item->MoveOW(delta, 0);
    item->MoveOW(delta, 0);
    EXPECT_EQ(Frame(item).left, -32768);
}

TEST_F(ItemTest, ScalingDialogsLayItemsOutFromTheDescription)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
    COS_DlogResource* description = dlg->GetDlogResource();
    // Mode 4 switches from anchoring to scaling. The edges are then the described ones times the
    // current size over the described size.
    description->SetDLOG_INFO(kDlogInfo_ResizeMode, 4);
    COS_DlogItem_Uni* item = dlg->GetDlogItem(1);
    // The height comes first. The dialog is resized before the item is told, and the item then
    // gets 10, 20, 30 and 90 times 1.5, which is 15, 30, 45 and 135. Its anchoring of 0 would have
    // left it in place.
    dlg->OS_SizeDlog(150, 300);  // 1.5 times the described 200 x 100
    item->WAPDlogReSizeAdjustItemSizeOW(100, 50, 300, 150);
    EXPECT_TRUE(Same(Frame(item), Rect{15, 30, 45, 135}));
    // Back at the described size the factor is 1 and the described edges return exactly, with no
    // rounding left over from the larger size.
    dlg->OS_SizeDlog(100, 200);
    item->WAPDlogReSizeAdjustItemSizeOW(-100, -50, 200, 100);
    EXPECT_TRUE(Same(Frame(item), Rect{10, 20, 30, 90}));
    // A described size of 0 cannot scale: the item falls back to its anchoring (none here).
    description->Set_DLOG_Width(0);
    dlg->OS_SizeDlog(100, 400);
    item->WAPDlogReSizeAdjustItemSizeOW(200, 0, 400, 100);
    EXPECT_TRUE(Same(Frame(item), Rect{10, 20, 30, 90}));
}

TEST_F(ItemTest, ResizeWithRedrawInvalidatesTheUnionAndKeepsVisibility)
{
    WindowRef window = UseToolkitWindow();
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}, {2, kDlogItem_Btn, 50, 20, 70, 90, "Hidden"}});
    // The window is only lent to the dialog and belongs to the fixture. It is taken away again at
    // the end of the test, so the dialog no longer refers to it when the fixture disposes of it.
    Platform(dlg)->GetWindowRef() = window;
    COS_DlogItem_Uni* shown = dlg->GetDlogItem(1);
    COS_DlogItem_Uni* hidden = dlg->GetDlogItem(2);
    ASSERT_NE(shown->GetControl(), nullptr);
    hidden->VisibleOW(0);

    Rect moved = {40, 100, 60, 150};
    qm_testing::ClearDrawLog(window);
    // The number of invalid areas is noted first, so that the later comparison proves this resize
    // added one.
    size_t before = qm_testing::InvalidRects(window).size();
    shown->ReSizeOW(moved, 1);
    EXPECT_TRUE(Same(Frame(shown), moved));
    EXPECT_EQ(shown->IsVisibleOW(), 1);
    std::vector<Rect> invalid = qm_testing::InvalidRects(window);
    ASSERT_GT(invalid.size(), before);
    // The old frame (10, 20, 30, 90) and the new one (40, 100, 60, 150) are covered by a single
    // area. Without the old part, the former image of the button would stay on screen.
    EXPECT_TRUE(Same(invalid.back(), Rect{10, 20, 60, 150}));

    Rect other = {0, 0, 10, 10};
    hidden->ReSizeOW(other, 1);
    EXPECT_EQ(hidden->IsVisibleOW(), 0);
    // A hidden item invalidates the union as well, here of (50, 20, 70, 90) and (0, 0, 10, 10),
    // but the resize must not make it visible.
    EXPECT_TRUE(Same(qm_testing::InvalidRects(window).back(), Rect{0, 0, 70, 90}));
    Platform(dlg)->GetWindowRef() = nullptr;
}

TEST_F(ItemTest, ControlIdAndClassPropertyLeadBackToTheItem)
{
    UseToolkitWindow();
    RecordingDlog* dlg = Open({{7, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
    COS_DlogItem_Uni* item = dlg->GetDlogItem(7);
    ControlRef control = item->GetControl();
    ASSERT_NE(control, nullptr);
    // The control's id is the item number, and together with the signature it marks the control as
    // one of the dialog's items.
    EXPECT_EQ(item->GetControlID(), 7);
    ControlID id;
    GetControlID(control, &id);
    EXPECT_EQ(id.signature, static_cast<OSType>(kDlogItem_ControlSignature));
    EXPECT_EQ(COS_DlogItem_Uni::FromControl(control), item);
    EXPECT_EQ(item->IsControlActive(), 1);
    item->EnableOW(0);
    EXPECT_EQ(item->IsControlActive(), 0);

    // Without a control there is no id, and none can be given.
    RecordingDlog* plain = dlg;
    // Built directly and without a call to Create, so it has no control even though a toolkit
    // window is available.
    FakeBtn loose(plain, 9);
    EXPECT_EQ(loose.GetControlID(), -1);
    EXPECT_NE(loose.SetControlID(9), 0);
    EXPECT_EQ(COS_DlogItem_Uni::FromControl(nullptr), nullptr);
}

TEST_F(ItemTest, ItemTextIsCopiedWithinTheShortStringLimit)
{
    UseToolkitWindow();
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
    COS_DlogItem_Uni* item = dlg->GetDlogItem(1);
    // 254 ASCII bytes then a two-byte character: the character does not fit whole.
    std::string text(254, 'a');
    text += "\xC3\xA9tail";
    std::string original = text;
    // The text is passed as a writable buffer, so shortening it in place would be possible. The
    // comparison with the copy rules that out.
    item->SetItemText(text.data());
    EXPECT_EQ(text, original) << "the caller's text is not touched";
    CString back;
    item->GetItemText(back);
    EXPECT_EQ(std::string(back.Get()).size(), 254u);

    // 253 bytes plus a two-byte character are exactly 255 and fit. With a three-byte character
    // they would be 256, so the whole character is dropped and 253 remain.
    struct Case {
        std::string text;
        long length;
    } cases[] = {{"", 0}, {std::string(255, 'x'), 255}, {std::string(300, 'x'), 255},
                 {std::string(253, 'x') + "\xC3\xA9", 255}, {std::string(253, 'x') + "\xE2\x82\xAC", 253}};
    for (const Case& c : cases)
        EXPECT_EQ(ZIM_ShortStringLength(c.text.c_str()), c.length) << c.text.size();
}

TEST_F(ItemTest, ToolTipComesFromTheDescription)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Btn, 10, 20, 30, 90, "OK"}});
    // The tool tip is added after the dialog was opened and is still found, so the item reads the
    // description when asked and keeps no copy from its creation.
    dlg->GetDlogResource()->Set_Item_ToolTip(1, T("Press me"), 1);
    CString tip;
    dlg->GetDlogItem(1)->GetToolTipText(tip);
    EXPECT_STREQ(tip.Get(), "Press me");
}

// --- Simple items ---------------------------------------------------------------------------

TEST_F(ItemTest, ProgressRangeFitsSixteenBits)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_ProgressBar, 10, 20, 30, 90, ""}});
    auto* bar = Item<FakeProgress>(dlg, 1);
    // A maximum above 32767 or below 0 is replaced by 32767, and the value is multiplied by 32767
    // / max and cut toward zero. For 65534 the factor is 0.5, so 32767 becomes 16383.5 and then
    // 16383. A maximum of 0 is passed on as it is, without a division.
    struct Case {
        long max, value, passedMax, passedValue;
    } cases[] = {{100, 50, 100, 50},     {65534, 32767, 32767, 16383}, {32767, 32767, 32767, 32767},
                 {0, 0, 0, 0},           {1000000, 500000, 32767, 16383},
                 // A negative maximum scales as a large one does: 32767 / max is below 1.
                 {-10, 5, 32767, -16383}, {-32767, -4, 32767, 4}, {-1, 0, 32767, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(bar->SetUpProgress(c.max, c.value), 0);
        EXPECT_EQ(bar->mPassed, std::make_pair(c.passedMax, c.passedValue)) << c.max << "/" << c.value;
        // The item remembers the maximum it passed on and not the one it was given, so a caller
        // who asked for 1000000 reads back 32767.
        EXPECT_EQ(bar->GetMax(), c.passedMax);
    }
}

TEST_F(ItemTest, BaseLinesFollowTheFontSize)
{
    for (long small : {0L, 1L}) {
        RecordingDlog* dlg = Open({{1, kDlogItem_Text, 0, 0, 10, 10, ""},
                                   {2, kDlogItem_Check, 0, 0, 10, 10, ""},
                                   {3, kDlogItem_Edit, 0, 0, 10, 10, ""},
                                   {4, kDlogItem_Btn, 0, 0, 10, 10, ""},
                                   {5, kDlogItem_Popup, 0, 0, 10, 10, ""},
                                   {6, kDlogItem_Group, 0, 0, 10, 10, ""}});
        // The font flag is set after opening, so the base line has to be worked out at the time of
        // the call.
        dlg->GetDlogResource()->SetDLOG_INFO(kDlogInfo_FontFlags, small);
        std::vector<long> lines;
        for (long n = 1; n <= 6; ++n)
            lines.push_back(dlg->GetDlogItem(n)->GetBaseLine());
        // The small font puts each base line two pixels higher than the large one. The group box
        // has none and answers -1 in both sizes.
        EXPECT_EQ(lines, small ? (std::vector<long>{9, 9, 11, 12, 13, -1}) : (std::vector<long>{11, 11, 13, 14, 15, -1}));
        dlg->OS_CloseDlog();
        loop::Pass();
    }
}

TEST_F(ItemTest, CheckBoxStartsFromOption22)
{
    // A value above 0 checks the box and anything else clears it, so 5 counts as 1 and -3 as 0.
    struct Case {
        long option;
        short state;
    } cases[] = {{5, 1}, {1, 1}, {0, 0}, {-3, 0}};
    for (const Case& c : cases) {
        mApp->mDialogs[600] = nullptr;
        CB_LLArray& tree = NewTree();
        FillDescription(tree, 600, 200, 100, {{1, kDlogItem_Check, 0, 0, 10, 10, "Check"}});
        // Open cannot be used here, because the value must be in the tree before the dialog opens
        // and the items load their data.
        Options(tree, 1)->AddInt32(kItemOpt_Value, c.option);
        RecordingDlog* dlg = OpenFromTree(tree);
        auto* check = Item<FakeCheck>(dlg, 1);
        EXPECT_EQ(check->mState, c.state) << c.option;
        EXPECT_EQ(check->mTitle, "Check");
        EXPECT_EQ(dlg->IsDirty(), 0) << "the loaded state is the clean one";
        dlg->OS_CloseDlog();
        loop::Pass();
    }
}

TEST_F(ItemTest, CheckBoxWithoutOptionsAnswers29002)
{
    // The null title leaves the item without options, so loading its data finds nothing to read
    // and reports that instead of assuming a cleared box.
    RecordingDlog* dlg = Open({{1, kDlogItem_Check, 0, 0, 10, 10, nullptr}});
    auto* check = Item<FakeCheck>(dlg, 1);
    EXPECT_EQ(check->WAPLoadItemDataOW(), kZIMErr_Missing);
}

TEST_F(ItemTest, CheckBoxValueInContainersAndChangeTracking)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Check, 0, 0, 10, 10, "Check"}});
    auto* check = Item<FakeCheck>(dlg, 1);
    CB_LLArray values;
    // 65537 is 65536 + 1, so its low 16 bits hold 1 and the box is checked.
    values.AddInt32(10, 65537);
    values.InsCString(11, T("1"));
    EXPECT_EQ(check->LoadItemDataFromArrayOW(&values, 10, 0), 1);
    EXPECT_EQ(check->mState, 1) << "low 16 bits";
    EXPECT_EQ(dlg->IsDirty(), 1);
    // Makes the present state, checked, the one later changes are compared with. The box is
    // cleared and checked again below and then counts as unchanged.
    dlg->ClearDirty();
    EXPECT_EQ(dlg->IsDirty(), 0);
    check->LoadItemDataFromArrayOW(&values, 11, 0);  // a text item is no int32: the default
    EXPECT_EQ(check->mState, 0);
    check->LoadItemDataFromArrayOW(nullptr, 10, 1);
    EXPECT_EQ(check->mState, 1);
    EXPECT_EQ(dlg->IsDirty(), 0) << "back to the cached state";
    // Sets the state directly, as a click would. Writing must therefore ask the control and not
    // use a value remembered from loading.
    check->mState = 0;
    EXPECT_EQ(check->WriteItemDataToArrayOW(&values, 12), 1);
    // The default of -1 tells a stored 0 from a missing entry.
    EXPECT_EQ(values.GetValue<long>(12, -1), 0);
}

TEST_F(ItemTest, EditFieldValuesAndChangeTracking)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Edit, 0, 0, 10, 10, "start"}});
    auto* edit = Item<FakeEdit>(dlg, 1);
    EXPECT_EQ(edit->mText, "start");
    CB_LLArray values;
    values.AddInt32(1, 42);
    values.InsCString(2, T("text"));
    struct Case {
        long id;
        const char* shown;
    } cases[] = {{1, "42"}, {2, "text"}, {3, "default"}};
    // A number is shown as its digits, a text as it is, and the default appears only where the id
    // is absent.
    for (const Case& c : cases) {
        EXPECT_EQ(edit->LoadItemDataFromArrayOW(&values, c.id, T("default")), 1);
        EXPECT_EQ(edit->mText, c.shown);
    }
    edit->LoadItemDataFromArrayUTF8OW(&values, 1, T("d"));
    EXPECT_EQ(edit->mText, "42");
    // This variant has to use the UTF-8 setter. The text alone would not show that, since "42" is
    // the same in both encodings, so the calls are counted.
    EXPECT_EQ(edit->mUtf8Sets, 1);

    edit->mText = "17";
    // The same field content can be stored in two forms: here as a real int32, and by the plain
    // write below as text. Readers must know which one was used.
    EXPECT_EQ(edit->WriteItemAsInt32DataToArrayOW(&values, 5), 1);
    EXPECT_EQ(values.GetAsInt32(5) != nullptr, true);
    EXPECT_EQ(values.GetValue<long>(5, 0), 17);
    EXPECT_EQ(edit->WriteItemDataToArrayOW(&values, 6), 1);
    EXPECT_STREQ(values.GetAsChar(6), "17");

    dlg->ClearDirty();
    edit->mText = "18";
    EXPECT_EQ(dlg->IsDirty(), 1);
    edit->mText = "17";
    EXPECT_EQ(dlg->IsDirty(), 0) << "changed and changed back";
    edit->mText = std::string("17\0x", 4);
    EXPECT_EQ(edit->IsDirty(), 0) << "the text ends at its first zero";

    // A negative start is reported as 0, while the end passes through unchanged. The selection is
    // asked for after a user action on number 99, which is not this field.
    edit->mSelection = {-4, 7};
    dlg->WAPUserAction(99, 0);
    EXPECT_EQ(edit->GetSelStart(), 0);
    EXPECT_EQ(edit->GetSelEnd(), 7);

    edit->SetSprintf(T("%ld-%s"), 5L, "x");
    EXPECT_EQ(edit->mText, "5-x");
    // The conversion takes the leading digits, so "5-x" gives 5.
    EXPECT_EQ(edit->GetAsInteger(), 5);
    EXPECT_EQ(edit->ExistText(), 1);
}

TEST_F(ItemTest, ButtonPictureIsTheTranslatedName)
{
    mApp->mPictNames["logo"] = 128;
    mApp->mDialogs[600] = nullptr;
    FillDescription(mItems, 600, 200, 100,
                    {{1, kDlogItem_Btn, 0, 0, 10, 10, "A"}, {2, kDlogItem_Btn, 0, 0, 10, 10, "B"},
                     {3, kDlogItem_Btn, 0, 0, 10, 10, "C"}});
    for (long n : {1L, 2L, 3L}) {
        mItems.SetupNextItem();
        // The picture is stored by name. The application turns the name into a resource id, and a
        // name it does not know ends as picture 0.
        Options(mItems, n)->InsCString(kItemOpt_Extra, T(n == 3 ? "unknown" : "logo"));
    }
    // Style bit 4 asks for the picture: item 1 has it, item 2 not, item 3 names no picture.
    COS_DlogResource description(&mItems);
    // The description borrows mItems, so these styles land in the tree itself. They have to be
    // there before the dialog is opened from it.
    description.SetITEM_INFO(1, kItemKey_Style, 4);
    description.SetITEM_INFO(3, kItemKey_Style, 4);
    RecordingDlog* dlg = OpenFromTree(mItems);
    EXPECT_EQ(Item<FakeBtn>(dlg, 1)->mPicture, 128);
    EXPECT_EQ(Item<FakeBtn>(dlg, 2)->mPicture, 0);
    EXPECT_EQ(Item<FakeBtn>(dlg, 3)->mPicture, 0);
}

// Makes pictures for the hooks and keeps a list of those not yet disposed of. A picture is nothing
// but a unique address here and must not be used as a real COS_Picture.
struct FakePictures {
    static std::set<COS_Picture*>& Live()
    {
        // Static, so that the captureless hooks and the test all see the same set.
        static std::set<COS_Picture*> live;
        return live;
    }
    static COS_Picture* Make()
    {
        auto* p = reinterpret_cast<COS_Picture*>(new char[1]);
        Live().insert(p);
        return p;
    }
    static void Dispose(COS_Picture* p)
    {
        // Erasing an address that is not in the set returns 0. The assertion then leaves the
        // function before the delete, so a second disposal is reported without freeing the memory
        // twice.
        ASSERT_EQ(Live().erase(p), 1u) << "freed twice or never made";
        delete[] reinterpret_cast<char*>(p);
    }
};

TEST_F(ItemTest, PictureItemOwnsOnePictureAtATime)
{
    ZIM_DlogPictureHooks hooks;
    hooks.fromPath = [](char*) { return FakePictures::Make(); };
    // Only resource 128 exists, whereas any path gives a picture.
    hooks.fromResource = [](short id) { return id == 128 ? FakePictures::Make() : nullptr; };
    hooks.dispose = FakePictures::Dispose;
    ZIM_SetDlogPictureHooks(hooks);
    mApp->mPictNames["photo"] = 128;
    RecordingDlog* dlg = Open({{1, kDlogItem_Picture, 0, 0, 10, 10, "photo"}, {2, kDlogItem_Picture, 0, 0, 10, 10, "nothing"}});
    auto* named = Item<FakePicture>(dlg, 1);
    auto* unnamed = Item<FakePicture>(dlg, 2);
    // Each item holds one picture although the first was loaded twice, so every replaced picture
    // must have gone through the dispose hook.
    EXPECT_EQ(FakePictures::Live().size(), 2u) << "the translated picture replaced the empty one";
    EXPECT_EQ(named->mShown, 2) << "loaded at creation and again with the dialog's data";
    EXPECT_EQ(unnamed->mShown, 0);
    // This pointer serves only as a key for the lookup, since the picture behind it is disposed of
    // by the next call.
    COS_Picture* kept = named->GetPicture();
    named->SetPicture(T("/tmp/x.pict"));
    EXPECT_EQ(FakePictures::Live().count(kept), 0u);
    named->SetPicture(named->GetPicture());  // the same picture is kept, not freed
    EXPECT_EQ(FakePictures::Live().count(named->GetPicture()), 1u);
    EXPECT_EQ(dlg->IsChanged(), 1);
    dlg->OS_CloseDlog();
    loop::Pass();
    // Closing the dialog and running the loop once must destroy both items together with their
    // pictures.
    EXPECT_TRUE(FakePictures::Live().empty());
}

TEST_F(ItemTest, BrowserOpensTheTitleAndLocalFiles)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Browser, 0, 0, 10, 10, "http://example.org/"}});
    auto* browser = Item<FakeBrowser>(dlg, 1);
    // The address is opened twice because the title is loaded at creation and again with the
    // dialog's data, as with the named picture above.
    EXPECT_EQ(browser->mURLs, (std::vector<std::string>{"http://example.org/", "http://example.org/"}));
    browser->mURLs.clear();
    // The path uses colons in the old Mac form. It has to become a file URL, with the space
    // written as %20.
    EXPECT_EQ(browser->LoadURLFile(T(":TEMP:my page.html")), 0);
    ASSERT_EQ(browser->mURLs.size(), 1u);
    EXPECT_EQ(browser->mURLs[0].rfind("file:///", 0), 0u) << browser->mURLs[0];
    EXPECT_NE(browser->mURLs[0].find("my%20page.html"), std::string::npos) << browser->mURLs[0];
}

// --- Tab, splitter and selection frame --------------------------------------------------------

TEST_F(ItemTest, TabPagesAreOpenedWithTheOwnersConsent)
{
    // Pages 700 (a stretching edit), 701 (refused by the owner) and 0 (no key 24).
    CB_LLArray page700, page701;
    FillDescription(page700, 700, 100, 50, {{1, kDlogItem_Edit, 5, 5, 20, 60, "page"}});
    FillDescription(page701, 701, 100, 50, {});
    // Anchoring 8 lets the edit's right edge follow the page, which the resize further down
    // depends on. The temporary description writes into page700 itself.
    COS_DlogResource(&page700).SetITEM_INFO(1, kItemKey_Anchoring, 8);
    FakeTab::sPageTrees[700] = &page700;
    FakeTab::sPageTrees[701] = &page701;
    mApp->mDialogs[700] = nullptr;
    mApp->mDialogs[701] = nullptr;

    // The handler must be in place before the tab item is made, because the questions about the
    // pages are asked during opening.
    mApp->mDialogs[600] = [](RecordingDlog* dlg) {
        dlg->mOnMessageParams = [](RecordingDlog* owner, long msg, CB_Array<long>* params) {
            if (msg != kDlogMsg_AddTab)
                return;
            owner->mMessages.push_back(params->CountItems());
            // The first parameter is the address of a short, carried in a long, and the second is
            // the page number. Writing 0 through the address refuses the page. The count is
            // checked before either is read.
            if (params->CountItems() == 2 && params->Get(1) == 701)
                *reinterpret_cast<short*>(params->Get(0)) = 0;
        };
    };
    FillDescription(mItems, 600, 200, 100, {{1, kDlogItem_Tab, 10, 10, 90, 190, ""}});
    CB_LLArray* options = Options(mItems, 1);
    options->InsArray(kItemOpt_Extra, 0)->AddInt32(kItemOpt_PopupEntry, 700);
    options->InsArray(kItemOpt_Extra, 0)->AddInt32(kItemOpt_PopupEntry, 701);
    // The third entry stays empty, so its page number is read as 0.
    options->InsArray(kItemOpt_Extra, 0);
    RecordingDlog* dlg = OpenFromTree(mItems);
    auto* tab = Item<FakeTab>(dlg, 1);
    ASSERT_NE(tab, nullptr);
    // Every question carried both parameters, also for page 0.
    EXPECT_EQ(dlg->mMessages, (std::vector<long>{kDlogMsg_AddTab, 2, kDlogMsg_AddTab, 2, kDlogMsg_AddTab, 2}));
    // Page 701 was refused and gets no tab. Page 0 gets a tab but no dialog, so there are two tabs
    // and only one open page, and the two lists do not share their indexes.
    ASSERT_EQ(tab->mAdded.size(), 2u);
    EXPECT_EQ(tab->mAdded[0].first, 700);
    EXPECT_EQ(tab->mAdded[1].first, 0);
    EXPECT_EQ(tab->mAdded[0].second & 0x1460, 0);
    EXPECT_EQ(tab->mCur, 0);
    ASSERT_EQ(tab->mPages.size(), 1u) << "page 0 cannot be opened";
    COS_Dlog* page = tab->mPages[0];

    // Growing the tab item by 20 pixels grows the page and stretches its anchored item.
    Rect frame = {10, 10, 90, 210};
    // The tab's width goes from 180 to 200. The page follows from 100 to 120, and the edit inside
    // moves its right edge from 60 to 80.
    tab->ReSizeOW(frame, 1);
    EXPECT_EQ(page->OS_GetWidth(), 120);
    EXPECT_TRUE(Same(Frame(page->GetDlogItem(1)), Rect{5, 5, 20, 80}));
    EXPECT_TRUE(Same(Frame(tab), frame));

    // Change tracking reaches into the pages.
    dlg->ClearDirty();
    EXPECT_EQ(dlg->IsDirty(), 0);
    // Only the field on the page is changed, and the outer dialog has to notice. Clearing the
    // outer dialog must in turn clear the page.
    static_cast<FakeEdit*>(page->GetDlogItem(1))->mText = "changed";
    EXPECT_EQ(dlg->IsDirty(), 1);
    dlg->ClearDirty();
    EXPECT_EQ(page->IsDirty(), 0);
}

TEST_F(ItemTest, SplitterMovesItsSidesByAnchoring)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Splitter, 0, 100, 100, 104, ""},
                               {2, kDlogItem_Text, 0, 0, 100, 100, "left"},
                               {3, kDlogItem_Text, 0, 104, 100, 200, "right"},
                               {4, kDlogItem_Text, 0, 104, 20, 150, "moves"},
                               {5, kDlogItem_Text, 0, 0, 10, 10, "side 5"}});
    auto* splitter = Item<FakeSplitter>(dlg, 1);
    // The second argument is the side and the third the anchoring the splitter uses for this item:
    // 8 moves the right edge, 32 the left and 40 both.
    splitter->AddItem(dlg->GetDlogItem(2), 1, 8);
    splitter->AddItem(dlg->GetDlogItem(3), 2, 32);
    splitter->AddItem(dlg->GetDlogItem(4), 4, 40);
    // Side 5 takes no part in the move, so this item stays where it is although its anchoring
    // names both edges.
    splitter->AddItem(dlg->GetDlogItem(5), 5, 40);
    splitter->SplitterResizeItemSize(15, 0);
    // The move of 15 widens the left item to 115 and narrows the right one from 104 to 119, which
    // keeps the gap of 4 between them.
    EXPECT_TRUE(Same(Frame(dlg->GetDlogItem(2)), Rect{0, 0, 100, 115}));
    EXPECT_TRUE(Same(Frame(dlg->GetDlogItem(3)), Rect{0, 119, 100, 200}));
    EXPECT_TRUE(Same(Frame(dlg->GetDlogItem(4)), Rect{0, 119, 20, 165}));
    EXPECT_TRUE(Same(Frame(dlg->GetDlogItem(5)), Rect{0, 0, 10, 10}));
}

TEST_F(ItemTest, SelectionFrameAnswersItsPreviousMasterFlag)
{
    RecordingDlog* dlg = Open({});
    // Built directly, because the factory makes nothing for this kind.
    COS_DlogItem_Uni_SelControl frame(dlg, 50);
    EXPECT_EQ(frame.GetType(), kDlogItem_SelControl);
    EXPECT_EQ(frame.MasterSel(1), 0);
    EXPECT_EQ(frame.MasterSel(0), 1);
    EXPECT_EQ(frame.IsMaster(), 0);
}

// --- Popup ----------------------------------------------------------------------------------

TEST_F(ItemTest, PopupEntriesFromTheDescription)
{
    mApp->mDialogs[600] = nullptr;
    FillDescription(mItems, 600, 200, 100, {{1, kDlogItem_Popup, 0, 0, 10, 10, nullptr}});
    COS_DlogResource description(&mItems);
    // The entries below go to the current item, so item 1 has to be made current before they are
    // added.
    description.SetCurDlogItemNo(1, 1);
    CString a(T("Small")), b(T("72 Points")), c(T("Large"));
    description.AddPopupItemEntry(a, 10);
    description.AddPopupItemEntry(b, 0);
    description.AddPopupItemEntry(c, 30);
    CB_LLArray* options = Options(mItems, 1);
    // The second entry has no data text: its own text gives the number.
    options->PushSubList(options);
    long seen = 0;
    options->SetupNextItem();
    // The list is walked to its end and only the second entry is changed on the way. The deletion
    // takes place inside that entry and not in the list being walked.
    while (CB_LLArray* entry = options->NextCB_LLArray(kItemOpt_PopupEntry, nullptr))
        if (++seen == 2)
            entry->DeleteItem(kItemOpt_PopupValue);
    options->PopSubList();
    // The index, counted from 0, of the entry to select at first, here "Large".
    options->SetWithInt32(kItemOpt_Extra, 2);
    RecordingDlog* dlg = OpenFromTree(mItems);
    auto* popup = Item<FakePopup>(dlg, 1);
    ASSERT_EQ(popup->CountItems(), 3);
    EXPECT_EQ(popup->mEntries[1].text, "72 Points");
    EXPECT_EQ(popup->GetItemData(0), 10);
    // Without data text the number comes from the start of the entry's own text, so "72 Points"
    // gives 72.
    EXPECT_EQ(popup->GetItemData(1), 72);
    EXPECT_EQ(popup->GetItemData(2), 30);
    EXPECT_EQ(popup->GetCurItem(), 2);
    EXPECT_EQ(dlg->IsDirty(), 0);
    // Answers the previous selection, so the 2 is not the new index.
    EXPECT_EQ(popup->SetCurItem(0), 2);
    EXPECT_EQ(dlg->IsDirty(), 1);
}

TEST_F(ItemTest, PopupEntriesFromTabbedText)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Popup, 0, 0, 10, 10, nullptr}, {2, kDlogItem_Popup, 0, 0, 10, 10, nullptr}});
    auto* numbers = Item<FakePopup>(dlg, 1);
    auto* texts = Item<FakePopup>(dlg, 2);
    // Tabs separate the entries and the bar separates text from data. The empty piece between two
    // tabs makes no entry, and the carriage return ends the row, so three entries result.
    const char* row = "One|1\tTwo|zwei\t\tThree\rnot|read";
    // With 0, data that reads as a number is stored as a number and other data as a string. With
    // 1, all data is kept as strings, so "1" can be read back as text.
    EXPECT_EQ(numbers->LoadFromString(T(row), 0), 0);
    EXPECT_EQ(texts->LoadFromString(T(row), 1), 0);

    ASSERT_EQ(numbers->CountItems(), 3);
    EXPECT_EQ(numbers->mEntries[0].text, "One");
    EXPECT_EQ(numbers->GetItemData(0), 1);
    EXPECT_EQ(numbers->GetItemDataString(0), nullptr) << "a number is no string";
    ASSERT_NE(numbers->GetItemDataString(1), nullptr);
    EXPECT_STREQ(numbers->GetItemDataString(1)->Get(), "zwei");
    EXPECT_EQ(numbers->GetItemData(2), 0);
    EXPECT_EQ(numbers->GetCurItem(), 0);
    // One entry with a string is enough, even though the others carry numbers.
    EXPECT_EQ(numbers->HasStringData(), 1);

    ASSERT_EQ(texts->CountItems(), 3);
    CString data;
    EXPECT_EQ(texts->GetItemDataString(data, 0), 1);
    EXPECT_STREQ(data.Get(), "1");
    // Entry 2 has no data. The call reports that and also empties the variable, which still held
    // "1".
    EXPECT_EQ(texts->GetItemDataString(data, 2), 0);
    EXPECT_STREQ(data.Get(), "");

    // Wide text that is not Mac Roman survives as UTF-8 data.
    EXPECT_EQ(texts->SelItemDataString(T("zwei")), 1);
    EXPECT_EQ(texts->GetCurItem(), 1);
    EXPECT_EQ(texts->SelItemDataString(T("drei")), 0);
    // Loading adds to the existing entries, so the new one gets index 3. Its data is no number and
    // is kept as a string although the flag is 0.
    texts->LoadFromString(T("Euro|\xE2\x82\xAC"), 0);
    EXPECT_STREQ(texts->GetItemDataString(3)->Get(), "\xE2\x82\xAC");
}

TEST_F(ItemTest, PopupFreesOwnedDataWithItsEntriesAndKeepsNumbers)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Popup, 0, 0, 10, 10, nullptr}});
    auto* popup = Item<FakePopup>(dlg, 1);
    popup->LoadFromString(T("a|1\tb|bee\tc|-1\td|see"), 0);
    // The list becomes b, c, d, and the indexes below count from there. Deleting moves later
    // entries down by one.
    EXPECT_EQ(popup->DeleteItem(0), 0);  // number 1: nothing to free
    EXPECT_EQ(popup->CountItems(), 3);
    popup->SetCurItem(0);
    EXPECT_EQ(popup->DeleteItem(-1), 0);  // the current entry, holding "bee"
    EXPECT_EQ(popup->mEntries[0].text, "c");
    // Replacing a data string frees the old one.
    EXPECT_EQ(popup->SetItemDataString(T("new"), 1), 0);
    // The 5 is the data itself, passed in the place of a pointer, and is not an address to follow.
    // It replaces an owned string, which has to be released at this point.
    EXPECT_EQ(popup->SetItemData(1, reinterpret_cast<void*>(5), 4), 0);
    EXPECT_EQ(popup->GetItemDataString(1), nullptr);
    popup->SetItemDataString(T("left"), 1);
    // The failure of a delete is reported and stops the deletion.
    popup->mFailDeleteAt = 1;
    EXPECT_EQ(popup->DeleteAllItems(), kZIMErr_ParamErr);
    // One of the two entries was already deleted when the error came. DeleteAllItems is not all or
    // nothing, but a later call can finish the work.
    EXPECT_EQ(popup->CountItems(), 1);
    popup->mFailDeleteAt = -1;
    EXPECT_EQ(popup->DeleteAllItems(), 0);
    EXPECT_EQ(popup->CountItems(), 0);
    // What an entry still holds when the dialog closes is freed with the item (the sanitizer
    // build checks the leaks).
    popup->LoadFromString(T("x|kept"), 0);
}

TEST_F(ItemTest, PopupTextsFindsAndContainerValues)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Popup, 0, 0, 10, 10, nullptr}});
    auto* popup = Item<FakePopup>(dlg, 1);
    popup->LoadFromString(T("Alpha|10\talpha|20\tAl pha|30"), 0);
    // The whole text must match including case and spaces, so "alpha" skips "Alpha" at index 0.
    EXPECT_EQ(popup->FindItem(T("alpha")), 1);
    EXPECT_EQ(popup->FindItem(T("Al pha")), 2);
    EXPECT_EQ(popup->FindItem(T("ALPHA")), -1);
    CWString wide(T("Alpha"));
    EXPECT_EQ(popup->FindItem(wide), 0);

    long key = 20;
    EXPECT_EQ(popup->FindItemData(&key, 4, nullptr), 1);
    long buffer = 0;
    // Unlike FindItemData, which answers an index, this one answers 1 or 0 for success and moves
    // the selection.
    EXPECT_EQ(popup->SelItemData(&key, sizeof(key), &buffer), 1);
    EXPECT_EQ(popup->GetCurItem(), 1);
    key = 99;
    EXPECT_EQ(popup->SelItemData(&key, sizeof(key), nullptr), 0);

    CB_LLArray values;
    values.AddInt32(1, 30);
    values.AddInt32(2, 77);
    // The value in the container is compared with the entries' data and is not an index: 30
    // selects entry 2.
    EXPECT_EQ(popup->LoadItemDataFromArrayOW(&values, 1, 0), 1);
    EXPECT_EQ(popup->GetCurItem(), 2);
    // The call answers 1 even if nothing matches, and the selection stays as it was. The default
    // is for a missing value and not for one without an entry.
    EXPECT_EQ(popup->LoadItemDataFromArrayOW(&values, 2, 0), 1);
    EXPECT_EQ(popup->GetCurItem(), 2) << "no entry carries 77";
    EXPECT_EQ(popup->LoadItemDataFromArrayOW(nullptr, 2, 10), 1);
    EXPECT_EQ(popup->GetCurItem(), 0);
    EXPECT_EQ(popup->WriteItemAsInt32DataToArrayOW(&values, 3), 1);
    // Writing stores the data of the selected entry, which is 10, and not its index 0.
    EXPECT_EQ(values.GetValue<long>(3, -1), 10);

    EXPECT_NE(popup->SetItem(T("x"), 17), 0) << "a failed rename is reported";
    // An index of -1 means the current entry, which is entry 0 here.
    EXPECT_EQ(popup->SetItem(T("Beta"), -1), 0);
    EXPECT_EQ(popup->mEntries[0].text, "Beta");
    EXPECT_EQ(popup->DisableItem(2), 0);
    EXPECT_EQ(popup->mEntries[2].enabled, 0);
}

TEST_F(ItemTest, PopupShortTextDoesNotCutACharacter)
{
    RecordingDlog* dlg = Open({{1, kDlogItem_Popup, 0, 0, 10, 10, nullptr}});
    auto* popup = Item<FakePopup>(dlg, 1);
    std::string text(254, 'a');
    text += "\xC3\xA9";
    popup->AddItem(text.data());
    // Room for the 255 bytes of a short text and its closing zero.
    char buffer[256];
    // Filled with a visible character, so the length measured below is right only if GetItem wrote
    // the closing zero itself.
    std::memset(buffer, 'Z', sizeof(buffer));
    EXPECT_EQ(popup->GetItem(buffer, 0), 0);
    EXPECT_EQ(std::strlen(buffer), 254u);
    popup->SetItem(T("short"), 0);
    // The buffer still holds the long text, so the shorter one must bring its own closing zero.
    popup->GetItem(buffer, 0);
    EXPECT_STREQ(buffer, "short");
}

}  // namespace
}  // namespace dlg_test
