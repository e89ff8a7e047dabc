// Tests of the launcher and the tool runner: command lines split without a shell, a real
// small program's output read whole or cut at the cap (and reported), the tool waited for
// and not a background child that holds its output, launching and waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "background_child_guard.h"
#include "file_services_test_support.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_Process.h"
#include "qm_test_support.h"

namespace {

// Writes an executable shell script (the test's own small program) and answers its path.
std::string MakeProgram(const std::string& folder, const std::string& name, const std::string& body)
{
    std::string path = folder + "/" + name;
    qm_test::WriteFileBytes(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
    return path;
}

}  // namespace

TEST(OSProcess, CommandLinesSplitWithoutAShell)
{
    struct Case {
        const char* line;
        short result;
        std::vector<std::string> args;
    } cases[] = {
        {"tool  a\tb", 0, {"tool", "a", "b"}},
        {"tool \"two words\" 'it''s' x\\ y", 0, {"tool", "two words", "its", "x y"}},
        {"tool $(rm -rf x) `id` ;|&>", 0, {"tool", "$(rm", "-rf", "x)", "`id`", ";|&>"}},
        {"tool \"a\\\"b\" 'c\\d' \"\"", 0, {"tool", "a\"b", "c\\d", ""}},
        {"tool \"open", -50, {}},
        {"tool end\\", -50, {}},
        {"   ", 0, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args;
        EXPECT_EQ(OS_SplitCommandLine(c.line, args), c.result) << c.line;
        EXPECT_EQ(args, c.args) << c.line;
    }
}

namespace {
int gRecorded = 0;
void CountRecorded(short, const char*, long, short, short, const char*, va_list)
{
    ++gRecorded;
}
}  // namespace

TEST(OSProcess, ToolOutputIsReadWholeOrCutAndReported)
{
    qm_test::TempFolder folder("tool");
    std::string echo = MakeProgram(folder.Path(), "echo args", "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    std::string big = MakeProgram(folder.Path(), "big", "head -c 30000 /dev/zero | tr '\\0' 'x'\n");

    CString out;
    out.Set(const_cast<char*>("old text"));
    std::string line = "'" + echo + "' 'a b' '$(touch " + folder.Path() + "/owned)' \"`id`\"";
    short cut = 9;
    EXPECT_EQ(OS_ExecuteTool(line.data(), &out, &cut), 0);
    EXPECT_EQ(std::string(out.Get()), "[a b][$(touch " + folder.Path() + "/owned)][`id`]");
    EXPECT_EQ(cut, 0);
    EXPECT_FALSE(qm_test::Exists(folder.Path() + "/owned"));

    // Output beyond the buffer is only cut: nothing goes to the error log.
    gRecorded = 0;
    ZIM_SetVAddErrorHook(CountRecorded);
    std::string bigLine = "'" + big + "'";
    EXPECT_EQ(OS_ExecuteTool(bigLine.data(), &out, &cut), 0);
    ZIM_SetVAddErrorHook(nullptr);
    EXPECT_EQ(out.Len(), 24576);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(gRecorded, 0);

    std::string text;
    EXPECT_EQ(OS_ExecuteToolArgv({big}, text, 100000, &cut, nullptr), 0);
    EXPECT_EQ(text.size(), 30000u);
    EXPECT_EQ(cut, 0);

    // A tool that writes nothing empties the output; one that cannot start gives 29002.
    std::string silent = MakeProgram(folder.Path(), "silent", "exit 3\n");
    int status = 0;
    EXPECT_EQ(OS_ExecuteToolArgv({silent}, text, 10, &cut, &status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
    EXPECT_EQ(OS_ExecuteTool(silent.data(), &out), 0);
    EXPECT_STREQ(out.Get(), "");
    out.Set(const_cast<char*>("kept?"));
    EXPECT_EQ(OS_ExecuteTool(const_cast<char*>("/no/such/tool"), &out), 29002);
    EXPECT_STREQ(out.Get(), "");
    EXPECT_EQ(OS_ExecuteTool(const_cast<char*>("tool \"open"), &out), 29002);
}

// A tool that leaves a child in the background, holding the tool's output, has ended when it
// exits: what it wrote up to then is its output, and the child is not waited for.
TEST(OSProcess, TheToolIsWaitedForNotABackgroundChildHoldingItsOutput)
{
    qm_test::TempFolder folder("tool");
    std::string starter =
        MakeProgram(folder.Path(), "starter", "echo started\nsleep 3600 &\necho $! > \"$1\"\necho done\nexit 4\n");
    std::string pidFile = folder.Path() + "/child.pid";
    qm_test::BackgroundChildGuard child(pidFile);
    std::string text;
    short cut = 9;
    int status = 0;
    EXPECT_EQ(OS_ExecuteToolArgv({starter, pidFile}, text, 1000, &cut, &status), 0);
    EXPECT_TRUE(child.Running()) << "the tool's run ended only with the child";
    EXPECT_FALSE(child.Fired());
    EXPECT_EQ(text, "started\ndone\n");
    EXPECT_EQ(cut, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
}

TEST(OSProcess, LaunchWaitsForTheProcessOrLeavesItRunning)
{
    qm_test::TempFolder folder("launch");
    std::string marker = folder.Path() + "/done";
    std::string slow = MakeProgram(folder.Path(), "slow", "sleep 0.3\ntouch '" + marker + "'\n");
    std::string colon = fs_test::ColonOf(slow);

    ProcessSerialNumber process{};
    ASSERT_EQ(OS_Execute_ApplicationFlag(colon.data(), kOSLaunchWaitFlag, &process), 0);
    EXPECT_TRUE(qm_test::Exists(marker)) << "the launcher returned before the process ended";
    EXPECT_NE(process.lowLongOfPSN, 0u);
    EXPECT_EQ(OS_Exist_Process(&process), -600);

    // Without waiting the process is still there; once it ends it is reported gone.
    std::string waiter = MakeProgram(folder.Path(), "waiter", "sleep 0.2\n");
    colon = fs_test::ColonOf(waiter);
    ASSERT_EQ(OS_Execute_ApplicationFlag(colon.data(), 0, &process), 0);
    EXPECT_EQ(OS_Exist_Process(&process), 0);
    EXPECT_EQ(OS_ProcessWindowToFront(&process), 0);
    for (int i = 0; i < 100 && OS_Exist_Process(&process) == 0; ++i)
        usleep(20000);
    EXPECT_EQ(OS_Exist_Process(&process), -600);

    // An application bundle starts the executable inside it.
    std::string bundle = folder.Path() + "/Tool.app";
    qm_test::MakeFolders(bundle + "/Contents/MacOS");
    MakeProgram(bundle + "/Contents/MacOS", "Tool", "touch '" + folder.Path() + "/bundle-ran'\n");
    colon = fs_test::ColonOf(bundle);
    EXPECT_EQ(OS_Execute_ApplicationFlag(colon.data(), kOSLaunchWaitFlag, nullptr), 0);
    EXPECT_TRUE(qm_test::Exists(folder.Path() + "/bundle-ran"));

    std::string missing = fs_test::ColonOf(folder.Path()) + ":missing";
    EXPECT_NE(OS_Execute_Application(missing.data()), 0);
    ProcessSerialNumber self{};
    EXPECT_EQ(OS_GetCurrentProcessInfo(&self), 0);
    EXPECT_EQ(self.lowLongOfPSN, static_cast<unsigned>(getpid()));
    EXPECT_EQ(OS_Exist_Process(&self), 0);
}

// What a tool leaves in its output pipe when it ends is its output too. The tool here stops
// its caller first, so that nothing is read while it runs: it fills the pipe with 60,000
// bytes (no more than the pipe holds, so it never waits), ends, and a helper it leaves (its
// output closed) wakes the caller only once the tool has ended. The caller then finds the
// tool ended and nearly all its output still in the pipe, every time.
TEST(OSProcess, WhatTheToolLeftInThePipeWhenItEndedIsRead)
{
    qm_test::TempFolder folder("tool");
    std::string writer = MakeProgram(folder.Path(), "writer",
                                     "caller=$PPID tool=$$\n"
                                     "kill -STOP $caller\n"
                                     "head -c 60000 /dev/zero | tr '\\0' 'x'\n"
                                     "(\n"
                                     "  exec >/dev/null 2>&1\n"
                                     "  n=0\n"
                                     "  while [ $n -lt 3000 ] && [ \"$(cut -d' ' -f3 /proc/$tool/stat)\" != Z ]; do\n"
                                     "    sleep 0.01; n=$((n + 1))\n"
                                     "  done\n"
                                     "  kill -CONT $caller\n"
                                     ") &\n"
                                     "exit 0\n");
    for (int run = 0; run < 3; ++run) {
        std::string text;
        short cut = 9;
        int status = -1;
        EXPECT_EQ(OS_ExecuteToolArgv({writer}, text, 100000, &cut, &status), 0);
        EXPECT_EQ(text.size(), 60000u) << "run " << run;
        EXPECT_EQ(text.find_first_not_of('x'), std::string::npos) << "run " << run;
        EXPECT_EQ(cut, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
