// QMPageProcess.cpp — a page's drawing in a child process: the pixels and the page's height come
// back through memory shared with it, its end through a pipe. The child ends with its parent
// and is bounded by the kernel itself (a profiling timer and a processor time limit, a limit on
// its data beyond the program's own), so that it never runs on unwatched; the parent waits for
// its end no longer than the render's clock bound, watches its resident memory meanwhile and
// takes the processor time it used from the render's budget.
#include "WebKit/QMPageProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace qm_web {

namespace {

double sDrawSeconds = kPageDrawSeconds;
size_t sDrawBytes = kPageDrawBytes;

// What the child hands back besides the pixels, which follow it on a line of their own.
struct alignas(64) Shared {
    long contentHeight;
};

// How the child says it ran out of the memory it may take.
constexpr int kRanOutExit = 4;

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The start of a small file (a /proc entry) as text ending in a zero; false when nothing was read.
bool ReadSmallFile(const char* path, char* text, size_t room)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    ssize_t got = read(fd, text, room - 1);
    close(fd);
    if (got <= 0)
        return false;
    text[got] = '\0';
    return true;
}

// The program's private data (what its data limit counts) in bytes; -1 when it cannot be read.
long long DataBytes()
{
    char text[4096];
    if (!ReadSmallFile("/proc/self/status", text, sizeof text))
        return -1;
    const char* line = strstr(text, "\nVmData:");
    long long kb = 0;
    if (line == nullptr || sscanf(line + 8, "%lld", &kb) != 1)
        return -1;
    return kb * 1024;
}

// The child's resident memory in bytes; -1 when it cannot be read.
long long ResidentBytes(pid_t child)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(child));
    char text[128];
    if (!ReadSmallFile(path, text, sizeof text))
        return -1;
    long long size = 0, resident = 0;
    if (sscanf(text, "%lld %lld", &size, &resident) != 2)
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

// In the child: ends it with its parent (which may have ended already), and has the kernel
// keep its bounds: the profiling timer ends it when its processor time is spent (the limit
// on processor time backs the timer), and its private data may grow by twice the memory
// bound beyond the program's, a backstop to the parent's closer watch of its resident memory.
void KeepBounds(pid_t parent, double seconds, long long programData)
{
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent)
        _exit(5);
    for (int signal : {SIGPROF, SIGXCPU})
        ::signal(signal, SIG_DFL);
    sigset_t timeSignals;
    sigemptyset(&timeSignals);
    sigaddset(&timeSignals, SIGPROF);
    sigaddset(&timeSignals, SIGXCPU);
    sigprocmask(SIG_UNBLOCK, &timeSignals, nullptr);
    itimerval timer{};
    const double whole = std::floor(seconds);
    timer.it_value.tv_sec = static_cast<time_t>(whole);
    timer.it_value.tv_usec = static_cast<suseconds_t>(std::max(1.0, (seconds - whole) * 1e6));
    setitimer(ITIMER_PROF, &timer, nullptr);
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(seconds)) + 1;
    rlimit cpuLimit{cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &cpuLimit);
    if (programData >= 0) {
        const rlim_t data = static_cast<rlim_t>(programData) + 2 * static_cast<rlim_t>(sDrawBytes);
        rlimit dataLimit{data, data};
        setrlimit(RLIMIT_DATA, &dataLimit);
    }
    std::set_new_handler([] { _exit(kRanOutExit); });
}

// In the child: draws onto the shared pixels, says so through the pipe and ends, never
// returning into the parent's code. A drawing that left cairo failed comes back failed.
[[noreturn]] void DrawInChild(Shared* shared, unsigned char* pixels, int width, int height, int stride, int done,
                              const std::function<long(cairo_t*)>& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(surface);
    long contentHeight = draw(cr);
    bool fine = contentHeight >= 0 && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    fine = fine && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!fine)
        _exit(2);
    shared->contentHeight = contentHeight;
    const char finished = 1;
    _exit(write(done, &finished, 1) == 1 ? 0 : 3);
}

