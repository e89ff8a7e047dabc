// jobprefs.cpp — qm_jobprefs: writes the product's preferences file for a job that runs from a
// script: the manual settings set with the options of the automatic job and its search folders.
//
//   qm_jobprefs <preferences file> <search folder>...
//
// Relative paths are taken from the working folder.
// The automatic job: the main window scans the front document (master pages and hidden
// layers included), searches every folder, assigns by the newest date and relinks without
// asking, then closes itself. Every other option keeps its default.
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "QMExtensions.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UWString.h"
#include "tracker/UPrefSettings.h"

// A path taken from the working folder when it is relative; a folder's without "." or "..".
std::string AbsolutePath(const std::string& path)
{
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) != nullptr)
        return resolved;
    // A file not written yet: its folder must exist.
    size_t slash = path.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    if (realpath(folder.c_str(), resolved) == nullptr)
        return path;
    std::string out = resolved;
    return (out == "/" ? "" : out) + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s <preferences file> <search folder>...\n", argv[0]);
        return 2;
    }
    // The product reads its settings sets from its sub-array of the preferences container.
    CB_LLArray container;
    if (container.InsArrayOnlyIfNotExist(kPrefSettingsArray) == nullptr)
        return 1;
    CPrefSettings settings;
    settings.SetPreferences(&container);
    settings.mUseMasterPages = 1;
    settings.mOnlyVisibleLayer = 0;
    settings.mUseProtectedLayer = 1;
    settings.mUseEmbeddedPicts = 1;
    settings.mSearchAll = 1;
    settings.mUseLastModified = 1;
    settings.mShowPictureInformation = 1;
    settings.mAutoSearchAndAssign = 1;
    settings.mAskAssign = 0;
    settings.mAutoClose = 1;
    for (int i = 2; i < argc; ++i) {
        // A mistyped folder would only show up as a search that finds nothing.
        struct stat st;
        char colon[4096];
        if (stat(argv[i], &st) != 0 || !S_ISDIR(st.st_mode) ||
            QMPosixToColonPath(AbsolutePath(argv[i]).c_str(), colon, sizeof colon) != noErr) {
            fprintf(stderr, "qm_jobprefs: no such folder %s\n", argv[i]);
            return 1;
        }
        CWString folder;
        folder.SetUTF8(colon);
        if (settings.AddPathName(folder, 1) != 0)
            return 1;
    }
    settings.SaveManualSet();
    char path[4096];
    if (QMPosixToColonPath(AbsolutePath(argv[1]).c_str(), path, sizeof path) != noErr || container.WriteToFile(path, 0) != 0) {
        fprintf(stderr, "qm_jobprefs: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
