// UInstallerMainFiles.cpp — CInstallerMain's file operations shared by the copy engine and the
// components page: the kinds that are copied as one piece, deleting a file or bundle, and
// removing older copies of a file anywhere below a folder.
#include <sys/stat.h>

#include <string>
#include <utility>
#include <vector>

#include "IOS_FolderIterator.h"
#include "ZIM_ObjectIds.h"
#include "foundation/OS_ColonPaths.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "installer/UInstallJournal.h"
#include "installer/UInstallerMain.h"

short CInstallerMain::IsFileOrBundle(long kind)
{
    return (kind & 1) != 0 || (kind & 4) != 0 ? 1 : 0;
}

void CInstallerMain::ClearLock(CString& path)
{
    // Unlocking goes through to whatever a link leads to, which may lie anywhere: links are
    // left alone.
    CString posix;
    struct stat st;
    if (path.Get() == nullptr || OS_PosixPathOfColonPath(path.Get(), posix) != 0 || posix.Get() == nullptr ||
        lstat(posix.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    OS_SetFileAttribut(path.Get(), 0);
}

short CInstallerMain::DeleteFileOrBundle(CString& path, long kind)
{
    if ((kind & 4) != 0)
        return ZIM_FolderDelete(path.Get());
    if ((kind & 1) != 0) {
        ClearLock(path);
        return ZIM_FileDelete(path.Get()) ? 0 : -1;
    }
    return 0;
}

short CInstallerMain::RemoveSameFileInSubFolders(CString& root, CString& name, long kind, CInstallJournal* journal)
{
    if (!IsFileOrBundle(kind))
        return 0;
    auto* walk = static_cast<IOS_FolderIterator*>(ZIM_CreateObject(kZIMObjFolderIterator, nullptr));
    if (walk == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // The walk lists first and the items go afterwards, so that no item is renamed or
    // deleted in a folder while it is being listed.
    std::vector<std::pair<std::string, long>> found;
    // A root that is no folder is not walked: the iterator would list the folder that would
    // hold it, and files of that name there are not ours to delete.
    if (ZIM_IsFolder(root.Get()) && walk->Init(root.Get(), kFolderIterateSubfolders | kFolderIterateBundles) == 0) {
        while (walk->NextEntry()) {
            CString path(walk->GetEntryPath());
            CString entryName;
            ZIM_ExtractFileName(path, &entryName);
            if (entryName.Compare(name.Get()) != 0 && IsFileOrBundle(walk->GetEntryType()))
                found.emplace_back(path.Get(), walk->GetEntryType());
        }
    }
    walk->Release();
    for (auto& [text, type] : found) {
        CString path(const_cast<char*>(text.c_str()));
        short result = journal != nullptr ? journal->MoveAside(path) : DeleteFileOrBundle(path, type);
        if (result != 0)
            return result;
    }
    return 0;
}
