// test_window_wrapper.cpp — TWindow over the toolkit: wrapping by host type, the event
// dispatch (close query, resize reports, moves, commands, ideal size), the first show, the
// modal group on an InDesign host, host windows going away, and the handler bookkeeping.
#include "carbon/UBaseWindow.h"
#include "carbon/UTSheet.h"
#include "carbon_test_support.h"

using carbon_test::CarbonTest;
using carbon_test::CountingWindow;
using qm_test::CfText;

// Exercises window wrappers by making them, sending toolkit events or simulated user actions to
// their windows, and reading back three things: the counters on the window object, the toolkit's
// own view of the window, and what mHost recorded. The host type goes into mHost before a window
// is wrapped, because wrapping already depends on it. An accepted close deletes the wrapper, so a
// test either lets the close end the object or deletes it itself, not both. The template test near
// the end builds its resource file in memory from big-endian words. Close tests compare this count
// with exact numbers, so it must be zero when they start.
long CountingWindow::sDeleted = 0;

namespace {

// Returns the window's answer to one command event: noErr when a handler took it,
// eventNotHandledErr when none did. The kind decides whether the command is carried out (process)
// or has its menu state refreshed (update status).
OSStatus SendCommand(WindowRef window, UInt32 kind, UInt32 command)
{
    // Value-initialised so that the attributes and menu fields are zero and the command ID is the
    // single thing a handler can go by.
    HICommand hi{};
    hi.commandID = command;
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassCommand, kind, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeHICommand, sizeof hi, &hi);
    OSStatus result = SendEventToWindow(event, window);
    // CreateEvent hands over a reference, which is released here once the result is held in a
    // local. The window's handler may have deleted its wrapper by now, so nothing of the wrapper
    // is touched.
    ReleaseEvent(event);
    return result;
}

// Sends the close event itself rather than a click in the close box, so the return value shows
// whether the wrapper's handler answered it. After a close that was agreed to, the caller's
// wrapper pointer is dangling and just the WindowRef may still be examined.
OSStatus SendClose(WindowRef window)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowClose, 0, 0, &event);
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    OSStatus result = SendEventToWindow(event, window);
    ReleaseEvent(event);
    return result;
}

}  // namespace

// Runs the same wrapping under three host types. Kind 2001 marks the stand-alone and InDesign
// rows, while the QuarkXPress row keeps the toolkit's application kind.
TEST_F(CarbonTest, WrappingSetsKindReferenceAndStandardHandlerByHostType)
{
    struct Case {
        long hostType;
        short kind;                // the window kind after wrapping
        bool quarkPalette;
        bool inDesignPalette;
    };
    const Case kCases[] = {
        {kZIMHostStandAlone, 2001, false, false},
        {kZIMHostQuarkXPress, kApplicationWindowKind, true, false},   // every window counts as a host palette
        {kZIMHostInDesign, 2001, false, false},                      // the system's own windows
    };
    for (const Case& c : kCases) {
        mHost.type = c.hostType;
        CountingWindow* w = Wrap();
        WindowRef window = w->GetWindowRef();
        EXPECT_EQ(GetWindowKind(window), c.kind) << c.hostType;
        // The reference constant holds the wrapper's address, which is how a bare WindowRef leads
        // back to its object.
        EXPECT_EQ(GetWRefCon(window), reinterpret_cast<SRefCon>(w));
        WindowAttributes attributes = 0;
        GetWindowAttributes(window, &attributes);
        EXPECT_NE(attributes & kWindowStandardHandlerAttribute, 0u);
        EXPECT_EQ(w->IsQuarkXPressPalette(), c.quarkPalette) << c.hostType;
        EXPECT_EQ(w->IsInDesignCSPalette(), c.inDesignPalette) << c.hostType;
        EXPECT_EQ(w->GetPort(), GetWindowPort(window));
        // Ownership is half of the InDesign palette test: the InDesign row goes from false to true
        // here, and the other two rows stay false.
        w->SetOwnWindow(false);   // as a dialog does for a window a host supplied
        EXPECT_EQ(w->IsInDesignCSPalette(), c.hostType == kZIMHostInDesign) << c.hostType;
        delete w;
    }
}

