// ZIM_FormatSpec.cpp — the C conversions of the formatting dialect: a spec parsed, its
// argument read by its real type, formatted into a bounded scratch buffer; the one-value
// formatters OS_SprintfValue(Double), the conversion and directive helpers of both walks, and the
// wide walk's work text. The walks themselves are in ZIM_Format.cpp.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <CoreFoundation/CoreFoundation.h>

#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_Format.h"
#include "foundation/internal/ZIM_FormatEngine.h"

namespace {

// Widths and precisions beyond this print nothing more: every scratch buffer is smaller.
const long kMaxField = 4096;

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A letter accepted here but in none of the signed, unsigned or real groups, and not c or s, has
// its argument read and printed as a pointer. A new letter therefore needs a branch in
// ZIM_FormatReadArguments, ZIM_FormatValueFromLong and ZIM_FormatConversion too.
bool IsConversionLetter(char c)
{
    // strchr also finds the terminator of its own list, so a zero character has to be ruled out
    // first.
    return c != 0 && strchr("diouxXeEfFgGaAcspn", c) != nullptr;
}

bool IsSignedLetter(char c)
{
    return c == 'd' || c == 'i';
}

bool IsUnsignedLetter(char c)
{
    return c == 'o' || c == 'u' || c == 'x' || c == 'X';
}

bool IsRealLetter(char c)
{
    return c != 0 && strchr("eEfFgGaA", c) != nullptr;
}

// Reads digits into a field, saturating at kMaxField.
long ReadField(const char* t, long n, long& i)
{
    // Without any digit the result is 0 and i stays put, which is how "%.f" comes to have
    // precision 0.
    long value = 0;
    while (i < n && IsDigit(t[i])) {
        value = value * 10 + (t[i] - '0');
        // The cut happens inside the loop, so value never exceeds 4096 * 10 + 9 before it is cut
        // again and cannot overflow. The remaining digits are still consumed, which leaves i on
        // the character after the number.
        if (value > kMaxField)
            value = kMaxField;
        ++i;
    }
    return value;
}

// The sign survives because a negative "*" width means left-justified to the C library: -5 stays
// -5, while -100000 becomes -4096.
int ClampField(long v)
{
    if (v > kMaxField)
        return static_cast<int>(kMaxField);
    if (v < -kMaxField)
        return static_cast<int>(-kMaxField);
    return static_cast<int>(v);
}

// snprintf with the "*" width and ".*" precision the built format names.
template <typename T>
void Print(char* out, long size, const char* format, bool width, int w, bool precision, int p, T value)
{
    // The int arguments go in the order printf takes them: width, precision, value. The two flags
    // must agree with the "*"s in format, or snprintf reads the wrong arguments.
    size_t n = static_cast<size_t>(size);
    int r;
    if (width && precision)
        r = snprintf(out, n, format, w, p, value);
    else if (width)
        r = snprintf(out, n, format, w, value);
    else if (precision)
        r = snprintf(out, n, format, p, value);
    else
        r = snprintf(out, n, format, value);
    // Only an error clears the text. A result of size or more just means the text was cut, and
    // snprintf has terminated it already.
    if (r < 0)
        out[0] = 0;
}

// Mac Roman bytes into UTF-16 units, one unit per byte; false when the conversion fails.
bool MacRomanToUTF16(const char* s, long n, unsigned short* out)
{
    // No terminator is written here or below; the callers add it, since they know where their text
    // ends.
    if (n <= 0)
        return true;
    CFStringRef cf = CFStringCreateWithBytes(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(s), n,
                                             kCFStringEncodingMacRoman, false);
    if (cf == nullptr)
        return false;
    // The callers reserve exactly one unit per byte, so a string of any other length is refused
    // rather than copied.
    bool ok = CFStringGetLength(cf) == n;
    if (ok)
        CFStringGetCharacters(cf, CFRangeMake(0, n), reinterpret_cast<UniChar*>(out));
    // The string is owned here because of the Create call, so it is released whether or not its
    // length matched.
    CFRelease(cf);
    return ok;
}

// The ASCII form of a UTF-16 spec ("%" first); false when it holds another unit or is too long.
bool SpecToAscii(const unsigned short* spec, char (&out)[kZIMFormatSpecMax])
{
    // At most 255 units fit beside the terminator. A longer spec is refused outright, because a
    // cut one could lose its conversion letter.
    long i = 0;
    for (; spec[i] != 0; ++i) {
        if (i >= kZIMFormatSpecMax - 1 || spec[i] >= 0x80)
            return false;
        out[i] = static_cast<char>(spec[i]);
    }
    out[i] = 0;
    return i > 0 && out[0] == '%';
}

// Shared end of the one-value formatters: spec parsed, value filled by fill, the text
// (with the conversion's trailing text) converted into buf.
template <typename Fill>
long SprintfOneValue(unsigned short* buf, long n, unsigned short* spec, Fill fill)
{
    // Without a place for the terminator nothing can be reported in buf. From the next line on,
    // each failure leaves buf as an empty text.
    if (buf == nullptr || n < 1)
        return -1;
    buf[0] = 0;
    char ascii[kZIMFormatSpecMax];
    if (spec == nullptr || !SpecToAscii(spec, ascii))
        return -1;
    char scratch[kMaxField + 1];
    // The scratch text is limited to the caller's room. As each byte becomes one unit, what fits
    // in scratch also fits in buf: with n = 8 at most 7 characters are formatted and the
    // terminator lands at buf[7] at the latest.
    long scratchSize = n < kMaxField + 1 ? n : kMaxField + 1;
    long length = static_cast<long>(strlen(ascii));
    if (ascii[1] == '%') {
        // "%%" is a per-cent sign followed by plain text, as the C library prints it.
        ZIM_StrCpyMax(scratch, ascii + 1, scratchSize - 1);
    } else {
        ZIMFormatConversion c;
        // A spec that stops after its length modifier, such as "%5l", fails here as well: there is
        // no following text to borrow a letter from, as the walk does.
        if (ZIM_FormatParseConversion(ascii + 1, length - 1, false, c) != ZIMFormatParse::kComplete)
            return -1;
        ZIMFormatValue v;
        // fill declines a conversion that one value cannot serve, for example one with a "*"
        // width.
        if (!fill(c, v))
            return -1;
        ZIM_FormatConversion(c, v, scratch, scratchSize);
        long done = static_cast<long>(strlen(scratch));
        // c.used does not count the "%", hence the extra 1. For "%5ld mm" it is 3, so the copy
        // starts at " mm" and gets only the room the number left over.
        ZIM_StrCpyMax(scratch + done, ascii + 1 + c.used, scratchSize - 1 - done);
    }
    long count = static_cast<long>(strlen(scratch));
    if (!MacRomanToUTF16(scratch, count, buf)) {
        buf[0] = 0;
        return -1;
    }
    buf[count] = 0;
    return count;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// One conversion

ZIMFormatParse ZIM_FormatParseConversion(const char* t, long n, bool impliedLong, ZIMFormatConversion& c)
{
    // Everything starts from a fresh conversion, so c may be reused between calls; flags must
    // begin as zeros for the strchr below to see a terminated list. As an example, "-08.3ld"
    // yields flags "-0", width 8, precision 3, length kLong, letter 'd' and used = 7.
    c = ZIMFormatConversion();
    long i = 0;
    int flagCount = 0;
    while (i < n && t[i] != 0 && strchr("-+ #0", t[i]) != nullptr) {
        // Repeated flags are kept once, so at most the five different ones are stored, however
        // many the spec holds.
        if (strchr(c.flags, t[i]) == nullptr && flagCount < 5)
            c.flags[flagCount++] = t[i];
        ++i;
    }
    // A leading 0 has already been taken as a flag, so "08" arrives here as width 8.
    if (i < n && t[i] == '*') {
        c.hasWidth = c.widthFromArgument = true;
        ++i;
    } else if (i < n && IsDigit(t[i])) {
        c.hasWidth = true;
        c.width = ReadField(t, n, i);
    }
    if (i < n && t[i] == '.') {
        // The point alone sets hasPrecision: "%.d" asks for precision 0, which differs from giving
        // none.
        c.hasPrecision = true;
        ++i;
        if (i < n && t[i] == '*') {
            c.precisionFromArgument = true;
            ++i;
        } else {
            c.precision = ReadField(t, n, i);
        }
    }
    bool hasLength = true;
    char m = i < n ? t[i] : 0;
    // The doubled modifiers are tested before the single ones; otherwise "hhd" would be read as a
    // short followed by an unknown letter h.
    if (m == 'h' && i + 1 < n && t[i + 1] == 'h') {
        c.length = ZIMFormatConversion::kChar;
        i += 2;
    } else if (m == 'l' && i + 1 < n && t[i + 1] == 'l') {
        c.length = ZIMFormatConversion::kLongLong;
        i += 2;
    } else if (m == 'h') {
        c.length = ZIMFormatConversion::kShort;
        ++i;
    } else if (m == 'l') {
        c.length = ZIMFormatConversion::kLong;
        ++i;
    } else if (m == 'q') {
        c.length = ZIMFormatConversion::kLongLong;
        ++i;
    } else if (m == 'L') {
        c.length = ZIMFormatConversion::kLongDouble;
        ++i;
    } else if (m == 'j') {
        c.length = ZIMFormatConversion::kMax;
        ++i;
    } else if (m == 'z') {
        c.length = ZIMFormatConversion::kSize;
        ++i;
    } else if (m == 't') {
        c.length = ZIMFormatConversion::kPtrDiff;
        ++i;
    } else {
        hasLength = false;
    }
    // The two results matter to the walk: after "5l" it may add the next character and try again,
    // while "5" with nothing behind it is copied as plain text.
    if (i >= n || t[i] == 0)
        return hasLength ? ZIMFormatParse::kNeedsLetter : ZIMFormatParse::kInvalid;
    if (!IsConversionLetter(t[i]))
        return ZIMFormatParse::kInvalid;
    c.letter = t[i++];
    c.used = i;
    // The implied long only fills a gap: "%l5d" is read as a long, but a modifier written in the
    // spec itself wins.
    if (c.length == ZIMFormatConversion::kNone && impliedLong)
        c.length = ZIMFormatConversion::kLong;
    if (c.length == ZIMFormatConversion::kLongDouble && !IsRealLetter(c.letter))
        c.length = ZIMFormatConversion::kLongLong;  // "%Ld" is the C library's long long
    return ZIMFormatParse::kComplete;
}

// The list comes by pointer so that the caller's position moves on and the next directive finds
// its own argument. Each argument must be taken with the type the caller passed, or all later ones
// may be misread.
void ZIM_FormatReadArguments(const ZIMFormatConversion& c, va_list* args, ZIMFormatValue& v)
{
    // Width, then precision, then value is the order in which printf callers pass them.
    if (c.widthFromArgument)
        v.width = va_arg(*args, int);
    if (c.precisionFromArgument)
        v.precision = va_arg(*args, int);
    if (IsSignedLetter(c.letter)) {
        // Each length is widened into the same field, which lets ZIM_FormatConversion print all of
        // them with one "ll" form.
        switch (c.length) {
        case ZIMFormatConversion::kLong: v.integer = va_arg(*args, long); break;
        case ZIMFormatConversion::kLongLong: v.integer = va_arg(*args, long long); break;
        case ZIMFormatConversion::kMax: v.integer = va_arg(*args, intmax_t); break;
        case ZIMFormatConversion::kSize: v.integer = va_arg(*args, ssize_t); break;
        case ZIMFormatConversion::kPtrDiff: v.integer = va_arg(*args, ptrdiff_t); break;
        // Short and char arguments are promoted to int in a variable argument list, so they are
        // fetched as int and narrowed afterwards: 65535 under "%hd" becomes -1.
        case ZIMFormatConversion::kShort: v.integer = static_cast<short>(va_arg(*args, int)); break;
        case ZIMFormatConversion::kChar: v.integer = static_cast<signed char>(va_arg(*args, int)); break;
        default: v.integer = va_arg(*args, int); break;
        }
    } else if (IsUnsignedLetter(c.letter)) {
        switch (c.length) {
        case ZIMFormatConversion::kLong: v.unsignedInteger = va_arg(*args, unsigned long); break;
        case ZIMFormatConversion::kLongLong: v.unsignedInteger = va_arg(*args, unsigned long long); break;
        case ZIMFormatConversion::kMax: v.unsignedInteger = va_arg(*args, uintmax_t); break;
        case ZIMFormatConversion::kSize: v.unsignedInteger = va_arg(*args, size_t); break;
        case ZIMFormatConversion::kPtrDiff:
            v.unsignedInteger = static_cast<size_t>(va_arg(*args, ptrdiff_t));
            break;
        case ZIMFormatConversion::kShort:
            v.unsignedInteger = static_cast<unsigned short>(va_arg(*args, unsigned int));
            break;
        case ZIMFormatConversion::kChar:
            v.unsignedInteger = static_cast<unsigned char>(va_arg(*args, unsigned int));
            break;
        default: v.unsignedInteger = va_arg(*args, unsigned int); break;
        }
    } else if (IsRealLetter(c.letter)) {
        if (c.length == ZIMFormatConversion::kLongDouble)
            v.longReal = va_arg(*args, long double);
        else
            v.real = va_arg(*args, double);
    } else if (c.letter == 'c') {
        v.integer = va_arg(*args, int);
    } else if (c.letter == 's') {
        v.text = va_arg(*args, const char*);
    } else {
        v.pointer = va_arg(*args, void*);  // p, and n (whose pointer is never written)
    }
}

bool ZIM_FormatValueFromLong(const ZIMFormatConversion& c, long value, ZIMFormatValue& v)
{
    // There is just one value, so nothing could supply a "*" width or precision.
    if (c.widthFromArgument || c.precisionFromArgument)
        return false;
    if (IsSignedLetter(c.letter)) {
        switch (c.length) {
        // The value is cut to the width the spec names, as the C library would see it: where long
        // has 64 bits, 0x100000005 gives 5 under "%d" but stays whole under "%ld".
        case ZIMFormatConversion::kNone: v.integer = static_cast<int>(value); break;
        case ZIMFormatConversion::kShort: v.integer = static_cast<short>(value); break;
        case ZIMFormatConversion::kChar: v.integer = static_cast<signed char>(value); break;
        default: v.integer = value; break;
        }
    } else if (IsUnsignedLetter(c.letter)) {
        switch (c.length) {
        // Cutting before widening keeps -1 under "%x" at the digits of an int, ffffffff, instead
        // of those of the wider field.
        case ZIMFormatConversion::kNone: v.unsignedInteger = static_cast<unsigned int>(value); break;
        case ZIMFormatConversion::kShort: v.unsignedInteger = static_cast<unsigned short>(value); break;
        case ZIMFormatConversion::kChar: v.unsignedInteger = static_cast<unsigned char>(value); break;
        default: v.unsignedInteger = static_cast<unsigned long>(value); break;
        }
    } else if (IsRealLetter(c.letter)) {
        // Both fields are filled because ZIM_FormatConversion picks one of them by the spec's
        // length.
        v.real = static_cast<double>(value);
        v.longReal = static_cast<long double>(value);
    } else if (c.letter == 'c') {
        v.integer = static_cast<int>(value);
    } else if (c.letter == 's') {
        // The value is taken as the address of a terminated 8-bit text that must still exist; 0
        // prints as "NULL PTR".
        v.text = reinterpret_cast<const char*>(value);
    } else {
        v.pointer = reinterpret_cast<void*>(value);
    }
    return true;
}

bool ZIM_FormatValueFromDouble(const ZIMFormatConversion& c, double value, ZIMFormatValue& v)
{
    if (c.widthFromArgument || c.precisionFromArgument)
        return false;
    if (IsRealLetter(c.letter)) {
        v.real = value;
        v.longReal = value;
        return true;
    }
    if (c.letter == 's' || c.letter == 'p' || c.letter == 'n')
        return false;  // a number is no address
    // The conversion drops the fraction, so 3.9 prints as 3 and -3.9 as -3; the cut to the spec's
    // length follows as for any long.
    return ZIM_FormatValueFromLong(c, static_cast<long>(value), v);
}

void ZIM_FormatConversion(const ZIMFormatConversion& c, const ZIMFormatValue& v, char* out, long size)
{
    if (out == nullptr || size < 1)
        return;
    out[0] = 0;
    if (c.letter == 'n')
        return;  // would write through an argument: nothing is printed and nothing written
    // The format is rebuilt from the parsed pieces, so only what was understood reaches the
    // C library; widths and precisions travel as "*" values.
    char format[32];
    // Parsed "-08.3ld" becomes "%-0*.*lld" with 8 and 3 passed as values, and 5 then prints as
    // "005" and five spaces. The longest result, with five flags, takes 13 characters with its
    // terminator, well inside the buffer.
    long k = 0;
    format[k++] = '%';
    for (const char* f = c.flags; *f != 0; ++f)
        format[k++] = *f;
    if (c.hasWidth)
        format[k++] = '*';
    if (c.hasPrecision) {
        format[k++] = '.';
        format[k++] = '*';
    }
    bool integer = IsSignedLetter(c.letter) || IsUnsignedLetter(c.letter);
    // The original length is no longer needed: the value was already narrowed to it when it was
    // read and sits in the wide field.
    if (integer) {
        format[k++] = 'l';
        format[k++] = 'l';
    } else if (IsRealLetter(c.letter) && c.length == ZIMFormatConversion::kLongDouble) {
        format[k++] = 'L';
    }
    format[k++] = c.letter;
    format[k] = 0;

    // A negative width from an argument keeps its sign, so the C library justifies to the left.
    int w = ClampField(c.widthFromArgument ? v.width : c.width);
    int p = c.precisionFromArgument ? v.precision : ClampField(c.precision);
    if (p > kMaxField)
        p = static_cast<int>(kMaxField);  // a negative precision stays: it means none
    bool hw = c.hasWidth;
    bool hp = c.hasPrecision;
    // These branches have to match the letters and modifiers put into format above, since snprintf
    // trusts the format for the type of its last argument.
    if (IsSignedLetter(c.letter))
        Print(out, size, format, hw, w, hp, p, v.integer);
    else if (IsUnsignedLetter(c.letter))
        Print(out, size, format, hw, w, hp, p, v.unsignedInteger);
    else if (IsRealLetter(c.letter) && c.length == ZIMFormatConversion::kLongDouble)
        Print(out, size, format, hw, w, hp, p, v.longReal);
    else if (IsRealLetter(c.letter))
        Print(out, size, format, hw, w, hp, p, v.real);
    else if (c.letter == 'c')
        Print(out, size, format, hw, w, hp, p, static_cast<int>(v.integer));
    else if (c.letter == 's')
        Print(out, size, format, hw, w, hp, p, v.text != nullptr ? v.text : "NULL PTR");
    else
        Print(out, size, format, hw, w, hp, p, v.pointer);
}

// ---------------------------------------------------------------------------------------
// Spec and directive helpers

long ZIM_Sprintf_GetFormatStr(char* spec, char* p)
{
    // For "5.2f mm" the span is 4, spec becomes "%5.2f" and the result is 5, the "%" included. A
    // null p gives "%" alone and 1.
    long span = p != nullptr ? ZIM_FormatSpecSpan(p, ZIM_StrLen(p)) : 0;
    if (spec != nullptr) {
        // Two places are set aside, one for the "%" and one for the terminator.
        long copy = span < kZIMFormatSpecMax - 2 ? span : kZIMFormatSpecMax - 2;
        spec[0] = '%';
        if (copy > 0)
            memcpy(spec + 1, p, static_cast<size_t>(copy));
        spec[copy + 1] = 0;
    }
    return span + 1;
}

long ZIM_Sprintf_GetFormatStrW(unsigned short* spec, unsigned short* p, unsigned short* last)
{
    long span = p != nullptr ? ZIM_FormatSpecSpan(p, ZIM_StrLenW(p)) : 0;
    if (spec != nullptr) {
        long copy = span < kZIMFormatSpecMax - 2 ? span : kZIMFormatSpecMax - 2;
        spec[0] = '%';
        if (copy > 0)
            memcpy(spec + 1, p, static_cast<size_t>(copy) * sizeof(unsigned short));
        spec[copy + 1] = 0;
    }
    // This looks at the text rather than the copy, so it is right even when spec was cut; with
    // nothing after the "%", the "%" is itself the last unit.
    if (last != nullptr)
        *last = span > 0 ? p[span - 1] : static_cast<unsigned short>('%');
    return span + 1;
}

short ZIM_Sprintf_Is_Formatter(char** pos, char* name)
{
    if (pos == nullptr || *pos == nullptr || name == nullptr)
        return 0;
    // The match is on the beginning and respects case, and *pos moves only on success, so a caller
    // can try one name after another. An empty name matches without moving.
    size_t n = strlen(name);
    if (strncmp(*pos, name, n) != 0)
        return 0;
    *pos += n;
    return 1;
}

short ZIM_Sprintf_Is_FormatterW(unsigned short** pos, unsigned short* name)
{
    if (pos == nullptr || *pos == nullptr || name == nullptr)
        return 0;
    long n = 0;
    for (; name[n] != 0; ++n) {
        // The end of the text differs from any unit of name, so the comparison stops there and
        // does not read past it.
        if ((*pos)[n] != name[n])
            return 0;
    }
    *pos += n;
    return 1;
}

// ---------------------------------------------------------------------------------------
// One value into UTF-16. The C library's wide printf works on its own 32-bit characters,
// which this system never uses for text: the value is formatted 8-bit and converted.

long OS_SprintfValue(unsigned short* buf, long n, unsigned short* spec, long value)
{
    return SprintfOneValue(buf, n, spec, [value](const ZIMFormatConversion& c, ZIMFormatValue& v) {
        return ZIM_FormatValueFromLong(c, value, v);
    });
}

long OS_SprintfValueDouble(unsigned short* buf, long n, unsigned short* spec, double value)
{
    return SprintfOneValue(buf, n, spec, [value](const ZIMFormatConversion& c, ZIMFormatValue& v) {
        return ZIM_FormatValueFromDouble(c, value, v);
    });
}

// ---------------------------------------------------------------------------------------
// The wide walk's work text

bool CZIMFormatWideText::Reserve(long n)
{
    // n counts the whole text without its terminator; mCapacity leaves it out too, and the block
    // is sized one unit larger.
    if (n < 0)
        return false;
    if (mUnits != nullptr && n <= mCapacity)
        return true;
    // Doubling keeps many small appends from resizing each time: with a capacity of 512, a need
    // for 600 gives 1024 and a need for 2000 gives 2000.
    long capacity = n > 2 * mCapacity ? n : 2 * mCapacity;
    char* p = mBlock.SetSizeLock((capacity + 1) * static_cast<long>(sizeof(unsigned short)));
    if (p == nullptr) {
        // The block kept its size and contents; the resize unlocked it.
        char* old = mBlock.Lock();
        // The pointer is taken afresh because the block was unlocked; mCapacity stays as it was,
        // so the text so far remains usable after the failure.
        mUnits = reinterpret_cast<unsigned short*>(old);
        return false;
    }
    mUnits = reinterpret_cast<unsigned short*>(p);
    mCapacity = capacity;
    // The text is terminated even before its first append, since the new room need not hold zeros.
    mUnits[mLength] = 0;
    return true;
}

bool CZIMFormatWideText::Append(const unsigned short* p, long n)
{
    if (p == nullptr)
        return true;
    // A negative n asks for the text to be measured. An n of 0 still passes through Reserve, which
    // gives an empty text its buffer and terminator.
    if (n < 0)
        n = ZIM_StrLenW(const_cast<unsigned short*>(p));
    // Growing may move the block, so p must not point into this same text.
    if (!Reserve(mLength + n))
        return false;
    if (n > 0)
        memcpy(mUnits + mLength, p, static_cast<size_t>(n) * sizeof(unsigned short));
    mLength += n;
    mUnits[mLength] = 0;
    return true;
}

bool CZIMFormatWideText::AppendMacRoman(const char* s, long n)
{
    if (s == nullptr || n <= 0)
        return true;
    if (!Reserve(mLength + n))
        return false;
    // The units go straight behind the text, without a buffer between. mLength moves only after
    // success, so a failed conversion leaves the earlier text as it was.
    if (!MacRomanToUTF16(s, n, mUnits + mLength)) {
        mUnits[mLength] = 0;
        return false;
    }
    mLength += n;
    mUnits[mLength] = 0;
    return true;
}

// The pointer holds only until the next append, which may move the block.
unsigned short* CZIMFormatWideText::Get()
{
    return mUnits;
}
