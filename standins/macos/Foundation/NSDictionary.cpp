// NSDictionary.cpp — dictionary files: property lists read from and written to POSIX paths,
// and the system files the stand-in makes in place of the platform's own.
#include "Foundation/NSDictionary.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CoreFoundation/CFPropertyList.h"
#include "QMExtensions.h"

namespace {

const char kSystemVersionPath[] = "/System/Library/CoreServices/SystemVersion.plist";

bool PathOf(CFStringRef path, std::string* out)
{
    if (path == nullptr)
        return false;
    CFIndex length = CFStringGetLength(path);
    CFIndex bytes = 0;
    CFRange all = CFRangeMake(0, length);
    if (length == 0 || CFStringGetBytes(path, all, kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes) != length)
        return false;
    out->assign(static_cast<size_t>(bytes), '\0');
    CFStringGetBytes(path, all, kCFStringEncodingUTF8, 0, false, reinterpret_cast<UInt8*>(out->data()), bytes, &bytes);
    return out->find('\0') == std::string::npos;
}

// The system version file as the platform would hold it, made from QM_OS_VERSION.
CFDataRef MakeSystemVersionFile()
{
    const char* setting = getenv("QM_OS_VERSION");
    CFStringRef version = nullptr;
    if (setting != nullptr && setting[0] != 0)
        version = CFStringCreateWithCString(nullptr, setting, kCFStringEncodingUTF8);
    if (version == nullptr)
        version = CFStringCreateWithCString(nullptr, "10.5.8", kCFStringEncodingASCII);
    const void* keys[] = {CFSTR("ProductName"), CFSTR("ProductVersion")};
    const void* values[] = {CFSTR("Mac OS X"), version};
    CFDictionaryRef dict =
        CFDictionaryCreate(nullptr, keys, values, 2, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFRelease(version);
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, dict);
    CFRelease(dict);
    return data;
}

// The file's bytes, at most kQMMaxPropertyListBytes + 1 of them (enough to see it is too
// large).
CFDataRef ReadFile(const std::string& path)
{
    int fd = QMOpenRegularFile(path.c_str(), O_RDONLY);
    if (fd < 0)
        return nullptr;
    std::vector<UInt8> bytes;
    UInt8 buffer[16384];
    const size_t limit = static_cast<size_t>(kQMMaxPropertyListBytes) + 1;
    while (bytes.size() < limit) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0) {
                close(fd);
                return nullptr;
            }
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    close(fd);
    return CFDataCreate(nullptr, bytes.data(), static_cast<CFIndex>(bytes.size()));
}

bool WriteAll(int fd, const UInt8* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

}  // namespace

CFDictionaryRef NSDictionary::dictionaryWithContentsOfFile(CFStringRef path)
{
    std::string posix;
    if (!PathOf(path, &posix))
        return nullptr;
    CFDataRef data = posix == kSystemVersionPath ? MakeSystemVersionFile() : ReadFile(posix);
    if (data == nullptr)
        return nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (plist == nullptr)
        return nullptr;
    if (CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(QMAutorelease(plist));
}

bool NSDictionary::writeToFile(CFDictionaryRef dict, CFStringRef path, bool atomically)
{
    std::string posix;
    if (dict == nullptr || !PathOf(path, &posix) || posix == kSystemVersionPath)
        return false;
    CFDataRef data = CFPropertyListCreateXMLData(nullptr, dict);
    if (data == nullptr)
        return false;
    const UInt8* bytes = CFDataGetBytePtr(data);
    size_t length = static_cast<size_t>(CFDataGetLength(data));
    bool ok = false;
    if (atomically) {
        std::string temp = posix + ".XXXXXX";
        int fd = mkstemp(temp.data());
        if (fd >= 0) {
            ok = WriteAll(fd, bytes, length) && fchmod(fd, 0644) == 0;
            ok = close(fd) == 0 && ok;
            ok = ok && rename(temp.c_str(), posix.c_str()) == 0;
            if (!ok)
                unlink(temp.c_str());
        }
    } else {
        int fd = open(posix.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ok = WriteAll(fd, bytes, length);
            ok = close(fd) == 0 && ok;
        }
    }
    CFRelease(data);
    return ok;
}
