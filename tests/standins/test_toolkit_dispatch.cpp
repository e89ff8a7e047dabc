// test_toolkit_dispatch.cpp — how the toolkit delivers events: handler chains, the standard
// handler behind CallNextEventHandler, propagation from a control up to the application,
// where posted events go, and objects disposed while an event is on its way to them.
#include <functional>
#include <string>
#include <vector>

#include "toolkit_test_support.h"

using qm_test::ToolkitTest;

namespace {

// One handler of a test: writes its name to the log, may act, may call the rest of the
// chain, then answers.
struct Step {
    // Points at the fixture's mLog, so the steps of one test write into a single list and their
    // order can be compared.
    std::vector<std::string>* log;
    std::string name;
    // The default declines the event, which lets the chain and then the propagation go on past
    // this step.
    OSStatus answer = eventNotHandledErr;
    bool callNext = false;
    // Runs after the name is logged and before the rest of the chain is called. Left empty, it is
    // skipped.
    std::function<void()> action;
};

// One function serves every Step: the data pointer given at installation says which one is
// running. The Step must therefore stay alive and at the same address for as long as its handler
// can be called.
OSStatus Record(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* step = static_cast<Step*>(data);
    step->log->push_back(step->name);
    if (step->action)
        step->action();
    // The argument is evaluated before push_back adds it, so the handlers run by
    // CallNextEventHandler log themselves first and this entry comes after theirs. The chain's
    // result is only logged; what the caller gets is still step->answer.
    if (step->callNext)
        step->log->push_back(step->name + " next=" + std::to_string(CallNextEventHandler(call, event)));
    return step->answer;
}

const EventTypeSpec kHit = {kEventClassControl, kEventControlHit};
const EventTypeSpec kClose = {kEventClassWindow, kEventWindowClose};

// The new event has no parameters, so a test sets those it needs. The caller owns the reference
// and gives it back with ReleaseEvent, also after the event was posted and delivered.
EventRef MakeEvent(UInt32 eventClass, UInt32 kind)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, eventClass, kind, 0, 0, &event);
    return event;
}

// The default asks for the standard handler, which closes the window on an unhandled close event.
// Tests that want to see their own handlers alone pass kWindowNoAttributes.
WindowRef MakeWindow(WindowAttributes attributes = kWindowStandardHandlerAttribute)
{
    Rect bounds{100, 100, 300, 400};
    WindowRef window = nullptr;
    CreateNewWindow(kDocumentWindowClass, attributes, &bounds, &window);
    return window;
}

class DispatchTest : public ToolkitTest {
protected:
    std::vector<std::string> mLog;
    // Held by pointer because the installed handlers keep the raw address of their Step: growing
    // the vector moves the unique_ptrs but not the Steps they own.
    std::vector<std::unique_ptr<Step>> mSteps;

    // Installs Record on the target with a new Step as its data. Record reads the Step when an
    // event arrives, so the caller can still set callNext, action or answer through the returned
    // pointer after the installation.
    Step* Add(EventTargetRef target, const std::string& name, const EventTypeSpec& type,
              OSStatus answer = eventNotHandledErr)
    {
        mSteps.push_back(std::make_unique<Step>(Step{&mLog, name, answer, false, {}}));
        EXPECT_EQ(InstallEventHandler(target, Record, 1, &type, mSteps.back().get(), nullptr), noErr);
        return mSteps.back().get();
    }
};

}  // namespace

TEST_F(DispatchTest, HandlersRunNewestFirstAndAnyOtherAnswerStopsTheChain)
{
    WindowRef window = MakeWindow(kWindowNoAttributes);
    EventTargetRef target = GetWindowEventTarget(window);
    Add(target, "oldest", kClose, noErr);
    Add(target, "middle", kClose, 1);   // not eventNotHandledErr: ends the chain too
    Add(target, "newest", kClose);
    EventRef event = MakeEvent(kEventClassWindow, kEventWindowClose);
    // The newest handler declines, the middle one answers 1 and ends the chain. The oldest would
    // have answered noErr, so a result of 1 also shows that it was not asked.
    EXPECT_EQ(SendEventToEventTarget(event, target), 1);
    EXPECT_EQ(mLog, (std::vector<std::string>{"newest", "middle"}));
    ReleaseEvent(event);
}

