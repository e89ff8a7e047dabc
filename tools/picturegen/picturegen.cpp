// picturegen.cpp — the product's pictures, drawn at build time with cairo:
//   qm_picturegen <folder>
//   qm_picturegen --help
// writes one resource source per picture (pict_<id>.qres, the text form of
// tools/rescomp/URescText.h) holding a 'PICT' resource: a version 2 picture of 32-bit direct
// pixels with alpha. The resource compiler puts them into the core bundle's resources, so the
// source tree holds no picture bytes. The ids are the ones the windows name: the main window's
// buttons, status icons, logo and empty preview; the settings window's banner and tab
// buttons; the search page's list buttons; the message box's icons; the framework's strips,
// the about box's logo and its buttons.
#include <cairo.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolCommandLine.h"

// Turns a fixed table of drawings into text resource files, one per table entry, by walking the
// table in order and stopping at the first failure. For each entry a fresh transparent surface and
// context are made, the entry's draw function paints on it, the pixels are encoded as big-endian
// picture bytes, and these are written out as hex. The drawing helpers share the cairo context as
// their state: path, source colour, line settings and transform carry over from one call to the
// next, so the order of calls within a drawing matters. Nothing carries over between pictures.
const char* const kUsage = "usage: qm_picturegen <folder>\n"
                           "       qm_picturegen --help\n";

const char* const kHelp =
    "\n"
    "qm_picturegen draws the product's pictures (the windows' buttons, status icons, logos and tab\n"
    "buttons, the message box's icons) with cairo and writes each into <folder>, which must exist,\n"
    "as a resource source pict_<id>.qres; the build compiles them into the core bundle.\n"
    "\n"
    "It reads no environment. Exit status: 0 when every picture was written; 1 when one cannot\n"
    "be written; 2 for bad arguments.\n";

namespace {

// Colours of the product: ink blue, a light blue, an amber accent.
constexpr uint32_t kInk = 0x1D5E8C;
constexpr uint32_t kSky = 0x4FA3D9;
constexpr uint32_t kAmber = 0xF0A030;
constexpr uint32_t kGrey = 0x8A8A8A;

// The red, green or blue part (shift 16, 8 or 0) of a colour 0xRRGGBB, from 0 to 1.
double Channel(uint32_t rgb, int shift)
{
    return ((rgb >> shift) & 0xFF) / 255.0;
}

// Sets the context's source, which stays in force for later fills and strokes until something
// replaces it; several drawings rely on that.
void Colour(cairo_t* cr, uint32_t rgb, double alpha = 1)
{
    cairo_set_source_rgba(cr, Channel(rgb, 16), Channel(rgb, 8), Channel(rgb, 0), alpha);
}

// Makes a two-colour linear gradient the current source. It leaves the current path alone, so
// callers may build the shape first, then call this, then fill. The points are in the user space
// of the moment of the call.
void Gradient(cairo_t* cr, double x0, double y0, double x1, double y1, uint32_t from, uint32_t to)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(x0, y0, x1, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, Channel(from, 16), Channel(from, 8), Channel(from, 0));
    cairo_pattern_add_color_stop_rgb(g, 1, Channel(to, 16), Channel(to, 8), Channel(to, 0));
    cairo_set_source(cr, g);
    // The context holds its own reference to the pattern, so dropping this one frees nothing still
    // needed and avoids a leak.
    cairo_pattern_destroy(g);
}

// Adds a closed rounded rectangle to the path and leaves filling or stroking to the caller. The
// four arcs run clockwise from the top right corner, and cairo joins each to the next with a
// straight side. The radius r should be at most half of w and of h, or the arcs would overlap;
// exactly half the height gives semicircular ends, as Chain uses.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Without a new sub-path the first arc would be joined by a line to whatever point the path
    // ended on.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Draws one line of text starting at x; the y value is the baseline, not the top of the letters.
// It leaves rgb as the current source and does not clip or wrap, so the caller must leave enough
// width.
void Text(cairo_t* cr, const char* text, double x, double baseline, double size, bool bold, uint32_t rgb)
{
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    Colour(cr, rgb);
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text);
}

