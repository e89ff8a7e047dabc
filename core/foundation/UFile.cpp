// UFile.cpp — CFile: the path (translated when stored), creating, opening and closing the
// data or resource fork, reading (bytes, text, handles, lines), writing, positions, length,
// flush, delete, existence, and the file's modification date.
#include "foundation/UFile.h"

#include <climits>
#include <cstdint>

#include <CoreServices/OSUtils.h>

#include "QMExtensions.h"

#include "foundation/OS_DataHelpers.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_Trace.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/UFile";

// A line this long is most likely not text: from this byte of a line on, each byte beeps.
const long kLongLineBytes = 10000;
// ReadLine reads ahead this much and moves the mark back to just behind the line.
const long kLineChunk = 512;
// The path is only read after its translation: it is given no room beyond what it needs.
const long kOnlyAsNeeded = 0;
// The first line a ReadLine gives room for.
const long kFirstLineRoom = 256;

// Seconds from 1904-01-01 to 1970-01-01.
const uint64_t kSecondsFrom1904To1970 = 2082844800ULL;

SInt8 PermissionOf(ZIM_OpenPermType mode)
{
    switch (mode) {
    case kZIMPerm_Read: return fsRdPerm;
    case kZIMPerm_Write: return fsWrPerm;
    case kZIMPerm_ReadWrite: return fsRdWrPerm;
    default: return static_cast<SInt8>(fsRdPerm | fsWrDenyPerm);
    }
}

// The file specification of a full colon path: 0 for an existing item; kZIMErr_FileNotFound with a usable
// specification when only the last element is missing; another error else.
OSErr SpecOfPath(CString& path, FSSpec* spec)
{
    *spec = FSSpec{};
    long len = path.Len();
    if (path.Get() == nullptr || len > SHRT_MAX)
        return bdNamErr;
    return FSpLocationFromFullPath(static_cast<short>(len), path.Get(), spec);
}

// The length of a full colon path that the stand-in's path calls take, which look the path
// up once for what they do; false for a path only its specification can answer for (none,
// or too long for a specification), as SpecOfPath answers for it.
bool TakesFullPath(CString& path, short* length)
{
    long len = path.Len();
    if (path.Get() == nullptr || len > SHRT_MAX)
        return false;
    *length = static_cast<short>(len);
    return true;
}

}  // namespace

CFile::CFile()
{
    if (mPath.IsConstructFailed())
        ZIM_CONSTRUCT_FAILED(this);
}

CFile::CFile(char* path)
{
    if (mPath.IsConstructFailed()) {
        ZIM_CONSTRUCT_FAILED(this);
        return;
    }
    short err = mPath.Set(path != nullptr ? path : ZIM_Lit(""));
    if (err != 0) {
        ZIM_CONSTRUCT_FAILED_ERR(this, err);
        return;
    }
    COS_FileSystem translator(&mPath, kOnlyAsNeeded);
    if (translator.IsConstructFailed())
        ZIM_CONSTRUCT_FAILED(this);
}

CFile::CFile(CFile& other) : CZIM_Debug(other), mPath(other.mPath), mRefNum(0)
{
    if (mPath.IsConstructFailed())
        ZIM_CONSTRUCT_FAILED(this);
}

CFile::~CFile()
{
    if (mRefNum != 0)
        FSClose(mRefNum);
}

void CFile::SetPath(char* path)
{
    mPath.SetNil();
    mPath.Set(path);
    COS_FileSystem translator(&mPath, kOnlyAsNeeded);
}

char* CFile::GetPath()
{
    return mPath.Get();
}

short CFile::CopyPath(CString& out)
{
    out.Set(mPath);
    return 1;
}

