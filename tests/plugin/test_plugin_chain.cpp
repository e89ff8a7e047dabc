// test_plugin_chain.cpp — the whole chain in a fresh folder per case: `layouthost` loads the
// plug-in bundle, the plug-in loads the core bundle beside it (a recording test core, a
// refused or broken one, or the real Quillmoor.xdll) and the transcript shows what reached
// the core and what the user saw.
#include "plugin_test_support.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const char kPlugIn[] = "Quillmoor.InDesignPlugin";
const char kCore[] = "Quillmoor.xdll";

bool CopyTree(const std::string& from, const std::string& to)
{
    std::error_code ec;
    fs::copy(from, to, fs::copy_options::recursive, ec);
    return !ec;
}

struct HostRun {
    int status = -1;
    std::string transcript;
    std::string err;
};

// Runs the host program in `dir` on the plug-in folder `dir`/Plug-Ins (no shell).
HostRun RunHost(const std::string& dir, const std::string& script, const std::vector<std::string>& extra)
{
    qm_test::WriteFileBytes(dir + "/run.script", script);
    std::vector<std::string> all{QM_HOST_PROGRAM, "--plugins", dir + "/Plug-Ins", "--script", dir + "/run.script",
                                 "--transcript", "transcript.txt"};
    all.insert(all.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::string errPath = dir + "/stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    HostRun run;
    pid_t pid;
    if (posix_spawn(&pid, QM_HOST_PROGRAM, &actions, nullptr, argv.data(), environ) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        run.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.transcript = qm_test::ReadFileBytes(dir + "/transcript.txt");
    run.err = qm_test::ReadFileBytes(errPath);
    return run;
}

enum class CoreKind { None, Logging, Null, NoEntry, GroupWritable, Symlinked };

struct Case {
    const char* name;
    CoreKind core;
    std::vector<std::string> options;
    std::string script;
    std::vector<std::string> inOrder;  // texts the transcript shows in this order
    bool coreCalled;                   // whether any line of the recording core appears
};

const char kScript[] =
    "new Report\n"
    "menu Main:Plugin_Menu:Fake:Alpha\n"
    "idle 3\n"
    "saveas out.lhd\n"
    "save\n"
    "menu Main:Plugin_Menu:Fake:Beta\n";

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"startup order", CoreKind::Logging, {}, kScript,
         {"GetPlugIn ", "GetResourceFile ", "core: create host type 3", "OnLoad ", "startup", "core: AppSetlanguage 2",
          "core: AppAddmenuitems", "menu added \"Main:Plugin_Menu:Fake:Alpha\" action 684301",
          "menu added \"Main:Plugin_Menu:Fake:Beta\" action 684303", "core: AppCreateObject 20",
          "core: AppAddMenuItemShortCuts", "core: AppStartupFinished", "core: schedule poll 1", "> new Report",
          "core: AppDocumentEvent 102 \"Report\"", "core: AppDomenuitem 684301", "> idle 3", "core: AppIdle",
          "core: AppDocumentEvent 104 \"", ":out.lhd\" \"Report\"", "core: AppDocumentEvent 103",
          "core: AppDomenuitem 684303", "quit", "core: AppDocumentEvent 101 \"", ":out.lhd\"",
          "core: link service released", "core: AppTakedown"},
         true},
        {"host action taken over and given back", CoreKind::Logging, {}, "action 2563\naction 684288\n",
         {"startup", "action 2563 taken over by class 684288", "> action 2563", "core: AppDocommand 106",
          "host action 2563 done", "> action 684288", "about box of plug-in 684288 \"0xA7100kTolvaneAboutBoxStringKey\"",
          "dialog opened \"About\""},
         true},
        // The core's palette on a host panel: shown, its window activated (the dialog redraws
        // once it is on the panel), and detached as the host quits.
        {"palette on a panel", CoreKind::Logging, {}, "menu Main:Plugin_Menu:Fake:Palette\nidle 2\n",
         {"> menu Main:Plugin_Menu:Fake:Palette", "core: AppDomenuitem 684304", "core: palette on a panel",
          "> idle 2", "core: palette DlogRedraw", "quit", "core: palette DlogDetach", "core: AppTakedown"},
         true},
        // The about box is a dialog the host opens for the plug-in: the plug-in's dialog observer
        // attaches to it, and a click on the logo it watches asks for the about box again (the
        // open one stays); any click closes the box.
        {"about box logo", CoreKind::Logging, {}, "action 684288\nclick About 684290\n",
         {"> action 684288", "about box of plug-in 684288 \"0xA7100kTolvaneAboutBoxStringKey\"", "dialog opened \"About\"",
          "> click About 684290", "about box of plug-in 684288 \"0xA7100kTolvaneAboutBoxStringKey\"",
          "dialog closed \"About\""},
         true},
        {"no core file", CoreKind::None, {}, "", {"GetResourceFile ", "alert (warning) \"Could not load: Quillmoor.xdll\"", "OnLoad "}, false},
        {"core without entry", CoreKind::NoEntry, {}, "", {"alert (warning) \"Could not init: Quillmoor.xdll\"", "OnLoad "}, false},
        {"core answering null", CoreKind::Null, {}, "new\nidle 2\n", {"OnLoad ", "startup", "> new", "quit"}, false},
        {"group-writable core", CoreKind::GroupWritable, {}, "", {"alert (warning) \"Could not load: Quillmoor.xdll\""}, false},
        {"symbolic link as core", CoreKind::Symlinked, {}, "", {"alert (warning) \"Could not load: Quillmoor.xdll\""}, false},
        {"system too new", CoreKind::Logging, {"--system-version", "0x1068"}, "",
         {"alert (warning) \"Sorry, PlugIn 'Quillmoor.xdll' needs MacOSX 10.4.2 up to 10.5.x!\"", "OnLoad "}, false},
        {"system too old", CoreKind::Logging, {"--system-version", "0x1039"}, "",
         {"alert (warning) \"Sorry, PlugIn 'Quillmoor.xdll' needs MacOSX 10.4.2 up to 10.5.x!\""}, false},
        {"10.4.0 passes", CoreKind::Logging, {"--system-version", "0x1040"}, "", {"core: create host type 3"}, true},
        {"German host", CoreKind::Logging, {"--language", "19"}, "", {"core: AppSetlanguage 1"}, true},
        // The host program refuses a language the product has no texts for (French, 18); the
        // plug-in's passing of a French host's language is held by the host object's tests.
    };
    return cases;
}

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