// Strokes the current path and clears it, so a caller that also wants the shape filled must call
// cairo_fill_preserve first. The colour, width and round caps stay set on the context afterwards;
// Caution and the stop message icon fill their dot with the colour left here.
void Stroke(cairo_t* cr, double width, uint32_t rgb)
{
    Colour(cr, rgb);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// --- The drawings, each in a box of side s (icons) or w × h (banners) ---------------------

void Plus(cairo_t* cr, double s, uint32_t rgb)
{
    cairo_move_to(cr, s / 2, s * 0.2);
    cairo_line_to(cr, s / 2, s * 0.8);
    cairo_move_to(cr, s * 0.2, s / 2);
    cairo_line_to(cr, s * 0.8, s / 2);
    Stroke(cr, s / 6, rgb);
}

void Minus(cairo_t* cr, double s, uint32_t rgb)
{
    cairo_move_to(cr, s * 0.2, s / 2);
    cairo_line_to(cr, s * 0.8, s / 2);
    Stroke(cr, s / 6, rgb);
}

// The up and down forms are mirror images: a triangle with its tip at 0.15 or 0.85 of the box and
// a shaft on the other side.
void Arrow(cairo_t* cr, double s, bool up)
{
    double tip = up ? s * 0.15 : s * 0.85, base = up ? s * 0.55 : s * 0.45;
    cairo_move_to(cr, s / 2, tip);
    cairo_line_to(cr, s * 0.15, base);
    cairo_line_to(cr, s * 0.85, base);
    cairo_close_path(cr);
    Colour(cr, kInk);
    cairo_fill(cr);
    // The shaft reaches half a unit into the triangle so that no thin antialiased seam shows
    // between them. For s = 16 pointing up, the base lies at 8.8 and the shaft starts at 8.3;
    // pointing down, the base lies at 7.2 and the shaft ends at 7.7.
    cairo_rectangle(cr, s * 0.38, up ? base - 0.5 : s * 0.12, s * 0.24, up ? s * 0.88 - base : base - s * 0.12 + 0.5);
    cairo_fill(cr);
}

// A white sheet with its top right corner cut off by 0.3 of the width. The sheet is opaque, so
// what is drawn later covers what lies beneath, which TwoPages uses for its overlap.
void Page(cairo_t* cr, double x, double y, double w, double h, uint32_t line)
{
    double fold = w * 0.3;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + w - fold, y);
    cairo_line_to(cr, x + w, y + fold);
    cairo_line_to(cr, x + w, y + h);
    cairo_line_to(cr, x, y + h);
    cairo_close_path(cr);
    Colour(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    // The outline never gets thinner than one unit: a sheet 9.6 wide would otherwise have a line
    // of 0.96.
    Stroke(cr, std::max(1.0, w / 10), line);
}

// Two rounded links of a chain, crossing in the middle.
void Chain(cairo_t* cr, double x, double y, double s, uint32_t rgb)
{
    cairo_save(cr);
    cairo_translate(cr, x + s / 2, y + s / 2);
    cairo_rotate(cr, -M_PI / 4);
    // Both links have length w and reach t past the centre, so they overlap by 2t. For s = 32, w
    // is 17.6 and t about 3.56: the first link runs from about -14.04 to 3.56, the second from
    // -3.56 to 14.04, along an axis rising to the right.
    double w = s * 0.55, h = s * 0.3, t = s / 9;
    RoundRect(cr, -w + t, -h / 2, w, h, h / 2);
    Stroke(cr, t, rgb);
    RoundRect(cr, -t, -h / 2, w, h, h / 2);
    // The second link is amber whatever rgb is; the argument colours the first link alone.
    Stroke(cr, t, kAmber);
    cairo_restore(cr);
}

void Magnifier(cairo_t* cr, double s)
{
    cairo_arc(cr, s * 0.42, s * 0.42, s * 0.27, 0, 2 * M_PI);
    Colour(cr, 0xDDEEFA);
    cairo_fill_preserve(cr);
    Stroke(cr, s / 10, kInk);
    cairo_move_to(cr, s * 0.62, s * 0.62);
    cairo_line_to(cr, s * 0.86, s * 0.86);
    Stroke(cr, s / 7, kInk);
}

void Octagon(cairo_t* cr, double s, uint32_t fill)
{
    for (int k = 0; k < 8; ++k) {
        // Starting an eighth of a half turn off the axis puts the corners at 22.5, 67.5 degrees
        // and so on, which makes the top, bottom and sides flat.
        double a = M_PI / 8 + k * M_PI / 4;
        double px = s / 2 + std::cos(a) * s * 0.46, py = s / 2 + std::sin(a) * s * 0.46;
        if (k == 0)
            cairo_move_to(cr, px, py);
        else
            cairo_line_to(cr, px, py);
    }
    cairo_close_path(cr);
    Colour(cr, fill);
    cairo_fill_preserve(cr);
    Stroke(cr, std::max(1.0, s / 20), 0xFFFFFF);
}

void Pencil(cairo_t* cr, double s)
{
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    // The pencil is built upright with its point at the bottom; the quarter of a half turn then
    // swings the point to the lower left.
    cairo_rotate(cr, M_PI / 4);
    cairo_rectangle(cr, -s * 0.12, -s * 0.42, s * 0.24, s * 0.6);
    Colour(cr, kAmber);
    cairo_fill(cr);
    cairo_move_to(cr, -s * 0.12, s * 0.18);
    cairo_line_to(cr, s * 0.12, s * 0.18);
    cairo_line_to(cr, 0, s * 0.42);
    cairo_close_path(cr);
    Colour(cr, kInk);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Builds a gear from eight teeth, a disc and a white centre. The centre is painted, not cut out,
// so it shows white on a background of another colour.
void Gear(cairo_t* cr, double cx, double cy, double r, uint32_t rgb)
{
    for (int k = 0; k < 8; ++k) {
        double a = k * M_PI / 4;
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, a);
        cairo_rectangle(cr, -r * 0.18, -r, r * 0.36, r * 0.4);
        // Restoring undoes the transform but keeps the path, so the eight teeth gather in one path
        // and are filled together below.
        cairo_restore(cr);
    }
    Colour(cr, rgb);
    cairo_fill(cr);
    // Teeth reach from 0.6 r out to r, so a disc of 0.72 r covers their inner ends and joins them.
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r * 0.3, 0, 2 * M_PI);
    Colour(cr, 0xFFFFFF);
    cairo_fill(cr);
}

