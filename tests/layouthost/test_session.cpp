// test_session.cpp — the application: documents with their windows and signals, idle tasks
// on the virtual clock, actions and menus, alerts and host dialogs answered by a script.
#include "lh_test_support.h"

#include <Carbon/Carbon.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "HIToolbox/testing_toolkit.h"
#include "layouthost/LHActionFilters.h"
#include "layouthost/LHDialogObservers.h"
#include "layouthost/LHLinks.h"

using namespace lh;

namespace {

class Session : public lh_test::HostTest {
protected:
    Application& app = Application::Get();
};

class SignalLog : public Responder {
public:
    void Respond(const Signal& s) override
    {
        // The name is read when the signal arrives, so a document that changes its name during a
        // save shows the old one before and the new one after.
        lines.push_back(std::to_string(s.id) + " " + (s.document == nullptr ? "-" : s.document->GetName()));
    }
    std::vector<std::string> lines;
};

// An idle task that notes the tick of each run. What RunTask returns decides when the next run
// comes: a positive delay is in milliseconds, while 0 and the -3 used below mean the next pass.
class CountingTask : public IdleTask {
public:
    CountingTask(Application& a, int32_t delay) : app(a), delay(delay) {}
    int32_t RunTask(uint32_t flags) override
    {
        ticks.push_back(app.NowTicks());
        lastFlags = flags;
        // Removal happens inside the task's own run, so the delay returned afterwards must not
        // bring the task back.
        if (removeSelfAfter > 0 && static_cast<long>(ticks.size()) == removeSelfAfter)
            app.RemoveIdleTask(this);
        return delay;
    }
    const char* TaskName() const override { return "counting"; }
    Application& app;
    int32_t delay;
    // The number of runs after which the task removes itself; 0 leaves it installed.
    long removeSelfAfter = 0;
    uint32_t lastFlags = 0;
    std::vector<int64_t> ticks;
};

class ActionLog : public ActionComponent {
public:
    void DoAction(ActionID a) override { actions.push_back(a); }
    std::vector<ActionID> actions;
};

}  // namespace

TEST_F(Session, DocumentsSendTheirSignalsInOrder)
{
    qm_test::TempFolder dir("lhsession", qm_test::TestTempBase());
    SignalLog log;
    app.AddResponder(&log, {kAfterNewDocSignal, kAfterOpenDocSignal, kAfterSaveDocSignal, kBeforeSaveAsDocSignal,
                            kAfterSaveAsDocSignal, kBeforeCloseDocSignal});
    Database* fresh = app.NewDocument("Fresh");
    std::string error;
    // An empty path means the document's own file, and a new document has none. The failed attempt
    // must also send no signal, as the expected lines below show.
    EXPECT_EQ(app.SaveDocument(fresh, "", &error), kFailure);  // nowhere to save yet
    EXPECT_NE(error.find("no file"), std::string::npos);
    // A path makes this a save-as: 3602 goes out under the old name "Fresh", 3603 under the new
    // name "a.lhd". The plain save after it sends just 3601.
    ASSERT_EQ(app.SaveDocument(fresh, dir.Path() + "/a.lhd", &error), kSuccess) << error;
    ASSERT_EQ(app.SaveDocument(fresh, "", &error), kSuccess) << error;
    EXPECT_FALSE(fresh->IsDirty());
    Database* opened = app.OpenDocument(lh_test::FixturePath("sample.lhd"), &error);
    ASSERT_NE(opened, nullptr) << error;
    // A failed open gives null and adds no line to the log.
    EXPECT_EQ(app.OpenDocument(dir.Path() + "/none.lhd", &error), nullptr);
    EXPECT_EQ(app.CloseDocument(opened), kSuccess);
    EXPECT_EQ(app.CloseDocument(opened), kFailure);  // already closed
    // Six signals for six successful steps: new, before and after save-as, save, open, close. The
    // failed save, the failed open and the second close leave nothing here.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"3596 Fresh", "3602 Fresh", "3603 a.lhd", "3601 a.lhd", "3599 sample.lhd",
                                                   "3609 sample.lhd"}));
}

