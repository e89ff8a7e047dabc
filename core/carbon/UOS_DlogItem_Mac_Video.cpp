// UOS_DlogItem_Mac_Video.cpp — COS_DlogItem_Mac_Video: a movie control inside the item's own
// custom control; the item prerolls, starts, stops and loops the movie, drops the movie while
// its window is in the background and loads it again when the window comes back; and the
// movie file opening both movie items share.
#include "carbon/UOS_DlogItem_Mac_Video.h"

#include "carbon/UOS_DlogItem_Mac_Items.h"
#include "dialog/UOS_Dlog.h"
#include "foundation/UFile.h"

namespace {

ToolboxObjectClassRef sVideoClass = nullptr;

const EventTypeSpec kVideoEvents[] = {
    {kEventClassControl, kEventControlDraw},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlAddedSubControl},
};
const EventTypeSpec kBoundsEvent = {kEventClassControl, kEventControlBoundsChanged};
const EventTypeSpec kDisposeEvent = {kEventClassControl, kEventControlDispose};

// The loop timer's first firing and interval.
const EventTimerInterval kLoopInterval = 0.001;
const short kWellInset = 4;

}  // namespace

OSErr ZIM_NewMovieFromPath(const char* path, Movie& movie)
{
    movie = nullptr;
    EnterMovies();
    FSSpec spec{};
    CFile file(const_cast<char*>(path != nullptr ? path : ""));
    short err = file.GetFSSpec(spec);
    if (err != 0)
        return err;
    short refNum = 0;
    err = OpenMovieFile(&spec, &refNum, fsRdPerm);
    if (err != noErr)
        return err;
    short resID = 0;
    err = NewMovieFromFile(&movie, refNum, &resID, nullptr, newMovieActive, nullptr);
    CloseMovieFile(refNum);
    if (err != noErr)
        movie = nullptr;
    return err;
}

// --- Playing -----------------------------------------------------------------------------

void PrerollAndPlay(Movie movie, COS_DlogItem_Mac_Video* item)
{
    Fixed rate = GetMoviePreferredRate(movie);
    PrerollMovie(movie, GetMovieTime(movie, nullptr), rate);
    StartPlayingMovie(movie, rate, item);
}

void StartPlayingMovie(Movie movie, Fixed rate, COS_DlogItem_Mac_Video* item)
{
    long style = item->GetStyle();
    if (GetMovieTime(movie, nullptr) >= GetMovieDuration(movie) && (style & kVideoStyleLoop) != 0)
        GoToBeginningOfMovie(movie);
    if (item->IsFirstStart()) {
        if (style & kVideoStyleAutoPlay) {
            SetMovieRate(movie, rate);
        } else if (style & kVideoStyleFirstFrame) {
            SetMovieRate(movie, rate);
            SetMovieRate(movie, 0);
        }
        return;
    }
    SetMovieRate(movie, rate);
}

void MovieLoopTimerProc(EventLoopTimerRef, void* data)
{
    auto* item = static_cast<COS_DlogItem_Mac_Video*>(data);
    Movie movie = item != nullptr ? item->GetMovie() : nullptr;
    if (movie == nullptr || GetMovieTime(movie, nullptr) != GetMovieDuration(movie))
        return;
    GoToBeginningOfMovie(movie);
    PrerollAndPlay(movie, item);
}

void MoviePrePrerollCompleteProc(Movie movie, OSErr, void* item)
{
    PrerollAndPlay(movie, static_cast<COS_DlogItem_Mac_Video*>(item));
}

// --- The item -------------------------------------------------------------------------------

COS_DlogItem_Mac_Video::~COS_DlogItem_Mac_Video()
{
    if (mLoopTimer != nullptr)
        RemoveEventLoopTimer(mLoopTimer);
    mLoopTimer = nullptr;
    DisposeMovieCtrl();
}

Rect COS_DlogItem_Mac_Video::MovieRect(const Rect& frame) const
{
    Rect r = frame;
    if (mStyle & kVideoStyleWell)
        InsetRect(&r, kWellInset, kWellInset);
    return r;
}