// A round badge with a symbol: the status and message icons.
void Badge(cairo_t* cr, double s, uint32_t fill, const char* symbol)
{
    cairo_arc(cr, s / 2, s / 2, s * 0.46, 0, 2 * M_PI);
    Colour(cr, fill);
    cairo_fill(cr);
    cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, s * 0.68);
    cairo_text_extents_t e;
    cairo_text_extents(cr, symbol, &e);
    Colour(cr, 0xFFFFFF);
    // Centres the inked box of the symbol, not its advance width. The bearings give the offset
    // from the text origin to that box and so are subtracted. For s = 32, a height of 10 and a y
    // bearing of -10, the baseline is 16 - 5 + 10 = 21 and the ink spans 11 to 21, around the
    // middle at 16.
    cairo_move_to(cr, s / 2 - e.width / 2 - e.x_bearing, s / 2 - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, symbol);
}

void CheckBadge(cairo_t* cr, double s)
{
    cairo_arc(cr, s / 2, s / 2, s * 0.46, 0, 2 * M_PI);
    Colour(cr, 0x34A853);
    cairo_fill(cr);
    cairo_move_to(cr, s * 0.27, s * 0.52);
    cairo_line_to(cr, s * 0.44, s * 0.7);
    cairo_line_to(cr, s * 0.74, s * 0.32);
    Stroke(cr, s / 7, 0xFFFFFF);
}

void Caution(cairo_t* cr, double s)
{
    cairo_move_to(cr, s / 2, s * 0.06);
    cairo_line_to(cr, s * 0.96, s * 0.9);
    cairo_line_to(cr, s * 0.04, s * 0.9);
    cairo_close_path(cr);
    Colour(cr, 0xF5C518);
    cairo_fill_preserve(cr);
    Stroke(cr, s / 20, 0xB8860B);
    cairo_move_to(cr, s / 2, s * 0.34);
    cairo_line_to(cr, s / 2, s * 0.6);
    Stroke(cr, s / 9, 0x222222);
    cairo_arc(cr, s / 2, s * 0.75, s / 16, 0, 2 * M_PI);
    // The dot takes the dark colour that Stroke left as the source.
    cairo_fill(cr);
}

