// test_toolkit_windows.cpp — windows of the toolkit: creation, attributes, bounds and their
// events, activation, user focus, sheets, groups, invalid area, and menus with the scripted
// choice.
#include <string>
#include <vector>

#include "qm_test_support.h"
#include "toolkit_test_support.h"

using qm_test::CfText;
using qm_test::ToolkitTest;

namespace {

// One bounds event as RecordBounds saw it. Storing the values lets a test check them after the
// dispatch, when the event itself is out of reach.
struct BoundsEvent {
    UInt32 kind;
    UInt32 attributes;
    Rect current;
    Rect original;
    Rect previous;
};

OSStatus RecordBounds(EventHandlerCallRef, EventRef event, void* data)
{
    // Fills in the kind and starts the other fields at zero, since the status of the reads below
    // is not checked.
    BoundsEvent e{GetEventKind(event), 0, {}, {}, {}};
    GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof e.attributes, nullptr, &e.attributes);
    GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof e.current, nullptr, &e.current);
    GetEventParameter(event, kEventParamOriginalBounds, typeQDRectangle, nullptr, sizeof e.original, nullptr, &e.original);
    GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof e.previous, nullptr, &e.previous);
    static_cast<std::vector<BoundsEvent>*>(data)->push_back(e);
    // Declining makes the recorder a mere onlooker: the event goes on as if it were not there.
    return eventNotHandledErr;
}

class ToolkitWindowsTest : public ToolkitTest {
protected:
    WindowRef Make(WindowClass windowClass = kDocumentWindowClass, WindowAttributes attributes = 0)
    {
        // Top, left, bottom, right: a content area 200 high and 300 wide at (100, 100). The
        // numbers expected in the tests below are counted from this rectangle.
        Rect bounds{100, 100, 300, 400};
        WindowRef window = nullptr;
        EXPECT_EQ(CreateNewWindow(windowClass, attributes, &bounds, &window), noErr);
        return window;
    }
};

}  // namespace

TEST_F(ToolkitWindowsTest, ANewWindowIsHiddenWithItsStateAndARoot)
{
    WindowRef window = Make(kDocumentWindowClass, kWindowCloseBoxAttribute);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(GetWindowKind(window), kApplicationWindowKind);
    EXPECT_NE(HIViewGetRoot(window), nullptr);
    Rect content{}, structure{};
    GetWindowBounds(window, kWindowContentRgn, &content);
    GetWindowBounds(window, kWindowStructureRgn, &structure);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(structure.top, 78);   // the title bar above the content
    // Sets the standard handler and clears the close box in one call. The exact comparison below
    // would fail if the close box were still set or any other attribute had been added.
    ChangeWindowAttributes(window, kWindowStandardHandlerAttribute, kWindowCloseBoxAttribute);
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    EXPECT_EQ(attributes, static_cast<WindowAttributes>(kWindowStandardHandlerAttribute));
    SetWRefCon(window, 1234);
    SetWindowKind(window, 2001);
    EXPECT_EQ(GetWRefCon(window), 1234);
    EXPECT_EQ(GetWindowKind(window), 2001);
    SetWindowTitleWithCFString(window, CfText("Liste"));
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(window, &title);
    EXPECT_EQ(qm_test::TakeText(title), "Liste");
    EXPECT_EQ(GetWindowFromPort(GetWindowPort(window)), window);

    // Starts as some pointer that is not null, so that the null found after the failed call must
    // have been written by it. The pointer is compared but never used as a window.
    WindowRef none = reinterpret_cast<WindowRef>(&attributes);
    EXPECT_EQ(CreateNewWindow(99, 0, &content, &none), errUnrecognizedWindowClass);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CreateWindowFromNib(nullptr, CfText("main"), &none), -43);
    EXPECT_EQ(none, nullptr);
}

