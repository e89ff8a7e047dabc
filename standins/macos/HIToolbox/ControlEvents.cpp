// ControlEvents.cpp — what controls do with the user: keyboard focus, hit testing, clicks
// (the kind's action, then exactly one control-hit event), the controls' own key handling,
// coalesced redraw into the window's draw log, and the window's standard handler.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CoreFoundation/QMMacRoman.h"
#include "HIToolbox/QMToolkit.h"

namespace {

bool Known(ControlRef control)
{
    return qm_toolkit::IsLiveControl(control);
}

bool TakesFocus(ControlRef c)
{
    return (c->features & kControlSupportsFocus) != 0 && c->visible && c->enabled && c->active &&
           IsControlVisible(c);
}

void FocusOrder(ControlRef c, std::vector<ControlRef>& out)
{
    if (c->kind.kind != kControlKindRoot && TakesFocus(c))
        out.push_back(c);
    for (ControlRef child : c->children)
        FocusOrder(child, out);
}

OSErr MoveFocus(WindowRef window, bool forward)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return static_cast<OSErr>(errInvalidWindowRef);
    std::vector<ControlRef> order;
    if (window->root != nullptr)
        FocusOrder(window->root, order);
    if (order.empty())
        return noErr;
    auto at = std::find(order.begin(), order.end(), window->focus);
    ControlRef next = nullptr;
    if (at == order.end())
        next = forward ? order.front() : order.back();
    else if (forward)
        next = at + 1 == order.end() ? order.front() : *(at + 1);
    else
        next = at == order.begin() ? order.back() : *(at - 1);
    return SetKeyboardFocus(window, next, kControlFocusNextPart);
}

ControlPartCode DefaultPart(ControlRef c)
{
    switch (c->kind.kind) {
    case kControlKindPushButton:
    case kControlKindBevelButton:
        return kControlButtonPart;
    case kControlKindCheckBox:
    case kControlKindRadioButton:
        return kControlCheckBoxPart;
    case kControlKindPopupButton:
        return kControlMenuPart;
    case kControlKindTabs:
        return c->maximum > 0 ? 1 : kControlNoPart;
    case kControlKindEditText:
    case kControlKindEditUnicodeText:
        return kControlEditTextPart;
    default:
        return kControlNoPart;
    }
}

// Asks the control's hit-test handlers first (custom controls and user panes).
ControlPartCode HitPart(ControlRef c, Point local)
{
    EventRef event = qm_toolkit::NewControlEvent(c, kEventControlHitTest);
    SetEventParameter(event, kEventParamMouseLocation, typeQDPoint, sizeof local, &local);
    ControlPartCode part = kControlNoPart;
    if (qm_toolkit::SendToTargetOnly(event, &c->target) == noErr)
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof part, nullptr, &part);
    else if (Known(c))
        part = DefaultPart(c);
    ReleaseEvent(event);
    // Tabs: the tab under the point, the tabs sharing the top 24 pixels evenly.
    if (Known(c) && c->kind.kind == kControlKindTabs && c->maximum > 0) {
        if (local.v >= c->bounds.top + 24)
            return kControlNoPart;
        long width = std::max(1, c->bounds.right - c->bounds.left);
        part = static_cast<ControlPartCode>(1 + (local.h - c->bounds.left) * c->maximum / width);
    }
    return part;
}

