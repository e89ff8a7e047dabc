// TestDriver.cpp — the toolkit's test driver: resets the toolkit world, delivers the
// scripted user's input, and answers the inspection calls of testing_toolkit.h.
#include <deque>

#include "AE/testing_ae.h"
#include "CoreFoundation/QMMacRoman.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_classic.h"
#include "HIToolbox/testing_appearance.h"
#include "HIToolbox/testing_help.h"
#include "HIToolbox/testing_mlte.h"

namespace {

UInt32 sModifiers = 0;                          // of the input being delivered
UInt32 sHeldModifiers = 0;                      // keys the test holds down
std::deque<std::pair<short, short>> sDrags;

// Keeps the modifiers of the input being delivered for GetCurrentEventKeyModifiers.
struct ModifiersScope {
    explicit ModifiersScope(UInt32 modifiers) : saved(sModifiers) { sModifiers = modifiers; }
    ~ModifiersScope() { sModifiers = saved; }
    UInt32 saved;
};

void SendMouse(WindowRef window, UInt32 kind, Point global, UInt32 modifiers, long clicks)
{
    EventRef event = nullptr;
    CreateEvent(nullptr, kEventClassMouse, kind, 0, 0, &event);
    HIPoint where{static_cast<double>(global.h), static_cast<double>(global.v)};
    UInt32 count = static_cast<UInt32>(clicks);
    UInt16 button = 1;
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof global, &global);
    SetEventParameter(event, kEventParamWindowRef, typeWindowRef, sizeof window, &window);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SetEventParameter(event, kEventParamClickCount, typeUInt32, sizeof count, &count);
    SetEventParameter(event, kEventParamMouseButton, typeMouseButton, sizeof button, &button);
    Point local{static_cast<short>(global.v - window->bounds.top), static_cast<short>(global.h - window->bounds.left)};
    SetEventParameter(event, kEventParamWindowMouseLocation, typeQDPoint, sizeof local, &local);
    (void)where;
    SendEventToWindow(event, window);
    ReleaseEvent(event);
}

// The Mac Roman character code of a typed character, '?' for one Mac Roman lacks.
char MacRomanCode(UInt16 character)
{
    if (character < 0x80)
        return static_cast<char>(character);
    for (int k = 0; k < 128; ++k)
        if (kQMMacRomanHigh[k] == character)
            return static_cast<char>(0x80 + k);
    return '?';
}

// The target keys go to now: the focused control of the user focus window, or the window.
EventTargetRef KeyTarget(ControlRef* focus)
{
    *focus = nullptr;
    WindowRef window = GetUserFocusWindow();
    if (window == nullptr)
        return GetApplicationEventTarget();
    if (window->focus != nullptr && qm_toolkit::IsLiveControl(window->focus)) {
        *focus = window->focus;
        return &window->focus->target;
    }
    return &window->target;
}

}  // namespace

namespace qm_toolkit {

UInt32 HeldModifiers()
{
    return sHeldModifiers | sModifiers;
}

UInt32 CurrentModifiers()
{
    return sModifiers;
}

bool TakeScriptedDrag(short* dh, short* dv)
{
    if (sDrags.empty())
        return false;
    *dh = sDrags.front().first;
    *dv = sDrags.front().second;
    sDrags.pop_front();
    return true;
}

}  // namespace qm_toolkit

namespace qm_testing {

void HoldModifierKeys(UInt32 modifiers)
{
    sHeldModifiers = modifiers;
}

void ResetToolkit()
{
    ResetClassicEvents();
    ResetAppleEvents();
    sHeldModifiers = 0;
    qm_toolkit::ResetWindows();
    qm_toolkit::DisposeUnownedViews();
    qm_toolkit::ResetMenus();
    qm_toolkit::ResetLoop();
    qm_toolkit::ResetEvents();
    qm_toolkit::ResetDrags();
    ResetAppearance();
    ResetHelp();
    ResetTXNScrap();
    sDrags.clear();
    sModifiers = 0;
}

ToolkitCensus TakeToolkitCensus()
{
    ToolkitCensus census;
    census.windows = static_cast<long>(qm_toolkit::WindowList().size());
    census.events = qm_toolkit::LiveEventCount();
    census.queued = qm_toolkit::QueuedEventCount();
    census.timers = qm_toolkit::TimerCount();
    census.menus = qm_toolkit::LiveMenuCount();
    census.starvedLoops = qm_toolkit::StarvedCount();
    census.unownedViews = qm_toolkit::UnownedViewCount();
    census.modalLoops = qm_toolkit::ModalLoopCount();
    return census;
}

void QueueWindowDrag(short dh, short dv)
{
    sDrags.emplace_back(dh, dv);
}

void Click(WindowRef window, Point where, UInt32 modifiers, long clicks)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return;
    ModifiersScope scope(modifiers);
    Point global{static_cast<short>(where.v + window->bounds.top), static_cast<short>(where.h + window->bounds.left)};
    SendMouse(window, kEventMouseDown, global, modifiers, clicks);
    if (qm_toolkit::IsLiveWindow(window))
        SendMouse(window, kEventMouseUp, global, modifiers, clicks);
}

