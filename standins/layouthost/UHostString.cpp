// UHostString.cpp — HostString: conversions between UTF-16, UTF-8 and Mac Roman, and numbers.
#include "layouthost/LHHostString.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "CoreFoundation/QMMacRoman.h"
#include "layouthost/LHStream.h"

namespace lh {

// Converts text between UTF-16, UTF-8 and Mac Roman, passes strings through a stream and turns
// numbers into text and back. The UTF-8 decoder takes one character at an index that must lie
// inside the string and moves the index on, which lets the widening loop run to the end of the
// text. Malformed text does not stop a conversion: broken UTF-8 and lone surrogates become U+FFFD,
// and a character that Mac Roman lacks becomes a question mark.
bool DecodeUTF8At(const std::string& s, size_t& i, uint32_t* codePoint)
{
    static const uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's high bits give the number of bytes that follow: 0xE2 >> 4 is 14, so two. A
    // stray continuation byte, or 0xF8 and above, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    uint32_t cp = c;
    bool good = extra >= 0 && i + extra < s.size();
    if (good && extra > 0) {
        // The mask leaves the lead byte's payload bits, and each following byte adds six: E2 82 AC
        // gives 2, then 0x82, then 0x20AC.
        cp = c & (0x3F >> extra);
        for (int k = 1; k <= extra && good; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            good = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Refuses overlong forms (C0 80 decodes to 0, below the minimum of 0x80), surrogates and
        // values past the end of Unicode.
        good = good && cp >= kMin[extra] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    }
    // A bad sequence uses up one byte only, so a valid character right behind it is still found
    // and a caller's loop moves on in either case.
    i += good ? extra + 1 : 1;
    if (codePoint != nullptr)
        *codePoint = good ? cp : 0xFFFD;
    return good;
}

WideString UTF8ToWide(const std::string& s)
{
    // The leading ASCII run, most often the whole text (paths, names), goes across in one
    // pass without a check per unit; the decoder takes the rest.
    size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) < 0x80)
        ++i;
    WideString out(i, u'\0');
    std::copy(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(i), out.begin());
    if (i == s.size())
        return out;
    out.reserve(s.size());  // never more units than bytes
    while (i < s.size()) {
        uint32_t cp;
        DecodeUTF8At(s, i, &cp);
        if (cp >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits make 0xD83D, its lower ten bits
            // 0xDE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

void AppendUTF8(std::string& out, const char16_t* w, size_t n)
{
    // The leading ASCII run as one block, as above.
    size_t i = 0;
    while (i < n && w[i] < 0x80)
        ++i;
    const size_t start = out.size();
    out.resize(start + i);
    std::copy(w, w + i, out.begin() + static_cast<std::ptrdiff_t>(start));
    if (i == n)
        return;
    // Three bytes a unit are enough: a surrogate pair is two units but only four bytes.
    out.reserve(out.size() + 3 * (n - i));
    for (; i < n; ++i) {
        uint32_t cp = w[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            // The low surrogate went into this code point and must not be read again.
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

std::string WideToUTF8(const WideString& w)
{
    std::string out;
    out.reserve(w.size());  // exact for ASCII, the common case of paths
    AppendUTF8(out, w.data(), w.size());
    return out;
}

HostString HostString::FromUTF8(const std::string& utf8)
{
    return HostString(UTF8ToWide(utf8));
}

// A negative length reads up to the terminating zero; otherwise exactly that many bytes are taken,
// zeros included. Null text gives an empty string.
HostString HostString::FromSystem(const char* text, long length)
{
    HostString s;
    if (text == nullptr)
        return s;
    for (long i = 0; length < 0 ? text[i] != 0 : i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        s.mText.push_back(c < 0x80 ? c : kQMMacRomanHigh[c - 0x80]);
    }
    return s;
}

std::string HostString::GrabCString() const
{
    std::string out;
    for (char16_t ch : mText) {
        if (ch < 0x80) {
            out.push_back(static_cast<char>(ch));
            continue;
        }
        char byte = '?';
        for (int k = 0; k < 128; ++k) {
            if (kQMMacRomanHigh[k] == ch) {
                byte = static_cast<char>(0x80 + k);
                break;
            }
        }
        out.push_back(byte);
    }
    return out;
}

// The stream holds a 32-bit count of UTF-16 units, then each unit as 16 bits. A read that fails
// leaves the string empty.
bool HostString::ReadWrite(Stream* stream)
{
    if (stream->IsWriting()) {
        int32_t count = static_cast<int32_t>(mText.size());
        stream->XferInt32(count);
        for (char16_t c : mText) {
            int16_t unit = static_cast<int16_t>(c);
            stream->XferInt16(unit);
        }
        return stream->GetState() == kStreamOK;
    }
    mText.clear();
    int32_t count = 0;
    stream->XferInt32(count);
    if (count < 0)
        return false;
    // One unit at a time: a count the data cannot back ends with the data, not with an
    // allocation of its size.
    for (int32_t i = 0; i < count && stream->GetState() == kStreamOK; ++i) {
        int16_t unit = 0;
        stream->XferInt16(unit);
        mText.push_back(static_cast<char16_t>(static_cast<uint16_t>(unit)));
    }
    if (stream->GetState() != kStreamOK) {
        mText.clear();
        return false;
    }
    return true;
}

std::string HostString::GetUTF8() const
{
    return WideToUTF8(mText);
}

void HostString::AppendNumber(PMReal value, int precision, bool trailingZeros, bool plusSign)
{
    if (precision < 0)
        precision = 0;
    if (precision > 12)
        precision = 12;
    char buf[64];
    snprintf(buf, sizeof buf, "%.*f", precision, value);
    std::string text = buf;
    // Only digits behind a point are trimmed: 2.50 becomes 2.5 and 3.00 becomes 3, but 100 at
    // precision 0 keeps its zeros.
    if (!trailingZeros && text.find('.') != std::string::npos) {
        while (text.back() == '0')
            text.pop_back();
        if (text.back() == '.')
            text.pop_back();
    }
    // A small negative value can round to nothing: -0.001 at precision 2 prints as -0.00, which
    // trimming turns into -0.
    if (text == "-0")
        text = "0";
    if (plusSign && value > 0 && text != "0")
        text.insert(text.begin(), '+');
    AppendUTF8(text);
}

// The number must reach the end of the text: 12pt is refused, as is an empty string or an
// infinity. A refusal returns 0, which only ok tells apart from a real zero.
PMReal HostString::GetAsNumber(bool* ok) const
{
    std::string text = GetUTF8();
    const char* start = text.c_str();
    char* end = nullptr;
    PMReal v = std::strtod(start, &end);
    bool good = end != start && *end == 0 && std::isfinite(v);
    if (ok != nullptr)
        *ok = good;
    return good ? v : 0;
}

}  // namespace lh
