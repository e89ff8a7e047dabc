// HostProgram.cpp — `layouthost`: loads the plug-in bundles of a folder, starts them, plays
// a script of user actions and prints a transcript of what happened.
//
//   layouthost --plugins DIR [--script FILE] [--transcript FILE] [--snapshots DIR] [--realtime]
//              [--system-version BCD] [--language ID] [documents...]
//   layouthost --help
//
// Exit status: 0; 1 when a step of the script failed (a "! " line in the transcript: an
// action that could not be played, a window whose modal loop gave up while it waited for the
// user, a failed document step), a snapshot could not be written or the host could not start;
// 2 for bad options, a language the product has no texts for, or a bad script. A queued action
// nothing asked for is noted as "not needed", no failure.
//
// Script lines (one action each; blank lines and lines starting with '#' are skipped):
//   open PATH | new [NAME] | save | saveas PATH | close
//   menu MENU:PATH | action ID | click DIALOG ITEM | answer BUTTON | reply BUTTON
//   press ITEM | dismiss ITEM | closebox | idle TICKS | quit
//   select UID... | place FRAME PATH | relink FRAME PATH | embed FRAME | refresh
//   export pdf|ps FIRST LAST PATH
// `click` clicks a widget of an open host dialog, or into a shown panel of the host (DIALOG its
// title, ITEM its widget id or a child's), which the next idle pass tells it was activated.
// `place` fills an empty frame (0: a new frame on the front view's page and layer) or
// relinks a filled one; FIRST and LAST are page numbers, -1 for the first resp. last page.
// `answer` queues the button for the host's next alert, `reply` for the next alert a plug-in
// shows through the system's standard alert (its windows' questions and messages); each such
// alert is written to the transcript. Windows that run modally run inside the menu choice that
// opens them, so their replies are queued before it. `press` queues, in the same way, a click
// on item ITEM of a plug-in's window, made once that item can be clicked (shown and enabled)
// and the window waits for the user: the way a user waits for a button to come on. `dismiss`
// queues a click on item ITEM of the next window a plug-in opens modally above another of its
// modal windows (a message or a question over a working window), made once it is up; it is
// offered to no other window.
// `closebox` queues a click on the close box of the window that waits for the user. ITEM is
// the window's own item by number, or PAGE:ITEM for item ITEM of the window's tab page PAGE
// (counted from 1 in tab order): the window and each of its pages number their items from 1.
// Relative paths are taken from the script's folder. `--snapshots DIR` writes a PNG of each
// window when it is shown, when a step of its work ends, before it closes and after each
// action (Snapshots.h).
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <deque>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/testing_alerts.h"
#include "HIToolbox/testing_databrowser.h"
#include "HIToolbox/testing_mlte.h"
#include "HIToolbox/testing_toolkit.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHExport.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPanels.h"
#include "layouthost/LHPlugIn.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSessionFacts.h"
#include "QMExtensions.h"
#include "Snapshots.h"
#include "script/ScriptReader.h"

