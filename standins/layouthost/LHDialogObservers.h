// LHDialogObservers.h — observers of the widgets of the host's dialogs (a plug-in attaches to
// a widget of one of its dialogs for an interface and hears that widget's changes), the
// dialog observer a plug-in gives the dialogs the host opens for it, and the about box the
// host shows for a plug-in.
#pragma once
#include <memory>
#include <string>

#include "layouthost/LHSessionFacts.h"
#include "layouthost/LHTypes.h"

namespace lh {

// The change a button-like widget sends when the user clicks it.
enum : ClassID { kWidgetClickedChange = 1896 };

class WidgetObserver {
public:
    virtual ~WidgetObserver() = default;
    virtual void Update(ClassID change, int32_t widgetID, InterfaceID iid) = 0;
};

// One attachment per observer, dialog, widget and interface; detaching one not attached does
// nothing.
void AttachWidgetObserver(long dialogId, int32_t widgetID, InterfaceID iid, WidgetObserver* observer);
void DetachWidgetObserver(long dialogId, int32_t widgetID, InterfaceID iid, WidgetObserver* observer);
bool IsWidgetObserved(long dialogId, int32_t widgetID, InterfaceID iid);
// The widget of the dialog changed: its observers hear the change, in the order they came.
void ChangeDialogWidget(long dialogId, int32_t widgetID, ClassID change);

// The plug-in's about box: a host dialog "About" opened for the plug-in (so its dialog observer
// attaches to it) with the text its string key names, closed by any click; while the plug-in's
// about box is open already, that one stays and no second opens. Answers the dialog's id.
long InvokePlugInAboutBox(PluginID plugIn, const std::string& stringKey);

// A plug-in's observer of a dialog the host opens for the plug-in: the host makes one with
// each such dialog, attaches it when the dialog opens (AutoAttach with the dialog's id) and
// detaches and ends it when the dialog closes. It attaches itself to the widgets it wants.
class DialogObserver : public WidgetObserver {
public:
    virtual void AutoAttach(long dialogId) = 0;
    virtual void AutoDetach() = 0;
};
typedef std::unique_ptr<DialogObserver> (*DialogObserverFactory)();
// The plug-in's dialog observer class; null takes it away.
void RegisterDialogObserver(PluginID plugIn, DialogObserverFactory factory);
// A new observer of the plug-in's class; null when it registered none.
std::unique_ptr<DialogObserver> MakeDialogObserver(PluginID plugIn);

// Forgets every widget observer and dialog observer class (a fresh host).
void ResetWidgetObservers();

}  // namespace lh
