// IUNI_WString.cpp — the UTF-16 engine's model: construction, storage and growth, access,
// set/add/insert/delete, extraction, comparison, character classes, case, numbers and the
// wide formatting entry. Search is in IUNI_WStringSearch.cpp, conversions in IUNI_WStringConvert.cpp.
#include "foundation/IUNI_WString.h"

#include <Carbon/Carbon.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_UnitWords.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"
#include "foundation/internal/ZIM_DecimalText.h"

namespace {

const char* const kSourceFile = "zim3/Zim/Interfaces/IUNI_WString";

// The storage a new string starts with, and the least any string holds, in units: room for
// 63 units and the zero unit. The largest count SetSize accepts: its byte count, 4 bytes per
// unit plus 2, must fit a long.
const long kMinUnits = 64;
const long kMaxUnits = (LONG_MAX - 2) / 4;

long AtLeastMinimum(long n)
{
    return n > kMinUnits ? n : kMinUnits;
}

// Units of text before its zero unit, counting no further than max units. Each unit is read
// on its own (the caller's buffer may end at its zero unit), four to a turn of the loop.
long BoundedLength(const unsigned short* text, long max)
{
    long n = 0;
    for (; n + 4 <= max; n += 4) {
        if (text[n] == 0)
            return n;
        if (text[n + 1] == 0)
            return n + 1;
        if (text[n + 2] == 0)
            return n + 2;
        if (text[n + 3] == 0)
            return n + 3;
    }
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

// BoundedLength for the string's own storage, which holds max units and one more: eight
// (else four) units are looked at a time while all of them lie inside it, and the unit that
// ends the text is then found among them. Not for a caller's text, whose buffer may end at
// its zero unit.
long StoredLength(const unsigned short* text, long max)
{
    long n = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; n + 8 <= max + 1; n += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + n));
        const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi16(units, zero));
        if (zeros != 0) {
            const long at = n + __builtin_ctz(static_cast<unsigned>(zeros)) / 2;
            return at < max ? at : max;
        }
    }
#endif
    for (; n + 4 <= max; n += 4)
        if (ZIM_AnyZeroUnit(ZIM_FourUnits(text + n)))
            break;  // a zero unit among these four
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction and storage

void IUNI_WString::Init()
{
    mBuffer = mNoText;
    mStorage = nullptr;
    mConversion = nullptr;
}

// The storage is made at once: callers, and the modules that receive a wide string, write
// into Get() up to the 63 units GetSize tells them and keep that address while the text
// fits, so the block is there and stays where it is from the start.
IUNI_WString::IUNI_WString()
{
    short err = CreateData(kMinUnits);
    if (err != 0)
        ZIM_CONSTRUCT_FAILED_ERR(this, err);  // the text is the empty mNoText, not to be used
}

IUNI_WString::~IUNI_WString()
{
    if (mStorage != nullptr)
        DisposeHandle(mStorage);
    delete mConversion;
    Init();
}

void IUNI_WString::Release()
{
    delete this;
}

short IUNI_WString::CreateData(long n)
{
    long units = AtLeastMinimum(n);
    if (units > kMaxUnits)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    // The string holds the memory manager's block itself: a wrapper object per text would
    // cost an allocation and a pointer chase for every text a record keeps. Nothing outside
    // the string resizes the block, so its address only changes when the string grows it.
    // Its bytes come zeroed: the room holds zeros, so a unit a caller writes into it ends at
    // the next unit.
    Handle block = NewHandleClear(units * 2);
    if (block == nullptr) {
        // The memory manager names the failure.
        OSErr err = MemError();
        return ZIM_Fail(err != noErr ? err : static_cast<OSErr>(memFullErr));
    }
    // The new block is made before the old one goes, so a failure keeps the old text usable.
    if (mStorage != nullptr)
        DisposeHandle(mStorage);
    mStorage = block;
    mBuffer = reinterpret_cast<unsigned short*>(*block);
    return 0;
}

