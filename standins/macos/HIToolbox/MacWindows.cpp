// MacWindows.cpp — the window list and the in-memory windows: creation, state, bounds and
// their events, visibility, activation and user focus, invalid area, default and cancel
// buttons, sheets and window groups. Disposal waits for running dispatches (see
// CarbonEvents.cpp).
#include "HIToolbox/MacWindows.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "CoreServices/MacMemory.h"
#include "CoreServices/Resources.h"
#include "HIToolbox/QMToolkit.h"
#include "testing.h"

// Keeps the in-memory windows in one front-to-back list and answers the public window calls from
// it. A window is made by MakeWindow, which puts it in front, and state changes then go out as
// events or notifications whose handlers may dispose of the window, so code that goes on using it
// afterwards looks it up again with IsLiveWindow. DisposeWindow takes a window out of the list at
// once, but its memory is freed by CollectDisposedWindows once no dispatch is using it. Window
// groups live in a second list, with built-in ones that are made on first use and stay. The last
// part keeps each window's draw log, along with the control that made each entry, so that one
// control's entries can be dropped when it is forgotten.
struct OpaqueWindowGroupRef {
    std::u16string name;
    WindowGroupAttributes attributes = 0;
    // Starts at 1 for the creator, so a single ReleaseWindowGroup frees a group made by
    // CreateWindowGroup. Built-in groups do not use the count.
    long refCount = 1;
    // Set for the groups that Groups() makes itself: ReleaseWindowGroup leaves them in place and
    // ResetWindows keeps them.
    bool builtIn = false;
};

namespace {

// These windows are already out of WindowList and so no longer live, but a dispatch further up the
// call stack may still hold their pointers. CollectDisposedWindows deletes them once busy is back
// at 0.
std::vector<WindowRef> sDisposedWindows;   // waiting for their dispatches to end
// May name a hidden window; GetUserFocusWindow checks that when it is asked. DisposeWindow clears
// it, so it does not outlast its window.
WindowRef sUserFocus = nullptr;
long sScreenUpdatesDisabled = 0;

// The list holds unique_ptrs, so a WindowGroupRef handed to a caller keeps its address while the
// vector grows or shifts. The built-in groups come first, in the order of kBuiltIn, followed by
// created groups in order of creation; GetWindowGroupSibling walks this order.
std::vector<std::unique_ptr<OpaqueWindowGroupRef>>& Groups()
{
    static std::vector<std::unique_ptr<OpaqueWindowGroupRef>> groups;
    if (groups.empty()) {
        static const char* const kBuiltIn[] = {"document", "floating", "modal", "utility", "help", "overlay", "toolbar"};
        for (const char* name : kBuiltIn) {
            auto group = std::make_unique<OpaqueWindowGroupRef>();
            std::string full = std::string("com.apple.HIToolbox.windowgroups.") + name;
            // The names are plain ASCII, so widening each byte to one UTF-16 unit gives the right
            // text.
            group->name.assign(full.begin(), full.end());
            group->builtIn = true;
            groups.push_back(std::move(group));
        }
    }
    return groups;
}

// Also serves as the validity test for a group handle: it compares addresses without reading
// through the pointer, and -1 means null, released or unknown.
long GroupIndex(WindowGroupRef group)
{
    auto& groups = Groups();
    for (size_t i = 0; i < groups.size(); ++i)
        if (groups[i].get() == group)
            return static_cast<long>(i);
    return -1;
}

WindowGroupRef BuiltInGroup(const char* name)
{
    std::string full = std::string("com.apple.HIToolbox.windowgroups.") + name;
    std::u16string wanted(full.begin(), full.end());
    // The builtIn test comes first so that a created group given the same name is not picked up
    // here.
    for (auto& g : Groups())
        if (g->builtIn && g->name == wanted)
            return g.get();
    return nullptr;
}

// The distance between the content top and the structure top. GetWindowBounds subtracts it and
// SetWindowBounds adds it back, so both must take it from here; classes without a title bar get 0,
// which makes the two regions equal.
short TitleBarHeight(WindowClass windowClass)
{
    switch (windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
        return 22;
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return 16;
    default:
        return 0;
    }
}

// CreateNewWindow turns away any class not listed here, so a new window class has to be added here
// before it can be created.
bool KnownClass(WindowClass windowClass)
{
    switch (windowClass) {
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kFloatingWindowClass:
    case kDocumentWindowClass:
    case kUtilityWindowClass:
    case kHelpWindowClass:
    case kSheetWindowClass:
    case kToolbarWindowClass:
    case kPlainWindowClass:
    case kOverlayWindowClass:
    case kSheetAlertWindowClass:
    case kAltPlainWindowClass:
    case kDrawerWindowClass:
        return true;
    default:
        return false;
    }
}

WindowRef ActiveWindow()
{
    for (WindowRef w : qm_toolkit::WindowList())
        if (w->hilited)
            return w;
    return nullptr;
}

// Sends an event only when the state really changes, so activating an active window is silent. The
// flag is set before the event goes out, so a handler that asks already sees the new state. The
// handler may dispose of the window, so callers must check it again before using it.
void SetActive(WindowRef window, bool active)
{
    if (window->hilited == active)
        return;
    window->hilited = active;
    qm_toolkit::SendWindowEvent(window, active ? kEventWindowActivated : kEventWindowDeactivated);
}

// Main screen: 1024 × 768 below a 22-pixel menu bar.
const Rect kMainScreen = {22, 0, 768, 1024};

short Width(const Rect& r)
{
    return static_cast<short>(r.right - r.left);
}

short Height(const Rect& r)
{
    return static_cast<short>(r.bottom - r.top);
}

// The title or the alternate title.
OSStatus SetText(WindowRef window, CFStringRef text, std::u16string OpaqueWindowPtr::*field)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // The pointer to member selects which string is written, so the title and the alternate title
    // share one check and one conversion.
    window->*field = qm_toolkit::ToU16(text);
    return noErr;
}

