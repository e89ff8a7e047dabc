// ZIMdb_LoginDialog.h — how the back ends show their login dialog: the dialogs live in the
// dialog layer above this one, which installs the opener; the back ends ask through it.
#pragma once

class CString;

// Opens login dialog dialogId with openFlags for profile and waits for it to close; the
// dialog fills the profile's login values. An empty result means the user confirmed; any
// other text says why not (a cancel, or a dialog that could not open).
typedef void (*ZIMdb_LoginDialogProc)(short dialogId, long openFlags, CString* profile, CString& result);
// Installs the opener; null takes it back (every login with dialog then counts as cancelled).
void ZIMdb_SetLoginDialog(ZIMdb_LoginDialogProc dialog);
// Shows the dialog for profile: 0 when the user confirmed; 29014 with the error
// "User cancel [%s]" (the result text) in the application's error list otherwise.
short ZIMdb_RunLoginDialog(short dialogId, long openFlags, CString& profile);
// The login of a login with dialog: unless the profile's ODBC-Setup/Prompt is "NoPrompt",
// the dialog is shown first (as above); then user and password are read from the profile's
// Login/User and Login/Pass. 0, or 29014 when the user cancelled.
short ZIMdb_PromptLogin(short dialogId, long openFlags, CString& profile, CString& user, CString& password);
