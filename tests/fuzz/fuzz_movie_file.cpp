// fuzz_movie_file.cpp — feeds bytes to the movie stand-in's file reader; what it accepts is
// written again and must read back to the same description.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QuickTime/QMMovieFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QMMovieDescription movie;
    if (!QMParseMovieDescription(reinterpret_cast<const char*>(data), size, &movie))
        return 0;
    if (movie.scale <= 0 || movie.duration < 0 || movie.width < 0 || movie.height < 0 || movie.rate < 0)
        abort();
    std::string again = QMMakeMovieDescription(movie);
    QMMovieDescription reread;
    if (!QMParseMovieDescription(again.data(), again.size(), &reread) || reread.duration != movie.duration ||
        reread.scale != movie.scale || reread.width != movie.width || reread.height != movie.height ||
        reread.rate != movie.rate)
        abort();
    return 0;
}
