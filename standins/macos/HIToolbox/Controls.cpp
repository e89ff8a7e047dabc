// Controls.cpp — in-memory controls: creation by kind, embedding and the view hierarchy,
// ids, properties, geometry, visibility and activity, values with their pinning, titles,
// disposal, and the text dump of a window's controls. Control data lives in
// ControlData.cpp; focus, hit testing, clicks, keys and redraw in ControlEvents.cpp.
#include "HIToolbox/Controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_controls.h"

namespace {

// Holds the address of each control from MakeControl until ForgetLive. Being a local static, it is
// built on first use, so it is ready whatever order the program's globals are initialized in.
std::unordered_set<ControlRef>& LiveControls()
{
    static std::unordered_set<ControlRef> set;
    return set;
}

// The control last found live: a list asks about its own control on every callback, so the
// answer for it is kept until that control goes.
ControlRef gLastLive = nullptr;

// Counts the changes to which controls there are, how they nest and in what order, and their
// IDs (qm_testing::ControlTreeChanges).
unsigned long gTreeChanges = 0;

// Drops the control from the cached answer as well as from the set. If the cached pointer stayed,
// IsLiveControl would go on calling the address live after the record is gone.
void ForgetLive(ControlRef control)
{
    if (gLastLive == control)
        gLastLive = nullptr;
    LiveControls().erase(control);
    ++gTreeChanges;
}

// Views made without a window, until they are added to a view of one.
std::vector<std::unique_ptr<OpaqueControlRef>>& UnownedViews()
{
    // This list owns the views in it. A view leaves it by Adopt, which hands the ownership to a
    // window, or by DisposeUnowned, which destroys the record.
    static std::vector<std::unique_ptr<OpaqueControlRef>> views;
    return views;
}

// The menus popups made for themselves.
std::unordered_set<MenuRef>& PopupOwnedMenus()
{
    // Filled by CreatePopupButtonControl and emptied by Remove. It lets a second popup with the
    // same menu id tell another popup's own menu from one the program installed.
    static std::unordered_set<MenuRef> set;
    return set;
}

// The gate the calls below put in front of a control they are handed. It compares addresses
// without reading the record, so it can be asked about a control that has been disposed of.
bool Known(ControlRef control)
{
    return qm_toolkit::IsLiveControl(control);
}

// A getter's answer: read(control) written to *out for a live control; errUnknownControl,
// with nothing read, for an unknown control or a null out.
template <class T, class Read>
OSStatus ReadKnown(ControlRef control, T* out, Read read)
{
    // A null out answers with the same code as an unknown control, and *out keeps what it held in
    // either case.
    if (!Known(control) || out == nullptr)
        return errUnknownControl;
    *out = read(control);
    return noErr;
}

// Unlinks both directions: the parent's child list and the control's parent pointer. The remaining
// siblings keep their order. A control without a parent is left alone and not counted as a change.
void Detach(ControlRef control)
{
    if (control->parent == nullptr)
        return;
    auto& siblings = control->parent->children;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), control), siblings.end());
    control->parent = nullptr;
    ++gTreeChanges;
}

// Detaching first keeps a control in one child list at a time. Lists run back to front, so
// push_back makes the control the frontmost child; attaching it again to the same parent therefore
// brings it to the front. A control that had a parent counts as two tree changes.
void Attach(ControlRef control, ControlRef parent)
{
    Detach(control);
    control->parent = parent;
    parent->children.push_back(control);
    ++gTreeChanges;
    qm_toolkit::NoteMarkSet();   // a mark it carries may now be in view
}

// Appends a container before what it embeds, so reading the list backwards meets embedded controls
// before their container. DisposeControl relies on that. The pointers are not owned and go stale
// if a handler disposes of a control in between.
void CollectSubtree(ControlRef control, std::vector<ControlRef>& out)
{
    out.push_back(control);
    for (ControlRef child : control->children)
        CollectSubtree(child, out);
}

// The dispose handlers run inside this call and may dispose of further controls, so the caller has
// to ask again which controls are live before it touches them.
void SendDisposeEvent(ControlRef control)
{
    EventRef event = qm_toolkit::NewControlEvent(control, kEventControlDispose);
    qm_toolkit::SendToTargetOnly(event, &control->target);
    ReleaseEvent(event);
}

// Takes the controls out of the window: no lookup finds them again. Their records stay
// while the window is busy with a dispatch.
void Remove(WindowRef window, const std::vector<ControlRef>& gone)
{
    // First pass: breaks what still leads to each control, from the live set to the window's own
    // pointers. The records all still exist during this pass, so their fields can be read.
    for (ControlRef c : gone) {
        ForgetLive(c);
        qm_toolkit::DetachHandlers(&c->target);
        if (window->defaultButton == c)
            window->defaultButton = nullptr;
        if (window->cancelButton == c)
            window->cancelButton = nullptr;
        // The part belongs to the focused control, so it is cleared together with the focus.
        if (window->focus == c) {
            window->focus = nullptr;
            window->focusPart = 0;
        }
        if (window->root == c)
            window->root = nullptr;
        // Only a menu the popup made for itself is disposed of; one found by its id belongs to
        // others. It leaves the set first, so the set doesn't keep the address of a disposed menu.
        if (c->ownsMenu && c->menu != nullptr) {
            PopupOwnedMenus().erase(c->menu);
            DisposeMenu(c->menu);
        }
        // The record may outlive this call in deadControls, so it must not go on pointing at a
        // menu that is gone.
        c->ownsMenu = false;
        c->menu = nullptr;
        qm_toolkit::ForgetDataBrowser(c);
    }
    // Second pass: moves the ownership from controls to deadControls. The record keeps its
    // address, so code further up the call stack that still holds the pointer can read it. erase
    // returns the next position, hence no increment in that branch.
    auto& owned = window->controls;
    for (auto it = owned.begin(); it != owned.end();) {
        if (std::find(gone.begin(), gone.end(), it->get()) != gone.end()) {
            window->deadControls.push_back(std::move(*it));
            it = owned.erase(it);
        } else {
            ++it;
        }
    }
    // With no dispatch under way nothing waits for the records, and they are destroyed here.
    // Otherwise they stay in deadControls until CollectDeadControls is called with the window no
    // longer busy.
    if (window->busy == 0)
        qm_toolkit::CollectDeadControls(window);
}

// A view without a window has no subviews: nothing can be embedded in it.
void DisposeUnowned(ControlRef control)
{
    // Forgotten before the record is destroyed, so no lookup can find an address whose record is
    // gone.
    ForgetLive(control);
    qm_toolkit::DetachHandlers(&control->target);
    auto& views = UnownedViews();
    for (auto it = views.begin(); it != views.end(); ++it)
        if (it->get() == control) {
            // Erasing destroys the record and invalidates the iterator, so the loop ends here and
            // the control must not be used afterwards.
            views.erase(it);
            return;
        }
}

