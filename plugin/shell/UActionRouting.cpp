// UActionRouting.cpp — the save list, the action filter, and the main object's routing of
// chosen actions and menu states.
#include "ActionRouting.h"

#include "IOS_ApplicationHandler.h"
#include "IndesignMain.h"
#include "ShellIds.h"
#include "layouthost/LHPanels.h"

namespace {

constexpr lh::ActionID kRedirectedAction = 2563;
constexpr long kRedirectedCommand = 106;
// The core's answer when it took an action over.
constexpr short kCoreHandled = 29014;
// Written at the head of the saved form; the reader turns away version 1 alone and takes the pair
// layout for granted with other numbers.
constexpr int16_t kSaveListVersion = 2;

}  // namespace

TolvaneActionSaveList* WorkspaceSaveList()
{
    return static_cast<TolvaneActionSaveList*>(lh::QueryWorkspaceInterface(kTolvaneActionSaveListIID));
}

// Shared by all filter objects and not saved, so the list starts afresh once in each run of the
// program.
int16_t TolvaneActionFilter::sArrayCleared = 0;

// Appends without looking for an earlier pair of the same action, then writes the whole list to
// the workspace, so each call costs one full save.
void TolvaneActionSaveList::SaveAction(ClassID componentClass, lh::ActionID action)
{
    mItems.push_back({componentClass, static_cast<int32_t>(action)});
    PreDirty();
}

// The flag is set first because ReadWrite resets it once the pairs are written.
void TolvaneActionSaveList::PreDirty()
{
    mDirty = true;
    lh::Stream out = lh::Stream::ForWriting();
    ReadWrite(out);
    lh::PanelManager::Get().SetWorkspaceData(kTolvaneActionSaveListImpl, out.Written());
}

void TolvaneActionSaveList::ReadFromWorkspace()
{
    if (const std::vector<uint8_t>* form = lh::PanelManager::Get().GetWorkspaceData(kTolvaneActionSaveListImpl)) {
        lh::Stream in = lh::Stream::ForReading(form->data(), form->size());
        ReadWrite(in);
    }
}

// The first match wins: with two pairs for action 2563, the class saved earlier is returned.
// Action 0 counts as no action.
ClassID TolvaneActionSaveList::GetClassForAction(lh::ActionID action) const
{
    if (action == 0)
        return kInvalidClass;
    for (const CActionClassSaveItem& item : mItems)
        if (item.action == static_cast<int32_t>(action))
            return item.componentClass;
    return kInvalidClass;
}

// One routine for both directions, so the field order must stay the same in the two halves. A
// failed version read or version 1 leaves the current pairs untouched; otherwise they are
// replaced, and a count of zero or less empties the list.
void TolvaneActionSaveList::ReadWrite(lh::Stream& stream)
{
    if (stream.IsWriting()) {
        int16_t version = kSaveListVersion;
        auto count = static_cast<int32_t>(mItems.size());
        stream.XferInt16(version);
        stream.XferInt32(count);
        for (CActionClassSaveItem& item : mItems) {
            stream.XferInt32(item.componentClass);
            stream.XferInt32(item.action);
        }
        mDirty = false;
        return;
    }
    int16_t version = 0;
    stream.XferInt16(version);
    if (stream.GetState() != lh::kStreamOK || version == 1)
        return;
    int32_t count = 0;
    stream.XferInt32(count);
    std::vector<CActionClassSaveItem> read;
    for (int32_t i = 0; i < count && stream.GetState() == lh::kStreamOK; ++i) {
        CActionClassSaveItem item;
        stream.XferInt32(item.componentClass);
        stream.XferInt32(item.action);
        // Checked after both fields, so a half-read pair is dropped: a count of 3 with data ending
        // inside the third pair yields two.
        if (stream.GetState() == lh::kStreamOK)
            read.push_back(item);
    }
    // A short list keeps the pairs read whole; nothing is taken from beyond the data.
    mItems = std::move(read);
}

bool inIsRedirectedMenuAction(lh::ActionID action)
{
    return action == kRedirectedAction;
}

long inTranslateMenuAction(lh::ActionID action)
{
    return action == kRedirectedAction ? kRedirectedCommand : 0;
}

// Without a list the class stays as it was, so an action is redirected only when its former
// component has been recorded.
void TolvaneActionFilter::FilterAction(ClassID* componentClass, lh::ActionID* action)
{
    if (componentClass == nullptr || action == nullptr || !inIsRedirectedMenuAction(*action))
        return;
    TolvaneActionSaveList* list = WorkspaceSaveList();
    if (list == nullptr)
        return;
    if (sArrayCleared == 0) {
        sArrayCleared = 1;
        list->Clear();
    }
    // Must come before the next assignment, which overwrites the class being saved.
    list->SaveAction(*componentClass, *action);
    *componentClass = kTolvaneActionComponentBoss;
}

// Passes the action to the component recorded by FilterAction; 0 means that nothing was called.
short CIndesignMain::HandleRedirectedAction(lh::ActionID action)
{
    if (!inIsRedirectedMenuAction(action))
        return 0;
    TolvaneActionSaveList* list = WorkspaceSaveList();
    if (list == nullptr)
        return 0;
    ClassID cls = list->GetClassForAction(action);
    if (cls == kInvalidClass)
        return 0;
    lh::ActionComponent* component = lh::CreateActionComponent(cls);
    if (component == nullptr)
        return 0;
    component->DoAction(action);
    return 1;
}

// The core gets the first chance: action 2563 becomes command 106, and any answer but 29014 sends
// the action on to its recorded component.
short CIndesignMain::HandleMasterMenuItem(lh::ActionID action)
{
    long command = inTranslateMenuAction(action);
    if (command != 0 && mCore != nullptr && mCore->AppDocommand(command, nullptr) == kCoreHandled)
        return 1;
    return HandleRedirectedAction(action);
}

short CIndesignMain::OnMenuAction(lh::ActionID action)
{
    if (HandleMasterMenuItem(action) == 1)
        return 1;
    // Both ends are included, so 684301 and 684487 reach the core while the menu root 684300 does
    // not. The core's answer is not looked at.
    if (mCore != nullptr && action >= kTolvaneFirstMenuActionID && action <= kTolvaneLastMenuActionID) {
        mCore->AppDomenuitem(static_cast<long>(action), nullptr);
        return 1;
    }
    return 0;
}

void CIndesignMain::OnMenuUpdateState(std::vector<lh::ActionState>& states)
{
    if (mCore != nullptr)
        mCore->AppUpdatemenuitems(nullptr);
    mMenu.UpdateMenuStates(states);
}
