// Tests of the opening of dialogs as toolkit windows: window templates, items and their
// tags, the order of the hooks, the redraw tick, location, size and titles, palettes of a
// host, and failures.
#include <gtest/gtest.h>

#include "dialog_binding_support.h"
#include "vtable_slots.h"

namespace binding_test {
namespace {

// Each case fills a description tree, has Open turn it into a HookDialog on a toolkit window, and
// compares the window, controls and items with what the tree asked for. The hooks write to a
// shared Log() as they run, while HookDialog::sLive and the toolkit census count what still
// exists, so results can be checked after the dialog object has gone. Work that the opening
// defers, such as the redraw tick, happens when a test runs the event loop through RunPending or
// RunFor.
class DialogOpenTest : public BindingTest {};

// Items 3 and 4 are left out of the description and 6 and 7 build nothing, so this holds only if
// items are found by their number and not by their position in the tree.
TEST_F(DialogOpenTest, OpensAWindowWithItemsTaggedAndHooksInOrder)
{
    CB_LLArray tree;
    FillDescription(tree, 600, 300, 200,
                    {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK", 0, kBtnStyleDefault},
                     {2, kDlogItem_Check, 40, 10, 60, 90, "Check"},
                     {5, kDlogItem_Text, 70, 10, 90, 190, "Label"},
                     {6, 13, 0, 0, 10, 10},     // never built from a description
                     {7, kDlogItem_Unknown, 0, 0, 10, 10}});   // no platform item for it
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    WindowRef window = dialog->Window();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(qm_testing::WindowTitle(window), "Settings");
    Rect content{};
    // The content region is measured because the description's 300 by 200 means the inner area;
    // the structure region would add the title bar and frame.
    GetWindowBounds(window, kWindowContentRgn, &content);
    EXPECT_EQ(content.right - content.left, 300);
    EXPECT_EQ(content.bottom - content.top, 200);

    // Gaps in the numbers are skipped; unknown kinds make nothing.
    for (long number : {1L, 2L, 5L}) {
        // The signature and the item number together form the control's ID. The lookup through the
        // window and the one through the dialog must give the same control, and from that control
        // the way back must lead to the same dialog and item.
        ControlRef control = qm_testing::FindControl(window, kZIM3ControlSignature, number);
        ASSERT_NE(control, nullptr) << number;
        EXPECT_EQ(control, dialog->Control(number));
        EXPECT_EQ(ZIM_ControlDialog(control), dialog);
        EXPECT_EQ(ZIM_ControlItem(control), dialog->Item(number));
        EXPECT_EQ(dialog->Item(number)->GetItemNo(), number);
    }
    EXPECT_EQ(dialog->Item(6), nullptr);
    EXPECT_EQ(dialog->Item(7), nullptr);
    EXPECT_EQ(dialog->Item(2)->GetType(), kDlogItem_Check);

    // init, load, item state, show, first visible; the redraw tick comes with the loop.
    ASSERT_GE(Log().size(), 5u);
    // The expected text is exactly 27 characters long, so only the start of the log is fixed;
    // further entries may follow before the closing one checked next.
    EXPECT_EQ(Joined().substr(0, 27), "init load state stateEx 0,0");
    EXPECT_EQ(Log().back(), "visible shown");
    // The loop has not run since the opening, so the redraw timer is still waiting here.
    // RunPending lets it fire, and the count must then fall to 0.
    EXPECT_EQ(dialog->Platform()->CountTimers(), 1);
    qm_testing::RunPending();
    EXPECT_EQ(dialog->Platform()->CountTimers(), 0) << "the redraw tick fires once";
    // Timers started for the dialog put their number into mTicks, so an empty list shows that the
    // redraw tick is handled apart from them.
    EXPECT_TRUE(dialog->mTicks.empty()) << "the tick is no dialog timer";
    qm_testing::RunFor(1000);
    // The history starts with the watch, set while the dialog was opening, and the arrow must be
    // back by the end of the run.
    EXPECT_EQ(qm_testing::ThemeCursorHistory().front(), static_cast<unsigned long>(kThemeWatchCursor));
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeArrowCursor));
}

