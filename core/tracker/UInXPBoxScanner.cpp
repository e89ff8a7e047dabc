// UInXPBoxScanner.cpp — CInXPBoxScanner: the walk over documents, normal and master pages,
// and the layer filter.
#include "tracker/UInXPBoxScanner.h"

#include <new>

#include "IOS_Layer.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "tracker/InXP_Functions.h"

CInXPBoxScanner::CInXPBoxScanner() : mLayers(InXP_Make<IOS_Layer>(kZIMObjLayer))
{
}

CInXPBoxScanner::~CInXPBoxScanner() = default;

void CInXPBoxScanner::SetupNextBox(short allDocs, short masterPages, long boxKinds, long page, short visibleOnly,
                                   short lockedAllowed)
{
    mAllDocs = allDocs;
    mMasterPages = masterPages;
    mBoxKinds = boxKinds;
    mPage = page;
    mPageIterator.reset();
    mMasterIterator.reset();
    mCurrentBox = 0;
    mCurrentLayer.SetNil();
    mMasterFlag = 0;
    mEnded = false;
    mReplaying = false;
    mCurrentDoc = kNoDocument;
    if (!HasHostObjects())
        return;
    if (mAllDocs != 0) {
        mDocuments->SetupNextDoc();
        mCurrentDoc = mDocuments->NextDoc();
        if (mCurrentDoc != kNoDocument)
            mDocuments->SetCurrentDoc(mCurrentDoc);
    } else {
        mCurrentDoc = mDocuments->GetCurrentDoc();
    }
    if (mPage != -1) {
        mFirstPage = mPage;
        mPageCount = mPage;
    } else {
        mFirstPage = 1;
        mPageCount = InXP_GetPageCount();
    }
    mLayout->SetMasterPageMode(0);
    mPageIterator.reset(new (std::nothrow)
                            CInXPSpecial(mFirstPage, mPageCount, 0, mBoxKinds | kSpecialFilterNormalPages));
    mVisibleOnly = visibleOnly;
    mLockedAllowed = lockedAllowed;
}

short CInXPBoxScanner::KeepBox(long box)
{
    // The layer's name stays with the box it was read for: whoever needs the layer of the
    // current box takes it from here instead of asking the host again.
    mCurrentLayer.SetNil();
    if (mLayers == nullptr)
        return 0;
    if (mLayers->GetBoxLayer(box, &mCurrentLayer) != 0)
        return 0;  // a box whose layer cannot be read is never shown
    if (mVisibleOnly != 0 && mLayers->IsLayerVisible(mCurrentLayer.Get()) == 0)
        return 0;
    if (mLockedAllowed != 0)
        return 1;
    return mLayers->IsLayerLocked(mCurrentLayer.Get()) == 0 ? 1 : 0;
}

void CInXPBoxScanner::StartPageIterator()
{
    mFirstPage = 1;
    mPageCount = InXP_GetPageCount();
    mPageIterator.reset(new (std::nothrow)
                            CInXPSpecial(1, mPageCount, 0, mBoxKinds | kSpecialFilterNormalPages));
}

// The host's current document stays the one the walk reached: after a walk over every
// document, the last one.
void CInXPBoxScanner::EndWalk()
{
    mCurrentBox = 0;
    mCurrentLayer.SetNil();
    mEnded = true;
}

short CInXPBoxScanner::NextBox()
{
    // The layer's name is emptied where the walk stops or tests a box (KeepBox), not for each
    // box passed over on the way.
    mCurrentBox = 0;
    if (!HasHostObjects() || mEnded || mReplaying) {
        mCurrentLayer.SetNil();
        return 0;
    }
    for (;;) {
        while (mPageIterator != nullptr || mMasterIterator != nullptr) {
            if (mPageIterator != nullptr) {
                mMasterFlag = 0;
                mCurrentBox = mPageIterator->Nextboxid();
                if (mCurrentBox == 0) {
                    mPageIterator.reset();
                    if (mPage != -1) {
                        EndWalk();
                        return 0;
                    }
                    if (mMasterPages != 0) {
                        mPageCount = InXP_GetMasterPageCount();
                        mLayout->SetMasterPageMode(1);
                        mMasterIterator.reset(new (std::nothrow) CInXPSpecial(1, mPageCount, 0, mBoxKinds));
                    }
                    continue;
                }
            } else {
                mMasterFlag = 1;
                mCurrentBox = mMasterIterator->Nextboxid();
                if (mCurrentBox == 0) {
                    mMasterIterator.reset();
                    continue;
                }
            }
            if (KeepBox(mCurrentBox) != 0)
                return 1;
            mCurrentBox = 0;
        }
        if (mAllDocs == 0 || !TurnToNextDoc())
            break;
        mLayout->SetMasterPageMode(0);
        StartPageIterator();
    }
    mLayout->SetMasterPageMode(0);
    EndWalk();
    return 0;
}

bool CInXPBoxScanner::StartReplay(short allDocs, short masterPages, long boxKinds, long page, short visibleOnly,
                                  short lockedAllowed)
{
    if (!mEnded || mReplaying || !HasHostObjects() || allDocs != 0 || mAllDocs != 0 || page != -1 || mPage != -1 ||
        masterPages != mMasterPages || boxKinds != mBoxKinds || visibleOnly != mVisibleOnly ||
        lockedAllowed != mLockedAllowed || mCurrentDoc == kNoDocument || mDocuments->GetCurrentDoc() != mCurrentDoc)
        return false;
    mReplaying = true;
    mEnded = false;
    mCurrentBox = 0;
    mCurrentLayer.SetNil();
    mMasterFlag = 0;
    mLayout->SetMasterPageMode(0);
    return true;
}

void CInXPBoxScanner::StandAt(long box, short masterFlag)
{
    if (!mReplaying)
        return;
    // The boxes come in walk order, the master pages' last: the mode changes once, as in
    // the walk.
    if (masterFlag != mMasterFlag)
        mLayout->SetMasterPageMode(masterFlag);
    mMasterFlag = masterFlag;
    mCurrentBox = box;
    mCurrentLayer.SetNil();
}

void CInXPBoxScanner::EndReplay()
{
    if (!mReplaying)
        return;
    mReplaying = false;
    mLayout->SetMasterPageMode(0);
    EndWalk();
}

void CInXPBoxScanner::SkipToNextDoc()
{
    mPageIterator.reset();
    mMasterIterator.reset();
}
