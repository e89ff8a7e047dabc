// UExport.cpp — PDF and PostScript export through cairo's PDF and PostScript surfaces.
#include "layouthost/LHExport.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"

namespace lh {

namespace {

// Writes a range of pages as PDF or PostScript into a temporary file that replaces the target only
// when cairo reports success. For each page the surface is resized, then the master page's items
// and the page's own are drawn through one PageDrawer. The drawer turns pasteboard coordinates
// into page coordinates by subtracting the page's top-left, and keeps decoded pictures for the
// whole export.
struct SurfaceImage {
    cairo_surface_t* surface = nullptr;
    ~SurfaceImage()
    {
        if (surface != nullptr)
            cairo_surface_destroy(surface);
    }
};

// A cairo image of a picture, or null; cairo wants premultiplied ARGB in native words.
cairo_surface_t* PictureSurface(const Database& db, UID picture)
{
    CGImageRef image = DecodePictureOf(db, picture);
    if (image == nullptr)
        return nullptr;
    int width = static_cast<int>(CGImageGetWidth(image)), height = static_cast<int>(CGImageGetHeight(image));
    const uint8_t* rgba = QMCGImageGetRGBA(image);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Cairo returns an error surface rather than null, so a failed one is destroyed too. The
    // decoded image is released on both ways out; the surface returned belongs to the caller.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || rgba == nullptr) {
        cairo_surface_destroy(surface);
        CGImageRelease(image);
        return nullptr;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        // Rows are found by cairo's stride, in bytes, which may exceed width * 4; the source rows
        // are packed.
        uint32_t* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
        const uint8_t* src = rgba + static_cast<size_t>(y) * width * 4;
        // Channels are reordered, not multiplied, so the source must already be premultiplied:
        // bytes 10 20 30 FF (hex) become the word FF102030.
        for (int x = 0; x < width; ++x, src += 4)
            row[x] = (uint32_t(src[3]) << 24) | (uint32_t(src[0]) << 16) | (uint32_t(src[1]) << 8) | src[2];
    }
    cairo_surface_mark_dirty(surface);
    CGImageRelease(image);
    return surface;
}

class PageDrawer {
public:
    PageDrawer(const Database& db, cairo_t* cr) : mDb(db), mCr(cr) {}

    // Draws the item and what it holds, with `origin` the pasteboard point at the page's
    // top-left.
    void DrawItem(UID item, PMPoint origin)
    {
        const Object* o = mDb.Get(item);
        if (o == nullptr)
            return;
        if (o->cls == kGroupClass) {
            for (UID child : o->children)
                DrawItem(child, origin);
            return;
        }
        if (o->cls != kGraphicFrameClass)
            return;
        // The shift comes after the pasteboard mapping: with the page's top-left at (600, 0),
        // pasteboard point (700, 50) lands at (100, 50) on the page.
        PMMatrix m = InnerToPasteboard(mDb, item).Then(PMMatrix::Translation(-origin.x, -origin.y));
        UID picture = PictureOfFrame(mDb, item);
        if (picture != kInvalidUID) {
            // The save and restore confine both the clip and the matrix changes that DrawPicture
            // leaves behind.
            cairo_save(mCr);
            FramePath(m, o->inner);
            cairo_clip(mCr);
            DrawPicture(picture, origin);
            cairo_restore(mCr);
        }
        // cairo_clip consumed the earlier path, so it is built again. Stroking after the restore
        // puts the line over the picture and leaves it unclipped.
        FramePath(m, o->inner);
        cairo_set_source_rgb(mCr, 0, 0, 0);
        cairo_set_line_width(mCr, o->strokeWeight > 0 ? o->strokeWeight : 0.5);
        cairo_stroke(mCr);
    }

private:
    // The frame's outline in page space (the pen stays unscaled).
    void FramePath(const PMMatrix& m, const PMRect& inner)
    {
        cairo_new_path(mCr);
        // Cairo converts points as they are added, and the path is not part of the saved state, so
        // the outline survives the restore while the matrix does not.
        cairo_save(mCr);
        SetMatrix(m);
        cairo_rectangle(mCr, inner.left, inner.top, inner.Width(), inner.Height());
        cairo_restore(mCr);
    }

    void SetMatrix(const PMMatrix& m)
    {
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_transform(mCr, &cm);
    }