void Envelope(cairo_t* cr, double s)
{
    cairo_rectangle(cr, s * 0.1, s * 0.25, s * 0.8, s * 0.5);
    Colour(cr, 0xFFFFFF);
    cairo_fill_preserve(cr);
    Stroke(cr, s / 12, kInk);
    cairo_move_to(cr, s * 0.1, s * 0.25);
    cairo_line_to(cr, s / 2, s * 0.52);
    cairo_line_to(cr, s * 0.9, s * 0.25);
    Stroke(cr, s / 12, kInk);
}

void Globe(cairo_t* cr, double s)
{
    cairo_arc(cr, s / 2, s / 2, s * 0.4, 0, 2 * M_PI);
    Colour(cr, 0xDDEEFA);
    cairo_fill_preserve(cr);
    Stroke(cr, s / 12, kInk);
    cairo_save(cr);
    cairo_translate(cr, s / 2, s / 2);
    // Squeezing the x axis turns the circle into the ellipse of a meridian, 0.18 s to each side of
    // the centre.
    cairo_scale(cr, 0.45, 1);
    cairo_arc(cr, 0, 0, s * 0.4, 0, 2 * M_PI);
    // The transform is restored before stroking so that the pen stays round; under the scale the
    // line would be thinner at the sides than at the top and bottom.
    cairo_restore(cr);
    Stroke(cr, s / 14, kInk);
    cairo_move_to(cr, s * 0.1, s / 2);
    cairo_line_to(cr, s * 0.9, s / 2);
    Stroke(cr, s / 14, kInk);
}

void Update(cairo_t* cr, double s)
{
    // An open arc running clockwise from 27 to 306 degrees, which leaves the gap at the right
    // where the arrowhead goes.
    cairo_arc(cr, s / 2, s / 2, s * 0.32, M_PI * 0.15, M_PI * 1.7);
    Stroke(cr, s / 8, 0x34A853);
    // The end point of the arc, on which the arrowhead is placed. For s = 16 it is about (11.0,
    // 3.9), and the head's tip lies 2.88 further right.
    double ax = s / 2 + std::cos(M_PI * 1.7) * s * 0.32, ay = s / 2 + std::sin(M_PI * 1.7) * s * 0.32;
    cairo_move_to(cr, ax + s * 0.18, ay);
    cairo_line_to(cr, ax - s * 0.06, ay - s * 0.16);
    cairo_line_to(cr, ax - s * 0.02, ay + s * 0.16);
    cairo_close_path(cr);
    Colour(cr, 0x34A853);
    cairo_fill(cr);
}

void TwoPages(cairo_t* cr, double s)
{
    Page(cr, s * 0.1, s * 0.06, s * 0.55, s * 0.66, kGrey);
    // Drawn second so that the ink-blue sheet covers part of the grey one.
    Page(cr, s * 0.35, s * 0.28, s * 0.55, s * 0.66, kInk);
}

// The product's mark: an ink-blue rounded square holding a picture frame and a chain link.
void Mark(cairo_t* cr, double x, double y, double s)
{
    RoundRect(cr, x, y, s, s, s * 0.2);
    Gradient(cr, x, y, x, y + s, kSky, kInk);
    cairo_fill(cr);
    cairo_rectangle(cr, x + s * 0.18, y + s * 0.2, s * 0.5, s * 0.42);
    Colour(cr, 0xFFFFFF);
    cairo_fill(cr);
    cairo_move_to(cr, x + s * 0.2, y + s * 0.58);
    cairo_line_to(cr, x + s * 0.36, y + s * 0.4);
    cairo_line_to(cr, x + s * 0.48, y + s * 0.5);
    cairo_line_to(cr, x + s * 0.56, y + s * 0.44);
    cairo_line_to(cr, x + s * 0.66, y + s * 0.58);
    cairo_close_path(cr);
    Colour(cr, kSky);
    cairo_fill(cr);
    Chain(cr, x + s * 0.42, y + s * 0.42, s * 0.5, 0xFFFFFF);
}

// The mark fills the height less a margin of 2, and the name starts just right of it. For h = 36
// the mark spans 2 to 34 and the text starts at 42. The width is not used here, so the table entry
// must be wide enough for the name.
void Logo(cairo_t* cr, double w, double h)
{
    Mark(cr, 2, 2, h - 4);
    Text(cr, "Quillmoor", h + 6, h * 0.68, h * 0.55, true, kInk);
}

