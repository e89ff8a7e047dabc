// UString.cpp — CString's model: construction, storage sizing, access, set/add/insert/delete,
// comparison, numbers and the temporary strings. Conversions are in UStringEncoding.cpp.
#include "foundation/UString.h"

#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include <Carbon/Carbon.h>

#include "foundation/UStack.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"
#include "foundation/internal/ZIM_DecimalText.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/UString";

// Record type of the temporary-string stack.
const uint32_t kTmpStringType = 0x63737472;  // 'cstr'

// Bytes a character takes in each encoding.
long UnitBytes(long encoding)
{
    switch (encoding) {
    case kZIMEncoding_UTF16: return 2;
    case kZIMEncoding_UTF32: return 4;
    default: return 1;
    }
}

bool IsEightBit(long encoding)
{
    return UnitBytes(encoding) == 1;
}

// The storage's extra bytes past the requested size: room for the terminator of any encoding.
const long kSizeSlack = 4;
// The largest character count SetSize accepts: its byte count and slack must fit a long.
const long kMaxChars = (LONG_MAX - 4096 - kSizeSlack) / 4;

}  // namespace

// ---------------------------------------------------------------------------------------
// Construction

// MakeStorage and CreateData serve ConstructStorage alone, which every constructor calls:
// made part of it, the steps between cost nothing.
inline short CString::MakeStorage(long blockBytes)
{
    // The string holds the memory manager's block itself: a wrapper object per text would
    // cost an allocation and a pointer chase for every text a record keeps.
    Handle data = NewHandle(blockBytes);
    if (data == nullptr) {
        // The memory manager's code goes to the error register; a block that cannot be made is
        // a failure even when it names none.
        OSErr err = MemError();
        ZIM_Fail(err != noErr ? err : static_cast<OSErr>(memFullErr));
        return kZIMErr_ConstructFailed;
    }
    HLock(data);
    mData = data;
    mText = *data;
    return 0;
}

inline short CString::CreateData(long n)
{
    if (n < 0)
        n = 0;
    short err = MakeStorage(n + 2);
    if (err != 0) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        return err;
    }
    mText[0] = 0;
    mText[1] = 0;
    return 0;
}

bool CString::ConstructStorage(long n, long line)
{
    short err = CreateData(n);
    if (err == 0)
        return true;
    mText = nullptr;  // a failed string stays without a text
    ZIM_MarkConstructFailedErr(this, err, kSourceFile, line);
    return false;
}

CString::CString()
{
    ConstructStorage(0, __LINE__);
}

CString::CString(CString& other) : CZIM_Debug(), IOS_String()
{
    mEncoding = other.mEncoding;
    mKeepBuffer = other.mKeepBuffer;
    mColSep = other.mColSep;
    mRowSep = other.mRowSep;
    // Copies 8-bit text up to its first zero byte. UTF-16 and UTF-32 text is copied whole,
    // with its zero unit, so the copy holds the same characters.
    long width = UnitBytes(other.mEncoding);
    long bytes = width == 1 ? ZIM_StrLen(other.mText) : other.Len() * width;
    if (!ConstructStorage(width == 1 ? bytes : bytes + width, __LINE__))
        return;
    if (bytes > 0)
        memcpy(mText, other.mText, static_cast<size_t>(bytes));
    memset(mText + bytes, 0, static_cast<size_t>(width));
}

CString::CString(char* s)
{
    long n = ZIM_StrLen(s);
    if (!ConstructStorage(n, __LINE__))
        return;
    if (n > 0)
        memcpy(mText, s, static_cast<size_t>(n + 1));
}

CString::CString(char* s, long size, short keep)
{
    if (size < 0)
        size = 0;
    mKeepBuffer = keep != 0 ? 1 : 0;
    if (!ConstructStorage(size, __LINE__))
        return;
    if (s != nullptr)
        ZIM_StrCpyMax(mText, s, size);
}

CString::CString(char* s, char* colSep, char* rowSep) : CString(s)
{
    if (colSep != nullptr)
        mColSep = colSep[0];
    if (rowSep != nullptr)
        mRowSep = rowSep[0];
}

CString::CString(long value)
{
    if (!ConstructStorage(10, __LINE__))
        return;
    // A 64-bit long needs up to 20 digits and a sign: Add sizes the storage for them.
    Add(value);
}

CString::CString(long list, long index)
{
    if (!ConstructStorage(10, __LINE__))
        return;
    Set(list, index);
}

CString::CString(FSSpec& spec)
{
    if (!ConstructStorage(256, __LINE__))
        return;
    // A specification that names no item leaves the text empty.
    short err = SetFSSpec(spec, kZIMUTF_ToMacRoman);
    if (err != 0)
        ZIM_SetError(static_cast<unsigned short>(err));
}

