// QuickTime.h — umbrella over the movie stand-in: movies, the movie control, the movie view
// and movie controllers.
#pragma once
#include "QuickTime/HIMovieView.h"
#include "QuickTime/Movies.h"
#include "QuickTime/QuickTimeComponents.h"