// A save replaces the document's file only while it is the version the host read or last
// wrote there: a file another program rewrote in place (also where it set the file's times
// back) or saved anew since keeps what it holds, and the document goes under another name. A
// file gone since is written again.
TEST_F(Session, ASaveKeepsAFileAnotherProgramSavedSinceTheHostReadIt)
{
    qm_test::TempFolder dir("lhsaveversion", qm_test::TestTempBase());
    const std::string path = dir.Path() + "/doc.lhd", theirs = dir.Path() + "/theirs.lhd";
    const std::string sample = qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd"));
    const std::string other = "<document name=\"other\"/>\n";
    struct Case {
        const char* what;
        std::function<void()> between;  // after the open, before the save
        // Whether the save under the document's own name is to succeed after the change.
        bool saved;
    } const cases[] = {
        {"unchanged", [] {}, true},
        {"rewritten in place", [&] {
             // Mode "r+" writes into the existing file without emptying it, so the file keeps its
             // identity and just its content, size and times change. The ftruncate cuts off what
             // is left of the old text.
             FILE* f = fopen(path.c_str(), "r+");
             ASSERT_NE(f, nullptr);
             ASSERT_EQ(fwrite(other.data(), 1, other.size(), f), other.size());
             ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(other.size())), 0);
             fclose(f);
         }, false},
        {"one byte rewritten in place, its times set back", [&] { lh_test::RewriteWithTimesSetBack(path); }, false},
        {"saved anew through a file renamed over it", [&] {
             // The rename puts a different file under the same path, and the ".new" name goes away
             // with it, so the folder still lists doc.lhd alone.
             qm_test::WriteFileBytes(path + ".new", other);
             ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
         }, false},
        {"removed", [&] { ASSERT_EQ(unlink(path.c_str()), 0); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the sample again, whatever the case before left at this path.
        qm_test::WriteFileBytes(path, sample);
        std::string error;
        Database* db = app.OpenDocument(path, &error);
        ASSERT_NE(db, nullptr) << error;
        // The count before any edit; the end of the loop expects it to have grown by two.
        const size_t items = db->Get(SpreadLayerOf(*db, 30, 11))->children.size();
        // The edit makes the document differ from its file, and its UID is looked up later in the
        // copy saved under another name.
        const UID added = CreateRectangleFrame(*db, SpreadLayerOf(*db, 30, 11), {0, 0, 10, 10});
        ASSERT_NE(added, kInvalidUID);
        c.between();
        // Read after the other program's change, so it holds what a refused save must leave in
        // place.
        const std::string before = qm_test::ReadFileBytes(path);
        if (c.saved) {
            ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;
            EXPECT_EQ(qm_test::ReadFileBytes(path), WriteDocument(*db));
        } else {
            EXPECT_EQ(app.SaveDocument(db, "", &error), kFailure);
            EXPECT_EQ(error, "cannot write " + path +
                                 ": the file was changed by another program since it was read here; save the document "
                                 "under another name");
            // A refused save must leave the file's bytes alone, keep the document marked as
            // unsaved, and leave no temporary file in the folder.
            EXPECT_EQ(qm_test::ReadFileBytes(path), before);
            EXPECT_TRUE(db->IsDirty());
            EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
            ASSERT_EQ(app.SaveDocument(db, theirs, &error), kSuccess) << error;
            Database saved;
            // Reading the copy into a second database shows that the edit really reached the disk,
            // under the same UID.
            ASSERT_EQ(ReadDocumentFile(theirs, saved, &error), kSuccess) << error;
            EXPECT_EQ(saved.GetClass(added), kGraphicFrameClass);
            // The copy is removed so that the next case's folder listing finds doc.lhd alone.
            ASSERT_EQ(unlink(theirs.c_str()), 0);
            app.CloseDocument(db);
            continue;
        }
        // The host's own saves, again and again, and after the document is opened anew.
        ASSERT_NE(CreateRectangleFrame(*db, SpreadLayerOf(*db, 30, 11), {20, 0, 30, 10}), kInvalidUID);
        // Two saves in a row: the second passes just when the first has recorded the version it
        // wrote. Checked against the version read at the open, the host's own save would look like
        // another program's.
        ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;
        ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;
        app.CloseDocument(db);
        db = app.OpenDocument(path, &error);
        ASSERT_NE(db, nullptr) << error;
        // One frame was added before the first save and one after it, so the document opened anew
        // holds two more than the sample.
        EXPECT_EQ(db->Get(SpreadLayerOf(*db, 30, 11))->children.size(), items + 2);
        ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;
        app.CloseDocument(db);
    }
}

