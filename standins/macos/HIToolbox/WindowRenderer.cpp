// WindowRenderer.cpp — paints windows to pixels with cairo, text in DejaVu Sans (found through
// fontconfig). A render draws the frame and title bar, then asks every visible control to
// draw itself, back to front, as a redraw does (its draw handlers, or the toolkit's drawing
// of its kind); each operation noted in the window's draw log while it draws is painted as it
// is noted, so the log is the renderer's input and the program's own drawing (list cells,
// picture items) comes out through the same door. Pictures and images drawn into the port
// are painted from their bytes; web views show their pages (QMWebPage). The render leaves
// the log, the marks and the invalid area as they were.
#include "HIToolbox/testing_render.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <utility>

#include "CoreGraphics/CGImage.h"
#include "CoreServices/MacMemory.h"
#include "CoreServices/Resources.h"
#include "HIToolbox/Appearance.h"
#include "HIToolbox/HIDataBrowser.h"
#include "HIToolbox/HITheme.h"
#include "HIToolbox/QMToolkit.h"
#include "HIToolbox/testing_databrowser.h"
#include "QD/QMPictPixels.h"
#include "WebKit/HIWebView.h"
#include "WebKit/QMWebPage.h"

namespace {

constexpr long kMaxSide = 4096;
constexpr double kTitleBar = 22;
constexpr double kHeaderHeight = 17;
constexpr double kScrollBar = 15;
constexpr const char* kFontFamily = "DejaVu Sans";

// Colours as 0xRRGGBB.
constexpr uint32_t kWindowBack = 0xECECEC;
constexpr uint32_t kFrameLine = 0x9C9C9C;
constexpr uint32_t kText = 0x1A1A1A;
constexpr uint32_t kDisabledText = 0xA3A3A3;
constexpr uint32_t kBorder = 0x9A9A9A;
constexpr uint32_t kDisabledBorder = 0xCBCBCB;
constexpr uint32_t kSelection = 0x3875D7;
constexpr uint32_t kSelectionInactive = 0xD0D0D0;
constexpr uint32_t kAccent = 0x3B8EEA;
constexpr uint32_t kAccentDark = 0x1F6FD0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kHeaderLine = 0xB5B5B5;

// --- Cairo helpers ----------------------------------------------------------------------

void Colour(cairo_t* cr, uint32_t rgb, double alpha = 1)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// A vertical gradient from top to bottom colour as the source.
void Gradient(cairo_t* cr, double y, double h, uint32_t top, uint32_t bottom)
{
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y, 0, y + h);
    cairo_pattern_add_color_stop_rgb(g, 0, ((top >> 16) & 0xFF) / 255.0, ((top >> 8) & 0xFF) / 255.0,
                                     (top & 0xFF) / 255.0);
    cairo_pattern_add_color_stop_rgb(g, 1, ((bottom >> 16) & 0xFF) / 255.0, ((bottom >> 8) & 0xFF) / 255.0,
                                     (bottom & 0xFF) / 255.0);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

void FillRect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb, double alpha = 1)
{
    Colour(cr, rgb, alpha);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// A one-pixel line inside the rectangle.
void StrokeRect(cairo_t* cr, double x, double y, double w, double h, uint32_t rgb)
{
    Colour(cr, rgb);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, y + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
}

// --- Text -------------------------------------------------------------------------------

cairo_font_face_t* Face(bool bold)
{
    static cairo_font_face_t* faces[2] = {
        cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL),
        cairo_toy_font_face_create(kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD),
    };
    return faces[bold ? 1 : 0];
}

void Font(cairo_t* cr, double size, bool bold = false)
{
    cairo_set_font_face(cr, Face(bold));
    cairo_set_font_size(cr, size);
}

double Width(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    return e.x_advance;
}

// The text cut to the width with an ellipsis, at a character boundary; its width in *shown.
std::string Fit(cairo_t* cr, const std::string& text, double width, double* shown = nullptr)
{
    double full = Width(cr, text);
    if (shown != nullptr)
        *shown = full;
    if (full <= width)
        return text;
    std::string cut = text;
    while (!cut.empty()) {
        do
            cut.pop_back();
        while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0x80);
        if (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xC0) == 0xC0)
            cut.pop_back();
        double w = Width(cr, cut + "\u2026");
        if (w <= width) {
            if (shown != nullptr)
                *shown = w;
            return cut + "\u2026";
        }
    }
    if (shown != nullptr)
        *shown = 0;
    return "";
}

enum class Align { Left, Centre, Right };

// One line of text, vertically centred in the box and cut to its width.
void Line(cairo_t* cr, const std::string& text, double x, double y, double w, double h, uint32_t rgb, double size,
          Align align = Align::Left, bool bold = false)
{
    if (text.empty() || w <= 0)
        return;
    Font(cr, size, bold);
    std::string spaced = text;
    std::replace(spaced.begin(), spaced.end(), '\t', ' ');
    double tw = 0;
    std::string shown = Fit(cr, spaced, w, &tw);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double tx = align == Align::Left ? x : align == Align::Centre ? x + (w - tw) / 2 : x + w - tw;
    double baseline = y + (h + fe.ascent - fe.descent) / 2;
    Colour(cr, rgb);
    cairo_move_to(cr, std::round(tx), std::round(baseline));
    cairo_show_text(cr, shown.c_str());
}

// Text broken into lines at spaces and line ends to fit the width, from the top of the box.
void Paragraph(cairo_t* cr, const std::string& text, double x, double y, double w, double h, uint32_t rgb, double size,
               Align align = Align::Left)
{
    Font(cr, size);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double lineHeight = std::ceil(fe.height);
    std::vector<std::string> lines;
    std::string para;
    auto flush = [&](const std::string& p) {
        std::string line;
        size_t at = 0;
        while (at <= p.size()) {
            size_t space = p.find(' ', at);
            std::string word = p.substr(at, space == std::string::npos ? std::string::npos : space - at);
            std::string tried = line.empty() ? word : line + " " + word;
            if (!line.empty() && Width(cr, tried) > w) {
                lines.push_back(line);
                line = word;
            } else {
                line = tried;
            }
            if (space == std::string::npos)
                break;
            at = space + 1;
        }
        lines.push_back(line);
    };
    for (char ch : text) {
        if (ch == '\r' || ch == '\n') {
            flush(para);
            para.clear();
        } else {
            para += ch;
        }
    }
    flush(para);
    double top = y;
    for (const std::string& l : lines) {
        if (top + lineHeight > y + h + 2)
            break;
        Line(cr, l, x, top, w, lineHeight, rgb, size, align);
        top += lineHeight;
    }
}

// --- Pictures ---------------------------------------------------------------------------

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// The pixels a render paints into, kept from one render to the next. A window is painted
// again and again at one size, and a fresh image of some megabytes would come back from the
// system each time as new zeroed pages, whose first touches cost more than the painting. One
// render at a time borrows the kept pixels (cleared, as a new image is); a render meanwhile,
// or one larger than kMaxKeptBytes, gets an image of its own.
struct KeptCanvas {
    std::vector<unsigned char> bytes;
    bool lent = false;
};
constexpr size_t kMaxKeptBytes = 16u << 20;

