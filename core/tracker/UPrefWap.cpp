// UPrefWap.cpp — CPrefWap: the tab bar, the wildcard check, the folder snapshot and the result
// given to the opener when the window closes.
#include "tracker/UPrefWap.h"

#include <new>
#include <string>
#include <vector>

#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/UOS_DlogItem_Uni_Tab.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_globale.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UAutomatisationCfgTab.h"
#include "tracker/UDocCfgTab.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"
#include "tracker/USearchCfgTab.h"

namespace {

// The four tab buttons take consecutive item numbers from 3, so button k is item 3 + k, and both
// the fetching and the click handling count on that.
enum : long { kPrefItem_Picture = 1, kPrefItem_Tab = 2, kPrefItem_FirstTabBtn = 3 };
constexpr long kTabCount = 4;

// The wide paths of the path entries of a set, in order: the wide text, or for an entry
// stored before wide paths its Mac Roman text, as the record reads them.
void CollectPaths(CB_LLArray* set, std::vector<std::u16string>& paths)
{
    // Cleared before the null test, so a missing set yields an empty list and not the caller's
    // earlier paths.
    paths.clear();
    if (set == nullptr)
        return;
    // The walk uses the set's own item cursor, so a caller in the middle of walking the same set
    // loses its place.
    set->SetupNextItem();
    while (CB_LLArray* entry = set->NextCB_LLArray(kPrefPathEntry, nullptr)) {
        CWString wide;
        if (!entry->GetAsCWString(_kPathWString, wide)) {
            CString roman;
            if (!entry->GetAsCString(kPrefPathMacRoman, roman))
                continue;
            wide.Set(roman);
        }
        paths.emplace_back(reinterpret_cast<const char16_t*>(wide.Get()), static_cast<size_t>(wide.Len()));
    }
}

}  // namespace

CPrefSettings* QM_ProductSettings()
{
    CQuillmoorMain* product = QM_Product();
    return product != nullptr ? &product->GetPrefSettings() : nullptr;
}

CPrefWap::CPrefWap(long resID, long flags, CB_Array<long>* params, COS_Dlog* parent)
    : COS_Dlog(resID, flags, params, parent)
{
    mResult = reinterpret_cast<int32_t*>(GetParam(0));
    SaveCurPathArray();
}

// Defined here because the header only forward-declares CB_LLArray, and the unique_ptr needs the
// complete type to delete the snapshot.
CPrefWap::~CPrefWap() = default;

void CPrefWap::SaveCurPathArray()
{
    mPathArraySave.reset(new (std::nothrow) CB_LLArray());
    CPrefSettings* settings = QM_ProductSettings();
    if (mPathArraySave == nullptr || settings == nullptr)
        return;
    // The manual set keeps its folders directly in the preferences sub-array, a user set in its
    // own. The stored set is read, not the record, so folder edits still unsaved at opening count
    // as differences later.
    CB_LLArray* stored = settings->mCurSet == 0 ? settings->GetPreferencesArray() : settings->GetUserSet(settings->mCurSet);
    std::vector<std::u16string> paths;
    CollectPaths(stored, paths);
    // Only the path is kept, so a changed valid flag alone never makes the list dirty.
    for (std::u16string& path : paths) {
        CB_LLArray* entry = mPathArraySave->InsArray(kPrefPathEntry, 0);
        if (entry != nullptr)
            entry->InsCWString(_kPathWString, reinterpret_cast<unsigned short*>(path.data()));
    }
}

short CPrefWap::IsFolderListDirty()
{
    CPrefSettings* settings = QM_ProductSettings();
    if (mPathArraySave == nullptr || settings == nullptr)
        return 0;
    std::vector<std::u16string> saved;
    std::vector<std::u16string> now;
    CollectPaths(mPathArraySave.get(), saved);
    CollectPaths(&settings->mPathArray, now);
    // Order and duplicates count: A, B against B, A gives 1.
    return saved != now ? 1 : 0;
}

short QM_PrefTabPicture(long k, bool current)
{
    // For k = 2 this gives 20035 while the tab is current and 20039 otherwise; the two ranges stay
    // apart only for k from 0 to 3.
    return static_cast<short>((current ? kPrefPict_TabOn : kPrefPict_TabOff) + k);
}

