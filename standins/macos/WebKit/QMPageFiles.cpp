// QMPageFiles.cpp — the files of a web view's page: file: URLs to paths, references kept
// inside the page's folder tree, and whole files read with a bound.
#include "WebKit/QMPageFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QMExtensions.h"

namespace qm_web {

namespace {

// %XX escapes decoded; false for a bad escape or a NUL.
bool Unescape(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie inside the text: "a%2" fails here, while in "a%20" the last
            // digit is at i + 2 = 3, below the size of 4.
            if (i + 2 >= text.size() || !isxdigit(static_cast<unsigned char>(text[i + 1])) ||
                !isxdigit(static_cast<unsigned char>(text[i + 2])))
                return false;
            const char hex[3] = {text[i + 1], text[i + 2], '\0'};
            c = static_cast<char>(strtol(hex, nullptr, 16));
            i += 2;
        }
        // Tested after decoding, so "%00" is refused like a raw zero byte, which would cut the
        // path short in C calls. On a false return out may hold the part decoded so far.
        if (c == '\0')
            return false;
        out += c;
    }
    return true;
}

// The text up to a query or fragment.
std::string WithoutQuery(const std::string& text)
{
    return text.substr(0, text.find_first_of("?#"));
}

bool HasPrefixNoCase(const std::string& text, const char* prefix)
{
    return strncasecmp(text.c_str(), prefix, strlen(prefix)) == 0;
}

// Whether the reference names a scheme ("http:", "data:"...): letters, digits, + - . then ':'
// before any slash.
bool HasScheme(const std::string& ref)
{
    size_t colon = ref.find(':');
    // A slash before the colon means a relative name such as "a/b:c.png", not a scheme. Without a
    // slash find gives npos, which is not below colon.
    if (colon == std::string::npos || colon == 0 || ref.find('/') < colon)
        return false;
    for (size_t i = 0; i < colon; ++i) {
        char c = ref[i];
        if (!isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    }
    return true;
}

// "." and ".." taken out of an absolute path, without looking at the disk; false when it
// climbs above the root folder.
bool Normalise(const std::string& path, std::string& out)
{
    // The names form a stack: "/a/./b//../c" pushes a and b, drops b at "..", then pushes c, which
    // gives "/a/c".
    std::vector<std::string> parts;
    size_t at = 0;
    while (at < path.size()) {
        size_t slash = path.find('/', at);
        std::string part = path.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
        at = slash == std::string::npos ? path.size() : slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            // The kernel takes "/.." as "/", but here such a path is refused.
            if (parts.empty())
                return false;
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    out.clear();
    for (const std::string& p : parts)
        out += "/" + p;
    if (out.empty())
        out = "/";
    return true;
}

// Compares text only, so both paths must be free of "." and ".." already. The slash required after
// the root keeps "/a/bc" out of "/a/b"; the root itself does not count as inside.
bool IsInside(const std::string& root, const std::string& path)
{
    return path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/';
}

void FillStamp(const struct stat& st, FileStamp& stamp)
{
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    // Seconds and nanoseconds become one number, so two writes within the same second can still
    // give different stamps.
    stamp.modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
}

}  // namespace

bool PathOfFileURL(const std::string& url, std::string& path)
{
    if (!HasPrefixNoCase(url, "file://"))
        return false;
    // The query is cut before the escapes are decoded, so that "%23" and "%3F" stay in the name as
    // '#' and '?'.
    std::string rest = WithoutQuery(url.substr(7));
    // The prefix has ten characters but only nine are dropped: the slash stays as the start of the
    // path. With another host the rest does not begin with a slash and fails the next test.
    if (HasPrefixNoCase(rest, "localhost/"))
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return false;
    return Unescape(rest, path);
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    // "/b.html" gives "/", and a name without a slash gives ".".
    if (slash == std::string::npos || slash == 0)
        return slash == 0 ? "/" : ".";
    return path.substr(0, slash);
}

ReadResult ReadFileBounded(const std::string& path, size_t limit, std::string& bytes, FileStamp* stamp)
{
    bytes.clear();
    struct stat st {};
    int fd = QMOpenRegularFileAt(AT_FDCWD, path.c_str(), O_RDONLY, &st);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing
               : QMIsNotRegularFileError(errno)    ? ReadResult::NotAFile
                                                   : ReadResult::Unreadable;
    // Filled before the first read, and also when the file then proves too large. A rewrite during
    // the reading can so be noticed by comparing with a later StampOf.
    if (stamp != nullptr)
        FillStamp(st, *stamp);
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > limit) {
        close(fd);
        return ReadResult::TooLarge;
    }
    // The size was checked above, so no more than limit is reserved.
    bytes.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    ReadResult result = ReadResult::Read;
    // Reads until the end of the file, not up to st_size, because the file may grow or shrink
    // meanwhile.
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            result = ReadResult::Unreadable;
        if (n <= 0)
            break;
        if (bytes.size() + static_cast<size_t>(n) > limit) {   // grew while read
            result = ReadResult::TooLarge;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    // A partly read file is not handed out: any failure leaves bytes empty.
    if (result != ReadResult::Read)
        bytes.clear();
    return result;
}

bool StampOf(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return false;
    FillStamp(st, stamp);
    return true;
}

// Turns the reference into an absolute path, checks it as text, then checks the place it really
// leads to. path is written only on success.
bool ResolveInTree(const std::string& root, const std::string& base, const std::string& ref, std::string& path)
{
    std::string wanted;
    std::string plain = WithoutQuery(ref);
    if (HasPrefixNoCase(plain, "file:")) {
        if (!PathOfFileURL(plain, wanted))
            return false;
    } else if (HasScheme(plain) || plain.compare(0, 2, "//") == 0) {
        return false;   // another scheme, or a host of its own: nothing is fetched
    } else {
        std::string name;
        if (plain.empty() || !Unescape(plain, name))
            return false;
        std::string from;
        // base may be a plain path, which is used as it stands, without decoding. A file: URL that
        // fails to decode also lands here, but then a relative name gives a path not starting with
        // '/', refused below.
        if (!PathOfFileURL(base, from))
            from = base;
        wanted = name[0] == '/' ? name : FolderOf(from) + "/" + name;
    }
    std::string lexical;
    // Escapes are decoded by now, so "%2e%2e/x" climbs like "../x". Names outside the root are
    // refused before the disk is touched.
    if (wanted.empty() || wanted[0] != '/' || !Normalise(wanted, lexical) || !IsInside(root, lexical))
        return false;
    // The real place too: a link inside the tree may lead out of it.
    char real[PATH_MAX];
    if (realpath(lexical.c_str(), real) == nullptr || !IsInside(root, real))
        return false;
    path = real;
    return true;
}

}  // namespace qm_web
