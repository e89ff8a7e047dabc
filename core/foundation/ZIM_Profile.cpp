// ZIM_Profile.cpp — reading and writing single values of profile (ini) text in a CString.
// The walk that finds a key line serves both: a write changes exactly the line a read finds.
#include "foundation/ZIM_Profile.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"

namespace {

const char kCR = '\r';
const char kLF = '\n';

char* Safe(char* s)
{
    return s != nullptr ? s : ZIM_Lit("");
}

// First offset at or after from where the n bytes of s stand in t; -1 when none.
long FindBytes(const char* t, long len, long from, const char* s, long n)
{
    if (from < 0 || from > len)
        return -1;
    const void* at = memmem(t + from, static_cast<size_t>(len - from), s, static_cast<size_t>(n));
    return at != nullptr ? static_cast<const char*>(at) - t : -1;
}

long FindByte(const char* t, long len, long from, char c)
{
    if (from >= len)
        return -1;
    const void* at = memchr(t + from, c, static_cast<size_t>(len - from));
    return at != nullptr ? static_cast<const char*>(at) - t : -1;
}

// Where a key line of a section stands in the text.
struct KeyLine {
    bool hasSection = false;
    long header = -1;     // the "[" of the section's header
    long headerEnd = -1;  // just after its "]"
    bool found = false;
    long keyStart = -1;   // the line's first byte
    long valueStart = -1; // just after the "="
    long valueEnd = -1;   // the CR that ends the line, or the text's end
};

// The first "[" + section + "]" of the text.
long FindHeader(const char* t, long len, const char* section, long n)
{
    for (long at = FindByte(t, len, 0, '['); at >= 0; at = FindByte(t, len, at + 1, '[')) {
        if (at + n + 2 <= len && memcmp(t + at + 1, section, static_cast<size_t>(n)) == 0 && t[at + n + 1] == ']')
            return at;
    }
    return -1;
}

KeyLine Locate(CString& text, const char* section, const char* key)
{
    KeyLine k;
    const char* t = text.Get();
    long len = text.Len();
    if (t == nullptr)
        return k;
    long sectionLen = static_cast<long>(strlen(section));
    long keyLen = static_cast<long>(strlen(key));
    k.header = FindHeader(t, len, section, sectionLen);
    if (k.header < 0)
        return k;
    k.hasSection = true;
    k.headerEnd = k.header + sectionLen + 2;
    long sectionEnd = FindByte(t, len, k.headerEnd, '[');
    if (sectionEnd < 0)
        sectionEnd = len;

    long pos = k.header;
    for (;;) {
        long at = FindBytes(t, len, pos, key, keyLen);
        if (at < 0)
            return k;
        bool lineStart = at == 0 || t[at - 1] == kCR || t[at - 1] == kLF;
        if (!lineStart) {
            pos = at + 1;
            continue;
        }
        if (at >= sectionEnd)
            return k;
        long lineEnd = FindByte(t, len, at, kCR);
        if (lineEnd < 0)
            lineEnd = len;
        long eq = FindByte(t, len, at, '=');
        if (eq < 0)
            return k;
        if (eq > lineEnd) {
            // The "=" belongs to a later line: this line names no key. Taking that later
            // line's "=" would read, or rewrite, a value of another key or another section.
            pos = lineEnd > at ? lineEnd : at + 1;
            continue;
        }
        long nameEnd = at;
        while (nameEnd < eq && t[nameEnd] != ' ' && t[nameEnd] != '\t')
            ++nameEnd;
        if (nameEnd - at == keyLen) {
            k.found = true;
            k.keyStart = at;
            k.valueStart = eq + 1;
            k.valueEnd = lineEnd;
            return k;
        }
        pos = eq + 1;
    }
}

// text := its bytes before from, then middle, then its bytes from to on. 0 or kZIMErr_OutOfMemory (text
// unchanged).
short Splice(CString& text, long from, long to, CString& middle)
{
    CString result;
    if (result.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    short err = result.Set(text.Get(), 0, from);
    if (err == 0)
        err = result.Add(middle.Get());
    if (err == 0)
        err = result.Add(text.Get() + to);
    if (err == 0)
        err = text.Set(result.Get());
    return err;
}

}  // namespace

short ZIM_StrGetProfileString(char* section, char* key, char* deflt, CString& result, CString& text)
{
    KeyLine k = Locate(text, Safe(section), Safe(key));
    if (!k.found) {
        result.Set(Safe(deflt));
        return 0;
    }
    result.Set(text.Get(), k.valueStart, k.valueEnd - k.valueStart);
    return 0;
}

short ZIM_StrGetProfileValue(char* section, char* key, long deflt, long* value, CString& text)
{
    char number[32];
    snprintf(number, sizeof number, "%ld", deflt);
    CString result;
    ZIM_StrGetProfileString(section, key, number, result, text);
    if (value != nullptr)
        *value = ZIM_StrToInt32(result.Get());
    return 0;
}

unsigned char ZIM_StrGetProfileBoolean(char* section, char* key, unsigned char deflt, CString& text)
{
    CString result;
    ZIM_StrGetProfileString(section, key, const_cast<char*>(deflt ? "true" : "false"), result, text);
    return strcasecmp(result.Get(), "true") == 0 ? 1 : 0;
}

short ZIM_StrSetProfileString(char* section, char* key, char* value, CString& text)
{
    section = Safe(section);
    key = Safe(key);
    value = Safe(value);
    KeyLine k = Locate(text, section, key);
    const size_t markerLen = sizeof kZIMProfileMissingMarker - 1;
    bool isMarker = k.found && k.valueEnd - k.valueStart == static_cast<long>(markerLen) &&
                    memcmp(text.Get() + k.valueStart, kZIMProfileMissingMarker, markerLen) == 0;
    bool exists = k.found && !isMarker;
    CString piece;
    if (piece.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (exists) {
        // The key line found by reading becomes key=value: only this line of this section
        // changes, also when blanks stand before its "=" (a line such as "x = 1").
        if (!ZIM_Sprintf(piece, ZIM_Lit("%s=%s"), key, value))
            return kZIMErr_OutOfMemory;
        return Splice(text, k.keyStart, k.valueEnd, piece);
    }
    if (k.hasSection) {
        // The new key becomes the section's first line. Text that stands behind the header on
        // its line is moved to a line of its own, or it would become part of the new value.
        const char* t = text.Get();
        bool restOnLine = k.headerEnd < text.Len() && t[k.headerEnd] != kCR;
        if (!ZIM_Sprintf(piece, ZIM_Lit("[%s]%LF%s=%s%s"), section, key, value, restOnLine ? "\r" : ""))
            return kZIMErr_OutOfMemory;
        return Splice(text, k.header, k.headerEnd, piece);
    }
    // A new section starts on a line of its own: appended right after a last value without
    // a line end, its header would become part of that value.
    long len = text.Len();
    bool needsLineEnd = len > 0 && text.Get()[len - 1] != kCR;
    if (!ZIM_Sprintf(piece, ZIM_Lit("%s[%s]%LF%s=%s%LF"), needsLineEnd ? "\r" : "", section, key, value))
        return kZIMErr_OutOfMemory;
    return Splice(text, len, len, piece);
}
