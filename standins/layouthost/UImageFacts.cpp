// UImageFacts.cpp — image facts from file headers (the stand-in's readers for PNG, JPEG,
// TIFF and PDF; our own header reads for EPS, GIF, BMP and PSD), declared facts over them,
// and the JPEG preview of a placed image.
#include "layouthost/LHImages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "CoreGraphics/CGImage.h"
#include "CoreGraphics/CGPDFDocument.h"
#include "ImageIO/QMImageCodecs.h"
#include "QMExtensions.h"
#include "layouthost/LHLinks.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// How often a file's bytes were read, and the opens and status calls those reads made, for
// the test face.
long gFileReads = 0;
long gFileSystemCalls = 0;

constexpr int32_t kMaxSide = 1 << 30;  // larger pixel counts in a header are taken as damage

uint32_t Little16(const uint8_t* p) { return p[0] | (uint32_t(p[1]) << 8); }
uint32_t Little32(const uint8_t* p) { return Little16(p) | (Little16(p + 2) << 16); }
uint32_t Big16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t Big32(const uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }

// 16.16 fixed dots per inch.
int32_t Fixed(double dpi)
{
    if (!(dpi > 0) || dpi > 32767)
        return 0;
    return static_cast<int32_t>(std::lround(dpi * 65536.0));
}

// A density kept in whole dots per metre (PNG, BMP) does not give whole inches back: 2835
// per metre is 72.009 dpi. The whole number of dots per inch that is stored as the same
// count per metre is what the file meant.
double FromPerMetre(double dpi)
{
    double whole = std::round(dpi);
    return std::lround(whole / 0.0254) == std::lround(dpi / 0.0254) ? whole : dpi;
}

void SetRaster(ImageFacts& f, ClassID cls, uint32_t width, uint32_t height, int32_t bits, int32_t space,
               int32_t channels, double dpiX, double dpiY)
{
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
        return;
    f.known = true;
    f.formatClass = cls;
    // In the order of their numbers, each behind the last: every file a search finds is
    // probed, and an insert at the end needs no walk down the tree.
    const std::pair<int32_t, int32_t> values[] = {
        {kAttrPixelWidth, static_cast<int32_t>(width)}, {kAttrPixelHeight, static_cast<int32_t>(height)},
        {kAttrBitsPerChannel, bits}, {kAttrColorSpace, space}, {kAttrChannels, channels},
        {kAttrXResolution, Fixed(dpiX)}, {kAttrYResolution, Fixed(dpiY)},
    };
    for (const auto& [id, value] : values)
        f.attributes.insert_or_assign(f.attributes.end(), id, value);
}

int32_t SpaceOfModel(const char* model)
{
    if (model == nullptr)
        return 0;
    if (strcmp(model, "RGB") == 0)
        return kColorSpaceRGB;
    if (strcmp(model, "CMYK") == 0)
        return kColorSpaceCMYK;
    return strcmp(model, "Gray") == 0 ? kColorSpaceGray : 0;
}

int32_t ChannelsOfSpace(int32_t space)
{
    return space == kColorSpaceCMYK ? 4 : space == kColorSpaceRGB ? 3 : 1;
}

void ProbeGIF(const uint8_t* b, size_t n, ImageFacts& f)
{
    if (n >= 13)
        SetRaster(f, kGIFFormatClass, Little16(b + 6), Little16(b + 8), 8, kColorSpaceRGB, 3, 72, 72);
}

void ProbeBMP(const uint8_t* b, size_t n, ImageFacts& f)
{
    // File header (14 bytes), then an information header of at least 40 bytes.
    if (n < 54 || Little32(b + 14) < 40)
        return;
    int32_t width = static_cast<int32_t>(Little32(b + 18));
    int32_t height = static_cast<int32_t>(Little32(b + 22));
    uint32_t bpp = Little16(b + 28);
    if (width <= 0 || height == 0 || height == INT32_MIN || bpp == 0 || bpp > 32)
        return;
    double dpiX = FromPerMetre(Little32(b + 38) * 0.0254), dpiY = FromPerMetre(Little32(b + 42) * 0.0254);
    int32_t space = bpp == 1 ? kColorSpaceGray : kColorSpaceRGB;
    SetRaster(f, kBMPFormatClass, static_cast<uint32_t>(width), static_cast<uint32_t>(std::abs(height)),
              bpp >= 24 ? 8 : static_cast<int32_t>(bpp), space, ChannelsOfSpace(space), dpiX, dpiY);
}

