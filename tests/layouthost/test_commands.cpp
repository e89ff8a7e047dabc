// test_commands.cpp — the host's commands (delete, move, group, ungroup), plug-in command
// classes, command sequences with roll-back, the fault injector and scheduled commands.
#include "lh_test_support.h"

#include <set>
#include <typeinfo>

using namespace lh;
using lh_test::ExpectRectNear;

namespace {

// Runs the host's commands against a sample document whose fixed UIDs the expectations name, and
// checks geometry, stacking order and parentage afterwards. Where a command is refused or a
// sequence fails, the content is compared with a snapshot taken before, since nothing may remain
// of the attempt. Sequences nest: ending an inner one leaves its changes in place, and the end of
// the outermost keeps or restores everything according to the global error code. The command
// registry, listener, fault queue, schedule and error code are reached through free functions, not
// through a document, so they are shared by whatever a test runs.
class Commands : public lh_test::HostTest {
protected:
    // The document is a parameter because some tests hold two at once. The code is returned
    // unchecked, as several callers expect a failure.
    ErrorCode Move(Database* db, std::vector<UID> items, PMPoint delta)
    {
        auto cmd = CreateCommand(kTransformCmdClass);
        cmd->SetItemList(UIDList(db, std::move(items)));
        cmd->Data().point = delta;
        return ProcessCommand(cmd.get());
    }
};

// Deletes its items, then fails; counts its runs.
int gRefusals = 0;
// Does real damage before it fails, so a test can tell a roll-back from a command that never ran.
// The class number given to the base must match the one that the tests register the factory under.
class RefuseCmd : public Command {
public:
    RefuseCmd() : Command(700001, "Refuse") {}
    ErrorCode Do() override
    {
        ++gRefusals;
        // An empty UIDList has no database; the command then deletes nothing and still fails with
        // 5.
        if (Database* db = GetItemList().GetDataBase())
            for (UID uid : GetItemList().UIDs())
                DeleteItem(*db, uid);
        // Differs from kSuccess so that a test can recognise the command's own code when it comes
        // back through the host.
        return 5;
    }
};
std::unique_ptr<Command> MakeRefuse() { return std::make_unique<RefuseCmd>(); }

}  // namespace

TEST_F(Commands, DeleteTakesItemsWithEverythingUnderThem)
{
    auto db = LoadSample();
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40, 50})), kSuccess);
    for (UID gone : {40, 41, 42, 50, 51, 52})
        EXPECT_FALSE(db->Exists(gone)) << gone;
    // Items are listed from back to front, and those left keep their order: 46, 60, 40, 43, 50, 61
    // loses 40 and 50.
    EXPECT_EQ(TopLevelItems(*db, 30), (std::vector<UID>{46, 60, 43, 61}));
    EXPECT_TRUE(db->IsDirty());
    EXPECT_TRUE(db->Exists(70));  // frame 60 still shows the story
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {60})), kSuccess);
    EXPECT_FALSE(db->Exists(70));  // the last frame of the story took it along
    // The story must leave the root's list as well as the object table, or the root would name an
    // object that is gone.
    EXPECT_TRUE(db->Root().stories.empty());
}

TEST_F(Commands, MoveShiftsItemsInThePasteboard)
{
    auto db = LoadSample();
    // 51 lies inside group 50, yet the shift is measured on the pasteboard for it just as for the
    // top-level frame 40, which goes from {10, 10, 210, 110} to {15, 5, 215, 105}.
    ASSERT_EQ(Move(db.get(), {40, 51}, {5, -5}), kSuccess);
    ExpectRectNear(PathBoundsInPasteboard(*db, 40), {15, 5, 215, 105});
    ExpectRectNear(PathBoundsInPasteboard(*db, 51), {105, 495, 205, 595});
    // Moving page 31 off page 31 changes its owner page.
    ASSERT_EQ(Move(db.get(), {40}, {700, 0}), kSuccess);
    // Nothing set the page: it follows from where the item lies. Its left edge went from 15 to
    // 715.
    EXPECT_EQ(OwnerPage(*db, 40), 32);
}