KeptCanvas& Kept()
{
    static KeptCanvas canvas;
    return canvas;
}

Surface NewCanvas(long width, long height)
{
    KeptCanvas& kept = Kept();
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, static_cast<int>(width));
    const size_t bytes = stride > 0 ? static_cast<size_t>(stride) * static_cast<size_t>(height) : 0;
    if (kept.lent || bytes == 0 || bytes > kMaxKeptBytes)
        return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (kept.bytes.size() < bytes)
        kept.bytes.resize(bytes);
    memset(kept.bytes.data(), 0, bytes);
    cairo_surface_t* s = cairo_image_surface_create_for_data(kept.bytes.data(), CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                                             static_cast<int>(height), stride);
    static cairo_user_data_key_t lentKey;
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(s, &lentKey, &kept, [](void* k) { static_cast<KeptCanvas*>(k)->lent = false; }) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    }
    kept.lent = true;
    return Surface(s);
}

// An image surface from straight ARGB pixels.
Surface FromARGB(const std::vector<uint32_t>& argb, long width, long height)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height));
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (long y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (long x = 0; x < width; ++x) {
            uint32_t p = argb[static_cast<size_t>(y * width + x)];
            uint32_t a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(s);
    return Surface(s);
}

// Paints the image into the box, scaled to fill it.
void PaintSurface(cairo_t* cr, cairo_surface_t* image, double x, double y, double w, double h, double alpha = 1)
{
    int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    if (iw <= 0 || ih <= 0 || w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, w / iw, h / ih);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
}

Surface PictureSurface(Handle picture)
{
    if (picture == nullptr || *picture == nullptr)
        return nullptr;
    QMPictPixels pixels;
    if (!QMReadPictPixels(reinterpret_cast<const uint8_t*>(*picture), static_cast<size_t>(GetHandleSize(picture)),
                          pixels))
        return nullptr;
    return FromARGB(pixels.argb, pixels.width, pixels.height);
}

// --- Shared pieces of controls ----------------------------------------------------------

void CheckMark(cairo_t* cr, double x, double y, double s, uint32_t rgb)
{
    Colour(cr, rgb);
    cairo_set_line_width(cr, std::max(1.5, s / 7));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, x + s * 0.22, y + s * 0.52);
    cairo_line_to(cr, x + s * 0.42, y + s * 0.72);
    cairo_line_to(cr, x + s * 0.78, y + s * 0.28);
    cairo_stroke(cr);
}

// A check box of side s at (x, y): value 1 checked, 2 mixed.
void CheckBox(cairo_t* cr, double x, double y, double s, long value, bool enabled)
{
    bool on = value != 0;
    RoundRect(cr, x + 0.5, y + 0.5, s - 1, s - 1, 3);
    if (on)
        Gradient(cr, y, s, enabled ? 0x5AA4F2 : 0xC9DDF3, enabled ? kAccentDark : 0xB5CCE6);
    else
        Gradient(cr, y, s, kWhite, 0xF0F0F0);
    cairo_fill_preserve(cr);
    Colour(cr, on ? (enabled ? 0x2B6FC2 : 0xAFC3DA) : (enabled ? 0x8E8E8E : kDisabledBorder));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (value == 2) {
        FillRect(cr, x + s * 0.25, y + s * 0.45, s * 0.5, std::max(2.0, s * 0.12), kWhite);
    } else if (on) {
        CheckMark(cr, x, y, s, kWhite);
    }
}

void RadioButton(cairo_t* cr, double x, double y, double s, long value, bool enabled)
{
    cairo_arc(cr, x + s / 2, y + s / 2, s / 2 - 0.5, 0, 2 * M_PI);
    if (value != 0)
        Gradient(cr, y, s, enabled ? 0x5AA4F2 : 0xC9DDF3, enabled ? kAccentDark : 0xB5CCE6);
    else
        Gradient(cr, y, s, kWhite, 0xF0F0F0);
    cairo_fill_preserve(cr);
    Colour(cr, value != 0 ? 0x2B6FC2 : (enabled ? 0x8E8E8E : kDisabledBorder));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (value != 0) {
        cairo_arc(cr, x + s / 2, y + s / 2, s * 0.18, 0, 2 * M_PI);
        Colour(cr, kWhite);
        cairo_fill(cr);
    }
}

// A rounded button face: white to light grey, blue for the default button, darker pressed.
void ButtonFace(cairo_t* cr, double x, double y, double w, double h, double radius, bool enabled, bool isDefault,
                bool pressed)
{
    RoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, radius);
    if (isDefault && enabled)
        Gradient(cr, y, h, pressed ? 0x3F86DD : 0x6CB3FA, pressed ? 0x1559B5 : 0x2A83F0);
    else if (pressed)
        Gradient(cr, y, h, 0xD0D0D0, 0xBDBDBD);
    else
        Gradient(cr, y, h, enabled ? kWhite : 0xF8F8F8, enabled ? 0xE4E4E4 : 0xF0F0F0);
    cairo_fill_preserve(cr);
    Colour(cr, !enabled ? kDisabledBorder : isDefault ? 0x2468C8 : kBorder);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Triangle(cairo_t* cr, double cx, double cy, double size, int direction, uint32_t rgb)
{
    // direction: 0 left, 1 down, 2 right, 3 up (the theme's arrow orientations)
    double h = size / 2;
    Colour(cr, rgb);
    switch (direction) {
    case 0:
        cairo_move_to(cr, cx - h / 2, cy);
        cairo_line_to(cr, cx + h / 2, cy - h);
        cairo_line_to(cr, cx + h / 2, cy + h);
        break;
    case 2:
        cairo_move_to(cr, cx + h / 2, cy);
        cairo_line_to(cr, cx - h / 2, cy - h);
        cairo_line_to(cr, cx - h / 2, cy + h);
        break;
    case 3:
        cairo_move_to(cr, cx, cy - h / 2);
        cairo_line_to(cr, cx - h, cy + h / 2);
        cairo_line_to(cr, cx + h, cy + h / 2);
        break;
    default:
        cairo_move_to(cr, cx, cy + h / 2);
        cairo_line_to(cr, cx - h, cy - h / 2);
        cairo_line_to(cr, cx + h, cy - h / 2);
        break;
    }
    cairo_close_path(cr);
    cairo_fill(cr);
}