void CPrefWap::WAPInitOW()
{
    bool missing = false;
    QM_FetchItem(this, kPrefItem_Picture, mPicture, missing);
    QM_FetchItem(this, kPrefItem_Tab, mTab, missing);
    // One flag goes through all the fetches, so missing items are reported once, after the last of
    // them.
    for (long k = 0; k < kTabCount; ++k)
        QM_FetchItem(this, kPrefItem_FirstTabBtn + k, mTabBtn[k], missing);
    mInitResult = QM_ReportMissingItems(missing);
    if (missing)
        return;
    mPicture->SetPicture(static_cast<short>(kPrefPict_Window));
    for (long k = 0; k < kTabCount; ++k)
        mTabBtn[k]->SetPictureOW(QM_PrefTabPicture(k, true));
}

void CPrefWap::WAPLoadItemDataOW()
{
    if (mTab != nullptr && mTab->CountTabsOW() > 0)
        mTab->SetCurTabOW(0);
}

void CPrefWap::WAPItemStateOW()
{
    if (mTab == nullptr)
        return;
    long current = mTab->GetCurTabOW();
    // mCurTab starts at -1, so the first pass with tab 0 still sets the pictures; later passes
    // redraw only after a real tab change.
    if (current == mCurTab)
        return;
    mCurTab = current;
    for (long k = 0; k < kTabCount; ++k)
        if (mTabBtn[k] != nullptr)
            mTabBtn[k]->SetPictureOW(QM_PrefTabPicture(k, k == current));
    OS_RedrawDlog();
}

COS_Dlog* CPrefWap::Page(long index)
{
    return mTab != nullptr && index < mTab->CountTabsOW() ? mTab->GetDlogOW(index) : nullptr;
}

void CPrefWap::WAPUserActionOW(long item, short)
{
    // While the first tab is current, a wildcard search without a positive count stops every
    // action here, including a switch to another tab.
    if (mCurTab == 0 && CheckWildCard() == 3)
        return;
    // Items 3 to 6 select tabs 0 to 3; item 5, for example, gives tab 2.
    if (item >= kPrefItem_FirstTabBtn && item < kPrefItem_FirstTabBtn + kTabCount && mTab != nullptr)
        mTab->SetCurTabOW(item - kPrefItem_FirstTabBtn);
    // A page shown after a change made on another page reflects it.
    if (mTab != nullptr)
        if (COS_Dlog* page = Page(mTab->GetCurTabOW()))
            page->WAPItemState();
}

short CPrefWap::CheckWildCard()
{
    CPrefSettings* settings = QM_ProductSettings();
    if (settings == nullptr || settings->mWildcardSearchChk == 0 || settings->mWildcardMatchCnt > 0)
        return 1;
    ZIM_StrMessage(0x102, kPrefTextsList, kPrefText_WildcardCount);
    return 3;
}

void CPrefWap::WAPCloseOW(long how)
{
    CQuillmoorMain* product = QM_Product();
    if (product == nullptr)
        return;
    CPrefSettings& settings = product->GetPrefSettings();
    // The opener's variable is left untouched on this path, so it keeps whatever the opener put
    // there.
    if (how != 1) {
        // A window closed without acceptance leaves nothing behind in the record.
        if (settings.mSetDirty != 0)
            settings.SelectCurrentSet(settings.mCurSet);
        return;
    }
    // The question comes first in the condition, so the set can be saved even when the opener
    // passed no result address.
    if (!product->AskAndSaveSet() || mResult == nullptr)
        return;
    // The page order is fixed here: search, document, automation. A page that is absent or of
    // another type gives null and counts as unchanged.
    auto* search = dynamic_cast<CSearchCfgTab*>(Page(0));
    auto* document = dynamic_cast<CDocCfgTab*>(Page(1));
    auto* automation = dynamic_cast<CAutomatisationCfgTab*>(Page(2));
    *mResult = kPrefResult_Saved;
    if ((search != nullptr && search->IsHDScanDirty()) || (automation != nullptr && automation->IsHDScanDirty()) ||
        IsFolderListDirty())
        *mResult = kPrefResult_DiskSearch;
    // Tested last so that it overrides the disk search: with both kinds of change the result goes
    // from 3 to 2 to 1, and the opener sees only the box scan.
    if ((search != nullptr && search->IsBoxScanDirty()) || (document != nullptr && document->IsBoxScanDirty()))
        *mResult = kPrefResult_BoxScan;
}