TEST_F(Commands, GroupKeepsPositionsAndTakesTheFrontmostItemsPlace)
{
    auto db = LoadSample();
    // Measured before grouping, because the items get a new parent and must not appear to move.
    PMRect b46 = PathBoundsInPasteboard(*db, 46), b40 = PathBoundsInPasteboard(*db, 40);
    UIDList result;
    ASSERT_EQ(ProcessSimpleCommand(kGroupCmdClass, UIDList(db.get(), {40, 46}), &result), kSuccess);
    ASSERT_EQ(result.Length(), 1);
    UID group = result.At(0);
    EXPECT_EQ(db->GetClass(group), kGroupClass);
    // 40 on Pictures is in front of 46 on Background: the group goes where 40 was.
    EXPECT_EQ(TopLevelItems(*db, 30), (std::vector<UID>{60, group, 43, 50, 61}));
    // 46 came from another layer; the group as a whole sits on the layer of its frontmost item.
    EXPECT_EQ(ItemLayer(*db, group), 11);
    // Children are kept from back to front, whatever the order in the list, which named 40 first.
    EXPECT_EQ(db->Get(group)->children, (std::vector<UID>{46, 40}));
    ExpectRectNear(PathBoundsInPasteboard(*db, 46), b46);
    ExpectRectNear(PathBoundsInPasteboard(*db, 40), b40);
    ExpectRectNear(PathBoundsInPasteboard(*db, group), b46.Union(b40));
}

TEST_F(Commands, GroupRefusesWhatCannotBeGrouped)
{
    struct Case {
        std::vector<UID> items;
        const char* why;
    };
    const Case kCases[] = {
        {{40}, "one item"},
        {{50, 51}, "an item and its own group"},
        {{40, 84}, "items of two spreads"},
        {{40, 61}, "an item on a locked layer"},
        {{40, 31}, "a page"},
        {{40, 40}, "the same item twice"},
        {{40, 999}, "no such object"},
    };
    // Every case loads its own document, so a grouping accepted by mistake cannot spoil the cases
    // after it. The text in `why` names the case that failed.
    for (const Case& c : kCases) {
        auto db = LoadSample();
        DatabaseContent before = db->Snapshot();
        EXPECT_NE(ProcessSimpleCommand(kGroupCmdClass, UIDList(db.get(), c.items)), kSuccess) << c.why;
        EXPECT_TRUE(db->Content() == before) << c.why;
    }
}

TEST_F(Commands, UngroupPutsChildrenInTheGroupsPlace)
{
    auto db = LoadSample();
    // Turn the outer group so that its children's positions depend on its matrix.
    db->Get(82)->toParent = PMMatrix::Rotation(30).Then(PMMatrix::Translation(40, 60));
    // Taken after the matrix was set, so that they include the turn.
    PMRect b84 = PathBoundsInPasteboard(*db, 84), b86 = PathBoundsInPasteboard(*db, 86);
    UIDList freed;
    ASSERT_EQ(ProcessSimpleCommand(kUngroupCmdClass, UIDList(db.get(), {82}), &freed), kSuccess);
    // The freed items come back through the result list in their stacking order, which callers can
    // use as a new selection.
    EXPECT_EQ(freed.UIDs(), (std::vector<UID>{83, 86}));
    EXPECT_FALSE(db->Exists(82));
    // Both children stand where 82 stood, behind 87.
    EXPECT_EQ(TopLevelItems(*db, 80), (std::vector<UID>{83, 86, 87}));
    EXPECT_EQ(ItemLayer(*db, 86), 10);
    ExpectRectNear(PathBoundsInPasteboard(*db, 84), b84);
    // With 82 gone, 86 keeps its place only if the group's turn and shift were folded into its own
    // matrix. Dropping them would leave it unturned.
    ExpectRectNear(PathBoundsInPasteboard(*db, 86), b86);
    DatabaseContent before = db->Snapshot();
    EXPECT_NE(ProcessSimpleCommand(kUngroupCmdClass, UIDList(db.get(), {86})), kSuccess);  // not a group
    EXPECT_TRUE(db->Content() == before);
}

TEST_F(Commands, ItemsOnALockedLayerNeitherMoveNorGo)
{
    auto db = LoadSample();
    DatabaseContent before = db->Snapshot();
    // 40 could be deleted on its own; one item on a locked layer is enough to refuse the whole
    // list.
    EXPECT_NE(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40, 61})), kSuccess);
    EXPECT_NE(Move(db.get(), {61}, {1, 1}), kSuccess);
    EXPECT_TRUE(db->Content() == before);
}

