// IUNI_WStringWild.cpp — the UTF-16 engine's wildcard search and replacement: the wide
// matcher with its two class functions (the bracket test and the step over a class),
// FindWild, ReplaceWild and the per-match decision through IUNI_WStringReplaceWildHook.
//
// Pattern: "*" any run, "?" one character, "[...]" one character of a class of single
// characters and ranges (first, "-", last; no negation); anything else matches itself,
// case-sensitively. A surrogate pair counts as one character everywhere here: "?", a class
// entry, a range end and the star's widening take or skip both halves together, and a match
// never begins inside a pair. Splitting a pair would leave halves that no 8-bit form can hold,
// so a find-and-replace over a file name outside the Basic Multilingual Plane would corrupt it.
#include <cstdint>

#include "foundation/IUNI_WString.h"
#include "foundation/IUNI_WStringReplaceWildHook.h"
#include "foundation/ZIM_CString.h"

namespace {

bool IsHighSurrogate(unsigned short u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}

bool IsLowSurrogate(unsigned short u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Units of the character at p (p[0] is not the terminator): 2 for a surrogate pair, else 1.
long CharUnits(const unsigned short* p)
{
    return IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]) ? 2 : 1;
}

// The character's value: the code point of a pair, else the unit (a lone half keeps its own
// value, which no pair can have).
uint32_t CharValue(const unsigned short* p, long units)
{
    if (units == 2)
        return 0x10000u + ((static_cast<uint32_t>(p[0]) - 0xD800u) << 10) + (static_cast<uint32_t>(p[1]) - 0xDC00u);
    return p[0];
}

// The step over a class: its closing bracket, the first "]" after the opening one, or null
// when the pattern has none (the "[" then stands for itself). So "[]" is a class whose first
// entry is the closing bracket, and it holds nothing.
const unsigned short* ClassEnd(const unsigned short* open)
{
    for (const unsigned short* p = open + 1; *p != 0; ++p) {
        if (*p == ']')
            return p;
    }
    return nullptr;
}

// The bracket test: does the class between open and close hold character c? An opening
// bracket after the first entry is skipped, not an entry.
bool ClassHolds(const unsigned short* open, const unsigned short* close, uint32_t c)
{
    bool first = true;
    for (const unsigned short* s = open + 1; s < close; first = false) {
        if (!first && *s == '[') {
            ++s;
            continue;
        }
        // A pair never straddles close: close is "]", never a low surrogate.
        long lowUnits = CharUnits(s);
        uint32_t low = CharValue(s, lowUnits);
        const unsigned short* after = s + lowUnits;
        if (after + 1 < close && *after == '-') {
            long highUnits = CharUnits(after + 1);
            uint32_t high = CharValue(after + 1, highUnits);
            if (c >= low && c <= high)
                return true;
            s = after + 1 + highUnits;
            continue;
        }
        if (c == low)
            return true;
        s = after;
    }
    return false;
}

// Does the pattern element at p accept the character at t of `units` units? `next` receives
// the pattern position behind the element.
bool ElementMatches(const unsigned short* p, const unsigned short* t, long units, const unsigned short** next)
{
    uint32_t c = CharValue(t, units);
    if (*p == '?') {
        *next = p + 1;
        return true;
    }
    if (*p == '[') {
        const unsigned short* close = ClassEnd(p);
        if (close != nullptr) {
            *next = close + 1;
            return ClassHolds(p, close, c);
        }
        *next = p + 1;
        return c == '[';
    }
    long patternUnits = CharUnits(p);
    *next = p + patternUnits;
    return CharValue(p, patternUnits) == c;
}

bool OnlyStars(const unsigned short* p)
{
    while (*p == '*')
        ++p;
    return *p == 0;
}

