// OS_ColonPaths.cpp — colon paths of file specifications and POSIX paths of colon paths,
// converting between the framework's Mac Roman text and the platform's UTF-8.
#include "foundation/OS_ColonPaths.h"

#include <cstring>

#include "foundation/OS_DataHelpers.h"

#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "QMExtensions.h"
#include "foundation/ZIM_globale.h"

// Path conversions pass through POSIX form in fixed stack buffers, and text changes encoding at
// the edge: to Mac Roman last on the way out, to UTF-8 first on the way back. Both clear out
// first, so early returns leave it empty. The two text rules below work on bytes and touch no
// file.
short OS_ColonPathOfFSSpec(const FSSpec& spec, CString& out)
{
    out.SetNil();
    char posix[kOSColonPathMax];
    OSErr err = QMFSSpecToPosix(&spec, posix, sizeof posix);
    if (err != noErr)
        return err == paramErr ? static_cast<short>(kZIMErr_PathConversion) : err;
    char colon[kOSColonPathMax];
    err = QMPosixToColonPath(posix, colon, sizeof colon);
    if (err != noErr)
        return kZIMErr_PathConversion;
    if (!out.SetUTF(colon, 0, kZIMUTF_FromUTF8 | kZIMUTF_ToMacRoman)) {
        out.SetNil();
        return kZIMErr_PathConversion;
    }
    // A volume's root arrives as "Disk:" and leaves as "Disk".
    if (out.LastChar() == ':')
        out.ShrinkRight(1);
    return 0;
}

short OS_PosixPathOfColonPath(char* colonPath, CString& out)
{
    out.SetNil();
    CString utf8;
    if (utf8.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (!utf8.SetUTF(colonPath != nullptr ? colonPath : ZIM_Lit(""), 0,
                     kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8))
        return kZIMErr_PathConversion;
    char posix[kOSColonPathMax];
    OSErr err = QMColonPathToPosix(utf8.Get(), posix, sizeof posix);
    if (err != noErr)
        return err == paramErr ? static_cast<short>(kZIMErr_PathConversion) : err;
    short setErr = out.Set(posix);
    return setErr;
}

short OS_LastPathElement(char* path, CString& out)
{
    if (path == nullptr)
        return 0;
    long len = static_cast<long>(strlen(path));
    char sep = ':';
    if (path[0] == '\\' || (len > 2 && path[1] == ':' && path[2] == '\\'))
        sep = '\\';
    long end = len;   // the element ends before this offset
    // For "Disk:Folder:" (length 12) end becomes 11, the scan stops at offset 4, and the name is
    // the 6 bytes from offset 5.
    if (len > 0 && path[len - 1] == sep)
        end = len - 1;
    long p = end - 1;
    while (p >= 0 && path[p] != sep)
        --p;
    // A trailing separator alone does not count: "Disk:" gives 0, like "Disk".
    if (p < 0)
        return 0;
    CString name(path + p + 1, end - p - 1, 0);
    out.Set(name);
    return 1;
}

short OS_SamePathText(char* a, char* b)
{
    const char* p = a != nullptr ? a : "";
    const char* q = b != nullptr ? b : "";
    // Colons are skipped before the end test, so "Disk:A:" equals "diska", and trailing colons
    // never decide the result.
    for (;;) {
        while (*p == ':')
            ++p;
        while (*q == ':')
            ++q;
        if (*p == 0 || *q == 0)
            return *p == *q ? 1 : 0;
        // The casts keep bytes from 128 up positive where char is signed; zim_toupper returns
        // negative values unmapped.
        if (zim_toupper(static_cast<unsigned char>(*p)) != zim_toupper(static_cast<unsigned char>(*q)))
            return 0;
        ++p;
        ++q;
    }
}