// The view joins the container's window: the window owns it from now on.
void Adopt(ControlRef view, WindowRef window)
{
    // A view that is not in the list is left as it is; the caller, EmbedControl, compares the
    // windows afterwards.
    auto& views = UnownedViews();
    for (auto it = views.begin(); it != views.end(); ++it)
        if (it->get() == view) {
            // The pointer is moved out before its slot is erased, so erase destroys an empty slot
            // and the control survives at the same address. References to the view that others
            // hold stay good.
            view->window = window;
            window->controls.push_back(std::move(*it));
            views.erase(it);
            return;
        }
}

// The common front of the creation calls. *outControl is nulled before the window and the bounds
// are checked, so a failed creation leaves null there rather than an old pointer. Callers may use
// *outControl only after noErr.
OSStatus Make(WindowRef window, OSType kind, const Rect* bounds, CFStringRef title, ControlRef* outControl)
{
    if (outControl == nullptr)
        return paramErr;
    *outControl = nullptr;
    // A null window is refused as well, so what is made through here belongs to a window. Views
    // without one come from direct calls of MakeControl.
    if (!qm_toolkit::IsLiveWindow(window))
        return errInvalidWindowRef;
    if (bounds == nullptr)
        return paramErr;
    *outControl = qm_toolkit::MakeControl(window, kind, bounds, title);
    return noErr;
}

// Brings the value into the range. The maximum is applied last and wins if the range is inverted:
// a popup with an empty menu has minimum 1 and maximum 0, and a value of 5 goes max(5, 1) = 5,
// then min(5, 0) = 0.
void Pin(ControlRef c)
{
    c->value = std::min(std::max(c->value, c->minimum), c->maximum);
}

}  // namespace

namespace qm_toolkit {

// Characters outside the basic plane come out as their surrogates, three bytes each: the
// toolkit's texts are names and labels.
std::string ToUtf8(const std::u16string& text)
{
    // Written in place into room for the longest outcome, then cut to what was written: every
    // cell and control drawn passes its text through here.
    std::string out(text.size() * 3, '\0');
    // Three bytes per 16-bit unit is the most the loop below writes, so the pointer cannot run
    // past the room set aside.
    char* at = out.data();
    // For example U+00E9 takes the two-byte branch and gives C3 A9, and U+20AC takes the
    // three-byte branch and gives E2 82 AC.
    for (char16_t ch : text) {
        if (ch < 0x80) {
            *at++ = static_cast<char>(ch);
        } else if (ch < 0x800) {
            *at++ = static_cast<char>(0xC0 | (ch >> 6));
            *at++ = static_cast<char>(0x80 | (ch & 0x3F));
        } else {
            *at++ = static_cast<char>(0xE0 | (ch >> 12));
            *at++ = static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    // Cuts off the unused zero bytes: a text of five ASCII characters reserved 15 bytes and keeps
    // 5.
    out.resize(static_cast<size_t>(at - out.data()));
    return out;
}

}  // namespace qm_toolkit

namespace {

// Writes one line for the control and then its children back to front, each level three spaces
// further in. At depth 2 the line starts with six spaces.
void DumpControl(std::string& out, ControlRef control, int depth)
{
    char line[160];
    std::snprintf(line, sizeof line, "%*sControl %p  bounds (t=%d, l=%d, b=%d, r=%d)  title \"", depth * 3, "",
                  static_cast<void*>(control), control->bounds.top, control->bounds.left, control->bounds.bottom,
                  control->bounds.right);
    out += line;
    // The title is appended apart from the fixed line buffer, so a long title is not cut to the
    // buffer's size.
    out += qm_toolkit::ToUtf8(control->title);
    out += "\"\n";
    for (ControlRef child : control->children)
        DumpControl(out, child, depth + 1);
}

// Searches depth first, beginning with the start control itself, and stops at the first match. If
// two controls share an ID, the container comes before what it embeds and the sibling further back
// before the one in front. *out is written only on a match.
bool FindByID(ControlRef from, const ControlID& id, ControlRef* out)
{
    if (from->id.signature == id.signature && from->id.id == id.id) {
        *out = from;
        return true;
    }
    for (ControlRef child : from->children)
        if (FindByID(child, id, out))
            return true;
    return false;
}

}  // namespace

// --- Creation ---------------------------------------------------------------------------

OSStatus CreateRootControl(WindowRef window, ControlRef* outControl)
{
    // A null outControl gets the window error too, not paramErr.
    if (!qm_toolkit::IsLiveWindow(window) || outControl == nullptr)
        return errInvalidWindowRef;
    // The existing root is handed out along with the error, so a caller that accepts
    // errRootAlreadyExists can use *outControl as it would after noErr.
    if (window->root != nullptr) {
        *outControl = window->root;
        return errRootAlreadyExists;
    }
    // The root starts at 0,0 and has the window's size: window bounds of top 100, left 50, bottom
    // 400, right 650 give a root of 0, 0, 300, 600. MakeControl records it as the window's root
    // because of its kind, and controls made later are embedded in it.
    Rect bounds{0, 0, static_cast<short>(window->bounds.bottom - window->bounds.top),
                static_cast<short>(window->bounds.right - window->bounds.left)};
    *outControl = qm_toolkit::MakeControl(window, kControlKindRoot, &bounds, nullptr);
    (*outControl)->features = kControlSupportsEmbedding;
    return noErr;
}

// Without a root, *outControl is still written, as null, beside errNoRootControl.
OSStatus GetRootControl(WindowRef window, ControlRef* outControl)
{
    if (!qm_toolkit::IsLiveWindow(window) || outControl == nullptr)
        return errInvalidWindowRef;
    *outControl = window->root;
    return window->root != nullptr ? static_cast<OSStatus>(noErr) : errNoRootControl;
}

OSStatus CreatePushButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, ControlRef* outControl)
{
    return Make(window, kControlKindPushButton, boundsRect, title, outControl);
}

OSStatus CreateCheckBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                               Boolean autoToggle, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindCheckBox, boundsRect, title, outControl);
    // The maximum has to be set before pinning, or the initial value would be cut to the wrong
    // range. With the maximum at 2, an initial value of 5 becomes 2.
    if (err == noErr) {
        (*outControl)->maximum = 2;   // 2 is the mixed state
        (*outControl)->value = initialValue;
        Pin(*outControl);
        (*outControl)->autoToggle = autoToggle != 0;
    }
    return err;
}

OSStatus CreateRadioButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt32 initialValue,
                                  Boolean autoToggle, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindRadioButton, boundsRect, title, outControl);
    // Same range and pinning as a check box; the radio behavior feature is what sets it apart.
    if (err == noErr) {
        (*outControl)->maximum = 2;
        (*outControl)->value = initialValue;
        Pin(*outControl);
        (*outControl)->autoToggle = autoToggle != 0;
        (*outControl)->features = kControlHasRadioBehavior;
    }
    return err;
}

