// ZIM_Format.cpp — the walks of the formatting dialect: the format copied, its named
// directives replaced and its C conversions formatted; the 8-bit entries ZIM_Vsprintf and
// ZIM_Sprintf, the UTF-16 walk behind ZIM_VsprintfW, and the application-name hook.
// The C conversions themselves are in ZIM_FormatSpec.cpp.
#include "foundation/ZIM_Format.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/internal/ZIM_FormatEngine.h"
#include "foundation/ZIM_globale.h"

namespace {

ZIM_ApplicationNameHook gApplicationName = nullptr;

const char* const kNullText = "NULL PTR";

// Room of the work text before the first growth, in characters.
const long kWorkRoom = 512;
// Scratch buffers of one C conversion: bytes in the 8-bit walk, characters in the wide one.
const long kScratch8 = 1024;
const long kScratchWide = 2048;

// The 8-bit walk's work text: plain memory that grows as the text does. One is kept from call
// to call (texts are formatted for every log line and message, and a text made anew each time
// costs its allocations every time); a walk that starts while another holds it (on another
// thread, or a hook or a measure that formats inside a walk) uses one of its own, and a kept
// text that grew past kKeptWorkMax is given back after use. It is a plain global taken with a
// flag rather than a thread-local: this library is loaded and unloaded with the core bundle, and
// thread-local storage of an unloaded library leaves dangling entries in every thread.
const long kKeptWorkMax = 16 * 1024;

struct WorkText {
    char* data = nullptr;
    long len = 0;
    long cap = 0;

    WorkText() = default;
    WorkText(const WorkText&) = delete;
    WorkText& operator=(const WorkText&) = delete;
    ~WorkText() { Release(); }

    void Release()
    {
        free(data);
        data = nullptr;
        len = cap = 0;
    }
    // Room for n more characters and the terminator.
    bool Room(long n)
    {
        if (len + n + 1 <= cap)
            return true;
        long want = cap * 2 > len + n + 1 ? cap * 2 : len + n + 1;
        if (want < kWorkRoom)
            want = kWorkRoom;
        char* grown = static_cast<char*>(realloc(data, static_cast<size_t>(want)));
        if (grown == nullptr)
            return false;
        data = grown;
        cap = want;
        return true;
    }
};

WorkText gKeptWork;
std::atomic_flag gKeptWorkTaken = ATOMIC_FLAG_INIT;

// The 8-bit walk's output, on the kept work text when it is free.
class NarrowSink {
public:
    NarrowSink()
        : mKept(!gKeptWorkTaken.test_and_set(std::memory_order_acquire)), mWork(mKept ? gKeptWork : mOwn)
    {
        mWork.len = 0;
        mFailed = !mWork.Room(0);
    }
    ~NarrowSink()
    {
        if (!mKept)
            return;
        if (gKeptWork.cap > kKeptWorkMax)
            gKeptWork.Release();
        gKeptWorkTaken.clear(std::memory_order_release);
    }
    NarrowSink(const NarrowSink&) = delete;
    NarrowSink& operator=(const NarrowSink&) = delete;

