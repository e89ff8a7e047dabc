// ZIMX_LoginDialogs.h — the database login dialogs as a whole: their ids, the keys under which
// they remember the last login in the application's preferences, their registration with the
// dialog manager and the opener through which the back ends show them.
#pragma once

class CB_LLArray;
class CString;

enum : long {
    kZIMX_MySQLLoginDlogID = 30002,
    kZIMX_FileMakerLoginDlogID = 30003,
    kZIMX_OracleLoginDlogID = 30005,
    kZIMX_ODBCRouterLoginDlogID = 30007,
    kZIMX_OrlynLoginDlogID = 30010,
    kZIMX_LoginOpenFlags = 0x42,  // modal, description from the resources
};

// The sub-array of the application's preferences that holds the last login, and its keys.
// The password is never kept there: a password field has no key.
enum : long {
    kZIMX_LoginPrefsArray = -4,
    kZIMX_LoginKey_User = -3,
    kZIMX_LoginKey_Pass = -2,  // written by earlier versions; dropped on the next confirmed login
    kZIMX_LoginKey_Alias = -1,
    kZIMX_LoginKey_DataSource = 0,
    kZIMX_LoginKey_Host = 1,
    kZIMX_LoginKey_Port = 2,
    kZIMX_LoginKey_None = -1000,  // a field that is not remembered
};

// Makes the five dialogs known to the dialog manager and installs the opener as the database
// back ends' login dialog. Calling it again changes nothing.
void ZIMX_InstallLoginDialogs();
// Takes both back (the back end then answers every login with dialog as cancelled).
void ZIMX_RemoveLoginDialogs();

// Opens login dialog id with openFlags for profile (null: the dialog fills nothing) and waits
// for it to close. result is empty when the user confirmed and the profile is filled, else a
// text saying why not ("false" for a cancel, or why the dialog could not open).
void ZIMX_OpenLoginDialog(short id, long openFlags, CString* profile, CString& result);

// The sub-array of the remembered login in the application's preferences, made when missing;
// null without an application, its preferences or memory.
CB_LLArray* ZIMX_LoginPrefs();
