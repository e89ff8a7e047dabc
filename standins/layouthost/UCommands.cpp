// UCommands.cpp — command registry, processing, sequences with roll-back, scheduled
// commands, and the host's own commands (delete, move, group, ungroup, redraw).
#include "layouthost/LHCommands.h"

#include <algorithm>
#include <map>
#include <vector>

#include "layouthost/LHArrange.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureFit.h"
#include "layouthost/LHPages.h"
#include "layouthost/LHTaggedText.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

struct Scheduled {
    int priority;
    long order;
    std::unique_ptr<Command> cmd;
};

struct CommandState {
    std::map<ClassID, CommandFactory> registry;
    ErrorCode globalError = kSuccess;
    long depth = 0;
    // The documents the outermost sequence touched, by database handle: each keeps a journal
    // of its changes until the sequence ends. A sequence touches one or a few, and every
    // relink is one: a list that keeps its room.
    std::vector<int32_t> saved;
    std::vector<Scheduled> scheduled;
    long scheduledCount = 0;
    std::map<ClassID, std::vector<ErrorCode>> faults;
    std::function<void(const Command&, ErrorCode)> listener;
};

CommandState& State()
{
    static CommandState state;
    return state;
}

// Ends the journal of the document under `handle`, if it is still open: rolled back, or kept
// as it is.
void EndJournalOf(int32_t handle, bool rollBack)
{
    if (Database* db = Database::FromHandle(handle)) {
        if (rollBack)
            db->RollBackJournal();
        else
            db->EndJournal();
    }
}

// Ends the journals of the documents a sequence touched.
void EndSaved(std::vector<int32_t>& saved, bool rollBack)
{
    for (int32_t handle : saved)
        EndJournalOf(handle, rollBack);
    saved.clear();
}

// Whether the sequence touches the document under `handle` for the first time (it is noted).
bool FirstTouch(std::vector<int32_t>& saved, int32_t handle)
{
    if (std::find(saved.begin(), saved.end(), handle) != saved.end())
        return false;
    saved.push_back(handle);
    return true;
}

// Every item must be an object of the list's database for which `test` holds.
template <class Test>
bool AllItems(const UIDList& items, Test test)
{
    Database* db = items.GetDataBase();
    if (db == nullptr || items.IsEmpty())
        return false;
    for (UID uid : items.UIDs())
        if (!db->Exists(uid) || !test(*db, uid))
            return false;
    return true;
}

// Page items the user may change: none on a locked layer.
bool EditablePageItems(const UIDList& items)
{
    return AllItems(items, [](const Database& db, UID uid) {
        const Object* layer = db.Get(ItemLayer(db, uid));
        return IsPageItem(db, uid) && (layer == nullptr || !layer->locked);
    });
}

// Page items and the pictures inside frames, none on a locked layer.
bool MovableItems(const UIDList& items)
{
    return AllItems(items, [](const Database& db, UID uid) {
        const Object* o = db.Get(uid);
        const Object* layer = db.Get(ItemLayer(db, uid));
        bool picture = o != nullptr && o->cls == kImageClass && db.GetClass(o->parent) == kGraphicFrameClass;
        return (IsPageItem(db, uid) || picture) && (layer == nullptr || !layer->locked);
    });
}

class DeleteCmd : public Command {
public:
    DeleteCmd() : Command(kDeleteCmdClass, "Delete") {}
    ErrorCode Do() override
    {
        if (!EditablePageItems(GetItemList()))
            return kFailure;
        Database& db = *GetItemList().GetDataBase();
        for (UID uid : GetItemList().UIDs())
            if (db.Exists(uid))  // an item inside an earlier one went with it
                DeleteItem(db, uid);
        return kSuccess;
    }
};

class TransformCmd : public Command {
public:
    TransformCmd() : Command(kTransformCmdClass, "Move") {}
    ErrorCode Do() override
    {
        if (!MovableItems(GetItemList()))
            return kFailure;
        Database& db = *GetItemList().GetDataBase();
        for (UID uid : GetItemList().UIDs())
            MoveItemBy(db, uid, Data().point);
        ResultList() = GetItemList();
        return kSuccess;
    }
};

class GroupCmd : public Command {
public:
    GroupCmd() : Command(kGroupCmdClass, "Group") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || !CanGroup(*db, GetItemList()))
            return kFailure;
        UID group = GroupItems(*db, GetItemList());
        if (group == kInvalidUID)
            return kFailure;
        ResultList() = UIDList(db, {group});
        return kSuccess;
    }
};

class UngroupCmd : public Command {
public:
    UngroupCmd() : Command(kUngroupCmdClass, "Ungroup") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || !AllItems(GetItemList(), [](const Database& d, UID uid) { return d.GetClass(uid) == kGroupClass; }) ||
            !CanUngroup(*db, GetItemList()))
            return kFailure;
        ResultList() = UIDList(db);
        for (UID group : GetItemList().UIDs()) {
            std::vector<UID> freed;
            if (UngroupItem(*db, group, &freed) != kSuccess)
                return kFailure;
            for (UID uid : freed)
                ResultList().Append(uid);
        }
        return kSuccess;
    }
};

// Redrawing is the views' business; the model has nothing to change.
class RedrawItemCmd : public Command {
public:
    RedrawItemCmd() : Command(kRedrawItemCmdClass, "Redraw") {}
    ErrorCode Do() override { return kSuccess; }
    bool LowMemIsOK() const override { return true; }
};

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