void Strip(cairo_t* cr, double w, double h)
{
    Gradient(cr, 0, 0, w, 0, kInk, kSky);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // Amber covers the right 18 percent of the gradient: in a strip 320 wide it starts at 262.4.
    cairo_rectangle(cr, w * 0.82, 0, w * 0.18, h);
    Colour(cr, kAmber);
    cairo_fill(cr);
}

void SettingsBanner(cairo_t* cr, double w, double h)
{
    Logo(cr, w, h);
    // Placed from the right edge, so it follows the banner's width: at 480 x 36 the centre is at
    // 458 and the radius is 14.4.
    Gear(cr, w - h / 2 - 4, h / 2, h * 0.4, kGrey);
}

void AboutLogo(cairo_t* cr, double w, double h)
{
    RoundRect(cr, 0, 0, w, h, 12);
    Gradient(cr, 0, 0, 0, h, 0xF4F9FD, 0xD6E8F5);
    cairo_fill(cr);
    // The mark and the text positions are fixed numbers chosen for a large box: the mark ends at
    // 140 and the text starts at 165. Only the vertical placing follows the height, so another
    // size in the table needs these values looked at again.
    Mark(cr, 30, (h - 110) / 2, 110);
    Text(cr, "Quillmoor", 165, h / 2, 44, true, kInk);
    Text(cr, "Pictures that stay linked", 168, h / 2 + 30, 16, false, 0x3A5A70);
    cairo_rectangle(cr, 0, h - 8, w, 8);
    Gradient(cr, 0, 0, w, 0, kInk, kSky);
    cairo_fill(cr);
}

void NoPreview(cairo_t* cr, double w, double h)
{
    // The inset of 1 keeps the whole 1.5 wide border inside the picture, from 0.25 to 1.75 at the
    // left edge.
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    Colour(cr, 0xF4F4F4);
    cairo_fill_preserve(cr);
    std::vector<double> dash{4, 3};
    // Round caps are added to each dash, so 4 on and 3 off shows as about 5.5 drawn and 1.5 open.
    cairo_set_dash(cr, dash.data(), 2, 0);
    Stroke(cr, 1.5, 0xB0B0B0);
    // The dash pattern lives in the context; without this reset the frame and the lines below
    // would be dashed too.
    cairo_set_dash(cr, nullptr, 0, 0);
    // The symbol is sized by the shorter side and centred: at 96 x 72, s is 36 and its corner lies
    // at (30, 18).
    double s = std::min(w, h) * 0.5;
    double x = (w - s) / 2, y = (h - s) / 2;
    cairo_rectangle(cr, x, y, s, s * 0.8);
    Stroke(cr, 2, 0xB0B0B0);
    cairo_move_to(cr, x + s * 0.1, y + s * 0.7);
    cairo_line_to(cr, x + s * 0.4, y + s * 0.35);
    cairo_line_to(cr, x + s * 0.6, y + s * 0.55);
    cairo_line_to(cr, x + s * 0.9, y + s * 0.25);
    Stroke(cr, 2, 0xB0B0B0);
    cairo_move_to(cr, x - s * 0.1, y + s * 0.9);
    cairo_line_to(cr, x + s * 1.1, y - s * 0.1);
    Stroke(cr, 2.5, 0xC86464);
}

// A settings tab button's face: its icon and its name, blue while the tab is shown.
void TabFace(cairo_t* cr, double w, double h, int tab, bool on)
{
    // Indexed by tab, in the same order as the cases below, so tab must be 0 to 3. A new tab needs
    // both a name and a case.
    static const char* const kNames[4] = {"Search", "Documents", "Automation", "Other"};
    uint32_t ink = on ? kInk : kGrey;
    // The icon's box is the height less 3 above and below: for h = 26 it is 20 wide, from x = 6 to
    // 26, and the name starts at 32.
    double s = h - 6;
    cairo_save(cr);
    cairo_translate(cr, 6, 3);
    switch (tab) {
    case 0:
        Magnifier(cr, s);
        break;
    case 1:
        Page(cr, s * 0.2, s * 0.05, s * 0.6, s * 0.9, ink);
        break;
    case 2:
        cairo_arc(cr, s / 2, s / 2, s * 0.45, 0, 2 * M_PI);
        Colour(cr, ink);
        cairo_fill(cr);
        cairo_move_to(cr, s * 0.38, s * 0.28);
        cairo_line_to(cr, s * 0.72, s / 2);
        cairo_line_to(cr, s * 0.38, s * 0.72);
        cairo_close_path(cr);
        Colour(cr, 0xFFFFFF);
        cairo_fill(cr);
        break;
    default:
        Gear(cr, s / 2, s / 2, s * 0.45, ink);
        break;
    }
    cairo_restore(cr);
    if (!on) {
        // Off: the icon greyed.
        cairo_rectangle(cr, 0, 0, h, h);
        // A translucent grey over the icon is what dulls the magnifier, which takes no colour
        // argument and is otherwise the same on and off.
        Colour(cr, 0xECECEC, 0.45);
        // With ATOP the grey lands just where the icon has already painted, so the transparent
        // background stays transparent.
        cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
        cairo_fill(cr);
        // Must go back to OVER before the text, which lies on transparent background and would not
        // appear under ATOP.
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }
    Text(cr, kNames[tab], h + 6, h / 2 + 4.5, 12, on, on ? kInk : 0x555555);
}

