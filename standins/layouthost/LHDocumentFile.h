// LHDocumentFile.h — the `.lhd` document file: an XML form read through Mini-XML and
// written straight from the objects, that keeps every UID across a save and a load. A frame is written with its
// pasteboard `bounds` and `rotation` for people to read, and with its exact `inner` path
// bounds and `matrix` to its parent; a reader takes `inner` and `matrix` when both are
// there and builds them from `bounds` and `rotation` otherwise (hand-written files).
// A story lists its inline frames after its paragraphs, `<inline uid>` holding one frame,
// one for each anchor character of its text, in text order; then, when any owned item is
// registered, one `<owned uid class>` for each owned-item anchor in text order (an anchor
// without an item: `<owned/>`), and its hidden threads in order, `<thread dictionary hex>`
// with the characters in UTF-8. An owned-item anchor (U+FEFF) stands in a paragraph as
// `<anchor/>`, since XML readers drop the character. Reading is bounded by the file's size
// and its nesting (the number of elements follows from the size: each takes four bytes at
// least; the objects made from them are bounded by the database) and a malformed file gives
// an error text naming its line.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "layouthost/LHDatabase.h"

namespace lh {

// Bounds of what a document file may hold. The reader refuses a longer file, and a document
// whose text as a save writes it would be longer (another program may spell a document
// shorter than the host does); a save refuses a document whose text would be longer. So
// whatever the host saves opens again, and whatever opens can be saved. The bytes admit a job
// of a hundred thousand picture boxes, each linked with its picture's facts (about 40 MB as
// the writer writes it), with room to spare.
constexpr size_t kMaxDocumentBytes = 64 * 1024 * 1024;
constexpr int kMaxDocumentDepth = 64;
// Largest magnitude of a coordinate or matrix entry; beyond it a file is refused, so that
// whatever is read can be written and read again exactly.
constexpr double kMaxDocumentCoordinate = 1e12;

// What tells one version of a file from another: the file its path leads to (a save puts a
// new file in its place) with its size, modification time and change time (nanoseconds since
// 1970). The modification time can be set back by any program; the change time cannot, and
// moves with every write, so that a rewrite in place whose time was set back is still seen. A
// version that is not `known` (a file that could not be looked at) asks for no check.
struct FileVersion {
    bool known = false;
    uint64_t device = 0, inode = 0;
    int64_t size = 0, mtime = 0, ctime = 0;
    bool operator==(const FileVersion&) const = default;
};
FileVersion FileVersionOf(const struct stat& st);

// Reads the text of a document file into an empty database. On failure the database is
// left empty again and `error` says what and, where it can, on which line
// ("line 12: frame 40: bounds need four numbers").
ErrorCode ReadDocument(const std::string& text, Database& db, std::string* error);
// The same from a file; `version`, when given, gets the version of the file that was read.
ErrorCode ReadDocumentFile(const std::string& path, Database& db, std::string* error, FileVersion* version = nullptr);

std::string WriteDocument(const Database& db);
// Writes through a temporary file beside the target, then renames it into place. A document
// whose text would be longer than a document file may hold is not written: the file stays as
// it was and error says how long the text would be. `expected` and `written` as for
// WriteFileReplacing.
ErrorCode WriteDocumentFile(const Database& db, const std::string& path, std::string* error,
                            const FileVersion* expected = nullptr, FileVersion* written = nullptr);
// Writes text through a temporary file in the target's folder (unnamed where the file system
// allows, else made exclusively under a unique name), with the old file's mode, synced, then
// renamed into place. A target that is a symbolic link is followed: the file it names is
// replaced. On failure nothing is left behind and error says why. With `expected` (a known
// version), the file at the target must still be that version, or be gone, when the new text
// is put in its place: a file that another program saved or rewrote meanwhile is not
// replaced. `written`, when given, gets the version of the file put in place.
ErrorCode WriteFileReplacing(std::string_view text, const std::string& path, std::string* error,
                             const FileVersion* expected = nullptr, FileVersion* written = nullptr);

}  // namespace lh
