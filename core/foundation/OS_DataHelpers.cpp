// OS_DataHelpers.cpp — operating-system helpers for data, text and system values: memory
// blocks, four-character codes, byte order, packed pairs, fixed point, length-prefixed
// strings, character classes, URL escaping, network address and user name, ticks and
// pauses, random numbers and system limits.
#include "foundation/OS_DataHelpers.h"

#include <arpa/inet.h>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <ctype.h>
#include <ifaddrs.h>
#include <locale.h>
#include <net/if.h>
#include <netinet/in.h>
#include <pwd.h>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>
#include <wctype.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/MacMemory.h>
#include <CoreServices/OSUtils.h>

#include "IOS_DateTime.h"
#include "IOS_QXP_Wrapper.h"
#include "IOS_String.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UInPtr.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

// Reads up to four bytes of a C string; the bytes after its end count as 0.
void FirstFourBytes(const char* text, unsigned char out[4])
{
    out[0] = out[1] = out[2] = out[3] = 0;
    if (text == nullptr)
        return;
    for (int i = 0; i < 4 && text[i] != '\0'; ++i)
        out[i] = static_cast<unsigned char>(text[i]);
}

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

void ReverseBytes(unsigned char* p, int count)
{
    for (int i = 0, j = count - 1; i < j; ++i, --j) {
        unsigned char t = p[i];
        p[i] = p[j];
        p[j] = t;
    }
}

// Text of digits with an optional leading sign, nothing else, not empty; bytes from 128 up
// are not digits. This is the test the framework's digit check makes.
bool IsSignedDigitText(const char* text)
{
    if (text == nullptr)
        return false;
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '\0')
        return false;
    for (; *p != '\0'; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

// Classification and case mapping always in the "C" locale, so that a host that sets a
// locale of its own does not change what counts as a letter.
locale_t CLocale()
{
    static locale_t sLocale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    return sLocale;
}

enum class CharClass { Upper, Lower, Alpha, Alnum, Digit, Print };

// Values below 128 go through the byte table, higher ones through the wide classification.
int Classify(CharClass cls, long c)
{
    if (c < 0)
        return 0;
    locale_t loc = CLocale();
    int r = 0;
    if (c < 128) {
        int b = static_cast<int>(c);
        switch (cls) {
        case CharClass::Upper: r = loc ? isupper_l(b, loc) : isupper(b); break;
        case CharClass::Lower: r = loc ? islower_l(b, loc) : islower(b); break;
        case CharClass::Alpha: r = loc ? isalpha_l(b, loc) : isalpha(b); break;
        case CharClass::Alnum: r = loc ? isalnum_l(b, loc) : isalnum(b); break;
        case CharClass::Digit: r = loc ? isdigit_l(b, loc) : isdigit(b); break;
        case CharClass::Print: r = loc ? isprint_l(b, loc) : isprint(b); break;
        }
    } else {
        wint_t w = static_cast<wint_t>(c);
        switch (cls) {
        case CharClass::Upper: r = loc ? iswupper_l(w, loc) : iswupper(w); break;
        case CharClass::Lower: r = loc ? iswlower_l(w, loc) : iswlower(w); break;
        case CharClass::Alpha: r = loc ? iswalpha_l(w, loc) : iswalpha(w); break;
        case CharClass::Alnum: r = loc ? iswalnum_l(w, loc) : iswalnum(w); break;
        case CharClass::Digit: r = loc ? iswdigit_l(w, loc) : iswdigit(w); break;
        case CharClass::Print: r = loc ? iswprint_l(w, loc) : iswprint(w); break;
        }
    }
    return r != 0 ? 1 : 0;
}

long MapCase(bool upper, long c)
{
    if (c < 0)
        return c;
    locale_t loc = CLocale();
    if (c < 128) {
        int b = static_cast<int>(c);
        if (upper)
            return loc ? toupper_l(b, loc) : toupper(b);
        return loc ? tolower_l(b, loc) : tolower(b);
    }
    wint_t w = static_cast<wint_t>(c);
    if (upper)
        return static_cast<long>(loc ? towupper_l(w, loc) : towupper(w));
    return static_cast<long>(loc ? towlower_l(w, loc) : towlower(w));
}

bool gRandomNeedsSeed = true;

// A platform string as Mac Roman bytes; false when a character has no Mac Roman form or
// the string holds a zero character, which a C string cannot carry.
bool MacRomanTextOf(CFStringRef s, std::string& out)
{
    CFIndex length = CFStringGetLength(s);
    for (CFIndex i = 0; i < length; ++i)
        if (CFStringGetCharacterAtIndex(s, i) == 0)
            return false;
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    if (!CFStringGetCString(s, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingMacRoman))
        return false;
    out.assign(buffer.data());
    return true;
}

// System text (UTF-8) as Mac Roman for the framework's 8-bit strings; characters Mac Roman
// lacks become '?'. Bytes that are not UTF-8 are kept as they are.
std::string MacRomanFromSystemText(const char* text)
{
    std::string out = text;
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    if (s == nullptr)
        return out;
    CFIndex length = CFStringGetLength(s);
    std::vector<UInt8> buffer(static_cast<size_t>(length) + 1);
    CFIndex used = 0;
    CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingMacRoman, '?', false, buffer.data(), length, &used);
    CFRelease(s);
    out.assign(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(used));
    return out;
}