    void DrawPicture(UID picture, PMPoint origin)
    {
        const Object* p = mDb.Get(picture);
        auto cached = mPictures.find(picture);
        if (cached == mPictures.end())
            cached = mPictures.emplace(picture, std::make_unique<SurfaceImage>()).first;
        // A picture repeated on many pages, as on a master, is decoded once. A failed decode
        // leaves null here and is tried again at the next use.
        if (cached->second->surface == nullptr)
            cached->second->surface = PictureSurface(mDb, picture);
        cairo_surface_t* s = cached->second->surface;
        // Empty bounds must stop here: a zero scale would put the cairo context into an error
        // state and end all later drawing.
        if (s == nullptr || p->inner.IsEmpty())
            return;
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        PMMatrix m = InnerToPasteboard(mDb, picture).Then(PMMatrix::Translation(-origin.x, -origin.y));
        cairo_new_path(mCr);
        SetMatrix(m);
        cairo_translate(mCr, p->inner.left, p->inner.top);
        // One image pixel becomes one unit of the source, so 400 pixels across a width of 100 give
        // a scale of 0.25.
        cairo_scale(mCr, p->inner.Width() / w, p->inner.Height() / h);
        cairo_set_source_surface(mCr, s, 0, 0);
        cairo_paint(mCr);
    }

    const Database& mDb;
    cairo_t* mCr;
    std::map<UID, std::unique_ptr<SurfaceImage>> mPictures;
};

bool LayerShown(const Database& db, UID item)
{
    // An item without a layer counts as shown.
    const Object* layer = db.Get(ItemLayer(db, item));
    return layer == nullptr || layer->visible;
}

long IndexOf(const std::vector<UID>& list, UID uid)
{
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] == uid)
            return static_cast<long>(k);
    return -1;
}

void DrawItemsOfPage(const Database& db, PageDrawer& drawer, UID page)
{
    UID spread = GetSpread(db, page);
    long index = IndexOf(db.Get(spread)->pages, page);
    // The page may belong to a master. Its own bounds are then the origin, which puts master items
    // at the same offset on the page being exported.
    PMRect bounds = PageBounds(db, page);
    for (UID item : ItemsOnPage(db, spread, index, true, false))
        if (LayerShown(db, item))
            drawer.DrawItem(item, {bounds.left, bounds.top});
}

}  // namespace

// Pages count from 1, both ends included, and -1 leaves an end open. Of 10 pages, (-1, -1) gives 1
// to 10 and (8, 20) gives 8 to 10, while (12, 20) and (5, 3) fail. The arguments are changed in
// place, and a -1 may already be replaced when false is returned.
bool ResolvePageRange(const Database& db, long& first, long& last)
{
    long count = static_cast<long>(AllPages(db).size());
    if (count == 0)
        return false;
    if (first == -1)
        first = 1;
    if (last == -1)
        last = count;
    if (first < 1 || first > count || last < first)
        return false;
    if (last > count)
        last = count;
    return true;
}

ErrorCode ExportPages(const Database& db, ExportKind kind, const std::string& path, long first, long last, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return kFailure;
    };
    if (path.empty())
        return fail("no file name");
    if (!ResolvePageRange(db, first, last))
        return fail("no such page range");
    std::vector<UID> pages = AllPages(db);
    // Beside the target, the file is on the same file system, which rename needs; the process id
    // keeps concurrent exporters apart.
    std::string temp = path + ".export-" + std::to_string(getpid());
    PMRect firstBounds = PageBounds(db, pages[first - 1]);
    cairo_surface_t* surface = kind == kExportPDF
        ? cairo_pdf_surface_create(temp.c_str(), firstBounds.Width(), firstBounds.Height())
        : cairo_ps_surface_create(temp.c_str(), firstBounds.Width(), firstBounds.Height());
    // If the surface could not be made, the context is in error too and drawing does nothing, so
    // the failure surfaces in the status read at the end.
    cairo_t* cr = cairo_create(surface);
    {
        PageDrawer drawer(db, cr);
        for (long n = first; n <= last; ++n) {
            UID page = pages[n - 1];
            PMRect bounds = PageBounds(db, page);
            // The size has to be set before anything is drawn on the page.
            if (kind == kExportPDF)
                cairo_pdf_surface_set_size(surface, bounds.Width(), bounds.Height());
            else
                cairo_ps_surface_set_size(surface, bounds.Width(), bounds.Height());
            // The master page's items first, at the same place on the page.
            const Object* p = db.Get(page);
            const Object* master = db.Get(p->master);
            if (master != nullptr && p->masterIndex >= 0 && p->masterIndex < static_cast<long>(master->pages.size()))
                DrawItemsOfPage(db, drawer, master->pages[p->masterIndex]);
            DrawItemsOfPage(db, drawer, page);
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    cairo_surface_finish(surface);
    // Read after finish, which writes the remaining output and can itself fail, and before the
    // surface is destroyed.
    cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (status != CAIRO_STATUS_SUCCESS) {
        unlink(temp.c_str());
        return fail(std::string("cannot write ") + path + ": " + cairo_status_to_string(status));
    }
    // An existing target stays untouched until this replaces it in one step.
    if (rename(temp.c_str(), path.c_str()) != 0) {
        unlink(temp.c_str());
        return fail("cannot write " + path);
    }
    return kSuccess;
}

}  // namespace lh
