// UInstallJournal.cpp — CInstallJournal: recording the copy engine's changes, undoing them
// newest first, and deleting what was moved aside once the installation succeeded.
#include "installer/UInstallJournal.h"

#include <sys/stat.h>

#include <cerrno>

#include "foundation/OS_ColonPaths.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

namespace {

const char kSourceFile[] = "UInstallJournal";

// Hidden names of moved-aside items: a dot, the start of the item's name, a mark and, when
// that name is taken, a number. The name is cut so that the hidden one stays well inside the
// platform's name limit.
constexpr long kAsideNameChars = 40;
constexpr int kAsideNameTries = 100;

// The status of the item a colon path names, not of what a link leads to. -1 and errno set
// when the path does not convert or nothing is there.
int StatusOf(const std::string& path, struct stat& st)
{
    CString posix;
    if (OS_PosixPathOfColonPath(const_cast<char*>(path.c_str()), posix) != 0 || posix.Get() == nullptr) {
        errno = EINVAL;
        return -1;
    }
    return lstat(posix.Get(), &st);
}

bool Locked(const struct stat& st)
{
    return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

// Deletes the item at the colon path: a folder with everything inside it, a file (its lock
// cleared first) or a link (never what it leads to). 0 when it is gone or was never there.
short RemoveItem(const std::string& path)
{
    struct stat st;
    if (StatusOf(path, st) != 0)
        return errno == ENOENT ? 0 : static_cast<short>(kZIMErr_PathConversion);
    CString item(const_cast<char*>(path.c_str()));
    if (S_ISDIR(st.st_mode))
        return ZIM_FolderDelete(item.Get());
    if (Locked(st))
        OS_SetFileAttribut(item.Get(), 0);
    return ZIM_FileDelete(item.Get()) ? 0 : -1;
}

// The name of the item at a colon path, and the path of its folder with its closing ':'.
bool SplitName(CString& path, CString& folder, CString& name)
{
    if (!ZIM_ExtractFileName(path, &name) || name.Len() == 0)
        return false;
    folder.Set(path);
    ZIM_ExtractPath(folder, nullptr);
    return true;
}

}  // namespace

void CInstallJournal::KeepMode(CString& path)
{
    struct stat st;
    if (path.Get() == nullptr || StatusOf(path.Get(), st) != 0 || S_ISLNK(st.st_mode))
        return;
    mChanges.push_back({kModeChanged, path.Get(), std::string(), static_cast<mode_t>(st.st_mode & 07777)});
}

short CInstallJournal::MoveAside(CString& path)
{
    struct stat st;
    if (path.Get() == nullptr)
        return kZIMErr_PathConversion;
    if (StatusOf(path.Get(), st) != 0)
        return errno == ENOENT ? 0 : static_cast<short>(kZIMErr_PathConversion);
    CString folder, name;
    if (!SplitName(path, folder, name))
        return kZIMErr_PathConversion;
    // A locked file cannot be renamed: its lock is lifted first, and the roll-back locks it
    // again once it is back in its place.
    if (Locked(st)) {
        KeepMode(path);
        OS_SetFileAttribut(path.Get(), 0);
    }
    if (name.Len() > kAsideNameChars)
        name.ShrinkRight(name.Len() - kAsideNameChars);
    std::string base = std::string(".") + name.Get() + ".qmold";
    for (int n = 0; n < kAsideNameTries; ++n) {
        std::string hidden = n == 0 ? base : base + "-" + std::to_string(n);
        // The rename never replaces an item: a taken name gives dupFNErr and the next is tried.
        short err = ZIM_FileRename(const_cast<char*>(hidden.c_str()), path.Get());
        if (err == dupFNErr)
            continue;
        if (err != 0)
            return err;
        mChanges.push_back({kMovedAside, path.Get(), std::string(folder.Get()) + hidden, 0});
        return 0;
    }
    return dupFNErr;
}

void CInstallJournal::Added(CString& path)
{
    if (path.Get() != nullptr)
        mChanges.push_back({kAdded, path.Get(), std::string(), 0});
}

short CInstallJournal::Undo()
{
    short first = 0;
    for (auto change = mChanges.rbegin(); change != mChanges.rend(); ++change) {
        short err = 0;
        struct stat st;
        switch (change->kind) {
        case kModeChanged: {
            CString posix;
            if (StatusOf(change->path, st) == 0 && !S_ISLNK(st.st_mode) &&
                OS_PosixPathOfColonPath(const_cast<char*>(change->path.c_str()), posix) == 0 &&
                chmod(posix.Get(), change->mode) != 0)
                err = -1;
            break;
        }
        case kAdded:
            err = RemoveItem(change->path);
            break;
        case kMovedAside: {
            // Whatever now stands in the item's place goes, and the item comes back.
            err = RemoveItem(change->path);
            CString item(const_cast<char*>(change->path.c_str())), folder, name;
            CString aside(const_cast<char*>(change->aside.c_str()));
            if (err == 0 && SplitName(item, folder, name))
                err = ZIM_FileRename(name.Get(), aside.Get());
            break;
        }
        }
        if (err != 0) {
            ZIM_AddErrorf(kSourceFile, __LINE__, err, 0, "Could not restore: %s", change->path.c_str());
            if (first == 0)
                first = err;
        }
    }
    mChanges.clear();
    return first;
}

void CInstallJournal::Commit()
{
    for (const Change& change : mChanges)
        if (change.kind == kMovedAside)
            RemoveItem(change.aside);
    mChanges.clear();
}