TEST_F(Commands, FailedSequenceRestoresEveryDocumentExactly)
{
    auto db = LoadSample();
    // The second document shows that a sequence is not tied to the document it touched first.
    auto other = LoadSample();
    DatabaseContent before = db->Snapshot(), otherBefore = other->Snapshot();
    BeginCommandSequence("several steps");
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
    ASSERT_EQ(Move(db.get(), {43}, {3, 4}), kSuccess);
    ASSERT_EQ(ProcessSimpleCommand(kGroupCmdClass, UIDList(db.get(), {46, 60})), kSuccess);
    ASSERT_EQ(ProcessSimpleCommand(kUngroupCmdClass, UIDList(other.get(), {82})), kSuccess);
    // Written straight to the document, without a command, and still part of what the sequence
    // must restore.
    ASSERT_EQ(db->SetExtension(43, 0xA7104, {1, 2}), kSuccess);
    // Queued here and not earlier, as the next transform command takes the fault: the move of 43
    // above had to succeed first.
    lh_testing::FailNextCommand(kTransformCmdClass, 7);
    EXPECT_EQ(Move(db.get(), {43}, {1, 1}), 7);
    EXPECT_EQ(GetGlobalErrorCode(), 7);
    // Once the sequence failed, later steps do not run.
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {46})), 7);
    EXPECT_TRUE(db->Exists(46));
    EXPECT_EQ(EndCommandSequence(), 7);
    EXPECT_TRUE(db->Content() == before);
    EXPECT_TRUE(other->Content() == otherBefore);
    EXPECT_FALSE(db->IsDirty());
    // Ending the outermost sequence returns the error and clears it, so later commands are not
    // blocked by it.
    EXPECT_EQ(GetGlobalErrorCode(), kSuccess);
}

TEST_F(Commands, SequenceFailedByItsOwnerIsRolledBackToo)
{
    auto db = LoadSample();
    DatabaseContent before = db->Snapshot();
    BeginCommandSequence();
    BeginCommandSequence();  // nested: only the outermost restores
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
    EXPECT_EQ(EndCommandSequence(), kSuccess);
    EXPECT_FALSE(db->Exists(40));
    SetGlobalErrorCode(1);  // the guard of a failed operation sets its state
    // The error was set after the inner sequence had ended well, and the inner delete is undone
    // all the same.
    EXPECT_EQ(EndCommandSequence(), 1);
    EXPECT_TRUE(db->Content() == before);
}

TEST_F(Commands, ARootChangedInANestedSequenceIsRolledBackByTheOuter)
{
    // Deleting the last frame of a story takes the story out of the document's root.
    auto db = LoadSample();
    DatabaseContent before = db->Snapshot();
    BeginCommandSequence();
    // This move leaves the root alone, so the root's old state is first kept by the inner
    // sequence. It has to be handed to the outer one when the inner ends; otherwise the story list
    // would stay empty after the roll-back.
    ASSERT_EQ(Move(db.get(), {43}, {1, 0}), kSuccess);
    BeginCommandSequence();
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {60})), kSuccess);
    EXPECT_EQ(EndCommandSequence(), kSuccess);
    ASSERT_TRUE(db->Root().stories.empty());
    SetGlobalErrorCode(1);
    EXPECT_EQ(EndCommandSequence(), 1);
    EXPECT_TRUE(db->Content() == before);
    // Kept, the same nest is one step of the undo history, root and all.
    BeginCommandSequence();
    ASSERT_EQ(Move(db.get(), {43}, {1, 0}), kSuccess);
    BeginCommandSequence();
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {60})), kSuccess);
    EXPECT_EQ(EndCommandSequence(), kSuccess);
    EXPECT_EQ(EndCommandSequence(), kSuccess);
    // A single undo takes back both the move and the delete, though they ran at different depths.
    ASSERT_EQ(db->Undo(), kSuccess);
    EXPECT_TRUE(db->Content().objects == before.objects);
    EXPECT_TRUE(db->Content().root == before.root);
}

