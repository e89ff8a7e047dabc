// LHImages.h — what the host knows of a placed image: its format class, the markers of EPS
// and PDF pictures, and its attributes (pixel size, bits, colour space, resolution). Facts
// come from the file's header through the image readers of the macOS stand-in (PNG, JPEG,
// TIFF, PDF) or from the header alone (EPS, GIF, BMP, PSD); facts declared on the image in
// the document take precedence. Also the JPEG preview of a placed image.
#pragma once
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "CoreGraphics/CGImage.h"
#include "layouthost/LHDatabase.h"

namespace lh {

// Format classes of the image read formats.
enum : ClassID {
    kJPEGFormatClass = 0x1D01,
    kTIFFFormatClass = 0x2A01,
    kSCFormatClass = 0x3A01,
    kGIFFormatClass = 0x3B01,
    kBMPFormatClass = 0x3C01,
    kPCXFormatClass = 0x3D01,
    kEPSFormatClass = 0x6606,
    kPDFFormatClass = 0x9104,
    kPSDFormatClass = 0x9201,
    kPNGFormatClass = 0x13C01,
};

// Image attributes by number.
enum ImageAttribute : int32_t {
    kAttrPixelWidth = 100,
    kAttrPixelHeight = 101,
    kAttrBitsPerChannel = 102,
    kAttrColorSpace = 103,     // kColorSpace* below
    kAttrChannels = 106,
    kAttrXResolution = 108,    // 16.16 fixed dots per inch
    kAttrYResolution = 109,
    kAttrHasAlpha = 110,
};

enum : int32_t { kColorSpaceGray = 1, kColorSpaceRGB = 2, kColorSpaceCMYK = 4 };

// Largest file the probe reads; the headers it needs lie near the start except for PDF.
constexpr size_t kMaxProbeBytes = 64u * 1024u * 1024u;

// A picture's attributes by number, kept in the order of their numbers, with the face of the
// ordered map they were once kept in (find, operator[], insert_or_assign, ordered walk). A
// picture has at most eight: they lie in the object itself, and only a ninth moves them all to
// the heap. Every file a search or a choice reads is probed, and a tree of eight nodes made and
// dropped for each cost more than reading its header.
class ImageAttributes {
public:
    struct Entry {
        int32_t first;   // the attribute's number
        int32_t second;  // its value
        bool operator==(const Entry&) const = default;
    };
    using value_type = Entry;
    using iterator = Entry*;
    using const_iterator = const Entry*;

    ImageAttributes() = default;
    ImageAttributes(std::initializer_list<std::pair<const int32_t, int32_t>> entries);

    iterator begin() { return mMore.empty() ? mInline : mMore.data(); }
    iterator end() { return begin() + size(); }
    const_iterator begin() const { return mMore.empty() ? mInline : mMore.data(); }
    const_iterator end() const { return begin() + size(); }
    size_t size() const { return mMore.empty() ? mCount : mMore.size(); }
    bool empty() const { return size() == 0; }
    void clear();
    // The entry of attribute id; end() without it.
    iterator find(int32_t id);
    const_iterator find(int32_t id) const
    {
        // A walk: a picture has a few attributes.
        for (const_iterator at = begin(), stop = end(); at != stop && at->first <= id; ++at)
            if (at->first == id)
                return at;
        return end();
    }
    // The value of attribute id, made 0 when it is not there yet.
    int32_t& operator[](int32_t id);
    // Sets attribute id to value. The hint is where it would go: end() for an attribute
    // numbered above all there (nothing is searched then); any other hint is looked past.
    iterator insert_or_assign(const_iterator hint, int32_t id, int32_t value)
    {
        if (mMore.empty() && mCount < kInline && hint == mInline + mCount && (mCount == 0 || mInline[mCount - 1].first < id)) {
            mInline[mCount] = Entry{id, value};
            return mInline + mCount++;
        }
        return InsertOrAssignElsewhere(hint, id, value);
    }
    bool operator==(const ImageAttributes& other) const;

private:
    static constexpr size_t kInline = 8;
    iterator InsertOrAssignElsewhere(const_iterator hint, int32_t id, int32_t value);
    // Makes room for id at `at` (an index in order) and answers its entry.
    Entry* InsertAt(size_t at, int32_t id);
    Entry mInline[kInline] = {};
    size_t mCount = 0;         // entries in mInline; 0 once mMore holds them
    std::vector<Entry> mMore;  // every entry, once there are more than kInline
};

struct ImageFacts {
    bool known = false;          // false: nothing could be read (missing, damaged, unknown)
    ClassID formatClass = 0;     // raster formats; 0 for vector pictures, which carry a marker
    bool eps = false;            // an EPS picture
    bool pdf = false;            // a PDF picture
    PMReal widthPt = 0;          // vector pictures: the bounding box or first page, in points
    PMReal heightPt = 0;
    ImageAttributes attributes;  // raster pictures only
    bool refused = false;        // a declared width or height the host does not take was left out

