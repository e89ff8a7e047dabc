// test_classic_events.cpp — the classic event model of the toolkit: the scripted user's events
// through WaitNextEvent by mask and in order, where a point lies, menu-bar choices with their
// commands, a nib's menu bar, menus from 'MENU' resources, and Apple events dispatched from a
// high-level event.
#include <AE/AppleEvents.h>
#include <HIToolbox/Events.h>
#include <HIToolbox/IBCarbonRuntime.h>

#include <string>
#include <vector>

#include "AE/testing_ae.h"
#include "HIToolbox/testing_classic.h"
#include "qm_test_support.h"
#include "toolkit_test_support.h"

using qm_test::ToolkitTest;

namespace {

class ClassicEvents : public ToolkitTest {};

TEST_F(ClassicEvents, WaitNextEventAnswersTheUsersEventsInOrderAndByMask)
{
    EventRecord event{};
    EXPECT_FALSE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(event.what, nullEvent);
    qm_testing::PressKey('x');
    qm_testing::PostClassicEvent(EventRecord{mouseDown, 0, 0, {100, 100}, 0});
    // A mask without key-downs takes the mouse-down first and leaves the key queued.
    EXPECT_TRUE(WaitNextEvent(1u << mouseDown, &event, 0, nullptr));
    EXPECT_EQ(event.what, mouseDown);
    EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(event.what, keyDown);
    EXPECT_EQ(event.message, static_cast<UInt32>('x'));
    EXPECT_EQ(qm_testing::QueuedClassicEventCount(), 0);
    // An event the scripted user posts while the loop waits comes out of that same wait.
    qm_testing::QueueUserAction([] { qm_testing::PressKey('y'); });
    EXPECT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(event.message, static_cast<UInt32>('y'));
}

TEST_F(ClassicEvents, FindWindowTellsTheMenuBarATitleBarAContentAndTheDesk)
{
    WindowRef back = nullptr, front = nullptr;
    Rect backBounds = {100, 100, 300, 400}, frontBounds = {150, 150, 250, 250};
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &backBounds, &back), noErr);
    ASSERT_EQ(CreateNewWindow(kDocumentWindowClass, 0, &frontBounds, &front), noErr);
    ShowWindow(back);
    ShowWindow(front);
    struct Case {
        Point where;
        WindowPartCode part;
        WindowRef window;
    };
    for (const Case& c : {Case{{5, 500}, inMenuBar, nullptr}, Case{{90, 120}, inDrag, back},
                          Case{{140, 160}, inDrag, front}, Case{{160, 160}, inContent, front},
                          Case{{160, 300}, inContent, back}, Case{{500, 500}, inDesk, nullptr}}) {
        WindowRef found = nullptr;
        EXPECT_EQ(FindWindow(c.where, &found), c.part) << c.where.v << "," << c.where.h;
        EXPECT_EQ(found, c.window) << c.where.v << "," << c.where.h;
    }
    DisposeWindow(front);
    DisposeWindow(back);
}

OSStatus TakeCommand(EventHandlerCallRef, EventRef event, void* data)
{
    HICommand command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<std::vector<UInt32>*>(data)->push_back(command.commandID);
    return command.commandID == QMFourChar("quit") ? noErr : -9874;
}

