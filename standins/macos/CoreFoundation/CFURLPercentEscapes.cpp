// CFURLPercentEscapes.cpp — percent escaping of URL strings over the stand-in's platform
// strings: the character conversion is CFString's, the escaping rules are kept here.
#include "CoreFoundation/CFURLPercentEscapes.h"

#include <string>
#include <vector>

#include "ZIM_HexDigit.h"

namespace {

// The characters a URL may hold as they are: the unreserved and reserved characters of
// the URL syntax, '#' (it opens the fragment) and the brackets of IPv6 hosts. '%' is not
// among them: a bare '%' is escaped like any other character that does not belong.
bool IsLegalURLCharacter(UniChar c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '*': case '\'': case '(': case ')':
    case ';': case '/': case '?': case ':': case '@': case '&': case '=': case '+': case '$':
    case ',': case '#': case '[': case ']':
        return true;
    default:
        return false;
    }
}

std::vector<UniChar> UnitsOf(CFStringRef s)
{
    std::vector<UniChar> units;
    if (s == nullptr)
        return units;
    CFIndex n = CFStringGetLength(s);
    units.resize(static_cast<size_t>(n));
    if (n > 0)
        CFStringGetCharacters(s, CFRangeMake(0, n), units.data());
    return units;
}

bool Contains(const std::vector<UniChar>& set, UniChar c)
{
    for (UniChar u : set)
        if (u == c)
            return true;
    return false;
}

bool IsHighSurrogate(UniChar c)
{
    return c >= 0xD800 && c <= 0xDBFF;
}

bool IsLowSurrogate(UniChar c)
{
    return c >= 0xDC00 && c <= 0xDFFF;
}

// The bytes of the characters in range in the encoding; false when one has no form there.
bool BytesOf(CFStringRef s, CFRange range, CFStringEncoding encoding, std::string& bytes)
{
    CFIndex needed = 0;
    if (CFStringGetBytes(s, range, encoding, 0, false, nullptr, 0, &needed) != range.length)
        return false;
    bytes.assign(static_cast<size_t>(needed), '\0');
    CFIndex used = 0;
    CFIndex done = CFStringGetBytes(s, range, encoding, 0, false, reinterpret_cast<UInt8*>(bytes.data()), needed,
                                    &used);
    return done == range.length && used == needed;
}

void AppendEscape(std::string& out, unsigned char byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
}

}  // namespace

CFStringRef CFURLCreateStringByAddingPercentEscapes(CFAllocatorRef allocator, CFStringRef originalString,
                                                    CFStringRef charactersToLeaveUnescaped,
                                                    CFStringRef legalURLCharactersToBeEscaped,
                                                    CFStringEncoding encoding)
{
    (void)allocator;
    if (originalString == nullptr || !CFStringIsEncodingAvailable(encoding))
        return nullptr;
    const std::vector<UniChar> units = UnitsOf(originalString);
    const std::vector<UniChar> keep = UnitsOf(charactersToLeaveUnescaped);
    const std::vector<UniChar> force = UnitsOf(legalURLCharactersToBeEscaped);

    std::string out;
    std::string bytes;
    size_t i = 0;
    while (i < units.size()) {
        UniChar c = units[i];
        bool escape = !IsLegalURLCharacter(c) || Contains(force, c);
        if (Contains(keep, c))
            escape = false;
        if (!escape) {
            out += static_cast<char>(c);  // legal characters are all 7-bit
            ++i;
            continue;
        }
        // A surrogate pair is one character: its bytes are escaped together.
        size_t width = (IsHighSurrogate(c) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) ? 2 : 1;
        if (!BytesOf(originalString, CFRangeMake(static_cast<CFIndex>(i), static_cast<CFIndex>(width)), encoding,
                     bytes))
            return nullptr;
        for (char b : bytes)
            AppendEscape(out, static_cast<unsigned char>(b));
        i += width;
    }
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(out.data()),
                                   static_cast<CFIndex>(out.size()), kCFStringEncodingASCII, false);
}

CFStringRef CFURLCreateStringByReplacingPercentEscapesUsingEncoding(CFAllocatorRef allocator,
                                                                    CFStringRef origString,
                                                                    CFStringRef charactersToLeaveEscaped,
                                                                    CFStringEncoding encoding)
{
    (void)allocator;
    if (origString == nullptr || !CFStringIsEncodingAvailable(encoding))
        return nullptr;
    if (charactersToLeaveEscaped == nullptr)
        return CFStringCreateCopy(nullptr, origString);
    const std::vector<UniChar> units = UnitsOf(origString);
    const std::vector<UniChar> keep = UnitsOf(charactersToLeaveEscaped);

    std::vector<UniChar> out;
    out.reserve(units.size());
    size_t i = 0;
    while (i < units.size()) {
        if (units[i] != '%') {
            out.push_back(units[i++]);
            continue;
        }
        // A run of escapes is decoded as one byte sequence: one character may span several.
        size_t runStart = i;
        std::string bytes;
        while (i < units.size() && units[i] == '%') {
            if (i + 2 >= units.size())
                return nullptr;
            int hi = ZIM_HexDigitValue(units[i + 1]);
            int lo = ZIM_HexDigitValue(units[i + 2]);
            if (hi < 0 || lo < 0)
                return nullptr;
            bytes += static_cast<char>((hi << 4) | lo);
            i += 3;
        }
        CFStringRef decoded = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                                      static_cast<CFIndex>(bytes.size()), encoding, false);
        if (decoded == nullptr)
            return nullptr;
        // Characters of the keep set go back as the escapes they came from.
        const std::vector<UniChar> chars = UnitsOf(decoded);
        size_t escapeAt = runStart;
        std::string charBytes;
        size_t k = 0;
        while (k < chars.size()) {
            size_t width = (IsHighSurrogate(chars[k]) && k + 1 < chars.size() && IsLowSurrogate(chars[k + 1])) ? 2 : 1;
            if (!BytesOf(decoded, CFRangeMake(static_cast<CFIndex>(k), static_cast<CFIndex>(width)), encoding,
                         charBytes)) {
                CFRelease(decoded);
                return nullptr;
            }
            size_t escapeEnd = escapeAt + 3 * charBytes.size();
            if (escapeEnd > i)
                escapeEnd = i;  // never past the run, whatever the encoding makes of it
            if (width == 1 && Contains(keep, chars[k]))
                out.insert(out.end(), units.begin() + static_cast<long>(escapeAt),
                           units.begin() + static_cast<long>(escapeEnd));
            else
                out.insert(out.end(), chars.begin() + static_cast<long>(k),
                           chars.begin() + static_cast<long>(k + width));
            escapeAt = escapeEnd;
            k += width;
        }
        CFRelease(decoded);
    }
    return CFStringCreateWithCharacters(nullptr, out.data(), static_cast<CFIndex>(out.size()));
}
