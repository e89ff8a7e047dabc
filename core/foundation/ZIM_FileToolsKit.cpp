// ZIM_FileToolsKit.cpp — references and POSIX paths of colon paths, bundle recognition and
// the containment test that the copy functions use before they delete anything.
#include "foundation/internal/ZIM_FileToolsKit.h"

#include <cstring>

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFURL.h>

#include "foundation/OS_ColonPaths.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

namespace zim_filekit {

short RefOfColonPath(char* colonPath, FSRef& ref)
{
    memset(&ref, 0, sizeof ref);
    CString posix;
    short err = PosixOfColonPath(colonPath, posix);
    if (err != 0)
        return err;
    return FSPathMakeRef(reinterpret_cast<UInt8*>(posix.Get()), &ref, nullptr);
}

short PosixOfColonPath(char* colonPath, CString& posix)
{
    if (colonPath == nullptr || posix.Set(colonPath) != 0)
        return kZIMErr_PathConversion;
    // Translates framework paths, then turns the colon path into the platform's form.
    return posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 0);
}

short UnicodeName(char* name, CWString& out)
{
    CString text(name != nullptr ? name : ZIM_Lit(""));
    if (text.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    return out.Set(text) == 0 ? 0 : static_cast<short>(kZIMErr_OutOfMemory);
}

bool IsPackageFolder(const FSRef& folder)
{
    CFURLRef url = CFURLCreateFromFSRef(nullptr, &folder);
    if (url == nullptr)
        return false;
    CFDictionaryRef info = CFBundleCopyInfoDictionaryInDirectory(url);
    CFRelease(url);
    if (info == nullptr)
        return false;
    bool package = CFDictionaryGetCount(info) > 0;
    CFRelease(info);
    return package;
}

short PathOfRef(const FSRef& ref, CString& posix)
{
    char path[kOSColonPathMax];
    OSErr err = FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path);
    if (err != noErr)
        return err;
    return posix.Set(path);
}

bool IsSameOrInside(const char* inner, const char* outer)
{
    if (inner == nullptr || outer == nullptr)
        return false;
    size_t n = strlen(outer);
    while (n > 1 && outer[n - 1] == '/')
        --n;
    if (strncmp(inner, outer, n) != 0)
        return false;
    // "/a/bc" is not inside "/a/b"; everything is inside "/".
    return inner[n] == 0 || inner[n] == '/' || (n == 1 && outer[0] == '/');
}

}  // namespace zim_filekit
