// IMAC_FileSystemRelative.cpp — relative paths: abs2rel and rel2abs over slash paths, and
// the service's AbsoluteToRelative and RelativeToAbsolute, which speak the platform's
// relative colon form (":" for here, one more ':' per folder up).
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/IMAC_FileSystem.h"
#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

constexpr size_t kRelativeRoom = 4096;

char* Answer(const std::string& text, char* result, size_t size)
{
    if (text.size() + 1 > size) {
        errno = ERANGE;
        return nullptr;
    }
    memcpy(result, text.c_str(), text.size() + 1);
    return result;
}

// "../b/f" as "::b:f", "sub/f" as ":sub:f", "." as ":"; names keep a ':' of their own as '/'.
std::string RelativeColonOf(const std::string& slash)
{
    std::string colon = ":";
    size_t start = 0;
    bool named = false;
    while (start <= slash.size()) {
        size_t end = slash.find('/', start);
        if (end == std::string::npos)
            end = slash.size();
        std::string part = slash.substr(start, end - start);
        if (part == "..") {
            colon += ':';
        } else if (!part.empty() && part != ".") {
            for (char& c : part)
                if (c == ':')
                    c = '/';
            if (named)
                colon += ':';
            colon += part;
            named = true;
        }
        start = end + 1;
    }
    return colon;
}

// The slash form of a relative colon path (the reverse of RelativeColonOf); false when the
// text is no relative colon path.
bool RelativeSlashOf(const std::string& colon, std::string* slash)
{
    if (colon.empty() || colon[0] != ':')
        return false;
    std::string out;
    size_t i = 1;
    while (i < colon.size() && colon[i] == ':') {
        out += "../";
        ++i;
    }
    std::string rest = colon.substr(i);
    for (char& c : rest) {
        if (c == '/')
            c = ':';
        else if (c == ':')
            c = '/';
    }
    out += rest;
    *slash = out.empty() ? std::string(".") : out;
    return true;
}

char* Refuse(int code)
{
    errno = code;
    return nullptr;
}

// The checks both conversions make first: true with *answer set when they answer the call.
// Missing arguments, a relative base or no room fail with EINVAL, room for the terminator
// only with ERANGE; a path already of the form asked for (absolute when wantAbsolute) is
// answered as it is.
bool AnsweredBeforeTheWalk(const char* path, const char* base, char* result, size_t size, bool wantAbsolute,
                           char** answer)
{
    if (path == nullptr || base == nullptr || result == nullptr)
        *answer = Refuse(EINVAL);
    else if ((*path == '/') == wantAbsolute)
        *answer = Answer(path, result, size);
    else if (*base != '/' || size == 0)
        *answer = Refuse(EINVAL);
    else if (size == 1)
        *answer = Refuse(ERANGE);
    else
        return false;
    return true;
}

}  // namespace

char* abs2rel(const char* path, const char* base, char* result, size_t size)
{
    char* answer = nullptr;
    if (AnsweredBeforeTheWalk(path, base, result, size, false, &answer))
        return answer;
    // Walk while both agree; the branch point is the last '/' passed in the path.
    const char* pp = path;
    const char* bp = base;
    const char* branch = path;
    while (*pp != '\0' && *pp == *bp) {
        if (*pp == '/')
            branch = pp;
        ++pp;
        ++bp;
    }
    bool pathDone = *pp == '\0' || (*pp == '/' && pp[1] == '\0');
    bool baseDone = *bp == '\0' || (*bp == '/' && bp[1] == '\0');
    if (pathDone && baseDone)
        return Answer(*pp == '/' ? "./" : ".", result, size);
    if ((*pp == '\0' && *bp == '/') || (*pp == '/' && *bp == '\0'))
        branch = pp;
    std::string out;
    for (const char* b = base + (branch - path); *b != '\0'; ++b)
        if (*b == '/' && b[1] != '\0')
            out += "../";
    if (*branch != '\0' && branch[1] != '\0')
        out += branch + 1;
    else if (!out.empty())
        out.pop_back();   // nothing follows: no trailing '/'
    return Answer(out, result, size);
}

