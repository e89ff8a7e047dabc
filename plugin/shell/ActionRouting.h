// ActionRouting.h — the host actions the plug-in takes over for the core: the save list of
// the components that registered them (kept with the workspace), the filter that takes them
// over; the main object routes a chosen action to the core, to the registered component or
// to nobody (UActionRouting.cpp holds that routing too).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "layouthost/LHActionFilters.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSessionFacts.h"
#include "layouthost/LHStream.h"

typedef int32_t ClassID;
constexpr ClassID kInvalidClass = 0;

// The workspace interface that holds the save list, and the id its persistent form is kept
// under in the workspace.
constexpr lh::InterfaceID kTolvaneActionSaveListIID = 0xA7100 + 0x20;
constexpr uint32_t kTolvaneActionSaveListImpl = 0xA7100 + 0x21;

struct CActionClassSaveItem {
    ClassID componentClass = kInvalidClass;
    int32_t action = 0;
    bool operator==(const CActionClassSaveItem&) const = default;
};

class TolvaneActionSaveList {
public:
    void SaveAction(ClassID componentClass, lh::ActionID action);
    // The class of the first entry for the action; the invalid class when none (or action 0).
    ClassID GetClassForAction(lh::ActionID action) const;
    void Clear() { mItems.clear(); }
    // Written as int16 2, int32 count, then (class, action) pairs; a stored list of version 1
    // is ignored on reading and the list stays as it was.
    void ReadWrite(lh::Stream& stream);
    const std::vector<CActionClassSaveItem>& Items() const { return mItems; }
    bool IsDirty() const { return mDirty; }
    // Writes the list into the session's workspace (every change does), and reads it back
    // from there (a list the workspace does not hold stays as it is).
    void PreDirty();
    void ReadFromWorkspace();

private:
    std::vector<CActionClassSaveItem> mItems;
    bool mDirty = false;
};

// The host actions the core may answer first, and its command for each (0: not redirected).
bool inIsRedirectedMenuAction(lh::ActionID action);
long inTranslateMenuAction(lh::ActionID action);

class TolvaneActionFilter final : public lh::ActionFilter {
public:
    // The host asks before it registers an action.
    void FilterAction(ClassID* componentClass, lh::ActionID* action, std::string* name, std::string* area) override
    {
        FilterAction(componentClass, action);
    }
    // A redirected action is recorded with the class that registered it and handed to the
    // plug-in's component instead. The first one of a session empties the list.
    static void FilterAction(ClassID* componentClass, lh::ActionID* action);
    static void ResetSession() { sArrayCleared = 0; }

private:
    static int16_t sArrayCleared;
};

// The save list of the session's workspace; null without one.
TolvaneActionSaveList* WorkspaceSaveList();