TEST_F(CarbonTest, ACloseQueryThatRefusesLeavesTheWindowOpenAndTheEventHandled)
{
    CountingWindow* w = Wrap();
    WindowRef window = w->GetWindowRef();
    ShowWindow(window);
    w->allowClose = false;
    // A refusal still has to answer noErr. With eventNotHandledErr the event would travel on to
    // the standard handler, which closes the window regardless of the query.
    EXPECT_EQ(SendClose(window), noErr);
    EXPECT_EQ(w->closeQueries, 1);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(CountingWindow::sDeleted, 0);

    // Agreeing closes: hidden, the object deleted, its handler gone with it, so later
    // events to the window reach no deleted object.
    w->allowClose = true;
    EXPECT_EQ(SendClose(window), noErr);
    EXPECT_EQ(CountingWindow::sDeleted, 1);
    ASSERT_TRUE(IsValidWindowPtr(window));   // a stand-alone host's window is not the system's own
    EXPECT_FALSE(IsWindowVisible(window));
    // The single entry is 0 because no palette ID was set on this window.
    EXPECT_EQ(mHost.removed, (std::vector<long>{0}));   // handed back to the host instead
    EXPECT_EQ(CountEventHandlerRefs(), 0);
    qm_testing::CloseBox(window);   // the standard handler disposes of it now
    EXPECT_FALSE(IsValidWindowPtr(window));
}

// The toolkit window starts 300 wide and 200 high. The step to 310 by 210 produces no report; the
// step to 330 by 215 gives (20, 5) and the one to 335 by 200 gives (5, -15). Each pair is the
// difference from the size just before it, not from the start.
TEST_F(CarbonTest, AUserResizeIsReportedFromItsSecondBoundsChange)
{
    CountingWindow* w = Wrap();
    qm_testing::UserResize(w->GetWindowRef(), {{310, 210}, {330, 215}, {335, 200}});
    EXPECT_EQ(w->resizes, (std::vector<std::pair<long, long>>{{20, 5}, {5, -15}}));
    // The closing notice comes once for the whole drag, however many steps it had.
    EXPECT_EQ(w->resized, 1);
    // Top edge 100 plus the final height 200: the remembered bounds follow the last step, not the
    // largest one.
    EXPECT_EQ(w->LastBounds().bottom, 100 + 200);
    EXPECT_EQ(w->moved, 0);   // a size change answers the event without a move
    w->MoveTopLeftOfContentTo(40, 60);
    EXPECT_EQ(w->moved, 1);
    EXPECT_EQ(w->resizes.size(), 2u);   // programme changes are not user resizes
    // Changes the size about a fixed top left corner, so the move count stays at 1 and the left
    // edge stays at the 40 set above.
    w->SetContentSize(200, 100);
    EXPECT_EQ(w->moved, 1);
    Rect bounds{};
    GetWindowBounds(w->GetWindowRef(), kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.left, 40);
    EXPECT_EQ(bounds.right - bounds.left, 200);
    delete w;
}

TEST_F(CarbonTest, ActivationAndDrawReachTheHooksAfterTheStandardHandling)
{
    CountingWindow* a = Wrap();
    CountingWindow* b = Wrap();
    ShowWindow(a->GetWindowRef());
    ShowWindow(b->GetWindowRef());
    a->Select();
    // Selecting the second window is what deactivates the first, which gives the first one
    // activation and one deactivation without any event sent by hand.
    b->Select();
    EXPECT_EQ(a->activated, 1);
    EXPECT_EQ(a->deactivated, 1);
    EXPECT_EQ(b->activated, 1);
    EXPECT_EQ(qm_testing::TakeToolkitCensus().windows, 2);
    Rect r{10, 10, 30, 90};
    ControlRef button = nullptr;
    CreatePushButtonControl(b->GetWindowRef(), &r, CfText("OK"), &button);
    // The draw event is sent directly, so the expected counts of one come from this event and do
    // not depend on when the toolkit would update the window.
    EventRef draw = nullptr;
    CreateEvent(nullptr, kEventClassWindow, kEventWindowDrawContent, 0, 0, &draw);
    EXPECT_EQ(SendEventToWindow(draw, b->GetWindowRef()), noErr);
    ReleaseEvent(draw);
    EXPECT_EQ(b->drawn, 1);
    ASSERT_EQ(qm_testing::DrawLog(b->GetWindowRef()).size(), 1u);   // the controls were drawn first
    delete a;
    delete b;
}

