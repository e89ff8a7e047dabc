// UTolvanePanelManager.cpp — TolvanePanelManager: finds or allocates a place for a dialog,
// makes and shows its panel, records the place in the workspace, and reaches the dialog on
// a panel by its id.
#include "TolvanePanels.h"

#include <algorithm>

#include "IOS_Dlog.h"
#include "IndesignMain.h"

namespace {

// Gives each dialog a numbered place, and derives the panel's widget, child and action ids by
// adding that index to fixed bases. CreatePalette picks the place, makes the panel if needed,
// shows it, hands the dialog to the view and records the pair in the workspace. Later calls come
// in by dialog id and are passed to the view whose recorded entry matches. The list of views holds
// pointers it does not own; views add and remove themselves.
constexpr int32_t kTolvanePluginIDForPanels = 0xA7100;

bool PanelExists(long index)
{
    return lh::PanelManager::Get().FindByWidget(kPanelWidgetBase + static_cast<int32_t>(index)) != nullptr;
}

bool PanelShown(long index)
{
    return lh::PanelManager::Get().IsPanelShown(kPanelWidgetBase + static_cast<int32_t>(index));
}

}  // namespace

void TolvanePanelManager::RegisterPanelView()
{
    // StartupSomePalette creates panels by these same three ids, so both calls must agree and this
    // one must come first.
    lh::PanelManager::Get().RegisterViewResource(kTolvanePluginIDForPanels, lh::kViewResourceType, kPanelResourceID,
                                                 &TolvaneCustomView::Make);
}

ControlRef TolvanePanelManager::CreatePalette(IOS_Dlog* dialog)
{
    if (dialog == nullptr)
        return nullptr;
    long dialogId = dialog->GetResID();
    long flags = dialog->GetOpenFlags();
    lh::PanelManager& panels = lh::PanelManager::Get();
    TolvanePanelUIDList list = TolvanePanelUIDList::FromWorkspace();

    // A dialog returns to the place recorded for it, if there is one.
    long index = list.FindPanelIndexbyDlogID(dialogId);
    if (index < 0) {
        index = list.FindFreePanelIndex();
        // With every place recorded, the first one whose panel is missing or hidden is taken over:
        // if 0 and 1 are shown and 2 is hidden, the dialog gets 2, and saving later overwrites
        // that entry.
        for (long i = 0; index < 0 && i < kPanelPlaces; ++i)
            if (!PanelExists(i) || !PanelShown(i))
                index = i;
        if (index < 0)
            return nullptr;
    } else if (PanelExists(index) && PanelShown(index)) {
        return nullptr;  // the dialog is on screen already
    }

    if (!PanelExists(index)) {
        // StartupSomePalette derives the panel's ids from this member, so it must be set before
        // the call.
        mCurrentIndex = static_cast<int32_t>(index);
        lh::HostString title = lh::HostString::FromSystem(dialog->GetDialogResTitle() != nullptr ? dialog->GetDialogResTitle() : "");
        title.SetTranslatable(false);
        if (StartupSomePalette(title) == lh::kInvalidUID)
            return nullptr;
    }

    // While this is set, DoAutoAttach leaves the dialog to this method. Without it, a new place,
    // which has no entry yet, would have its panel removed on attach.
    gExternalDlogCreatePanelIndex = static_cast<int32_t>(index);
    panels.ShowPanel(kPanelActionBase + static_cast<int32_t>(index));
    gExternalDlogCreatePanelIndex = -1;

    TolvaneCustomView* view = FindPanelActiveInfobyIndex(index);
    if (view == nullptr)
        return nullptr;
    view->SetDlog(dialog);

    lh::Panel* panel = panels.FindByWidget(kPanelWidgetBase + static_cast<int32_t>(index));
    if (panel == nullptr || panel->ChildControl(kPanelSecondChildBase + static_cast<int32_t>(index)) == nullptr)
        return nullptr;
    // Recorded only once the view and the second child are found, so a failure before this leaves
    // the workspace list as it was.
    list.SavePanelUIDInfo(index, dialogId, flags);
    ControlRef control = panel->ChildControl(kPanelPlaceholderBase + static_cast<int32_t>(index));
    if (control == nullptr)
        return nullptr;
    HIViewSetVisible(control, false);
    return control;
}

