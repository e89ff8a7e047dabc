// OS_SystemValues.cpp — the system values read through the Cocoa bridge: the operating-system
// version and the user's preferred language. The other helpers are in OS_DataHelpers.cpp.
#include "foundation/CocoaWrapper.h"
#include "foundation/OS_DataHelpers.h"

short OS_Version(long* major, long* minor, long* bugFix)
{
    if (minor != nullptr)
        *minor = 0;
    if (bugFix != nullptr)
        *bugFix = 0;
    return WrapperGetOSVersion(major, minor, bugFix);
}

short OS_GetSystemLanguage()
{
    CFStringRef language = WrapperGetPreferredLanguage();
    if (language == nullptr)
        return 2;
    bool german = CFStringCompare(language, CFSTR("de"), kCFCompareCaseInsensitive) == kCFCompareEqualTo;
    CFRelease(language);
    return german ? 1 : 2;
}