TEST_F(ToolkitWindowsTest, ProgramAndUserBoundsChangesSendTheirEvents)
{
    WindowRef window = Make();
    std::vector<BoundsEvent> seen;
    const EventTypeSpec kBounds[] = {{kEventClassWindow, kEventWindowBoundsChanging},
                                     {kEventClassWindow, kEventWindowBoundsChanged},
                                     {kEventClassWindow, kEventWindowResizeStarted},
                                     {kEventClassWindow, kEventWindowResizeCompleted}};
    InstallWindowEventHandler(window, RecordBounds, 4, kBounds, &seen, nullptr);
    // The new position is given as horizontal, then vertical: left becomes 10 and top 50. With the
    // size kept at 300 by 200, right is 310 and bottom 250. The one move sends two events,
    // changing and then changed.
    MoveWindow(window, 10, 50, false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, kEventWindowBoundsChanged);
    // The size stayed the same, so the origin flag must stand alone.
    EXPECT_EQ(seen[1].attributes, static_cast<UInt32>(kWindowBoundsChangeOriginChanged));
    // Both events carry the bounds before the move as the original and previous bounds, and
    // the bounds after it as the current ones (top, left, bottom, right).
    auto sides = [](const Rect& r) { return std::vector<short>{r.top, r.left, r.bottom, r.right}; };
    for (const BoundsEvent& e : seen) {
        EXPECT_EQ(sides(e.original), (std::vector<short>{100, 100, 300, 400})) << e.kind;
        EXPECT_EQ(sides(e.previous), (std::vector<short>{100, 100, 300, 400})) << e.kind;
        EXPECT_EQ(sides(e.current), (std::vector<short>{50, 10, 250, 310})) << e.kind;
    }
    seen.clear();
    // Two steps of a user's resize, each given as width and height. One started event, a changing
    // and a changed event for each step, and one completed event make six.
    qm_testing::UserResize(window, {{320, 220}, {340, 230}});
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].kind, kEventWindowResizeStarted);
    EXPECT_EQ(seen[1].attributes, static_cast<UInt32>(kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged));
    // Index 3 is the changing event of the second step: the left side is still 10 and the new
    // width 340, so the right side is 350.
    EXPECT_EQ(seen[3].current.right, 10 + 340);
    EXPECT_EQ(seen[5].kind, kEventWindowResizeCompleted);
    HIRect root{};
    HIViewGetFrame(HIViewGetRoot(window), &root);
    EXPECT_EQ(root.size.width, 340);   // the root follows the content

    // A bounds-changing handler may change what the window takes.
    const EventTypeSpec kChanging = {kEventClassWindow, kEventWindowBoundsChanging};
    // Installed last, so it runs before RecordBounds, and its noErr ends the chain for changing
    // events. The window takes its bounds from the event after the handler has written the altered
    // rectangle back.
    InstallWindowEventHandler(
        window,
        [](EventHandlerCallRef, EventRef event, void*) -> OSStatus {
            Rect r{};
            GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof r, nullptr, &r);
            // Fixes the height at 100 and leaves the width alone, so the 500 by 500 asked for
            // below becomes 500 wide and 100 high.
            r.bottom = static_cast<short>(r.top + 100);
            SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof r, &r);
            return noErr;
        },
        1, &kChanging, nullptr, nullptr);
    SizeWindow(window, 500, 500, true);
    Rect now{};
    GetWindowBounds(window, kWindowContentRgn, &now);
    EXPECT_EQ(now.bottom - now.top, 100);
    EXPECT_EQ(now.right - now.left, 500);

    // The scripted movement has to be queued before DragWindow, which carries it out. It is 5
    // across and 7 down: left goes from 10 to 15 and top from 50 to 57.
    qm_testing::QueueWindowDrag(5, 7);
    Point start{60, 20};
    DragWindow(window, start, nullptr);
    GetWindowBounds(window, kWindowContentRgn, &now);
    EXPECT_EQ(now.left, 15);
    EXPECT_EQ(now.top, 57);
}

TEST_F(ToolkitWindowsTest, SelectingMovesTheActivationAndTheUserFocusFollowsTheFront)
{
    std::vector<std::string> log;
    // Logs a window's name with "+" when it is activated and "-" when it is deactivated. The
    // handler reads its entry through the data pointer, so the caller must hold on to the returned
    // owner while the activation changes.
    auto watch = [&](WindowRef w, const char* name) {
        const EventTypeSpec kActivation[] = {{kEventClassWindow, kEventWindowActivated},
                                             {kEventClassWindow, kEventWindowDeactivated}};
        auto* entry = new std::pair<std::vector<std::string>*, std::string>(&log, name);
        InstallWindowEventHandler(
            w,
            [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
                auto* e = static_cast<std::pair<std::vector<std::string>*, std::string>*>(data);
                e->first->push_back(e->second + (GetEventKind(event) == kEventWindowActivated ? "+" : "-"));
                return eventNotHandledErr;
            },
            2, kActivation, entry, nullptr);
        return std::unique_ptr<std::pair<std::vector<std::string>*, std::string>>(entry);
    };
    WindowRef a = Make();
    WindowRef b = Make();
    auto wa = watch(a, "a");
    auto wb = watch(b, "b");
    ShowWindow(a);
    ShowWindow(b);
    SelectWindow(a);
    SelectWindow(b);
    // Selecting b deactivates a before it activates b. The log is compared here, before the hiding
    // and disposing below can add to it.
    EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
    EXPECT_EQ(GetUserFocusWindow(), b);
    // A window can be given the user focus without being in front: b was selected last, yet a now
    // has the focus.
    SetUserFocusWindow(a);
    EXPECT_EQ(GetUserFocusWindow(), a);
    HideWindow(a);
    EXPECT_EQ(GetUserFocusWindow(), b);   // a hidden focus window gives way to the front
    DisposeWindow(b);
    // With a hidden and b gone, no window is left to take the focus.
    EXPECT_EQ(GetUserFocusWindow(), nullptr);
}