TEST_F(DispatchTest, CallNextRunsTheRestOfTheChainAndThenTheStandardHandler)
{
    WindowRef window = MakeWindow();
    EventTargetRef target = GetWindowEventTarget(window);
    Add(target, "older", kClose);
    Step* newest = Add(target, "newest", kClose);
    // With this set, the newest handler runs the older one and the standard handler from inside
    // its own call, and logs what they answered before it returns its own answer.
    newest->callNext = true;
    newest->answer = noErr;
    EventRef event = MakeEvent(kEventClassWindow, kEventWindowClose);
    // MakeEvent sets no parameters, so the window the event is about has to be added by hand.
    SetEventParameter(event, kEventParamDirectObject, typeWindowRef, sizeof window, &window);
    EXPECT_EQ(SendEventToEventTarget(event, target), noErr);
    // The older handler declined, so the window's standard handler closed the window.
    EXPECT_EQ(mLog, (std::vector<std::string>{"newest", "older", "newest next=0"}));
    EXPECT_FALSE(IsValidWindowPtr(window));
    ReleaseEvent(event);
}

TEST_F(DispatchTest, WithoutTheStandardHandlerAttributeAnUnhandledCloseLeavesTheWindow)
{
    WindowRef window = MakeWindow(kWindowNoAttributes);
    qm_testing::CloseBox(window);
    EXPECT_TRUE(IsValidWindowPtr(window));
    // The second argument sets attributes and the third clears them. The same close box that left
    // the window open now closes it, so the change works on a window that already exists.
    ChangeWindowAttributes(window, kWindowStandardHandlerAttribute, 0);
    qm_testing::CloseBox(window);
    EXPECT_FALSE(IsValidWindowPtr(window));
}

TEST_F(DispatchTest, AnUnhandledEventGoesFromTheControlUpToTheApplication)
{
    // One row for each place where the event may stop: the log must end with the target that
    // answers noErr, and run through to the application when none does.
    struct Case {
        const char* handles;   // the target that answers noErr; "" none
        std::vector<std::string> reached;
    };
    const Case kCases[] = {
        {"", {"button", "pane", "root", "window", "application"}},
        {"pane", {"button", "pane"}},
        {"root", {"button", "pane", "root"}},
        {"window", {"button", "pane", "root", "window"}},
    };
    for (const Case& c : kCases) {
        // Each row builds its own window and installs its own handlers, so the toolkit and the log
        // start afresh. The Steps of earlier rows stay in mSteps until the test ends.
        qm_testing::ResetToolkit();
        mLog.clear();
        WindowRef window = MakeWindow(kWindowNoAttributes);
        Rect paneBounds{0, 0, 100, 200};
        Rect buttonBounds{10, 10, 30, 90};
        ControlRef pane = nullptr;
        ControlRef button = nullptr;
        CreateUserPaneControl(window, &paneBounds, kControlSupportsEmbedding, &pane);
        CreatePushButtonControl(window, &buttonBounds, nullptr, &button);
        // The button was created in the window and is now moved below the pane. This gives the
        // path the table expects: button, pane, root, window, application.
        ASSERT_EQ(EmbedControl(button, pane), noErr);
        // Picks the answer for one target of the current row. In the "pane" row the pane gets
        // noErr and the other four get eventNotHandledErr.
        auto answer = [&](const char* name) { return std::string(c.handles) == name ? static_cast<OSStatus>(noErr) : eventNotHandledErr; };
        // Each target gets exactly one handler, so the order of the log is the order in which the
        // targets were reached.
        Add(GetApplicationEventTarget(), "application", kHit, answer("application"));
        Add(GetWindowEventTarget(window), "window", kHit, answer("window"));
        Add(GetControlEventTarget(HIViewGetRoot(window)), "root", kHit, answer("root"));
        Add(GetControlEventTarget(pane), "pane", kHit, answer("pane"));
        Add(GetControlEventTarget(button), "button", kHit, answer("button"));
        EventRef event = MakeEvent(kEventClassControl, kEventControlHit);
        OSStatus result = SendEventToEventTarget(event, GetControlEventTarget(button));
        // The event is sent to the button, yet the noErr of a target further up must come back as
        // the result. If all five decline, the sender gets eventNotHandledErr. The streamed name
        // tells which row failed.
        EXPECT_EQ(result, *c.handles != 0 ? static_cast<OSStatus>(noErr) : eventNotHandledErr) << c.handles;
        EXPECT_EQ(mLog, c.reached) << c.handles;
        ReleaseEvent(event);
    }
}