    bool GetAttribute(int32_t id, int32_t* value) const;
    // The picture's size in points (pixels at their resolution, 72 dpi when none).
    PMReal WidthInPoints() const;
    PMReal HeightInPoints() const;
    bool operator==(const ImageFacts&) const = default;

private:
    PMReal PointsAlong(int32_t pixelsAttribute, int32_t resolutionAttribute, PMReal vectorPoints) const;
};

// Facts of the bytes of a file; unknown facts for anything unreadable.
ImageFacts ProbeImageBytes(const uint8_t* bytes, size_t length);
// Reads at most kMaxProbeBytes of the file; unknown facts when it cannot be read.
ImageFacts ProbeImageFile(const std::string& path);
// How many of a file's last bytes PictureDataIsWhole looks at.
constexpr size_t kPictureTailBytes = 4096;
// Whether a picture file's data runs as far as its format says it does, judged from its
// leading bytes (head), its last bytes (tail: up to kPictureTailBytes of them) and its size:
// a PNG holds its closing IEND chunk among its last bytes, a JPEG its end-of-image marker,
// and the strips or tiles of a TIFF's first image lie within the file. A file cut short (a
// copy that stopped) fails. True for other formats, and where those bytes cannot tell (a
// TIFF whose tables lie past the leading bytes).
bool PictureDataIsWhole(const uint8_t* head, size_t headLength, const uint8_t* tail, size_t tailLength, uint64_t size);
// Whether PictureDataIsWhole looks at the last bytes of a file that begins with head (a PNG
// or a JPEG): for other files it needs none.
bool PictureEndIsInTail(const uint8_t* head, size_t headLength);
// Reads a whole file when it is no larger than `limit`; false otherwise.
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>& out);
// The folders of the link files that one run of questions reads or looks at (the picture
// information or the states of a document's boxes, box after box), kept while the object
// lives: a file is opened by its name relative to its folder's descriptor, so that the system
// does not walk the folder's path again for every file, and a folder found missing makes each
// file in it missing without the system looking at it. Files that appear in a folder found missing, or a folder moved
// away while kept, are not seen while the object lives: it is made for one run and dropped at
// its end. A few folders at a time (host main thread only).
class LinkFolders {
public:
    LinkFolders() = default;
    ~LinkFolders();
    LinkFolders(const LinkFolders&) = delete;
    LinkFolders& operator=(const LinkFolders&) = delete;

    // Opens the regular file at the absolute path for reading, as QMOpenRegularFileAt opens
    // it, its status into *status: the descriptor, or -1 with errno as an open of the whole
    // path sets it. *lookedAt tells whether the system was asked about the file (false: its
    // folder is known missing).
    int OpenRegular(const std::string& path, struct stat* status, bool* lookedAt);
    // Whether the folder of the absolute path is kept as not there (or not a folder); asks
    // the system nothing.
    bool FolderMissing(const std::string& path) const;
    // Keeps the folder of the absolute path as OpenRegular does, opened unless it is kept
    // already; true when the system was asked.
    bool KeepFolderOf(const std::string& path);

private:
    struct Folder {
        std::string path;
        int fd = -1;     // a descriptor of the folder (for lookups only), -1 when not opened
        int error = 0;   // why it could not be opened (ENOENT or ENOTDIR: it is missing)
    };
    // The kept folder of that path, opened when it is not kept yet.
    const Folder& FolderOf(std::string_view folder);
    // The folder of an absolute path, empty for a path opened whole (a relative one, one that
    // ends in a slash, one with a zero byte, which the system reads only up to that byte).
    static std::string_view FolderPart(const std::string& path);
    // Whether a folder's open failed as it does for a folder that is not there.
    static bool Missing(const Folder& folder) { return folder.error == ENOENT || folder.error == ENOTDIR; }

    static constexpr size_t kKept = 8;
    Folder mFolders[kKept];
    size_t mUsed = 0;  // folders kept so far (up to kKept)
    size_t mNext = 0;  // the one replaced next once all are used
    size_t mLast = 0;  // the one found last, looked at first
};

// One open of a regular file for its modification time (nanoseconds) and its bytes: the
// bytes are left empty when the file is larger than `limit` or a read fails. False when the
// path opens no regular file (also a file that is there but may not be read), with errno set
// by the open. With folders, an absolute path is opened through the folders kept there.
bool ReadFileWithTime(const std::string& path, size_t limit, std::vector<uint8_t>& out, int64_t* nanoseconds,
                      LinkFolders* folders = nullptr);