// A close command takes the same route as the close box, so a refused query still counts as
// handled. Commands the window does not know must come back unhandled, or handlers further along
// would not get their turn.
TEST_F(CarbonTest, TheCloseCommandAsksTheCloseQueryAndOtherCommandsGoOn)
{
    CountingWindow* w = Wrap();
    WindowRef window = w->GetWindowRef();
    w->allowClose = false;
    EXPECT_EQ(SendCommand(window, kEventCommandProcess, kHICommandClose), noErr);
    EXPECT_EQ(w->closeQueries, 1);
    EXPECT_EQ(SendCommand(window, kEventCommandProcess, kHICommandOK), eventNotHandledErr);
    // Establishes that the command starts out disabled; without this the enabled state after the
    // update event would prove nothing.
    EXPECT_FALSE(IsMenuCommandEnabled(nullptr, kHICommandClose));
    EXPECT_EQ(SendCommand(window, kEventCommandUpdateStatus, kHICommandClose), noErr);
    EXPECT_TRUE(IsMenuCommandEnabled(nullptr, kHICommandClose));
    EXPECT_EQ(SendCommand(window, kEventCommandUpdateStatus, kHICommandOK), eventNotHandledErr);
    w->allowClose = true;
    // Called directly instead of through an event. The return value is the last thing obtained
    // from the object, and the pointer must not be used or deleted afterwards.
    EXPECT_TRUE(w->HandleCommand(kHICommandClose));   // deletes w; nothing of it is used after
    EXPECT_EQ(CountingWindow::sDeleted, 1);
}

TEST_F(CarbonTest, TheIdealSizeIsGivenOnlyWhenBothCoordinatesAreSet)
{
    CountingWindow* w = Wrap();
    struct Case {
        Point ideal;
        OSStatus result;
    };
    // Point lists the vertical coordinate first, so {200, 0} has a height but no width and counts
    // as unset. {200, 300} comes back as v 200 and h 300.
    const Case kCases[] = {{{0, 0}, eventNotHandledErr}, {{200, 0}, eventNotHandledErr}, {{200, 300}, noErr}};
    for (const Case& c : kCases) {
        w->ideal = c.ideal;
        EventRef event = nullptr;
        CreateEvent(nullptr, kEventClassWindow, kEventWindowGetIdealSize, 0, 0, &event);
        EXPECT_EQ(SendEventToWindow(event, w->GetWindowRef()), c.result);
        Point dims{};
        // The answer travels inside the event, so it is read before the release. A refused request
        // must leave no dimensions parameter behind, which the comparison below checks together
        // with the result.
        OSStatus got = GetEventParameter(event, kEventParamDimensions, typeQDPoint, nullptr, sizeof dims, nullptr, &dims);
        EXPECT_EQ(got == noErr, c.result == noErr);
        if (got == noErr) {
            EXPECT_EQ(dims.v, 200);
            EXPECT_EQ(dims.h, 300);
        }
        ReleaseEvent(event);
    }
    delete w;
}

TEST_F(CarbonTest, TheFirstShowWithoutFocusSelectsAndShowsButFocusesNothing)
{
    for (short focus : {0, 1}) {
        CountingWindow* w = Wrap();
        WindowRef window = w->GetWindowRef();
        Rect r{10, 10, 30, 200};
        ControlRef field = nullptr;
        // Gives the window a control that can take the keyboard focus. Without one, both passes
        // would find nothing focused and the focus argument would make no visible difference.
        CreateEditUnicodeTextControl(window, &r, nullptr, false, nullptr, &field);
        w->ShowFirstTime(focus);
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_TRUE(IsWindowActive(window));
        // The window receives the user focus in both passes; the argument decides just whether a
        // control inside it is focused too.
        EXPECT_EQ(GetUserFocusWindow(), window);
        ControlRef focused = nullptr;
        GetKeyboardFocus(window, &focused);
        EXPECT_EQ(focused, focus != 0 ? field : nullptr) << focus;
        delete w;
    }
}

