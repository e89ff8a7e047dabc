// ZIM_CString.cpp — the ZIM_Str* family over zero-terminated texts and the wildcard matcher
// shared by the 8-bit and the UTF-16 forms.
#include "foundation/ZIM_CString.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr long kCompareAll = 1073741824L;  // 2^30: "the whole text" for ZIM_StrCmp

// The C library's lower-case mapping of one byte, kept as the signed byte it came from.
signed char FoldByte(char c)
{
    return static_cast<signed char>(tolower(static_cast<unsigned char>(c)));
}

// The lower-case mapping applied to a UTF-16 unit's value; the C library maps only the
// values of one byte, so larger units stay as they are.
unsigned short FoldUnit(unsigned short u)
{
    return u < 256 ? static_cast<unsigned short>(tolower(u)) : u;
}

template <typename T>
short Sign(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// --- wildcard matcher, one template for 8-bit and UTF-16 units ---

// Characters of the 8-bit texts compare as signed bytes, UTF-16 units unsigned.
inline int Ordinal(char c)
{
    return static_cast<signed char>(c);
}
inline int Ordinal(unsigned short u)
{
    return u;
}

// Does the pattern element at p accept c? `next` receives the pattern position behind it.
template <typename Unit>
bool ElementMatches(const Unit* p, Unit c, const Unit** next)
{
    if (*p == Unit('?')) {
        *next = p + 1;
        return true;
    }
    if (*p == Unit('[')) {
        const Unit* close = p + 1;
        while (*close != 0 && *close != Unit(']'))
            ++close;
        if (*close == 0) {
            // No closing bracket before the pattern ends: the "[" stands for itself, and the
            // set is never read past the pattern's terminator.
            *next = p + 1;
            return c == Unit('[');
        }
        *next = close + 1;
        const int v = Ordinal(c);
        for (const Unit* s = p + 1; s < close;) {
            if (s + 2 < close && s[1] == Unit('-')) {
                if (v >= Ordinal(s[0]) && v <= Ordinal(s[2]))
                    return true;
                s += 3;
            } else {
                if (c == *s)
                    return true;
                ++s;
            }
        }
        return false;
    }
    *next = p + 1;
    return *p == c;
}

template <typename Unit>
bool OnlyStars(const Unit* p)
{
    while (*p == Unit('*'))
        ++p;
    return *p == 0;
}

// Walks pattern and text together. With `whole` the match must end where the text ends
// (an unused text rest widens the last star like a mismatch); without it the match ends as
// soon as the pattern is used up. Returns the number of text units covered, or -1.
template <typename Unit>
long MatchWild(const Unit* pattern, const Unit* text, bool whole)
{
    const Unit* p = pattern;
    const Unit* t = text;
    const Unit* afterStar = nullptr;  // pattern position right behind the last star seen
    const Unit* attempt = nullptr;    // text position where the current attempt after it began
    for (;;) {
        if (*p == Unit('*')) {
            ++p;
            afterStar = p;
            attempt = t;
            continue;
        }
        if (*t == 0) {
            if (OnlyStars(p))
                return t - text;
            return -1;
        }
        const Unit* next = nullptr;
        if (*p == 0) {
            if (!whole)
                return t - text;
        } else if (ElementMatches(p, *t, &next)) {
            p = next;
            ++t;
            continue;
        }
        if (afterStar == nullptr)
            return -1;
        // The star covers one more character: attempt <= t and *t != 0, so attempt + 1
        // never passes the text's terminator.
        ++attempt;
        t = attempt;
        p = afterStar;
    }
}

// Units before the first zero unit; 0 for null.
template <typename Unit>
long UnitsBeforeZero(const Unit* s)
{
    if (s == nullptr)
        return 0;
    long n = 0;
    while (s[n] != 0)
        ++n;
    return n;
}

}  // namespace

long ZIM_StrCpyMax(char* dst, char* src, long max)
{
    if (max < 0)
        max = 0;
    const size_t len = strlen(src);
    if (static_cast<unsigned long>(len) + 1 > static_cast<unsigned long>(max)) {
        memcpy(dst, src, static_cast<size_t>(max));
        dst[max] = 0;
        return max;
    }
    memcpy(dst, src, len + 1);
    return static_cast<long>(len) + 1;
}