namespace {

// The buffer of a transcript written in blocks.
constexpr size_t kTranscriptBlock = 64 * 1024;
// The most passes --modal-passes takes.
constexpr long kMostModalPasses = 1000000000;

using lhscript::Action;
using lhscript::ItemName;
using lhscript::LineRead;
using lhscript::ParseLine;
using lhscript::ParseNumber;
using lhscript::ReadLine;
using lhscript::ReadScript;
using lhscript::Trim;

struct Options {
    std::string pluginDir;
    std::string script;
    std::string transcript;
    std::string snapshots;
    bool realtime = false;
    std::string systemVersion;  // e.g. 0x1058
    std::string language;       // the preferences' first language id
    std::string modalPasses;    // the passes a window's modal loop runs before it gives up
    std::vector<std::string> documents;
    bool help = false;
};

struct LoadedPlugIn {
    std::string name;
    void* handle = nullptr;
    lh::PlugIn* plugIn = nullptr;
};

const char* const kUsage =
    "usage: layouthost --plugins DIR [--script FILE] [--transcript FILE] [--snapshots DIR] [--realtime]\n"
    "                  [--system-version BCD] [--language ID] [--modal-passes N] [DOCUMENT...]\n"
    "       layouthost --help\n";

// The languages the product has texts for: the ids --language takes.
struct Language {
    int32_t id;
    const char* name;
};
const Language kLanguages[] = {{lh::kLanguageEnglishUS, "English"}, {lh::kLanguageGerman, "German"}};

const char* const kHelp =
    "layouthost plays a script of user actions in the layout-application stand-in, with the plug-in\n"
    "bundles of a folder loaded, and writes a transcript of every step it took.\n"
    "\n"
    "  --plugins DIR         loads the .InDesignPlugin bundles of DIR (the build's Plug-Ins folder)\n"
    "  --script FILE         plays FILE, one action a line (below); relative paths in it are taken\n"
    "                        from its folder\n"
    "  --transcript FILE     writes the transcript to FILE instead of standard output\n"
    "  --snapshots DIR       writes a PNG of each window when it is shown and after each action\n"
    "  --realtime            runs on the real clock; without --script, reads the actions from\n"
    "                        standard input\n"
    "  --modal-passes N      a window's modal loop gives up after N passes (100000; the main\n"
    "                        window's job over tens of thousands of boxes takes more)\n"
    "  --system-version BCD  the system version the host reports (0x1058: 10.5.8)\n"
    "  --language ID         the language of the product's windows and menus: 257 English (the\n"
    "                        default) or 19 German; menu paths are written in that language\n"
    "  DOCUMENT...           documents (.lhd) opened before the script runs\n"
    "  --help                prints this text\n"
    "\n"
    "Script actions, one a line (# starts a comment):\n"
    "  open PATH | new [NAME] | save | saveas PATH | close | quit\n"
    "  menu MENU:PATH | action ID    chooses a menu item, for example\n"
    "                                menu Main:Plugin_Menu:Quillmoor:Main Window...\n"
    "  click DIALOG ITEM             clicks an item of an open host dialog, or into a shown panel\n"
    "                                (DIALOG its title, ITEM its widget id or a child widget's)\n"
    "  idle TICKS                    lets idle time pass, 1/60 s a tick\n"
    "  select UID... | place FRAME PATH | relink FRAME PATH | embed FRAME | refresh\n"
    "  export pdf|ps FIRST LAST PATH exports pages (-1: the first resp. last page)\n"
    "What the user does in a plug-in's windows is queued ahead of the menu choice that opens\n"
    "them and played when it fits what the screen shows (ITEM is the window's item number,\n"
    "PAGE:ITEM item ITEM of its tab page PAGE):\n"
    "  answer N | reply N            answers the host's next alert, or the plug-in's next alert or\n"
    "                                message, with button N (1-3)\n"
    "  press ITEM                    clicks the item of the window that waits for the user\n"
    "  dismiss ITEM                  clicks the item of a window above another (a message)\n"
    "  type ITEM [TEXT]              types TEXT over what the edit field holds\n"
    "  drop ITEM PATH[|PATH...]      drops the files onto the item\n"
    "  choose ITEM ENTRY             chooses the entry (its text, or its number from 1) of a popup\n"
    "  check ITEM ROW                clicks the check box of the row (its first column's text, or\n"
    "                                its number from 1) of a list; a picture's found files show\n"
    "                                under its row once the row is open, with its name: a text\n"
    "                                more than one row shows is refused, with their numbers\n"
    "  disclose ITEM ROW             clicks the triangle of the row (as for check; of the rows a\n"
    "                                text names, the one with a triangle): opens a closed row,\n"
    "                                closes an open one\n"
    "  closebox                      clicks the close box of the window that waits for the user\n"
    "\n"
    "Environment:\n"
    "  QM_PREFS_DIR    the preferences folder; without it $XDG_CONFIG_HOME, else ~/.config. The\n"
    "                  product's settings are HARROWBY/InDesignCS4/Quillmoor.prf in it\n"
    "  QM_TEMP_DIR     the temporary folder; without it Quillmoor-<uid> in $TMPDIR, else in /tmp.\n"
    "                  The product's HTML pages and previews go to HARROWBY/InDesignCS4 in it\n"
    "  QM_ROOT_VOLUME  the name of the root volume in colon paths (Root without it)\n"
    "\n"
    "Exit status: 0 when every step was played (queued actions nothing asked for are noted as\n"
    "\"not needed\"); 1 when a step failed (a \"! \" line in the transcript: an action that could\n"
    "not be played, a window left waiting for the user, a document not opened or saved) or the\n"
    "host could not start; 2 for bad options, a language without texts or a bad script.\n";

int Usage()
{
    fputs(kUsage, stderr);
    return 2;
}

// The id of a language the product has texts for, or false with the ids that are.
bool ParseLanguage(const std::string& text, int32_t& id)
{
    long number = 0;
    if (ParseNumber(text, 0, 0xFFFF, number))
        for (const Language& language : kLanguages)
            if (language.id == number) {
                id = language.id;
                return true;
            }
    std::string known;
    for (const Language& language : kLanguages)
        known += std::string(known.empty() ? "" : ", ") + std::to_string(language.id) + " " + language.name;
    fprintf(stderr, "layouthost: the product has no texts for language %s (it has: %s)\n", text.c_str(), known.c_str());
    return false;
}

bool ParseOptions(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        if (a == "--plugins") {
            if (!value(o.pluginDir))
                return false;
        } else if (a == "--script") {
            if (!value(o.script))
                return false;
        } else if (a == "--transcript") {
            if (!value(o.transcript))
                return false;
        } else if (a == "--snapshots") {
            if (!value(o.snapshots))
                return false;
        } else if (a == "--system-version") {
            if (!value(o.systemVersion))
                return false;
        } else if (a == "--language") {
            if (!value(o.language))
                return false;
        } else if (a == "--modal-passes") {
            if (!value(o.modalPasses))
                return false;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--help") {
            o.help = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return false;
        } else {
            o.documents.push_back(a);
        }
    }
    return o.help || !o.pluginDir.empty();
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> SortedEntries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The path from the working folder, without "." elements; empty: the working folder.
std::string Absolute(const std::string& path)
{
    std::string out = path;
    if (path.empty() || path[0] != '/') {
        char* cwd = getcwd(nullptr, 0);
        out = cwd == nullptr ? path : std::string(cwd) + (path.empty() ? "" : "/" + path);
        free(cwd);
    }
    for (size_t at = out.find("/./"); at != std::string::npos; at = out.find("/./"))
        out.erase(at, 2);
    if (out.size() > 2 && out.compare(out.size() - 2, 2, "/.") == 0)
        out.erase(out.size() - 2);
    return out;
}

// The executable of a bundle: Contents/MacOS/<bundle name>, else the only file there.
std::string BundleExecutable(const std::string& bundle, const std::string& name)
{
    std::string macos = bundle + "/Contents/MacOS";
    std::string base = name.substr(0, name.rfind('.'));
    if (IsFile(macos + "/" + base))
        return macos + "/" + base;
    std::vector<std::string> files;
    for (const std::string& entry : SortedEntries(macos))
        if (IsFile(macos + "/" + entry))
            files.push_back(entry);
    return files.size() == 1 ? macos + "/" + files[0] : "";
}

bool LoadPlugIns(const std::string& dir, std::vector<LoadedPlugIn>& loaded, std::string& error)
{
    if (!IsFolder(dir)) {
        error = "no plug-in folder " + dir;
        return false;
    }
    const std::string suffix = ".InDesignPlugin";
    for (const std::string& name : SortedEntries(dir)) {
        if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        std::string bundle = Absolute(dir + "/" + name);
        if (!IsFolder(bundle))
            continue;
        std::string exe = BundleExecutable(bundle, name);
        if (exe.empty()) {
            error = "plug-in " + name + " has no executable in Contents/MacOS";
            return false;
        }
        void* handle = dlopen(exe.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* why = dlerror();
            error = "cannot load plug-in " + name + ": " + (why == nullptr ? "unknown error" : why);
            return false;
        }
        auto get = reinterpret_cast<lh::GetPlugInProc>(dlsym(handle, "GetPlugIn"));
        lh::PlugIn* plugIn = get == nullptr ? nullptr : get();
        if (plugIn == nullptr) {
            dlclose(handle);
            error = "plug-in " + name + (get == nullptr ? " exports no GetPlugIn" : " answered no plug-in object");
            return false;
        }
        loaded.push_back({name, handle, plugIn});
        if (plugIn->GetPluginID() != 0)
            lh::RegisterPlugIn(plugIn->GetPluginID(), bundle);
        lh::Application::Get().Note("plug-in loaded \"" + name + "\"");
        if (plugIn->Load(&lh::Application::Get()) == 0)
            lh::Application::Get().Note("plug-in \"" + name + "\" refused to load");
    }
    return true;
}

void UnloadPlugIns(std::vector<LoadedPlugIn>& loaded)
{
    lh::Application& app = lh::Application::Get();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it)
        it->plugIn->Unload();
    app.ClearServices();
    lh::ResetSessionFacts();
    for (auto it = loaded.rbegin(); it != loaded.rend(); ++it) {
        dlclose(it->handle);
        app.Note("plug-in unloaded \"" + it->name + "\"");
    }
    loaded.clear();
}

