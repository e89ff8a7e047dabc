// UAppMain.cpp — CAppMain: the defaults a product's main class starts from.
#include "platform/UAppMain.h"

#include "foundation/UString.h"
#include "platform/ZIM_AppHooks.h"
#include "foundation/ZIM_ErrorCodes.h"

short CAppMain::AppTakedown(void* param)
{
    COS_ZIMMain::AppTakedown(param);
    return 0;
}

short CAppMain::AppSetlanguage(long language, void* param)
{
    if (gOS_ZIMMainPtr != nullptr)
        gOS_ZIMMainPtr->COS_ZIMMain::AppSetlanguage(language, param);
    return 0;
}

short CAppMain::AppOpenAboutDlog()
{
    // The about box reads both parameters while it is open; it runs modally, so they live
    // long enough here.
    long noUpdate = 0;
    CString noText;
    const long params[] = {reinterpret_cast<long>(&noUpdate), reinterpret_cast<long>(&noText), 0};
    ZIM_GetAppHooks().openDialog(this, 66, 30012, params);
    return 0;
}

short CAppMain::AppClose()
{
    short answer = AppCloseQuery();
    if (answer != 0)
        return answer;
    IOS_Application* host = AppGetIOS_Application(0, nullptr);
    if (host == nullptr)
        return kZIMErr_NoHostApplication;
    host->AppQuit(nullptr);
    return 0;
}

short CAppMain::AppCloseQuery()
{
    return 0;
}
