// ZIMdb_LoginDialog.cpp — the installed login-dialog opener, the cancel report and the login
// with dialog that the back ends share.
#include "database/ZIMdb_LoginDialog.h"

#include "database/UZIMdb.h"

#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "ZIMdb_LoginDialog.cpp";

void NoLoginDialog(short, long, CString*, CString& result)
{
    result.Set(const_cast<char*>("no login dialog"));
}

// Starts at the refusing opener, whose non-empty result makes a login with dialog end as cancelled
// until a real one is installed.
ZIMdb_LoginDialogProc gLoginDialog = NoLoginDialog;

}  // namespace

void ZIMdb_SetLoginDialog(ZIMdb_LoginDialogProc dialog)
{
    // Null maps to NoLoginDialog, so the pointer can be called without a test.
    gLoginDialog = dialog != nullptr ? dialog : NoLoginDialog;
}

short ZIMdb_RunLoginDialog(short dialogId, long openFlags, CString& profile)
{
    CString result;
    gLoginDialog(dialogId, openFlags, &profile, result);
    if (result.IsNil())
        return 0;
    ZIM_AddErrorf(kSourceFile, __LINE__, 0, kZIMErr_Cancelled, "User cancel [%s]", result.Get());
    return kZIMErr_Cancelled;
}

short ZIMdb_PromptLogin(short dialogId, long openFlags, CString& profile, CString& user, CString& password)
{
    CString prompt;
    profile.GetProfileData(ZIM_Lit("ODBC-Setup"), ZIM_Lit("Prompt"), ZIM_Lit(""), prompt);
    if (prompt.Compare(ZIM_Lit("NoPrompt")) == 0) {
        short cancelled = ZIMdb_RunLoginDialog(dialogId, openFlags, profile);
        if (cancelled != 0)
            return cancelled;
    }
    // Read only after the dialog has closed, because it hands its values back through the profile;
    // a cancel returns earlier and leaves user and password untouched.
    profile.GetProfileData(ZIM_Lit("Login"), ZIM_Lit("User"), ZIM_Lit(""), user);
    profile.GetProfileData(ZIM_Lit("Login"), ZIM_Lit("Pass"), ZIM_Lit(""), password);
    return 0;
}

short CZIMdb::LoginThroughDialog(CString* profile, short dialogId, long openFlags, bool commonLoginFirst)
{
    // Stands in for a null profile so that p always refers to an object; what the dialog fills in
    // then lasts only for this call.
    CString noProfile;
    CString& p = profile != nullptr ? *profile : noProfile;
    CString user, password;
    short cancelled = ZIMdb_PromptLogin(dialogId, openFlags, p, user, password);
    if (cancelled != 0)
        return cancelled;
    // The qualified name bypasses virtual dispatch and runs the base class's login; its result is
    // not kept, so the caller gets the code of the back end's own doDBLogin below.
    if (commonLoginFirst)
        CZIMdb::doDBLogin(user.Get(), password.Get(), &p);
    return doDBLogin(user.Get(), password.Get(), &p);
}
