// UZIMX_StdUeberVideoLogo_Tab.h — the about box's logo page with a movie (dialog 30014): the
// application's about movie written to a temporary file and played, the update check and the
// buttons that reach the maker. The temporary file goes with the page.
#pragma once
#include <cstdint>

#include "dialog/UZIMX_StdUeberLogo_Tab.h"
#include "foundation/UString.h"

struct __EventLoopTimer;

// The temporary movie file: ":TEMP:AboutBoxVideo" with ".mov".
extern const char* const kZIMX_AboutMoviePath;

class CZIMX_StdUeberVideoLogo_Tab : public CZIMX_StdUeberLogo_Tab {
public:
    using CZIMX_StdUeberLogo_Tab::CZIMX_StdUeberLogo_Tab;
    ~CZIMX_StdUeberVideoLogo_Tab() override;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;
    void WAPFirstVisibleOW() override;
    void WAPTimerOW(long id) override;

private:
    // Writes the application's movie record to the temporary file and plays it; false when
    // a step failed (the movie item then stays empty).
    bool LoadMovie();

    CString mMoviePath;                  // empty until the movie was written
    __EventLoopTimer* mTimer = nullptr;  // the page starts none itself
    int32_t mLoadOptions = 0;
};