std::string ScriptRelative(const std::string& scriptDir, const std::string& path)
{
    if (path.empty() || path[0] == '/' || scriptDir.empty())
        return path;
    return Absolute(scriptDir + "/" + path);
}

// The key codes of the A key, which command-A (select all) is pressed on, and of Delete.
constexpr short kKeyCodeA = 0;
constexpr short kKeyCodeDelete = 51;

// The control signature the plug-ins' windows give their items' controls ('zim3').
constexpr UInt32 kPluginItemSignature = 0x7A696D33u;

// The start of the transcript's line for a queued user action nothing asked for.
const char* const kNotNeeded = "not needed: ";

bool IsQueuedVerb(const std::string& verb)
{
    return verb == "answer" || verb == "reply" || verb == "press" || verb == "dismiss" || verb == "type" || verb == "drop" ||
           verb == "choose" || verb == "check" || verb == "disclose" || verb == "closebox";
}

// The window's title as UTF-8.
std::string WindowTitle(WindowRef window)
{
    CFStringRef title = nullptr;
    if (CopyWindowTitleAsCFString(window, &title) != noErr || title == nullptr)
        return "";
    char text[512] = {};
    CFStringGetCString(title, text, sizeof text, kCFStringEncodingUTF8);
    CFRelease(title);
    return text;
}

std::string TextOf(CFStringRef string)
{
    if (string == nullptr)
        return "";
    CFIndex length = CFStringGetLength(string);
    std::vector<char> text(static_cast<size_t>(length) * 4 + 1);
    CFStringGetCString(string, text.data(), static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8);
    return text.data();
}

bool IsItemControl(ControlRef control)
{
    ControlID id = {0, 0};
    return GetControlID(control, &id) == noErr && id.signature == kPluginItemSignature;
}

// The subcontrols of a control in embedding order (back to front).
std::vector<ControlRef> SubControls(ControlRef control)
{
    std::vector<ControlRef> subs;
    UInt16 count = 0;
    if (control == nullptr || CountSubControls(control, &count) != noErr)
        return subs;
    for (UInt16 k = 1; k <= count; ++k) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(control, k, &sub) == noErr && sub != nullptr)
            subs.push_back(sub);
    }
    return subs;
}

bool HoldsItems(ControlRef control)
{
    for (ControlRef sub : SubControls(control))
        if (IsItemControl(sub) || HoldsItems(sub))
            return true;
    return false;
}

// A tab page of a plug-in's window: a pane of the page's own items inside the window's tab
// item. The page is a dialog of its own that numbers its items from 1, as the window does.
bool IsPage(ControlRef holder, ControlRef sub)
{
    return IsItemControl(holder) && !IsItemControl(sub) && HoldsItems(sub);
}

// The tab pages under control in the order of their tabs.
void CollectPages(ControlRef control, std::vector<ControlRef>& pages)
{
    for (ControlRef sub : SubControls(control)) {
        if (IsPage(control, sub))
            pages.push_back(sub);
        CollectPages(sub, pages);
    }
}

// Item `item` of the dialog whose controls lie under `from`, without entering its tab pages.
// Asked on every pass of a modal loop, so it walks the controls in place, with no lists made.
ControlRef FindItemUnder(ControlRef from, long item)
{
    UInt16 count = 0;
    if (from == nullptr || CountSubControls(from, &count) != noErr)
        return nullptr;
    const bool fromIsItem = IsItemControl(from);
    for (UInt16 k = 1; k <= count; ++k) {
        ControlRef sub = nullptr;
        if (GetIndexedSubControl(from, k, &sub) != noErr || sub == nullptr)
            continue;
        ControlID id = {0, 0};
        const bool subIsItem = GetControlID(sub, &id) == noErr && id.signature == kPluginItemSignature;
        if (fromIsItem && !subIsItem && HoldsItems(sub))
            continue;  // a tab page (IsPage)
        if (subIsItem && id.id == item)
            return sub;
        if (ControlRef found = FindItemUnder(sub, item))
            return found;
    }
    return nullptr;
}

ControlRef FindPluginItem(WindowRef window, long item, long page)
{
    ControlRef root = nullptr;
    if (window == nullptr || GetRootControl(window, &root) != noErr || root == nullptr)
        return nullptr;
    if (page == 0)
        return FindItemUnder(root, item);
    std::vector<ControlRef> pages;
    CollectPages(root, pages);
    return page <= static_cast<long>(pages.size()) ? FindItemUnder(pages[static_cast<size_t>(page - 1)], item) : nullptr;
}

// The items found in the front window, kept while no control of any window is made, disposed
// of, moved or renumbered: the scripted user asks for the same few items on every pass of a
// modal loop (whether a message is up, whether its button can be clicked).
struct FoundItems {
    WindowRef window = nullptr;
    unsigned long treeChanges = 0;
    std::vector<std::pair<std::pair<long, long>, ControlRef>> found;   // (page, item), control
};

FoundItems& KnownItems()
{
    static FoundItems items;
    return items;
}

// Item `item` of tab page `page` (from 1) of a plug-in's window, or of the window itself for
// page 0; null when there is none. A window and its pages each number their items from 1, so
// a number alone never reaches into a page.
ControlRef PluginItem(WindowRef window, long item, long page = 0)
{
    if (window == nullptr)
        return nullptr;
    FoundItems& known = KnownItems();
    const unsigned long changes = qm_testing::ControlTreeChanges();
    if (known.window != window || known.treeChanges != changes) {
        known.window = window;
        known.treeChanges = changes;
        known.found.clear();
    }
    const std::pair<long, long> key{page, item};
    for (const auto& [at, control] : known.found)
        if (at == key)
            return control;
    ControlRef control = FindPluginItem(window, item, page);
    known.found.emplace_back(key, control);
    return control;
}

bool Clickable(ControlRef control)
{
    return control != nullptr && IsControlVisible(control) && IsControlEnabled(control);
}

