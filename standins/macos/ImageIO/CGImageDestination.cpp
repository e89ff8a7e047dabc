// CGImageDestination.cpp — image destinations: the image is encoded in memory and the file
// written in one go when the destination is finalised.
#include "ImageIO/CGImageDestination.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "ImageIO/QMImageCodecs.h"

struct QMCGImageDestination : QMCFObject {
    QMCGImageDestination() : QMCFObject(kQMCGTypeImageDestination) {}
    ~QMCGImageDestination() override { CGImageRelease(mImage); }
    std::string mPath;
    std::string mType;
    CGImageRef mImage = nullptr;
};

namespace {

std::string TypeText(CFStringRef type)
{
    char text[64];
    if (type == nullptr || !CFStringGetCString(type, text, sizeof text, kCFStringEncodingASCII))
        return std::string();
    return text;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // A file that holds something is emptied first; one that is empty already (a name
    // reserved by creating its file) is not truncated again: on some file systems a truncated
    // file is written to the disk when closed, which costs each picture a disk write.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    struct stat info {};
    if (fstat(fd, &info) != 0 || (info.st_size > 0 && ftruncate(fd, 0) != 0)) {
        close(fd);
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0 && done == bytes.size();
}

}  // namespace

CGImageDestinationRef CGImageDestinationCreateWithURL(CFURLRef url, CFStringRef type, size_t count, CFDictionaryRef)
{
    std::string kind = TypeText(type);
    if (kind != "public.jpeg" && kind != "com.microsoft.bmp" && kind != "com.apple.pict")
        return nullptr;
    char path[4096];
    if (count != 1 || url == nullptr ||
        !CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path))
        return nullptr;
    QMCGImageDestination* destination = new (std::nothrow) QMCGImageDestination;
    if (destination == nullptr)
        return nullptr;
    destination->mPath = path;
    while (destination->mPath.size() > 1 && destination->mPath.back() == '/')
        destination->mPath.pop_back();
    destination->mType = kind;
    return destination;
}

void CGImageDestinationAddImage(CGImageDestinationRef destination, CGImageRef image, CFDictionaryRef)
{
    if (destination == nullptr || image == nullptr)
        return;
    CGImageRelease(destination->mImage);
    destination->mImage = CGImageRetain(image);
}

bool CGImageDestinationFinalize(CGImageDestinationRef destination)
{
    if (destination == nullptr || destination->mImage == nullptr)
        return false;
    std::vector<uint8_t> bytes;
    bool encoded = destination->mType == "public.jpeg"         ? QMEncodeJPEG(destination->mImage, 85, bytes)
                   : destination->mType == "com.microsoft.bmp" ? QMEncodeBMP(destination->mImage, bytes)
                                                               : QMEncodePICT(destination->mImage, bytes);
    return encoded && WriteFile(destination->mPath, bytes);
}