// Waits for the child's word that it finished, within the budget's clock time and the memory
// bound; stops it when it passes one, and takes the processor time it used from the budget.
// Reaps the child either way.
DrawOutcome AwaitChild(pid_t child, int done, DrawBudget& budget, bool whole)
{
    const long long base = ResidentBytes(child);
    DrawOutcome outcome = DrawOutcome::Broke;
    bool ended = false;   // by itself, without a word
    for (;;) {
        pollfd wait{done, POLLIN, 0};
        int ready = poll(&wait, 1, 2);
        if (ready > 0) {
            char finished = 0;
            ssize_t got = read(done, &finished, 1);
            if (got < 0 && errno == EINTR)
                continue;
            outcome = got == 1 ? DrawOutcome::Drawn : DrawOutcome::Broke;
            ended = got != 1;
            break;
        }
        if (ready < 0 && errno != EINTR)
            break;
        long long resident = ResidentBytes(child);
        if (base >= 0 && resident >= 0 && resident - base > static_cast<long long>(sDrawBytes)) {
            outcome = DrawOutcome::TooLarge;
            break;
        }
        if (Now() >= budget.wallDeadline) {
            outcome = whole ? DrawOutcome::TooSlow : DrawOutcome::Postponed;
            break;
        }
    }
    if (outcome != DrawOutcome::Drawn)
        kill(child, SIGKILL);
    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    budget.used = true;
    budget.cpuSeconds -= static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (outcome == DrawOutcome::Drawn && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        outcome = DrawOutcome::Broke;
    if (ended && WIFSIGNALED(status) && (WTERMSIG(status) == SIGPROF || WTERMSIG(status) == SIGXCPU)) {
        outcome = whole ? DrawOutcome::TooSlow : DrawOutcome::Postponed;   // its processor time ran out
        // The child's timer samples its time at clock ticks, which on a busy machine can charge
        // it more than the precise time wait4 reports: a drawing stopped for its time has spent
        // what the budget had left, whatever the report says.
        budget.cpuSeconds = std::min(budget.cpuSeconds, 0.0);
    }
    else if (ended && WIFEXITED(status) && WEXITSTATUS(status) == kRanOutExit)
        outcome = DrawOutcome::TooLarge;
    return outcome;
}

}  // namespace

DrawBudget::DrawBudget() : cpuSeconds(sDrawSeconds), wallDeadline(Now() + sDrawSeconds * kPageDrawWallFactor) {}

PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw)
{
    DrawBudget budget;
    return DrawApart(into, draw, budget);
}

PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw, DrawBudget& budget)
{
    PageDrawing result;
    // Less than a twentieth of the bound left of the render's time: the page waits for the next
    // render.
    const bool whole = !budget.used;
    if (budget.cpuSeconds < sDrawSeconds / 20 || Now() >= budget.wallDeadline) {
        result.outcome = whole ? DrawOutcome::TooSlow : DrawOutcome::Postponed;
        return result;
    }
    result.outcome = DrawOutcome::Broke;
    cairo_surface_flush(into);
    const int width = cairo_image_surface_get_width(into);
    const int height = cairo_image_surface_get_height(into);
    const int stride = cairo_image_surface_get_stride(into);
    unsigned char* target = cairo_image_surface_get_data(into);
    if (target == nullptr || width <= 0 || height <= 0)
        return result;
    const size_t pixelBytes = static_cast<size_t>(stride) * static_cast<size_t>(height);
    const size_t length = sizeof(Shared) + pixelBytes;
    void* memory = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return result;
    auto* shared = static_cast<Shared*>(memory);
    unsigned char* pixels = static_cast<unsigned char*>(memory) + sizeof(Shared);
    int done[2];
    if (pipe2(done, O_CLOEXEC) != 0) {
        munmap(memory, length);
        return result;
    }
    const pid_t parent = getpid();
    const long long programData = DataBytes();
    pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        KeepBounds(parent, budget.cpuSeconds, programData);
        DrawInChild(shared, pixels, width, height, stride, done[1], draw);
    }
    close(done[1]);
    if (child > 0)
        result.outcome = AwaitChild(child, done[0], budget, whole);
    close(done[0]);
    if (result.outcome == DrawOutcome::Drawn) {
        memcpy(target, pixels, pixelBytes);
        cairo_surface_mark_dirty(into);
        result.contentHeight = shared->contentHeight;
    }
    munmap(memory, length);
    return result;
}

double PageDrawSeconds()
{
    return sDrawSeconds;
}

size_t PageDrawBytes()
{
    return sDrawBytes;
}

void SetPageDrawBounds(double seconds, size_t bytes)
{
    sDrawSeconds = seconds;
    sDrawBytes = bytes;
}

}  // namespace qm_web
