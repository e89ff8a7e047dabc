// QMExtensions.h — the stand-in's only face that is not the platform's own: the helpers of
// ours that the core calls beside the platform API. Everything else the core takes from the
// stand-in it includes under the platform's own header names (<Carbon/Carbon.h>,
// <CoreServices/Files.h>, <Foundation/Foundation.h> ...); the stand-in's other headers are its
// internals, and the layering check keeps the core away from them.
//
// What is here: the text kit (UTF-8 reading, UTF-16 and UTF-8 writing), colon-path and
// file-reference converters, the bulk catalog reader for walks, the opening of regular files
// only, the file calls by full colon path (one lookup of the path each), the application
// folder, the autorelease helper and the text forms Cocoa answers for objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>

#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreServices/Files.h"
#include "QMTextKit.h"

struct stat;

// --- Memory ---

// Small blocks (up to 256 bytes) from a per-thread pool, larger ones from the C heap; a block
// is given back with the size it was asked with. For objects made and dropped by the hundred
// thousand (container items, relocatable blocks). Null when memory runs out.
void* QMSmallAlloc(size_t size);
void QMSmallFree(void* block, size_t size);
// Gives the block a new size, keeping its first min(oldSize, newSize) bytes; the block may
// move. A large block is resized in place where the C heap can (its pages moved, not copied).
// Null, with the old block still whole, when memory runs out.
void* QMSmallResize(void* block, size_t oldSize, size_t newSize);
// Between these (they nest), the calling thread's small blocks are cut one after the other
// from chunks of their own, so that objects made together, such as the items of a container
// read from a stream, lie together in memory.
void QMSmallSequentialBegin();
void QMSmallSequentialEnd();
// Between these (they nest), the calling thread gives blocks cut that way back in bulk: for
// dropping many such objects at once, such as a container's items. A block given back inside
// may have its chunk outlive it until the outermost end.
void QMSmallReleaseBegin();
void QMSmallReleaseEnd();
// A span for the life of a scope: Begin when made, End when it goes.
template <void (*Begin)(), void (*End)()>
class QMSmallScopedSpan {
public:
    QMSmallScopedSpan() { Begin(); }
    ~QMSmallScopedSpan() { End(); }
    QMSmallScopedSpan(const QMSmallScopedSpan&) = delete;
    QMSmallScopedSpan& operator=(const QMSmallScopedSpan&) = delete;
};
using QMSmallSequentialSpan = QMSmallScopedSpan<QMSmallSequentialBegin, QMSmallSequentialEnd>;
using QMSmallReleaseSpan = QMSmallScopedSpan<QMSmallReleaseBegin, QMSmallReleaseEnd>;
// Asks the processor, without waiting, for every cache line of the bytes [p, p + bytes): for
// a walk about to read objects long gone cold, which the pools place without regard to lines.
inline void QMPrefetchBytes(const void* p, size_t bytes)
{
    const uintptr_t end = reinterpret_cast<uintptr_t>(p) + bytes;
    for (uintptr_t line = reinterpret_cast<uintptr_t>(p) & ~uintptr_t{63}; line < end; line += 64)
        __builtin_prefetch(reinterpret_cast<const void*>(line));
}
// The size of a huge page, and fresh pages for bytes (any length, taken up to whole pages)
// that start at a huge page's boundary and are advised for huge pages: where the system gives
// them, a run of pages comes in as one 2 MB page instead of 512 small ones, each cleared and
// mapped by itself. Advice only: refused, the pages stay small. Given back with munmap; null
// when the system gives no pages.
constexpr size_t kQMHugePageBytes = 2 * 1024 * 1024;
char* QMMapHugePages(size_t bytes);

// --- Files ---

