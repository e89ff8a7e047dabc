// ZIMX_AboutActions.cpp — the logo pages' update check and contact buttons.
#include "dialog/ZIMX_AboutActions.h"

#include <string>

#include "IOS_Application.h"
#include "IOS_HttpDownload.h"
#include "ZIM_ObjectIds.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_Format.h"
#include "platform/OS_Shell.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_GetVersion.h"
#include "platform/ZIM_QueryText.h"

// Names that never resolve: the maker's addresses are set per product at its release.
const char* const kZIMX_MakerUpdateHost = "http://www.quillmoor.invalid";
const char* const kZIMX_MakerWebSite = "http://www.quillmoor.invalid";
const char* const kZIMX_MakerInfoMail = "info@quillmoor.invalid";

namespace {

short OpenUpdatePage()
{
    if (gOS_ZIMMainPtr == nullptr || gOS_ZIMMainPtr->AppGetIOS_Application(0, nullptr) == nullptr)
        return kZIMErr_Missing;
    auto* download = static_cast<IOS_HttpDownload*>(gOS_ZIMMainPtr->AppCreateObject(kZIMObjHttpDownload, nullptr));
    if (download == nullptr)
        return kZIMErr_NewFailed;
    // The page itself shows the answer: the service object is not needed beyond this test.
    download->Release();

    CString name;
    unsigned short major = 0, minor = 0, bugFix = 0, release = 0;
    ZIM_GetDetailVersionCStr(&name, nullptr, &major, &minor, &bugFix, &release);
    CString url;
    url.Set(const_cast<char*>(kZIMX_MakerUpdateHost));
    url.Add(const_cast<char*>("/checkupdate.php?"));
    std::string escaped = ZIM_QueryEscaped(name.Get());
    url.SprintfAdd(const_cast<char*>("Name=%s&DevID=%ld"), escaped.c_str(), gOS_ZIMMainPtr->AppGetDevID());
    url.Add(const_cast<char*>("&OS=MACOSX"));
    // Fix carries the bug-fix number and BugFix the minor one, as the update service reads them.
    url.SprintfAdd(const_cast<char*>("&Version=%ld&Fix=%ld&BugFix=%ld&Release=%ld"), static_cast<long>(major),
                   static_cast<long>(bugFix), static_cast<long>(minor), static_cast<long>(release));
    return OS_ShellOpenWebpage(url.Get());
}

}  // namespace

short ZIMX_AboutCheckForUpdate()
{
    short err = OpenUpdatePage();
    if (err != 0)
        ZIM_StrMessage(0x102, 0, 0, "%s", "Can't check for Update");
    return err;
}

short ZIMX_AboutContactMaker(long item)
{
    CString url;
    if (item == 2)
        ZIM_Sprintf(url, const_cast<char*>("mailto:%s"), kZIMX_MakerInfoMail);
    else if (item == 3)
        url.Set(const_cast<char*>(kZIMX_MakerWebSite));
    else
        return 0;
    return OS_ShellOpenWebpage(url.Get());
}
