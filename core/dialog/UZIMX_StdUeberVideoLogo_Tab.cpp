// UZIMX_StdUeberVideoLogo_Tab.cpp — the video logo page: the movie record written to a
// temporary file, loaded and played; the file deleted with the page.
#include "dialog/UZIMX_StdUeberVideoLogo_Tab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "dialog/UOS_DlogItem_Uni_Picture.h"
#include "dialog/ZIMX_AboutActions.h"
#include "dialog/ZIM_DlogMessages.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "platform/UOS_ZIMMain.h"

const char* const kZIMX_AboutMoviePath = ":TEMP:AboutBoxVideo.mov";

namespace {

// The creator code of the temporary movie file.
const char* const kMovieCreator = "QMOR";

}  // namespace

COS_Dlog* CZIMX_StdUeberVideoLogo_Tab::Make(long id, long flags, CB_Array<long>* params, COS_Dlog* parent)
{
    return new (std::nothrow) CZIMX_StdUeberVideoLogo_Tab(id, flags, params, parent);
}

CZIMX_StdUeberVideoLogo_Tab::~CZIMX_StdUeberVideoLogo_Tab()
{
    if (mTimer != nullptr)
        OS_StopTimer(mTimer);
    if (!mMoviePath.IsNil())
        ZIM_FileDelete(mMoviePath.Get());
}

void CZIMX_StdUeberVideoLogo_Tab::WAPInitOW()
{
    mUpdate = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(1, kDlogItem_Btn));
    auto* mail = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(2, kDlogItem_Btn));
    auto* web = static_cast<COS_DlogItem_Uni_Btn*>(GetItemOfType(3, kDlogItem_Btn));
    mMovie = static_cast<COS_DlogItem_Uni_Video*>(GetItemOfType(4, kDlogItem_Video));
    auto* strip = static_cast<COS_DlogItem_Uni_Picture*>(GetItemOfType(5, kDlogItem_Picture));
    if (mUpdate == nullptr || mail == nullptr || web == nullptr || mMovie == nullptr || strip == nullptr) {
        mUpdate = nullptr;
        mMovie = nullptr;
        ZIM_ReportDlogItemMissing();
        return;
    }
    mUpdate->SetPictureOW(30013);
    mail->SetPictureOW(30011);
    web->SetPictureOW(30012);
    strip->SetPicture(static_cast<short>(30016));
}

bool CZIMX_StdUeberVideoLogo_Tab::LoadMovie()
{
    long id = gOS_ZIMMainPtr->GetAboutVideoResID();
    COS_BinaryResource record;
    CTmpHandle data;
    if (record.LoadFromResource(id) != 0 || record.GetBinaryData(data) != 0)
        return false;
    CString path;
    path.Set(const_cast<char*>(kZIMX_AboutMoviePath));
    if (ZIM_FileWriteData(path.Get(), data, const_cast<char*>(kMovieCreator)) != 0)
        return false;
    mMoviePath.Set(path);
    if (mMovie->LoadFile(mMoviePath.Get(), mLoadOptions) != 0)
        return false;
    mMovie->Play();
    return true;
}

void CZIMX_StdUeberVideoLogo_Tab::WAPLoadItemDataOW()
{
    if (mMovie == nullptr || gOS_ZIMMainPtr == nullptr)
        return;
    mLoadOptions |= 4 | 8;
    if (gOS_ZIMMainPtr->GetAboutVideoResID() != 0 && !LoadMovie())
        return;
    if (gOS_ZIMMainPtr->GetAboutUpdateBtnDisabled())
        mUpdate->VisibleOW(0);
}

void CZIMX_StdUeberVideoLogo_Tab::WAPFirstVisibleOW()
{
    if (mMovie != nullptr)
        mMovie->InvalOW();
}

void CZIMX_StdUeberVideoLogo_Tab::WAPTimerOW(long)
{
    if (mTimer == nullptr)
        return;
    OS_StopTimer(mTimer);
    mTimer = nullptr;
    if (mMovie != nullptr && !mMoviePath.IsNil())
        mMovie->LoadFile(mMoviePath.Get(), mLoadOptions);
}

void CZIMX_StdUeberVideoLogo_Tab::WAPUserActionOW(long item, short)
{
    if (item == 1)
        CheckForUpdate();
    else
        ZIMX_AboutContactMaker(item);
}

short CZIMX_StdUeberVideoLogo_Tab::CheckForUpdate()
{
    return ZIMX_AboutCheckForUpdate();
}
