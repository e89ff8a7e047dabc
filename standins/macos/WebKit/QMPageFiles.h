// QMPageFiles.h — inside the stand-in: the files a web view's page is made of. The page is the
// local file a file: URL names; the style sheets and pictures it refers to are read only from
// inside the page's own folder tree (no network, nothing outside the tree, no link leading out
// of it). Every file is read whole, with a bound, never blocking on a FIFO or a device.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace qm_web {

// What identifies a file's contents well enough to know it was not rewritten.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modifiedNs = -1;
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

enum class ReadResult { Read, Missing, NotAFile, TooLarge, Unreadable };

// The local path a file: URL names ("file:///a%20b/c.html" or "file://localhost/..." →
// "/a b/c.html"), its query and fragment left off. False for any other URL, a host other than
// localhost, a bad escape, or a path holding a NUL.
bool PathOfFileURL(const std::string& url, std::string& path);
// The folder part of an absolute path, without its last slash ("/a/b.html" → "/a").
std::string FolderOf(const std::string& path);

// Reads the regular file at path into bytes, at most limit bytes, and hands back its stamp.
ReadResult ReadFileBounded(const std::string& path, size_t limit, std::string& bytes, FileStamp* stamp = nullptr);
// The stamp of the file at path (links followed); false when there is none.
bool StampOf(const std::string& path, FileStamp& stamp);

// The path of a file a page refers to: ref resolved against base (the URL or path of the page
// or style sheet that names it), when ref is relative, a plain absolute path or a file: URL,
// and its real place lies inside the folder root (itself a real path, without a trailing
// slash). False for other schemes (http:, data:...), a name that climbs out of the tree
// or a link that leads out of it, and a file that is not there.
bool ResolveInTree(const std::string& root, const std::string& base, const std::string& ref, std::string& path);

}  // namespace qm_web
