// USession.cpp — Application: documents and windows, services, idle time, actions and
// menus, alerts, host dialogs and the transcript.
#include "layouthost/LHSession.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "layouthost/LHActionFilters.h"
#include "layouthost/LHDialogObservers.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHDocumentWindows.h"
#include "layouthost/LHHooks.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPanels.h"
#include "layouthost/LHScript.h"
#include "layouthost/LHTextFlow.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// Holds the host session in one Application object: open documents with the front one first,
// registered services, actions and menu items, dialogs, alerts and a transcript. Opening, saving
// and closing a document work on its entry in the window list and tell responders by signals.
// IdlePass is the clock: each call runs the due tasks and then the scheduled commands, and moves
// time on by one tick. Responders, observers, tasks and components may call back in, so the code
// copies lists or looks entries up again around such calls. Nearly every change leaves a line
// through Note.
std::string BaseName(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The place a path names with links and dots resolved: the path of the file it leads to
// where there is one, else its folder's resolved path and its name (a file removed since); the
// path as given where not even its folder is there.
std::string ResolvedPath(const std::string& path)
{
    // Gives false and leaves out untouched where realpath finds nothing. The buffer realpath
    // allocates is copied and freed here.
    auto resolve = [](const std::string& p, std::string& out) {
        char* real = realpath(p.c_str(), nullptr);
        if (real == nullptr)
            return false;
        out = real;
        free(real);
        return true;
    };
    std::string out;
    if (resolve(path, out))
        return out;
    const size_t slash = path.find_last_of('/');
    // Three cases: "a" lies in ".", "/a" lies in "/", and "/x/a" lies in "/x". Without the middle
    // one the folder of "/a" would be an empty string.
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (!resolve(folder, out))
        return path;
    // The root already ends in a slash, so adding one would give "//a", which would not compare
    // equal to "/a".
    return (out == "/" ? out : out + "/") + name;
}

// Whether two paths name one file: the same file on disk however each is spelt or whichever
// link leads to it, or, where one is gone or another program has put a new file there, the
// same place.
bool NameTheSameFile(const std::string& a, const std::string& b)
{
    if (a == b)
        return true;
    struct stat sa, sb;
    // The inode number is unique only within one device, so both must match.
    if (stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    return ResolvedPath(a) == ResolvedPath(b);
}

// The view starts on the first spread and that spread's first page, with the last layer of the
// list active. Whatever the document lacks becomes kInvalidUID. The view's document must be set
// before the call.
void ShowFirstSpread(LayoutView& view)
{
    Database& db = *view.document;
    view.spread = db.Root().spreads.empty() ? kInvalidUID : db.Root().spreads.front();
    const Object* s = db.Get(view.spread);
    view.page = s == nullptr || s->pages.empty() ? kInvalidUID : s->pages.front();
    view.activeLayer = db.Root().layers.empty() ? kInvalidUID : db.Root().layers.back();
}

}  // namespace

UID LayoutView::ActiveSpreadLayer() const
{
    return document == nullptr ? kInvalidUID : SpreadLayerOf(*document, spread, activeLayer);
}

Application& Application::Get()
{
    static Application app;
    return app;
}

// Takes ownership of the document and puts its window in front. The returned pointer stays good
// while windows are reordered, because each entry holds its document through a unique_ptr.
Database* Application::AddWindow(std::unique_ptr<Database> db)
{
    Window w;
    // Taken before the move below, which leaves db null.
    w.view.document = db.get();
    w.db = std::move(db);
    ShowFirstSpread(w.view);
    w.platform.reset(NewDocumentWindow(w.db->GetName()));
    mDocuments.insert(mDocuments.begin(), std::move(w));
    return mDocuments.front().db.get();
}

Database* Application::NewDocument(const std::string& name)
{
    auto db = std::make_unique<Database>();
    InitNewDocument(*db, PageSetup());
    // Only an unnamed document uses up a number: after a Reset the first is "Untitled-1", and a
    // named one made next leaves the counter at 1.
    db->SetName(name.empty() ? "Untitled-" + std::to_string(++mUntitled) : name);
    Database* doc = AddWindow(std::move(db));
    Note("document new \"" + doc->GetName() + "\"");
    SendSignal(kAfterNewDocSignal, doc);
    return doc;
}

Database* Application::OpenDocument(const std::string& path, std::string* error, bool window)
{
    auto db = std::make_unique<Database>();
    FileVersion version;
    // The file is read in full before a window exists, so a failed read leaves the window list as
    // it was and the half-read document goes with db.
    if (ReadDocumentFile(path, *db, error, &version) != kSuccess)
        return nullptr;
    db->SetPath(path);
    db->SetName(BaseName(path));
    db->SetDirty(false);
    Database* doc = AddWindow(std::move(db));
    // AddWindow has just put this document in front, so front() is its entry. The entry exists
    // whether or not the window counts as shown.
    mDocuments.front().shown = window;
    // Path and version are kept so that SaveDocument can tell whether the file has changed since
    // it was read.
    mDocuments.front().filePath = path;
    mDocuments.front().fileVersion = version;
    Note("document opened \"" + doc->GetName() + "\"" + (window ? "" : " without a window"));
    SendSignal(kAfterOpenDocSignal, doc);
    return doc;
}

// An empty path saves to the document's own file; any other path makes it a save-as, even if it
// names the same file. A document that is null or not open fails without an error text.
ErrorCode Application::SaveDocument(Database* db, const std::string& path, std::string* error)
{
    if (db == nullptr || ViewOf(db) == nullptr)
        return kFailure;
    bool saveAs = !path.empty();
    std::string target = saveAs ? path : db->GetPath();
    if (target.empty()) {
        if (error != nullptr)
            *error = "the document has no file yet";
        return kFailure;
    }
    // Only a save-as announces itself beforehand; a plain save sends just the signal after it.
    if (saveAs)
        SendSignal(kBeforeSaveAsDocSignal, db);
    // The file the document came from, or was saved to, must not have been saved by someone
    // else since, under whatever name it is saved to; another file is replaced as it is.
    Window* w = WindowOf(db);
    if (w == nullptr) {  // closed by a responder of the signal
        if (error != nullptr)
            *error = "the document was closed";
        return kFailure;
    }
    // A document read from /a/x and saved to /a/x, directly or through a link, must still find the
    // version it knows. Saved to /a/y, it passes a default FileVersion instead.
    const FileVersion expected =
        !w->filePath.empty() && NameTheSameFile(w->filePath, target) ? w->fileVersion : FileVersion();
    FileVersion written;
    ErrorCode err = WriteDocumentFile(*db, target, error, &expected, &written);
    if (err != kSuccess)
        return err;
    // Path, name and dirty mark change only once the file is written, so a failed save leaves the
    // document as it was. The new version becomes the one the next save expects.
    w->filePath = target;
    w->fileVersion = written;
    db->SetPath(target);
    db->SetName(BaseName(target));
    db->SetDirty(false);
    RetitleDocumentWindow(PlatformWindowOf(db), db->GetName());
    Note("document saved \"" + db->GetName() + "\"");
    SendSignal(saveAs ? kAfterSaveAsDocSignal : kAfterSaveDocSignal, db);
    return kSuccess;
}

// A document that is not in the list gives kFailure. One that a responder closes during the signal
// gives kSuccess, since it is gone as asked.
ErrorCode Application::CloseDocument(Database* db)
{
    auto it = std::find_if(mDocuments.begin(), mDocuments.end(), [db](const Window& w) { return w.db.get() == db; });
    if (it == mDocuments.end())
        return kFailure;
    SendSignal(kBeforeCloseDocSignal, db);
    Note("document closed \"" + db->GetName() + "\"");
    // A responder may have closed other windows; look the document up again.
    it = std::find_if(mDocuments.begin(), mDocuments.end(), [db](const Window& w) { return w.db.get() == db; });
    if (it == mDocuments.end())
        return kSuccess;
    // The window leaves the screen while its document is still whole.
    HideDocumentWindow(it->platform.get());
    if (mLeaveClosedToExit) {
        // Kept where the process's end finds it, object by object untouched: a large document
        // is not taken apart just before its memory goes back whole.
        static std::vector<Database*>& left = *new std::vector<Database*>;
        it->db->ForgetHandle();
        // Released from its unique_ptr, so erasing the window below does not destroy the document.
        left.push_back(it->db.release());
    }
    mDocuments.erase(it);
    return kSuccess;
}

Database* Application::DocumentAt(long index) const
{
    // Index 0 is the front document, and indexes shift whenever a window is added, closed or
    // brought forward.
    return index >= 0 && index < DocumentCount() ? mDocuments[index].db.get() : nullptr;
}

Database* Application::FrontDocument() const
{
    return mDocuments.empty() ? nullptr : mDocuments.front().db.get();
}

void Application::SetFrontDocument(Database* db)
{
    auto it = std::find_if(mDocuments.begin(), mDocuments.end(), [db](const Window& w) { return w.db.get() == db; });
    // Only the chosen window moves and the others keep their order: A, B, C with C chosen becomes
    // C, A, B.
    if (it != mDocuments.end())
        std::rotate(mDocuments.begin(), it, it + 1);
}

// Marks the existing entry as shown and makes no second one. Calling it again succeeds but adds no
// line to the transcript.
ErrorCode Application::OpenView(Database* db)
{
    for (Window& w : mDocuments)
        if (w.db.get() == db) {
            if (!w.shown)
                Note("window opened \"" + db->GetName() + "\"");
            w.shown = true;
            return kSuccess;
        }
    return kFailure;
}

// A document opened without a window is in the list, yet gives false here until OpenView is called
// for it.
bool Application::HasWindow(const Database* db) const
{
    return std::any_of(mDocuments.begin(), mDocuments.end(), [db](const Window& w) { return w.db.get() == db && w.shown; });
}

LayoutView* Application::FrontView()
{
    return mDocuments.empty() ? nullptr : &mDocuments.front().view;
}

// The pointer leads into the window list, so look it up again after anything that may add, close
// or reorder windows, such as a signal.
Application::Window* Application::WindowOf(const Database* db)
{
    for (Window& w : mDocuments)
        if (w.db.get() == db)
            return &w;
    return nullptr;
}

LayoutView* Application::ViewOf(Database* db)
{
    for (Window& w : mDocuments)
        if (w.db.get() == db)
            return &w.view;
    return nullptr;
}

void Application::AddResponder(Responder* responder, const std::vector<ServiceID>& ids)
{
    if (responder != nullptr)
        mResponders.push_back({responder, ids});
}

void Application::InstallIdleTask(IdleTask* task, int32_t firstDelayMs)
{
    // Installing a task twice keeps its first entry and due time.
    if (task == nullptr || HasIdleTask(task))
        return;
    // Milliseconds become ticks of a sixtieth of a second, rounded up so that a task never runs
    // early: 100 ms gives 6 ticks and 17 ms gives 2. The product is taken in 64 bits because a
    // long delay times 60 overflows 32. A negative delay counts as none.
    mIdle.push_back({task, mNowTicks + std::max<int64_t>(0, (int64_t(firstDelayMs) * 60 + 999) / 1000)});
}

void Application::RemoveIdleTask(IdleTask* task)
{
    mIdle.erase(std::remove_if(mIdle.begin(), mIdle.end(), [task](const IdleEntry& e) { return e.task == task; }), mIdle.end());
}

bool Application::HasIdleTask(const IdleTask* task) const
{
    return std::any_of(mIdle.begin(), mIdle.end(), [task](const IdleEntry& e) { return e.task == task; });
}

// Only drops the registrations: no Shutdown is called and the objects are not deleted, as the
// lists of tasks and observers hold plain pointers.
void Application::ClearServices()
{
    mStartup.clear();
    mPalettes.clear();
    mResponders.clear();
    mIdle.clear();
    mObservers.clear();
    mActions.clear();
    mMenu.clear();
    ClearActionFilters();
    // The plug-ins' dialog observers go with their code: the dialogs stay, unobserved.
    for (DialogEntry& d : mDialogs) {
        // Detached before the entry lets go of it, while its dialog is still listed.
        if (d.observer != nullptr)
            d.observer->AutoDetach();
        d.observer.reset();
    }
    ResetWidgetObservers();
}

void Application::Startup()
{
    // The host's own actions come first, so start-up services can already find them. Commands that
    // the services schedule run at the end, when all of them have started.
    RegisterHostActions();
    // Counted by index because a service may add another while it starts: the loop then survives
    // the list growing and reaches the new one too.
    for (size_t i = 0; i < mStartup.size(); ++i)
        mStartup[i]->Startup();
    for (size_t i = 0; i < mPalettes.size(); ++i)
        mPalettes[i]->PaletteMgrStarted();
    RunScheduledCommands();
}

void Application::Shutdown()
{
    // Observers hear of the quit while palettes and services are all still running. The start-up
    // services go last because the steps before may still need them.
    Broadcast(kAppQuittingChange, kApplicationProtocol);
    for (size_t i = 0; i < mPalettes.size(); ++i)
        mPalettes[i]->PaletteMgrAboutToShutdown();
    // The palettes end with the palette manager: their views detach while the plug-ins that
    // made them are still there; the workspace keeps them for a next session.
    PanelManager::Get().EndSession();
    for (size_t i = 0; i < mStartup.size(); ++i)
        mStartup[i]->Shutdown();
}

void Application::AttachObserver(Observer* observer, int32_t protocol)
{
    // The pair of observer and protocol is what must be unique: one observer may attach to several
    // protocols, and detaching from one leaves the others.
    if (observer != nullptr && !IsAttached(observer, protocol))
        mObservers.emplace_back(observer, protocol);
}

void Application::DetachObserver(Observer* observer, int32_t protocol)
{
    std::erase(mObservers, std::make_pair(observer, protocol));
}

bool Application::IsAttached(const Observer* observer, int32_t protocol) const
{
    for (const auto& [o, p] : mObservers)
        if (o == observer && p == protocol)
            return true;
    return false;
}

void Application::Broadcast(ClassID change, int32_t protocol)
{
    // Copied: an observer may detach itself (or others) while it is told.
    auto observers = mObservers;
    // The copy may name observers that have detached since, so each is checked against the live
    // list just before its call. One attached during the broadcast waits for the next.
    for (const auto& [observer, p] : observers)
        if (p == protocol && IsAttached(observer, p))
            observer->Update(change, protocol);
}

void Application::SendSignal(ServiceID id, Database* doc)
{
    Signal signal{id, doc};
    // Copied: a responder may register or remove responders while it runs.
    auto responders = mResponders;
    // A responder runs once for each registration that lists the id, in order of registration. One
    // added during the signal first hears the next signal.
    for (auto& [responder, ids] : responders)
        if (std::find(ids.begin(), ids.end(), id) != ids.end())
            responder->Respond(signal);
}

void Application::IdlePass(uint32_t appFlags)
{
    PanelManager::Get().DeliverActivations();
    // Tasks installed or removed by a running task take effect at the next pass.
    std::vector<IdleTask*> due;
    // The due tasks are collected first because running one may change mIdle, which must not
    // happen under a loop over it.
    for (const IdleEntry& e : mIdle)
        if (e.dueTicks <= mNowTicks)
            due.push_back(e.task);
    for (IdleTask* task : due) {
        // A task that was removed by one run earlier in this pass is skipped.
        if (!HasIdleTask(task))
            continue;
        int32_t delay = task->RunTask(appFlags);
        // The task's answer is its next delay in milliseconds: 20 gives 2 ticks, 1000 gives 60,
        // and zero or less means the next pass.
        int64_t ticks = delay > 0 ? (int64_t(delay) * 60 + 999) / 1000 : 1;
        // The entry is searched for again, since the task may have changed the list. One that
        // removed itself has no entry left and is not scheduled again.
        for (IdleEntry& e : mIdle)
            if (e.task == task)
                e.dueTicks = mNowTicks + std::max<int64_t>(1, ticks);
    }
    RunScheduledCommands();
    // Time advances only here, so every task of a pass sees the same tick and delays are measured
    // in passes, not by a real clock.
    ++mNowTicks;
}

void Application::AddAction(ActionID action, const std::string& name, ActionComponent* component)
{
    // An id has one entry at most: adding it again replaces name and component and moves it to the
    // end.
    RemoveAction(action);
    mActions.push_back({action, name, component});
}

void Application::RemoveAction(ActionID action)
{
    mActions.erase(std::remove_if(mActions.begin(), mActions.end(), [action](const ActionEntry& e) { return e.action == action; }),
                   mActions.end());
}

bool Application::IsKnownAction(ActionID action) const
{
    return std::any_of(mActions.begin(), mActions.end(), [action](const ActionEntry& e) { return e.action == action; });
}

// False means that the action is unknown or has no component; true says only that the component
// was called.
bool Application::DoAction(ActionID action)
{
    for (const ActionEntry& e : mActions) {
        if (e.action != action)
            continue;
        if (e.component == nullptr)
            return false;
        e.component->DoAction(action);
        // Returns at once, as the component may have changed mActions and the loop could not go on
        // over it.
        return true;
    }
    return false;
}

void Application::AddMenuItem(const std::string& path, ActionID action)
{
    // An action added this way has a single place in the menu, as its earlier entries go first.
    // AddMenuEntry removes nothing, so there an action may appear several times.
    RemoveMenuItem(action);
    mMenu.push_back({path, action});
    Note("menu added \"" + path + "\" action " + std::to_string(action));
}

void Application::AddMenuEntry(const std::string& path, ActionID action, double position, bool translatable)
{
    MenuItem item{path, action, position, translatable};
    // Goes in before the first entry with a greater position, so equal positions keep the order in
    // which they were added. With positions 1, 2 and 5, another 2 lands just before the 5.
    auto at = std::find_if(mMenu.begin(), mMenu.end(), [&](const MenuItem& m) { return m.position > position; });
    mMenu.insert(at, item);
    Note("menu added \"" + path + "\" action " + std::to_string(action));
}

void Application::RemoveMenuPath(const std::string& path)
{
    mMenu.erase(std::remove_if(mMenu.begin(), mMenu.end(), [&](const MenuItem& m) { return m.path == path; }), mMenu.end());
}

void Application::RenameAction(ActionID action, const std::string& name)
{
    auto e = std::find_if(mActions.begin(), mActions.end(), [action](const ActionEntry& a) { return a.action == action; });
    // An unchanged name stops here, so the state updates that call this again and again do not
    // fill the transcript.
    if (e == mActions.end() || name.empty() || name == e->name)
        return;
    // The entries of the action show its new name; separators and submenus keep theirs.
    Note("action " + std::to_string(action) + " renamed \"" + name + "\"");
    e->name = name;
    for (MenuItem& m : mMenu) {
        // Only the part after the last colon is replaced: "Main:File:Save" renamed to "Store"
        // becomes "Main:File:Store". A path without a colon, or one ending in ":-", stays as it
        // is.
        size_t colon = m.path.rfind(':');
        if (m.action == action && colon != std::string::npos && m.path.compare(colon, std::string::npos, ":-") != 0)
            m.path = m.path.substr(0, colon + 1) + name;
    }
}

bool Application::GetActionState(ActionID action, ActionState* state)
{
    for (const ActionEntry& e : mActions) {
        if (e.action != action)
            continue;
        // The component gets a list with this one state and edits it in place. It must leave the
        // entry there, because the first state is read afterwards.
        std::vector<ActionState> states{{action, true, false, e.name}};
        if (e.component != nullptr)
            e.component->UpdateActionStates(states);
        // A name the component put in the state is stored, so asking for a state can change the
        // menu.
        RenameAction(action, states.front().name);
        if (state != nullptr)
            *state = states.front();
        return true;
    }
    return false;
}

std::string Application::ActionName(ActionID action) const
{
    for (const ActionEntry& e : mActions)
        if (e.action == action)
            return e.name;
    return std::string();
}

void Application::RemoveMenuItem(ActionID action)
{
    mMenu.erase(std::remove_if(mMenu.begin(), mMenu.end(), [action](const MenuItem& m) { return m.action == action; }), mMenu.end());
}

// Gives 0 where no entry has the path. The components are asked first because they may rename
// their actions, and the path is compared with the names as they are after that.
ActionID Application::ActionForMenuPath(const std::string& path)
{
    // One list of states for each component, as a menu asks them before it shows.
    std::vector<std::pair<ActionComponent*, std::vector<ActionState>>> lists;
    for (const ActionEntry& e : mActions) {
        bool inMenu = std::any_of(mMenu.begin(), mMenu.end(), [&e](const MenuItem& m) { return m.action == e.action; });
        if (!inMenu || e.component == nullptr)
            continue;
        auto list = std::find_if(lists.begin(), lists.end(), [&e](const auto& l) { return l.first == e.component; });
        if (list == lists.end())
            list = lists.insert(lists.end(), {e.component, {}});
        list->second.push_back({e.action, true, false, e.name});
    }
    for (auto& [component, states] : lists) {
        component->UpdateActionStates(states);
        for (const ActionState& st : states)
            RenameAction(st.action, st.name);
    }
    // Where two entries share a path, the earlier one in the menu wins.
    for (const MenuItem& m : mMenu)
        if (m.path == path)
            return m.action;
    return 0;
}

short Application::ShowAlert(AlertKind kind, const HostString& text)
{
    static const char* const kNames[] = {"warning", "information", "error", "question"};
    short answer = 1;
    // Copied, so the function being run survives if it replaces mAlertSource.
    std::function<bool(short*)> source = mAlertSource;
    // The source is asked first. Only if there is none, or it declines by returning false, is a
    // queued answer used up; with neither, the answer stays 1 unless a declining source changed
    // it.
    if (!(source && source(&answer)) && !mAlertAnswers.empty()) {
        answer = mAlertAnswers.front();
        mAlertAnswers.pop_front();
    }
    // The mask keeps the index within the four names for any kind.
    Note(std::string("alert (") + kNames[kind & 3] + ") \"" + text.GetUTF8() + "\" answered " + std::to_string(answer));
    return answer;
}

long Application::OpenDialog(const std::string& name, std::function<bool(long)> onClick, PluginID forPlugIn)
{
    long id = mNextDialogId++;
    // Plug-in 0 stands for a dialog without an observer.
    std::shared_ptr<DialogObserver> observer = forPlugIn != 0 ? MakeDialogObserver(forPlugIn) : nullptr;
    mDialogs.push_back({id, name, std::move(onClick), forPlugIn, observer});
    Note("dialog opened \"" + name + "\"");
    // Attached only once the dialog is in the list, so that the observer can find it by its id.
    if (observer != nullptr)
        observer->AutoAttach(id);
    return id;
}

bool Application::IsDialogOpen(const std::string& name) const
{
    return std::any_of(mDialogs.begin(), mDialogs.end(), [&](const DialogEntry& d) { return d.name == name; });
}

// Gives 0 for no such dialog, which cannot be mistaken for one, as ids count up from 1 after a
// Reset.
long Application::OpenDialogOf(PluginID plugIn, const std::string& name) const
{
    auto it = std::find_if(mDialogs.begin(), mDialogs.end(),
                           [&](const DialogEntry& d) { return d.plugIn == plugIn && d.name == name; });
    return it != mDialogs.end() ? it->id : 0;
}

void Application::CloseDialogEntry(long id)
{
    auto it = std::find_if(mDialogs.begin(), mDialogs.end(), [id](const DialogEntry& d) { return d.id == id; });
    if (it == mDialogs.end())
        return;
    // The entry is moved out and erased before the observer is told, so the observer may open or
    // close dialogs without disturbing an iterator in use here. The local entry keeps the observer
    // alive until the end.
    DialogEntry entry = std::move(*it);
    mDialogs.erase(it);
    if (entry.observer != nullptr)
        entry.observer->AutoDetach();
    Note("dialog closed \"" + entry.name + "\"");
}

bool Application::ClickDialogItem(const std::string& name, long item)
{
    auto it = std::find_if(mDialogs.begin(), mDialogs.end(), [&](const DialogEntry& d) { return d.name == name; });
    if (it == mDialogs.end())
        return false;
    long id = it->id;
    // A copy, because the entry may be erased while the observers or the handler itself run.
    auto onClick = it->onClick;
    // The widget tells its observers first; they may open or close dialogs meanwhile, so
    // this one is found again by its id.
    ChangeDialogWidget(id, static_cast<int32_t>(item), kWidgetClickedChange);
    // The handler decides whether the dialog closes; without one, any click closes it.
    bool close = onClick ? onClick(item) : true;
    if (close)
        CloseDialogEntry(id);
    return true;
}

void Application::Note(std::string line)
{
    // The stream's buffering decides when the line is written: its owner sets it.
    if (mTranscript != nullptr) {
        fputs(line.c_str(), mTranscript);
        fputc('\n', mTranscript);
    }
    // The transcript gets every line, but with mKeepOnlyFailures set only lines that begin with "!
    // " are also kept in mNoted.
    if (!mKeepOnlyFailures || line.compare(0, 2, "! ") == 0)
        mNoted.push_back(std::move(line));
}

// Name "Move", class 12 and 3 items give "command Move (12) items 3 done"; a failure ends in
// "failed" and the error number instead.
void Application::NoteCommand(const std::string& name, ClassID classID, long items, ErrorCode err)
{
    // The line is put together in place, in storage kept from command to command, with room
    // for the longest numbers and its terminating NUL.
    std::string& line = mCommandLine;
    const size_t room = name.size() + 80;
    // The storage only grows, so after a long name shorter ones need no new allocation.
    if (line.size() < room)
        line.resize(room);
    // Taken after the resize, which may move the storage.
    char* const start = line.data();
    char* out = start;
    auto text = [&out](const char* from, size_t count) {
        std::memcpy(out, from, count);
        out += count;
    };
    // std::to_chars writes no NUL and returns the place after the last digit, where the next piece
    // goes.
    auto number = [&out, start, room](long value) { out = std::to_chars(out, start + room, value).ptr; };
    text("command ", 8);
    text(name.data(), name.size());
    text(" (", 2);
    number(classID);
    text(") items ", 8);
    number(items);
    if (err == kSuccess) {
        text(" done", 5);
    } else {
        text(" failed ", 8);
        number(err);
    }
    *out = 0;
    if (mTranscript != nullptr) {
        fputs(start, mTranscript);
        fputc('\n', mTranscript);
    }
    // The length comes from the pointers because mCommandLine itself is usually longer than the
    // line in it.
    if (!mKeepOnlyFailures)   // a command's line is no failed step's
        mNoted.emplace_back(start, static_cast<size_t>(out - start));
}

// Documents go first and without close signals, even though the responders are still registered at
// that point.
void Application::Reset()
{
    mDocuments.clear();
    mLeaveClosedToExit = false;
    // Must come before the dialogs are cleared, as it detaches their observers.
    ClearServices();
    mDialogs.clear();
    mAlertAnswers.clear();
    mAlertSource = nullptr;
    mNextDialogId = 1;
    mNowTicks = 0;
    mProduct = kLayoutProduct;
    mSuppressDialogs = false;
    mSystemVersion = 0x1058;
    mUntitled = 0;
    // The stream is only let go, not closed; it belongs to whoever set it.
    mTranscript = nullptr;
    mNoted.clear();
    mKeepOnlyFailures = false;
}

}  // namespace lh

namespace lh_testing {

// Puts the whole host back to its starting state between tests, beginning with the Application and
// its documents.
void ResetHost()
{
    lh::Application::Get().Reset();
    ResetCommands();
    lh::ResetImportProviders();
    lh::ResetInterface();
    lh::ResetScripting();
    lh::PanelManager::Get().Reset();
    lh::CloseAllLibraries();
    lh::ResetTextMetrics();
    lh::ResetPlugInHooks();
    ResetLinkRefreshes();
    ForgetReadFacts();
    ResetFileReads();
    ResetFileLookups();
    ResetJPEGEncodes();
    ResetDocumentPictures();
    SetDocumentByteLimit(0);
}

}  // namespace lh_testing
