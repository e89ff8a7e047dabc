// LHDialogObservers.h — observers of the widgets of the host's dialogs (a plug-in attaches to
// a widget of one of its dialogs for an interface and hears that widget's changes), and the
// about box the host shows for a plug-in.
#pragma once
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

// The plug-in's about box: a host dialog "About" with the text its string key names, closed by
// any click. Answers the dialog's id.
long InvokePlugInAboutBox(PluginID plugIn, const std::string& stringKey);

// Forgets every widget observer (a fresh host).
void ResetWidgetObservers();

}  // namespace lh