void FocusRing(cairo_t* cr, double x, double y, double w, double h)
{
    RoundRect(cr, x - 1.5, y - 1.5, w + 3, h + 3, 4);
    Colour(cr, 0x5B9DEA, 0.75);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

// A scroll bar showing the share `shown` of what it scrolls; with everything shown there is
// nothing to scroll, and the track is drawn empty, without a thumb.
void ScrollBar(cairo_t* cr, double x, double y, double w, double h, double shown, double position)
{
    bool vertical = h >= w;
    FillRect(cr, x, y, w, h, 0xF4F4F4);
    StrokeRect(cr, x, y, w, h, 0xD9D9D9);
    if (shown >= 1)
        return;
    shown = std::clamp(shown, 0.05, 1.0);
    position = std::clamp(position, 0.0, 1.0);
    double length = (vertical ? h : w) - 4;
    double thumb = std::max(18.0, length * shown);
    double at = 2 + (length - thumb) * position;
    if (vertical)
        RoundRect(cr, x + 3.5, y + at, w - 7, thumb, (w - 7) / 2);
    else
        RoundRect(cr, x + at, y + 3.5, thumb, h - 7, (h - 7) / 2);
    Colour(cr, 0xA8A8A8);
    cairo_fill(cr);
}

// --- The render -------------------------------------------------------------------------

struct ControlState {
    ControlRef control;
    bool needsDisplay;
};

struct Painter {
    WindowRef window = nullptr;
    cairo_t* cr = nullptr;
    double originX = 0, originY = 0;    // the content's (0, 0) in the image
    ControlRef control = nullptr;       // the control drawing now
    double opX = 0, opY = 0;            // added to the coordinates of what it notes
    bool inBrowser = false;             // the rows of a data browser
    double rowsTop = 0;                 // where its rows are noted from (op coordinates)
    double rowsY = 0;                   // and where they show in the image
    std::map<std::pair<const void*, long>, Surface> pictures;   // decoded during this render
    qm_web::DrawBudget pages;           // the time the render's web views may take together
};

Painter* sActive = nullptr;
std::function<void(WindowRef)> sShownListener;
std::function<void(WindowRef)> sClosingListener;
bool sTellingClosing = false;   // a window closed by the listener itself is not told again
std::function<void(WindowRef)> sWorkDoneListener;
std::vector<WindowRef> sWorking;     // windows that showed work under way when last looked at
unsigned long sWorkCheckedAt = 0;    // MarksSet() then
std::vector<WindowRef> sShownNotDrawn;   // shown since the last loop pass

std::string Utf8(const std::u16string& text)
{
    return qm_toolkit::ToUtf8(text);
}

bool Enabled(ControlRef c)
{
    for (ControlRef x = c; x != nullptr; x = x->parent)
        if (!x->enabled)
            return false;
    return c->active;
}

double FontSize(ControlRef c, double fallback)
{
    return c->font.size > 0 && c->font.size < 64 ? c->font.size : fallback;
}

struct Box {
    double x, y, w, h;
};

Box ControlBox(const Painter& p, ControlRef c)
{
    return Box{p.originX + c->bounds.left, p.originY + c->bounds.top, static_cast<double>(c->bounds.right - c->bounds.left),
               static_cast<double>(c->bounds.bottom - c->bounds.top)};
}

Box OpBox(const Painter& p, const Rect& r)
{
    double h = static_cast<double>(r.bottom - r.top);
    if (p.inBrowser)
        return Box{p.opX + r.left, p.rowsY + (r.top - p.rowsTop), static_cast<double>(r.right - r.left), h};
    return Box{p.opX + r.left, p.opY + r.top, static_cast<double>(r.right - r.left), h};
}

// The text of item `item` of a menu, UTF-8; empty when there is none.
std::string MenuItemText(MenuRef menu, long item)
{
    CFStringRef text = nullptr;
    if (menu == nullptr || item < 1 || CopyMenuItemTextAsCFString(menu, static_cast<MenuItemIndex>(item), &text) != noErr ||
        text == nullptr)
        return "";
    std::string out = Utf8(qm_toolkit::ToU16(text));
    CFRelease(text);
    return out;
}

cairo_surface_t* CachedPicture(Painter& p, Handle picture)
{
    if (picture == nullptr || *picture == nullptr)
        return nullptr;
    auto key = std::make_pair(static_cast<const void*>(*picture), static_cast<long>(GetHandleSize(picture)));
    auto it = p.pictures.find(key);
    if (it == p.pictures.end())
        it = p.pictures.emplace(key, PictureSurface(picture)).first;
    return it->second.get();
}

// A bevel button's picture content, centred at its own size (smaller when it does not fit).
void BevelContent(Painter& p, ControlRef c, const Box& b, bool enabled)
{
    ControlButtonContentInfo content{};
    if (GetControlData(c, 0, kControlBevelButtonContentTag, sizeof content, &content, nullptr) != noErr)
        return;
    Handle picture = nullptr;
    if (content.contentType == kControlContentPictHandle)
        picture = content.u.picture;
    else if (content.contentType == kControlContentPictRes)
        picture = GetResource(QMFourChar("PICT"), content.u.resID);
    cairo_surface_t* image = CachedPicture(p, picture);
    if (image == nullptr)
        return;
    double iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
    double scale = std::min({1.0, (b.w - 4) / iw, (b.h - 4) / ih});
    double w = std::floor(iw * scale), h = std::floor(ih * scale);
    double offset = c->hilite != 0 ? 1 : 0;
    PaintSurface(p.cr, image, std::round(b.x + (b.w - w) / 2) + offset, std::round(b.y + (b.h - h) / 2) + offset, w, h,
                 enabled ? 1 : 0.35);
}

void PaintTabs(Painter& p, ControlRef c, const Box& b, bool enabled)
{
    cairo_t* cr = p.cr;
    std::vector<std::string> names;
    std::string all = Utf8(c->title);
    if (!all.empty() && c->maximum > 0) {
        size_t at = 0;
        for (;;) {
            size_t tab = all.find('\t', at);
            names.push_back(all.substr(at, tab == std::string::npos ? std::string::npos : tab - at));
            if (tab == std::string::npos)
                break;
            at = tab + 1;
        }
    }
    double paneTop = names.empty() ? b.y : b.y + 11;
    RoundRect(cr, b.x + 0.5, paneTop + 0.5, b.w - 1, b.y + b.h - paneTop - 1, 5);
    Colour(cr, 0xE3E3E3);
    cairo_fill_preserve(cr);
    Colour(cr, 0xBDBDBD);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (names.empty())
        return;
    Font(cr, 11);
    std::vector<double> widths;
    double total = 0;
    for (const std::string& n : names) {
        widths.push_back(std::max(40.0, Width(cr, n) + 22));
        total += widths.back();
    }
    double x = std::round(b.x + (b.w - total) / 2);
    for (size_t i = 0; i < names.size(); ++i) {
        bool current = static_cast<long>(i) + 1 == c->value;
        cairo_rectangle(cr, x + 0.5, b.y + 0.5, widths[i] - 1, 21);
        if (current)
            Gradient(cr, b.y, 22, enabled ? 0x6CB3FA : 0xD5D5D5, enabled ? 0x2A83F0 : 0xC0C0C0);
        else
            Gradient(cr, b.y, 22, kWhite, 0xE4E4E4);
        cairo_fill_preserve(cr);
        Colour(cr, kBorder);
        cairo_stroke(cr);
        Line(cr, names[i], x + 4, b.y, widths[i] - 8, 22, current && enabled ? kWhite : enabled ? kText : kDisabledText,
             11, Align::Centre);
        x += widths[i];
    }
}

void PaintBrowserStart(Painter& p, ControlRef c, const Box& b)
{
    cairo_t* cr = p.cr;
    FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
    qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(c);
    double header = info.columns.empty() ? 0 : kHeaderHeight;
    if (header > 0) {
        cairo_rectangle(cr, b.x, b.y, b.w, header);
        Gradient(cr, b.y, header, kWhite, 0xE8E8E8);
        cairo_fill(cr);
        FillRect(cr, b.x, b.y + header - 1, b.w, 1, kHeaderLine);
        double x = b.x;
        for (const qm_testing::DataBrowserColumnInfo& col : info.columns) {
            bool sorted = info.sortProperty == col.property && info.sortProperty != 0;
            if (sorted) {
                cairo_rectangle(cr, x, b.y, col.width, header - 1);
                Gradient(cr, b.y, header, 0xE3EEFB, 0xC4D9F3);
                cairo_fill(cr);
                Triangle(cr, x + col.width - 9, b.y + header / 2, 7, info.sortOrder == 2 ? 1 : 3, 0x555555);
            }
            Line(cr, col.title, x + 5, b.y, col.width - (sorted ? 20 : 9), header - 1, kText, 11);
            FillRect(cr, x + col.width - 1, b.y + 2, 1, header - 5, 0xC8C8C8);
            x += col.width;
        }
    }
    // The rows are noted from the browser's top; they show below the header, within the
    // browser and left of its scroll bar (the clip ends with the browser's drawing).
    p.inBrowser = true;
    p.rowsTop = b.y - p.opY;
    p.rowsY = b.y + header;
    cairo_save(cr);
    double right = info.verticalScrollBar ? kScrollBar : 0;
    double bottom = info.horizontalScrollBar ? kScrollBar : 0;
    cairo_rectangle(cr, b.x, b.y + header, std::max(0.0, b.w - right), std::max(0.0, b.h - header - bottom));
    cairo_clip(cr);
}

void PaintBrowserEnd(Painter& p, ControlRef c, const Box& b)
{
    cairo_t* cr = p.cr;
    qm_testing::DataBrowserInfo info = qm_testing::InspectDataBrowser(c);
    std::vector<DataBrowserItemID> rows = qm_testing::DataBrowserRows(c);
    double header = info.columns.empty() ? 0 : kHeaderHeight;
    // Disclosure triangles: down for an open container, right for a closed one. A closed
    // container holds no items in the browser (its client adds them when it opens), so the
    // triangle goes by what the client says the row is, not by what it holds.
    if (info.disclosureColumn != 0) {
        cairo_save(cr);
        cairo_rectangle(cr, b.x, b.y + header, b.w, b.h - header);
        cairo_clip(cr);
        for (DataBrowserItemID item : rows) {
            Rect part{};
            if (GetDataBrowserItemPartBounds(c, item, info.disclosureColumn, kDataBrowserPropertyDisclosurePart, &part) !=
                noErr)
                continue;
            if (!qm_testing::DataBrowserItemIsContainer(c, item))
                continue;
            DataBrowserItemState state = 0;
            GetDataBrowserItemState(c, item, &state);
            bool open = (state & kDataBrowserContainerIsOpen) != 0;
            bool selected = (state & kDataBrowserItemIsSelected) != 0;
            Box at = OpBox(p, part);
            // A selected row's highlight runs under its triangle too; white marks show only on
            // the active (blue) highlight.
            if (selected)
                FillRect(cr, at.x, at.y, at.w, at.h, c->active ? kSelection : kSelectionInactive);
            Triangle(cr, at.x + 8, at.y + at.h / 2, 9, open ? 1 : 2, selected && c->active ? kWhite : 0x6E6E6E);
        }
        cairo_restore(cr);
    }
    double rowsHeight = std::max(1.0, static_cast<double>(rows.size() * info.rowPitch));
    double visible = b.h - header - (info.horizontalScrollBar ? kScrollBar : 0);
    if (info.verticalScrollBar)
        ScrollBar(cr, b.x + b.w - kScrollBar, b.y + header, kScrollBar,
                  b.h - header - (info.horizontalScrollBar ? kScrollBar : 0), visible / rowsHeight, 0);
    if (info.horizontalScrollBar) {
        double columns = 0;
        for (const qm_testing::DataBrowserColumnInfo& col : info.columns)
            columns += col.width;
        const double across = b.w - (info.verticalScrollBar ? kScrollBar : 0);
        ScrollBar(cr, b.x, b.y + b.h - kScrollBar, across, kScrollBar, columns > 0 ? across / columns : 1, 0);
    }
    StrokeRect(cr, b.x - 1, b.y - 1, b.w + 2, b.h + 2, 0xA5A5A5);
}

std::string LastURL(WebView* view)
{
    if (view == nullptr || view->mainFrame()->loadedURLs().empty())
        return "";
    return view->mainFrame()->loadedURLs().back();
}

// A web view: the page of its last URL, drawn by the HTML engine (a blank page when there is
// none, with a line that says why when it cannot be shown).
void WebPage(cairo_t* cr, const Box& b, WebView* view, qm_web::DrawBudget& budget)
{
    FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
    qm_web::QMWebPage* page = view != nullptr ? view->page() : nullptr;
    if (page != nullptr)
        page->Paint(cr, b.x, b.y, static_cast<int>(std::lround(b.w)), static_cast<int>(std::lround(b.h)), LastURL(view),
                    static_cast<long>(view->mainFrame()->loadedURLs().size()), GetCurrentEventTime(), budget);
    StrokeRect(cr, b.x, b.y, b.w, b.h, 0xA5A5A5);
}

// The web views a view holds as subviews (a browser item's pane), over the view.
void PaintWebSubviews(Painter& p, ControlRef c)
{
    for (WebView* view : QMWebViewsIn(c))
        if (!view->isHidden())
            WebPage(p.cr, ControlBox(p, c), view, p.pages);
}

// The toolkit's own drawing of a control of its kind.
void PaintControl(Painter& p, ControlRef c, const qm_testing::DrawOp& op)
{
    cairo_t* cr = p.cr;
    Box b = ControlBox(p, c);
    bool enabled = Enabled(c);
    uint32_t text = enabled ? kText : kDisabledText;
    double size = FontSize(c, 12);
    switch (c->kind.kind) {
    case kControlKindPushButton: {
        bool isDefault = p.window->defaultButton == c;
        double h = std::min(b.h, 22.0);
        double y = b.y + std::floor((b.h - h) / 2);
        ButtonFace(cr, b.x, y, b.w, h, 5, enabled, isDefault, c->hilite != 0);
        Line(cr, op.text, b.x + 6, y, b.w - 12, h, isDefault && enabled ? kWhite : text, size, Align::Centre);
        break;
    }
    case kControlKindBevelButton:
        ButtonFace(cr, b.x, b.y, b.w, b.h, 3, enabled, false, c->hilite != 0 || c->value != 0);
        BevelContent(p, c, b, enabled);
        if (!op.text.empty())
            Line(cr, op.text, b.x + 3, b.y, b.w - 6, b.h, text, FontSize(c, 11), Align::Centre);
        break;
    case kControlKindCheckBox:
    case kControlKindRadioButton: {
        double s = std::min(14.0, b.h);
        double y = std::round(b.y + (b.h - s) / 2);
        if (c->kind.kind == kControlKindCheckBox)
            CheckBox(cr, b.x + 1, y, s, op.state, enabled);
        else
            RadioButton(cr, b.x + 1, y, s, op.state, enabled);
        Line(cr, op.text, b.x + s + 6, b.y, b.w - s - 6, b.h, text, size);
        break;
    }
    case kControlKindPopupButton: {
        double h = std::min(b.h, 22.0);
        double y = b.y + std::floor((b.h - h) / 2);
        ButtonFace(cr, b.x, y, b.w, h, 5, enabled, false, c->hilite != 0);
        std::string shown = MenuItemText(c->menu, c->value);
        if (shown.empty())
            shown = op.text;
        RoundRect(cr, b.x + b.w - 19.5, y + 2.5, 17, h - 5, 4);
        Gradient(cr, y, h, enabled ? 0x6CB3FA : 0xDADADA, enabled ? 0x2A83F0 : 0xC6C6C6);
        cairo_fill(cr);
        Triangle(cr, b.x + b.w - 11, y + h / 2 - 3, 7, 3, kWhite);
        Triangle(cr, b.x + b.w - 11, y + h / 2 + 3, 7, 1, kWhite);
        Line(cr, shown, b.x + 8, y, b.w - 32, h, text, size);
        break;
    }
    case kControlKindTabs:
        PaintTabs(p, c, b, enabled);
        break;
    case kControlKindStaticText:
        Paragraph(cr, op.text, b.x, b.y, b.w, b.h, text, size,
                  c->font.just == 1 ? Align::Centre : c->font.just == -1 ? Align::Right : Align::Left);
        break;
    case kControlKindEditText:
    case kControlKindEditUnicodeText: {
        FillRect(cr, b.x, b.y, b.w, b.h, enabled ? kWhite : 0xF6F6F6);
        FillRect(cr, b.x, b.y, b.w, 1, enabled ? 0x8A8A8A : kDisabledBorder);
        StrokeRect(cr, b.x, b.y, b.w, b.h, enabled ? 0xB0B0B0 : kDisabledBorder);
        if (b.h > 2.5 * size)
            Paragraph(cr, op.text, b.x + 4, b.y + 3, b.w - 8, b.h - 6, text, size);
        else
            Line(cr, op.text, b.x + 4, b.y, b.w - 8, b.h, text, size);
        if (p.window->focus == c)
            FocusRing(cr, b.x, b.y, b.w, b.h);
        break;
    }
    case kControlKindGroupBox: {
        Font(cr, 11);
        bool titled = !op.text.empty();
        double top = titled ? b.y + 8 : b.y;
        RoundRect(cr, b.x + 0.5, top + 0.5, b.w - 1, b.y + b.h - top - 1, 4);
        Colour(cr, 0x000000, 0.04);
        cairo_fill_preserve(cr);
        Colour(cr, 0xC2C2C2);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        if (titled) {
            double w = std::min(Width(cr, op.text), b.w - 24) + 8;
            FillRect(cr, b.x + 8, b.y, w, 16, kWindowBack);
            Line(cr, op.text, b.x + 12, b.y, w - 8, 16, text, 11);
        }
        break;
    }
    case kControlKindProgressBar: {
        double h = std::min(b.h, 12.0);
        double y = std::round(b.y + (b.h - h) / 2);
        RoundRect(cr, b.x + 0.5, y + 0.5, b.w - 1, h - 1, h / 2);
        Gradient(cr, y, h, 0xDADADA, 0xF2F2F2);
        cairo_fill_preserve(cr);
        Colour(cr, 0xA9A9A9);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        Boolean indeterminate = false;
        GetControlData(c, 0, kControlProgressBarIndeterminateTag, sizeof indeterminate, &indeterminate, nullptr);
        double range = static_cast<double>(c->maximum) - c->minimum;
        double share = indeterminate ? 1 : range > 0 ? std::clamp((c->value - c->minimum) / range, 0.0, 1.0) : 0;
        if (share > 0) {
            RoundRect(cr, b.x + 1, y + 1, (b.w - 2) * share, h - 2, (h - 2) / 2);
            Gradient(cr, y, h, 0x8CC4FF, 0x2A7FE8);
            cairo_fill(cr);
        }
        if (indeterminate) {
            cairo_save(cr);
            RoundRect(cr, b.x + 1, y + 1, b.w - 2, h - 2, (h - 2) / 2);
            cairo_clip(cr);
            Colour(cr, kWhite, 0.35);
            for (double x = b.x - h; x < b.x + b.w; x += 2 * h) {
                cairo_move_to(cr, x, y + h);
                cairo_line_to(cr, x + h, y);
                cairo_line_to(cr, x + 2 * h, y);
                cairo_line_to(cr, x + h, y + h);
                cairo_close_path(cr);
            }
            cairo_fill(cr);
            cairo_restore(cr);
        }
        break;
    }
    case kControlKindChasingArrows: {
        double r = std::min(b.w, b.h) / 2 - 1;
        double cx = b.x + b.w / 2, cy = b.y + b.h / 2;
        cairo_set_line_width(cr, std::max(1.5, r / 4));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int k = 0; k < 12; ++k) {
            double a = k * M_PI / 6;
            Colour(cr, 0x303030, 0.15 + 0.07 * k);
            cairo_move_to(cr, cx + std::cos(a) * r * 0.45, cy + std::sin(a) * r * 0.45);
            cairo_line_to(cr, cx + std::cos(a) * r, cy + std::sin(a) * r);
            cairo_stroke(cr);
        }
        break;
    }
    case kControlKindSeparator:
        if (b.w >= b.h)
            FillRect(cr, b.x, std::round(b.y + b.h / 2), b.w, 1, 0xBDBDBD);
        else
            FillRect(cr, std::round(b.x + b.w / 2), b.y, 1, b.h, 0xBDBDBD);
        break;
    case kControlKindScrollBar: {
        double range = static_cast<double>(c->maximum) - c->minimum;
        ScrollBar(cr, b.x, b.y, b.w, b.h, range > 0 ? 1 / (1 + range / 10) : 1,
                  range > 0 ? (c->value - c->minimum) / range : 0);
        break;
    }
    case kControlKindDataBrowser:
        PaintBrowserStart(p, c, b);
        break;
    case kHIWebViewKind:
        WebPage(cr, b, HIWebViewGetWebView(c), p.pages);
        break;
    case QMFourChar("moov"):
    case QMFourChar("mvvw"): {
        FillRect(cr, b.x, b.y, b.w, b.h, 0x202020);
        double s = std::min(b.w, b.h) / 4;
        Colour(cr, kWhite, 0.8);
        cairo_move_to(cr, b.x + b.w / 2 - s / 2, b.y + b.h / 2 - s / 2);
        cairo_line_to(cr, b.x + b.w / 2 + s / 2, b.y + b.h / 2);
        cairo_line_to(cr, b.x + b.w / 2 - s / 2, b.y + b.h / 2 + s / 2);
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case QMFourChar("txtv"):
    case QMFourChar("scrv"):
        FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
        StrokeRect(cr, b.x, b.y, b.w, b.h, 0xB0B0B0);
        break;
    default:
        break;   // panes, custom controls and groups draw nothing of their own
    }
}

uint32_t BrushColour(const Painter& p, long brush)
{
    switch (brush) {
    case kThemeBrushAlternatePrimaryHighlightColor:
        return kSelection;
    case kThemeBrushSecondaryHighlightColor:
        return kSelectionInactive;
    default:
        return p.inBrowser ? kWhite : kWindowBack;
    }
}

// What a draw handler (or the data browser for its cells) noted.
void PaintPrimitive(Painter& p, const qm_testing::DrawOp& op)
{
    cairo_t* cr = p.cr;
    Box b = OpBox(p, op.rect);
    const std::string& k = op.kind;
    if (k == "fill") {
        FillRect(cr, b.x, b.y, b.w, b.h, BrushColour(p, op.state));
    } else if (k == "erase") {
        FillRect(cr, b.x, b.y, b.w, b.h, p.inBrowser ? kWhite : kWindowBack);
    } else if (k == "paint") {
        FillRect(cr, b.x, b.y, b.w, b.h, 0x202020);
    } else if (k == "frame") {
        StrokeRect(cr, b.x, b.y, b.w, b.h, 0x404040);
    } else if (k == "invert") {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
        cairo_restore(cr);
    } else if (k == "well" || k == "editframe") {
        // An edit text frame is only its outline: the field's text, drawn before it, stays.
        if (op.text == "fill")
            FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
        StrokeRect(cr, b.x, b.y, b.w, b.h, 0xA0A0A0);
        FillRect(cr, b.x + 1, b.y + 1, b.w - 2, 1, 0x000000, 0.12);
    } else if (k == "focusring") {
        if (op.state != 0)
            FocusRing(cr, b.x, b.y, b.w, b.h);
    } else if (k == "themebutton") {
        long kind = std::atol(op.text.c_str() + (op.text.rfind("kind ", 0) == 0 ? 5 : 0));
        bool active = op.text.find(" inactive") == std::string::npos;
        if (kind == kThemeCheckBox || kind == kThemeMiniCheckBox) {
            double s = std::min({kind == kThemeMiniCheckBox ? 12.0 : 14.0, b.h, b.w});
            CheckBox(cr, std::round(b.x + (b.w - s) / 2), std::round(b.y + (b.h - s) / 2), s, op.state, active);
        } else {
            ButtonFace(cr, b.x, b.y, b.w, b.h, 4, active, false, op.state != 0);
        }
    } else if (k == "popuparrow") {
        Triangle(cr, b.x + b.w / 2, b.y + b.h / 2, std::min({b.w, b.h * 2, 8.0}), static_cast<int>(op.state), 0x3A3A3A);
    } else if (k == "textbox") {
        uint32_t rgb = op.state == kThemeTextColorWhite ? kWhite
                       : op.state == kThemeTextColorPopupLabelInactive ? kDisabledText
                                                                        : kText;
        Line(cr, op.text, b.x + 2, b.y, b.w - 2, std::min(b.h, 18.0), rgb, 11);
    } else if (k == "text") {
        Paragraph(cr, op.text, b.x, b.y, b.w, b.h, op.state == kThemeStateInactive ? kDisabledText : kText, 11);
    } else if (k == "cell" || k == "edit") {
        const bool selected = (op.state & kDataBrowserItemIsSelected) != 0 && k == "cell";
        const bool active = p.control != nullptr && p.control->active;
        if (selected)
            FillRect(cr, b.x, b.y, b.w, b.h, active ? kSelection : kSelectionInactive);
        if (k == "edit") {
            FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
            StrokeRect(cr, b.x, b.y, b.w, b.h, kAccent);
        }
        Line(cr, op.text, b.x + 4, b.y, b.w - 8, b.h, selected && active ? kWhite : kText, 11);
    } else if (k == "txn") {
        FillRect(cr, b.x, b.y, b.w, b.h, kWhite);
        StrokeRect(cr, b.x, b.y, b.w, b.h, 0xB0B0B0);
        const uint32_t ink = (op.state & 1) != 0 ? kText : kDisabledText;
        // A frame too low for a line below its margins is a field of one line: its line is
        // centred in it, as a one-line field shows its text, never cut away.
        Font(cr, 11);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        if (b.h - 6 < std::ceil(fe.height))
            Line(cr, op.text.substr(0, op.text.find_first_of("\r\n")), b.x + 4, b.y, b.w - 8, b.h, ink, 11);
        else
            Paragraph(cr, op.text, b.x + 4, b.y + 3, b.w - 8, b.h - 6, ink, 11);
        if ((op.state & 2) != 0)
            FocusRing(cr, b.x, b.y, b.w, b.h);
    } else if (k == "splitter") {
        cairo_rectangle(cr, b.x, b.y, b.w, b.h);
        if (b.w >= b.h)
            Gradient(cr, b.y, b.h, 0xF2F2F2, 0xD2D2D2);
        else
            Colour(cr, 0xDCDCDC);
        cairo_fill(cr);
        cairo_arc(cr, b.x + b.w / 2, b.y + b.h / 2, std::min(b.w, b.h) / 2 - 1, 0, 2 * M_PI);
        Colour(cr, 0x8E8E8E);
        cairo_fill(cr);
    } else if (k == "background") {
        FillRect(cr, b.x, b.y, b.w, b.h, op.state / 10 == kThemeBackgroundTabPane ? 0xE3E3E3 : kWindowBack);
    }
    // "picture" and "image" are painted from their bytes (PaintPortPicture, PaintPortImage).
}

void PaintFrame(cairo_t* cr, WindowRef window, double width, double height, bool titled)
{
    FillRect(cr, 0, 0, width, height, kWindowBack);
    if (titled) {
        cairo_rectangle(cr, 0, 0, width, kTitleBar);
        Gradient(cr, 0, kTitleBar, 0xEDEDED, 0xD3D3D3);
        cairo_fill(cr);
        FillRect(cr, 0, kTitleBar - 1, width, 1, 0xAFAFAF);
        const uint32_t lights[3] = {0xFC605C, 0xFDBC40, 0x34C84A};
        const bool shown[3] = {(window->attributes & kWindowCloseBoxAttribute) != 0,
                               (window->attributes & kWindowCollapseBoxAttribute) != 0,
                               (window->attributes & kWindowFullZoomAttribute) != 0};
        for (int i = 0; i < 3; ++i) {
            cairo_arc(cr, 13 + 20 * i, kTitleBar / 2, 6, 0, 2 * M_PI);
            Colour(cr, shown[i] ? lights[i] : 0xD8D8D8);
            cairo_fill_preserve(cr);
            Colour(cr, 0x000000, 0.18);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        Line(cr, Utf8(window->title), 70, 0, width - 140, kTitleBar, window->hilited ? 0x262626 : 0x808080, 13,
             Align::Centre);
    }
    StrokeRect(cr, 0, 0, width, height, kFrameLine);
}

bool HasTitleBar(WindowRef window)
{
    switch (window->windowClass) {
    case kDocumentWindowClass:
    case kMovableModalWindowClass:
    case kMovableAlertWindowClass:
    case kFloatingWindowClass:
    case kUtilityWindowClass:
        return true;
    default:
        return false;
    }
}

void PaintTree(Painter& p, ControlRef c)
{
    if (!qm_toolkit::IsLiveControl(c) || !c->visible)
        return;
    if (c->kind.kind != kControlKindRoot) {
        cairo_save(p.cr);
        Box b = ControlBox(p, c);
        // Room for a focus ring around the control.
        cairo_rectangle(p.cr, b.x - 4, b.y - 4, b.w + 8, b.h + 8);
        cairo_clip(p.cr);
        p.control = c;
        p.inBrowser = false;
        // A compositing window's draw handlers draw in the control's own coordinates.
        bool local = (p.window->attributes & kWindowCompositingAttribute) != 0;
        p.opX = p.originX + (local ? c->bounds.left : 0);
        p.opY = p.originY + (local ? c->bounds.top : 0);
        bool alive = qm_toolkit::DrawControlAlone(c);
        if (alive)
            PaintWebSubviews(p, c);
        if (p.inBrowser) {
            cairo_restore(p.cr);
            if (alive)
                PaintBrowserEnd(p, c, b);
        }
        p.control = nullptr;
        p.inBrowser = false;
        cairo_restore(p.cr);
        if (!alive || !qm_toolkit::IsLiveWindow(p.window))
            return;
    }
    std::vector<ControlRef> children = c->children;
    for (ControlRef child : children)
        PaintTree(p, child);
}

std::string KindText(OSType kind)
{
    const char text[5] = {static_cast<char>(kind >> 24), static_cast<char>(kind >> 16), static_cast<char>(kind >> 8),
                          static_cast<char>(kind), 0};
    return text;
}

// Paints the window into a new surface; null when it cannot be painted.
Surface Paint(WindowRef window, double* originX, double* originY)
{
    if (sActive != nullptr || !qm_toolkit::IsLiveWindow(window))
        return nullptr;
    long cw = window->bounds.right - window->bounds.left, ch = window->bounds.bottom - window->bounds.top;
    if (cw <= 0 || ch <= 0 || cw > kMaxSide || ch > kMaxSide)
        return nullptr;
    bool titled = HasTitleBar(window);
    double top = titled ? kTitleBar : 1;
    double width = cw + 2, height = ch + top + 1;
    Surface surface = NewCanvas(static_cast<long>(width), static_cast<long>(height));
    cairo_t* cr = cairo_create(surface.get());
    PaintFrame(cr, window, width, height, titled);
    cairo_rectangle(cr, 1, top, cw, ch);
    cairo_clip(cr);

    // What the render changes goes back as it was.
    qm_toolkit::SettleDrawLog(window);
    std::vector<qm_testing::DrawOp> log = window->drawLog;
    std::vector<ControlRef> logSources = window->drawSource;
    auto logIndex = window->drawnAt;
    std::vector<Rect> invalid = window->invalid;
    std::vector<ControlState> marks;
    for (const auto& c : window->controls)
        marks.push_back({c.get(), c->needsDisplay});

    Painter p;
    p.window = window;
    p.cr = cr;
    p.originX = 1;
    p.originY = top;
    sActive = &p;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    if (window->root != nullptr)
        PaintTree(p, window->root);
    SetPort(savedPort);
    sActive = nullptr;
    cairo_destroy(cr);

    if (qm_toolkit::IsLiveWindow(window)) {
        window->drawLog = std::move(log);
        window->drawSource = std::move(logSources);
        qm_toolkit::ForgetLastDrawer(window);
        window->drawnAt = std::move(logIndex);
        window->drawForgotten = 0;
        window->invalid = invalid;
        for (const ControlState& m : marks)
            if (qm_toolkit::IsLiveControl(m.control))
                m.control->needsDisplay = m.needsDisplay;
    }
    cairo_surface_flush(surface.get());
    *originX = 1;
    *originY = top;
    return surface;
}

}  // namespace

// --- Shared with the other files of the toolkit -------------------------------------------

namespace qm_toolkit {

void PaintNotedDraw(WindowRef window, const qm_testing::DrawOp& op)
{
    Painter* p = sActive;
    if (p == nullptr || p->window != window || p->control == nullptr)
        return;
    ControlRef c = p->control;
    bool own = op.kind == KindText(c->kind.kind) && std::memcmp(&op.rect, &c->bounds, sizeof(Rect)) == 0;
    if (own)
        PaintControl(*p, c, op);
    else
        PaintPrimitive(*p, op);
}

void PaintPortPicture(WindowRef window, Handle picture, const Rect& rect)
{
    Painter* p = sActive;
    if (p == nullptr || p->window != window)
        return;
    if (cairo_surface_t* image = CachedPicture(*p, picture)) {
        Box b = OpBox(*p, rect);
        PaintSurface(p->cr, image, b.x, b.y, b.w, b.h);
    }
}

void PaintPortImage(WindowRef window, CGImageRef image, const Rect& rect)
{
    Painter* p = sActive;
    if (p == nullptr || p->window != window)
        return;   // not painted to pixels now: a deferred image stays unpainted
    const uint8_t* rgba = image != nullptr ? QMCGImageGetRGBA(image) : nullptr;
    if (rgba == nullptr)
        return;
    long w = static_cast<long>(CGImageGetWidth(image)), h = static_cast<long>(CGImageGetHeight(image));
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide)
        return;
    // Premultiplied RGBA to straight ARGB.
    std::vector<uint32_t> argb(static_cast<size_t>(w * h));
    for (size_t i = 0; i < argb.size(); ++i) {
        const uint8_t* px = rgba + i * 4;
        uint32_t a = px[3];
        auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
        argb[i] = a << 24 | straight(px[0]) << 16 | straight(px[1]) << 8 | straight(px[2]);
    }
    Surface s = FromARGB(argb, w, h);
    Box b = OpBox(*p, rect);
    PaintSurface(p->cr, s.get(), b.x, b.y, b.w, b.h);
}

void TellWindowShown(WindowRef window)
{
    if (sShownListener && std::find(sShownNotDrawn.begin(), sShownNotDrawn.end(), window) == sShownNotDrawn.end())
        sShownNotDrawn.push_back(window);
}

void TellWindowClosing(WindowRef window)
{
    if (!sClosingListener || sTellingClosing || sActive != nullptr)
        return;
    sTellingClosing = true;
    sClosingListener(window);
    sTellingClosing = false;
}

// Shown, with everything that holds it.
bool Shown(ControlRef c)
{
    for (ControlRef x = c; x != nullptr; x = x->parent)
        if (!x->visible)
            return false;
    return true;
}

// A window shows work under way while a chasing-arrows control of it is shown, or a progress
// bar of it is shown and on (enabled and active, with what holds it).
bool ShowsWork(WindowRef window)
{
    for (const auto& c : window->controls) {
        const OSType kind = c->kind.kind;
        if ((kind == kControlKindChasingArrows || kind == kControlKindProgressBar) && Shown(c.get()) &&
            (kind == kControlKindChasingArrows || Enabled(c.get())))
            return true;
    }
    return false;
}

void TellFinishedWork()
{
    // Looked at only when something that may change what a window shows was marked since.
    if (!sWorkDoneListener || sWorkCheckedAt == MarksSet())
        return;
    sWorkCheckedAt = MarksSet();
    std::vector<WindowRef> working, finished;
    for (WindowRef w : WindowList())
        if (IsLiveWindow(w) && w->visible && ShowsWork(w))
            working.push_back(w);
    for (WindowRef w : sWorking)
        if (std::find(working.begin(), working.end(), w) == working.end())
            finished.push_back(w);
    sWorking.swap(working);
    for (WindowRef w : finished)
        if (sWorkDoneListener && IsLiveWindow(w) && w->visible)
            sWorkDoneListener(w);
}

bool WindowsShownNotDrawn()
{
    return !sShownNotDrawn.empty();
}

void TellShownWindowsDrawn()
{
    std::vector<WindowRef> shown;
    shown.swap(sShownNotDrawn);
    for (WindowRef window : shown)
        if (sShownListener && IsLiveWindow(window) && window->visible)
            sShownListener(window);
}

}  // namespace qm_toolkit

