// UOS_Handle.cpp — COS_Handle: a relocatable platform block with an explicit lock state and
// byte-level editing (set, append, insert, delete, find, replace).
#include "foundation/UOS_Handle.h"

#include <algorithm>
#include <cstring>

#include <Carbon/Carbon.h>

#include "IOS_Handle.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_Handle";

// Moves the bytes [from, to) of a buffer so that the first `count` of them go to the end.
void RotateLeft(char* base, long from, long to, long count)
{
    std::rotate(base + from, base + from + count, base + to);
}
}  // namespace

COS_Handle::COS_Handle() = default;

COS_Handle::COS_Handle(char** block) : mHandle(block) {}

COS_Handle::COS_Handle(long size)
{
    SetSize(size);
}

COS_Handle::COS_Handle(void* source, long length, long offset)
{
    if (!SetBytes(source, length, offset))
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

COS_Handle::COS_Handle(COS_Handle& other) : CZIM_Debug()
{
    if (other.mHandle == nullptr || !SetBytes(other))
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

COS_Handle::~COS_Handle() = default;

short COS_Handle::Alloc(long size)
{
    // The refusals return their code: a caller that tests the result must not take a
    // refused allocation for a fresh block.
    if (mHandle != nullptr || mLockedPtr != nullptr)
        return ZIM_Fail(kZIMErr_AlreadyAllocated);
    if (size < 0)
        return ZIM_Fail(kZIMErr_NegativeSize);
    Handle h = NewHandle(size);
    if (h == nullptr) {
        OSErr err = MemError();
        if (err == noErr)
            err = memFullErr;
        return ZIM_Fail(err);
    }
    mHandle = h;
    mLockedPtr = nullptr;
    return 0;
}

short COS_Handle::Free()
{
    mLockedPtr = nullptr;
    if (mHandle == nullptr)
        return 0;
    HUnlock(mHandle);
    DisposeHandle(mHandle);
    mHandle = nullptr;
    return 1;
}

long COS_Handle::GetSize()
{
    if (mHandle == nullptr) {
        ZIM_SetError(kZIMErr_NotFound);
        return 0;
    }
    return GetHandleSize(mHandle);
}

short COS_Handle::SetSize(long size)
{
    if (size < 0) {
        // A negative size is a failure: nothing changes and the caller is told so.
        ZIM_SetError(kZIMErr_NegativeSize);
        return 0;
    }
    if (mHandle == nullptr) {
        short err = Alloc(size);
        if (err != 0) {
            ZIM_TraceErr(err, kSourceFile, __LINE__);
            return 0;
        }
        return 1;
    }
    // A resize may move the block, so it is never done locked.
    HUnlock(mHandle);
    mLockedPtr = nullptr;
    SetHandleSize(mHandle, size);
    OSErr err = MemError();
    if (err != noErr) {
        ZIM_SetError(static_cast<unsigned short>(err));
        return 0;
    }
    return 1;
}

char* COS_Handle::SetSizeLock(long size)
{
    if (!SetSize(size))
        return nullptr;
    return Lock();
}

char* COS_Handle::Lock()
{
    if (mLockedPtr != nullptr)
        return mLockedPtr;
    if (mHandle == nullptr)
        return nullptr;
    HLockHi(mHandle);
    OSErr err = MemError();
    if (err != noErr) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        return nullptr;
    }
    mLockedPtr = *mHandle;
    return mLockedPtr;
}

short COS_Handle::Unlock()
{
    if (mLockedPtr == nullptr)
        return 1;
    if (mHandle == nullptr) {
        // The block field was overwritten while locked: there is nothing left to unlock.
        ZIM_SetError(kZIMErr_NotFound);
        mLockedPtr = nullptr;
        return 1;
    }
    HUnlock(mHandle);
    if (MemError() == noErr)
        mLockedPtr = nullptr;
    return mLockedPtr == nullptr ? 1 : 0;
}

void COS_Handle::Set_OS_Handle(char** block)
{
    Free();
    mHandle = block;
    mLockedPtr = nullptr;
}

char* COS_Handle::Get_OS_Ptr()
{
    if (mHandle == nullptr) {
        ZIM_SetError(kZIMErr_NotFound);
        return nullptr;
    }
    return Lock();
}

short COS_Handle::GetBytes(void* dest, long length, long offset)
{
    char* p = Get_OS_Ptr();
    if (p == nullptr)
        return 0;
    long size = GetHandleSize(mHandle);
    if (offset < 0 || length < 0 || offset > size || length > size - offset) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return 0;
    }
    if (length > 0)
        memmove(dest, p + offset, static_cast<size_t>(length));
    return 1;
}

short COS_Handle::BytesSetTo(short value)
{
    char* p = Lock();
    if (p == nullptr)
        return 0;
    long size = GetHandleSize(mHandle);
    if (size > 0)
        memset(p, value & 0xFF, static_cast<size_t>(size));
    return 1;
}

short COS_Handle::SetBytes(void* source, long length, long offset)
{
    char* p = SetSizeLock(length);
    // A null source only resizes; the result says whether the resize worked.
    if (source == nullptr)
        return p != nullptr ? 1 : 0;
    if (p == nullptr)
        return 0;
    if (length > 0)
        memmove(p, static_cast<char*>(source) + offset, static_cast<size_t>(length));
    return 1;
}