lh::UID TolvanePanelManager::StartupSomePalette(const lh::HostString& title)
{
    lh::PanelManager& panels = lh::PanelManager::Get();
    std::string menuPath = "Main:&Window:" + std::string() + "." + title.GetUTF8();
    lh::UID uid = panels.CreatePanelFromResource(kTolvanePluginIDForPanels, lh::kViewResourceType, kPanelResourceID);
    lh::Panel* panel = panels.Find(uid);
    if (panel == nullptr)
        return lh::kInvalidUID;
    // Each panel comes from the same resource, so the index is what makes its ids distinct: at
    // index 3 the panel and both children get their base plus 3. The view later subtracts the base
    // to learn its place.
    panel->widgetID = kPanelWidgetBase + mCurrentIndex;
    panel->children[0].widgetID = kPanelPlaceholderBase + mCurrentIndex;
    panel->children[1].widgetID = kPanelSecondChildBase + mCurrentIndex;
    panel->title = title;
    lh::ActionID action = kPanelActionBase + mCurrentIndex;
    panels.RegisterPanel(uid, action, menuPath);
    // The panel has no entry of its own in the Window menu.
    panels.RemoveMenuEntry(action);
    return uid;
}

TolvaneCustomView* TolvanePanelManager::FindPanelActiveInfobyIndex(long index)
{
    for (TolvaneCustomView* view : mViews)
        if (view->GetPanelIndex() == index)
            return view;
    return nullptr;
}

// Each view looks its id up in the workspace again, so a changed entry counts at once. A view
// without an entry answers 0, so callers need a nonzero id.
TolvaneCustomView* TolvanePanelManager::FindPanelActiveInfobyDlogID(long dialogId)
{
    for (TolvaneCustomView* view : mViews)
        if (view->GetDialogResID() == dialogId)
            return view;
    return nullptr;
}

void TolvanePanelManager::ClosePanel(long dialogId)
{
    // Only hides the panel: the entry stays, and CreatePalette finds the same place for the dialog
    // next time.
    if (TolvaneCustomView* view = FindPanelActiveInfobyDlogID(dialogId))
        lh::PanelManager::Get().HidePanel(kPanelWidgetBase + view->GetPanelIndex());
}

void TolvanePanelManager::RemoveDlogOnPanel(long dialogId)
{
    if (TolvaneCustomView* view = FindPanelActiveInfobyDlogID(dialogId))
        view->RemoveDlogOnPanel();
}

void TolvanePanelManager::PaletteSetTitle(long dialogId, const lh::HostString& title)
{
    if (TolvaneCustomView* view = FindPanelActiveInfobyDlogID(dialogId))
        view->SetTitle(title);
}

void TolvanePanelManager::SizePalette(long dialogId, long width, long height)
{
    if (TolvaneCustomView* view = FindPanelActiveInfobyDlogID(dialogId))
        view->SetPanelSize(width, height);
}

ControlRef TolvanePanelManager::GetControlWindow(long dialogId)
{
    TolvaneCustomView* view = FindPanelActiveInfobyDlogID(dialogId);
    return view != nullptr ? view->GetControlWindow() : nullptr;
}

void TolvanePanelManager::RemovePanelHandlerbyUID(lh::UID panel)
{
    // Drops the pointers only; the views themselves are not deleted here.
    mViews.erase(std::remove_if(mViews.begin(), mViews.end(), [panel](TolvaneCustomView* v) { return v->GetPanelUID() == panel; }),
                 mViews.end());
}

void TolvanePanelManager::UpdatePanelCreatedInfo(TolvaneCustomView* view)
{
    // DoAutoAttach may call this twice for one view, so a view already listed is not added again.
    if (std::find(mViews.begin(), mViews.end(), view) == mViews.end())
        mViews.push_back(view);
}

TolvanePanelManager* inPanelManager()
{
    // Null until the main object exists, which is why callers test the result.
    return gIndesignMain != nullptr ? &gIndesignMain->Panels() : nullptr;
}
