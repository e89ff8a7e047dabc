// IMAC_FileSystem.cpp — the file-system service's location: its three forms (URL, file
// reference, path text) and how each is derived from the others, and the path and name
// operations (full path, folder path, parent, file name, suffix) in the three path styles.
#include "platform/IMAC_FileSystem.h"

#include <CoreFoundation/CFURL.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "IOS_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "QMExtensions.h"

namespace {

constexpr size_t kPathRoom = 4096 + 8;

// Whether an absolute path is in its standard form already: no empty, "." or ".." element
// and no closing slash, as nearly every path the scan and the relink ask about is.
bool AlreadyStandard(std::string_view p)
{
    if (p.empty() || p[0] != '/')
        return false;
    if (p.size() == 1)
        return true;
    auto endsAt = [&](size_t k) { return k == p.size() || p[k] == '/'; };
    // Only what follows each slash matters: the slashes are found by the C library's search.
    for (size_t i = 0; i < p.size();) {
        const void* slash = memchr(p.data() + i, '/', p.size() - i);
        if (slash == nullptr)
            break;
        const size_t j = static_cast<size_t>(static_cast<const char*>(slash) - p.data()) + 1;  // the element after it
        if (endsAt(j) || (p[j] == '.' && (endsAt(j + 1) || (p[j + 1] == '.' && endsAt(j + 2)))))
            return false;
        i = j;
    }
    return true;
}

// "/a/./b//c/../d/" as "/a/b/d": the text form a URL gives a path, without looking at disk.
std::string Standardized(const std::string& absolute)
{
    if (AlreadyStandard(absolute))
        return absolute;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= absolute.size()) {
        size_t slash = absolute.find('/', start);
        if (slash == std::string::npos)
            slash = absolute.size();
        std::string part = absolute.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out;
    for (const std::string& part : parts)
        out += "/" + part;
    return out.empty() ? std::string("/") : out;
}

std::string UTF8OfCFString(CFStringRef text, bool* ok)
{
    CFIndex length = CFStringGetLength(text);
    CFIndex bytes = 0;
    *ok = CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false, nullptr, 0, &bytes) == length;
    std::string out(static_cast<size_t>(bytes), '\0');
    if (*ok)
        CFStringGetBytes(text, CFRangeMake(0, length), kCFStringEncodingUTF8, 0, false,
                         reinterpret_cast<UInt8*>(out.data()), bytes, &bytes);
    return out;
}

// The slash form of a path text: absolute as it is, relative from the current directory.
bool PosixOfSlashText(const std::string& text, std::string* posix)
{
    if (text.empty())
        return false;
    if (text[0] == '/') {
        *posix = Standardized(text);
        return true;
    }
    char cwd[PATH_MAX];
    if (getcwd(cwd, sizeof cwd) == nullptr)
        return false;
    *posix = Standardized(std::string(cwd) + "/" + text);
    return true;
}

bool PosixOfColonText(const std::string& text, std::string* posix)
{
    char out[kPathRoom];
    if (QMColonPathToPosix(text.c_str(), out, sizeof out) != noErr)
        return false;
    *posix = Standardized(out);
    return true;
}

std::string ParentOfPosix(const std::string& posix)
{
    size_t slash = posix.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : posix.substr(0, slash);
}

std::string LastOfPosix(const std::string& posix)
{
    return posix.substr(posix.find_last_of('/') + 1);
}

// A POSIX path becomes its last element as the user sees it, a ':' of the POSIX name shown
// as '/'; false (the path unchanged) when it ends in '/' (the root).
bool MakeShownName(std::string& posix)
{
    size_t start = posix.find_last_of('/') + 1;
    if (start >= posix.size())
        return false;
    posix.erase(0, start);
    for (char& c : posix)
        if (c == ':')
            c = '/';
    return true;
}

// How much of a path names the folder that holds it: up to its last '/', which the root's
// entries keep (1 also for a path without any).
size_t ParentLength(const std::string& posix)
{
    size_t slash = posix.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? 1 : slash;
}

