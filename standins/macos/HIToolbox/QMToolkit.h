// QMToolkit.h — the toolkit stand-in's records behind the opaque references (windows,
// controls, menus, event targets, handlers, events) and the functions its files share.
// Private to the stand-in.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/Controls.h"
#include "HIToolbox/Drag.h"
#include "HIToolbox/MacWindows.h"
#include "HIToolbox/Menus.h"
#include "HIToolbox/testing_toolkit.h"

enum class QMTargetKind { Application, Window, Control, Menu };

struct OpaqueEventHandlerRef {
    EventTargetRef target = nullptr;
    EventHandlerUPP proc = nullptr;
    void* userData = nullptr;
    std::vector<EventTypeSpec> types;
    bool removed = false;
    bool Wants(UInt32 eventClass, UInt32 kind) const;
};

struct OpaqueEventTargetRef {
    QMTargetKind kind = QMTargetKind::Application;
    void* owner = nullptr;                       // the window, control or menu
    std::vector<EventHandlerRef> handlers;       // oldest first
};

struct QMEventParam {
    EventParamType type = 0;
    std::string bytes;
};

struct OpaqueEventRef {
    UInt32 eventClass = 0;
    UInt32 kind = 0;
    EventTime when = 0;
    EventAttributes attributes = 0;
    long refCount = 1;
    std::map<EventParamName, QMEventParam> params;
};

struct OpaqueGrafPtr {
    WindowRef window = nullptr;
};

namespace qm_toolkit {

// A list's rows lie at least this far apart, so that a line of its text fits (a list may ask
// for less); the data browser lays its cells out so and the renderer shows them so.
constexpr long kDataBrowserMinRowPitch = 16;

// Counts the marks set on controls (and other changes that may call for drawing), so that a
// window scanned with nothing to draw need not be scanned again until one more is set.
void NoteMarkSet();
unsigned long MarksSet();
}  // namespace qm_toolkit

// A control's mark to be drawn again; setting it is counted (qm_toolkit::MarksSet).
class QMDisplayMark {
public:
    QMDisplayMark& operator=(bool on)
    {
        mOn = on;
        if (on)
            qm_toolkit::NoteMarkSet();
        return *this;
    }
    operator bool() const { return mOn; }

private:
    bool mOn = false;
};

struct OpaqueControlRef {
    WindowRef window = nullptr;
    ControlRef parent = nullptr;
    std::vector<ControlRef> children;           // back to front
    ControlKind kind{kControlKindSignatureApple, kControlKindUserPane};
    UInt32 features = 0;
    Rect bounds = {};
    std::u16string title;
    SInt32 value = 0, minimum = 0, maximum = 0;
    bool visible = true;
    bool enabled = true;
    bool active = true;
    void* helpCallback = nullptr;               // HMControlContentUPP
    ControlPartCode hilite = 0;
    ControlID id{0, 0};
    SRefCon refCon = 0;
    UInt32 command = 0;
    ControlFontStyleRec font{};
    std::map<std::pair<OSType, OSType>, std::string> properties;
    std::map<std::pair<ControlPartCode, ResType>, std::string> data;   // plain tags of the kind
    std::u16string text;                         // text controls: their text
    bool password = false;
    SInt16 selStart = 0, selEnd = 0;
    MenuRef menu = nullptr;                      // popup and bevel-button menus
    bool ownsMenu = false;                       // a popup's menu made for it alone
    bool autoToggle = false;
    QMDisplayMark needsDisplay;
    OpaqueEventTargetRef target;
};

