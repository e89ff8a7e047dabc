// Snapshots.cpp — the host's window snapshots: the toolkit stand-in paints each window as PNG
// bytes and the host names the file and writes it into the snapshot folder through an
// exclusive temporary file renamed into place.
#include "Snapshots.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/testing_render.h"
#include "HIToolbox/testing_windows.h"
#include "layouthost/LHFileWrite.h"

namespace lh_host {
namespace {

constexpr OSType kFrameworkSignature = 0x7A696D33;   // 'zim3'
constexpr OSType kDialogIDTag = 0x646C6964;          // 'dlid'

std::string sFolder;
int sFolderFd = -1;
long sNumber = 0;     // snapshots named so far
long sCount = 0;      // and written
long sFailures = 0;

std::string DialogName(WindowRef window)
{
    SInt32 id = 0;
    if (GetWindowProperty(window, kFrameworkSignature, kDialogIDTag, sizeof id, nullptr, &id) == noErr)
        return std::to_string(id);
    return "window";
}

// Letters, digits and dashes; other characters become dashes, at most 40 of them.
std::string FileWord(const std::string& what)
{
    std::string out;
    for (char ch : what) {
        bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9');
        if (plain)
            out += ch;
        else if (!out.empty() && out.back() != '-')
            out += '-';
        if (out.size() >= 40)
            break;
    }
    while (!out.empty() && out.back() == '-')
        out.pop_back();
    return out.empty() ? "step" : out;
}

// Writes the bytes under the name in the snapshot folder: into a new file made exclusively
// (never through a link or onto a FIFO someone put there), then renamed over the name, so
// that whatever stood at the name is replaced, never written through, and a failed write
// leaves nothing. A snapshot is a picture for a person to look at: it is not forced to the
// disk. Answers 0 or the errno of the step that failed.
int WriteSnapshotFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        temp = "." + name + "." + lh::UniqueFileSuffix();
        fd = openat(sFolderFd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return errno;
    }
    if (fd < 0)
        return EEXIST;
    int err = lh::WriteWhole(fd, bytes.data(), bytes.size());   // no fault hook: that is the save's
    if (close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && renameat(sFolderFd, temp.c_str(), sFolderFd, name.c_str()) != 0)
        err = errno;
    if (err != 0)
        unlinkat(sFolderFd, temp.c_str(), 0);
    return err;
}

void Snapshot(WindowRef window, const std::string& what)
{
    if (sFolderFd < 0 || !IsValidWindowPtr(window) || !IsWindowVisible(window))
        return;
    // A snapshot that fails keeps its number: those after it are named as they would be.
    char number[16];
    snprintf(number, sizeof number, "%03ld", ++sNumber);
    const std::string name = std::string(number) + "-" + DialogName(window) + "-" + FileWord(what) + ".png";
    std::vector<uint8_t> png;
    if (!qm_testing::RenderWindowToPNGData(window, png)) {
        fprintf(stderr, "layouthost: cannot paint the snapshot %s/%s\n", sFolder.c_str(), name.c_str());
        ++sFailures;
        return;
    }
    if (int err = WriteSnapshotFile(name, png); err != 0) {
        fprintf(stderr, "layouthost: cannot write the snapshot %s/%s: %s\n", sFolder.c_str(), name.c_str(), strerror(err));
        ++sFailures;
        return;
    }
    ++sCount;
}

}  // namespace

bool StartSnapshots(const std::string& folder)
{
    if (folder.empty() || (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST))
        return false;
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    StopSnapshots();
    sFolder = folder;
    sFolderFd = fd;
    sNumber = 0;
    sCount = 0;
    sFailures = 0;
    qm_testing::SetWindowShownListener([](WindowRef window) { Snapshot(window, "shown"); });
    qm_testing::SetWindowClosingListener([](WindowRef window) { Snapshot(window, "closing"); });
    qm_testing::SetWorkDoneListener([](WindowRef window) { Snapshot(window, "step-done"); });
    return true;
}

void StopSnapshots()
{
    qm_testing::SetWindowShownListener(nullptr);
    qm_testing::SetWindowClosingListener(nullptr);
    qm_testing::SetWorkDoneListener(nullptr);
    if (sFolderFd >= 0)
        close(sFolderFd);
    sFolderFd = -1;
    sFolder.clear();
}

void SnapshotWindows(const std::string& what)
{
    std::vector<WindowRef> windows;
    for (long i = 0; i < qm_testing::WindowCount(); ++i)
        windows.push_back(qm_testing::WindowAtDepth(i));
    for (WindowRef window : windows)
        Snapshot(window, what);
}

void SnapshotWindowsLeftOpen()
{
    SnapshotWindows("closing");
    qm_testing::SetWindowClosingListener(nullptr);
}

long SnapshotCount()
{
    return sCount;
}

long SnapshotFailures()
{
    return sFailures;
}

}  // namespace lh_host
