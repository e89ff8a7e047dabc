// ZIM_TemplateWalker.cpp — the walker over records laid out by resource templates (four-
// character field codes) and the C strings of 'str#' resources found with it. Every read is
// checked against the record's size.
#include <cstdint>
#include <cstring>

#include <Carbon/Carbon.h>

#include "foundation/ZIM_GlobalHelpers.h"
#include "foundation/ZIM_globale.h"
#include "ZIM_HexDigit.h"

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

// A four-character code as the number its bytes make, first byte highest: each code of a
// template is read once and then compared as a number.
constexpr uint32_t Code(const char (&name)[5])
{
    return static_cast<uint32_t>(static_cast<unsigned char>(name[0])) << 24 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[1])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[2])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(name[3]));
}

uint32_t CodeAt(const char* code)
{
    const auto* p = reinterpret_cast<const unsigned char*>(code);
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

// The hexadecimal number of count characters, or -1 when one of them is no hex digit.
long Hex(const char* text, int count)
{
    long value = 0;
    for (int i = 0; i < count; ++i) {
        int d = ZIM_HexDigitValue(text[i]);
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

// Size of the field at pos when code (id its number) is a field code: 0 or more, or -1 when
// the field does not lie wholly inside the record. Codes that are no field take 0 bytes.
long FieldSize(const char* code, uint32_t id, const Record& r, long pos)
{
    switch (id) {
    case Code("DBYT"): case Code("UBYT"): case Code("HBYT"): case Code("FBYT"): case Code("CHAR"):
        return 1;
    case Code("DWRD"): case Code("UWRD"): case Code("HWRD"): case Code("FWRD"): case Code("BOOL"):
    case Code("RSID"): case Code("DVDR"):
        return 2;
    case Code("DLNG"): case Code("ULNG"): case Code("HLNG"): case Code("FLNG"): case Code("FIXD"):
    case Code("FRAC"): case Code("PNT "): case Code("TNAM"): case Code("REAL"): case Code("DATE"):
        return 4;
    case Code("DOUB"): case Code("RECT"):
        return 8;
    case Code("EXTN"):
        return 10;
    case Code("XT96"):
        return 12;
    case Code("CSTR"): case Code("ECST"): case Code("OCST"): {
        const void* nul = memchr(r.bytes + pos, 0, static_cast<size_t>(r.size - pos));
        if (nul == nullptr)
            return -1;  // no terminator inside the record
        long n = static_cast<const unsigned char*>(nul) - (r.bytes + pos) + 1;
        if (id == Code("ECST"))
            return RoundUpToEven(n);
        return id == Code("OCST") ? RoundUpToOdd(n) : n;
    }
    case Code("PSTR"): case Code("ESTR"): case Code("OSTR"): {
        if (pos >= r.size)
            return -1;
        long n = r.bytes[pos] + 1;
        if (id == Code("ESTR"))
            return RoundUpToEven(n);
        return id == Code("OSTR") ? RoundUpToOdd(n) : n;
    }
    case Code("COLR"):
        DebugCStr("Nicht Implementiert");
        return 0;
    default:
        break;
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
bool ReadCount(uint32_t id, const Record& r, long& pos, long& target, bool& ok)
{
    long bytes = 0;
    long extra = 1;
    switch (id) {
    case Code("BCNT"): bytes = 1; break;
    case Code("OCNT"): bytes = 2; break;
    case Code("LCNT"): bytes = 4; break;
    case Code("ZCNT"): bytes = 2, extra = 2; break;
    default: return false;
    }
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
        uint32_t id = CodeAt(code);
        if (ReadCount(id, r, pos, target, ok)) {
            if (!ok)
                return Null();
            if (index == -2)
                return Count(target);
            if (index >= 0)
                target = index;
        } else if (id == Code("LSTB") || id == Code("LSTC") || id == Code("LZCT")) {
            if (id == Code("LSTB")) {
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
        } else if (id == Code("LSTE")) {
            return Offset(pos);
        } else {
            long size = FieldSize(code, id, r, pos);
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