OSStatus CreateBevelButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, UInt16 thickness,
                                  UInt16 behavior, const ControlButtonContentInfo* info, SInt16 menuID,
                                  UInt16 menuBehavior, UInt16 menuPlacement, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindBevelButton, boundsRect, title, outControl);
    if (err != noErr)
        return err;
    ControlRef c = *outControl;
    c->maximum = 1;
    // The menu is looked up by id, not made here, so ownsMenu is left unset and disposing of the
    // button does not dispose of the menu.
    if (menuID != 0)
        c->menu = GetMenuHandle(menuID);
    // Stores a raw byte copy under part 0 and the tag, so the caller's variables may go away
    // afterwards. Storing under a tag again replaces the earlier bytes.
    auto put = [&](ResType tag, const void* bytes, size_t size) {
        c->data[{0, tag}].assign(static_cast<const char*>(bytes), size);
    };
    put(QMFourChar("bevl"), &thickness, sizeof thickness);
    put(QMFourChar("bebh"), &behavior, sizeof behavior);
    put(QMFourChar("mnbh"), &menuBehavior, sizeof menuBehavior);
    put(QMFourChar("mnpl"), &menuPlacement, sizeof menuPlacement);
    // Without content info there is no entry under this tag at all, rather than an empty one.
    if (info != nullptr)
        put(QMFourChar("cont"), info, sizeof *info);
    return noErr;
}

// The popup's value is an item number counted from 1, with 0 for a popup that has nothing to
// choose. The unnamed parameters are ignored.
OSStatus CreatePopupButtonControl(WindowRef window, const Rect* boundsRect, CFStringRef title, SInt16 menuID,
                                  Boolean, SInt16, SInt16, UInt32, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindPopupButton, boundsRect, title, outControl);
    if (err != noErr)
        return err;
    ControlRef c = *outControl;
    c->menu = menuID != 0 ? GetMenuHandle(menuID) : nullptr;
    if (c->menu != nullptr && PopupOwnedMenus().count(c->menu) != 0)
        c->menu = nullptr;   // another popup's own menu
    // The new menu gets an empty Pascal string as its title: a single length byte of zero. If
    // NewMenu gives null, the popup simply has no menu and owns none.
    if (c->menu == nullptr && menuID != 0) {
        // A menu id that no installed menu has: the popup gets an empty menu of that id of
        // its own, so popups sharing an id never share their entries.
        c->menu = NewMenu(menuID, reinterpret_cast<ConstStr255Param>("\0"));
        c->ownsMenu = c->menu != nullptr;
        if (c->ownsMenu)
            PopupOwnedMenus().insert(c->menu);
    }
    // A menu of four items gives the range 1 to 4 and the value 1. An empty menu, or none, gives
    // maximum 0 and value 0 while the minimum stays 1; Pin copes with that because it applies the
    // maximum last.
    c->minimum = 1;
    c->maximum = c->menu != nullptr ? CountMenuItems(c->menu) : 0;
    c->value = c->maximum > 0 ? 1 : 0;
    return noErr;
}

// The value is the number of the chosen tab, counted from 1. With no tabs the minimum, maximum and
// value are 0. The two unnamed parameters are ignored.
OSStatus CreateTabsControl(WindowRef window, const Rect* boundsRect, UInt16, UInt16, UInt16 numTabs,
                           const ControlTabEntry* tabArray, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindTabs, boundsRect, nullptr, outControl);
    if (err != noErr)
        return err;
    ControlRef c = *outControl;
    c->features = kControlSupportsEmbedding;
    c->minimum = numTabs > 0 ? 1 : 0;
    c->maximum = numTabs;
    c->value = numTabs > 0 ? 1 : 0;
    std::u16string names;
    // A null tabArray leaves the title empty, while the maximum set above still counts numTabs.
    // Names "One" and "Two" become "One", a tab character, "Two"; an empty name still keeps its
    // separator, so positions match tab numbers.
    for (UInt16 i = 0; tabArray != nullptr && i < numTabs; ++i) {
        if (i > 0)
            names += u'\t';
        names += qm_toolkit::ToU16(tabArray[i].name);
    }
    c->title = names;   // the tab names, separated by tabs
    return noErr;
}

OSStatus CreateUserPaneControl(WindowRef window, const Rect* boundsRect, UInt32 features, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindUserPane, boundsRect, nullptr, outControl);
    // The caller's features replace whatever the new control had; whether the pane can embed or
    // take the focus is up to the caller.
    if (err == noErr)
        (*outControl)->features = features;
    return err;
}

OSStatus CreateStaticTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text,
                                 const ControlFontStyleRec* style, ControlRef* outControl)
{
    // The words go into the control's text, not its title, which is why no title is passed here. A
    // dump or ControlTitle therefore shows an empty title for static text.
    OSStatus err = Make(window, kControlKindStaticText, boundsRect, nullptr, outControl);
    if (err != noErr)
        return err;
    (*outControl)->text = qm_toolkit::ToU16(text);
    // Without a style the font record stays as a new control has it.
    if (style != nullptr)
        (*outControl)->font = *style;
    return noErr;
}

OSStatus CreateEditUnicodeTextControl(WindowRef window, const Rect* boundsRect, CFStringRef text, Boolean isPassword,
                                      const ControlFontStyleRec* style, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindEditUnicodeText, boundsRect, nullptr, outControl);
    if (err != noErr)
        return err;
    ControlRef c = *outControl;
    c->text = qm_toolkit::ToU16(text);
    c->password = isPassword != 0;
    // Both ends of the selection are set behind the last character, which makes it an empty
    // selection: a text of 5 characters gives 5 and 5.
    c->selStart = c->selEnd = static_cast<SInt16>(c->text.size());
    c->features = kControlSupportsFocus | kControlGetsFocusOnClick;
    if (style != nullptr)
        c->font = *style;
    return noErr;
}

OSStatus CreateGroupBoxControl(WindowRef window, const Rect* boundsRect, CFStringRef title, Boolean primary,
                               ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindGroupBox, boundsRect, title, outControl);
    // The primary flag is kept as a single byte, 1 or 0, under part 0 in the control's data.
    if (err == noErr) {
        (*outControl)->features = kControlSupportsEmbedding;
        (*outControl)->data[{0, QMFourChar("prim")}] = std::string(1, primary ? 1 : 0);
    }
    return err;
}

OSStatus CreateProgressBarControl(WindowRef window, const Rect* boundsRect, SInt32 value, SInt32 minimum,
                                  SInt32 maximum, Boolean indeterminate, ControlRef* outControl)
{
    OSStatus err = Make(window, kControlKindProgressBar, boundsRect, nullptr, outControl);
    if (err != noErr)
        return err;
    ControlRef c = *outControl;
    // The range is settled before the value is pinned to it. A maximum below the minimum is raised
    // to it: minimum 10 and maximum 5 give the range 10 to 10, so any value becomes 10.
    c->minimum = minimum;
    c->maximum = std::max(minimum, maximum);
    c->value = value;
    Pin(c);
    c->data[{0, kControlProgressBarIndeterminateTag}] = std::string(1, indeterminate ? 1 : 0);
    return noErr;
}

OSStatus CreateChasingArrowsControl(WindowRef window, const Rect* boundsRect, ControlRef* outControl)
{
    // Value 1 animates the arrows, 0 stops them.
    OSStatus err = Make(window, kControlKindChasingArrows, boundsRect, nullptr, outControl);
    if (err == noErr)
        (*outControl)->maximum = 1;
    return err;
}