void ProbePSD(const uint8_t* b, size_t n, ImageFacts& f)
{
    if (n < 26 || Big16(b + 4) != 1)
        return;
    uint32_t channels = Big16(b + 12);
    uint32_t mode = Big16(b + 24);
    int32_t space = mode == 4 ? kColorSpaceCMYK : mode == 3 ? kColorSpaceRGB : mode == 1 || mode == 8 ? kColorSpaceGray : 0;
    SetRaster(f, kPSDFormatClass, Big32(b + 18), Big32(b + 14), static_cast<int32_t>(Big16(b + 22)), space,
              static_cast<int32_t>(channels), 72, 72);
}

// EPS: the PostScript text (after the binary preview header when there is one) must start
// with "%!PS-Adobe" and say "EPSF"; the size is the %%BoundingBox among the first comments.
void ProbeEPS(const uint8_t* b, size_t n, ImageFacts& f)
{
    size_t start = 0, end = n;
    if (n >= 30 && Big32(b) == 0xC5D0D3C6) {
        start = Little32(b + 4);
        size_t length = Little32(b + 8);
        if (start >= n || length > n - start)
            return;
        end = start + length;
    }
    const size_t kHeaderWindow = 64 * 1024;
    if (end - start > kHeaderWindow)
        end = start + kHeaderWindow;
    std::string text(reinterpret_cast<const char*>(b + start), end - start);
    size_t firstLine = text.find_first_of("\r\n");
    if (text.compare(0, 10, "%!PS-Adobe") != 0 || text.substr(0, firstLine).find("EPSF") == std::string::npos)
        return;
    f.known = true;
    f.eps = true;
    for (size_t at = text.find("%%BoundingBox:"); at != std::string::npos; at = text.find("%%BoundingBox:", at + 1)) {
        double v[4];
        const char* p = text.c_str() + at + 14;
        int i = 0;
        for (; i < 4; ++i) {
            char* stop = nullptr;
            v[i] = strtod(p, &stop);
            if (stop == p || !std::isfinite(v[i]))
                break;
            p = stop;
        }
        if (i == 4 && v[2] > v[0] && v[3] > v[1] && v[2] - v[0] < 1e7 && v[3] - v[1] < 1e7) {
            f.widthPt = v[2] - v[0];
            f.heightPt = v[3] - v[1];
            break;
        }
    }
}

void FromStandIn(const uint8_t* b, size_t n, ImageFacts& f)
{
    QMImageFacts q;
    if (!QMProbeImage(b, n, &q))
        return;
    if (q.kind == QMImageKind::PDF) {
        f.known = true;
        f.pdf = true;
        f.widthPt = static_cast<PMReal>(q.width);
        f.heightPt = static_cast<PMReal>(q.height);
        return;
    }
    ClassID cls = q.kind == QMImageKind::PNG ? kPNGFormatClass : q.kind == QMImageKind::JPEG ? kJPEGFormatClass : kTIFFFormatClass;
    int32_t space = SpaceOfModel(q.model);
    if (q.width > static_cast<size_t>(kMaxSide) || q.height > static_cast<size_t>(kMaxSide))
        return;
    bool perMetre = q.kind == QMImageKind::PNG;
    SetRaster(f, cls, static_cast<uint32_t>(q.width), static_cast<uint32_t>(q.height), 8, space,
              ChannelsOfSpace(space) + (q.hasAlpha ? 1 : 0), perMetre ? FromPerMetre(q.dpiX) : q.dpiX,
              perMetre ? FromPerMetre(q.dpiY) : q.dpiY);
    if (f.known)
        f.attributes.insert_or_assign(f.attributes.end(), kAttrHasAlpha, q.hasAlpha ? 1 : 0);
}

const Object* LinkObject(const Database& db, UID image)
{
    const Object* o = db.Get(image);
    if (o == nullptr || o->cls != kImageClass)
        return nullptr;
    for (UID child : o->children) {
        const Object* l = db.Get(child);
        if (l != nullptr && l->cls == kLinkClass)
            return l;
    }
    return nullptr;
}

CGImageRef RenderPDFPage(const std::vector<uint8_t>& bytes, size_t pageNumber, double dpi);

}  // namespace

bool ImageBytes(const Database& db, UID image, std::vector<uint8_t>& bytes)
{
    const Object* l = LinkObject(db, image);
    if (l == nullptr)
        return false;
    if (l->embedded && !l->data.empty()) {
        bytes = l->data;
        return true;
    }
    return ReadFileBytes(l->path, kMaxProbeBytes, bytes);
}

