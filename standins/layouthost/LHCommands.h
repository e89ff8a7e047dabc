// LHCommands.h — commands and command sequences. Every change to a document goes through a
// command made from its class number. The outermost sequence keeps a copy of each document
// it touches and puts it back when the global error code is set at its end; a command run
// outside any sequence is rolled back alone when it fails.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

namespace lh {

// Classes of the commands the host itself answers.
enum : ClassID {
    kUngroupCmdClass = 1028,
    kGroupCmdClass = 1029,
    kDeleteCmdClass = 3842,
    kRedrawItemCmdClass = 11268,
    kTransformCmdClass = 11332,  // moves the items (pictures in frames too) by `point` (pasteboard coordinates)
};

// What a command works with besides its items; each class reads the fields it needs.
struct CommandData {
    PMPoint point;
    PMReal real = 0;
    PMRect rect;
    int32_t mode = 0;
    UIDRef target;
    HostString text;
    HostString text2;  // a second text (a section's marker)
    std::vector<PMReal> values;  // a list of measures (tab stops)
    std::vector<uint8_t> bytes;
    int32_t start = 0;  // a text range: [start, start + length)
    int32_t length = 0;
};

class Command {
public:
    Command(ClassID cls, const std::string& name) : mClass(cls), mName(name) {}
    virtual ~Command() = default;

    ClassID GetClass() const { return mClass; }
    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    const UIDList& GetItemList() const { return mItems; }
    void SetItemList(const UIDList& items) { mItems = items; }
    void SetItemList(UIDList&& items) { mItems = std::move(items); }
    CommandData& Data() { return mData; }
    const UIDList& GetResultList() const { return mResults; }
    UIDList& ResultList() { return mResults; }

    // The change itself; a non-zero code fails the command.
    virtual ErrorCode Do() = 0;
    // Runs after a successful Do.
    virtual void DoNotify() {}
    virtual bool LowMemIsOK() const { return false; }

private:
    ClassID mClass;
    std::string mName;
    UIDList mItems;
    CommandData mData;
    UIDList mResults;
};

typedef std::unique_ptr<Command> (*CommandFactory)();

// The host's own command classes as its parts add them. Every addition is kept in order as
// well, so that a class number that two parts claim can be found (the later one would
// silently replace the earlier in the registry).
struct CommandTable {
    std::map<ClassID, CommandFactory> byClass;
    std::vector<std::pair<ClassID, CommandFactory>> added;
    void Add(ClassID cls, CommandFactory factory)
    {
        byClass[cls] = factory;
        added.emplace_back(cls, factory);
    }
};

// Plug-ins add their own classes; a class registered twice keeps the later factory.
void RegisterCommand(ClassID cls, CommandFactory factory);
void UnregisterCommand(ClassID cls);
// A new command of the class, or null for an unknown class.
std::unique_ptr<Command> CreateCommand(ClassID cls);

// Runs a command (see the header comment); its code, also set as the global error code
// when it is not 0.
ErrorCode ProcessCommand(Command* cmd);
// Creates the command of the class on the items, runs it and hands back its results.
ErrorCode ProcessSimpleCommand(ClassID cls, const UIDList& items, UIDList* results = nullptr);
// Queues a command that the host runs between events, highest priority first.
void ScheduleCommand(std::unique_ptr<Command> cmd, int priority);
long RunScheduledCommands();  // how many ran

ErrorCode GetGlobalErrorCode();
void SetGlobalErrorCode(ErrorCode code);

// Opens a sequence; the outermost one starts with the global error code cleared.
void BeginCommandSequence(const std::string& name = "");
// Closes the innermost sequence. Closing the outermost one with the global error code
// set restores every document it touched, clears the code and answers it; else 0.
ErrorCode EndCommandSequence();
long CommandSequenceDepth();

// Sees every command the host ran, with its code (the host program's transcript).
void SetCommandListener(std::function<void(const Command&, ErrorCode)> listener);

}  // namespace lh