CommandTable BuiltIns()
{
    CommandTable table;
    RegisterArrangeCommands(table);
    table.Add(kDeleteCmdClass, &Make<DeleteCmd>);
    table.Add(kTransformCmdClass, &Make<TransformCmd>);
    table.Add(kGroupCmdClass, &Make<GroupCmd>);
    table.Add(kUngroupCmdClass, &Make<UngroupCmd>);
    table.Add(kRedrawItemCmdClass, &Make<RedrawItemCmd>);
    RegisterPictureCommands(table);
    RegisterFitCommands(table);
    RegisterPageCommands(table);
    RegisterTextCommands(table);
    RegisterTaggedTextCommands(table);
    RegisterTextFlowCommands(table);
    return table;
}

std::map<ClassID, CommandFactory>& Registry()
{
    CommandState& s = State();
    if (s.registry.empty())
        s.registry = BuiltIns().byClass;
    return s.registry;
}

}  // namespace

void RegisterCommand(ClassID cls, CommandFactory factory)
{
    if (cls != kInvalidClass && factory != nullptr)
        Registry()[cls] = factory;
}

void UnregisterCommand(ClassID cls)
{
    Registry().erase(cls);
}

std::unique_ptr<Command> CreateCommand(ClassID cls)
{
    auto& reg = Registry();
    auto it = reg.find(cls);
    return it == reg.end() ? nullptr : it->second();
}

ErrorCode ProcessCommand(Command* cmd)
{
    CommandState& s = State();
    if (cmd == nullptr)
        return kFailure;
    bool alone = s.depth == 0;
    if (alone)
        s.globalError = kSuccess;
    else if (s.globalError != kSuccess)
        return s.globalError;  // an earlier step failed: the rest of the sequence does not run
    Database* db = cmd->GetItemList().GetDataBase();
    // A command alone keeps its own journal; in a sequence, the sequence keeps one per document.
    int32_t ownJournal = 0;  // no database has handle 0
    if (db != nullptr && (alone || FirstTouch(s.saved, db->Handle()))) {
        if (alone)
            ownJournal = db->Handle();
        db->BeginJournal();
    }

    ErrorCode err = kSuccess;
    auto fault = s.faults.find(cmd->GetClass());
    if (fault != s.faults.end() && !fault->second.empty()) {
        err = fault->second.front();
        fault->second.erase(fault->second.begin());
    } else {
        err = cmd->Do();
        if (err == kSuccess)
            err = s.globalError;  // a hook inside Do may cancel the command
    }
    if (err == kSuccess) {
        cmd->DoNotify();
        if (db != nullptr)
            db->SetDirty(true);
    } else {
        s.globalError = err;
    }
    if (ownJournal != 0)
        EndJournalOf(ownJournal, err != kSuccess);
    if (s.listener)
        s.listener(*cmd, err);
    return err;
}

ErrorCode ProcessSimpleCommand(ClassID cls, const UIDList& items, UIDList* results)
{
    std::unique_ptr<Command> cmd = CreateCommand(cls);
    if (cmd == nullptr)
        return kFailure;
    cmd->SetItemList(items);
    ErrorCode err = ProcessCommand(cmd.get());
    if (err == kSuccess && results != nullptr)
        *results = cmd->GetResultList();
    return err;
}

void ScheduleCommand(std::unique_ptr<Command> cmd, int priority)
{
    if (cmd == nullptr)
        return;
    CommandState& s = State();
    s.scheduled.push_back({priority, s.scheduledCount++, std::move(cmd)});
}

long RunScheduledCommands()
{
    CommandState& s = State();
    long ran = 0;
    while (!s.scheduled.empty()) {
        auto best = std::min_element(s.scheduled.begin(), s.scheduled.end(), [](const Scheduled& a, const Scheduled& b) {
            return a.priority != b.priority ? a.priority > b.priority : a.order < b.order;
        });
        std::unique_ptr<Command> cmd = std::move(best->cmd);
        s.scheduled.erase(best);
        ProcessCommand(cmd.get());
        ++ran;
    }
    return ran;
}

ErrorCode GetGlobalErrorCode() { return State().globalError; }
void SetGlobalErrorCode(ErrorCode code) { State().globalError = code; }

void BeginCommandSequence(const std::string&)
{
    CommandState& s = State();
    if (s.depth++ == 0) {
        s.globalError = kSuccess;
        EndSaved(s.saved, false);
    }
}

ErrorCode EndCommandSequence()
{
    CommandState& s = State();
    if (s.depth == 0)
        return kSuccess;
    if (--s.depth > 0)
        return kSuccess;
    ErrorCode err = s.globalError;
    EndSaved(s.saved, err != kSuccess);
    s.globalError = kSuccess;
    return err;
}

long CommandSequenceDepth() { return State().depth; }

void SetCommandListener(std::function<void(const Command&, ErrorCode)> listener)
{
    State().listener = std::move(listener);
}

}  // namespace lh

namespace lh_testing {

void FailNextCommand(lh::ClassID cls, lh::ErrorCode code)
{
    lh::State().faults[cls].push_back(code);
}

std::vector<std::pair<lh::ClassID, lh::CommandFactory>> BuiltInCommands()
{
    return lh::BuiltIns().added;
}

void ResetCommands()
{
    lh::CommandState& s = lh::State();
    s.faults.clear();
    s.scheduled.clear();
    lh::EndSaved(s.saved, false);
    s.depth = 0;
    s.globalError = lh::kSuccess;
    s.listener = nullptr;
    s.registry.clear();
}

}  // namespace lh_testing
