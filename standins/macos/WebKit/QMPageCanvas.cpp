// QMPageCanvas.cpp — the HTML engine's drawing and loading answered with cairo and the page's
// own folder: fonts are cairo's DejaVu faces (found through fontconfig), measured with the
// same options they are drawn with; pictures and style sheets come only from inside the
// page's folder tree and count against the page's budget.
#include "WebKit/QMPageCanvas.h"

#include <litehtml/el_body.h>
#include <unicode/ucasemap.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "WebKit/QMPageFiles.h"
#include "WebKit/QMPageImage.h"

namespace qm_web {

// Answers the HTML engine's callbacks for one page at a time: SetPage and SetViewSize say which
// page and how large, then the engine asks for fonts, measures text, loads style sheets and
// pictures, and draws. Fonts go to the engine as integer handles that are really Font pointers,
// and come back for measuring, drawing and deletion. The drawing methods share a stack of clips,
// which they lay on the cairo context between a save and a restore, so none outlasts the call.
// Pictures go through Image, a cache filled on first use and emptied by SetPage.
struct QMPageCanvas::Font {
    // A reference of this record's own, dropped in the destructor.
    cairo_scaled_font_t* scaled = nullptr;
    // Whole pixels, rounded in create_font; the descent is a positive distance below the baseline.
    double ascent = 0, descent = 0, xHeight = 0;
    double size = 0;
    unsigned decoration = 0;
    ~Font() { cairo_scaled_font_destroy(scaled); }
};

namespace {

// The family of DejaVu that stands for a CSS font list: the first name the list holds that
// names a serif or a fixed-pitch face decides; sans-serif otherwise.
const char* Family(const char* faceNames)
{
    std::string names = faceNames != nullptr ? faceNames : "";
    for (char& c : names)
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    size_t at = 0;
    // The test is <= so that an empty last entry, after a closing comma, is still a valid place to
    // cut from.
    while (at <= names.size()) {
        size_t comma = names.find(',', at);
        std::string name = names.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        // Quotes and spaces go, so "Courier New" in quotes is compared as couriernew.
        name.erase(std::remove_if(name.begin(), name.end(), [](char c) { return c == '"' || c == '\'' || isspace(c); }),
                   name.end());
        if (name == "monospace" || name.find("mono") != std::string::npos || name.find("courier") != std::string::npos)
            return "DejaVu Sans Mono";
        // The name serif is compared whole, because a search for it would also catch sans-serif.
        if (name == "serif" || name.find("times") != std::string::npos || name.find("georgia") != std::string::npos ||
            name == "dejavuserif")
            return "DejaVu Serif";
        // Any other name settles on the sans face and ends the search: "Arial, monospace" gives
        // DejaVu Sans. Only empty entries are passed over.
        if (!name.empty())
            return "DejaVu Sans";
        if (comma == std::string::npos)
            break;
        at = comma + 1;
    }
    return "DejaVu Sans";
}

// The text, with every byte that is not part of well-formed UTF-8 replaced by '?': cairo
// refuses malformed text and would stop drawing for the rest of the page.
std::string WellFormed(const char* text)
{
    std::string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text);
    while (*p != 0) {
        // The lead byte gives the length of the sequence; 0 marks a byte that cannot start one,
        // such as a stray continuation byte.
        int length = *p < 0x80 ? 1 : (*p >> 5) == 0x6 ? 2 : (*p >> 4) == 0xE ? 3 : (*p >> 3) == 0x1E ? 4 : 0;
        // C0 and C1 could only start overlong forms, and lead bytes above F4 lie past U+10FFFF.
        bool good = length > 0 && !(length == 2 && *p < 0xC2) && !(length == 4 && *p > 0xF4);
        // Stops at the first byte that is not a continuation. The closing zero is not one either,
        // so a sequence cut short at the end is never read past it.
        for (int k = 1; good && k < length; ++k)
            good = (p[k] & 0xC0) == 0x80;
        // After E0 a second byte below A0 is an overlong form; after ED one from A0 up is a
        // surrogate.
        if (good && length == 3)
            good = !(p[0] == 0xE0 && p[1] < 0xA0) && !(p[0] == 0xED && p[1] >= 0xA0);
        // After F0 a second byte below 90 is overlong; after F4 one from 90 up lies past U+10FFFF.
        if (good && length == 4)
            good = !(p[0] == 0xF0 && p[1] < 0x90) && !(p[0] == 0xF4 && p[1] >= 0x90);
        if (!good) {
            out += '?';
            ++p;
            continue;
        }
        out.append(reinterpret_cast<const char*>(p), static_cast<size_t>(length));
        p += length;
    }
    return out;
}

void Colour(cairo_t* cr, const litehtml::web_color& c)
{
    // The engine's channels run from 0 to 255, cairo's from 0 to 1.
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// A rectangle with rounded corners as the path.
void RoundedBox(cairo_t* cr, const litehtml::position& b, const litehtml::border_radiuses& r)
{
    double x = b.x, y = b.y, w = b.width, h = b.height;
    auto clampR = [&](int v, double side) { return std::clamp(static_cast<double>(v), 0.0, side / 2); };
    // A corner takes its horizontal radius for both directions, held to half the shorter side so
    // that neighbouring arcs cannot overlap: in a 100 by 20 box a radius of 30 becomes 10.
    double tl = clampR(r.top_left_x, std::min(w, h)), tr = clampR(r.top_right_x, std::min(w, h));
    double br = clampR(r.bottom_right_x, std::min(w, h)), bl = clampR(r.bottom_left_x, std::min(w, h));
    if (tl + tr + br + bl <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Without a fresh sub-path, the first arc would be joined by a line to whatever point the
    // context was left at.
    cairo_new_sub_path(cr);
    // Clockwise from the top right corner; cairo_arc itself draws the straight edge from the end
    // of the arc before.
    cairo_arc(cr, x + w - tr, y + tr, tr, -M_PI / 2, 0);
    cairo_arc(cr, x + w - br, y + h - br, br, 0, M_PI / 2);
    cairo_arc(cr, x + bl, y + h - bl, bl, M_PI / 2, M_PI);
    cairo_arc(cr, x + tl, y + tl, tl, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// The body of a page whose `background` attribute names a picture, as browsers still draw it.
class PageBody : public litehtml::el_body {
public:
    explicit PageBody(const std::shared_ptr<litehtml::document>& doc) : litehtml::el_body(doc) {}
    void parse_attributes() override
    {
        // The name is put inside url('...') below, so control characters, quotes, brackets and
        // backslashes are dropped; they could end the quoted name early and let the rest be read
        // as more style.
        if (const char* picture = get_attr("background")) {
            std::string name;
            for (const char* p = picture; *p != 0; ++p)
                if (static_cast<unsigned char>(*p) >= 0x20 && strchr("'\"()\\", *p) == nullptr)
                    name += *p;
            if (!name.empty())
                m_style.add_property("background-image", ("url('" + name + "')").c_str(), nullptr, false, this);
        }
        litehtml::el_body::parse_attributes();
    }
};

}  // namespace

QMPageCanvas::QMPageCanvas()
{
    // One pixel is enough, as this context is only used to make scaled fonts and nothing is
    // painted on it.
    mMeasureSurface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    mMeasure = cairo_create(mMeasureSurface);
}

QMPageCanvas::~QMPageCanvas()
{
    cairo_destroy(mMeasure);
    cairo_surface_destroy(mMeasureSurface);
}

void QMPageCanvas::SetPage(const std::string& pagePath, const std::string& root)
{
    mPagePath = pagePath;
    mRoot = root;
    // This frees the surfaces, so a pointer obtained from Image must not be kept across a change
    // of page. The pixel count goes back to zero with them, since it is the sum over the pictures
    // held here.
    mImages.clear();
    mImagePixels = 0;
    mStyleBytes = 0;
    mStyleSheets = 0;
    mClips.clear();
}

void QMPageCanvas::SetViewSize(int width, int height)
{
    mWidth = width;
    mHeight = height;
}

// --- Fonts and text -----------------------------------------------------------------------

litehtml::uint_ptr QMPageCanvas::create_font(const litehtml::tchar_t* faceName, int size, int weight,
                                             litehtml::font_style italic, unsigned int decoration,
                                             litehtml::font_metrics* fm)
{
    // A failure gives handle 0, which text_width and draw_text take as no font.
    auto font = std::unique_ptr<Font>(new (std::nothrow) Font);
    if (!font)
        return 0;
    // From here on the held size counts, not the one asked for: 0 becomes 1 and 1000 becomes
    // kMaxFontPixels.
    font->size = std::clamp(size, 1, kMaxFontPixels);
    font->decoration = decoration;
    cairo_font_face_t* face = cairo_toy_font_face_create(
        Family(faceName), italic == litehtml::fontStyleItalic ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
        weight >= 600 ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // Face and size must both be set before the scaled font is fetched, since cairo builds it from
    // the context's current state.
    cairo_set_font_face(mMeasure, face);
    cairo_font_face_destroy(face);
    cairo_set_font_size(mMeasure, font->size);
    // The context owns the font it returns and lets go of it when the next one is set, so the
    // record takes a reference of its own.
    font->scaled = cairo_scaled_font_reference(cairo_get_scaled_font(mMeasure));
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(font->scaled, &fe);
    cairo_text_extents_t x;
    cairo_scaled_font_text_extents(font->scaled, "x", &x);
    // Rounded once and kept, so the line height given to the engine and the baseline that
    // draw_text works out from the descent agree to the pixel.
    font->ascent = std::round(fe.ascent);
    font->descent = std::round(fe.descent);
    font->xHeight = std::round(x.height);
    if (fm != nullptr) {
        fm->ascent = static_cast<int>(font->ascent);
        fm->descent = static_cast<int>(font->descent);
        fm->height = static_cast<int>(font->ascent + font->descent);
        fm->x_height = static_cast<int>(font->xHeight);
        // With a decoration the engine must hand over the spaces too, or an underline would have
        // gaps between the words.
        fm->draw_spaces = decoration != 0;
    }
    // The engine holds the record from here until it passes the handle to delete_font.
    return reinterpret_cast<litehtml::uint_ptr>(font.release());
}

void QMPageCanvas::delete_font(litehtml::uint_ptr font)
{
    delete reinterpret_cast<Font*>(font);
}

int QMPageCanvas::text_width(const litehtml::tchar_t* text, litehtml::uint_ptr font)
{
    auto* f = reinterpret_cast<Font*>(font);
    if (f == nullptr || text == nullptr)
        return 0;
    cairo_text_extents_t e;
    // Cleaned the same way as in draw_text, so the width measured is that of the text shown.
    cairo_scaled_font_text_extents(f->scaled, WellFormed(text).c_str(), &e);
    // The advance, unlike the width of the ink, counts spaces at the ends.
    return static_cast<int>(std::round(e.x_advance));
}

void QMPageCanvas::draw_text(litehtml::uint_ptr hdc, const litehtml::tchar_t* text, litehtml::uint_ptr font,
                             litehtml::web_color color, const litehtml::position& pos)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    auto* f = reinterpret_cast<Font*>(font);
    if (cr == nullptr || f == nullptr || text == nullptr)
        return;
    // The restore at the end takes off the clips, colour and font set for this text.
    cairo_save(cr);
    ApplyClips(cr);
    Colour(cr, color);
    cairo_set_scaled_font(cr, f->scaled);
    // The box's bottom less the descent: a box at y 10 with height 19 and descent 4 puts the
    // baseline at 25.
    double baseline = pos.y + pos.height - f->descent;
    std::string shown = WellFormed(text);
    cairo_move_to(cr, pos.x, baseline);
    cairo_show_text(cr, shown.c_str());
    // A fourteenth of the font size but at least one pixel: 16 pixels give 1, 42 give 3.
    double thick = std::max(1.0, std::round(f->size / 14));
    cairo_text_extents_t e;
    cairo_scaled_font_text_extents(f->scaled, shown.c_str(), &e);
    // Only adds a rectangle to the path; the fill after the three tests paints whatever was added,
    // and nothing for undecorated text.
    auto line = [&](double y) { cairo_rectangle(cr, pos.x, std::round(y), e.x_advance, thick); };
    if ((f->decoration & litehtml::font_decoration_underline) != 0)
        line(baseline + std::max(1.0, f->descent / 3));
    if ((f->decoration & litehtml::font_decoration_linethrough) != 0)
        line(baseline - f->xHeight / 2);
    if ((f->decoration & litehtml::font_decoration_overline) != 0)
        line(baseline - f->ascent);
    cairo_fill(cr);
    cairo_restore(cr);
}

int QMPageCanvas::pt_to_px(int pt) const
{
    // 96 pixels and 72 points to the inch: 12 points give 16 pixels, 10 give 13.
    return static_cast<int>(std::lround(pt * 96.0 / 72.0));
}

int QMPageCanvas::get_default_font_size() const
{
    return 16;
}

const litehtml::tchar_t* QMPageCanvas::get_default_font_name() const
{
    return "sans-serif";
}

void QMPageCanvas::transform_text(litehtml::tstring& text, litehtml::text_transform tt)
{
    // Text over 64 KB is left as it is, which also keeps the lengths below well within ICU's
    // 32-bit counts.
    if (tt == litehtml::text_transform_none || text.empty() || text.size() > 65536)
        return;
    UErrorCode status = U_ZERO_ERROR;
    // Capitalizing changes only the first letters of words; without this option ICU would also put
    // the others in lower case, turning "hELLO" into "Hello" rather than "HELLO".
    UCaseMap* map = ucasemap_open("", tt == litehtml::text_transform_capitalize ? U_TITLECASE_NO_LOWERCASE : 0, &status);
    if (U_FAILURE(status))
        return;
    // A change of case can lengthen UTF-8 text, so there is room for three times the bytes and a
    // little over: 10 bytes get 46.
    std::string out(text.size() * 3 + 16, '\0');
    int32_t n = 0;
    auto convert = [&]() {
        status = U_ZERO_ERROR;
        const auto length = static_cast<int32_t>(text.size());
        const auto room = static_cast<int32_t>(out.size());
        if (tt == litehtml::text_transform_uppercase)
            return ucasemap_utf8ToUpper(map, out.data(), room, text.data(), length, &status);
        if (tt == litehtml::text_transform_lowercase)
            return ucasemap_utf8ToLower(map, out.data(), room, text.data(), length, &status);
        return ucasemap_utf8ToTitle(map, out.data(), room, text.data(), length, &status);
    };
    n = convert();
    ucasemap_close(map);
    // If the conversion failed or ran out of room, the text stays as it was.
    if (U_SUCCESS(status) && n >= 0 && static_cast<size_t>(n) <= out.size())
        text.assign(out.data(), static_cast<size_t>(n));
}

// --- Boxes --------------------------------------------------------------------------------

void QMPageCanvas::set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool valid_x,
                            bool valid_y)
{
    // No drawing context comes with this call, so the clip is only stored; ApplyClips lays it on
    // at the next drawing.
    mClips.push_back(Clip{pos, radius, valid_x, valid_y});
}

void QMPageCanvas::del_clip()
{
    if (!mClips.empty())
        mClips.pop_back();
}

void QMPageCanvas::ApplyClips(cairo_t* cr) const
{
    // cairo_clip intersects with the clip already there, so what remains is the area common to all
    // boxes. It can only shrink, which is why callers save the context first and restore it after.
    for (const Clip& c : mClips) {
        litehtml::position box = c.box;
        // An axis that does not clip is stretched from -1000000 to 1000000, far beyond the page,
        // so only the other one cuts.
        if (!c.validX) {
            box.x = -1000000;
            box.width = 2000000;
        }
        if (!c.validY) {
            box.y = -1000000;
            box.height = 2000000;
        }
        RoundedBox(cr, box, c.radius);
        cairo_clip(cr);
    }
}

void QMPageCanvas::get_client_rect(litehtml::position& client) const
{
    client.x = 0;
    client.y = 0;
    client.width = mWidth;
    client.height = mHeight;
}

void QMPageCanvas::get_media_features(litehtml::media_features& media) const
{
    media.type = litehtml::media_type_screen;
    media.width = mWidth;
    media.height = mHeight;
    // The view stands for the whole device, so device-width queries follow its size as well.
    media.device_width = mWidth;
    media.device_height = mHeight;
    media.color = 8;
    media.monochrome = 0;
    media.color_index = 256;
    // Dots per inch, the same 96 that pt_to_px reckons with.
    media.resolution = 96;
}

void QMPageCanvas::get_language(litehtml::tstring& language, litehtml::tstring& culture) const
{
    language = "en";
    culture = "";
}

std::shared_ptr<litehtml::element> QMPageCanvas::create_element(const litehtml::tchar_t* tag_name,
                                                                const litehtml::string_map& attributes,
                                                                const std::shared_ptr<litehtml::document>& doc)
{
    // Null leaves the engine to make its own element; only a body with a background attribute
    // needs PageBody.
    if (tag_name != nullptr && strcasecmp(tag_name, "body") == 0 && attributes.count("background") != 0)
        return std::make_shared<PageBody>(doc);
    return nullptr;
}

void QMPageCanvas::draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (cr == nullptr)
        return;
    cairo_save(cr);
    ApplyClips(cr);
    // The rounded box becomes one more clip, so colour and picture are both cut to the corners.
    RoundedBox(cr, bg.clip_box, bg.border_radius);
    cairo_clip(cr);
    if (bg.color.alpha != 0) {
        Colour(cr, bg.color);
        cairo_paint(cr);
    }
    // Painted after the colour, which shows through where the picture is transparent. The surface
    // belongs to mImages and is not released here.
    cairo_surface_t* image = bg.image.empty() ? nullptr : Image(bg.image, bg.baseurl);
    if (image != nullptr) {
        int iw = cairo_image_surface_get_width(image), ih = cairo_image_surface_get_height(image);
        // A size of 0 means the picture's own.
        double w = bg.image_size.width > 0 ? bg.image_size.width : iw;
        double h = bg.image_size.height > 0 ? bg.image_size.height : ih;
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
        cairo_matrix_t place, scale, both;
        // A pattern's matrix leads from the page to the picture: first take off the position, then
        // scale. For a picture 100 wide shown 50 wide at x 20, page x 45 gives 25, then 50, the
        // picture's middle.
        cairo_matrix_init_translate(&place, -bg.position_x, -bg.position_y);
        cairo_matrix_init_scale(&scale, iw / w, ih / h);
        cairo_matrix_multiply(&both, &place, &scale);
        cairo_pattern_set_matrix(pattern, &both);
        // Bilinear costs the same at any scale (a box filter grows with the shrinking).
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
        const litehtml::position& c = bg.clip_box;
        // The repeating pattern runs on in both directions, so the rectangle limits it: a single
        // row for repeat-x, a single column for repeat-y, one tile without repeat.
        switch (bg.repeat) {
        case litehtml::background_repeat_repeat:
            cairo_rectangle(cr, c.x, c.y, c.width, c.height);
            break;
        case litehtml::background_repeat_repeat_x:
            cairo_rectangle(cr, c.x, bg.position_y, c.width, h);
            break;
        case litehtml::background_repeat_repeat_y:
            cairo_rectangle(cr, bg.position_x, c.y, w, c.height);
            break;
        default:
            cairo_rectangle(cr, bg.position_x, bg.position_y, w, h);
            break;
        }
        cairo_pattern_set_extend(pattern, bg.repeat == litehtml::background_repeat_no_repeat ? CAIRO_EXTEND_NONE
                                                                                             : CAIRO_EXTEND_REPEAT);
        cairo_set_source(cr, pattern);
        cairo_fill(cr);
        cairo_pattern_destroy(pattern);
    }
    cairo_restore(cr);
}

void QMPageCanvas::draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders,
                                const litehtml::position& draw_pos, bool root)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (cr == nullptr)
        return;
    cairo_save(cr);
    ApplyClips(cr);
    const double x = draw_pos.x, y = draw_pos.y, w = draw_pos.width, h = draw_pos.height;
    const double l = borders.left.width, r = borders.right.width, t = borders.top.width, b = borders.bottom.width;
    // A side that is not shown is skipped in the drawing, yet its width still shapes the corners
    // of its neighbours.
    auto shown = [](const litehtml::border& side) {
        return side.width > 0 && side.style != litehtml::border_style_none && side.style != litehtml::border_style_hidden;
    };
    // Each side a trapezoid, so the corners meet on their diagonals.
    auto side = [&](const litehtml::border& s, std::initializer_list<std::pair<double, double>> corners) {
        if (!shown(s))
            return;
        bool first = true;
        for (const auto& p : corners) {
            if (first)
                cairo_move_to(cr, p.first, p.second);
            else
                cairo_line_to(cr, p.first, p.second);
            first = false;
        }
        cairo_close_path(cr);
        Colour(cr, s.color);
        cairo_fill(cr);
    };
    // Outer edge first, then the inner one back. For a 100 by 50 box at 0,0 with top 10, left 20
    // and right 5, the corners are 0,0, 100,0, 95,10 and 20,10.
    side(borders.top, {{x, y}, {x + w, y}, {x + w - r, y + t}, {x + l, y + t}});
    side(borders.bottom, {{x, y + h}, {x + w, y + h}, {x + w - r, y + h - b}, {x + l, y + h - b}});
    side(borders.left, {{x, y}, {x + l, y + t}, {x + l, y + h - b}, {x, y + h}});
    side(borders.right, {{x + w, y}, {x + w - r, y + t}, {x + w - r, y + h - b}, {x + w, y + h}});
    cairo_restore(cr);
}

