// test_host_program.cpp — `layouthost` end to end: it loads the probe plug-in bundle, plays
// a script and prints the transcript a golden file holds; a bad script line or a plug-in
// that cannot be loaded stops it with a clear message and a non-zero status; the scripted
// user's check, disclose, type and drop reach the items of a plug-in's toolkit window; a click
// into a shown panel activates it.
#include "lh_test_support.h"

#include "fifo_guard.h"
#include "image_fixtures.h"
#include "layouthost/LHLinks.h"

#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <csignal>
#include <sstream>
#include <unistd.h>

extern char** environ;

namespace {

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The host program's argument vector of these arguments; it points into `all`.
std::vector<char*> HostArgv(std::vector<std::string>& all, const std::vector<std::string>& args)
{
    all.assign(1, LH_HOST_PROGRAM);
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

// Runs the host program in `dir` with an argument vector (no shell), its standard input
// read from the file `input` when one is named. With a file size limit above 0 the host may
// write no file beyond that many bytes: a write past it fails as on a full disk (the signal
// such a write raises is ignored).
HostRun RunHost(const std::string& dir, const std::vector<std::string>& args, const std::string& input = "",
                rlim_t fileSizeLimit = 0)
{
    HostRun run;
    std::vector<std::string> all;
    std::vector<char*> argv = HostArgv(all, args);
    std::string outPath = dir + "/stdout.txt", errPath = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    struct rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    void (*savedSignal)(int) = SIG_DFL;
    if (fileSizeLimit > 0) {
        struct rlimit limited = saved;
        limited.rlim_cur = fileSizeLimit;
        savedSignal = signal(SIGXFSZ, SIG_IGN);   // an ignored signal stays ignored in the child
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    const int spawned = posix_spawn(&pid, LH_HOST_PROGRAM, &actions, nullptr, argv.data(), environ);
    if (fileSizeLimit > 0) {
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, savedSignal);
    }
    if (spawned == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = qm_test::ReadFileBytes(outPath);
    run.err = qm_test::ReadFileBytes(errPath);
    return run;
}

// The transcript's lines of the steps that could not be played, in order.
std::vector<std::string> FailedSteps(const std::string& out)
{
    std::vector<std::string> failed;
    for (size_t at = out.find("\n! "); at != std::string::npos; at = out.find("\n! ", at + 1))
        failed.push_back(out.substr(at + 1, out.find('\n', at + 1) - at - 1));
    return failed;
}

// The host program answered line by line through a pipe, its transcript in a file: a test
// sends a step, waits for what the step says, and acts between steps as another program.
class TypedHost {
public:
    explicit TypedHost(const std::string& folder) : mTranscript(folder + "/transcript.txt")
    {
        int in[2];
        if (pipe(in) != 0)
            return;
        std::vector<std::string> all;
        std::vector<char*> argv = HostArgv(all, {"--plugins", LH_PLUGIN_DIR, "--realtime", "--transcript", mTranscript});
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        qm_test::WriteFileBytes(mTranscript, "");
        mWatch = inotify_init1(IN_CLOEXEC);
        if (mWatch >= 0)
            inotify_add_watch(mWatch, mTranscript.c_str(), IN_MODIFY);
        if (posix_spawn(&mPid, LH_HOST_PROGRAM, &actions, nullptr, argv.data(), environ) != 0)
            mPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        mIn = in[1];
    }
    ~TypedHost() { Finish(); }
    bool Started() const { return mPid > 0 && mWatch >= 0 && mIn >= 0; }

    bool Send(const std::string& lines)
    {
        return write(mIn, lines.data(), lines.size()) == static_cast<ssize_t>(lines.size());
    }
    // Sends a line to the host; true once the transcript holds `want`, false where the host
    // wrote nothing for 30 seconds before it did.
    bool Step(const std::string& line, const std::string& want)
    {
        if (!Send(line))
            return false;
        for (;;) {
            if (Transcript().find(want) != std::string::npos)
                return true;
            struct pollfd p = {mWatch, POLLIN, 0};
            char events[4096];
            if (poll(&p, 1, 30000) <= 0 || read(mWatch, events, sizeof events) <= 0)
                return false;
        }
    }
    std::string Transcript() const { return qm_test::ReadFileBytes(mTranscript); }
    // Ends the host's input and waits for it: its status.
    int Finish()
    {
        if (mIn >= 0)
            close(mIn);
        if (mWatch >= 0)
            close(mWatch);
        mIn = mWatch = -1;
        if (mPid > 0) {
            int st = 0;
            waitpid(mPid, &st, 0);
            mStatus = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            mPid = -1;
        }
        return mStatus;
    }

private:
    std::string mTranscript;
    pid_t mPid = -1;
    int mIn = -1, mWatch = -1, mStatus = -1;
};

class HostProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Make("lhhost", qm_test::TestTempBase()));
        qm_test::WriteFileBytes(dir.Path() + "/sample.lhd", qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd")));
    }
    qm_test::TempFolder dir;
};

}  // namespace