bool Within(const Rect& inner, const Rect& outer)
{
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

ControlRef Deepest(ControlRef c, Point pt);

// The deepest control under the point among siblings (back to front), with the index of the
// sibling that holds it; null when none is under the point. A group box is an embedder: a
// control placed inside its frame belongs in it, whatever the order the controls were made in.
// So where the point lies in a group box's own area (none of its subcontrols under it), a
// sibling behind the group box that lies within its frame is searched as if embedded in it
// and, when under the point, is the deeper control that takes the click. The group box takes
// the click only where nothing it holds lies.
ControlRef DeepestAmong(const std::vector<ControlRef>& siblings, Point pt, size_t* holder = nullptr)
{
    ControlRef group = nullptr;
    size_t groupAt = 0;
    for (size_t k = siblings.size(); k-- > 0;) {   // front first
        ControlRef sibling = siblings[k];
        if (group != nullptr && !Within(sibling->bounds, group->bounds))
            continue;
        ControlRef hit = Deepest(sibling, pt);
        if (hit == nullptr)
            continue;
        if (hit == sibling && sibling->kind.kind == kControlKindGroupBox) {
            group = sibling;   // the innermost group box under the point so far
            groupAt = k;
            continue;
        }
        if (holder != nullptr)
            *holder = k;
        return hit;
    }
    if (holder != nullptr && group != nullptr)
        *holder = groupAt;
    return group;
}

ControlRef Deepest(ControlRef c, Point pt)
{
    if (!c->visible || !PtInRect(pt, &c->bounds))
        return nullptr;
    ControlRef hit = DeepestAmong(c->children, pt);
    return hit != nullptr ? hit : c;
}

void SendHit(ControlRef c, ControlPartCode part, UInt32 modifiers)
{
    EventRef event = qm_toolkit::NewControlEvent(c, kEventControlHit);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    SetEventParameter(event, kEventParamKeyModifiers, typeUInt32, sizeof modifiers, &modifiers);
    SendEventToEventTarget(event, &c->target);
    ReleaseEvent(event);
}

// The kind's own response to a click on the part; the part the click ends on, or
// kControlNoPart when the user left a menu without choosing.
ControlPartCode ApplyAction(ControlRef c, ControlPartCode part)
{
    switch (c->kind.kind) {
    case kControlKindCheckBox:
        if (c->autoToggle)
            SetControl32BitValue(c, c->value == 0 ? 1 : 0);
        return part;
    case kControlKindRadioButton:
        if (c->autoToggle)
            SetControl32BitValue(c, 1);
        return part;
    case kControlKindPopupButton: {
        MenuItemIndex choice = qm_toolkit::TakeScriptedMenuChoice();
        if (choice == 0 || c->menu == nullptr || !qm_toolkit::IsLiveMenu(c->menu) || choice > CountMenuItems(c->menu))
            return kControlNoPart;
        SetControl32BitMaximum(c, CountMenuItems(c->menu));
        SetControl32BitValue(c, choice);
        return kControlMenuPart;
    }
    case kControlKindBevelButton: {
        if (c->menu == nullptr)
            return part;
        MenuItemIndex choice = qm_toolkit::TakeScriptedMenuChoice();
        if (choice == 0 || !qm_toolkit::IsLiveMenu(c->menu) || choice > CountMenuItems(c->menu))
            return kControlNoPart;
        SInt16 value = static_cast<SInt16>(choice);
        SInt16 menuID = GetMenuID(c->menu);
        c->data[{0, kControlBevelButtonMenuValueTag}].assign(reinterpret_cast<const char*>(&value), sizeof value);
        c->data[{0, kControlBevelButtonLastMenuTag}].assign(reinterpret_cast<const char*>(&menuID), sizeof menuID);
        return kControlMenuPart;
    }
    case kControlKindTabs:
        if (part >= 1 && part <= c->maximum)
            SetControl32BitValue(c, part);
        return part;
    default:
        return part;
    }
}

ControlPartCode Click(ControlRef c, ControlPartCode part, UInt32 modifiers)
{
    if (part == kControlNoPart || !c->enabled || !c->active)
        return kControlNoPart;
    if ((c->features & kControlGetsFocusOnClick) != 0)
        SetKeyboardFocus(c->window, c, part);
    if (!Known(c))
        return kControlNoPart;
    part = ApplyAction(c, part);
    if (part != kControlNoPart)
        SendHit(c, part, modifiers);
    return part;
}

Point MouseLocal(WindowRef window, EventRef event)
{
    Point global{};
    GetEventParameter(event, kEventParamMouseLocation, typeQDPoint, nullptr, sizeof global, nullptr, &global);
    return Point{static_cast<short>(global.v - window->bounds.top), static_cast<short>(global.h - window->bounds.left)};
}

std::string KindText(OSType kind)
{
    char text[5] = {static_cast<char>(kind >> 24), static_cast<char>(kind >> 16), static_cast<char>(kind >> 8),
                    static_cast<char>(kind), 0};
    return text;
}

void ClearMarks(ControlRef c)
{
    c->needsDisplay = false;
    for (ControlRef child : c->children)
        ClearMarks(child);
}

// Draws a control and the visible controls embedded in it.
void DrawTree(ControlRef c)
{
    if (!Known(c) || !c->visible)
        return;
    if (c->kind.kind != kControlKindRoot && !qm_toolkit::DrawControlAlone(c))
        return;
    std::vector<ControlRef> children = c->children;
    for (ControlRef child : children)
        DrawTree(child);
}

// Whether the control is to be drawn again: it was marked, or it is a data browser whose rows
// changed where its frame shows them (a row added or updated out of view changes nothing seen).
bool Marked(ControlRef c)
{
    return c->needsDisplay || (c->kind.kind == QMFourChar("datb") && qm_toolkit::DataBrowserShowsChange(c));
}

void CollectMarked(ControlRef c, std::vector<ControlRef>& out)
{
    if (c->visible && Marked(c)) {
        out.push_back(c);   // drawing it draws what it holds
        return;
    }
    for (ControlRef child : c->children)
        if (child->visible)
            CollectMarked(child, out);
}

bool AnyMarked(ControlRef c)
{
    if (!c->visible)
        return false;
    if (Marked(c))
        return true;
    return std::any_of(c->children.begin(), c->children.end(), AnyMarked);
}

}  // namespace

