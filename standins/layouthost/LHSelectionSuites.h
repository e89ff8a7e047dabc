// LHSelectionSuites.h — plug-in parts of the selection architecture: a selection extension
// is registered for one kind of selection (layout, text or table) and hears, while the
// current selection is of its kind, what commands broadcast on the document. It may add keys
// to the selection attributes that changed; the selection's observers then learn of them.
#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHInterface.h"

namespace lh {

// The protocol of the document broadcast: what commands tell the document's observers.
enum : int32_t { kDocumentBroadcastProtocol = 0x0B0E };
// The state of a command when its notification goes out: it has been done.
enum : int32_t { kCommandDone = 2 };

// What one notification on the document broadcast carries.
struct BroadcastMessage {
    int32_t protocol = 0;            // the protocol the command notified on
    const Command* command = nullptr;
    int32_t commandState = 0;
};

// The selection attributes that changed: keys in ascending order, each with its data.
class SelectionAttributes {
public:
    bool Contains(ClassID key) const;
    // Adds the key in its place; a key already there keeps its data.
    void Insert(ClassID key, std::vector<uint8_t> data = {});
    bool IsEmpty() const { return mEntries.empty(); }
    std::vector<ClassID> Keys() const;

private:
    std::vector<std::pair<ClassID, std::vector<uint8_t>>> mEntries;
};

class SelectionExtension {
public:
    virtual ~SelectionExtension() = default;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
    // A notification of the document broadcast reached the selection.
    virtual void SelectionAttributeChanged(SelectionAttributes& changes, int32_t protocol,
                                           const BroadcastMessage& message) = 0;
    // The protocols whose notifications the extension wants to hear.
    virtual std::vector<int32_t> CreateObserverProtocolCollection() = 0;
};

// Registers the extension for selections of the kind (once; its Startup runs), and takes it
// away again (its Shutdown runs).
void AddSelectionExtension(SelectionKind kind, SelectionExtension* extension);
void RemoveSelectionExtension(SelectionExtension* extension);

// A command's notification on `protocol` as the selection sees it: every extension of the
// current selection's kind that listens on the protocol is asked on the document broadcast
// with the command done. When the changes are not empty, the transcript notes
// "selection attributes <keys>". Answers the changes.
SelectionAttributes BroadcastToSelection(const Command& source, int32_t protocol);

// Forgets every extension (a fresh host).
void ResetSelectionExtensions();

}  // namespace lh
