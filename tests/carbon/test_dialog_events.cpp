// Tests of the events of dialog windows: button hits, keys, closing inside a handler, the
// close query, modal loops, the focus window, contextual menus, resizing and file drops.
#include <gtest/gtest.h>

#include <unistd.h>

#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog_binding_support.h"

namespace binding_test {
namespace {

// Each case opens a dialog, sends it simulated clicks, keys, menu choices or file drags, and reads
// what the HookDialog recorded in its vectors or in the shared log. OpenStandard supplies the
// four-item dialog that most cases work with, and ClickThroughApplication covers clicks that the
// application's handler must see before any window does. Cases that close the dialog go on to
// check sLive and the toolkit census, since the pointer can no longer be used.
class DialogEventTest : public BindingTest {
protected:
    // A mouse-down as the event dispatcher hands it to the application first.
    static void ClickThroughApplication(WindowRef window, Point global)
    {
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, 0, 0, &event);
        // The point is in global coordinates. The window has to be named as well, because a
        // hand-made event passes through no hit test that would find it.
        SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof global, &global);
        SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
        SendEventToApplication(event);
        // CreateEvent gave this function the reference, so it is released here once the event has
        // been handled.
        ReleaseEvent(event);
    }

    // OK (default, 1), Cancel (2), a check box (3) and a password field (4).
    HookDialog* OpenStandard(long flags = 0)
    {
        // Rectangles run top, left, bottom, right, so OK spans 150 to 170 down and 200 to 280
        // across. Tests that click or drop at fixed points rely on this layout.
        FillDescription(mTree, 700, 300, 200,
                        {{1, kDlogItem_Btn, 150, 200, 170, 280, "OK", 0, kBtnStyleDefault},
                         {2, kDlogItem_Btn, 150, 100, 170, 180, "Cancel", 0, kBtnStyleCancel},
                         {3, kDlogItem_Check, 20, 20, 40, 200, "Check"},
                         {4, kDlogItem_Edit, 60, 20, 82, 200, nullptr, 0, kEditStylePassword}});
        HookDialog* dialog = Open(mTree, flags);
        // A modal opening returns null when the dialog was closed inside its loop, and then there
        // is no object left to set up.
        if (dialog != nullptr) {
            // Keeps item state calls out of the log, so that tests can compare the whole of it.
            // The mItemStates counter still rises.
            dialog->mQuietItemState = true;
            qm_testing::RunPending();
        }
        return dialog;
    }
    // Held by the fixture and not by OpenStandard, so the description still exists while a test
    // works with the open dialog.
    CB_LLArray mTree;
};

// A plain button reports its action but leaves the dialog unchanged, while a check box does both.
// The changed mark is reset first, or the second half of that could not be seen.
TEST_F(DialogEventTest, ButtonClickReportsOneActionAndItemState)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    // Loading the check box's state from the description marks the dialog changed.
    EXPECT_TRUE(dialog->IsChanged());
    dialog->ResetChanged();
    long states = dialog->mItemStates;
    qm_testing::ClickControl(dialog->Control(1));
    EXPECT_EQ(dialog->mActions, (std::vector<long>{1}));
    // Only a rise is asked for, because the number of state calls that one action causes is not
    // fixed here.
    EXPECT_GT(dialog->mItemStates, states);
    EXPECT_FALSE(dialog->IsChanged());
    qm_testing::ClickControl(dialog->Control(3));
    EXPECT_EQ(dialog->mActions, (std::vector<long>{1, 3}));
    EXPECT_TRUE(dialog->IsChanged()) << "a check box hit changes the dialog";
    dialog->OS_CloseDlog();
}