// --- Focus ------------------------------------------------------------------------------

// Tells the control its focus part; the part it answers when a handler took the event,
// else the part asked.
static ControlPartCode SendFocusPart(ControlRef control, ControlPartCode part)
{
    EventRef event = qm_toolkit::NewControlEvent(control, kEventControlSetFocusPart);
    SetEventParameter(event, kEventParamControlPart, typeControlPartCode, sizeof part, &part);
    ControlPartCode answer = part;
    if (qm_toolkit::SendToTargetOnly(event, &control->target) == noErr)
        GetEventParameter(event, kEventParamControlPart, typeControlPartCode, nullptr, sizeof answer, nullptr,
                          &answer);
    ReleaseEvent(event);
    return answer;
}

// The control that loses the focus hears the empty part.
static void Unfocus(WindowRef window, ControlRef keep)
{
    ControlRef old = window->focus;
    if (old == nullptr || old == keep)
        return;
    window->focus = nullptr;
    window->focusPart = 0;
    if (Known(old))
        SendFocusPart(old, kControlFocusNoPart);
}

OSErr SetKeyboardFocus(WindowRef inWindow, ControlRef inControl, ControlFocusPart inPart)
{
    if (!qm_toolkit::IsLiveWindow(inWindow))
        return static_cast<OSErr>(errInvalidWindowRef);
    if (inControl == nullptr || static_cast<SInt16>(inPart) == kControlFocusNoPart)
        return ClearKeyboardFocus(inWindow);
    if (!Known(inControl) || inControl->window != inWindow)
        return static_cast<OSErr>(errUnknownControl);
    if (!TakesFocus(inControl))
        return static_cast<OSErr>(errCouldntSetFocus);
    // The next and previous parts reach the control as they are (a control may step
    // through its parts); a control without a handler takes its default part.
    auto asked = static_cast<ControlPartCode>(static_cast<SInt16>(inPart));
    ControlPartCode part = asked;
    if (part < 0)
        part = DefaultPart(inControl) != kControlNoPart ? DefaultPart(inControl) : 1;
    Unfocus(inWindow, inControl);
    inWindow->focus = inControl;
    inWindow->focusPart = part;
    ControlPartCode answer = SendFocusPart(inControl, asked);
    if (answer == asked && asked < 0)
        answer = part;
    if (!Known(inControl) || inWindow->focus != inControl)
        return noErr;
    if (answer == kControlFocusNoPart) {
        // The control gave the focus up.
        inWindow->focus = nullptr;
        inWindow->focusPart = 0;
    } else {
        inWindow->focusPart = answer;
    }
    return noErr;
}

OSErr GetKeyboardFocus(WindowRef inWindow, ControlRef* outControl)
{
    if (!qm_toolkit::IsLiveWindow(inWindow) || outControl == nullptr)
        return static_cast<OSErr>(errInvalidWindowRef);
    *outControl = inWindow->focus;
    return noErr;
}

