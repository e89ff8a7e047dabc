// Appearance.cpp — theme cursors, backgrounds, fonts, sounds and focus drawing (recorded),
// the screens, the mouse and its scripted track, and dialog records over windows.
#include "HIToolbox/Appearance.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <new>
#include <string>

#include "HIToolbox/HITheme.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_appearance.h"

namespace {

// Notes a theme drawing in the draw log of the current port's window.
void NoteCurrentPort(const char* kind, const Rect& rect, long state)
{
    // The drawing call names no window, so it is found through the current port. When that port
    // belongs to no live window, nothing is logged and the caller still gets noErr.
    GrafPtr port = nullptr;
    GetPort(&port);
    WindowRef window = GetWindowFromPort(port);
    if (qm_toolkit::IsLiveWindow(window))
        qm_toolkit::NoteWindowDraw(window, qm_testing::DrawOp{kind, rect, state, ""});
}

unsigned long sCursor = kThemeArrowCursor;
std::vector<unsigned long> sCursorHistory;
std::vector<unsigned long> sSounds;
long sFocusDrawn = 0;
long sFocusErased = 0;
// Rect fields run top, left, bottom, right, so this screen starts 22 below the origin and is 746
// high by 1024 wide.
const Rect kDefaultScreen = {22, 0, 768, 1024};
std::vector<Rect> sScreens{kDefaultScreen};
// A device handle is the address of its slot here; there are never more screens than slots.
int sDeviceSlots[16];
std::deque<Point> sTrack;
Point sMouse{0, 0};

// Entries that share a name must share an atsuID, because ATSUFindFontFromName stops at the first
// match. The three "Lucida Grande" rows differ only in theme id and size.
struct ThemeFontEntry {
    ThemeFontID id;
    const char* name;
    SInt16 size;
    ATSUFontID atsuID;
};
const ThemeFontEntry kThemeFonts[] = {
    {kThemeSystemFont, "Lucida Grande", 13, 1001},
    {kThemeSmallSystemFont, "Lucida Grande", 11, 1001},
    {kThemeSmallEmphasizedSystemFont, "Lucida Grande Bold", 11, 1002},
    {kThemeMiniSystemFont, "Lucida Grande", 9, 1001},
};

// Compares addresses only and never reads through the handle. A handle to a slot beyond the
// current screen count gives -1, so one obtained before SetScreens shrank the list is refused.
long ScreenIndex(GDHandle device)
{
    for (size_t i = 0; i < sScreens.size(); ++i)
        if (device == reinterpret_cast<GDHandle>(&sDeviceSlots[i]))
            return static_cast<long>(i);
    return -1;
}

}  // namespace

OSStatus SetThemeCursor(ThemeCursor cursor)
{
    sCursor = cursor;
    // Every call is logged, even one that sets the cursor already in place; InitCursor comes
    // through here too.
    sCursorHistory.push_back(cursor);
    return noErr;
}

void InitCursor()
{
    SetThemeCursor(kThemeArrowCursor);
}

OSStatus SetThemeWindowBackground(WindowRef window, ThemeBrush, Boolean)
{
    // The brush and update flag are ignored; the result says only whether the window is valid.
    return window != nullptr && IsValidWindowPtr(window) ? noErr : paramErr;
}

OSStatus GetThemeFont(ThemeFontID fontID, ScriptCode, Str255 outFontName, SInt16* outFontSize, Style* outStyle)
{
    for (const ThemeFontEntry& f : kThemeFonts) {
        if (f.id != fontID)
            continue;
        if (outFontName != nullptr) {
            // Writes a Pascal string: a length byte, then the characters without a terminator.
            // "Lucida Grande" puts 13 in byte 0 and the text in bytes 1 to 13.
            size_t n = strlen(f.name);
            outFontName[0] = static_cast<unsigned char>(n);
            memcpy(outFontName + 1, f.name, n);
        }
        if (outFontSize != nullptr)
            *outFontSize = f.size;
        if (outStyle != nullptr)
            *outStyle = 0;
        return noErr;
    }
    // An unknown font id leaves all the outputs untouched.
    return paramErr;
}

OSStatus ATSUFindFontFromName(const void* name, ByteCount length, UInt32, UInt32, UInt32, UInt32,
                              ATSUFontID* outFontID)
{
    if (name == nullptr || outFontID == nullptr)
        return paramErr;
    // The name is counted, not null-terminated, so the length decides what is compared. The match
    // is exact and case-sensitive, and the name, platform, script and language codes play no part.
    std::string wanted(static_cast<const char*>(name), length);
    for (const ThemeFontEntry& f : kThemeFonts) {
        if (wanted == f.name) {
            *outFontID = f.atsuID;
            return noErr;
        }
    }
    return -8796;
}

