// UOS_FSSpec.cpp — COS_FSSpec: the default (application) folder, framework paths made full
// from a reference folder, folder steps, names and suffixes, comparison and relative paths.
#include "foundation/UOS_FSSpec.h"

#include <cstring>

#include "foundation/OS_ColonPaths.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_FSSpec";

// The folder a program inside a bundle runs from: Name:Contents:MacOS:.
const char kBundleProgramFolder[] = ":Contents:MacOS:";

void ReplaceBackslashes(char* text)
{
    for (char* p = text; p != nullptr && *p != 0; ++p)
        if (*p == '\\')
            *p = ':';
}

// Offset of the first occurrence of part in text; -1 when there is none.
long Position(const char* text, const char* part)
{
    const char* hit = strstr(text != nullptr ? text : "", part != nullptr ? part : "");
    return hit != nullptr ? static_cast<long>(hit - (text != nullptr ? text : "")) : -1;
}

bool InsideBundle(CString& folderPath)
{
    long len = folderPath.Len();
    long tail = static_cast<long>(sizeof kBundleProgramFolder) - 1;
    return len > tail && strcmp(folderPath.Get() + len - tail, kBundleProgramFolder) == 0;
}

}  // namespace

COS_FSSpec::COS_FSSpec()
{
    // Only a missing host interface leaves the default folder unknown; a host that cannot
    // name its kind (type 0) still runs from the current folder.
    long type = ZIM_GetApplicationType();
    if (type <= 0 && ZIM_GetApplicationObject() == nullptr) {
        ZIM_AddErrorf(kSourceFile, 124, 0, kZIMErr_NoDefaultFolder, "");
        return;
    }
    short vRefNum = 0;
    long dirID = 0;
    OSErr err = HGetVol(nullptr, &vRefNum, &dirID);
    FSSpec folder = {};
    if (err == noErr)
        err = FSMakeFSSpec(vRefNum, dirID, nullptr, &folder);
    if (err == noErr)
        err = OS_ColonPathOfFSSpec(folder, mPath);
    if (err == noErr)
        err = mPath.Add(ZIM_Lit(":"));
    if (err != noErr) {
        mPath.SetNil();
        ZIM_AddErrorf(kSourceFile, 124, kZIMErr_NoDefaultFolder, kZIMErr_NoDefaultFolder, "");
        return;
    }
    // A bundled program runs from Name/Contents/MacOS; the application's folder is the one
    // that holds the bundle. A plain program's own folder is the application's folder.
    if ((type & 1) != 0 && InsideBundle(mPath)) {
        for (int level = 0; level < 3; ++level)
            FolderUp();
    }
}

COS_FSSpec::COS_FSSpec(COS_FSSpec& other) : CZIM_Debug(other), mReference(other.mReference), mPath(other.mPath)
{
}

COS_FSSpec::COS_FSSpec(char* path, COS_FSSpec* reference)
{
    mReference = reference != nullptr ? reference : ZIM_GetApplicationFolderSpec();
    short result = SetFullPath(path);
    if (result != 0) {
        COSErr osErr;
        osErr = result;
        ZIM_AddErrorf(kSourceFile, 146, 0, result, "");
    }
}

COS_FSSpec::~COS_FSSpec() = default;

COS_FSSpec* COS_FSSpec::ReferenceFolder()
{
    // Asked for only where a relative path needs it: the application's specification sets
    // its own full path through SetFullPath.
    return mReference != nullptr ? mReference : ZIM_GetApplicationFolderSpec();
}

