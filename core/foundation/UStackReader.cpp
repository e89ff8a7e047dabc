// UStackReader.cpp — CStackReader: records by number from the top, search by type or leading
// bytes, replacement and deletion of records in the middle of the block.
#include "foundation/UStackReader.h"

#include <cstring>
#include <new>

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {
// A record takes its data length plus these 8 bytes, so 5 bytes of data occupy 13 bytes of the
// block.
constexpr long kTrailerSize = static_cast<long>(sizeof(ZIM_StackTrailer));
constexpr long kFindDataLimit = 100000;  // FindElementWithData looks at no more records
}  // namespace

CStackReader::CStackReader() = default;

CStackReader::CStackReader(short& ok) : CStack(ok) {}

// CZIM_Debug is a virtual base, so the most derived class has to initialise it here; the
// initialiser inside CStack's own constructor is skipped when a CStackReader is built.
CStackReader::CStackReader(CStackReader& other) : CZIM_Debug(), CStack(other) {}

CStackReader::CStackReader(char** handle) : CStack(handle) {}

CStackReader::~CStackReader() = default;

// Sizes stand behind the data, so a record is reached only by stepping down from the block's end,
// and the cost grows with n. With 3 data bytes at the bottom and 5 on top the block holds 24
// bytes: record 1 starts at 24 - 13 = 11, record 2 at 11 - 11 = 0. The walk also stops at an
// inconsistent trailer, which hides the records below it. offset is written only on success.
short CStackReader::Locate(long n, long& offset, ZIM_StackTrailer& trailer)
{
    if (n < 1)
        return 0;
    long end = StackSize();
    for (long i = 1; TrailerAt(end, trailer); ++i) {
        end -= trailer.size + kTrailerSize;
        if (i == n) {
            offset = end;
            return 1;
        }
    }
    return 0;
}

// Where several records share the type, the one nearest the top wins. Numbers start at 1, so
// callers may test for a result above 0 as well as for -1.
long CStackReader::LocateType(uint32_t type, long& offset, ZIM_StackTrailer& trailer)
{
    long end = StackSize();
    for (long i = 1; TrailerAt(end, trailer); ++i) {
        end -= trailer.size + kTrailerSize;
        if (trailer.type == type) {
            offset = end;
            return i;
        }
    }
    return -1;
}

// Asking for no bytes counts as success, so a caller can pass a null buffer just to learn whether
// the record exists. For a 4-byte record and length 10, 4 bytes are copied and 6 cleared; with
// length 3 only 3 are copied.
short CStackReader::CopyOut(long offset, long size, void* buffer, long length)
{
    if (buffer == nullptr || length <= 0)
        return 1;
    const long count = length < size ? length : size;
    char* base = Get_OS_Ptr();
    if (base == nullptr)
        return 0;
    if (count > 0)
        memcpy(buffer, base + offset, static_cast<size_t>(count));
    if (length > count)
        memset(static_cast<char*>(buffer) + count, 0, static_cast<size_t>(length - count));
    return 1;
}

short CStackReader::CopyOutText(long offset, long size, CString& out)
{
    char* base = Get_OS_Ptr();
    if (base == nullptr)
        return 0;
    // The text ends at its NUL, or at the record's end when the record holds none.
    const void* nul = size > 0 ? memchr(base + offset, 0, static_cast<size_t>(size)) : nullptr;
    // Five data bytes 'a', 'b', 0, 'c', 'd' give length 2; five bytes without a zero give 5.
    const long len = nul != nullptr ? static_cast<const char*>(nul) - (base + offset) : size;
    if (out.SetSize(len) != 0)
        return 0;
    char* text = out.Get();
    if (len > 0)
        memcpy(text, base + offset, static_cast<size_t>(len));
    // The string needs room for len + 1 bytes here, because the record may hold no NUL to copy.
    text[len] = 0;
    return 1;
}

long CStackReader::HowMuchElements()
{
    // The block is looked up once for the whole walk: the sorted index counts its records
    // every time it is built again.
    long count = 0;
    const long total = StackSize();
    const char* base = total > 0 ? Get_OS_Ptr() : nullptr;
    long end = total;
    ZIM_StackTrailer trailer;
    // Ends where Locate would end, so the numbers 1 to count are those that Locate can reach.
    while (TrailerIn(base, total, end, trailer)) {
        end -= trailer.size + kTrailerSize;
        ++count;
    }
    return count;
}

// The offset is relative to the block's start, so it survives a move of the block and pushes on
// top, but not a resize or deletion of a record below it. type and size stay untouched when
// nothing is found.
long CStackReader::GetElementsOffset(long n, unsigned long& type, long& size, short& found)
{
    long offset = -1;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found)
        return -1;
    type = trailer.type;
    size = trailer.size;
    return offset;
}

// A result of 0 with found 1 means the record exists but its bytes could not be read.
short CStackReader::GetElement(long n, void* buffer, long length, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found)
        return 0;
    return CopyOut(offset, trailer.size, buffer, length);
}

short CStackReader::GetElement(long n, COS_Handle& out)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    if (!Locate(n, offset, trailer)) {
        out.SetSize(0);
        return 0;
    }
    return out.SetBytes(Get_OS_Ptr() + offset, trailer.size, 0);
}

short CStackReader::GetElement(long n, CString& out, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found) {
        out.SetNil();
        return 0;
    }
    return CopyOutText(offset, trailer.size, out);
}

