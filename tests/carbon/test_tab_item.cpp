// Tests of the tab item in its toolkit form: pages built as child dialogs in panes of the tab
// control, switching pages by click and by program, each page's focus, resizing, and the
// pages' ownership up to the end of the dialog manager.
#include <gtest/gtest.h>

#include <algorithm>

#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

constexpr long kTabItem = 5;

class TabItemTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        // Two pages of two focusable fields each (the second page's second is a check box).
        FillDescription(mPage1, 901, 200, 120,
                        {{1, kDlogItem_Edit, 10, 10, 32, 190, nullptr, 0, kEditStylePassword},
                         {2, kDlogItem_Edit, 40, 10, 62, 190, nullptr, 0, kEditStylePassword}});
        FillDescription(mPage2, 902, 200, 120,
                        {{1, kDlogItem_Edit, 10, 10, 32, 190, nullptr, 0, kEditStylePassword},
                         {2, kDlogItem_Check, 40, 10, 60, 190, "Check"}});
        mApp->mPageTrees[901] = &mPage1;
        mApp->mPageTrees[902] = &mPage2;
    }

    // A dialog with an OK button and the tab item over the given page ids.
    HookDialog* OpenWithTabs(const std::vector<long>& pages, long style = 0)
    {
        mTrees.push_back(std::make_unique<CB_LLArray>());
        CB_LLArray& owner = *mTrees.back();
        FillDescription(owner, 800, 400, 300,
                        {{1, kDlogItem_Btn, 260, 300, 280, 380, "OK", 0, kBtnStyleDefault},
                         {kTabItem, kDlogItem_Tab, 20, 20, 240, 380, nullptr, 0, style}});
        owner.SetupNextItem();
        while (CB_LLArray* item = owner.NextCB_LLArray(kDlogKey_Item, nullptr)) {
            if (item->GetValue<long>(kItemKey_No, 0) != kTabItem)
                continue;
            CB_LLArray* options = item->GetArray(kItemKey_Options);
            for (long id : pages)
                options->InsArray(kItemOpt_Extra, 0)->AddInt32(kItemOpt_PopupEntry, id);
        }
        HookDialog* dialog = Open(owner);
        if (dialog != nullptr)
            qm_testing::RunPending();
        return dialog;
    }
    static COS_DlogItem_Mac_Tab* Tab(HookDialog* dialog)
    {
        return static_cast<COS_DlogItem_Mac_Tab*>(dialog->Item(kTabItem));
    }
    static HookDialog* Page(HookDialog* dialog, long index)
    {
        return static_cast<HookDialog*>(Tab(dialog)->GetDlogOW(index));
    }
    static ControlRef Focus(HookDialog* dialog)
    {
        ControlRef focus = nullptr;
        GetKeyboardFocus(dialog->Window(), &focus);
        return focus;
    }
    static ControlRef Super(ControlRef control)
    {
        ControlRef super = nullptr;
        GetSuperControl(control, &super);
        return super;
    }

    CB_LLArray mPage1, mPage2;
};

TEST_F(TabItemTest, PagesAreTabPageDialogsInPanesOfTheTabControlWithTheFirstShown)
{
    HookDialog* dialog = OpenWithTabs({901, 902});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Tab* tab = Tab(dialog);
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->CountTabsOW(), 2);
    EXPECT_EQ(HookDialog::sLive, 3);
    ControlKind kind{};
    GetControlKind(tab->GetControl(), &kind);
    EXPECT_EQ(kind.kind, static_cast<OSType>(kControlKindTabs));
    for (long i = 0; i < 2; ++i) {
        HookDialog* page = Page(dialog, i);
        ASSERT_NE(page, nullptr) << i;
        EXPECT_EQ(page->GetResID(), 901 + i);
        EXPECT_NE(page->GetOpenFlags() & kDlogOpen_TabPage, 0) << i;
        EXPECT_EQ(page->GetOpenFlags() & kDlogOpen_Modal, 0) << i;
        EXPECT_EQ(page->GetParent(), dialog);
        EXPECT_EQ(page->Window(), dialog->Window()) << "a page lives in its owner's window";
        // The page's controls sit in its pane, the pane in the tab control.
        EXPECT_EQ(Super(page->Control(1)), tab->GetPane(i));
        EXPECT_EQ(Super(tab->GetPane(i)), tab->GetControl());
    }
    EXPECT_EQ(tab->GetCurTabOW(), 0);
    EXPECT_TRUE(IsControlVisible(Page(dialog, 0)->Control(1)));
    EXPECT_FALSE(IsControlVisible(Page(dialog, 1)->Control(1)));
    EXPECT_EQ(GetControl32BitValue(tab->GetControl()), 1);
    EXPECT_EQ(dialog->Platform()->GetCreateTabItem(), nullptr) << "the building marker is put back";
    dialog->OS_CloseDlog();
}