// posix becomes the folder that holds it, without a new block.
void TrimToParent(std::string& posix)
{
    posix.resize(ParentLength(posix));
    posix[0] = '/';
}

// GetPath answers an item itself when it is a plain folder, else the folder that holds it.
bool IsPlainFolder(long info)
{
    return (info & kOSInfoFolder) != 0 && (info & kOSInfoApplication) == 0;
}

// Whether a path text is in slash form: a '/' that comes before any ':'.
bool IsSlashForm(const unsigned short* text, long length)
{
    for (long i = 0; i < length; ++i) {
        if (text[i] == '/')
            return true;
        if (text[i] == ':')
            return false;
    }
    return false;
}

}  // namespace

// --- Shared conversions ---

bool IMAC_PathInStyle(const std::string& posix, long style, std::string& out)
{
    switch (style) {
    case kOSPathStyleSlash:
        out = posix;
        return true;
    case kOSPathStyleColon: {
        char colon[kPathRoom];
        if (QMPosixToColonPath(posix.c_str(), colon, sizeof colon) != noErr)
            return false;
        out = colon;
        // A folder's colon path carries no trailing ':'; the root is the volume name alone.
        if (out.size() > 1 && out.back() == ':')
            out.pop_back();
        return true;
    }
    case kOSPathStyleBackslash:
        out = posix;
        for (char& c : out)
            if (c == '/')
                c = '\\';
        return true;
    default:
        return false;
    }
}

short IMAC_SetPathInStyle(IOS_WString* out, const std::string& posix, long style)
{
    std::string text;
    if (!IMAC_PathInStyle(posix, style, text) || text.empty())
        return kZIMErr_NoPathOrName;
    return IMAC_SetWideFromUTF8(out, text);
}

short IMAC_SetWideFromUTF8(IOS_WString* out, const std::string& utf8)
{
    if (out == nullptr)
        return kZIMErr_Missing;
    // Short texts (every usual path) are converted without a heap block.
    unsigned short shortUnits[512];
    std::vector<unsigned short> longUnits;
    unsigned short* units = shortUnits;
    if (utf8.size() + 1 > sizeof shortUnits / sizeof shortUnits[0]) {
        longUnits.resize(utf8.size() + 1);
        units = longUnits.data();
    }
    size_t count = 0;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    size_t n = utf8.size();
    for (size_t i = 0; i < n;) {
        if (s[i] < 0x80) {   // the usual case: ASCII
            units[count++] = s[i++];
            continue;
        }
        // A broken sequence becomes one U+FFFD per byte; a complete but ill-formed one
        // (overlong, surrogate, above U+10FFFF) one U+FFFD for the whole sequence.
        QMUTF8Unit u = QMUTF8Read(s + i, n - i);
        count += QMUTF16Put(u.valid ? u.cp : 0xFFFD, units + count);
        i += u.length;
    }
    units[count] = 0;
    return out->Set(units, static_cast<long>(count));
}

std::string IMAC_UTF8OfWide(IOS_WString* text)
{
    std::string out;
    if (text == nullptr)
        return out;
    const unsigned short* u = text->Get();
    long n = text->Len();
    for (size_t i = 0; u != nullptr && n > 0 && i < static_cast<size_t>(n);) {
        size_t units = 1;
        uint32_t cp = QMUTF16Read(u, i, static_cast<size_t>(n), &units);
        unsigned char bytes[4];
        out.append(reinterpret_cast<char*>(bytes), QMUTF8Put(cp, bytes));
        i += units;
    }
    return out;
}