// A document saved under another spelling of its own file's path, or through another link to
// that file, saves that file: a file another program rewrote or saved anew since keeps what it
// holds, as it does for a save under the name the document was opened by. Unchanged, the file
// is saved, and its saves from then on are checked as well.
TEST_F(Session, ASaveUnderAnotherNameOfItsOwnFileIsCheckedAsItsSave)
{
    qm_test::TempFolder dir("lhsavename", qm_test::TestTempBase());
    const std::string job = dir.Path() + "/job", path = job + "/Example.lhd";
    ASSERT_EQ(mkdir(job.c_str(), 0700), 0);
    // Three other ways to the same file: a linked folder here, a linked file on the next line, and
    // a hard link made in the loop. The link to the file may be made before the file exists, as
    // symlink does not check its target.
    ASSERT_EQ(symlink(job.c_str(), (dir.Path() + "/jobs").c_str()), 0);
    ASSERT_EQ(symlink(path.c_str(), (dir.Path() + "/link.lhd").c_str()), 0);
    const std::string sample = qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd"));
    const std::string other = "<document name=\"other\"/>\n";
    enum Change { kNone, kInPlace, kAnew };
    struct Case {
        // Joined to the test's folder to give the path the save is asked for; the document itself
        // is opened by its plain path.
        const char* name;  // in the test's folder
        Change change;
    } const cases[] = {
        {"job/../job/Example.lhd", kNone}, {"job/../job/Example.lhd", kInPlace}, {"job/../job/Example.lhd", kAnew},
        {"jobs/Example.lhd", kAnew},       {"link.lhd", kAnew},                   {"hard.lhd", kInPlace},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.change == kNone ? " unchanged" : c.change == kInPlace ? " rewritten" : " saved anew"));
        const std::string target = dir.Path() + "/" + c.name;
        qm_test::WriteFileBytes(path, sample);
        // The hard link is made anew for each case, because a rename over the path leaves the old
        // link on the old file. It must be removed first, since link fails on a name that exists;
        // in the first case there is nothing to remove and the result is ignored.
        unlink((dir.Path() + "/hard.lhd").c_str());
        ASSERT_EQ(link(path.c_str(), (dir.Path() + "/hard.lhd").c_str()), 0);
        std::string error;
        Database* db = app.OpenDocument(path, &error);
        ASSERT_NE(db, nullptr) << error;
        ASSERT_NE(CreateRectangleFrame(*db, SpreadLayerOf(*db, 30, 11), {0, 0, 10, 10}), kInvalidUID);
        // An in-place rewrite reaches the hard link too, as both names lead to one file. A rename
        // would part them, so the hard link is tested with this change.
        if (c.change == kInPlace) {
            FILE* f = fopen(path.c_str(), "r+");
            ASSERT_NE(f, nullptr);
            ASSERT_EQ(fwrite(other.data(), 1, other.size(), f), other.size());
            ASSERT_EQ(ftruncate(fileno(f), static_cast<off_t>(other.size())), 0);
            fclose(f);
        } else if (c.change == kAnew) {
            qm_test::WriteFileBytes(path + ".new", other);
            ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
        }
        const std::string before = qm_test::ReadFileBytes(path);
        if (c.change == kNone) {
            // The save under the other spelling must end up in the file at the plain path, byte
            // for byte.
            ASSERT_EQ(app.SaveDocument(db, target, &error), kSuccess) << error;
            EXPECT_EQ(qm_test::ReadFileBytes(path), WriteDocument(*db));
            ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;
            // Now another program replaces the file after the host's saves. The save that follows
            // names the path outright instead of passing an empty one, and must be refused as
            // well.
            qm_test::WriteFileBytes(path + ".new", other);
            ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
            EXPECT_EQ(app.SaveDocument(db, path, &error), kFailure);
            EXPECT_EQ(qm_test::ReadFileBytes(path), other);
        } else {
            EXPECT_EQ(app.SaveDocument(db, target, &error), kFailure);
            // For the link to the file itself, the message names the file it leads to. The other
            // names appear as they were given, even the one through the linked folder.
            EXPECT_EQ(error, "cannot write " + (c.change == kAnew && std::string(c.name) == "link.lhd" ? path : target) +
                                 ": the file was changed by another program since it was read here; save the document "
                                 "under another name");
            EXPECT_EQ(qm_test::ReadFileBytes(path), before);
            EXPECT_TRUE(db->IsDirty());
        }
        // The links lie one folder up, so this folder must hold the document alone, with no
        // temporary file left by a save or a refusal.
        EXPECT_EQ(qm_test::FolderNames(job), std::vector<std::string>{"Example.lhd"});
        app.CloseDocument(db);
    }
}