OSStatus CopyText(WindowRef window, CFStringRef* outText, std::u16string OpaqueWindowPtr::*field)
{
    if (!IsValidWindowPtr(window) || outText == nullptr)
        return errInvalidWindowRef;
    *outText = qm_toolkit::FromU16(window->*field);
    return noErr;
}

// The default or cancel button: a control of the window, or none.
OSStatus SetButton(WindowRef window, ControlRef control, ControlRef OpaqueWindowPtr::*button)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // A button must be a live control of this same window; a control of another window is refused
    // and the old button stays. Null passes the test and clears the button.
    if (control != nullptr && (!qm_toolkit::IsLiveControl(control) || control->window != window))
        return errUnknownControl;
    window->*button = control;
    return noErr;
}

OSStatus GetButton(WindowRef window, ControlRef* outControl, ControlRef OpaqueWindowPtr::*button)
{
    if (!IsValidWindowPtr(window) || outControl == nullptr)
        return errInvalidWindowRef;
    *outControl = window->*button;
    return noErr;
}

}  // namespace

// --- The list ---------------------------------------------------------------------------

WindowRef FrontWindow()
{
    // The list runs from front to back, so the first visible window is the frontmost. Hidden
    // windows keep their place in the list and are passed over.
    for (WindowRef w : qm_toolkit::WindowList())
        if (w->visible)
            return w;
    return nullptr;
}

WindowRef FrontNonFloatingWindow()
{
    for (WindowRef w : qm_toolkit::WindowList())
        if (w->visible && w->windowClass != kFloatingWindowClass && w->windowClass != kUtilityWindowClass)
            return w;
    return nullptr;
}

WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible)
{
    for (WindowRef w : qm_toolkit::WindowList())
        if (w->windowClass == inWindowClass && (!mustBeVisible || w->visible))
            return w;
    return nullptr;
}

// Only changes the order: no event is sent and no highlight moves. SelectWindow adds the
// activation.
void BringToFront(WindowRef window)
{
    auto& list = qm_toolkit::WindowList();
    auto it = std::find(list.begin(), list.end(), window);
    if (it == list.end())
        return;
    // Rotating the range that ends just behind the window moves it to the front and shifts the
    // ones before it back by one: A B C D with C chosen becomes C A B D.
    std::rotate(list.begin(), it, it + 1);
}

// Deactivates the others first, then reorders, then activates, so handlers of the activation event
// find the window already in front. The loop runs over a copy of the list because deactivation
// handlers may create or dispose of windows, and each entry is checked for life before it is
// touched.
void SelectWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window))
        return;
    // One window is active at a time: every other one loses its highlight.
    for (WindowRef w : std::vector<WindowRef>(qm_toolkit::WindowList()))
        if (w != window && qm_toolkit::IsLiveWindow(w))
            SetActive(w, false);
    // If a handler has disposed of the window meanwhile, BringToFront does not find it and does
    // nothing, and the check below skips the activation.
    BringToFront(window);
    if (qm_toolkit::IsLiveWindow(window))
        SetActive(window, true);
}

// Sets the flag alone, without the activation events that SetActive sends, and leaves other
// windows highlighted as they were.
void HiliteWindow(WindowRef window, Boolean fHilite)
{
    if (IsValidWindowPtr(window))
        window->hilited = fHilite != 0;
}

Boolean IsWindowHilited(WindowRef window)
{
    return IsValidWindowPtr(window) && window->hilited ? 1 : 0;
}

Boolean IsValidWindowPtr(WindowRef window)
{
    return qm_toolkit::IsLiveWindow(window) ? 1 : 0;
}

// Closing notices and control disposal run while the window is still in the list, because their
// handlers may use it. Either step can end in a nested DisposeWindow for the same window, hence
// the repeated checks; without them the erase below would be given an end iterator.
void DisposeWindow(WindowRef window)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return;
    if (window->visible)
        qm_toolkit::TellWindowClosing(window);
    if (!qm_toolkit::IsLiveWindow(window))
        return;
    // The controls go first, while the window is still there for their dispose events.
    qm_toolkit::DisposeControlsOf(window);
    if (!qm_toolkit::IsLiveWindow(window))
        return;   // a dispose handler disposed of the window itself
    auto& list = qm_toolkit::WindowList();
    list.erase(std::find(list.begin(), list.end(), window));
    // Must go with the erase: IsLiveWindow answers from its remembered pointer before it searches
    // the list, so a stale one would keep the disposed window live.
    qm_toolkit::ForgetLiveWindow(window);
    qm_toolkit::DetachHandlers(&window->target);
    qm_toolkit::ForgetDragHandlersOf(window);
    window->disposed = true;
    if (sUserFocus == window)
        sUserFocus = nullptr;
    // Sheets of this window stay open but lose their parent, so that none keeps a pointer to freed
    // memory.
    for (WindowRef w : list)
        if (w->sheetParent == window)
            w->sheetParent = nullptr;
    // Queued first and collected straight away: with no dispatch running on it the window is
    // deleted here, otherwise it waits for a later collection.
    sDisposedWindows.push_back(window);
    qm_toolkit::CollectDisposedWindows();
}

// --- Creation ---------------------------------------------------------------------------

OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes, const Rect* contentBounds,
                         WindowRef* outWindow)
{
    if (outWindow == nullptr || contentBounds == nullptr)
        return paramErr;
    *outWindow = nullptr;
    if (!KnownClass(windowClass))
        return errUnrecognizedWindowClass;
    *outWindow = qm_toolkit::MakeWindow(windowClass, attributes, *contentBounds, false);
    return noErr;
}

