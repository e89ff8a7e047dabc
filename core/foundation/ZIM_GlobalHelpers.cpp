// ZIM_GlobalHelpers.cpp — the text helpers of the framework's global unit: the element finder
// of separated text, texts shortened to a display width, text classes and ZIM_Zero.
#include "foundation/ZIM_GlobalHelpers.h"

#include <cstring>

#include <Carbon/Carbon.h>

namespace {

long WidthOf(char c)
{
    return CharWidth(static_cast<unsigned char>(c));
}

// Summed in a long: a text's width can pass the 16 bits of a QuickDraw width.
long WidthOf(const char* text, long length)
{
    long sum = 0;
    for (long i = 0; i < length; ++i)
        sum += WidthOf(text[i]);
    return sum;
}

bool IsWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

long GetElementFromString(long& len, char* text, long index, char sep, char end)
{
    len = -1;
    if (text == nullptr || index < 1)
        return -1;
    long pos = 0;
    // The end byte and the terminator are tested first, so a 0 separator never counts.
    for (long n = 1; n < index; ++pos) {
        char c = text[pos];
        if (c == 0 || c == end)
            return -1;
        if (c == sep)
            ++n;
    }
    // The length is measured up to the next separator, end byte or terminator without a cap:
    // a length cut short would make the cell operations cut or duplicate long cells.
    long n = 0;
    for (;; ++n) {
        char c = text[pos + n];
        if (c == 0 || c == end || c == sep)
            break;
    }
    len = n;
    return pos;
}

// --- Display width -------------------------------------------------------------------------

short DoEndDotString(char* text, short length, short maxWidth)
{
    if (text == nullptr || length < 1)
        return length;
    if (maxWidth > WidthOf(text, length))
        return length;
    // k counts the characters taken when the next one no longer fits beside the ellipsis;
    // the ellipsis takes the place of the last of the k - 1 that did.
    long ellipsis = WidthOf(static_cast<char>(kZIMEllipsis));
    long width = 0;
    long k = 0;
    while (k < length) {
        width += WidthOf(text[k]);
        ++k;
        if (width + ellipsis > maxWidth)
            break;
    }
    if (k < 2) {
        // Not even the first character fits beside the ellipsis: the ellipsis alone stands
        // for the text (the buffer holds length + 1 >= 2 bytes).
        text[0] = static_cast<char>(kZIMEllipsis);
        text[1] = 0;
        return 1;
    }
    text[k - 2] = static_cast<char>(kZIMEllipsis);
    text[k - 1] = 0;
    return static_cast<short>(k - 1);
}

long DoGetDisplayMaxChars(char* text, long length, short maxWidth)
{
    if (text == nullptr || length < 1)
        return length;
    if (WidthOf(text, length) < maxWidth)
        return length;
    long width = 0;
    long k = 0;
    while (k < length) {
        width += WidthOf(text[k]);
        ++k;
        if (width >= maxWidth)
            break;
    }
    return k - 1;
}

short DoDotString(char* text, short& length, short maxWidth)
{
    if (text == nullptr || length < 1)
        return length;
    long len = length;
    if (maxWidth > WidthOf(text, len))
        return length;
    long half = maxWidth / 2;
    long dot = WidthOf('.');
    long h = 0;
    long width = 0;
    for (; h < len; ++h) {
        width += WidthOf(text[h]);
        if (width + dot >= half)
            break;
    }
    // The tail is measured from the terminator position backwards, the terminator's own
    // width included.
    long t = len;
    width = 0;
    for (; t > 0; --t) {
        width += WidthOf(text[t]);
        if (width + dot >= half)
            break;
    }
    // A tail reaching the head (t <= h, possible with uneven widths) would make the text
    // longer than its buffer: such a text stays as it is, like one whose tail is everything.
    if (t == 0 || h >= len || t <= h)
        return length;
    text[h] = '.';
    memmove(text + h + 1, text + t, static_cast<size_t>(len - t));
    long newLength = len - t + h + 1;
    // Terminated, so that the text is whole also for callers that read it as a C string.
    text[newLength] = 0;
    length = static_cast<short>(newLength);
    return length;
}

// --- Text classes --------------------------------------------------------------------------

short ZIM_OnlyDigits(const char* text)
{
    if (text == nullptr)
        return 0;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == 0)
        return 0;  // empty, or a sign without digits
    for (; *p != 0; ++p)
        if (*p < '0' || *p > '9')
            return 0;
    return 1;
}

short ZIM_OnlySpaces(const char* text)
{
    if (text == nullptr)
        return 1;  // as the empty text
    for (const char* p = text; *p != 0; ++p)
        if (!IsWhiteSpace(*p))
            return 0;
    return 1;
}

short ZIM_OnlySpacesTabCR(const char* text)
{
    return ZIM_OnlySpaces(text);
}

void* ZIM_Zero(void* pointer, long count)
{
    if (pointer != nullptr && count > 0)
        memset(pointer, 0, static_cast<size_t>(count));
    return pointer;
}