short CFile::Create(char* creator, char* type)
{
    ZIM_TRACE_FILE_SCOPE("CFile::Create");
    OSErr err = noErr;
    short length = 0;
    // A file that does not exist yet is looked up with kZIMErr_FileNotFound, so the lookup's
    // result is only logged; a missing volume or folder makes the create itself fail.
    OSErr lookup = noErr;
    if (TakesFullPath(mPath, &length)) {
        err = QMCreateFileOfFullPath(length, mPath.Get(), OS_Str2OSType(creator), OS_Str2OSType(type), &lookup);
    } else {
        FSSpec spec = {};
        lookup = SpecOfPath(mPath, &spec);
        err = FSpCreate(&spec, OS_Str2OSType(creator), OS_Str2OSType(type), smSystemScript);
    }
    if (ZIM_TRACE_FILE_CHECK(lookup))
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    if (ZIM_TRACE_FILE_CHECK(err))
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    return err;
}

short CFile::Open(ZIM_OpenPermType mode)
{
    // Opening nothing must not be reported as success.
    if (mode < kZIMPerm_Read || mode > kZIMPerm_ReadDenyWriters)
        return ZIM_Fail(kZIMErr_ParamErr);
    ZIM_TRACE_FILE_SCOPE("CFile::Open");
    return OpenFork(0, PermissionOf(mode));
}

short CFile::OpenRF()
{
    ZIM_TRACE_FILE_SCOPE("CFile::OpenRF");
    return OpenFork(1, fsCurPerm);
}

short CFile::OpenFork(short resourceFork, SInt8 permission)
{
    ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    short length = 0;
    if (mRefNum == 0 && TakesFullPath(mPath, &length)) {
        // Nothing to close first: the path is looked up once, for the file it names.
        short refNum = 0;
        OSErr err = QMOpenForkOfFullPath(length, mPath.Get(), resourceFork != 0, permission, &refNum);
        if (err == noErr)
            mRefNum = refNum;
        else if (ZIM_TRACE_FILE_CHECK(err))
            ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        return err;
    }
    FSSpec spec;
    OSErr err = SpecOfPath(mPath, &spec);
    if (ZIM_TRACE_FILE_CHECK(err)) {
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        return err;
    }
    // A second open must not lose the first fork: it is closed before the new one opens.
    if (mRefNum != 0) {
        FSClose(mRefNum);
        mRefNum = 0;
    }
    short refNum = 0;
    err = resourceFork ? FSpOpenRF(&spec, permission, &refNum) : FSpOpenDF(&spec, permission, &refNum);
    if (err == noErr)
        mRefNum = refNum;
    else if (ZIM_TRACE_FILE_CHECK(err))
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    return err;
}

short CFile::Close()
{
    // The platform forgets the number even when it reports an error, so a number kept here
    // could later close a fork opened by someone else.
    ZIM_TRACE_FILE_SCOPE("CFile::Close");
    OSErr err = FSClose(mRefNum);
    mRefNum = 0;
    if (ZIM_TRACE_FILE_CHECK(err))
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    return err;
}

short CFile::Read(long& count, char* buffer)
{
    ZIM_TRACE_FILE_SCOPE("CFile::Read");
    OSErr err = FSRead(mRefNum, &count, buffer);
    if (ZIM_TRACE_FILE_CHECK(err)) {
        ZIM_TRACE_FILE_VALUE("fCount", count);
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
    }
    return err;
}

short CFile::Read(CString& text, long count)
{
    if (count < 0)
        count = GetEOF();
    if (!text.SetBufferSize(count, 1))
        return kZIMErr_OutOfMemory;
    char* buffer = text.Get();
    long done = count;
    OSErr err = FSRead(mRefNum, &done, buffer);
    buffer[done] = 0;
    return err;
}

short CFile::Read(COS_Handle& handle)
{
    long length = GetEOF();
    if (!handle.SetSize(length))
        return kZIMErr_OutOfMemory;
    char* buffer = length > 0 ? handle.Lock() : nullptr;
    if (length > 0 && buffer == nullptr)
        return kZIMErr_OutOfMemory;
    OSErr err = FSRead(mRefNum, &length, buffer);
    handle.Unlock();
    return err;
}

