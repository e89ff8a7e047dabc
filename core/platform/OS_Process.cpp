// OS_Process.cpp — the launcher, process queries and the tool runner, over posix_spawn with
// argument vectors and waits for the processes themselves.
#include "platform/OS_Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Files.h>

#include <cerrno>
#include <cstring>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

extern char** environ;

namespace {

// The POSIX path of a framework or colon path; empty when it cannot be made.
std::string PosixPath(char* path)
{
    CString text;
    text.Set(path);
    if (text.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0) != 0)
        return std::string();
    return text.Get();
}

// The program to start for an application path: a bundle folder's executable in
// Contents/MacOS (named by its Info.plist, else after the bundle), or the file itself.
std::string ProgramOfApplication(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return path;
    std::string bundle = path;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    std::string name = bundle.substr(bundle.rfind('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".app") == 0)
        name.resize(name.size() - 4);
    return bundle + "/Contents/MacOS/" + name;
}

short Spawn(const std::vector<std::string>& arguments, bool search, int outputFd, pid_t& pid)
{
    if (arguments.empty() || arguments[0].empty())
        return kZIMErr_ParamErr;
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
        posix_spawn_file_actions_addclose(&actions, outputFd);
    }
    int rc = search ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                    : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? 0 : static_cast<short>(rc == ENOENT ? fnfErr : kZIMErr_Missing);
}

int WaitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

// A descriptor of the process that becomes readable once it has ended (close-on-exec); -1
// where the system has none. Called through the system call itself, which every C library
// that knows the number can make.
int ProcessEndDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// True once the process has ended: it is reaped and its status goes to exitStatus (-1, as
// WaitFor answers, when it is no child of ours to wait for).
bool Ended(pid_t pid, int& exitStatus)
{
    int status = 0;
    pid_t reaped;
    do
        reaped = waitpid(pid, &status, WNOHANG);
    while (reaped < 0 && errno == EINTR);
    if (reaped == 0)
        return false;
    exitStatus = reaped == pid ? status : -1;
    return true;
}

// Where the system cannot tell a tool's end directly, it is looked for this often while the
// tool's output stays quiet.
constexpr int kToolEndPollMillis = 20;

// A tool's standard output, kept up to the cap; what goes beyond is read and dropped, so the
// tool is never blocked on a full pipe.
struct ToolOutput {
    int fd;
    std::string& text;
    long cap;
    short* cut;

    void Take(const char* bytes, size_t n)
    {
        size_t room = cap > static_cast<long>(text.size()) ? static_cast<size_t>(cap) - text.size() : 0;
        text.append(bytes, n < room ? n : room);
        if (n > room && cut != nullptr)
            *cut = 1;
    }
    // One read into the text: the bytes read, 0 at the end of the output (every writer has
    // closed the pipe), negative on an error (EAGAIN once a pipe without waiting is empty).
    ssize_t ReadOnce()
    {
        char buffer[8192];
        ssize_t n;
        do
            n = read(fd, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            Take(buffer, static_cast<size_t>(n));
        return n;
    }
    // After the tool has ended: what it left in the pipe, without waiting for more. A child
    // that goes on writing cannot keep this going: at most the pipe's size is read.
    void ReadWhatIsThere()
    {
        if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0)
            return;
        long left = fcntl(fd, F_GETPIPE_SZ);
        if (left <= 0)
            left = 65536;
        for (ssize_t n = 1; left > 0 && n > 0; left -= n)
            n = ReadOnce();
    }
};

// The front process as last requested; 0 = this one.
unsigned int gFrontProcess = 0;

}  // namespace