// The resizable bit outranks type 1, which gives a modal window with 0 and a document window with
// a grow box with 1. Type 0 gets the resizable template even without the bit.
TEST_F(DialogOpenTest, TemplateFollowsTypeAndResizeBits)
{
    struct Case {
        long type;
        long resizable;
        const char* window;   // title of the template's window before the dialog's own
        bool growBox;
    };
    const Case cases[] = {
        {1, 0, "small", false}, {2, 0, "fixed", false}, {3, 0, "small", false},
        {1, 1, "resizable", true}, {0, 0, "resizable", true},
    };
    for (const Case& c : cases) {
        CB_LLArray tree;
        // All five cases carry a maximum width of 400 above the width of 200, so room to grow does
        // not by itself bring a grow box; only the type and the resizable bit decide.
        FillDescription(tree, 601, 200, 100, {},
                        {{kDlogInfo_Type, c.type}, {kDlogInfo_WidthResizable, c.resizable}, {kDlogInfo_MaxWidth, 400}});
        // The window class of the template tells which one was used.
        HookDialog* dialog = Open(tree);
        ASSERT_NE(dialog, nullptr) << c.type;
        WindowAttributes attributes = 0;
        GetWindowAttributes(dialog->Window(), &attributes);
        EXPECT_EQ((attributes & kWindowResizableAttribute) != 0, c.growBox) << c.type << "/" << c.resizable;
        WindowClass windowClass = 0;
        GetWindowClass(dialog->Window(), &windowClass);
        // The name in the case is only a key to the expected class: "fixed" stands for movable
        // modal, "small" for modal and anything else for a document window.
        EXPECT_EQ(windowClass, std::string(c.window) == "fixed" ? kMovableModalWindowClass
                                : std::string(c.window) == "small" ? kModalWindowClass
                                                                   : kDocumentWindowClass)
            << c.type << "/" << c.resizable;
        // All rounds use number 601, so each dialog is closed before the next one opens.
        dialog->OS_CloseDlog();
    }
}

// The description sets nothing but the type, so both results must come from type 32 alone:
// attribute bit 0x200 set and the resizable bit clear.
TEST_F(DialogOpenTest, NoTitleBarTypeDropsTitleAndGrowBox)
{
    CB_LLArray tree;
    FillDescription(tree, 602, 200, 100, {}, {{kDlogInfo_Type, 32}});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    WindowAttributes attributes = 0;
    GetWindowAttributes(dialog->Window(), &attributes);
    EXPECT_NE(attributes & 0x200, 0u);
    EXPECT_EQ(attributes & kWindowResizableAttribute, 0u);
    dialog->OS_CloseDlog();
}

// Two dialogs are compared, one whose description sets the font flag and one that leaves it out.
// The difference must show in the font style record of a check box.
TEST_F(DialogOpenTest, HiddenOptionAndSmallFont)
{
    CB_LLArray tree;
    FillDescription(tree, 603, 200, 100,
                    {{1, kDlogItem_Check, 10, 10, 30, 90, "A", 1}, {2, kDlogItem_Check, 40, 10, 60, 90, "B"}},
                    {{kDlogInfo_FontFlags, 1}});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    // The small font is asked for in the description, and the opening has to carry it over into
    // the dialog's own open flags.
    EXPECT_NE(dialog->GetOpenFlags() & kDlogOpen_SmallFont, 0);
    SInt16 size = 0;
    EXPECT_EQ(GetControlData(dialog->Control(2), 0, kControlSizeTag, sizeof size, &size, nullptr), noErr);
    EXPECT_EQ(size, kControlSizeSmall);
    ControlFontStyleRec font{};
    EXPECT_EQ(GetControlData(dialog->Control(2), 0, kControlFontStyleTag, sizeof font, &font, nullptr), noErr);
    // The flags of a ControlFontStyleRec tell which of its fields count. 7 covers font, face and
    // size, so the size of 9 checked next is in force.
    EXPECT_EQ(font.flags, 7);
    EXPECT_EQ(font.size, 9);
    dialog->OS_CloseDlog();

    CB_LLArray plain;
    FillDescription(plain, 604, 200, 100, {{1, kDlogItem_Check, 10, 10, 30, 90, "A"}});
    dialog = Open(plain);
    ASSERT_NE(dialog, nullptr);
    // The same record is filled again. With flags of 1 only the font field counts this time, which
    // is why the size is not compared.
    EXPECT_EQ(GetControlData(dialog->Control(1), 0, kControlFontStyleTag, sizeof font, &font, nullptr), noErr);
    EXPECT_EQ(font.flags, 1);
    EXPECT_EQ(font.font, kControlFontSmallSystemFont);
    dialog->OS_CloseDlog();
}

