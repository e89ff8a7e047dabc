// ZIM_FileToolsChange.cpp — the file functions that change things: copying files and
// folders, deleting, renaming, creating folders, touching, locking, permissions, packing a
// folder into an archive, the current directory and temporary file names.
#include "foundation/ZIM_FileTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <CoreServices/MoreFilesX.h>

#include "IOS_FolderIterator.h"
#include "foundation/OS_AppleScript.h"
#include "foundation/UFile.h"
#include "foundation/UFolderScan.h"
#include "foundation/UInPtr.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/internal/ZIM_FileToolsKit.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_globale.h"

namespace {

// The process-wide counter of temporary names; successive calls never reuse a value.
unsigned long gTmpFileCounter = 0;

// A colon path taken apart: its full form (framework paths translated) and, split at its
// last element, the folder part and the element.
struct SplitPath {
    CString full;
    CString folder;
    CString name;
};

short Split(char* path, SplitPath& out)
{
    if (path == nullptr || out.full.Set(path) != 0)
        return kZIMErr_PathConversion;
    COS_FileSystem translate(&out.full);
    if (translate.IsConstructFailed())
        return kZIMErr_PathConversion;
    if (out.full.LastChar() == ':')
        out.full.ShrinkRight(1);   // a folder path names the folder itself
    if (!ZIM_ExtractFileName(out.full, &out.name))
        return kZIMErr_BadName;
    ZIM_ExtractPath(out.full, &out.folder);
    return 0;
}

// The canonical POSIX path the item would have in folder under name.
short PosixInFolder(const FSRef& folder, CWString& name, CString& out)
{
    short err = zim_filekit::PathOfRef(folder, out);
    if (err != 0)
        return err;
    if (out.LastChar() != '/')
        out.Add(ZIM_Lit("/"));
    CString utf8(name.GetUTF8());
    if (utf8.IsConstructFailed() || utf8.Get() == nullptr)
        return kZIMErr_PathConversion;
    // The platform's '/' inside a name is a ':' on disk.
    for (char* p = utf8.Get(); *p != 0; ++p)
        if (*p == '/')
            *p = ':';
    return out.Add(utf8.Get());
}

// The destination's folder and its name as a wide text: 0, the folder's lookup code, or
// kZIMErr_OutOfMemory when the name cannot be converted.
short FolderAndName(SplitPath& destination, FSRef& folderRef, CWString& name)
{
    short err = zim_filekit::RefOfColonPath(destination.folder.Get(), folderRef);
    if (err != 0)
        return err;
    return zim_filekit::UnicodeName(destination.name.Get(), name) != 0 ? kZIMErr_OutOfMemory : 0;
}

// True when a file, folder or link stands at the destination's full path.
bool SomethingAt(SplitPath& destination)
{
    FSRef there;
    return zim_filekit::RefOfColonPath(destination.full.Get(), there) == 0;
}

// Copies source into folder under name. Names of any length are copied in-process under
// the requested name, with both forks and the Finder information, and the copy's own
// result is reported.
short CopyUnder(const FSRef& source, const FSRef& folder, CWString& name)
{
    return FSCopyObject(&source, &folder, static_cast<UniCharCount>(name.Len()), name.Get(), nullptr);
}

// Deletes a folder with everything inside it; nothing outside it is touched (the kit
// never follows a link). A link or a file is no folder: errFSNotAFolder.
short DeleteFolderTree(const FSRef& folder)
{
    FSCatalogInfo info = {};
    OSErr err = FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    CString posix;
    if (zim_filekit::PathOfRef(folder, posix) != 0)
        return kZIMErr_PathConversion;
    struct stat st;
    if (lstat(posix.Get(), &st) != 0 || !S_ISDIR(st.st_mode))
        return errFSNotAFolder;
    err = FSDeleteContainerContents(&folder);
    if (err != noErr)
        return err;
    return FSDeleteObject(&folder);
}

// Copies the folder source to destination (replacing a folder there); the folder mode of
// ZIM_FileCopy and ZIM_FolderCopy.
short CopyFolderReplacing(SplitPath& destination, char* source)
{
    FSRef sourceRef;
    short err = zim_filekit::RefOfColonPath(source, sourceRef);
    if (err != 0)
        return err;
    CString sourcePosix;
    struct stat st;
    if (zim_filekit::PathOfRef(sourceRef, sourcePosix) != 0 || lstat(sourcePosix.Get(), &st) != 0)
        return kZIMErr_FileNotFound;
    if (!S_ISDIR(st.st_mode))
        return errFSNotAFolder;   // a link to a folder is not copied as a folder
    FSRef folderRef;
    CWString name;
    err = FolderAndName(destination, folderRef, name);
    if (err != 0)
        return err;
    CString destinationPosix;
    err = PosixInFolder(folderRef, name, destinationPosix);
    if (err != 0)
        return err;
    // The destination is deleted before the copy: were the source inside it (or it inside
    // the source) the source would go with it, or the copy would never end.
    if (zim_filekit::IsSameOrInside(sourcePosix.Get(), destinationPosix.Get()) ||
        zim_filekit::IsSameOrInside(destinationPosix.Get(), sourcePosix.Get()))
        return kZIMErr_ParamErr;
    if (ZIM_IsFolder(destination.full.Get())) {
        FSRef destinationRef;
        err = zim_filekit::RefOfColonPath(destination.full.Get(), destinationRef);
        if (err == 0)
            err = DeleteFolderTree(destinationRef);
        if (err != 0)
            return err;
    } else if (SomethingAt(destination)) {
        return dupFNErr;   // a file of that name is not replaced by a folder
    }
    return CopyUnder(sourceRef, folderRef, name);
}

// The file mode of ZIM_FileCopy.
short CopyFileReplacing(SplitPath& destination, char* source)
{
    FSRef sourceRef;
    short err = zim_filekit::RefOfColonPath(source, sourceRef);
    if (err != 0)
        return err;
    FSCatalogInfo info = {};
    err = FSGetCatalogInfo(&sourceRef, kFSCatInfoNodeFlags | kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr);
    if (err != 0)
        return err;
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) != 0)
        return notAFileErr;
    FSRef folderRef;
    CWString name;
    err = FolderAndName(destination, folderRef, name);
    if (err != 0)
        return err;
    if (ZIM_FileExist(destination.full.Get())) {
        FSRef destinationRef;
        err = zim_filekit::RefOfColonPath(destination.full.Get(), destinationRef);
        if (err != 0)
            return err;
        // Deleting the destination first would delete the only copy of a file copied
        // onto itself.
        FSCatalogInfo there = {};
        if (FSGetCatalogInfo(&destinationRef, kFSCatInfoNodeID, &there, nullptr, nullptr, nullptr) == noErr &&
            there.nodeID == info.nodeID)
            return kZIMErr_ParamErr;
        err = FSDeleteObject(&destinationRef);
        if (err != 0)
            return err;
    } else if (SomethingAt(destination)) {
        return dupFNErr;   // a folder of that name is not replaced by a file
    }
    return CopyUnder(sourceRef, folderRef, name);
}