TEST_F(DialogEventTest, KeysPressButtonsAndReportModifiers)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    // Simulated keys go to the window with the user focus, so the dialog's window has to be made
    // that window first.
    SetUserFocusWindow(window);
    struct Case {
        short key;
        long button;
    };
    // Keys 36 and 76 both press OK, the default button, and 53 presses Cancel. The second argument
    // of Key is the character that goes with the key code.
    for (const Case& c : {Case{36, 1}, Case{76, 1}, Case{53, 2}}) {
        dialog->mActions.clear();
        qm_testing::Key(c.key, c.key == 53 ? 0x1B : 0x0D);
        EXPECT_EQ(dialog->mActions, (std::vector<long>{c.button})) << "key " << c.key;
    }

    // Without a cancel button Escape is an ordinary key.
    SetWindowCancelButton(window, nullptr);
    dialog->mActions.clear();
    qm_testing::Key(53, 0x1B);
    EXPECT_TRUE(dialog->mActions.empty());

    // Other keys reach the focused item's dialog with the modifier code.
    SetKeyboardFocus(window, dialog->Control(4), kControlEditTextPart);
    struct Mods {
        UInt32 carbon;
        long code;
    };
    // The codes add up: shift 1, option 2, control 4 and command 8 give 15 when all four are held.
    for (const Mods& m : {Mods{0, 0}, Mods{shiftKey, 1}, Mods{optionKey, 2}, Mods{controlKey, 4}, Mods{cmdKey, 8},
                          Mods{shiftKey | cmdKey | optionKey | controlKey, 15}}) {
        dialog->mKeys.clear();
        qm_testing::Key(0, 'a', m.carbon);
        ASSERT_EQ(dialog->mKeys.size(), 1u) << m.carbon;
        // The entry holds the modifier code, the key code and the character, in that order.
        EXPECT_EQ(dialog->mKeys[0], (std::vector<long>{m.code, 0, 'a'}));
    }
    // Here the codes are not added. Only the highest one counts: shift with option gives 2 and not
    // 3, and command with control gives 8 and not 12.
    EXPECT_EQ(BaseDialog::EventModifierToSingle(shiftKey | optionKey), 2);
    EXPECT_EQ(BaseDialog::EventModifierToSingle(cmdKey | controlKey), 8);
    EXPECT_EQ(BaseDialog::EventModifierToSingle(0), 0);
    dialog->OS_CloseDlog();
}

TEST_F(DialogEventTest, TabMovesFocusAndCommandWAsksTheCloseQuery)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    SetUserFocusWindow(window);
    // Starts from no focus at all, so the field reached by the tab key must have been chosen by
    // that key press.
    ClearKeyboardFocus(window);
    qm_testing::Key(48, '\t');
    ControlRef after = nullptr;
    GetKeyboardFocus(window, &after);
    EXPECT_EQ(after, dialog->Control(4)) << "the one field that takes the focus";

    // The query's answer decides what follows: 3 keeps the dialog open, and the 2 used below
    // closes it and is passed on to the close hook.
    dialog->mQueryAnswer = 3;
    Log().clear();
    qm_testing::Key(13, 'w', cmdKey);
    EXPECT_EQ(Joined(), "query") << "3 refuses";
    EXPECT_EQ(HookDialog::sLive, 1);
    dialog->mQueryAnswer = 2;
    Log().clear();
    qm_testing::Key(13, 'w', cmdKey);
    // The order matters: the query comes first, then the close with the query's answer, and the
    // deletion last. All three happen before Key returns.
    EXPECT_EQ(Joined(), "query close 2 deleted");
    EXPECT_EQ(HookDialog::sLive, 0);
}

// The close box must take the same way as the keyboard shortcut, so a refusal leaves the dialog
// alive and an answer of 1 reaches the close hook as 1.
TEST_F(DialogEventTest, CloseBoxAsksTheQuery)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    dialog->mQueryAnswer = 3;
    qm_testing::CloseBox(dialog->Window());
    EXPECT_EQ(HookDialog::sLive, 1);
    dialog->mQueryAnswer = 1;
    Log().clear();
    qm_testing::CloseBox(dialog->Window());
    EXPECT_EQ(Joined(), "query close 1 deleted");
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

// The handler that reports the hit is still using the dialog when the hook closes it, so the
// object may only be deleted once that handler has finished.
TEST_F(DialogEventTest, CloseInsideAHitDeletesAfterTheHandler)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    // State calls are logged again here, so entries may appear between the action and the
    // deletion. That is why only the first two and the last entry are compared.
    dialog->mQuietItemState = false;
    dialog->mOnAction = [](HookDialog* self, long) {
        self->OS_CloseDlog();
        // The close has already returned at this point, and the count must still be 1.
        Log().push_back(HookDialog::sLive == 1 ? "still alive" : "gone");
    };
    Log().clear();
    qm_testing::ClickControl(dialog->Control(1));
    EXPECT_EQ(Log().front(), "action 1,0");
    EXPECT_EQ(Log()[1], "still alive");
    EXPECT_EQ(Log().back(), "deleted");
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

