// examplegen — writes the bundled example: a layout document whose pictures have moved, and
// the folder tree where they now lie, as real PNG, JPEG and TIFF files. With bench it writes
// the large job instead: a document of many picture boxes over a tree of many files.
//
//   qm_examplegen example <folder>
//   qm_examplegen bench <folder> [boxes] [files] [present]
//   qm_examplegen --help
//
// Nothing binary is kept in the source tree: every picture is drawn here, so the example is
// the same on every machine. The document names the pictures by absolute paths under
// <folder>/Old Job, a folder that does not exist, as if the job had been moved off its volume.
#include "image_fixtures.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/ToolCommandLine.h"

const char* const kUsage = "usage: qm_examplegen example <folder>\n"
                           "       qm_examplegen bench <folder> [boxes] [files] [present]\n"
                           "       qm_examplegen --help\n";

const char* const kHelp =
    "\n"
    "qm_examplegen writes a job to try the product on: a layout document whose pictures have moved,\n"
    "and the folders where they lie now, every picture drawn as a real PNG, JPEG or TIFF file.\n"
    "\n"
    "  example <folder>   the bundled example: <folder>/Example.lhd, whose frames point at\n"
    "                     <folder>/Old Job (a folder that is not there), the pictures under\n"
    "                     <folder>/Pictures, and <folder>/Current with a picture changed in place\n"
    "  bench <folder> [boxes] [files] [present]\n"
    "                     the large job: <folder>/Bench.lhd with [boxes] picture boxes (2000) and\n"
    "                     <folder>/Tree with [files] files (100000), [present] of them (1500) the\n"
    "                     boxes' pictures\n"
    "\n"
    "It reads no environment. Exit status: 0 when written; 1 when a folder or file cannot be\n"
    "written; 2 for bad arguments.\n";

namespace {

bool MakeFolders(const std::string& path)
{
    for (size_t at = 1; at != std::string::npos;) {
        at = path.find('/', at + 1);
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
            fprintf(stderr, "examplegen: cannot make %s: %s\n", part.c_str(), strerror(errno));
            return false;
        }
    }
    return true;
}

// Sets a file's modification time to the seconds given (UTC), so the date rule's choice
// does not depend on the order the files were written in.
bool SetTime(const std::string& path, long long seconds)
{
    struct timeval tv[2] = {{static_cast<time_t>(seconds), 0}, {static_cast<time_t>(seconds), 0}};
    return utimes(path.c_str(), tv) == 0;
}

