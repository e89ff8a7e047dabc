// ZIM_TemplateWalker.cpp — the walker over records laid out by resource templates (four-
// character field codes) and the C strings of 'str#' resources found with it. Every read is
// checked against the record's size.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include <Carbon/Carbon.h>

#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr ResType kCStringList = 0x73747223;  // 'str#'
constexpr long kListToEnd = 65535;            // target of a list that runs to the end
constexpr long kAssumedBufferSize = 256;      // a Str255's worth

// What one walk answers: a data offset, nothing (null), or a declared count (index -2).
struct WalkResult {
    enum Kind { kOffset, kNull, kCount } kind;
    long value;
};

WalkResult Offset(long pos)
{
    return {WalkResult::kOffset, pos};
}
WalkResult Null()
{
    return {WalkResult::kNull, 0};
}
WalkResult Count(long n)
{
    return {WalkResult::kCount, n};
}

struct Record {
    const unsigned char* bytes;
    long size;
};

bool Is(const char* code, const char* name)
{
    return memcmp(code, name, 4) == 0;
}

bool AnyOf(const char* code, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (Is(code, name))
            return true;
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The hexadecimal number of count characters, or -1 when one of them is no hex digit.
long Hex(const char* text, int count)
{
    long value = 0;
    for (int i = 0; i < count; ++i) {
        int d = HexDigit(text[i]);
        if (d < 0)
            return -1;
        value = value * 16 + d;
    }
    return value;
}

long RoundUpToEven(long n)
{
    return (n & 1) != 0 ? n + 1 : n;
}
long RoundUpToOdd(long n)
{
    return (n & 1) == 0 ? n + 1 : n;
}

// Size of the field at pos when code is a field code: 0 or more, or -1 when the field does
// not lie wholly inside the record. Codes that are no field take 0 bytes.
long FieldSize(const char* code, const Record& r, long pos)
{
    if (AnyOf(code, {"DBYT", "UBYT", "HBYT", "FBYT", "CHAR"}))
        return 1;
    if (AnyOf(code, {"DWRD", "UWRD", "HWRD", "FWRD", "BOOL", "RSID", "DVDR"}))
        return 2;
    if (AnyOf(code, {"DLNG", "ULNG", "HLNG", "FLNG", "FIXD", "FRAC", "PNT ", "TNAM", "REAL", "DATE"}))
        return 4;
    if (AnyOf(code, {"DOUB", "RECT"}))
        return 8;
    if (Is(code, "EXTN"))
        return 10;
    if (Is(code, "XT96"))
        return 12;
    if (AnyOf(code, {"CSTR", "ECST", "OCST"})) {
        const void* nul = memchr(r.bytes + pos, 0, static_cast<size_t>(r.size - pos));
        if (nul == nullptr)
            return -1;  // no terminator inside the record
        long n = static_cast<const unsigned char*>(nul) - (r.bytes + pos) + 1;
        if (Is(code, "ECST"))
            return RoundUpToEven(n);
        return Is(code, "OCST") ? RoundUpToOdd(n) : n;
    }
    if (AnyOf(code, {"PSTR", "ESTR", "OSTR"})) {
        if (pos >= r.size)
            return -1;
        long n = r.bytes[pos] + 1;
        if (Is(code, "ESTR"))
            return RoundUpToEven(n);
        return Is(code, "OSTR") ? RoundUpToOdd(n) : n;
    }
    if (Is(code, "COLR")) {
        DebugCStr("Nicht Implementiert");
        return 0;
    }
    char c = code[0];
    if (c == 'C' || c == 'H' || c == 'P' || c == 'T') {
        long n = Hex(code + 1, 3);  // Cnnn, Hnnn, Pnnn, Tnnn
        if (n >= 0)
            return n;
    }
    if ((c == 'B' || c == 'W' || c == 'L') && code[1] == 'B') {
        long n = Hex(code + 2, 2);  // BBnn, WBnn, LBnn
        if (n >= 0)
            return n;
    }
    return 0;
}

// Reads the count of a count code at pos into target (count + 1, or + 2 for the zero-based
// ZCNT) and advances pos. false when the code is no count code; ok false when the count does
// not lie inside the record.
bool ReadCount(const char* code, const Record& r, long& pos, long& target, bool& ok)
{
    long bytes = 0;
    long extra = 1;
    if (Is(code, "BCNT"))
        bytes = 1;
    else if (Is(code, "OCNT"))
        bytes = 2;
    else if (Is(code, "LCNT"))
        bytes = 4;
    else if (Is(code, "ZCNT"))
        bytes = 2, extra = 2;
    else
        return false;
    ok = pos + bytes <= r.size;
    if (!ok)
        return true;
    const unsigned char* p = r.bytes + pos;
    long n = 0;
    if (bytes == 1)
        n = static_cast<signed char>(p[0]);
    else if (bytes == 2)
        n = static_cast<int16_t>(static_cast<uint16_t>((p[0] << 8) | p[1]));
    else
        n = static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                 (static_cast<uint32_t>(p[2]) << 8) | p[3]);
    pos += bytes;
    target = n + extra;
    return true;
}

