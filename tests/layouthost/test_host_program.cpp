// test_host_program.cpp — `layouthost` end to end: it loads the probe plug-in bundle, plays
// a script and prints the transcript a golden file holds; a bad script line or a plug-in
// that cannot be loaded stops it with a clear message and a non-zero status.
#include "lh_test_support.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

struct HostRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the host program in `dir` with an argument vector (no shell).
HostRun RunHost(const std::string& dir, const std::vector<std::string>& args)
{
    HostRun run;
    std::vector<std::string> all{LH_HOST_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string outPath = dir + "/stdout.txt", errPath = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid;
    if (posix_spawn(&pid, LH_HOST_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = qm_test::ReadFileBytes(outPath);
    run.err = qm_test::ReadFileBytes(errPath);
    return run;
}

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
    EXPECT_EQ(run.status, 0) << run.err;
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
        {"click Probe\n", "script line 1: click needs a dialog name and an item number"},
        {"save now\n", "script line 1: save takes no argument"},
        {"open\n", "script line 1: open needs an argument"},
        {"action 0x\n", "script line 1: action needs an action number"},
    };
    for (const Case& c : kCases) {
        qm_test::WriteFileBytes(dir.Path() + "/bad.script", c.script);
        HostRun run = RunHost(dir.Path(), {"--plugins", LH_PLUGIN_DIR, "--script", "bad.script"});
        EXPECT_EQ(run.status, 2) << c.script;
        EXPECT_NE(run.err.find(c.want), std::string::npos) << run.err;
        EXPECT_EQ(run.out.find("probe:"), std::string::npos) << "no plug-in was loaded for " << c.script;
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