TEST_F(HostProgram, PlaysTheScriptAndPrintsTheGoldenTranscript)
{
    qm_test::WriteFileBytes(dir.Path() + "/probe.script", qm_test::ReadFileBytes(lh_test::FixturePath("probe.script")));
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "probe.script", "--transcript", "transcript.txt"});
    EXPECT_EQ(run.status, 1) << "the probe's steps on a closed dialog and a missing menu fail";
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");  // everything, plug-in traces too, went to the transcript
    EXPECT_EQ(qm_test::ReadFileBytes(dir.Path() + "/transcript.txt"), qm_test::ReadFileBytes(lh_test::FixturePath("probe.transcript")));
    // The document saved under a new name opens again with the probe's changes.
    lh::Database db;
    std::string error;
    ASSERT_EQ(lh::ReadDocumentFile(dir.Path() + "/tidied.lhd", db, &error), lh::kSuccess) << error;
    EXPECT_EQ(db.GetClass(db.Get(46)->parent), lh::kGroupClass);
}

TEST_F(HostProgram, DocumentsOnTheCommandLineOpenBeforeTheScript)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "close\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script", "sample.lhd"});
    EXPECT_EQ(run.status, 0) << run.err;
    size_t opened = run.out.find("document opened \"sample.lhd\"");
    size_t closing = run.out.find("> close");
    EXPECT_NE(opened, std::string::npos) << run.out;
    EXPECT_LT(opened, closing) << run.out;
}

// A plug-in's question through the system alert takes the script's reply, not the host's
// queued answer, and both show in the transcript in the order they happened.
TEST_F(HostProgram, ReplyAnswersThePlugInsSystemAlertsAndTheTranscriptShowsThem)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "answer 3\nreply 2\naction 684305\naction 684305\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string first = "probe: system alert answered 2\nsystem alert \"Replace the picture? / The file changed.\" answered 2\n";
    const std::string second = "probe: system alert answered 1\nsystem alert \"Replace the picture? / The file changed.\" answered 1\n";
    size_t at = run.out.find(first);
    EXPECT_NE(at, std::string::npos) << run.out;
    EXPECT_NE(run.out.find(second, at), std::string::npos) << "replies used up: the default button\n" << run.out;
}

// The status tells whoever runs a script whether every step of it went through; a queued
// user action that no window asked for is no failure.
TEST_F(HostProgram, AFailedStepEndsTheRunWithStatusOne)
{
    struct Case {
        const char* script;
        int status;
    } const cases[] = {
        {"open sample.lhd\nsave\nquit\n", 0},
        {"open sample.lhd\nreply 1\npress 8\nquit\n", 0},
        {"open missing.lhd\nquit\n", 1},
        {"save\nquit\n", 1},
        {"menu Main:Nothing\n", 1},
        {"open sample.lhd\nclose\nclose\n", 1},
    };
    for (const Case& c : cases) {
        qm_test::WriteFileBytes(dir.Path() + "/s.script", c.script);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
        EXPECT_EQ(run.status, c.status) << c.script << run.out;
    }
}

// --help says what the program does, its options, every verb of a script, the environment it
// reads with the places used without it, and its exit statuses.
TEST_F(HostProgram, HelpTellsOptionsVerbsEnvironmentAndStatuses)
{
    HostRun run = RunHost(dir.Path(), {"--help"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("usage: layouthost --plugins DIR", 0), 0u) << run.out;
    const char* const kSaid[] = {
        // options
        "--plugins DIR", "--script FILE", "--transcript FILE", "--snapshots DIR", "--realtime", "--system-version BCD",
        "--language ID", "257 English", "19 German", "--modal-passes N",
        // verbs, each where a line of the list starts
        "\n  open PATH", "| new [NAME]", "| save", "| saveas PATH", "| close", "| quit", "\n  menu MENU:PATH",
        "| action ID", "\n  click DIALOG ITEM", "\n  idle TICKS", "\n  select UID...", "| place FRAME PATH",
        "| relink FRAME PATH", "| embed FRAME", "| refresh", "\n  export pdf|ps FIRST LAST PATH", "\n  answer N",
        "| reply N", "\n  press ITEM", "\n  dismiss ITEM", "\n  type ITEM [TEXT]", "\n  drop ITEM PATH[|PATH...]",
        "\n  choose ITEM ENTRY", "\n  check ITEM ROW", "\n  disclose ITEM ROW",
        "\n  closebox",
        // environment and the places without it
        "QM_PREFS_DIR", "~/.config", "HARROWBY/InDesignCS4/Quillmoor.prf", "QM_TEMP_DIR", "Quillmoor-<uid>",
        "QM_ROOT_VOLUME",
        // statuses
        "Exit status: 0", "; 1 when", "; 2 for",
    };
    for (const char* said : kSaid)
        EXPECT_NE(run.out.find(said), std::string::npos) << said;
}

// --modal-passes takes a whole number of passes from 1; anything else is refused before
// anything runs.
TEST_F(HostProgram, ModalPassesTakesAWholeNumberFromOne)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "open sample.lhd\nclose\n");
    const struct {
        const char* passes;
        int status;
    } kCases[] = {{"5", 0}, {"1000000", 0}, {"0", 2}, {"-3", 2}, {"many", 2}, {"99999999999", 2}};
    for (const auto& c : kCases) {
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--modal-passes", c.passes, "--script", "s.script"});
        EXPECT_EQ(run.status, c.status) << c.passes << "\n" << run.err;
        EXPECT_EQ(run.out.find("document opened \"sample.lhd\"") != std::string::npos, c.status == 0) << c.passes;
    }
}