// Builds a window from a big-endian template: four bounds words at 0, then procID at 8, visible at
// 10, close box at 12 and a four-byte refCon at 14. titleAt is the offset of the Pascal-string
// title, which GetNewCWindow gives as 18, right behind the refCon. Returns null when the resource
// is absent or too short.
WindowRef qm_toolkit::WindowFromTemplate(OSType type, short id, short titleAt)
{
    Handle h = GetResource(type, id);
    if (h == nullptr)
        return nullptr;
    Size size = GetHandleSize(h);
    const auto* p = reinterpret_cast<const unsigned char*>(*h);
    // Joins two bytes with the high one first, so 0x01 0x2C gives 300 and 0xFF 0xFF gives -1 on
    // any host byte order.
    auto word = [&](int at) { return static_cast<short>((p[at] << 8) | p[at + 1]); };
    // The first test makes sure that the length byte exists before the second reads it. With
    // titleAt 18 and a title of 5 characters, the resource needs 18 + 1 + 5 = 24 bytes. Passing
    // this check also covers the fixed fields, which lie before the title.
    if (size < titleAt + 1 || size < titleAt + 1 + p[titleAt]) {
        ReleaseResource(h);
        return nullptr;
    }
    Rect bounds{word(0), word(2), word(4), word(6)};
    short procID = word(8);
    bool visible = word(10) != 0;
    bool goAway = word(12) != 0;
    // Goes through a 32-bit signed value so that the sign survives where long is 64 bits wide: FF
    // FF FF FF becomes -1, not 4294967295.
    long refCon = static_cast<int32_t>((static_cast<uint32_t>(p[14]) << 24) | (p[15] << 16) | (p[16] << 8) | p[17]);
    // Copied before the release below, since p points into the resource's memory.
    std::u16string title(p + titleAt + 1, p + titleAt + 1 + p[titleAt]);
    ReleaseResource(h);

    WindowClass windowClass = kDocumentWindowClass;
    WindowAttributes attributes = goAway ? static_cast<WindowAttributes>(kWindowCloseBoxAttribute) : 0u;
    // A procID that is not listed stays a document window without the resize and zoom attributes.
    // The close box depends on its own field and is kept in every case.
    switch (procID) {
    case 0:
    case 8:
        attributes |= kWindowResizableAttribute | kWindowFullZoomAttribute;
        break;
    case 1:
        windowClass = kModalWindowClass;
        break;
    case 2:
    case 3:
        windowClass = kPlainWindowClass;
        break;
    case 5:
        windowClass = kMovableModalWindowClass;
        break;
    default:
        break;
    }
    // Made hidden even when the template asks for a visible window, so that the shown event goes
    // out from ShowWindow only after refCon and title are in place.
    WindowRef window = qm_toolkit::MakeWindow(windowClass, attributes, bounds, false);
    window->refCon = refCon;
    window->title = title;   // Mac Roman below 128 is ASCII; titles of resources are plain
    if (visible)
        ShowWindow(window);
    return window;
}

WindowRef GetNewCWindow(short windowID, void*, WindowRef)
{
    return qm_toolkit::WindowFromTemplate(QMFourChar("WIND"), windowID, 18);
}

// No nib can be opened: the output is cleared and the call fails. CreateWindowFromNib answers in
// the same way, and DisposeNibReference therefore has nothing to free.
OSStatus CreateNibReference(CFStringRef, void** outNibRef)
{
    if (outNibRef != nullptr)
        *outNibRef = nullptr;
    return -43;
}

OSStatus CreateWindowFromNib(void*, CFStringRef, WindowRef* outWindow)
{
    if (outWindow != nullptr)
        *outWindow = nullptr;
    return -43;
}

void DisposeNibReference(void*) {}

// --- State ------------------------------------------------------------------------------

OSStatus GetWindowClass(WindowRef window, WindowClass* outClass)
{
    if (!IsValidWindowPtr(window) || outClass == nullptr)
        return errInvalidWindowRef;
    *outClass = window->windowClass;
    return noErr;
}

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* attributes)
{
    if (!IsValidWindowPtr(window) || attributes == nullptr)
        return errInvalidWindowRef;
    *attributes = window->attributes;
    return noErr;
}

OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setThese, WindowAttributes clearThese)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    // A bit cannot be both set and cleared in one call: setting 3 while clearing 1 is refused and
    // the attributes stay as they were.
    if ((setThese & clearThese) != 0)
        return errWindowAttributesConflict;
    window->attributes = (window->attributes | setThese) & ~clearThese;
    return noErr;
}

void SetWindowKind(WindowRef window, short kind)
{
    if (IsValidWindowPtr(window))
        window->kind = kind;
}

short GetWindowKind(WindowRef window)
{
    return IsValidWindowPtr(window) ? window->kind : 0;
}

void SetWRefCon(WindowRef window, SRefCon data)
{
    if (IsValidWindowPtr(window))
        window->refCon = data;
}

SRefCon GetWRefCon(WindowRef window)
{
    return IsValidWindowPtr(window) ? window->refCon : 0;
}

OSStatus SetWindowTitleWithCFString(WindowRef window, CFStringRef title)
{
    return SetText(window, title, &OpaqueWindowPtr::title);
}

OSStatus CopyWindowTitleAsCFString(WindowRef window, CFStringRef* outTitle)
{
    return CopyText(window, outTitle, &OpaqueWindowPtr::title);
}

OSStatus SetWindowAlternateTitle(WindowRef window, CFStringRef title)
{
    return SetText(window, title, &OpaqueWindowPtr::alternateTitle);
}

OSStatus CopyWindowAlternateTitle(WindowRef window, CFStringRef* outTitle)
{
    return CopyText(window, outTitle, &OpaqueWindowPtr::alternateTitle);
}

OSStatus SetWindowProperty(WindowRef window, OSType creator, OSType tag, ByteCount size, const void* data)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (data == nullptr && size > 0)
        return paramErr;
    // The bytes are copied, so the caller may reuse its buffer. A second call with the same
    // creator and tag replaces the old value.
    window->properties[{creator, tag}] = std::string(static_cast<const char*>(data), size);
    return noErr;
}