namespace {

bool ParseWhole(std::string_view text, double lo, double hi, double& out)
{
    if (text.empty())
        return false;
    // Plain digits, as nearly every declared value is, read without strtod: up to nine of
    // them make a whole number that a double holds exactly, as strtod would give it.
    if (text.size() <= 9 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        long whole = 0;
        for (char c : text)
            whole = whole * 10 + (c - '0');
        const double v = static_cast<double>(whole);
        if (v < lo || v > hi)
            return false;
        out = v;
        return true;
    }
    // strtod reads up to the text's end, which its own copy marks.
    const std::string copy(text);
    char* stop = nullptr;
    double v = strtod(copy.c_str(), &stop);
    if (*stop != '\0' || !std::isfinite(v) || v < lo || v > hi)
        return false;
    out = v;
    return true;
}

struct FormatName {
    std::string_view name;
    ClassID cls;
};
constexpr FormatName kFormatNames[] = {
    {"jpeg", kJPEGFormatClass}, {"jpg", kJPEGFormatClass}, {"tiff", kTIFFFormatClass}, {"tif", kTIFFFormatClass},
    {"sc", kSCFormatClass},     {"gif", kGIFFormatClass},  {"bmp", kBMPFormatClass},   {"pcx", kPCXFormatClass},
    {"psd", kPSDFormatClass},   {"png", kPNGFormatClass},
};

}  // namespace

ImageAttributes::ImageAttributes(std::initializer_list<std::pair<const int32_t, int32_t>> entries)
{
    for (const auto& [id, value] : entries)
        (*this)[id] = value;
}

void ImageAttributes::clear()
{
    mCount = 0;
    mMore.clear();
}

ImageAttributes::iterator ImageAttributes::find(int32_t id)
{
    return begin() + (std::as_const(*this).find(id) - std::as_const(*this).begin());
}

int32_t& ImageAttributes::operator[](int32_t id)
{
    iterator at = std::lower_bound(begin(), end(), id, [](const Entry& e, int32_t key) { return e.first < key; });
    if (at != end() && at->first == id)
        return at->second;
    return InsertAt(static_cast<size_t>(at - begin()), id)->second;
}

ImageAttributes::iterator ImageAttributes::InsertOrAssignElsewhere(const_iterator hint, int32_t id, int32_t value)
{
    // Behind the last entry: no search.
    if (hint == end() && (empty() || end()[-1].first < id)) {
        Entry* entry = InsertAt(size(), id);
        entry->second = value;
        return entry;
    }
    int32_t& slot = (*this)[id];
    slot = value;
    return find(id);
}

ImageAttributes::Entry* ImageAttributes::InsertAt(size_t at, int32_t id)
{
    if (mMore.empty() && mCount < kInline) {
        std::copy_backward(mInline + at, mInline + mCount, mInline + mCount + 1);
        mInline[at] = Entry{id, 0};
        ++mCount;
        return mInline + at;
    }
    if (mMore.empty()) {
        mMore.assign(mInline, mInline + mCount);
        mCount = 0;
    }
    return &*mMore.insert(mMore.begin() + static_cast<std::ptrdiff_t>(at), Entry{id, 0});
}

bool ImageAttributes::operator==(const ImageAttributes& other) const
{
    return std::equal(begin(), end(), other.begin(), other.end());
}

bool ImageFacts::GetAttribute(int32_t id, int32_t* value) const
{
    auto it = attributes.find(id);
    if (it == attributes.end())
        return false;
    if (value != nullptr)
        *value = it->second;
    return true;
}

// Pixels at their resolution in points; a pixel is a point without a resolution.
PMReal ImageFacts::PointsAlong(int32_t pixelsAttribute, int32_t resolutionAttribute, PMReal vectorPoints) const
{
    if (eps || pdf)
        return vectorPoints;
    int32_t pixels = 0, dpi = 0;
    GetAttribute(pixelsAttribute, &pixels);
    GetAttribute(resolutionAttribute, &dpi);
    return dpi > 0 ? pixels * 72.0 * 65536.0 / dpi : pixels;
}

PMReal ImageFacts::WidthInPoints() const
{
    return PointsAlong(kAttrPixelWidth, kAttrXResolution, widthPt);
}

PMReal ImageFacts::HeightInPoints() const
{
    return PointsAlong(kAttrPixelHeight, kAttrYResolution, heightPt);
}

bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& out)
{
    ++gFileReads;
    CountFileLookup();
    out.clear();
    if (path.empty())
        return false;
    gFileSystemCalls += 2;  // the open and its opener's status
    return QMReadFileBounded(path.c_str(), limit, out);
}