// --- The list of pictures ----------------------------------------------------------------

struct Picture {
    // Becomes part of the output file name, so two entries with one id would write the same file.
    int id;
    // Written between quotes as the resource's name without any escaping, so it must not hold a
    // quote.
    const char* name;
    int width, height;
    // A plain function pointer, so the lambdas in the table cannot capture anything. The square
    // icons take the width as their side and ignore the height, so their entries need equal width
    // and height.
    void (*draw)(cairo_t*, double w, double h);
};

// Each entry gives the id, the name, the size in pixels and the drawing. The tab buttons come as
// four faces shown and four not shown, with the tab number passed to TabFace.
const Picture kPictures[] = {
    {20008, "kSearchPict_Remove", 16, 16, [](cairo_t* cr, double s, double) { Minus(cr, s, 0xC0392B); }},
    {20009, "kSearchPict_Up", 16, 16, [](cairo_t* cr, double s, double) { Arrow(cr, s, true); }},
    {20010, "kSearchPict_Down", 16, 16, [](cairo_t* cr, double s, double) { Arrow(cr, s, false); }},
    {20013, "kSearchPict_Add", 16, 16, [](cairo_t* cr, double s, double) { Plus(cr, s, 0x2E8B57); }},
    {20016, "kMainPictLogo", 180, 36, Logo},
    {20017, "kMainPictChosen", 14, 14, [](cairo_t* cr, double s, double) { CheckBadge(cr, s); }},
    {20018, "kMainPictNotChosen", 14, 14, [](cairo_t* cr, double s, double) { Badge(cr, s, 0xE67E22, "?"); }},
    {20022, "kMainPictEditSet", 16, 16, [](cairo_t* cr, double s, double) { Pencil(cr, s); }},
    {20023, "kMainPictNewSet", 16, 16,
     [](cairo_t* cr, double s, double) {
         Page(cr, s * 0.1, s * 0.05, s * 0.6, s * 0.8, kInk);
         // Moves the plus to the lower right: at 16 its box starts at 5.6 and is 10.4 wide, so it
         // ends at the edge. No restore is needed, since the context ends with this picture.
         cairo_translate(cr, s * 0.35, s * 0.35);
         Plus(cr, s * 0.65, 0x2E8B57);
     }},
    {20024, "kMainPictDeleteSet", 16, 16, [](cairo_t* cr, double s, double) { Minus(cr, s, 0xC0392B); }},
    {20025, "kMainPictSearch", 32, 32, [](cairo_t* cr, double s, double) { Magnifier(cr, s); }},
    {20026, "kMainPictCopySet", 16, 16, [](cairo_t* cr, double s, double) { TwoPages(cr, s); }},
    {20027, "kMainPictStop", 32, 32,
     [](cairo_t* cr, double s, double) {
         Octagon(cr, s, 0xD0392B);
         cairo_rectangle(cr, s * 0.3, s * 0.44, s * 0.4, s * 0.12);
         Colour(cr, 0xFFFFFF);
         cairo_fill(cr);
     }},
    {20028, "kMainPictRelink", 32, 32, [](cairo_t* cr, double s, double) { Chain(cr, 0, 0, s, kInk); }},
    {20029, "kMainPictRelinkInDesign", 32, 32,
     [](cairo_t* cr, double s, double) {
         Page(cr, s * 0.08, s * 0.05, s * 0.55, s * 0.75, 0xC2185B);
         Chain(cr, s * 0.3, s * 0.3, s * 0.7, kInk);
     }},
    {20030, "kMainPictRelinkQuark", 32, 32,
     [](cairo_t* cr, double s, double) {
         Page(cr, s * 0.08, s * 0.05, s * 0.55, s * 0.75, 0x2E7D32);
         Chain(cr, s * 0.3, s * 0.3, s * 0.7, kInk);
     }},
    {20031, "kPrefPict_Window", 480, 36, SettingsBanner},
    {20032, "kMainPictNoPreview", 96, 72, NoPreview},
    {20033, "kPrefPict_TabOn", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 0, true); }},
    {20034, "kPrefPict_TabOn1", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 1, true); }},
    {20035, "kPrefPict_TabOn2", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 2, true); }},
    {20036, "kPrefPict_TabOn3", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 3, true); }},
    {20037, "kPrefPict_TabOff", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 0, false); }},
    {20038, "kPrefPict_TabOff1", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 1, false); }},
    {20039, "kPrefPict_TabOff2", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 2, false); }},
    {20040, "kPrefPict_TabOff3", 112, 26, [](cairo_t* cr, double w, double h) { TabFace(cr, w, h, 3, false); }},
    {30001, "kMsgPict_Stop", 32, 32,
     [](cairo_t* cr, double s, double) {
         Octagon(cr, s, 0xD0392B);
         cairo_move_to(cr, s / 2, s * 0.24);
         cairo_line_to(cr, s / 2, s * 0.58);
         Stroke(cr, s / 8, 0xFFFFFF);
         cairo_arc(cr, s / 2, s * 0.74, s / 14, 0, 2 * M_PI);
         // Filled with the white that Stroke left as the source.
         cairo_fill(cr);
     }},
    {30002, "kMsgPict_Caution", 32, 32, [](cairo_t* cr, double s, double) { Caution(cr, s); }},
    {30003, "kMsgPict_Note", 32, 32, [](cairo_t* cr, double s, double) { Badge(cr, s, kSky, "i"); }},
    {30004, "kAdminPict_Strip", 320, 8, Strip},
    {30008, "kDlogPict_Strip", 520, 8, Strip},
    {30010, "kAboutPict_Logo", 460, 240, AboutLogo},
    {30011, "kAboutPict_Mail", 16, 16, [](cairo_t* cr, double s, double) { Envelope(cr, s); }},
    {30012, "kAboutPict_Web", 16, 16, [](cairo_t* cr, double s, double) { Globe(cr, s); }},
    {30013, "kAboutPict_Update", 16, 16, [](cairo_t* cr, double s, double) { Update(cr, s); }},
    {30014, "kAboutPict_MailVersion", 16, 16, [](cairo_t* cr, double s, double) { Envelope(cr, s); }},
    {30015, "kAboutPict_Copy", 16, 16, [](cairo_t* cr, double s, double) { TwoPages(cr, s); }},
    {30016, "kAboutPict_Strip", 480, 8, Strip},
};