TEST_F(ToolkitWindowsTest, GroupsAreSiblingsAndTheModalGroupHasItsName)
{
    WindowGroupRef mine = nullptr;
    ASSERT_EQ(CreateWindowGroup(kWindowGroupAttrSelectAsLayer, &mine), noErr);
    WindowGroupRef first = mine;
    // Going back from the new group finds the first sibling, as false asks for the previous one.
    // The loop below then walks forward through the whole row and collects the names.
    while (WindowGroupRef previous = GetWindowGroupSibling(first, false))
        first = previous;
    std::vector<std::string> names;
    for (WindowGroupRef g = first; g != nullptr; g = GetWindowGroupSibling(g, true)) {
        CFStringRef name = nullptr;
        CopyWindowGroupName(g, &name);
        names.push_back(qm_test::TakeText(name));
    }
    // An assertion that ends the test, because the lines below index into the list.
    ASSERT_GE(names.size(), 8u);
    EXPECT_EQ(names[2], "com.apple.HIToolbox.windowgroups.modal");
    EXPECT_EQ(names.back(), "");   // the new group, unnamed
    WindowRef window = Make(kMovableModalWindowClass);
    EXPECT_EQ(GetWindowGroup(window), GetWindowGroupOfClass(kMovableModalWindowClass));
    SetWindowGroup(window, mine);
    EXPECT_EQ(GetWindowGroup(window), mine);
    // The group is released while the window is still in it. The window must end up in some other
    // group, and the stale reference is refused on the second release.
    EXPECT_EQ(ReleaseWindowGroup(mine), noErr);
    EXPECT_EQ(ReleaseWindowGroup(mine), errInvalidWindowGroupRef);
    EXPECT_NE(GetWindowGroup(window), mine);
}

TEST_F(ToolkitWindowsTest, SheetsHangFromTheirParent)
{
    WindowRef parent = Make();
    WindowRef sheet = Make(kSheetWindowClass);
    ShowWindow(parent);
    EXPECT_EQ(ShowSheetWindow(sheet, parent), noErr);
    EXPECT_TRUE(IsWindowVisible(sheet));
    WindowRef back = nullptr;
    GetSheetWindowParent(sheet, &back);
    EXPECT_EQ(back, parent);
    EXPECT_EQ(HideSheetWindow(sheet), noErr);
    EXPECT_FALSE(IsWindowVisible(sheet));
    // A sheet that is already hidden cannot be hidden again, and on the next line a window is
    // refused as its own parent.
    EXPECT_EQ(HideSheetWindow(sheet), errInvalidWindowRef);
    EXPECT_EQ(ShowSheetWindow(sheet, sheet), errInvalidWindowRef);
}

TEST_F(ToolkitWindowsTest, TheInvalidAreaCollectsRectanglesUntilValidated)
{
    WindowRef window = Make();
    // The cover reaches to 15, so it contains a, which ends at 10, and does not touch b, which
    // starts at 20.
    Rect a{0, 0, 10, 10}, b{20, 20, 30, 30}, cover{0, 0, 15, 15};
    InvalWindowRect(window, &a);
    InvalWindowRect(window, &b);
    // The two rectangles stay separate entries and are not merged into one that spans both.
    EXPECT_EQ(qm_testing::InvalidRects(window).size(), 2u);
    ValidWindowRect(window, &cover);
    ASSERT_EQ(qm_testing::InvalidRects(window).size(), 1u);
    EXPECT_TRUE(EqualRect(&qm_testing::InvalidRects(window)[0], &b));
    RgnHandle rgn = NewRgn();
    RectRgn(rgn, &b);
    // The region form removes b just as the rectangle form removed a. The region still belongs to
    // the test, which disposes of it.
    ValidWindowRgn(window, rgn);
    DisposeRgn(rgn);
    EXPECT_TRUE(qm_testing::InvalidRects(window).empty());
}

