// UPrefSettings.h — CPrefSettings, the picture tracker's settings model: the 25 options and
// the search folders of the current settings set in one in-memory record, and the stored
// sets in sub-array 100 of the application's preferences container: the manual set (0) and
// the named user sets (1..n). Consumers read and write the record's fields directly; the
// record goes back into its stored set only on an explicit save.
//
// Stored layout, all in sub-array 100:
//   1-7, 9, 10, 14-29  the manual set's options (int32; 25 is wide text)
//   8                  the number of the current set
//   12 (repeated)      the manual set's folders, one path entry each
//   200                the user sets: one sub-array 10 per set, in set order, each with
//                      11 the name (8-bit), 12 path entries, 14-38 the options
// A path entry holds 13 the path as Mac Roman text, 50 the path as wide text and 51 the
// valid flag (1 when the folder was found at the last check).
#pragma once
#include "foundation/UB_LLArray.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_Debug.h"

// Keys of the stored sets.
enum : long {
    kPrefSettingsArray = 100,   // the product's sub-array of the preferences container
    kPrefCurrentSet = 8,
    kPrefPathEntry = 12,
    kPrefPathMacRoman = 13,
    kPrefUserSets = 200,
    kPrefUserSet = 10,
    kPrefSetName = 11,
    _kPathWString = 50,
    _kPathValid = 51,
};

// The string list of the settings texts and its entry for the manual set's name.
enum : long { kPrefTextsList = 20001, kPrefManualSetNameItem = 21 };

class CPrefSettings : public virtual CZIM_Debug {
public:
    // Every option at its default, no folders, set 0, not changed, no stored sets yet.
    CPrefSettings();
    ~CPrefSettings() override;

    CPrefSettings(const CPrefSettings&) = delete;
    CPrefSettings& operator=(const CPrefSettings&) = delete;

    // The manual set's name from the string list, sub-array 100 of the application's
    // preferences (made when missing), then the stored current set selected. A stored
    // number that names no user set selects the manual set instead. 0.
    short Initialize();
    // Sub-array 100 of container (made when missing) as the stored sets, as Initialize takes
    // the application's; null forgets them. For tools and tests that hold a container.
    void SetPreferences(CB_LLArray* container);

    // Makes set n current: its options and folders replace the record's, the changed flag
    // clears and key 8 becomes n. 0; 1 with nothing changed when user set n does not exist
    // (or without stored sets), and 1 when key 8 could not be written.
    short SelectCurrentSet(long n);
    // Writes the record into set n (0: the manual set); nothing for a user set that does not
    // exist. The changed flag clears when something was written. 0.
    short SaveToSet(long n);
    short SaveManualSet();
    short ReadManualSet();
    // Appends a user set named name holding the record's options and no folders: its number,
    // or -1 when it cannot be made.
    long AddSet(CString& name);
    // Removes user set n; the sets after it move down by one. 0; 29003 when there is no
    // such set (set 0 is never removed).
    short DeleteSet(long n);
    long Count();                      // 1 + the number of user sets
    CB_LLArray* GetUserSet(long n);    // null for 0 and past the last set

    // The set names in number order: the manual set's first, then each user set's.
    void SetupNextSetName();
    short NextSetName(CString& name);  // 1 while a name comes, 0 after the last

    // The record's folders in order.
    void SetupNextPath();
    short NextPath(CWString& path, long& valid);  // 1 while an entry comes, 0 after the last
    short AddPathName(CWString& path, long valid);  // 0, or 1 when the entry cannot be made
    void RemoveAllPathNames();
    short ExistPathInPathArray(CWString& path);     // 1 when the path is listed
    // The folders of a stored set into the record and back.
    short ReadPathNames(CB_LLArray* set);
    short WritePathNames(CB_LLArray* set);

    void SetDefaultValue();       // every option to its default
    void SetDefaultValueToSet();  // and no folders

    // Debug listing of a stored set: -1 the current set, 0 the manual set, n a user set.
    // 0; 1 when the set does not exist.
    short LogSet(long n);
    short LogSet(CB_LLArray* set);
    short LogPathNames(CB_LLArray* set);
    // Only rewinds the stored sets' item cursor; it writes nothing.
    void DumpToFile();

    CB_LLArray* GetPreferencesArray() const { return mPrefArray; }

    // --- The record. Widths as stored: the shorts are 16-bit options, the longs 32-bit.
    CB_LLArray mPathArray;  // the current set's folders: path entries with 50 and 51
    short mIgnoreSuffix;
    long mFirstDotIsSuffixBegin;
    short mCaseSensitive;
    CWString mWildcardEdit;
    long mWildcardMatchCnt;
    long mWildcardSearchChk;
    short mUseMasterPages;
    short mAllOpenDocu;
    short mOnlyVisibleLayer;
    short mUseProtectedLayer;
    short mUseEmbeddedPicts;
    short mIgnoreLinkedPictures;
    short mUseLastModified;
    short mSearchAll;
    short mAutoAssign;
    long mAutoAssignRowData;
    long mDPICompareOperatorRowData;
    long mDPI;
    long mModelRowData;
    short mAutoSearchAndAssign;
    short mAutoClose;
    short mShowPicturePreview;
    short mAskAssign;
    short mShowPictureInformation;
    long mIDEmbeddedRow;
    long mCurSet = 0;
    CString mSetName;             // the current user set's name
    CB_LLArray* mPrefArray = nullptr;  // sub-array 100; the preferences container owns it
    long mSetCursor = 0;
    CString mManualSetName;
    short mSetDirty = 0;          // 1 once the record changed since its set was selected or saved

private:
    // The record's options from a stored set: the manual set's keys with their missing
    // defaults, or a user set's keys with 0 for a missing key.
    void ReadOptions(CB_LLArray* set, bool manual);
    void WriteOptions(CB_LLArray* set, bool manual);
    CB_LLArray* GetUserSets();    // sub-array 200, made when missing; null without the sets
};
