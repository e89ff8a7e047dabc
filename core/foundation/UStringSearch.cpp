// UStringSearch.cpp — CString's operations that look into the 8-bit text and change it: find
// (plain, backwards, in a range, wildcard, character sets), replace (plain, wildcard, with an
// asking hook, byte maps), cutting and extracting, trimming, case, character classes, escape
// sequences, date texts, the bridges to file references and URLs, the clipboard, and the
// layout-measure bridges.
// Offsets count bytes from 0; searches answer an offset or -1.
#include "foundation/UString.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <Carbon/Carbon.h>
#include "IOS_QXP_Wrapper.h"
#include "ZIM_ObjectIds.h"

#include "foundation/OS_DataHelpers.h"
#include "foundation/UFixedValue.h"
#include "foundation/UInPtr.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "QMExtensions.h"
#include "foundation/ZIM_globale.h"

namespace {

// Do the len bytes at text match s? Case folding and signed bytes as ZIM_StrCmpMax has them.
bool MatchesAt(char* text, char* s, long len, short ignoreCase)
{
    return ZIM_StrCmpMax(text, s, len, ignoreCase) == 0;
}

// Is the byte one of the set's bytes? The set's terminator is not one of them.
bool InSet(const char* set, char c)
{
    if (set == nullptr || c == 0)
        return false;
    return strchr(set, c) != nullptr;
}

// The character a two-character escape stands for. A character the table does not know
// stands for itself: the backslash is dropped.
char Unescaped(char c)
{
    switch (c) {
    case 'a': return 0x07;
    case 'b': return 0x08;
    case 'f': return 0x0C;
    case 'n': return 0x0A;
    case 'r': return 0x0D;
    case 't': return 0x09;
    case 'v': return 0x0B;
    default: return c;  // \" \' \? \\ and unknown escapes
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Finding

long CString::Find(long start, char* s, long len, short ignoreCase)
{
    if (len < 0)
        len = ZIM_StrLen(s);
    char* text = Get();
    long textLen = Len();
    // A start before the text would compare bytes in front of it.
    if (len == 0 || s == nullptr || text == nullptr || start < 0 || start > textLen - len)
        return -1;
    for (long i = start; i <= textLen - len; ++i) {
        if (MatchesAt(text + i, s, len, ignoreCase))
            return i;
    }
    return -1;
}

long CString::FindBackward(long start, char* s, long len, short ignoreCase)
{
    if (len < 0)
        len = ZIM_StrLen(s);
    char* text = Get();
    long textLen = Len();
    if (len == 0 || s == nullptr || text == nullptr || len > textLen || start > textLen)
        return -1;
    // An occurrence starting later than textLen - len would run past the text.
    if (start < 0 || start > textLen - len)
        start = textLen - len;
    for (long i = start; i >= 0; --i) {
        if (MatchesAt(text + i, s, len, ignoreCase))
            return i;
    }
    return -1;
}

long CString::FindInRange(long start, long end, char* s, long len, short ignoreCase)
{
    if (len < 0)
        len = ZIM_StrLen(s);
    char* text = Get();
    long textLen = Len();
    if (len == 0 || s == nullptr || text == nullptr || start < 0 || start > textLen - len)
        return -1;
    long last = textLen - len;
    if (end >= 0 && end < last)
        last = end;
    for (long i = start; i <= last; ++i) {
        if (MatchesAt(text + i, s, len, ignoreCase))
            return i;
    }
    return -1;
}

long CString::FindWild(long& pos, char* pattern)
{
    char* text = Get();
    long textLen = Len();
    if (pattern == nullptr || text == nullptr || pos < 0 || pos > textLen)
        return -1;
    for (; pos < textLen; ++pos) {
        long n = ZIM_StrFindWild(pattern, text + pos);
        if (n >= 0)
            return n;
    }
    return -1;
}

long CString::FindWild(long& pos, char* pattern, CString& found)
{
    long n = FindWild(pos, pattern);
    if (n >= 0)
        found.Set(Get(), pos, n);
    return n;
}

// Bytes are compared as signed chars, so a byte from 0x80 up is found only when c is given
// as its negative value (0xE4 as -28): callers pass a char, which is signed here as on the
// original platform.
long CString::FindChar(long c)
{
    char* text = Get();
    long textLen = Len();
    for (long i = 0; text != nullptr && i < textLen; ++i) {
        if (static_cast<signed char>(text[i]) == c)
            return i;
    }
    return -1;
}

long CString::FindCharNotEqu(long c)
{
    char* text = Get();
    long textLen = Len();
    for (long i = 0; text != nullptr && i < textLen; ++i) {
        if (static_cast<signed char>(text[i]) != c)
            return i;
    }
    return -1;
}

long CString::FindChars(char* set)
{
    char* text = Get();
    long textLen = Len();
    for (long i = 0; text != nullptr && i < textLen; ++i) {
        if (InSet(set, text[i]))
            return i;
    }
    return -1;
}

long CString::FindCharsNotEqu(char* set)
{
    char* text = Get();
    long textLen = Len();
    for (long i = 0; text != nullptr && i < textLen; ++i) {
        if (!InSet(set, text[i]))
            return i;
    }
    return -1;
}

long CString::FindCharsBackward(char* set, long start)
{
    char* text = Get();
    long textLen = Len();
    if (text == nullptr)
        return -1;
    // A start past the last character would read behind the text.
    if (start < 0 || start >= textLen)
        start = textLen - 1;
    for (long i = start; i >= 0; --i) {
        if (InSet(set, text[i]))
            return i;
    }
    return -1;
}

long CString::FindCharsNotEquBackward(char* set)
{
    char* text = Get();
    if (text == nullptr)
        return -1;
    for (long i = Len() - 1; i >= 0; --i) {
        if (!InSet(set, text[i]))
            return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------------------
// Replacing

long CString::Replace(long start, char* find, long findLen, char* repl, long replLen, short ignoreCase)
{
    if (findLen < 0)
        findLen = ZIM_StrLen(find);
    if (repl == nullptr)
        replLen = 0;
    else if (replLen < 0)
        replLen = ZIM_StrLen(repl);
    if (findLen == 0 || Get() == nullptr)
        return -1;
    if (PointsIntoStorage(repl)) {
        // A replacement taken from our own text would move with the block or be overwritten
        // by the tail: replace with a copy of it.
        CString copy;
        if (copy.Set(repl, 0, replLen) != 0 || copy.Get() == nullptr)
            return -1;
        return Replace(start, find, findLen, copy.Get(), replLen, ignoreCase);
    }

    long at = start;
    if (find != nullptr) {
        at = Find(start, find, findLen, ignoreCase);
        if (at < 0)
            return -1;
    } else if (start < 0 || start > Len() - findLen) {
        return -1;  // the bytes to replace must lie inside the text
    }

    long textLen = Len();
    long newLen = textLen - findLen + replLen;
    if (replLen > findLen && newLen + 1 >= GetSize()) {
        // Growing failed: nothing is replaced rather than writing past the block.
        if (SetSize(newLen + 256) != 0)
            return -1;
    }
    if (newLen >= StorageBytes())
        return -1;
    char* text = Get();
    if (replLen != findLen)
        memmove(text + at + replLen, text + at + findLen, static_cast<size_t>(textLen - at - findLen + 1));
    if (replLen > 0)
        memcpy(text + at, repl, static_cast<size_t>(replLen));
    return at + replLen;
}

long CString::Replace(long start, char* find, char* repl, short ignoreCase)
{
    return Replace(start, find, -1, repl, -1, ignoreCase);
}

long CString::ReplaceAll(long start, char* find, char* repl, short ignoreCase)
{
    if (PointsIntoStorage(find) || PointsIntoStorage(repl)) {
        // Texts inside our own storage would go stale as the text changes: use copies.
        CString findCopy(find);
        CString replCopy(repl);
        if (findCopy.Get() == nullptr || replCopy.Get() == nullptr)
            return 0;
        return ReplaceAll(start, find != nullptr ? findCopy.Get() : nullptr, repl != nullptr ? replCopy.Get() : nullptr,
                          ignoreCase);
    }
    long count = 0;
    for (long pos = start; (pos = Replace(pos, find, -1, repl, -1, ignoreCase)) >= 0;)
        ++count;
    return count;
}

// A match of length 0 (a pattern such as "*") replaces nothing and gives -1, which also ends
// ReplaceWildAll: Replace refuses to replace zero bytes.
long CString::ReplaceWild(long start, char* pattern, char* repl, long replLen, CString* found)
{
    if (found == nullptr) {
        CString local;  // the matched text has to go somewhere
        return ReplaceWild(start, pattern, repl, replLen, &local);
    }
    if (repl != nullptr && replLen < 0)
        replLen = ZIM_StrLen(repl);
    long pos = start;
    long n = FindWild(pos, pattern, *found);
    if (n < 0)
        return -1;
    return Replace(pos, nullptr, n, repl, replLen, 0);
}

long CString::ReplaceWildAll(long start, char* pattern, char* repl, long replLen)
{
    CString found;  // one string for every match, not one per call
    long count = 0;
    for (long pos = start; (pos = ReplaceWild(pos, pattern, repl, replLen, &found)) >= 0;)
        ++count;
    return count;
}

long CString::ReplaceWild(long start, char* pattern, CStringReplaceWildHook* hook, long param)
{
    if (hook == nullptr)
        return -1;
    long pos = start;
    long n = FindWild(pos, pattern, hook->mFound);
    if (n < 0)
        return -1;
    if (hook->AskReplace(param) != 1)
        return pos + 1;  // left alone: the search goes on one character later
    return Replace(pos, nullptr, n, hook->mReplacement.Get(), hook->mReplacement.Len(), 0);
}

long CString::ReplaceWildAll(long start, char* pattern, CStringReplaceWildHook* hook, long param)
{
    long count = 0;
    for (long pos = start; (pos = ReplaceWild(pos, pattern, hook, param)) >= 0;)
        ++count;
    return count;
}

void CString::ReplaceAllChars(char* set, long c)
{
    char* text = Get();
    for (long i = 0; text != nullptr && text[i] != 0; ++i) {
        if (InSet(set, text[i]))
            text[i] = static_cast<char>(c);
    }
}

// Each byte equal to from[i] becomes to[i], for the first i that matches. A 0 in to cuts the
// text there; when to is shorter than from, the bytes of from without a partner pair with
// to's terminator and cut the text too, so nothing behind to's end is ever read.
void CString::ReplaceArray(char* from, char* to)
{
    char* text = Get();
    if (text == nullptr || from == nullptr)
        return;
    long fromLen = ZIM_StrLen(from);
    long toLen = ZIM_StrLen(to);
    for (long i = 0; text[i] != 0; ++i) {
        for (long k = 0; k < fromLen; ++k) {
            if (text[i] == from[k]) {
                text[i] = k < toLen ? to[k] : 0;
                break;
            }
        }
        if (text[i] == 0)
            return;
    }
}

long CString::DelUntil(long start, char* s, long len, short ignoreCase)
{
    if (len < 0)
        len = ZIM_StrLen(s);
    long at = Find(start, s, len, ignoreCase);
    if (at < 0)
        return -1;
    Del(0, at + len);
    return at;
}

long CString::DelUntilBackward(long start, char* s, long len, short ignoreCase)
{
    long at = FindBackward(start, s, len, ignoreCase);
    if (at < 0)
        return -1;
    Get()[at] = 0;
    return at;
}

short CString::Extract(CString& out, long start, long end)
{
    long textLen = Len();
    if (end > textLen)
        end = textLen;
    if (start < 0)
        start = 0;  // nothing in front of the text can be copied
    long n = end - start;
    if (n < 0 || Get() == nullptr)
        n = 0;
    out.Set(Get(), n > 0 ? start : 0, n);
    return 1;
}

short CString::ExtractFrom(CString& out, long start, long n)
{
    return Extract(out, start, start + n);
}

// ---------------------------------------------------------------------------------------
// Trimming and case

long CString::RightTrimChars(char* set)
{
    long last = FindCharsNotEquBackward(set);
    if (last < 0)
        return -1;
    Get()[last + 1] = 0;
    return last;
}

long CString::LeftTrimChars(char* set)
{
    long first = FindCharsNotEqu(set);
    if (first < 0)
        return -1;
    Del(0, first);
    return first;
}

long CString::TrimChars(char* set)
{
    RightTrimChars(set);
    return LeftTrimChars(set);
}

// The C library's mapping takes each byte as a signed char: bytes from 0x80 up stay.
void CString::ToLower()
{
    char* text = Get();
    for (long i = 0; text != nullptr && text[i] != 0; ++i)
        text[i] = static_cast<char>(zim_tolower(static_cast<signed char>(text[i])));
}

void CString::ToUpper()
{
    char* text = Get();
    for (long i = 0; text != nullptr && text[i] != 0; ++i)
        text[i] = static_cast<char>(zim_toupper(static_cast<signed char>(text[i])));
}

// ---------------------------------------------------------------------------------------
// Character classes: bytes are taken as signed chars, so a byte from 0x80 up is never in a
// class. A whole text is in a class when every byte is; an empty text always is.

namespace {

bool AllInClass(char* text, long len, int (*inClass)(int))
{
    for (long i = 0; text != nullptr && i < len; ++i) {
        if (!inClass(static_cast<signed char>(text[i])))
            return false;
    }
    return true;
}

}  // namespace

short CString::IsDigit()
{
    return AllInClass(Get(), Len(), zim_isdigit) ? 1 : 0;
}

short CString::IsAlpha()
{
    return AllInClass(Get(), Len(), zim_isalpha) ? 1 : 0;
}

short CString::IsAlphaNum()
{
    return AllInClass(Get(), Len(), zim_isalnum) ? 1 : 0;
}

short CString::IsLower()
{
    return AllInClass(Get(), Len(), zim_islower) ? 1 : 0;
}

short CString::IsUpper()
{
    return AllInClass(Get(), Len(), zim_isupper) ? 1 : 0;
}

short CString::IsPrint()
{
    return AllInClass(Get(), Len(), zim_isprint) ? 1 : 0;
}

namespace {

// The class of the byte at offset i; 0 outside the text.
short CharInClass(CString& s, long i, int (*inClass)(int))
{
    if (s.Get() == nullptr || i < 0 || i >= s.Len())
        return 0;
    return inClass(static_cast<signed char>(s.Get()[i])) ? 1 : 0;
}

}  // namespace

short CString::IsCharDigit(long i)
{
    return CharInClass(*this, i, zim_isdigit);
}

short CString::IsCharAlpha(long i)
{
    return CharInClass(*this, i, zim_isalpha);
}

short CString::IsCharAlphaNum(long i)
{
    return CharInClass(*this, i, zim_isalnum);
}

short CString::IsCharLower(long i)
{
    return CharInClass(*this, i, zim_islower);
}

short CString::IsCharUpper(long i)
{
    return CharInClass(*this, i, zim_isupper);
}

short CString::IsCharPrint(long i)
{
    return CharInClass(*this, i, zim_isprint);
}

// ---------------------------------------------------------------------------------------
// Escape sequences. Reads and writes the same buffer; the write position trails the read
// position, so the text only gets shorter. Every escape yields at most one character and the
// scan never passes the terminator: a backslash as the last character stays as it is, and a
// "\x" with fewer than two characters behind it uses those that are there (none: nothing is
// written) and ends the text.

void CString::ReplaceEscCharacters()
{
    char* text = Get();
    if (text == nullptr || text[0] == 0)
        return;
    long r = 0;
    long w = 0;
    while (text[r] != 0) {
        if (text[r] != '\\') {
            text[w++] = text[r++];
            continue;
        }
        char e = text[r + 1];
        if (e == 0) {
            text[w++] = text[r++];
            break;
        }
        if (e == 'x' || e == 'X') {
            // Two characters read as hexadecimal, as "%lx" reads them; the low byte counts.
            char digits[3] = {0, 0, 0};
            long k = 0;
            while (k < 2 && text[r + 2 + k] != 0) {
                digits[k] = text[r + 2 + k];
                ++k;
            }
            r += 2 + k;
            char* end = nullptr;
            unsigned long v = strtoul(digits, &end, 16);
            if (end != digits)
                text[w++] = static_cast<char>(v & 0xFF);
            continue;
        }
        text[w++] = Unescaped(e);
        r += 2;
    }
    text[w] = 0;
}

// ---------------------------------------------------------------------------------------
// Dates

void CString::ToAnsiDate(long t)
{
    time_t when = static_cast<time_t>(t);
    char buf[64];
    if (ctime_r(&when, buf) == nullptr) {
        SetNil();  // a time the calendar cannot write
        return;
    }
    // ctime ends its 24 characters with a line end, which the text does not keep.
    buf[strcspn(buf, "\r\n")] = 0;
    Set(buf);
}

void CString::ToAnsiDate(tm* t)
{
    if (t == nullptr) {
        SetNil();
        return;
    }
    ToAnsiDate(static_cast<long>(mktime(t)));
}

void CString::ToAnsiDate(short day, short month, short year)
{
    tm date = {};
    date.tm_mday = day;
    date.tm_mon = month - 1;
    date.tm_year = year - 1900;
    date.tm_isdst = -1;  // midnight as the local clock shows it, summer time or not
    ToAnsiDate(&date);
}

void CString::SetDate(long, long)
{
}

void CString::SetTime(long, long)
{
}

// ---------------------------------------------------------------------------------------
// Paths and file references. Colon paths map to POSIX paths as the File Manager maps them
// (the first element is the volume; a ':' inside a name is a '/' in the other form); the
// platform's side is UTF-8.

namespace {

const long kPathRoom = 4096;  // the platform's path limit, terminator included

// The text, read in its own encoding, as UTF-8 into out; false when it does not fit.
bool TextAsUTF8(CString& s, char* out, size_t outSize)
{
    CFStringRef cf = s.GetCFStringRef(kZIMUTF_FromCurrent, nullptr);
    if (cf == nullptr)
        return false;
    Boolean ok = CFStringGetCString(cf, out, static_cast<CFIndex>(outSize), kCFStringEncodingUTF8);
    CFRelease(cf);
    return ok;
}

// The text becomes the colon path given in UTF-8: copied as Mac Roman for flags 0x1000,
// converted with SetEncode otherwise; a trailing ':' is removed. kZIMErr_PathConversion when the path has no
// Mac Roman form (the text is then empty).
short SetColonPath(CString& s, const char* colonUTF8, long flags)
{
    CFStringRef cf = CFStringCreateWithCString(nullptr, colonUTF8, kCFStringEncodingUTF8);
    if (cf == nullptr)
        return kZIMErr_PathConversion;
    if (flags == kZIMUTF_ToMacRoman) {
        if (!s.Set(cf, 1)) {
            s.SetNil();
            return kZIMErr_PathConversion;
        }
    } else {
        s.SetEncode(cf, flags | kZIMUTF_FromCFString, 1);
    }
    if (s.LastChar() == ':')
        s.ShrinkRight(1);
    return 0;
}

// The text becomes the colon path of the item ref names.
short SetColonPathOfRef(CString& s, const FSRef& ref, long flags)
{
    char posix[kPathRoom];
    char colon[kPathRoom];
    if (FSRefMakePath(&ref, reinterpret_cast<UInt8*>(posix), sizeof posix) != noErr ||
        QMPosixToColonPath(posix, colon, sizeof colon) != noErr)
        return kZIMErr_PathConversion;
    return SetColonPath(s, colon, flags);
}

// The POSIX path of a file URL made from a POSIX path, as the URL gives it back; false when no
// URL can be made from the path.
bool FileSystemFormOf(const char* posixUTF8, unsigned char isFolder, char* out, size_t outSize)
{
    CFStringRef cf = CFStringCreateWithCString(nullptr, posixUTF8, kCFStringEncodingUTF8);
    CFURLRef url = cf != nullptr ? CFURLCreateWithFileSystemPath(nullptr, cf, kCFURLPOSIXPathStyle, isFolder) : nullptr;
    if (cf != nullptr)
        CFRelease(cf);
    if (url == nullptr)
        return false;
    Boolean ok = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(out), static_cast<CFIndex>(outSize));
    CFRelease(url);
    if (!ok)
        return false;
    // The file-system form of a folder keeps no trailing '/' (the root excepted).
    size_t n = strlen(out);
    while (n > 1 && out[n - 1] == '/')
        out[--n] = 0;
    return true;
}

}  // namespace

short CString::SetFSSpec(FSSpec& spec, long flags)
{
    FSRef ref;
    OSErr err = FSpMakeFSRef(&spec, &ref);
    if (err != noErr)
        return err;
    return SetColonPathOfRef(*this, ref, flags);
}

short CString::GetFSSpec(FSSpec& spec)
{
    COS_FileSystem translate(this);
    char utf8[kPathRoom];
    char posix[kPathRoom];
    if (!TextAsUTF8(*this, utf8, sizeof utf8) || QMColonPathToPosix(utf8, posix, sizeof posix) != noErr)
        return kZIMErr_PathConversion;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<UInt8*>(posix), &ref, nullptr) == noErr) {
        OSErr err = FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr);
        if (err != noErr)
            return err;
        return SetFSSpec(spec, kZIMUTF_ToMacRoman);
    }
    // Not there (yet): the file specification of the item the full path describes.
    long n = Len();
    if (n > SHRT_MAX)
        return kZIMErr_PathConversion;
    return FSpLocationFromFullPath(static_cast<short>(n), Get(), &spec);
}

short CString::ConvertMacPathToUnix(CFURLPathStyle style, unsigned char isFolder)
{
    COS_FileSystem translate(this);
    char utf8[kPathRoom];
    char posix[kPathRoom];
    if (!TextAsUTF8(*this, utf8, sizeof utf8))
        return kZIMErr_PathConversion;
    const char* path = utf8;
    if (style == kCFURLHFSPathStyle) {
        if (QMColonPathToPosix(utf8, posix, sizeof posix) != noErr)
            return kZIMErr_PathConversion;
        path = posix;
    } else if (style != kCFURLPOSIXPathStyle) {
        return kZIMErr_PathConversion;
    }
    char form[kPathRoom];
    if (!FileSystemFormOf(path, isFolder, form, sizeof form))
        return kZIMErr_PathConversion;
    // The bytes are UTF-8 now; the encoding field stays as it was.
    Set(form);
    return 0;
}

short CString::ConvertUnixPathToMac(unsigned char isFolder)
{
    char utf8[kPathRoom];
    char form[kPathRoom];
    if (!TextAsUTF8(*this, utf8, sizeof utf8) || !FileSystemFormOf(utf8, isFolder, form, sizeof form))
        return kZIMErr_PathConversion;
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<UInt8*>(form), &ref, nullptr) != noErr)
        return kZIMErr_NotFound;
    return SetFSRef(ref);
}