// Walks the codes of tmpl over the record from pos. Lists call the walker on the codes after
// their begin code, once per item, with index -1: that walk ends at the list end code.
WalkResult Walk(const char* tmpl, long index, const Record& r, long pos)
{
    long counter = 1;
    long target = -1;
    for (const char* code = tmpl; strnlen(code, 4) == 4; code += 4) {
        bool ok = true;
        if (ReadCount(code, r, pos, target, ok)) {
            if (!ok)
                return Null();
            if (index == -2)
                return Count(target);
            if (index >= 0)
                target = index;
        } else if (AnyOf(code, {"LSTB", "LSTC", "LZCT"})) {
            if (Is(code, "LSTB")) {
                if (index == -2)
                    return Count(kListToEnd);
                if (index == -1)
                    target = kListToEnd;
                else if (index >= 0)
                    target = index;
            }
            // One item per turn until the counter meets the target. An item that takes no
            // bytes is followed by nothing but such items, all starting here: answer at
            // once instead of counting them one by one.
            for (;;) {
                WalkResult item = Walk(code + 4, -1, r, pos);
                if (item.kind != WalkResult::kOffset)
                    return Null();
                bool advanced = item.value != pos;
                pos = item.value;
                ++counter;
                if (counter == target)
                    return Offset(pos);
                if (!advanced)
                    return target > counter ? Offset(pos) : Null();
            }
        } else if (Is(code, "LSTE")) {
            return Offset(pos);
        } else {
            long size = FieldSize(code, r, pos);
            if (size < 0 || size > r.size - pos)
                return Null();  // the record ends inside the field
            pos += size;
        }
        if (counter == target)
            return Offset(pos);
    }
    return index == -2 ? Count(0) : Offset(pos);
}

WalkResult WalkRecord(const char* tmpl, long index, const char* data, long size)
{
    if (tmpl == nullptr || data == nullptr || size < 0)
        return Null();
    return Walk(tmpl, index, Record{reinterpret_cast<const unsigned char*>(data), size}, 0);
}

}  // namespace

char* ZIM_FindTemplateItem(const char* tmpl, long index, char* data, long size)
{
    WalkResult result = WalkRecord(tmpl, index, data, size);
    if (result.kind == WalkResult::kCount)
        return reinterpret_cast<char*>(static_cast<intptr_t>(result.value));
    if (result.kind == WalkResult::kNull)
        return nullptr;
    return data + result.value;
}

long ZIM_HFindTemplateItem(const char* tmpl, long index, Handle record)
{
    if (record == nullptr || *record == nullptr)
        return -1;
    WalkResult result = WalkRecord(tmpl, index, *record, GetHandleSize(record));
    return result.kind == WalkResult::kOffset ? result.value : -1;
}

long ZIM_FindTemplateMaxItem(const char* tmpl, char* data, long size)
{
    WalkResult result = WalkRecord(tmpl, -2, data, size);
    if (result.kind != WalkResult::kCount || result.value == 0)
        return 0;
    return result.value - 1;
}

char* ZIM_GetIndCString(char* buffer, long bufferSize, short resId, short index)
{
    if (buffer == nullptr || bufferSize < 1)
        return nullptr;
    buffer[0] = 0;
    if (index < 1)
        return nullptr;
    Handle h = Get1Resource(kCStringList, resId);
    if (h == nullptr || *h == nullptr)
        return nullptr;
    long size = GetHandleSize(h);
    long start = 0;
    if (index > 1) {
        WalkResult item = WalkRecord("LSTBCSTRLSTE", index, *h, size);
        if (item.kind != WalkResult::kOffset)
            return nullptr;
        start = item.value;
    }
    if (start >= size)
        return nullptr;  // the list ended before this item
    // The last string of a damaged record may lack its terminator: it ends with the record.
    const char* text = *h + start;
    long length = static_cast<long>(strnlen(text, static_cast<size_t>(size - start)));
    if (length > bufferSize - 1)
        length = bufferSize - 1;
    memcpy(buffer, text, static_cast<size_t>(length));
    buffer[length] = 0;
    return buffer;
}

char* ZIM_GetIndCString(char* buffer, short resId, short index)
{
    return ZIM_GetIndCString(buffer, kAssumedBufferSize, resId, index);
}