// Runs in two stages: the dispose events go out while the whole subtree is still intact, then the
// controls are taken away. Handlers can change the tree during the first stage, so the second
// relies on nothing collected before it.
void DisposeControl(ControlRef control)
{
    if (!Known(control))
        return;
    WindowRef window = control->window;
    // The reverse walk below checks each entry again before using it, because a handler may
    // already have disposed of a control further along the list.
    std::vector<ControlRef> subtree;
    CollectSubtree(control, subtree);
    // Deepest first, as the toolkit tears down embedded controls before their container.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it)
        if (Known(*it))
            SendDisposeEvent(*it);
    if (!Known(control))
        return;   // a dispose handler disposed of it already
    if (window == nullptr) {
        DisposeUnowned(control);
        return;
    }
    // Collected afresh, since handlers may have embedded, moved or disposed of controls; the first
    // list can hold stale pointers or lack newcomers.
    subtree.clear();
    CollectSubtree(control, subtree);
    // Must come before Remove, which may destroy the record: the parent would otherwise keep a
    // dangling pointer among its children. Controls inside the subtree need no detaching, as they
    // go together with their containers.
    Detach(control);
    Remove(window, subtree);
}

Boolean IsValidControlHandle(ControlRef control)
{
    return Known(control) ? 1 : 0;
}

// --- Hierarchy --------------------------------------------------------------------------

OSStatus EmbedControl(ControlRef inControl, ControlRef inContainer)
{
    // The container has to be in a window already, which keeps views without a window free of
    // subviews, as DisposeUnowned assumes.
    if (!Known(inControl) || !Known(inContainer) || inContainer->window == nullptr)
        return errUnknownControl;
    // A view without a window takes on the container's window here, so that the comparison below
    // holds for it.
    if (inControl->window == nullptr)
        Adopt(inControl, inContainer->window);
    if (inControl->window != inContainer->window)
        return errUnknownControl;
    if (inControl == inContainer || inControl == inControl->window->root)
        return errControlIsNotEmbedder;
    // Walks up from the container. If A holds B and B holds C, embedding A in C visits C, B and
    // then A, and is refused; a loop in the tree would make the recursive walks in this file run
    // without end.
    for (ControlRef up = inContainer; up != nullptr; up = up->parent)
        if (up == inControl)
            return errControlIsNotEmbedder;   // no control inside itself
    // Takes the control out of its former container as well. Its bounds are not changed, because
    // they are in window coordinates and not relative to the container.
    Attach(inControl, inContainer);
    return noErr;
}

// For a control without a parent, such as the root, *outParent is set to null and the call still
// reports an error.
OSStatus GetSuperControl(ControlRef inControl, ControlRef* outParent)
{
    if (!Known(inControl) || outParent == nullptr)
        return errUnknownControl;
    *outParent = inControl->parent;
    return inControl->parent != nullptr ? static_cast<OSStatus>(noErr) : errControlIsNotEmbedder;
}

OSStatus CountSubControls(ControlRef inControl, UInt16* outNumChildren)
{
    return ReadKnown(inControl, outNumChildren, [](ControlRef c) { return static_cast<UInt16>(c->children.size()); });
}

// Indexes count from 1 in child order, so 1 is the backmost subcontrol and the highest index the
// frontmost. Index 0 and indexes past the count give paramErr and leave *outSubControl alone.
OSStatus GetIndexedSubControl(ControlRef inControl, UInt16 inIndex, ControlRef* outSubControl)
{
    if (!Known(inControl) || outSubControl == nullptr)
        return errUnknownControl;
    if (inIndex < 1 || inIndex > inControl->children.size())
        return paramErr;
    *outSubControl = inControl->children[inIndex - 1u];
    return noErr;
}

WindowRef GetControlOwner(ControlRef control)
{
    return Known(control) ? control->window : nullptr;
}

HIViewRef HIViewGetRoot(WindowRef window)
{
    return qm_toolkit::IsLiveWindow(window) ? window->root : nullptr;
}

HIViewRef HIViewGetSuperview(HIViewRef view)
{
    return Known(view) ? view->parent : nullptr;
}

// Subviews run front to back: the first subview is the one added last.
HIViewRef HIViewGetFirstSubview(HIViewRef view)
{
    return Known(view) && !view->children.empty() ? view->children.back() : nullptr;
}

// The last subview is the one furthest back, which is the first entry of the child list.
HIViewRef HIViewGetLastSubview(HIViewRef view)
{
    return Known(view) && !view->children.empty() ? view->children.front() : nullptr;
}

HIViewRef HIViewGetNextView(HIViewRef view)
{
    if (!Known(view) || view->parent == nullptr)
        return nullptr;
    // Next means one step further back, so towards the start of the list. With children A, B, C
    // from back to front, the next view of C is B, and A has none. The search finds the view
    // because Attach and Detach keep the parent pointer and the child list in step.
    auto& siblings = view->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), view);
    return it == siblings.begin() ? nullptr : *(it - 1);
}

HIViewRef HIViewGetPreviousView(HIViewRef view)
{
    if (!Known(view) || view->parent == nullptr)
        return nullptr;
    // The opposite of HIViewGetNextView, one step towards the front: of A, B, C from back to
    // front, the previous view of A is B, and C has none.
    auto& siblings = view->parent->children;
    auto it = std::find(siblings.begin(), siblings.end(), view);
    return it + 1 == siblings.end() ? nullptr : *(it + 1);
}

// Same rules as EmbedControl, with the arguments the other way round; the child becomes the
// frontmost subview.
OSStatus HIViewAddSubview(HIViewRef parent, HIViewRef child)
{
    return EmbedControl(child, parent);
}

OSStatus HIViewSetZOrder(HIViewRef view, UInt32 op, HIViewRef other)
{
    // A view is ordered among its siblings only, so it needs a parent, and the other view must be
    // null or have the same parent.
    if (!Known(view) || view->parent == nullptr || (other != nullptr && (!Known(other) || other->parent != view->parent)))
        return errUnknownControl;
    auto& siblings = view->parent->children;   // back to front
    ++gTreeChanges;
    // Taken out before the other view is looked up, since erasing shifts the entries and would
    // spoil a position found earlier.
    siblings.erase(std::find(siblings.begin(), siblings.end(), view));
    // Without a reference view, the move goes all the way to the back or to the front. An
    // operation other than kHIViewZOrderBelow counts as above.
    if (other == nullptr) {
        if (op == kHIViewZOrderBelow)
            siblings.insert(siblings.begin(), view);
        else
            siblings.push_back(view);
        return noErr;
    }
    // From A, B, C back to front, putting A above B first leaves B, C and then inserts behind B in
    // the list, giving B, A, C. Putting C below B leaves A, B and gives A, C, B.
    auto at = std::find(siblings.begin(), siblings.end(), other);
    siblings.insert(op == kHIViewZOrderBelow ? at : at + 1, view);
    return noErr;
}

// --- Identity and properties ------------------------------------------------------------

OSStatus SetControlID(ControlRef inControl, const ControlID* inID)
{
    if (!Known(inControl) || inID == nullptr)
        return errUnknownControl;
    inControl->id = *inID;
    // Counted as a tree change because a lookup by ID may now give another answer.
    ++gTreeChanges;
    return noErr;
}