// A lighter bulk read for walks: each entry's POSIX name, whether it is a folder, and, with
// whichInfo kFSCatInfoNodeFlags, its node flags as FSGetCatalogInfo gives them for the entry
// itself (no reference is made). With node flags each entry is looked at once, never through a
// link, relative to the open folder, and kind and flags come from that one look; an entry gone
// since the listing was read is left out, as by FSGetCatalogInfoBulk. With kFSCatInfoNone the
// kind comes from the listing where the file system tells it (an entry gone since may then
// still be handed out), else from the entry itself; nodeFlags is 0. A symbolic link is never a
// folder. Other whichInfo bits are a paramErr. Names belong to the iterator and stay valid
// until it is closed. Entries whose path would not fit in a reference are left out.
struct QMCatalogEntry {
    const char* name;
    Boolean isFolder;
    UInt16 nodeFlags;
};
OSErr QMGetCatalogEntriesBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                              QMCatalogEntry* entries, FSCatalogInfoBitmap whichInfo = kFSCatInfoNone);
// The entries the bulk reads of an open iterator have left out so far because their paths
// would not fit in a reference; 0 for an iterator that is not open.
ItemCount QMIteratorPassedOver(FSIterator iterator);
// An iterator over the folder that an entry of an open iterator's listing names (a POSIX name,
// no '/'), opened relative to that iterator's folder as FSOpenIterator opens a folder given by
// its reference. paramErr for a name that is empty or holds a '/', errFSIteratorNotFound for
// an iterator that is not open; else what FSOpenIterator answers.
// With a filter, the listing keeps only the entries a walk may want: every folder, every
// entry whose kind the listing does not tell, an entry named "Contents" (which makes its
// folder a possible bundle), and the other entries whose names the filter's test passes; the
// rest are never sorted nor handed out (one whose path would not fit in a reference is still
// counted as left out). A folder whose path is not well-formed UTF-8 is listed whole.
struct QMListingFilter {
    // false when no walker wants an entry of that name (the name's bytes, not zero-ended).
    bool (*test)(void* context, const char* name, size_t length);
    void* context;
};
OSErr QMOpenIteratorAt(FSIterator container, const char* name, FSIterator* iterator,
                       const QMListingFilter* filter = nullptr);
// Filters the listing of an iterator opened without a filter (FSOpenIterator) as
// QMOpenIteratorAt would have, before its first bulk read; errFSIteratorNotFound for an
// iterator that is not open, paramErr without a filter.
OSErr QMFilterIterator(FSIterator iterator, const QMListingFilter* filter);
// The entries a filter has dropped from an open iterator's listing; 0 for an iterator that is
// not open.
ItemCount QMIteratorFilteredOut(FSIterator iterator);
// The modification date of the regular file that an entry of an open iterator's listing names
// (a POSIX name, no '/'), from one status call relative to the iterator's folder that follows
// a symbolic link as opening the file would: noErr; notAFileErr when something other than a
// regular file is there (nothing is opened, so a pipe is never waited on); fnfErr when nothing
// is; paramErr for a bad name; errFSIteratorNotFound for an iterator that is not open.
OSErr QMIteratorFileDate(FSIterator iterator, const char* name, UTCDateTime* modified);
// The descriptor of the folder an open iterator lists, for opening its entries relative to it
// while the iterator stays open (the iterator keeps it; never closed by the caller); -1 for an
// iterator that is not open.
int QMIteratorFolderDescriptor(FSIterator iterator);
// Whether the listing an open iterator read holds an entry of that exact POSIX name (nothing
// is looked up on disk); false for an iterator that is not open.
Boolean QMIteratorListsName(FSIterator iterator, const char* name);
// The reference of an absolute POSIX path whose folders are already resolved (a listed
// folder's path joined with one of its entry names), made without looking at disk: whether
// the item is there is for the caller to ask. paramErr for a path that is not absolute,
// bdNamErr for one too long for a reference.
OSErr QMFSRefFromResolvedPath(const char* posixPath, FSRef* ref);

// Every reader of a file from outside opens it through these, never with open or fopen: a
// FIFO, a device or a socket named like a wanted file would otherwise stop the reader for
// good. The path is opened without waiting (O_NONBLOCK, with O_CLOEXEC and O_NOCTTY added to
// the caller's flags), the descriptor is looked at, and anything but a regular file (links
// followed unless the flags hold O_NOFOLLOW) is closed again and refused: -1 with errno
// EISDIR for a folder, ENXIO for anything else. The descriptor handed back blocks as usual
// unless the flags asked for O_NONBLOCK. Otherwise -1 with errno as open sets it.
int QMOpenRegularFile(const char* path, int flags);
// The same for a name relative to an open folder (AT_FDCWD for the current one), as openat.
int QMOpenRegularFileAt(int dirFd, const char* name, int flags);
// The same, handing the status of the opened file to facts (when given), so that a reader who
// wants the file's size or date needs no status call of its own.
int QMOpenRegularFileAt(int dirFd, const char* name, int flags, struct stat* facts);
// The status of what a name relative to an open folder (AT_FDCWD for the current one) names,
// links followed, as fstatat: 0, or -1 with errno set.
int QMFileStatusAt(int dirFd, const char* name, struct stat* status);
// The same opened for reading and handed over as a stdio stream; null with errno set.
FILE* QMOpenRegularFileToRead(const char* path);
// Whether an errno from these says the path is there but names no regular file.
bool QMIsNotRegularFileError(int err);

