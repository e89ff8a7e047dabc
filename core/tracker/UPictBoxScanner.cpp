// UPictBoxScanner.cpp — CPictBoxScanner: the walk over documents, their normal pages and
// their master pages, asking the host for picture boxes on every range.
#include "tracker/UPictBoxScanner.h"

#include <new>

#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "tracker/InXP_Functions.h"

namespace {

const char* const kSourceFile = "Quillmoor/UPictBoxScanner";
// Picture boxes, on normal and master pages alike (no normal-page filter).
constexpr long kPictureBoxKind = 2;

#define PICT_SCOPE(name) CLoggingCallMethode scope(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, name)

}  // namespace

CPictBoxScanner::CPictBoxScanner()
{
    PICT_SCOPE("CPictBoxScanner::CPictBoxScanner");
}

CPictBoxScanner::~CPictBoxScanner()
{
    PICT_SCOPE("CPictBoxScanner::~CPictBoxScanner");
}

// The allocation does not throw, so a failure comes back as null. NextBox reads a null iterator as
// a range that is used up: those pages are passed over and the walk goes on.
std::unique_ptr<CInXPSpecial> CPictBoxScanner::MakeIterator(long count, const char* name)
{
    std::unique_ptr<CInXPSpecial> iterator(new (std::nothrow) CInXPSpecial(1, count, 0, kPictureBoxKind));
    if (iterator == nullptr)
        CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, name,
                             static_cast<long>(kZIMErr_NewFailed));
    return iterator;
}

// Expects the document to be walked to be the host's current one already, since the page count is
// asked without naming a document. Normal-page mode is set first because the document before may
// have ended on its master pages.
void CPictBoxScanner::StartDocument()
{
    mLayout->SetMasterPageMode(0);
    mPageCount = InXP_GetPageCount();
    mNormalScanner = MakeIterator(mPageCount, "mNormalScanner");
}

void CPictBoxScanner::SetupNextBox(short allDocs, short masterPages)
{
    PICT_SCOPE("CPictBoxScanner::SetupNextBox");
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "fAllOpenDocs",
                         static_cast<long>(allDocs));
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "fMasterPages",
                         static_cast<long>(masterPages));
    mAllDocs = allDocs;
    mMasterPages = masterPages;
    // Both iterators go before the early returns below, so a setup that finds no document leaves
    // nothing of an earlier walk for NextBox to continue.
    mNormalScanner.reset();
    mMasterScanner.reset();
    mCurrentBox = 0;
    mMasterFlag = 0;
    mCurrentDoc = kNoDocument;
    if (!HasHostObjects())
        return;
    if (mAllDocs != 0) {
        mDocuments->SetupNextDoc();
        mCurrentDoc = mDocuments->NextDoc();
        if (mCurrentDoc == kNoDocument)
            return;
        mDocuments->SetCurrentDoc(mCurrentDoc);
    } else {
        mDocuments->SetCurrentDoc(kNoDocument);
        mCurrentDoc = mDocuments->GetCurrentDoc();
        if (mCurrentDoc == kNoDocument)
            return;
    }
    StartDocument();
}

short CPictBoxScanner::NextBox()
{
    PICT_SCOPE("CPictBoxScanner::NextBox");
    mCurrentBox = 0;
    if (!HasHostObjects())
        return 0;
    // At most one iterator is live at a time. With two open documents A and B and masterPages 1,
    // the order is A normal, A master, B normal, B master; a document without boxes is passed over
    // within the same call.
    for (;;) {
        while (mNormalScanner != nullptr || mMasterScanner != nullptr) {
            if (mNormalScanner != nullptr) {
                mMasterFlag = 0;
                mCurrentBox = mNormalScanner->Nextboxid();
                if (mCurrentBox != 0)
                    return 1;
                // Dropping the used-up iterator is what sends the next turn of the loop to the
                // master pages, or out of it when none were asked for.
                mNormalScanner.reset();
                if (mMasterPages != 0) {
                    mPageCount = InXP_GetMasterPageCount();
                    mLayout->SetMasterPageMode(1);
                    mMasterScanner = MakeIterator(mPageCount, "mMasterScanner");
                }
                continue;
            }
            mMasterFlag = 1;
            mCurrentBox = mMasterScanner->Nextboxid();
            if (mCurrentBox != 0)
                return 1;
            mMasterScanner.reset();
        }
        if (mAllDocs == 0 || mCurrentDoc == kNoDocument || !TurnToNextDoc())
            break;
        StartDocument();
    }
    mMasterFlag = 0;
    mLayout->SetMasterPageMode(0);
    return 0;
}

// The host's page mode stays as it is until the next NextBox resets it. In a walk over the current
// document alone, that call ends the walk.
void CPictBoxScanner::SkipToNextDoc()
{
    mNormalScanner.reset();
    mMasterScanner.reset();
}
