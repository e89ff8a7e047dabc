// UAutomatisationCfgTab.cpp — CAutomatisationCfgTab: the automation options of the settings
// window and the rules that show and enable the choice's popups.
#include "tracker/UAutomatisationCfgTab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Edit.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "foundation/UString.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"

namespace {
const char* const kSourceFile = "Quillmoor/UAutomatisationCfgTab";

// Makes current the entry whose data is value; nothing when none has it.
void SelectByData(COS_DlogItem_Uni_Popup* popup, long value)
{
    for (long i = 0; i < popup->CountItems(); ++i) {
        if (popup->GetItemData(i) == value) {
            popup->SetCurItem(i);
            return;
        }
    }
}

long CurrentData(COS_DlogItem_Uni_Popup* popup)
{
    long current = popup->GetCurItem();
    return current >= 0 ? popup->GetItemData(current) : -1;
}

// The popup's current data into field; 1 when that changed the field.
bool TakeData(COS_DlogItem_Uni_Popup* popup, long& field)
{
    long value = CurrentData(popup);
    if (value == field)
        return false;
    field = value;
    return true;
}

}  // namespace

void CAutomatisationCfgTab::WAPInitOW()
{
    bool missing = false;
    QM_FetchItem(this, kAutoItem_LastModified, mLastModifiedChk, missing);
    QM_FetchItem(this, kAutoItem_SearchAll, mSearchAllChk, missing);
    QM_FetchItem(this, kAutoItem_AutoAssign, mAutoAssignChk, missing);
    QM_FetchItem(this, kAutoItem_AssignBy, mAssignByPopup, missing);
    QM_FetchItem(this, kAutoItem_Model, mModelPopup, missing);
    QM_FetchItem(this, kAutoItem_DPIOperator, mOperatorPopup, missing);
    QM_FetchItem(this, kAutoItem_DPI, mDPIEdit, missing);
    QM_FetchItem(this, kAutoItem_AutoSearch, mAutoSearchChk, missing);
    QM_FetchItem(this, kAutoItem_AutoClose, mAutoCloseChk, missing);
    QM_FetchItem(this, kAutoItem_Other, mOther, missing);
    mInitResult = QM_ReportMissingItems(missing);
}

void CAutomatisationCfgTab::UpdateDialog()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    SelectByData(mAssignByPopup, settings->mAutoAssignRowData);
    SelectByData(mOperatorPopup, settings->mDPICompareOperatorRowData);
    SelectByData(mModelPopup, settings->mModelRowData);
    mLastModifiedChk->SetState(settings->mUseLastModified != 0 ? 1 : 0);
    mSearchAllChk->SetState(settings->mSearchAll != 0 ? 1 : 0);
    mAutoAssignChk->SetState(settings->mAutoAssign != 0 ? 1 : 0);
    mAutoSearchChk->SetState(settings->mAutoSearchAndAssign != 0 ? 1 : 0);
    mAutoCloseChk->SetState(settings->mAutoClose != 0 ? 1 : 0);
    mDPIEdit->SetSprintf(const_cast<char*>("%ld"), settings->mDPI);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "AutoAssignRowData",
                         settings->mAutoAssignRowData);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "DPI", settings->mDPI);
}

void CAutomatisationCfgTab::CacheDirtyDlog()
{
    if (mInitResult != 0)
        return;
    mSearchAllChk->CacheDirty();
    mLastModifiedChk->CacheDirty();
}

short CAutomatisationCfgTab::IsHDScanDirty()
{
    if (mInitResult != 0)
        return 0;
    return mLastModifiedChk->IsDirty() || mSearchAllChk->IsDirty() ? 1 : 0;
}

void CAutomatisationCfgTab::WAPItemStateOW()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    const bool information = settings->mShowPictureInformation != 0;
    const bool choiceOn = QM_CheckOn(mAutoAssignChk) != 0 && information;
    QM_Enable(mSearchAllChk, settings->mUseLastModified == 0 && settings->mWildcardSearchChk == 0);
    QM_Enable(mAutoAssignChk, information);
    QM_Enable(mAssignByPopup, settings->mAutoAssign != 0 && information);
    // By resolution: the operator and the value; by colour model: the model.
    const bool byResolution = CurrentData(mAssignByPopup) == 1;
    QM_Show(mOperatorPopup, byResolution);
    QM_Enable(mOperatorPopup, byResolution && choiceOn);
    const bool ownResolution = byResolution && mOperatorPopup->GetCurItem() == 3;
    const bool showValue = mAssignByPopup->GetCurItem() == 1 && !ownResolution;
    QM_Show(mDPIEdit, showValue);
    QM_Enable(mDPIEdit, showValue && choiceOn);
    QM_Show(mOther, showValue);   // the unit beside the value shows with it
    const bool byModel = CurrentData(mAssignByPopup) == 0;
    QM_Show(mModelPopup, byModel);
    QM_Enable(mModelPopup, byModel && choiceOn);
    QM_Enable(mAutoSearchChk, information);
}

void CAutomatisationCfgTab::WAPUserActionOW(long item, short)
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    bool changed = true;
    switch (item) {
    case kAutoItem_LastModified:
        settings->mUseLastModified = QM_CheckOn(mLastModifiedChk);
        break;
    case kAutoItem_SearchAll:
        settings->mSearchAll = QM_CheckOn(mSearchAllChk);
        break;
    case kAutoItem_AutoAssign:
        settings->mAutoAssign = QM_CheckOn(mAutoAssignChk);
        break;
    case kAutoItem_AutoSearch:
        settings->mAutoSearchAndAssign = QM_CheckOn(mAutoSearchChk);
        break;
    case kAutoItem_AutoClose:
        settings->mAutoClose = QM_CheckOn(mAutoCloseChk);
        break;
    case kAutoItem_AssignBy:
        changed = TakeData(mAssignByPopup, settings->mAutoAssignRowData);
        break;
    case kAutoItem_Model:
        changed = TakeData(mModelPopup, settings->mModelRowData);
        break;
    case kAutoItem_DPIOperator:
        changed = TakeData(mOperatorPopup, settings->mDPICompareOperatorRowData);
        break;
    case kAutoItem_DPI:
        settings->mDPI = mDPIEdit->GetAsInteger();
        break;
    default:
        changed = false;
        break;
    }
    if (changed)
        settings->mSetDirty = 1;
}