long ZIM_StrCpyMaxW(unsigned short* dst, unsigned short* src, long max)
{
    static unsigned short empty[1] = {0};
    if (src == nullptr)
        src = empty;
    if (max < 0)
        max = 0;
    const long len = ZIM_StrLenW(src);
    if (len + 1 > max) {
        memcpy(dst, src, static_cast<size_t>(max) * sizeof(unsigned short));
        dst[max] = 0;
        return max;
    }
    memcpy(dst, src, static_cast<size_t>(len + 1) * sizeof(unsigned short));
    return len + 1;
}

long ZIM_StrLen(char* s)
{
    return s == nullptr ? 0 : static_cast<long>(strlen(s));
}

long ZIM_StrLenW(unsigned short* s)
{
    return UnitsBeforeZero(s);
}

long ZIM_StrLenW32(uint32_t* s)
{
    return UnitsBeforeZero(s);
}

short ZIM_StrCmpMax(char* a, char* b, long max, short ignoreCase)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    if (*a == 0 || *b == 0)
        return Sign(static_cast<signed char>(*a), static_cast<signed char>(*b));
    for (long i = 0; i < max; ++i) {
        signed char ca = static_cast<signed char>(a[i]);
        signed char cb = static_cast<signed char>(b[i]);
        if (ignoreCase) {
            ca = FoldByte(a[i]);
            cb = FoldByte(b[i]);
        }
        if (ca != cb)
            return Sign(ca, cb);
        if (ca == 0)
            return 0;
    }
    return 0;
}

short ZIM_StrCmp(char* a, char* b, short ignoreCase)
{
    return ZIM_StrCmpMax(a, b, kCompareAll, ignoreCase);
}

short ZIM_StrCmpMaxW(unsigned short* a, unsigned short* b, long max, short ignoreCase)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : (a == nullptr ? -1 : 1);
    if (*a == 0 || *b == 0)
        return Sign(*a, *b);
    for (long i = 0; i < max; ++i) {
        unsigned short ua = ignoreCase ? FoldUnit(a[i]) : a[i];
        unsigned short ub = ignoreCase ? FoldUnit(b[i]) : b[i];
        if (ua != ub)
            return Sign(ua, ub);
        if (ua == 0)
            return 0;
    }
    return 0;
}

short ZIM_StrCmpW(unsigned short* a, unsigned short* b, short ignoreCase)
{
    long i = 0;
    for (; a[i] != 0 && b[i] != 0; ++i) {
        unsigned short ua = ignoreCase ? FoldUnit(a[i]) : a[i];
        unsigned short ub = ignoreCase ? FoldUnit(b[i]) : b[i];
        if (ua != ub)
            return Sign(ua, ub);
    }
    return Sign(a[i], b[i]);
}

long ZIM_StrFind(char* text, long start, char* s, long len, short ignoreCase)
{
    if (len < 0)
        len = ZIM_StrLen(s);
    const long textLen = ZIM_StrLen(text);
    if (len > textLen)
        return -1;
    // A start outside the text would send the comparison past its terminator.
    if (start < 0 || start > textLen)
        return -1;
    for (long i = start; i + len <= textLen; ++i) {
        if (ZIM_StrCmpMax(text + i, s, len, ignoreCase) == 0)
            return i;
    }
    return -1;
}

long ZIM_StrToInt32(char* s)
{
    if (s == nullptr)
        return 0;
    // The original long is 32 bits wide and atol saturates there.
    long long v = strtoll(s, nullptr, 10);
    if (v > INT32_MAX)
        v = INT32_MAX;
    if (v < INT32_MIN)
        v = INT32_MIN;
    return static_cast<long>(v);
}

double ZIM_StrToDouble(char* s)
{
    return s == nullptr ? 0.0 : atof(s);
}

long ZIM_StrFindWild(char* pattern, char* text)
{
    return MatchWild<char>(pattern, text, false);
}

long ZIM_StrFindWildW(unsigned short* pattern, unsigned short* text)
{
    return MatchWild<unsigned short>(pattern, text, false);
}

short ZIM_StrCmpWild(char* pattern, char* text)
{
    return MatchWild<char>(pattern, text, true) >= 0 ? 1 : 0;
}
