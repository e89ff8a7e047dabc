// UMiscCfgTab.cpp — CMiscCfgTab: previews, picture information, the assignment question and
// the embedding rule of the settings window.
#include "tracker/UMiscCfgTab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "dialog/UOS_DlogItem_Uni_Popup.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"
#include "tracker/UQuillmoorMain.h"

namespace {
const char* const kSourceFile = "Quillmoor/UMiscCfgTab";

// Asked anew at each call; without a product object the answer is no, which hides the embedding
// popup and its label.
bool InDesign()
{
    CQuillmoorMain* product = QM_Product();
    return product != nullptr && product->IsInDesign() != 0;
}

}  // namespace

void CMiscCfgTab::WAPInitOW()
{
    // One flag is carried through all the fetches, so the outcome is reported once, after each
    // item has been tried.
    bool missing = false;
    QM_FetchItem(this, kMiscItem_Preview, mPreviewChk, missing);
    QM_FetchItem(this, kMiscItem_Information, mInformationChk, missing);
    QM_FetchItem(this, kMiscItem_AskAssign, mAskAssignChk, missing);
    QM_FetchItem(this, kMiscItem_Embedding, mEmbeddingPopup, missing);
    QM_FetchItem(this, kMiscItem_EmbeddingLabel, mEmbeddingLabel, missing);
    mInitResult = QM_ReportMissingItems(missing);
}

// Carries the settings into the controls; WAPUserActionOW carries them back.
void CMiscCfgTab::UpdateDialog()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    QM_Show(mEmbeddingPopup, InDesign());
    QM_Show(mEmbeddingLabel, InDesign());
    // The row is set even while the popup is hidden, so it matches the settings whenever it is
    // shown.
    mEmbeddingPopup->SetCurItem(settings->mIDEmbeddedRow);
    mPreviewChk->SetState(settings->mShowPicturePreview != 0 ? 1 : 0);
    mAskAssignChk->SetState(settings->mAskAssign != 0 ? 1 : 0);
    mInformationChk->SetState(settings->mShowPictureInformation != 0 ? 1 : 0);
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "ShowPicturePreview",
                         static_cast<long>(settings->mShowPicturePreview));
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "IDEmbeddedRow",
                         settings->mIDEmbeddedRow);
}

void CMiscCfgTab::WAPItemStateOW()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    // The question is disabled when all open documents are worked on, or when picture information
    // and automatic search and assignment are both on; either of those two alone leaves it
    // enabled. Only the control changes: mAskAssign keeps its value.
    QM_Enable(mAskAssignChk, settings->mAllOpenDocu == 0 &&
                                 !(settings->mShowPictureInformation != 0 && settings->mAutoSearchAndAssign != 0));
    QM_Show(mEmbeddingPopup, InDesign());
    QM_Show(mEmbeddingLabel, InDesign());
}

// Each change goes straight into the settings object, and mSetDirty marks that it differs from
// before.
void CMiscCfgTab::WAPUserActionOW(long item, short)
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    switch (item) {
    case kMiscItem_Preview:
        settings->mShowPicturePreview = QM_CheckOn(mPreviewChk);
        settings->mSetDirty = 1;
        break;
    case kMiscItem_Information:
        settings->mShowPictureInformation = QM_CheckOn(mInformationChk);
        settings->mSetDirty = 1;
        break;
    case kMiscItem_AskAssign:
        settings->mAskAssign = QM_CheckOn(mAskAssignChk);
        settings->mSetDirty = 1;
        break;
    case kMiscItem_Embedding: {
        long position = mEmbeddingPopup->GetCurItem();
        // Choosing the row already set leaves the settings unmarked, unlike the check boxes, which
        // mark them at each action. The position itself is stored, so the order of the popup's
        // rows matters: CPicScanners::WithEmbedded takes row 2 to mean that embedded pictures are
        // included, whatever mUseEmbeddedPicts says.
        if (position != settings->mIDEmbeddedRow) {
            settings->mIDEmbeddedRow = position;
            settings->mSetDirty = 1;
        }
        break;
    }
    // Other items, such as the popup's label, change no setting.
    default:
        break;
    }
}