// Writes the low 16 bits, high byte first, on a machine of either byte order; higher bits are
// dropped, so values must stay below 65536.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// A rectangle is stored as top, left, bottom, right, so the height comes before the width. For 180
// x 36 the bytes are 00 00 00 00 00 24 00 B4.
void PutFrame(std::vector<uint8_t>& out, int w, int h)
{
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(h));
    Put16(out, static_cast<uint32_t>(w));
}

// The picture: size word, frame, version 2 and its header, one DirectBitsRect of 32-bit
// pixels with alpha (four components), rows stored unpacked, and the end opcode.
std::vector<uint8_t> Pict(cairo_surface_t* image, int w, int h)
{
    // The fields before the pixels come to 110 bytes and the end opcode to 2, so a 16 x 16 picture
    // takes 112 + 1024 = 1136 bytes. Their order and widths are fixed by the format: one word more
    // or less would shift everything after it.
    std::vector<uint8_t> p;
    Put16(p, 0);
    PutFrame(p, w, h);
    Put16(p, 0x0011);
    Put16(p, 0x02FF);
    Put16(p, 0x0C00);
    Put16(p, 0xFFFE);   // extended version 2 header at 72 dpi
    Put16(p, 0);
    // The resolution is a 32-bit fixed-point number, the whole part in this word and the fraction
    // in the next; it is given once across and once down.
    Put16(p, 0x0048);
    Put16(p, 0);
    Put16(p, 0x0048);
    Put16(p, 0);
    PutFrame(p, w, h);
    Put16(p, 0);
    Put16(p, 0);
    Put16(p, 0x009A);
    Put16(p, 0);        // base address
    Put16(p, 0xFF);
    // The length of a row in bytes, with the top bit marking a pixel map rather than a bitmap. A
    // width of 520 gives 2080, stored as 0x8820. The length must stay below 0x8000 to keep clear
    // of the flag.
    Put16(p, 0x8000 | static_cast<uint32_t>(w * 4));
    PutFrame(p, w, h);
    Put16(p, 0);        // version
    Put16(p, 1);        // pack type: rows unpacked
    Put16(p, 0);        // pack size
    Put16(p, 0);
    Put16(p, 0x0048);   // 72 dpi
    Put16(p, 0);
    Put16(p, 0x0048);
    Put16(p, 0);
    Put16(p, 16);       // direct pixels
    Put16(p, 32);       // bits a pixel
    Put16(p, 4);        // alpha, red, green, blue
    Put16(p, 8);        // bits a component
    for (int i = 0; i < 6; ++i)
        Put16(p, 0);    // plane bytes, table, reserved
    PutFrame(p, w, h);  // source
    PutFrame(p, w, h);  // destination
    Put16(p, 0);        // copy
    // Cairo requires a flush before the pixel memory is read directly, so that pending drawing has
    // reached it.
    cairo_surface_flush(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < h; ++y) {
        // Rows are found by cairo's stride, which may be longer than w * 4; the padding is not
        // copied. Each pixel is a 32-bit word in native order with alpha in the top byte, so
        // shifts pick out the parts on either byte order.
        const auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t px = row[x], a = px >> 24;
            // Cairo stores colours multiplied by alpha, while the picture gets them straight, so
            // this divides the alpha out, rounding to nearest. Alpha 128 with a stored 64 gives
            // (16320 + 64) / 128 = 128. A fully transparent pixel becomes 0, which avoids dividing
            // by zero, and the cap keeps the result within a byte.
            auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
            p.push_back(static_cast<uint8_t>(a));
            p.push_back(static_cast<uint8_t>(straight((px >> 16) & 0xFF)));
            p.push_back(static_cast<uint8_t>(straight((px >> 8) & 0xFF)));
            p.push_back(static_cast<uint8_t>(straight(px & 0xFF)));
        }
    }
    // Every field and pixel before this takes an even number of bytes, so the end opcode falls on
    // a word boundary, as version 2 requires.
    Put16(p, 0x00FF);
    return p;
}

