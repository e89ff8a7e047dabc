// CFBundle.cpp — bundle objects: the folder and executable name of a bundle, its executable
// loaded with dlopen and looked up with dlsym, and its resource map opened read-only.
#include "CoreFoundation/CFBundle.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <string>

#include "CoreFoundation/CFData.h"
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFPropertyList.h"
#include "CoreServices/Resources.h"
#include "QMExtensions.h"

struct QMCFBundle : QMCFObject {
    QMCFBundle();
    ~QMCFBundle() override;

    std::string mFolder;      // POSIX path of the bundle folder, no trailing '/'
    std::string mExecutable;  // file name inside Contents/MacOS and stem of the resource file
    void* mCode = nullptr;    // dlopen handle while the executable is loaded
};

namespace {

// Bundle objects alive now: the resource-map calls refuse anything else, so a number passed
// where a bundle belongs cannot be taken for one.
std::set<const QMCFBundle*>& LiveBundles()
{
    static std::set<const QMCFBundle*>* sLive = new std::set<const QMCFBundle*>;
    return *sLive;
}

bool IsLive(CFBundleRef bundle)
{
    return bundle != nullptr && LiveBundles().count(bundle) != 0;
}

bool IsFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A name that stays inside its folder: not empty, no '/', not "." or "..".
bool IsPlainFileName(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

bool ReadSmallFile(const std::string& path, std::string* bytes)
{
    int fd = QMOpenRegularFile(path.c_str(), O_RDONLY | O_NOFOLLOW);
    if (fd < 0)
        return false;
    char buffer[4096];
    bool ok = true;
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (static_cast<CFIndex>(bytes->size()) + n > kQMMaxPropertyListBytes) {
            ok = false;
            break;
        }
        bytes->append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return ok;
}

// The Info.plist's CFBundleExecutable, or the empty text when it has none usable.
std::string ExecutableFromInfoPlist(const std::string& folder)
{
    std::string xml;
    if (!ReadSmallFile(folder + "/Contents/Info.plist", &xml))
        return std::string();
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(xml.data()),
                                  static_cast<CFIndex>(xml.size()));
    if (data == nullptr)
        return std::string();
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (plist == nullptr)
        return std::string();
    std::string name;
    if (CFGetTypeID(plist) == CFDictionaryGetTypeID()) {
        const void* value = CFDictionaryGetValue(static_cast<CFDictionaryRef>(plist), CFSTR("CFBundleExecutable"));
        char buffer[256];
        if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID() &&
            CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingUTF8))
            name = buffer;
    }
    CFRelease(plist);
    return IsPlainFileName(name) ? name : std::string();
}

std::string StemOf(const std::string& folder)
{
    std::string name = folder.substr(folder.rfind('/') + 1);
    size_t dot = name.rfind('.');
    return dot != std::string::npos && dot > 0 ? name.substr(0, dot) : name;
}

}  // namespace

QMCFBundle::QMCFBundle() : QMCFObject(kQMCFTypeBundle)
{
    LiveBundles().insert(this);
}

QMCFBundle::~QMCFBundle()
{
    LiveBundles().erase(this);
}

CFTypeID CFBundleGetTypeID()
{
    return kQMCFTypeBundle;
}

CFBundleRef CFBundleCreate(CFAllocatorRef, CFURLRef bundleURL)
{
    UInt8 path[PATH_MAX];
    if (bundleURL == nullptr || !CFURLGetFileSystemRepresentation(bundleURL, true, path, sizeof path))
        return nullptr;
    std::string folder(reinterpret_cast<char*>(path));
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (!IsFolder(folder))
        return nullptr;
    QMCFBundle* bundle = new QMCFBundle;
    bundle->mFolder = folder;
    bundle->mExecutable = ExecutableFromInfoPlist(folder);
    if (bundle->mExecutable.empty())
        bundle->mExecutable = StemOf(folder);
    return bundle;
}

Boolean CFBundleLoadExecutable(CFBundleRef bundle)
{
    if (!IsLive(bundle))
        return false;
    if (bundle->mCode == nullptr) {
        std::string path = bundle->mFolder + "/Contents/MacOS/" + bundle->mExecutable;
        // Bound lazily, as the platform loads a bundle: each function the executable calls is
        // looked up when it is first called, not all of them (most never) at load.
        bundle->mCode = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
    }
    return bundle->mCode != nullptr;
}

CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle)
{
    return IsLive(bundle) ? QMCreateFileURL(bundle->mFolder.c_str(), true) : nullptr;
}

CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle)
{
    return IsLive(bundle) ? QMCreateFileURL((bundle->mFolder + "/Contents/MacOS/" + bundle->mExecutable).c_str(), false) : nullptr;
}

Boolean CFBundleIsExecutableLoaded(CFBundleRef bundle)
{
    return IsLive(bundle) && bundle->mCode != nullptr;
}

void CFBundleUnloadExecutable(CFBundleRef bundle)
{
    if (!IsLive(bundle) || bundle->mCode == nullptr)
        return;
    dlclose(bundle->mCode);
    bundle->mCode = nullptr;
}

void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName)
{
    char name[256];
    if (functionName == nullptr || !CFStringGetCString(functionName, name, sizeof name, kCFStringEncodingUTF8))
        return nullptr;
    if (!CFBundleLoadExecutable(bundle))
        return nullptr;
    return dlsym(bundle->mCode, name);
}

short CFBundleOpenBundleResourceMap(CFBundleRef bundle)
{
    if (!IsLive(bundle)) {
        // No bundle to look into: answered like a missing file.
        UseResFile(-1);  // leaves resFNotFound in ResError
        return -1;
    }
    std::string path = bundle->mFolder + "/Contents/Resources/" + bundle->mExecutable + ".rsrc";
    return QMOpenResFileAtPath(path.c_str(), 1);
}

void CFBundleCloseBundleResourceMap(CFBundleRef, short refNum)
{
    CloseResFile(refNum);
}
