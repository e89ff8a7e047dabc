// Movies.cpp — headless movies on the toolkit clock, the stand-in's movie file form, the
// movie control, the movie view and its controller.
#include "QuickTime/Movies.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CoreGraphics/CGPDFDocument.h"
#include "HIToolbox/CarbonEvents.h"
#include "HIToolbox/QMToolkit.h"
#include "QMExtensions.h"
#include "QuickTime/HIMovieView.h"
#include "QuickTime/QMMovieFile.h"
#include "QuickTime/QuickTimeComponents.h"
#include "QuickTime/testing_movies.h"

// Simulates playback by arithmetic: a movie's time is worked out when asked for, from the time at
// an anchor, the clock since then and the rate. OpenMovieFile maps a number to a path,
// NewMovieFromFile parses the text there and adds the movie to the live set, and public calls
// check that set before they read a movie. Controls and views keep the movie's pointer as a
// property, and a controller reaches its movie through its view. A change of rate or looping must
// first fold elapsed time into the base time.
struct OpaqueMovie {
    TimeValue duration = 600;
    TimeScale scale = 600;
    Fixed preferredRate = 1 << 16;
    Fixed rate = 0;
    Rect box{0, 0, 0, 0};
    bool looping = false;
    double baseTime = 0;       // movie time at the anchor
    int64_t anchor = 0;        // toolkit clock (microseconds) when the rate last changed
};

// Holds the view and not the movie, so an action works on the movie the view has now, also after
// HIMovieViewSetMovie has swapped it.
struct OpaqueMovieController {
    HIViewRef view = nullptr;
};

namespace {

// Written by NewMovieFromFile alone, on success too. The other calls return their errors directly,
// and GetMoviesError does not clear it.
OSErr sMoviesError = noErr;
// Open movie files: reference number to the file's POSIX path.
std::map<short, std::string> sOpenFiles;
short sNextRefNum = 3000;

std::set<Movie>& Live()
{
    static std::set<Movie> live;
    return live;
}

// Compares the address only and never reads through it, so a pointer whose movie was disposed of
// is turned down instead of followed.
bool Known(Movie m)
{
    return m != nullptr && Live().count(m) != 0;
}

double RateOf(Fixed rate)
{
    return static_cast<double>(rate) / 65536.0;
}

// The current time from the clock; a movie that ran past its end stops there.
double Now(Movie m)
{
    // Elapsed microseconds become seconds, then movie units. With scale 600, rate 0x8000 (0.5) and
    // base time 0, two seconds give 2 * 0.5 * 600 = 600.
    double t = m->baseTime + static_cast<double>(qm_toolkit::NowMicros() - m->anchor) / 1e6 * RateOf(m->rate) *
                                 static_cast<double>(m->scale);
    if (m->duration <= 0)
        return 0;
    // Looping time wraps without moving the anchor. For a duration of 600, a raw time of 1500
    // gives 300, and -150, from running backwards, gives -150 + 600 = 450.
    if (m->looping && m->rate != 0) {
        t = std::fmod(t, static_cast<double>(m->duration));
        return t < 0 ? t + m->duration : t;
    }
    // Reading the time is what stops a movie; nothing else notices the end. Storing the end as
    // base time with rate 0 keeps the movie there until its time or rate is set.
    if (t >= m->duration && m->rate > 0) {
        m->baseTime = m->duration;
        m->anchor = qm_toolkit::NowMicros();
        m->rate = 0;
        return m->duration;
    }
    if (t <= 0 && m->rate < 0) {
        m->baseTime = 0;
        m->anchor = qm_toolkit::NowMicros();
        m->rate = 0;
        return 0;
    }
    return t < 0 ? 0 : (t > m->duration ? m->duration : t);
}

// Counts elapsed time under the old rate and looping setting before either changes. Now must run
// first, since it needs the old anchor. With scale 600, half a second at rate 1 leaves 300 in the
// base; a quarter second more at rate 2 then adds 300.
void Rebase(Movie m)
{
    m->baseTime = Now(m);
    m->anchor = qm_toolkit::NowMicros();
}

const OSType kCreator = 0x514D6D76;    // 'QMmv'
const OSType kMovieTag = 0x6D6F6F76;   // 'moov'
const OSType kHiddenTag = 0x68696465;  // 'hide'
const OSType kAttrTag = 0x61747472;    // 'attr'
const OSType kMCTag = 0x6D632020;      // 'mc  '

// The movie control's and the movie view's standard handling: they hand out their movie
// and controller, and a view's controller goes with it.
OSStatus MovieControlHandler(EventHandlerCallRef, EventRef event, void*)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    // Deletes the controller that HIMovieViewCreate made; a plain movie control has none, and
    // deleting null does nothing. The movie is left alone. eventNotHandledErr lets the event go on
    // to other handling.
    if (GetEventKind(event) == kEventControlDispose) {
        delete qm_toolkit::ControlPropertyOr<MovieController>(control, kCreator, kMCTag, nullptr);
        return eventNotHandledErr;
    }
    ResType tag = 0;
    GetEventParameter(event, kEventParamControlDataTag, typeEnumeration, nullptr, sizeof tag, nullptr, &tag);
    void* buffer = nullptr;
    GetEventParameter(event, kEventParamControlDataBuffer, typePtr, nullptr, sizeof buffer, nullptr, &buffer);
    SInt32 size = 0;
    GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr, sizeof size, nullptr, &size);
    void* value = nullptr;
    if (tag == kMovieControlDataMovie)
        value = qm_toolkit::ControlPropertyOr<Movie>(control, kCreator, kMovieTag, nullptr);
    else if (tag == kMovieControlDataMovieController)
        value = qm_toolkit::ControlPropertyOr<MovieController>(control, kCreator, kMCTag, nullptr);
    else
        return eventNotHandledErr;
    // The answer is one pointer, so a buffer of 4 bytes is refused where pointers take 8.
    if (buffer == nullptr || size < static_cast<SInt32>(sizeof value))
        return errDataSizeMismatch;
    std::memcpy(buffer, &value, sizeof value);
    size = sizeof value;
    SetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, sizeof size, &size);
    return noErr;
}

