// UBoxWalk.h — CBoxWalk, what the box scanners share: the host's document and layout objects,
// where a walk stands (document, box, master flag) and the turn to the next open document.
#pragma once

#include "IOS_Document.h"
#include "IOS_LayoutHelpers.h"
#include "tracker/InXP_Owned.h"

class CBoxWalk {
public:
    long GetCurrentBox() const { return mCurrentBox; }
    long GetCurrentDoc() const { return mCurrentDoc; }
    short GetMasterFlag() const { return mMasterFlag; }

protected:
    CBoxWalk();  // the host's document and layout objects
    ~CBoxWalk();

    // Whether the host answered the document and layout objects.
    bool HasHostObjects() const { return mDocuments != nullptr && mLayout != nullptr; }
    // Makes the host's next open document current, in normal-page mode, and the walk's
    // document: false, with nothing changed, when there is none.
    bool TurnToNextDoc();

    short mAllDocs = 0;
    short mMasterPages = 0;
    short mMasterFlag = 0;
    long mCurrentBox = 0;
    InXP_Owned<IOS_Document> mDocuments;
    InXP_Owned<IOS_LayoutHelpers> mLayout;
    long mCurrentDoc = kNoDocument;
    long mPageCount = 0;
};