namespace {

// The bytes a HandedFileBytes hands, while it lives.
struct Handed {
    const std::string* path = nullptr;
    const struct stat* status = nullptr;
    const std::vector<uint8_t>* bytes = nullptr;
    const ImageFacts* facts = nullptr;
};
Handed gHanded;

}  // namespace

HandedFileBytes::HandedFileBytes(const std::string& path, const struct stat& status, const std::vector<uint8_t>& bytes,
                                 const ImageFacts* facts)
{
    if (gHanded.path != nullptr || !S_ISREG(status.st_mode) || status.st_size < 0 ||
        bytes.size() != static_cast<uint64_t>(status.st_size))
        return;
    gHanded = {&path, &status, &bytes, facts};
    mHanded = true;
}

const ImageFacts* HandedFacts(const std::string& path, size_t limit)
{
    return gHanded.path != nullptr && *gHanded.path == path && gHanded.bytes->size() <= limit ? gHanded.facts : nullptr;
}

const std::vector<uint8_t>* HandedBytes(const std::string& path, size_t limit, int64_t* nanoseconds)
{
    if (path.empty() || gHanded.path == nullptr || *gHanded.path != path || gHanded.bytes->size() > limit)
        return nullptr;
    ++gFileReads;
    CountFileLookup();
    *nanoseconds = static_cast<int64_t>(gHanded.status->st_mtim.tv_sec) * 1000000000 + gHanded.status->st_mtim.tv_nsec;
    return gHanded.bytes;
}

HandedFileBytes::~HandedFileBytes()
{
    if (mHanded)
        gHanded = Handed();
}

bool SameFileStatus(const struct stat& a, const struct stat& b)
{
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino &&
           a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

LinkFolders::~LinkFolders()
{
    for (size_t i = 0; i < mUsed; ++i)
        if (mFolders[i].fd >= 0)
            close(mFolders[i].fd);
}

const LinkFolders::Folder& LinkFolders::FolderOf(std::string_view folder)
{
    if (mLast < mUsed && mFolders[mLast].path == folder)
        return mFolders[mLast];
    for (size_t i = 0; i < mUsed; ++i)
        if (mFolders[i].path == folder) {
            mLast = i;
            return mFolders[i];
        }
    // A descriptor for lookups only: it needs no right to read the folder, and a name opened
    // relative to it is refused as it would be through the whole path.
    const std::string path(folder);
    ++gFileSystemCalls;
    const int fd = open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const int error = fd < 0 ? errno : 0;
    size_t at = mUsed;
    if (mUsed < kKept) {
        ++mUsed;
    } else {
        at = mNext;
        mNext = (mNext + 1) % kKept;
    }
    Folder& kept = mFolders[at];
    if (kept.fd >= 0)
        close(kept.fd);
    kept.path = path;
    kept.fd = fd;
    kept.error = error;
    mLast = at;
    return kept;
}

std::string_view LinkFolders::FolderPart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (path.empty() || path[0] != '/' || slash + 1 == path.size() || strlen(path.c_str()) != path.size())
        return {};
    return std::string_view(path).substr(0, slash == 0 ? 1 : slash);
}

int LinkFolders::OpenRegular(const std::string& path, struct stat* status, bool* lookedAt)
{
    *lookedAt = true;
    const std::string_view part = FolderPart(path);
    if (part.empty())
        return QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK, status);
    const Folder& folder = FolderOf(part);
    if (folder.fd >= 0)
        return QMOpenRegularFileAt(folder.fd, path.c_str() + path.rfind('/') + 1, O_RDONLY | O_NONBLOCK, status);
    // Only a folder that is not there makes its files missing: any other refusal (no
    // descriptor left, no right to search a folder above) is not known to hold for the files
    // in it, which are opened by their whole paths.
    if (!Missing(folder))
        return QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK, status);
    *lookedAt = false;
    errno = folder.error;
    return -1;
}

bool LinkFolders::FolderMissing(const std::string& path) const
{
    if (mUsed == 0)
        return false;
    const std::string_view part = FolderPart(path);
    for (size_t i = 0; i < mUsed && !part.empty(); ++i)
        if (mFolders[i].path == part)
            return Missing(mFolders[i]);
    return false;
}

bool LinkFolders::KeepFolderOf(const std::string& path)
{
    const std::string_view part = FolderPart(path);
    if (part.empty())
        return false;
    for (size_t i = 0; i < mUsed; ++i)
        if (mFolders[i].path == part)
            return false;
    FolderOf(part);
    return true;
}