short IUNI_WString::SetSize(long n)
{
    return Grow(n, true);
}

short IUNI_WString::Grow(long n, bool slack)
{
    if (n < 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    if (n > kMaxUnits)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    if (mStorage == nullptr) {
        // Only a string whose construction failed has none: it tries again here.
        if (CreateData(slack ? 2 * n + 1 : n + 1) != 0)
            return ZIM_Fail(kZIMErr_OutOfMemory);
        mBuffer[n] = 0;
        return 0;
    }
    long want = AtLeastMinimum(n);
    if (want > Capacity()) {
        // A count, taken as at least 64 units, beyond the room moves the block. With slack a
        // capacity of 2 x want units, for text that keeps growing; without it want units, for
        // a whole text set at once.
        SetHandleSize(mStorage, slack ? want * 4 + 2 : want * 2 + 2);
        OSErr err = MemError();
        if (err != noErr) {
            // The block did not change; the memory manager's code goes to the error register.
            ZIM_SetError(static_cast<unsigned short>(err));
            return kZIMErr_OutOfMemory;
        }
        mBuffer = reinterpret_cast<unsigned short*>(*mStorage);  // the block may have moved
        mBuffer[Capacity()] = 0;
    }
    mBuffer[n] = 0;
    return 0;
}

long IUNI_WString::Capacity()
{
    if (mStorage == nullptr)
        return 0;
    long bytes = GetHandleSize(mStorage);
    return bytes >= 2 ? bytes / 2 - 1 : 0;
}

long IUNI_WString::GetSize()
{
    return Capacity();
}

bool IUNI_WString::PointsIntoStorage(const unsigned short* p)
{
    // mNoText never moves: a string without storage has nothing that could.
    if (p == nullptr || mBuffer == nullptr || mStorage == nullptr)
        return false;
    // Compared as integers: the pointers may belong to unrelated blocks.
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = reinterpret_cast<uintptr_t>(mBuffer);
    return at >= base && at < base + static_cast<uintptr_t>(Capacity() + 1) * 2;
}

// ---------------------------------------------------------------------------------------
// Access

unsigned short* IUNI_WString::Get()
{
    return mBuffer;
}

long IUNI_WString::Len()
{
    if (mBuffer == nullptr)
        return 0;
    return StoredLength(mBuffer, Capacity());
}

unsigned short IUNI_WString::GetChar(long offset)
{
    if (mBuffer == nullptr || offset < 0 || offset > Capacity())
        return 0;
    return mBuffer[offset];
}

void IUNI_WString::SetChar(long offset, unsigned short unit)
{
    long capacity = Capacity();
    if (mBuffer == nullptr || mStorage == nullptr || offset < 0 || offset > capacity)
        return;
    if (offset == capacity && unit != 0)
        return;  // would leave the text without an end inside its block
    mBuffer[offset] = unit;
}

unsigned short IUNI_WString::LastChar()
{
    long n = Len();
    return n > 0 ? mBuffer[n - 1] : 0;
}

long IUNI_WString::LastCharOffset()
{
    long n = Len();
    return n > 0 ? n - 1 : 0;
}

short IUNI_WString::IsNil()
{
    return mBuffer == nullptr || mBuffer[0] == 0 ? 1 : 0;
}

void IUNI_WString::SetNil()
{
    if (mBuffer != nullptr)
        mBuffer[0] = 0;
}

// ---------------------------------------------------------------------------------------
// Setting and editing. Every copy happens only after the storage has room for it: a failed
// resize leaves the text as it was (the error register then holds kZIMErr_OutOfMemory).

short IUNI_WString::Set(unsigned short* text, long n)
{
    if (mBuffer == nullptr)
        return kZIMErr_OutOfMemory;
    if (text == nullptr || text == mBuffer)
        return 0;
    // Never more units than the text holds before its end: a count beyond it would read
    // past the caller's buffer.
    return SetMeasured(text, n < 0 ? ZIM_StrLenW(text) : BoundedLength(text, n));
}

short IUNI_WString::SetMeasured(unsigned short* text, long n)
{
    // The room is asked of the memory manager once, for both tests: whether the text lies in
    // the storage, and whether it fits.
    const long capacity = Capacity();
    const uintptr_t from = reinterpret_cast<uintptr_t>(text);
    const uintptr_t base = reinterpret_cast<uintptr_t>(mBuffer);
    const long at = mStorage != nullptr && from >= base && from < base + static_cast<uintptr_t>(capacity + 1) * 2
                        ? text - mBuffer
                        : -1;
    if (n > capacity) {
        // The whole text is known: the storage takes its size, not the growth slack.
        short err = Grow(n, false);
        if (err != 0)
            return err;
        if (at >= 0)
            text = mBuffer + at;  // the block may have moved
    }
    memmove(mBuffer, text, static_cast<size_t>(n) * 2);
    mBuffer[n] = 0;
    return 0;
}

short IUNI_WString::SetFrom(IUNI_WString& other)
{
    if (&other == this)
        return mBuffer == nullptr ? kZIMErr_OutOfMemory : 0;
    // The other string's length is measured in its own storage, the zero unit that ends it
    // lies inside that block; the text is then copied as Set copies it.
    if (mBuffer == nullptr)
        return kZIMErr_OutOfMemory;
    if (other.mBuffer == nullptr)
        return 0;
    return SetMeasured(other.mBuffer, other.Len());
}

long IUNI_WString::Add(unsigned short* text, long offset)
{
    long len = Len();
    if (mBuffer == nullptr || text == nullptr)
        return len;
    // A negative offset would write before the text; an offset past its end writes at the end.
    if (offset < 0)
        return len;
    long at = offset == 0 || offset > len ? len : offset;
    long n = ZIM_StrLenW(text);
    if (n == 0 && at == len)
        return len;  // nothing to append
    long newLen = at + n;
    if (Capacity() < newLen + 1) {
        long from = PointsIntoStorage(text) ? text - mBuffer : -1;
        // Growing text takes slack.
        if (SetSize(newLen + 256) != 0)
            return len;
        if (from >= 0)
            text = mBuffer + from;
    }
    memmove(mBuffer + at, text, static_cast<size_t>(n) * 2);
    mBuffer[newLen] = 0;
    return newLen;
}

void IUNI_WString::Insert(long offset, unsigned short* text)
{
    if (mBuffer == nullptr || text == nullptr || offset < 0)
        return;
    long len = Len();
    if (offset >= len) {
        Add(text, 0);
        return;
    }
    if (PointsIntoStorage(text)) {
        // The source would move with the tail: insert a copy of it.
        IUNI_WString copy;
        if (copy.IsConstructFailed() || copy.Set(text, -1) != 0)
            return;
        Insert(offset, copy.Get());
        return;
    }
    long n = ZIM_StrLenW(text);
    if (n == 0)
        return;
    if (Capacity() < len + n + 1 && SetSize(len + n + 257) != 0)
        return;
    memmove(mBuffer + offset + n, mBuffer + offset, static_cast<size_t>(len - offset + 1) * 2);
    memcpy(mBuffer + offset, text, static_cast<size_t>(n) * 2);
}

void IUNI_WString::Del(long offset, long count)
{
    long len = Len();
    if (offset < 0 || count <= 0 || offset >= len)
        return;
    if (count > len - offset)
        count = len - offset;  // never past the end of the text
    memmove(mBuffer + offset, mBuffer + offset + count, static_cast<size_t>(len - offset - count + 1) * 2);
}

void IUNI_WString::ShiftLeft(long n)
{
    Del(0, n);
}

short IUNI_WString::Extract(IOS_WString* target, long start, long end)
{
    long len = Len();
    if (target == nullptr || start < 0 || end < start || end > len)
        return 0;
    long n = end - start;
    if (target == static_cast<IOS_WString*>(this)) {
        memmove(mBuffer, mBuffer + start, static_cast<size_t>(n) * 2);
        mBuffer[n] = 0;
        return 1;
    }
    return target->Set(mBuffer + start, n) == 0 ? 1 : 0;
}

short IUNI_WString::ExtractFrom(IOS_WString* target, long start, long count)
{
    // Checked before the sum is formed, so a huge count cannot wrap.
    if (start < 0 || count < 0 || count > Len() - start)
        return 0;
    return Extract(target, start, start + count);
}

// ---------------------------------------------------------------------------------------
// Numbers and string-list items

short IUNI_WString::SetValue(long value)
{
    return SetASCII(ZIM_DecimalText(value).text, -1);
}

long IUNI_WString::AddInt32(long value)
{
    return AddASCII(ZIM_DecimalText(value).text);
}

short IUNI_WString::SetResTxt(long list, long index)
{
    CString item(list, index);
    if (item.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    return SetASCII(item.Get(), -1);
}

long IUNI_WString::AddResTxt(long list, long index)
{
    CString item(list, index);
    if (item.IsConstructFailed())
        return Len();
    return AddASCII(item.Get());
}

double IUNI_WString::ToDouble()
{
    if (IsNil())
        return 0.0;
    char* text = GetASCII();
    return text[0] == 0 ? 0.0 : strtod(text, nullptr);
}

long IUNI_WString::ToLong()
{
    if (IsNil())
        return 0;
    char* text = GetASCII();
    return text[0] == 0 ? 0 : strtol(text, nullptr, 10);
}

// ---------------------------------------------------------------------------------------
// Comparison, classes and case

short IUNI_WString::StrCmp(unsigned short* other)
{
    // The other text first: -1 means that it sorts before this one.
    return ZIM_StrCmpW(other, mBuffer, 0);
}

namespace {
template <typename Test>
short EveryUnit(unsigned short* text, long n, Test test)
{
    for (long i = 0; i < n; ++i) {
        if (!test(text[i]))
            return 0;
    }
    return 1;
}
}  // namespace

short IUNI_WString::IsDigit()
{
    return EveryUnit(mBuffer, Len(), zim_wisdigit);
}

short IUNI_WString::IsAlpha()
{
    return EveryUnit(mBuffer, Len(), zim_wisalpha);
}

short IUNI_WString::IsAlphaNum()
{
    return EveryUnit(mBuffer, Len(), zim_wisalnum);
}

short IUNI_WString::IsLower()
{
    return EveryUnit(mBuffer, Len(), zim_wislower);
}

short IUNI_WString::IsUpper()
{
    return EveryUnit(mBuffer, Len(), zim_wisupper);
}

short IUNI_WString::IsPrint()
{
    return EveryUnit(mBuffer, Len(), zim_wisprint);
}

void IUNI_WString::ToLower()
{
    long n = Len();
    for (long i = 0; i < n; ++i)
        mBuffer[i] = zim_wtolower(mBuffer[i]);
}

void IUNI_WString::ToUpper()
{
    long n = Len();
    for (long i = 0; i < n; ++i)
        mBuffer[i] = zim_wtoupper(mBuffer[i]);
}

// ---------------------------------------------------------------------------------------
// Formatting

short IUNI_WString::VSprintf(unsigned short* format, va_list args, short append)
{
    CWString result;
    if (result.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (!ZIM_VsprintfW(result, format, args))
        return kZIMErr_OutOfMemory;
    if (!append)
        return Set(result.Get(), -1);
    long before = Len();
    long n = result.Len();
    return n == 0 || Add(result.Get(), 0) == before + n ? 0 : kZIMErr_OutOfMemory;
}

short IUNI_WString::Sprintf(unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    short err = VSprintf(format, args, 0);
    va_end(args);
    return err;
}

short IUNI_WString::SprintfAdd(unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    short err = VSprintf(format, args, 1);
    va_end(args);
    return err;
}