// Saved under the name of another document's file, a document replaces that file, and its
// saves from then on are checked against what it wrote there: another program's save of that
// file since is kept. The file the document came from is left as it was throughout.
TEST_F(Session, ASaveAsReplacesAnotherFileAndItsNextSaveIsCheckedThere)
{
    qm_test::TempFolder dir("lhsaveas", qm_test::TestTempBase());
    const std::string mine = dir.Path() + "/mine.lhd", theirs = dir.Path() + "/theirs.lhd";
    const std::string sample = qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd"));
    qm_test::WriteFileBytes(mine, sample);
    // The document was not read from this file, so there is no earlier version to check and the
    // save-as replaces it.
    qm_test::WriteFileBytes(theirs, "<document name=\"theirs\"/>\n");
    std::string error;
    Database* db = app.OpenDocument(mine, &error);
    ASSERT_NE(db, nullptr) << error;
    ASSERT_NE(CreateRectangleFrame(*db, SpreadLayerOf(*db, 30, 11), {0, 0, 10, 10}), kInvalidUID);
    // Taken before the save, so the comparison shows that the save writes the document as it stood
    // then.
    const std::string text = WriteDocument(*db);
    ASSERT_EQ(app.SaveDocument(db, theirs, &error), kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(theirs), text);
    // After the save-as an empty path means the new file, which still is what the host wrote
    // there.
    ASSERT_EQ(app.SaveDocument(db, "", &error), kSuccess) << error;

    const std::string saved = "<document name=\"theirs again\"/>\n";
    qm_test::WriteFileBytes(theirs + ".new", saved);
    ASSERT_EQ(rename((theirs + ".new").c_str(), theirs.c_str()), 0);
    // A fresh edit gives the refused save something to lose; the file must keep the other
    // program's text all the same.
    ASSERT_NE(CreateRectangleFrame(*db, SpreadLayerOf(*db, 30, 11), {20, 0, 30, 10}), kInvalidUID);
    EXPECT_EQ(app.SaveDocument(db, "", &error), kFailure);
    EXPECT_EQ(error, "cannot write " + theirs +
                         ": the file was changed by another program since it was read here; save the document under "
                         "another name");
    EXPECT_EQ(qm_test::ReadFileBytes(theirs), saved);
    EXPECT_EQ(qm_test::ReadFileBytes(mine), sample);
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), (std::vector<std::string>{"mine.lhd", "theirs.lhd"}));
}

TEST_F(Session, FrontDocumentAndItsView)
{
    std::string error;
    Database* a = app.NewDocument("A");
    Database* b = app.OpenDocument(lh_test::FixturePath("sample.lhd"), &error);
    ASSERT_NE(b, nullptr) << error;
    // The document opened last is in front.
    EXPECT_EQ(app.FrontDocument(), b);
    EXPECT_EQ(app.DocumentCount(), 2);
    LayoutView* view = app.FrontView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->document, b);
    // The view starts on the sample's spread 30 with page 31 and layer 12; its spread layer is
    // found from the spread and the layer together.
    EXPECT_EQ(view->spread, 30);
    EXPECT_EQ(view->page, 31);
    EXPECT_EQ(view->activeLayer, 12);
    EXPECT_EQ(view->ActiveSpreadLayer(), SpreadLayerOf(*b, 30, 12));
    app.SetFrontDocument(a);
    EXPECT_EQ(app.FrontDocument(), a);
    // Documents are counted from 0, so the second one opened is still at 1 while the first is in
    // front.
    EXPECT_EQ(app.DocumentAt(1), b);
    app.CloseDocument(a);
    // When the front document closes, the one still open takes its place.
    EXPECT_EQ(app.FrontDocument(), b);
    // The handle of an open document leads back to it, and no further after it closed.
    int32_t handle = b->Handle();
    EXPECT_EQ(Database::FromHandle(handle), b);
    app.CloseDocument(b);
    EXPECT_EQ(Database::FromHandle(handle), nullptr);
    EXPECT_EQ(app.FrontView(), nullptr);
}

