// fuzz_path_strings.cpp — path strings as documents and users supply them: the colon and
// POSIX conversions, the framework's path translation, relative and absolute slash paths, the
// path helpers, file URLs and percent escapes. The input is cut at its first zero byte into a
// path and a second text (a base folder or a name). Oracle: nothing reads or writes out of
// bounds, and every conversion that is meant to round-trip gives the path back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <string>

#include <Carbon/Carbon.h>

#include "foundation/UOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/ZIM_FileNames.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "platform/IMAC_FileSystem.h"
#include "QMExtensions.h"

namespace {

void Preferences(CString& out) { out.Set(const_cast<char*>("Root:prefs")); }
void Temporary(CString& out) { out.Set(const_cast<char*>("Root:tmp:q")); }
void Application(CString& out) { out.Set(const_cast<char*>("Root:apps:Quill:bin")); }

bool SetUp()
{
    static ZIM_FrameworkFolders folders = {};
    folders.preferencesFolder = Preferences;
    folders.temporaryFolder = Temporary;
    folders.applicationFolder = Application;
    ZIM_SetFrameworkFolders(&folders);
    return true;
}

CFStringRef MakeCF(const std::string& text)
{
    return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(text.data()),
                                   static_cast<CFIndex>(text.size()), kCFStringEncodingUTF8, false);
}

bool TextOf(CFStringRef cf, std::string& out)
{
    char buffer[8192];
    if (cf == nullptr || !CFStringGetCString(cf, buffer, sizeof buffer, kCFStringEncodingUTF8))
        return false;
    out = buffer;
    return true;
}

bool SameColonPath(const std::string& a, const std::string& b)
{
    size_t volumeA = a.find(':'), volumeB = b.find(':');
    return volumeA == volumeB && strncasecmp(a.c_str(), b.c_str(), volumeA) == 0 &&
           a.compare(volumeA, std::string::npos, b, volumeB, std::string::npos) == 0;
}

// Colon to POSIX and back, and POSIX to colon and back.
void CheckConversions(const std::string& path)
{
    char once[4096], twice[4096];
    if (QMColonPathToPosix(path.c_str(), once, sizeof once) == noErr) {
        // The volume's name alone names its root, which converts back as "Volume:"; the
        // volume's name is matched in any case and comes back as the volume spells it.
        std::string want = path.find(':') == std::string::npos ? path + ":" : path;
        if (QMPosixToColonPath(once, twice, sizeof twice) != noErr || !SameColonPath(want, twice))
            __builtin_trap();
    }
    if (QMPosixToColonPath(path.c_str(), once, sizeof once) == noErr) {
        if (QMColonPathToPosix(once, twice, sizeof twice) != noErr)
            __builtin_trap();
        // Repeated and trailing slashes are not kept; the second conversion is exact.
        char third[4096];
        if (QMPosixToColonPath(twice, third, sizeof third) != noErr || strcmp(once, third) != 0)
            __builtin_trap();
    }
    char small[8];
    QMColonPathToPosix(path.c_str(), small, sizeof small);   // too small: must stay in bounds
    QMPosixToColonPath(path.c_str(), small, sizeof small);
}

void CheckTranslation(const std::string& path)
{
    CString text(const_cast<char*>(path.c_str()));
    COS_FileSystem translator(&text);
    COS_FileSystem copy(const_cast<char*>(path.c_str()));
}

// abs2rel and rel2abs: a path made relative to a base resolves against it to the same path
// (when both are plain absolute paths without "." or ".." elements and repeated slashes).
bool Plain(const std::string& p)
{
    if (p.empty() || p[0] != '/' || p.find("//") != std::string::npos)
        return false;
    return p.find("/./") == std::string::npos && p.find("/../") == std::string::npos &&
           (p.size() < 2 || p.compare(p.size() - 2, 2, "/.") != 0) &&
           (p.size() < 3 || p.compare(p.size() - 3, 3, "/..") != 0);
}

void CheckRelative(const std::string& path, const std::string& base)
{
    char relative[4096], absolute[4096];
    bool made = abs2rel(path.c_str(), base.c_str(), relative, sizeof relative) != nullptr;
    rel2abs(path.c_str(), base.c_str(), absolute, sizeof absolute);
    char tiny[4];
    abs2rel(path.c_str(), base.c_str(), tiny, sizeof tiny);
    rel2abs(path.c_str(), base.c_str(), tiny, sizeof tiny);
    if (made && Plain(path) && Plain(base)) {
        if (rel2abs(relative, base.c_str(), absolute, sizeof absolute) == nullptr)
            __builtin_trap();
        std::string want = path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
        std::string got = absolute;
        if (got.size() > 1 && got.back() == '/')
            got.pop_back();
        if (got != want)
            __builtin_trap();
    }
}

