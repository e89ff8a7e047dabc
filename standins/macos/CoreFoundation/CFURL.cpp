// CFURL.cpp — URL objects: the URL's text, made from a POSIX path or given as it is, and the
// way back from a file URL to its path.
#include "CoreFoundation/CFURL.h"

#include <cstring>
#include <string>

#include "CoreFoundation/CFURLPercentEscapes.h"

struct QMCFURL : QMCFObject {
    QMCFURL() : QMCFObject(kQMCFTypeURL) {}
    ~QMCFURL() override { CFRelease(mString); }
    CFStringRef mString = nullptr;
};

namespace {

std::string UTF8Of(CFStringRef s, bool* ok)
{
    // One conversion into room for the longest form, three bytes a UTF-16 unit, instead of
    // one pass to measure and a second to convert.
    CFIndex length = CFStringGetLength(s);
    CFIndex bytes = 0;
    std::string out(static_cast<size_t>(length) * 3, '\0');
    *ok = CFStringGetBytes(s, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                           reinterpret_cast<UInt8*>(out.data()), static_cast<CFIndex>(out.size()), &bytes) == length;
    out.resize(static_cast<size_t>(bytes));
    return out;
}

CFURLRef MakeURL(CFStringRef text)
{
    if (text == nullptr)
        return nullptr;
    QMCFURL* url = new QMCFURL;
    url->mString = text;
    return url;
}

}  // namespace

CFTypeID CFURLGetTypeID()
{
    return kQMCFTypeURL;
}

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle, Boolean isDirectory)
{
    if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle || CFStringGetLength(filePath) == 0 ||
        CFStringGetCharacterAtIndex(filePath, 0) != '/')
        return nullptr;
    CFStringRef escaped = CFURLCreateStringByAddingPercentEscapes(nullptr, filePath, nullptr, CFSTR("?#[]"),
                                                                  kCFStringEncodingUTF8);
    if (escaped == nullptr)
        return nullptr;
    CFMutableStringRef text = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(text, "file://", kCFStringEncodingASCII);
    CFStringAppend(text, escaped);
    CFIndex length = CFStringGetLength(escaped);
    if (isDirectory && CFStringGetCharacterAtIndex(escaped, length - 1) != '/')
        CFStringAppendCString(text, "/", kCFStringEncodingASCII);
    CFRelease(escaped);
    return MakeURL(text);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef URLString, CFURLRef baseURL)
{
    if (URLString == nullptr || baseURL != nullptr || CFStringGetLength(URLString) == 0)
        return nullptr;
    return MakeURL(CFStringCreateCopy(nullptr, URLString));
}

CFStringRef CFURLGetString(CFURLRef anURL)
{
    return anURL != nullptr ? anURL->mString : nullptr;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    if (url == nullptr || buffer == nullptr || maxBufLen <= 0)
        return false;
    bool ok = false;
    std::string text = UTF8Of(url->mString, &ok);
    if (!ok)
        return false;
    std::string rest;
    for (const char* prefix : {"file:///", "file://localhost/"}) {
        size_t n = strlen(prefix);
        if (text.compare(0, n, prefix) == 0) {
            rest = text.substr(n - 1);  // keep the leading "/"
            break;
        }
    }
    if (rest.empty())
        return false;
    if (rest.find('%') == std::string::npos) {
        // Nothing to decode: the path is the URL's text after its scheme and host.
        if (rest.find('\0') != std::string::npos || static_cast<CFIndex>(rest.size()) >= maxBufLen)
            return false;
        memcpy(buffer, rest.c_str(), rest.size() + 1);
        return true;
    }
    CFStringRef encoded = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(rest.data()),
                                                  static_cast<CFIndex>(rest.size()), kCFStringEncodingUTF8, false);
    CFStringRef decoded = encoded != nullptr ? CFURLCreateStringByReplacingPercentEscapesUsingEncoding(
                                                   nullptr, encoded, CFSTR(""), kCFStringEncodingUTF8)
                                             : nullptr;
    if (encoded != nullptr)
        CFRelease(encoded);
    if (decoded == nullptr)
        return false;
    std::string path = UTF8Of(decoded, &ok);
    CFRelease(decoded);
    if (!ok || path.find('\0') != std::string::npos || static_cast<CFIndex>(path.size()) >= maxBufLen)
        return false;
    memcpy(buffer, path.c_str(), path.size() + 1);
    return true;
}

namespace {

// The POSIX path of a file URL without a trailing "/" (the root stays "/"); false for
// anything else.
bool FilePathOf(CFURLRef url, std::string& path)
{
    UInt8 buffer[4096];
    if (url == nullptr || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer))
        return false;
    path = reinterpret_cast<const char*>(buffer);
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return !path.empty() && path[0] == '/';
}

// True for a byte the escaping of CFURLCreateWithFileSystemPath leaves as it is: a legal
// URL character that is not one of "?#[]" (which a path must escape).
bool StaysInFileURL(unsigned char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && strchr("-._~!*'();/:@&=+$,", c) != nullptr;
}

}  // namespace

CFURLRef QMCreateFileURL(const char* path, Boolean isDirectory)
{
    // The common path needs no escape: its URL text is made in one piece, without going
    // through a string of the path and its escaped copy.
    if (path != nullptr && path[0] == '/') {
        size_t length = 0;
        while (StaysInFileURL(static_cast<unsigned char>(path[length])))
            ++length;
        if (path[length] == '\0') {
            std::string text = "file://";
            text.append(path, length);
            if (isDirectory && path[length - 1] != '/')
                text += '/';
            return MakeURL(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                                   static_cast<CFIndex>(text.size()), kCFStringEncodingASCII, false));
        }
    }
    CFStringRef text = CFStringCreateWithCString(nullptr, path, kCFStringEncodingUTF8);
    if (text == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, isDirectory);
    CFRelease(text);
    return url;
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    std::string path;
    if (!FilePathOf(url, path) || path == "/")
        return nullptr;
    path.erase(path.find_last_of('/') + 1);
    return QMCreateFileURL(path.c_str(), true);
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory)
{
    std::string path;
    char component[1024];
    if (!FilePathOf(url, path) || pathComponent == nullptr ||
        !CFStringGetCString(pathComponent, component, sizeof component, kCFStringEncodingUTF8) ||
        component[0] == 0 || strchr(component, '/') != nullptr)
        return nullptr;
    if (path.back() != '/')
        path += '/';
    return QMCreateFileURL((path + component).c_str(), isDirectory);
}
