// UCSFile.cpp — CSFile and the conversions between host files and colon paths.
#include "CSFile.h"

#include "CoreFoundation/CFString.h"
#include "QMExtensions.h"
#include "layouthost/LHLinks.h"

namespace {

// Longest path either form may take here.
constexpr size_t kMaxPathBytes = 4096;

}  // namespace

bool AbsolutePathToSysFile(const lh::HostString& colonPath, CSFile& file)
{
    file.path.clear();
    std::string colon = colonPath.GetUTF8();
    if (colon.empty() || colon.size() >= kMaxPathBytes)
        return false;
    // On the stack and not cleared: every box of a relink converts its path.
    char out[kMaxPathBytes];
    if (QMColonPathToPosix(colon.c_str(), out, sizeof out) != noErr || out[0] != '/')
        return false;
    file.path = out;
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

bool PosixPathToColonText(const std::string& posix, lh::WideString& colonPath)
{
    if (posix.empty() || posix[0] != '/' || posix.size() >= kMaxPathBytes)
        return false;
    char out[kMaxPathBytes];
    if (QMPosixToColonPath(posix.c_str(), out, sizeof out) != noErr)
        return false;
    colonPath = lh::UTF8ToWide(out);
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