short CFile::ReadLine(CString& line, unsigned char& endedWithCR)
{
    endedWithCR = 0;
    if (line.Get() == nullptr)
        return kZIMErr_OutOfMemory;
    line.SetNil();

    // The text is written straight into the string's storage, its length counted here, so a
    // long line costs no rescans of what it holds already.
    long len = 0;
    long counted = 0;   // bytes taken for this line, line feeds included
    bool anyRead = false;
    char chunk[kLineChunk];
    for (;;) {
        long n = kLineChunk;
        OSErr err = FSRead(mRefNum, &n, chunk);
        if (n <= 0) {
            if (!anyRead)
                return err != noErr ? err : static_cast<short>(eofErr);
            break;
        }
        anyRead = true;
        long used = 0;
        bool ended = false;
        while (used < n && !ended) {
            char c = chunk[used++];
            // Every byte of a line from its 10,000th on beeps once, and is taken all the same:
            // the beep only says that the input is most likely not text.
            if (++counted >= kLongLineBytes)
                SysBeep(1);
            if (c == '\n')
                continue;
            if (line.GetSize() < len + 1) {
                long room = len < kFirstLineRoom ? kFirstLineRoom : len * 2;
                if (line.SetSize(room) != 0) {
                    ::SetFPos(mRefNum, fsFromMark, used - n);
                    return kZIMErr_OutOfMemory;
                }
            }
            char* text = line.Get();
            text[len++] = c;
            text[len] = 0;
            ended = c == '\r';
        }
        if (ended) {
            endedWithCR = 1;
            if (used < n)
                ::SetFPos(mRefNum, fsFromMark, used - n);   // the bytes behind the line stay unread
            break;
        }
        if (err != noErr)
            break;
    }
    return 0;
}

short CFile::Write(long& count, char* buffer)
{
    ZIM_TRACE_FILE_SCOPE("CFile::Write");
    long requested = count;
    OSErr err = FSWrite(mRefNum, &count, buffer);
    if (ZIM_TRACE_FILE_CHECK(err)) {
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        ZIM_TRACE_FILE_VALUE("fCount", count);
        ZIM_TRACE_FILE_VALUE("buffer", buffer, requested);
    }
    return err;
}

short CFile::Write(COS_Handle& handle)
{
    long length = handle.GetSize();
    bool wasLocked = handle.IsLocked() != 0;
    char* bytes = length > 0 ? handle.Lock() : nullptr;
    if (length > 0 && bytes == nullptr)
        return kZIMErr_OutOfMemory;
    OSErr err = FSWrite(mRefNum, &length, bytes);
    if (!wasLocked)
        handle.Unlock();
    return err;
}

short CFile::Write(CString& text)
{
    long length = text.Len();
    return FSWrite(mRefNum, &length, text.Get());
}

short CFile::VWrite(char* format, va_list args)
{
    CString text;
    if (text.IsConstructFailed() || !ZIM_Vsprintf(text, format, args))
        return kZIMErr_OutOfMemory;
    return Write(text);
}

short CFile::Write(char* format, ...)
{
    va_list args;
    va_start(args, format);
    short err = VWrite(format, args);
    va_end(args);
    return err;
}

short CFile::Writef(char* format, ...)
{
    va_list args;
    va_start(args, format);
    short err = VWrite(format, args);
    va_end(args);
    return err;
}

long CFile::GetFPos()
{
    ZIM_TRACE_FILE_SCOPE("CFile::GetFPos");
    long position = 0;
    if (ZIM_TRACE_FILE_CHECK(::GetFPos(mRefNum, &position)))
        return 0;
    return position;
}

short CFile::SetFPos(long position)
{
    ZIM_TRACE_FILE_SCOPE("CFile::SetFPos");
    OSErr err = ::SetFPos(mRefNum, fsFromStart, position);
    if (ZIM_TRACE_FILE_CHECK(err)) {
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        ZIM_TRACE_FILE_VALUE("newPos", position);
    }
    return err;
}

long CFile::GetEOF()
{
    ZIM_TRACE_FILE_SCOPE("CFile::GetEOF");
    long length = 0;
    if (ZIM_TRACE_FILE_CHECK(::GetEOF(mRefNum, &length))) {
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        ZIM_TRACE_FILE_VALUE("len", length);
        return 0;
    }
    return length;
}