// --language takes only the languages the product has texts for; any other id is refused
// before anything runs, naming the ids there are.
TEST_F(HostProgram, LanguagesWithoutTextsAreRefused)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "quit\n");
    struct Case {
        const char* id;
        int status;
    } const cases[] = {{"257", 0}, {"0x0101", 0}, {"19", 0}, {"1", 2}, {"18", 2}, {"0", 2}, {"deutsch", 2}};
    for (const Case& c : cases) {
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--language", c.id, "--script", "s.script"});
        EXPECT_EQ(run.status, c.status) << c.id << run.err;
        if (c.status == 0)
            continue;
        EXPECT_NE(run.err.find(std::string("no texts for language ") + c.id + " (it has: 257 English, 19 German)"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.out.find("probe:"), std::string::npos) << "no plug-in was loaded for " << c.id;
    }
}

// A transcript in a file is written in blocks when a script plays straight through, yet a
// host answered line by line writes each step's lines before it waits for the next line:
// whoever drives it reads what the step did.
TEST_F(HostProgram, AnInteractiveHostWritesEachStepBeforeItWaits)
{
    TypedHost host(dir.Path());
    ASSERT_TRUE(host.Started());
    // The host waits for its next line with the pipe still open: the lines of the step come
    // without an end of the run.
    const bool seen = host.Step("open sample.lhd\n", "document opened \"sample.lhd\"");
    const int status = host.Finish();
    EXPECT_TRUE(seen) << host.Transcript();
    EXPECT_LT(status, 128);
}

TEST_F(HostProgram, BadScriptLinesStopItBeforeAnythingRuns)
{
    struct Case {
        const char* script;
        const char* want;
    };
    const Case kCases[] = {
        {"open sample.lhd\nfly away\n", "script line 2: unknown action \"fly\""},
        {"idle many\n", "script line 1: idle needs a number of ticks"},
        {"\n# fine\nanswer 4\n", "script line 3: answer needs a button number from 1 to 3"},
        {"reply 0\n", "script line 1: reply needs a button number from 1 to 3"},
        {"click Probe\n", "script line 1: click needs a dialog name and an item number"},
        {"save now\n", "script line 1: save takes no argument"},
        {"open\n", "script line 1: open needs an argument"},
        {"action 0x\n", "script line 1: action needs an action number"},
        {"select\n", "script line 1: select needs UIDs"},
        {"select 9 x\n", "script line 1: select needs UIDs"},
        {"place a.png\n", "script line 1: place needs a frame UID"},
        {"relink 9\n", "script line 1: relink needs a frame UID and a path"},
        {"embed 9 a.png\n", "script line 1: embed takes a frame UID only"},
        {"refresh all\n", "script line 1: refresh takes no argument"},
        {"export png 1 1 out.png\n", "script line 1: export needs pdf or ps"},
        {"export pdf 1 out.pdf\n", "script line 1: export needs pdf or ps"},
        {"type x hello\n", "script line 1: type needs an item: a number from 1 to 9999, or PAGE:ITEM"},
        {"drop 3\n", "script line 1: drop needs the files"},
        {"choose 4\n", "script line 1: choose needs the entry"},
        {"check 0 1\n", "script line 1: check needs an item: a number from 1 to 9999, or PAGE:ITEM"},
        // A page's item: the page from 1, then the item; nothing else around the colon.
        {"press 0:3\n", "script line 1: press needs an item"},
        {"press 2:\n", "script line 1: press needs an item"},
        {"dismiss :4\n", "script line 1: dismiss needs an item"},
        {"press 1:2:3\n", "script line 1: press needs an item"},
        {"choose 2:0 Gray\n", "script line 1: choose needs an item"},
        {"closebox now\n", "script line 1: closebox takes no argument"},
    };
    for (const Case& c : kCases) {
        qm_test::WriteFileBytes(dir.Path() + "/bad.script", c.script);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "bad.script"});
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.want), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("probe:"), std::string::npos) << "no plug-in was loaded for " << c.script;
    }
}