void InstallStandardHandler(ControlRef control)
{
    const EventTypeSpec events[] = {{kEventClassControl, kEventControlGetData},
                                    {kEventClassControl, kEventControlDispose}};
    InstallControlEventHandler(control, MovieControlHandler, 2, events, nullptr, nullptr);
}

const size_t kQMMaxMovieDescription = 65536;

}  // namespace

// Fills a local description and copies it to out only at the end, so a failed parse leaves out
// untouched. Blank lines are skipped, a repeated key takes its last value, and text after a value
// is ignored.
bool QMParseMovieDescription(const char* bytes, size_t size, QMMovieDescription* out)
{
    if (bytes == nullptr || out == nullptr || size > kQMMaxMovieDescription)
        return false;
    std::istringstream in(std::string(bytes, size));
    std::string line;
    if (!std::getline(in, line) || line.rfind("QMMOVIE", 0) != 0)
        return false;
    QMMovieDescription movie;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string key;
        double value = 0;
        if (!(fields >> key))
            continue;
        // The range check must precede the casts: converting a double outside the target's range
        // is undefined in C++.
        if (!(fields >> value) || !std::isfinite(value) || value < 0 || value > 2147483647.0)
            return false;
        // The casts drop fractions, so 600.9 becomes 600. The rate is capped at 32767 because
        // 32768 * 65536 would overflow Fixed; a rate of 1.5 becomes 98304.
        if (key == "duration")
            movie.duration = static_cast<SInt32>(value);
        else if (key == "scale")
            movie.scale = static_cast<SInt32>(value);
        else if (key == "width")
            movie.width = static_cast<short>(value > 32767 ? 32767 : value);
        else if (key == "height")
            movie.height = static_cast<short>(value > 32767 ? 32767 : value);
        else if (key == "rate")
            movie.rate = static_cast<Fixed>(value >= 32767 ? 32767 * 65536.0 : value * 65536.0);
        else
            return false;
    }
    // Tested after the cast, so a scale of 0.5, which became 0, is refused too.
    if (movie.scale <= 0)
        return false;
    *out = movie;
    return true;
}

