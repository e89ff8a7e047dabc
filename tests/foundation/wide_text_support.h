// wide_text_support.h — helpers of the wide-string tests: UTF-16 literals as the engine's
// unsigned short units, and wide text shown as readable UTF-8 in expectations and failures.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/OS_DatatypeConverter.h"
#include "qm_test_support.h"

// A UTF-16 literal as units: W(u"abc"). The units are a static copy; never write into them.
#define W(text) ZIM_WSTR(text)

namespace wide_test {

// UTF-16 units as UTF-8; an unpaired surrogate shows as "\x{d83d}" so a split pair is visible.
inline std::string U8(const unsigned short* p, long n = -1)
{
    std::string out;
    if (p == nullptr)
        return "<null>";
    for (long i = 0; n < 0 ? p[i] != 0 : i < n; ++i) {
        uint32_t c = p[i];
        bool high = c >= 0xD800 && c <= 0xDBFF;
        bool nextLow = (n < 0 || i + 1 < n) && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF;
        if (high && nextLow) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            char buf[16];
            snprintf(buf, sizeof buf, "\\x{%x}", static_cast<unsigned>(c));
            out += buf;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

template <typename WideString>
    requires requires(WideString& w) { w.Get(); }
std::string U8(WideString& s)
{
    return U8(s.Get());
}

inline std::vector<unsigned short> Units(const unsigned short* p)
{
    std::vector<unsigned short> out;
    for (; p != nullptr && *p != 0; ++p)
        out.push_back(*p);
    return out;
}

// The wide-text tests' name for T (a literal where a signature takes char*).
inline char* C(const char* s)
{
    return T(s);
}

}  // namespace wide_test
