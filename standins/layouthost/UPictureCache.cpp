// UPictureCache.cpp — the document windows' decoded pictures, a few kept by file and size.
#include "layouthost/LHPictureCache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "QMExtensions.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// The whole regular file open at fd, of the size its status gave; false when a read fails or
// the file turns out shorter.
bool ReadWhole(int fd, size_t size, std::vector<uint8_t>& out)
{
    out.resize(size);
    size_t done = 0;
    while (done < size) {
        // A read may return fewer bytes than asked for, so the next one continues at done. An
        // empty file skips the loop and counts as read.
        ssize_t n = read(fd, out.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

uint64_t HashOf(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    // The arithmetic is unsigned, so the product wraps at 64 bits instead of overflowing.
    for (uint8_t b : bytes)
        hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

// The size asked for, and the part of the picture when it is not all of it.
std::string SizeKey(size_t width, size_t height, const QMImageRegion& region)
{
    // A whole picture at 200 by 100 gives "@200x100"; its left half gives "@200x100[0 0 0.5 1]".
    std::string key = "@" + std::to_string(width) + "x" + std::to_string(height);
    if (region.left == 0 && region.top == 0 && region.right == 1 && region.bottom == 1)
        return key;
    char part[128];
    // Seventeen significant digits tell any two doubles apart, so close regions do not share a
    // key. Four numbers of at most 24 characters, with spaces and brackets, fit the 128 bytes.
    snprintf(part, sizeof part, "[%.17g %.17g %.17g %.17g]", region.left, region.top, region.right, region.bottom);
    return key + part;
}

}  // namespace

PictureCache& PictureCache::Shared()
{
    // Allocated and not deleted, so the destructor does not run for the shared cache at exit.
    static PictureCache& cache = *new PictureCache;
    return cache;
}

PictureCache::~PictureCache()
{
    Clear();
}

CGImageRef PictureCache::FileAt(const std::string& path, size_t width, size_t height)
{
    return FileAt(path, width, height, QMImageRegion{}, nullptr);
}

CGImageRef PictureCache::FileAt(const std::string& path, size_t width, size_t height, const QMImageRegion& region,
                                QMImageRegion* decoded)
{
    struct stat st;
    int fd = QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY, &st);
    if (fd < 0)
        return nullptr;
    // The key carries the modification time and size, so a rewritten file misses its old entry,
    // which then ages out. This is why the file is opened even when the picture is already kept.
    const std::string key = "file:" + path + "|" + std::to_string(st.st_mtim.tv_sec) + "." +
                            std::to_string(st.st_mtim.tv_nsec) + "|" + std::to_string(st.st_size) +
                            SizeKey(width, height, region);
    CGImageRef image = nullptr;
    std::vector<uint8_t> bytes;
    if (Find(key, &image, decoded)) {
        close(fd);
        return image;
    }
    // The size limit is tested before ReadWhole, which allocates the full size at once.
    const bool read = static_cast<uint64_t>(st.st_size) <= kMaxFileBytes && ReadWhole(fd, static_cast<size_t>(st.st_size), bytes);
    close(fd);
    if (!read)
        bytes.clear();   // kept as a picture that cannot be shown while the file stays as it is
    return Decode(key, bytes.data(), bytes.size(), width, height, region, decoded);
}

CGImageRef PictureCache::BytesAt(const std::vector<uint8_t>& bytes, size_t width, size_t height)
{
    return BytesAt(bytes, width, height, QMImageRegion{}, nullptr);
}

CGImageRef PictureCache::BytesAt(const std::vector<uint8_t>& bytes, size_t width, size_t height,
                                 const QMImageRegion& region, QMImageRegion* decoded)
{
    // The whole buffer is hashed on every call, hits included; the prefix keeps these keys apart
    // from those of files.
    const std::string key =
        "bytes:" + std::to_string(HashOf(bytes)) + "|" + std::to_string(bytes.size()) + SizeKey(width, height, region);
    CGImageRef image = nullptr;
    if (Find(key, &image, decoded))
        return image;
    return Decode(key, bytes.data(), bytes.size(), width, height, region, decoded);
}

// True means the key is known, not that there is a picture: a remembered failure gives true with a
// null image, so callers test the result and not the image.
bool PictureCache::Find(const std::string& key, CGImageRef* image, QMImageRegion* decoded)
{
    for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
        if (it->key != key)
            continue;
        // Moving the entry to the front keeps the list in order of last use, which DropOldest
        // relies on; splice leaves the iterator valid.
        mEntries.splice(mEntries.begin(), mEntries, it);
        *image = it->image != nullptr ? CGImageRetain(it->image) : nullptr;
        if (decoded != nullptr)
            *decoded = it->decoded;
        return true;
    }
    return false;
}

CGImageRef PictureCache::Decode(const std::string& key, const uint8_t* bytes, size_t length, size_t width, size_t height,
                                const QMImageRegion& region, QMImageRegion* decoded)
{
    ++mDecodes;
    QMImageRegion part;
    // Empty input counts as a decode and gives a null image, which is kept below so that the same
    // key is not tried again.
    CGImageRef image = length == 0 ? nullptr : QMDecodeImageRegionToFit(bytes, length, region, width, height, &part);
    if (decoded != nullptr)
        *decoded = part;
    // Counted at four bytes a pixel: 1000 by 500 makes 2,000,000. A failed picture counts as 0 and
    // uses up only a place in the list.
    const size_t size = image != nullptr ? CGImageGetWidth(image) * CGImageGetHeight(image) * 4 : 0;
    // A picture larger than the whole budget would push out every entry, itself included.
    if (size > kMaxKeptBytes)
        return image;   // handed out, not kept
    // The cache takes a reference of its own; the one from the decoder goes to the caller, who
    // must release it.
    mEntries.push_front({key, image != nullptr ? CGImageRetain(image) : nullptr, part, size});
    mKeptBytes += size;
    while (mEntries.size() > kMaxKept || mKeptBytes > kMaxKeptBytes)
        DropOldest();
    return image;
}

void PictureCache::DropOldest()
{
    // The entry's size and image are used before pop_back, which ends the life of the reference.
    // CGImageRelease accepts the null image of a failed picture.
    Entry& last = mEntries.back();
    mKeptBytes -= last.bytes;
    CGImageRelease(last.image);
    mEntries.pop_back();
}

void PictureCache::Clear()
{
    while (!mEntries.empty())
        DropOldest();
    mDecodes = 0;
}

}  // namespace lh

long lh_testing::DocumentPictureDecodes()
{
    return lh::PictureCache::Shared().Decodes();
}

void lh_testing::ResetDocumentPictures()
{
    // Clear also sets the decode count back to 0, so a test starts counting from an empty cache.
    lh::PictureCache::Shared().Clear();
}