// A modal opening does not return before its dialog has closed, so both the hook and the clicks
// have to be prepared before OpenStandard is called.
TEST_F(DialogEventTest, ModalDialogReturnsAfterTheScriptedClick)
{
    mApp->mOnNew = [](HookDialog* dialog) {
        dialog->mOnAction = [](HookDialog* self, long item) {
            if (item == 1)
                self->OS_CloseDlog();
        };
    };
    qm_testing::QueueUserAction([] {
        // The script has no pointer to the dialog, so it finds the window through the user focus
        // and the controls through their tags.
        WindowRef window = GetUserFocusWindow();
        // The check box comes first and must leave the loop running, as the hook closes the dialog
        // only for item 1. The click on OK then ends it.
        qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 3));
        qm_testing::ClickControl(qm_testing::FindControl(window, kZIM3ControlSignature, 1));
    });
    HookDialog* dialog = OpenStandard(kDlogOpen_Modal);
    EXPECT_EQ(dialog, nullptr) << "the closed modal dialog is gone when the open returns";
    EXPECT_EQ(HookDialog::sLive, 0);
    // Shows that the script did run, so the null result is not just a failed opening.
    EXPECT_EQ(qm_testing::PendingUserActions(), 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

// The focus window is kept in a static of BaseDialog and outlives any dialog, so closing has to
// clear it or it would point to a disposed window.
TEST_F(DialogEventTest, FocusWindowIsForgottenWithItsWindow)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    qm_testing::Click(window, Point{5, 5});
    EXPECT_EQ(BaseDialog::GetFocusWindow(), window);
    dialog->OS_CloseDlog();
    EXPECT_EQ(BaseDialog::GetFocusWindow(), nullptr);

    // A click in another window afterwards touches no disposed window.
    Rect bounds{300, 300, 400, 400};
    WindowRef other = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &other);
    // A click in another window makes the application's handler clear the focus of the last focus
    // window, so it would work on a stale pointer if one had been kept.
    ClickThroughApplication(other, Point{310, 310});
    DisposeWindow(other);
}

// Leaving the dialog takes away both the keyboard focus and the default button; coming back
// restores the button from the cache.
TEST_F(DialogEventTest, ClickElsewhereClearsFocusAndDefaultButton)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    qm_testing::ClickControl(dialog->Control(4));
    ControlRef focus = nullptr;
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, dialog->Control(4));
    Rect bounds{300, 300, 400, 400};
    WindowRef other = nullptr;
    CreateNewWindow(kDocumentWindowClass, 0, &bounds, &other);
    // The click is sent to the application and not to the dialog, which otherwise gets no word of
    // a click in a window that is not its own.
    ClickThroughApplication(other, Point{310, 310});
    GetKeyboardFocus(window, &focus);
    EXPECT_EQ(focus, nullptr);
    EXPECT_EQ(BaseDialog::GetFocusWindow(), nullptr);
    ControlRef button = nullptr;
    GetWindowDefaultButton(window, &button);
    EXPECT_EQ(button, nullptr) << "cached while another window has the focus";
    // 5, 5 lies on no item, as the topmost one starts at 20, 20, so a click on bare content is
    // enough to bring the button back.
    qm_testing::Click(window, Point{5, 5});
    GetWindowDefaultButton(window, &button);
    EXPECT_EQ(button, dialog->Control(1));
    DisposeWindow(other);
    dialog->OS_CloseDlog();
}

TEST_F(DialogEventTest, ContextMenuChoiceReachesTheDialogOnce)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    dialog->mOfferMenu = true;
    // Takes a point relative to the window's content, as in the description, and adds the
    // content's position because the event expects global coordinates.
    auto contextClick = [&](Point local) {
        Rect content{};
        GetWindowBounds(dialog->Window(), kWindowContentRgn, &content);
        Point global{static_cast<short>(local.v + content.top), static_cast<short>(local.h + content.left)};
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowContextualMenuSelect, 0, 0, &event);
        WindowRef window = dialog->Window();
        SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
        SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof global, &global);
        OSStatus result = SendEventToWindow(event, window);
        ReleaseEvent(event);
        return result;
    };
    // Item 2 has command id 'cmd2'; item 1 none: menu id in the low, item in the high half.
    dialog->mMenuCommand = QMFourChar("cmd2");
    // The choice is set before the click, because the menu is shown and answered while the event
    // is being sent.
    qm_testing::ChooseMenuItem(2);
    // 30 down and 50 across falls on the check box, which covers 20 to 40 and 20 to 200, so item 3
    // is reported. The later point 190, 5 is on no item and gives 0.
    EXPECT_EQ(contextClick(Point{30, 50}), noErr);
    qm_testing::ChooseMenuItem(1);
    EXPECT_EQ(contextClick(Point{190, 5}), noErr);
    ASSERT_EQ(dialog->mMenuActions.size(), 2u);
    EXPECT_EQ(dialog->mMenuActions[0], (std::pair<long, long>{3, static_cast<long>(QMFourChar("cmd2"))}));
    EXPECT_EQ(dialog->mMenuActions[1], (std::pair<long, long>{0, 0})) << "an item without command id";
    EXPECT_EQ(qm_testing::TakeToolkitCensus().menus, 0) << "the menu is disposed";
    dialog->OS_CloseDlog();
}