short CFile::SetEOF(long length)
{
    ZIM_TRACE_FILE_SCOPE("CFile::SetEOF");
    OSErr err = ::SetEOF(mRefNum, length);
    if (ZIM_TRACE_FILE_CHECK(err)) {
        ZIM_TRACE_FILE_VALUE("&mPath", &mPath);
        ZIM_TRACE_FILE_VALUE("newSize", length);
    }
    return err;
}

short CFile::Flush()
{
    ZIM_TRACE_FILE_SCOPE("CFile::Flush");
    short vRefNum = 0;
    OSErr err = GetVRefNum(mRefNum, &vRefNum);
    if (err == noErr)
        err = FlushVol(nullptr, vRefNum);
    ZIM_TRACE_FILE_CHECK(err);
    return err;
}

short CFile::Delete()
{
    short length = 0;
    if (TakesFullPath(mPath, &length))
        return QMDeleteOfFullPath(length, mPath.Get());
    FSSpec spec;
    OSErr err = SpecOfPath(mPath, &spec);
    if (err != noErr)
        return err;
    return FSpDelete(&spec);
}

short CFile::ExchangeWith(CFile& other)
{
    short mine = 0, theirs = 0;
    if (TakesFullPath(mPath, &mine) && TakesFullPath(other.mPath, &theirs))
        return QMExchangeFilesOfFullPaths(mine, mPath.Get(), theirs, other.mPath.Get());
    FSSpec mineSpec, theirsSpec;
    OSErr err = SpecOfPath(mPath, &mineSpec);
    if (err == noErr)
        err = SpecOfPath(other.mPath, &theirsSpec);
    if (err != noErr)
        return err;
    return FSpExchangeFiles(&mineSpec, &theirsSpec);
}

short CFile::Exist()
{
    short length = 0;
    if (!TakesFullPath(mPath, &length))
        return 0;
    FInfo info;
    return QMGetFInfoOfFullPath(length, mPath.Get(), &info) == noErr ? 1 : 0;
}

short CFile::IsFileReadOnly()
{
    // Tried on a copy, so a fork this object has open stays open.
    CFile probe(*this);
    if (probe.Open(kZIMPerm_Write) != 0)
        return 1;
    probe.Close();
    return 0;
}

short CFile::GetFSSpec(FSSpec& spec)
{
    return SpecOfPath(mPath, &spec);
}

short CFile::FspGetLastModification(FSSpec* spec, long* date)
{
    if (date != nullptr)
        *date = 0;
    if (spec == nullptr)
        return kZIMErr_ParamErr;
    CInfoPBRec pb = {};
    pb.hFileInfo.ioNamePtr = spec->name;
    pb.hFileInfo.ioVRefNum = spec->vRefNum;
    pb.hFileInfo.ioDirID = spec->parID;
    pb.hFileInfo.ioFDirIndex = 0;
    OSErr err = PBGetCatInfoSync(&pb);
    if (err != noErr)
        return err;
    if (date != nullptr)
        *date = static_cast<long>(pb.hFileInfo.ioFlMdDat);   // unsigned 32-bit seconds
    return 0;
}

short CFile::GetModifyDate(CString& text)
{
    unsigned long date = 0;
    short err = GetModifyDateAsUInt(date);
    if (err != 0)
        return err;
    text.ToAnsiDate(static_cast<long>(date));
    return 0;
}

short CFile::GetModifyDateAsUInt(unsigned long& date)
{
    // The catalog's date in universal time: the instant itself, whatever offset from
    // universal time the zone had then or has now.
    date = 0;
    FSSpec spec;
    OSErr err = SpecOfPath(mPath, &spec);
    if (err != noErr)
        return err;
    FSRef ref;
    FSCatalogInfo info = {};
    err = FSpMakeFSRef(&spec, &ref);
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoContentMod, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    uint64_t seconds = (static_cast<uint64_t>(info.contentModDate.highSeconds) << 32) | info.contentModDate.lowSeconds;
    date = seconds > kSecondsFrom1904To1970 ? static_cast<unsigned long>(seconds - kSecondsFrom1904To1970) : 0;
    return 0;
}
