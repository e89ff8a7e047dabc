// LHSession.h — the running host: the application with its documents and front document,
// a layout view per window, the services plug-ins register (start-up, palettes, document
// signals, idle tasks, actions and menus), alerts and host dialogs answered by a scripted
// user, the product kind, dialog suppression and the system version, and the transcript.
#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHHostString.h"

struct OpaqueWindowPtr;

namespace lh {

class DialogObserver;
typedef int32_t PluginID;   // as LHSessionFacts.h names it

// Document signals, by service id; responders register for the ids they want.
enum : ServiceID {
    kAfterNewDocSignal = 3596,
    kAfterOpenDocSignal = 3599,
    kAfterSaveDocSignal = 3601,
    kBeforeSaveAsDocSignal = 3602,
    kAfterSaveAsDocSignal = 3603,
    kBeforeCloseDocSignal = 3609,
};

struct Signal {
    ServiceID id = 0;
    Database* document = nullptr;
};

class StartupShutdownService {
public:
    virtual ~StartupShutdownService() = default;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
};

class PaletteManagerService {
public:
    virtual ~PaletteManagerService() = default;
    virtual void PaletteMgrStarted() = 0;
    virtual void PaletteMgrAboutToShutdown() = 0;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual void Respond(const Signal& signal) = 0;
};

// Runs between events; answers the delay in milliseconds before its next run, or a
// negative code for "at the next idle pass".
class IdleTask {
public:
    virtual ~IdleTask() = default;
    virtual int32_t RunTask(uint32_t appFlags) = 0;
    virtual const char* TaskName() const = 0;
};

// The application's subject tells its observers of changes, each observer attached for one
// protocol. At shut-down, before the services' own shut-down, it broadcasts that the
// application is quitting.
enum : int32_t { kApplicationProtocol = 259 };
enum : ClassID { kAppQuittingChange = 260 };

class Observer {
public:
    virtual ~Observer() = default;
    virtual void Update(ClassID change, int32_t protocol) = 0;
};

struct ActionState {
    ActionID action = 0;
    bool enabled = true;
    bool checked = false;
    // The action's name as the host holds it; a component that changes it renames the action
    // and its menu entries.
    std::string name{};
};

class ActionComponent {
public:
    virtual ~ActionComponent() = default;
    virtual void DoAction(ActionID action) = 0;
    virtual void UpdateActionStates(std::vector<ActionState>& states) {}
};

// A window of the layout: its document, the spread and page shown and the active layer.
struct LayoutView {
    Database* document = nullptr;
    UID spread = kInvalidUID;
    UID page = kInvalidUID;
    UID activeLayer = kInvalidUID;
    bool showMasters = false;
    long invalidations = 0;  // times the view was marked for drawing again
    UID ActiveSpreadLayer() const;
};

struct MenuItem {
    std::string path;  // "Main:Plugin_Menu:Name"
    ActionID action = 0;
    double position = 0;  // entries added with a position stay in its order
    bool translatable = false;  // the path's menu names are looked up in the host's translations
};

enum ProductKind { kLayoutProduct = 0, kTextProduct = 1 };
enum AlertKind { kWarningAlert = 0, kInformationAlert = 1, kErrorAlert = 2, kQuestionAlert = 3 };

class Application {
public:
    // The one application of the process.
    static Application& Get();

    // --- documents ---
    // A new document from the default content, in a new window in front.
    Database* NewDocument(const std::string& name = "");
    // Reads a document file into a new window in front; null with `error` on failure. Without
    // `window` the document opens in front without a window (its view is not shown) until
    // OpenView shows one.
    Database* OpenDocument(const std::string& path, std::string* error, bool window = true);
    ErrorCode OpenView(Database* db);
    bool HasWindow(const Database* db) const;
    // Saves to the document's own path (empty `path`) or under a new one. The file the
    // document was read from or last saved to is replaced only while it is still the version
    // the host read or wrote: when another host or program saved it meanwhile, the save fails
    // and says so, and the document can be saved under another name.
    ErrorCode SaveDocument(Database* db, const std::string& path, std::string* error);
    ErrorCode CloseDocument(Database* db);
    // From now on a document closed is not freed: the process is about to end, and gives back
    // all it holds at once (the host's quit).
    void LeaveClosedDocumentsToExit() { mLeaveClosedToExit = true; }
    long DocumentCount() const { return static_cast<long>(mDocuments.size()); }
    Database* DocumentAt(long index) const;
    Database* FrontDocument() const;
    void SetFrontDocument(Database* db);
    LayoutView* FrontView();
    LayoutView* ViewOf(Database* db);
    // The platform window that shows the document (a toolkit document window made with its
    // layout window), null for an unknown document.
    OpaqueWindowPtr* PlatformWindowOf(const Database* db) const;
    // The layout view a platform window shows; null for any other window.
    const LayoutView* ViewOfPlatformWindow(const OpaqueWindowPtr* window) const;
    // The window of the application's window interface: the front document's, null while no
    // document is open.
    OpaqueWindowPtr* MainWindow() const;