IMAC_PathKind IMAC_KindOfPath(IOS_WString* path)
{
    if (path == nullptr)
        return kIMAC_PathNothing;
    const long length = path->Len();
    const unsigned short* units = path->Get();
    if (length <= 0 || units == nullptr)
        return kIMAC_PathNothing;
    std::string posix;
    const char* look = nullptr;
    const bool slashForm = IsSlashForm(units, length);
    // A colon path of ASCII units (every path a relink asks about, as a rule) goes to its
    // POSIX form in one walk, and is looked at from the buffer when it is standard already;
    // any other text through its UTF-8, as the byte form does.
    char direct[kPathRoom];
    OSErr directErr = noErr;
    if (!slashForm && QMColonUnitsToPosix(units, static_cast<size_t>(length), direct, sizeof direct, &directErr)) {
        if (directErr != noErr)
            return kIMAC_PathNothing;
        if (AlreadyStandard(direct))
            look = direct;
        else
            posix = Standardized(direct);
    } else {
        std::string text = IMAC_UTF8OfWide(path);
        if (!(slashForm ? PosixOfSlashText(text, &posix) : PosixOfColonText(text, &posix)))
            return kIMAC_PathNothing;
    }
    if (look == nullptr)
        look = posix.c_str();
    struct stat st;
    if (stat(look, &st) == 0)
        return S_ISDIR(st.st_mode) ? kIMAC_PathFolder : kIMAC_PathFile;
    return lstat(look, &st) == 0 ? kIMAC_PathFile : kIMAC_PathNothing;
}

// --- Life and forms ---

IMAC_FileSystem::~IMAC_FileSystem()
{
    StopIterator();
    DropForms();
}

void IMAC_FileSystem::Release()
{
    delete this;
}

void IMAC_FileSystem::DropForms()
{
    if (mURL != nullptr)
        CFRelease(mURL);
    if (mPathText != nullptr)
        CFRelease(mPathText);
    mURL = nullptr;
    mPathText = nullptr;
    mFlags = 0;
    mWalkInfoValid = false;
    mRefPathValid = false;
    mRefPending = false;
}

bool IMAC_FileSystem::MakeHeldRef()
{
    if (!mRefPending)
        return true;
    if (QMFSRefFromResolvedPath(mRefPath.c_str(), &mRef) != noErr)
        return false;
    mRefPending = false;
    return true;
}

void IMAC_FileSystem::KeepOnlyRef(const FSRef& ref)
{
    FSRef copy = ref;   // ref may be our own
    DropForms();
    mRef = copy;
    mRefPending = false;
    mFlags = kRefValid | kPathSlash;
}

void IMAC_FileSystem::SetCFURL(CFURLRef url)
{
    if (mURL != nullptr && mURL != url)
        CFRelease(mURL);
    mURL = url;
    mWalkInfoValid = false;
    if (url != nullptr)
        mFlags |= kURLValid;
    else
        mFlags &= ~static_cast<uint32_t>(kURLValid);
}

void IMAC_FileSystem::SetStrRef(CFStringRef text, bool slash)
{
    if (mPathText != nullptr && mPathText != text)
        CFRelease(mPathText);
    mPathText = text;
    mWalkInfoValid = false;
    mFlags &= ~static_cast<uint32_t>(kPathValid | kPathSlash);
    if (text != nullptr)
        mFlags |= kPathValid | (slash ? static_cast<uint32_t>(kPathSlash) : 0u);
}

void IMAC_FileSystem::SetFSRef(const FSRef* ref)
{
    if (ref == nullptr)
        return;
    mRef = *ref;
    mWalkInfoValid = false;
    mRefPathValid = false;
    mRefPending = false;
    mFlags |= kRefValid;
}

IOS_FileSystem* IMAC_FileSystem::Clone()
{
    auto* clone = new IMAC_FileSystem;
    FSRef ref;
    if (GetFSRef(&ref) == 0) {
        clone->SetFSRef(&ref);
        clone->mFlags |= kPathSlash;
        return clone;
    }
    CFStringRef text = GetStrRef();
    if (text != nullptr)
        clone->SetStrRef(CFStringCreateCopy(kCFAllocatorDefault, text), (mFlags & kPathSlash) != 0);
    return clone;
}

short IMAC_FileSystem::Initialize(IOS_WString* path, CFURLRef url, FSRef* ref)
{
    DropForms();
    if (path != nullptr) {
        CFStringRef text = ZIM_IOS_WString2CFString(path);
        if (text != nullptr)
            SetStrRef(text, IsSlashForm(path->Get(), path->Len()));
    }
    if (url != nullptr)
        SetCFURL(url);
    SetFSRef(ref);
    return 0;
}