TEST_F(Commands, SuccessfulSequenceKeepsItsChanges)
{
    auto db = LoadSample();
    BeginCommandSequence();
    ASSERT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
    ASSERT_EQ(Move(db.get(), {43}, {1, 0}), kSuccess);
    EXPECT_EQ(EndCommandSequence(), kSuccess);
    EXPECT_FALSE(db->Exists(40));
    ExpectRectNear(PathBoundsInPasteboard(*db, 43), {11, 200, 111, 300});
    // Each begin needs its end: a sequence left open would take in the commands that follow it.
    EXPECT_EQ(CommandSequenceDepth(), 0);
}

TEST_F(Commands, CommandOutsideASequenceRollsBackAlone)
{
    auto db = LoadSample();
    RegisterCommand(700001, &MakeRefuse);
    // The command changed the document before it failed: the change must not stay.
    DatabaseContent before = db->Snapshot();
    // The counter is a global that other tests raise too, so it is reset before it is compared.
    gRefusals = 0;
    EXPECT_EQ(ProcessSimpleCommand(700001, UIDList(db.get(), {40})), 5);
    // One run shows that the command did execute and delete, and that the unchanged content below
    // is the work of the roll-back.
    EXPECT_EQ(gRefusals, 1);
    EXPECT_EQ(GetGlobalErrorCode(), 5);  // the caller reads it after the command
    EXPECT_TRUE(db->Content() == before);
    // The next command starts afresh.
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40, 31})), kFailure);  // 31 is a page
    EXPECT_TRUE(db->Exists(40));
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
    // Outside a sequence the stored error lasts until the next command, whose own outcome replaces
    // it.
    EXPECT_EQ(GetGlobalErrorCode(), kSuccess);
}

TEST_F(Commands, FaultInjectorFailsTheQueuedCommandsOnly)
{
    auto db = LoadSample();
    // Faults for one class queue up and are used one per command, in the order given: 3, then 4,
    // then the real delete.
    lh_testing::FailNextCommand(kDeleteCmdClass, 3);
    lh_testing::FailNextCommand(kDeleteCmdClass, 4);
    EXPECT_EQ(Move(db.get(), {40}, {1, 1}), kSuccess);  // another class is untouched
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), 3);
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), 4);
    EXPECT_TRUE(db->Exists(40));
    EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
}

TEST_F(Commands, PlugInClassesAndTheListener)
{
    EXPECT_EQ(CreateCommand(700001), nullptr);
    // An unknown class is an ordinary failure, not a crash, even with an empty list.
    EXPECT_EQ(ProcessSimpleCommand(700001, UIDList()), kFailure);
    RegisterCommand(700001, &MakeRefuse);
    std::vector<std::string> seen;
    // Called with each processed command and its result. The lambda refers to the local `seen`, so
    // it must not be called once this test is over.
    SetCommandListener([&](const Command& cmd, ErrorCode err) { seen.push_back(cmd.GetName() + "=" + std::to_string(err)); });
    ASSERT_NE(CreateCommand(700001), nullptr);
    ProcessSimpleCommand(700001, UIDList());
    UnregisterCommand(700001);
    EXPECT_EQ(CreateCommand(700001), nullptr);
    // A single entry: making a command without processing it is not reported, and the failed
    // attempt above came before the listener was set.
    EXPECT_EQ(seen, (std::vector<std::string>{"Refuse=5"}));
}

// Each of the host's own classes is claimed once and makes a command of that class and of
// its own kind: a class number that two parts claim would leave one of them unreachable.
TEST_F(Commands, EveryBuiltInClassMakesACommandOfItsOwn)
{
    std::set<ClassID> seen;
    auto builtIns = lh_testing::BuiltInCommands();
    // Guards the loop below, which would pass without checking anything if the list came back
    // empty.
    ASSERT_GT(builtIns.size(), 30u);
    for (const auto& [cls, factory] : builtIns) {
        // insert() reports false in `second` when the class is already in the set, which is how a
        // double claim shows.
        EXPECT_TRUE(seen.insert(cls).second) << "class 0x" << std::hex << cls << " is claimed twice";
        std::unique_ptr<Command> made = factory();
        ASSERT_NE(made, nullptr) << std::hex << cls;
        EXPECT_EQ(made->GetClass(), cls) << made->GetName();
        // Made through the registry this time. If another factory had taken the number, this
        // object would be of a different kind from the one that the listed factory made.
        std::unique_ptr<Command> created = CreateCommand(cls);
        ASSERT_NE(created, nullptr) << std::hex << cls;
        // Applied to the objects and not to the pointers, typeid gives the actual derived class.
        EXPECT_TRUE(typeid(*created) == typeid(*made)) << "the registry makes another kind for 0x" << std::hex << cls;
    }
}