OSStatus PlayThemeSound(ThemeSoundKind kind)
{
    sSounds.push_back(kind);
    return noErr;
}

OSStatus DrawThemeFocusRegion(RgnHandle region, Boolean hasFocus)
{
    if (region == nullptr)
        return paramErr;
    // Only the two counters change; the region's shape and position are not kept.
    if (hasFocus)
        ++sFocusDrawn;
    else
        ++sFocusErased;
    return noErr;
}

OSStatus DrawThemeEditTextFrame(const Rect* rect, ThemeDrawState state)
{
    if (rect == nullptr)
        return paramErr;
    NoteCurrentPort("editframe", *rect, static_cast<long>(state));
    return noErr;
}

OSStatus ApplyThemeBackground(ThemeBackgroundKind inKind, const Rect* bounds, ThemeDrawState inState, SInt16, Boolean)
{
    if (bounds == nullptr)
        return paramErr;
    // The draw states declared in the header run from 0 to 2, so the last decimal digit holds the
    // state and the rest the kind: a pressed placard gives 2 * 10 + 2 = 22.
    NoteCurrentPort("background", *bounds, static_cast<long>(inKind) * 10 + static_cast<long>(inState));
    return noErr;
}

OSStatus GetThemeTextColor(ThemeTextColor inColor, SInt16, Boolean, RGBColor* outColor)
{
    if (outColor == nullptr)
        return paramErr;
    switch (inColor) {
    case kThemeTextColorBlack:
    case kThemeTextColorDialogActive:
        *outColor = RGBColor{0, 0, 0};
        return noErr;
    case kThemeTextColorWhite:
        *outColor = RGBColor{0xFFFF, 0xFFFF, 0xFFFF};
        return noErr;
    case kThemeTextColorPopupLabelInactive:
        *outColor = RGBColor{0x7FFF, 0x7FFF, 0x7FFF};
        return noErr;
    default:
        // Colours without a case are refused, and outColor keeps what the caller had in it.
        return paramErr;
    }
}

void GetMouse(Point* mouseLoc)
{
    if (mouseLoc != nullptr)
        *mouseLoc = sMouse;
}

void GetGlobalMouse(Point* globalMouse)
{
    if (globalMouse != nullptr)
        *globalMouse = sMouse;
}

OSStatus TrackMouseLocation(CGrafPtr, Point* outPt, MouseTrackingResult* outResult)
{
    if (outPt == nullptr || outResult == nullptr)
        return paramErr;
    // Once the track has run out, each further call answers mouse-up at the place the last point
    // left the mouse, so a tracking loop ends.
    if (sTrack.empty()) {
        *outPt = sMouse;
        *outResult = kMouseTrackingMouseUp;
        return noErr;
    }
    // The mouse moves along with the track, so GetMouse agrees with the point just answered. With
    // points A and B queued, the first call gives A as dragged and the second gives B as mouse-up,
    // since the queue is then empty.
    sMouse = *outPt = sTrack.front();
    sTrack.pop_front();
    *outResult = sTrack.empty() ? kMouseTrackingMouseUp : kMouseTrackingMouseDragged;
    return noErr;
}

OSStatus SetAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean enabled)
{
    if (window == nullptr || !IsValidWindowPtr(window))
        return paramErr;
    window->autoDragTracking = enabled;
    return noErr;
}

OSStatus IsAutomaticControlDragTrackingEnabledForWindow(WindowRef window, Boolean* enabled)
{
    if (window == nullptr || enabled == nullptr || !IsValidWindowPtr(window))
        return paramErr;
    *enabled = window->autoDragTracking;
    return noErr;
}

// --- Screens ---

GDHandle GetMainDevice()
{
    // The handle is the first slot's address whatever the screen list holds. With no screens it is
    // still not null, but ScreenIndex does not accept it.
    return reinterpret_cast<GDHandle>(&sDeviceSlots[0]);
}

GDHandle GetDeviceList()
{
    return sScreens.empty() ? nullptr : GetMainDevice();
}

GDHandle GetNextDevice(GDHandle device)
{
    long i = ScreenIndex(device);
    // An unknown handle ends the walk just as the last screen does. With two screens, slot 0 leads
    // to slot 1 and slot 1 to null.
    if (i < 0 || i + 1 >= static_cast<long>(sScreens.size()))
        return nullptr;
    return reinterpret_cast<GDHandle>(&sDeviceSlots[i + 1]);
}

OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect)
{
    long i = ScreenIndex(inDevice);
    if (i < 0 || outAvailableRect == nullptr)
        return paramErr;
    *outAvailableRect = sScreens[static_cast<size_t>(i)];
    return noErr;
}

