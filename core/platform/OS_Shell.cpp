// OS_Shell.cpp — web pages, documents and folders handed to Launch Services: a colon path
// becomes a file URL with every special character escaped.
#include "platform/OS_Shell.h"

#include <Carbon/Carbon.h>

#include "foundation/OS_ColonPaths.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

// Hands documents, folders and web addresses to Launch Services as CFURL objects, releasing each
// Core Foundation object once it has served. A document's colon path is first turned into a POSIX
// path, and a failure there ends the call before any object is made; folders take the same route
// as documents. The system's result passes through ZIM_Fail on its way back.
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

short OS_ShellOpenWebpage(char* url)
{
    if (url == nullptr)
        return 0;
    // The text is taken as a finished URL, without the path conversion and escaping a document
    // path gets.
    CFStringRef text = CFStringCreateWithCString(nullptr, url, kCFStringEncodingMacRoman);
    CFURLRef made = text != nullptr ? CFURLCreateWithString(nullptr, text, nullptr) : nullptr;
    if (text != nullptr)
        CFRelease(text);
    if (made == nullptr)
        return 0;
    OSStatus status = LSOpenCFURLRef(made, nullptr);
    CFRelease(made);
    return ZIM_Fail(static_cast<short>(status));
}

short OS_ShellShowFolder(char* path)
{
    return OS_ShellOpenDocument(path);
}

short OS_ShellSearchFile()
{
    return 0;
}