// A script file and lines typed to a running host are read by one reader: a line too long
// or holding a NUL byte is refused whole with its reason, and no part of it runs (the tail
// of a long line, the text after a NUL byte). A script file is refused before anything
// runs; a running host refuses the line and goes on with the next.
TEST_F(HostProgram, ALineTooLongOrHoldingANulByteIsRefusedWholeInScriptsAndTypedLines)
{
    const std::string typed = "type 1 ";
    const std::string longLine = typed + std::string(4095 - typed.size(), 'A') + "saveas evil.lhd\n";
    const struct {
        std::string line;
        const char* reason;
        const char* notMade;   // what the line's tail or the text after its NUL would save
    } cases[] = {
        {longLine, "script line 2: longer than 4094 characters", "evil.lhd"},
        {std::string("saveas cut\0.lhd\n", 16), "script line 2: holds a NUL byte", "cut"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::string before = "new Doc\n", after = "saveas good.lhd\nquit\n";
        qm_test::WriteFileBytes(dir.Path() + "/s.script", before + c.line + after);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("layouthost: " + std::string(c.reason) + "\n"), std::string::npos) << run.err;
        EXPECT_FALSE(qm_test::Exists(dir.Path() + "/good.lhd")) << "a refused script runs nothing";

        RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--realtime"}, dir.Path() + "/s.script");
        run.err = qm_test::ReadFileBytes(dir.Path() + "/stderr.txt");
        EXPECT_NE(run.err.find("layouthost: " + std::string(c.reason) + "\n"), std::string::npos) << run.err;
        EXPECT_FALSE(qm_test::Exists(dir.Path() + "/" + c.notMade)) << "a part of the refused line ran";
        EXPECT_TRUE(qm_test::Exists(dir.Path() + "/good.lhd")) << "the line after the refused one did not run";
        unlink((dir.Path() + "/good.lhd").c_str());
    }
}

TEST_F(HostProgram, APlugInThatCannotBeLoadedIsNamed)
{
    std::string plugins = dir.Path() + "/plugins";
    qm_test::MakeFolders(plugins + "/Broken.InDesignPlugin/Contents/MacOS");
    qm_test::WriteFileBytes(plugins + "/Broken.InDesignPlugin/Contents/MacOS/Broken", "not an executable");
    HostRun run = RunHost(dir.Path(), {"--plugins", plugins});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot load plug-in Broken.InDesignPlugin"), std::string::npos) << run.err;

    qm_test::RemoveTree(plugins + "/Broken.InDesignPlugin/Contents/MacOS/Broken");
    run = RunHost(dir.Path(), {"--plugins", plugins});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("has no executable"), std::string::npos) << run.err;

    run = RunHost(dir.Path(), {"--plugins", dir.Path() + "/none"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("no plug-in folder"), std::string::npos) << run.err;

    run = RunHost(dir.Path(), {"--script", "x"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("usage:"), std::string::npos);
}

// A FIFO where the script or a document should be: the host says so and goes on (or stops,
// for the script) instead of waiting for a writer. The guard frees a host that waits, so a
// regression fails here instead of hanging.
TEST_F(HostProgram, AFifoIsNoDocumentAndNoScript)
{
    qm_test::FifoGuard document(dir.Path() + "/stuck.lhd");
    ASSERT_TRUE(document.Made());
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "open stuck.lhd\nopen sample.lhd\nclose\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_FALSE(document.Fired()) << "the host waited on the FIFO";
    EXPECT_EQ(run.status, 1) << "a failed step ends the run with status 1\n" << run.err;
    EXPECT_NE(run.out.find("! open failed: " + document.Path() + " is not a regular file\n"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("document opened \"sample.lhd\""), std::string::npos) << "the next step still runs\n"
                                                                                  << run.out;

    qm_test::FifoGuard script(dir.Path() + "/stuck.script");
    ASSERT_TRUE(script.Made());
    run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "stuck.script"});
    EXPECT_FALSE(script.Fired()) << "the host waited on the FIFO";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("stuck.script is not a regular file"), std::string::npos) << run.err;
}