TEST_F(TabItemTest, ClickingATabSwitchesPanesAndEachPageGetsItsFocusBack)
{
    HookDialog* dialog = OpenWithTabs({901, 902});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Tab* tab = Tab(dialog);
    HookDialog* first = Page(dialog, 0);
    HookDialog* second = Page(dialog, 1);
    first->OS_SetFocusItem(2);
    ASSERT_EQ(Focus(dialog), first->Control(2));

    size_t from = Log().size();
    qm_testing::ClickControl(tab->GetControl(), 2);
    EXPECT_EQ(tab->GetCurTabOW(), 1);
    EXPECT_FALSE(IsControlVisible(tab->GetPane(0)));
    EXPECT_TRUE(IsControlVisible(tab->GetPane(1)));
    EXPECT_NE(Joined(from).find("stateEx 6,0"), std::string::npos) << Joined(from);
    EXPECT_NE(Joined(from).find("stateEx 1,5"), std::string::npos) << "the owner hears of the hit";
    ControlRef moved = Focus(dialog);
    EXPECT_NE(moved, first->Control(2)) << "the focus left the hidden page";
    EXPECT_TRUE(moved == nullptr || IsControlVisible(moved));

    second->OS_SetFocusItem(1);
    qm_testing::ClickControl(tab->GetControl(), 1);
    EXPECT_EQ(tab->GetCurTabOW(), 0);
    EXPECT_EQ(Focus(dialog), first->Control(2)) << "back in the field it was left in";
    qm_testing::ClickControl(tab->GetControl(), 2);
    EXPECT_EQ(Focus(dialog), second->Control(1));

    // Switching to the page shown changes nothing and answers its index.
    from = Log().size();
    EXPECT_EQ(tab->SetCurTabOW(1), 1);
    EXPECT_EQ(Joined(from), "");
    EXPECT_EQ(Focus(dialog), second->Control(1));
    // Otherwise the answer is the page shown before.
    EXPECT_EQ(tab->SetCurTabOW(0), 1);
    EXPECT_EQ(GetControl32BitValue(tab->GetControl()), 1);
    dialog->OS_CloseDlog();
}

// A page whose group box is described after the check boxes it frames: the group box lies in
// front of them, and still a click on each check box is that check box's action.
TEST_F(TabItemTest, ChecksInsideAPagesGroupBoxMadeLastTakeTheUsersClicks)
{
    CB_LLArray framed;
    FillDescription(framed, 903, 200, 120,
                    {{1, kDlogItem_Check, 10, 10, 28, 190, "First"},
                     {2, kDlogItem_Check, 32, 10, 50, 190, "Second"},
                     {3, kDlogItem_Group, 4, 4, 80, 196}});
    mApp->mPageTrees[903] = &framed;
    HookDialog* dialog = OpenWithTabs({903, 901});
    ASSERT_NE(dialog, nullptr);
    HookDialog* page = Page(dialog, 0);
    for (long item : {2L, 1L}) {
        page->mActions.clear();
        qm_testing::ClickControl(page->Control(item));
        EXPECT_EQ(page->mActions, std::vector<long>{item});
        EXPECT_EQ(GetControl32BitValue(page->Control(item)), 1) << "item " << item;
    }
    // The group box's own area below the check boxes takes a click as nothing.
    page->mActions.clear();
    Rect group{};
    GetControlBounds(page->Control(3), &group);
    qm_testing::Click(dialog->Window(), Point{static_cast<short>(group.bottom - 5), static_cast<short>(group.left + 20)});
    EXPECT_EQ(page->mActions, std::vector<long>{});
    dialog->OS_CloseDlog();
}