struct OpaqueWindowPtr {
    bool visible = true;
    bool hilited = false;
    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = 0;
    short kind = kApplicationWindowKind;
    SRefCon refCon = 0;
    std::u16string title;
    std::u16string alternateTitle;
    Rect bounds = {};                            // content, global
    HISize minSize{0, 0}, maxSize{32767, 32767};
    ControlRef root = nullptr;
    std::vector<std::unique_ptr<OpaqueControlRef>> controls;   // every live control, root included
    std::vector<std::unique_ptr<OpaqueControlRef>> deadControls;   // disposed while the window was busy
    ControlRef defaultButton = nullptr;
    ControlRef cancelButton = nullptr;
    ControlRef focus = nullptr;
    ControlPartCode focusPart = 0;
    WindowGroupRef group = nullptr;
    WindowRef sheetParent = nullptr;
    std::vector<Rect> invalid;
    unsigned long cleanAt = 0;                   // MarksSet() when a scan last found nothing to draw
    // What was drawn, for the test face and the host's reading of a message. A control's
    // drawing replaces what it drew before, so the log holds the last drawing of each control
    // (and what was drawn outside any control) instead of growing with every redraw.
    // A control's earlier entries are only marked forgotten when it draws again (found through
    // drawnAt, not by a walk of the log); they are taken out together once they outnumber the
    // others, and before anyone reads the log (SettleDrawLog).
    std::vector<qm_testing::DrawOp> drawLog;
    std::vector<ControlRef> drawSource;          // the control each entry was drawn by, or null
    std::unordered_map<ControlRef, std::vector<size_t>> drawnAt;   // each control's entries
    // The control that drew last and its entry of drawnAt, so that the entries of one drawing
    // need no look-up each; cleared whenever drawnAt is cleared or replaced.
    ControlRef lastDrawer = nullptr;
    std::vector<size_t>* lastDrawnAt = nullptr;
    size_t drawForgotten = 0;                    // entries marked forgotten, still in the log
    OpaqueGrafPtr port;
    OpaqueEventTargetRef target;
    long busy = 0;                               // dispatches running on it or its controls
    bool disposed = false;                       // gone from the list, memory kept while busy
    bool dialogRecord = false;                   // made by GetNewDialog
    void* helpCallback = nullptr;                // HMWindowContentUPP
    bool autoDragTracking = false;
    std::map<std::pair<OSType, OSType>, std::string> properties;   // SetWindowProperty
};

namespace qm_toolkit {

// --- Windows (MacWindows.cpp) ---
std::vector<WindowRef>& WindowList();
bool IsLiveWindow(WindowRef window);
void ForgetLiveWindow(WindowRef window);         // it left the window list
// A window made in memory and put in front of all others.
WindowRef MakeWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& content, bool visible);
// A window from a 'WIND'-shaped template resource whose title starts at titleAt; null when
// the resource is missing or cut.
WindowRef WindowFromTemplate(OSType type, short id, short titleAt);
// Frees windows whose disposal waited for their dispatches to end.
void CollectDisposedWindows();
void DisposeAllWindows();
void ResetWindows();
// Sends a window event with the window as direct object; the send's result.
OSStatus SendWindowEvent(WindowRef window, UInt32 kind);
// Applies new content bounds with the bounds events; attributes as the events carry them.
void ChangeWindowBounds(WindowRef window, Rect bounds, UInt32 attributes);
void NoteWindowDraw(WindowRef window, const qm_testing::DrawOp& op);
void NoteWindowDraw(WindowRef window, qm_testing::DrawOp&& op);
// Adds the entry to the window's draw log, as drawn by the control being drawn (if any).
void LogWindowDraw(WindowRef window, const qm_testing::DrawOp& op);
void LogWindowDraw(WindowRef window, qm_testing::DrawOp&& op);
// Drops from the window's draw log what the control drew before.
void ForgetControlDraws(WindowRef window, ControlRef control);
// Takes the forgotten entries out of the window's draw log: called before the log is read.
void SettleDrawLog(WindowRef window);
// Drops the window's note of the control that drew last (before drawnAt is cleared or replaced).
void ForgetLastDrawer(WindowRef window);
// Empties the window's draw log.
void ClearWindowDrawLog(WindowRef window);
// The control whose drawing is under way, or null; DrawControlAlone sets it.
ControlRef DrawingControl();
void SetDrawingControl(ControlRef control);

// --- Controls (Controls*.cpp) ---
bool IsLiveControl(ControlRef control);
// A null window makes a view without a window (it joins one when it is embedded).
ControlRef MakeControl(WindowRef window, OSType kind, const Rect* bounds, CFStringRef title);
void DisposeUnownedViews();
long UnownedViewCount();
void DisposeControlsOf(WindowRef window);        // the window's whole tree, root included
// Frees controls disposed while the window was busy, once it is not.
void CollectDeadControls(WindowRef window);
// The window's standard handling of an event (mouse-down on controls, close, draw).
OSStatus WindowStandardHandler(WindowRef window, EventRef event);
void RedrawWindow(WindowRef window);             // draws what is marked
// Draws the control alone (not what it holds); false when it went away while drawing.
bool DrawControlAlone(ControlRef control);
bool WindowNeedsRedraw(WindowRef window);
std::u16string ToU16(CFStringRef text);
// The text's units into out, in the room out already has (null: empty).
void AssignU16(std::u16string& out, CFStringRef text);
CFStringRef FromU16(const std::u16string& text);
std::string ToUtf8(const std::u16string& text);

// A control property of a fixed-size value; the fallback when the control has none.
template <class T>
T ControlPropertyOr(ControlRef control, OSType creator, OSType tag, T fallback)
{
    T value = fallback;
    if (GetControlProperty(control, creator, tag, sizeof value, nullptr, &value) != noErr)
        return fallback;
    return value;
}

