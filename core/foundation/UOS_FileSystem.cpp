// UOS_FileSystem.cpp — COS_FileSystem, the framework path translator: ":PREF", ":TEMP",
// other leading ':', "..:" levels and backslash forms made into full colon paths.
// The special-folder finder declared beside it lives in OS_FindFolder.cpp.
#include "foundation/UOS_FileSystem.h"

#include <cstring>
#include <new>

#include "foundation/UOS_FSSpec.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_FileSystem";

// Room given to the path before translating: the copy made here, and a caller's string.
const long kOwnPathRoom = 1024;
const long kCallerPathRoom = 4096;

void ReplaceBackslashes(char* text)
{
    for (char* p = text; p != nullptr && *p != 0; ++p)
        if (*p == '\\')
            *p = ':';
}

// Replaces the first n characters of path by the folder path; 0 or -108. The text is edited
// in place, so the room given to the string stays.
short ReplaceStart(CString& path, long n, CString& folder)
{
    path.Del(0, n);
    return path.Insert(0, folder.Get());
}

}  // namespace

COS_FileSystem::COS_FileSystem(char* path)
{
    mOwns = 1;
    mPath = new (std::nothrow) CString(path != nullptr ? path : ZIM_Lit(""));
    if (mPath == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        MarkFailed(__LINE__);
        return;
    }
    if (mPath->IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        delete mPath;
        mPath = nullptr;
        MarkFailed(__LINE__);
        return;
    }
    short err = mPath->GetSize() < kOwnPathRoom ? mPath->SetSize(kOwnPathRoom) : 0;
    if (err == 0)
        err = TranslateZIMPath();
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        MarkFailed(__LINE__);
    }
}

COS_FileSystem::COS_FileSystem(CString* path) : COS_FileSystem(path, kCallerPathRoom) {}

COS_FileSystem::COS_FileSystem(CString* path, long room)
{
    mOwns = 0;
    mPath = path;
    if (mPath == nullptr || mPath->IsConstructFailed()) {
        ZIM_TraceConstructFailed(kSourceFile, __LINE__);
        mPath = nullptr;
        MarkFailed(__LINE__);
        return;
    }
    // Only ever grown: a longer text must not be cut to the room.
    short err = mPath->GetSize() < room ? mPath->SetSize(room) : 0;
    if (err == 0)
        err = TranslateZIMPath();
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        MarkFailed(__LINE__);
    }
}

COS_FileSystem::~COS_FileSystem()
{
    if (mOwns)
        delete mPath;
}

void COS_FileSystem::MarkFailed(long line)
{
    ZIM_FlagConstructFailed(this, kSourceFile, line);
}

short COS_FileSystem::TranslateZIMPath()
{
    if (mPath == nullptr || mPath->Get() == nullptr)
        return kZIMErr_ConstructFailed;
    short result = 0;

    if (strncmp(mPath->Get(), "..", 2) == 0) {
        // Relative to the application's folder specification: a default specification has
        // no reference folder of its own, so its SetFullPath starts from that one.
        CString relative(*mPath);
        if (relative.IsConstructFailed())
            return kZIMErr_OutOfMemory;
        ReplaceBackslashes(relative.Get());
        COS_FSSpec spec;
        result = spec.SetFullPath(relative.Get());
        if (result == kZIMErr_PathFormUnsupported)
            return result;
        mPath->SetNil();
        short err = mPath->Add(spec.GetPath().Get());
        if (err != 0)
            return err;
    }

    char* text = mPath->Get();
    if (text[0] == '\\')
        ReplaceBackslashes(text);
    if (text[0] != ':')
        return result;

    // The five-character prefixes match case-sensitively and need no ':' behind them, so
    // ":PREFERENCES" is the preferences folder followed by "ERENCES".
    CString folder;
    if (folder.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (strncmp(text, ":PREF", 5) == 0) {
        ZIM_GetPreferencesFolderPath(folder);
        short err = ReplaceStart(*mPath, 5, folder);
        return err != 0 ? err : result;
    }
    if (strncmp(text, ":TEMP", 5) == 0) {
        ZIM_GetTemporaryFolderPath(folder);
        short err = ReplaceStart(*mPath, 5, folder);
        return err != 0 ? err : result;
    }
    ZIM_GetApplicationFolderPath(folder);
    short err = ReplaceStart(*mPath, 0, folder);
    return err != 0 ? err : result;
}
