// word_test_support.h — a word as cairo draws it (DejaVu Sans, found through fontconfig, black
// on white), and the search for that drawing among a window's pixels: what a pixel test
// compares text with, instead of counting dark pixels. Needs cairo's headers and library.
#pragma once
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qm_test {

struct DrawnWord {
    long width = 0, height = 0;   // the word's advance (and a pixel more) by its line's height
    long ascent = 0;              // where the baseline lies from the top
    std::vector<uint32_t> pixels; // 0xRRGGBB, rows top first
};

// The word drawn at the pixel size with its baseline at (0, ascent), as the font's rounded
// ascent and descent make its line.
inline DrawnWord DrawWord(const std::string& word, double size, bool bold = false)
{
    DrawnWord out;
    auto font = [&](cairo_t* cr) {
        cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    };
    cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(probe);
    font(cr);
    cairo_text_extents_t te;
    cairo_font_extents_t fe;
    cairo_text_extents(cr, word.c_str(), &te);
    cairo_font_extents(cr, &fe);
    cairo_destroy(cr);
    cairo_surface_destroy(probe);
    out.width = static_cast<long>(std::ceil(te.x_advance)) + 1;
    out.ascent = std::lround(fe.ascent);
    out.height = out.ascent + std::lround(fe.descent);
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(out.width), static_cast<int>(out.height));
    cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    font(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_move_to(cr, 0, static_cast<double>(out.ascent));
    cairo_show_text(cr, word.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (long y = 0; y < out.height; ++y)
        for (long x = 0; x < out.width; ++x)
            out.pixels.push_back(reinterpret_cast<const uint32_t*>(data + y * stride)[x] & 0xFFFFFF);
    cairo_surface_destroy(s);
    return out;
}

// Where in the band [left, right) × [top, bottom) the drawn word lies, pixel for pixel, in
// the colour `ink` on `paper` (each channel within `slack`): its top left, the first found
// from the top, or (-1, -1).
inline std::pair<long, long> FindWord(const std::function<uint32_t(long, long)>& pixel, const DrawnWord& word,
                                      long left, long top, long right, long bottom, uint32_t ink = 0x000000,
                                      uint32_t paper = 0xFFFFFF, int slack = 16)
{
    auto channel = [](uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xFF); };
    // The word's pixels, darkest first: a place that is not the word fails on its ink at once.
    std::vector<size_t> order(word.pixels.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return (word.pixels[a] & 0xFF) < (word.pixels[b] & 0xFF); });
    for (long y = top; y + word.height <= bottom; ++y)
        for (long x = left; x + word.width <= right; ++x) {
            bool same = true;
            for (size_t k = 0; same && k < order.size(); ++k) {
                const long h = static_cast<long>(order[k]) % word.width, v = static_cast<long>(order[k]) / word.width;
                const uint32_t want = word.pixels[order[k]], got = pixel(x + h, y + v);
                for (int shift = 0; same && shift < 24; shift += 8) {
                    // The drawing's grey is the share of ink over the paper.
                    double share = 1 - channel(want, shift) / 255.0;
                    double expected = channel(paper, shift) * (1 - share) + channel(ink, shift) * share;
                    same = std::abs(channel(got, shift) - expected) <= slack;
                }
            }
            if (same)
                return {x, y};
        }
    return {-1, -1};
}

}  // namespace qm_test