void QMPageCanvas::draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker)
{
    auto* cr = reinterpret_cast<cairo_t*>(hdc);
    if (cr == nullptr)
        return;
    cairo_save(cr);
    ApplyClips(cr);
    const litehtml::position& p = marker.pos;
    cairo_surface_t* image = marker.image.empty() ? nullptr : Image(marker.image, marker.baseurl ? marker.baseurl : "");
    if (image != nullptr) {
        // A picture mark is painted in its own size from the top left of the mark's box; the box
        // does not scale it.
        cairo_set_source_surface(cr, image, p.x, p.y);
        cairo_paint(cr);
    } else {
        Colour(cr, marker.color);
        double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0, radius = std::min(p.width, p.height) / 2.0;
        switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            cairo_set_line_width(cr, 1);
            // Half the line width is taken off so the stroke stays inside the box: in an 8 by 8
            // box the arc has radius 3.5 and its outer edge reaches 4. The max keeps tiny boxes
            // from giving a negative radius.
            cairo_arc(cr, cx, cy, std::max(0.0, radius - 0.5), 0, 2 * M_PI);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_disc:
            cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, p.x, p.y, p.width, p.height);
            cairo_fill(cr);
            break;
        default:
            break;   // numbered marks are text the engine lays out itself
        }
    }
    cairo_restore(cr);
}