std::string QMMakeMovieDescription(const QMMovieDescription& movie)
{
    std::ostringstream out;
    // With the default six digits, a rate of 6553601, which is 100 + 1/65536, would print as 100
    // and lose its last bit.
    out.precision(17);
    out << "QMMOVIE\nduration " << movie.duration << "\nscale " << movie.scale << "\nwidth " << movie.width
        << "\nheight " << movie.height << "\nrate " << static_cast<double>(movie.rate) / 65536.0 << "\n";
    return out.str();
}

OSErr EnterMovies()
{
    return noErr;
}

void ExitMovies() {}

OSErr GetMoviesError()
{
    return sMoviesError;
}

OSErr OpenMovieFile(const FSSpec* fileSpec, short* resRefNum, SInt8)
{
    if (fileSpec == nullptr || resRefNum == nullptr)
        return paramErr;
    char path[1024];
    OSErr err = QMFSSpecToPosix(fileSpec, path, sizeof path);
    if (err != noErr)
        return err;
    // The file is opened only to prove that it can be. What is kept is the path, and
    // NewMovieFromFile reads the file anew, so no descriptor stays open between the calls.
    int probe = QMOpenRegularFile(path, O_RDONLY);
    if (probe < 0)
        return fnfErr;
    close(probe);
    *resRefNum = sNextRefNum++;
    sOpenFiles[*resRefNum] = path;
    return noErr;
}

OSErr CloseMovieFile(short resRefNum)
{
    return sOpenFiles.erase(resRefNum) != 0 ? noErr : static_cast<OSErr>(rfNumErr);
}

OSErr NewMovieFromFile(Movie* theMovie, short resRefNum, short*, StringPtr, short, Boolean* dataRefWasChanged)
{
    if (theMovie == nullptr)
        return paramErr;
    *theMovie = nullptr;
    if (dataRefWasChanged != nullptr)
        *dataRefWasChanged = false;
    auto open = sOpenFiles.find(resRefNum);
    if (open == sOpenFiles.end())
        return sMoviesError = rfNumErr;
    // A movie description is small; a longer file is no movie of this form.
    std::vector<unsigned char> text;
    if (!QMReadFileBounded(open->second.c_str(), kQMMaxMovieDescription, text))
        return sMoviesError = badImageDescription;
    QMMovieDescription description;
    if (!QMParseMovieDescription(reinterpret_cast<const char*>(text.data()), text.size(), &description))
        return sMoviesError = badImageDescription;
    // The movie keeps nothing of the file, so the reference number may be closed while it lives.
    // Rect takes top, left, bottom, right, hence height before width.
    OpaqueMovie parsed;
    parsed.duration = description.duration;
    parsed.scale = description.scale;
    parsed.box = Rect{0, 0, description.height, description.width};
    parsed.preferredRate = description.rate;
    auto* movie = new OpaqueMovie(parsed);
    movie->anchor = qm_toolkit::NowMicros();
    Live().insert(movie);
    *theMovie = movie;
    return sMoviesError = noErr;
}

void DisposeMovie(Movie theMovie)
{
    if (!Known(theMovie))
        return;
    Live().erase(theMovie);
    delete theMovie;
}

TimeValue GetMovieDuration(Movie theMovie)
{
    return Known(theMovie) ? theMovie->duration : 0;
}

TimeScale GetMovieTimeScale(Movie theMovie)
{
    return Known(theMovie) ? theMovie->scale : 0;
}

TimeValue GetMovieTime(Movie theMovie, TimeRecordPtr)
{
    // The small addition absorbs floating-point error: a computed 299.9999999 reports 300, not
    // 299.
    return Known(theMovie) ? static_cast<TimeValue>(std::floor(Now(theMovie) + 1e-6)) : 0;
}

void SetMovieTimeValue(Movie theMovie, TimeValue newtime)
{
    if (!Known(theMovie))
        return;
    // The rate stays as it is, so a playing movie goes on from the new time. The anchor must move
    // too, or time already elapsed would be added again.
    theMovie->baseTime = newtime < 0 ? 0 : (newtime > theMovie->duration ? theMovie->duration : newtime);
    theMovie->anchor = qm_toolkit::NowMicros();
}

