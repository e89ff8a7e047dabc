// UZIMX_StdUeberVideoLogo_Tab.cpp — the video logo page: the movie record written to a
// temporary file, loaded and played; the file deleted with the page.
#include "dialog/UZIMX_StdUeberVideoLogo_Tab.h"

#include <new>

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "dialog/UOS_DlogItem_Uni_Btn.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "platform/UOS_ZIMMain.h"

// The page's state is mMoviePath, which LoadMovie fills once the movie record is on disk; the
// timer's reload and the destructor's delete both depend on it. WAPInitOW has to bind the items
// first, because WAPLoadItemDataOW returns early while mLogo is null and otherwise loads the movie
// and settles the update button.
const char* const kZIMX_AboutMoviePath = ":TEMP:AboutBoxVideo.mov";

namespace {

// The creator code of the temporary movie file.
const char* const kMovieCreator = "QMOR";

// The cast is unchecked and relies on WAPInitOW asking BindItems for a video item.
COS_DlogItem_Uni_Video* MovieOf(COS_DlogItem_Uni* item)
{
    return static_cast<COS_DlogItem_Uni_Video*>(item);
}

}  // namespace

CZIMX_StdUeberVideoLogo_Tab::~CZIMX_StdUeberVideoLogo_Tab()
{
    if (mTimer != nullptr)
        OS_StopTimer(mTimer);
    if (!mMoviePath.IsNil())
        ZIM_FileDelete(mMoviePath.Get());
}

void CZIMX_StdUeberVideoLogo_Tab::WAPInitOW()
{
    BindItems(kDlogItem_Video);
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
    // Set only after a successful write but before the load, so the destructor also deletes a file
    // that was written and then could not be loaded.
    mMoviePath.Set(path);
    if (MovieOf(mLogo)->LoadFile(mMoviePath.Get(), mLoadOptions) != 0)
        return false;
    MovieOf(mLogo)->Play();
    return true;
}

void CZIMX_StdUeberVideoLogo_Tab::WAPLoadItemDataOW()
{
    if (mLogo == nullptr || gOS_ZIMMainPtr == nullptr)
        return;
    // Set before LoadMovie and kept in the member, so a reload from WAPTimerOW uses the same
    // options.
    mLoadOptions |= 4 | 8;
    // A movie ID of 0 means there is no movie, and the code goes on to the update button. A failed
    // load returns here, so the button stays as it was.
    if (gOS_ZIMMainPtr->GetAboutVideoResID() != 0 && !LoadMovie())
        return;
    if (gOS_ZIMMainPtr->GetAboutUpdateBtnDisabled())
        mUpdate->VisibleOW(0);
}

void CZIMX_StdUeberVideoLogo_Tab::WAPFirstVisibleOW()
{
    if (mLogo != nullptr)
        mLogo->InvalOW();
}

void CZIMX_StdUeberVideoLogo_Tab::WAPTimerOW(long)
{
    if (mTimer == nullptr)
        return;
    // The timer works once: it is stopped and cleared before the reload, so the destructor does
    // not stop it a second time.
    OS_StopTimer(mTimer);
    mTimer = nullptr;
    if (mLogo != nullptr && !mMoviePath.IsNil())
        MovieOf(mLogo)->LoadFile(mMoviePath.Get(), mLoadOptions);
}
