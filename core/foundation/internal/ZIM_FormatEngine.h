// ZIM_FormatEngine.h — the inside of the formatting dialect, shared by its 8-bit and UTF-16
// walks: one C conversion parsed, its argument read by its real type and formatted into a
// bounded scratch buffer, and the growable UTF-16 work text of the wide walk.
// Callers outside the dialect use ZIM_Format.h.
#pragma once
#include <cstdarg>

#include "foundation/UOS_Handle.h"

// One C conversion: flags, width, precision, length modifier and conversion letter.
struct ZIMFormatConversion {
    enum Length { kNone, kChar, kShort, kLong, kLongLong, kMax, kSize, kPtrDiff, kLongDouble };
    char flags[6] = {};         // each of "-+ #0" at most once, in the order met
    bool hasWidth = false;
    bool widthFromArgument = false;  // "*"
    long width = 0;
    bool hasPrecision = false;
    bool precisionFromArgument = false;  // ".*"
    long precision = 0;
    Length length = kNone;
    char letter = 0;            // one of "diouxXeEfFgGaAcspn"
    long used = 0;              // characters of the text the conversion took
};

enum class ZIMFormatParse {
    kComplete,     // a whole conversion; characters after `used` are plain text
    kNeedsLetter,  // ends right after a length modifier ("%5l", "%h")
    kInvalid,      // anything else: printed as it stands, no argument taken
};

// Parses the n characters after a "%". impliedLong applies the long modifier when the text
// names none (the dialect's "%l" followed by a spec).
ZIMFormatParse ZIM_FormatParseConversion(const char* text, long n, bool impliedLong, ZIMFormatConversion& out);

// The value of one conversion, read by the type the conversion names.
struct ZIMFormatValue {
    int width = 0;
    int precision = 0;
    long long integer = 0;
    unsigned long long unsignedInteger = 0;
    double real = 0.0;
    long double longReal = 0.0L;
    const char* text = nullptr;
    void* pointer = nullptr;
};

// Reads the arguments of one complete conversion from args: the "*" width and precision
// first, then the value.
void ZIM_FormatReadArguments(const ZIMFormatConversion& c, va_list* args, ZIMFormatValue& v);
// Fills the value of a complete conversion from one long (or from one double when isReal)
// as a C caller passing that value would have; false for a conversion that needs "*" values.
bool ZIM_FormatValueFromLong(const ZIMFormatConversion& c, long value, ZIMFormatValue& v);
bool ZIM_FormatValueFromDouble(const ZIMFormatConversion& c, double value, ZIMFormatValue& v);

// Formats a complete conversion into out (size bytes, terminator included), cut to fit; a
// null text prints "NULL PTR", %n prints nothing and writes nothing.
void ZIM_FormatConversion(const ZIMFormatConversion& c, const ZIMFormatValue& v, char* out, long size);

// Span of the conversion that starts after a "%" at p (n characters available): up to and
// including the first ASCII letter, and the next character when it is 'd' or 'x'.
template <typename Unit>
long ZIM_FormatSpecSpan(const Unit* p, long n)
{
    long i = 0;
    while (i < n) {
        Unit c = p[i++];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
            if (i < n && (p[i] == 'd' || p[i] == 'x'))
                ++i;
            break;
        }
    }
    return i;
}

// The wide walk's work text: UTF-16 units, 0-terminated, in a block that grows as needed.
class CZIMFormatWideText {
public:
    CZIMFormatWideText() = default;
    CZIMFormatWideText(const CZIMFormatWideText&) = delete;
    CZIMFormatWideText& operator=(const CZIMFormatWideText&) = delete;

    // True when the text has room for n units besides its terminator.
    bool Reserve(long n);
    // Appends n units (n < 0: up to p's terminator); false when the block cannot grow, with
    // the text unchanged.
    bool Append(const unsigned short* p, long n);
    // Appends 8-bit text read as Mac Roman.
    bool AppendMacRoman(const char* s, long n);
    unsigned short* Get();  // never null once Reserve succeeded
    long Len() const { return mLength; }

private:
    CTmpHandle mBlock;
    unsigned short* mUnits = nullptr;
    long mLength = 0;
    long mCapacity = 0;  // units besides the terminator
};

// The UTF-16 walk into text (appended). True, or false when memory ran out.
bool ZIM_FormatWideInto(CZIMFormatWideText& text, const unsigned short* format, va_list args);