// At the process's end a document closes as any other (its signals, its note, its handle
// gone), though its memory is left to the process's end.
TEST_F(Session, DocumentsClosedAtTheEndCloseAsAnyOther)
{
    SignalLog log;
    app.AddResponder(&log, {kBeforeCloseDocSignal});
    Database* a = app.NewDocument("A");
    Database* b = app.NewDocument("B");
    // The handle is read while the document is open, to be looked up again after it has closed.
    const int32_t handle = a->Handle();
    // Must come before the closes below, as it changes what they do with the memory and nothing
    // else that this test can see.
    app.LeaveClosedDocumentsToExit();
    EXPECT_EQ(app.CloseDocument(a), kSuccess);
    EXPECT_EQ(app.CloseDocument(a), kFailure) << "closed once";
    EXPECT_EQ(Database::FromHandle(handle), nullptr);
    EXPECT_EQ(Database::FromHandle(b->Handle()), b);
    EXPECT_EQ(app.DocumentCount(), 1);
    EXPECT_EQ(app.FrontDocument(), b);
    // The second, failed close sends no further signal.
    EXPECT_EQ(log.lines, (std::vector<std::string>{std::to_string(kBeforeCloseDocSignal) + " A"}));
    EXPECT_EQ(app.NotedLines().back(), "document closed \"A\"");
}

TEST_F(Session, IdleTasksRunOnTheVirtualClock)
{
    CountingTask everyPass(app, -3);   // at the next pass
    // A tick is a sixtieth of a second, so 100 ms are 6 ticks and the runs fall at 0, 6 and 12.
    CountingTask every100ms(app, 100); // six ticks
    CountingTask late(app, 0);
    late.removeSelfAfter = 2;          // removes itself while it runs
    app.InstallIdleTask(&everyPass);
    app.InstallIdleTask(&every100ms);
    // 50 ms make 3 ticks. The first run comes at tick 3, its delay of 0 puts the second on the
    // next pass at tick 4, and there the task removes itself.
    app.InstallIdleTask(&late, 50);    // first run three ticks on
    app.InstallIdleTask(&everyPass);   // twice is once
    // Each pass moves the clock on by one tick after the tasks have run: 13 passes see ticks 0 to
    // 12 and leave the clock at 13. A task installed twice that ran twice would count 26.
    for (int i = 0; i < 13; ++i)
        app.IdlePass(0x02);
    EXPECT_EQ(everyPass.ticks.size(), 13u);
    EXPECT_EQ(every100ms.ticks, (std::vector<int64_t>{0, 6, 12}));
    EXPECT_EQ(late.ticks, (std::vector<int64_t>{3, 4}));
    EXPECT_FALSE(app.HasIdleTask(&late));
    EXPECT_EQ(everyPass.lastFlags, 0x02u);
    EXPECT_EQ(app.NowTicks(), 13);
    // 13 ticks are 13 * 1000 / 60 = 216.67 ms, cut down to 216.
    EXPECT_EQ(app.NowMs(), 216);
}

TEST_F(Session, ActionsAndMenus)
{
    ActionLog component;
    app.AddAction(684301, "Show", &component);
    app.AddMenuItem("Main:Plugin_Menu:Show", 684301);
    EXPECT_TRUE(app.IsKnownAction(684301));
    EXPECT_EQ(app.ActionForMenuPath("Main:Plugin_Menu:Show"), 684301);
    // A path without a menu item gives 0.
    EXPECT_EQ(app.ActionForMenuPath("Main:Plugin_Menu:Other"), 0);
    EXPECT_TRUE(app.DoAction(684301));
    EXPECT_FALSE(app.DoAction(684302));
    // The action and its menu item are separate entries, and each is removed by the action's
    // number.
    app.RemoveAction(684301);
    app.RemoveMenuItem(684301);
    EXPECT_FALSE(app.DoAction(684301));
    EXPECT_TRUE(app.MenuItems().empty());
    // Of the three DoAction calls, just the one made while the action was registered reached the
    // component.
    EXPECT_EQ(component.actions, (std::vector<ActionID>{684301}));
}