    // --- services ---
    void AddStartupShutdown(StartupShutdownService* service) { mStartup.push_back(service); }
    void AddPaletteManagerService(PaletteManagerService* service) { mPalettes.push_back(service); }
    void AddResponder(Responder* responder, const std::vector<ServiceID>& ids);
    // The responders with the signal ids each was added for, in the order they were added.
    const std::vector<std::pair<Responder*, std::vector<ServiceID>>>& Responders() const { return mResponders; }
    void InstallIdleTask(IdleTask* task, int32_t firstDelayMs = 0);
    void RemoveIdleTask(IdleTask* task);
    bool HasIdleTask(const IdleTask* task) const;
    // An observer is attached once per protocol; detaching one not attached does nothing.
    void AttachObserver(Observer* observer, int32_t protocol);
    void DetachObserver(Observer* observer, int32_t protocol);
    bool IsAttached(const Observer* observer, int32_t protocol) const;
    void Broadcast(ClassID change, int32_t protocol);
    // Forgets every service, observer, action and menu item (the plug-ins are gone); open
    // dialogs lose their plug-in observers.
    void ClearServices();

    // Runs the start-up services, then the palette services, then the scheduled commands.
    void Startup();
    // Tells the observers the application is quitting, then the palette services, ends the
    // session's panels (PanelManager::EndSession), then the start-up services' shut-down.
    void Shutdown();
    void SendSignal(ServiceID id, Database* doc);

    // --- idle time on the clock ---
    // One pass: every idle task that is due runs, then the scheduled commands; the clock
    // moves on by one tick (1/60 s).
    void IdlePass(uint32_t appFlags = 0);
    int64_t NowMs() const { return mNowTicks * 1000 / 60; }
    int64_t NowTicks() const { return mNowTicks; }

    // --- actions and menus ---
    void AddAction(ActionID action, const std::string& name, ActionComponent* component);
    void RemoveAction(ActionID action);
    bool IsKnownAction(ActionID action) const;
    // Runs the action's component; false for an unknown action.
    bool DoAction(ActionID action);
    void AddMenuItem(const std::string& path, ActionID action);
    void RemoveMenuItem(ActionID action);
    // An entry at a position among the others; a separator is the path ending ":-", a
    // submenu's entry has no action (0). Entries of one action may be several.
    void AddMenuEntry(const std::string& path, ActionID action, double position, bool translatable = false);
    void RemoveMenuPath(const std::string& path);
    // The action's state as its component reports it; false for an unknown action. A name
    // the component changed becomes the action's name and the last part of its menu paths.
    bool GetActionState(ActionID action, ActionState* state);
    const std::vector<MenuItem>& MenuItems() const { return mMenu; }
    std::string ActionName(ActionID action) const;  // empty for an unknown action
    // The action a user reaches by choosing the path; 0 when none. The menu shows before it is
    // chosen, so the host first asks the states (and names) of the actions of its entries.
    ActionID ActionForMenuPath(const std::string& path);