// Shown, but drawn disabled: the item or a control that holds it is disabled, or the item is
// deactivated (as the plug-ins' windows disable their items). A click on it does nothing.
bool DrawnDisabled(ControlRef control)
{
    if (!Clickable(control))
        return false;
    for (ControlRef holder = control; holder != nullptr;) {
        if (!IsControlEnabled(holder))
            return true;
        ControlRef up = nullptr;
        if (GetSuperControl(holder, &up) != noErr)
            break;
        holder = up;
    }
    return !IsControlActive(control);
}

OSType KindOf(ControlRef control)
{
    ControlKind kind = {0, 0};
    return control != nullptr && GetControlKind(control, &kind) == noErr ? kind.kind : 0;
}

bool IsStandardEditField(ControlRef control)
{
    OSType kind = KindOf(control);
    return kind == kControlKindEditText || kind == kControlKindEditUnicodeText;
}

// An edit field as the user sees one: the toolkit's standard edit control, or a control that
// shows a text object (the fields the plug-ins' edit items make).
bool IsEditField(ControlRef control)
{
    return IsStandardEditField(control) || qm_testing::TXNObjectOfControl(control) != nullptr;
}

// A text-object field the window has made read-only (a disabled edit item) takes no typing
// until the window makes it writable again.
bool IsReadOnlyField(ControlRef control)
{
    TXNObject object = qm_testing::TXNObjectOfControl(control);
    return object != nullptr && qm_testing::InspectTXNObject(object).readOnly;
}

// The text an edit field shows, as UTF-8.
std::string FieldText(ControlRef control)
{
    if (!IsStandardEditField(control))
        return qm_testing::InspectTXNObject(qm_testing::TXNObjectOfControl(control)).text;
    CFStringRef text = nullptr;
    if (GetControlData(control, 0, kControlEditTextCFStringTag, sizeof text, &text, nullptr) != noErr)
        return "";
    std::string out = TextOf(text);
    if (text != nullptr)
        CFRelease(text);
    return out;
}

// The product's message box: the text (item 4), buttons C, B, A as items 5, 6, 7 and the
// bottom strip (item 8), nothing more. Its button 1 is A, 2 is B, 3 is C.
bool IsMessageBox(WindowRef window)
{
    // Asked on every pass of a modal loop: item 9 first, which the other windows have.
    if (PluginItem(window, 9) != nullptr)
        return false;
    for (long item : {4L, 5L, 6L, 7L, 8L})
        if (PluginItem(window, item) == nullptr)
            return false;
    return KindOf(PluginItem(window, 7)) == kControlKindPushButton;
}

// The message's text as the window last drew it: the longest text drawn that is no button's.
std::string MessageText(WindowRef window)
{
    std::string text;
    for (const qm_testing::DrawOp& op : qm_testing::DrawLog(window))
        if (op.kind != "push" && op.text.size() > text.size())
            text = op.text;
    return text;
}

std::u16string Utf16(const std::string& utf8)
{
    std::u16string out;
    CFStringRef string = CFStringCreateWithCString(nullptr, utf8.c_str(), kCFStringEncodingUTF8);
    if (string == nullptr)
        return out;
    out.resize(static_cast<size_t>(CFStringGetLength(string)));
    CFStringGetCharacters(string, CFRangeMake(0, CFStringGetLength(string)), reinterpret_cast<UniChar*>(out.data()));
    CFRelease(string);
    return out;
}

// Writes the system alerts shown since the last call to the transcript: after each step, and
// before each line the scripted user writes, so that the lines keep the order of events.
void NoteSystemAlerts()
{
    static long noted = 0;
    for (; noted < qm_testing::AlertCount(); ++noted) {
        const qm_testing::ShownAlert* alert = qm_testing::AlertAt(noted);
        lh::Application::Get().Note("system alert \"" + alert->error +
                                    (alert->explanation.empty() ? "" : " / " + alert->explanation) + "\" answered " +
                                    std::to_string(alert->answer));
    }
}

// Whether the row shows a disclosure triangle: the list has a disclosure column and the row
// is a container, open or closed (a closed one holds no rows until it opens).
bool ShowsTriangle(ControlRef list, const qm_testing::DataBrowserInfo& info, DataBrowserItemID row)
{
    return info.disclosureColumn != 0 && qm_testing::DataBrowserItemIsContainer(list, row);
}

// The row of a list a script names: the one row shown whose first column shows the text, else
// the row of that number as shown (from 1). A text that more than one shown row shows names
// none of them (the rows inside a container may show its text): the user gives the number
// instead, so a script never reaches another row than it means. For a triangle (`triangles`)
// only the rows that show one are meant, when one of them does. 0, with the reason, when the
// list shows no such row.
DataBrowserItemID ShownListRow(ControlRef list, const qm_testing::DataBrowserInfo& info, const std::string& text,
                               bool triangles, std::string& why)
{
    std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(list);
    std::vector<size_t> named;   // places in rows
    if (!info.columns.empty())
        for (size_t at = 0; at < rows.size(); ++at)
            if (qm_testing::DataBrowserCellText(list, rows[at], info.columns[0].property) == text)
                named.push_back(at);
    if (triangles && named.size() > 1) {
        std::vector<size_t> withTriangle;
        for (size_t at : named)
            if (ShowsTriangle(list, info, rows[at]))
                withTriangle.push_back(at);
        if (!withTriangle.empty())
            named = std::move(withTriangle);
    }
    if (named.size() == 1)
        return rows[named[0]];
    if (named.size() > 1) {
        std::string numbers;
        for (size_t k = 0; k < named.size(); ++k)
            numbers += (k == 0 ? "" : k + 1 == named.size() ? " and " : ", ") + std::to_string(named[k] + 1);
        why = "rows " + numbers + " of the list show \"" + text + "\": name the row by its number";
        return 0;
    }
    long number = 0;
    why = "the list shows no row \"" + text + "\"";
    return ParseNumber(text, 1, static_cast<long>(rows.size()), number) ? rows[static_cast<size_t>(number - 1)] : 0;
}

// Whether the row shows a check box in the column, as the user sees it: a check-box column,
// or a column whose cells the list's client draws, drawing one there.
bool ShowsCheckBox(ControlRef list, const qm_testing::DataBrowserColumnInfo& column, DataBrowserItemID row)
{
    if (column.type == kDataBrowserCheckboxType)
        return true;
    if (column.type != kDataBrowserCustomType)
        return false;
    for (const qm_testing::DrawOp& op : qm_testing::DataBrowserCellDrawing(list, row, column.property)) {
        const bool button = op.kind == "themebutton" && op.text.rfind("kind ", 0) == 0;
        const long kind = button ? std::atol(op.text.c_str() + 5) : -1;
        if (kind == kThemeCheckBox || kind == kThemeMiniCheckBox)
            return true;
    }
    return false;
}

