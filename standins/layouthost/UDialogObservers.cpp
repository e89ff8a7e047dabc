// UDialogObservers.cpp — widget observers of host dialogs, and the plug-ins' about box.
#include "layouthost/LHDialogObservers.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <vector>

#include "layouthost/LHSession.h"

namespace lh {

namespace {

struct Attachment {
    long dialogId;
    int32_t widgetID;
    InterfaceID iid;
    WidgetObserver* observer;
    bool operator==(const Attachment&) const = default;
};

std::vector<Attachment>& Attachments()
{
    static std::vector<Attachment> list;
    return list;
}

std::map<PluginID, DialogObserverFactory>& ObserverClasses()
{
    static std::map<PluginID, DialogObserverFactory> classes;
    return classes;
}

}  // namespace

void AttachWidgetObserver(long dialogId, int32_t widgetID, InterfaceID iid, WidgetObserver* observer)
{
    Attachment a{dialogId, widgetID, iid, observer};
    if (observer != nullptr && std::find(Attachments().begin(), Attachments().end(), a) == Attachments().end())
        Attachments().push_back(a);
}

void DetachWidgetObserver(long dialogId, int32_t widgetID, InterfaceID iid, WidgetObserver* observer)
{
    std::erase(Attachments(), Attachment{dialogId, widgetID, iid, observer});
}

bool IsWidgetObserved(long dialogId, int32_t widgetID, InterfaceID iid)
{
    return std::any_of(Attachments().begin(), Attachments().end(), [&](const Attachment& a) {
        return a.dialogId == dialogId && a.widgetID == widgetID && a.iid == iid;
    });
}

void ChangeDialogWidget(long dialogId, int32_t widgetID, ClassID change)
{
    // An observer may detach (or attach others) while it hears the change.
    std::vector<Attachment> hearing;
    for (const Attachment& a : Attachments())
        if (a.dialogId == dialogId && a.widgetID == widgetID)
            hearing.push_back(a);
    for (const Attachment& a : hearing)
        if (std::find(Attachments().begin(), Attachments().end(), a) != Attachments().end())
            a.observer->Update(change, a.widgetID, a.iid);
}

void RegisterDialogObserver(PluginID plugIn, DialogObserverFactory factory)
{
    if (factory != nullptr)
        ObserverClasses()[plugIn] = factory;
    else
        ObserverClasses().erase(plugIn);
}

std::unique_ptr<DialogObserver> MakeDialogObserver(PluginID plugIn)
{
    auto it = ObserverClasses().find(plugIn);
    return it != ObserverClasses().end() ? it->second() : nullptr;
}

long InvokePlugInAboutBox(PluginID plugIn, const std::string& stringKey)
{
    Application& app = Application::Get();
    app.Note("about box of plug-in " + std::to_string(plugIn) + " \"" + stringKey + "\"");
    if (long open = app.OpenDialogOf(plugIn, "About"))
        return open;
    return app.OpenDialog("About", [](long) { return true; }, plugIn);
}

void ResetWidgetObservers()
{
    Attachments().clear();
    ObserverClasses().clear();
}

}  // namespace lh
