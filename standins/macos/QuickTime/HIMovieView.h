// HIMovieView.h — the movie view: a view that shows a movie with its controller and plays,
// pauses and loops it through its movie controller.
#pragma once
#include "HIToolbox/Controls.h"
#include "QuickTime/Movies.h"
#include "QuickTime/QuickTimeComponents.h"

typedef UInt32 OptionBits;

enum : OptionBits {
    kHIMovieViewControllerVisibleAttribute = 1u << 0,
    kHIMovieViewAutoIdlingAttribute = 1u << 1,
    kHIMovieViewAcceptsFocusAttribute = 1u << 2,
};

// A view without a window (it joins one when added to a view), showing the movie (null: none).
OSStatus HIMovieViewCreate(Movie inMovie, OptionBits inAttributes, HIViewRef* outMovieView);
OSStatus HIMovieViewSetMovie(HIViewRef inView, Movie inMovie);
Movie HIMovieViewGetMovie(HIViewRef inView);
OptionBits HIMovieViewGetAttributes(HIViewRef inView);
OSStatus HIMovieViewChangeAttributes(HIViewRef inView, OptionBits inAttributesToSet, OptionBits inAttributesToClear);
OSStatus HIMovieViewPlay(HIViewRef inView);
OSStatus HIMovieViewPause(HIViewRef inView);
MovieController HIMovieViewGetMovieController(HIViewRef inView);