TEST_F(Session, AlertsAndDialogsAnswerTheScriptedUser)
{
    // A queued answer serves one alert; the next finds the queue empty and gets the default.
    app.QueueAlertAnswer(2);
    EXPECT_EQ(app.ShowAlert(kWarningAlert, HostString::FromUTF8("Caf\u00e9?")), 2);
    EXPECT_EQ(app.ShowAlert(kErrorAlert, HostString::FromUTF8("Again")), 1);  // default button
    std::vector<long> clicks;
    // The handler's return value decides whether the dialog closes: item 3 returns false and
    // leaves it open, item 1 returns true and closes it.
    app.OpenDialog("Settings", [&](long item) {
        clicks.push_back(item);
        return item == 1;
    });
    EXPECT_TRUE(app.ClickDialogItem("Settings", 3));
    EXPECT_TRUE(app.IsDialogOpen("Settings"));
    EXPECT_TRUE(app.ClickDialogItem("Settings", 1));
    EXPECT_FALSE(app.IsDialogOpen("Settings"));
    // A click on a dialog that is not open returns false and does not reach the handler, so the
    // clicks stay at 3 and 1.
    EXPECT_FALSE(app.ClickDialogItem("Settings", 1));
    EXPECT_EQ(clicks, (std::vector<long>{3, 1}));
    // The notes tell of the alerts and of the dialog opening and closing, but not of the clicks.
    EXPECT_EQ(app.NotedLines(), (std::vector<std::string>{"alert (warning) \"Caf\u00e9?\" answered 2", "alert (error) \"Again\" answered 1",
                                                          "dialog opened \"Settings\"", "dialog closed \"Settings\""}));
}

// Every line reaches the transcript stream; with only the failures kept, the lines read back
// are the failed steps' alone, and a reset keeps all again.
// A plug-in's dialog observer: notes its life and what it hears, and watches widget 7.
class NotingDialogObserver : public DialogObserver {
public:
    // Shared and static, because the observers are made by the factory and destroyed by the
    // application: the log must outlive them to show "ended". The test empties it before use.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static std::unique_ptr<DialogObserver> Make() { return std::make_unique<NotingDialogObserver>(); }
    ~NotingDialogObserver() override { Log().push_back("ended"); }
    void AutoAttach(long dialogId) override
    {
        // Kept for AutoDetach, which is not told the dialog.
        mDialog = dialogId;
        // The added " open" shows that the dialog already counts as open when its observer is
        // attached.
        Log().push_back("attach " + std::to_string(dialogId) + (Application::Get().IsDialogOpen("Find") ? " open" : ""));
        AttachWidgetObserver(dialogId, 7, 99, this);
    }
    void AutoDetach() override
    {
        Log().push_back("detach " + std::to_string(mDialog));
        // Takes the same four values as the attach, so that exactly this entry is removed.
        DetachWidgetObserver(mDialog, 7, 99, this);
    }
    void Update(ClassID change, int32_t widgetID, InterfaceID) override
    {
        // With " open" the line proves that the observer hears of the click before the dialog can
        // close.
        Log().push_back("widget " + std::to_string(widgetID) + " change " + std::to_string(change) +
                        (Application::Get().IsDialogOpen("Find") ? " open" : ""));
    }

private:
    long mDialog = 0;
};