short COS_Handle::SetBytes(COS_Handle& other)
{
    // Copying a block onto itself would read from the address the resize just freed.
    if (&other == this || (other.mHandle != nullptr && other.mHandle == mHandle))
        return 1;
    short wasLocked = other.IsLocked();
    char* p = other.Get_OS_Ptr();
    if (p == nullptr)
        return 1;
    short result = SetBytes(p, GetHandleSize(other.mHandle), 0);
    if (!wasLocked)
        other.Unlock();
    return result;
}

short COS_Handle::AddBytes(void* source, long length, long offset)
{
    if (length < 0) {
        ZIM_SetError(kZIMErr_NegativeSize);
        return 0;
    }
    long old = mHandle != nullptr ? GetHandleSize(mHandle) : 0;
    char* p = SetSizeLock(old + length);
    if (p == nullptr)
        return 0;
    if (source != nullptr && length > 0)
        memmove(p + old, static_cast<char*>(source) + offset, static_cast<size_t>(length));
    return 1;
}

short COS_Handle::InsertBytes(void* source, long length, long offset)
{
    long old = mHandle != nullptr ? GetHandleSize(mHandle) : 0;
    // The offset must lie within the block (its end included), or the move below would
    // write outside it.
    if (offset < 0 || offset > old) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return 0;
    }
    if (length < 0) {
        ZIM_SetError(kZIMErr_NegativeSize);
        return 0;
    }
    char* p = SetSizeLock(old + length);
    if (p == nullptr)
        return 0;
    if (length == 0)
        return 1;
    memmove(p + offset + length, p + offset, static_cast<size_t>(old - offset));
    if (source != nullptr)
        memmove(p + offset, source, static_cast<size_t>(length));
    return 1;
}

short COS_Handle::DelBytes(long offset, long length)
{
    char* p = Get_OS_Ptr();
    if (p == nullptr)
        return 0;
    long size = GetHandleSize(mHandle);
    if (offset < 0 || length < 0 || offset > size || length > size - offset)
        return 0;
    if (length == 0)
        return 1;
    // The removed bytes are rotated to the end rather than overwritten, so that a failed
    // shrink can rotate them back and leave the block as it was.
    RotateLeft(p, offset, size, length);
    if (!SetSize(size - length)) {
        p = Lock();
        if (p != nullptr)
            RotateLeft(p, offset, size, size - offset - length);
        return 0;
    }
    return 1;
}

long COS_Handle::FindBytes(long start, void* pattern, long length)
{
    if (pattern == nullptr || length <= 0 || start < 0)
        return -1;
    char* p = Get_OS_Ptr();
    if (p == nullptr)
        return -1;
    long size = GetHandleSize(mHandle);
    // Every start offset up to size - length is tried, so a match that ends with the
    // block's last byte is found too.
    for (long at = start; at <= size - length; ++at) {
        if (memcmp(p + at, pattern, static_cast<size_t>(length)) == 0)
            return at;
    }
    return -1;
}

long COS_Handle::FindBytes(long start, unsigned char* pattern)
{
    if (pattern == nullptr)
        return -1;
    return FindBytes(start, pattern, static_cast<long>(strlen(reinterpret_cast<char*>(pattern))));
}

long COS_Handle::ReplaceBytes(long start, void* oldBytes, long oldLength, void* newBytes, long newLength)
{
    long pos = FindBytes(start, oldBytes, oldLength);
    if (pos < 0)
        return pos;
    if (newLength < 0 || (newBytes == nullptr && newLength > 0))
        return -1;
    long size = GetHandleSize(mHandle);
    long tail = size - (pos + oldLength);
    if (newLength > oldLength) {
        char* p = SetSizeLock(size + (newLength - oldLength));
        if (p == nullptr)
            return -1;
        memmove(p + pos + newLength, p + pos + oldLength, static_cast<size_t>(tail));
        memmove(p + pos, newBytes, static_cast<size_t>(newLength));
        return pos + newLength;
    }
    char* p = Lock();
    if (p == nullptr)
        return -1;
    if (newLength > 0)
        memmove(p + pos, newBytes, static_cast<size_t>(newLength));
    long surplus = oldLength - newLength;
    if (surplus > 0) {
        // The surplus bytes of the old occurrence are rotated to the end and cut off; when
        // the shrink fails they are rotated back and the old bytes restored.
        RotateLeft(p, pos + newLength, size, surplus);
        if (!SetSize(size - surplus)) {
            p = Lock();
            if (p != nullptr) {
                RotateLeft(p, pos + newLength, size, size - pos - oldLength);
                memmove(p + pos, oldBytes, static_cast<size_t>(newLength));
            }
            return -1;
        }
    }
    return pos + newLength;
}

long COS_Handle::ReplaceBytes(long start, unsigned char* oldText, unsigned char* newText)
{
    if (oldText == nullptr)
        return -1;
    long oldLength = static_cast<long>(strlen(reinterpret_cast<char*>(oldText)));
    long newLength = newText != nullptr ? static_cast<long>(strlen(reinterpret_cast<char*>(newText))) : 0;
    return ReplaceBytes(start, oldText, oldLength, newText, newLength);
}

short COS_Handle::Set_IOS_Handle(IOS_Handle* handle)
{
    if (handle == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    Free();
    char* p = handle->Get_OS_Ptr();
    long size = handle->GetSize();
    if (p == nullptr || size < 0)
        return ZIM_Fail(kZIMErr_NotFound);
    if (!SetBytes(p, size, 0))
        return ZIM_Fail(kZIMErr_NotFound);
    return 0;
}