// The event is an ordinary control hit on the check box, which would normally land in mActions.
// The extra parameter alone sends it to the tree list hook.
TEST_F(DialogEventTest, TreeListMarkerGoesToTheTreeListHook)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassControl, kEventControlHit, 0, 0, &event);
    ControlRef control = dialog->Control(3);
    SetEventParameter(event, kEventParamDirectObject, typeControlRef, sizeof control, &control);
    SInt32 marker[2] = {1, 1000};
    SetEventParameter(event, QMFourChar("usrd"), typeWildCard, sizeof marker, marker);
    EXPECT_EQ(SendEventToEventTarget(event, GetControlEventTarget(control)), noErr);
    ReleaseEvent(event);
    EXPECT_EQ(dialog->mTreeActions, (std::vector<std::pair<long, long>>{{3, -1}}));
    EXPECT_TRUE(dialog->mActions.empty());
    dialog->OS_CloseDlog();
}

// The resize hook gets the change in width and height, followed by the new size.
TEST_F(DialogEventTest, ResizeWithinLimitsReportsAndClearsSuppression)
{
    FillDescription(mTree, 701, 300, 200, {},
                    {{kDlogInfo_WidthResizable, 1}, {kDlogInfo_MaxWidth, 500}, {kDlogInfo_HeightResizable, 0}});
    HookDialog* dialog = Open(mTree);
    ASSERT_NE(dialog, nullptr);
    HISize minimum{}, maximum{};
    GetWindowResizeLimits(dialog->Window(), &minimum, &maximum);
    // The description's size is the lower limit. Only the width may grow, up to 500, while the
    // height's upper limit stays at 200.
    EXPECT_EQ(minimum.width, 300);
    EXPECT_EQ(minimum.height, 200);
    EXPECT_EQ(maximum.width, 500);
    EXPECT_EQ(maximum.height, 200) << "not resizable: never above the description";
    // A mask is set beforehand so that the 0 checked after the resize proves that the handler
    // cleared it.
    dialog->SetItemStateMask(3);
    qm_testing::UserResize(dialog->Window(), {{320, 200}, {350, 200}});
    ASSERT_FALSE(dialog->mResizes.empty());
    // The change is counted from the step before and not from the opening size: 350 less 320 gives
    // 30, where 350 less 300 would give 50.
    EXPECT_EQ(dialog->mResizes.back(), (std::vector<long>{30, 0, 350, 200}));
    EXPECT_EQ(dialog->GetItemStateMask(), 0);
    EXPECT_EQ(dialog->OS_GetWidth(), 350);
    dialog->OS_CloseDlog();
}

TEST_F(DialogEventTest, FileDropsReachTheTargetWideFormFirst)
{
    // Option 128 makes item 1 a drop target. Item 2 is of the same kind without the option, so the
    // option must be what decides.
    FillDescription(mTree, 702, 300, 200,
                    {{1, kDlogItem_Text, 10, 10, 90, 290, "Drop here", 128}, {2, kDlogItem_Text, 100, 10, 190, 290, "No"}});
    HookDialog* dialog = Open(mTree);
    ASSERT_NE(dialog, nullptr);
    qm_testing::RunPending();
    std::string a = mFolder.Path() + "/a.txt", b = mFolder.Path() + "/b.txt";
    qm_test::WriteFileBytes(a, "a");
    qm_test::WriteFileBytes(b, "b");
    Log().clear();
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a, b}), noErr);
    // One drop calls both hooks, the wide one first, and each is given the target's item number.
    EXPECT_EQ(Joined(), "dropW 1 drop8 1");
    // Each path ends with a return, the last one too, so two files give two returns.
    EXPECT_EQ(std::count(dialog->mDropped8.begin(), dialog->mDropped8.end(), '\r'), 2);
    EXPECT_EQ(dialog->mDropped8.back(), '\r');
    EXPECT_NE(dialog->mDropped8.find(":a.txt\r"), std::string::npos) << dialog->mDropped8;
    EXPECT_EQ(dialog->mDropped8.find('/'), std::string::npos) << "colon paths";
    EXPECT_EQ(dialog->mDroppedW, dialog->mDropped8);
    EXPECT_EQ(gSetMouseCursor, 20);
    EXPECT_EQ(qm_testing::PlayedThemeSounds(), (std::vector<unsigned long>{kThemeSoundDragTargetDrop}));
    // The next events put the arrow back, one count each.
    qm_testing::Click(dialog->Window(), Point{195, 295});
    // Each event takes one from the counter, so a single click brings it from 20 to 19.
    EXPECT_EQ(gSetMouseCursor, 19);
    // The counter is global, so it is cleared here and does not reach into the next tests.
    gSetMouseCursor = 0;

    // Outside the target nothing is reported.
    Log().clear();
    // 150 down lies on item 2, which covers 100 to 190 but has no drop option.
    qm_testing::DragFiles(dialog->Window(), {Point{150, 50}}, {a});
    EXPECT_EQ(Joined(), "");
    dialog->OS_CloseDlog();
}