CString::CString(CFStringRef cf, short release)
{
    if (!ConstructStorage(0, __LINE__)) {
        if (cf != nullptr && release)
            CFRelease(cf);  // handed over to this string, which cannot hold it
        return;
    }
    Set(cf, release);
}

CString::~CString()
{
    ClearTmpStrings();
    if (mData != nullptr) {
        DisposeHandle(mData);
        mData = nullptr;
    }
    mText = nullptr;
}

void CString::Release()
{
    delete this;
}

// ---------------------------------------------------------------------------------------
// Storage

long CString::StorageBytes()
{
    if (mData == nullptr)
        return 0;
    return GetHandleSize(mData);
}

bool CString::PointsIntoStorage(const char* p)
{
    if (p == nullptr || mText == nullptr)
        return false;
    // Compared as integers: the pointers may belong to unrelated blocks.
    uintptr_t at = reinterpret_cast<uintptr_t>(p);
    uintptr_t base = reinterpret_cast<uintptr_t>(mText);
    return at >= base && at < base + static_cast<uintptr_t>(StorageBytes());
}

void CString::SetEncoding(long encoding)
{
    mEncoding = encoding;
}

long CString::GetEncoding()
{
    return mEncoding;
}

short CString::SetSize(long n)
{
    // A negative or absurd count would write the terminator outside the block.
    if (n < 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    if (n > kMaxChars)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    long encoding = GetEncoding();
    long bytes = n * UnitBytes(encoding);
    if (mData == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    if (mKeepBuffer && IsEightBit(encoding)) {
        if (n <= GetSize()) {
            mText[n] = 0;
            return 0;
        }
        bytes = n + 4096;
    }
    // A resize may move the block, so it is never done locked.
    HUnlock(mData);
    SetHandleSize(mData, bytes + kSizeSlack);
    OSErr err = MemError();
    HLock(mData);
    mText = *mData;
    if (err != noErr) {
        // The block did not change; the memory manager's code goes to the error register.
        ZIM_SetError(static_cast<unsigned short>(err));
        return kZIMErr_OutOfMemory;
    }
    // Zeroing the whole slack ends the text for every encoding, not only 8-bit text.
    memset(mText + bytes, 0, kSizeSlack);
    return 0;
}

long CString::GetSize()
{
    if (mData == nullptr) {
        ZIM_CatchNotEnoughMemory("CString::GetBufferSize: Handle is NULL", MemError(), 0);
        return 0;
    }
    long bytes = StorageBytes();
    long encoding = GetEncoding();
    if (IsEightBit(encoding))
        return bytes > 0 ? bytes - 1 : 0;
    return bytes / UnitBytes(encoding);
}

short CString::SetBufferSize(long n, short)
{
    return SetSize(n) == 0 ? 1 : 0;
}

long CString::Len()
{
    char* text = Get();
    if (text == nullptr)
        return 0;
    long encoding = GetEncoding();
    if (IsEightBit(encoding))
        return ZIM_StrLen(text);
    // Wide text is counted up to its zero unit, never past the block.
    long width = UnitBytes(encoding);
    long units = StorageBytes() / width;
    for (long i = 0; i < units; ++i) {
        bool zero = true;
        for (long k = 0; k < width; ++k)
            zero = zero && text[i * width + k] == 0;
        if (zero)
            return i;
    }
    return units;
}

long CString::LastCharOffset()
{
    long n = Len();
    return n > 0 ? n - 1 : 0;
}

short CString::IsNil()
{
    char* text = Get();
    return text == nullptr || text[0] == 0 ? 1 : 0;
}

char* CString::Get()
{
    return mText;
}

void CString::SetNil()
{
    if (mText == nullptr)
        return;
    // Clears a whole unit, so UTF-16 and UTF-32 text is empty as well.
    long bytes = StorageBytes();
    memset(mText, 0, static_cast<size_t>(bytes < kSizeSlack ? bytes : kSizeSlack));
}

char CString::GetChar(long i)
{
    if (mText == nullptr || i < 0 || i >= StorageBytes())
        return 0;
    return static_cast<char>(static_cast<signed char>(mText[i]));
}

void CString::SetChar(long i, long c)
{
    if (mText == nullptr || i < 0 || i >= StorageBytes())
        return;
    mText[i] = static_cast<char>(c);
}

char CString::LastChar()
{
    long n = Len();
    return n > 0 ? mText[n - 1] : 0;
}

char* CString::Lock()
{
    if (mData == nullptr)
        return nullptr;
    HLock(mData);
    mText = *mData;
    return mText;
}

void CString::Unlock()
{
    if (mData != nullptr)
        HUnlock(mData);
}

char** CString::GetDHdl()
{
    return mData;
}

long CString::LenASCII()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToMacRoman);
    return Len();
}

