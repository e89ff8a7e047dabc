// ZIM_GetVersion.cpp — the framework's version records and the versions of files and
// bundles on disk (see ZIM_GetVersion.h).
#include "platform/ZIM_GetVersion.h"

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CoreFoundation.h>

#include "IOS_FileSystem.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UInPtr.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UPushResFile.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/ZIM_GetVersion";
constexpr ResType kVersType = 0x76657273;  // 'vers'
constexpr ResType kNameType = 0x58505043;  // 'XPPC'
constexpr ResID kNameID = 4;

// One 'vers' record: numbers, then the short and the long version text (Pascal strings).
// Bytes the record lacks read as 0 and as empty texts.
struct VersionRecord {
    unsigned short major = 0, minor = 0, bugFix = 0, release = 0;
    std::string shortText, longText;
};

VersionRecord ParseRecord(const unsigned char* p, long size)
{
    VersionRecord r;
    auto byte = [&](long at) { return at < size ? p[at] : static_cast<unsigned char>(0); };
    r.major = byte(0);
    r.minor = byte(1) >> 4;
    r.bugFix = byte(1) & 0x0F;
    r.release = static_cast<unsigned short>((byte(3) >> 4) * 10 + (byte(3) & 0x0F));
    long at = 6;
    for (std::string* text : {&r.shortText, &r.longText}) {
        if (at >= size)
            break;
        long n = p[at];
        long available = size - at - 1;
        if (n > available)
            n = available;  // a length beyond the record reads what is there
        text->assign(reinterpret_cast<const char*>(p + at + 1), static_cast<size_t>(n));
        at += 1 + n;
    }
    return r;
}

// The 'vers' record id of the current resource file only.
short ReadCurrentRecord(short id, VersionRecord& record)
{
    Handle h = Get1Resource(kVersType, id);
    if (h == nullptr) {
        short err = ResError();
        return err != 0 ? err : static_cast<short>(resNotFound);
    }
    record = ParseRecord(reinterpret_cast<const unsigned char*>(*h), GetHandleSize(h));
    ReleaseResource(h);
    return 0;
}

short ReadFrameworkRecord(short id, VersionRecord& record)
{
    CPushResFile framework(gResNum);
    return ReadCurrentRecord(id, record);
}

void SetNumbers(const VersionRecord& r, unsigned short* major, unsigned short* minor, unsigned short* bugFix,
                unsigned short* release)
{
    if (major != nullptr)
        *major = r.major;
    if (minor != nullptr)
        *minor = r.minor;
    if (bugFix != nullptr)
        *bugFix = r.bugFix;
    if (release != nullptr)
        *release = r.release;
}

std::string TextOf(CFDictionaryRef info, CFStringRef key)
{
    const void* value = CFDictionaryGetValue(info, key);
    char buffer[256];
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID() ||
        !CFStringGetCString(static_cast<CFStringRef>(value), buffer, sizeof buffer, kCFStringEncodingMacRoman))
        return std::string();
    return buffer;
}

// "CFBundleVersion" as four numbers: lower-cased, every a, b, d and r read as ".0.", runs
// of dots made one, then cells 1 to 4 between the dots (missing cells give 0).
void NumbersOfBundleVersion(std::string text, unsigned short numbers[4])
{
    std::string spread;
    for (char c : text) {
        char lower = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        if (lower == 'a' || lower == 'b' || lower == 'd' || lower == 'r')
            spread += ".0.";
        else
            spread += lower;
    }
    for (size_t at; (at = spread.find("..")) != std::string::npos;)
        spread.erase(at, 1);
    size_t start = 0;
    for (int cell = 0; cell < 4; ++cell) {
        unsigned long value = 0;
        size_t at = start;
        for (; at < spread.size() && isdigit(static_cast<unsigned char>(spread[at])); ++at) {
            value = value * 10 + static_cast<unsigned long>(spread[at] - '0');
            if (value > 0xFFFF)
                value = 0xFFFF;  // the numbers are 16-bit
        }
        numbers[cell] = static_cast<unsigned short>(value);
        size_t dot = spread.find('.', start);
        start = dot == std::string::npos ? spread.size() : dot + 1;
    }
}

// Opens the resource fork of the file read-only as a resource file (made current): its
// reference number, or -1 with err set.
short OpenForkReadOnly(const FSRef& ref, short& err)
{
    HFSUniStr255 forkName{};
    FSGetResourceForkName(&forkName);
    FSIORefNum fork = 0;
    err = FSOpenFork(&ref, forkName.length, forkName.unicode, fsRdPerm, &fork);
    if (err != noErr)
        return -1;
    SInt64 size = 0;
    std::vector<char> bytes;
    err = FSGetForkSize(fork, &size);
    if (err == noErr && size > 0) {
        bytes.resize(static_cast<size_t>(size));
        ByteCount read = 0;
        err = FSReadFork(fork, fsFromStart, 0, bytes.size(), bytes.data(), &read);
    }
    FSCloseFork(fork);
    if (err != noErr)
        return -1;
    if (bytes.empty()) {
        err = eofErr;  // no resource fork
        return -1;
    }
    short file = QMOpenResFileFromBytes(bytes.data(), static_cast<long>(bytes.size()));
    if (file == -1) {
        err = ResError();
        if (err == 0)
            err = resNotFound;
    }
    return file;
}

}  // namespace

short ZIM_GetVersionCStrings(short id, char* shortText, char* longText)
{
    VersionRecord r;
    short err = ReadFrameworkRecord(id, r);
    if (err != 0)
        return err;
    if (longText != nullptr)
        strcpy(longText, r.longText.c_str());  // a Pascal text holds at most 255 bytes
    if (shortText != nullptr)
        strcpy(shortText, r.shortText.c_str());
    return 0;
}