TEST_F(Session, ADialogOpenedForAPlugInCarriesItsDialogObserverWhileOpen)
{
    std::vector<std::string>& log = NotingDialogObserver::Log();
    log.clear();
    // The class is registered before any dialog opens, as the observer is made when the dialog is
    // opened.
    RegisterDialogObserver(0x7100, &NotingDialogObserver::Make);
    // Another plug-in's dialog and the host's own get none.
    long other = app.OpenDialog("Other", [](long) { return true; }, 0x7200);
    app.OpenDialog("Host", [](long) { return true; });
    long find = app.OpenDialog("Find", [](long item) { return item == 1; }, 0x7100);
    EXPECT_EQ(app.OpenDialogOf(0x7100, "Find"), find);
    // A dialog is found by class and title together; the right title under another plug-in's class
    // gives 0.
    EXPECT_EQ(app.OpenDialogOf(0x7200, "Find"), 0);
    EXPECT_EQ(app.OpenDialogOf(0x7200, "Other"), other);
    EXPECT_EQ(log, std::vector<std::string>{"attach " + std::to_string(find) + " open"});
    EXPECT_TRUE(IsWidgetObserved(find, 7, 99));

    // A click on a watched widget reaches the observer before the dialog takes it; another
    // widget's does not; the closing click detaches and ends the observer after the click.
    log.clear();
    // Widget 7 is watched and gives a line, 8 is not and gives none. Item 1 makes the handler
    // return true, which closes the dialog and brings "detach" and then "ended".
    app.ClickDialogItem("Find", 7);
    app.ClickDialogItem("Find", 8);
    app.ClickDialogItem("Find", 1);
    EXPECT_EQ(log, (std::vector<std::string>{"widget 7 change 1896 open", "detach " + std::to_string(find), "ended"}));
    EXPECT_FALSE(IsWidgetObserved(find, 7, 99));

    // The plug-ins' services go: an open dialog loses its observer, and stays open.
    find = app.OpenDialog("Find", [](long) { return false; }, 0x7100);
    log.clear();
    app.ClearServices();
    EXPECT_EQ(log, (std::vector<std::string>{"detach " + std::to_string(find), "ended"}));
    EXPECT_TRUE(app.IsDialogOpen("Find"));
    log.clear();
    app.ClickDialogItem("Find", 7);
    EXPECT_TRUE(log.empty());
    // With the factory forgotten there is nothing to make an observer from, so the answer is null.
    EXPECT_EQ(MakeDialogObserver(0x7100), nullptr) << "the class is forgotten with the services";
}

TEST_F(Session, NotesKeptAllOrOnlyTheFailuresWhileTheStreamGetsEveryLine)
{
    FILE* stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    app.SetTranscriptStream(stream);
    app.KeepOnlyFailureNotes(true);
    // A failure line begins with an exclamation mark and a space. "!x" lacks the space, so it goes
    // to the stream but is not kept.
    for (const char* line : {"command Relink (1) items 1 done", "! open failed: gone", "dialog opened \"S\"", "!x"})
        app.Note(line);
    EXPECT_EQ(app.NotedLines(), std::vector<std::string>{"! open failed: gone"});
    // A stream that was just written must be repositioned before it is read; this also takes the
    // reading back to the first line.
    rewind(stream);
    std::string written(256, '\0');
    // The buffer is larger than the text expected, and is then cut to the bytes really read.
    written.resize(fread(written.data(), 1, written.size(), stream));
    EXPECT_EQ(written, "command Relink (1) items 1 done\n! open failed: gone\ndialog opened \"S\"\n!x\n");
    // The application must let go of the stream before it is closed, or the next note would write
    // to a closed file.
    app.SetTranscriptStream(nullptr);
    fclose(stream);
    // The reset drops the note kept so far as well as the filter, so "kept" stands alone though it
    // is no failure.
    app.Reset();
    app.Note("kept");
    EXPECT_EQ(app.NotedLines(), std::vector<std::string>{"kept"});
}

