// UZIMX_StdUeberVideoLogo_Tab.h — the about box's logo page with a movie (dialog 30014): the
// application's about movie written to a temporary file and played, the update check and the
// buttons that reach the maker. The temporary file goes with the page.
#pragma once
#include "dialog/UOS_Dlog.h"
#include "foundation/UString.h"

class COS_DlogItem_Uni_Btn;
class COS_DlogItem_Uni_Video;
struct __EventLoopTimer;

// The temporary movie file: ":TEMP:AboutBoxVideo" with ".mov".
extern const char* const kZIMX_AboutMoviePath;

class CZIMX_StdUeberVideoLogo_Tab : public COS_Dlog {
public:
    using COS_Dlog::COS_Dlog;
    ~CZIMX_StdUeberVideoLogo_Tab() override;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPUserActionOW(long item, short action) override;
    void WAPFirstVisibleOW() override;
    void WAPTimerOW(long id) override;
    void WAPMsgHandlerOW(long, long, CB_Array<long>*) override {}
    void WAPItemStateOW() override {}
    void WAPCloseOW(long) override {}
    short WAPQueryCloseOW() override { return 0; }
    short CheckForUpdate();

    static COS_Dlog* Make(long id, long flags, CB_Array<long>* params, COS_Dlog* parent);

private:
    // Writes the application's movie record to the temporary file and plays it; false when
    // a step failed (the movie item then stays empty).
    bool LoadMovie();

    COS_DlogItem_Uni_Btn* mUpdate = nullptr;   // item 1
    COS_DlogItem_Uni_Video* mMovie = nullptr;  // item 4
    CString mMoviePath;                        // empty until the movie was written
    __EventLoopTimer* mTimer = nullptr;        // the page starts none itself
    int32_t mLoadOptions = 0;
};