OSStatus GetControlID(ControlRef inControl, ControlID* outID)
{
    return ReadKnown(inControl, outID, [](ControlRef c) { return c->id; });
}

OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl)
{
    // Nulled before the other checks, so a failed lookup leaves null behind for a caller that
    // ignores the result.
    if (outControl != nullptr)
        *outControl = nullptr;
    if (!qm_toolkit::IsLiveWindow(inWindow) || inID == nullptr || outControl == nullptr)
        return paramErr;
    // The search starts at the root, so a window without a root, or a control made before there
    // was one and not embedded since, yields errUnknownControl.
    if (inWindow->root == nullptr || !FindByID(inWindow->root, *inID, outControl))
        return errUnknownControl;
    return noErr;
}

OSStatus HIViewFindByID(HIViewRef inStartView, HIViewID inID, HIViewRef* outView)
{
    if (!Known(inStartView) || outView == nullptr)
        return paramErr;
    *outView = nullptr;
    // The root itself answers for the window content ID, whatever ID it carries. Asked of another
    // start view, that ID goes through the ordinary search.
    if (inStartView->kind.kind == kControlKindRoot && inID.signature == kHIViewWindowContentID.signature &&
        inID.id == kHIViewWindowContentID.id) {
        *outView = inStartView;
        return noErr;
    }
    return FindByID(inStartView, inID, outView) ? static_cast<OSStatus>(noErr) : errUnknownControl;
}

OSStatus GetControlKind(ControlRef inControl, ControlKind* outControlKind)
{
    return ReadKnown(inControl, outControlKind, [](ControlRef c) { return c->kind; });
}

OSStatus GetControlFeatures(ControlRef inControl, UInt32* outFeatures)
{
    return ReadKnown(inControl, outFeatures, [](ControlRef c) { return c->features; });
}

OSStatus HIViewChangeFeatures(HIViewRef inView, HIViewFeatures inFeaturesToSet, HIViewFeatures inFeaturesToClear)
{
    if (!Known(inView))
        return errUnknownControl;
    // Clearing comes after setting, so a feature named in both ends up cleared: features 1,
    // setting 6 and clearing 4, give 7 and then 3.
    inView->features = static_cast<UInt32>((inView->features | inFeaturesToSet) & ~inFeaturesToClear);
    return noErr;
}

// The bytes are copied, and an earlier value under the same creator and tag is replaced. A size of
// zero may come with null data and stores an empty property, which later counts as found.
OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32 propertySize,
                            const void* propertyData)
{
    if (!Known(control))
        return errUnknownControl;
    if (propertySize > 0 && propertyData == nullptr)
        return paramErr;
    control->properties[{propertyCreator, propertyTag}].assign(static_cast<const char*>(propertyData), propertySize);
    return noErr;
}

OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32 bufferSize,
                            UInt32* actualSize, void* propertyBuffer)
{
    if (!Known(control))
        return errUnknownControl;
    auto it = control->properties.find({propertyCreator, propertyTag});
    if (it == control->properties.end())
        return errControlPropertyNotFound;
    // The size is reported before the buffer is checked, so a caller whose buffer was too small
    // learns what it needs: a 10-byte property asked for with 4 bytes sets *actualSize to 10,
    // returns errDataSizeMismatch and copies nothing.
    if (actualSize != nullptr)
        *actualSize = static_cast<UInt32>(it->second.size());
    if (bufferSize < it->second.size())
        return errDataSizeMismatch;
    // A null buffer with a large enough bufferSize succeeds without copying.
    if (propertyBuffer != nullptr)
        std::memcpy(propertyBuffer, it->second.data(), it->second.size());
    return noErr;
}

OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag, UInt32* size)
{
    if (!Known(control))
        return errUnknownControl;
    auto it = control->properties.find({propertyCreator, propertyTag});
    if (it == control->properties.end())
        return errControlPropertyNotFound;
    if (size != nullptr)
        *size = static_cast<UInt32>(it->second.size());
    return noErr;
}

OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag)
{
    if (!Known(control))
        return errUnknownControl;
    // erase gives the number of entries removed, 0 or 1 here, which tells a missing property from
    // a removed one.
    return control->properties.erase({propertyCreator, propertyTag}) != 0 ? static_cast<OSStatus>(noErr) : errControlPropertyNotFound;
}

void SetControlReference(ControlRef control, SRefCon data)
{
    if (Known(control))
        control->refCon = data;
}

SRefCon GetControlReference(ControlRef control)
{
    return Known(control) ? control->refCon : 0;
}

OSStatus SetControlCommandID(ControlRef inControl, UInt32 inCommandID)
{
    if (!Known(inControl))
        return errUnknownControl;
    inControl->command = inCommandID;
    return noErr;
}

OSStatus GetControlCommandID(ControlRef inControl, UInt32* outCommandID)
{
    return ReadKnown(inControl, outCommandID, [](ControlRef c) { return c->command; });
}

OSStatus SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle)
{
    if (!Known(inControl) || inStyle == nullptr)
        return errUnknownControl;
    inControl->font = *inStyle;
    // Readable again as the control's font style data.
    inControl->data[{0, kControlFontStyleTag}].assign(reinterpret_cast<const char*>(inStyle), sizeof *inStyle);
    return noErr;
}

// --- Geometry ---------------------------------------------------------------------------

Rect* GetControlBounds(ControlRef control, Rect* bounds)
{
    if (bounds == nullptr)
        return nullptr;
    *bounds = Known(control) ? control->bounds : Rect{};
    return bounds;
}

void SetControlBounds(ControlRef control, const Rect* bounds)
{
    if (!Known(control) || bounds == nullptr)
        return;
    // The new bounds are stored before the event goes out, so a handler that asks for them gets
    // the new ones. The event is sent even when nothing moved.
    control->bounds = *bounds;
    EventRef event = qm_toolkit::NewControlEvent(control, kEventControlBoundsChanged);
    SetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, sizeof *bounds, bounds);
    // A handler may dispose of the control here. After this line nothing reads the record, and
    // callers that go on using the control have to check it again.
    qm_toolkit::SendToTargetOnly(event, &control->target);
    ReleaseEvent(event);
}

namespace {

// Moves a control and, an embedder, every control it embeds by the same distance; each is
// told of its new bounds.
void OffsetControlTree(ControlRef control, short dh, short dv)
{
    // Bounds are kept in window coordinates, so moving a container alone would leave its contents
    // behind; the same distance is applied at each level.
    Rect r = control->bounds;
    OffsetRect(&r, dh, dv);
    SetControlBounds(control, &r);
    if (!Known(control))
        return;
    // A copy, because the handlers called for one child may add, remove or reorder the children
    // and would invalidate a loop over the live list. Each entry is then checked for being alive
    // and still embedded here, so a child moved elsewhere meanwhile is not shifted.
    const std::vector<ControlRef> children = control->children;
    for (ControlRef child : children)
        if (Known(child) && child->parent == control)
            OffsetControlTree(child, dh, dv);
}

}  // namespace