// A tab item whose one page is a dialog of the test; index -1 names no page.
class PageTab : public COS_DlogItem_Uni_Tab {
public:
    PageTab(COS_Dlog* dialog, long itemNo, COS_Dlog* page) : COS_DlogItem_Uni_Tab(dialog, itemNo), mPage(page)
    {
        // The type is set by hand, as this item is not built from a description.
        SetType(kDlogItem_Tab);
    }
    long CountTabsOW() override { return 1; }
    long GetCurTabOW() override { return mCurrent; }
    // Any index but 0 gives null, so setting mCurrent to -1 leaves the tab without a current page.
    COS_Dlog* GetDlogOW(long index) override { return index == 0 ? mPage : nullptr; }
    // Not owned by the tab: the test opens the page as a dialog and closes it itself.
    COS_Dlog* mPage;
    long mCurrent = 0;
};

// A tab item stands for the drop targets of its current page: the page's dialog gets the
// files; with no current page there is no target.
TEST_F(DialogEventTest, DropsOnATabPageReachThePageDialog)
{
    CB_LLArray pageTree;
    FillDescription(pageTree, 703, 300, 200, {{1, kDlogItem_Text, 10, 10, 90, 290, "Drop here", 128}});
    HookDialog* page = Open(pageTree);
    ASSERT_NE(page, nullptr);
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    std::string a = mFolder.Path() + "/a.txt";
    qm_test::WriteFileBytes(a, "a");
    // No item of the standard dialog has the drop option, so the drag is refused until the tab is
    // added.
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a}), -1857) << "no target yet";

    auto* tab = new PageTab(dialog, 9, page);
    dialog->AddDlogItem(tab);
    // The files are dropped on the outer dialog's window, but the point is checked against the
    // page's target, which covers 10 to 90 down. The outer dialog itself must record nothing.
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a}), noErr);
    EXPECT_NE(page->mDropped8.find(":a.txt\r"), std::string::npos) << page->mDropped8;
    EXPECT_EQ(page->mDroppedW, page->mDropped8);
    EXPECT_TRUE(dialog->mDropped8.empty());
    page->mDropped8.clear();
    // Outside the page's target nothing is reported.
    qm_testing::DragFiles(dialog->Window(), {Point{150, 50}}, {a});
    EXPECT_TRUE(page->mDropped8.empty());

    tab->mCurrent = -1;
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a}), -1857) << "no current page";
    // A page holding its own tab ends the search instead of looping.
    tab->mPage = dialog;
    tab->mCurrent = 0;
    // The tab now names its own dialog as its page, so following pages would come back to the
    // start for ever. The search must stop and report no target.
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a}), -1857);
    dialog->OS_CloseDlog();
    page->OS_CloseDlog();
}

// Without any target the drag as a whole fails with -1857, and no drop hook may have been called.
TEST_F(DialogEventTest, DropOnAWindowWithoutTargetIsRefused)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    std::string a = mFolder.Path() + "/a.txt";
    qm_test::WriteFileBytes(a, "a");
    EXPECT_EQ(qm_testing::DragFiles(dialog->Window(), {Point{50, 50}}, {a}), -1857);
    EXPECT_TRUE(dialog->mDropped8.empty());
    dialog->OS_CloseDlog();
}

// Detaching only marks the dialog as closed, and the object lives on until DeleteClosed_COS_Dlog
// goes through the closed ones and deletes them.
TEST_F(DialogEventTest, DeferredDeletionSweepsDetachedDialogs)
{
    HookDialog* dialog = OpenStandard();
    ASSERT_NE(dialog, nullptr);
    dialog->DlogDetach(nullptr);
    EXPECT_TRUE(dialog->Platform()->IsClosed());
    EXPECT_EQ(HookDialog::sLive, 1);
    DeleteClosed_COS_Dlog();
    EXPECT_EQ(HookDialog::sLive, 0);
}

}  // namespace
}  // namespace binding_test