// The same hidden wait item is opened twice, first with 0x10 and then through the plain Open, so
// the flag is the only thing that can make it visible.
TEST_F(DialogOpenTest, OpenFlag0x10ShowsItemsThatAskToStartHidden)
{
    // 0x10 reads the description from the first parameter like 0x80.
    CB_LLArray tree;
    FillDescription(tree, 605, 200, 100, {{1, kDlogItem_Wait, 10, 10, 26, 26, nullptr, 1}});
    // OpenDlogf takes its parameters as plain longs, hence the cast of the tree's address. The
    // tree is a local of the test and stays in place for both openings.
    auto* dialog = static_cast<HookDialog*>(
        Mgr().OpenDlogf(kDlogOpen_FromObjTab, 605, reinterpret_cast<long>(&tree), 0L));
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsControlVisible(dialog->Control(1)));
    dialog->OS_CloseDlog();

    dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(IsControlVisible(dialog->Control(1)));
    EXPECT_EQ(GetControl32BitValue(dialog->Control(1)), 0) << "hidden arrows stand still";
    dialog->OS_CloseDlog();
}

// Each failure must leave nothing behind: no dialog object, no window and no watch cursor. The
// caller learns of it only through the null pointer.
TEST_F(DialogOpenTest, FailuresOpenNothing)
{
    // Without a template in the resources the opening fails instead of showing nothing.
    delete mResources;
    // The new resource file holds a single XVER entry, so a search for a window template finds
    // none. The pointer goes back into mResources, as the scope it named before has just been
    // deleted.
    mResources = new qm_test::FrameworkResourceScope(mFolder.Path() + "/Empty.rsrc",
                                                     {{QMFourChar("XVER"), 1, std::string("x")}});
    CB_LLArray tree;
    FillDescription(tree, 606, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
    EXPECT_EQ(Open(tree), nullptr);
    EXPECT_EQ(HookDialog::sLive, 0);
    // The failed opening must put the arrow back as well, or the user would be left with the watch
    // cursor.
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeArrowCursor));
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);

    // No description source named: 29015.
    EXPECT_EQ(Mgr().OpenDlogf(0, 607, 0L), nullptr);
    EXPECT_EQ(HookDialog::sLive, 0);
}