void MoveControl(ControlRef control, SInt16 h, SInt16 v)
{
    if (!Known(control))
        return;
    // The target position becomes a distance: a control at left 20, top 30 moved to 50, 10 goes 30
    // right and 20 up, and an embedded control at left 25 lands at 55.
    OffsetControlTree(control, static_cast<short>(h - control->bounds.left), static_cast<short>(v - control->bounds.top));
}

void SizeControl(ControlRef control, SInt16 w, SInt16 h)
{
    if (!Known(control))
        return;
    // The top-left corner stays, and embedded controls keep their own bounds.
    Rect r = control->bounds;
    r.right = static_cast<short>(r.left + w);
    r.bottom = static_cast<short>(r.top + h);
    SetControlBounds(control, &r);
}

OSStatus HIViewGetFrame(HIViewRef view, HIRect* outRect)
{
    if (!Known(view) || outRect == nullptr)
        return errUnknownControl;
    // The frame is relative to the parent's top-left corner: a view at left 30, top 40 in a parent
    // at left 10, top 15 has the origin 20, 25. A view without a parent keeps its stored
    // coordinates.
    Rect r = view->bounds;
    if (view->parent != nullptr)
        OffsetRect(&r, static_cast<short>(-view->parent->bounds.left), static_cast<short>(-view->parent->bounds.top));
    *outRect = HIRect{{static_cast<double>(r.left), static_cast<double>(r.top)},
                      {static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)}};
    return noErr;
}

OSStatus HIViewSetFrame(HIViewRef view, const HIRect* inRect)
{
    if (!Known(view) || inRect == nullptr)
        return errUnknownControl;
    // Converting to short drops the fraction, so an origin of 10.7 becomes 10.
    short left = static_cast<short>(inRect->origin.x);
    short top = static_cast<short>(inRect->origin.y);
    // The reverse of HIViewGetFrame: the parent's corner is added to get back to window
    // coordinates.
    if (view->parent != nullptr) {
        left = static_cast<short>(left + view->parent->bounds.left);
        top = static_cast<short>(top + view->parent->bounds.top);
    }
    // The size is added to the already whole corner and the sum cut again: top 20 with height 15.6
    // gives bottom 35. Unlike MoveControl, this leaves embedded controls where they are.
    Rect r{top, left, static_cast<short>(top + inRect->size.height), static_cast<short>(left + inRect->size.width)};
    SetControlBounds(view, &r);
    return noErr;
}

// The view's own coordinates start at its corner, so the origin is zero and only the size depends
// on the bounds.
OSStatus HIViewGetBounds(HIViewRef view, HIRect* outRect)
{
    if (!Known(view) || outRect == nullptr)
        return errUnknownControl;
    *outRect = HIRect{{0, 0},
                      {static_cast<double>(view->bounds.right - view->bounds.left),
                       static_cast<double>(view->bounds.bottom - view->bounds.top)}};
    return noErr;
}

// A view's own coordinates start at its top-left corner; null stands for the window's
// content coordinates.
OSStatus HIViewConvertPoint(HIPoint* ioPoint, HIViewRef inSourceView, HIViewRef inDestView)
{
    if (ioPoint == nullptr || (inSourceView != nullptr && !Known(inSourceView)) ||
        (inDestView != nullptr && !Known(inDestView)))
        return paramErr;
    // Goes by way of window coordinates. The point 5, 5 in a source at left 100, top 50 becomes
    // 105, 55, and in a destination at left 80, top 40 it ends as 25, 15. With both views null the
    // point is unchanged.
    if (inSourceView != nullptr) {
        ioPoint->x += inSourceView->bounds.left;
        ioPoint->y += inSourceView->bounds.top;
    }
    if (inDestView != nullptr) {
        ioPoint->x -= inDestView->bounds.left;
        ioPoint->y -= inDestView->bounds.top;
    }
    return noErr;
}

OSStatus HIViewConvertRect(HIRect* ioRect, HIViewRef inSourceView, HIViewRef inDestView)
{
    if (ioRect == nullptr)
        return paramErr;
    // Views differ by a shift alone, so converting the origin is enough and the size stays. The
    // views are checked by HIViewConvertPoint.
    return HIViewConvertPoint(&ioRect->origin, inSourceView, inDestView);
}

// --- State ------------------------------------------------------------------------------

void ShowControl(ControlRef control)
{
    SetControlVisibility(control, true, true);
}

void HideControl(ControlRef control)
{
    SetControlVisibility(control, false, true);
}

// Sets the control's own flag and leaves embedded controls' flags alone; IsControlVisible is what
// takes the containers into account. The last parameter is ignored.
OSStatus SetControlVisibility(ControlRef control, Boolean inIsVisible, Boolean)
{
    if (!Known(control))
        return errUnknownControl;
    // Only a change is drawn: a control shown or hidden again as it was shows nothing new.
    if (control->visible != (inIsVisible != 0))
        control->needsDisplay = true;
    control->visible = inIsVisible != 0;
    return noErr;
}

OSStatus HIViewSetVisible(HIViewRef inView, Boolean inVisible)
{
    return SetControlVisibility(inView, inVisible, true);
}

Boolean IsControlVisible(ControlRef control)
{
    if (!Known(control))
        return 0;
    // A control counts as visible if it and all its containers are. Hiding a container thus hides
    // its contents without changing them, and showing it brings back just those that were not
    // hidden themselves.
    for (ControlRef c = control; c != nullptr; c = c->parent)
        if (!c->visible)
            return 0;
    return 1;
}

OSStatus EnableControl(ControlRef control)
{
    if (!Known(control))
        return errUnknownControl;
    // Compared before the flag is overwritten, so enabling an enabled control asks for no redraw.
    if (!control->enabled)
        control->needsDisplay = true;
    control->enabled = true;
    return noErr;
}

OSStatus DisableControl(ControlRef control)
{
    if (!Known(control))
        return errUnknownControl;
    if (control->enabled)
        control->needsDisplay = true;
    control->enabled = false;
    return noErr;
}

// A change of the active state is told to the control's own handlers.
static void ChangeActive(ControlRef control, bool active)
{
    // Worked out before the flag is overwritten. A repeated activation or deactivation ends early,
    // with no redraw and no event.
    bool changed = control->active != active;
    control->active = active;
    if (!changed)
        return;
    // The state and the redraw mark are set before the event goes out: a handler sees the new
    // state, and may dispose of the control, after which its record may be gone.
    control->needsDisplay = true;
    EventRef event = qm_toolkit::NewControlEvent(control, active ? kEventControlActivate : kEventControlDeactivate);
    qm_toolkit::SendToTargetOnly(event, &control->target);
    ReleaseEvent(event);
}

OSStatus ActivateControl(ControlRef control)
{
    if (!Known(control))
        return errUnknownControl;
    ChangeActive(control, true);
    return noErr;
}

OSStatus DeactivateControl(ControlRef control)
{
    if (!Known(control))
        return errUnknownControl;
    ChangeActive(control, false);
    return noErr;
}

Boolean IsControlEnabled(ControlRef control)
{
    return Known(control) && control->enabled ? 1 : 0;
}

