// LHLinks.h — pictures in frames and their links: the link manager (links of an object,
// their states, refresh from disk), the link facade (relink keeping the frame, embed),
// placing a file, rectangle and text frames, replacing and clearing a frame's content, and
// the import providers that say which files can be placed.
//
// A frame holding a picture has the image as its first child; the image's child is its
// link, which names the file, its state as last found on disk, whether the file's bytes are
// stored in the document (embedded) and the file's modification time when it was linked.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

struct ImageFacts;
class LinkFolders;

enum : int32_t { kLinkNormal = 0, kLinkMissing = 1, kLinkModified = 2 };
enum : int32_t { kStoredLinked = 1, kStoredEmbedded = 2 };

// Commands behind the changes below; each is rolled back alone when it fails outside a
// sequence, and with its sequence inside one.
enum : ClassID {
    kClearPictureCmdClass = 5903,   // items: the pictures to delete from their frames
    kReplaceCmdClass = 29459,       // data.target: the frame to fill; items: the frame whose content moves in
    kCreateFrameCmdClass = 0x7001,  // data.target: parent (spread layer or group); rect; mode 1 = text frame
    kPlaceFileCmdClass = 0x7002,    // data.target: parent; rect; text: the file's path
    kRelinkCmdClass = 0x7003,       // items: the link; text: the new path (RelinkLink hands it over instead)
    kEmbedLinkCmdClass = 0x7004,    // items: the links
};

// Largest file a link can embed (its bytes are stored in the document file as hex).
constexpr size_t kMaxEmbedBytes = 8u * 1024u * 1024u;

// --- link manager ---
// Links whose object is `object` (an image), in child order.
std::vector<UID> LinksOfObject(const Database& db, UID object);
// The picture of a frame (its first child when that is an image) and that picture's link.
UID PictureOfFrame(const Database& db, UID frame);
UID LinkOfPicture(const Database& db, UID picture);
int32_t GetLinkState(const Database& db, UID link);   // -1 for no link
int32_t GetStoredState(const Database& db, UID link); // -1 for no link
// The file's modification time in nanoseconds; false when it does not exist.
bool FileModificationTime(const std::string& path, int64_t* nanoseconds);
// A regular file is at the path (one status call).
bool IsRegularFile(const std::string& path);
// Counts one look of the host at a path on disk (a status call or an open), for the test face.
void CountFileLookup();
// Looks at the file of every linked (not embedded) link of the document: missing gives
// kLinkMissing, another modification time kLinkModified, else kLinkNormal. Answers how many
// links changed state.
long RefreshLinks(Database& db);
// The same for one link; answers its state (-1 for no link). An embedded link keeps its state.
// With the folders a run of looks keeps (LinkFolders), a file in a folder found not there is
// missing without a look, and a missing file has its folder looked at once for the run, so
// that a document whose pictures' folder is gone (moved, renamed, on a volume that is not
// mounted) costs one look at the folder rather than one for each of its links.
int32_t RefreshLink(Database& db, UID link, LinkFolders* folders = nullptr);
// The same, from a look at the file already made: found says a regular file was there, with
// modification time mtime (nanoseconds). The link keeps and answers the state as RefreshLink does.
int32_t RefreshLinkFromLook(Database& db, UID link, bool found, int64_t mtime);

// --- link facade ---
// Points the link at another existing file, keeping the frame, its picture's place and the
// declared facts that still hold (none: the new file's facts are read); the picture gets a
// new link whose UID goes to `newLink`.
ErrorCode RelinkLink(Database& db, UID link, const std::string& path, UID* newLink = nullptr);
// The same for a file its caller has not looked for: when no regular file is at path it
// answers kFailure with `notThere` set, and no command runs. The relink command takes that
// look at the file as its own: one look in all. A file whose facts were read within five
// seconds (RememberFileFacts) is not looked at again: its link keeps them.
ErrorCode RelinkLinkIfThere(Database& db, UID link, const std::string& path, UID* newLink, bool* notThere);
// Keeps the facts of the picture file at path that a reader just had every byte of (size
// bytes, modified at mtime, nanoseconds since 1970, as the status of its open said), for a
// relink to that path soon after: within five seconds of the read the relink takes them
// without looking at the file (a file changed or removed since shows as modified or missing at
// the link's next state check), later once its one status call shows the file of that same
// size and time, and it reads the file itself otherwise. A file whose time is too near the
// present to tell a rewrite apart is not kept.
void RememberFileFacts(const std::string& path, int64_t size, int64_t mtime, const ImageFacts& facts);
// Asks the processor, without waiting, for the place where the facts remembered of path are
// kept or would be: a reader about to keep them (before its read of the file) or a caller
// about to relink to path says so as early as it knows the path. Changes nothing.
void PrefetchFileFacts(const std::string& path);
// A linked link whose file is there and no larger than kMaxEmbedBytes.
bool CanEmbedLink(const Database& db, UID link);
// Stores the files' bytes in the document; fails (changing nothing) when one cannot be embedded.
ErrorCode EmbedLinks(Database& db, const std::vector<UID>& links);

// --- frames and placing ---
// An empty rectangle frame or a text frame (with a new empty story) under a spread layer or
// a group, bounds in pasteboard coordinates; kInvalidUID on failure.
UID CreateRectangleFrame(Database& db, UID parent, const PMRect& bounds);
UID CreateTextFrame(Database& db, UID parent, const PMRect& bounds);
// A new frame with the bounds holding the file's picture at its top-left, at the picture's
// size in points; a file that no provider imports and that holds text (UTF-8, else Mac Roman)
// becomes a new text frame showing a story of that text. kInvalidUID when the file is missing
// or neither.
UID PlaceFileInFrame(Database& db, const std::string& path, UID parent, const PMRect& bounds);
// Moves the content (the picture, or the story of a text frame) of `source` into `target`,
// replacing what was there, and deletes `source`.
ErrorCode ReplaceFrameContent(Database& db, UID target, UID source);
// Deletes the frame's picture; an empty frame is left as it is.
ErrorCode ClearPicture(Database& db, UID frame);

// --- import providers ---
enum : int32_t { kImportCannot = 0, kImportMaybe = 1, kImportCan = 2 };

class ImportProvider {
public:
    virtual ~ImportProvider() = default;
    virtual std::vector<std::string> FormatNames() const = 0;
    // kImportCan when the provider imports these (leading) bytes.
    virtual int32_t CanImportThisStream(const uint8_t* bytes, size_t length) const = 0;
};

// Providers in registry order: the host's own (raster images, then EPS, then PDF) first,
// then those plug-ins add. The host's own are back after lh_testing::ResetHost.
const std::vector<ImportProvider*>& ImportProviders();
void AddImportProvider(ImportProvider* provider);
void RemoveImportProvider(ImportProvider* provider);
// True when a read format knows the bytes (the raster formats).
bool HasImageReadFormat(const uint8_t* bytes, size_t length);
// True when a provider imports the file.
bool CanImportFile(const std::string& path);

// Inside the host: the commands above join the registry; a fresh host has only its own providers.
void RegisterPictureCommands(CommandTable& registry);
void ResetImportProviders();

}  // namespace lh
