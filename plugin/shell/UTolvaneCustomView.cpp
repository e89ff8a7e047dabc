// UTolvaneCustomView.cpp — TolvaneCustomView: the dialog on a panel, its size limits, and
// the dialog a restored panel gets back from the core.
#include "TolvanePanels.h"

#include "IOS_ApplicationHandler.h"
#include "IOS_Dlog.h"
#include "IndesignMain.h"

// Ties one host panel to one dialog for as long as the panel is attached. On attach the view joins
// the manager's list and takes its place index from the panel's widget id. The dialog then comes
// from CreatePalette or, for a restored panel, from the core by the workspace entry. This index
// tells the two cases apart: it is -1 except while CreatePalette shows a panel. SetDlog takes over
// the dialog's limits, and a size asked for earlier is applied then.
int32_t gExternalDlogCreatePanelIndex = -1;

std::unique_ptr<lh::PanelView> TolvaneCustomView::Make()
{
    return std::make_unique<TolvaneCustomView>();
}

TolvaneCustomView::~TolvaneCustomView()
{
    lh::DetachSelectionObserver(&mSelectionObserver);
    // The manager holds plain pointers, so the view must leave its list before it is gone.
    if (TolvanePanelManager* manager = inPanelManager())
        manager->RemovePanelHandlerbyUID(mPanelUID);
}

lh::Panel* TolvaneCustomView::OwnPanel() const
{
    return lh::PanelManager::Get().Find(panelUID);
}

WindowRef TolvaneCustomView::GetPaletteWindow() const
{
    return mControlWindow != nullptr ? GetControlOwner(mControlWindow) : nullptr;
}

// Hides the placeholder control as it fetches it; null when the panel or that child is missing.
ControlRef TolvaneCustomView::GetButtonSysWindow()
{
    lh::Panel* panel = OwnPanel();
    ControlRef control = panel != nullptr ? panel->ChildControl(kPanelPlaceholderBase + mPanelIndex) : nullptr;
    if (control != nullptr)
        HIViewSetVisible(control, false);
    return control;
}

void TolvaneCustomView::DoAutoAttach()
{
    lh::Panel* panel = OwnPanel();
    if (panel == nullptr)
        return;
    mPanelUID = panel->uid;
    TolvanePanelManager* manager = inPanelManager();
    if (manager != nullptr)
        manager->UpdatePanelCreatedInfo(this);
    mPanelIndex = panel->widgetID - kPanelWidgetBase;
    lh::AttachSelectionObserver(&mSelectionObserver);
    mControlWindow = GetButtonSysWindow();
    if (mPanelIndex == gExternalDlogCreatePanelIndex)
        return;  // CreatePalette hands the dialog over itself
    // A panel the host restored: the core opens its dialog on it again.
    long dialogId = 0, flags = 0;
    // Without an entry for this place, dialogId stays 0 and the panel is removed below.
    TolvanePanelUIDList::FromWorkspace().GetPanelInfo(mPanelIndex, dialogId, flags);
    IOS_ApplicationHandler* core = gIndesignMain != nullptr ? gIndesignMain->Core() : nullptr;
    if (dialogId != 0 && core != nullptr) {
        mControlWindow = GetButtonSysWindow();
        if (mControlWindow != nullptr) {
            if (manager != nullptr)
                manager->UpdatePanelCreatedInfo(this);
            // The view is already in the manager's list here, so a size the core asks for by
            // dialog id during this call reaches it and is kept until SetDlog has the dialog.
            SetDlog(core->AppAttachToPalette(reinterpret_cast<long>(mControlWindow), dialogId, flags, nullptr));
        }
        return;
    }
    lh::PanelManager::Get().RemovePanel(mPanelUID);
}

void TolvaneCustomView::DoAutoDetach()
{
    lh::DetachSelectionObserver(&mSelectionObserver);
    // The dialog has to be told while the pointer is still held; SetDlog(nullptr) clears only that
    // pointer and leaves limits and kept size as they are.
    if (mDialog != nullptr)
        mDialog->DlogDetach(nullptr);
    SetDlog(nullptr);
}