// --- Test face ------------------------------------------------------------------------------

namespace qm_testing {

uint32_t WindowImage::At(long x, long y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[static_cast<size_t>(y * width + x)];
}

namespace {

// Empties an image for a new render; its pixels' storage stays for the next one.
void ClearImage(WindowImage& out)
{
    std::vector<uint32_t> storage = std::move(out.pixels);
    storage.clear();
    out = WindowImage();
    out.pixels = std::move(storage);
}

// Pixels looked at together for being all opaque.
constexpr size_t kOpaqueRun = 16;

// Premultiplied pixels made straight in place.
void Unpremultiply(uint32_t* pixels, size_t count)
{
    for (size_t x = 0; x < count; ++x) {
        uint32_t p = pixels[x];
        uint32_t a = p >> 24;
        if (a == 255)
            continue;
        auto straight = [a](uint32_t c) { return a == 0 ? 0u : std::min(255u, (c * 255 + a / 2) / a); };
        pixels[x] = a << 24 | straight((p >> 16) & 0xFF) << 16 | straight((p >> 8) & 0xFF) << 8 | straight(p & 0xFF);
    }
}

// The surface's pixels into the image, straight (not premultiplied).
void TakePixels(cairo_surface_t* s, WindowImage& out)
{
    cairo_surface_flush(s);
    out.width = cairo_image_surface_get_width(s);
    out.height = cairo_image_surface_get_height(s);
    out.pixels.resize(static_cast<size_t>(out.width * out.height));
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    uint32_t* to = out.pixels.data();
    const size_t width = static_cast<size_t>(out.width);
    for (long y = 0; y < out.height; ++y, to += width) {
        // A window is opaque almost everywhere, and an opaque pixel reads the same either way:
        // the row is copied whole, and only the runs holding a pixel that is not opaque are
        // looked at one by one.
        memcpy(to, data + y * stride, width * sizeof(uint32_t));
        for (size_t run = 0; run < width; run += kOpaqueRun) {
            const size_t end = std::min(width, run + kOpaqueRun);
            uint32_t all = 0xFFFFFFFFu;
            for (size_t x = run; x < end; ++x)
                all &= to[x];
            if ((all >> 24) != 255)
                Unpremultiply(to + run, end - run);
        }
    }
}

}  // namespace

bool RenderNotedDrawing(const std::vector<DrawOp>& ops, long width, long height, bool inList, WindowImage& out)
{
    ClearImage(out);
    if (sActive != nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    Surface surface = NewCanvas(width, height);
    cairo_t* cr = cairo_create(surface.get());
    FillRect(cr, 0, 0, static_cast<double>(width), static_cast<double>(height), inList ? kWhite : kWindowBack);
    Painter p;
    p.cr = cr;
    p.inBrowser = inList;
    for (const DrawOp& op : ops)
        PaintPrimitive(p, op);
    cairo_destroy(cr);
    TakePixels(surface.get(), out);
    return true;
}

bool RenderPicture(Handle picture, long width, long height, WindowImage& out)
{
    ClearImage(out);
    if (sActive != nullptr || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return false;
    Surface image = PictureSurface(picture);
    if (!image)
        return false;
    Surface surface = NewCanvas(width, height);
    cairo_t* cr = cairo_create(surface.get());
    PaintSurface(cr, image.get(), 0, 0, static_cast<double>(width), static_cast<double>(height));
    cairo_destroy(cr);
    TakePixels(surface.get(), out);
    return true;
}

bool RenderWindow(WindowRef window, WindowImage& out)
{
    ClearImage(out);
    double ox = 0, oy = 0;
    Surface s = Paint(window, &ox, &oy);
    if (!s)
        return false;
    TakePixels(s.get(), out);
    out.contentLeft = static_cast<long>(ox);
    out.contentTop = static_cast<long>(oy);
    return true;
}

bool RenderWindowToPNG(WindowRef window, const std::string& path)
{
    double ox = 0, oy = 0;
    Surface s = Paint(window, &ox, &oy);
    return s && cairo_surface_write_to_png(s.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool RenderWindowToPNGData(WindowRef window, std::vector<uint8_t>& png)
{
    png.clear();
    double ox = 0, oy = 0;
    Surface s = Paint(window, &ox, &oy);
    auto append = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* out = static_cast<std::vector<uint8_t>*>(closure);
        out->insert(out->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
    };
    if (s && cairo_surface_write_to_png_stream(s.get(), append, &png) == CAIRO_STATUS_SUCCESS)
        return true;
    png.clear();
    return false;
}

double RenderedTextWidth(const std::string& utf8, double pixelSize, bool bold)
{
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
    cairo_t* cr = cairo_create(s.get());
    Font(cr, pixelSize, bold);
    double w = Width(cr, utf8);
    cairo_destroy(cr);
    return w;
}

std::string RendererFontFile()
{
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kFontFamily));
    if (pattern == nullptr)
        return "";
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string file;
    FcChar8* family = nullptr;
    FcChar8* path = nullptr;
    if (match != nullptr && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), kFontFamily) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    if (match != nullptr)
        FcPatternDestroy(match);
    return file;
}

void SetWindowShownListener(std::function<void(WindowRef)> listener)
{
    sShownListener = std::move(listener);
    sShownNotDrawn.clear();
}

void SetWindowClosingListener(std::function<void(WindowRef)> listener)
{
    sClosingListener = std::move(listener);
}

void SetWorkDoneListener(std::function<void(WindowRef)> listener)
{
    sWorkDoneListener = std::move(listener);
    sWorking.clear();
    sWorkCheckedAt = 0;
}

}  // namespace qm_testing