class PlugInChain : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.Make("plugchain", qm_test::TestTempBase()));
        plugins = dir.Path() + "/Plug-Ins";
        qm_test::MakeFolders(plugins);
        ASSERT_TRUE(CopyTree(std::string(QM_PLUGINS_DIR) + "/" + kPlugIn, plugins + "/" + kPlugIn));
    }
    // Puts the core of that kind beside the plug-in.
    void PlaceCore(CoreKind kind)
    {
        std::string cores = QM_FAKE_CORES_DIR;
        std::string core = plugins + "/" + kCore;
        std::string exe = core + "/Contents/MacOS/Quillmoor";
        switch (kind) {
        case CoreKind::None:
            return;
        case CoreKind::Logging:
        case CoreKind::GroupWritable:
        case CoreKind::Symlinked:
            ASSERT_TRUE(CopyTree(cores + "/logging/" + kCore, core));
            break;
        case CoreKind::Null:
            ASSERT_TRUE(CopyTree(cores + "/null/" + kCore, core));
            break;
        case CoreKind::NoEntry:
            ASSERT_TRUE(CopyTree(cores + "/noentry/" + kCore, core));
            break;
        }
        if (kind == CoreKind::GroupWritable) {
            ASSERT_EQ(chmod(exe.c_str(), 0775), 0);
        }
        if (kind == CoreKind::Symlinked) {
            ASSERT_EQ(rename(exe.c_str(), (dir.Path() + "/elsewhere").c_str()), 0);
            ASSERT_EQ(symlink((dir.Path() + "/elsewhere").c_str(), exe.c_str()), 0);
        }
    }

    qm_test::TempFolder dir;
    std::string plugins;
};

TEST_P(PlugInChain, TranscriptShowsWhatReachedTheCore)
{
    const Case& c = GetParam();
    PlaceCore(c.core);
    HostRun run = RunHost(dir.Path(), c.script, c.options);
    ASSERT_EQ(run.status, 0) << run.err << run.transcript;
    EXPECT_EQ(plugin_test::FirstMissingInOrder(run.transcript, c.inOrder), "") << run.transcript;
    EXPECT_EQ(run.transcript.find("core: ") != std::string::npos, c.coreCalled) << run.transcript;
    bool alertWanted = std::any_of(c.inOrder.begin(), c.inOrder.end(),
                                   [](const std::string& w) { return w.find("alert (") != std::string::npos; });
    EXPECT_EQ(run.transcript.find("alert (") != std::string::npos, alertWanted) << run.transcript;
    if (c.coreCalled) {
        // Idle time reaches the core only after its schedule poll installed the idle task.
        size_t poll = run.transcript.find("core: schedule poll");
        size_t idle = run.transcript.find("core: AppIdle");
        if (idle != std::string::npos) {
            EXPECT_LT(poll, idle);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PlugInChain, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The deliverable as built: the real core binds and builds its menu in the host.
TEST(PlugInFolder, TheRealCoreBindsAndItsMenuAppears)
{
    qm_test::TempFolder dir;
    ASSERT_TRUE(dir.Make("plugreal", qm_test::TestTempBase()));
    // A copy of the build's own Plug-Ins folder.
    ASSERT_TRUE(CopyTree(QM_PLUGINS_DIR, dir.Path() + "/Plug-Ins"));
    HostRun run = RunHost(dir.Path(), "idle 2\n", {});
    ASSERT_EQ(run.status, 0) << run.err << run.transcript;
    EXPECT_EQ(plugin_test::FirstMissingInOrder(run.transcript, {"GetPlugIn ", "GetResourceFile ", "OnLoad ", "startup",
                                                           "menu added \"Main:Plugin_Menu:"}),
              "")
        << run.transcript;
    EXPECT_EQ(run.transcript.find("alert ("), std::string::npos) << run.transcript;
}

}  // namespace
