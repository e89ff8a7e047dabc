// UOS_DlogItem_Uni_Browser.h — COS_DlogItem_Uni_Browser, the web view, and
// COS_DlogItem_Uni_Video, the movie view.
#pragma once

#include "dialog/UOS_DlogItem_Uni.h"

class CString;

class COS_DlogItem_Uni_Browser : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Browser(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    // --- Platform operations from slot 32; the defaults report "Not Implemted" (29015).
    virtual short LoadURL(char* url);
    virtual short PrintCurURL();

    // Opens the title as a URL; the title read's code.
    short WAPLoadItemDataOW() override;

    short LoadURL(CString& url);
    // Opens the framework path as a "file://" URL, escaped (the scheme stays as it is).
    short LoadURLFile(char* path);
};

class COS_DlogItem_Uni_Video : public COS_DlogItem_Uni {
public:
    COS_DlogItem_Uni_Video(COS_Dlog* dialog, long itemNo) : COS_DlogItem_Uni(dialog, itemNo) {}

    virtual void PauseOW() {}
    virtual void PlayOW() {}
    virtual void StopOW() {}
    virtual short LoadFileOW(char* path, long flags) { return 0; }
    virtual void Pause() { PauseOW(); }
    virtual void Play() { PlayOW(); }
    virtual void Stop() { StopOW(); }
    virtual short LoadFile(char* path, long flags) { return LoadFileOW(path, flags); }
};