short IMAC_FileSystem::LocationPath(std::string& posix)
{
    if (mFlags & kRefValid) {
        if (mRefPathValid) {
            posix.assign(mRefPath);
            return 0;
        }
        char path[kPathRoom];
        if (FSRefMakePath(&mRef, reinterpret_cast<UInt8*>(path), sizeof path) == noErr) {
            mRefPath.assign(path);
            mRefPathValid = true;
            posix.assign(mRefPath);
            return 0;
        }
    }
    if (mFlags & kURLValid) {
        UInt8 path[kPathRoom];
        if (CFURLGetFileSystemRepresentation(mURL, true, path, sizeof path)) {
            posix = Standardized(reinterpret_cast<char*>(path));
            return 0;
        }
    }
    if (mFlags & kPathValid) {
        bool ok = false;
        std::string text = UTF8OfCFString(mPathText, &ok);
        if (ok && ((mFlags & kPathSlash) ? PosixOfSlashText(text, &posix) : PosixOfColonText(text, &posix)))
            return 0;
    }
    return kZIMErr_NotFound;
}

CFURLRef IMAC_FileSystem::GetCFURL()
{
    if (mFlags & kURLValid)
        return mURL;
    CFURLRef url = nullptr;
    std::string posix;
    if ((mFlags & kPathValid) && LocationPath(posix) == 0) {
        // A URL made from path text is always marked as a folder's.
        CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, posix.c_str(), kCFStringEncodingUTF8);
        if (text != nullptr) {
            url = CFURLCreateWithFileSystemPath(kCFAllocatorDefault, text, kCFURLPOSIXPathStyle, true);
            CFRelease(text);
        }
    } else if ((mFlags & kRefValid) && MakeHeldRef()) {
        url = CFURLCreateFromFSRef(kCFAllocatorDefault, &mRef);
    }
    if (url != nullptr) {
        bool keep = mWalkInfoValid;
        SetCFURL(url);
        mWalkInfoValid = keep;   // the same location in another form
    }
    return url;
}

short IMAC_FileSystem::GetFSRef(FSRef* out)
{
    if (!(mFlags & kRefValid)) {
        std::string posix;
        if (LocationPath(posix) != 0)
            return fnfErr;
        FSRef ref;
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(posix.c_str()), &ref, nullptr) != noErr)
            return fnfErr;
        mRef = ref;
        mRefPathValid = false;
        mRefPending = false;
        mFlags |= kRefValid;
    } else {
        // A held reference still has to name something that is there.
        FSCatalogInfo info;
        if (!MakeHeldRef() || FSGetCatalogInfo(&mRef, kFSCatInfoNone, &info, nullptr, nullptr, nullptr) != noErr)
            return fnfErr;
    }
    if (out != nullptr)
        *out = mRef;
    return 0;
}

CFStringRef IMAC_FileSystem::GetStrRef()
{
    if (mFlags & kPathValid)
        return mPathText;
    std::string posix;
    if (LocationPath(posix) != 0)
        return nullptr;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, posix.c_str(), kCFStringEncodingUTF8);
    if (text != nullptr) {
        bool keep = mWalkInfoValid;
        SetStrRef(text, true);
        mWalkInfoValid = keep;
    }
    return text;
}

short IMAC_FileSystem::GetCFURLRef(CFURLRef* out)
{
    CFURLRef url = GetCFURL();
    if (out != nullptr)
        *out = url;
    return url != nullptr ? 0 : static_cast<short>(kZIMErr_NotFound);
}

// --- Paths and names ---

short IMAC_FileSystem::GetFullPath(IOS_WString* out, long style)
{
    std::string posix;
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    return IMAC_SetPathInStyle(out, posix, style);
}

short IMAC_FileSystem::FolderPath(std::string& posix)
{
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    long info = 0;
    if (mWalkInfoValid)
        info = mWalkInfo;
    else if (Information(info) != 0)
        info = 0;   // not there: the folder that would hold it
    if (!IsPlainFolder(info))
        TrimToParent(posix);
    return 0;
}

