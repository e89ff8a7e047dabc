// UStack.cpp — CStack: pushing, popping and the top-down walk over the records of one block.
#include "foundation/UStack.h"

#include <cstring>
#include <new>

#include "foundation/UStackReader.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {
constexpr long kTrailerSize = static_cast<long>(sizeof(ZIM_StackTrailer));
constexpr uint32_t kUnknownType = 0x3F3F3F3F;  // '????'
}  // namespace

CStack::CStack() : mDefaultType(kUnknownType) {}

CStack::CStack(short& ok) : mDefaultType(kUnknownType)
{
    SetSize(0);
}

CStack::CStack(unsigned long type, long size, short& ok)
    : mDefaultType(static_cast<uint32_t>(type)), mDefaultSize(static_cast<int32_t>(size))
{
    ok = SetSize(0) ? 1 : 0;
}

CStack::CStack(char** handle) : COS_Handle(handle), mDefaultType(kUnknownType) {}

// A stack without a block copies as a stack without a block: only a failed copy of bytes
// marks the new stack failed.
CStack::CStack(CStack& other)
    : CZIM_Debug(),
      COS_Handle(),
      mDefaultType(other.mDefaultType),
      mDefaultSize(other.mDefaultSize),
      mReadCursor(other.mReadCursor)
{
    if (other.Get_OS_Handle() != nullptr && !SetBytes(other))
        SetConstructFailed();
}

CStack::~CStack() = default;

long CStack::StackSize()
{
    return Get_OS_Handle() != nullptr ? GetSize() : 0;
}

short CStack::TrailerAt(long end, ZIM_StackTrailer& trailer)
{
    const long total = StackSize();
    return TrailerIn(total > 0 ? Get_OS_Ptr() : nullptr, total, end, trailer);
}

short CStack::TrailerIn(const char* base, long total, long end, ZIM_StackTrailer& trailer)
{
    if (end < kTrailerSize || end > total || base == nullptr)
        return 0;
    memcpy(&trailer, base + end - kTrailerSize, sizeof trailer);
    if (trailer.size < 0 || trailer.size > end - kTrailerSize)
        return 0;
    return 1;
}

short CStack::PushRecord(const void* data, long size, uint32_t type)
{
    // The trailer keeps the size in 32 bits.
    if (size < 0 || size > INT32_MAX - kTrailerSize) {
        ZIM_SetError(kZIMErr_ParamErr);
        return 0;
    }
    const long old = StackSize();
    char* base = SetSizeLock(old + size + kTrailerSize);
    if (base == nullptr)
        return 0;
    if (size > 0) {
        if (data != nullptr)
            memmove(base + old, data, static_cast<size_t>(size));
        else
            memset(base + old, 0, static_cast<size_t>(size));
    }
    const ZIM_StackTrailer trailer = {type, static_cast<int32_t>(size)};
    memcpy(base + old + size, &trailer, sizeof trailer);
    return 1;
}

short CStack::DropTop(long count)
{
    const long size = StackSize();
    if (count <= 0)
        return 1;
    return SetSize(size - count);
}

short CStack::StackEmpty()
{
    return StackSize() == 0 ? 1 : 0;
}

short CStack::Push(void* data, short& ok)
{
    ok = PushRecord(data, mDefaultSize, mDefaultType);
    return ok;
}

short CStack::Push(void* data, long size, unsigned long type, short& ok)
{
    ok = PushRecord(data, size, static_cast<uint32_t>(type));
    return ok;
}

short CStack::Push(CString& text, unsigned long type)
{
    char* s = text.Get();
    if (s == nullptr)
        return PushRecord("", 1, static_cast<uint32_t>(type));
    return PushRecord(s, static_cast<long>(strlen(s)) + 1, static_cast<uint32_t>(type));
}

short CStack::Push(COS_Handle& data, unsigned long type, short& ok)
{
    if (data.Get_OS_Handle() == nullptr) {
        ok = PushRecord(nullptr, 0, static_cast<uint32_t>(type));
        return ok;
    }
    const short wasLocked = data.IsLocked();
    char* p = data.Lock();
    ok = p != nullptr ? PushRecord(p, data.GetSize(), static_cast<uint32_t>(type)) : 0;
    if (!wasLocked)
        data.Unlock();
    return ok;
}

short CStack::PushStackHeader(unsigned long type, long size, short& ok)
{
    const long old = StackSize();
    char* base = SetSizeLock(old + kTrailerSize);
    ok = base != nullptr ? 1 : 0;
    if (base != nullptr) {
        const ZIM_StackTrailer trailer = {static_cast<uint32_t>(type), static_cast<int32_t>(size)};
        memcpy(base + old, &trailer, sizeof trailer);
    }
    return ok;
}