OSErr COS_DlogItem_Mac_Video::CreateMovieCtrl(const char* path)
{
    WindowRef window = GetWindowRef();
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (window != nullptr)
        SetPortWindowPort(window);
    Rect rect = MovieRect(mBounds);
    OSErr err = ZIM_NewMovieFromPath(path, mMovie);
    if (err == noErr) {
        Rect box{};
        GetMovieBox(mMovie, &box);
        OffsetRect(&box, static_cast<short>(-box.left), static_cast<short>(-box.top));
        SetMovieBox(mMovie, &box);
        UInt32 options = (mStyle & kVideoStyleController) != 0 ? 0 : kMovieControlOptionHideController;
        err = CreateMovieControl(window, &rect, mMovie, options, &mMovieControl);
        if (err == noErr) {
            COS_DlogItem_Uni* self = this;
            SetControlProperty(mMovieControl, kDlogItem_ClassProperty, kDlogItem_ClassProperty, sizeof self, &self);
        } else {
            DisposeMovie(mMovie);
            mMovie = nullptr;
            mMovieControl = nullptr;
        }
    }
    SetPort(saved);
    return err;
}

void COS_DlogItem_Mac_Video::EmbedMovieControl()
{
    if (mMovie != nullptr) {
        Rect box{};
        GetMovieBox(mMovie, &box);
        box.right = static_cast<short>(box.left + (mBounds.right - mBounds.left));
        box.bottom = static_cast<short>(box.top + (mBounds.bottom - mBounds.top));
        SetMovieBox(mMovie, &box);
    }
    if (mMovieControl != nullptr && mControl != nullptr) {
        if (mParentHandler != nullptr)
            RemoveEventHandler(mParentHandler);
        mParentHandler = nullptr;
        InstallControlEventHandler(mControl, &COS_DlogItem_Mac_Video::ParentHandler, 1, &kBoundsEvent, mMovieControl,
                                   &mParentHandler);
        InstallControlEventHandler(mMovieControl, &COS_DlogItem_Mac_Video::MovieDisposeHandler, 1, &kDisposeEvent,
                                   this, nullptr);
        EmbedControl(mMovieControl, mControl);
        // A bounds change, and back, lets the parent handler lay the movie control out.
        Rect frame{};
        GetControlBounds(mControl, &frame);
        Rect grown = frame;
        grown.top = static_cast<short>(grown.top - 1);
        grown.left = static_cast<short>(grown.left - 1);
        SetControlBounds(mControl, &grown);
        SetControlBounds(mControl, &frame);
    }
    if (mMovie != nullptr)
        PrePrerollMovie(mMovie, 0, GetMoviePreferredRate(mMovie),
                        NewMoviePrePrerollCompleteUPP(MoviePrePrerollCompleteProc), this);
}

void COS_DlogItem_Mac_Video::DisposeMovieCtrl()
{
    mMovie = nullptr;
    if (mParentHandler != nullptr)
        RemoveEventHandler(mParentHandler);
    mParentHandler = nullptr;
    if (mMovieControl != nullptr) {
        ControlRef control = mMovieControl;
        mMovieControl = nullptr;
        DisposeControl(control);
    }
}

short COS_DlogItem_Mac_Video::CreateOW(char* path, long, long style, long top, long left, long bottom, long right)
{
    mPath.Set(path != nullptr ? path : const_cast<char*>(""));
    mBounds = Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom),
                   static_cast<short>(right)};
    mStyle = style;
    CreateMovieCtrl(mPath.Get());
    OSStatus err = ZIM_CreateItemCustomControl(this, ".cntrlVideo.%NAME", sVideoClass,
                                               sizeof kVideoEvents / sizeof kVideoEvents[0], kVideoEvents,
                                               &COS_DlogItem_Mac_Video::VideoControlHandler, top, left, bottom, right,
                                               mControl);
    if (err == noErr) {
        HIViewChangeFeatures(mControl, kControlSupportsEmbedding, 0);
        EmbedMovieControl();
        if (style & kVideoStyleLoop)
            InstallEventLoopTimer(GetMainEventLoop(), kLoopInterval, kLoopInterval,
                                  NewEventLoopTimerUPP(MovieLoopTimerProc), this, &mLoopTimer);
    } else {
        // No item control to hold it: the movie control goes now.
        DisposeMovieCtrl();
    }
    mFirstStart = 0;
    return static_cast<short>(err);
}