// --- The page's files ----------------------------------------------------------------------

cairo_surface_t* QMPageCanvas::Image(const std::string& src, const std::string& base)
{
    // The line break keeps the two parts apart, so "ab" with "c" and "a" with "bc" get different
    // keys.
    std::string key = src + '\n' + base;
    auto it = mImages.find(key);
    if (it != mImages.end())
        return it->second.get();
    Surface image;
    std::string path, bytes;
    // Tested from cheap to costly, the first failure leaving the picture null. Failed references
    // are entries too and count towards kMaxImages.
    if (static_cast<long>(mImages.size()) < kMaxImages &&
        ResolveInTree(mRoot, base.empty() ? mPagePath : base, src, path) &&
        ReadFileBounded(path, kMaxImageFileBytes, bytes) == ReadResult::Read)
        image.reset(DecodePageImage(bytes));
    if (image) {
        // Multiplied as long long, since the product of two int sizes may not fit an int.
        long long pixels = static_cast<long long>(cairo_image_surface_get_width(image.get())) *
                           cairo_image_surface_get_height(image.get());
        // A picture that would pass the limit is dropped without being counted, so a smaller one
        // later may still fit. A single 4096 by 4096 picture uses up the whole budget.
        if (mImagePixels + pixels > kMaxImagePixels)
            image.reset();
        else
            mImagePixels += pixels;
    }
    // A picture that cannot be shown is remembered too, so it is tried once.
    return mImages.emplace(key, std::move(image)).first->second.get();
}