TEST_F(DispatchTest, RemovedHandlersAndTypesNoLongerRun)
{
    WindowRef window = MakeWindow(kWindowNoAttributes);
    EventTargetRef target = GetWindowEventTarget(window);
    Add(target, "kept", kClose);
    // Installed by hand and not through Add, because the test needs the handler's reference and
    // Add does not ask for one.
    mSteps.push_back(std::make_unique<Step>(Step{&mLog, "removed", eventNotHandledErr, false, {}}));
    EventHandlerRef handler = nullptr;
    InstallEventHandler(target, Record, 1, &kClose, mSteps.back().get(), &handler);
    Step* remover = Add(target, "remover", kClose);
    // The remover is the newest handler, so it runs first and takes the other out before the chain
    // gets to it. The action runs again on each later send, where the handler is already gone and
    // the refusal is ignored.
    remover->action = [&] { RemoveEventHandler(handler); };   // while the chain runs

    EventRef event = MakeEvent(kEventClassWindow, kEventWindowClose);
    SendEventToEventTarget(event, target);
    EXPECT_EQ(mLog, (std::vector<std::string>{"remover", "kept"}));
    EXPECT_EQ(RemoveEventHandler(handler), paramErr);   // a second removal is refused

    mLog.clear();
    EventHandlerRef typed = nullptr;
    mSteps.push_back(std::make_unique<Step>(Step{&mLog, "typed", eventNotHandledErr, false, {}}));
    // A handler may be installed with no event types. It then has its place in the chain but
    // matches no event until types are added.
    InstallEventHandler(target, Record, 0, nullptr, mSteps.back().get(), &typed);
    SendEventToEventTarget(event, target);
    EXPECT_EQ(mLog, (std::vector<std::string>{"remover", "kept"}));   // no types yet
    AddEventTypesToHandler(typed, 1, &kClose);
    mLog.clear();
    SendEventToEventTarget(event, target);
    // The handler installed last comes first as soon as it has a matching type.
    EXPECT_EQ(mLog.front(), "typed");
    // This takes away the type but leaves the handler installed; the chain is back to the two
    // handlers it had before.
    RemoveEventTypesFromHandler(typed, 1, &kClose);
    mLog.clear();
    SendEventToEventTarget(event, target);
    EXPECT_EQ(mLog, (std::vector<std::string>{"remover", "kept"}));
    ReleaseEvent(event);
}