// Can be called twice, first with a null buffer to learn the size and then for the data. The size
// is reported before the buffer is checked, so for an 8-byte value and a 4-byte buffer the caller
// gets paramErr, the size 8 and an untouched buffer.
OSStatus GetWindowProperty(WindowRef window, OSType creator, OSType tag, ByteCount bufferSize, ByteCount* actualSize,
                           void* buffer)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    auto it = window->properties.find({creator, tag});
    if (it == window->properties.end())
        return errWindowPropertyNotFound;
    if (actualSize != nullptr)
        *actualSize = it->second.size();
    if (buffer == nullptr)
        return noErr;
    if (bufferSize < it->second.size())
        return paramErr;
    std::memcpy(buffer, it->second.data(), it->second.size());
    return noErr;
}

CGrafPtr GetWindowPort(WindowRef window)
{
    return IsValidWindowPtr(window) ? &window->port : nullptr;
}

WindowRef GetWindowFromPort(CGrafPtr port)
{
    // The port is part of the window record, so comparing addresses is enough and an unknown port
    // gives null.
    for (WindowRef w : qm_toolkit::WindowList())
        if (&w->port == port)
            return w;
    return nullptr;
}

void SetPortWindowPort(WindowRef window)
{
    if (IsValidWindowPtr(window))
        SetPort(&window->port);
}

// --- Geometry ---------------------------------------------------------------------------

OSStatus GetWindowBounds(WindowRef window, WindowRegionCode region, Rect* bounds)
{
    if (!IsValidWindowPtr(window) || bounds == nullptr)
        return errInvalidWindowRef;
    *bounds = window->bounds;
    if (region == kWindowStructureRgn)
        bounds->top = static_cast<short>(bounds->top - TitleBarHeight(window->windowClass));
    else if (region == kWindowTitleBarRgn)
        *bounds = Rect{static_cast<short>(window->bounds.top - TitleBarHeight(window->windowClass)),
                       window->bounds.left, window->bounds.top, window->bounds.right};
    return noErr;
}

// Converts to content bounds, the reverse of GetWindowBounds: a structure top of 78 on a document
// window gives a content top of 100. The flags tell handlers whether size, origin or both change;
// the events are sent even when neither does.
OSStatus SetWindowBounds(WindowRef window, WindowRegionCode region, const Rect* bounds)
{
    if (!IsValidWindowPtr(window) || bounds == nullptr)
        return errInvalidWindowRef;
    Rect content = *bounds;
    if (region == kWindowStructureRgn)
        content.top = static_cast<short>(content.top + TitleBarHeight(window->windowClass));
    UInt32 attributes = 0;
    if (Width(content) != Width(window->bounds) || Height(content) != Height(window->bounds))
        attributes |= kWindowBoundsChangeSizeChanged;
    if (content.top != window->bounds.top || content.left != window->bounds.left)
        attributes |= kWindowBoundsChangeOriginChanged;
    qm_toolkit::ChangeWindowBounds(window, content, attributes);
    return noErr;
}

void MoveWindow(WindowRef window, short hGlobal, short vGlobal, Boolean front)
{
    if (!IsValidWindowPtr(window))
        return;
    Rect r = window->bounds;
    // Moves by the difference between the wanted and the present corner, which keeps the size.
    OffsetRect(&r, static_cast<short>(hGlobal - r.left), static_cast<short>(vGlobal - r.top));
    SetWindowBounds(window, kWindowContentRgn, &r);
    // The bounds handlers may have disposed of the window, so it is checked again before it is
    // selected.
    if (front && qm_toolkit::IsLiveWindow(window))
        SelectWindow(window);
}

void SizeWindow(WindowRef window, short w, short h, Boolean)
{
    if (!IsValidWindowPtr(window))
        return;
    Rect r = window->bounds;
    r.right = static_cast<short>(r.left + w);
    r.bottom = static_cast<short>(r.top + h);
    SetWindowBounds(window, kWindowContentRgn, &r);
}

// Places the window relative to the main screen, or to a valid parent for the methods that name
// one. Without a valid parent those methods fall back to the screen.
OSStatus RepositionWindow(WindowRef window, WindowRef parentWindow, WindowPositionMethod method)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    Rect area = kMainScreen;
    if (IsValidWindowPtr(parentWindow) && (method == kWindowCenterOnParentWindow ||
                                           method == kWindowAlertPositionOnParentWindow ||
                                           method == kWindowCascadeOnParentWindow))
        area = parentWindow->bounds;
    short w = Width(window->bounds);
    short h = Height(window->bounds);
    short left = static_cast<short>(area.left + (Width(area) - w) / 2);
    // For a 400 by 300 window on the main screen, the area is 1024 by 746, so left is 312 and top
    // is 22 + 446 / 2 = 245. An alert position instead gives 22 + 446 / 3 = 170.
    short top = static_cast<short>(area.top + (Height(area) - h) / 2);
    // The alert position sits a third of the free height from the top.
    if (method == kWindowAlertPositionOnMainScreen || method == kWindowAlertPositionOnParentWindow ||
        method == kWindowAlertPositionOnParentWindowScreen)
        top = static_cast<short>(area.top + (Height(area) - h) / 3);
    MoveWindow(window, left, top, false);
    return noErr;
}

// A null limit leaves the present one as it is. Setting limits does not resize the window.
OSStatus SetWindowResizeLimits(WindowRef window, const HISize* inMinLimits, const HISize* inMaxLimits)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (inMinLimits != nullptr)
        window->minSize = *inMinLimits;
    if (inMaxLimits != nullptr)
        window->maxSize = *inMaxLimits;
    return noErr;
}