long CString::LenUTF8()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    return Len();
}

long CString::LenUTF16()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF16);
    return Len();
}

long CString::LenUTF32()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF32);
    return Len();
}

char* CString::GetASCII()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToMacRoman);
    return Get();
}

char* CString::GetUTF8()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    return Get();
}

char* CString::GetUTF16()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF16);
    return Get();
}

char* CString::GetUTF32()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF32);
    return Get();
}

char* CString::GetAsPascal()
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToPascal);
    return Get();
}

// ---------------------------------------------------------------------------------------
// Setting and appending. Every copy happens only after the storage has room for it: a
// failed resize leaves the text as it was and reports -108.

short CString::Set(char* s)
{
    if (s == nullptr || s == Get())
        return 0;
    long n = ZIM_StrLen(s);
    if (mKeepBuffer && IsEightBit(mEncoding) && mData != nullptr && mText != nullptr) {
        // A string that keeps its room takes text that fits without a resize: the block's
        // size is asked once for whether the text lies in it and whether it fits (as SetSize
        // would find it). A scan sets such a string for every box.
        const long bytes = StorageBytes();
        const uintptr_t at = reinterpret_cast<uintptr_t>(s);
        const uintptr_t base = reinterpret_cast<uintptr_t>(mText);
        if ((at < base || at >= base + static_cast<uintptr_t>(bytes)) && n < bytes) {
            memcpy(mText, s, static_cast<size_t>(n + 1));
            return 0;
        }
    }
    if (PointsIntoStorage(s)) {
        // A tail of our own text: move it to the front before the block is resized (and
        // possibly moved), which would leave s pointing at freed memory.
        memmove(mText, s, static_cast<size_t>(n + 1));
        return SetSize(n);
    }
    short err = SetSize(n);
    if (err != 0)
        return err;
    memcpy(mText, s, static_cast<size_t>(n + 1));
    return 0;
}

short CString::Set(char* s, long start, long len)
{
    if (len < 0) {
        len = -len - start;
        if (len < 0)
            len = 0;
    }
    if (s == nullptr)
        len = 0;
    const char* from = s != nullptr ? s + start : nullptr;
    if (len > GetSize()) {
        long at = PointsIntoStorage(from) ? from - mText : -1;
        short err = SetSize(len);
        if (err != 0)
            return err;
        if (at >= 0)
            from = mText + at;
    }
    if (len > 0)
        memmove(mText, from, static_cast<size_t>(len));
    mText[len] = 0;
    return SetSize(len);
}

short CString::Set(CFStringRef cf, short release)
{
    SetNil();
    if (cf == nullptr) {
        // The logging facade's null check ("NULL Pointer: %s", "(char *)str") reports this
        // once logging is on; the string stays empty.
        return 0;
    }
    short ok = 0;
    if (SetSize(CFStringGetLength(cf) + 1) == 0)
        ok = CFStringGetCString(cf, mText, StorageBytes(), kCFStringEncodingMacRoman) ? 1 : 0;
    if (release)
        CFRelease(cf);
    return ok;
}

short CString::SetEncode(CFStringRef cf, long flags, short release)
{
    SetNil();
    if (cf == nullptr)
        return 0;  // reported by the logging facade's null check, as in Set(CFStringRef, short)
    short ok = SetUTF(const_cast<void*>(static_cast<const void*>(cf)), 0, flags);
    if (release)
        CFRelease(cf);
    return ok;
}

short CString::Add(char* s)
{
    if (s == nullptr)
        return 0;
    return AddChars(s, -1);
}

short CString::AddChars(char* s, long n)
{
    if (s == nullptr)
        return 0;
    if (mText == nullptr)
        return kZIMErr_OutOfMemory;
    if (n < 0)
        n = ZIM_StrLen(s);
    if (n == 0)
        return 0;  // nothing to append
    long len = Len();
    if (GetSize() < len + n + 1) {
        long at = PointsIntoStorage(s) ? s - mText : -1;
        short err = SetSize(len + n + 256);
        if (err != 0)
            return err;
        if (at >= 0)
            s = mText + at;
    }
    memmove(mText + len, s, static_cast<size_t>(n));
    mText[len + n] = 0;
    return 0;
}

short CString::Add(long v)
{
    return Add(ZIM_DecimalText(v).text);
}

