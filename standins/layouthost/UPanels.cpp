// UPanels.cpp — the host's panels, their windows and child controls, and the workspace that
// keeps them from one session to the next.
#include "layouthost/LHPanels.h"

#include <HIToolbox/MacWindows.h>

#include <algorithm>

namespace lh {

// Keeps the host's floating panels: a plug-in registers a view factory, a panel is built from it
// with a window of its own, and lookups by UID, widget or action drive showing, resizing and
// removal. The first showing attaches the view, and activations wait in mActivated until
// DeliverActivations. EndSession turns the open panels into saved records and destroys them;
// RestoreWorkspace builds them again from the factories, which must still be registered. View
// callbacks can come back into the manager, so lists are moved out, or panels looked up again,
// around such calls.
PanelManager& PanelManager::Get()
{
    static PanelManager manager;
    return manager;
}

void PanelManager::RegisterViewResource(int32_t pluginID, uint32_t type, int32_t resourceID, PanelViewFactory factory)
{
    // Another type or a null factory is ignored without a report; registering the same pair again
    // replaces the earlier factory.
    if (type == kViewResourceType && factory != nullptr)
        mResources[{pluginID, resourceID}] = factory;
}

UID PanelManager::CreatePanelFromResource(int32_t pluginID, uint32_t type, int32_t resourceID)
{
    auto it = mResources.find({pluginID, resourceID});
    if (type != kViewResourceType || it == mResources.end())
        return kInvalidUID;
    auto panel = std::make_unique<Panel>();
    // The UID is used up even when the view or window then fails, so a failed creation leaves a
    // gap in the numbers.
    panel->uid = mNextUID++;
    panel->pluginID = pluginID;
    panel->resourceID = resourceID;
    panel->view = it->second();
    if (panel->view != nullptr)
        panel->view->panelUID = panel->uid;
    // A Rect lists top, left, bottom, right, so the height comes before the width.
    Rect bounds = {0, 0, static_cast<short>(panel->height), static_cast<short>(panel->width)};
    if (panel->view == nullptr || CreateNewWindow(kFloatingWindowClass, 0, &bounds, &panel->window) != noErr)
        return kInvalidUID;
    for (PanelWidget& child : panel->children)
        CreateUserPaneControl(panel->window, &bounds, 0, &child.control);
    UID uid = panel->uid;
    mPanels.push_back(std::move(panel));
    return uid;
}

Panel* PanelManager::Find(UID uid)
{
    for (auto& p : mPanels)
        if (p->uid == uid)
            return p.get();
    return nullptr;
}

Panel* PanelManager::FindByWidget(int32_t widgetID)
{
    for (auto& p : mPanels)
        if (p->widgetID == widgetID)
            return p.get();
    return nullptr;
}

ErrorCode PanelManager::RegisterPanel(UID uid, ActionID action, const std::string& menuPath)
{
    Panel* panel = Find(uid);
    if (panel == nullptr || action == 0)
        return kFailure;
    // The action is what ShowPanel later finds the panel by; 0 is refused above because it stands
    // for a panel with no action.
    panel->action = action;
    panel->menuPath = menuPath;
    panel->inWindowMenu = true;
    return kSuccess;
}

void PanelManager::RemoveMenuEntry(ActionID action)
{
    for (auto& p : mPanels)
        if (p->action == action)
            p->inWindowMenu = false;
}

bool PanelManager::IsPanelShown(int32_t widgetID)
{
    Panel* panel = FindByWidget(widgetID);
    return panel != nullptr && panel->shown;
}

ErrorCode PanelManager::ShowPanel(ActionID action)
{
    for (auto& p : mPanels) {
        if (p->action != action || action == 0)
            continue;
        p->shown = true;
        ShowWindow(p->window);
        BringToFront(p->window);
        // A panel already waiting is not queued twice, so two showings before a delivery give its
        // view one activation.
        if (std::find(mActivated.begin(), mActivated.end(), p->uid) == mActivated.end())
            mActivated.push_back(p->uid);
        if (!p->attached) {
            // Set before the call, so a view that shows its own panel again while attaching is not
            // attached a second time.
            p->attached = true;
            // The UID is copied because the view may create panels while it attaches, which can
            // reallocate mPanels and leave p dangling.
            UID uid = p->uid;
            mAttaching = uid;
            mRemoveAfterAttach = false;
            p->view->DoAutoAttach();
            mAttaching = kInvalidUID;
            if (mRemoveAfterAttach)
                RemovePanel(uid);
        }
        return kSuccess;
    }
    return kFailure;
}

void PanelManager::ActivatePanel(int32_t widgetID)
{
    Panel* panel = FindByWidget(widgetID);
    if (panel == nullptr || !panel->shown)
        return;
    BringToFront(panel->window);
    if (std::find(mActivated.begin(), mActivated.end(), panel->uid) == mActivated.end())
        mActivated.push_back(panel->uid);
}

void PanelManager::DeliverActivations()
{
    // A view may show, activate or take away panels while it hears its activation: those
    // wait for the next delivery.
    std::vector<UID> activated = std::move(mActivated);
    // A moved-from vector has no guaranteed content; clearing it gives activations queued during
    // the loop an empty list to start from.
    mActivated.clear();
    for (UID uid : activated) {
        // Looked up afresh for each UID, since an earlier view in this loop may have removed or
        // hidden the panel; hiding does not take it out of the queue.
        Panel* panel = Find(uid);
        if (panel != nullptr && panel->shown && panel->view != nullptr)
            panel->view->WindowActivated();
    }
}

void PanelManager::HidePanel(int32_t widgetID)
{
    if (Panel* panel = FindByWidget(widgetID)) {
        // The view stays attached while hidden, so the next ShowPanel does not run DoAutoAttach
        // again.
        panel->shown = false;
        HideWindow(panel->window);
    }
}

void PanelManager::SetPanelResizable(int32_t widgetID, bool resizable)
{
    if (Panel* panel = FindByWidget(widgetID))
        panel->resizable = resizable;
}

void PanelManager::ResizePanel(int32_t widgetID, int32_t width, int32_t height)
{
    Panel* panel = FindByWidget(widgetID);
    if (panel == nullptr)
        return;
    panel->width = width;
    panel->height = height;
    // The view is called last, with the new size already stored, and the panel is not touched
    // afterwards because the view may remove it.
    panel->view->AdaptToParentsSize(width, height);
}

void PanelManager::UserResizes(int32_t widgetID, int32_t width, int32_t height)
{
    Panel* panel = FindByWidget(widgetID);
    // The resizable flag holds back the user's resizing only; ResizePanel called directly does not
    // look at it.
    if (panel == nullptr || !panel->resizable)
        return;
    panel->view->ConstrainDimensions(width, height);
    ResizePanel(widgetID, width, height);
    // The view may have taken the panel away meanwhile.
    if ((panel = FindByWidget(widgetID)) != nullptr && panel->view != nullptr)
        panel->view->WindowChanged();
}

void PanelManager::Destroy(Panel& panel)
{
    // The view detaches while it and its window still exist, then the view is deleted, and the
    // window goes last.
    if (panel.attached) {
        panel.attached = false;
        panel.view->DoAutoDetach();
    }
    panel.view.reset();
    if (panel.window != nullptr)
        DisposeWindow(panel.window);
    panel.window = nullptr;
}

void PanelManager::RemovePanel(UID uid)
{
    // The view of this panel is still inside DoAutoAttach, and deleting it now would destroy the
    // object under its own running call. The request is noted, and ShowPanel carries it out once
    // the call returns.
    if (uid != kInvalidUID && uid == mAttaching) {
        mRemoveAfterAttach = true;
        return;
    }
    auto it = std::find_if(mPanels.begin(), mPanels.end(), [uid](const auto& p) { return p->uid == uid; });
    if (it == mPanels.end())
        return;
    // Taken out of the list before Destroy, so a view that asks for its removal again while
    // detaching finds nothing and returns.
    std::unique_ptr<Panel> panel = std::move(*it);
    mPanels.erase(it);
    Destroy(*panel);
}

const std::vector<uint8_t>* PanelManager::GetWorkspaceData(uint32_t implID) const
{
    auto it = mWorkspaceData.find(implID);
    return it == mWorkspaceData.end() ? nullptr : &it->second;
}

void PanelManager::EndSession()
{
    mSaved.clear();
    // The panels are held locally while they are destroyed, so a view that calls back while
    // detaching cannot disturb this loop.
    std::vector<std::unique_ptr<Panel>> panels = std::move(mPanels);
    mPanels.clear();
    for (auto& p : panels) {
        mSaved.push_back({p->uid, p->pluginID, p->resourceID, p->widgetID, {p->children[0].widgetID, p->children[1].widgetID},
                          p->action, p->menuPath, p->inWindowMenu, p->shown, p->resizable, p->title, p->width, p->height});
        Destroy(*p);
    }
}

void PanelManager::RestoreWorkspace()
{
    std::vector<Saved> saved = std::move(mSaved);
    mSaved.clear();
    for (const Saved& s : saved) {
        UID uid = CreatePanelFromResource(s.pluginID, kViewResourceType, s.resourceID);
        Panel* panel = Find(uid);
        // A panel whose factory is gone or whose window fails is dropped for good, as mSaved is
        // already empty.
        if (panel == nullptr)
            continue;
        // The panel takes back its old UID, and the view's copy must follow. With mNextUID at 107,
        // a panel saved as 104 is created as 107 and renamed 104, and the next UID stays 108.
        panel->uid = s.uid;
        panel->view->panelUID = s.uid;
        mNextUID = std::max(mNextUID, s.uid + 1);
        panel->widgetID = s.widgetID;
        panel->children[0].widgetID = s.childIDs[0];
        panel->children[1].widgetID = s.childIDs[1];
        panel->action = s.action;
        panel->menuPath = s.menuPath;
        panel->inWindowMenu = s.inWindowMenu;
        panel->resizable = s.resizable;
        panel->title = s.title;
        panel->width = s.width;
        panel->height = s.height;
    }
    // Shown in a second pass, when the panels have their old ids back, because attaching a view
    // may look up other panels.
    for (const Saved& s : saved)
        if (s.shown)
            ShowPanel(s.action);
}

void PanelManager::Reset()
{
    std::vector<std::unique_ptr<Panel>> panels = std::move(mPanels);
    mPanels.clear();
    for (auto& p : panels)
        Destroy(*p);
    mSaved.clear();
    mWorkspaceData.clear();
    // The factories go too, so plug-ins must register again before a panel can be created.
    mResources.clear();
    mActivated.clear();
    mNextUID = 100;
}

}  // namespace lh