OSStatus GetWindowResizeLimits(WindowRef window, HISize* outMinLimits, HISize* outMaxLimits)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    if (outMinLimits != nullptr)
        *outMinLimits = window->minSize;
    if (outMaxLimits != nullptr)
        *outMaxLimits = window->maxSize;
    return noErr;
}

// Does not follow the mouse: the distance comes from a scripted drag, and without one the window
// stays where it is.
void DragWindow(WindowRef window, Point, const Rect* boundsRect)
{
    short dh = 0;
    short dv = 0;
    if (!IsValidWindowPtr(window) || !qm_toolkit::TakeScriptedDrag(&dh, &dv))
        return;
    Rect r = window->bounds;
    OffsetRect(&r, dh, dv);
    if (boundsRect != nullptr) {
        // The title bar's top-left corner stays inside the limit.
        r.left = std::max(r.left, boundsRect->left);
        r.top = std::max(r.top, boundsRect->top);
        // Only left and top were limited, so right and bottom are rebuilt from the old size. A
        // 200-wide window dragged to left -30 with a limit of 0 ends at 0 to 200, not 0 to 170.
        r.right = static_cast<short>(r.left + Width(window->bounds));
        r.bottom = static_cast<short>(r.top + Height(window->bounds));
    }
    qm_toolkit::ChangeWindowBounds(window, r, kWindowBoundsChangeUserDrag | kWindowBoundsChangeOriginChanged);
}

// --- Visibility and focus ---------------------------------------------------------------

void ShowWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window) || window->visible)
        return;
    // Set before the event, so a handler that calls ShowWindow again returns at once instead of
    // looping.
    window->visible = true;
    qm_toolkit::NoteMarkSet();   // what it holds is to be looked at again
    qm_toolkit::SendWindowEvent(window, kEventWindowShown);
    qm_toolkit::TellWindowShown(window);
}

// The closing notice comes while the window is still visible. It may itself hide or dispose of the
// window, so the state is tested again to keep the rest from running twice.
void HideWindow(WindowRef window)
{
    if (!IsValidWindowPtr(window) || !window->visible)
        return;
    qm_toolkit::TellWindowClosing(window);
    if (!IsValidWindowPtr(window) || !window->visible)
        return;
    window->visible = false;
    // A hidden window must not stay active, so it is deactivated before the hidden event; that
    // handler may dispose of it, hence the check that follows. No other window is activated in its
    // place.
    if (window->hilited)
        SetActive(window, false);
    if (qm_toolkit::IsLiveWindow(window))
        qm_toolkit::SendWindowEvent(window, kEventWindowHidden);
}

Boolean IsWindowVisible(WindowRef window)
{
    return IsValidWindowPtr(window) && window->visible ? 1 : 0;
}

Boolean IsWindowActive(WindowRef window)
{
    return IsWindowHilited(window);
}

OSStatus ActivateWindow(WindowRef window, Boolean activate)
{
    if (!IsValidWindowPtr(window))
        return errInvalidWindowRef;
    SetActive(window, activate != 0);
    return noErr;
}

OSStatus SetUserFocusWindow(WindowRef window)
{
    if (window != nullptr && !IsValidWindowPtr(window))
        return errInvalidWindowRef;
    sUserFocus = window;
    return noErr;
}

WindowRef GetUserFocusWindow()
{
    // A focus window that is hidden is passed over but not forgotten: once shown again it is the
    // answer again. Until then, as when no focus is set, the front visible window stands in.
    if (qm_toolkit::IsLiveWindow(sUserFocus) && sUserFocus->visible)
        return sUserFocus;
    return FrontWindow();
}

WindowRef ActiveNonFloatingWindow()
{
    WindowRef active = ActiveWindow();
    return active != nullptr ? active : FrontNonFloatingWindow();
}

// --- Invalid area -----------------------------------------------------------------------

OSStatus InvalWindowRect(WindowRef window, const Rect* bounds)
{
    if (!IsValidWindowPtr(window) || bounds == nullptr)
        return errInvalidWindowRef;
    // Empty rectangles are dropped. The others are simply added, without merging, so the list may
    // hold overlapping or equal rectangles.
    if (!EmptyRect(bounds))
        window->invalid.push_back(*bounds);
    return noErr;
}

OSStatus InvalWindowRgn(WindowRef window, RgnHandle region)
{
    Rect bounds{};
    // The region is reduced to its bounding box, so an L-shaped region marks the whole enclosing
    // rectangle.
    GetRegionBounds(region, &bounds);
    return InvalWindowRect(window, &bounds);
}

// A rectangle leaves the invalid area when the validated rectangle covers it.
OSStatus ValidWindowRect(WindowRef window, const Rect* bounds)
{
    if (!IsValidWindowPtr(window) || bounds == nullptr)
        return errInvalidWindowRef;
    auto& invalid = window->invalid;
    invalid.erase(std::remove_if(invalid.begin(), invalid.end(),
                                 [&](const Rect& r) {
                                     Rect both{};
                                     // The rectangle is covered when its intersection with the
                                     // validated one equals itself. An invalid 10 by 10 area goes
                                     // when a 10 by 20 one over it is validated; if only half of
                                     // it is validated it stays whole, as rectangles are not
                                     // split.
                                     return SectRect(&r, bounds, &both) && EqualRect(&both, &r);
                                 }),
                  invalid.end());
    return noErr;
}

OSStatus ValidWindowRgn(WindowRef window, RgnHandle region)
{
    Rect bounds{};
    GetRegionBounds(region, &bounds);
    return ValidWindowRect(window, &bounds);
}

// --- Buttons ----------------------------------------------------------------------------

OSStatus SetWindowDefaultButton(WindowRef window, ControlRef control)
{
    return SetButton(window, control, &OpaqueWindowPtr::defaultButton);
}

OSStatus SetWindowCancelButton(WindowRef window, ControlRef control)
{
    return SetButton(window, control, &OpaqueWindowPtr::cancelButton);
}

