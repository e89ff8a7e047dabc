// UActionFilters.cpp — action components by class, the plug-ins' action filters and the
// host's own action that a filter may take over.
#include "layouthost/LHActionFilters.h"

#include <algorithm>
#include <map>
#include <vector>

namespace lh {

namespace {

// The list is built on the first call, so a filter added during the start-up of another source
// file still finds it ready. It holds bare pointers and deletes none of them.
std::vector<ActionFilter*>& Filters()
{
    static std::vector<ActionFilter*> filters;
    return filters;
}

std::map<ClassID, ActionComponent*>& Classes()
{
    static std::map<ClassID, ActionComponent*> classes;
    return classes;
}

// The host's component of its own action: it notes that it ran.
class HostActionComponent final : public ActionComponent {
public:
    void DoAction(ActionID action) override
    {
        Application::Get().Note("host action " + std::to_string(action) + " done");
    }
};

HostActionComponent gHostComponent;

}  // namespace

void AddActionFilter(ActionFilter* filter)
{
    // Null and a filter already listed are ignored, so one filter runs once per action, in the
    // order of adding.
    if (filter != nullptr && std::find(Filters().begin(), Filters().end(), filter) == Filters().end())
        Filters().push_back(filter);
}

void RemoveActionFilter(ActionFilter* filter)
{
    std::erase(Filters(), filter);
}

void RegisterActionComponentClass(ClassID componentClass, ActionComponent* component)
{
    // A null component withdraws the class; otherwise a later registration replaces the earlier
    // one.
    if (component == nullptr)
        Classes().erase(componentClass);
    else
        Classes()[componentClass] = component;
}

ActionComponent* CreateActionComponent(ClassID componentClass)
{
    // Answered before the map is searched, so a component registered under the host's class is not
    // returned here.
    if (componentClass == kHostActionComponentClass)
        return &gHostComponent;
    auto it = Classes().find(componentClass);
    return it == Classes().end() ? nullptr : it->second;
}

ClassID RegisterFilteredAction(ActionID action, const std::string& name, const std::string& area, ClassID componentClass)
{
    std::string filteredName = name, filteredArea = area;
    // A filter may remove itself while it runs.
    std::vector<ActionFilter*> filters = Filters();
    // Each filter gets pointers to the same four values and sees what earlier ones changed; the
    // class left after the last decides who runs the action. A filter removed during this pass is
    // still called from the copied list, so it must stay alive until the loop ends.
    for (ActionFilter* filter : filters)
        filter->FilterAction(&componentClass, &action, &filteredName, &filteredArea);
    ActionComponent* component = CreateActionComponent(componentClass);
    if (component == nullptr)
        return kInvalidClass;
    Application::Get().AddAction(action, filteredName, component);
    return componentClass;
}

void RegisterHostActions()
{
    ClassID taker = RegisterFilteredAction(kHostLinkAction, "Update Link", "Links", kHostActionComponentClass);
    if (taker != kHostActionComponentClass)
        Application::Get().Note("action " + std::to_string(kHostLinkAction) + " taken over by class " + std::to_string(taker));
}

void ClearActionFilters()
{
    Filters().clear();
    Classes().clear();
}

}  // namespace lh
