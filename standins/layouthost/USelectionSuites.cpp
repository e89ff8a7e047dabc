// USelectionSuites.cpp — the registry of selection extensions, the sorted attribute changes
// and the document broadcast to the extensions of the current selection.
#include "layouthost/LHSelectionSuites.h"

#include <algorithm>
#include <string>

#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Keeps one process-wide list of extension pointers, each paired with a selection kind, and lets
// those that match the current selection react to a finished command. Their answers gather in a
// SelectionAttributes, whose entries stay sorted by key with no key twice. The list does not own
// the extensions, so each must outlive its registration.
std::vector<std::pair<SelectionKind, SelectionExtension*>>& Extensions()
{
    static std::vector<std::pair<SelectionKind, SelectionExtension*>> list;
    return list;
}

}  // namespace

bool SelectionAttributes::Contains(ClassID key) const
{
    return std::any_of(mEntries.begin(), mEntries.end(), [key](const auto& e) { return e.first == key; });
}

// The first data given for a key wins and later data for it is dropped. With keys 3 and 7 held, 5
// goes in before 7, and a second 7 changes nothing.
void SelectionAttributes::Insert(ClassID key, std::vector<uint8_t> data)
{
    auto at = std::lower_bound(mEntries.begin(), mEntries.end(), key, [](const auto& e, ClassID k) { return e.first < k; });
    if (at != mEntries.end() && at->first == key)
        return;
    mEntries.insert(at, {key, std::move(data)});
}

std::vector<ClassID> SelectionAttributes::Keys() const
{
    std::vector<ClassID> keys;
    for (const auto& e : mEntries)
        keys.push_back(e.first);
    return keys;
}

void AddSelectionExtension(SelectionKind kind, SelectionExtension* extension)
{
    auto& list = Extensions();
    // One extension has at most one entry, whatever kind is given the second time, so its Startup
    // runs once per registration.
    if (extension == nullptr ||
        std::any_of(list.begin(), list.end(), [extension](const auto& e) { return e.second == extension; }))
        return;
    list.emplace_back(kind, extension);
    extension->Startup();
}

void RemoveSelectionExtension(SelectionExtension* extension)
{
    auto& list = Extensions();
    auto at = std::find_if(list.begin(), list.end(), [extension](const auto& e) { return e.second == extension; });
    if (at == list.end())
        return;
    // Taken off the list before Shutdown runs, so a broadcast started from there no longer reaches
    // it.
    list.erase(at);
    extension->Shutdown();
}

SelectionAttributes BroadcastToSelection(const Command& source, int32_t protocol)
{
    SelectionAttributes changes;
    SelectionKind kind = CurrentSelection().kind;
    BroadcastMessage message{protocol, &source, kCommandDone};
    // A copy: an extension may take itself away while it is asked.
    std::vector<std::pair<SelectionKind, SelectionExtension*>> list = Extensions();
    for (const auto& [forKind, extension] : list) {
        if (forKind != kind)
            continue;
        std::vector<int32_t> protocols = extension->CreateObserverProtocolCollection();
        // An extension is told only of protocols it asked for itself.
        if (std::find(protocols.begin(), protocols.end(), protocol) != protocols.end())
            extension->SelectionAttributeChanged(changes, kDocumentBroadcastProtocol, message);
    }
    if (!changes.IsEmpty()) {
        std::string line = "selection attributes";
        for (ClassID key : changes.Keys())
            line += " " + std::to_string(key);
        Application::Get().Note(line);
    }
    return changes;
}

void ResetSelectionExtensions()
{
    // No Shutdown is called here, unlike in RemoveSelectionExtension.
    Extensions().clear();
}

}  // namespace lh