std::string Describe(const Action& a)
{
    return a.verb + (a.arg.empty() ? "" : " " + a.arg) + " (line " + std::to_string(a.line) + ")";
}

// The user of the script: one queue of what the user does in windows and alerts (answer,
// reply, press, dismiss, type, drop, choose, check, disclose, closebox), in script order.
// Every modal loop asks it whenever it has nothing else to do, whatever step is running, and
// every alert asks it for its answer; each takes the first queued action that fits what is on
// the screen then, so a script means the same however long the work before a window or
// message takes. The actions never run the event loop themselves.
class ScriptedUser {
public:
    void Start(const std::string& scriptDir)
    {
        mScriptDir = scriptDir;
        qm_testing::SetScriptedUser([this] { return Step(); });
        // A window whose loop gives up still waited for the user: whatever was changed in it
        // is lost unsaid, so the run says which window it was and counts it as failed.
        qm_testing::SetModalLoopGivenUpObserver([](WindowRef window) {
            NoteSystemAlerts();
            lh::Application::Get().Note("! \"" + WindowTitle(window) +
                                        "\" still waits for the user: the script has nothing more to do there");
        });
        qm_testing::SetAlertAnswerSource(
            [this](const qm_testing::ShownAlert&, short* button) { return TakeAnswer("reply", button); });
        lh::Application::Get().SetAlertAnswerSource([this](short* button) { return TakeAnswer("answer", button); });
    }

    void Stop()
    {
        // What no window or alert asked for was not needed: no failure, so no "! " line.
        for (const Action& a : mQueue)
            lh::Application::Get().Note(kNotNeeded + Describe(a) + ": nothing asked for it");
        mQueue.clear();
        qm_testing::SetScriptedUser(nullptr);
        qm_testing::SetModalLoopGivenUpObserver(nullptr);
        qm_testing::SetAlertAnswerSource(nullptr);
        lh::Application::Get().SetAlertAnswerSource(nullptr);
    }

    void Queue(const Action& a) { mQueue.push_back(a); }

private:
    enum class Fit { NotNow, Play, Cannot };

    // An alert takes the first queued action of its verb.
    bool TakeAnswer(const char* verb, short* button)
    {
        for (auto it = mQueue.begin(); it != mQueue.end(); ++it)
            if (it->verb == verb) {
                *button = static_cast<short>(it->number);
                mQueue.erase(it);
                return true;
            }
        return false;
    }

    // Whether the action fits the front window now; why not, when it never will there.
    Fit Fits(const Action& a, WindowRef window, bool messageBox, const qm_testing::ToolkitCensus& census, std::string& why) const
    {
        if (window == nullptr || a.verb == "answer")
            return Fit::NotNow;
        if (a.verb == "reply") {
            if (!messageBox)
                return Fit::NotNow;
            why = "the message has no button " + std::to_string(a.number);
            return Clickable(PluginItem(window, 8 - a.number)) ? Fit::Play : Fit::Cannot;
        }
        if (a.verb == "closebox") {
            if (messageBox || census.timers != 0)
                return Fit::NotNow;
            WindowAttributes attributes = 0;
            GetWindowAttributes(window, &attributes);
            why = "\"" + WindowTitle(window) + "\" has no close box";
            return (attributes & kWindowCloseBoxAttribute) != 0 ? Fit::Play : Fit::Cannot;
        }
        // The item is looked for only once the window could take the action: a window that
        // works on a timer is asked on every pass of its loop.
        if (a.verb == "dismiss")
            return census.modalLoops >= 2 && Clickable(PluginItem(window, a.number, a.page)) ? Fit::Play : Fit::NotNow;
        // The other actions go to a window that waits for the user: no message, no timer running.
        if (messageBox || census.timers != 0)
            return Fit::NotNow;
        ControlRef control = PluginItem(window, a.number, a.page);
        if (!Clickable(control) || (a.verb == "type" && IsReadOnlyField(control)))
            return Fit::NotNow;
        OSType kind = KindOf(control);
        if (a.verb == "type" && !IsEditField(control))
            why = "item " + ItemName(a) + " is no edit field";
        else if (a.verb == "choose" && kind != kControlKindPopupButton)
            why = "item " + ItemName(a) + " is no popup";
        else if ((a.verb == "check" || a.verb == "disclose") && kind != QMFourChar("datb"))
            why = "item " + ItemName(a) + " is no list";
        else if (DrawnDisabled(control))
            why = "item " + ItemName(a) + " is disabled: a click on it does nothing";
        return why.empty() ? Fit::Play : Fit::Cannot;
    }

