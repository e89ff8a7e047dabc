// OS_FindApplication.cpp — the applications folder read in bytewise name order; each
// bundle's package information and version from its Contents folder.
#include "platform/OS_FindApplication.h"

#include <dirent.h>

#include <CoreFoundation/CoreFoundation.h>
#include <CoreFoundation/CFBundle.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/IUNI_WString.h"
#include "foundation/OS_ColonPaths.h"
#include "foundation/UOS_FileSystem.h"
#include "platform/OS_UserInterface.h"

namespace {

const UInt32 kApplicationType = 0x4150504C;  // 'APPL'
const long kEntriesPerDispatch = 50;

struct Version {
    unsigned short major = 0, minor = 0, bugFix = 0;
    bool operator<=(const Version& o) const
    {
        if (major != o.major)
            return major < o.major;
        if (minor != o.minor)
            return minor < o.minor;
        return bugFix <= o.bugFix;
    }
};

Version ParseVersion(const std::string& text)
{
    Version v;
    unsigned short* parts[3] = {&v.major, &v.minor, &v.bugFix};
    size_t start = 0;
    for (int i = 0; i < 3 && start <= text.size(); ++i) {
        size_t dot = text.find('.', start);
        *parts[i] = static_cast<unsigned short>(strtoul(text.substr(start, dot - start).c_str(), nullptr, 10));
        if (dot == std::string::npos)
            break;
        start = dot + 1;
    }
    return v;
}

struct Application {
    std::string posixPath;
    std::string colonPath;
    std::string versionText;
};

CFURLRef UrlOf(const std::string& posix)
{
    CFStringRef text = CFStringCreateWithCString(nullptr, posix.c_str(), kCFStringEncodingUTF8);
    if (text == nullptr)
        return nullptr;
    CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
    CFRelease(text);
    return url;
}

std::string VersionTextOf(CFURLRef url)
{
    std::string out;
    CFDictionaryRef info = CFBundleCopyInfoDictionaryInDirectory(url);
    if (info == nullptr)
        return out;
    for (CFStringRef key : {CFSTR("CFBundleShortVersionString"), CFSTR("CFBundleVersion")}) {
        const void* value = CFDictionaryGetValue(info, key);
        char buffer[256];
        if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() &&
            CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingMacRoman)) {
            out = buffer;
            break;
        }
    }
    CFRelease(info);
    return out;
}

// Every application of the creator in the applications folder, in name order. Pending
// events run after every 50 entries read. False when the folder cannot be found.
bool Applications(unsigned long creator, std::vector<Application>& found)
{
    CString folder;
    if (OS_FindFolder(&folder, const_cast<char*>("%SysApplication%")) != 0)
        return false;
    CString posixFolder;
    if (OS_PosixPathOfColonPath(folder.Get(), posixFolder) != 0)
        return false;
    std::string base = posixFolder.Get();
    if (base.empty() || base.back() != '/')
        base += '/';
    DIR* dir = opendir(base.c_str());
    if (dir == nullptr)
        return false;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    long seen = 0;
    for (const std::string& name : names) {
        if (++seen % kEntriesPerDispatch == 0)
            OS_DispatcheEvents();
        Application app;
        app.posixPath = base + name;
        CFURLRef url = UrlOf(app.posixPath);
        if (url == nullptr)
            continue;
        UInt32 type = 0, signature = 0;
        bool match = CFBundleGetPackageInfoInDirectory(url, &type, &signature) && type == kApplicationType &&
                     signature == static_cast<UInt32>(creator);
        if (match)
            app.versionText = VersionTextOf(url);
        CFRelease(url);
        CString colon;
        colon.Set(const_cast<char*>(app.posixPath.c_str()));
        if (!match || colon.ConvertUnixPathToMac(1) != 0)
            continue;
        app.colonPath = colon.Get();
        while (!app.colonPath.empty() && app.colonPath.back() == ':')
            app.colonPath.pop_back();
        found.push_back(app);
    }
    return true;
}

std::string FirstApplication(unsigned long creator)
{
    std::vector<Application> found;
    Applications(creator, found);
    return found.empty() ? std::string() : found.front().colonPath;
}

std::string VersionRows(unsigned long creator, const std::string& lowest, const std::string& highest)
{
    Version low = ParseVersion(lowest), high = ParseVersion(highest);
    std::string rows;
    if (low.major == 0 || high.major == 0)
        return rows;
    std::vector<Application> found;
    Applications(creator, found);
    for (const Application& app : found) {
        if (app.versionText.empty())
            continue;
        Version v = ParseVersion(app.versionText);
        if (!(low <= v) || !(v <= high))
            continue;
        char numbers[64];
        snprintf(numbers, sizeof numbers, "%ld.%ld.%ld\t", static_cast<long>(v.major), static_cast<long>(v.minor),
                 static_cast<long>(v.bugFix));
        rows += numbers + app.versionText + "\t" + app.colonPath + "\r";
    }
    return rows;
}

std::string Ascii(IOS_WString* text)
{
    char* s = text != nullptr ? text->GetASCII() : nullptr;
    return s != nullptr ? s : "";
}

}  // namespace

short OS_ShellFindApplicationByType(IOS_String* out, long, unsigned long creator)
{
    if (out != nullptr)
        out->Set(const_cast<char*>(""));
    std::string path = FirstApplication(creator);
    if (path.empty())
        return fnfErr;
    if (out != nullptr)
        out->Set(path.data());
    return 0;
}

short OS_ShellFindApplicationByTypeW(IOS_WString* out, long, unsigned long creator)
{
    if (out != nullptr)
        out->SetNil();
    std::string path = FirstApplication(creator);
    if (path.empty())
        return fnfErr;
    if (out != nullptr)
        out->SetASCII(path.data(), -1);
    return 0;
}

short OS_FindApplicationByVersion(char*, unsigned long creator, CString* out, char* lowest, char* highest)
{
    std::string rows = VersionRows(creator, lowest != nullptr ? lowest : "", highest != nullptr ? highest : "");
    if (out != nullptr && !rows.empty())
        out->Set(const_cast<char*>((std::string(out->Get() != nullptr ? out->Get() : "") + rows).c_str()));
    return out == nullptr || rows.empty() ? static_cast<short>(fnfErr) : 0;
}

short OS_FindApplicationByVersionW(IOS_WString*, unsigned long creator, IOS_WString* out, IOS_WString* lowest,
                                   IOS_WString* highest)
{
    std::string rows = VersionRows(creator, Ascii(lowest), Ascii(highest));
    if (out != nullptr && !rows.empty()) {
        std::string all = Ascii(out) + rows;
        out->SetASCII(all.data(), -1);
    }
    return out == nullptr || rows.empty() ? static_cast<short>(fnfErr) : 0;
}