TEST_F(HostProgram, PictureVerbsPlaceRelinkEmbedRefreshAndExport)
{
    auto rgb = img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = 255; c[1] = c[2] = 0; });
    ASSERT_TRUE(img_test::WritePNG(dir.Path() + "/a.png", 20, 10, PNG_COLOR_TYPE_RGB, rgb, 72));
    ASSERT_TRUE(img_test::WritePNG(dir.Path() + "/b.png", 20, 10, PNG_COLOR_TYPE_RGB, rgb, 36));
    // A new document numbers its objects up to 8: the frames placed are 9 and 12.
    qm_test::WriteFileBytes(dir.Path() + "/make.script",
                            "new Pictures\nplace 0 a.png\nplace 0 b.png\nselect 9 12\nrelink 9 b.png\nembed 12\n"
                            "place 0 missing.png\nrelink 5 a.png\nexport pdf 1 1 out.pdf\nexport ps -1 -1 out.ps\n"
                            "export pdf 2 2 none.pdf\nrefresh\nsaveas pics.lhd\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "make.script"});
    EXPECT_EQ(run.status, 1) << "a place, a relink and an export failed";
    // Relative paths are taken from the script's folder and stored absolute.
    char* real = realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string b = std::string(real) + "/b.png\n";
    free(real);
    for (const std::string& line : {std::string("! place failed\n"), std::string("! relink failed\n"),
                                    std::string("! export failed: no such page range\n"), "link 14 state 0 embedded " + b,
                                    "link 15 state 0 linked " + b})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
    EXPECT_EQ(run.out.find("link 11 "), std::string::npos) << "relinking replaced link 11";
    EXPECT_EQ(qm_test::ReadFileBytes(dir.Path() + "/out.pdf").compare(0, 5, "%PDF-"), 0);
    EXPECT_EQ(qm_test::ReadFileBytes(dir.Path() + "/out.ps").compare(0, 4, "%!PS"), 0);

    // With b.png gone, the linked picture is missing and the embedded one is not.
    ASSERT_EQ(unlink((dir.Path() + "/b.png").c_str()), 0);
    qm_test::WriteFileBytes(dir.Path() + "/check.script", "open pics.lhd\nrefresh\n");
    run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "check.script"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("link 14 state 0 embedded " + b), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("link 15 state 1 linked " + b), std::string::npos) << run.out;
}

// Two hosts on one document: host A (this process) has it open while host B (the program)
// opens it, relinks a picture and saves. A's save then finds the file changed since A read
// it: it fails and says so, the file keeps B's relink, and A's document can be saved under
// another name. In one program the same holds between two windows on one file, the failed
// save ending the run with status 1.
TEST_F(HostProgram, ASaveDoesNotOverwriteWhatAnotherHostSavedSinceItWasRead)
{
    auto rgb = img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = 255; c[1] = c[2] = 0; });
    ASSERT_TRUE(img_test::WritePNG(dir.Path() + "/a.png", 20, 10, PNG_COLOR_TYPE_RGB, rgb, 72));
    ASSERT_TRUE(img_test::WritePNG(dir.Path() + "/b.png", 20, 10, PNG_COLOR_TYPE_RGB, rgb, 36));
    // The program takes a script's paths from its folder, without symbolic links.
    char* resolved = realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string real = resolved;
    free(resolved);
    const std::string doc = dir.Path() + "/sample.lhd";
    auto refused = [](const std::string& path) {
        return "cannot write " + path + ": the file was changed by another program since it was read here; save the "
               "document under another name";
    };
    // The path the picture of frame 40 links to in a document file.
    auto linkOf40 = [](const std::string& path) {
        lh::Database db;
        std::string error;
        EXPECT_EQ(lh::ReadDocumentFile(path, db, &error), lh::kSuccess) << error;
        const lh::Object* link = db.Get(lh::LinkOfPicture(db, lh::PictureOfFrame(db, 40)));
        return link == nullptr ? std::string() : link->path;
    };

    lh_testing::ResetHost();
    lh::Application& app = lh::Application::Get();
    std::string error;
    lh::Database* mine = app.OpenDocument(doc, &error);
    ASSERT_NE(mine, nullptr) << error;
    qm_test::WriteFileBytes(dir.Path() + "/b.script", "open sample.lhd\nrelink 40 b.png\nsave\nquit\n");
    HostRun other = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "b.script"});
    ASSERT_EQ(other.status, 0) << other.out;
    const std::string saved = qm_test::ReadFileBytes(doc);
    ASSERT_EQ(linkOf40(doc), real + "/b.png");

    const lh::UID link = lh::LinkOfPicture(*mine, lh::PictureOfFrame(*mine, 40));
    ASSERT_EQ(lh::RelinkLink(*mine, link, dir.Path() + "/a.png"), lh::kSuccess);
    EXPECT_EQ(app.SaveDocument(mine, "", &error), lh::kFailure);
    EXPECT_EQ(error, refused(doc));
    EXPECT_EQ(qm_test::ReadFileBytes(doc), saved) << "the other host's save stays";
    EXPECT_TRUE(mine->IsDirty());
    EXPECT_EQ(qm_test::FolderNames(dir.Path()),
              (std::vector<std::string>{"a.png", "b.png", "b.script", "sample.lhd", "stderr.txt", "stdout.txt"}));
    ASSERT_EQ(app.SaveDocument(mine, dir.Path() + "/mine.lhd", &error), lh::kSuccess) << error;
    ASSERT_EQ(app.SaveDocument(mine, "", &error), lh::kSuccess) << error;
    EXPECT_EQ(linkOf40(dir.Path() + "/mine.lhd"), dir.Path() + "/a.png");
    EXPECT_EQ(qm_test::ReadFileBytes(doc), saved);
    lh_testing::ResetHost();

    // The same in one program: the window in front saves first, and the one behind it may not
    // overwrite that. A window's own saves, repeated and after a reopen, go through.
    qm_test::WriteFileBytes(doc, qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd")));
    qm_test::WriteFileBytes(dir.Path() + "/two.script",
                            "open sample.lhd\nsave\nopen sample.lhd\nrelink 40 b.png\nsave\nsave\nclose\n"
                            "relink 40 a.png\nsave\nsaveas theirs.lhd\nsave\nclose\nopen sample.lhd\nsave\nquit\n");
    HostRun two = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "two.script"});
    EXPECT_EQ(two.status, 1) << two.out;
    EXPECT_EQ(FailedSteps(two.out), std::vector<std::string>{"! save failed: " + refused(real + "/sample.lhd")}) << two.out;
    EXPECT_EQ(linkOf40(doc), real + "/b.png");
    EXPECT_EQ(linkOf40(dir.Path() + "/theirs.lhd"), real + "/a.png");
}