// A description whose size cannot be read ends the opening with that error: no window is
// left, shown or not, and no dialog object.
TEST_F(DialogOpenTest, ADescriptionWhoseSizeCannotBeReadOpensNothing)
{
    // The hook gets the new dialog object while Open is still at work, which is the one chance to
    // make the tree vanish before its size is read.
    mApp->mOnNew = [](HookDialog* dialog) { dialog->mLoseDescriptionTree = true; };
    CB_LLArray tree;
    FillDescription(tree, 613, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
    EXPECT_EQ(Open(tree), nullptr);
    EXPECT_EQ(HookDialog::sLive, 0);
    // The first visible hook logs an entry that starts with this word, so its absence shows that
    // the opening stopped before the window was shown.
    EXPECT_EQ(Joined().find("visible"), std::string::npos) << Joined();
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
    EXPECT_EQ(qm_testing::CurrentThemeCursor(), static_cast<unsigned long>(kThemeArrowCursor));

    // The same description opens once its tree stays.
    mApp->mOnNew = nullptr;
    // The hook sits on the application and not on a dialog, so it had to be removed first or it
    // would have made this second opening fail too.
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    dialog->OS_CloseDlog();
}

// A close from inside the first visible hook comes while Open still uses the object. The dialog is
// therefore only hidden, Open returns a valid pointer, and the redraw tick does the deletion.
TEST_F(DialogOpenTest, DialogClosedWhileItOpensGoesAtTheRedrawTick)
{
    mApp->mOnNew = [](HookDialog* dialog) {
        // The test has no pointer to the dialog until Open returns, so the hook for new dialogs
        // installs the one that closes it.
        dialog->mOnFirstVisible = [](HookDialog* self) {
            self->OS_CloseDlog();
            // Written right after the close; it reads the global count and not the object, so the
            // line would also work if the dialog were already gone.
            Log().push_back(HookDialog::sLive == 1 ? "alive" : "gone");
        };
    };
    CB_LLArray tree;
    FillDescription(tree, 612, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Log().back(), "alive");
    // The pointer may be used up to this point. After RunPending below the dialog is deleted, and
    // only the log and the global counts are read.
    EXPECT_FALSE(IsWindowVisible(dialog->Window()));
    qm_testing::RunPending();   // the redraw tick after the opening
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_EQ(Log().back(), "deleted");
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().timers, 0);
}

// A timer is stopped by its handle, and a handle that has already been stopped is refused with an
// error. The second half covers a dialog that closes itself from its own timer.
TEST_F(DialogOpenTest, TimersStopAndUnknownTimerAnswers108)
{
    CB_LLArray tree;
    FillDescription(tree, 608, 200, 100, {});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    // Lets the redraw tick pass first, so that the timers seen below are the ones started here.
    qm_testing::RunPending();
    __EventLoopTimer* timer = dialog->Platform()->OS_StartTimerOW(100, 7);
    ASSERT_NE(timer, nullptr);
    qm_testing::RunFor(250);
    // The first firing does not wait for a full interval: 250 holds only two whole intervals of
    // 100, yet three ticks arrive.
    EXPECT_EQ(dialog->mTicks, (std::vector<long>{7, 7, 7}));
    EXPECT_EQ(dialog->Platform()->OS_StopTimerOW(timer), 0);
    // The timer was removed by the call before, so the same handle is now unknown and answers -108
    // instead of 0.
    EXPECT_EQ(dialog->Platform()->OS_StopTimerOW(timer), -108);
    qm_testing::RunFor(500);
    EXPECT_EQ(dialog->mTicks.size(), 3u);

    // A dialog that closes itself from its timer goes at once, with its timer.
    dialog->mOnTimer = [](HookDialog* self, long) { self->OS_CloseDlog(); };
    dialog->Platform()->OS_StartTimerOW(100, 8);
    // Unlike a close during the opening, this one needs no later tick: the dialog and its timer
    // must be gone when the run returns.
    qm_testing::RunFor(100);
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().timers, 0);
}