// chmod of one file met inside a package. A symbolic link is skipped (the result stays
// that of the files before it): chmod would change whatever the link leads to, which may
// lie outside the package.
short ChmodPackageEntry(char* colonPath, unsigned long mode, short previous)
{
    CString posix;
    if (zim_filekit::PosixOfColonPath(colonPath, posix) != 0)
        return -1;
    struct stat st;
    if (lstat(posix.Get(), &st) == 0 && S_ISLNK(st.st_mode))
        return previous;
    return chmod(posix.Get(), static_cast<mode_t>(mode)) == 0 ? 0 : -1;
}

// The run handler that drives the archiver. The folder and its parent arrive as the
// handler's parameters, so no path ever becomes part of the script's text.
const char kArchiveScript[] =
    "on run argv\r"
    "set timout to 6000\r"
    "tell application \"DropStuff\"\r"
    "stuff alias (item 1 of argv) into alias (item 2 of argv)\r"
    "quit\r"
    "end tell\r"
    "end run\r";

}  // namespace

// ---------------------------------------------------------------------------------------
// Copying

short ZIM_FileCopy(char* destination, char* source, short noOverwrite, unsigned long flags)
{
    bool folderMode = flags != kZIMCopy_File && (flags & kZIMCopy_Folder) != 0;
    if (noOverwrite && ZIM_FileExist(destination))
        return dupFNErr;
    if (source != nullptr && strstr(source, ".DS_Store") != nullptr)
        return 0;   // the Finder's folder settings are never copied
    COSErr err;   // the outcome goes to the debug log when it is open
    SplitPath target;
    err = Split(destination, target);
    if (err == 0)
        err = folderMode ? CopyFolderReplacing(target, source) : CopyFileReplacing(target, source);
    return err;
}

short ZIM_FolderCopy(char* destination, char* source)
{
    if (ZIM_FileExist(destination))
        return dupFNErr;
    SplitPath target;
    short err = Split(destination, target);
    if (err != 0)
        return err;
    return CopyFolderReplacing(target, source);
}

// ---------------------------------------------------------------------------------------
// Deleting and renaming

short ZIM_FileDelete(char* path)
{
    COSErr err;   // the outcome goes to the debug log when it is open
    FSRef ref;
    err = zim_filekit::RefOfColonPath(path, ref);
    if (err == 0)
        err = FSDeleteObject(&ref);
    return err == 0 ? 1 : 0;
}

short ZIM_FolderDelete(char* path)
{
    if (path == nullptr || strlen(path) <= 4)
        return 0;   // a volume such as "HD:" is never deleted
    FSRef ref;
    short err = zim_filekit::RefOfColonPath(path, ref);
    if (err != 0)
        return err;
    CString posix;
    if (zim_filekit::PathOfRef(ref, posix) != 0)
        return kZIMErr_PathConversion;
    if (strcmp(posix.Get(), "/") == 0)
        return 0;   // nor the root of a volume whose name is longer
    return DeleteFolderTree(ref);
}