TEST_F(ClassicEvents, AMenuBarChoiceSendsItsCommandFirstAndAnswersItUnlessTaken)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("qm_nib_", qm_test::TestTempBase()));
    qm_test::WriteFileBytes(dir.Path() + "/Main.nib", "# a bar\nmenubar Bar\nmenu 128 \"App\"\n"
                                                      "item \"About\" abou\nitem -\nitem \"Quit\" quit Q\n"
                                                      "menu 129 \"Edit\"\nitem \"Copy\" 0 C\n");
    qm_testing::SetNibFolder(dir.Path());
    IBNibRef nib = nullptr;
    EXPECT_EQ(CreateNibReference(CFSTR("Missing"), &nib), fnfErr);
    ASSERT_EQ(CreateNibReference(CFSTR("Main"), &nib), noErr);
    EXPECT_EQ(SetMenuBarFromNib(nib, CFSTR("Other")), menuNotFoundErr);
    ASSERT_EQ(SetMenuBarFromNib(nib, CFSTR("Bar")), noErr);
    DisposeNibReference(nib);
    std::vector<MenuRef> bar = qm_testing::MenuBarMenus();
    ASSERT_EQ(bar.size(), 2u);
    EXPECT_EQ(GetMenuID(bar[0]), 128);
    EXPECT_EQ(CountMenuItems(bar[0]), 3);
    UInt16 key = 0;
    GetMenuItemCommandKey(bar[0], 3, false, &key);
    EXPECT_EQ(key, 'Q');

    std::vector<UInt32> commands;
    static const EventTypeSpec kCommand[] = {{kEventClassCommand, kEventCommandProcess}};
    EventHandlerRef handler = nullptr;
    InstallApplicationEventHandler(&TakeCommand, 1, kCommand, &commands, &handler);
    qm_testing::ChooseMenuBarItem(128, 1);   // "About": not taken, answered
    qm_testing::ChooseMenuBarItem(128, 3);   // "Quit": taken by the handler, 0
    qm_testing::ChooseMenuBarItem(129, 1);   // no command: answered without one
    std::vector<long> results;
    EventRecord event{};
    while (WaitNextEvent(everyEvent, &event, 0, nullptr)) {
        ASSERT_EQ(event.what, mouseDown);
        WindowRef window = nullptr;
        ASSERT_EQ(FindWindow(event.where, &window), inMenuBar);
        results.push_back(MenuSelect(event.where));
    }
    EXPECT_EQ(results, (std::vector<long>{(128L << 16) | 1, 0, (129L << 16) | 1}));
    EXPECT_EQ(commands, (std::vector<UInt32>{QMFourChar("abou"), QMFourChar("quit")}));
    EXPECT_EQ(QMHilitedMenu(), 129);
    HiliteMenu(0);
    EXPECT_EQ(MenuSelect(Point{5, 5}), 0) << "the user chose nothing";
    RemoveEventHandler(handler);
    for (MenuRef menu : bar)
        DisposeMenu(menu);
}

TEST_F(ClassicEvents, TheStandardWindowMenuAndAMenuFromItsResource)
{
    MenuRef window = nullptr;
    ASSERT_EQ(CreateStandardWindowMenu(0, &window), noErr);
    EXPECT_EQ(CountMenuItems(window), 4);
    MenuCommand command = 0;
    GetMenuItemCommandID(window, 1, &command);
    EXPECT_EQ(command, QMFourChar("mini"));
    DisposeMenu(window);
    EXPECT_EQ(GetMenu(149), nullptr) << "no such resource";
}

OSErr Record(const AppleEvent* event, AppleEvent*, long refcon)
{
    AEDescList files;
    long count = -1;
    if (AEGetParamDesc(event, keyDirectObject, typeAEList, &files) == noErr) {
        AECountItems(&files, &count);
        AEDisposeDesc(&files);
    }
    reinterpret_cast<std::vector<long>*>(refcon)->push_back(count);
    return static_cast<OSErr>(count);
}

TEST_F(ClassicEvents, AHighLevelEventRunsTheHandlerOfItsAppleEvent)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("qm_ae_", qm_test::TestTempBase()));
    qm_test::WriteFileBytes(dir.Path() + "/a", "a");
    std::vector<long> seen;
    ASSERT_EQ(AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, &Record, reinterpret_cast<long>(&seen), false),
              noErr);
    qm_testing::PostAppleEvent(kCoreEventClass, kAEOpenDocuments, {dir.Path() + "/a", dir.Path() + "/missing"});
    qm_testing::PostAppleEvent(kCoreEventClass, kAEPrintDocuments);
    EventRecord event{};
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(event.what, kHighLevelEvent);
    EXPECT_EQ(AEProcessAppleEvent(&event), 1) << "one file, the handler's answer";
    ASSERT_TRUE(WaitNextEvent(everyEvent, &event, 0, nullptr));
    EXPECT_EQ(AEProcessAppleEvent(&event), errAEEventNotHandled) << "no handler for printing";
    EXPECT_EQ(AEProcessAppleEvent(&event), errAEEventNotHandled) << "dispatched once";
    EXPECT_EQ(seen, std::vector<long>{1});
    EXPECT_EQ(AERemoveEventHandler(kCoreEventClass, kAEOpenDocuments, &Record, false), noErr);
    EXPECT_EQ(qm_testing::LiveAEDescCount(), 0);
}

}  // namespace