TEST_F(ToolkitWindowsTest, TheDefaultAndCancelButtonsMustBelongToTheWindow)
{
    WindowRef window = Make();
    WindowRef other = Make();
    Rect r{0, 0, 20, 80};
    ControlRef mine = nullptr, foreign = nullptr;
    CreatePushButtonControl(window, &r, nullptr, &mine);
    CreatePushButtonControl(other, &r, nullptr, &foreign);
    EXPECT_EQ(SetWindowDefaultButton(window, mine), noErr);
    // The button exists but sits in the other window, so the call is refused and the cancel button
    // stays unset.
    EXPECT_EQ(SetWindowCancelButton(window, foreign), errUnknownControl);
    ControlRef now = nullptr;
    GetWindowDefaultButton(window, &now);
    EXPECT_EQ(now, mine);
    // The variable still holds the default button from the call above, so the null shows that the
    // getter writes its output when there is no button.
    GetWindowCancelButton(window, &now);
    EXPECT_EQ(now, nullptr);
}

TEST_F(ToolkitWindowsTest, MenusAnswerWithTheScriptedChoice)
{
    MenuRef menu = nullptr;
    CreateNewMenu(2903, 0, &menu);
    // A Pascal string: the first byte is the length, 11 characters. The semicolons separate the
    // items, which makes four, with the dash counted as item 3.
    static const unsigned char kItems[] = "\x0b" "One;Two;-;X";
    AppendMenu(menu, kItems);
    EXPECT_EQ(CountMenuItems(menu), 4);
    // The command ID ties item 2 to the command. The item is then disabled by its index and
    // enabled again by its command, with a null menu standing for no particular one.
    SetMenuItemCommandID(menu, 2, kHICommandClose);
    DisableMenuItem(menu, 2);
    EnableMenuCommand(nullptr, kHICommandClose);   // every menu, and menus made later
    EXPECT_TRUE(IsMenuItemEnabled(menu, 2));
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandClose));
    CheckMenuItem(menu, 1, true);
    CharParameterMark mark = 0;
    GetItemMark(menu, 1, &mark);
    EXPECT_EQ(mark, checkMark);
    Str255 text{};
    GetMenuItemText(menu, 4, text);
    // The text comes back as a Pascal string too, so the length is in text[0] and the characters
    // begin at text + 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "X");

    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), 0);   // nobody chose
    qm_testing::ChooseMenuItem(2);
    // The menu ID is in the high 16 bits and the item in the low 16: 2903 * 65536 + 2 = 190251010.
    EXPECT_EQ(PopUpMenuSelect(menu, 0, 0, 1), (2903L << 16) | 2);
    qm_testing::ChooseMenuItem(4);
    UInt32 type = 0;
    MenuID id = 0;
    MenuItemIndex item = 0;
    EXPECT_EQ(ContextualMenuSelect(menu, Point{}, false, 0, nullptr, nullptr, &type, &id, &item), noErr);
    EXPECT_EQ(type, static_cast<UInt32>(kCMMenuItemSelected));
    EXPECT_EQ(id, 2903);
    EXPECT_EQ(item, 4);
    // A scripted choice is used up by one selection. Nothing is queued for this second call, so it
    // counts as cancelled and the item, 4 until now, is set to 0.
    EXPECT_EQ(ContextualMenuSelect(menu, Point{}, false, 0, nullptr, nullptr, &type, &id, &item), userCanceledMenuErr);
    EXPECT_EQ(item, 0);
    // Asks for ten items where four exist; the count may run past the end of the menu.
    DeleteMenuItems(menu, 1, 10);
    EXPECT_EQ(CountMenuItems(menu), 0);
    DisposeMenu(menu);
    EXPECT_FALSE(IsValidMenu(menu));
}