// Reads the workspace entry and not mDialog, so the id is known before a dialog is attached; 0
// means no entry.
long TolvaneCustomView::GetDialogResID() const
{
    long dialogId = 0, flags = 0;
    if (TolvanePanelUIDList::FromWorkspace().GetPanelInfo(mPanelIndex, dialogId, flags) == 0)
        return 0;
    return dialogId;
}

void TolvaneCustomView::SetDlog(IOS_Dlog* dialog)
{
    mDialog = dialog;
    lh::Panel* panel = OwnPanel();
    if (dialog == nullptr || panel == nullptr)
        return;
    // Resizability must be known before the kept size is replayed, because SetPanelSize adds the
    // extra height by it.
    mResizable = dialog->IsDialogResizeable();
    dialog->GetDlogResizeMinMax(&mMinWidth, &mMinHeight, &mMaxWidth, &mMaxHeight);
    lh::PanelManager::Get().SetPanelResizable(kPanelWidgetBase + mPanelIndex, mResizable != 0);
    if (mKeptHeight != 0)
        SetPanelSize(mKeptWidth, mKeptHeight);
}

void TolvaneCustomView::SetPanelSize(long width, long height)
{
    // Kept without the extra height, so a replay adds it just once: with an extra height of 20, a
    // resizable panel asked for 200 becomes 220 while 200 is kept.
    mKeptWidth = width;
    mKeptHeight = height;
    lh::Panel* panel = OwnPanel();
    if (mDialog == nullptr || panel == nullptr || panel->ChildControl(kPanelPlaceholderBase + mPanelIndex) == nullptr)
        return;
    if (mResizable)
        height += mExtraHeight;
    lh::PanelManager::Get().ResizePanel(panel->widgetID, static_cast<int32_t>(width), static_cast<int32_t>(height));
}

void TolvaneCustomView::SetTitle(const lh::HostString& title)
{
    if (lh::Panel* panel = OwnPanel())
        panel->title = title;
}

void TolvaneCustomView::GetPanelDimensions(long& minWidth, long& minHeight, long& maxWidth, long& maxHeight) const
{
    minWidth = mMinWidth;
    minHeight = mMinHeight;
    maxWidth = mMaxWidth;
    maxHeight = mMaxHeight;
    // Both height limits move by the same amount SetPanelSize adds, so limits and panel size count
    // alike.
    if (mResizable) {
        minHeight += mExtraHeight;
        maxHeight += mExtraHeight;
    }
}

void TolvaneCustomView::AdaptToParentsSize(int32_t width, int32_t height)
{
    // DlogResize takes the height before the width.
    if (mDialog != nullptr)
        mDialog->DlogResize(height, width, nullptr);
}

namespace {

// Redraws the dialog unless a redraw guarded by the same flag is running already.
void RedrawOnce(IOS_Dlog* dialog, bool& redrawing)
{
    if (dialog == nullptr || redrawing)
        return;
    redrawing = true;
    dialog->DlogRedraw(nullptr);
    redrawing = false;
}

}  // namespace

void TolvaneCustomView::WindowActivated()
{
    // The dialog's redraw may activate the panel again.
    static bool sRedrawing = false;
    // The flag is static and so shared by the views: while one dialog redraws on activation,
    // another's activation redraw is skipped too.
    RedrawOnce(mDialog, sRedrawing);
}

void TolvaneCustomView::WindowChanged()
{
    // The dialog's redraw may change the panel's window again.
    static bool sRedrawing = false;
    RedrawOnce(mDialog, sRedrawing);
}

void TolvaneCustomView::ConstrainDimensions(int32_t& width, int32_t& height)
{
    if (lh::Panel* panel = OwnPanel())
        TolvaneControlView::ConstrainDimensions(panel->widgetID, width, height);
}