// A save under another spelling of the open file's path is that file's save: where another
// window saved the file since, it fails and says so, the run ends with status 1 and the file
// keeps the other window's save.
TEST_F(HostProgram, ASaveAsToAnotherSpellingOfTheOpenFileIsCheckedAsItsSave)
{
    auto rgb = img_test::Pixels(20, 10, 3, [](int, int, uint8_t* c) { c[0] = 255; c[1] = c[2] = 0; });
    ASSERT_TRUE(img_test::WritePNG(dir.Path() + "/b.png", 20, 10, PNG_COLOR_TYPE_RGB, rgb, 36));
    ASSERT_EQ(mkdir((dir.Path() + "/job").c_str(), 0700), 0);
    const std::string doc = dir.Path() + "/job/Example.lhd";
    qm_test::WriteFileBytes(doc, qm_test::ReadFileBytes(lh_test::FixturePath("sample.lhd")));
    char* resolved = realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string real = resolved;
    free(resolved);
    qm_test::WriteFileBytes(dir.Path() + "/job.script", "open job/Example.lhd\nopen job/Example.lhd\nrelink 40 b.png\n"
                                                        "save\nclose\nsaveas job/../job/Example.lhd\nquit\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "job.script"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_EQ(FailedSteps(run.out), std::vector<std::string>{"! saveas failed: cannot write " + real +
                                                "/job/../job/Example.lhd: the file was changed by another program "
                                                "since it was read here; save the document under another name"})
        << run.out;
    lh::Database db;
    std::string error;
    ASSERT_EQ(lh::ReadDocumentFile(doc, db, &error), lh::kSuccess) << error;
    const lh::Object* link = db.Get(lh::LinkOfPicture(db, lh::PictureOfFrame(db, 40)));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->path, real + "/b.png");
}

// Another program rewrites one byte of the document the host has open, in place, and sets
// its times back as they were: the host's save fails and says so, the run ends with status 1,
// and the file keeps the other program's byte.
TEST_F(HostProgram, ASaveDoesNotOverwriteARewriteWhoseTimesWereSetBack)
{
    const std::string doc = dir.Path() + "/sample.lhd";
    char* resolved = realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(resolved, nullptr);
    const std::string real = resolved;
    free(resolved);
    TypedHost host(dir.Path());
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.Step("open sample.lhd\n", "document opened \"sample.lhd\"")) << host.Transcript();

    lh_test::RewriteWithTimesSetBack(doc);
    const std::string theirs = qm_test::ReadFileBytes(doc);

    ASSERT_TRUE(host.Send("save\nquit\n"));
    EXPECT_EQ(host.Finish(), 1);
    EXPECT_NE(host.Transcript().find("! save failed: cannot write " + real + "/sample.lhd: the file was changed by another "
                                     "program since it was read here; save the document under another name\n"),
              std::string::npos)
        << host.Transcript();
    EXPECT_EQ(host.Transcript().find("document saved"), std::string::npos) << host.Transcript();
    EXPECT_EQ(qm_test::ReadFileBytes(doc), theirs);
}

// The probe's toolkit window (action 684306): a list of "apple", "banana" and "cherry" with
// a check-box column (item 1; "cherry" a closed container whose two rows, shown when it is
// open, read "cherry" too and are printed as "cherry-1" and "cherry-2"), a pane that takes
// dropped files (2), the button that closes it (3), a check box (4) that makes the field (5)
// writable. It prints each row a click reaches, each file dropped and the field's text when
// it closes. The actions are queued before the action that opens the window, which runs
// modally.
namespace {

constexpr const char* kToolkitAction = "action 684306\n";

// The transcript's lines that start with one of the marks, in order.
std::vector<std::string> LinesStarting(const std::string& out, const std::vector<std::string>& marks)
{
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        for (const std::string& mark : marks)
            if (line.compare(0, mark.size(), mark) == 0) {
                lines.push_back(line);
                break;
            }
    return lines;
}

// What a run said about the probe's list: the rows opened, closed and checked, the rows a
// click reached and the steps that could not be played.
std::vector<std::string> ListLines(const std::string& out)
{
    return LinesStarting(out, {"opened row ", "closed row ", "checked row ", "probe: row ", "! "});
}

// The rows the probe says a click reached, in order.
std::vector<std::string> RowsClicked(const std::string& out)
{
    std::vector<std::string> rows;
    const std::string mark = "probe: row ";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
        const size_t end = out.find(' ', at + mark.size());
        rows.push_back(out.substr(at + mark.size(), end - at - mark.size()));
    }
    return rows;
}

