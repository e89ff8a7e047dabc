// UCSFile.cpp — CSFile and the conversions between host files and colon paths.
#include "CSFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "CoreFoundation/CFString.h"
#include "QMExtensions.h"
#include "layouthost/LHLinks.h"

namespace {

// Longest path either form may take here.
constexpr size_t kMaxPathBytes = 4096;

}  // namespace

namespace {

// The host path of the colon path of `length` units into file: nearly all paths are ASCII,
// and those are converted from their units straight away; others go through their UTF-8.
// *utf8Bytes (when given) takes the colon path's length in UTF-8.
bool ColonUnitsToSysFile(const char16_t* units, size_t length, CSFile& file, size_t* utf8Bytes = nullptr)
{
    file.path.clear();
    // An ASCII path is as long in UTF-8 as in units, and others are longer.
    if (length == 0 || length >= kMaxPathBytes)
        return false;
    // On the stack and not cleared: every box of a relink converts its path.
    char out[kMaxPathBytes];
    OSErr err = noErr;
    size_t bytes = length;
    if (!QMColonUnitsToPosix(reinterpret_cast<const UniChar*>(units), length, out, sizeof out, &err)) {
        std::string utf8;
        lh::AppendUTF8(utf8, units, length);
        if (utf8.size() >= kMaxPathBytes)
            return false;
        err = QMColonPathToPosix(utf8.c_str(), out, sizeof out);
        bytes = utf8.size();
    }
    if (err != noErr || out[0] != '/')
        return false;
    file.path = out;
    if (utf8Bytes != nullptr)
        *utf8Bytes = bytes;
    return true;
}

// Appends the last element of a colon path as the host names it: a '/' in it stands for the
// ':' of the host's name. An ASCII name goes byte for byte.
void AppendHostName(std::string& path, const char16_t* units, size_t length)
{
    const size_t start = path.size();
    size_t i = 0;
    while (i < length && units[i] < 0x80)
        ++i;
    if (i < length) {
        lh::AppendUTF8(path, units, length);
        std::replace(path.begin() + static_cast<std::ptrdiff_t>(start), path.end(), '/', ':');
        return;
    }
    path.resize(start + length);
    char* out = path.data() + start;
    for (i = 0; i < length; ++i)
        out[i] = units[i] == u'/' ? ':' : static_cast<char>(units[i]);
}

}  // namespace

bool AbsolutePathToSysFile(const lh::HostString& colonPath, CSFile& file)
{
    const lh::WideString& units = colonPath.Text();
    return ColonUnitsToSysFile(units.data(), units.size(), file);
}

bool CSFilePathCache::ToSysFile(const lh::WideString& colonPath, CSFile& file)
{
    return ToSysFile(colonPath.data(), colonPath.size(), file);
}

bool CSFilePathCache::ToSysFile(const char16_t* units, size_t length, CSFile& file)
{
    // The folder's part: up to and with the last ':'.
    size_t folderUnits = length;
    while (folderUnits > 0 && units[folderUnits - 1] != u':')
        --folderUnits;
    if (folderUnits == 0 || folderUnits == length)
        return ColonUnitsToSysFile(units, length, file);
    const std::u16string_view colonFolder(units, folderUnits);
    // The folders are compared as bytes, the last file's first: a search's files come folder
    // by folder, and the comparison of units one at a time cost more than the name's own work.
    auto holds = [&](const Folder& kept) {
        return kept.colon.size() == folderUnits && memcmp(colonFolder.data(), kept.colon.data(), folderUnits * sizeof(char16_t)) == 0;
    };
    size_t at = mLast;
    if (!holds(mFolders[at])) {
        at = kFolders;
        for (size_t i = 0; i < kFolders; ++i)
            if (i != mLast && holds(mFolders[i])) {
                at = i;
                break;
            }
    }
    if (at == kFolders) {
        at = mNext;
        mNext = (mNext + 1) % kFolders;
        Folder& kept = mFolders[at];
        kept.colon.clear();
        CSFile folder;
        if (!ColonUnitsToSysFile(units, folderUnits, folder, &kept.bytes)) {
            file.path.clear();
            return false;
        }
        kept.colon.assign(colonFolder);
        kept.posix = std::move(folder.path);
        if (kept.posix.back() != '/')
            kept.posix += '/';
    }
    mLast = at;
    const Folder& kept = mFolders[at];
    // The name is converted as the whole path's last element would be: no "." or "..", and
    // a '/' in it stands for the ':' of the host's name. It goes straight behind the folder,
    // into the room the file's path already has: the files of a search come one by one.
    // Room for an ASCII name is made at once, so that the folder and name take one block.
    file.path.reserve(kept.posix.size() + (length - folderUnits));
    file.path.assign(kept.posix);
    const size_t start = file.path.size();
    AppendHostName(file.path, units + folderUnits, length - folderUnits);
    const std::string_view name(file.path.data() + start, file.path.size() - start);
    if (name == "." || name == ".." || kept.bytes + name.size() >= kMaxPathBytes) {
        file.path.clear();
        return false;
    }
    return true;
}

bool SysFileToPMString(const CSFile& file, lh::HostString& colonPath)
{
    lh::WideString text;
    if (!PosixPathToColonText(file.path, text))
        return false;
    colonPath.SetText(text);
    return true;
}

bool PosixPathToColonUnits(const std::string& posix, char16_t* units, size_t capacity, size_t* length)
{
    *length = 0;
    if (posix.empty() || posix[0] != '/' || posix.size() >= kMaxPathBytes)
        return false;
    // An ASCII path goes straight into the units, one a byte, as its UTF-8 decoding would:
    // every box of a scan and of a relink pass asks for its path, and nearly all paths are
    // ASCII. The colon form is held to the room of the byte form's buffer below.
    OSErr err = noErr;
    size_t n = 0;
    if (QMPosixToColonUnits(posix.c_str(), reinterpret_cast<UniChar*>(units), std::min(capacity, kMaxPathBytes - 1), &n, &err)) {
        if (err != noErr)
            return false;
        *length = n;
        return true;
    }
    char out[kMaxPathBytes];
    if (QMPosixToColonPath(posix.c_str(), out, sizeof out) != noErr)
        return false;
    const lh::WideString wide = lh::UTF8ToWide(std::string(out));
    if (wide.size() > capacity)
        return false;
    std::copy(wide.begin(), wide.end(), units);
    *length = wide.size();
    return true;
}

bool PosixPathToColonText(const std::string& posix, lh::WideString& colonPath)
{
    char16_t units[kMaxColonPathUnits];
    size_t length = 0;
    if (!PosixPathToColonUnits(posix, units, kMaxColonPathUnits, &length))
        return false;
    colonPath.assign(units, length);
    return true;
}

bool DoesFileExist(const CSFile& file)
{
    return lh::IsRegularFile(file.path);
}

void NormalizeUnComposedUnicodeChars(lh::HostString& text)
{
    if (text.IsEmpty())
        return;
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    if (s == nullptr)
        return;
    const lh::WideString& units = text.Text();
    CFStringAppendCharacters(s, reinterpret_cast<const UniChar*>(units.data()), static_cast<CFIndex>(units.size()));
    CFStringNormalize(s, kCFStringNormalizationFormC);
    CFIndex length = CFStringGetLength(s);
    lh::WideString composed(static_cast<size_t>(length), u'\0');
    CFStringGetCharacters(s, CFRangeMake(0, length), reinterpret_cast<UniChar*>(composed.data()));
    CFRelease(s);
    text.SetText(composed);
}