    // --- alerts and dialogs ---
    // Shows an alert to the user and answers the button pressed (1 the default).
    short ShowAlert(AlertKind kind, const HostString& text);
    void QueueAlertAnswer(short button) { mAlertAnswers.push_back(button); }
    // Asked first for every alert: true with the button when it answers the alert.
    void SetAlertAnswerSource(std::function<bool(short*)> source) { mAlertSource = std::move(source); }
    // A host dialog; `onClick` answers true when the click closes it. Answers its id. A dialog
    // opened for a plug-in gets the plug-in's dialog observer (RegisterDialogObserver),
    // attached as it opens and detached as it closes.
    long OpenDialog(const std::string& name, std::function<bool(long item)> onClick, PluginID forPlugIn = 0);
    bool IsDialogOpen(const std::string& name) const;
    // The id of the open dialog of that name opened for the plug-in; 0 when none.
    long OpenDialogOf(PluginID plugIn, const std::string& name) const;
    // The scripted user clicks item `item` of the open dialog of that name; false when none.
    // The item's widget sends the clicked change to the observers attached to it
    // (ChangeDialogWidget) before the dialog takes the click.
    bool ClickDialogItem(const std::string& name, long item);

    // --- facts of the session ---
    ProductKind GetProductKind() const { return mProduct; }
    void SetProductKind(ProductKind kind) { mProduct = kind; }
    bool DialogsSuppressed() const { return mSuppressDialogs; }
    void SetDialogsSuppressed(bool on) { mSuppressDialogs = on; }
    // The system version as binary-coded decimal, 0x1058 for 10.5.8.
    int32_t SystemVersion() const { return mSystemVersion; }
    void SetSystemVersion(int32_t bcd) { mSystemVersion = bcd; }

    // --- transcript ---
    // Every line of what happened goes here (and to the transcript stream when set).
    void Note(std::string line);
    // The line of a command that ran: "command NAME (CLASS) items COUNT done", or "failed" and
    // the error in place of "done". Made in storage kept from command to command.
    void NoteCommand(const std::string& name, ClassID classID, long items, ErrorCode err);
    void SetTranscriptStream(FILE* stream) { mTranscript = stream; }
    const std::vector<std::string>& NotedLines() const { return mNoted; }
    // With only set, NotedLines keeps no more than the lines of failed steps (those that start
    // with "! "): a program that has every line in its transcript stream and reads back only
    // those does not hold a job's thousands of lines until it ends.
    void KeepOnlyFailureNotes(bool only) { mKeepOnlyFailures = only; }

    // Back to a fresh session: no documents, services, dialogs or notes (tests).
    void Reset();

private:
    struct WindowCloser {
        void operator()(OpaqueWindowPtr* window) const;
    };
    struct Window {
        std::unique_ptr<Database> db;
        LayoutView view;
        bool shown = true;  // false for a document opened without a window
        std::unique_ptr<OpaqueWindowPtr, WindowCloser> platform;
        // The file the document was last read from or saved to, and its version then.
        std::string filePath;
        FileVersion fileVersion;
    };
    Window* WindowOf(const Database* db);
    struct IdleEntry {
        IdleTask* task;
        int64_t dueTicks;
    };
    struct DialogEntry {
        long id;
        std::string name;
        std::function<bool(long)> onClick;
        PluginID plugIn = 0;
        std::shared_ptr<DialogObserver> observer;   // the plug-in's, attached while it is open
    };
    void CloseDialogEntry(long id);
    struct ActionEntry {
        ActionID action;
        std::string name;
        ActionComponent* component;
    };

    Database* AddWindow(std::unique_ptr<Database> db);
    void RenameAction(ActionID action, const std::string& name);

    std::vector<Window> mDocuments;  // front first
    bool mLeaveClosedToExit = false;
    std::vector<StartupShutdownService*> mStartup;
    std::vector<PaletteManagerService*> mPalettes;
    std::vector<std::pair<Responder*, std::vector<ServiceID>>> mResponders;
    std::vector<IdleEntry> mIdle;
    std::vector<std::pair<Observer*, int32_t>> mObservers;
    std::vector<ActionEntry> mActions;
    std::vector<MenuItem> mMenu;
    std::vector<DialogEntry> mDialogs;
    std::deque<short> mAlertAnswers;
    std::function<bool(short*)> mAlertSource;
    long mNextDialogId = 1;
    int64_t mNowTicks = 0;
    ProductKind mProduct = kLayoutProduct;
    bool mSuppressDialogs = false;
    int32_t mSystemVersion = 0x1058;
    long mUntitled = 0;
    FILE* mTranscript = nullptr;
    std::vector<std::string> mNoted;
    bool mKeepOnlyFailures = false;
    std::string mCommandLine;   // NoteCommand's line
};

}  // namespace lh