TEST_F(DialogOpenTest, LocationFallsBackOffScreenAndSizeAndTitle)
{
    // Screen rectangles run top, left, bottom, right. The first screen starts 22 down, and the
    // second one lies to its right, from 1024 to 2048 across.
    qm_testing::SetScreens({{22, 0, 768, 1024}, {0, 1024, 900, 2048}});
    CB_LLArray tree;
    FillDescription(tree, 609, 200, 100, {});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    struct Case {
        long top, left, wantTop, wantLeft;
    };
    // 50, 1500 lies on the second screen and is kept. 5000, 5000 is on neither screen, and 10, 10
    // is above the first screen's top of 22, so both fall back to 60, 60.
    for (const Case& c : {Case{100, 200, 100, 200}, Case{50, 1500, 50, 1500}, Case{5000, 5000, 60, 60},
                          Case{10, 10, 60, 60}}) {
        EXPECT_EQ(dialog->OS_SetLocation(c.top, c.left), 0);
        EXPECT_EQ(dialog->OS_GetLocationTop(), c.wantTop) << c.top << "," << c.left;
        EXPECT_EQ(dialog->OS_GetLocationLeft(), c.wantLeft) << c.top << "," << c.left;
    }
    // Height comes first here, as with top and left in OS_SetLocation: 150 is the height and 250
    // the width.
    EXPECT_EQ(dialog->OS_SizeDlog(150, 250), 0);
    EXPECT_EQ(dialog->OS_GetWidth(), 250);
    EXPECT_EQ(dialog->OS_GetHeight(), 150);

    dialog->OS_SetTitle(T("Caf\x8E"));   // Mac Roman é
    EXPECT_EQ(qm_testing::WindowTitle(dialog->Window()), "Caf\xC3\xA9");
    CString title;
    // Reading the title back must give the Mac Roman byte again, although the window itself
    // reported the text as UTF-8.
    EXPECT_EQ(dialog->Platform()->OS_GetTitleOW(title), 1);
    EXPECT_STREQ(title.Get(), "Caf\x8E");
    CWString wide;
    // The literal is split because b and e are hexadecimal digits, which the escape before them
    // would otherwise swallow.
    wide.SetUTF8(T("\xC3\x9C" "ber"));
    dialog->OS_SetTitleW(wide);
    EXPECT_EQ(qm_testing::WindowTitle(dialog->Window()), "\xC3\x9C" "ber");
    // This dialog has no items at all, so there is no focus item to name. Setting the focus to an
    // item number that does not exist gives a different code, 29002.
    EXPECT_EQ(dialog->Platform()->OS_GetFocusItemOW(), 29015);
    EXPECT_EQ(dialog->OS_SetFocusItem(99), 29002);
    dialog->OS_CloseDlog();
}

// Item 3, the password field, must take the focus when asked; for the button the outcome depends
// on the system's keyboard setting.
TEST_F(DialogOpenTest, FocusPartFollowsItemType)
{
    CB_LLArray tree;
    FillDescription(tree, 610, 300, 200,
                    {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"},
                     {2, kDlogItem_Check, 40, 10, 60, 90, "Check"},
                     {3, kDlogItem_Edit, 70, 10, 92, 190, nullptr, 0, kEditStylePassword}});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    // The edit part takes the focus; buttons and boxes only with full keyboard access,
    // and the toolkit's answer is passed on.
    EXPECT_EQ(dialog->OS_SetFocusItem(3), 0);
    ControlRef focus = nullptr;
    GetKeyboardFocus(dialog->Window(), &focus);
    EXPECT_EQ(focus, dialog->Control(3));
    // No fixed value is expected. The same request goes straight to the toolkit with part 10, and
    // both answers must agree.
    EXPECT_EQ(dialog->OS_SetFocusItem(1), SetKeyboardFocus(dialog->Window(), dialog->Control(1), 10));
    dialog->OS_CloseDlog();
}