FSRef CString::GetFSRef()
{
    FSRef ref;
    memset(&ref, 0, sizeof ref);
    CString posix(*this);
    if (posix.IsConstructFailed() || posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0) != 0)
        return ref;
    if (FSPathMakeRef(reinterpret_cast<UInt8*>(posix.Get()), &ref, nullptr) != noErr)
        memset(&ref, 0, sizeof ref);
    return ref;
}

short CString::SetFSRef(FSRef& ref)
{
    return SetColonPathOfRef(*this, ref, kZIMUTF_ToMacRoman);
}

short CString::SetFURLRef(CFURLRef& url, short release)
{
    char posix[kPathRoom];
    bool ok = url != nullptr &&
              CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(posix), sizeof posix);
    if (release && url != nullptr) {
        CFRelease(url);
        url = nullptr;
    }
    char colon[kPathRoom];
    if (!ok || QMPosixToColonPath(posix, colon, sizeof colon) != noErr)
        return kZIMErr_PathConversion;
    return SetColonPath(*this, colon, kZIMUTF_ToMacRoman);
}

// ---------------------------------------------------------------------------------------
// Clipboard: flavour 'TEXT'

short CString::GetClipboard()
{
    ScrapRef scrap = nullptr;
    Size size = 0;
    if (GetCurrentScrap(&scrap) != noErr || GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size) != noErr ||
        SetSize(size) != 0) {
        SetNil();
        return 0;
    }
    Size got = size;
    if (size > 0 && GetScrapFlavorData(scrap, kScrapFlavorTypeText, &got, Get()) != noErr) {
        SetNil();
        return 0;
    }
    Get()[got] = 0;
    return 1;
}

