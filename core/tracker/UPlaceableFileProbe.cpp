// UPlaceableFileProbe.cpp — CPlaceableFileProbe: the host's placeable-file test of a file on
// disk, with the file's date from the same read.
#include "tracker/UPlaceableFileProbe.h"

#include <new>

#include "ZIM_ObjectIds.h"

bool CPlaceableFileProbe::Ready()
{
    if (mHelpers == nullptr)
        mHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    if (mRequest == nullptr) {
        // Whether the host can place the file is its import's to tell: asked as such, the
        // host goes to its import at once, without first asking its picture tools for facts
        // that the question does not need.
        mRequest = mTree.InsArray(kImageInfoRequest, 0);
        if (mRequest != nullptr && mRequest->AddInt32(kImageInfoWantPlaceable, 1) == 0)
            mRequest = nullptr;
    }
    if (mWrapper == nullptr) {
        mWrapper.reset(new (std::nothrow) IUNI_CB_LLArray());
        if (mWrapper != nullptr)
            mWrapper->SetCB_LLArrayPtr(&mTree);
    }
    return mHelpers != nullptr && mRequest != nullptr && mWrapper != nullptr;
}

IOS_LayoutHelpers* CPlaceableFileProbe::Helpers()
{
    if (mHelpers == nullptr)
        mHelpers = InXP_Make<IOS_LayoutHelpers>(kZIMObjLayoutHelpers);
    return mHelpers.get();
}

CPlaceableFileProbe::QuestionTree* CPlaceableFileProbe::KeptQuestionTree()
{
    return mQuestion.question.View() != nullptr ? &mQuestion : nullptr;
}

ZIMBool CPlaceableFileProbe::Test(unsigned short* path, CWString* modified, int folder)
{
    return Ask(path, nullptr, modified, folder);
}

ZIMBool CPlaceableFileProbe::Test(CWString& path, CWString* modified, int folder)
{
    return Ask(path.Get(), &path, modified, folder);
}

ZIMBool CPlaceableFileProbe::Ask(unsigned short* path, CWString* whole, CWString* modified, int folder)
{
    if (modified != nullptr)
        modified->SetNil();
    if (path == nullptr || !Ready())
        return 0;
    const long wantDate = modified != nullptr ? 1 : 0;
    if (wantDate != mWantDate) {
        // A date not wanted is no item at all: the host looks for the item before it reads it.
        if (wantDate != 0 ? mRequest->SetWithInt32(kImageInfoWantFileDate, wantDate) == 0
                          : mRequest->DeleteAllItems(kImageInfoWantFileDate) == 0)
            return 0;
        mWantDate = wantDate;
    }
    if (folder >= 0) {
        if (mRequest->SetWithInt32(kImageInfoFolder, folder) == 0)
            return 0;
        mFolderSet = true;
    } else if (mFolderSet) {
        mRequest->DeleteAllItems(kImageInfoFolder);
        mFolderSet = false;
    }
    // The path item keeps its storage from file to file. A path held in a string is copied
    // with the length its storage tells, rather than counted unit by unit.
    CWString* stored = mRequest->GetAsCWString(kImageInfoFilePath);
    if (stored != nullptr && whole != nullptr)
        stored->Set(*whole);
    else if (stored != nullptr)
        stored->Set(path);
    else if (mRequest->InsCWString(kImageInfoFilePath, path) == nullptr)
        return 0;
    // The last file's answer goes: the host writes its answer into an empty sub-array. The
    // sub-array itself stays from file to file, emptied item by item (an answer holds one or
    // a few), rather than made anew by the host for every file.
    if (CB_LLArray* answer = mTree.GetAsArray(kImageInfoAnswer)) {
        while (CB_LLItem* first = answer->GetFirst())
            if (answer->DeleteItem(static_cast<CX_LLTypeBase*>(first)->GetID()) == 0) {
                mTree.DeleteAllItems(kImageInfoAnswer);
                break;
            }
    }
    if (mHelpers->GetImageBlockInfo(mWrapper.get()) != 0)
        return 0;
    if (modified != nullptr)
        DateOfAnswer(*modified);
    return 1;
}

void CPlaceableFileProbe::DateOfAnswer(CWString& modified)
{
    CB_LLArray* answer = mTree.GetAsArray(kImageInfoAnswer);
    if (answer == nullptr || answer->GetItem(kImageInfoFileDateHigh) == nullptr ||
        answer->GetItem(kImageInfoFileDateLow) == nullptr)
        return;
    UTCDateTime date;
    date.highSeconds = static_cast<UInt16>(answer->GetValue<long>(kImageInfoFileDateHigh, 0L));
    date.lowSeconds = static_cast<UInt32>(answer->GetValue<long>(kImageInfoFileDateLow, 0L));
    date.fraction = static_cast<UInt16>(answer->GetValue<long>(kImageInfoFileDateFraction, 0L));
    DateText(date, modified);
}

namespace {
void TextOfDate(IOS_DateTime* object, UTCDateTime date, CWString& text)
{
    text.SetNil();
    if (object != nullptr && object->SetUTC(date) == 0)
        object->ToString(text.GetIOS_WString(), 4);
}
}  // namespace

void QM_ModifiedDateText(UTCDateTime date, CWString& text)
{
    InXP_Owned<IOS_DateTime> object = InXP_Make<IOS_DateTime>(kZIMObjDateTime);
    TextOfDate(object.get(), date, text);
}

void CPlaceableFileProbe::DateText(UTCDateTime date, CWString& modified)
{
    if (mDate == nullptr)
        mDate = InXP_Make<IOS_DateTime>(kZIMObjDateTime);
    TextOfDate(mDate.get(), date, modified);
}
