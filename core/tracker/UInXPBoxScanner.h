// UInXPBoxScanner.h — CInXPBoxScanner: walks the boxes of the current document or of every
// open document, normal pages first and then, when asked, the master pages, and drops boxes
// on hidden or locked layers as asked. It keeps its host objects between calls, so a walk
// can be spread over many timer ticks. A walk over every document makes each one current in
// turn and leaves the last one current when it ends.
#pragma once
#include <memory>

#include "IOS_Layer.h"
#include "foundation/UString.h"
#include "tracker/UBoxWalk.h"
#include "tracker/UInXPSpecial.h"

class CInXPBoxScanner : public CBoxWalk {
public:
    CInXPBoxScanner();  // the host's document and layout objects; no walk yet
    virtual ~CInXPBoxScanner();

    CInXPBoxScanner(const CInXPBoxScanner&) = delete;
    CInXPBoxScanner& operator=(const CInXPBoxScanner&) = delete;

    // Starts a walk. allDocs 1: every open document in the host's order; masterPages 1: a
    // document's master pages after its normal pages; boxKinds: the host's kind mask (2
    // picture boxes); page: one page of the current document only, or -1 for all pages;
    // visibleOnly 1 drops boxes on hidden layers; lockedAllowed 0 drops boxes on locked ones.
    void SetupNextBox(short allDocs, short masterPages, long boxKinds, long page, short visibleOnly,
                      short lockedAllowed);
    // 1 with the current box, its master flag and its document set; 0 at the end.
    short NextBox();
    // Drops both iterators, so that the next NextBox moves on to the next document.
    void SkipToNextDoc();

    // Goes over boxes of the last walk again without asking the host for them: the caller
    // kept the boxes it wants, in walk order, and stands at each in turn. Only a finished
    // walk of the current document's pages (not of every document, not of one page), taken
    // with the same arguments and with the same document current, can be gone over again:
    // StartReplay answers false otherwise and leaves the walk as it was. The master-page
    // mode is set as the walk set it, and EndReplay ends the replay as a walk ends.
    bool StartReplay(short allDocs, short masterPages, long boxKinds, long page, short visibleOnly,
                     short lockedAllowed);
    void StandAt(long box, short masterFlag);
    void EndReplay();

    // The name of the current box's layer as the walk read it to filter the box; empty
    // without a current box.
    CString& GetCurrentLayer() { return mCurrentLayer; }
    // Whether the host answered the document and layout objects.
    using CBoxWalk::HasHostObjects;

private:
    short KeepBox(long box);
    void StartPageIterator();
    void EndWalk();

    InXP_Owned<IOS_Layer> mLayers;  // the layer filter's, kept for the walk
    // Every box of a walk writes its layer's name here: the text keeps its room from box to
    // box instead of being resized for each name.
    CString mCurrentLayer{nullptr, 255, 1};
    std::unique_ptr<CInXPSpecial> mPageIterator;
    std::unique_ptr<CInXPSpecial> mMasterIterator;
    long mBoxKinds = 0;
    long mPage = -1;
    long mFirstPage = 1;
    short mVisibleOnly = 0;
    short mLockedAllowed = 0;
    bool mEnded = false;  // the walk is over until the next SetupNextBox
    bool mReplaying = false;  // StandAt places the current box, the iterators are not used
};