TEST_F(DispatchTest, APostedEventGoesToItsPostTargetElseItsDirectObjectElseTheApplication)
{
    WindowRef window = MakeWindow(kWindowNoAttributes);
    Rect bounds{10, 10, 30, 90};
    ControlRef button = nullptr;
    CreatePushButtonControl(window, &bounds, nullptr, &button);
    const EventTypeSpec kUser = {QMFourChar("test"), 1};
    Add(GetApplicationEventTarget(), "application", kUser, noErr);
    Add(GetWindowEventTarget(window), "window", kUser, noErr);
    Add(GetControlEventTarget(button), "button", kUser, noErr);

    // This event names two destinations, the window as post target and the button as direct
    // object. The window's entry in the log shows that the post target wins. The next event has
    // just the direct object, and the last has neither.
    EventRef toPostTarget = MakeEvent(kUser.eventClass, kUser.eventKind);
    EventTargetRef windowTarget = GetWindowEventTarget(window);
    SetEventParameter(toPostTarget, kEventParamPostTarget, typeEventTargetRef, sizeof windowTarget, &windowTarget);
    SetEventParameter(toPostTarget, kEventParamDirectObject, typeControlRef, sizeof button, &button);
    EventRef toDirect = MakeEvent(kUser.eventClass, kUser.eventKind);
    SetEventParameter(toDirect, kEventParamDirectObject, typeControlRef, sizeof button, &button);
    EventRef toApplication = MakeEvent(kUser.eventClass, kUser.eventKind);
    // The three are posted at the same priority and are delivered in posting order, so the log can
    // be matched to them one by one.
    for (EventRef e : {toPostTarget, toDirect, toApplication}) {
        ASSERT_EQ(PostEventToQueue(GetMainEventQueue(), e, kEventPriorityStandard), noErr);
        EXPECT_TRUE(IsEventInQueue(GetMainEventQueue(), e));
    }
    // An event can be in the queue once at a time. The refused post leaves the first one in place,
    // and "button" appears a single time below.
    EXPECT_EQ(PostEventToQueue(GetMainEventQueue(), toDirect, kEventPriorityStandard), eventAlreadyPostedErr);
    EXPECT_TRUE(mLog.empty());   // nothing runs before the loop does
    qm_testing::RunPending();
    EXPECT_EQ(mLog, (std::vector<std::string>{"window", "button", "application"}));
    // Delivery takes the event out of the queue, which is why the same event can be posted again
    // below.
    EXPECT_FALSE(IsEventInQueue(GetMainEventQueue(), toDirect));

    // An event whose direct object is gone by delivery time is dropped, never delivered.
    mLog.clear();
    // The event still carries the button as its direct object, and the button goes before the loop
    // runs. The application has a handler for this type too, so an empty log also shows that the
    // event was not passed on to it instead.
    PostEventToQueue(GetMainEventQueue(), toDirect, kEventPriorityStandard);
    DisposeControl(button);
    qm_testing::RunPending();
    EXPECT_TRUE(mLog.empty());
    for (EventRef e : {toPostTarget, toDirect, toApplication})
        ReleaseEvent(e);
}

TEST_F(DispatchTest, HighPriorityEventsOvertakeAndRemovedEventsAreNotDelivered)
{
    const EventTypeSpec kUser = {QMFourChar("test"), 1};
    std::vector<std::string> order;
    EventRef low = MakeEvent(kUser.eventClass, kUser.eventKind);
    EventRef high = MakeEvent(kUser.eventClass, kUser.eventKind);
    // Has no tag because it should never arrive. If it were delivered, the order list would get a
    // third entry.
    EventRef removed = MakeEvent(kUser.eventClass, kUser.eventKind);
    UInt32 tag = 1;
    // The event keeps its own copy of the value: the variable is changed to 2 for the next event,
    // and this one still delivers 1.
    SetEventParameter(low, QMFourChar("tag "), typeUInt32, sizeof tag, &tag);
    tag = 2;
    SetEventParameter(high, QMFourChar("tag "), typeUInt32, sizeof tag, &tag);
    PostEventToQueue(GetMainEventQueue(), low, kEventPriorityStandard);
    PostEventToQueue(GetMainEventQueue(), removed, kEventPriorityStandard);
    // Posted last but delivered first, so the expected order is "2" and then "1".
    PostEventToQueue(GetMainEventQueue(), high, kEventPriorityHigh);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), removed), noErr);
    EXPECT_EQ(RemoveEventFromQueue(GetMainEventQueue(), removed), eventNotInQueueErr);
    const EventTypeSpec kOrder = kUser;
    // Installed after the events were posted, which is early enough because handlers run when the
    // loop delivers. The lambda captures nothing so that it can convert to a plain function
    // pointer; the list reaches it through the data pointer.
    InstallApplicationEventHandler(
        [](EventHandlerCallRef, EventRef e, void* data) -> OSStatus {
            UInt32 value = 0;
            GetEventParameter(e, QMFourChar("tag "), typeUInt32, nullptr, sizeof value, nullptr, &value);
            static_cast<std::vector<std::string>*>(data)->push_back(std::to_string(value));
            return eventNotHandledErr;
        },
        1, &kOrder, &order, nullptr);
    qm_testing::RunPending();
    EXPECT_EQ(order, (std::vector<std::string>{"2", "1"}));
    for (EventRef e : {low, high, removed})
        ReleaseEvent(e);
}