// XML attribute text: the paths hold spaces and may hold '&'.
std::string Escaped(const std::string& s)
{
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A soft diagonal gradient, different for each seed, so the pictures are told apart.
auto Gradient(int width, int height, int seed)
{
    return [=](int x, int y, uint8_t* c) {
        c[0] = static_cast<uint8_t>((x * 255 / (width > 1 ? width - 1 : 1) + seed * 40) & 255);
        c[1] = static_cast<uint8_t>((y * 255 / (height > 1 ? height - 1 : 1) + seed * 70) & 255);
        c[2] = static_cast<uint8_t>((seed * 90 + (x + y)) & 255);
        c[3] = 255;
    };
}

enum class Kind { PngRGB, PngGrey, JpegRGB, JpegCMYK, JpegGrey, TiffRGB };

bool WritePicture(const std::string& path, Kind kind, int width, int height, int dpi, int seed)
{
    switch (kind) {
    case Kind::PngRGB:
        return img_test::WritePNG(path, width, height, PNG_COLOR_TYPE_RGBA,
                                  img_test::Pixels(width, height, 4, Gradient(width, height, seed)), dpi);
    case Kind::PngGrey:
        return img_test::WritePNG(path, width, height, PNG_COLOR_TYPE_GRAY,
                                  img_test::Pixels(width, height, 1, Gradient(width, height, seed)), dpi);
    case Kind::JpegRGB:
    case Kind::JpegCMYK:
    case Kind::JpegGrey: {
        int components = kind == Kind::JpegRGB ? 3 : kind == Kind::JpegCMYK ? 4 : 1;
        return img_test::WriteBytes(path, img_test::JPEGBytes(width, height, components,
                                                              img_test::Pixels(width, height, components,
                                                                               Gradient(width, height, seed)),
                                                              dpi));
    }
    case Kind::TiffRGB:
        return img_test::WriteTIFF(path, width, height, img_test::Pixels(width, height, 3, Gradient(width, height, seed)),
                                   static_cast<float>(dpi));
    }
    return false;
}

// The facts a layout program keeps with the link of a placed picture, as the layout host
// writes them: what it still tells of the picture once the file is gone.
std::string KeptFacts(Kind kind, int width, int height, int dpi)
{
    const char* format = kind == Kind::TiffRGB ? "tiff" : kind == Kind::PngRGB || kind == Kind::PngGrey ? "png" : "jpeg";
    int channels = kind == Kind::PngRGB || kind == Kind::JpegCMYK ? 4 : kind == Kind::PngGrey || kind == Kind::JpegGrey ? 1 : 3;
    const char* colour = kind == Kind::JpegCMYK ? "cmyk" : kind == Kind::PngGrey || kind == Kind::JpegGrey ? "gray" : "rgb";
    return std::string(" facts=\"format=") + format + " width=" + std::to_string(width) + " height=" + std::to_string(height) +
           " bits=8 channels=" + std::to_string(channels) + " colour=" + colour + " xdpi=" + std::to_string(dpi) +
           " ydpi=" + std::to_string(dpi) + "\"";
}

// A picture frame line of a document: the frame (uid), its image (uid + 1) and the image's
// link (uid + 2), whose attributes after its uid are linkAttributes.
std::string FrameXml(long uid, int layer, const std::string& bounds, const std::string& linkAttributes)
{
    return "      <frame uid=\"" + std::to_string(uid) + "\" layer=\"" + std::to_string(layer) + "\" bounds=\"" + bounds +
           "\"><image uid=\"" + std::to_string(uid + 1) + "\"><link uid=\"" + std::to_string(uid + 2) + "\"" +
           linkAttributes + "/></image></frame>\n";
}

bool WriteText(const std::string& path, const std::string& text)
{
    return img_test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// One picture of the example: where the document says it was, where it lies now (empty when
// it is nowhere), what it is, and the frame that shows it.
struct Picture {
    const char* oldPath;  // under <folder>/Old Job
    const char* newPath;  // under <folder>/Pictures, or "" when lost
    Kind kind;
    int width, height, dpi;
    long long mtime;
};

// 2024-03-01 and later, as seconds since 1970.
constexpr long long kMarch2024 = 1709251200;
constexpr long long kDay = 86400;

int WriteExample(const std::string& top)
{
    const std::string old = top + "/Old Job";
    const std::string pics = top + "/Pictures";
    const Picture pictures[] = {
        {"Images/harbour.tif", "Harbour/harbour.tif", Kind::TiffRGB, 240, 160, 300, kMarch2024},
        {"Images/portrait.jpg", "People/portrait.jpg", Kind::JpegCMYK, 120, 180, 300, kMarch2024 + kDay},
        {"Images/map.png", "Maps/map.png", Kind::PngRGB, 200, 200, 150, kMarch2024 + 2 * kDay},
        {"Logos/logo.png", "Logos/logo.png", Kind::PngGrey, 64, 32, 72, kMarch2024 + 3 * kDay},
        {"Images/lighthouse.jpg", "", Kind::JpegRGB, 160, 240, 300, 0},
    };
    if (!MakeFolders(pics))
        return 1;
    for (size_t i = 0; i < sizeof pictures / sizeof pictures[0]; ++i) {
        const Picture& p = pictures[i];
        if (*p.newPath == '\0')
            continue;
        std::string path = pics + "/" + p.newPath;
        if (!MakeFolders(path.substr(0, path.rfind('/'))) ||
            !WritePicture(path, p.kind, p.width, p.height, p.dpi, static_cast<int>(i)) || !SetTime(path, p.mtime)) {
            fprintf(stderr, "examplegen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // Two more portraits of the same name: an older copy in the archive and a newer one at
    // screen resolution in RGB, so the choice between candidates has work to do.
    const struct {
        const char* path;
        Kind kind;
        int dpi;
        long long mtime;
    } twins[] = {
        {"Archive/2019/portrait.jpg", Kind::JpegCMYK, 300, kMarch2024 - 400 * kDay},
        {"Web/portrait.jpg", Kind::JpegRGB, 72, kMarch2024 + 30 * kDay},
    };
    for (const auto& t : twins) {
        std::string path = pics + "/" + t.path;
        if (!MakeFolders(path.substr(0, path.rfind('/'))) || !WritePicture(path, t.kind, 120, 180, t.dpi, 9) ||
            !SetTime(path, t.mtime)) {
            fprintf(stderr, "examplegen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    // A picture that stayed where it was but was changed since it was placed: its link's date
    // is older than the file's.
    const std::string changed = top + "/Current/cover.png";
    if (!MakeFolders(top + "/Current") || !WritePicture(changed, Kind::PngRGB, 300, 200, 300, 7) ||
        !SetTime(changed, kMarch2024 + 10 * kDay))
        return 1;
    // An embedded picture: its bytes are in the document; the file it came from is gone.
    std::vector<uint8_t> stamp = img_test::JPEGBytes(
        16, 16, 3, img_test::Pixels(16, 16, 3, Gradient(16, 16, 5)), 72);

    // Link dates are kept in nanoseconds, as the host reads them from the file system.
    auto nanos = [](long long seconds) { return std::to_string(seconds) + "000000000"; };
    auto moved = [&](const Picture& p) {
        return " path=\"" + Escaped(old + "/" + p.oldPath) + "\" mtime=\"" + nanos(p.mtime == 0 ? kMarch2024 : p.mtime - kDay) +
               "\"" + KeptFacts(p.kind, p.width, p.height, p.dpi);
    };
    std::string doc;
    doc += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    doc += "<!-- The example job: three pages whose pictures have moved from \"Old Job\" to \"Pictures\". -->\n";
    doc += "<document name=\"Example.lhd\" facing=\"1\" nextUID=\"500\">\n";
    doc += "  <layers>\n";
    doc += "    <layer uid=\"10\" name=\"Pictures\" visible=\"1\" locked=\"0\"/>\n";
    doc += "    <layer uid=\"11\" name=\"Hidden notes\" visible=\"0\" locked=\"0\"/>\n";
    doc += "  </layers>\n";
    doc += "  <masterSpreads>\n";
    doc += "    <spread uid=\"20\" name=\"A-Master\">\n";
    doc += "      <page uid=\"21\" w=\"595\" h=\"842\"/>\n";
    doc += FrameXml(22, 10, "20 460 60 575", moved(pictures[3]));
    doc += "    </spread>\n";
    doc += "  </masterSpreads>\n";
    doc += "  <spreads>\n";
    doc += "    <spread uid=\"30\">\n";
    doc += "      <page uid=\"31\" w=\"595\" h=\"842\" master=\"20\" masterIndex=\"0\"/>\n";
    doc += FrameXml(40, 10, "80 40 380 555", moved(pictures[0]));
    doc += FrameXml(43, 10, "420 40 720 240", moved(pictures[1]));
    doc += "    </spread>\n";
    doc += "    <spread uid=\"50\">\n";
    doc += "      <page uid=\"51\" w=\"595\" h=\"842\" master=\"20\" masterIndex=\"0\"/>\n";
    doc += "      <page uid=\"52\" w=\"595\" h=\"842\" master=\"20\" masterIndex=\"0\"/>\n";
    doc += FrameXml(60, 11, "80 40 380 340", moved(pictures[2]));
    doc += FrameXml(63, 10, "400 40 700 340", moved(pictures[4]));
    doc += FrameXml(66, 10, "80 635 380 935", " path=\"" + Escaped(changed) + "\" mtime=\"" + nanos(kMarch2024) + "\"");
    doc += FrameXml(69, 10, "400 635 480 715",
                    " path=\"" + Escaped(old + "/Images/stamp.jpg") + "\" embedded=\"1\" data=\"" + Hex(stamp) + "\"");
    doc += "    </spread>\n";
    doc += "  </spreads>\n";
    doc += "</document>\n";
    if (!WriteText(top + "/Example.lhd", doc)) {
        fprintf(stderr, "examplegen: cannot write %s/Example.lhd\n", top.c_str());
        return 1;
    }
    return 0;
}

// The large job: boxes picture boxes over 20 per page; files files in folders of 50, of which
// the first `present` carry the names of the boxes' pictures (small real PNG files), the rest
// unrelated names.
int WriteBench(const std::string& top, long boxes, long files, long present)
{
    if (boxes < 1 || files < present || present > boxes) {
        fprintf(stderr, "examplegen: need 1 <= present <= boxes and present <= files\n");
        return 2;
    }
    const std::string tree = top + "/Tree";
    if (!MakeFolders(tree))
        return 1;
    std::vector<uint8_t> tiny;
    {
        const std::string probe = top + "/.probe.png";
        if (!img_test::WritePNG(probe, 8, 8, PNG_COLOR_TYPE_RGBA, img_test::Pixels(8, 8, 4, Gradient(8, 8, 1)), 300))
            return 1;
        FILE* f = fopen(probe.c_str(), "rb");
        if (f == nullptr)
            return 1;
        uint8_t buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, f)) > 0)
            tiny.insert(tiny.end(), buf, buf + n);
        fclose(f);
        remove(probe.c_str());
    }
    // Spread the present pictures evenly through the tree, so the search has to walk it all.
    const long step = present > 0 ? files / present : files + 1;
    long named = 0;
    for (long i = 0; i < files; ++i) {
        if (i % 50 == 0 && !MakeFolders(tree + "/f" + std::to_string(i / 50 / 40) + "/g" + std::to_string(i / 50)))
            return 1;
        std::string folder = tree + "/f" + std::to_string(i / 50 / 40) + "/g" + std::to_string(i / 50);
        bool picture = named < present && i % step == 0;
        std::string name = picture ? "pic" + std::to_string(named++) + ".png" : "other" + std::to_string(i) + ".dat";
        if (!img_test::WriteBytes(folder + "/" + name, picture ? tiny : std::vector<uint8_t>())) {
            fprintf(stderr, "examplegen: cannot write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    std::string doc = "  <layers><layer uid=\"10\" name=\"Pictures\" visible=\"1\" locked=\"0\"/></layers>\n  <spreads>\n";
    long uid = 100;
    for (long b = 0; b < boxes; ++b) {
        if (b % 20 == 0) {
            if (b > 0)
                doc += "    </spread>\n";
            doc += "    <spread uid=\"" + std::to_string(uid) + "\"><page uid=\"" + std::to_string(uid + 1) +
                   "\" w=\"595\" h=\"842\"/>\n";
            uid += 2;
        }
        long row = b % 20;
        std::string bounds = std::to_string(20 + row / 4 * 160) + " " + std::to_string(20 + row % 4 * 140) + " " +
                             std::to_string(160 + row / 4 * 160) + " " + std::to_string(150 + row % 4 * 140);
        doc += FrameXml(uid, 10, bounds,
                        " path=\"" + Escaped(top + "/Gone/pic" + std::to_string(b) + ".png") + "\"" +
                            KeptFacts(Kind::PngRGB, 8, 8, 300));
        uid += 3;
    }
    doc += "    </spread>\n  </spreads>\n</document>\n";
    doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document name=\"Bench.lhd\" nextUID=\"" +
          std::to_string(uid) + "\">\n" + doc;
    return WriteText(top + "/Bench.lhd", doc) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (qm_tool::AnswerHelp(argc, argv, kUsage, kHelp))
        return 0;
    if (argc == 3 && strcmp(argv[1], "example") == 0)
        return WriteExample(argv[2]);
    if (argc >= 3 && argc <= 6 && strcmp(argv[1], "bench") == 0)
        return WriteBench(argv[2], argc > 3 ? atol(argv[3]) : 2000, argc > 4 ? atol(argv[4]) : 100000,
                          argc > 5 ? atol(argv[5]) : 1500);
    return qm_tool::RefuseCall(kUsage);
}