// A file's fork opened, or its Finder information read, by its full colon path (Mac Roman;
// without a ':' it names a volume) with one lookup of the path: what FSpLocationFromFullPath
// and then FSpOpenDF or FSpOpenRF, or FSpGetFInfo, answer for it (fnfErr for a missing file).
// For callers that open or ask about a file by its path, which would otherwise look the path
// up twice, once for its FSSpec and once more for the file it names.
OSErr QMOpenForkOfFullPath(short fullPathLength, const void* fullPath, bool resourceFork, SInt8 permission,
                           short* refNum);
OSErr QMGetFInfoOfFullPath(short fullPathLength, const void* fullPath, FInfo* fndrInfo);
// Likewise a file created, an item deleted, or two files' contents exchanged by their full
// paths: what FSpLocationFromFullPath and then FSpCreate (with the empty specification when the
// path gives none), FSpDelete or FSpExchangeFiles answer. The create hands what the lookup
// answered (fnfErr for the file it then made) to lookup when given.
OSErr QMCreateFileOfFullPath(short fullPathLength, const void* fullPath, OSType creator, OSType fileType,
                             OSErr* lookup);
OSErr QMDeleteOfFullPath(short fullPathLength, const void* fullPath);
OSErr QMExchangeFilesOfFullPaths(short sourceLength, const void* source, short destLength, const void* dest);

// The catalog's form of a file's POSIX time (seconds since 1904 in UTC, never before 1904),
// as FSGetCatalogInfo gives the dates of the file.
UTCDateTime QMUTCDateOfPosixTime(const struct timespec& time);

// --- Conversions (text only: nothing is looked up on disk) ---
// "Root:home:a/b" <-> "/home/a:b"; UTF-8 on both sides. A trailing ':' gives a trailing '/'
// and back; the volume alone is "/". nsvErr for another volume, bdNamErr for a relative
// path, an empty element in the middle, or the names "." and ".."; paramErr when out is too
// small (out then holds the empty text).
OSErr QMColonPathToPosix(const char* colonPath, char* out, size_t outSize);
OSErr QMPosixToColonPath(const char* posixPath, char* out, size_t outSize);
// QMColonPathToPosix of a colon path given as `length` UTF-16 units, without a byte copy of
// the path first: true with *err its answer, for a path of ASCII units; false (nothing
// promised of out) for a path with a unit outside ASCII or a zero unit, whose UTF-8 the
// caller converts instead; a path refused for its volume or a name before that unit may be
// answered true with its refusal, which is the byte form's answer for its UTF-8 too.
bool QMColonUnitsToPosix(const UniChar* units, size_t length, char* out, size_t outSize, OSErr* err);
// QMPosixToColonPath into UTF-16 units, one a byte, for a path whose bytes and root volume
// name are ASCII: true with *err its answer and *length the units written (at most maxUnits,
// no zero unit after them; paramErr and 0 for a longer path). False (nothing promised of out)
// for any other path, whose colon form's UTF-8 the caller decodes instead; a path refused
// before its first byte outside ASCII (a "..", or no room left) may be answered true with
// its refusal and 0.
bool QMPosixToColonUnits(const char* posixPath, UniChar* out, size_t maxUnits, size_t* length, OSErr* err);
// The POSIX path of the item a file specification names, also when only its last element is
// missing (then fnfErr with the path filled in).
OSErr QMFSSpecToPosix(const FSSpec* spec, char* out, size_t outSize);
// The folder of the running application: the folder that holds the program's bundle
// (Name/Contents/MacOS/<program>, three levels up), or the program's own folder.
OSErr QMGetApplicationFolder(char* out, size_t outSize);

// --- Cocoa objects ---

// Puts any platform object (Cocoa or CoreFoundation) into the innermost autorelease pool;
// returns it. Null is ignored.
CFTypeRef QMAutorelease(CFTypeRef object);

// What Cocoa answers for the objects a query or a dictionary can hold. None of the results
// belongs to the caller (autoreleased, or owned by the object itself); null when the object
// has no such text.
// -XMLString: XML nodes only.
CFStringRef QMObjectXMLString(CFTypeRef object);
// -stringValue: an XML node's text, a number in decimal ("42", "0.5"), a string itself.
CFStringRef QMObjectStringValue(CFTypeRef object);
// -description: the string value where there is one, else the XML text, else "true" or
// "false" for the two booleans.
CFStringRef QMObjectDescription(CFTypeRef object);