// A key typed into a standard edit control (HandleControlKey and the scripted user's typing):
// the key filter sees the key code and the Mac Roman character code; the character inserted is
// the one typed, any UTF-16 unit. Command keys insert nothing; command-A selects all.
ControlPartCode EditControlKey(ControlRef control, SInt16 keyCode, UniChar character, SInt16 charCode, UInt32 modifiers);

// --- Events (CarbonEvents.cpp) ---
bool IsLiveEvent(EventRef event);
void RegisterTarget(EventTargetRef target);      // a window, control or menu comes to life
void DetachHandlers(EventTargetRef target);      // the target goes away with its owner
long DispatchDepth();
// A new control (window) event of the kind whose direct object is the control (window); the
// caller releases it.
EventRef NewControlEvent(ControlRef control, UInt32 kind);
EventRef NewWindowEvent(WindowRef window, UInt32 kind);
// Sends to the target's own chain only, without going on to other targets.
OSStatus SendToTargetOnly(EventRef event, EventTargetRef target);
// Whether a control's own chain has a handler for the event: without one, SendToTargetOnly
// answers eventNotHandledErr, so the event need not be made.
bool ControlHandles(ControlRef control, UInt32 eventClass, UInt32 kind);
void ResetEvents();
long LiveEventCount();
// Where a queued event goes (post target, direct object, application); null to drop it.
EventTargetRef DeliveryTarget(EventRef event);

// --- Loop (EventLoop.cpp) ---
int64_t NowMicros();
void ResetLoop();
long QueuedEventCount();
long TimerCount();
// One pass: queued events, due timers, redraw; true when an event or a timer ran. The redraw
// of a pass that only ran timers waits for the end of the display frame while the loop comes
// back before then.
bool RunOnePass();
// Draws what waits for the end of the display frame now.
void FlushDisplay();
// The earliest due time of a live timer, or -1.
int64_t NextTimerDue();
void AdvanceVirtualTo(int64_t micros);
bool RunScriptedUserStep();                      // true when a step ran
long StarvedCount();
long ModalLoopCount();                           // modal loops running, nested ones included

// --- Data browsers (DataBrowser.cpp) ---
void ForgetDataBrowser(ControlRef control);      // the control goes away
void DrawDataBrowserCells(ControlRef control);   // the cells of the visible rows, into the log
bool DataBrowserShowsChange(ControlRef control); // its rows changed where its frame shows them

// --- Theme drawing (HITheme.cpp) ---
// When context draws into a window's port: notes an "image" op in rect, its text the
// image's size "<width>x<height>" (painted from the image while the window is rendered),
// and answers true; false for any other context.
bool NotePortImage(CGContextRef context, CGRect rect, size_t width, size_t height, CGImageRef image = nullptr);

// --- Pixels (WindowRenderer.cpp) ---
// While the window is being rendered, what is noted in its draw log is painted at once; a
// picture or an image drawn into its port is painted from its bytes.
void PaintNotedDraw(WindowRef window, const qm_testing::DrawOp& op);
void PaintPortPicture(WindowRef window, Handle picture, const Rect& rect);
void PaintPortImage(WindowRef window, CGImageRef image, const Rect& rect);
// A window was shown: the test face's listener (qm_testing::SetWindowShownListener) hears of
// it once the loop has drawn it (TellShownWindowsDrawn, at the end of each loop pass).
void TellWindowShown(WindowRef window);
void TellShownWindowsDrawn();
bool WindowsShownNotDrawn();   // a shown window waits for its first loop pass
// A shown window is about to be hidden or disposed of: the test face's listener
// (qm_testing::SetWindowClosingListener) hears of it at once, while the window is whole.
void TellWindowClosing(WindowRef window);
// At the end of each loop pass: the test face's listener (qm_testing::SetWorkDoneListener)
// hears of each window whose chasing arrows or progress bars went off since it last looked.
void TellFinishedWork();

// --- Drags (Drag.cpp) ---
void ResetDrags();
void SetDragModifiers(DragRef drag, UInt32 modifiers);
void ForgetDragHandlersOf(WindowRef window);

// --- Driver (TestDriver.cpp) ---
UInt32 HeldModifiers();                          // held by the test, or of the input
UInt32 CurrentModifiers();                       // of the input being delivered
bool TakeScriptedDrag(short* dh, short* dv);

// --- Menus (Menus.cpp) ---
bool IsLiveMenu(MenuRef menu);
// The next scripted menu choice (item number, 0 none) and consumes it.
MenuItemIndex TakeScriptedMenuChoice();
void ResetMenus();
long LiveMenuCount();

}  // namespace qm_toolkit