// The snapshot folder's entries, in name order.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

bool IsPngFile(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           qm_test::ReadFileBytes(path).compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

}  // namespace

// `check` takes a row by its number as shown, from 1, or by the text of its first column.
TEST_F(HostProgram, CheckReachesTheRowOfItsNumberOrText)
{
    struct Case {
        const char* rows;
        std::vector<std::string> reached;
    } const cases[] = {
        {"check 1 2\n", {"banana"}},
        {"check 1 3\ncheck 1 1\n", {"cherry", "apple"}},
        {"check 1 cherry\n", {"cherry"}},
    };
    for (const Case& c : cases) {
        qm_test::WriteFileBytes(dir.Path() + "/s.script", std::string(c.rows) + "press 3\n" + kToolkitAction);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
        EXPECT_EQ(run.status, 0) << c.rows << run.out;
        EXPECT_EQ(RowsClicked(run.out), c.reached) << c.rows << run.out;
    }
    // A number past the last row reaches none.
    qm_test::WriteFileBytes(dir.Path() + "/s.script", std::string("check 1 4\npress 3\n") + kToolkitAction);
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(RowsClicked(run.out).empty()) << run.out;
}

// `disclose` opens a closed row and closes an open one, as often as it is played: a closed
// row holds no rows in the list (they come when it opens), yet it keeps its triangle.
TEST_F(HostProgram, DiscloseOpensAClosedRowClosesAnOpenOneAndOpensItAgain)
{
    const std::string opened = "opened row \"cherry\" of item 1 of \"Toolkit Probe\"";
    struct Case {
        const char* rows;
        int status;
        std::vector<std::string> lines;
    } const cases[] = {
        // Open, its rows follow it as rows 4 and 5.
        {"disclose 1 cherry\ncheck 1 5\n", 0,
         {opened, "checked row \"5\" of item 1 of \"Toolkit Probe\"", "probe: row cherry-2 clicked"}},
        // Closed again, its rows are gone.
        {"disclose 1 cherry\ndisclose 1 3\ncheck 1 4\n", 1,
         {opened, "closed row \"3\" of item 1 of \"Toolkit Probe\"",
          "! check 1 4 (line 3) could not be played: the list shows no row \"4\""}},
        // Opened, closed and opened again, its rows are back.
        {"disclose 1 cherry\ndisclose 1 cherry\ndisclose 1 cherry\ncheck 1 4\n", 0,
         {opened, "closed row \"cherry\" of item 1 of \"Toolkit Probe\"", opened,
          "checked row \"4\" of item 1 of \"Toolkit Probe\"", "probe: row cherry-1 clicked"}},
        // A row that is no container has no triangle.
        {"disclose 1 banana\n", 1,
         {"! disclose 1 banana (line 1) could not be played: row \"banana\" has no triangle"}},
    };
    for (const Case& c : cases) {
        qm_test::WriteFileBytes(dir.Path() + "/s.script", std::string(c.rows) + "press 3\n" + kToolkitAction);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
        EXPECT_EQ(run.status, c.status) << c.rows << run.out;
        EXPECT_EQ(ListLines(run.out), c.lines) << c.rows << run.out;
    }
}

// A text that more than one shown row shows names none of them: the step is refused with the
// rows' numbers and no row is clicked, so a script reaches a row of a container only by its
// number. `disclose` means the one row of such a text that has a triangle.
TEST_F(HostProgram, ATextShownByMoreThanOneRowIsRefusedWithTheirNumbers)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script",
                            std::string("disclose 1 cherry\ncheck 1 cherry\ncheck 1 5\ndisclose 1 cherry\npress 3\n") +
                                kToolkitAction);
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> lines = {
        "opened row \"cherry\" of item 1 of \"Toolkit Probe\"",
        "! check 1 cherry (line 2) could not be played: rows 3, 4 and 5 of the list show \"cherry\": name the row by "
        "its number",
        "checked row \"5\" of item 1 of \"Toolkit Probe\"",
        "probe: row cherry-2 clicked",
        "closed row \"cherry\" of item 1 of \"Toolkit Probe\"",
    };
    EXPECT_EQ(ListLines(run.out), lines) << run.out;
}