// With this host the dialog makes no window of its own: its controls go into the host's window,
// and title and size are reported to the host.
TEST_F(DialogOpenTest, InDesignPaletteGoesThroughTheHost)
{
    mHost.type = kZIMHostInDesign;
    // The host's panel: a control inside the host's window; items sit relative to it.
    Rect bounds{100, 100, 500, 600};
    WindowRef hostWindow = nullptr;
    CreateNewWindow(kFloatingWindowClass, 0, &bounds, &hostWindow);
    ControlRef root = nullptr, panel = nullptr;
    GetRootControl(hostWindow, &root);
    // The panel is 300 wide and 200 high, the size the description asks for, and starts at 20, 30
    // so that a missing offset would show in the item's position.
    Rect panelBounds{20, 30, 220, 330};
    CreateUserPaneControl(hostWindow, &panelBounds, kControlSupportsEmbedding, &panel);
    EmbedControl(panel, root);
    // For this host the palette field carries a control, so the panel is cast to the window type.
    // The QuarkXPress test below puts a real window there.
    mHost.palette = reinterpret_cast<WindowRef>(panel);

    CB_LLArray tree;
    FillDescription(tree, 611, 300, 200, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK", 0, kBtnStyleDefault}});
    HookDialog* dialog = Open(tree, kDlogOpen_HostPalette);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Window(), hostWindow);
    Rect control{};
    GetControlBounds(dialog->Control(1), &control);
    // The panel's top of 20 plus the item's 10 plus 1 gives 31. The left edge has no extra 1: 30
    // plus 10 gives 40.
    EXPECT_EQ(control.top, 20 + 10 + 1);
    EXPECT_EQ(control.left, 30 + 10);
    ASSERT_FALSE(mHost.titles.empty());
    EXPECT_EQ(mHost.titles.front(), "611:Settings");
    // Exactly one size report is expected, holding the dialog number, the width and the height.
    EXPECT_EQ(mHost.sizes, (std::vector<std::vector<long>>{{611, 300, 200}}));
    // Shown without focus, and the default button waits until the palette is activated.
    ControlRef button = nullptr;
    GetWindowDefaultButton(hostWindow, &button);
    EXPECT_EQ(button, nullptr);
    // The default button is kept in the dialog's cache meanwhile, so it is not lost while the
    // window has none.
    EXPECT_EQ(dialog->Platform()->GetBaseDialog()->GetCachedDefaultBtn(), dialog->Control(1));

    dialog->OS_CloseDlog();
    EXPECT_EQ(HookDialog::sLive, 0);
    EXPECT_TRUE(IsValidWindowPtr(hostWindow)) << "the host keeps its window";
    DisposeWindow(hostWindow);
}