char* rel2abs(const char* path, const char* base, char* result, size_t size)
{
    char* answer = nullptr;
    if (AnsweredBeforeTheWalk(path, base, result, size, true, &answer))
        return answer;
    std::string folder = base;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string rel = path;
    if (rel == "." || rel == "./")
        return Answer(rel == "./" && folder != "/" ? folder + "/" : folder, result, size);
    // The base without its trailing '/'; the root is the empty text here.
    if (folder == "/")
        folder.clear();
    size_t p = 0;
    for (;;) {
        if (rel.compare(p, 3, "../") == 0) {
            folder = folder.substr(0, folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
            p += 3;
        } else if (rel.size() - p == 2 && rel.compare(p, 2, "..") == 0) {
            folder = folder.substr(0, folder.rfind('/') == std::string::npos ? 0 : folder.rfind('/'));
            p += 2;
        } else if (rel.compare(p, 2, "./") == 0) {
            p += 2;
        } else {
            break;
        }
    }
    std::string rest = rel.substr(p);
    bool trailing = !rel.empty() && rel.back() == '/';
    if (rest.empty() && !trailing && !folder.empty())
        return Answer(folder, result, size);
    return Answer(folder + "/" + rest, result, size);
}

short IMAC_FileSystem::AbsoluteToRelative(IOS_WString* out, IOS_WString* target, IOS_FileSystem* other)
{
    std::string base;
    short err = FolderPath(base);
    if (err != 0)
        return err;
    // The target: the given path text, else the folder of the other object.
    IMAC_FileSystem targetObject;
    if (target != nullptr) {
        targetObject.Initialize(target, nullptr, nullptr);
    } else if (other != nullptr) {
        IUNI_WString folder;
        if ((err = other->GetPath(&folder, kOSPathStyleSlash)) != 0)
            return err;
        targetObject.Initialize(&folder, nullptr, nullptr);
    } else {
        return kZIMErr_NotSupported;
    }
    std::string targetPath;
    if ((err = targetObject.LocationPath(targetPath)) != 0)
        return err;
    // A file keeps its name; the relative part is made for the folder that holds it.
    std::string fileName;
    long info = 0;
    if (targetObject.Information(info) == 0 && (info & kOSInfoFile) != 0 && targetPath != "/") {
        size_t slash = targetPath.find_last_of('/');
        fileName = targetPath.substr(slash + 1);
        targetPath.resize(slash == 0 ? 1 : slash);   // the file's folder; "/" stays itself
    }
    char relative[kRelativeRoom];
    if (abs2rel(targetPath.c_str(), base.c_str(), relative, sizeof relative) == nullptr) {
        if (out != nullptr)
            out->SetNil();
        return fnfErr;
    }
    std::string colon = RelativeColonOf(relative);
    if (!fileName.empty()) {
        for (char& c : fileName)
            if (c == ':')
                c = '/';
        if (colon.back() != ':')
            colon += ':';
        colon += fileName;
    }
    return IMAC_SetWideFromUTF8(out, colon);
}

short IMAC_FileSystem::RelativeToAbsolute(IOS_WString* out, IOS_WString* target)
{
    // Mended: the relative path is resolved against this object's folder. The former steps
    // computed a relative path here as well, so a caller never got an absolute one.
    std::string base;
    short err = FolderPath(base);
    if (err != 0)
        return err;
    if (target == nullptr)
        return kZIMErr_NotSupported;
    std::string text = IMAC_UTF8OfWide(target);
    std::string relative;
    if (!RelativeSlashOf(text, &relative)) {
        relative = text;
        // A full colon path is absolute already.
        size_t slash = text.find('/'), colon = text.find(':');
        if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) {
            IMAC_FileSystem absolute;
            absolute.Initialize(target, nullptr, nullptr);
            if (absolute.LocationPath(relative) != 0) {
                if (out != nullptr)
                    out->SetNil();
                return fnfErr;
            }
        }
    }
    char resolved[kRelativeRoom];
    std::string posix, colonPath;
    if (relative.empty() || rel2abs(relative.c_str(), base.c_str(), resolved, sizeof resolved) == nullptr) {
        if (out != nullptr)
            out->SetNil();
        return fnfErr;
    }
    IMAC_FileSystem absolute;
    absolute.SetStrRef(CFStringCreateWithCString(kCFAllocatorDefault, resolved, kCFStringEncodingUTF8), true);
    if (absolute.LocationPath(posix) != 0 || !IMAC_PathInStyle(posix, kOSPathStyleColon, colonPath)) {
        if (out != nullptr)
            out->SetNil();
        return fnfErr;
    }
    return IMAC_SetWideFromUTF8(out, colonPath);
}