TEST_F(CarbonTest, TheFirstShowPutsTheWindowIntoTheHostsGroup)
{
    // InDesign: the toolkit's modal group, found by name among the groups.
    mHost.type = kZIMHostInDesign;
    CountingWindow* w = Wrap();
    w->ShowFirstTime(1);
    CFStringRef name = nullptr;
    CopyWindowGroupName(GetWindowGroup(w->GetWindowRef()), &name);
    EXPECT_EQ(qm_test::TakeText(name), "com.apple.HIToolbox.windowgroups.modal");
    delete w;

    // QuarkXPress: the host's group, and only when the window takes the focus.
    mHost.type = kZIMHostQuarkXPress;
    WindowGroupRef hostGroup = nullptr;
    CreateWindowGroup(0, &hostGroup);
    mHost.group = hostGroup;
    for (short focus : {0, 1}) {
        CountingWindow* q = Wrap();
        q->ShowFirstTime(focus);
        // One comparison covers both passes: with focus 0 the window must be outside the host's
        // group, with focus 1 inside it.
        EXPECT_EQ(GetWindowGroup(q->GetWindowRef()) == hostGroup, focus != 0) << focus;
        delete q;
    }

    // Stand-alone: the class's own group.
    mHost.type = kZIMHostStandAlone;
    CountingWindow* s = Wrap();
    s->ShowFirstTime(1);
    EXPECT_EQ(GetWindowGroup(s->GetWindowRef()), GetWindowGroupOfClass(kDocumentWindowClass));
    delete s;
}

// Covers windows a host supplied, where the host destroys the window and the wrapper outlives it.
// Under QuarkXPress the status decides: 0 leads to a notice, 2 does not, while the stand-alone
// host is told even with status 2.
TEST_F(CarbonTest, AHostWindowGoingAwayIsHandedBackUnlessTheHostIsClosing)
{
    struct Case {
        long hostType;
        long status;
        bool removed;
    };
    const Case kCases[] = {
        {kZIMHostStandAlone, 2, true},   // a stand-alone host is always told
        {kZIMHostQuarkXPress, 0, true},
        {kZIMHostQuarkXPress, 2, false},
        {kZIMHostInDesign, 6, false},
    };
    for (const Case& c : kCases) {
        mHost.type = c.hostType;
        mHost.status = c.status;
        mHost.removed.clear();
        CountingWindow* w = Wrap();
        // Marks the window as the host's. For a window of the wrapper's own, the same call on
        // InDesign leaves the reference in place, as the end of this test shows.
        w->SetOwnWindow(false);
        // A value other than the default 0, so that the 17 found in the host's list must have come
        // from this window.
        w->SetPaletteID(17);
        w->PlatformWindowDisposed();
        EXPECT_EQ(mHost.removed.size(), c.removed ? 1u : 0u) << c.hostType << "/" << c.status;
        if (c.removed) {
            EXPECT_EQ(mHost.removed[0], 17);
            EXPECT_EQ(mHost.removeParams[0], nullptr);
        }
        EXPECT_EQ(w->GetWindowRef(), nullptr);
        EXPECT_EQ(w->GetPort(), nullptr);
        // Emptied again so that the check after the delete sees just what the destructor adds. A
        // second notice would report the same palette twice.
        mHost.removed.clear();
        delete w;   // without a window the end tells the host nothing more
        EXPECT_TRUE(mHost.removed.empty());
    }

    // The system's own window stays with its wrapper.
    mHost.type = kZIMHostInDesign;
    // The host status is still 6 here, left from the last row of the table.
    CountingWindow* own = Wrap();
    own->PlatformWindowDisposed();
    EXPECT_NE(own->GetWindowRef(), nullptr);
    WindowRef window = own->GetWindowRef();
    delete own;
    EXPECT_TRUE(IsValidWindowPtr(window));   // on InDesign its dialog record disposes of it
    EXPECT_TRUE(mHost.removed.empty());
}

