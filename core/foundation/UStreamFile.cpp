// UStreamFile.cpp — CStreamFile: the container stream on a file (open, header, append, read
// and write through CFile) and its closing when it ends.
#include "foundation/UStreamFile.h"

#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/Stream/UStreamFile";
char kCreator[] = "ZIM2";
char kFileType[] = "XRES";
}  // namespace

CStreamFile::CStreamFile() : CZIM_Debug(), CB_Stream(0), CFile() {}

CStreamFile::CStreamFile(CStreamFile& other) : CZIM_Debug(), CB_Stream(other), CFile(other) {}

CStreamFile::CStreamFile(char* path, long flags) : CZIM_Debug(), CB_Stream(flags), CFile(path) {}

CStreamFile::~CStreamFile()
{
    // An open file is closed here: a stream left open by its caller would otherwise keep
    // its descriptor, and its writers, until the process ends.
    if (mOpen)
        doClose();
}

void CStreamFile::TakePath(char* path)
{
    if (path != nullptr && path[0] != 0)
        SetPath(path);
}

short CStreamFile::doOpenRead(char* path)
{
    TakePath(path);
    if (mOpen)
        doClose();
    short err = Open(kZIMPerm_Read);
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        return 0;
    }
    mOpen = 1;
    if (SetFPos(0) != 0)
        return 0;
    // A refused header is recorded and the reading goes on; a medium too short to hold a
    // header (a file still being written, an empty handle) has nothing to read on from.
    return ReadHeader() || !mHeaderCut ? 1 : 0;
}

short CStreamFile::doOpenWrite(char* path)
{
    TakePath(path);
    if (mOpen)
        doClose();
    // An existing file stays and is opened as it is.
    if (!Exist())
        Create(kCreator, kFileType);
    short err = Open(kZIMPerm_ReadWrite);
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        return 0;
    }
    mOpen = 1;
    if ((mFlags & kZIMStream_Append) == 0) {
        if (SetEOF(0) != 0 || SetFPos(0) != 0)
            return 0;
        return WriteHeader();
    }
    if (SetFPos(0) != 0 || !WriteHeader())
        return 0;
    return SetFPos(GetEOF()) == 0 ? 1 : 0;
}

short CStreamFile::doClose()
{
    if (!mOpen)
        return 0;
    mOpen = 0;
    return Close() == 0 ? 1 : 0;
}

short CStreamFile::doRead(void* buffer, long count)
{
    if (count < 0)
        return 0;
    if (count == 0)
        return 1;
    long got = count;
    short err = Read(got, static_cast<char*>(buffer));
    if (err == 0 && got == count)
        return 1;
    // The file ends (or fails) inside what the reader was promised: nothing usable came.
    ZIM_SetError(kZIMErr_ReadBeyondEnd);
    return 0;
}

short CStreamFile::doWrite(void* buffer, long count)
{
    if (count < 0)
        return 0;
    if (count == 0)
        return 1;
    long put = count;
    short err = Write(put, static_cast<char*>(buffer));
    return err == 0 && put == count ? 1 : 0;
}

long CStreamFile::doEOS()
{
    return GetEOF() - GetFPos();
}

short CStreamFile::doSetPos(long position)
{
    return SetFPos(position) == 0 ? 1 : 0;
}

long CStreamFile::doGetPos()
{
    return GetFPos();
}