namespace {

// Shared by the tracking and the receive handler through their refCon, so that their calls appear
// in one sequence. The answer is what Receive returns, and a test may change it between drags.
struct DragLog {
    std::vector<std::string> events;
    OSErr answer = noErr;
};

// Writes each call as message@horizontal,vertical. A Point stores the vertical value first, so the
// numbers appear in the opposite order to the Point initializers in the test.
OSErr Tracking(DragTrackingMessage message, WindowRef, void* refCon, DragRef drag)
{
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    static_cast<DragLog*>(refCon)->events.push_back(std::to_string(message) + "@" + std::to_string(mouse.h) + "," +
                                                    std::to_string(mouse.v));
    return noErr;
}

OSErr Receive(WindowRef, void* refCon, DragRef drag)
{
    auto* log = static_cast<DragLog*>(refCon);
    UInt16 items = 0;
    CountDragItems(drag, &items);
    // Drag items are counted from 1, so the loop includes the last index.
    for (UInt16 i = 1; i <= items; ++i) {
        DragItemRef item = 0;
        GetDragItemReferenceNumber(drag, i, &item);
        HFSFlavor flavor{};
        // Goes in as the room available and comes back as the size of the data. A name is logged
        // when the read succeeds and fills the whole structure.
        Size size = sizeof flavor;
        if (GetFlavorData(drag, item, kDragFlavorTypeHFS, &flavor, &size, 0) == noErr && size == sizeof flavor)
            log->events.push_back(std::string(reinterpret_cast<char*>(flavor.fileSpec.name + 1), flavor.fileSpec.name[0]));
    }
    Size none = 0;
    // Dragged files that exist carry no promise flavor, so the entry is written when asking for
    // one gives the expected error.
    if (GetFlavorDataSize(drag, 1, kDragFlavorTypePromiseHFS, &none) == badDragFlavorErr)
        log->events.push_back("no promise");
    SInt16 modifiers = 0;
    GetDragModifiers(drag, &modifiers, nullptr, nullptr);
    log->events.push_back("mods " + std::to_string(modifiers));
    return log->answer;
}

}  // namespace

TEST_F(ToolkitWindowsTest, DraggedFilesReachTheWindowsTrackingAndReceiveHandlers)
{
    // Two real files are written. The third path of the drag, "gone", is never created and must
    // leave no entry in the log.
    qm_test::TempFolder folder("toolkit_drag");
    qm_test::WriteFileBytes(folder.Path() + "/a.tif", "x");
    qm_test::WriteFileBytes(folder.Path() + "/b.eps", "y");
    WindowRef window = Make();
    DragLog log;
    ASSERT_EQ(InstallTrackingHandler(Tracking, window, &log), noErr);
    ASSERT_EQ(InstallReceiveHandler(Receive, window, &log), noErr);
    // The same function on the same window counts as a duplicate, even with the same refCon.
    EXPECT_EQ(InstallReceiveHandler(Receive, window, &log), duplicateHandlerErr);

    // Points are vertical, then horizontal, relative to the content: {10, 20} becomes 120,110 in
    // the log and {12, 25} becomes 125,112. Messages 1 and 2 come at the first point, 3 once at
    // each point, then the receive handler's entries, and 4 and 5 at the last point. The option
    // key arrives as modifier 2048.
    short result = qm_testing::DragFiles(window, {Point{10, 20}, Point{12, 25}},
                                         {folder.Path() + "/a.tif", folder.Path() + "/gone", folder.Path() + "/b.eps"},
                                         optionKey);
    EXPECT_EQ(result, noErr);
    // Global points: the content starts at (100, 100).
    EXPECT_EQ(log.events, (std::vector<std::string>{"1@120,110", "2@120,110", "3@120,110", "3@125,112", "a.tif",
                                                    "b.eps", "no promise", "mods 2048", "4@125,112", "5@125,112"}));

    log.events.clear();
    // The receive handler's answer must come back as the result of the whole drag.
    log.answer = dragNotAcceptedErr;
    EXPECT_EQ(qm_testing::DragFiles(window, {Point{1, 1}}, {folder.Path() + "/a.tif"}), dragNotAcceptedErr);
    EXPECT_EQ(RemoveReceiveHandler(Receive, window), noErr);
    EXPECT_EQ(RemoveReceiveHandler(Receive, window), handlerNotFoundErr);
    // With no receive handler left the drag is refused with the same error, this time without
    // Receive being asked.
    EXPECT_EQ(qm_testing::DragFiles(window, {Point{1, 1}}, {folder.Path() + "/a.tif"}), dragNotAcceptedErr);

    // A disposed window's handlers go with it.
    DisposeWindow(window);
    // The tracking handler was still installed when the old window went, so an entry in the log
    // here would mean that it had outlived its window.
    WindowRef next = Make();
    log.events.clear();
    qm_testing::DragFiles(next, {Point{1, 1}}, {});
    EXPECT_TRUE(log.events.empty());
}