// Follows three handlers through the ways they can end: removed singly, lost with their window,
// and swept up at shutdown. The count goes from 3 to 2 and then to 0.
TEST_F(CarbonTest, HandlersAreListedUntilRemovedOrShutDown)
{
    CountingWindow* a = Wrap();
    CountingWindow* b = Wrap();
    CountingWindow* c = Wrap();
    EXPECT_EQ(CountEventHandlerRefs(), 3);
    EXPECT_EQ(a->RemoveWindowEventHandler(), noErr);
    EXPECT_EQ(a->Handler(), nullptr);
    EXPECT_EQ(CountEventHandlerRefs(), 2);
    // The first removal cleared the stored handler, so a repeated call reports paramErr and leaves
    // the other two entries alone.
    EXPECT_EQ(a->RemoveWindowEventHandler(), paramErr);
    a->allowClose = false;
    SendClose(a->GetWindowRef());
    EXPECT_EQ(a->closeQueries, 0);   // no longer reached

    // A handler that went with its window is refused by the toolkit without harm.
    DisposeWindow(c->GetWindowRef());
    // Two entries remain, one of them for a window that no longer exists. The sweep must get past
    // that one and still empty the list.
    ShutDownEventHandlerRef();
    EXPECT_EQ(CountEventHandlerRefs(), 0);
    b->allowClose = false;
    SendClose(b->GetWindowRef());
    EXPECT_EQ(b->closeQueries, 0);
    ShutDownEventHandlerRef();   // nothing left to do
    delete a;
    delete b;
    delete c;
}

TEST_F(CarbonTest, RegisteredKindsReachHandleEvent)
{
    // Counts mouse events and then passes them on with the same callRef, so the rest of the
    // dispatch works as in the base class.
    struct Probe : CountingWindow {
        using CountingWindow::CountingWindow;
        OSStatus HandleEvent(EventHandlerCallRef callRef, EventRef event) override
        {
            if (GetEventClass(event) == kEventClassMouse)
                ++mice;
            return CountingWindow::HandleEvent(callRef, event);
        }
        long mice = 0;
    };
    Rect bounds{100, 100, 300, 400};
    auto* w = new Probe(kDocumentWindowClass, kWindowNoAttributes, bounds);
    ShowWindow(w->GetWindowRef());
    // A click before registration sets the baseline: the handler's standard set of events contains
    // no mouse kinds, so nothing is counted.
    qm_testing::Click(w->GetWindowRef(), Point{5, 5});
    EXPECT_EQ(w->mice, 0);
    const EventTypeSpec kMouse[] = {{kEventClassMouse, kEventMouseDown}, {kEventClassMouse, kEventMouseUp}};
    EXPECT_EQ(w->RegisterForEvents(2, kMouse), noErr);
    qm_testing::Click(w->GetWindowRef(), Point{5, 5});
    EXPECT_EQ(w->mice, 2);
    // The count of 1 takes just the first entry, mouse down, off the list. The next click
    // therefore adds only its mouse up, taking the total from 2 to 3.
    EXPECT_EQ(w->UnregisterForEvents(1, kMouse), noErr);
    qm_testing::Click(w->GetWindowRef(), Point{5, 5});
    EXPECT_EQ(w->mice, 3);
    delete w;
}

TEST_F(CarbonTest, ControlsAreChangedByTheirIds)
{
    CountingWindow* w = Wrap();
    Rect r{10, 10, 30, 90};
    ControlRef button = nullptr;
    CreatePushButtonControl(w->GetWindowRef(), &r, nullptr, &button);
    // A control is found by signature and number together. The lookup further down keeps the
    // signature and changes 4 to 5, which is enough to give errUnknownControl.
    ControlID id{QMFourChar("zim3"), 4};
    SetControlID(button, &id);
    EXPECT_EQ(w->DisableControlByID(id), noErr);
    EXPECT_FALSE(IsControlEnabled(button));
    EXPECT_EQ(w->EnableControlByID(id), noErr);
    EXPECT_TRUE(IsControlEnabled(button));
    EXPECT_EQ(w->HideControlByID(id), noErr);
    EXPECT_FALSE(IsControlVisible(button));
    EXPECT_EQ(w->ShowControlByID(id), noErr);
    EXPECT_TRUE(IsControlVisible(button));
    ControlID missing{QMFourChar("zim3"), 5};
    EXPECT_EQ(w->HideControlByID(missing), errUnknownControl);
    EXPECT_EQ(w->SetDefaultButton(button), noErr);
    ControlRef current = nullptr;
    GetWindowDefaultButton(w->GetWindowRef(), &current);
    EXPECT_EQ(current, button);
    w->SetTitle(CfText("Bilder"));
    EXPECT_EQ(qm_test::TakeText(w->CopyTitle()), "Bilder");
    Rect area{0, 0, 5, 5};
    w->InvalidateArea(area);
    EXPECT_EQ(qm_testing::InvalidRects(w->GetWindowRef()).size(), 1u);
    w->ValidateArea(area);
    EXPECT_TRUE(qm_testing::InvalidRects(w->GetWindowRef()).empty());
    delete w;
}

