// UDocumentView.cpp — a layout window's content drawn with cairo: the spread fitted into the
// window over the pasteboard, pages, margins, frames and their pictures (LHDocumentView.h).
// Pictures come through the picture cache, decoded at the size they are drawn at.
#include "layouthost/LHDocumentView.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureCache.h"
#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Room around the spread, in pixels.
constexpr double kRoom = 24;
constexpr const char* kFontFamily = "DejaVu Sans";
constexpr double kNameSize = 11;

// Colours as 0xRRGGBB.
constexpr uint32_t kPasteboard = 0xDADADA;
constexpr uint32_t kPage = 0xFFFFFF;
constexpr uint32_t kPageEdge = 0x1A1A1A;
constexpr uint32_t kMargin = 0xD23CD2;
constexpr uint32_t kFrameEdge = 0x3C78D8;
constexpr uint32_t kMissingFill = 0xB4B4B4;
constexpr uint32_t kMissingText = 0x202020;

void Colour(cairo_t* cr, uint32_t rgb, double alpha = 1)
{
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

struct ImageReleaser {
    void operator()(QMCGImage* image) const { CGImageRelease(image); }
};
using Image = std::unique_ptr<QMCGImage, ImageReleaser>;

// A cairo image of a picture's premultiplied RGBA pixels; null when it cannot be made.
Surface SurfaceOf(CGImageRef image)
{
    const int width = static_cast<int>(CGImageGetWidth(image)), height = static_cast<int>(CGImageGetHeight(image));
    const uint8_t* rgba = QMCGImageGetRGBA(image);
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS || rgba == nullptr)
        return nullptr;
    cairo_surface_flush(surface.get());
    unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8_t* in = rgba + static_cast<size_t>(y) * width * 4;
        for (int x = 0; x < width; ++x, in += 4)
            row[x] = uint32_t(in[3]) << 24 | uint32_t(in[0]) << 16 | uint32_t(in[1]) << 8 | in[2];
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

std::string FileName(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

class ViewPainter {
public:
    ViewPainter(const Database& db, cairo_t* cr, double scale) : mDb(db), mCr(cr), mScale(scale) {}

    // A page: its shadow, paper, edge and margins.
    void Page(UID page)
    {
        const Object* p = mDb.Get(page);
        const PMRect b = PageBounds(mDb, page);
        cairo_rectangle(mCr, b.left + 3 / mScale, b.top + 3 / mScale, b.Width(), b.Height());
        Colour(mCr, 0x000000, 0.25);
        cairo_fill(mCr);
        cairo_rectangle(mCr, b.left, b.top, b.Width(), b.Height());
        Colour(mCr, kPage);
        cairo_fill_preserve(mCr);
        Stroke(kPageEdge);
        const Margins& m = p->margins;
        if (m.top > 0 || m.left > 0 || m.bottom > 0 || m.right > 0) {
            cairo_rectangle(mCr, b.left + m.left, b.top + m.top, b.Width() - m.left - m.right, b.Height() - m.top - m.bottom);
            Stroke(kMargin);
        }
    }

    // The items of the page's master, moved from the master page's place to the page's.
    void MasterItems(UID page)
    {
        const Object* p = mDb.Get(page);
        const Object* master = mDb.Get(p->master);
        if (master == nullptr || p->masterIndex < 0 || p->masterIndex >= static_cast<long>(master->pages.size()))
            return;
        const PMRect to = PageBounds(mDb, page), from = PageBounds(mDb, master->pages[p->masterIndex]);
        cairo_save(mCr);
        cairo_translate(mCr, to.left - from.left, to.top - from.top);
        for (UID item : ItemsOnPage(mDb, p->master, p->masterIndex, true, false))
            TopLevelItem(item);
        cairo_restore(mCr);
    }

    void TopLevelItem(UID item)
    {
        const Object* layer = mDb.Get(ItemLayer(mDb, item));
        if (layer == nullptr || layer->visible)
            Item(item);
    }

private:
    void Item(UID item)
    {
        const Object* o = mDb.Get(item);
        if (o == nullptr)
            return;
        if (o->cls == kGroupClass) {
            for (UID child : o->children)
                Item(child);
            return;
        }
        if (o->cls != kGraphicFrameClass)
            return;
        const PMMatrix m = InnerToPasteboard(mDb, item);
        const UID picture = PictureOfFrame(mDb, item);
        if (picture != kInvalidUID) {
            cairo_save(mCr);
            Path(m, o->inner);
            cairo_clip(mCr);
            Picture(picture);
            cairo_restore(mCr);
        }
        Path(m, o->inner);
        Stroke(kFrameEdge);
        if (picture == kInvalidUID && o->story == kInvalidUID)
            Cross(m, o->inner);   // an empty graphic frame
    }

    // A rectangle of an item's inner space, as a path in pasteboard space.
    void Path(const PMMatrix& m, const PMRect& r)
    {
        cairo_new_path(mCr);
        cairo_save(mCr);
        Transform(m);
        cairo_rectangle(mCr, r.left, r.top, r.Width(), r.Height());
        cairo_restore(mCr);
    }

    void Cross(const PMMatrix& m, const PMRect& r)
    {
        cairo_new_path(mCr);
        cairo_save(mCr);
        Transform(m);
        cairo_move_to(mCr, r.left, r.top);
        cairo_line_to(mCr, r.right, r.bottom);
        cairo_move_to(mCr, r.right, r.top);
        cairo_line_to(mCr, r.left, r.bottom);
        cairo_restore(mCr);
        Stroke(kFrameEdge);
    }

    void Transform(const PMMatrix& m)
    {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_transform(mCr, &cm);
    }

    // A line a pixel wide whatever the scale.
    void Stroke(uint32_t rgb)
    {
        Colour(mCr, rgb);
        cairo_set_line_width(mCr, 1 / mScale);
        cairo_stroke(mCr);
    }

    // The picture scaled into its place (inside the frame's clip), or the grey box.
    void Picture(UID picture)
    {
        const Object* p = mDb.Get(picture);
        if (p == nullptr || p->inner.IsEmpty())
            return;
        const PMMatrix m = InnerToPasteboard(mDb, picture);
        // The size it is drawn at, in pixels, is the size it is decoded at.
        double width = std::ceil(std::fabs(p->inner.Width() * m.XScale()) * mScale);
        double height = std::ceil(std::fabs(p->inner.Height() * m.YScale()) * mScale);
        // A picture drawn larger than a picture is ever decoded (placed at its own size, far
        // larger than its frame) is decoded only where the frame shows it, at the size that
        // part is drawn: no more of it can be seen.
        QMImageRegion region;
        if (width > kMaxViewSide || height > kMaxViewSide || width * height > kQMMaxFitPixels) {
            if (!Shown(m, p->inner, region))
                return;   // nothing of it is seen
            width = std::ceil(width * (region.right - region.left));
            height = std::ceil(height * (region.bottom - region.top));
        }
        const UID link = LinkOfPicture(mDb, picture);
        const Object* l = mDb.Get(link);
        Image image;
        QMImageRegion decoded;
        if (l != nullptr && width >= 1 && height >= 1 && width <= kMaxViewSide && height <= kMaxViewSide) {
            const auto w = static_cast<size_t>(width), h = static_cast<size_t>(height);
            PictureCache& cache = PictureCache::Shared();
            image.reset(GetStoredState(mDb, link) == kStoredEmbedded ? cache.BytesAt(l->data, w, h, region, &decoded)
                                                                     : cache.FileAt(l->path, w, h, region, &decoded));
        }
        Surface surface = image ? SurfaceOf(image.get()) : nullptr;
        if (!surface) {
            Missing(m, p->inner, l != nullptr ? FileName(l->path) : std::string());
            return;
        }
        // The part decoded laid where it lies in the picture.
        const PMRect& inner = p->inner;
        cairo_save(mCr);
        Transform(m);
        cairo_translate(mCr, inner.left + decoded.left * inner.Width(), inner.top + decoded.top * inner.Height());
        cairo_scale(mCr, inner.Width() * (decoded.right - decoded.left) / cairo_image_surface_get_width(surface.get()),
                    inner.Height() * (decoded.bottom - decoded.top) / cairo_image_surface_get_height(surface.get()));
        cairo_set_source_surface(mCr, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(mCr), CAIRO_FILTER_GOOD);
        cairo_paint(mCr);
        cairo_restore(mCr);
    }

    // The part of the picture of the inner bounds that the clip lets be seen, as fractions of
    // its width and height; false when none.
    bool Shown(const PMMatrix& m, const PMRect& inner, QMImageRegion& region)
    {
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_save(mCr);
        Transform(m);
        cairo_clip_extents(mCr, &x1, &y1, &x2, &y2);   // the frame's clip, in the picture's space
        cairo_restore(mCr);
        const double left = std::max(std::min(x1, x2), inner.left), right = std::min(std::max(x1, x2), inner.right);
        const double top = std::max(std::min(y1, y2), inner.top), bottom = std::min(std::max(y1, y2), inner.bottom);
        if (!(left < right) || !(top < bottom))
            return false;
        region = {(left - inner.left) / inner.Width(), (top - inner.top) / inner.Height(),
                  (right - inner.left) / inner.Width(), (bottom - inner.top) / inner.Height()};
        return true;
    }

    // A picture that cannot be shown: its place grey, its file's name in the middle.
    void Missing(const PMMatrix& m, const PMRect& inner, const std::string& name)
    {
        Path(m, inner);
        Colour(mCr, kMissingFill);
        cairo_fill(mCr);
        if (name.empty())
            return;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        cairo_clip_extents(mCr, &x1, &y1, &x2, &y2);   // the frame's clip
        const PMRect place = m.ApplyToBounds(inner);
        cairo_user_to_device(mCr, &x1, &y1);
        cairo_user_to_device(mCr, &x2, &y2);
        double left = place.left, top = place.top, right = place.right, bottom = place.bottom;
        cairo_user_to_device(mCr, &left, &top);
        cairo_user_to_device(mCr, &right, &bottom);
        left = std::max(left, std::min(x1, x2));
        top = std::max(top, std::min(y1, y2));
        right = std::min(right, std::max(x1, x2));
        bottom = std::min(bottom, std::max(y1, y2));
        cairo_save(mCr);
        cairo_identity_matrix(mCr);
        cairo_select_font_face(mCr, kFontFamily, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(mCr, kNameSize);
        cairo_text_extents_t e;
        cairo_text_extents(mCr, name.c_str(), &e);
        cairo_rectangle(mCr, left + 2, top, std::max(0.0, right - left - 4), std::max(0.0, bottom - top));
        cairo_clip(mCr);
        const double x = std::max(left + 2, std::round((left + right - e.x_advance) / 2));
        const double y = std::round((top + bottom + e.height) / 2);
        cairo_move_to(mCr, x, y);
        Colour(mCr, kMissingText);
        cairo_show_text(mCr, name.c_str());
        cairo_restore(mCr);
    }

    const Database& mDb;
    cairo_t* mCr;
    double mScale;
};

// The pasteboard rectangle of the spread's pages; empty when it has none.
PMRect PagesBounds(const Database& db, const Object& spread)
{
    PMRect all;
    for (UID page : spread.pages)
        all = all.IsEmpty() ? PageBounds(db, page) : all.Union(PageBounds(db, page));
    return all;
}

void DrawSpread(const Database& db, const Object& spread, UID spreadUID, cairo_t* cr, double width, double height)
{
    const PMRect pages = PagesBounds(db, spread);
    if (pages.IsEmpty())
        return;
    const double scale = std::max(1e-6, std::min((width - 2 * kRoom) / pages.Width(), (height - 2 * kRoom) / pages.Height()));
    cairo_translate(cr, std::round((width - pages.Width() * scale) / 2), std::round((height - pages.Height() * scale) / 2));
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, -pages.left, -pages.top);
    ViewPainter painter(db, cr, scale);
    for (UID page : spread.pages)
        painter.Page(page);
    for (UID page : spread.pages)
        painter.MasterItems(page);
    for (UID item : TopLevelItems(db, spreadUID))
        painter.TopLevelItem(item);
}

}  // namespace

bool DrawLayoutView(const Database& db, const LayoutView& view, long width, long height, std::vector<uint8_t>& rgba)
{
    rgba.clear();
    if (width <= 0 || height <= 0 || width > kMaxViewSide || height > kMaxViewSide)
        return false;
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_t* cr = cairo_create(surface.get());
    Colour(cr, kPasteboard);
    cairo_paint(cr);
    if (const Object* spread = db.Get(view.spread); spread != nullptr && db.GetClass(view.spread) == kSpreadClass)
        DrawSpread(db, *spread, view.spread, cr, static_cast<double>(width), static_cast<double>(height));
    cairo_destroy(cr);
    cairo_surface_flush(surface.get());
    // Native premultiplied ARGB words to RGBA bytes.
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    rgba.resize(static_cast<size_t>(width) * height * 4);
    for (long y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        uint8_t* out = rgba.data() + static_cast<size_t>(y) * width * 4;
        for (long x = 0; x < width; ++x, out += 4) {
            out[0] = static_cast<uint8_t>(row[x] >> 16);
            out[1] = static_cast<uint8_t>(row[x] >> 8);
            out[2] = static_cast<uint8_t>(row[x]);
            out[3] = static_cast<uint8_t>(row[x] >> 24);
        }
    }
    return true;
}

}  // namespace lh