    bool Step()
    {
        WindowRef window = FrontWindow();
        bool messageBox = window != nullptr && IsMessageBox(window);
        // Nothing queued and no message to answer, as on most passes of a window that works
        // on a timer: nothing to do, nothing counted.
        if (mQueue.empty() && !messageBox)
            return false;
        NoteSystemAlerts();
        qm_testing::ToolkitCensus census = qm_testing::TakeToolkitCensus();
        for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
            std::string why;
            Fit fit = Fits(*it, window, messageBox, census, why);
            if (fit == Fit::NotNow)
                continue;
            Action a = *it;
            mQueue.erase(it);
            if (fit == Fit::Cannot || !PlayUserAction(a, window, why))
                lh::Application::Get().Note("! " + Describe(a) + " could not be played: " + why);
            else
                lh_host::SnapshotWindows(a.verb + (a.number != 0 ? "-" + ItemName(a) : std::string()));
            return true;
        }
        // A message nothing queued answers takes its default button, as an alert does.
        if (messageBox && Clickable(PluginItem(window, 7))) {
            lh::Application::Get().Note("message \"" + MessageText(window) + "\" answered 1 (nothing queued for it)");
            qm_testing::ClickControl(PluginItem(window, 7));
            return true;
        }
        // A window that waits for the user with nothing of the queue fitting it would wait for
        // ever: the first queued action meant for such a window cannot be played there.
        // Answers wait for an alert or a message, and a dismissal for a window above another.
        if (window == nullptr || census.timers != 0 || census.queued != 0)
            return false;
        for (auto it = mQueue.begin(); it != mQueue.end(); ++it) {
            if (it->verb == "answer" || it->verb == "reply" || (it->verb == "dismiss" && census.modalLoops < 2))
                continue;
            Action a = *it;
            mQueue.erase(it);
            lh::Application::Get().Note("! " + Describe(a) + " could not be played: \"" + WindowTitle(window) +
                                        "\" waits with no such item shown and enabled");
            return true;
        }
        return false;
    }

    // What the user does with an item of the front window: the one place every queued
    // action is played. False, with the reason, when the action found nothing to act on.
    bool PlayUserAction(const Action& a, WindowRef window, std::string& why)
    {
        lh::Application& app = lh::Application::Get();
        const std::string title = WindowTitle(window);
        if (a.verb == "reply") {
            app.Note("message \"" + MessageText(window) + "\" answered " + std::to_string(a.number));
            qm_testing::ClickControl(PluginItem(window, 8 - a.number));
            return true;
        }
        if (a.verb == "closebox") {
            app.Note("closed \"" + title + "\" with its close box");
            qm_testing::CloseBox(window);
            return true;
        }
        ControlRef control = PluginItem(window, a.number, a.page);
        const std::string item = " item " + ItemName(a) + " of \"" + title + "\"";
        if (a.verb == "dismiss" || a.verb == "press") {
            app.Note((a.verb == "press" ? "pressed" : "dismissed \"" + title + "\" with") +
                     (a.verb == "press" ? item : " item " + ItemName(a)));
            qm_testing::ClickControl(control);
            return true;
        }
        if (a.verb == "type") {
            // The user clicks into the field, sees that it has the focus, selects what it
            // holds with command-A and types over it; then reads what the field shows.
            qm_testing::ClickControl(control);
            ControlRef focus = nullptr;
            if (!IsValidControlHandle(control) || GetKeyboardFocus(window, &focus) != noErr || focus != control) {
                why = "item " + ItemName(a) + " took no focus when clicked";
                return false;
            }
            qm_testing::Key(kKeyCodeA, 'a', cmdKey);
            if (a.path.empty())
                qm_testing::Key(kKeyCodeDelete, 8);   // no text: the selection is deleted
            qm_testing::Type(Utf16(a.path));
            if (!IsValidControlHandle(control)) {
                why = "item " + ItemName(a) + " went away while typed into";
                return false;
            }
            std::string shown = FieldText(control);
            if (shown != a.path) {
                why = "item " + ItemName(a) + " shows \"" + shown + "\"";
                return false;
            }
            app.Note("typed \"" + a.path + "\" into" + item);
            return true;
        }
        if (a.verb == "drop") {
            std::vector<std::string> paths;
            for (size_t at = 0; at <= a.path.size();) {
                size_t bar = a.path.find('|', at);
                std::string one = Trim(a.path.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
                if (!one.empty())
                    paths.push_back(ScriptRelative(mScriptDir, one));
                at = bar == std::string::npos ? a.path.size() + 1 : bar + 1;
            }
            Rect r;
            GetControlBounds(control, &r);
            Point middle = {static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)};
            app.Note("dropped " + std::to_string(paths.size()) + " file(s) onto" + item);
            why = "the window took no file";
            return qm_testing::DragFiles(window, {middle}, paths) == noErr;
        }
        if (a.verb == "choose") {
            MenuRef menu = nullptr;
            GetControlData(control, 0, kControlPopupButtonMenuRefTag, sizeof menu, &menu, nullptr);
            long count = menu != nullptr ? CountMenuItems(menu) : 0, choice = 0;
            for (long k = 1; k <= count && choice == 0; ++k) {
                CFStringRef text = nullptr;
                if (CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(k), &text) == noErr) {
                    if (TextOf(text) == a.path)
                        choice = k;
                    CFRelease(text);
                }
            }
            if (choice == 0 && (!ParseNumber(a.path, 1, count, choice)))
                choice = 0;
            why = "the popup has no entry \"" + a.path + "\"";
            if (choice == 0)
                return false;
            app.Note("chose \"" + a.path + "\" in" + item);
            qm_testing::ChooseMenuItem(static_cast<short>(choice));
            qm_testing::ClickControl(control);
            return true;
        }
        // check and disclose: the row by the text of its first column or its number as shown
        // (from 1); check clicks the first check box the row shows, disclose the row's
        // triangle (a row that is a container has one, open or closed).
        const qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(control);
        const DataBrowserItemID row = ShownListRow(control, info, a.path, a.verb == "disclose", why);
        if (row == 0)
            return false;
        if (a.verb == "disclose") {
            DataBrowserItemState state = 0;
            GetDataBrowserItemState(control, row, &state);
            const bool open = (state & kDataBrowserContainerIsOpen) != 0;
            why = "row \"" + a.path + "\" has no triangle";
            if (!ShowsTriangle(control, info, row))
                return false;
            qm_testing::ToggleDataBrowserContainer(control, row);
            GetDataBrowserItemState(control, row, &state);
            const bool nowOpen = (state & kDataBrowserContainerIsOpen) != 0;
            why = "row \"" + a.path + "\" stayed " + (open ? "open" : "closed");
            if (nowOpen == open)
                return false;
            app.Note(std::string(nowOpen ? "opened" : "closed") + " row \"" + a.path + "\" of" + item);
            return true;
        }
        DataBrowserPropertyID box = 0;
        for (const auto& column : info.columns)
            if (box == 0 && ShowsCheckBox(control, column, row))
                box = column.property;
        why = "row \"" + a.path + "\" shows no check box";
        if (box == 0)
            return false;
        app.Note("checked row \"" + a.path + "\" of" + item);
        qm_testing::ClickDataBrowserCell(control, row, box);
        return true;
    }

    std::deque<Action> mQueue;
    std::string mScriptDir;
};

void SleepTick()
{
    struct timespec ts = {0, 1000000000L / 60};
    nanosleep(&ts, nullptr);
}