// Calls on a wrapper whose reference is null have to return quietly; for Show and Hide, reaching
// the next line is the whole check.
TEST_F(CarbonTest, WindowsWithoutAToolkitWindowStayHarmless)
{
    TWindow empty;
    EXPECT_EQ(empty.GetWindowRef(), nullptr);
    EXPECT_FALSE(empty.IsVisible());
    empty.Show();
    // Lives on the stack, so it must not receive a close it would agree to, since that deletes the
    // object. It is declared before the sheet that points to it and so is destroyed after it.
    CountingWindow parent(kDocumentWindowClass, 0, Rect{100, 100, 300, 400});
    TSheet sheet(CfText("Main"), CfText("Sheet"), &parent);   // interface files never open here
    EXPECT_EQ(sheet.GetWindowRef(), nullptr);
    EXPECT_EQ(sheet.GetParent(), &parent);
    EXPECT_EQ(sheet.GetParentWindowRef(), parent.GetWindowRef());
    sheet.Show();
    sheet.Hide();
    // The cast makes the argument a resource ID of type short, which is the form of the
    // constructor wanted here.
    BaseWindow missing(static_cast<short>(31999));   // no such 'WIND' resource
    EXPECT_EQ(missing.GetWindowRef(), nullptr);
    EXPECT_EQ(missing.GetMyMenu(), nullptr);
}

TEST_F(CarbonTest, ABaseWindowDragsWithinTheScreen)
{
    Rect bounds{100, 100, 300, 400};
    BaseWindow* w = new BaseWindow(kDocumentWindowClass, 0, bounds);
    // Queued beforehand because DoDragClick tracks the mouse until the drag is over. Left would go
    // from 100 to -400 and is held at 0, while top goes from 100 to 120.
    qm_testing::QueueWindowDrag(-500, 20);
    // The point is vertical first: 90 lies ten above the content's top edge of 100, which puts the
    // click in the title bar.
    EventRecord click{mouseDown, 0, 0, Point{90, 150}, 0};
    w->DoDragClick(&click);
    Rect now{};
    GetWindowBounds(w->GetWindowRef(), kWindowContentRgn, &now);
    EXPECT_EQ(now.left, 0);   // held at the screen's left edge
    EXPECT_EQ(now.top, 120);
    w->Resize(150, 80);
    GetWindowBounds(w->GetWindowRef(), kWindowContentRgn, &now);
    EXPECT_EQ(now.right - now.left, 150);
    delete w;
}