OSErr ClearKeyboardFocus(WindowRef inWindow)
{
    if (!qm_toolkit::IsLiveWindow(inWindow))
        return static_cast<OSErr>(errInvalidWindowRef);
    Unfocus(inWindow, nullptr);
    return noErr;
}

OSErr AdvanceKeyboardFocus(WindowRef inWindow)
{
    return MoveFocus(inWindow, true);
}

OSErr ReverseKeyboardFocus(WindowRef inWindow)
{
    return MoveFocus(inWindow, false);
}

OSStatus HIViewAdvanceFocus(HIViewRef inRootForFocus, UInt32 inModifiers)
{
    if (!Known(inRootForFocus))
        return errUnknownControl;
    return MoveFocus(inRootForFocus->window, (inModifiers & shiftKey) == 0);
}

// --- Hit testing and clicks -------------------------------------------------------------

ControlPartCode TestControl(ControlRef control, Point testPoint)
{
    if (!Known(control) || !IsControlVisible(control) || !PtInRect(testPoint, &control->bounds))
        return kControlNoPart;
    return HitPart(control, testPoint);
}

ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart)
{
    if (outPart != nullptr)
        *outPart = kControlNoPart;
    if (!qm_toolkit::IsLiveWindow(inWindow) || inWindow->root == nullptr)
        return nullptr;
    ControlRef hit = Deepest(inWindow->root, inWhere);
    if (hit == inWindow->root)
        return nullptr;
    if (hit != nullptr && outPart != nullptr)
        *outPart = TestControl(hit, inWhere);
    return hit;
}

OSStatus HIViewGetSubviewHit(HIViewRef inView, const HIPoint* inPoint, Boolean inDeep, HIViewRef* outView)
{
    if (!Known(inView) || inPoint == nullptr || outView == nullptr)
        return paramErr;
    *outView = nullptr;
    Point pt{static_cast<short>(inPoint->y + inView->bounds.top), static_cast<short>(inPoint->x + inView->bounds.left)};
    size_t holder = 0;
    ControlRef hit = DeepestAmong(inView->children, pt, &holder);
    if (hit != nullptr)
        *outView = inDeep ? hit : inView->children[holder];
    return noErr;
}

OSStatus HIViewGetViewForMouseEvent(HIViewRef inView, EventRef inEvent, HIViewRef* outView)
{
    if (!Known(inView) || outView == nullptr || GetEventClass(inEvent) != kEventClassMouse)
        return paramErr;
    *outView = nullptr;
    Point local = MouseLocal(inView->window, inEvent);
    ControlRef hit = Deepest(inView, local);
    *outView = hit != nullptr ? hit : inView;
    return noErr;
}

ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, UInt32 inModifiers, ControlActionUPP)
{
    if (!Known(inControl))
        return kControlNoPart;
    return Click(inControl, TestControl(inControl, inWhere), inModifiers);
}

ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc)
{
    return HandleControlClick(theControl, startPoint, qm_toolkit::CurrentModifiers(), actionProc);
}

