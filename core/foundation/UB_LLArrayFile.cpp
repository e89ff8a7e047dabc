// UB_LLArrayFile.cpp — container files: writing a container to a file in stream form, reading
// a file's items into a container, and the container made from a file path.
#include "foundation/UB_LLArray.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "QMExtensions.h"

#include "foundation/UOS_FileSystem.h"
#include "foundation/UStreamFile.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_Trace.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";
char kContainerCreator[] = "ZIM2";
char kContainerType[] = "XRES";
}  // namespace

CB_LLArray::CB_LLArray(char* path)
{
    CFile probe(path);
    // A missing file gives an empty container and no failure.
    if (probe.IsConstructFailed() || !probe.Exist())
        return;
    short err = ReadFromFile(path);
    if (err != 0) {
        ZIM_CONSTRUCT_FAILED_ERR(this, err);
    }
}

CB_LLArray::CB_LLArray(CString& path) : CB_LLArray(path.Get()) {}

namespace {

// Makes a new, empty container file beside the file at target under a name nobody else
// uses (created exclusively); its path goes to made. 0 or the first error.
short CreateFileBeside(CFile& target, CString& made)
{
    static unsigned long serial = 0;
    std::string folder(target.GetPath() != nullptr ? target.GetPath() : "");
    size_t colon = folder.rfind(':');
    if (colon == std::string::npos)
        return kZIMErr_ParamErr;
    folder.resize(colon + 1);
    short err = dupFNErr;
    for (int attempt = 0; attempt < 100 && err == dupFNErr; ++attempt) {
        char name[40];
        snprintf(name, sizeof name, ".qmsave-%ld-%lu", static_cast<long>(getpid()), serial++);
        made.Set(const_cast<char*>((folder + name).c_str()));
        CFile file(made.Get());
        err = file.IsConstructFailed() ? static_cast<short>(kZIMErr_OutOfMemory) : file.Create(kContainerCreator, kContainerType);
    }
    return err;
}

// The colon path of the file a link at path finally names, so that a file kept behind a link
// (a preferences file linked from elsewhere) is replaced where it lies and the link stays. The
// path itself when it names no link or the link's end cannot be found.
std::string FileBehindLinks(const char* path)
{
    char posix[PATH_MAX];
    struct stat st;
    if (QMColonPathToPosix(path, posix, sizeof posix) != noErr || lstat(posix, &st) != 0 || !S_ISLNK(st.st_mode))
        return path;
    char real[PATH_MAX];
    char colon[PATH_MAX];
    if (realpath(posix, real) == nullptr || QMPosixToColonPath(real, colon, sizeof colon) != noErr)
        return path;
    return colon;
}

// Writes the container into the new file at path and makes sure its bytes are on the disk.
short WriteWhole(CB_LLArray& container, char* path, long flags)
{
    CStreamFile file(path, flags);
    if (file.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    if (!file.OpenWrite(nullptr))
        return -47;  // the file is busy or cannot be written
    short result = container.WriteStream(file) ? 0 : kZIMErr_EndOfFile;
    if (result == 0 && file.Flush() != 0)
        result = kZIMErr_EndOfFile;
    if (!file.StreamClose() && result == 0)
        result = kZIMErr_EndOfFile;
    return result;
}

}  // namespace

short CB_LLArray::WriteToFile(char* path, short scramble)
{
    ZIM_TRACE_FILE_SCOPE("CB_LLArray::WriteToFile");
    // A framework path (":PREF:...") is made the full path first: only from that can the link
    // behind it be found, and the files below need no translation of their own.
    CString full(path != nullptr ? path : ZIM_Lit(""));
    COS_FileSystem translator(&full, 0);
    if (full.IsConstructFailed() || translator.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    std::string place = FileBehindLinks(full.Get());
    CFile target(const_cast<char*>(place.c_str()));
    if (target.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    // The old file is never cut short: the container goes into a new file beside it, which
    // takes the old one's place only once it is whole and on the disk. A failed write (a
    // full disk) leaves the old file as it was and removes the new one.
    CString newPath;
    if (CreateFileBeside(target, newPath) != 0)
        return -47;
    short result = WriteWhole(*this, newPath.Get(), scramble != 0 ? static_cast<long>(kZIMStream_Transformed) : 0L);
    CFile written(newPath.Get());
    if (result == 0 && !target.Exist()) {
        // Renaming never replaces an item: one that turned up meanwhile is exchanged below.
        std::string name(target.GetPath());
        name.erase(0, name.rfind(':') + 1);
        if (ZIM_FileRename(const_cast<char*>(name.c_str()), newPath.Get()) == 0)
            return 0;
    }
    if (result == 0 && target.ExchangeWith(written) != 0)
        result = -47;
    // Now the old content, or the new one that could not be put in place.
    written.Delete();
    return result;
}

short CB_LLArray::ReadFromFile(char* path)
{
    ZIM_TRACE_FILE_SCOPE("CB_LLArray::ReadFromFile");
    CStreamFile file(path, 0);
    if (file.IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return kZIMErr_OutOfMemory;
    }
    // A file that cannot be opened, or whose header is not a container header.
    if (!file.doOpenRead(nullptr))
        return kZIMErr_BadStream;
    short result = ReadStream(file) ? 0 : kZIMErr_EndOfFile;
    file.StreamClose();
    return result;
}