bool ReadFileWithTime(const std::string& path, size_t limit, std::vector<uint8_t>& out, int64_t* nanoseconds,
                      LinkFolders* folders)
{
    out.clear();
    if (const std::vector<uint8_t>* handed = HandedBytes(path, limit, nanoseconds)) {
        out = *handed;
        return true;
    }
    ++gFileReads;
    CountFileLookup();
    auto nanosecondsOf = [](const struct stat& st) {
        return static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    };
    if (path.empty())
        return false;
    // O_NONBLOCK changes nothing for a regular file and spares the opener setting it back.
    // The opener's status of the file gives its size and time: no status call of our own.
    struct stat st;
    bool lookedAt = true;
    int fd = folders != nullptr ? folders->OpenRegular(path, &st, &lookedAt)
                                : QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK, &st);
    if (lookedAt)
        gFileSystemCalls += 2;
    if (fd < 0)
        return false;
    *nanoseconds = nanosecondsOf(st);
    // The bytes as a bounded read of the whole file gives them: none when it is larger than
    // the limit (also when it grew past it while read) or a read fails.
    if (static_cast<uint64_t>(st.st_size) <= limit) {
        out.resize(static_cast<size_t>(st.st_size) + 1);  // one more shows a file that grew
        size_t got = 0;
        for (;;) {
            if (got == out.size())
                out.resize(std::min(out.size() * 2, limit + 1));
            ssize_t n = got > limit ? 0 : read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 || got > limit) {
                got = 0;
                break;
            }
            if (n == 0)
                break;
            got += static_cast<size_t>(n);
        }
        out.resize(got);
    }
    close(fd);
    return true;
}

ImageFacts ProbeImageBytes(const uint8_t* bytes, size_t length)
{
    ImageFacts f;
    if (bytes == nullptr || length < 4)
        return f;
    if (QMImageKindOf(bytes, length) != QMImageKind::Unknown)
        FromStandIn(bytes, length, f);
    else if (length >= 6 && (memcmp(bytes, "GIF87a", 6) == 0 || memcmp(bytes, "GIF89a", 6) == 0))
        ProbeGIF(bytes, length, f);
    else if (memcmp(bytes, "BM", 2) == 0)
        ProbeBMP(bytes, length, f);
    else if (memcmp(bytes, "8BPS", 4) == 0)
        ProbePSD(bytes, length, f);
    else if (memcmp(bytes, "%!PS", 4) == 0 || Big32(bytes) == 0xC5D0D3C6)
        ProbeEPS(bytes, length, f);
    if (!f.known)
        f = ImageFacts();  // a damaged header leaves nothing half-read
    return f;
}

ImageFacts ProbeImageFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadFileBytes(path, kMaxProbeBytes, bytes))
        return ImageFacts();
    return ProbeImageBytes(bytes.data(), bytes.size());
}

namespace {

void ApplyDeclaredFact(std::string_view name, std::string_view value, ImageFacts& f)
{
    double v = 0;
    if (name == "format") {
        if (value == "eps" || value == "pdf") {
            f.known = true;
            f.formatClass = 0;
            f.eps = value == "eps";
            f.pdf = value == "pdf";
            return;
        }
        ClassID cls = 0;
        for (const FormatName& fn : kFormatNames)
            if (value == fn.name)
                cls = fn.cls;
        if (cls == 0 && ParseWhole(value, 1, INT32_MAX, v))
            cls = static_cast<ClassID>(v);
        if (cls != 0) {
            f.known = true;
            f.formatClass = cls;
            f.eps = f.pdf = false;
        }
    } else if (name == "colour") {
        int32_t space = value == "rgb" ? kColorSpaceRGB : value == "cmyk" ? kColorSpaceCMYK : value == "gray" ? kColorSpaceGray : 0;
        if (space == 0 && ParseWhole(value, 0, INT32_MAX, v))
            space = static_cast<int32_t>(v);
        if (space != 0 || value == "0")
            f.attributes[kAttrColorSpace] = space;
    } else if ((name == "dpi" || name == "xdpi" || name == "ydpi") && ParseWhole(value, 0, 32767, v)) {
        if (name != "ydpi")
            f.attributes[kAttrXResolution] = Fixed(v);
        if (name != "xdpi")
            f.attributes[kAttrYResolution] = Fixed(v);
    } else if ((name == "pagewidth" || name == "pageheight") && ParseWhole(value, 0, 1e7, v)) {
        (name == "pagewidth" ? f.widthPt : f.heightPt) = v;
    } else {
        int32_t id = name == "width" ? kAttrPixelWidth : name == "height" ? kAttrPixelHeight
                   : name == "bits" ? kAttrBitsPerChannel : name == "channels" ? kAttrChannels
                   : name == "alpha"  ? kAttrHasAlpha : 0;
        if (id != 0 && ParseWhole(value, 0, kMaxSide, v))
            f.attributes[id] = static_cast<int32_t>(v);
        else if ((id == kAttrPixelWidth || id == kAttrPixelHeight) && value != "auto")
            f.refused = true;   // the document keeps a size, but none the host takes
    }
}

}  // namespace