void QMPageCanvas::load_image(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl, bool)
{
    // Called for its effect on mImages: later size and drawing calls with the same reference and
    // base find the picture there.
    if (src != nullptr)
        Image(src, baseurl != nullptr ? baseurl : "");
}

void QMPageCanvas::get_image_size(const litehtml::tchar_t* src, const litehtml::tchar_t* baseurl,
                                  litehtml::size& sz)
{
    cairo_surface_t* image = src != nullptr ? Image(src, baseurl != nullptr ? baseurl : "") : nullptr;
    // A picture that could not be had measures 0 by 0.
    sz.width = image != nullptr ? cairo_image_surface_get_width(image) : 0;
    sz.height = image != nullptr ? cairo_image_surface_get_height(image) : 0;
}

void QMPageCanvas::import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl)
{
    // Emptied first, so each early return below leaves an empty sheet.
    text.clear();
    std::string path, bytes;
    // Each sheet read counts, so one that imports itself ends.
    if (++mStyleSheets > kMaxStyleSheets ||
        !ResolveInTree(mRoot, baseurl.empty() ? mPagePath : baseurl, url, path) ||
        ReadFileBounded(path, kMaxStyleBytes - mStyleBytes, bytes) != ReadResult::Read)
        return;
    // Counted before the bytes are moved away. What is left of the budget bounds the next read:
    // after 200 KB, a sheet may have 56 KB.
    mStyleBytes += bytes.size();
    text = std::move(bytes);
    baseurl = path;   // what the style sheet names is found beside it
}

}  // namespace qm_web