void CheckHelpers(const std::string& path, const std::string& name)
{
    CString a(const_cast<char*>(path.c_str())), folder, file;
    ZIM_ExtractPath(a, &folder);
    short found = ZIM_ExtractFileName(a, &file);
    if (strcmp(a.Get(), path.c_str()) != 0)
        __builtin_trap();   // both wrote elsewhere: the path stays
    if (found == 1 && !path.empty() && path.back() != ':' && path[0] != '\\' && path.find(":\\") != 1) {
        std::string joined = std::string(folder.Get()) + file.Get();
        if (joined != path)
            __builtin_trap();   // a colon path is its folder and its name
    }
    CString inPlace(const_cast<char*>(path.c_str()));
    ZIM_ExtractPath(inPlace, nullptr);
    CString named(const_cast<char*>(path.c_str()));
    ZIM_ExtractFileName(named, nullptr);
    CString cut(const_cast<char*>(path.c_str()));
    long dot = ZIM_RemoveSuffix(cut);
    if (dot >= 0 && (static_cast<size_t>(dot) >= path.size() || path[dot] != '.' || cut.Len() != dot))
        __builtin_trap();
    if (dot < 0 && path.find('.') != std::string::npos)
        __builtin_trap();
    CString valid;
    ZIM_MakeValidPath(valid, const_cast<char*>(path.c_str()), const_cast<char*>(name.c_str()));
    if (valid.Get() != nullptr && strstr(valid.Get(), "::") != nullptr)
        __builtin_trap();
}

// A URL's file path, made into a file URL again, gives the same path; escaping a text and
// replacing the escapes gives the text back.
void CheckURL(const std::string& text)
{
    CFStringRef cf = MakeCF(text);
    if (cf == nullptr)
        return;
    CFURLRef url = CFURLCreateWithString(nullptr, cf, nullptr);
    if (url != nullptr) {
        UInt8 first[4096], second[4096];
        if (CFURLGetFileSystemRepresentation(url, true, first, sizeof first) && first[0] == '/') {
            CFURLRef again = QMCreateFileURL(reinterpret_cast<char*>(first), false);
            if (again == nullptr || !CFURLGetFileSystemRepresentation(again, true, second, sizeof second) ||
                strcmp(reinterpret_cast<char*>(first), reinterpret_cast<char*>(second)) != 0)
                __builtin_trap();
            CFRelease(again);
        }
        UInt8 tiny[3];
        CFURLGetFileSystemRepresentation(url, true, tiny, sizeof tiny);
        if (CFURLRef parent = CFURLCreateCopyDeletingLastPathComponent(nullptr, url))
            CFRelease(parent);
        CFRelease(url);
    }
    CFStringRef escaped = CFURLCreateStringByAddingPercentEscapes(nullptr, cf, nullptr, nullptr, kCFStringEncodingUTF8);
    if (escaped == nullptr)
        __builtin_trap();   // every valid UTF-8 text has an escaped form
    CFStringRef back =
        CFURLCreateStringByReplacingPercentEscapesUsingEncoding(nullptr, escaped, CFSTR(""), kCFStringEncodingUTF8);
    std::string restored, original;
    if (!TextOf(back, restored) || !TextOf(cf, original) || restored != original)
        __builtin_trap();
    CFRelease(back);
    CFRelease(escaped);
    if (CFStringRef raw = CFURLCreateStringByReplacingPercentEscapesUsingEncoding(nullptr, cf, CFSTR(""),
                                                                                   kCFStringEncodingUTF8))
        CFRelease(raw);
    CFRelease(cf);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = SetUp();
    (void)ready;
    if (size > 4000)
        return 0;
    std::string all(reinterpret_cast<const char*>(data), size);
    size_t zero = all.find('\0');
    std::string path = all.substr(0, zero);
    std::string other = zero == std::string::npos ? std::string("/Users/anna") : all.substr(zero + 1);
    other = other.substr(0, other.find('\0'));

    CheckConversions(path);
    CheckTranslation(path);
    CheckRelative(path, other);
    CheckHelpers(path, other);
    CheckURL(path);
    return 0;
}