void ApplyDeclaredFacts(const std::vector<std::pair<std::string, std::string>>& declared, ImageFacts& f)
{
    for (const auto& [name, value] : declared)
        ApplyDeclaredFact(name, value, f);
}

void ApplyDeclaredFacts(const FactList& declared, ImageFacts& f)
{
    // Pair by pair where the list holds them: no pair of strings is made (every box's facts
    // read both the link's and the image's lists).
    for (FactList::const_iterator it = declared.begin(), end = declared.end(); it != end; ++it) {
        const FactList::ViewPair pair = it.View();
        ApplyDeclaredFact(pair.first, pair.second, f);
    }
}

ImageFacts FactsOfImage(const Database& db, UID image)
{
    std::vector<uint8_t> bytes;
    return FactsOfImage(db, image, bytes);
}

namespace {

// The facts a link's kept list gives a picture that has no others. The lists read lately are
// kept with what they gave, by their bytes: the links of a document keep the same list over
// and over (pictures of one kind, size and resolution), and reading one costs a comparison of
// names and an attribute entry for each pair.
const ImageFacts& FactsOfKeptList(const FactList& kept)
{
    struct Read {
        bool made = false;
        FactList list;
        ImageFacts facts;
    };
    constexpr size_t kKept = 8;
    thread_local Read recent[kKept];
    thread_local size_t next = 0;
    for (const Read& r : recent)
        if (r.made && r.list == kept)
            return r.facts;
    Read& slot = recent[next];
    next = (next + 1) % kKept;
    slot.made = false;
    slot.facts = ImageFacts();
    ApplyDeclaredFacts(kept, slot.facts);
    slot.list = kept;
    slot.made = true;
    return slot.facts;
}

// The facts of image o from the bytes read of its picture (read: false when none could be),
// else those its link kept; every fact declared on the image replaces the one read or kept.
// Facts that are the kept list's alone (the image declares none) are answered where the
// list's reading keeps them, without a copy of their attributes (every box of a document
// whose pictures are gone has its facts this way); other facts are made in `made`.
// knownLink, when given, points to the image's link object as the caller found it (null for
// none): the link is then not looked for among the image's children again.
const ImageFacts& FactsOfRead(const Database& db, const Object* o, bool read, std::vector<uint8_t>& bytes,
                              ImageFacts& made, const Object* const* knownLink = nullptr)
{
    if (read) {
        made = ProbeImageBytes(bytes.data(), bytes.size());
    } else {
        made = ImageFacts();
        bytes.clear();
    }
    // Facts that could not be read leave nothing in made: the kept list's facts are all.
    if (!made.known) {
        const Object* l = nullptr;
        if (knownLink != nullptr)
            l = *knownLink;
        else
            for (UID child : o->children)
                if (const Object* c = db.Get(child); c != nullptr && c->cls == kLinkClass) {
                    l = c;
                    break;
                }
        if (l != nullptr && !l->keptFacts.empty()) {
            if (o->facts.empty())
                return FactsOfKeptList(l->keptFacts);
            made = FactsOfKeptList(l->keptFacts);
        }
    }
    ApplyDeclaredFacts(o->facts, made);
    return made;
}

ImageFacts FactsOfRead(const Database& db, const Object* o, bool read, std::vector<uint8_t>& bytes)
{
    ImageFacts made;
    const ImageFacts& f = FactsOfRead(db, o, read, bytes, made);
    if (&f != &made)
        return f;
    return made;
}

}  // namespace

const ImageFacts& FactsAndLinkStateOfImage(Database& db, UID image, std::vector<uint8_t>& bytes, int32_t* linkState,
                                           ImageFacts& made)
{
    const Object* o = db.Get(image);
    const UID link = o == nullptr || o->cls != kImageClass ? kInvalidUID : LinkOfPicture(db, image);
    return FactsAndLinkStateOfImage(db, image, link, bytes, linkState, made);
}