    void Units(const char* p, long n)
    {
        if (n <= 0 || mFailed)
            return;
        if (!mWork.Room(n)) {
            mFailed = true;
            return;
        }
        memmove(mWork.data + mWork.len, p, static_cast<size_t>(n));
        mWork.len += n;
    }
    void Text(const char* s) { Units(s, ZIM_StrLen(const_cast<char*>(s))); }
    void Wide(const unsigned short*) {}
    bool Failed() const { return mFailed; }
    // The text so far, terminated; valid until the sink ends.
    char* Result()
    {
        mWork.data[mWork.len] = 0;
        return mWork.data;
    }

private:
    WorkText mOwn;
    bool mKept;
    WorkText& mWork;
    bool mFailed = false;
};

// The wide walk's output: 8-bit texts arrive as Mac Roman and are converted.
class WideSink {
public:
    explicit WideSink(CZIMFormatWideText& text) : mText(text) {}
    void Units(const unsigned short* p, long n)
    {
        if (n > 0 && !mText.Append(p, n))
            mFailed = true;
    }
    void Text(const char* s)
    {
        if (!mText.AppendMacRoman(s, ZIM_StrLen(const_cast<char*>(s))))
            mFailed = true;
    }
    void Wide(const unsigned short* s) { Units(s, ZIM_StrLenW(const_cast<unsigned short*>(s))); }
    bool Failed() const { return mFailed; }

private:
    CZIMFormatWideText& mText;
    bool mFailed = false;
};

// True when the n units at p begin with the ASCII name.
template <typename Unit>
bool StartsWith(const Unit* p, long n, const char* name)
{
    long k = 0;
    for (; name[k] != 0; ++k) {
        if (k >= n || p[k] != static_cast<unsigned char>(name[k]))
            return false;
    }
    return true;
}

// The 16.16 fixed-point value as a decimal number without trailing zeros: 1.5, -3.25, 12.
void FixedText(int32_t value, char (&out)[32])
{
    snprintf(out, sizeof out, "%.4f", static_cast<double>(value) / 65536.0);
    char* point = strchr(out, '.');
    if (point == nullptr)
        return;
    char* end = out + strlen(out);
    while (end > point + 1 && end[-1] == '0')
        --end;
    if (end == point + 1)
        --end;
    *end = 0;
    if (strcmp(out, "-0") == 0)
        strcpy(out, "0");
}

// %STR(list,index): the text up to ")" read as one row of cells separated by ",". Returns
// the units taken after "STR(", the ")" included (all of them when there is none).
template <typename Unit, typename Sink>
long StringListItem(const Unit* p, long n, Sink& sink)
{
    long close = 0;
    while (close < n && p[close] != ')')
        ++close;
    long numbers[2] = {0, 0};
    long cell = 0;
    char digits[32];
    long k = 0;
    for (long i = 0; i <= close && cell < 2; ++i) {
        if (i == close || p[i] == ',') {
            digits[k] = 0;
            numbers[cell++] = ZIM_StrToInt32(digits);
            k = 0;
        } else if (k < static_cast<long>(sizeof digits) - 1) {
            digits[k++] = p[i] < 0x80 ? static_cast<char>(p[i]) : '?';
        }
    }
    CString item(numbers[0], numbers[1]);
    if (item.IsConstructFailed())
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
    else
        sink.Text(item.Get());
    return close < n ? close + 1 : n;
}

// %mm, %AN, %PER: the measure's text in the unit the directive names.
template <typename Sink>
void MeasureText(CFixedValue* value, char which, Sink& sink)
{
    if (value == nullptr) {
        sink.Text(kNullText);
        return;
    }
    CString text;
    if (which == 'm')
        value->GetAsMM(text);
    else if (which == 'A')
        value->GetAsANGLE(text);
    else
        value->GetAsPERCENT(text);
    sink.Text(text.Get());
}

// One C conversion that starts after "%" at p. impliedLong for the dialect's "%l" + spec.
// `start` is the "%" (or "%l") the conversion belongs to: a text that is no complete
// conversion is copied from there as it stands and takes no argument. Returns the units
// taken after p.
template <typename Unit, typename Sink>
long CConversion(const Unit* start, const Unit* p, long n, bool impliedLong, va_list* args, long scratchSize,
                 Sink& sink)
{
    long span = ZIM_FormatSpecSpan(p, n);
    char ascii[kZIMFormatSpecMax];
    bool plain = span < kZIMFormatSpecMax - 1;
    for (long i = 0; plain && i < span; ++i) {
        plain = p[i] != 0 && p[i] < 0x80;
        ascii[i] = static_cast<char>(p[i]);
    }
    ZIMFormatConversion c;
    ZIMFormatParse parsed = plain ? ZIM_FormatParseConversion(ascii, span, impliedLong, c) : ZIMFormatParse::kInvalid;
    if (parsed == ZIMFormatParse::kNeedsLetter && span < n && span < kZIMFormatSpecMax - 2 && p[span] < 0x80) {
        // A spec that ends in a length modifier ("%5lu", "%08lX", "%hu") takes the letter
        // that follows, so its argument is read by its real type.
        ascii[span] = static_cast<char>(p[span]);
        if (ZIM_FormatParseConversion(ascii, span + 1, impliedLong, c) == ZIMFormatParse::kComplete) {
            ++span;
            parsed = ZIMFormatParse::kComplete;
        }
    }
    if (parsed != ZIMFormatParse::kComplete) {
        sink.Units(start, (p - start) + span);
        return span;
    }
    ZIMFormatValue v;
    ZIM_FormatReadArguments(c, args, v);
    char scratch[kScratchWide];
    ZIM_FormatConversion(c, v, scratch, scratchSize);
    sink.Text(scratch);
    sink.Units(p + c.used, span - c.used);  // the 'd' or 'x' after a letter that ends a spec
    return span;
}

// The walk. wide selects the UTF-16 dialect's set of directives.
template <typename Unit, typename Sink>
void Walk(const Unit* f, long len, va_list* args, bool wide, Sink& sink)
{
    const char* nothingLetters = wide ? "AFLNPTm" : "AFLMNPSTm";
    long scratchSize = wide ? kScratchWide : kScratch8;
    long i = 0;
    while (i < len && !sink.Failed()) {
        if (f[i] != '%') {
            long run = i;
            while (run < len && f[run] != '%')
                ++run;
            sink.Units(f + i, run - i);
            i = run;
            continue;
        }
        const Unit* p = f + i + 1;
        long n = len - i - 1;
        Unit c = n > 0 ? p[0] : 0;
        char buf[64];
        if (n == 0) {
            sink.Units(f + i, 1);  // a "%" that ends the format stands for itself
            i = len;
        } else if (c == 's') {
            const char* s = va_arg(*args, const char*);
            sink.Text(s != nullptr ? s : kNullText);
            i += 2;
        } else if (wide && c == 'S') {
            const unsigned short* s = va_arg(*args, const unsigned short*);
            if (s != nullptr)
                sink.Wide(s);
            else
                sink.Text(kNullText);
            i += 2;
        } else if (StartsWith(p, n, "ld")) {
            snprintf(buf, sizeof buf, "%ld", va_arg(*args, long));
            sink.Text(buf);
            i += 3;
        } else if (StartsWith(p, n, "lu") || StartsWith(p, n, "lx") || StartsWith(p, n, "lX")) {
            unsigned long v = va_arg(*args, unsigned long);
            snprintf(buf, sizeof buf, p[1] == 'u' ? "%lu" : (p[1] == 'x' ? "%lx" : "%lX"), v);
            sink.Text(buf);
            i += 3;
        } else if (c == 'l') {
            i += 2 + CConversion(f + i, p + 1, n - 1, true, args, scratchSize, sink);
        } else if (StartsWith(p, n, "LF")) {
            sink.Text("\r");
            i += 3;
        } else if (StartsWith(p, n, "TIME")) {
            CString when;
            when.ToAnsiDate(static_cast<long>(time(nullptr)));
            sink.Text(when.Get());
            i += 5;
        } else if (StartsWith(p, n, "NAME")) {
            const char* name = gApplicationName != nullptr ? gApplicationName() : nullptr;
            if (name != nullptr)
                sink.Text(name);
            i += 5;
        } else if (!wide && StartsWith(p, n, "FN")) {
            const char* path = va_arg(*args, const char*);
            if (path == nullptr) {
                sink.Text(kNullText);
            } else {
                // A bare name without separators is its own file name.
                CString name(const_cast<char*>(path));
                ZIM_ExtractFileName(name, nullptr);
                sink.Text(name.Get());
            }
            i += 3;
        } else if (!wide && StartsWith(p, n, "FD")) {
            i += 3;
        } else if (StartsWith(p, n, "mm") || StartsWith(p, n, "AN")) {
            MeasureText(va_arg(*args, CFixedValue*), static_cast<char>(c), sink);
            i += 3;
        } else if (StartsWith(p, n, "PER")) {
            MeasureText(va_arg(*args, CFixedValue*), 'P', sink);
            i += 4;
        } else if (!wide && StartsWith(p, n, "MM")) {
            char fixed[32];
            FixedText(static_cast<int32_t>(va_arg(*args, int)), fixed);
            sink.Text(fixed);
            i += 3;
        } else if (!wide && StartsWith(p, n, "STR(")) {
            i += 5 + StringListItem(p + 4, n - 4, sink);
        } else if (c != 0 && c < 0x80 && strchr(nothingLetters, static_cast<char>(c)) != nullptr) {
            i += 1;  // the per-cent sign prints nothing; the letter is copied as text
        } else if (c == '%') {
            // Two per-cent signs print one and take no argument (the C library prints the
            // spec "%%..." as text, so reading a value for it would read past the arguments).
            sink.Units(p, 1);
            i += 2;
        } else {
            i += 1 + CConversion(f + i, p, n, false, args, scratchSize, sink);
        }
    }
}

}  // namespace

void ZIM_SetApplicationNameHook(ZIM_ApplicationNameHook hook)
{
    gApplicationName = hook;
}

short ZIM_Vsprintf(CString& out, char* format, va_list args)
{
    NarrowSink sink;
    if (sink.Failed()) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    va_list walk;
    va_copy(walk, args);
    Walk(format != nullptr ? format : ZIM_Lit(""), ZIM_StrLen(format), &walk, false, sink);
    va_end(walk);
    // A text cut short by a failed allocation is not handed out as the result.
    if (sink.Failed() || out.Set(sink.Result()) != 0) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    return 1;
}

short ZIM_Sprintf(CString& out, char* format, ...)
{
    va_list args;
    va_start(args, format);
    short r = ZIM_Vsprintf(out, format, args);
    va_end(args);
    return r;
}

bool ZIM_FormatWideInto(CZIMFormatWideText& text, const unsigned short* format, va_list args)
{
    WideSink sink(text);
    va_list walk;
    va_copy(walk, args);
    long len = format != nullptr ? ZIM_StrLenW(const_cast<unsigned short*>(format)) : 0;
    Walk(format, len, &walk, true, sink);
    va_end(walk);
    if (sink.Failed()) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return false;
    }
    return true;
}
