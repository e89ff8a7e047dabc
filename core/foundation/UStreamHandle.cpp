// UStreamHandle.cpp — CStreamHandle: the memory medium of the container stream (append with
// a growing reserve, bounded reads), and the blob payload of container items.
#include "foundation/UStreamHandle.h"

#include <cstring>

#include <Carbon/Carbon.h>

#include "foundation/ZIM_globale.h"

namespace {
// Appends reserve at least this much, so short writes do not resize the block each time.
constexpr long kMinReserve = 256;
}  // namespace

CStreamHandle::CStreamHandle(long flags) : CZIM_Debug(), CB_Stream(flags), CTmpHandle() {}

CStreamHandle::CStreamHandle(CStreamHandle& other) : CZIM_Debug(), CB_Stream(other), CTmpHandle()
{
    other.Trim();
    if (other.COS_Handle::Get_OS_Handle() != nullptr && !SetBytes(other)) {
        ZIM_FlagConstructFailed(this, "zim3/Zim/Stream/UStreamHandle", __LINE__);
        return;
    }
    mPosition = other.mPosition;
}

CStreamHandle::~CStreamHandle() = default;  // CTmpHandle frees the block

long CStreamHandle::ContentSize()
{
    char** h = COS_Handle::Get_OS_Handle();
    if (h == nullptr)
        return 0;
    return GetHandleSize(h) - mReserve;
}

void CStreamHandle::Trim()
{
    if (mReserve == 0)
        return;
    long size = ContentSize();
    // Shrinking cannot fail for want of memory in any sane allocator; should it fail, the
    // reserve stays counted and nothing is lost.
    if (COS_Handle::SetSize(size))
        mReserve = 0;
}

long CStreamHandle::GetSize()
{
    Trim();
    return COS_Handle::GetSize();
}

char**& CStreamHandle::Get_OS_Handle()
{
    Trim();
    return COS_Handle::Get_OS_Handle();
}

char* CStreamHandle::Get_OS_Ptr()
{
    Trim();
    return COS_Handle::Get_OS_Ptr();
}

char* CStreamHandle::Lock()
{
    Trim();
    return COS_Handle::Lock();
}

short CStreamHandle::Set(COS_Handle& source)
{
    if (&source == static_cast<COS_Handle*>(this))
        return 1;
    // Another memory stream may hold a reserve behind its bytes; only the bytes are copied.
    if (CStreamHandle* stream = dynamic_cast<CStreamHandle*>(&source))
        stream->Trim();
    char** from = source.Get_OS_Handle();
    if (from == nullptr) {
        Free();
        mReserve = 0;
        mPosition = 0;
        return 1;
    }
    short wasLocked = source.IsLocked();
    char* p = source.Lock();
    long size = GetHandleSize(from);
    short ok = p != nullptr ? COS_Handle::SetBytes(p, size, 0) : 0;
    if (!wasLocked)
        source.Unlock();
    if (!ok)
        return 0;  // a failed resize leaves the block, and so the reserve, as it was
    mReserve = 0;
    mPosition = 0;
    return 1;
}

short CStreamHandle::ReadStream(CB_Stream& stream)
{
    long count = 0;
    if (!stream.ReadInt32(count))
        return 0;
    if (count < 0) {
        ZIM_SetError(kZIMErr_BadStream);
        return 0;
    }
    // The count is trusted only as far as the bytes the stream still holds.
    if (count > stream.EOS()) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return 0;
    }
    Handle fresh = NewHandle(count);
    if (fresh == nullptr) {
        ZIM_SetError(kZIMErr_OutOfMemory);
        return 0;
    }
    HLock(fresh);
    short ok = count == 0 || stream.StreamRead(*fresh, count);
    HUnlock(fresh);
    if (!ok) {
        DisposeHandle(fresh);
        return 0;
    }
    Set_OS_Handle(fresh);  // frees the old block
    mReserve = 0;
    mPosition = 0;
    return 1;
}

short CStreamHandle::WriteStream(CB_Stream& stream)
{
    long size = ContentSize();
    if (!stream.WriteInt32(size))
        return 0;
    if (size == 0)
        return 1;
    short wasLocked = IsLocked();
    char* p = COS_Handle::Lock();
    if (p == nullptr)
        return 0;
    short ok = stream.StreamWrite(p, size);
    if (!wasLocked)
        COS_Handle::Unlock();
    return ok;
}

short CStreamHandle::doOpenRead(char*)
{
    Trim();
    mPosition = 0;
    // A refused header is recorded and the reading goes on; a medium too short to hold a
    // header (a file still being written, an empty handle) has nothing to read on from.
    return ReadHeader() || !mHeaderCut ? 1 : 0;
}

short CStreamHandle::doOpenWrite(char*)
{
    // The flags are the memory stream's own concern here: appending has no old content to
    // follow, so flag 8 changes nothing.
    mPosition = 0;
    mReserve = 0;
    if (COS_Handle::Get_OS_Handle() != nullptr && !COS_Handle::SetSize(0))
        return 0;
    return WriteHeader();
}

short CStreamHandle::doClose()
{
    Free();
    mReserve = 0;
    mPosition = 0;
    return 1;
}

short CStreamHandle::doRead(void* buffer, long count)
{
    long size = ContentSize();
    if (count < 0 || mPosition < 0 || count > size - mPosition) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return 0;
    }
    if (count == 0)
        return 1;
    char* p = COS_Handle::Lock();
    if (p == nullptr)
        return 0;
    memcpy(buffer, p + mPosition, static_cast<size_t>(count));
    mPosition += static_cast<int32_t>(count);
    return 1;
}

short CStreamHandle::doWrite(void* buffer, long count)
{
    if (count < 0) {
        ZIM_SetError(kZIMErr_NegativeSize);
        return 0;
    }
    if (count == 0)
        return 1;
    long size = ContentSize();
    // The position is a 32-bit field: the stream never grows beyond what it can address.
    if (count > INT32_MAX - size) {
        ZIM_SetError(kZIMErr_ParamErr);
        return 0;
    }
    if (mReserve < count) {
        // Grow by at least the bytes held, so n appends cost O(n) copies in all.
        long grow = count > size ? count : size;
        if (grow < kMinReserve)
            grow = kMinReserve;
        if (grow > INT32_MAX - size)
            grow = INT32_MAX - size;
        if (!COS_Handle::SetSize(size + grow))
            return 0;
        mReserve = grow;
    }
    char* p = COS_Handle::Lock();
    if (p == nullptr)
        return 0;
    memcpy(p + size, buffer, static_cast<size_t>(count));
    mReserve -= count;
    return 1;
}

long CStreamHandle::doEOS()
{
    return ContentSize() - mPosition;
}

const unsigned char* CStreamHandle::UnreadBytes(long& count)
{
    count = 0;
    if ((mFlags & kZIMStream_Transformed) != 0 || mPosition < 0)
        return nullptr;
    const long left = ContentSize() - mPosition;
    if (left <= 0)
        return nullptr;
    const char* p = COS_Handle::Lock();
    if (p == nullptr)
        return nullptr;
    count = left;
    return reinterpret_cast<const unsigned char*>(p) + mPosition;
}

short CStreamHandle::doSetPos(long position)
{
    mPosition = static_cast<int32_t>(position);
    return 1;
}

long CStreamHandle::doGetPos()
{
    return mPosition;
}