// Needs both flags: a disabled control reports inactive even while its active flag is set, and is
// active again once enabled.
Boolean IsControlActive(ControlRef control)
{
    return Known(control) && control->active && control->enabled ? 1 : 0;
}

void HiliteControl(ControlRef control, ControlPartCode hiliteState)
{
    if (Known(control))
        control->hilite = hiliteState;
}

void SetControl32BitValue(ControlRef control, SInt32 newValue)
{
    if (!Known(control))
        return;
    // The comparison is made with the pinned value. With the range 0 to 10 and the value at 10,
    // setting 20 pins back to 10 and asks for no redraw.
    const SInt32 before = control->value;
    control->value = newValue;
    Pin(control);
    if (control->value != before)
        control->needsDisplay = true;
}

SInt32 GetControl32BitValue(ControlRef control)
{
    return Known(control) ? control->value : 0;
}

void SetControl32BitMinimum(ControlRef control, SInt32 newMinimum)
{
    if (!Known(control))
        return;
    control->minimum = newMinimum;
    // A minimum above the maximum pushes the maximum up instead of being refused: the range 0 to 5
    // with a new minimum of 8 becomes 8 to 8, and pinning makes the value 8.
    if (control->maximum < newMinimum)
        control->maximum = newMinimum;
    Pin(control);
}

SInt32 GetControl32BitMinimum(ControlRef control)
{
    return Known(control) ? control->minimum : 0;
}

void SetControl32BitMaximum(ControlRef control, SInt32 newMaximum)
{
    if (!Known(control))
        return;
    control->maximum = newMaximum;
    // The mirror of the minimum: the range 3 to 10 with a new maximum of 2 becomes 2 to 2, and the
    // value follows to 2.
    if (control->minimum > newMaximum)
        control->minimum = newMaximum;
    Pin(control);
}

SInt32 GetControl32BitMaximum(ControlRef control)
{
    return Known(control) ? control->maximum : 0;
}

// The 16-bit forms see the 32-bit values cut to 16 bits, as on the platform.
void SetControlValue(ControlRef control, SInt16 newValue)
{
    SetControl32BitValue(control, newValue);
}

SInt16 GetControlValue(ControlRef control)
{
    // A 32-bit value of 70000 comes back as 4464, which is 70000 less 65536. Controls with larger
    // ranges need the 32-bit calls.
    return static_cast<SInt16>(GetControl32BitValue(control));
}

void SetControlMinimum(ControlRef control, SInt16 newMinimum)
{
    SetControl32BitMinimum(control, newMinimum);
}

void SetControlMaximum(ControlRef control, SInt16 newMaximum)
{
    SetControl32BitMaximum(control, newMaximum);
}

SInt16 GetControlMinimum(ControlRef control)
{
    return static_cast<SInt16>(GetControl32BitMinimum(control));
}

SInt16 GetControlMaximum(ControlRef control)
{
    return static_cast<SInt16>(GetControl32BitMaximum(control));
}

OSStatus SetControlTitleWithCFString(ControlRef inControl, CFStringRef inString)
{
    if (!Known(inControl))
        return errUnknownControl;
    inControl->title = qm_toolkit::ToU16(inString);
    // Marked for redraw even if the new title equals the old one. A null string gives an empty
    // title.
    inControl->needsDisplay = true;
    return noErr;
}

OSStatus CopyControlTitleAsCFString(ControlRef inControl, CFStringRef* outString)
{
    // The string is newly created, so the caller owns it and has to release it, as the Copy in the
    // name says by Core Foundation's rule.
    return ReadKnown(inControl, outString, [](ControlRef c) { return qm_toolkit::FromU16(c->title); });
}

void SetControlTitle(ControlRef control, ConstStr255Param title)
{
    if (!Known(control) || title == nullptr)
        return;
    // The temporary string can be released at the end because the title keeps its own copy of the
    // characters. The null check matters: CFRelease must not be given null.
    CFStringRef text = CFStringCreateWithPascalString(nullptr, title, kCFStringEncodingMacRoman);
    SetControlTitleWithCFString(control, text);
    if (text != nullptr)
        CFRelease(text);
}

// --- The dump ---------------------------------------------------------------------------

OSErr DumpControlHierarchy(WindowRef window, const FSSpec* inDumpFile)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return static_cast<OSErr>(errInvalidWindowRef);
    if (inDumpFile == nullptr)
        return paramErr;
    char heading[96];
    std::snprintf(heading, sizeof heading, "Dump of control hierarchy for window %p\n", static_cast<void*>(window));
    std::string text = heading;
    // The root gets no line of its own; its children begin at depth 1. Without a root the dump
    // consists of the heading.
    if (window->root != nullptr)
        for (ControlRef control : window->root->children)
            DumpControl(text, control, 1);

    OSErr err = FSpCreate(inDumpFile, 0, 0, 0);
    // A file that already exists is fine and is written over.
    if (err != noErr && err != dupFNErr)
        return err;
    short ref = 0;
    err = FSpOpenDF(inDumpFile, fsWrPerm, &ref);
    if (err != noErr)
        return err;
    long count = static_cast<long>(text.size());
    // Empties the file first. Otherwise a dump shorter than the one before would leave the tail of
    // the old text behind it.
    err = SetEOF(ref, 0);
    if (err == noErr)
        err = FSWrite(ref, &count, text.data());
    // The file is closed even after a failed write, and the earlier error takes precedence over
    // the one from closing.
    OSErr closed = FSClose(ref);
    return err != noErr ? err : closed;
}

// --- Toolkit-internal -------------------------------------------------------------------

namespace qm_toolkit {

// Looks at the address alone, so a stale pointer can be passed. Repeated questions about one
// control are answered from gLastLive without a set lookup; ForgetLive has to clear it for that
// shortcut to hold.
bool IsLiveControl(ControlRef control)
{
    if (control == nullptr)
        return false;
    if (control == gLastLive)
        return true;
    if (LiveControls().count(control) == 0)
        return false;
    gLastLive = control;
    return true;
}

// Makes the record, enters it as live and places it in the tree. The window may be null, but
// bounds is read unchecked and must not be. The result is owned by the window or by UnownedViews,
// not by the caller.
ControlRef MakeControl(WindowRef window, OSType kind, const Rect* bounds, CFStringRef title)
{
    auto owned = std::make_unique<OpaqueControlRef>();
    ControlRef c = owned.get();
    c->window = window;
    c->kind = ControlKind{kControlKindSignatureApple, kind};
    c->bounds = *bounds;
    c->title = ToU16(title);
    c->target.kind = QMTargetKind::Control;
    // The target points back to the control that contains it, which works because the record stays
    // at one address while its ownership is passed on.
    c->target.owner = c;
    RegisterTarget(&c->target);
    LiveControls().insert(c);
    ++gTreeChanges;
    if (window == nullptr) {
        UnownedViews().push_back(std::move(owned));
        c->needsDisplay = true;
        return c;
    }
    window->controls.push_back(std::move(owned));
    // Controls other than the root are embedded in the root as its frontmost child. If the window
    // has no root yet, the control is owned by the window but has no parent until it is embedded.
    if (kind == kControlKindRoot)
        window->root = c;
    else if (window->root != nullptr)
        Attach(c, window->root);
    c->needsDisplay = true;
    return c;
}

long UnownedViewCount()
{
    return static_cast<long>(UnownedViews().size());
}

void DisposeUnownedViews()
{
    // Asks for the list afresh on each round, because DisposeControl removes the entry and dispose
    // handlers may change the list too.
    while (!UnownedViews().empty())
        DisposeControl(UnownedViews().back().get());
}

void DisposeControlsOf(WindowRef window)
{
    // The root takes along everything embedded in it, directly or deeper, with the dispose events
    // sent deepest first.
    if (window->root != nullptr)
        DisposeControl(window->root);
}

void CollectDeadControls(WindowRef window)
{
    // While a dispatch is under way, code up the stack may still hold pointers to these records,
    // so they are kept. Clearing the list destroys them.
    if (window->busy > 0)
        return;
    window->deadControls.clear();
}

std::u16string ToU16(CFStringRef text)
{
    std::u16string out;
    AssignU16(out, text);
    return out;
}

// Fills an existing string, so a caller that reuses one can save an allocation. A null text and an
// empty one both give an empty string. The characters are copied as 16-bit units, surrogates
// included.
void AssignU16(std::u16string& out, CFStringRef text)
{
    const CFIndex length = text != nullptr ? CFStringGetLength(text) : 0;
    out.resize(static_cast<size_t>(length));
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), reinterpret_cast<UniChar*>(out.data()));
}

