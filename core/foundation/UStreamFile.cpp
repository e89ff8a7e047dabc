// UStreamFile.cpp — CStreamFile: the container stream on a file (open, header, append, read
// and write through CFile) and its closing when it ends.
#include "foundation/UStreamFile.h"

#include "foundation/ZIM_globale.h"

#include <algorithm>
#include <cstring>

namespace {
const char* const kSourceFile = "zim3/Zim/Stream/UStreamFile";
char kCreator[] = "ZIM2";
char kFileType[] = "XRES";
// Bytes gathered before they go to the file, and read ahead at most at once.
constexpr long kBlockSize = 64 * 1024;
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
    // An existing file stays and is opened as it is; a missing one is made first.
    short err = Open(kZIMPerm_ReadWrite);
    if (err == kZIMErr_FileNotFound) {
        Create(kCreator, kFileType);
        err = Open(kZIMPerm_ReadWrite);
    }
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
    if (SetFPos(0) != 0 || !WriteHeader() || WritePending() != 0)
        return 0;
    return SetFPos(GetEOF()) == 0 ? 1 : 0;
}

short CStreamFile::doClose()
{
    if (!mOpen)
        return 0;
    short pending = WritePending();
    mBuffer.clear();
    mAheadUsed = 0;
    mOpen = 0;
    return Close() == 0 && pending == 0 ? 1 : 0;
}

short CStreamFile::WritePending()
{
    if (!mWriting)
        return 0;
    mWriting = false;
    long put = static_cast<long>(mBuffer.size());
    short err = put == 0 ? short(0) : Write(put, mBuffer.data());
    if (err == 0 && put != static_cast<long>(mBuffer.size()))
        err = dskFulErr;
    mBuffer.clear();
    return err;
}

short CStreamFile::DropReadAhead()
{
    if (mWriting || mBuffer.empty())
        return 0;
    long back = static_cast<long>(mBuffer.size() - mAheadUsed);
    mBuffer.clear();
    mAheadUsed = 0;
    return back == 0 ? short(0) : SetFPos(GetFPos() - back);
}

bool CStreamFile::FillReadAhead(long count)
{
    mBuffer.resize(static_cast<size_t>(count));
    long got = count;
    short err = Read(got, mBuffer.data());
    mBuffer.resize(static_cast<size_t>(std::max(0L, std::min(got, count))));
    mAheadUsed = 0;
    return err == 0;
}

short CStreamFile::doRead(void* buffer, long count)
{
    if (count < 0)
        return 0;
    if (count == 0)
        return 1;
    if (mWriting && WritePending() != 0)
        return 0;
    char* out = static_cast<char*>(buffer);
    size_t ready = std::min(mBuffer.size() - mAheadUsed, static_cast<size_t>(count));
    memcpy(out, mBuffer.data() + mAheadUsed, ready);
    mAheadUsed += ready;
    long rest = count - static_cast<long>(ready);
    if (rest == 0)
        return 1;
    mBuffer.clear();
    mAheadUsed = 0;
    // A block is read ahead only where the file holds it whole, so that reading ahead never
    // meets the file's end; a field the file ends inside of is read as asked and fails so.
    long eof = GetEOF();
    long left = eof - GetFPos();
    if (rest < kBlockSize && left >= rest) {
        mAheadEOF = eof;
        if (!FillReadAhead(std::min(left, kBlockSize)) || mBuffer.size() < static_cast<size_t>(rest)) {
            ZIM_SetError(kZIMErr_ReadBeyondEnd);
            return 0;
        }
        memcpy(out + ready, mBuffer.data(), static_cast<size_t>(rest));
        mAheadUsed = static_cast<size_t>(rest);
        return 1;
    }
    long got = rest;
    short err = Read(got, out + ready);
    if (err == 0 && got == rest)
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
    if (!mWriting) {
        if (DropReadAhead() != 0)
            return 0;
        mWriting = true;
    }
    if (static_cast<long>(mBuffer.size()) + count > kBlockSize) {
        if (WritePending() != 0)
            return 0;
        mWriting = true;
    }
    if (count < kBlockSize) {
        mBuffer.append(static_cast<const char*>(buffer), static_cast<size_t>(count));
        return 1;
    }
    // A block or more goes to the file as it is, after what was gathered before it.
    long put = count;
    short err = Write(put, static_cast<char*>(buffer));
    return err == 0 && put == count ? 1 : 0;
}

long CStreamFile::doEOS()
{
    if (mWriting && WritePending() != 0)
        return 0;
    if (!mBuffer.empty())
        return mAheadEOF - doGetPos();   // the length the block was read at, not asked again
    return GetEOF() - doGetPos();
}

short CStreamFile::doSetPos(long position)
{
    if (mWriting) {
        if (WritePending() != 0)
            return 0;
    } else if (!mBuffer.empty()) {
        // Within what was read ahead, the reader only moves inside it.
        long start = GetFPos() - static_cast<long>(mBuffer.size());
        if (position >= start && position <= GetFPos()) {
            mAheadUsed = static_cast<size_t>(position - start);
            return 1;
        }
        mBuffer.clear();
        mAheadUsed = 0;
    }
    return SetFPos(position) == 0 ? 1 : 0;
}

long CStreamFile::doGetPos()
{
    if (mWriting)
        return GetFPos() + static_cast<long>(mBuffer.size());
    return GetFPos() - static_cast<long>(mBuffer.size() - mAheadUsed);
}

short CStreamFile::Flush()
{
    short err = WritePending();
    short flushed = CFile::Flush();
    return err != 0 ? err : flushed;
}