// Treats the record's data as a stack block of its own, trailers included. The caller owns the
// result, and changes to it do not reach this stack.
CStackReader* CStackReader::GetElement(long n)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    if (!Locate(n, offset, trailer))
        return nullptr;
    CStackReader* nested = new (std::nothrow) CStackReader();
    if (nested == nullptr) {
        ZIM_TraceNewFailed("zim3/Zim/ZIMBasic/UStack", __LINE__);
        return nullptr;
    }
    if (!nested->SetBytes(Get_OS_Ptr() + offset, trailer.size, 0)) {
        // The destructor leaves the block alive, so it has to be released before the object is
        // deleted.
        nested->Free();
        delete nested;
        return nullptr;
    }
    return nested;
}

short CStackReader::AddElement(void* data, long size, unsigned long type, short& ok)
{
    return Push(data, size, type, ok);
}

// The result is an error code, so 0 is the good case here, unlike in the getters; only found tells
// a missing record from a replaced one.
short CStackReader::SetElement(long n, void* data, unsigned long size, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found)
        return 0;
    // The trailer keeps the size in 32 bits.
    if (size > static_cast<unsigned long>(INT32_MAX - kTrailerSize))
        return ZIM_Fail(kZIMErr_ParamErr);
    const long newSize = static_cast<long>(size);
    const long total = StackSize();
    const long oldEnd = offset + trailer.size;  // where the old trailer begins
    char* base = nullptr;
    if (newSize > trailer.size) {
        // The block grows before anything moves, so a failure leaves the record intact. Growing
        // the 3-byte bottom record of a 24-byte block to 6 makes it 27 bytes, and the 21 bytes
        // from offset 3 on move to offset 6. The ranges overlap, hence memmove.
        base = SetSizeLock(total + newSize - trailer.size);
        if (base == nullptr)
            return kZIMErr_OutOfMemory;
        memmove(base + offset + newSize, base + oldEnd, static_cast<size_t>(total - oldEnd));
    } else if (newSize < trailer.size) {
        // Deleting the surplus bytes at the record's end moves the trailer and the records
        // above it down; the block is left as it was when that fails.
        if (!DelBytes(offset + newSize, trailer.size - newSize))
            return kZIMErr_OutOfMemory;
        base = Get_OS_Ptr();
    } else {
        base = Get_OS_Ptr();
    }
    if (base == nullptr)
        return kZIMErr_OutOfMemory;
    if (newSize > 0) {
        // Null data gives a record of newSize zero bytes.
        if (data != nullptr)
            memmove(base + offset, data, static_cast<size_t>(newSize));
        else
            memset(base + offset, 0, static_cast<size_t>(newSize));
    }
    const int32_t stored = static_cast<int32_t>(newSize);
    // The size field follows the 4-byte type, which moved along unchanged. Walks step by this
    // value, so it must match the new length. It is copied bytewise because data of any length can
    // leave the trailer unaligned.
    memcpy(base + offset + newSize + sizeof(uint32_t), &stored, sizeof stored);
    return 0;
}

// Keeps the record's present size, so data, unless null, must supply at least that many bytes.
short CStackReader::SetElement(long n, void* data, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found)
        return 0;
    return SetElement(n, data, static_cast<unsigned long>(trailer.size), found);
}

short CStackReader::DeleteElement(long n, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = Locate(n, offset, trailer);
    if (!found)
        return 0;
    // Data and trailer go together, or the walk would break at this place. Records nearer the top
    // keep their numbers; each deeper one moves up by one.
    return DelBytes(offset, trailer.size + kTrailerSize);
}

long CStackReader::FindElementWithData(void* data, long length, short& found)
{
    found = 0;
    long end = StackSize();
    ZIM_StackTrailer trailer;
    for (long i = 1; i <= kFindDataLimit && TrailerAt(end, trailer); ++i) {
        end -= trailer.size + kTrailerSize;
        // Only the record's own bytes are compared: a record shorter than the searched bytes
        // cannot hold them.
        if (length < 0 || length > trailer.size || (data == nullptr && length > 0))
            continue;
        // Length 0 matches the first record looked at, even with null data, since memcmp is then
        // not reached.
        if (length == 0 || memcmp(Get_OS_Ptr() + end, data, static_cast<size_t>(length)) == 0) {
            found = 1;
            return i;
        }
    }
    return -1;
}

long CStackReader::FindElementWithType(unsigned long type)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    return LocateType(static_cast<uint32_t>(type), offset, trailer);
}

// Removes one record per call, the topmost of that type; records of the same type further down
// stay.
short CStackReader::DeleteType(unsigned long type)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    if (LocateType(static_cast<uint32_t>(type), offset, trailer) < 0)
        return 0;
    return DelBytes(offset, trailer.size + kTrailerSize);
}

// Unlike the text form of GetElement, this copies the whole record, so NULs inside the data are
// kept and do not shorten the string.
short CStackReader::GetType(unsigned long type, CString& out, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = LocateType(static_cast<uint32_t>(type), offset, trailer) > 0 ? 1 : 0;
    if (!found)
        return 0;
    // Its size bytes, terminated.
    if (out.SetSize(trailer.size) != 0)
        return 0;
    char* text = out.Get();
    if (trailer.size > 0)
        memcpy(text, Get_OS_Ptr() + offset, static_cast<size_t>(trailer.size));
    text[trailer.size] = 0;
    return 1;
}

short CStackReader::GetType(unsigned long type, void* buffer, long length, short& found)
{
    long offset = 0;
    ZIM_StackTrailer trailer;
    found = LocateType(static_cast<uint32_t>(type), offset, trailer) > 0 ? 1 : 0;
    if (!found)
        return 0;
    return CopyOut(offset, trailer.size, buffer, length);
}