// Hands the text, read as Mac Roman, to transform and sets the text to the result in Mac
// Roman: Set's code; kZIMErr_ParamErr without a text; the conversion failure code (also put in the error
// register) when either string cannot be made.
short ReplaceThroughPlatformString(CString* text, CFStringRef (*transform)(CFStringRef))
{
    if (text == nullptr || text->Get() == nullptr)
        return kZIMErr_ParamErr;
    CFStringRef source = CFStringCreateWithCString(nullptr, text->Get(), kCFStringEncodingMacRoman);
    if (source == nullptr)
        return ZIM_Fail(kZIMErr_ConversionFailed);
    CFStringRef changed = transform(source);
    CFRelease(source);
    // The result is copied out rather than taken as the platform's internal C string, which
    // the platform need not have: waiting for that form would leave the text unchanged
    // without a word.
    std::string result;
    bool converted = changed != nullptr && MacRomanTextOf(changed, result);
    if (changed != nullptr)
        CFRelease(changed);
    if (!converted)
        return ZIM_Fail(kZIMErr_ConversionFailed);
    return text->Set(result.data());
}

short FailWith(short code, long line)
{
    return ZIM_TraceFail(code, __FILE__, line);
}

}  // namespace

// --- Memory blocks -----------------------------------------------------------------------

void* OS_BlockMove(const void* source, void* destination, long count)
{
    if (count > 0 && source != nullptr && destination != nullptr)
        memmove(destination, source, static_cast<size_t>(count));
    return destination;
}

void OS_BlockSet(short value, void* destination, long count)
{
    if (count > 0 && destination != nullptr)
        memset(destination, static_cast<unsigned char>(value & 0xFF), static_cast<size_t>(count));
}

void OS_BlockNull(void* destination, long count)
{
    OS_BlockSet(0, destination, count);
}

short OS_BlockCompare(const void* a, const void* b, long count)
{
    if (count <= 0 || a == b)
        return 0;
    if (a == nullptr || b == nullptr)
        return a == nullptr ? -1 : 1;
    int r = memcmp(a, b, static_cast<size_t>(count));
    return static_cast<short>(r < 0 ? -1 : (r > 0 ? 1 : 0));
}

short OS_IsBadReadPtr(const void* pointer)
{
    // Only a null pointer can be recognised; anything else is taken as readable.
    return pointer == nullptr ? 1 : 0;
}

long OS_FreeMem()
{
    return FreeMem();
}

// --- Four-character codes ------------------------------------------------------------------

OSType OS_Str2OSType(const char* text)
{
    unsigned char b[4];
    FirstFourBytes(text, b);
    return (static_cast<OSType>(b[0]) << 24) | (static_cast<OSType>(b[1]) << 16) | (static_cast<OSType>(b[2]) << 8) |
           static_cast<OSType>(b[3]);
}

OSType OS_Str2OSTypeHidden(const char* text)
{
    unsigned char b[4];
    FirstFourBytes(text, b);
    return (static_cast<OSType>(b[3]) << 24) | (static_cast<OSType>(b[2]) << 16) | (static_cast<OSType>(b[1]) << 8) |
           static_cast<OSType>(b[0]);
}