void COS_DlogItem_Mac_Video::PauseOW()
{
    if (mMovie != nullptr)
        SetMovieRate(mMovie, 0);
}

void COS_DlogItem_Mac_Video::PlayOW()
{
    if (mMovie != nullptr)
        PrerollAndPlay(mMovie, this);
}

void COS_DlogItem_Mac_Video::StopOW()
{
    if (mMovie == nullptr)
        return;
    StopMovie(mMovie);
    GoToBeginningOfMovie(mMovie);
}

short COS_DlogItem_Mac_Video::LoadFileOW(char* path, long)
{
    if (path != nullptr)
        mPath.Set(path);
    DisposeMovieCtrl();
    CreateMovieCtrl(mPath.Get());
    EmbedMovieControl();
    return 0;
}

// --- Handlers -------------------------------------------------------------------------------

OSStatus COS_DlogItem_Mac_Video::ParentHandler(EventHandlerCallRef, EventRef event, void* data)
{
    auto movieControl = static_cast<ControlRef>(data);
    ControlRef control = nullptr;
    auto* item = static_cast<COS_DlogItem_Mac_Video*>(ZIM_ItemOfControlEvent(event, control));
    if (item == nullptr || movieControl == nullptr || !IsValidControlHandle(movieControl))
        return eventNotHandledErr;
    Rect bounds{};
    if (GetEventParameter(event, kEventParamCurrentBounds, typeQDRectangle, nullptr, sizeof bounds, nullptr,
                          &bounds) != noErr)
        GetControlBounds(control, &bounds);
    Rect rect = item->MovieRect(bounds);
    SetControlBounds(movieControl, &rect);
    if ((item->mStyle & kVideoStyleController) == 0 && item->mMovie != nullptr) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        if (item->GetWindowRef() != nullptr)
            SetPortWindowPort(item->GetWindowRef());
        SetMovieBox(item->mMovie, &rect);
        SetPort(saved);
    }
    return eventNotHandledErr;
}

OSStatus COS_DlogItem_Mac_Video::MovieDisposeHandler(EventHandlerCallRef call, EventRef event, void*)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    Movie movie = nullptr;
    if (control != nullptr)
        GetControlData(control, 0, kMovieControlDataMovie, sizeof movie, &movie, nullptr);
    CallNextEventHandler(call, event);
    if (movie != nullptr) {
        StopMovie(movie);
        DisposeMovie(movie);
    }
    return noErr;
}

OSStatus COS_DlogItem_Mac_Video::VideoControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    auto* item = static_cast<COS_DlogItem_Mac_Video*>(ZIM_ItemOfControlEvent(event, control));
    if (item == nullptr)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventControlDraw: {
        if (!IsControlVisible(control))
            return eventNotHandledErr;
        if (item->mStyle & kVideoStyleWell) {
            Rect bounds{};
            GetControlBounds(control, &bounds);
            InsetRect(&bounds, kWellInset, kWellInset);
            GrafPtr saved = nullptr;
            GetPort(&saved);
            if (GetControlOwner(control) != nullptr)
                SetPortWindowPort(GetControlOwner(control));
            DrawThemeGenericWell(&bounds, kThemeStatePressed, false);
            SetPort(saved);
        }
        item->InvalOW();
        return noErr;
    }
    case kEventControlActivate:
        if (item->mMovieControl == nullptr)
            item->LoadFileOW(nullptr, 0);
        return eventNotHandledErr;
    case kEventControlDeactivate:
        if (item->mMovieControl != nullptr && ::IsControlActive(item->mMovieControl))
            item->DisposeMovieCtrl();
        return eventNotHandledErr;
    case kEventControlAddedSubControl:
        SysBeep(1);
        return noErr;
    default:
        return eventNotHandledErr;
    }
}
