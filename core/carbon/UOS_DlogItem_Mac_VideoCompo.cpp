// UOS_DlogItem_Mac_VideoCompo.cpp — COS_DlogItem_Mac_VideoCompo: the movie item of
// compositing windows, a movie view with its controller; a well or an edit frame and the
// focus ring are drawn around it.
#include "carbon/UOS_DlogItem_Mac_Video.h"

#include "carbon/ZIM_CarbonDialogs.h"
#include "carbon/ZIM_CarbonRedraw.h"
#include "dialog/UOS_Dlog.h"

namespace {

// Plays the movie named by the item's title through an HIMovieView, while the item itself owns the
// movie. CreateOW makes the view first and then loads the kept path through CreateMovieCtrl, which
// LoadFileOW uses again for another file. View and item share one movie, so it is detached from
// the view before it is disposed of. Without a movie, pausing, playing and stopping do nothing.
// MovieViewHandler adds the frame, the focus ring and the region to what the view does by itself.
const EventTypeSpec kViewEvents[] = {
    {kEventClassControl, kEventControlGetPartRegion},
    {kEventClassControl, kEventControlActivate},
    {kEventClassControl, kEventControlDeactivate},
    {kEventClassControl, kEventControlDraw},
};
const OptionBits kViewAttributes =
    kHIMovieViewControllerVisibleAttribute | kHIMovieViewAutoIdlingAttribute | kHIMovieViewAcceptsFocusAttribute;

}  // namespace

COS_DlogItem_Mac_VideoCompo::~COS_DlogItem_Mac_VideoCompo()
{
    // The view does not own its movie; without this every closed dialog would keep one.
    if (mControl != nullptr)
        HIMovieViewSetMovie(mControl, nullptr);
    if (mMovie != nullptr)
        DisposeMovie(mMovie);
    mMovie = nullptr;
}

OSErr COS_DlogItem_Mac_VideoCompo::CreateMovieCtrl(const char* path)
{
    // The old movie goes before the new file is tried, so a path that fails to open leaves the
    // item without the earlier movie.
    if (mMovie != nullptr) {
        if (mControl != nullptr)
            HIMovieViewSetMovie(mControl, nullptr);
        DisposeMovie(mMovie);
        mMovie = nullptr;
    }
    OSErr err = ZIM_NewMovieFromPath(path, mMovie);
    if (mControl != nullptr)
        HIMovieViewSetMovie(mControl, mMovie);
    return err;
}

short COS_DlogItem_Mac_VideoCompo::CreateOW(char* path, long, long style, long top, long left, long bottom,
                                            long right)
{
    HIViewRef parent = ZIM_ItemEmbeddingView(this);
    if (parent == nullptr)
        return paramErr;
    mPath.Set(path != nullptr ? path : const_cast<char*>(""));
    mViewFrame = HIRect{{static_cast<double>(left), static_cast<double>(top)},
                        {static_cast<double>(right - left), static_cast<double>(bottom - top)}};
    mStyle = style;
    EnterMovies();

    OSStatus err = HIMovieViewCreate(nullptr, kViewAttributes, &mControl);
    if (err != noErr) {
        mControl = nullptr;
        return static_cast<short>(err);
    }
    InstallControlEventHandler(mControl, &COS_DlogItem_Mac_VideoCompo::MovieViewHandler,
                               sizeof kViewEvents / sizeof kViewEvents[0], kViewEvents, this, nullptr);
    HIViewSetVisible(mControl, true);
    HIViewAddSubview(parent, mControl);

    // The result of loading is not looked at: a path that cannot be opened still gives an item
    // with an empty view, and the returned error is that of SetControlID.
    CreateMovieCtrl(mPath.Get());
    // The view was made with the controller bar visible, so a style without bit 2 has to take it
    // off again.
    if ((style & kVideoStyleController) == 0)
        HIMovieViewChangeAttributes(mControl, 0, kHIMovieViewControllerVisibleAttribute);
    HIViewSetFrame(mControl, &mViewFrame);
    err = SetControlID(GetItemNo());
    if (style & kVideoStyleAutoPlay)
        PlayOW();
    // Looping is an action of the movie controller, which the view has for its movie, hence the
    // null test. Style 12 (4 + 8) starts the movie above and then sets looping here.
    if ((style & kVideoStyleLoop) != 0 && mMovie != nullptr)
        MCDoAction(HIMovieViewGetMovieController(mControl), mcActionSetLooping, reinterpret_cast<void*>(1));
    mFirstStart = 0;
    return static_cast<short>(err);
}

void COS_DlogItem_Mac_VideoCompo::PauseOW()
{
    if (mMovie != nullptr)
        HIMovieViewPause(mControl);
}

void COS_DlogItem_Mac_VideoCompo::PlayOW()
{
    if (mMovie != nullptr)
        HIMovieViewPlay(mControl);
}

void COS_DlogItem_Mac_VideoCompo::StopOW()
{
    if (mMovie == nullptr)
        return;
    HIMovieViewPause(mControl);
    StopMovie(mMovie);
    GoToBeginningOfMovie(mMovie);
}

short COS_DlogItem_Mac_VideoCompo::LoadFileOW(char* path, long)
{
    if (path != nullptr)
        mPath.Set(path);
    CreateMovieCtrl(mPath.Get());
    return 0;
}

OSStatus COS_DlogItem_Mac_VideoCompo::MovieViewHandler(EventHandlerCallRef call, EventRef event, void* data)
{
    auto* item = static_cast<COS_DlogItem_Mac_VideoCompo*>(data);
    ControlRef view = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view);
    if (item == nullptr || view == nullptr)
        return eventNotHandledErr;
    switch (GetEventKind(event)) {
    case kEventControlGetPartRegion:
        return ZIM_ViewStructureRegion(call, event, view);
    case kEventControlDraw: {
        // The view draws first, so the frame and the ring land on top. The current port is
        // switched to the window for the theme calls and put back for whoever draws next.
        OSStatus result = CallNextEventHandler(call, event);
        WindowRef window = GetControlOwner(view);
        if (window == nullptr)
            return result;
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPortWindowPort(window);
        Rect frame = ZIM_ViewLocalFrame(view, 1);
        if (item->mStyle & kVideoStyleWell)
            DrawThemeGenericWell(&frame, kThemeStatePressed, false);
        else
            DrawThemeEditTextFrame(&frame, ::IsControlActive(view) ? kThemeStateActive : kThemeStateInactive);
        ControlRef focus = nullptr;
        GetKeyboardFocus(window, &focus);
        if (focus == view)
            DrawThemeFocusRect(&frame, true);
        SetPort(saved);
        return result;
    }
    case kEventControlActivate:
        HIViewSetFrame(view, &item->mViewFrame);
        return eventNotHandledErr;
    case kEventControlDeactivate: {
        // Shrinking the frame to nothing and restoring it gives the view two real changes; setting
        // the same frame alone would change nothing. The event then goes on to the view's own
        // handler.
        HIRect empty{item->mViewFrame.origin, {0, 0}};
        HIViewSetFrame(view, &empty);
        HIViewSetFrame(view, &item->mViewFrame);
        return eventNotHandledErr;
    }
    default:
        return CallNextEventHandler(call, event);
    }
}
