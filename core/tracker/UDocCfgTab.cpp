// UDocCfgTab.cpp — CDocCfgTab: the document options of the settings window.
#include "tracker/UDocCfgTab.h"

#include <new>

#include <Carbon/Carbon.h>
#include "dialog/UOS_DlogItem_Uni_Check.h"
#include "tracker/InXP_Functions.h"
#include "tracker/QM_WapItems.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UPrefWap.h"
#include "tracker/UQuillmoorMain.h"

namespace {

// The record's field of each check, items 1-6 in order.
short* Field(CPrefSettings& s, long index)
{
    short* fields[6] = {&s.mUseMasterPages,   &s.mAllOpenDocu,          &s.mOnlyVisibleLayer,
                        &s.mUseProtectedLayer, &s.mIgnoreLinkedPictures, &s.mUseEmbeddedPicts};
    return fields[index];
}

}  // namespace

void CDocCfgTab::WAPInitOW()
{
    bool missing = false;
    for (long k = 0; k < 6; ++k)
        QM_FetchItem(this, kDocItem_MasterPages + k, mChecks[k], missing);
    QM_FetchItem(this, kDocItem_Frame, mFrame, missing);
    mInitResult = QM_ReportMissingItems(missing);
}

void CDocCfgTab::UpdateDialog()
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr)
        return;
    for (long k = 0; k < 6; ++k)
        mChecks[k]->SetState(*Field(*settings, k) != 0 ? 1 : 0);
    CQuillmoorMain* product = QM_Product();
    if (product != nullptr && product->IsInDesign())
        return;
    // Embedded pictures exist only in InDesign: the check goes, and the frame ends where it was.
    COS_DlogItem_Uni* embedded = mChecks[kDocItem_Embedded - 1];
    embedded->VisibleOW(0);
    Rect check;
    Rect frame;
    embedded->GetFrameOW(check);
    mFrame->GetFrameOW(frame);
    frame.bottom = check.top;
    mFrame->ReSizeOW(frame, 1);
}

void CDocCfgTab::CacheDirtyDlog()
{
    if (mInitResult != 0)
        return;
    for (long k = 0; k < 6; ++k)
        mChecks[k]->CacheDirty();
}

short CDocCfgTab::IsBoxScanDirty()
{
    if (mInitResult != 0)
        return 0;
    for (long k = 0; k < 6; ++k) {
        if (k + 1 == kDocItem_AllDocs && InXP_CountDocs() <= 1)
            continue;  // with one document open, current and all are the same
        if (mChecks[k]->IsDirty())
            return 1;
    }
    return 0;
}

void CDocCfgTab::WAPUserActionOW(long item, short)
{
    CPrefSettings* settings = Settings();
    if (settings == nullptr || item < kDocItem_MasterPages || item > kDocItem_Embedded)
        return;
    *Field(*settings, item - 1) = QM_CheckOn(mChecks[item - 1]);
    settings->mSetDirty = 1;
}