// Matches the pattern against the beginning of text: the number of units covered, or -1.
// At a star the pattern goes on at the same text position; on a later mismatch only the
// last star seen covers one more character, so the shortest match wins. The match ends as
// soon as the pattern is used up; when the text ends first, only stars may remain.
long MatchWild(const unsigned short* pattern, const unsigned short* text)
{
    const unsigned short* p = pattern;
    const unsigned short* t = text;
    const unsigned short* afterStar = nullptr;  // pattern position right behind the last star
    const unsigned short* attempt = nullptr;    // text position where the current attempt began
    for (;;) {
        if (*p == '*') {
            ++p;
            afterStar = p;
            attempt = t;
            continue;
        }
        if (*t == 0)
            return OnlyStars(p) ? t - text : -1;
        if (*p == 0)
            return t - text;
        long units = CharUnits(t);
        const unsigned short* next = nullptr;
        if (ElementMatches(p, t, units, &next)) {
            p = next;
            t += units;
            continue;
        }
        if (afterStar == nullptr)
            return -1;
        // attempt <= t and *t is not the terminator, so the step stays inside the text.
        attempt += CharUnits(attempt);
        t = attempt;
        p = afterStar;
    }
}

}  // namespace

long IUNI_WString::FindWild(long& pos, unsigned short* pattern)
{
    if (pattern == nullptr || mBuffer == nullptr)
        return -1;
    long len = Len();
    if (pos < 0 || len < pos)
        return -1;
    if (pos > 0 && pos < len && IsLowSurrogate(mBuffer[pos]) && IsHighSurrogate(mBuffer[pos - 1]))
        ++pos;  // a match never begins with the second half of a pair
    while (mBuffer[pos] != 0) {
        long n = MatchWild(pattern, mBuffer + pos);
        if (n >= 0)
            return n;
        pos += CharUnits(mBuffer + pos);
    }
    return -1;
}

long IUNI_WString::FindWild(long& pos, unsigned short* pattern, IOS_WString* matched)
{
    long n = FindWild(pos, pattern);
    if (n >= 0 && matched != nullptr)
        matched->Set(mBuffer + pos, n);
    return n;
}

long IUNI_WString::ReplaceWild(long start, unsigned short* pattern, unsigned short* with, long withLen,
                               IOS_WString* matched)
{
    if (matched == nullptr) {
        // A scratch string takes the matched text for this call.
        IUNI_WString scratch;
        if (scratch.IsConstructFailed())
            return -1;
        return ReplaceWild(start, pattern, with, withLen, &scratch);
    }
    if (with == nullptr)
        withLen = 0;
    else if (withLen < 0)
        withLen = ZIM_StrLenW(with);
    long pos = start;
    long n = FindWild(pos, pattern, matched);
    if (n < 0)
        return -1;
    // The matched units are replaced where they were found; a match of length 0 replaces
    // nothing and gives -1.
    return Replace(pos, nullptr, n, with, withLen, 0);
}

long IUNI_WString::ReplaceWildAll(long start, unsigned short* pattern, unsigned short* with, long withLen)
{
    long count = 0;
    // Each round goes on behind the inserted text, so the replacement is never searched again.
    for (long at = start;;) {
        at = ReplaceWild(at, pattern, with, withLen, nullptr);
        if (at < 0)
            break;
        ++count;
    }
    return count;
}

long IUNI_WString::ReplaceWildHook(long start, unsigned short* pattern, IUNI_WStringReplaceWildHook* hook,
                                   long parameter)
{
    if (hook == nullptr)
        return -1;
    long pos = start;
    long n = FindWild(pos, pattern, &hook->mFound);
    if (n < 0)
        return -1;
    if (hook->AskReplace(parameter) != 1)
        return pos + CharUnits(mBuffer + pos);  // left as it is: go on one character later
    return Replace(pos, nullptr, n, hook->mReplacement.Get(), hook->mReplacement.Len(), 0);
}

long IUNI_WString::ReplaceWildAllHook(long start, unsigned short* pattern, IUNI_WStringReplaceWildHook* hook,
                                      long parameter)
{
    long count = 0;
    for (long at = start;;) {
        at = ReplaceWildHook(at, pattern, hook, parameter);
        if (at < 0)
            break;
        ++count;
    }
    return count;
}