short CString::Add(unsigned long v)
{
    // Written with "%ld" of the 32-bit value: readers of these texts expect 4294967295 as -1.
    return Add(ZIM_DecimalText(static_cast<int32_t>(static_cast<uint32_t>(v))).text);
}

short CString::Add(short v)
{
    return Add(static_cast<long>(v));
}

short CString::Add(long list, long index)
{
    CString item(list, index);
    if (item.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    return Add(item.Get());
}

short CString::AddASCII(char* s)
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    return Add(s);
}

short CString::SetUTF(CString& src)
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    src.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    return Set(src.Get());
}

short CString::AddUTF(CString& src)
{
    EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    src.EncodeUTF(kZIMUTF_FromCurrent | kZIMUTF_ToUTF8);
    return Add(src.Get());
}

short CString::Insert(long pos, char* s)
{
    if (s == nullptr || pos < 0)
        return 0;
    long len = Len();
    if (pos >= len)
        return Add(s);
    if (PointsIntoStorage(s)) {
        // The source would move with the tail: insert a copy of it.
        CString copy(s);
        if (copy.IsConstructFailed())
            return kZIMErr_OutOfMemory;
        return Insert(pos, copy.Get());
    }
    long n = ZIM_StrLen(s);
    if (len + n + 1 > GetSize()) {
        short err = SetSize(len + n + 257);
        if (err != 0)
            return err;
    }
    memmove(mText + pos + n, mText + pos, static_cast<size_t>(len - pos + 1));
    memcpy(mText + pos, s, static_cast<size_t>(n));
    return 0;
}

void CString::Del(long start, long n)
{
    long len = Len();
    if (start < 0 || n <= 0 || start >= len)
        return;
    if (n > len - start)
        n = len - start;  // deleting past the end deletes up to the end, never beyond the text
    memmove(mText + start, mText + start + n, static_cast<size_t>(len - start - n + 1));
}

void CString::ShiftLeft(long n)
{
    Del(0, n);
}

void CString::ShrinkRight(long n)
{
    long len = Len();
    if (n <= 0 || len == 0 || mText == nullptr)
        return;
    mText[n < len ? len - n : 0] = 0;
}

// ---------------------------------------------------------------------------------------
// Comparison and numbers

short CString::Compare(char* s)
{
    char* text = Get();
    if (text == nullptr || s == nullptr)
        return text == s ? 1 : 0;
    return strcmp(text, s) == 0 ? 1 : 0;
}

char* CString::CopyIn(char* dst)
{
    strcpy(dst, mText != nullptr ? mText : "");
    return dst;
}

long CString::CopyIn(char* dst, long max)
{
    return ZIM_StrCpyMax(dst, mText != nullptr ? mText : ZIM_Lit(""), max);
}

long CString::ToLong()
{
    if (IsNil())
        return 0;
    return strtol(mText, nullptr, 10);
}

double CString::ToDouble()
{
    if (IsNil())
        return 0.0;
    return strtod(mText, nullptr);
}

// ---------------------------------------------------------------------------------------
// Temporary strings

CString* CString::PushTmpString(long col, long row)
{
    if (mTmpStrings == nullptr) {
        short ok = 0;
        // Records hold one pointer: pointer-sized, not the 4 bytes of a 32-bit address.
        mTmpStrings = new (std::nothrow) CStack(kTmpStringType, static_cast<long>(sizeof(CString*)), ok);
        if (mTmpStrings == nullptr)
            return nullptr;
        if (!ok) {
            mTmpStrings->Free();
            delete mTmpStrings;
            mTmpStrings = nullptr;
            return nullptr;
        }
    }
    CString* tmp = new (std::nothrow) CString();
    if (tmp == nullptr)
        return nullptr;
    if (tmp->IsConstructFailed()) {
        delete tmp;
        return nullptr;
    }
    GetCellAsCString(*tmp, col, row, 1);
    short ok = 0;
    mTmpStrings->Push(&tmp, static_cast<long>(sizeof tmp), kTmpStringType, ok);
    if (!ok) {
        delete tmp;
        return nullptr;
    }
    return tmp;
}

void CString::ClearTmpStrings()
{
    if (mTmpStrings == nullptr)
        return;
    for (;;) {
        CString* tmp = nullptr;
        unsigned long type = 0;
        short found = 0;
        mTmpStrings->Pop(&tmp, type, found);
        if (!found)
            break;
        delete tmp;
    }
    mTmpStrings->Free();
    delete mTmpStrings;
    mTmpStrings = nullptr;
}

void CString::PurgeMemory()
{
    ClearTmpStrings();
}
