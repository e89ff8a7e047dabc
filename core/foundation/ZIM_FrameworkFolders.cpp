// ZIM_FrameworkFolders.cpp — the installed answers for the application's folders and host
// kind, and the defaults that serve before the application object installs its own.
#include "foundation/ZIM_FrameworkFolders.h"

#include "foundation/UOS_FSSpec.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

// The maker's and the host's sub-folders below these are the application object's own.
void DefaultPreferencesFolder(CString& out)
{
    OS_FindFolder(&out, ZIM_Lit("%SysUserPreferences%"));
}

void DefaultTemporaryFolder(CString& out)
{
    OS_FindFolder(&out, ZIM_Lit("%SysTemporary%"));
}

// One specification for the whole process, as the application object keeps one; its path is
// worked out afresh on every request, so a changed program folder is seen at once and the
// object that earlier specifications point at stays the same.
COS_FSSpec* DefaultApplicationFolderSpec()
{
    static COS_FSSpec* sSpec = new COS_FSSpec();
    COS_FSSpec fresh;
    sSpec->SetFullPath(fresh.GetPath().Get());
    return sSpec;
}

void DefaultApplicationFolder(CString& out)
{
    out.Set(ZIM_GetApplicationFolderSpec()->GetPath());
    if (out.LastChar() == ':')
        out.ShrinkRight(1);
}

long DefaultApplicationType()
{
    return 1;
}

ZIM_FrameworkFolders gFolders = {nullptr, nullptr, nullptr, nullptr, nullptr};

}  // namespace

void ZIM_SetFrameworkFolders(const ZIM_FrameworkFolders* folders)
{
    if (folders == nullptr)
        gFolders = ZIM_FrameworkFolders{nullptr, nullptr, nullptr, nullptr, nullptr};
    else
        gFolders = *folders;
}

void ZIM_GetPreferencesFolderPath(CString& out)
{
    out.SetNil();
    (gFolders.preferencesFolder != nullptr ? gFolders.preferencesFolder : DefaultPreferencesFolder)(out);
}

void ZIM_GetTemporaryFolderPath(CString& out)
{
    out.SetNil();
    (gFolders.temporaryFolder != nullptr ? gFolders.temporaryFolder : DefaultTemporaryFolder)(out);
}

void ZIM_GetApplicationFolderPath(CString& out)
{
    out.SetNil();
    (gFolders.applicationFolder != nullptr ? gFolders.applicationFolder : DefaultApplicationFolder)(out);
}

COS_FSSpec* ZIM_GetApplicationFolderSpec()
{
    COS_FSSpec* spec = gFolders.applicationFolderSpec != nullptr ? gFolders.applicationFolderSpec() : nullptr;
    return spec != nullptr ? spec : DefaultApplicationFolderSpec();
}

long ZIM_GetApplicationType()
{
    return (gFolders.applicationType != nullptr ? gFolders.applicationType : DefaultApplicationType)();
}
