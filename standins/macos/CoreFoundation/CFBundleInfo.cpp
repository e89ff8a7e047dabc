// CFBundleInfo.cpp — a bundle folder's information dictionary and package codes read
// straight from its Contents folder, bounded like every property list read.
#include "CoreFoundation/CFBundleInfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFPropertyList.h"
#include "QMExtensions.h"

namespace {

bool FolderOfURL(CFURLRef url, std::string* folder)
{
    UInt8 path[PATH_MAX + 1];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, path, sizeof path))
        return false;
    struct stat st;
    if (stat(reinterpret_cast<char*>(path), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *folder = reinterpret_cast<char*>(path);
    while (folder->size() > 1 && folder->back() == '/')
        folder->pop_back();
    return true;
}

// At most `limit` bytes of a plain file (not through a link); false when it cannot be read
// or holds more.
bool ReadBounded(const std::string& path, size_t limit, std::string* bytes)
{
    int fd = QMOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    bool ok = true;
    char buffer[4096];
    while (ok) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
        } else if (n == 0) {
            break;
        } else if (bytes->size() + static_cast<size_t>(n) > limit) {
            ok = false;
        } else {
            bytes->append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    return ok;
}

UInt32 CodeOf(const char* four)
{
    return (static_cast<UInt32>(static_cast<unsigned char>(four[0])) << 24) |
           (static_cast<UInt32>(static_cast<unsigned char>(four[1])) << 16) |
           (static_cast<UInt32>(static_cast<unsigned char>(four[2])) << 8) |
           static_cast<UInt32>(static_cast<unsigned char>(four[3]));
}

// A four-character code held as a string of the dictionary; false when absent or not four
// Mac Roman characters.
bool CodeInDictionary(CFDictionaryRef info, const char* key, UInt32* code)
{
    CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, key, kCFStringEncodingASCII);
    const void* value = name != nullptr ? CFDictionaryGetValue(info, name) : nullptr;
    if (name != nullptr)
        CFRelease(name);
    char text[8];
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID() ||
        !CFStringGetCString(static_cast<CFStringRef>(value), text, sizeof text, kCFStringEncodingMacRoman) ||
        strlen(text) != 4)
        return false;
    *code = CodeOf(text);
    return true;
}

CFDictionaryRef InfoDictionaryOfFolder(const std::string& folder)
{
    std::string xml;
    if (!ReadBounded(folder + "/Contents/Info.plist", static_cast<size_t>(kQMMaxPropertyListBytes), &xml))
        return nullptr;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(xml.data()),
                                  static_cast<CFIndex>(xml.size()));
    if (data == nullptr)
        return nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (plist != nullptr && CFGetTypeID(plist) != CFDictionaryGetTypeID()) {
        CFRelease(plist);
        return nullptr;
    }
    return static_cast<CFDictionaryRef>(plist);
}

}  // namespace

CFDictionaryRef CFBundleCopyInfoDictionaryInDirectory(CFURLRef bundleURL)
{
    std::string folder;
    return FolderOfURL(bundleURL, &folder) ? InfoDictionaryOfFolder(folder) : nullptr;
}

Boolean CFBundleGetPackageInfoInDirectory(CFURLRef url, UInt32* packageType, UInt32* packageCreator)
{
    std::string folder;
    if (!FolderOfURL(url, &folder))
        return false;
    UInt32 type = 0, creator = 0;
    std::string pkgInfo;
    bool found = false;
    if (ReadBounded(folder + "/Contents/PkgInfo", 64, &pkgInfo) && pkgInfo.size() >= 8) {
        type = CodeOf(pkgInfo.data());
        creator = CodeOf(pkgInfo.data() + 4);
        found = true;
    } else if (CFDictionaryRef info = InfoDictionaryOfFolder(folder)) {
        found = CodeInDictionary(info, "CFBundlePackageType", &type);
        if (found && !CodeInDictionary(info, "CFBundleSignature", &creator))
            creator = CodeOf("????");
        CFRelease(info);
    }
    if (!found)
        return false;
    if (packageType != nullptr)
        *packageType = type;
    if (packageCreator != nullptr)
        *packageCreator = creator;
    return true;
}
