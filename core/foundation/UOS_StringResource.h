// UOS_StringResource.h — COS_StringResource, a string list of the framework's resources
// ('XSTR'): numbered entries, each with an enum name and one text per language; and the hook
// through which the application object tells the foundation its current language.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CString;

// The application's current language number (1 German, 2 English; 0 until a host sets one).
// The application object installs the hook when it comes to life and removes it (null) when
// it ends; the foundation cannot see the application object itself. Without a hook the
// current language is 0, so texts asked for in language 1 give the stored fallback.
enum : short { kZIMLanguageGerman = 1, kZIMLanguageEnglish = 2 };
typedef short (*ZIM_CurrentLanguageHook)();
void ZIM_SetCurrentLanguageHook(ZIM_CurrentLanguageHook hook);
short ZIM_GetCurrentLanguage();

// The container of a string list:
//   key 1 int32 list id, key 2 text enum name ("Unnamed" in a new list),
//   key 3 array, repeated: one entry per string with key 5 the string id (int32), key 4 the
//   string's enum name (text) and key 6 an array with one text per language (item id =
//   language number; 1 holds the fallback).
// A language argument of 1 stands for the application's current language.
class COS_StringResource : public virtual CZIM_Debug {
public:
    // A new empty list named "Unnamed".
    COS_StringResource();
    // A deep copy of the container.
    explicit COS_StringResource(CB_LLArray& record);
    ~COS_StringResource() override;  // deletes the container

    // Two owners of one container would delete it twice.
    COS_StringResource(const COS_StringResource&) = delete;
    COS_StringResource& operator=(const COS_StringResource&) = delete;

    // Every accessor answers 0, or kZIMErr_Missing (logged) without a container or when the
    // container operation failed.
    short GetResID(long& id);  // key 1; kZIMErr_Missing and id unchanged when absent
    short SetResID(long id);
    short SetResEnum(char* name);      // key 2
    short GetResEnum(CString& name);   // empty when absent

    // A new container with the enum name "Unnamed" and the list id.
    short NewStringResource(long id);
    // A new empty container named "Unnamed".
    short CreateDefaultResourceData();
    // Lets go of the container: afterwards every accessor answers 29002.
    void Init();

    // The 'XSTR' resource with that id of the framework's resource file replaces the
    // container: 0; kZIMErr_NotFound (logged) when there is none, kZIMErr_BadStream (logged) when its bytes are no
    // container; on failure the previous container stays.
    short LoadFromResource(short id);

    // The first entry whose key 5 is id, or null.
    CB_LLArray* FindItemByID(long id);
    // text becomes the text of entry id in the language (the fallback 1 when the language has
    // none): 0; kZIMErr_Missing (logged, text empty) when there is no such entry or it has no texts.
    short GetText(long id, CString& text, long language);
    short ItemGetText(CB_LLArray* entry, CString& text, long language);
    // Stores text under the language in entry id, appending the entry when the list lacks it.
    short SetText(long id, char* text, long language);
    short ItemSetText(CB_LLArray* entry, char* text, long language);
    // name becomes entry id's enum name (key 4): 0; kZIMErr_Missing (logged) when entry or name is missing.
    short GetTextEnum(long id, CString& name);
    // Sets entry id's key 5 and its enum name, appending the entry when the list lacks it.
    short SetTextEnum(long id, char* name);

protected:
    // The entry with id, or a new one appended with key 5 = id; null when none could be made.
    CB_LLArray* FindOrAppendItem(long id);

    CB_LLArray* mRecord = nullptr;  // owned
};
