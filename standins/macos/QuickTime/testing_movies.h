// testing_movies.h — test face of the movie stand-in: write a movie file, count live movies,
// inspect a movie control.
#pragma once
#include <string>

#include "QuickTime/Movies.h"

namespace qm_testing {

// Writes a movie file of the stand-in's form at the POSIX path; false when it cannot.
bool WriteMovieFile(const std::string& path, long duration, long scale, short width, short height,
                    double rate = 1.0);
long LiveMovieCount();
// The movie control's movie, its bounds and whether its controller bar is hidden.
Movie MovieControlMovie(ControlRef control);
bool MovieControllerHidden(ControlRef control);
// Whether looping is on (through a movie controller).
bool MovieLooping(Movie movie);

}  // namespace qm_testing
