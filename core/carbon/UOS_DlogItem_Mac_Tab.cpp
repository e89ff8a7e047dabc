// UOS_DlogItem_Mac_Tab.cpp — COS_DlogItem_Mac_Tab: a tabs control (or a plain user pane the
// program switches) whose pages are child dialogs with their controls in embedded panes.
#include <new>

#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "carbon/UOS_Dlog_Mac.h"
#include "carbon/UBaseDialog.h"
#include "carbon/ZIM_CarbonDialogs.h"
#include "dialog/UOS_Dlog.h"
#include "dialog/UOS_DlogMgr.h"
#include "dialog/UOS_DlogResource.h"
#include "foundation/UB_LLArray.h"

namespace {

// Open flags a page does not take over: "description from a container" and modal.
constexpr long kPageDroppedFlags = kDlogOpen_FromObjSet | kDlogOpen_Modal;
// Where a page pane lies against the content rectangle of a tabs control.
constexpr short kPaneOffsetH = 3;
// With a content rectangle at left 20 and top 60, a pane is placed at 23, 50.
constexpr short kPaneOffsetV = -10;

const EventTypeSpec kTabEvents[] = {{kEventClassControl, kEventControlHit}};

// The cast is unchecked: it relies on the platform object of a dialog being a COS_Dlog_Mac. A null
// dialog gives null.
COS_Dlog_Mac* PlatformOf(COS_Dlog* dialog)
{
    return dialog != nullptr ? static_cast<COS_Dlog_Mac*>(dialog->GetOS_Dlog()) : nullptr;
}

bool IsCompositing(WindowRef window)
{
    WindowAttributes attributes = 0;
    if (window != nullptr)
        GetWindowAttributes(window, &attributes);
    return (attributes & kWindowCompositingAttribute) != 0;
}

// Whether container holds control at any depth.
bool Contains(ControlRef container, ControlRef control)
{
    // Climbs from the control through its parents. The container itself does not count as
    // contained, and the climb ends with false where no parent can be found.
    while (control != nullptr && container != nullptr) {
        ControlRef super = nullptr;
        if (GetSuperControl(control, &super) != noErr)
            return false;
        if (super == container)
            return true;
        control = super;
    }
    return false;
}

// The handle is checked for validity before its state is asked, because a remembered focus control
// may have been disposed of in the meantime.
bool VisibleAndActive(ControlRef control)
{
    return control != nullptr && IsValidControlHandle(control) && IsControlVisible(control) &&
           IsControlActive(control);
}

}  // namespace

