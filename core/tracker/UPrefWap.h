// UPrefWap.h — CPrefWap, the settings window (dialog 20000): a picture, a tab item with the
// four settings pages and four picture buttons that act as the tab bar. Every change on a page
// goes into the settings record at once; closing with acceptance asks whether to save the set
// and tells the opener, through its result variable, what must be redone.
#pragma once
#include <cstdint>
#include <memory>

#include "dialog/UOS_Dlog.h"

class CB_LLArray;
class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Picture;
class COS_DlogItem_Uni_Tab;
class CPrefSettings;
class CSearchCfgTab;
class CDocCfgTab;
class CAutomatisationCfgTab;

// The results the opener gets.
enum : int32_t {
    kPrefResult_NotSaved = 0,
    kPrefResult_BoxScan = 1,    // saved; an option of the box scan changed
    kPrefResult_DiskSearch = 2, // saved; an option of the disk search or the folder list changed
    kPrefResult_Saved = 3,      // saved; neither
};

// The pictures of the window and the tab buttons; the tab buttons' ids are the same in every
// language.
enum : short {
    kPrefPict_Window = 20031,
    kPrefPict_TabOn = 20033,   // + k while tab k is current
    kPrefPict_TabOff = 20037,  // + k otherwise
};

// The picture of tab button k (0..3), shown while its tab is current or not.
short QM_PrefTabPicture(long k, bool current);

// The message shown while a wildcard search has no positive match count.
enum : long { kPrefText_WildcardCount = 44 };

class CPrefWap : public COS_Dlog {
public:
    // The first open parameter is the address of the opener's 32-bit result (may be 0).
    CPrefWap(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent);
    ~CPrefWap() override;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPItemStateOW() override;
    short WAPQueryCloseOW() override { return CheckWildCard(); }
    // 1 (acceptance): the save question, then the result. Any other close drops the changes
    // made in the window: the record goes back to its stored set.
    void WAPCloseOW(long how) override;

    // 1 while the wildcard search is off or has a match count above 0; otherwise shows the
    // message and answers 3.
    short CheckWildCard();
    // The current set's folders as stored, as the snapshot.
    void SaveCurPathArray();
    // 1 when the record's folders differ from the snapshot in number or at a position.
    short IsFolderListDirty();

    long GetCurTab() const { return mCurTab; }
    CB_LLArray* GetPathArraySave() { return mPathArraySave.get(); }

private:
    COS_Dlog* Page(long index);

    COS_DlogItem_Uni_Picture* mPicture = nullptr;
    COS_DlogItem_Uni_Tab* mTab = nullptr;
    COS_DlogItem_Uni_Btn* mTabBtn[4] = {nullptr, nullptr, nullptr, nullptr};
    long mCurTab = -1;
    int32_t* mResult = nullptr;
    std::unique_ptr<CB_LLArray> mPathArraySave;
    long mInitResult = 0;
};

// The settings record of the running product, or null.
CPrefSettings* QM_ProductSettings();
