// OS_Shell.cpp — OS_ShellOpenDocument: a colon path as a file URL, handed to Launch Services.
#include "platform/OS_Shell.h"

#include <Carbon/Carbon.h>

#include "foundation/OS_ColonPaths.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

short OS_ShellOpenDocument(char* path)
{
    if (path == nullptr)
        return ZIM_Fail(paramErr);
    CString posix;
    short err = OS_PosixPathOfColonPath(path, posix);
    if (err != 0)
        return ZIM_Fail(err);
    CFStringRef text = CFStringCreateWithCString(nullptr, posix.Get(), kCFStringEncodingUTF8);
    if (text == nullptr)
        return ZIM_Fail(paramErr);
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    if (url == nullptr)
        return ZIM_Fail(paramErr);
    OSStatus status = LSOpenCFURLRef(url, nullptr);
    CFRelease(url);
    return ZIM_Fail(static_cast<short>(status));
}