short OS_Execute_ApplicationFlag(char* path, long flags, ProcessSerialNumber* process)
{
    if (path == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    std::string posix = PosixPath(path);
    if (posix.empty())
        return ZIM_Fail(fnfErr);
    pid_t pid = 0;
    short err = Spawn({ProgramOfApplication(posix)}, false, -1, pid);
    if (err != 0)
        return ZIM_Fail(err);
    if ((flags & kOSLaunchWaitFlag) != 0)
        WaitFor(pid);  // the process has ended: that is the success the caller waits for
    if (process != nullptr)
        *process = {0, static_cast<unsigned int>(pid)};
    gFrontProcess = 0;
    return 0;
}

short OS_Execute_Application(char* path)
{
    return OS_Execute_ApplicationFlag(path, 512, nullptr);
}

short OS_Exist_Process(ProcessSerialNumber* process)
{
    if (process == nullptr || process->lowLongOfPSN == 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    pid_t pid = static_cast<pid_t>(process->lowLongOfPSN);
    int status = 0;
    pid_t reaped = waitpid(pid, &status, WNOHANG);
    if (reaped == pid)
        return kOSProcessNotFound;
    if (kill(pid, 0) == 0 || errno == EPERM)
        return 0;
    return kOSProcessNotFound;
}

short OS_GetCurrentProcessInfo(ProcessSerialNumber* process)
{
    if (process == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    *process = {0, static_cast<unsigned int>(getpid())};
    return 0;
}

short OS_ProcessWindowToFront(ProcessSerialNumber* process)
{
    if (process != nullptr && OS_Exist_Process(process) != 0)
        return kOSProcessNotFound;
    gFrontProcess = process != nullptr ? process->lowLongOfPSN : 0;
    return 0;
}

short OS_SplitCommandLine(const char* line, std::vector<std::string>& arguments)
{
    arguments.clear();
    if (line == nullptr)
        return kZIMErr_ParamErr;
    std::string current;
    bool inWord = false;
    char quote = 0;
    for (const char* p = line; *p != 0; ++p) {
        char c = *p;
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                current += c;
            continue;
        }
        if (c == '\\') {
            if (p[1] == 0) {
                arguments.clear();
                return kZIMErr_ParamErr;
            }
            current += *++p;
            inWord = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                current += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord)
                arguments.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (quote != 0) {
        arguments.clear();
        return kZIMErr_ParamErr;
    }
    if (inWord)
        arguments.push_back(current);
    return 0;
}

short OS_ExecuteToolArgv(const std::vector<std::string>& arguments, std::string& output, long cap, short* cut,
                         int* status)
{
    output.clear();
    if (cut != nullptr)
        *cut = 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return ZIM_Fail(kZIMErr_Missing);
    pid_t pid = 0;
    bool search = !arguments.empty() && arguments[0].find('/') == std::string::npos;
    short err = Spawn(arguments, search, fds[1], pid);
    close(fds[1]);
    if (err != 0) {
        close(fds[0]);
        return ZIM_Fail(kZIMErr_Missing);
    }
    ToolOutput reader{fds[0], output, cap, cut};
    // The tool is waited for, not its output pipe: a child it leaves in the background holds
    // the pipe open, for good when it is a service, and must not keep the caller waiting.
    int pidfd = ProcessEndDescriptor(pid);
    int exitStatus = 0;
    bool ended = false;
    bool open = true;
    while (open && !ended) {
        pollfd watch[2] = {{fds[0], POLLIN, 0}, {pidfd, POLLIN, 0}};
        int ready = poll(watch, pidfd >= 0 ? 2 : 1, pidfd >= 0 ? -1 : kToolEndPollMillis);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready > 0 && watch[0].revents != 0)
            open = reader.ReadOnce() > 0;
        ended = Ended(pid, exitStatus);
    }
    if (ended && open)
        reader.ReadWhatIsThere();
    if (pidfd >= 0)
        close(pidfd);
    close(fds[0]);
    if (!ended)
        exitStatus = WaitFor(pid);
    if (status != nullptr)
        *status = exitStatus;
    return 0;
}

short OS_ExecuteTool(char* commandLine, IOS_String* output, short* cut)
{
    if (output != nullptr)
        output->Set(const_cast<char*>(""));
    if (cut != nullptr)
        *cut = 0;
    std::vector<std::string> arguments;
    if (OS_SplitCommandLine(commandLine, arguments) != 0 || arguments.empty())
        return ZIM_Fail(kZIMErr_Missing);
    std::string text;
    short wasCut = 0;
    if (OS_ExecuteToolArgv(arguments, text, kOSToolOutputCap, &wasCut, nullptr) != 0)
        return kZIMErr_Missing;
    // Output beyond the buffer is read and dropped; the caller may ask whether that happened.
    if (wasCut != 0 && cut != nullptr)
        *cut = 1;
    if (output != nullptr)
        output->Set(text.data());
    return 0;
}