// Whether two statuses show the same regular file, unchanged: device, inode, size,
// modification and change times.
bool SameFileStatus(const struct stat& a, const struct stat& b);
// While one lives, the host's reads of `path` (ReadFileWithTime) take these bytes and this
// status as the file's without looking at the file: its maker opened the file and read all
// of it a moment before, within the same question (a plug-in that places the file it has
// just read). Bytes that are not the whole file are not handed. With facts given (those
// ProbeImageBytes gives of these bytes) the place takes them without probing the bytes again
// (HandedFacts). Nothing is copied: the bytes, status and facts must outlive the object. One
// at a time (host main thread only).
class HandedFileBytes {
public:
    HandedFileBytes(const std::string& path, const struct stat& status, const std::vector<uint8_t>& bytes,
                    const ImageFacts* facts = nullptr);
    ~HandedFileBytes();
    HandedFileBytes(const HandedFileBytes&) = delete;
    HandedFileBytes& operator=(const HandedFileBytes&) = delete;

private:
    bool mHanded = false;
};
// The facts handed with the bytes of path by a living HandedFileBytes, when a read of at most
// `limit` bytes takes those bytes; null otherwise.
const ImageFacts* HandedFacts(const std::string& path, size_t limit);
// The bytes of path a living HandedFileBytes hands, where they lie, with the file's
// modification time (nanoseconds), when a read of at most `limit` bytes takes them; null
// otherwise. Counted as a read, as ReadFileWithTime counts one.
const std::vector<uint8_t>* HandedBytes(const std::string& path, size_t limit, int64_t* nanoseconds);

// The facts of an image object: the file (or embedded bytes) of its link, or, when they
// cannot be read, the facts the link kept of the picture; every fact declared on the image
// replaces the one read or kept. Declared names: format (png, jpeg, tiff,
// gif, bmp, psd, pcx, sc, eps, pdf or a class number), width, height, bits, channels, alpha,
// colour (rgb, cmyk, gray or a number), dpi (or xdpi, ydpi), and for vector pictures
// pagewidth, pageheight in points. "auto" or an unreadable value declares nothing; a width or
// height that is not a whole number from 0 to 2^30 is refused (ImageFacts::refused).
ImageFacts FactsOfImage(const Database& db, UID image);
// The same, handing out the bytes it read the facts from (empty when there were none), so
// that a preview of the picture needs no second read.
ImageFacts FactsOfImage(const Database& db, UID image, std::vector<uint8_t>& bytes);
// The same, with the state of the picture's link worked out from the same look at its file
// (kept on the link and answered as RefreshLink does): a question that wants both looks at
// the file once. A file that is there but cannot be opened has its state from a status call
// of its own. linkState is -1 when the image has no link. The facts are made in `made`, or,
// when they are those a link kept and nothing else, answered where the host keeps the kept
// lists it read lately: they stay as answered until the next question about an image's facts.
const ImageFacts& FactsAndLinkStateOfImage(Database& db, UID image, std::vector<uint8_t>& bytes, int32_t* linkState,
                                           ImageFacts& made);
// The same for the link of the image the caller found already (LinkOfPicture's answer for
// it, kInvalidUID when it has none): the link is not looked for again. With folders, the
// link's file is opened through the folders kept there for the caller's run of questions.
const ImageFacts& FactsAndLinkStateOfImage(Database& db, UID image, UID link, std::vector<uint8_t>& bytes,
                                           int32_t* linkState, ImageFacts& made, LinkFolders* folders = nullptr);
// Applies declared name/value pairs over facts read.
void ApplyDeclaredFacts(const std::vector<std::pair<std::string, std::string>>& declared, ImageFacts& facts);
void ApplyDeclaredFacts(const FactList& declared, ImageFacts& facts);
// Known facts as name/value pairs that ApplyDeclaredFacts reads back (resolutions and page
// sizes in whole units); none for unknown facts.
std::vector<std::pair<std::string, std::string>> FactsAsPairs(const ImageFacts& facts);
// The same pairs as the list a link keeps, made without a string of their own.
FactList FactListOf(const ImageFacts& facts);
// The facts FactListOf writes, before they are written as texts: a choice remembers the
// facts of every file it takes, and only those a link comes to keep are written.
struct KeptFactValues {
    static constexpr size_t kSlots = 8;  // the attributes that have texts
    bool known = false;
    bool eps = false;
    bool pdf = false;
    ClassID formatClass = 0;
    PMReal widthPt = 0;
    PMReal heightPt = 0;
    int32_t values[kSlots] = {};
    bool present[kSlots] = {};
};
KeptFactValues KeptFactValuesOf(const ImageFacts& facts);
// The list FactListOf(facts) gives, of the values KeptFactValuesOf(facts) gave.
FactList FactListOf(const KeptFactValues& values);

// The bytes behind an image: its embedded bytes, else its linked file; false when neither.
bool ImageBytes(const Database& db, UID image, std::vector<uint8_t>& bytes);
// The picture of bytes as an image: raster pictures decoded, PDF pages drawn at 72 dpi;
// null for anything else, damaged or too large. The caller releases it.
CGImageRef DecodePicture(const std::vector<uint8_t>& bytes);
// The same for the bytes behind an image object.
CGImageRef DecodePictureOf(const Database& db, UID image);

// A JPEG of the picture at its pixel size (vector pictures: their first page at 72 dpi),
// from the link's file or its embedded bytes; false when nothing can be drawn.
bool WriteJPEGPreview(const Database& db, UID image, int quality, std::vector<uint8_t>& jpeg);

}  // namespace lh