namespace {

// Appends 16 bits with the high byte first, as resource files store them whatever the machine's
// own order. For example, 330 is 0x014A and becomes the bytes 01 4A.
void PutWord(std::string& out, int value)
{
    out += static_cast<char>((value >> 8) & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

// Sends the upper half out first, so 256 becomes 00 00 01 00. Bits above the lowest 32 are
// dropped, which matters where long has 64.
void PutLong(std::string& out, long value)
{
    PutWord(out, static_cast<int>((value >> 16) & 0xFFFF));
    PutWord(out, static_cast<int>(value & 0xFFFF));
}

// A resource file holding one resource, laid out field by field.
std::string OneResourceFile(const char type[4], int id, const std::string& data)
{
    std::string dataSection;
    // The data offset in the map points at this length, not at the first data byte, so the offset
    // 0 written below is right for the first resource.
    PutLong(dataSection, static_cast<long>(data.size()));   // length of the resource's data
    dataSection += data;
    std::string map(16, '\0');                               // copy of the header (unused)
    PutLong(map, 0);                                         // next map
    PutWord(map, 0);                                         // file reference
    PutWord(map, 0);                                         // attributes
    // 28 is the 16 header bytes plus 4, 2 and 2 for the fields above and 2 each for this offset
    // and the next. A field added before the list would shift it.
    PutWord(map, 28);                                        // type list, from the map's start
    // Adds the type count (2), one type entry (8) and one reference (12) to 28. The result, 50, is
    // also the map's full length, so the name list starts at its end.
    PutWord(map, 28 + 2 + 8 + 12);                           // name list (empty)
    PutWord(map, 0);                                         // types - 1
    map.append(type, 4);                                     // the type
    PutWord(map, 0);                                         // resources of the type - 1
    // Counted from the type list at 28, so 10 leads to byte 38 of the map, where the resource ID
    // follows.
    PutWord(map, 2 + 8);                                     // references, from the type list
    PutWord(map, id);                                        // resource id
    PutWord(map, 0xFFFF);                                    // no name
    PutLong(map, 0);                                         // attributes 0, data offset 0
    PutLong(map, 0);                                         // handle (unused)
    std::string file;
    PutLong(file, 256);                                      // data offset
    PutLong(file, 256 + static_cast<long>(dataSection.size()));   // map offset
    PutLong(file, static_cast<long>(dataSection.size()));
    PutLong(file, static_cast<long>(map.size()));
    // Fills the 16 header bytes up to the data offset announced above. With the 25-byte template
    // below, the data section takes 29 bytes and the map starts at 285.
    file.resize(256, '\0');
    return file + dataSection + map;
}

}  // namespace

// Builds a window from a template held in memory and checks that position, visibility, title and
// attributes arrive. The resource files are closed before the checks, so the window must not
// depend on them any longer.
TEST_F(CarbonTest, ABaseWindowFromAWindowTemplate)
{
    std::string wind;
    for (int edge : {40, 30, 240, 330})   // top, left, bottom, right
        PutWord(wind, edge);
    PutWord(wind, 0);    // document window that can grow
    PutWord(wind, 1);    // visible
    PutWord(wind, 1);    // close box
    PutLong(wind, 77);   // reference constant
    // The title is a Pascal string: a length byte, then exactly that many letters. Changing the
    // text means changing the 6 as well.
    wind += static_cast<char>(6);
    wind += "Bilder";
    std::string file = OneResourceFile("WIND", 128, wind);
    // Opening a resource file makes it the current one, so the earlier choice is kept and put back
    // after both files are closed.
    short saved = CurResFile();
    short ref = QMOpenResFileFromBytes(file.data(), static_cast<long>(file.size()));
    ASSERT_GT(ref, 0);
    auto* w = new BaseWindow(static_cast<short>(128));
    // A template cut short gives no window.
    std::string cut = OneResourceFile("WIND", 129, wind.substr(0, 20));
    short cutRef = QMOpenResFileFromBytes(cut.data(), static_cast<long>(cut.size()));
    BaseWindow missing(static_cast<short>(129));
    EXPECT_EQ(missing.GetWindowRef(), nullptr);
    CloseResFile(cutRef);
    CloseResFile(ref);
    UseResFile(saved);

    WindowRef window = w->GetWindowRef();
    ASSERT_NE(window, nullptr);
    Rect bounds{};
    GetWindowBounds(window, kWindowContentRgn, &bounds);
    EXPECT_EQ(bounds.top, 40);
    EXPECT_EQ(bounds.right, 330);
    EXPECT_TRUE(IsWindowVisible(window));
    WindowAttributes attributes = 0;
    GetWindowAttributes(window, &attributes);
    EXPECT_NE(attributes & kWindowCloseBoxAttribute, 0u);
    EXPECT_NE(attributes & kWindowResizableAttribute, 0u);
    // The template's constant 77 must be gone, because the wrapper needs this field for its own
    // address.
    EXPECT_EQ(GetWRefCon(window), reinterpret_cast<SRefCon>(w));   // the wrapper takes the reference
    EXPECT_EQ(qm_testing::WindowTitle(window), "Bilder");
    delete w;
}