// --- Dialog records ---

DialogRef GetNewDialog(SInt16 dialogID, void*, WindowRef)
{
    // A 'DLOG' template is laid out as a 'WIND' one with the item list id before the title.
    WindowRef window = qm_toolkit::WindowFromTemplate(QMFourChar("DLOG"), dialogID, 20);
    if (window == nullptr)
        return nullptr;
    // This flag is what tells a dialog from a plain window; GetDialogFromWindow answers null
    // without it.
    window->dialogRecord = true;
    return reinterpret_cast<DialogRef>(window);
}

WindowRef GetDialogWindow(DialogRef dialog)
{
    // A plain cast with no check, so callers must test the window before they read it, as
    // DisposeDialog does.
    return reinterpret_cast<WindowRef>(dialog);
}

DialogRef GetDialogFromWindow(WindowRef window)
{
    // The validity test has to come before the flag is read, because the reference may point to a
    // window that is gone.
    if (window == nullptr || !IsValidWindowPtr(window) || !window->dialogRecord)
        return nullptr;
    return reinterpret_cast<DialogRef>(window);
}

void DisposeDialog(DialogRef dialog)
{
    WindowRef window = GetDialogWindow(dialog);
    if (window != nullptr && IsValidWindowPtr(window))
        DisposeWindow(window);
}

Boolean DialogSelect(const EventRecord*, DialogRef* outDialog, SInt16* outItem)
{
    // The outputs are cleared although the event is not taken, so a caller that ignores the result
    // does not read stale values.
    if (outDialog != nullptr)
        *outDialog = nullptr;
    if (outItem != nullptr)
        *outItem = 0;
    return false;
}

SInt16 CountDITL(DialogRef)
{
    return 0;
}

OSErr GetDialogItemAsControl(DialogRef, SInt16, ControlRef* outControl)
{
    if (outControl != nullptr)
        *outControl = nullptr;
    return -30580;   // no such item
}

namespace qm_testing {

unsigned long CurrentThemeCursor()
{
    return sCursor;
}

std::vector<unsigned long> ThemeCursorHistory()
{
    return sCursorHistory;
}

std::vector<unsigned long> PlayedThemeSounds()
{
    return sSounds;
}

long FocusRegionsDrawn()
{
    return sFocusDrawn;
}

long FocusRegionsErased()
{
    return sFocusErased;
}

void SetScreens(const std::vector<Rect>& screens)
{
    // Keeps at most 16 screens, one for each device slot; given 20, the last four are dropped.
    // Without the limit ScreenIndex would form addresses past the end of sDeviceSlots. An empty
    // list is allowed and makes GetDeviceList return null.
    sScreens.assign(screens.begin(), screens.begin() + static_cast<long>(std::min<size_t>(screens.size(), 16)));
}

void QueueMouseTrack(const std::vector<Point>& points)
{
    // Replaces whatever is left of an earlier track instead of adding to it.
    sTrack.assign(points.begin(), points.end());
}

void MoveMouse(Point where)
{
    sMouse = where;
}

// Puts back the state held in this file only. Drawings already noted in a window's draw log stay
// there.
void ResetAppearance()
{
    sCursor = kThemeArrowCursor;
    sCursorHistory.clear();
    sSounds.clear();
    sFocusDrawn = sFocusErased = 0;
    sScreens.assign(1, kDefaultScreen);
    sTrack.clear();
    sMouse = Point{0, 0};
}

}  // namespace qm_testing

struct OpaqueThemeDrawingState {
    short penMode;
};

OSStatus GetThemeDrawingState(ThemeDrawingState* outState)
{
    if (outState == nullptr)
        return paramErr;
    *outState = new (std::nothrow) OpaqueThemeDrawingState{GetPortPenMode()};
    // The allocation does not throw; a failure shows as a null state and memFullErr. On success
    // the caller owns the state until it is disposed of.
    return *outState != nullptr ? noErr : static_cast<OSStatus>(memFullErr);
}

OSStatus SetThemeDrawingState(ThemeDrawingState inState, Boolean inDisposeNow)
{
    if (inState == nullptr)
        return paramErr;
    // PenMode works on the current port, so the caller must have the intended port set when it
    // restores the state.
    PenMode(inState->penMode);
    // After this the reference is dead and must not go to DisposeThemeDrawingState as well.
    if (inDisposeNow)
        delete inState;
    return noErr;
}

OSStatus DisposeThemeDrawingState(ThemeDrawingState inState)
{
    // Deleting null does nothing, so a null state is accepted here, unlike in
    // SetThemeDrawingState.
    delete inState;
    return noErr;
}