OSStatus GetWindowDefaultButton(WindowRef window, ControlRef* outControl)
{
    return GetButton(window, outControl, &OpaqueWindowPtr::defaultButton);
}

OSStatus GetWindowCancelButton(WindowRef window, ControlRef* outControl)
{
    return GetButton(window, outControl, &OpaqueWindowPtr::cancelButton);
}

// --- Sheets -----------------------------------------------------------------------------

OSStatus ShowSheetWindow(WindowRef sheet, WindowRef parentWindow)
{
    if (!IsValidWindowPtr(sheet) || !IsValidWindowPtr(parentWindow) || sheet == parentWindow)
        return errInvalidWindowRef;
    // Set before the sheet is shown, so handlers of the shown event can already ask for its
    // parent.
    sheet->sheetParent = parentWindow;
    // The sheet hangs from the parent's title bar, centred.
    short w = Width(sheet->bounds);
    short h = Height(sheet->bounds);
    short left = static_cast<short>(parentWindow->bounds.left + (Width(parentWindow->bounds) - w) / 2);
    // The top is the parent's content top, the lower edge of its title bar. A 400-wide sheet on a
    // 600-wide parent at left 100 gets left 200. The bounds are written directly, so no bounds
    // events are sent; the size does not change, so the root control still fits.
    sheet->bounds = Rect{parentWindow->bounds.top, left, static_cast<short>(parentWindow->bounds.top + h),
                         static_cast<short>(left + w)};
    ShowWindow(sheet);
    if (qm_toolkit::IsLiveWindow(sheet))
        SelectWindow(sheet);
    return noErr;
}

OSStatus HideSheetWindow(WindowRef sheet)
{
    if (!IsValidWindowPtr(sheet) || sheet->sheetParent == nullptr)
        return errInvalidWindowRef;
    HideWindow(sheet);
    // The parent is kept until the hide is done, so closing and hidden handlers can still look it
    // up.
    if (qm_toolkit::IsLiveWindow(sheet))
        sheet->sheetParent = nullptr;
    return noErr;
}

OSStatus GetSheetWindowParent(WindowRef sheet, WindowRef* outParent)
{
    if (!IsValidWindowPtr(sheet) || outParent == nullptr)
        return errInvalidWindowRef;
    *outParent = sheet->sheetParent;
    return noErr;
}

// --- Groups -----------------------------------------------------------------------------

OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup)
{
    if (outGroup == nullptr)
        return paramErr;
    auto group = std::make_unique<OpaqueWindowGroupRef>();
    group->attributes = inAttributes;
    *outGroup = group.get();
    Groups().push_back(std::move(group));
    return noErr;
}

OSStatus ReleaseWindowGroup(WindowGroupRef inGroup)
{
    long index = GroupIndex(inGroup);
    if (index < 0)
        return errInvalidWindowGroupRef;
    // Built-in groups report success and are left alone. For the others only the last release goes
    // on to free the group.
    if (inGroup->builtIn || --inGroup->refCount > 0)
        return noErr;
    // Member windows are detached before the group is freed, and GetWindowGroup then answers with
    // the group of their class.
    for (WindowRef w : qm_toolkit::WindowList())
        if (w->group == inGroup)
            w->group = nullptr;
    Groups().erase(Groups().begin() + index);
    return noErr;
}

OSStatus SetWindowGroupName(WindowGroupRef inGroup, CFStringRef inName)
{
    if (GroupIndex(inGroup) < 0)
        return errInvalidWindowGroupRef;
    inGroup->name = qm_toolkit::ToU16(inName);
    return noErr;
}

OSStatus CopyWindowGroupName(WindowGroupRef inGroup, CFStringRef* outName)
{
    if (GroupIndex(inGroup) < 0 || outName == nullptr)
        return errInvalidWindowGroupRef;
    *outName = qm_toolkit::FromU16(inGroup->name);
    return noErr;
}

// Next and previous follow the order of Groups(), so the group after "document" is "floating".
// There is no wrap at either end: the result there is null.
WindowGroupRef GetWindowGroupSibling(WindowGroupRef inGroup, Boolean inNextGroup)
{
    long index = GroupIndex(inGroup);
    if (index < 0)
        return nullptr;
    long other = inNextGroup ? index + 1 : index - 1;
    if (other < 0 || other >= static_cast<long>(Groups().size()))
        return nullptr;
    return Groups()[static_cast<size_t>(other)].get();
}

OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup)
{
    if (!IsValidWindowPtr(inWindow))
        return errInvalidWindowRef;
    // Null is allowed and returns the window to the default group of its class.
    if (inNewGroup != nullptr && GroupIndex(inNewGroup) < 0)
        return errInvalidWindowGroupRef;
    inWindow->group = inNewGroup;
    return noErr;
}

WindowGroupRef GetWindowGroup(WindowRef inWindow)
{
    if (!IsValidWindowPtr(inWindow))
        return nullptr;
    return inWindow->group != nullptr ? inWindow->group : GetWindowGroupOfClass(inWindow->windowClass);
}

WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass)
{
    switch (windowClass) {
    case kFloatingWindowClass:
        return BuiltInGroup("floating");
    case kUtilityWindowClass:
        return BuiltInGroup("utility");
    case kModalWindowClass:
    case kMovableModalWindowClass:
    case kAlertWindowClass:
    case kMovableAlertWindowClass:
        return BuiltInGroup("modal");
    case kHelpWindowClass:
        return BuiltInGroup("help");
    case kOverlayWindowClass:
        return BuiltInGroup("overlay");
    case kToolbarWindowClass:
        return BuiltInGroup("toolbar");
    default:
        return BuiltInGroup("document");
    }
}

// Calls nest: each one needs its own EnableScreenUpdates. A surplus enable is ignored, so the
// count does not fall below 0.
void DisableScreenUpdates()
{
    ++sScreenUpdatesDisabled;
}