void GoToBeginningOfMovie(Movie theMovie)
{
    SetMovieTimeValue(theMovie, 0);
}

Fixed GetMovieRate(Movie theMovie)
{
    if (!Known(theMovie))
        return 0;
    Now(theMovie);   // a movie past its end has stopped
    return theMovie->rate;
}

void SetMovieRate(Movie theMovie, Fixed rate)
{
    if (!Known(theMovie))
        return;
    Rebase(theMovie);
    theMovie->rate = rate;
}

Fixed GetMoviePreferredRate(Movie theMovie)
{
    return Known(theMovie) ? theMovie->preferredRate : 0;
}

void StartMovie(Movie theMovie)
{
    if (Known(theMovie))
        SetMovieRate(theMovie, theMovie->preferredRate);
}

void StopMovie(Movie theMovie)
{
    SetMovieRate(theMovie, 0);
}

Boolean IsMovieDone(Movie theMovie)
{
    // An unknown movie counts as done, so a loop waiting for the end can finish. A movie of zero
    // duration is done at once.
    return !Known(theMovie) || Now(theMovie) >= theMovie->duration;
}

OSErr PrerollMovie(Movie theMovie, TimeValue, Fixed)
{
    return Known(theMovie) ? noErr : static_cast<OSErr>(invalidMovie);
}

OSErr PrePrerollMovie(Movie theMovie, TimeValue, Fixed, MoviePrePrerollCompleteUPP proc, void* refcon)
{
    if (!Known(theMovie))
        return invalidMovie;
    // A movie from a local file is ready at once: the procedure runs before the call returns.
    if (proc != nullptr)
        proc(theMovie, noErr, refcon);
    // Nothing reads the movie after the procedure returns, so the procedure may dispose of it.
    return noErr;
}

void GetMovieBox(Movie theMovie, Rect* boxRect)
{
    if (Known(theMovie) && boxRect != nullptr)
        *boxRect = theMovie->box;
}

void SetMovieBox(Movie theMovie, const Rect* boxRect)
{
    if (Known(theMovie) && boxRect != nullptr)
        theMovie->box = *boxRect;
}

OSErr CreateMovieControl(WindowRef theWindow, Rect* localRect, Movie theMovie, UInt32 options,
                         ControlRef* returnedControl)
{
    if (!qm_toolkit::IsLiveWindow(theWindow) || localRect == nullptr || returnedControl == nullptr)
        return paramErr;
    ControlRef control = qm_toolkit::MakeControl(theWindow, QMFourChar("moov"), localRect, nullptr);
    SetControlProperty(control, kCreator, kMovieTag, sizeof theMovie, &theMovie);
    Boolean hidden = (options & kMovieControlOptionHideController) != 0;
    SetControlProperty(control, kCreator, kHiddenTag, sizeof hidden, &hidden);
    InstallStandardHandler(control);
    *returnedControl = control;
    return noErr;
}

// --- Movie views ----------------------------------------------------------------------------

OSStatus HIMovieViewCreate(Movie inMovie, OptionBits inAttributes, HIViewRef* outMovieView)
{
    if (outMovieView == nullptr)
        return paramErr;
    Rect empty{0, 0, 0, 0};
    HIViewRef view = qm_toolkit::MakeControl(nullptr, QMFourChar("mvvw"), &empty, nullptr);
    SetControlProperty(view, kCreator, kMovieTag, sizeof inMovie, &inMovie);
    SetControlProperty(view, kCreator, kAttrTag, sizeof inAttributes, &inAttributes);
    auto* controller = new OpaqueMovieController{view};
    SetControlProperty(view, kCreator, kMCTag, sizeof controller, &controller);
    InstallStandardHandler(view);
    if (inAttributes & kHIMovieViewAcceptsFocusAttribute)
        HIViewChangeFeatures(view, kControlSupportsFocus, 0);
    *outMovieView = view;
    return noErr;
}

OSStatus HIMovieViewSetMovie(HIViewRef inView, Movie inMovie)
{
    return SetControlProperty(inView, kCreator, kMovieTag, sizeof inMovie, &inMovie);
}