// Both loader kinds run through the same steps; they differ in how the group is recognised and in
// which control the host resizes.
TEST_F(DialogOpenTest, QuarkXPressPalettesCarryTheirItemsInAPaletteGroup)
{
    mHost.type = kZIMHostQuarkXPress;
    struct Case {
        long loader;
        bool marked;  // the XDK 8 kind marks its group with a sub-control
    };
    for (const Case& c : {Case{kZIMHostCodeQuarkXPress8, true}, Case{kZIMHostCodeQuarkXPress7, false}}) {
        mHost.loaderCode = c.loader;
        Rect bounds{100, 100, 500, 600};
        WindowRef hostWindow = nullptr;
        CreateNewWindow(kFloatingWindowClass, 0, &bounds, &hostWindow);
        ControlRef root = nullptr, master = nullptr, group = nullptr, marker = nullptr;
        GetRootControl(hostWindow, &root);
        Rect masterBounds{40, 10, 240, 310};
        CreateUserPaneControl(hostWindow, &masterBounds, kControlSupportsEmbedding, &master);
        EmbedControl(master, root);
        // The master's first child is the group: XDK 7 takes it when it is empty, XDK 8 when
        // it holds the marker.
        Rect inner{40, 10, 240, 310};
        CreateUserPaneControl(hostWindow, &inner, kControlSupportsEmbedding, &group);
        EmbedControl(group, master);
        if (c.marked) {
            Rect dot{41, 11, 42, 12};
            // The marker is a single pixel with no feature bits, so it is a child of the group but
            // cannot hold controls itself.
            CreateUserPaneControl(hostWindow, &dot, 0, &marker);
            EmbedControl(marker, group);
            ControlID id{0x7A696D50, 1};  // 'zimP'
            SetControlID(marker, &id);
        }
        mHost.palette = hostWindow;

        CB_LLArray tree;
        FillDescription(tree, 612, 300, 200, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
        HookDialog* dialog = Open(tree, kDlogOpen_HostPalette);
        ASSERT_NE(dialog, nullptr) << c.loader;
        COS_Dlog_Mac* platform = dialog->Platform();
        // The test hands over only the window, so the dialog must have found the group by itself
        // among the nested controls.
        EXPECT_EQ(platform->GetPaletteGroupControl(), group) << c.loader;
        if (c.marked) {
            ControlID id{0, 0};
            GetControlID(marker, &id);
            EXPECT_EQ(id.id, 2) << "the marker is taken";
        }
        ControlRef parent = nullptr;
        GetSuperControl(dialog->Control(1), &parent);
        EXPECT_EQ(parent, group) << c.loader;
        Rect item{};
        GetControlBounds(dialog->Control(1), &item);
        EXPECT_EQ(item.top, 40 + 10 + 1) << "items sit below the group's top";

        // The host resizes the group: the dialog follows with the change.
        dialog->mResizes.clear();
        Rect grown{40, 10, 290, 360};
        // The new rectangle is 350 wide (360 less 10) and 250 high (290 less 40). In the unmarked
        // round only the master is changed, so the group must be made to follow it.
        SetControlBounds(c.marked ? group : master, &grown);
        ASSERT_FALSE(dialog->mResizes.empty()) << c.loader;
        EXPECT_EQ(dialog->mResizes.back()[2], 350) << c.loader;
        EXPECT_EQ(dialog->mResizes.back()[3], 250) << c.loader;
        Rect now{};
        GetControlBounds(group, &now);
        EXPECT_EQ(now.bottom, 290) << "the group takes the master's bounds";

        platform->DumpControls();  // a diagnostic: it only writes to the log
        // The dialog closes before the host's window is disposed, because its controls live inside
        // that window.
        dialog->OS_CloseDlog();
        DisposeWindow(hostWindow);
    }
}

TEST_F(DialogOpenTest, RegisteredAtStartOfTheCore)
{
    // The framework without the toolkit layer makes no platform object; with it, a
    // COS_Dlog_Mac.
    ZIM_SetDlogPlatformHooks(nullptr);
    EXPECT_EQ(ZIM_NewPlatformDialog(1, nullptr), nullptr);
    // The registration is global, so this also restores it for the tests that run afterwards.
    ZIM_InstallCarbonDialogs();
    COS_Dlog_Uni* platform = ZIM_NewPlatformDialog(1, nullptr);
    EXPECT_NE(dynamic_cast<COS_Dlog_Mac*>(platform), nullptr);
    delete platform;
}

// The platform's OK close is a virtual operation of its own, the first after the 34 it
// inherits, and closes the dialog as the plain close does.
TEST_F(DialogOpenTest, TheOKCloseFollowsTheInheritedOperationsAndClosesTheDialog)
{
    using qm_test::SlotOf;
    const long first = SlotOf(&COS_Dlog_Uni::OS_OpenDlogOW);
    const long placement = SlotOf(&COS_Dlog_Uni::OS_SetWindowPlacementOW);
    // The cast spells out the signature, which picks the one function meant should the name be
    // overloaded.
    const long okClose = SlotOf(static_cast<short (COS_Dlog_Mac::*)(long)>(&COS_Dlog_Mac::OS_CloseOKOW));
    ASSERT_GE(first, 0);
    // First and last slot are both counted, so a distance of 33 means 34 operations. A virtual
    // function added or moved between them would shift the slots and fail here.
    EXPECT_EQ(placement - first, 33) << "34 inherited operations";
    EXPECT_EQ(okClose, placement + 1);

    CB_LLArray tree;
    FillDescription(tree, 613, 200, 100, {{1, kDlogItem_Btn, 10, 10, 30, 90, "OK"}});
    HookDialog* dialog = Open(tree);
    ASSERT_NE(dialog, nullptr);
    // The redraw tick is run off first, so the deletion seen below is the work of the close
    // itself.
    qm_testing::RunPending();
    COS_Dlog_Mac* platform = dialog->Platform();
    EXPECT_EQ(platform->OS_CloseOKOW(1), 1);
    EXPECT_EQ(HookDialog::sLive, 0) << "closed outside any handler: deleted at once";
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 0);
}

}  // namespace
}  // namespace binding_test
