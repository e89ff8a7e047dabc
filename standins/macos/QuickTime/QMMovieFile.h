// QMMovieFile.h — the stand-in's movie file form (see Movies.h), read from bytes. Private to
// the stand-in and its fuzz target.
#pragma once
#include <cstddef>
#include <string>

#include "MacTypes.h"

struct QMMovieDescription {
    SInt32 duration = 600;
    SInt32 scale = 600;
    short width = 0;
    short height = 0;
    Fixed rate = 1 << 16;
};

// False when the bytes are no movie description: no "QMMOVIE" first line, an unknown key, a
// value that is no number from 0 to 2147483647, a scale of 0, or more than 64 KB.
bool QMParseMovieDescription(const char* bytes, size_t size, QMMovieDescription* out);
// The description written in the form.
std::string QMMakeMovieDescription(const QMMovieDescription& movie);
