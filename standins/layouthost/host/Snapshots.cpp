// Snapshots.cpp — the host's window snapshots: the toolkit stand-in paints each window and
// the host names and writes the file.
#include "Snapshots.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include <Carbon/Carbon.h>

#include "HIToolbox/testing_render.h"
#include "HIToolbox/testing_windows.h"

namespace lh_host {
namespace {

constexpr OSType kFrameworkSignature = 0x7A696D33;   // 'zim3'
constexpr OSType kDialogIDTag = 0x646C6964;          // 'dlid'

std::string sFolder;
long sCount = 0;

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

void Snapshot(WindowRef window, const std::string& what)
{
    if (sFolder.empty() || !IsValidWindowPtr(window) || !IsWindowVisible(window))
        return;
    char number[16];
    snprintf(number, sizeof number, "%03ld", sCount + 1);
    std::string path = sFolder + "/" + number + "-" + DialogName(window) + "-" + FileWord(what) + ".png";
    if (qm_testing::RenderWindowToPNG(window, path))
        ++sCount;
    else
        fprintf(stderr, "layouthost: cannot write the snapshot %s\n", path.c_str());
}

}  // namespace

bool StartSnapshots(const std::string& folder)
{
    if (folder.empty() || (mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST))
        return false;
    struct stat st;
    if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    sFolder = folder;
    sCount = 0;
    qm_testing::SetWindowShownListener([](WindowRef window) { Snapshot(window, "shown"); });
    return true;
}

void StopSnapshots()
{
    qm_testing::SetWindowShownListener(nullptr);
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

long SnapshotCount()
{
    return sCount;
}

}  // namespace lh_host
