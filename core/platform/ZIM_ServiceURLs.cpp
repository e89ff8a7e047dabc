// ZIM_ServiceURLs.cpp — file URLs through the file-system service. The service marks URLs
// it makes from path text as a folder's; readers want the file itself, so the URL is made
// anew from its file-system form.
#include "platform/ZIM_ServiceURLs.h"

#include <CoreServices/Files.h>

#include <climits>
#include <cstring>

#include "IOS_FileSystem.h"
#include "ZIM_ObjectIds.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"

short ZIM_FileURLForPath(IOS_WString* path, bool mustExist, CFURLRef* out)
{
    *out = nullptr;
    IOS_FileSystem* location = static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr));
    if (location == nullptr)
        return kZIMErr_NewFailed;
    CFURLRef url = nullptr;  // the service's own, valid while it lives
    short err = location->Initialize(path, nullptr, nullptr);
    if (err == 0 && mustExist) {
        FSRef ref;
        if (location->GetFSRef(&ref) != 0)
            err = kZIMErr_FileNotFound;
    }
    if (err == 0)
        err = location->GetCFURLRef(&url);
    char posix[PATH_MAX];
    if (err == 0 && !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(posix), sizeof posix))
        err = kZIMErr_NoPathOrName;
    location->Release();
    if (err != 0)
        return err;
    size_t n = strlen(posix);
    while (n > 1 && posix[n - 1] == '/')
        posix[--n] = '\0';
    CFStringRef text = CFStringCreateWithCString(nullptr, posix, kCFStringEncodingUTF8);
    if (text == nullptr)
        return kZIMErr_NoPathOrName;
    *out = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false);
    CFRelease(text);
    return *out != nullptr ? 0 : kZIMErr_OutOfMemory;
}