short OS_StrOSTypeCmp(const char* text, OSType code)
{
    return OS_Str2OSType(text) == code ? 1 : 0;
}

OSType OS_Str2OSTypeID(const char* text, char id)
{
    unsigned char b[4];
    FirstFourBytes(text, b);
    b[3] = static_cast<unsigned char>(id);
    OSType value;
    memcpy(&value, b, sizeof value);  // memory order, whatever the host's byte order
    return value;
}

OSType OS_EasyStrOSType(const char* text)
{
    if (!IsSignedDigitText(text))
        return 0xFFFFFFFFU;
    long long value = strtoll(text, nullptr, 10);  // saturates: a long text is not small
    if (static_cast<unsigned long long>(value) < 256ULL)
        return static_cast<OSType>(value);
    return 0xFFFFFFFFU;
}

OSType OS_EasyOSType(OSType code)
{
    char text[5];
    for (int i = 0; i < 4; ++i)
        text[i] = static_cast<char>((code >> (8 * i)) & 0xFF);
    text[4] = '\0';
    return OS_EasyStrOSType(text);
}

// --- Byte order ------------------------------------------------------------------------------

long OS_Char2Int(const void* bytes)
{
    if (bytes == nullptr)
        return 0;
    const unsigned char* b = static_cast<const unsigned char*>(bytes);
    uint32_t v = (static_cast<uint32_t>(b[0]) << 24) | (static_cast<uint32_t>(b[1]) << 16) |
                 (static_cast<uint32_t>(b[2]) << 8) | static_cast<uint32_t>(b[3]);
    return static_cast<long>(static_cast<int32_t>(v));
}

void* OS_Int2Char(long value, void* out)
{
    if (out == nullptr)
        return out;
    // The value's four bytes in reversed order: on this little-endian host the big-endian form.
    uint32_t v = static_cast<uint32_t>(value);
    unsigned char b[4];
    memcpy(b, &v, sizeof b);
    ReverseBytes(b, 4);
    memcpy(out, b, sizeof b);
    return out;
}

void OS_PackBitsInt16(void* value)
{
    if (kHostIsLittleEndian && value != nullptr)
        ReverseBytes(static_cast<unsigned char*>(value), 2);
}

void OS_PackBitsInt32(void* value)
{
    if (kHostIsLittleEndian && value != nullptr)
        ReverseBytes(static_cast<unsigned char*>(value), 4);
}

void OS_PackBitsInt64(void* value)
{
    if (kHostIsLittleEndian && value != nullptr) {
        ReverseBytes(static_cast<unsigned char*>(value), 4);
        ReverseBytes(static_cast<unsigned char*>(value) + 4, 4);
    }
}

// --- Packed pairs and fixed point ------------------------------------------------------------

long OS_SetHiLo(unsigned short first, unsigned short second)
{
    uint32_t packed = (static_cast<uint32_t>(second) << 16) | static_cast<uint32_t>(first);
    return static_cast<long>(static_cast<int32_t>(packed));
}

short OS_GetHi(long value)
{
    return static_cast<short>(static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFU));
}

short OS_GetLo(long value)
{
    // The shift works on the 32-bit value: shifting the 64-bit long would bring bits 32-47
    // into the result.
    int32_t v = static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<short>(v >> 16);
}

short FixedToInt16(Fixed value)
{
    return static_cast<short>(static_cast<int32_t>(value) >> 16);
}

Fixed Int16ToFixed(short value)
{
    return static_cast<Fixed>(static_cast<uint32_t>(static_cast<int32_t>(value)) << 16);
}

// --- Length-prefixed strings ------------------------------------------------------------------

char* OS_C2P(char* text)
{
    if (text == nullptr)
        return text;
    // A length byte holds at most 255: longer texts keep their first 255 characters rather
    // than a length of n mod 256, which would keep only a few of them.
    size_t n = strlen(text);
    if (n > 255)
        n = 255;
    memmove(text + 1, text, n);
    text[0] = static_cast<char>(static_cast<unsigned char>(n));
    return text;
}

