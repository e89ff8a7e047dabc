// TolvanePanels.h — the host panels on which core dialogs opened as palettes are shown. The
// plug-in owns 19 panel places; each place is a host panel made from the plug-in's panel
// view, whose placeholder child gives the control the core builds the dialog's items into.
// The session's workspace remembers which dialog stood on which place, so that panels the
// host restores get their dialogs back from the core.
#pragma once
#include <HIToolbox/Controls.h>
#include <cstdint>
#include <vector>

#include "layouthost/LHHostString.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHPanels.h"
#include "layouthost/LHStream.h"

class IOS_Dlog;

enum : int32_t {
    kPanelPlaces = 19,
    kPanelResourceID = 684309,
    kPanelWidgetBase = 684388,       // the panel view of place i: + i
    kPanelPlaceholderBase = 684408,  // its child whose control hosts the dialog: + i
    kPanelSecondChildBase = 684428,  // its second child: + i
    kPanelActionBase = 684488,       // the panel's Window-menu action: + i
    kPanelUIDListImpl = 0xA7107,     // the panel list in the session's workspace
};

// The place CreatePalette is showing right now; -1 at all other times.
extern int32_t gExternalDlogCreatePanelIndex;

struct CPanelUIDItem {
    CPanelUIDItem(int32_t index, int32_t dialog, int32_t flags) : dialogId(dialog), openFlags(flags), panelIndex(index) {}
    int32_t dialogId;
    int32_t openFlags;
    int32_t panelIndex;
};

// Which dialog stands on which place, kept in the session's workspace. Entries are never
// removed: a closed panel keeps its place for its dialog.
class TolvanePanelUIDList {
public:
    // The list as the workspace holds it now.
    static TolvanePanelUIDList FromWorkspace();

    // Replaces the place's entry or appends one, and saves the list in the workspace.
    void SavePanelUIDInfo(long index, long dialogId, long flags);
    // 1 and the place's dialog id and flags, or 0.
    int16_t GetPanelInfo(long index, long& dialogId, long& flags) const;
    long FindPanelIndexbyDlogID(long dialogId) const;  // -1 when none
    long FindFreePanelIndex() const;                    // the lowest unused place, or -1
    const std::vector<CPanelUIDItem>& Items() const { return mItems; }

    // Version (int16, 1, not checked on reading), count (int32), then index, dialog id and
    // flags (int32 each) of every entry. A read keeps the entries that were complete.
    void ReadWrite(lh::Stream* stream);

private:
    void PreDirty();
    std::vector<CPanelUIDItem> mItems;
};

// A dialog's resource id, open flags and verify info as a persistent record.
class CPanelInfo {
public:
    int32_t& DlogResID() { return mResID; }
    int32_t& DlogOpenFlags() { return mOpenFlags; }
    int32_t& DlogVerifyInfo() { return mVerifyInfo; }
    void SetDirty() {}
    // Version (int16, 1, not checked), then the three values as int32.
    void ReadWrite(lh::Stream* stream);

private:
    int32_t mResID = 0;
    int32_t mOpenFlags = 0;
    int32_t mVerifyInfo = 0;
};

// The panel's own view: keeps the panel within its dialog's size limits.
class TolvaneControlView {
public:
    // The size within the limits of the view on the place of that panel widget; unchanged
    // without one.
    static void ConstrainDimensions(int32_t widgetID, int32_t& width, int32_t& height);
};

// Tells the dialog on a panel that the selection changed.
class TolvaneSelectionObserver final : public lh::SelectionObserver {
public:
    explicit TolvaneSelectionObserver(int32_t& panelIndex) : mPanelIndex(panelIndex) {}
    void SelectionChanged() override;

private:
    int32_t& mPanelIndex;  // the place of the panel it watches for
};

// The panel's custom view: hands resizing, redraw and detaching to the dialog on it.
class TolvaneCustomView final : public lh::PanelView {
public:
    ~TolvaneCustomView() override;

    void DoAutoAttach() override;
    void DoAutoDetach() override;
    void AdaptToParentsSize(int32_t width, int32_t height) override;
    void WindowActivated() override;
    void WindowChanged() override;
    void ConstrainDimensions(int32_t& width, int32_t& height) override;

    WindowRef GetPaletteWindow() const;
    long GetDialogResID() const;  // from the workspace's list for the place; 0 when none
    int32_t GetPanelIndex() const { return mPanelIndex; }
    lh::UID GetPanelUID() const { return mPanelUID; }
    void SetPanelSize(long width, long height);
    void SetDlog(IOS_Dlog* dialog);
    IOS_Dlog* GetDlog() const { return mDialog; }
    void SetTitle(const lh::HostString& title);
    void GetPanelDimensions(long& minWidth, long& minHeight, long& maxWidth, long& maxHeight) const;
    ControlRef GetControlWindow() const { return mControlWindow; }
    // The core has ended the dialog: the view lets it go without calling it again.
    void RemoveDlogOnPanel() { mDialog = nullptr; }
    // The placeholder's system control, its widget hidden; null without one.
    ControlRef GetButtonSysWindow();

    static std::unique_ptr<lh::PanelView> Make();

private:
    lh::Panel* OwnPanel() const;

    lh::UID mPanelUID = lh::kInvalidUID;
    int32_t mPanelIndex = -1;
    TolvaneSelectionObserver mSelectionObserver{mPanelIndex};
    ControlRef mControlWindow = nullptr;
    IOS_Dlog* mDialog = nullptr;
    long mMinWidth = 0, mMinHeight = 0, mMaxWidth = 0, mMaxHeight = 0;
    int16_t mResizable = 0;
    int32_t mExtraHeight = 15;
    long mKeptWidth = 0, mKeptHeight = 0;
};

class TolvanePanelManager {
public:
    // The placeholder control the dialog builds its items into; null when the dialog cannot
    // be shown (already on screen, or every place taken and shown).
    ControlRef CreatePalette(IOS_Dlog* dialog);
    // A new panel on the current place; kInvalidUID on failure.
    lh::UID StartupSomePalette(const lh::HostString& title);
    void ClosePanel(long dialogId);
    void RemoveDlogOnPanel(long dialogId);
    void PaletteSetTitle(long dialogId, const lh::HostString& title);
    void SizePalette(long dialogId, long width, long height);
    ControlRef GetControlWindow(long dialogId);
    TolvaneCustomView* FindPanelActiveInfobyIndex(long index);
    TolvaneCustomView* FindPanelActiveInfobyDlogID(long dialogId);
    int32_t GetCurrentPanelIndex() const { return mCurrentIndex; }
    void RemovePanelHandlerbyUID(lh::UID panel);
    void UpdatePanelCreatedInfo(TolvaneCustomView* view);

    // The panel view resource joins the host (plug-in load).
    static void RegisterPanelView();

private:
    std::vector<TolvaneCustomView*> mViews;  // attached, not owned
    int32_t mCurrentIndex = 0;
};

// The panel manager of the plug-in's main object; null while there is none.
TolvanePanelManager* inPanelManager();
