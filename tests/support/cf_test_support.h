// cf_test_support.h — what the tests of the platform strings and bundles share: a platform
// string read back as UTF-8 text of any length, a bundle object for a folder, the colon form
// of a POSIX path.
#pragma once

#include <climits>
#include <string>

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreServices/Files.h>
#include "QMExtensions.h"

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

// The bundle object of a bundle folder (POSIX path); null when none can be made. The caller
// releases it.
inline CFBundleRef MakeBundleRef(const std::string& folder)
{
    CFStringRef path = CFStringCreateWithCString(kCFAllocatorDefault, folder.c_str(), kCFStringEncodingUTF8);
    CFURLRef url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, path, kCFURLPOSIXPathStyle, true);
    CFRelease(path);
    CFBundleRef bundle = CFBundleCreate(kCFAllocatorDefault, url);
    CFRelease(url);
    return bundle;
}

// The colon form of a POSIX path, without a trailing ':'; empty when it has none.
inline std::string ColonPath(const std::string& posix)
{
    char out[PATH_MAX];
    if (QMPosixToColonPath(posix.c_str(), out, sizeof out) != noErr)
        return std::string();
    std::string text(out);
    if (!text.empty() && text.back() == ':')
        text.pop_back();
    return text;
}

}  // namespace qm_test