short ZIM_GetVersion(short id, unsigned short* major, unsigned short* minor, unsigned short* bugFix,
                     unsigned short* release)
{
    SetNumbers(VersionRecord(), major, minor, bugFix, release);
    VersionRecord r;
    short err = ReadFrameworkRecord(id, r);
    if (err == 0)
        SetNumbers(r, major, minor, bugFix, release);
    return err;
}

short ZIM_GetDetailVersionCStr(CString* name, CString* version, unsigned short* major, unsigned short* minor,
                               unsigned short* bugFix, unsigned short* release)
{
    if (name != nullptr)
        name->SetSize(256);
    if (version != nullptr)
        version->SetSize(256);
    {
        CPushResFile framework(gResNum);
        Handle h = name != nullptr ? Get1Resource(kNameType, kNameID) : nullptr;
        if (h != nullptr) {
            ResID id = 0;
            ResType type = 0;
            Str255 text = {0};
            GetResInfo(h, &id, &type, text);
            std::string plain(reinterpret_cast<const char*>(text + 1), text[0]);
            name->Set(const_cast<char*>(plain.c_str()));
            ReleaseResource(h);
        }
    }
    VersionRecord r;
    if (ReadFrameworkRecord(1, r) == 0 && version != nullptr)
        version->Set(const_cast<char*>(r.shortText.c_str()));
    ZIM_GetVersion(1, major, minor, bugFix, release);
    return 0;
}

short ZIM_CompareVersion(unsigned short major, unsigned short minor, unsigned short bugFix)
{
    unsigned short m = 0, n = 0, b = 0;
    if (ZIM_GetVersion(1, &m, &n, &b, nullptr) != 0)
        return 0;
    return m == major && n == minor && b == bugFix ? 1 : 0;
}

short ZIM_GetDetailVersionFromFileCWStr(unsigned short* path, CWString* version, unsigned short* major,
                                        unsigned short* minor, unsigned short* bugFix, unsigned short* release,
                                        unsigned long* signature)
{
    CLoggingCallMethode trace(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__,
                              "ZIM_GetDetailVersionFromFileCWStr");
    CLogging::WriteValue(kZIMLog_Debug, kZIMLogSource_Default, kSourceFile, __LINE__, "path", path);
    CPushResFile framework(gResNum);
    InPtr<IOS_FileSystem> fs(static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr)));
    if (fs == nullptr)
        return ZIM_Fail(kZIMErr_WrongObject);
    if (major == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);  // the choice between the two sources reads it
    SetNumbers(VersionRecord(), major, minor, bugFix, release);
    if (version != nullptr)
        version->Set(const_cast<char*>(""));
    if (signature != nullptr)
        *signature = 0;
    CWString wide(path);
    short err = fs->Initialize(wide.GetIOS_WString(), nullptr, nullptr);
    if (err != 0) {
        CLogging::WriteValue(kZIMLog_Error, kZIMLogSource_Default, kSourceFile, __LINE__, "Initialize", err);
        return err;
    }
    long info = 0;
    fs->Information(info);
    if ((info & kOSInfoBundle) != 0) {
        CFURLRef url = nullptr;
        CFDictionaryRef dictionary = fs->GetCFURLRef(&url) == 0 ? CFBundleCopyInfoDictionaryInDirectory(url) : nullptr;
        if (dictionary != nullptr && CFDictionaryGetCount(dictionary) > 0) {
            if (signature != nullptr) {
                std::string code = TextOf(dictionary, CFSTR("CFBundleSignature"));
                unsigned long value = 0;
                for (size_t i = 0; i < 4; ++i)
                    value = (value << 8) | (i < code.size() ? static_cast<unsigned char>(code[i]) : 0);
                *signature = value;
            }
            if (version != nullptr) {
                std::string text = TextOf(dictionary, CFSTR("CFBundleShortVersionString"));
                version->Set(const_cast<char*>(text.c_str()));
            }
            unsigned short numbers[4] = {0, 0, 0, 0};
            NumbersOfBundleVersion(TextOf(dictionary, CFSTR("CFBundleVersion")), numbers);
            *major = numbers[0];
            if (minor != nullptr)
                *minor = numbers[1];
            if (bugFix != nullptr)
                *bugFix = numbers[2];
            if (release != nullptr)
                *release = numbers[3];
        }
        if (dictionary != nullptr)
            CFRelease(dictionary);
        if (*major != 0)
            return 0;
    }
    FSRef ref{};
    if ((err = fs->GetFSRef(&ref)) != 0)
        return err;
    short saved = CurResFile();
    short file = OpenForkReadOnly(ref, err);
    if (file == -1) {
        UseResFile(saved);
        return err;
    }
    VersionRecord r;
    err = ReadCurrentRecord(1, r);
    if (err == 0) {
        SetNumbers(r, major, minor, bugFix, release);
        if (version != nullptr)
            version->Set(const_cast<char*>(r.shortText.c_str()));
    }
    CloseResFile(file);
    UseResFile(saved);
    return err;
}

short ZIM_GetDetailVersionFromFileCStr(char* path, IOS_String* version, unsigned short* major, unsigned short* minor,
                                       unsigned short* bugFix, unsigned short* release)
{
    CWString wide(path != nullptr ? path : const_cast<char*>(""));
    CWString text(version != nullptr && version->Get() != nullptr ? version->Get() : const_cast<char*>(""));
    short err = ZIM_GetDetailVersionFromFileCWStr(wide.Get(), version != nullptr ? &text : nullptr, major, minor,
                                                  bugFix, release, nullptr);
    if (version != nullptr)
        version->Set(text.GetASCII());
    return err;
}