// Draws, encodes and writes one picture, replacing a file of the same name. Returns false when the
// file cannot be opened or closing it reports an error.
bool Write(const std::string& folder, const Picture& picture)
{
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
    cairo_t* cr = cairo_create(image);
    picture.draw(cr, picture.width, picture.height);
    cairo_destroy(cr);
    // The encoder reads the surface's own memory, so the surface is destroyed only after this.
    std::vector<uint8_t> bytes = Pict(image, picture.width, picture.height);
    cairo_surface_destroy(image);
    std::string path = folder + "/pict_" + std::to_string(picture.id) + ".qres";
    FILE* f = fopen(path.c_str(), "w");
    if (f == nullptr)
        return false;
    fprintf(f, "# Drawn at build time by qm_picturegen (%d x %d).\nresource PICT %d \"%s\"\nraw hex \"", picture.width,
            picture.height, picture.id, picture.name);
    for (uint8_t b : bytes)
        fprintf(f, "%02x", b);
    fprintf(f, "\"\n");
    // Closing writes out what is still buffered, so an error that shows up at that point also
    // counts as a failure.
    return fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the argument check, which would refuse --help because it starts with a dash.
    if (qm_tool::AnswerHelp(argc, argv, kUsage, kHelp))
        return 0;
    // A folder is named by a path; anything that starts with '-' is an option it does not know.
    if (argc != 2 || argv[1][0] == '-')
        return qm_tool::RefuseCall(kUsage);
    // Stops at the first picture that fails; the files already written stay in the folder.
    for (const Picture& picture : kPictures)
        if (!Write(argv[1], picture)) {
            fprintf(stderr, "qm_picturegen: cannot write picture %d into %s: %s\n", picture.id, argv[1], strerror(errno));
            return 1;
        }
    return 0;
}