Movie HIMovieViewGetMovie(HIViewRef inView)
{
    // The view does not own its movie, so the stored pointer may outlast it; the check turns that
    // case into null for play, pause and MCDoAction.
    Movie movie = qm_toolkit::ControlPropertyOr<Movie>(inView, kCreator, kMovieTag, nullptr);
    return Known(movie) ? movie : nullptr;
}

OptionBits HIMovieViewGetAttributes(HIViewRef inView)
{
    return qm_toolkit::ControlPropertyOr<OptionBits>(inView, kCreator, kAttrTag, 0);
}

OSStatus HIMovieViewChangeAttributes(HIViewRef inView, OptionBits inAttributesToSet, OptionBits inAttributesToClear)
{
    // Clearing comes last and wins: attributes 1, set 2 and clear 2 leave 1.
    OptionBits attributes = (HIMovieViewGetAttributes(inView) | inAttributesToSet) & ~inAttributesToClear;
    return SetControlProperty(inView, kCreator, kAttrTag, sizeof attributes, &attributes);
}

OSStatus HIMovieViewPlay(HIViewRef inView)
{
    Movie movie = HIMovieViewGetMovie(inView);
    if (movie == nullptr)
        return paramErr;
    // Without the rewind a finished movie would stop again at the next reading, since its time is
    // already at the duration.
    if (IsMovieDone(movie))
        GoToBeginningOfMovie(movie);
    StartMovie(movie);
    return noErr;
}

OSStatus HIMovieViewPause(HIViewRef inView)
{
    Movie movie = HIMovieViewGetMovie(inView);
    if (movie == nullptr)
        return paramErr;
    SetMovieRate(movie, 0);
    return noErr;
}

MovieController HIMovieViewGetMovieController(HIViewRef inView)
{
    return qm_toolkit::ControlPropertyOr<MovieController>(inView, kCreator, kMCTag, nullptr);
}

ComponentResult MCDoAction(MovieController mc, short action, void* params)
{
    if (mc == nullptr || !IsValidControlHandle(mc->view))
        return paramErr;
    Movie movie = HIMovieViewGetMovie(mc->view);
    if (movie == nullptr)
        return paramErr;
    switch (action) {
    case mcActionPlay:
        // Here params is the rate itself and not an address: the pointer value 0x10000 means rate
        // 1.0.
        SetMovieRate(movie, static_cast<Fixed>(reinterpret_cast<intptr_t>(params)));
        return noErr;
    case mcActionSetLooping:
        // A looping movie of duration 600 with raw time 1500 shows 300. Without this step, turning
        // looping off would make 1500 count as past the end and stop the movie there.
        Rebase(movie);
        movie->looping = params != nullptr;
        return noErr;
    case mcActionGetLooping:
        if (params == nullptr)
            return paramErr;
        *static_cast<Boolean*>(params) = movie->looping;
        return noErr;
    default:
        return badComponentSelector;
    }
}

namespace qm_testing {

// Writes the values without checking them, so a test can also make a file that the parser refuses,
// such as one with scale 0.
bool WriteMovieFile(const std::string& path, long duration, long scale, short width, short height, double rate)
{
    QMMovieDescription movie;
    movie.duration = static_cast<SInt32>(duration);
    movie.scale = static_cast<SInt32>(scale);
    movie.width = width;
    movie.height = height;
    movie.rate = static_cast<Fixed>(rate * 65536.0);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << QMMakeMovieDescription(movie);
    return static_cast<bool>(out);
}

long LiveMovieCount()
{
    return static_cast<long>(Live().size());
}

Movie MovieControlMovie(ControlRef control)
{
    return qm_toolkit::ControlPropertyOr<Movie>(control, kCreator, kMovieTag, nullptr);
}

bool MovieControllerHidden(ControlRef control)
{
    return qm_toolkit::ControlPropertyOr<Boolean>(control, kCreator, kHiddenTag, 0) != 0;
}

bool MovieLooping(Movie movie)
{
    return Known(movie) && movie->looping;
}

}  // namespace qm_testing
