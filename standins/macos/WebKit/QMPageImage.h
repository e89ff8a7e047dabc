// QMPageImage.h — inside the stand-in: a picture a web page shows, decoded from its file's
// bytes into pixels the page's painter draws: PNG, JPEG and TIFF through the image codecs,
// GIF (the web's own) through giflib, its first frame.
#pragma once
#include <cairo.h>

#include <string>

namespace qm_web {

// No side of a page's picture is longer than this.
constexpr long kMaxPageImageSide = 4096;

// A new image surface (premultiplied ARGB) of the bytes; null when they are damaged, of an
// unknown kind, or larger than kMaxPageImageSide either way. The caller destroys it.
cairo_surface_t* DecodePageImage(const std::string& bytes);

}  // namespace qm_web
