// Movies.h — headless movies: a movie has a duration in units of its time scale, a natural
// box, a preferred rate, and a current time that runs on the toolkit clock at its rate.
// Movie files are a small text form of the stand-in's own:
//
//     QMMOVIE
//     duration 600
//     scale 600
//     width 320
//     height 240
//     rate 1.0
//
// (every line but the first is optional; duration and scale default to 600, the box to 0 by
// 0, the rate to 1). A movie stops by itself at its end unless looping is on (a movie
// controller's looping action). What the stand-in does not do: no picture and no sound are
// decoded or shown, no tracks, edits or other file formats; prerolling completes at once, as
// for a local file.
#pragma once
#include "CoreServices/Files.h"
#include "HIToolbox/Controls.h"
#include "MacTypes.h"

typedef struct OpaqueMovie* Movie;
typedef SInt32 TimeValue;
typedef SInt32 TimeScale;
typedef void* TimeRecordPtr;
typedef void (*MoviePrePrerollCompleteProcPtr)(Movie theMovie, OSErr prerollErr, void* refcon);
typedef MoviePrePrerollCompleteProcPtr MoviePrePrerollCompleteUPP;

inline MoviePrePrerollCompleteUPP NewMoviePrePrerollCompleteUPP(MoviePrePrerollCompleteProcPtr proc)
{
    return proc;
}
inline void DisposeMoviePrePrerollCompleteUPP(MoviePrePrerollCompleteUPP) {}

enum : OSErr {
    invalidMovie = -2010,
    badImageDescription = -2001,
    movieFileNotFoundErr = -43,
};
enum : short { newMovieActive = 1 << 0 };

OSErr EnterMovies();
void ExitMovies();
OSErr GetMoviesError();

// A reference number for the open file; fnfErr when it is missing.
OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8 permission);
OSErr CloseMovieFile(short resRefNum);
// The movie of the open file; badImageDescription when the file is not a movie file.
OSErr NewMovieFromFile(Movie* theMovie, short resRefNum, short* resId, StringPtr resName, short newMovieFlags,
                       Boolean* dataRefWasChanged);
void DisposeMovie(Movie theMovie);

TimeValue GetMovieDuration(Movie theMovie);
TimeScale GetMovieTimeScale(Movie theMovie);
TimeValue GetMovieTime(Movie theMovie, TimeRecordPtr currentTime);
void SetMovieTimeValue(Movie theMovie, TimeValue newtime);
void GoToBeginningOfMovie(Movie theMovie);
Fixed GetMovieRate(Movie theMovie);
void SetMovieRate(Movie theMovie, Fixed rate);
Fixed GetMoviePreferredRate(Movie theMovie);
void StartMovie(Movie theMovie);   // plays at the preferred rate
void StopMovie(Movie theMovie);
Boolean IsMovieDone(Movie theMovie);
OSErr PrerollMovie(Movie theMovie, TimeValue time, Fixed rate);
// Completes at once: the procedure gets the movie and noErr before the call returns.
OSErr PrePrerollMovie(Movie theMovie, TimeValue time, Fixed rate, MoviePrePrerollCompleteUPP proc, void* refcon);
void GetMovieBox(Movie theMovie, Rect* boxRect);
void SetMovieBox(Movie theMovie, const Rect* boxRect);

// --- The movie control: a control that shows a movie (and its controller bar) ---
enum : UInt32 { kMovieControlOptionHideController = 1u << 0 };
enum : ResType {
    kMovieControlDataMovieController = 0x6D632020,   // 'mc  '
    kMovieControlDataMovie = 0x6D6F6F76,             // 'moov'
};
// The control does not own the movie: whoever made the movie disposes of it.
OSErr CreateMovieControl(WindowRef theWindow, Rect* localRect, Movie theMovie, UInt32 options,
                         ControlRef* returnedControl);