// Loads a file into a frame as a user would: a filled frame is relinked, an empty one gets
// the file placed on the front view's page and layer and moved in; all in one sequence.
bool LoadIntoFrame(lh::Database& db, lh::UID frame, const std::string& path)
{
    lh::LayoutView* view = lh::Application::Get().ViewOf(&db);
    lh::UID picture = frame == lh::kInvalidUID ? lh::kInvalidUID : lh::PictureOfFrame(db, frame);
    lh::BeginCommandSequence("Place");
    if (picture != lh::kInvalidUID) {
        lh::RelinkLink(db, lh::LinkOfPicture(db, picture), path);
    } else if (view != nullptr) {
        lh::PMRect page = lh::PageBounds(db, view->page);
        lh::UID placed = lh::PlaceFileInFrame(db, path, view->ActiveSpreadLayer(), {page.left, page.top, page.left + 100, page.top + 100});
        if (placed != lh::kInvalidUID && frame != lh::kInvalidUID)
            lh::ReplaceFrameContent(db, frame, placed);
        if (placed == lh::kInvalidUID)
            lh::SetGlobalErrorCode(lh::kFailure);
    }
    return lh::EndCommandSequence() == lh::kSuccess && (picture != lh::kInvalidUID || view != nullptr);
}

void NoteLinks(lh::Database& db)
{
    lh::Application& app = lh::Application::Get();
    for (const auto& [uid, o] : db.Content().objects)
        if (o.cls == lh::kLinkClass)
            app.Note("link " + std::to_string(uid) + " state " + std::to_string(o.linkState) + (o.embedded ? " embedded " : " linked ") +
                     o.path);
}

// The front document, or null with a refusal in the transcript.
lh::Database* FrontOrRefuse(const std::string& verb)
{
    lh::Database* db = lh::Application::Get().FrontDocument();
    if (db == nullptr)
        lh::Application::Get().Note("! " + verb + " failed: no document is open");
    return db;
}

// Plays the verbs on pictures, links, the selection and export.
void PlayDocumentVerb(const Action& a, const std::string& scriptDir)
{
    lh::Application& app = lh::Application::Get();
    lh::Database* db = FrontOrRefuse(a.verb);
    if (db == nullptr)
        return;
    std::string path = ScriptRelative(scriptDir, a.path);
    lh::UID frame = a.numbers.empty() ? lh::kInvalidUID : static_cast<lh::UID>(a.numbers[0]);
    bool ok = true;
    if (a.verb == "select") {
        std::vector<lh::UID> items(a.numbers.begin(), a.numbers.end());
        ok = lh::SelectItems(db, items) == lh::kSuccess;
    } else if (a.verb == "place" || a.verb == "relink") {
        ok = (a.verb == "place" || lh::PictureOfFrame(*db, frame) != lh::kInvalidUID) && LoadIntoFrame(*db, frame, path);
    } else if (a.verb == "embed") {
        lh::UID link = lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, frame));
        ok = lh::CanEmbedLink(*db, link) && lh::EmbedLinks(*db, {link}) == lh::kSuccess;
    } else if (a.verb == "refresh") {
        lh::RefreshLinks(*db);
        NoteLinks(*db);
    } else if (a.verb == "export") {
        std::string error;
        ok = lh::ExportPages(*db, a.numbers[0] == 0 ? lh::kExportPDF : lh::kExportPostScript, path, a.numbers[1], a.numbers[2], &error) ==
             lh::kSuccess;
        if (!ok)
            app.Note("! export failed: " + error);
        return;
    }
    if (!ok)
        app.Note("! " + a.verb + " failed");
}

// A click into a shown panel named by its title, at one of its widgets: its own (the middle of
// its window) or a child's (the middle of the child's control). As for any window the user
// clicks into, the host activates the panel before the click reaches its window; its view
// hears of that on the next idle pass. False when no click was made, with the reason when a
// panel of that title is there (hidden, or without that widget).
bool ClickPanel(const std::string& title, long widget, std::string& why)
{
    lh::PanelManager& panels = lh::PanelManager::Get();
    const lh::Panel* found = nullptr;
    for (const auto& panel : panels.Panels())
        if (panel->title.GetUTF8() == title && (found == nullptr || (!found->shown && panel->shown)))
            found = panel.get();
    if (found == nullptr)
        return false;
    why = "panel \"" + title + "\" is not shown";
    if (!found->shown || found->window == nullptr)
        return false;
    Rect r{};
    if (widget == found->widgetID) {
        GetWindowBounds(found->window, kWindowContentRgn, &r);
        r = {0, 0, static_cast<short>(r.bottom - r.top), static_cast<short>(r.right - r.left)};
    } else if (ControlRef child = found->ChildControl(static_cast<int32_t>(widget))) {
        GetControlBounds(child, &r);
    } else {
        why = "panel \"" + title + "\" has no widget " + std::to_string(widget);
        return false;
    }
    WindowRef window = found->window;
    panels.ActivatePanel(found->widgetID);
    qm_testing::Click(window, Point{static_cast<short>((r.top + r.bottom) / 2), static_cast<short>((r.left + r.right) / 2)});
    return true;
}

// Plays one action; false for quit.
bool Play(const Action& a, const std::string& scriptDir, bool realtime, ScriptedUser& user)
{
    lh::Application& app = lh::Application::Get();
    app.Note("> " + a.verb + (a.arg.empty() ? "" : " " + a.arg) +
             (a.verb == "click" ? " " + std::to_string(a.number) : ""));
    std::string error;
    if (a.verb == "open") {
        if (app.OpenDocument(ScriptRelative(scriptDir, a.arg), &error) == nullptr)
            app.Note("! open failed: " + error);
    } else if (a.verb == "new") {
        app.NewDocument(a.arg);
    } else if (a.verb == "save" || a.verb == "saveas") {
        lh::Database* db = app.FrontDocument();
        std::string path = a.verb == "saveas" ? ScriptRelative(scriptDir, a.arg) : "";
        if (db == nullptr)
            app.Note("! " + a.verb + " failed: no document is open");
        else if (app.SaveDocument(db, path, &error) != lh::kSuccess)
            app.Note("! " + a.verb + " failed: " + error);
    } else if (a.verb == "close") {
        if (app.FrontDocument() == nullptr)
            app.Note("! close failed: no document is open");
        else
            app.CloseDocument(app.FrontDocument());
    } else if (a.verb == "menu" || a.verb == "action") {
        lh::ActionID action = a.verb == "menu" ? app.ActionForMenuPath(a.arg) : static_cast<lh::ActionID>(a.number);
        if (action == 0 || !app.DoAction(action))
            app.Note("! no such menu action: " + a.arg);
    } else if (a.verb == "click") {
        std::string why;
        if (!app.ClickDialogItem(a.arg, a.number) && !ClickPanel(a.arg, a.number, why))
            app.Note("! " + (why.empty() ? "no open dialog \"" + a.arg + "\"" : why));
    } else if (IsQueuedVerb(a.verb)) {
        user.Queue(a);
    } else if (a.verb == "idle") {
        for (long k = 0; k < a.number; ++k) {
            app.IdlePass();
            if (realtime)
                SleepTick();
        }
    } else if (a.verb == "quit") {
        return false;
    } else {
        PlayDocumentVerb(a, scriptDir);
    }
    if (!IsQueuedVerb(a.verb))
        lh_host::SnapshotWindows(a.verb);   // the queued verbs act later, inside a window's loop
    return true;
}