void ClickControl(ControlRef control, short part, UInt32 modifiers)
{
    if (!qm_toolkit::IsLiveControl(control))
        return;
    Rect r = control->bounds;
    Point where{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
    if (control->kind.kind == kControlKindTabs && control->maximum > 0) {
        short tab = part > 0 ? part : 1;
        short width = static_cast<short>((r.right - r.left) / control->maximum);
        where = Point{static_cast<short>(r.top + 10), static_cast<short>(r.left + width * (tab - 1) + width / 2)};
    }
    Click(control->window, where, modifiers, 1);
}

void Key(short keyCode, UInt16 character, UInt32 modifiers)
{
    ModifiersScope scope(modifiers);
    ControlRef focus = nullptr;
    EventRef raw = nullptr;
    CreateEvent(nullptr, kEventClassKeyboard, kEventRawKeyDown, 0, 0, &raw);
    UInt32 code = static_cast<UInt32>(keyCode);
    char macChar = MacRomanCode(character);
    SetEventParameter(raw, kEventParamKeyCode, typeUInt32, sizeof code, &code);
    SetEventParameter(raw, kEventParamKeyMacCharCodes, typeChar, 1, &macChar);
    SetEventParameter(raw, kEventParamKeyUnicodes, typeUnicodeText, sizeof character, &character);
    SetEventParameter(raw, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    OSStatus result = SendEventToEventTarget(raw, KeyTarget(&focus));
    if (result == eventNotHandledErr) {
        EventRef text = nullptr;
        CreateEvent(nullptr, kEventClassTextInput, kEventTextInputUnicodeForKeyEvent, 0, 0, &text);
        SetEventParameter(text, kEventParamTextInputSendText, typeUnicodeText, sizeof character, &character);
        SetEventParameter(text, kEventParamTextInputSendKeyboardEvent, typeEventRef, sizeof raw, &raw);
        SetEventParameter(text, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
        result = SendEventToEventTarget(text, KeyTarget(&focus));
        ReleaseEvent(text);
        if (result == eventNotHandledErr && focus != nullptr)
            qm_toolkit::EditControlKey(focus, keyCode, character, static_cast<SInt16>(macChar), modifiers);
    }
    ReleaseEvent(raw);
}

void Type(const std::u16string& text)
{
    for (char16_t ch : text)
        Key(0, static_cast<UInt16>(ch), 0);
}

void CloseBox(WindowRef window)
{
    if (qm_toolkit::IsLiveWindow(window))
        qm_toolkit::SendWindowEvent(window, kEventWindowClose);
}

void UserResize(WindowRef window, const std::vector<std::pair<short, short>>& sizes)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return;
    qm_toolkit::SendWindowEvent(window, kEventWindowResizeStarted);
    for (const auto& [width, height] : sizes) {
        if (!qm_toolkit::IsLiveWindow(window))
            return;
        Rect r = window->bounds;
        r.right = static_cast<short>(r.left + width);
        r.bottom = static_cast<short>(r.top + height);
        qm_toolkit::ChangeWindowBounds(window, r, kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged);
    }
    if (qm_toolkit::IsLiveWindow(window))
        qm_toolkit::SendWindowEvent(window, kEventWindowResizeCompleted);
}

void Redraw(WindowRef window)
{
    qm_toolkit::RedrawWindow(window);
}

const std::vector<DrawOp>& DrawLog(WindowRef window)
{
    static const std::vector<DrawOp> kNone;
    if (!qm_toolkit::IsLiveWindow(window))
        return kNone;
    qm_toolkit::SettleDrawLog(window);
    return window->drawLog;
}

void ClearDrawLog(WindowRef window)
{
    qm_toolkit::ClearWindowDrawLog(window);
}

std::vector<Rect> InvalidRects(WindowRef window)
{
    return qm_toolkit::IsLiveWindow(window) ? window->invalid : std::vector<Rect>();
}

ControlRef FindControl(WindowRef window, UInt32 signature, long id)
{
    ControlID wanted{signature, static_cast<SInt32>(id)};
    ControlRef found = nullptr;
    GetControlByID(window, &wanted, &found);
    return found;
}

}  // namespace qm_testing