TEST_F(Commands, ScheduledCommandsRunByPriorityThenOrder)
{
    std::vector<std::string> order;
    SetCommandListener([&](const Command& cmd, ErrorCode) { order.push_back(cmd.GetName()); });
    const std::pair<const char*, int> kQueued[] = {{"low", 1}, {"high", 5}, {"low2", 1}, {"mid", 3}};
    for (const auto& [name, priority] : kQueued) {
        // A redraw command without items serves as a carrier here; its name is what the listener
        // records.
        auto cmd = CreateCommand(kRedrawItemCmdClass);
        cmd->SetName(name);
        // The queue takes over ownership, so `cmd` is empty afterwards and must not be used.
        ScheduleCommand(std::move(cmd), priority);
    }
    EXPECT_EQ(RunScheduledCommands(), 4);
    // Larger numbers run first: 5, 3, then the two of priority 1 in the order they were scheduled.
    EXPECT_EQ(order, (std::vector<std::string>{"high", "mid", "low", "low2"}));
    // Running the queue also empties it, so no command runs twice.
    EXPECT_EQ(RunScheduledCommands(), 0);
}

TEST_F(Commands, NestedSequencesThatChangeTheSameItemUndoAndRedoAsOneStep)
{
    // The outer sequence moves item 43 first; the inner one moves it again and deletes 40.
    // What the outer kept of 43 is the oldest state and must win over the inner's.
    auto db = LoadSample();
    DatabaseContent before = db->Snapshot();
    // Leaves the outer sequence open on purpose, so that the caller can choose between failing it
    // and keeping it. Every call must be followed by one EndCommandSequence().
    auto nest = [&] {
        BeginCommandSequence();
        EXPECT_EQ(Move(db.get(), {43}, {1, 0}), kSuccess);
        BeginCommandSequence();
        EXPECT_EQ(Move(db.get(), {43}, {0, 2}), kSuccess);
        EXPECT_EQ(ProcessSimpleCommand(kDeleteCmdClass, UIDList(db.get(), {40})), kSuccess);
        EXPECT_EQ(EndCommandSequence(), kSuccess);
    };
    nest();
    SetGlobalErrorCode(1);
    EXPECT_EQ(EndCommandSequence(), 1);
    EXPECT_TRUE(db->Content() == before) << "roll-back returns 43 to where it was before both moves";
    // A sequence that was rolled back leaves no step in the undo history.
    EXPECT_FALSE(db->CanUndo());

    nest();
    ASSERT_EQ(EndCommandSequence(), kSuccess);
    DatabaseContent after = db->Snapshot();
    // Both moves add up: {10, 200, 110, 300} shifted by (1, 0) and then by (0, 2).
    ExpectRectNear(PathBoundsInPasteboard(*db, 43), {11, 202, 111, 302});
    // A lone command after it is a step of its own.
    ASSERT_EQ(Move(db.get(), {46}, {5, 5}), kSuccess);
    DatabaseContent last = db->Snapshot();
    // The second round shows that undo and redo leave the history fit to be walked again. In each
    // round the first undo takes back the lone move of 46 and the second the whole nest.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(db->Undo(), kSuccess);
        EXPECT_TRUE(db->Content().objects == after.objects);
        ASSERT_EQ(db->Undo(), kSuccess);
        EXPECT_TRUE(db->Content().objects == before.objects);
        EXPECT_FALSE(db->CanUndo());
        ASSERT_EQ(db->Redo(), kSuccess);
        EXPECT_TRUE(db->Content().objects == after.objects);
        ASSERT_EQ(db->Redo(), kSuccess);
        EXPECT_TRUE(db->Content().objects == last.objects);
        EXPECT_FALSE(db->CanRedo());
    }
}
