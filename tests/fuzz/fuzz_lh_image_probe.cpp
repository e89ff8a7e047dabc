// fuzz_lh_image_probe.cpp — fuzz target of the layout host's image probe: any bytes give
// facts or unknown facts, never a read out of bounds; facts that are known are whole (a raster
// picture has a size, a vector picture a marker), and a JPEG preview of them, at their size or
// at one asked for, is bounded.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPreview.h"
#include "fuzz_pdf_library.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QM_FuzzKeepPdfLibraryOpen();
    lh::ImageFacts facts = lh::ProbeImageBytes(data, size);
    if (!facts.known && !(facts == lh::ImageFacts()))
        abort();  // unknown facts are empty
    if (facts.known && facts.formatClass != 0) {
        int32_t w = 0, h = 0;
        if (!facts.GetAttribute(lh::kAttrPixelWidth, &w) || !facts.GetAttribute(lh::kAttrPixelHeight, &h) || w <= 0 || h <= 0)
            abort();
    } else if (facts.known && !facts.eps && !facts.pdf) {
        abort();
    }
    for (const lh::ImportProvider* p : lh::ImportProviders())
        p->CanImportThisStream(data, size);
    // A picture embedded in a frame: the preview decodes within the decoders' bounds. Only
    // small pictures are drawn, so that every run stays fast: the bounds on large sizes are
    // checked before any pixel is drawn, which small inputs declaring large sizes reach too
    // when the probe does not know them.
    int32_t w = 0, h = 0;
    facts.GetAttribute(lh::kAttrPixelWidth, &w);
    facts.GetAttribute(lh::kAttrPixelHeight, &h);
    double area = facts.pdf ? static_cast<double>(facts.widthPt) * static_cast<double>(facts.heightPt)
                            : static_cast<double>(w) * h;
    bool small = !facts.known || (area >= 0 && area <= 64.0 * 64.0);
    if (size <= 16 * 1024 && small) {
        lh::Database db;
        lh::UID image = db.NewUID(lh::kImageClass);
        lh::UID link = db.NewUID(lh::kLinkClass);
        db.Get(link)->embedded = true;
        db.Get(link)->data.assign(data, data + size);
        db.Get(image)->children.push_back(link);
        db.Get(link)->parent = image;
        std::vector<uint8_t> jpeg;
        lh::WriteJPEGPreview(db, image, 50, jpeg);
        // The same picture drawn at a small size of its own.
        lh::WriteImageJPEG(db, image, {{lh::kAttrPixelWidth, 7}, {lh::kAttrPixelHeight, 5}}, lh::JPEGWriteOptions(), jpeg);
        (void)lh::FactsOfImage(db, image);
    }
    return 0;
}