void EnableScreenUpdates()
{
    if (sScreenUpdatesDisabled > 0)
        --sScreenUpdatesDisabled;
}

// --- Toolkit-internal -------------------------------------------------------------------

namespace qm_toolkit {

// Ordered front to back, with index 0 in front. Code that sends events while walking it should
// walk a copy, as SelectWindow does, since handlers may change it.
std::vector<WindowRef>& WindowList()
{
    static std::vector<WindowRef> list;
    return list;
}

namespace {
// The window last found live: drawing asks about one window over and over. Only a disposal
// takes a window out of the list, and it forgets the window here.
WindowRef sLastLiveWindow = nullptr;
}  // namespace

// Compares addresses only and does not read through the pointer, so it can be asked about a window
// that has been deleted.
bool IsLiveWindow(WindowRef window)
{
    if (window == nullptr)
        return false;
    if (window == sLastLiveWindow)
        return true;
    auto& list = WindowList();
    if (std::find(list.begin(), list.end(), window) == list.end())
        return false;
    sLastLiveWindow = window;
    return true;
}

void ForgetLiveWindow(WindowRef window)
{
    if (sLastLiveWindow == window)
        sLastLiveWindow = nullptr;
}

// Allocates a window and puts it in front without sending a shown event, even when visible is
// true. The memory is later freed by CollectDisposedWindows, so callers must use DisposeWindow and
// not delete.
WindowRef MakeWindow(WindowClass windowClass, WindowAttributes attributes, const Rect& content, bool visible)
{
    WindowRef w = new OpaqueWindowPtr;
    w->visible = visible;
    w->windowClass = windowClass;
    w->attributes = attributes;
    w->bounds = content;
    w->port.window = w;
    w->target.kind = QMTargetKind::Window;
    w->target.owner = w;
    RegisterTarget(&w->target);
    // Joins the list before the root control is made, so that a validity check on the window
    // during CreateRootControl succeeds.
    WindowList().insert(WindowList().begin(), w);
    ControlRef root = nullptr;
    CreateRootControl(w, &root);
    return w;
}

// Frees the windows that no dispatch holds and leaves the rest for a later call. After an erase
// the index stays, because the next entry has moved into its place.
void CollectDisposedWindows()
{
    for (size_t i = 0; i < sDisposedWindows.size();) {
        WindowRef w = sDisposedWindows[i];
        if (w->busy > 0) {
            ++i;
            continue;
        }
        sDisposedWindows.erase(sDisposedWindows.begin() + static_cast<long>(i));
        delete w;
    }
}

void DisposeAllWindows()
{
    // Takes the front window afresh each time, because a dispose handler may close other windows
    // or open new ones; an iterator would not survive that.
    while (!WindowList().empty())
        DisposeWindow(WindowList().front());
}

// Brings the window state back to its start. It sets busy to 0 by force so that waiting windows
// are freed as well, so it must not run inside a dispatch that still uses one.
void ResetWindows()
{
    DisposeAllWindows();
    for (WindowRef w : sDisposedWindows)
        w->busy = 0;
    CollectDisposedWindows();
    sUserFocus = nullptr;
    sScreenUpdatesDisabled = 0;
    auto& groups = Groups();
    groups.erase(std::remove_if(groups.begin(), groups.end(), [](const auto& g) { return !g->builtIn; }),
                 groups.end());
}

OSStatus SendWindowEvent(WindowRef window, UInt32 kind)
{
    EventRef event = qm_toolkit::NewWindowEvent(window, kind);
    OSStatus result = SendEventToWindow(event, window);
    ReleaseEvent(event);
    return result;
}

// A bounds event of the kind: the attributes, the bounds before the change (as original and
// previous bounds) and the bounds the window takes.
static EventRef NewBoundsEvent(WindowRef window, UInt32 kind, UInt32 attributes, Rect original, Rect bounds)
{
    EventRef event = qm_toolkit::NewWindowEvent(window, kind);
    SetEventParameter(event, kEventParamAttributes, typeUInt32, sizeof attributes, &attributes);
    SetEventParameter(event, kEventParamOriginalBounds, typeQDRectangle, sizeof original, &original);
    SetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, sizeof original, &original);
    SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof bounds, &bounds);
    return event;
}

// Sends the changing event, stores the bounds, then sends the changed event. Both events carry the
// attributes the caller passed, even if a handler altered the bounds in between.
void ChangeWindowBounds(WindowRef window, Rect bounds, UInt32 attributes)
{
    Rect original = window->bounds;
    EventRef changing = NewBoundsEvent(window, kEventWindowBoundsChanging, attributes, original, bounds);
    SendEventToWindow(changing, window);
    // A handler may have changed the bounds the window takes.
    GetEventParameter(changing, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr, &bounds);
    ReleaseEvent(changing);
    if (!IsLiveWindow(window))
        return;
    window->bounds = bounds;
    // The root control fills the content in the window's own coordinates: bounds of {100, 50, 400,
    // 650} give it {0, 0, 300, 600}.
    if (window->root != nullptr)
        window->root->bounds = Rect{0, 0, Height(bounds), Width(bounds)};

    EventRef changed = NewBoundsEvent(window, kEventWindowBoundsChanged, attributes, original, bounds);
    SendEventToWindow(changed, window);
    ReleaseEvent(changed);
}

void NoteWindowDraw(WindowRef window, const qm_testing::DrawOp& op)
{
    if (!IsLiveWindow(window))
        return;
    LogWindowDraw(window, op);
    PaintNotedDraw(window, op);
}

// A drawing made for the log alone goes into it without a copy of its texts.
void NoteWindowDraw(WindowRef window, qm_testing::DrawOp&& op)
{
    if (!IsLiveWindow(window))
        return;
    // Painted before it is logged, the reverse of the copying overload, because logging moves the
    // texts out of op.
    PaintNotedDraw(window, op);
    LogWindowDraw(window, std::move(op));
}