short COS_FSSpec::SetFullPath(char* path)
{
    const char* text = path != nullptr ? path : "";

    if (strncmp(text, "..", 2) == 0) {
        CString copy(const_cast<char*>(text));
        if (copy.IsConstructFailed())
            return kZIMErr_OutOfMemory;
        if (copy.GetChar(2) == '\\')
            ReplaceBackslashes(copy.Get());
        // One level per leading "..:". Dots that do not make such a level ("..", "..x",
        // "..:...") are no form of this notation: they are refused rather than counted,
        // which could never end.
        long levels = 0;
        const char* rest = copy.Get();
        while (strncmp(rest, "..:", 3) == 0) {
            rest += 3;
            ++levels;
        }
        if (strncmp(rest, "..", 2) == 0)
            return kZIMErr_PathFormUnsupported;
        short err = mPath.Set(ReferenceFolder()->GetPath());
        if (err != 0)
            return err;
        for (long level = 0; level < levels; ++level)
            if (!FolderUp())
                return kZIMErr_PathAboveRoot;
        return mPath.Add(const_cast<char*>(rest));
    }

    if (text[0] == '\\' && text[1] == '\\')
        return kZIMErr_PathFormUnsupported;
    CString given(const_cast<char*>(text));
    if (given.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (text[0] == '\\')
        ReplaceBackslashes(given.Get());
    if (given.GetChar(0) != ':')
        return mPath.Set(given);

    CString full(ReferenceFolder()->GetPath());
    if (full.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    if (full.LastChar() == ':')
        full.ShrinkRight(1);
    short err = full.Add(given.Get());
    if (err != 0)
        return err;
    return mPath.Set(full);
}

short COS_FSSpec::SetFullPath(FSSpec& spec)
{
    if (OS_ColonPathOfFSSpec(spec, mPath) != 0) {
        mPath.SetNil();
        return kZIMErr_NoFullPath;
    }
    if (mPath.LastChar() != ':')
        return mPath.Add(ZIM_Lit(":"));
    return 0;
}

short COS_FSSpec::FolderUp()
{
    char* text = mPath.Get();
    if (text == nullptr)
        return 0;
    long len = mPath.Len();
    if (len > 0 && text[len - 1] == ':') {
        text[--len] = 0;
        long last = len - 1;
        while (last > 0 && text[last] != ':')
            --last;
        if (last <= 0)
            return 0;   // the volume itself: left without its ':'
        text[last + 1] = 0;
        return 1;
    }
    // A file: the folder holding it goes, the name stays.
    long nameColon = len - 1;
    while (nameColon >= 0 && text[nameColon] != ':')
        --nameColon;
    if (nameColon <= 0)
        return 0;
    long folderColon = nameColon - 1;
    while (folderColon >= 0 && text[folderColon] != ':')
        --folderColon;
    if (folderColon < 0)
        return 0;   // directly on the volume
    mPath.Del(folderColon + 1, nameColon - folderColon);
    return 1;
}

void COS_FSSpec::AddFileName(char* name)
{
    if (mPath.LastChar() != ':')
        mPath.Add(ZIM_Lit(":"));
    mPath.Add(name);
}

void COS_FSSpec::RemoveSuffix()
{
    char* text = mPath.Get();
    char* dot = text != nullptr ? strrchr(text, '.') : nullptr;
    if (dot != nullptr && dot > text)
        *dot = 0;
}

void COS_FSSpec::RemoveFilename()
{
    if (mPath.LastChar() == ':')
        mPath.ShrinkRight(1);
    char* text = mPath.Get();
    char* colon = text != nullptr ? strrchr(text, ':') : nullptr;
    if (colon != nullptr && colon > text)
        colon[1] = 0;
}

void COS_FSSpec::GetFileOrFolderName(CString& out)
{
    OS_LastPathElement(mPath.Get(), out);
}

short COS_FSSpec::IsFile()
{
    return mPath.LastChar() != ':' ? 1 : 0;
}

FSRef* COS_FSSpec::GetFSRef(FSRef* ref)
{
    if (ref == nullptr)
        return ref;
    memset(ref, 0, sizeof *ref);
    CString posix;
    if (OS_PosixPathOfColonPath(mPath.Get(), posix) == 0)
        FSPathMakeRef(reinterpret_cast<const UInt8*>(posix.Get()), ref, nullptr);
    return ref;
}

short COS_FSSpec::Compare(char* path)
{
    COS_FSSpec other(path, nullptr);
    return OS_SamePathText(mPath.Get(), other.mPath.Get());
}

short COS_FSSpec::GetRelativePath(CString& out, COS_FSSpec* base)
{
    if (base == nullptr)
        base = ReferenceFolder();
    COS_FSSpec climber(*base);
    char* self = mPath.Get();
    CString relative;
    if (climber.IsConstructFailed() || relative.IsConstructFailed() || self == nullptr)
        return kZIMErr_OutOfMemory;

    if (climber.mPath.Len() == 0)
        return out.Set(self);
    long at = Position(self, climber.mPath.Get());
    if (at > 0)
        return out.Set(self + at - 1);
    if (at == 0) {
        // Inside the base: the rest below it, as a path that starts in the base folder. (A
        // base "Disk:A" written without its ':' is not inside "Disk:AB:f".)
        char* rest = self + climber.mPath.Len();
        if (climber.mPath.LastChar() == ':' || rest[0] == 0 || rest[0] == ':') {
            relative.Set(ZIM_Lit(":"));
            relative.Add(rest[0] == ':' ? rest + 1 : rest);
            return out.Set(relative);
        }
    }
    for (;;) {
        if (!climber.FolderUp()) {
            if (Position(self, climber.mPath.Get()) < 0)
                return kZIMErr_NoCommonFolder;
            return out.Set(self);
        }
        relative.Add(ZIM_Lit("..:"));
        if (Position(self, climber.mPath.Get()) == 0) {
            relative.Add(self + climber.mPath.Len());
            return out.Set(relative);
        }
    }
}