short CStack::PopStackHeader(unsigned long& type, long& size, short& found)
{
    found = 0;
    const long total = StackSize();
    char* base = total >= kTrailerSize ? Get_OS_Ptr() : nullptr;
    if (base == nullptr) {
        size = 0;
        return 0;
    }
    ZIM_StackTrailer trailer;
    memcpy(&trailer, base + total - kTrailerSize, sizeof trailer);
    if (!DropTop(kTrailerSize)) {
        size = 0;
        return 0;
    }
    type = trailer.type;
    size = trailer.size;
    found = 1;
    return 1;
}

short CStack::Pop(void* buffer, unsigned long& type, short& found)
{
    found = 0;
    const long total = StackSize();
    ZIM_StackTrailer trailer;
    if (!TrailerAt(total, trailer))
        return 0;
    char* data = Get_OS_Ptr() + total - kTrailerSize - trailer.size;
    // The caller's buffer size is not passed: it is taken to be the stack's record size.
    long count = trailer.size < mDefaultSize ? trailer.size : mDefaultSize;
    if (count > 0 && buffer != nullptr)
        memcpy(buffer, data, static_cast<size_t>(count));
    if (!DropTop(trailer.size + kTrailerSize))
        return 0;
    type = trailer.type;
    found = 1;
    return 1;
}

short CStack::Pop(CString& out)
{
    const long total = StackSize();
    ZIM_StackTrailer trailer;
    if (!TrailerAt(total, trailer))
        return 0;
    // Sized before anything is removed: when the string cannot grow the record stays.
    if (out.SetSize(trailer.size) != 0)
        return 0;
    char* data = Get_OS_Ptr() + total - kTrailerSize - trailer.size;
    char* text = out.Get();
    if (trailer.size > 0)
        memcpy(text, data, static_cast<size_t>(trailer.size));
    text[trailer.size] = 0;
    return DropTop(trailer.size + kTrailerSize);
}

COS_Handle* CStack::Pop()
{
    const long total = StackSize();
    ZIM_StackTrailer trailer;
    if (!TrailerAt(total, trailer))
        return nullptr;
    COS_Handle* copy = new (std::nothrow) COS_Handle();
    if (copy == nullptr) {
        ZIM_TraceNewFailed("zim3/Zim/ZIMBasic/UStack", __LINE__);
        return nullptr;
    }
    char* data = Get_OS_Ptr() + total - kTrailerSize - trailer.size;
    // When the copy or the removal fails the record stays where it was.
    if (!copy->SetBytes(data, trailer.size, 0) || !DropTop(trailer.size + kTrailerSize)) {
        copy->Free();
        delete copy;
        return nullptr;
    }
    return copy;
}

short CStack::ReadStackHeader(unsigned long& type, long& size, short& found)
{
    ZIM_StackTrailer trailer;
    found = TrailerAt(StackSize(), trailer);
    if (found) {
        type = trailer.type;
        size = trailer.size;
    }
    return found;
}

short CStack::ReadAllStackHeader(unsigned long& type, long& size, short& restart)
{
    if (restart) {
        mReadCursor = StackSize();
        restart = 0;
    }
    if (mReadCursor < 1)
        return 0;
    ZIM_StackTrailer trailer;
    if (!TrailerAt(mReadCursor, trailer)) {
        mReadCursor = 0;  // a broken trailer ends the walk
        return 0;
    }
    type = trailer.type;
    size = trailer.size;
    mReadCursor -= trailer.size + kTrailerSize;
    return 1;
}

short CStack::ReadNext(void* buffer, unsigned long& type, long maxLength, short& restart)
{
    long size = 0;
    if (!ReadAllStackHeader(type, size, restart))
        return 0;
    const long count = maxLength < size ? maxLength : size;
    if (count > 0 && buffer != nullptr)
        memcpy(buffer, Get_OS_Ptr() + mReadCursor, static_cast<size_t>(count));
    return 1;
}

short CStack::LastOut(void* out, short& found)
{
    // A reader over the same block does the work; the master pointer stays the same when it
    // resizes the block, so this stack only has to let go of its lock first.
    Unlock();
    CStackReader reader(Get_OS_Handle());
    reader.GetElement(1, out, 4, found);
    if (found)
        reader.DeleteElement(1, found);
    reader.Unlock();
    return found;
}
