// UOS_ZIMMainUpdate.cpp — COS_ZIMMain's update check: when a check is due by the user's
// interval, the request to the maker's update service, and the markers of its reply.
#include <cstdlib>
#include <string>

#include "IOS_HttpDownload.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_GlobalHelpers.h"
#include "platform/UOS_ZIMMain.h"
#include "platform/ZIM_AppHooks.h"
#include "platform/ZIM_QueryText.h"

namespace {

enum : long {
    kPrefsUpdate = -7,
    kUpdateInterval = -6,   // 1 never, 2 daily, 3 weekly, 4 monthly
    kUpdateAlert = -5,      // alert the user when a check is due
    kUpdateLastCheck = -4,  // calendar time of the last check
};
enum : long { kIntervalNever = 1, kIntervalDaily = 2, kIntervalWeekly = 3, kIntervalMonthly = 4 };

constexpr long kPlatformNumber = 1;
// The address used when the setting QM_UPDATE_SERVICE gives none: a name that never resolves,
// so a product without a configured service checks nothing.
const char* const kDefaultService = "http://update.quillmoor.invalid";
const char* const kServicePath = "/service/checkupdate.asp?";
const char* const kServiceMarker = "<HARROWBY>YES</HARROWBY>";
const char* const kUpdateMarker = "<UPDATE>YES</UPDATE>";

// Sub-array -7 of the application object's preferences, made with its defaults when
// missing; null without preferences.
CB_LLArray* UpdatePrefs()
{
    CB_LLArray* prefs = gOS_ZIMMainPtr != nullptr ? gOS_ZIMMainPtr->GetPreferences() : nullptr;
    CB_LLArray* update = prefs != nullptr ? prefs->InsArrayOnlyIfNotExist(kPrefsUpdate) : nullptr;
    if (update != nullptr && update->GetAsInt32(kUpdateInterval) == nullptr) {
        update->SetWithInt32(kUpdateInterval, kIntervalNever);
        update->SetWithInt32(kUpdateAlert, 1);
    }
    return update;
}

bool CheckIsDue(CB_LLArray* update)
{
    long days = ZIM_DifferenzTimeDays(update->GetValue<long>(kUpdateLastCheck, 0), ZIM_Curtime());
    switch (update->GetValue<long>(kUpdateInterval, kIntervalNever)) {
    case kIntervalDaily: return days > 0;
    case kIntervalWeekly: return days > 6;
    case kIntervalMonthly: return days > 29;
    default: return false;
    }
}

// Appends "&name=value" (no "&" for the first), the value percent-escaped in full.
void AppendQueryValue(std::string& query, const char* name, long value)
{
    if (query.back() != '?')
        query += '&';
    query += name;
    query += '=';
    query += ZIM_QueryEscaped(std::to_string(value).c_str());
}

std::string ServiceAddress()
{
    const char* setting = getenv("QM_UPDATE_SERVICE");
    std::string base = setting != nullptr && *setting != 0 ? setting : kDefaultService;
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + kServicePath;
}

bool ReplyHolds(IOS_HttpDownload* download, const char* marker)
{
    CString* reply = download->GetBuffer();
    return reply != nullptr && reply->Len() > 0 && reply->Find(0, const_cast<char*>(marker), -1, 0) >= 0;
}

}  // namespace

short COS_ZIMMain::IsTimeToCheckForNewUpdate()
{
    CB_LLArray* update = UpdatePrefs();
    return update != nullptr && CheckIsDue(update) ? 1 : 0;
}

short COS_ZIMMain::NeedUserAlertForNewUpdate()
{
    CB_LLArray* update = UpdatePrefs();
    if (update == nullptr || !CheckIsDue(update))
        return 0;
    update->SetWithInt32(kUpdateLastCheck, ZIM_Curtime());
    return static_cast<short>(update->GetValue<long>(kUpdateAlert, 1));
}

short COS_ZIMMain::CheckForUpdate()
{
    if (!IsTimeToCheckForNewUpdate())
        return 0;
    if (CountHosts() == 0)
        return kZIMErr_Missing;
    auto* download = static_cast<IOS_HttpDownload*>(AppCreateObject(kZIMObjHttpDownload, nullptr));
    if (download == nullptr)
        return kZIMErr_NewFailed;
    // Mended: the previous check's download is released rather than dropped.
    if (mUpdateDownload != nullptr)
        ZIM_GetAppHooks().releaseUpdateDownload(mUpdateDownload);
    mUpdateDownload = download;

    unsigned short major = 0, minor = 0, bugFix = 0, release = 0;
    ZIM_GetAppHooks().readCoreVersion(major, minor, bugFix, release);
    std::string url = ServiceAddress();
    AppendQueryValue(url, "DevID", AppGetDevID());
    AppendQueryValue(url, "Langu", 1);
    AppendQueryValue(url, "SigVer", 1);
    AppendQueryValue(url, "Version", major);
    // Fix carries the third level and BugFix the second: the service reads them so.
    AppendQueryValue(url, "Fix", bugFix);
    AppendQueryValue(url, "BugFix", minor);
    AppendQueryValue(url, "Release", release);
    AppendQueryValue(url, "AppTyp", GetApplicationType());
    AppendQueryValue(url, "Plattform", kPlatformNumber);
    download->Download(url.data());
    return 0;
}

short COS_ZIMMain::IsHttpDownloadAvailable()
{
    if (mUpdateDownload == nullptr || mUpdateDownload->GetError() != 0)
        return 0;
    return ReplyHolds(mUpdateDownload, kServiceMarker) ? 1 : 0;
}

short COS_ZIMMain::ExistNewUpdate()
{
    return IsHttpDownloadAvailable() && ReplyHolds(mUpdateDownload, kUpdateMarker) ? 1 : 0;
}