namespace {
// The control whose drawing is in progress, or null; LogWindowDraw credits new entries to it.
ControlRef sDrawingControl = nullptr;
}  // namespace

ControlRef DrawingControl()
{
    return sDrawingControl;
}

void SetDrawingControl(ControlRef control)
{
    sDrawingControl = control;
}

// Logs a copy, so that the caller's op stays intact; the work is done in the moving overload.
void LogWindowDraw(WindowRef window, const qm_testing::DrawOp& op)
{
    LogWindowDraw(window, qm_testing::DrawOp(op));
}

void LogWindowDraw(WindowRef window, qm_testing::DrawOp&& op)
{
    // A control of another window does not count as the source, so such an entry, like one drawn
    // outside any control, is logged with a null source.
    ControlRef source = sDrawingControl != nullptr && sDrawingControl->window == window ? sDrawingControl : nullptr;
    if (source != nullptr) {
        // Consecutive entries mostly come from one control, so the map is searched only when the
        // control changes and its position list is reused in between.
        if (source != window->lastDrawer) {
            window->lastDrawnAt = &window->drawnAt[source];   // stays put while entries are added
            window->lastDrawer = source;
        }
        // Must come before the push below: the log's size at this point is the index the new entry
        // will get.
        window->lastDrawnAt->push_back(window->drawLog.size());
    }
    window->drawLog.push_back(std::move(op));
    // drawSource runs parallel to drawLog, one source for each entry. Code that adds or removes in
    // one must do the same in the other.
    window->drawSource.push_back(source);
}

namespace {

// Stands in the log for the source of an entry that was forgotten; never a control.
char sForgottenTag;
// An address that no control can have. It is only compared, not read through, and it differs from
// null, which marks an entry drawn outside any control.
ControlRef Forgotten()
{
    return reinterpret_cast<ControlRef>(&sForgottenTag);
}

}  // namespace

// Marks the control's entries as forgotten instead of removing them, which would shift all later
// positions. They leave the log in SettleDrawLog, which runs here once more than 64 are marked and
// they exceed half the log: 65 of 129 entries trigger it, 65 of 130 do not. Until then the log
// still holds them, so whoever reads it must settle it first.
void ForgetControlDraws(WindowRef window, ControlRef control)
{
    if (!IsLiveWindow(window) || control == nullptr)
        return;
    auto drawn = window->drawnAt.find(control);
    if (drawn == window->drawnAt.end())
        return;
    for (size_t at : drawn->second)
        if (at < window->drawSource.size() && window->drawSource[at] == control) {
            window->drawSource[at] = Forgotten();
            ++window->drawForgotten;
        }
    // The map entry itself stays, so lastDrawnAt remains valid if it points to this list.
    drawn->second.clear();   // kept with its room: the control mostly draws again soon
    // Taken out once they are the greater part: each entry is moved a bounded number of times.
    if (window->drawForgotten > 64 && window->drawForgotten * 2 > window->drawLog.size())
        SettleDrawLog(window);
}

// Needed whenever drawnAt is emptied, since lastDrawnAt points into that map. Both fields go
// together, because a matching lastDrawer is taken as proof that the pointer is good.
void ForgetLastDrawer(WindowRef window)
{
    window->lastDrawer = nullptr;
    window->lastDrawnAt = nullptr;
}

// Moves the remaining entries down in their old order, then rebuilds the position lists, as the
// indices have changed. Sources A, forgotten, B, A become A, B, A, with positions 0 and 2 for A
// and 1 for B.
void SettleDrawLog(WindowRef window)
{
    if (!IsLiveWindow(window) || window->drawForgotten == 0)
        return;
    size_t kept = 0;
    for (size_t i = 0; i < window->drawLog.size(); ++i) {
        if (window->drawSource[i] == Forgotten())
            continue;
        // Entries before the first gap are already in place; skipping them also avoids moving an
        // entry onto itself.
        if (kept != i) {
            window->drawLog[kept] = std::move(window->drawLog[i]);
            window->drawSource[kept] = window->drawSource[i];
        }
        ++kept;
    }
    window->drawLog.resize(kept);
    window->drawSource.resize(kept);
    window->drawForgotten = 0;
    ForgetLastDrawer(window);
    window->drawnAt.clear();
    // A control's entries mostly stand together: its list is looked up once for each run.
    ControlRef runSource = nullptr;
    std::vector<size_t>* runAt = nullptr;
    for (size_t i = 0; i < kept; ++i) {
        ControlRef source = window->drawSource[i];
        // Entries without a control have no position list, as in LogWindowDraw.
        if (source == nullptr)
            continue;
        if (source != runSource) {
            runAt = &window->drawnAt[source];   // stays put while other entries are added
            runSource = source;
        }
        runAt->push_back(i);
    }
}

void ClearWindowDrawLog(WindowRef window)
{
    if (!IsLiveWindow(window))
        return;
    // The log, the sources, the position lists and the count describe the same entries, so they
    // are emptied together.
    window->drawLog.clear();
    window->drawSource.clear();
    ForgetLastDrawer(window);
    window->drawnAt.clear();
    window->drawForgotten = 0;
}

}  // namespace qm_toolkit

// --- Test face --------------------------------------------------------------------------

namespace qm_testing {

// The window has empty bounds and is visible from the start, with no shown event sent.
WindowRef CreateTestWindow()
{
    return qm_toolkit::MakeWindow(kDocumentWindowClass, kWindowNoAttributes, Rect{}, true);
}

long WindowCount()
{
    return static_cast<long>(qm_toolkit::WindowList().size());
}

// Depth 0 is the front window, and hidden windows are counted too. An index outside the list gives
// null.
WindowRef WindowAtDepth(long index)
{
    if (index < 0 || index >= WindowCount())
        return nullptr;
    return qm_toolkit::WindowList()[static_cast<size_t>(index)];
}

}  // namespace qm_testing