COS_DlogItem_Mac_Tab::COS_DlogItem_Mac_Tab(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni_Tab(dialog, itemNo) {}

COS_DlogItem_Mac_Tab::~COS_DlogItem_Mac_Tab()
{
    // The pages go before the tab control that holds their panes.
    for (long i = 0; i < mPages.CountItems(); ++i) {
        COS_Dlog* page = mPages.Get(i).mDlog;
        // The entry is cleared before the deletion, so code running during it finds null rather
        // than a page being destroyed.
        mPages.Get(i).mDlog = nullptr;
        delete page;
    }
    // This pointed to one of the pages just deleted.
    mLastDlog = nullptr;
    // AddTabDlog created the names, and the item owns them until here.
    for (long i = 0; i < mTabs.CountItems(); ++i)
        if (mTabs.Get(i).name != nullptr)
            CFRelease(mTabs.Get(i).name);
    mTabs.Free();
    mPages.Free();
}

// The two arrays grow together, so one index names both the tab and its page. The item takes over
// the dialog, which its destructor deletes. The pane may be null, and the loops over the pages
// skip such entries.
void COS_DlogItem_Mac_Tab::AddTabDlog(const char* title, COS_Dlog* dialog, ControlRef pane)
{
    ControlTabEntry entry{nullptr, nullptr, true};
    entry.name = CFStringCreateWithCString(nullptr, title != nullptr ? title : "", kCFStringEncodingMacRoman);
    mTabs.Add(entry);
    mPages.Add(ControlTabArray{dialog, pane, nullptr});
}

// Keeps the marker found on the platform dialog, so that ClearCreateTabItem can put it back. There
// is one slot for it, so a second call before the clearing would lose the first marker.
void COS_DlogItem_Mac_Tab::SetCreateTabItem()
{
    COS_Dlog_Mac* platform = PlatformOf(mDlog);
    if (platform == nullptr)
        return;
    mSavedCreateTabItem = platform->GetCreateTabItem();
    platform->SetCreateTabItem(this);
}

void COS_DlogItem_Mac_Tab::ClearCreateTabItem()
{
    if (COS_Dlog_Mac* platform = PlatformOf(mDlog))
        platform->SetCreateTabItem(mSavedCreateTabItem);
}

// Returns 1 if the page was opened and 0 if not. After a failure mLastDlog keeps naming the page
// opened before.
short COS_DlogItem_Mac_Tab::AddTabOW(long dlogId, long openFlags)
{
    SetCreateTabItem();
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    COS_Dlog* page = manager != nullptr ? manager->AddTabDlogf(this, openFlags | kDlogOpen_TabPage, dlogId, 0L)
                                        : nullptr;
    // The marker goes back in every case: a failed page must not leave this item named as
    // the one being filled.
    ClearCreateTabItem();
    if (page != nullptr)
        mLastDlog = page;
    return page != nullptr ? 1 : 0;
}

// The pages are opened before the control exists, because the tabs control is created from the
// finished list of tabs. Their panes are embedded afterwards, and the first page is shown last.
short COS_DlogItem_Mac_Tab::CreateOW(char*, long, long style, long top, long left, long bottom, long right)
{
    mStyle = style;
    if (CB_LLArray* options = FindOptions()) {
        long flags = (mDlog->GetOpenFlags() & ~kPageDroppedFlags) | kDlogOpen_TabPage;
        // The walk keeps its own list: opening a page may read this description too.
        CB_Array<long> ids(10);
        options->SetupNextItem();
        while (CB_LLArray* tab = options->NextCB_LLArray(kItemOpt_Extra, nullptr)) {
            // An entry without an id reads as 0 and is left out, as are negative ids.
            long id = tab->GetValue<long>(kItemOpt_PopupEntry, 0);
            if (id >= 1)
                ids.Add(id);
        }
        for (long i = 0; i < ids.CountItems(); ++i)
            AddTab(ids.Get(i), flags);
        ids.Free();
    }

    WindowRef window = GetWindowRef();
    Rect bounds{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                static_cast<short>(right)};
    OSStatus err;
    const bool noTabs = (style & kTabStyleNoTabs) != 0;
    if (noTabs) {
        // Without embedding support the pane could not take the page panes as children.
        err = CreateUserPaneControl(window, &bounds, kControlSupportsEmbedding, &mControl);
    } else {
        // The control reads the tabs as a plain C array from the address of the first one. An
        // empty list has no first element, hence the null.
        err = CreateTabsControl(window, &bounds, kControlTabSizeSmall, kControlTabDirectionNorth,
                                static_cast<UInt16>(mTabs.CountItems()),
                                mTabs.CountItems() > 0 ? &mTabs.Get(0) : nullptr, &mControl);
        // From here on bounds is the area inside the tabs, and the panes are placed against it.
        // Without tabs it remains the item's own rectangle.
        if (err == noErr)
            GetControlData(mControl, 0, kControlTabContentRectTag, sizeof bounds, &bounds, nullptr);
    }
    if (err != noErr || mControl == nullptr) {
        mControl = nullptr;
        return static_cast<short>(err != noErr ? err : paramErr);
    }
    OSStatus result = InstallControlEventHandler(mControl, NewEventHandlerUPP(&MyTabEventHandlerProc), 1, kTabEvents,
                                                 this, nullptr);
    ZIM_TagItemControl(this);

    // The panes stay where they are in just one case: a plain user pane in a compositing window.
    const bool move = !(noTabs && IsCompositing(window));
    for (long i = 0; i < mPages.CountItems(); ++i) {
        ControlRef pane = mPages.Get(i).mPane;
        if (pane == nullptr)
            continue;
        if (move) {
            short h = static_cast<short>(bounds.left + (noTabs ? 0 : kPaneOffsetH));
            short v = static_cast<short>(bounds.top + (noTabs ? 0 : kPaneOffsetV));
            MoveControl(pane, h, v);
        }
        // All panes must be hidden before SetCurTabOW(0). If the first were still visible, that
        // call would take page 0 for the current one and return without doing anything.
        HideControl(pane);
        EmbedControl(pane, mControl);
    }
    SetCurTabOW(0);
    DeactivateControl(mControl);
    ActivateControl(mControl);
    return static_cast<short>(result);
}

short COS_DlogItem_Mac_Tab::WAPLoadItemDataOW()
{
    if (CountTabsOW() > 0)
        SetCurTabOW(0);
    return 0;
}

// Asks the page AddTabOW opened last, which need not be the one shown. Without such a page the
// answer is 1.
short COS_DlogItem_Mac_Tab::WAPQueryCloseOW()
{
    return mLastDlog != nullptr ? mLastDlog->WAPQueryCloseOW() : 1;
}

// The current page is not stored: it is the first one whose pane is visible, and -1 if there is
// none.
long COS_DlogItem_Mac_Tab::GetCurTabOW()
{
    for (long i = 0; i < mPages.CountItems(); ++i) {
        ControlRef pane = mPages.Get(i).mPane;
        if (pane != nullptr && IsControlVisible(pane))
            return i;
    }
    return -1;
}

// An index out of range gives null, so GetCurDlog can pass on the -1 of GetCurTabOW.
COS_Dlog* COS_DlogItem_Mac_Tab::GetDlogOW(long index)
{
    return index >= 0 && index < mPages.CountItems() ? mPages.Get(index).mDlog : nullptr;
}

ControlRef COS_DlogItem_Mac_Tab::GetPane(long index)
{
    return index >= 0 && index < mPages.CountItems() ? mPages.Get(index).mPane : nullptr;
}

COS_Dlog* COS_DlogItem_Mac_Tab::GetCurDlog()
{
    return GetDlogOW(GetCurTabOW());
}

// Hides all panes, shows the chosen one and then settles the keyboard focus. Returns index if that
// page is already shown, otherwise the page visible before, or 0 if there was none. An index out
// of range leaves all pages hidden.
short COS_DlogItem_Mac_Tab::SetCurTabOW(long index)
{
    WindowRef window = GetWindowRef();
    // Read before the panes are hidden, since the focus may be lost when its control disappears.
    ControlRef focus = nullptr;
    if (window != nullptr)
        GetKeyboardFocus(window, &focus);
    if (GetCurTabOW() == index)
        return static_cast<short>(index);
    // Tabs count from 1, so page 0 is value 1.
    if (mControl != nullptr)
        SetControl32BitValue(mControl, static_cast<SInt32>(index + 1));

    short previous = 0;
    for (long i = 0; i < mPages.CountItems(); ++i) {
        ControlTabArray& page = mPages.Get(i);
        if (page.mPane == nullptr)
            continue;
        if (IsControlVisible(page.mPane))
            previous = static_cast<short>(i);
        // A page leaving with the focus in one of its controls gets it back there.
        if (focus != nullptr && Contains(page.mPane, focus))
            page.mFocus = focus;
        DeactivateControl(page.mPane);
        HideControl(page.mPane);
    }

    ControlRef target = nullptr;
    if (index >= 0 && index < mPages.CountItems()) {
        ControlTabArray& page = mPages.Get(index);
        if (page.mPane != nullptr) {
            ShowControl(page.mPane);
            ActivateControl(page.mPane);
        }
        if (COS_Dlog_Mac* platform = PlatformOf(page.mDlog))
            platform->ActivateDefaultButtons();
        // The page's remembered control comes first. Its first item is the substitute, but only if
        // nothing in the window had the focus.
        target = page.mFocus;
        if (target == nullptr && focus == nullptr && page.mDlog != nullptr) {
            COS_DlogItem_Uni* first = page.mDlog->GetDlogItem(1);
            target = first != nullptr ? first->GetControl() : nullptr;
        }
    }
    if (mDlog != nullptr)
        mDlog->OS_RedrawDlog();
    if (mControl != nullptr) {
        DeactivateControl(mControl);
        ActivateControl(mControl);
    }

    // A focus that is still visible and active, such as in a field outside the tabs, is left
    // alone. Otherwise it goes to the target through the dialog that owns it, or to the next
    // control in the window if the target cannot take it.
    if (window != nullptr && !VisibleAndActive(focus)) {
        COS_Dlog* owner = VisibleAndActive(target) ? ZIM_ControlDialog(target) : nullptr;
        COS_DlogItem_Uni* item = owner != nullptr ? ZIM_ControlItem(target) : nullptr;
        if (owner != nullptr && item != nullptr)
            owner->OS_SetFocusItem(item->GetItemNo());
        else
            AdvanceKeyboardFocus(window);
    }
    // The surrounding dialog is told last, when page and focus are settled.
    if (mDlog != nullptr)
        mDlog->WAPItemStateEx(6, 0, nullptr);
    return previous;
}

void COS_DlogItem_Mac_Tab::ReSizeOW(Rect& frame, short redraw)
{
    // Read before the base class resizes, as the old corner is needed for the distance.
    Rect old{};
    if (mControl != nullptr)
        GetControlBounds(mControl, &old);
    COS_DlogItem_Uni_Tab::ReSizeOW(frame, redraw);
    if (mControl == nullptr)
        return;
    // The panes keep their place in the content area when the item's top-left corner moves.
    short dh = static_cast<short>(frame.left - old.left);
    short dv = static_cast<short>(frame.top - old.top);
    if (dh != 0 || dv != 0) {
        for (long i = 0; i < mPages.CountItems(); ++i) {
            ControlRef pane = mPages.Get(i).mPane;
            if (pane == nullptr)
                continue;
            Rect bounds{};
            GetControlBounds(pane, &bounds);
            OffsetRect(&bounds, dh, dv);
            SetControlBounds(pane, &bounds);
        }
    }
    SetControlBounds(mControl, &frame);
}

// Switches the page first, then lets the BaseDialog of the page opened last handle the event, and
// finally informs the page shown and the surrounding dialog. Without such an object the event is
// reported as not handled, although the page has been switched.
OSStatus COS_DlogItem_Mac_Tab::MyTabEventHandlerProc(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* item = static_cast<COS_DlogItem_Mac_Tab*>(data);
    if (item == nullptr || item->mControl == nullptr)
        return eventNotHandledErr;
    // By now the control's value is the clicked tab, so 2 means page 1. Without tabs the program
    // itself switches the pages.
    if ((item->GetStyle() & kTabStyleNoTabs) == 0)
        item->SetCurTabOW(GetControl32BitValue(item->mControl) - 1);
    COS_Dlog_Mac* platform = PlatformOf(item->mLastDlog);
    BaseDialog* object = platform != nullptr ? platform->GetBaseDialog() : nullptr;
    if (object == nullptr)
        return eventNotHandledErr;
    COS_Dlog* owner = item->mDlog;
    long itemNo = item->GetItemNo();
    // The handler counts as running: a close from inside waits until it ends.
    object->EnterOpening();
    OSStatus result = object->HandleEvent(call, event);
    // Asked again after the event was handled, because that may have switched to another page.
    if (COS_Dlog* current = item->GetCurDlog())
        current->WAPItemState();
    if (owner != nullptr)
        owner->WAPItemStateEx(1, itemNo, nullptr);
    // Balances EnterOpening, and comes after both notifications so that they still run under its
    // protection against closing.
    object->LeaveOpening();
    return result;
}
