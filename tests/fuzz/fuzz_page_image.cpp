// fuzz_page_image.cpp — fuzz target of the pictures web pages show: any bytes are decoded
// within bounds (no side above kMaxPageImageSide) or refused, GIF through giflib's line reader.
#include <cairo.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "WebKit/QMPageImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string bytes(reinterpret_cast<const char*>(data), size);
    cairo_surface_t* image = qm_web::DecodePageImage(bytes);
    if (image == nullptr)
        return 0;
    if (cairo_image_surface_get_width(image) > qm_web::kMaxPageImageSide ||
        cairo_image_surface_get_height(image) > qm_web::kMaxPageImageSide)
        abort();
    cairo_surface_destroy(image);
    return 0;
}
