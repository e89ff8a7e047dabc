// UOS_DlogItem_Mac_Video.h — the movie items: COS_DlogItem_Mac_Video, a movie control inside
// a custom control of its own that starts, stops and loops the movie itself, and
// COS_DlogItem_Mac_VideoCompo, a movie view for compositing windows. The item's title is the
// movie file's path.
#pragma once
#include <Carbon/Carbon.h>
#include <QuickTime/QuickTime.h>

#include "dialog/UOS_DlogItem_Uni_Browser.h"
#include "foundation/UString.h"

// Style bits of the movie items.
enum : long {
    kVideoStyleWell = 1,          // a theme well around the movie, the movie 4 pixels inside
    kVideoStyleController = 2,    // the controller bar is shown
    kVideoStyleLoop = 4,
    kVideoStyleAutoPlay = 8,
    kVideoStyleFirstFrame = 16,   // custom-control form: the first start shows the first frame only
};

class COS_DlogItem_Mac_Video : public COS_DlogItem_Uni_Video {
public:
    using COS_DlogItem_Uni_Video::COS_DlogItem_Uni_Video;
    // Removes the loop timer and disposes of the movie control with its movie.
    ~COS_DlogItem_Mac_Video() override;

    short CreateOW(char* path, long anchoring, long style, long top, long left, long bottom, long right) override;
    void PauseOW() override;
    void PlayOW() override;
    void StopOW() override;   // stops and goes to the beginning
    // Keeps a given path, then makes the movie control again from the kept path; 0.
    short LoadFileOW(char* path, long flags) override;

    // The movie of the path (a full colon path) in a movie control on the movie rectangle;
    // the error of opening or reading the file, the item then without a movie.
    OSErr CreateMovieCtrl(const char* path);
    void EmbedMovieControl();
    // Forgets the movie and disposes of the movie control (which disposes of the movie).
    void DisposeMovieCtrl();

    Movie GetMovie() { return mMovie; }
    ControlRef GetMovieControl() { return mMovieControl; }
    short IsFirstStart() const { return mFirstStart; }
    EventLoopTimerRef GetLoopTimer() { return mLoopTimer; }

    static OSStatus VideoControlHandler(EventHandlerCallRef call, EventRef event, void* data);
    static OSStatus ParentHandler(EventHandlerCallRef call, EventRef event, void* data);
    static OSStatus MovieDisposeHandler(EventHandlerCallRef call, EventRef event, void* data);

private:
    Rect MovieRect(const Rect& frame) const;

    CString mPath;
    EventLoopTimerRef mLoopTimer = nullptr;
    Movie mMovie = nullptr;
    ControlRef mMovieControl = nullptr;
    EventHandlerRef mParentHandler = nullptr;
    Rect mBounds = {0, 0, 0, 0};
    short mFirstStart = 1;
};

class COS_DlogItem_Mac_VideoCompo : public COS_DlogItem_Uni_Video {
public:
    using COS_DlogItem_Uni_Video::COS_DlogItem_Uni_Video;
    ~COS_DlogItem_Mac_VideoCompo() override;   // the movie goes with the item

    short CreateOW(char* path, long anchoring, long style, long top, long left, long bottom, long right) override;
    short EmbedSubControls(OpaqueControlRef*, long) override { return 0; }
    void PauseOW() override;
    void PlayOW() override;
    void StopOW() override;
    short LoadFileOW(char* path, long flags) override;

    OSErr CreateMovieCtrl(const char* path);
    Movie GetMovie() { return mMovie; }

    static OSStatus MovieViewHandler(EventHandlerCallRef call, EventRef event, void* data);

private:
    CString mPath;
    HIRect mViewFrame = {{0, 0}, {0, 0}};
    Movie mMovie = nullptr;
    short mFirstStart = 1;
};

// Prerolls at the movie's time and preferred rate, then StartPlayingMovie.
void PrerollAndPlay(Movie movie, COS_DlogItem_Mac_Video* item);
// At the end of a looping movie goes to the beginning; during the item's first start plays
// only with style 8, shows the first frame with style 16, else waits; later plays at rate.
void StartPlayingMovie(Movie movie, Fixed rate, COS_DlogItem_Mac_Video* item);
void MovieLoopTimerProc(EventLoopTimerRef timer, void* item);
void MoviePrePrerollCompleteProc(Movie movie, OSErr err, void* item);
// Opens the movie file of a full colon path and makes its movie; the first error.
OSErr ZIM_NewMovieFromPath(const char* path, Movie& movie);