char* OS_P2C(char* text)
{
    if (text == nullptr)
        return text;
    size_t n = static_cast<unsigned char>(text[0]);
    memmove(text, text + 1, n);
    text[n] = '\0';
    return text;
}

char* OS_WIN_C2P(char* text)
{
    return OS_C2P(text);
}

char* OS_WIN_P2C(char* text)
{
    return OS_P2C(text);
}

char* OS_P2C_CPY(char* destination, const char* pascalSource)
{
    if (destination == nullptr || pascalSource == nullptr)
        return destination;
    size_t n = static_cast<unsigned char>(pascalSource[0]);
    memmove(destination, pascalSource + 1, n);
    destination[n] = '\0';
    return destination;
}

char* OS_C2P_CPY(char* destination, const char* cSource)
{
    if (destination == nullptr || cSource == nullptr)
        return destination;
    // The same bytes as copying the whole text and converting it, without writing the
    // characters that the length byte cannot count.
    size_t n = strlen(cSource);
    if (n > 255)
        n = 255;
    memmove(destination + 1, cSource, n);
    destination[0] = static_cast<char>(static_cast<unsigned char>(n));
    return destination;
}

char* OS_PASCAL_CPY(char* destination, const char* pascalSource)
{
    if (destination == nullptr || pascalSource == nullptr)
        return destination;
    memmove(destination, pascalSource, static_cast<size_t>(static_cast<unsigned char>(pascalSource[0])) + 1);
    return destination;
}

// --- Character classes ---------------------------------------------------------------------------

int zim_isupper(int c)
{
    return Classify(CharClass::Upper, c);
}

int zim_islower(int c)
{
    return Classify(CharClass::Lower, c);
}

int zim_isalpha(int c)
{
    return Classify(CharClass::Alpha, c);
}

int zim_isalnum(int c)
{
    return Classify(CharClass::Alnum, c);
}

int zim_isdigit(int c)
{
    if (c > 255)
        return 0;
    return Classify(CharClass::Digit, c);
}

int zim_isprint(int c)
{
    return Classify(CharClass::Print, c);
}

int zim_toupper(int c)
{
    return static_cast<int>(MapCase(true, c));
}

int zim_tolower(int c)
{
    return static_cast<int>(MapCase(false, c));
}

int zim_wisupper(unsigned short c)
{
    return Classify(CharClass::Upper, c);
}

int zim_wislower(unsigned short c)
{
    return Classify(CharClass::Lower, c);
}

int zim_wisalpha(unsigned short c)
{
    return Classify(CharClass::Alpha, c);
}

int zim_wisalnum(unsigned short c)
{
    return Classify(CharClass::Alnum, c);
}

int zim_wisdigit(unsigned short c)
{
    return Classify(CharClass::Digit, c);
}

int zim_wisprint(unsigned short c)
{
    return Classify(CharClass::Print, c);
}

unsigned short zim_wtoupper(unsigned short c)
{
    return static_cast<unsigned short>(MapCase(true, c));
}

unsigned short zim_wtolower(unsigned short c)
{
    return static_cast<unsigned short>(MapCase(false, c));
}

// --- URL escaping -------------------------------------------------------------------------------------

short OS_UrlEncoding(CString* text)
{
    // The escaped text is 7-bit, so it always has a Mac Roman form.
    return ReplaceThroughPlatformString(text, [](CFStringRef source) {
        return CFURLCreateStringByAddingPercentEscapes(nullptr, source, nullptr, nullptr, kCFStringEncodingUTF8);
    });
}

short OS_UrlDecoding(CString* text)
{
    // Decoding replaces the escapes; running the escaping a second time, as a decoder that
    // mirrors the encoder would, escapes the percent signs again instead.
    return ReplaceThroughPlatformString(text, [](CFStringRef source) {
        return CFURLCreateStringByReplacingPercentEscapesUsingEncoding(nullptr, source, CFSTR(""),
                                                                       kCFStringEncodingUTF8);
    });
}

// --- Network ---------------------------------------------------------------------------------------

short OS_InializeNetwork()
{
    return 0;
}