// A command's line: its name, class and item count, and "done" or "failed" with the error;
// each line whole, however long the one before it was.
TEST_F(Session, ACommandsLineNamesItsClassItemsAndOutcome)
{
    FILE* stream = tmpfile();
    ASSERT_NE(stream, nullptr);
    app.SetTranscriptStream(stream);
    // A name of 300 characters goes first, so that a line cut short, or remains of it in the
    // shorter lines that follow, would show.
    const std::string longName(300, 'n');
    app.NoteCommand(longName, 684314, 12, kSuccess);
    app.NoteCommand("Relink", 7, 0, -29005);
    // The smallest 32-bit and 64-bit numbers, written as a subtraction because their digits
    // without the sign do not fit the signed type. The empty name leaves two spaces after
    // "command".
    app.NoteCommand("", -2147483647 - 1, -9223372036854775807L - 1, 2);
    const std::vector<std::string> lines{"command " + longName + " (684314) items 12 done",
                                         "command Relink (7) items 0 failed -29005",
                                         "command  (-2147483648) items -9223372036854775808 failed 2"};
    EXPECT_EQ(app.NotedLines(), lines);
    rewind(stream);
    std::string written(1024, '\0');
    written.resize(fread(written.data(), 1, written.size(), stream));
    EXPECT_EQ(written, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    app.SetTranscriptStream(nullptr);
    fclose(stream);
}

TEST_F(Session, StartupRunsServicesThenScheduledCommands)
{
    // One object stands in both service lists, so a single log shows how their calls interleave.
    struct Service : StartupShutdownService, PaletteManagerService {
        std::vector<std::string>* log;
        void Startup() override { log->push_back("startup"); }
        void Shutdown() override { log->push_back("shutdown"); }
        void PaletteMgrStarted() override
        {
            log->push_back("palettes");
            // The command is only scheduled here; the listener adds its name to the log once it
            // has run.
            ScheduleCommand(CreateCommand(kRedrawItemCmdClass), 1);
        }
        void PaletteMgrAboutToShutdown() override { log->push_back("palettes going"); }
    };
    std::vector<std::string> log;
    Service service;
    service.log = &log;
    SetCommandListener([&](const Command& cmd, ErrorCode) { log.push_back(cmd.GetName()); });
    app.AddStartupShutdown(&service);
    app.AddPaletteManagerService(&service);
    app.Startup();
    app.Shutdown();
    // The palettes' service starts after the startup service and is told of the end before it,
    // with the scheduled command run in between.
    EXPECT_EQ(log, (std::vector<std::string>{"startup", "palettes", "Redraw", "palettes going", "shutdown"}));
    EXPECT_EQ(app.SystemVersion(), 0x1058);
    EXPECT_EQ(app.GetProductKind(), kLayoutProduct);
}

namespace {

TEST_F(Session, EachDocumentIsShownInAToolkitWindowThatIsTheMainWindowWhileInFront)
{
    // Without a document there is no main window.
    EXPECT_EQ(app.MainWindow(), nullptr);
    Database* a = app.NewDocument("A");
    Database* b = app.NewDocument("B");
    WindowRef windowA = app.PlatformWindowOf(a), windowB = app.PlatformWindowOf(b);
    ASSERT_NE(windowA, nullptr);
    ASSERT_NE(windowB, nullptr);
    EXPECT_EQ(app.MainWindow(), windowB);
    EXPECT_EQ(FrontNonFloatingWindow(), windowB);
    EXPECT_EQ(qm_testing::WindowTitle(windowA), "A");
    app.SetFrontDocument(a);
    EXPECT_EQ(app.MainWindow(), windowA);
    EXPECT_EQ(FrontNonFloatingWindow(), windowB) << "making a document the front one leaves the windows' order alone: "
                                                    "a modal window above them stays in front";
    app.CloseDocument(a);
    // The old reference serves here just as a value to ask about; its window is gone.
    EXPECT_FALSE(IsValidWindowPtr(windowA)) << "the window goes with its document";
    EXPECT_EQ(app.MainWindow(), windowB);
}

// The host's own action is registered through the plug-ins' filters at the start.
class TakeOver : public ActionFilter, public ActionComponent {
public:
    // Notes the action it is shown and changes its class, which decides the component that will
    // carry the action out.
    void FilterAction(ClassID* cls, ActionID* action, std::string*, std::string*) override
    {
        seen.push_back(*action);
        *cls = 0x7000;
    }
    void DoAction(ActionID action) override { done.push_back(action); }
    std::vector<ActionID> seen, done;
};

TEST_F(Session, AFilterTakesTheHostsActionOverBeforeItIsRegistered)
{
    // Without a filter the host carries out its own action and leaves a note of it.
    app.Startup();
    ASSERT_TRUE(app.DoAction(kHostLinkAction));
    EXPECT_EQ(app.NotedLines().back(), "host action 2563 done");
    // Clears what the first start registered, so that the next start takes the action through the
    // filters anew.
    app.ClearServices();

    TakeOver filter;
    // Both the filter and the component for its class must be in place before Startup, which is
    // when the host's action is registered.
    AddActionFilter(&filter);
    RegisterActionComponentClass(0x7000, &filter);
    app.Startup();
    EXPECT_EQ(filter.seen, std::vector<ActionID>{kHostLinkAction});
    ASSERT_TRUE(app.DoAction(kHostLinkAction));
    EXPECT_EQ(filter.done, std::vector<ActionID>{kHostLinkAction});
    // Without a component for the class it asked for, the action is not registered.
    app.ClearServices();
    // The filter is added back but the component class is not, so the filter still asks for class
    // 0x7000 and finds no one to serve it.
    AddActionFilter(&filter);
    app.Startup();
    EXPECT_FALSE(app.IsKnownAction(kHostLinkAction));
}

}  // namespace