// A click into a shown panel (`click TITLE WIDGET`, its own widget or a child's) activates it:
// its view hears it on the next idle pass, as it hears being shown, once however often it was
// clicked meanwhile. A hidden panel takes no click, nor a widget it does not have.
TEST_F(HostProgram, APanelClickedIntoHearsItsWindowActivatedOnTheNextIdlePass)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script",
                            "action 684307\nidle 1\nidle 1\nclick Probe Panel 7101\nidle 1\n"
                            "click Probe Panel 7100\nclick Probe Panel 7102\nidle 2\nclick Probe Panel 7199\n"
                            "action 684308\nclick Probe Panel 7101\nidle 1\n");
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_EQ(run.status, 1) << run.out;
    const std::vector<std::string> lines = {
        "> action 684307",   "probe: panel attached",  "> idle 1", "probe: panel activated", "> idle 1",
        "> click Probe Panel 7101", "> idle 1", "probe: panel activated",
        "> click Probe Panel 7100", "> click Probe Panel 7102", "> idle 2", "probe: panel activated",
        "> click Probe Panel 7199", "! panel \"Probe Panel\" has no widget 7199",
        "> action 684308",   "> click Probe Panel 7101", "! panel \"Probe Panel\" is not shown", "> idle 1",
    };
    EXPECT_EQ(LinesStarting(run.out, {"> ", "probe: panel ", "! "}), lines) << run.out;
}

// Typing queued for a field the window has made read-only waits until the window makes it
// writable: the text lands and the step is played, not refused.
TEST_F(HostProgram, TypingWaitsForAFieldToBecomeWritable)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", std::string("type 5 hello\npress 4\npress 3\n") + kToolkitAction);
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script"});
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("probe: field \"hello\"\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("could not be played"), std::string::npos) << run.out;
}

// The files of a `drop` are taken from the script's folder, wherever the host runs: a file of
// the same name in the host's working folder is not the one dropped.
TEST_F(HostProgram, DroppedFilesAreTakenFromTheScriptsFolder)
{
    qm_test::MakeFolders(dir.Path() + "/job/pics");
    qm_test::MakeFolders(dir.Path() + "/pics");
    qm_test::WriteFileBytes(dir.Path() + "/job/pics/a.txt", "the script's");
    qm_test::WriteFileBytes(dir.Path() + "/pics/a.txt", "the working folder's");
    qm_test::WriteFileBytes(dir.Path() + "/job/s.script", std::string("drop 2 pics/a.txt\npress 3\n") + kToolkitAction);
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "job/s.script"});
    EXPECT_EQ(run.status, 0) << run.out;
    char* real = realpath(dir.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    const std::string root = real;
    free(real);
    EXPECT_NE(run.out.find("probe: dropped " + root + "/job/pics/a.txt\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("probe: dropped " + root + "/pics/a.txt\n"), std::string::npos) << run.out;
}

// A snapshot goes into a file of its own renamed onto its name: a link planted at the name
// is replaced, not written through, and a FIFO there neither stops the host nor takes the
// picture. A snapshot that cannot be written leaves nothing and ends the run with status 1.
TEST_F(HostProgram, SnapshotsReplaceWhatStandsAtTheirNamesAndAFailedOneIsSaid)
{
    qm_test::WriteFileBytes(dir.Path() + "/s.script", "new Doc\nquit\n");
    const std::vector<std::string> names = {"001-window-new.png", "002-window-closing.png"};
    HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script", "--snapshots", "clean"});
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(FolderEntries(dir.Path() + "/clean"), names);

    const std::string snaps = dir.Path() + "/snaps";
    ASSERT_EQ(mkdir(snaps.c_str(), 0755), 0);
    qm_test::WriteFileBytes(dir.Path() + "/victim.txt", "precious\n");
    ASSERT_EQ(symlink("../victim.txt", (snaps + "/" + names[0]).c_str()), 0);
    qm_test::FifoGuard fifo(snaps + "/" + names[1]);
    ASSERT_TRUE(fifo.Made());
    run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script", "--snapshots", "snaps"});
    EXPECT_FALSE(fifo.Fired()) << "the host waited on the FIFO";
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(qm_test::ReadFileBytes(dir.Path() + "/victim.txt"), "precious\n");
    EXPECT_EQ(FolderEntries(snaps), names) << "no temporary file is left";
    for (const std::string& name : names)
        EXPECT_TRUE(IsPngFile(snaps + "/" + name)) << name;

    // No file may grow past 1 KB, as on a full disk: the host goes on, says which snapshot it
    // could not write, leaves nothing of it and ends with status 1.
    run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "s.script", "--snapshots", "full"}, "", 1024);
    EXPECT_EQ(run.status, 1);
    for (const std::string& name : names)
        EXPECT_NE(run.err.find("cannot write the snapshot full/" + name + ": File too large"), std::string::npos)
            << name << " in\n" << run.err;
    EXPECT_EQ(FolderEntries(dir.Path() + "/full"), std::vector<std::string>{});
}
