// UWorkspace.cpp — the session's preferences (measurement, page set-up), the shortcut
// manager and the print styles.
#include "layouthost/LHInterface.h"
#include "layouthost/LHTaggedText.h"
#include "layouthost/LHTextModel.h"

#include <algorithm>

#include "layouthost/LHExport.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPrinting.h"

namespace lh {

// Keeps the session's preferences, shortcut bindings and print style names in one process-wide
// object, built on first use. Measurement and PageSetup hand out live references into it, so a
// write through them takes effect at once. Shortcuts and print styles change through functions
// that keep each key combination within a context, and each style name, unique. ResetInterface
// restores the defaults here and also calls the resets for the selection, text clipboard and
// tagged-text filters.
void ResetSelection();  // USelection.cpp

namespace {

struct Workspace {
    MeasurePrefs measure;
    PageSetupPrefs pageSetup;
    std::vector<Shortcut> shortcuts;
    std::vector<std::string> printStyles{"[Default]"};
};

Workspace& Space()
{
    static Workspace space;
    return space;
}

}  // namespace

MeasurePrefs& Measurement()
{
    return Space().measure;
}

PageSetupPrefs& PageSetup()
{
    return Space().pageSetup;
}

bool ShortcutManagerReady()
{
    return true;
}

ErrorCode BindShortcut(const std::string& context, int32_t key, int32_t modifiers, ActionID action)
{
    // Action 0 is refused because ActionForShortcut returns 0 for an unbound key.
    if (context.empty() || key == 0 || action == 0)
        return kFailure;
    std::vector<Shortcut>& all = Space().shortcuts;
    // Dropping the old binding first means rebinding replaces it, while one action may still hold
    // several combinations.
    all.erase(std::remove_if(all.begin(), all.end(),
                             [&](const Shortcut& s) { return s.context == context && s.key == key && s.modifiers == modifiers; }),
              all.end());
    all.push_back({context, key, modifiers, action});
    return kSuccess;
}

ActionID ActionForShortcut(const std::string& context, int32_t key, int32_t modifiers)
{
    for (const Shortcut& s : Space().shortcuts)
        if (s.context == context && s.key == key && s.modifiers == modifiers)
            return s.action;
    return 0;
}

std::vector<Shortcut> ShortcutsOfAction(ActionID action)
{
    std::vector<Shortcut> out;
    for (const Shortcut& s : Space().shortcuts)
        if (s.action == action)
            out.push_back(s);
    return out;
}

void RemoveShortcutsOf(ActionID action)
{
    std::vector<Shortcut>& all = Space().shortcuts;
    all.erase(std::remove_if(all.begin(), all.end(), [&](const Shortcut& s) { return s.action == action; }), all.end());
}

const std::vector<std::string>& PrintStyles()
{
    return Space().printStyles;
}

long FindPrintStyle(const std::string& name)
{
    // This name stands for entry 0, which holds because AddPrintStyle only appends after
    // "[Default]".
    if (name == "kPrSt_DefaultName")
        return 0;
    const std::vector<std::string>& styles = Space().printStyles;
    auto it = std::find(styles.begin(), styles.end(), name);
    return it == styles.end() ? -1 : static_cast<long>(it - styles.begin());
}

ErrorCode AddPrintStyle(const std::string& name)
{
    if (name.empty() || FindPrintStyle(name) >= 0)
        return kFailure;
    Space().printStyles.push_back(name);
    return kSuccess;
}

ErrorCode PrintToPostScriptFile(const Database& db, const std::string& style, long first, long last, const std::string& file,
                                std::string* error)
{
    if (FindPrintStyle(style) < 0) {
        if (error != nullptr)
            *error = "no print style \"" + style + "\"";
        return kFailure;
    }
    return RunPostScriptPrintJob(db, file, first, last, error);
}

void ResetInterface()
{
    // Assigning in place keeps references from Measurement and PageSetup valid, now showing
    // defaults, but a reference or iterator to a single print style does not survive.
    Space() = Workspace();
    ResetSelection();
    ClearTextClipboard();
    ResetTaggedTextFilters();
}

}  // namespace lh