short ZIM_FileRename(char* newName, char* path)
{
    FSRef ref;
    short err = zim_filekit::RefOfColonPath(path, ref);
    if (err != 0)
        return err;
    // The name is converted into a buffer of our own: the caller's text may be a constant.
    CWString name;
    if (zim_filekit::UnicodeName(newName, name) != 0)
        return kZIMErr_OutOfMemory;
    return FSRenameUnicode(&ref, static_cast<UniCharCount>(name.Len()), name.Get(), kTextEncodingUnknown, nullptr);
}

short ZIM_CreateFolder(char* path)
{
    CFolderScan scan(path, ZIM_Lit(""), 0);
    return scan.CreateFolder(path);
}

short ZIM_EmptyDirectory(char* path)
{
    return 0;
}

// ---------------------------------------------------------------------------------------
// Dates, locks and permissions

short ZIM_FileTouch(char* path)
{
    FSRef ref;
    if (zim_filekit::RefOfColonPath(path, ref) != 0)
        return 0;
    return FSBumpDate(&ref) == noErr ? 1 : 0;
}

short OS_SetFileAttribut(char* path, unsigned char attribute)
{
    CFile file(path);
    FSSpec spec;
    FSRef ref;
    FSCatalogInfo info = {};
    short err = file.GetFSSpec(spec);
    if (err == 0)
        err = FSpMakeFSRef(&spec, &ref);
    if (err == 0)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    if (err != 0)
        return err;
    return (attribute & kZIMAttribut_Locked) != 0 ? FSpSetFLock(&spec) : FSpRstFLock(&spec);
}

short ZIM_Chmod(char* path, unsigned long mode)
{
    CString translated;
    if (path == nullptr || translated.Set(path) != 0)
        return -1;
    COS_FileSystem translate(&translated);
    if ((OS_FileFolderType(translated.Get()) & 4) != 0) {
        InPtr<IOS_FolderIterator> entries(static_cast<IOS_FolderIterator*>(ZIM_CreateObject(kZIMObjFolderIterator, nullptr)));
        if (entries == nullptr)
            return 0;
        entries->Init(translated.Get(), 1);
        short result = 0;
        while (entries->NextEntry()) {
            if ((entries->GetEntryType() & 1) != 0)
                result = ChmodPackageEntry(entries->GetEntryPath(), mode, result);
        }
        return result;
    }
    CString posix;
    if (zim_filekit::PosixOfColonPath(translated.Get(), posix) != 0)
        return -1;
    return chmod(posix.Get(), static_cast<mode_t>(mode)) == 0 ? 0 : -1;
}

// ---------------------------------------------------------------------------------------
// Archives

short ZIM_FolderToArchive(char* archiveName, char* folder)
{
    SplitPath source;
    short err = Split(folder, source);
    if (err != 0)
        return err;
    // Without a script interpreter there is no archiver: nothing is touched.
    if (!IsAppleScriptAvailable())
        return kZIMErr_NotFound;
    CString archive;
    if (archive.Set(source.folder) != 0 || archive.Add(source.name.Get()) != 0 || archive.Add(ZIM_Lit(".sitx")) != 0)
        return kZIMErr_OutOfMemory;
    if (ZIM_FileExist(archive.Get()))
        ZIM_FileDelete(archive.Get());
    char* parameters[] = {source.full.Get(), source.folder.Get()};
    err = ExecuteAppleScriptWithParameters(ZIM_Lit(kArchiveScript), parameters, 2);
    if (err != 0)
        return err;
    return ZIM_FileRename(archiveName, archive.Get());
}

// ---------------------------------------------------------------------------------------
// Current directory and temporary names

short ZIM_SetCurrentDirectory(char* path)
{
    CString posix;
    if (path == nullptr || posix.Set(path) != 0 || posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1) != 0)
        return -1;
    return chdir(posix.Get()) == 0 ? 0 : -1;
}

short ZIM_GetCurrentDirectory(CString& path)
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer) == nullptr)
        buffer[0] = 0;
    path.Set(buffer);
    return 0;
}

short ZIM_GenerateTmpFileName(char* folder, CString& name, char* prefix)
{
    const char* start = prefix != nullptr ? prefix : "tmp";
    for (;;) {
        char number[32];
        snprintf(number, sizeof number, "%lx", gTmpFileCounter++);
        if (name.Set(folder != nullptr ? folder : ZIM_Lit("")) != 0 || name.Add(ZIM_Lit(":")) != 0 ||
            name.Add(const_cast<char*>(start)) != 0 || name.Add(number) != 0)
            return kZIMErr_OutOfMemory;
        // The name is taken by creating its file exclusively: another process cannot
        // slip in between a test for the name and its use.
        CFile file(name.Get());
        short err = file.IsConstructFailed() ? static_cast<short>(kZIMErr_ConstructFailed) : file.Create(ZIM_Lit(""), ZIM_Lit(""));
        if (err != dupFNErr)
            return err;
    }
}