TEST_F(TabItemTest, WithoutTabsTheProgramSwitchesAUserPane)
{
    HookDialog* dialog = OpenWithTabs({901, 902}, kTabStyleNoTabs);
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Tab* tab = Tab(dialog);
    ControlKind kind{};
    GetControlKind(tab->GetControl(), &kind);
    EXPECT_EQ(kind.kind, static_cast<OSType>(kControlKindUserPane));
    EXPECT_EQ(tab->GetCurTabOW(), 0);
    // The panes lie on the item's own top-left corner.
    Rect pane{}, item{};
    GetControlBounds(tab->GetPane(1), &pane);
    GetControlBounds(tab->GetControl(), &item);
    EXPECT_EQ(pane.top, item.top);
    EXPECT_EQ(pane.left, item.left);
    EXPECT_EQ(tab->SetCurTabOW(1), 0);
    EXPECT_EQ(tab->GetCurTabOW(), 1);
    EXPECT_EQ(tab->GetCurDlog(), Page(dialog, 1));
    dialog->OS_CloseDlog();
}

// A page's items keep their places inside the page wherever the tab item puts its pane, with
// tabs or without, so a click on one reaches it.
TEST_F(TabItemTest, PageItemsLieInTheirPaneWhereverThePaneIsPut)
{
    for (long style : {0L, static_cast<long>(kTabStyleNoTabs)}) {
        HookDialog* dialog = OpenWithTabs({901, 902}, style);
        ASSERT_NE(dialog, nullptr);
        COS_DlogItem_Mac_Tab* tab = Tab(dialog);
        Rect pane{}, field{};
        GetControlBounds(tab->GetPane(0), &pane);
        EXPECT_GE(pane.top, 20) << "style " << style << ": the pane lies in the tab item";
        // The password field's control lies 3 pixels inside its item's frame (40, 10).
        GetControlBounds(Page(dialog, 0)->Control(2), &field);
        EXPECT_EQ(field.top, pane.top + 43) << "style " << style;
        EXPECT_EQ(field.left, pane.left + 13) << "style " << style;
        qm_testing::ClickControl(Page(dialog, 0)->Control(2));
        EXPECT_EQ(Focus(dialog), Page(dialog, 0)->Control(2)) << "style " << style;
        dialog->OS_CloseDlog();
    }
}

// The page's items go along when its pane is placed in the item: they lie inside the item at
// their place in the page, with tabs and without.
TEST_F(TabItemTest, PageItemsLieInTheirPaneInsideTheItem)
{
    for (long style : {0L, static_cast<long>(kTabStyleNoTabs)}) {
        SCOPED_TRACE(style);
        HookDialog* dialog = OpenWithTabs({901, 902}, style);
        ASSERT_NE(dialog, nullptr);
        COS_DlogItem_Mac_Tab* tab = Tab(dialog);
        Rect item{};
        GetControlBounds(tab->GetControl(), &item);
        for (long i = 0; i < 2; ++i) {
            Rect pane{}, first{}, second{};
            GetControlBounds(tab->GetPane(i), &pane);
            GetControlBounds(Page(dialog, i)->Control(1), &first);
            GetControlBounds(Page(dialog, i)->Control(2), &second);
            EXPECT_GE(pane.top, item.top) << i;
            EXPECT_GE(pane.left, item.left) << i;
            // Both fields of a page start 10 pixels into it (the edit field inset by 3).
            EXPECT_EQ(first.top, pane.top + 13) << i;
            EXPECT_EQ(first.left, pane.left + 13) << i;
            EXPECT_EQ(second.top - first.top, i == 0 ? 30 : 27) << i;
        }
        dialog->OS_CloseDlog();
    }
}