const ImageFacts& FactsAndLinkStateOfImage(Database& db, UID image, UID link, std::vector<uint8_t>& bytes,
                                           int32_t* linkState, ImageFacts& made, LinkFolders* folders)
{
    *linkState = -1;
    bytes.clear();
    const Object* o = db.Get(image);
    const Object* l = link == kInvalidUID || o == nullptr ? nullptr : db.Get(link);
    if (l == nullptr || l->embedded) {
        made = FactsOfImage(db, image, bytes);
        if (l != nullptr)
            *linkState = RefreshLink(db, link);
        return made;
    }
    int64_t mtime = 0;
    errno = 0;
    const bool found = ReadFileWithTime(l->path, kMaxProbeBytes, bytes, &mtime, folders);
    const int err = errno;
    // No file, or no regular one, is a missing file as a status call finds it; a file the
    // open was refused for is there all the same, and a status call tells its state.
    if (found || l->path.empty() || err == ENOENT || err == ENOTDIR || err == EISDIR || err == ENXIO)
        *linkState = RefreshLinkFromLook(db, link, found, mtime);
    else
        *linkState = RefreshLink(db, link);
    return FactsOfRead(db, o, found, bytes, made, &l);
}

ImageFacts FactsOfImage(const Database& db, UID image, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    const Object* o = db.Get(image);
    if (o == nullptr || o->cls != kImageClass)
        return ImageFacts();
    const bool read = ImageBytes(db, image, bytes);
    return FactsOfRead(db, o, read, bytes);
}

namespace {

// The pairs of FactsAsPairs, written as a link's list holds them: each name and value after
// its length, which is below 128 and so takes one byte. A place and a choice make them for
// every file, straight into this block, and the list takes the block in one copy.
struct FactTexts {
    // Format, five counts, colour and two resolutions; no name is longer than ten bytes and
    // no number longer than twenty.
    static constexpr size_t kMostPairs = 9;
    static constexpr size_t kLongestName = 10;
    static constexpr size_t kLongestNumber = 20;
    char block[kMostPairs * (2 + kLongestName + kLongestNumber)];
    size_t used = 0;

    void Put(std::string_view text)
    {
        block[used++] = static_cast<char>(text.size());
        memcpy(block + used, text.data(), text.size());
        used += text.size();
    }
    void Add(std::string_view name, std::string_view value)
    {
        Put(name);
        Put(value);
    }
    void AddNumber(std::string_view name, long long value)
    {
        Put(name);
        char* text = block + used + 1;
        const std::to_chars_result written = std::to_chars(text, text + kLongestNumber, value);
        block[used] = static_cast<char>(written.ptr - text);
        used += 1 + static_cast<size_t>(written.ptr - text);
    }
};

// The attributes that have texts, in the order of their pairs.
enum FactSlot { kSlotWidth, kSlotHeight, kSlotBits, kSlotChannels, kSlotAlpha, kSlotColour, kSlotX, kSlotY, kFactSlots };
static_assert(kFactSlots == KeptFactValues::kSlots);
constexpr std::string_view kSlotNames[] = {"width", "height", "bits", "channels", "alpha"};

int SlotOfAttribute(int32_t id)
{
    switch (id) {
    case kAttrPixelWidth:
        return kSlotWidth;
    case kAttrPixelHeight:
        return kSlotHeight;
    case kAttrBitsPerChannel:
        return kSlotBits;
    case kAttrChannels:
        return kSlotChannels;
    case kAttrHasAlpha:
        return kSlotAlpha;
    case kAttrColorSpace:
        return kSlotColour;
    case kAttrXResolution:
        return kSlotX;
    case kAttrYResolution:
        return kSlotY;
    default:
        return -1;
    }
}

void FactTextsOf(const KeptFactValues& f, FactTexts& texts)
{
    if (!f.known)
        return;
    auto whole = [](double v) { return static_cast<long long>(std::llround(v)); };
    if (f.eps || f.pdf) {
        texts.Add("format", f.eps ? "eps" : "pdf");
        if (f.widthPt > 0)
            texts.AddNumber("pagewidth", whole(f.widthPt));
        if (f.heightPt > 0)
            texts.AddNumber("pageheight", whole(f.heightPt));
        return;
    }
    const FormatName* format = nullptr;
    for (const FormatName& fn : kFormatNames)
        if (fn.cls == f.formatClass) {
            format = &fn;
            break;
        }
    if (format != nullptr)
        texts.Add("format", format->name);
    else
        texts.AddNumber("format", f.formatClass);
    for (int slot = kSlotWidth; slot <= kSlotAlpha; ++slot)
        if (f.present[slot])
            texts.AddNumber(kSlotNames[slot], f.values[slot]);
    if (f.present[kSlotColour]) {
        const int32_t value = f.values[kSlotColour];
        if (value == kColorSpaceRGB || value == kColorSpaceCMYK || value == kColorSpaceGray)
            texts.Add("colour", value == kColorSpaceRGB ? "rgb" : value == kColorSpaceCMYK ? "cmyk" : "gray");
        else
            texts.AddNumber("colour", value);
    }
    if (f.present[kSlotX])
        texts.AddNumber("xdpi", whole(f.values[kSlotX] / 65536.0));
    if (f.present[kSlotY])
        texts.AddNumber("ydpi", whole(f.values[kSlotY] / 65536.0));
}

}  // namespace