OSStatus HIViewClick(HIViewRef inView, EventRef inEvent)
{
    if (!Known(inView) || GetEventClass(inEvent) != kEventClassMouse)
        return paramErr;
    UInt32 modifiers = 0;
    GetEventParameter(inEvent, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
    HandleControlClick(inView, MouseLocal(inView->window, inEvent), modifiers, nullptr);
    return noErr;
}

OSStatus HIViewSimulateClick(HIViewRef inView, ControlPartCode inPartToClick, UInt32 inModifiers,
                             ControlPartCode* outPartClicked)
{
    if (!Known(inView))
        return errUnknownControl;
    ControlPartCode part = Click(inView, inPartToClick, inModifiers);
    if (outPartClicked != nullptr)
        *outPartClicked = part;
    return noErr;
}

namespace {

// The character of a Mac Roman character code.
UniChar FromMacRoman(SInt16 charCode)
{
    auto byte = static_cast<unsigned char>(charCode);
    return byte < 0x80 ? byte : kQMMacRomanHigh[byte - 0x80];
}

}  // namespace

namespace qm_toolkit {

ControlPartCode EditControlKey(ControlRef c, SInt16 keyCode, UniChar character, SInt16 charCode, UInt32 modifiers)
{
    if (!Known(c) || (c->kind.kind != kControlKindEditText && c->kind.kind != kControlKindEditUnicodeText))
        return kControlNoPart;
    auto filter = c->data.find({0, kControlEditTextKeyFilterTag});
    if (filter != c->data.end() && filter->second.size() == sizeof(ControlKeyFilterUPP)) {
        ControlKeyFilterUPP proc = nullptr;
        std::memcpy(&proc, filter->second.data(), sizeof proc);
        SInt16 given = charCode;
        if (proc != nullptr && proc(c, &keyCode, &charCode, &modifiers) == 0)
            return kControlNoPart;   // the filter blocked the key
        if (!Known(c))
            return kControlNoPart;
        if (charCode != given)
            character = FromMacRoman(charCode);   // the filter gave another character
    }
    // A command key is a command, never text: command-A selects all, the others do nothing here.
    if ((modifiers & cmdKey) != 0) {
        if (character != 'a' && character != 'A')
            return kControlNoPart;
        c->selStart = 0;
        c->selEnd = static_cast<SInt16>(std::min<size_t>(c->text.size(), INT16_MAX));
        c->needsDisplay = true;
        return kControlEditTextPart;
    }
    size_t start = static_cast<size_t>(std::min<SInt16>(c->selStart, c->selEnd));
    size_t end = static_cast<size_t>(std::max<SInt16>(c->selStart, c->selEnd));
    start = std::min(start, c->text.size());
    end = std::min(end, c->text.size());
    if (character == 8) {   // delete: the selection, else the character before the caret
        if (start == end && start > 0)
            --start;
        c->text.erase(start, end - start);
    } else if (character >= 32) {
        c->text.replace(start, end - start, 1, static_cast<char16_t>(character));
        ++start;
    } else {
        return kControlNoPart;
    }
    c->selStart = c->selEnd = static_cast<SInt16>(start);
    c->needsDisplay = true;
    return kControlEditTextPart;
}

}  // namespace qm_toolkit

// The character code is Mac Roman, as the platform's keyboard events give it.
ControlPartCode HandleControlKey(ControlRef inControl, SInt16 inKeyCode, SInt16 inCharCode, UInt32 inModifiers)
{
    return qm_toolkit::EditControlKey(inControl, inKeyCode, FromMacRoman(inCharCode), inCharCode, inModifiers);
}

OSStatus HandleControlSetCursor(ControlRef control, Point, UInt32, Boolean* cursorWasSet)
{
    if (!Known(control))
        return errUnknownControl;
    if (cursorWasSet != nullptr)
        *cursorWasSet = 0;
    return noErr;
}

// --- Redraw -----------------------------------------------------------------------------

void Draw1Control(ControlRef theControl)
{
    if (!Known(theControl) || !theControl->window->visible || !IsControlVisible(theControl))
        return;
    ClearMarks(theControl);
    DrawTree(theControl);
}

void DrawControls(WindowRef theWindow)
{
    if (qm_toolkit::IsLiveWindow(theWindow))
        Draw1Control(theWindow->root);
}

void DrawControlInCurrentPort(ControlRef inControl)
{
    Draw1Control(inControl);
}

void UpdateControls(WindowRef inWindow, RgnHandle)
{
    DrawControls(inWindow);
}

OSStatus HIViewSetNeedsDisplay(HIViewRef inView, Boolean inNeedsDisplay)
{
    if (!Known(inView))
        return errUnknownControl;
    inView->needsDisplay = inNeedsDisplay != 0;
    return noErr;
}

OSStatus HIViewSetNeedsDisplayInRect(HIViewRef inView, const HIRect* inRect, Boolean inNeedsDisplay)
{
    if (inRect == nullptr)
        return paramErr;
    return HIViewSetNeedsDisplay(inView, inNeedsDisplay);
}

Boolean HIViewGetNeedsDisplay(HIViewRef inView)
{
    return Known(inView) && inView->needsDisplay ? 1 : 0;
}

namespace qm_toolkit {

OSStatus WindowStandardHandler(WindowRef window, EventRef event)
{
    UInt32 eventClass = GetEventClass(event);
    UInt32 kind = GetEventKind(event);
    if (eventClass == kEventClassWindow && kind == kEventWindowClose) {
        DisposeWindow(window);
        return noErr;
    }
    if (eventClass == kEventClassWindow && kind == kEventWindowDrawContent) {
        DrawControls(window);
        return noErr;
    }
    if (eventClass == kEventClassCommand && kind == kEventCommandProcess) {
        HICommand command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        if (command.commandID != kHICommandClose)
            return eventNotHandledErr;
        SendWindowEvent(window, kEventWindowClose);
        return noErr;
    }
    if (eventClass == kEventClassMouse && kind == kEventMouseDown) {
        Point local = MouseLocal(window, event);
        ControlPartCode part = kControlNoPart;
        ControlRef control = FindControlUnderMouse(local, window, &part);
        if (control == nullptr || part == kControlNoPart)
            return eventNotHandledErr;
        UInt32 modifiers = 0;
        GetEventParameter(event, kEventParamKeyModifiers, typeUInt32, nullptr, sizeof modifiers, nullptr, &modifiers);
        Click(control, part, modifiers);
        return noErr;
    }
    return eventNotHandledErr;
}

// A control's draw handlers draw it; without one the control's own drawing goes to the log
// (a data browser's with its cells).
bool DrawControlAlone(ControlRef c)
{
    if (!Known(c))
        return false;
    // This drawing replaces what the control drew before; what it draws is noted as its own.
    ForgetControlDraws(c->window, c);
    struct DrawingScope {
        explicit DrawingScope(ControlRef c) : saved(DrawingControl()) { SetDrawingControl(c); }
        ~DrawingScope() { SetDrawingControl(saved); }
        ControlRef saved;
    } scope(c);
    OSStatus drawn = eventNotHandledErr;
    if (qm_toolkit::ControlHandles(c, kEventClassControl, kEventControlDraw)) {
        EventRef event = qm_toolkit::NewControlEvent(c, kEventControlDraw);
        drawn = qm_toolkit::SendToTargetOnly(event, &c->target);
        ReleaseEvent(event);
    }
    if (!Known(c))
        return false;
    if (drawn == eventNotHandledErr) {
        const bool textual = c->kind.kind == kControlKindStaticText || c->kind.kind == kControlKindEditUnicodeText;
        std::u16string masked;   // a password's text is shown as dots
        if (textual && c->password)
            masked.assign(c->text.size(), u'\u2022');
        const std::u16string& shown = !textual ? c->title : c->password ? masked : c->text;
        qm_toolkit::NoteWindowDraw(c->window, qm_testing::DrawOp{KindText(c->kind.kind), c->bounds, c->value,
                                                                 qm_toolkit::ToUtf8(shown)});
    }
    if (drawn == eventNotHandledErr && c->kind.kind == QMFourChar("datb"))
        qm_toolkit::DrawDataBrowserCells(c);
    return Known(c);
}

void RedrawWindow(WindowRef window)
{
    if (!IsLiveWindow(window) || window->root == nullptr)
        return;
    std::vector<ControlRef> marked;
    CollectMarked(window->root, marked);
    // Marks are taken before anything is drawn: a mark set while drawing waits for the
    // next redraw instead of making this one loop.
    for (ControlRef c : marked)
        ClearMarks(c);
    for (ControlRef c : marked)
        if (Known(c) && IsControlVisible(c))
            DrawTree(c);
}

namespace {
unsigned long gMarksSet = 1;   // a new window has not been scanned yet (cleanAt 0)
}

void NoteMarkSet()
{
    ++gMarksSet;
}

unsigned long MarksSet()
{
    return gMarksSet;
}

// Scans the window's controls only when a mark was set since a scan last found nothing: the
// event loop asks on every pass, mostly with nothing changed.
bool WindowNeedsRedraw(WindowRef window)
{
    if (!IsLiveWindow(window) || window->root == nullptr || window->cleanAt == gMarksSet)
        return false;
    const unsigned long at = gMarksSet;   // a mark set while scanning calls for another scan
    if (AnyMarked(window->root))
        return true;
    window->cleanAt = at;
    return false;
}

}  // namespace qm_toolkit
