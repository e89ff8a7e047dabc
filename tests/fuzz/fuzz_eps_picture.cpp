// fuzz_eps_picture.cpp — fuzz target of PostScript and EPS pictures as the system tells them
// apart before any conversion: the layout host's EPS header read (plain text, or the binary
// preview header with its offsets) and the image helper's type of a file named .eps. The
// conversion itself runs an outside program per picture and stays out of the loop. Oracle:
// nothing reads out of bounds; facts read from an EPS are an EPS's, with a size that is
// positive and finite when there is one; a file the image readers do not know but named .eps
// is PostScript to the image helper, with no facts.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <CoreFoundation/CoreFoundation.h>

#include "layouthost/LHImages.h"
#include "platform/UMac_ImageHelp.h"
#include "fuzz_folder.h"

namespace {

std::string gFile;
CFURLRef gUrl = nullptr;

void Remove()
{
    unlink(gFile.c_str());
    rmdir(gFile.substr(0, gFile.rfind('/')).c_str());
}

bool SetUp()
{
    std::string folder, colon;
    if (!QM_FuzzMakeFolder("qmfuzzeps", folder, colon))
        return false;
    gFile = folder + "/picture.eps";
    atexit(Remove);
    CFStringRef path = CFStringCreateWithCString(nullptr, gFile.c_str(), kCFStringEncodingUTF8);
    gUrl = CFURLCreateWithFileSystemPath(nullptr, path, kCFURLPOSIXPathStyle, false);
    CFRelease(path);
    return gUrl != nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    if (!ready)
        abort();
    if (size > 16384)
        return 0;
    lh::ImageFacts facts = lh::ProbeImageBytes(data, size);
    bool looksEps = size >= 4 && (memcmp(data, "%!PS", 4) == 0 || memcmp(data, "\xC5\xD0\xD3\xC6", 4) == 0);
    if (looksEps && facts.known) {
        if (!facts.eps || facts.pdf || facts.formatClass != 0)
            abort();
        if (!std::isfinite(facts.widthPt) || !std::isfinite(facts.heightPt) || facts.widthPt < 0 ||
            facts.heightPt < 0 || (facts.widthPt > 0) != (facts.heightPt > 0))
            abort();
    }

    FILE* f = fopen(gFile.c_str(), "wb");
    if (f == nullptr)
        return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    CMac_ImageHelp image;
    if (image.DetectImgFileType(gUrl) == 0 && looksEps) {
        CFStringRef type = image.GetTypeId();
        char text[128] = "";
        if (type == nullptr || !CFStringGetCString(type, text, sizeof text, kCFStringEncodingUTF8))
            abort();
        if (strcmp(text, kZIMPostscriptTypeId) == 0 && (image.GetWidth() != 0 || image.GetHeight() != 0))
            abort();
    }
    return 0;
}
