// LHActionFilters.h — how the host hands out its actions: action components made by class,
// the filters plug-ins install to take an action over before it is registered, and the
// host's own actions, registered through the filters when the session starts.
#pragma once
#include <string>

#include "layouthost/LHSession.h"
#include "layouthost/LHTypes.h"

namespace lh {

// A plug-in's filter: may change the component class (and the action) of an action the
// host is about to register.
class ActionFilter {
public:
    virtual ~ActionFilter() = default;
    virtual void FilterAction(ClassID* componentClass, ActionID* action, std::string* name, std::string* area) = 0;
};

void AddActionFilter(ActionFilter* filter);
void RemoveActionFilter(ActionFilter* filter);

// The component the host makes for a class (null withdraws the class).
void RegisterActionComponentClass(ClassID componentClass, ActionComponent* component);
ActionComponent* CreateActionComponent(ClassID componentClass);

// Registers the action for the component class after every filter had its say; answers the
// class that got it (the invalid class when nobody can take it).
ClassID RegisterFilteredAction(ActionID action, const std::string& name, const std::string& area, ClassID componentClass);

// The host's own redirectable action and the class of the host component that does it.
enum : ActionID { kHostLinkAction = 2563 };
enum : ClassID { kHostActionComponentClass = 0x1A00 };

// Registers the host's own actions through the filters (the session's start).
void RegisterHostActions();
// Forgets the filters and the plug-ins' component classes (the plug-ins are gone).
void ClearActionFilters();

}  // namespace lh