size_t IMAC_FileSystem::WalkEntryFolderLength() const
{
    return IsPlainFolder(mWalkInfo) ? mRefPath.size() : ParentLength(mRefPath);
}

short IMAC_FileSystem::GetPath(IOS_WString* out, long style)
{
    std::string& posix = mScratch;   // a walk asks for every entry: no new block each time
    short err = FolderPath(posix);
    if (err != 0)
        return err;
    // The entries of one folder come one after the other in a walk: its colon path is made
    // once for all of them.
    bool walking = mIterator != nullptr || mChild != nullptr;
    if (walking && style == kOSPathStyleColon && !mColonText.empty() && posix == mColonFolder) {
        if (out == nullptr)
            return kZIMErr_Missing;
        return out->Set(mColonText.data(), static_cast<long>(mColonText.size()) - 1);
    }
    err = IMAC_SetPathInStyle(out, posix, style);
    if (err == 0 && walking && style == kOSPathStyleColon && out->Get() != nullptr && out->Len() > 0) {
        // Kept converted, with its terminating zero: the next entries of the folder copy the
        // units as they are.
        mColonFolder = posix;
        mColonText.assign(out->Get(), out->Get() + out->Len());
        mColonText.push_back(0);
    }
    return err;
}

short IMAC_FileSystem::GetParentPath(IOS_WString* out, long style)
{
    std::string posix;
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    if (posix == "/")
        return kZIMErr_NoPathOrName;
    return IMAC_SetPathInStyle(out, ParentOfPosix(posix), style);
}

short IMAC_FileSystem::GetParentFSRef(FSRef* out)
{
    std::string posix;
    if (LocationPath(posix) != 0 || posix == "/")
        return fnfErr;
    FSRef ref;
    std::string parent = ParentOfPosix(posix);
    if (FSPathMakeRef(reinterpret_cast<const UInt8*>(parent.c_str()), &ref, nullptr) != noErr)
        return fnfErr;
    if (out != nullptr)
        *out = ref;
    return 0;
}

short IMAC_FileSystem::GetFileName(IOS_WString* out)
{
    std::string& posix = mScratch;
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    if (!MakeShownName(posix))
        return kZIMErr_NoPathOrName;
    return IMAC_SetWideFromUTF8(out, posix);
}

bool IMAC_FileSystem::WalkEntryPathIsUTF8() const
{
    // Asked of every file a search walks over, and nearly every path is ASCII: eight bytes at
    // a time are looked at for a byte outside it, and the full check starts where one is.
    const auto* p = reinterpret_cast<const unsigned char*>(mRefPath.data());
    const size_t n = mRefPath.size();
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t block = 0;
        memcpy(&block, p + i, sizeof block);
        if ((block & 0x8080808080808080ULL) != 0)
            break;
    }
    return QMUTF8IsValid(p + i, n - i);
}

bool IMAC_FileSystem::WalkEntryNameUTF8(std::string& out) const
{
    const size_t start = mRefPath.rfind('/') + 1;
    if (start >= mRefPath.size())
        return false;
    // One pass shows the colons and tells whether any byte is outside ASCII, the only names
    // that need the full check.
    out.assign(mRefPath, start, std::string::npos);
    bool ascii = true;
    for (char& c : out) {
        if (c == ':')
            c = '/';
        else if ((c & 0x80) != 0)
            ascii = false;
    }
    return ascii || QMUTF8IsValid(reinterpret_cast<const unsigned char*>(out.data()), out.size());
}

short IMAC_FileSystem::GetSuffix(IOS_WString* out)
{
    std::string posix;
    short err = LocationPath(posix);
    if (err != 0)
        return err;
    std::string name = LastOfPosix(posix);
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot + 1 >= name.size())
        return kZIMErr_NoPathOrName;
    std::string suffix = name.substr(dot + 1);
    for (char& c : suffix)
        if (c == ':')
            c = '/';
    return IMAC_SetWideFromUTF8(out, suffix);
}
