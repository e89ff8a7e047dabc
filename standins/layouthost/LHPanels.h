// LHPanels.h — the host's panels: a plug-in registers a view resource whose factory makes
// the panel's own view; a panel made from it is a floating window with two child widgets,
// each on a system control, shown and hidden through its Window-menu action, sized by the
// user within the limits its view sets. The session's workspace keeps plug-in data and the
// panels that were made, so that a later session restores them (`RestoreWorkspace`).
#pragma once
#include <HIToolbox/Controls.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

namespace lh {

// A panel's view as a plug-in makes it; the host calls it as the panel changes.
class PanelView {
public:
    virtual ~PanelView() = default;
    // The panel is shown for the first time in a session (also when restored).
    virtual void DoAutoAttach() {}
    // The panel goes away.
    virtual void DoAutoDetach() {}
    // The panel's new size.
    virtual void AdaptToParentsSize(int32_t width, int32_t height) {}
    // The panel's window became the active one (it was shown and brought to the front, or the
    // user clicked into it).
    virtual void WindowActivated() {}
    // The panel's window changed (the user resized it).
    virtual void WindowChanged() {}
    // The limits of the panel on a size the user asks for.
    virtual void ConstrainDimensions(int32_t& width, int32_t& height) {}

    UID panelUID = kInvalidUID;  // the panel it is on, set by the host
};

typedef std::unique_ptr<PanelView> (*PanelViewFactory)();

constexpr uint32_t kViewResourceType = 0x56494557;  // 'VIEW'

struct PanelWidget {
    int32_t widgetID = 0;
    ControlRef control = nullptr;  // its system control, in the panel's window
};

struct Panel {
    UID uid = kInvalidUID;
    int32_t pluginID = 0;
    int32_t resourceID = 0;
    int32_t widgetID = 0;
    PanelWidget children[2];
    ActionID action = 0;  // 0 until registered
    std::string menuPath;
    bool inWindowMenu = false;
    bool shown = false;
    bool attached = false;
    bool resizable = true;
    HostString title;
    int32_t width = 200, height = 300;
    WindowRef window = nullptr;
    std::unique_ptr<PanelView> view;

    // The system control of the child with that widget id; null when none has it.
    ControlRef ChildControl(int32_t id) const
    {
        for (const PanelWidget& child : children)
            if (child.widgetID == id)
                return child.control;
        return nullptr;
    }
};

class PanelManager {
public:
    static PanelManager& Get();

    // A plug-in's view resource ('VIEW' and its id); a later registration replaces it.
    void RegisterViewResource(int32_t pluginID, uint32_t type, int32_t resourceID, PanelViewFactory factory);
    // A new panel from a view resource; kInvalidUID when there is no such resource.
    UID CreatePanelFromResource(int32_t pluginID, uint32_t type, int32_t resourceID);
    Panel* Find(UID panel);
    Panel* FindByWidget(int32_t widgetID);  // the panel whose own widget id it is
    // Enters the panel with its Window-menu action and menu path.
    ErrorCode RegisterPanel(UID panel, ActionID action, const std::string& menuPath);
    void RemoveMenuEntry(ActionID action);
    bool IsPanelShown(int32_t widgetID);
    // Shows the panel of the action and brings it to the front; the first show of a
    // session attaches its view. Its window is activated.
    ErrorCode ShowPanel(ActionID action);
    // The user clicks into the shown panel: it comes to the front and its window is activated.
    void ActivatePanel(int32_t widgetID);
    // A window's activation reaches its view through the event loop, as the host's next idle
    // pass: whatever the code that showed the panel did after (the dialog a plug-in puts on
    // it) is in place by then. Each panel activated since the last delivery that is still
    // shown hears it once, in the order of activation. The host's idle pass calls this.
    void DeliverActivations();
    void HidePanel(int32_t widgetID);
    void SetPanelResizable(int32_t widgetID, bool resizable);
    // The panel takes the size (the view's limits are the view's business).
    void ResizePanel(int32_t widgetID, int32_t width, int32_t height);
    // The user drags the panel's size: the view constrains it first.
    void UserResizes(int32_t widgetID, int32_t width, int32_t height);
    // Takes a panel away: its view detaches and the panel is gone. A view that asks for
    // this while it attaches is taken away once it returns.
    void RemovePanel(UID panel);
    const std::vector<std::unique_ptr<Panel>>& Panels() const { return mPanels; }

    // The session's workspace: plug-in data by implementation id.
    void SetWorkspaceData(uint32_t implID, const std::vector<uint8_t>& bytes) { mWorkspaceData[implID] = bytes; }
    const std::vector<uint8_t>* GetWorkspaceData(uint32_t implID) const;
    // Ends the session's panels (views detached), keeping the workspace: what a quit saves.
    void EndSession();
    // Makes again the panels that the workspace names and shows those that were shown.
    void RestoreWorkspace();
    // Forgets panels, workspace and view resources (a fresh host).
    void Reset();

private:
    struct Saved {
        UID uid;
        int32_t pluginID, resourceID, widgetID, childIDs[2];
        ActionID action;
        std::string menuPath;
        bool inWindowMenu, shown, resizable;
        HostString title;
        int32_t width, height;
    };
    void Destroy(Panel& panel);

    std::map<std::pair<int32_t, int32_t>, PanelViewFactory> mResources;
    std::vector<std::unique_ptr<Panel>> mPanels;
    std::vector<Saved> mSaved;
    std::map<uint32_t, std::vector<uint8_t>> mWorkspaceData;
    UID mNextUID = 100;
    UID mAttaching = kInvalidUID;
    bool mRemoveAfterAttach = false;
    std::vector<UID> mActivated;   // panels whose window was activated, not delivered yet
};

}  // namespace lh