short OS_GetTCPIP_Addr_From_This_Computer(IOS_String* out)
{
    if (out == nullptr)
        return kZIMErr_ParamErr;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return FailWith(kZIMErr_HostFailure, __LINE__);
    char address[256] = {0};
    for (struct ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        const struct sockaddr_in* in = reinterpret_cast<const struct sockaddr_in*>(entry->ifa_addr);
        if (inet_ntop(AF_INET, &in->sin_addr, address, sizeof address) != nullptr)
            break;
        address[0] = '\0';
    }
    freeifaddrs(list);
    if (address[0] == '\0')
        return FailWith(kZIMErr_NotFound, __LINE__);
    short err = out->Set(address);
    if (err != 0)
        return FailWith(err, __LINE__);
    return 0;
}

short OS_GetNetworkUserName(IOS_String* out, short full)
{
    if (out == nullptr)
        return kZIMErr_ParamErr;
    struct passwd entry {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_name == nullptr) {
        return ZIM_Fail(kZIMErr_NotFound);
    }
    std::string name = found->pw_name;
    if (full != 0 && found->pw_gecos != nullptr) {
        // The comment field holds the full name first, then other fields after commas.
        std::string comment = found->pw_gecos;
        std::string fullName = comment.substr(0, comment.find(','));
        if (!fullName.empty())
            name = fullName;
    }
    std::string text = MacRomanFromSystemText(name.c_str());
    return out->Set(text.data());
}

// --- Ticks, pauses, sounds -----------------------------------------------------------------------

unsigned long OS_TickCount()
{
    return TickCount();
}

unsigned long ZIM_TickCount()
{
    return TickCount();
}

unsigned long OS_MiniTickCount()
{
    return 0;
}

unsigned long OS_MiniTickCountSecond()
{
    return 0;
}

void OS_Sleep(long seconds)
{
    if (seconds <= 0)
        return;
    struct timespec left {};
    left.tv_sec = static_cast<time_t>(seconds);
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void OS_Beep()
{
    SysBeep(1);
}

void OS_DebugBeep() {}

short OS_MacSendMouseDown()
{
    return 0;
}

short OS_MacSendMouseDownToWindowTitleBar()
{
    return 0;
}

// --- Random numbers ------------------------------------------------------------------------------------

short OS_InitRandom()
{
    if (!gRandomNeedsSeed)
        return 0;
    // The date-time service's count: whole seconds since 1904, local time. Until a seeding
    // succeeds every call tries again.
    InPtr<IOS_DateTime> now(kZIMObjDateTime);
    if (now == nullptr)
        return kZIMErr_Missing;
    short err = now->SetCurTime();
    unsigned long seconds = 0;
    if (err == 0)
        err = now->ToUInt(&seconds);
    if (err != 0)
        return err;
    srand(static_cast<unsigned int>(seconds));
    gRandomNeedsSeed = false;
    return 0;
}

long OS_Random()
{
    OS_InitRandom();
    return static_cast<long>(rand());
}

unsigned short OS_GetRandom(unsigned short low, unsigned short high)
{
    uint32_t r = static_cast<uint32_t>(OS_Random()) % 65536U;
    uint32_t span = (static_cast<uint32_t>(high) - static_cast<uint32_t>(low) + 1U) % 65536U;
    return static_cast<unsigned short>(low + (r * span) / 65536U);
}

// --- System values -------------------------------------------------------------------------------------

short OS_GetMaximumFilesOpen(long& count)
{
    struct rlimit limit {};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return static_cast<short>(errno);
    rlim_t value = limit.rlim_max != RLIM_INFINITY ? limit.rlim_max : limit.rlim_cur;
    count = value > static_cast<rlim_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(value);
    return 0;
}

short OS_SetMaximumFilesOpen(long count)
{
    // A negative count would turn into "unlimited" as the system's unsigned limit type.
    if (count < 0)
        return EINVAL;
    struct rlimit limit {};
    limit.rlim_cur = static_cast<rlim_t>(count);
    limit.rlim_max = static_cast<rlim_t>(count);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
        return static_cast<short>(errno);
    return 0;
}

long OS_Make_O_IGNORED(long value)
{
    // Only a QuarkXPress host's wrapper knows the answer; without one it is 0.
    InPtr<IOS_QXP_Wrapper> wrapper(kZIMObjQXPWrapper);
    return wrapper != nullptr ? wrapper->Make_O_IGNORED(value) : 0;
}
