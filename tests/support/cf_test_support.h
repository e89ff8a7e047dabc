// cf_test_support.h — what the tests of the platform strings share: a platform string read
// back as UTF-8 text of any length.
#pragma once

#include <string>

#include <CoreFoundation/CoreFoundation.h>

namespace qm_test {

// The string's text in UTF-8 (a character without a UTF-8 form as '?'); "<null>" for none.
inline std::string Text(CFStringRef s)
{
    if (s == nullptr)
        return "<null>";
    CFIndex bytes = 0;
    CFIndex n = CFStringGetLength(s);
    CFStringGetBytes(s, CFRangeMake(0, n), kCFStringEncodingUTF8, '?', false, nullptr, 0, &bytes);
    std::string out(static_cast<size_t>(bytes), '\0');
    CFStringGetBytes(s, CFRangeMake(0, n), kCFStringEncodingUTF8, '?', false, reinterpret_cast<UInt8*>(out.data()),
                     bytes, &bytes);
    return out;
}

}  // namespace qm_test
