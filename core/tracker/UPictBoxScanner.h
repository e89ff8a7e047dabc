// UPictBoxScanner.h — CPictBoxScanner: a plain walk over the picture boxes of the current
// document or of every open document, normal pages first and then, when asked, the master
// pages. Unlike CInXPBoxScanner it filters nothing by layer and always walks whole documents.
// It keeps its host objects between calls, so a walk can be spread over many timer ticks.
#pragma once
#include <memory>

#include "foundation/UZIM_Debug.h"
#include "tracker/UBoxWalk.h"
#include "tracker/UInXPSpecial.h"

class CPictBoxScanner : public CBoxWalk, public virtual CZIM_Debug {
public:
    CPictBoxScanner();  // the host's document and layout objects; no walk yet
    ~CPictBoxScanner() override;

    CPictBoxScanner(const CPictBoxScanner&) = delete;
    CPictBoxScanner& operator=(const CPictBoxScanner&) = delete;

    // Starts a walk. allDocs 1: every open document in the host's order, each made current
    // in turn (the last one stays current); 0: the current document, which the host is first
    // told to settle (SetCurrentDoc(-1)) and then asked for. masterPages 1: a document's
    // master pages after its normal pages.
    void SetupNextBox(short allDocs, short masterPages);
    // 1 with the current box, its master flag and its document set; 0 at the end, where the
    // host is left in normal-page mode.
    short NextBox();
    // Drops both iterators, so that the next NextBox moves on to the next document.
    void SkipToNextDoc();

private:
    // A new iterator over pages 1 to count with the picture-box kind: null when it cannot be
    // made (logged under name).
    static std::unique_ptr<CInXPSpecial> MakeIterator(long count, const char* name);
    void StartDocument();

    std::unique_ptr<CInXPSpecial> mNormalScanner;
    std::unique_ptr<CInXPSpecial> mMasterScanner;
};