// Script steps that failed: the transcript's "! " lines.
long FailedSteps(const lh::Application& app)
{
    long failed = 0;
    for (const std::string& line : app.NotedLines())
        if (line.compare(0, 2, "! ") == 0)
            ++failed;
    return failed;
}

void CloseAllDocuments()
{
    lh::Application& app = lh::Application::Get();
    while (lh::Database* db = app.FrontDocument())
        app.CloseDocument(db);
}

}  // namespace

int main(int argc, char** argv)
{
    Options opt;
    if (!ParseOptions(argc, argv, opt))
        return Usage();
    if (opt.help) {
        fputs(kUsage, stdout);
        fputs("\n", stdout);
        fputs(kHelp, stdout);
        return 0;
    }
    int32_t language = 0;
    if (!opt.language.empty() && !ParseLanguage(opt.language, language))
        return 2;
    // The transcript and the plug-ins' own traces share standard output, so they come
    // out in the order they happened.
    if (!opt.transcript.empty() && freopen(opt.transcript.c_str(), "w", stdout) == nullptr) {
        fprintf(stderr, "layouthost: cannot write the transcript %s\n", opt.transcript.c_str());
        return 1;
    }
    // Each line is written as it comes when someone may watch it: a terminal, a pipe, a run
    // played in real time or answered line by line. A script played into a file is written
    // in blocks and at the end of each step (a job notes a line per command, thousands).
    struct stat out;
    bool batch = !opt.realtime && fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(out.st_mode);
    setvbuf(stdout, nullptr, batch ? _IOFBF : _IOLBF, batch ? kTranscriptBlock : 0);
    lh::Application& app = lh::Application::Get();
    app.SetTranscriptStream(stdout);
    app.KeepOnlyFailureNotes(true);   // FailedSteps reads back only those
    if (!opt.snapshots.empty() && !lh_host::StartSnapshots(opt.snapshots)) {
        fprintf(stderr, "layouthost: cannot make the snapshot folder %s\n", opt.snapshots.c_str());
        return 1;
    }
    long number = 0;
    if (!opt.systemVersion.empty()) {
        if (!ParseNumber(opt.systemVersion, 0, 0xFFFF, number))
            return Usage();
        app.SetSystemVersion(static_cast<int32_t>(number));
    }
    if (!opt.language.empty())
        lh::SetUILanguage(language);
    if (!opt.modalPasses.empty()) {
        if (!ParseNumber(opt.modalPasses, 1, kMostModalPasses, number))
            return Usage();
        qm_testing::SetModalPassLimit(number);
    }

    // A bad script is refused before anything runs.
    std::vector<Action> actions;
    std::string error, scriptDir;
    bool interactive = opt.script.empty() && opt.realtime;
    if (!opt.script.empty()) {
        FILE* in = QMOpenRegularFileToRead(opt.script.c_str());
        if (in == nullptr) {
            if (QMIsNotRegularFileError(errno))
                fprintf(stderr, "layouthost: %s is not a regular file\n", opt.script.c_str());
            else
                fprintf(stderr, "layouthost: cannot read the script %s\n", opt.script.c_str());
            return 1;
        }
        bool ok = ReadScript(in, actions, error);
        fclose(in);
        if (!ok) {
            fprintf(stderr, "layouthost: %s\n", error.c_str());
            return 2;
        }
        // Relative paths of the script are taken from its folder and stored absolute.
        size_t slash = opt.script.find_last_of('/');
        scriptDir = Absolute(slash == std::string::npos ? "" : opt.script.substr(0, slash == 0 ? 1 : slash));
    }

    lh::SetCommandListener([&app](const lh::Command& cmd, lh::ErrorCode err) {
        app.NoteCommand(cmd.GetName(), cmd.GetClass(), cmd.GetItemList().Length(), err);
    });
    std::vector<LoadedPlugIn> plugIns;
    if (!LoadPlugIns(opt.pluginDir, plugIns, error)) {
        fprintf(stderr, "layouthost: %s\n", error.c_str());
        UnloadPlugIns(plugIns);
        return 1;
    }
    ScriptedUser user;
    user.Start(interactive ? Absolute("") : scriptDir);
    app.Note("startup");
    app.Startup();
    for (const std::string& doc : opt.documents)
        if (app.OpenDocument(doc, &error) == nullptr)
            app.Note("! open failed: " + error);

    if (interactive) {
        // Lines typed to the host are read as a script's are: a line that is refused goes
        // whole, and no part of it runs.
        std::string line;
        for (long lineNo = 1;; ++lineNo) {
            LineRead read = ReadLine(stdin, lineNo, line, error);
            if (read == LineRead::kEnd)
                break;
            Action a;
            if (read == LineRead::kRefused || !ParseLine(line, lineNo, a, error)) {
                fprintf(stderr, "layouthost: %s\n", error.c_str());
                continue;
            }
            bool more = a.verb.empty() || Play(a, Absolute(""), true, user);
            NoteSystemAlerts();
            if (!more)
                break;
        }
    } else {
        for (const Action& a : actions) {
            bool more = Play(a, scriptDir, opt.realtime, user);
            NoteSystemAlerts();
            fflush(stdout);
            if (!more)
                break;
        }
    }

    user.Stop();
    app.Note("quit");
    app.LeaveClosedDocumentsToExit();
    CloseAllDocuments();
    app.Shutdown();
    lh_host::SnapshotWindowsLeftOpen();
    UnloadPlugIns(plugIns);
    NoteSystemAlerts();   // what the plug-ins said as they ended (settings not saved, ...)
    lh::SetCommandListener(nullptr);
    lh_host::StopSnapshots();
    // A run whose steps failed, or whose snapshots could not all be written, ends with status
    // 1, so that whoever runs the script sees it.
    return FailedSteps(app) == 0 && lh_host::SnapshotFailures() == 0 ? 0 : 1;
}
