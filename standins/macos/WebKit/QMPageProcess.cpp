// QMPageProcess.cpp — a page's drawing in a child process: the pixels and the page's height come
// back through memory shared with it, its end through a pipe; the parent waits for that end
// no longer than the time bound and watches the child's resident memory meanwhile.
#include "WebKit/QMPageProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qm_web {

namespace {

double sDrawSeconds = kPageDrawSeconds;
size_t sDrawBytes = kPageDrawBytes;

// What the child hands back besides the pixels, which follow it on a line of their own.
struct alignas(64) Shared {
    long contentHeight;
};

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The child's resident memory in bytes; -1 when it cannot be read.
long long ResidentBytes(pid_t child)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/statm", static_cast<int>(child));
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    ssize_t got = read(fd, text, sizeof text - 1);
    close(fd);
    if (got <= 0)
        return -1;
    text[got] = '\0';
    long long size = 0, resident = 0;
    if (sscanf(text, "%lld %lld", &size, &resident) != 2)
        return -1;
    return resident * sysconf(_SC_PAGESIZE);
}

// In the child: draws onto the shared pixels, says so through the pipe and ends, never
// returning into the parent's code.
[[noreturn]] void DrawInChild(Shared* shared, unsigned char* pixels, int width, int height, int stride, int done,
                              const std::function<long(cairo_t*)>& draw)
{
    cairo_surface_t* surface = cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_ARGB32, width, height, stride);
    cairo_t* cr = cairo_create(surface);
    long contentHeight = draw(cr);
    bool fine = contentHeight >= 0 && cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    if (!fine)
        _exit(2);
    shared->contentHeight = contentHeight;
    const char finished = 1;
    _exit(write(done, &finished, 1) == 1 ? 0 : 3);
}

// Waits for the child's word that it finished, within the bounds; stops it when it passes
// one. Reaps the child either way.
DrawOutcome AwaitChild(pid_t child, int done)
{
    const double deadline = Now() + sDrawSeconds;
    const long long base = ResidentBytes(child);
    DrawOutcome outcome = DrawOutcome::Broke;
    for (;;) {
        pollfd wait{done, POLLIN, 0};
        int ready = poll(&wait, 1, 2);
        if (ready > 0) {
            char finished = 0;
            ssize_t got = read(done, &finished, 1);
            if (got < 0 && errno == EINTR)
                continue;
            outcome = got == 1 ? DrawOutcome::Drawn : DrawOutcome::Broke;   // none: it ended without finishing
            break;
        }
        if (ready < 0 && errno != EINTR)
            break;
        long long resident = ResidentBytes(child);
        if (base >= 0 && resident >= 0 && resident - base > static_cast<long long>(sDrawBytes)) {
            outcome = DrawOutcome::TooLarge;
            break;
        }
        if (Now() >= deadline) {
            outcome = DrawOutcome::TooSlow;
            break;
        }
    }
    if (outcome != DrawOutcome::Drawn)
        kill(child, SIGKILL);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (outcome == DrawOutcome::Drawn && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        outcome = DrawOutcome::Broke;
    return outcome;
}

}  // namespace

PageDrawing DrawApart(cairo_surface_t* into, const std::function<long(cairo_t*)>& draw)
{
    PageDrawing result;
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
    pid_t child = fork();
    if (child == 0) {
        close(done[0]);
        DrawInChild(shared, pixels, width, height, stride, done[1], draw);
    }
    close(done[1]);
    if (child > 0)
        result.outcome = AwaitChild(child, done[0]);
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