std::vector<std::pair<std::string, std::string>> FactsAsPairs(const ImageFacts& f)
{
    return FactListOf(f);
}

FactList FactListOf(const ImageFacts& f)
{
    return FactListOf(KeptFactValuesOf(f));
}

KeptFactValues KeptFactValuesOf(const ImageFacts& f)
{
    KeptFactValues kept;
    if (!f.known)
        return kept;
    kept.known = true;
    kept.eps = f.eps;
    kept.pdf = f.pdf;
    kept.formatClass = f.formatClass;
    kept.widthPt = f.widthPt;
    kept.heightPt = f.heightPt;
    // One walk over the attributes.
    for (const auto& [id, value] : f.attributes) {
        const int slot = SlotOfAttribute(id);
        if (slot >= 0) {
            kept.values[slot] = value;
            kept.present[slot] = true;
        }
    }
    return kept;
}

FactList FactListOf(const KeptFactValues& values)
{
    FactTexts texts;
    FactTextsOf(values, texts);
    return FactList::OfWrittenPairs(texts.block, texts.used);
}

bool WriteJPEGPreview(const Database& db, UID image, int quality, std::vector<uint8_t>& jpeg)
{
    jpeg.clear();
    CGImageRef picture = DecodePictureOf(db, image);
    if (picture == nullptr)
        return false;
    bool ok = QMEncodeJPEG(picture, quality, jpeg);
    CGImageRelease(picture);
    return ok;
}

CGImageRef DecodePictureOf(const Database& db, UID image)
{
    std::vector<uint8_t> bytes;
    return ImageBytes(db, image, bytes) ? DecodePicture(bytes) : nullptr;
}

CGImageRef DecodePicture(const std::vector<uint8_t>& bytes)
{
    if (QMImageKindOf(bytes.data(), bytes.size()) == QMImageKind::PDF)
        return RenderPDFPage(bytes, 1, 72.0);
    return QMDecodeImage(bytes.data(), bytes.size());
}

namespace {

CGImageRef RenderPDFPage(const std::vector<uint8_t>& bytes, size_t pageNumber, double dpi)
{
    CFDataRef data = CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
    CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
    if (data != nullptr)
        CFRelease(data);
    CGPDFDocumentRef doc = CGPDFDocumentCreateWithProvider(provider);
    CGDataProviderRelease(provider);
    CGPDFPageRef page = CGPDFDocumentGetPage(doc, pageNumber);
    CGImageRef image = nullptr;
    if (page != nullptr) {
        CGRect box = CGPDFPageGetBoxRect(page, kCGPDFMediaBox);
        double w = std::ceil(box.size.width * dpi / 72.0), h = std::ceil(box.size.height * dpi / 72.0);
        if (w >= 1 && h >= 1 && w <= 8192 && h <= 8192) {
            size_t width = static_cast<size_t>(w), height = static_cast<size_t>(h);
            std::vector<uint8_t> pixels(width * height * 4);
            CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
            CGContextRef ctx = CGBitmapContextCreate(pixels.data(), width, height, 8, width * 4, space,
                                                     kCGImageAlphaPremultipliedLast);
            CGColorSpaceRelease(space);
            if (ctx != nullptr) {
                CGContextDrawPDFPage(ctx, page);
                image = CGBitmapContextCreateImage(ctx);
                CGContextRelease(ctx);
            }
        }
    }
    CGPDFDocumentRelease(doc);
    return image;
}

}  // namespace

}  // namespace lh

namespace lh_testing {

long FileReads()
{
    return lh::gFileReads;
}

void ResetFileReads()
{
    lh::gFileReads = 0;
    lh::gFileSystemCalls = 0;
}

long FileSystemCalls()
{
    return lh::gFileSystemCalls;
}

}  // namespace lh_testing