// Creates a new string that the caller has to release.
CFStringRef FromU16(const std::u16string& text)
{
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(text.data()),
                                        static_cast<CFIndex>(text.size()));
}

}  // namespace qm_toolkit

// --- Test face --------------------------------------------------------------------------

namespace qm_testing {

// Good for comparing two readings: equal ones mean no counted change in between. The difference is
// not a number of operations, as embedding a control that already had a parent adds two.
unsigned long ControlTreeChanges()
{
    return gTreeChanges;
}

void SetTestWindowBounds(WindowRef window, short top, short left, short bottom, short right)
{
    if (!qm_toolkit::IsLiveWindow(window))
        return;
    window->bounds = Rect{top, left, bottom, right};
    // Keeps the root at 0,0 with the window's new size. It is written directly, so no bounds event
    // is sent, and the other controls keep their bounds.
    if (window->root != nullptr)
        window->root->bounds = Rect{0, 0, static_cast<short>(bottom - top), static_cast<short>(right - left)};
}

void SetTestWindowAttributes(WindowRef window, WindowAttributes attributes)
{
    if (qm_toolkit::IsLiveWindow(window))
        window->attributes = attributes;
}

ControlRef CreateTestControl(WindowRef window, ControlRef parent, short top, short left, short bottom, short right,
                             const char* title)
{
    // A parent, if given, must be a live control of this same window.
    if (!qm_toolkit::IsLiveWindow(window) || (parent != nullptr && (!Known(parent) || parent->window != window)))
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(nullptr, title != nullptr ? title : "", kCFStringEncodingUTF8);
    Rect bounds{top, left, bottom, right};
    ControlRef made = qm_toolkit::MakeControl(window, kControlKindUserPane, &bounds, text);
    if (text != nullptr)
        CFRelease(text);
    // MakeControl has already put the control into the root, if there is one; this moves it on
    // into the requested parent.
    if (parent != nullptr)
        Attach(made, parent);
    return made;
}

void DisposeTestWindow(WindowRef window)
{
    DisposeWindow(window);
}

std::string ControlTitle(ControlRef control)
{
    return Known(control) ? qm_toolkit::ToUtf8(control->title) : std::string();
}

std::string WindowTitle(WindowRef window)
{
    return qm_toolkit::IsLiveWindow(window) ? qm_toolkit::ToUtf8(window->title) : std::string();
}

}  // namespace qm_testing

// --- Custom control classes ---

struct OpaqueToolboxObjectClassRef {
    // The class ID in UTF-8, which RegisterToolboxObjectClass compares to refuse a second class of
    // the same ID.
    std::string id;
    // A copy of the caller's list, so that list need not outlive the registration.
    std::vector<EventTypeSpec> events;
    EventHandlerUPP handler = nullptr;
    // Handed on unread to the handler's installation; what it points to remains the caller's
    // business.
    void* data = nullptr;
};

namespace {

// The references handed out are the addresses of these records. Holding them by pointer keeps
// those addresses good when the vector grows, and classes stay registered until the program ends.
std::vector<std::unique_ptr<OpaqueToolboxObjectClassRef>>& ObjectClasses()
{
    static std::vector<std::unique_ptr<OpaqueToolboxObjectClassRef>> classes;
    return classes;
}

}  // namespace

OSStatus RegisterToolboxObjectClass(CFStringRef inClassID, ToolboxObjectClassRef, UInt32 inNumEvents,
                                    const EventTypeSpec* inEventList, EventHandlerUPP inEventHandler,
                                    void* inEventHandlerData, ToolboxObjectClassRef* outClassRef)
{
    // A null event list is accepted when the count is zero. The base class parameter is ignored.
    if (inClassID == nullptr || outClassRef == nullptr || (inNumEvents > 0 && inEventList == nullptr))
        return paramErr;
    *outClassRef = nullptr;
    std::string id = qm_toolkit::ToUtf8(qm_toolkit::ToU16(inClassID));
    // An ID already in use is refused and *outClassRef stays null; the earlier class is left as it
    // was.
    for (auto& known : ObjectClasses())
        if (known->id == id)
            return toolboxObjectClassAlreadyRegistered;
    auto made = std::make_unique<OpaqueToolboxObjectClassRef>();
    made->id = id;
    made->events.assign(inEventList, inEventList + inNumEvents);
    made->handler = inEventHandler;
    made->data = inEventHandlerData;
    *outClassRef = made.get();
    ObjectClasses().push_back(std::move(made));
    return noErr;
}

OSStatus CreateCustomControl(WindowRef owningWindow, const Rect* contBounds, const ControlDefSpec* def, Collection,
                             ControlRef* outControl)
{
    if (outControl != nullptr)
        *outControl = nullptr;
    if (def == nullptr || def->defType != kControlDefObjectClass || def->u.classRef == nullptr)
        return paramErr;
    ToolboxObjectClassRef cls = def->u.classRef;
    // The reference is compared by address with the registered classes before anything is read
    // through it, so an unregistered one gives paramErr without being followed.
    bool known = false;
    for (auto& registered : ObjectClasses())
        known = known || registered.get() == cls;
    if (!known)
        return paramErr;
    // Make refuses a null outControl, so from here on *outControl can be used.
    OSStatus err = Make(owningWindow, kControlKindCustom, contBounds, nullptr, outControl);
    if (err != noErr)
        return err;
    // The class's handler is installed on the new control itself, with the data given at
    // registration. A class without a handler or without events yields a control with no handler
    // from the class.
    if (cls->handler != nullptr && !cls->events.empty())
        InstallControlEventHandler(*outControl, cls->handler, static_cast<UInt32>(cls->events.size()),
                                   cls->events.data(), cls->data, nullptr);
    return noErr;
}