short CString::SetClipboard()
{
    if (Get() == nullptr)
        return 0;
    ScrapRef scrap = nullptr;
    if (ClearCurrentScrap() != noErr || GetCurrentScrap(&scrap) != noErr)
        return 0;
    // The text goes with its terminator, as readers of 'TEXT' from this system expect.
    OSStatus err = PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, Len() + 1, Get());
    return err == noErr ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Layout measures and the QuarkXPress host

CFixedValue CString::InXP_ToFixed()
{
    return CFixedValue(Get() != nullptr ? Get() : ZIM_Lit(""));
}

CFixedValue CString::InXP_GetCellAsFixed(long col, long row)
{
    CString cell;
    GetCellAsCString(cell, col, row, 1);
    return CFixedValue(cell.Get() != nullptr ? cell.Get() : ZIM_Lit(""));
}

// The forwarding operations ask the factory for the QuarkXPress host wrapper and hand it this
// string and the caller's arguments. Only such a host supplies one: without it nothing
// happens and the answer is 0.
long CString::XP_ToFixed()
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_ToFixed(this) : 0;
}

long CString::XP_SetCellWithFixed(long value, short mode)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_SetCellWithFixed(this, value, mode) : 0;
}

long CString::XP_GetCellAsFixed(long col, long row)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_GetCellAsFixed(this, col, row) : 0;
}

long CString::XP_SetCellWithFixed(long value, short mode, long col, long row)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_SetCellWithFixed(this, value, mode, col, row) : 0;
}

long CString::XP_MakeHiddenText(long value, CString& out)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_MakeHiddenText(this, value, &out) : 0;
}

long CString::XP_MakeHiddenTextBegin(char* tag, CString& out)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_MakeHiddenTextBegin(this, tag, &out) : 0;
}

long CString::XP_MakeHiddenTextEnd(char* tag)
{
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->XP_MakeHiddenTextEnd(this, tag) : 0;
}