TEST_F(TabItemTest, AnItemWithoutPagesHasNoTabsAndShowsNothing)
{
    HookDialog* dialog = OpenWithTabs({});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Tab* tab = Tab(dialog);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->CountTabsOW(), 0);
    EXPECT_EQ(tab->GetCurTabOW(), -1);
    EXPECT_EQ(tab->GetDlogOW(0), nullptr);
    EXPECT_EQ(tab->GetCurDlog(), nullptr);
    EXPECT_EQ(tab->WAPLoadItemDataOW(), 0);
    EXPECT_EQ(tab->WAPQueryCloseOW(), 1) << "no page: may close";
    dialog->OS_CloseDlog();
}

TEST_F(TabItemTest, CloseQueryIsTheLastPagesAnswer)
{
    HookDialog* dialog = OpenWithTabs({901, 902});
    ASSERT_NE(dialog, nullptr);
    Page(dialog, 1)->mQueryAnswer = 0;
    EXPECT_EQ(Tab(dialog)->WAPQueryCloseOW(), 0);
    Page(dialog, 1)->mQueryAnswer = 1;
    EXPECT_EQ(Tab(dialog)->WAPQueryCloseOW(), 1);
    dialog->OS_CloseDlog();
}

TEST_F(TabItemTest, PanesFollowAMoveOfTheItemAndTakeThePagesNewSize)
{
    HookDialog* dialog = OpenWithTabs({901, 902});
    ASSERT_NE(dialog, nullptr);
    COS_DlogItem_Mac_Tab* tab = Tab(dialog);
    Rect before[2]{};
    for (long i = 0; i < 2; ++i)
        GetControlBounds(tab->GetPane(i), &before[i]);
    Rect frame{};
    GetControlBounds(tab->GetControl(), &frame);
    // Ten down, five right, twenty wider and thirty higher.
    Rect moved{static_cast<short>(frame.top + 10), static_cast<short>(frame.left + 5),
               static_cast<short>(frame.bottom + 40), static_cast<short>(frame.right + 25)};
    tab->ReSizeOW(moved, 0);
    Rect now{};
    GetControlBounds(tab->GetControl(), &now);
    EXPECT_EQ(now.top, moved.top);
    EXPECT_EQ(now.right, moved.right);
    for (long i = 0; i < 2; ++i) {
        Rect pane{};
        GetControlBounds(tab->GetPane(i), &pane);
        EXPECT_EQ(pane.top, before[i].top + 10) << i;
        EXPECT_EQ(pane.left, before[i].left + 5) << i;
        EXPECT_EQ(pane.right - pane.left, (before[i].right - before[i].left) + 20) << i;
        EXPECT_EQ(pane.bottom - pane.top, (before[i].bottom - before[i].top) + 30) << i;
    }
    dialog->OS_CloseDlog();
}

// The tab item owns its pages: closing the owner ends each page once, and the manager's end
// neither closes a page (which would close the owner's window) nor deletes it a second time.
TEST_F(TabItemTest, PagesAreEndedOnceByTheirTabItem)
{
    HookDialog* dialog = OpenWithTabs({901, 902});
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(HookDialog::sLive, 3);
    // Closing the owner's dependants leaves its pages alone.
    EXPECT_EQ(Mgr().CloseDependentDlogs(dialog, 0), 0);
    EXPECT_EQ(HookDialog::sLive, 3);
    EXPECT_TRUE(IsWindowVisible(dialog->Window()));
    size_t from = Log().size();
    dialog->OS_CloseDlog();
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_EQ(std::count(Log().begin() + static_cast<long>(from), Log().end(), std::string("deleted")), 3);

    OpenWithTabs({901, 902});
    ASSERT_EQ(HookDialog::sLive, 3);
    from = Log().size();
    ZIM_DisposeDlogMgr();
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_EQ(std::count(Log().begin() + static_cast<long>(from), Log().end(), std::string("deleted")), 3);
    EXPECT_EQ(std::count(Log().begin() + static_cast<long>(from), Log().end(), std::string("close 0")), 0);
}

}  // namespace
}  // namespace binding_test