TEST_F(DispatchTest, AWindowDisposedByItsOwnHandlerStaysReadableUntilTheDispatchEnds)
{
    // The sanitizer build shows the point: the dispatch still reads the window's record
    // after the handler disposed of it, so the record must outlive the handler.
    WindowRef window = MakeWindow(kWindowNoAttributes);
    EventTargetRef target = GetWindowEventTarget(window);
    Add(target, "older", kClose);
    Step* disposer = Add(target, "disposer", kClose);
    // Record calls the rest of the chain after the action, that is, when the window is already
    // disposed of. The call must come back with eventNotHandledErr, which is -9874, without
    // running the older handler.
    disposer->callNext = true;
    disposer->action = [&] {
        DisposeWindow(window);
        // To callers the window is invalid at once, even though the running dispatch still uses
        // its record. Its target can no longer be looked up either, so the test fetched it
        // beforehand.
        EXPECT_FALSE(IsValidWindowPtr(window));
        EXPECT_EQ(GetWindowEventTarget(window), nullptr);
    };
    Add(GetApplicationEventTarget(), "application", kClose);
    EventRef event = MakeEvent(kEventClassWindow, kEventWindowClose);
    EXPECT_EQ(SendEventToEventTarget(event, target), eventNotHandledErr);
    // The window's other handlers went with it, and the event did not go on to the
    // application for a window that no longer exists.
    EXPECT_EQ(mLog, (std::vector<std::string>{"disposer", "disposer next=-9874"}));
    // After the dispatch, the target kept from before is refused with an error and no handler
    // runs.
    EXPECT_EQ(SendEventToEventTarget(event, target), paramErr);
    ReleaseEvent(event);
}

TEST_F(DispatchTest, AControlDisposedInItsHitHandlerEndsThePropagation)
{
    WindowRef window = MakeWindow(kWindowStandardHandlerAttribute);
    ShowWindow(window);
    Rect bounds{10, 10, 30, 90};
    ControlRef button = nullptr;
    CreatePushButtonControl(window, &bounds, nullptr, &button);
    // There to catch an event that goes on: the button's handler declines, so without the disposal
    // the hit would reach the window.
    Add(GetWindowEventTarget(window), "window", kHit);
    const EventTypeSpec kDispose = {kEventClassControl, kEventControlDispose};
    // DisposeControl sends this event from within the hit handler's action, so it is logged after
    // "button". The control's handlers are thus still called while it is being disposed of.
    Add(GetControlEventTarget(button), "dispose event", kDispose);
    Step* hit = Add(GetControlEventTarget(button), "button", kHit);
    hit->action = [&] { DisposeControl(button); };
    qm_testing::ClickControl(button);
    EXPECT_EQ(mLog, (std::vector<std::string>{"button", "dispose event"}));
    EXPECT_FALSE(IsValidControlHandle(button));
}

TEST_F(DispatchTest, EventParametersKeepTheirTypesAndSizes)
{
    EventRef event = MakeEvent(kEventClassWindow, kEventWindowBoundsChanging);
    // Four different values, so that swapped sides would not compare equal.
    Rect r{1, 2, 3, 4};
    EXPECT_EQ(SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof r, &r), noErr);
    Rect back{};
    EventParamType type = 0;
    UInt32 size = 0;
    EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, &type, sizeof back, &size, &back),
              noErr);
    EXPECT_TRUE(EqualRect(&r, &back));
    EXPECT_EQ(type, typeQDRectangle);
    EXPECT_EQ(size, sizeof r);
    // The wildcard accepts whatever type is stored, and the type and size outputs may be null when
    // the caller does not want them.
    EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeWildCard, nullptr, sizeof back, nullptr, &back),
              noErr);
    // Asking for another type does not convert the rectangle. It fails with the same error as a
    // parameter that was never set, which is the next case.
    EXPECT_EQ(GetEventParameter(event, kEventParamCurrentBounds, typeHIRect, nullptr, sizeof back, nullptr, &back),
              eventParameterNotFoundErr);
    EXPECT_EQ(GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, 4, nullptr, &size),
              eventParameterNotFoundErr);
    EXPECT_EQ(GetEventClass(event), kEventClassWindow);
    EXPECT_EQ(GetEventKind(event), kEventWindowBoundsChanging);
    // The copy carries the parameters along and is an event of its own, released separately from
    // the first.
    EventRef copy = CopyEvent(event);
    EXPECT_EQ(GetEventParameter(copy, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof back, nullptr, &back),
              noErr);
    ReleaseEvent(copy);
    ReleaseEvent(event);
}
