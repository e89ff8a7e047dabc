// Files.h — the File Manager over POSIX files: file specifications and references, the data
// and resource forks, Finder information, catalog facts, and the colon-path conversions.
//
// Volumes: the root file system is the one volume, named by the setting QM_ROOT_VOLUME
// (default "Root"; a name with ':' or '/', or longer than 27 bytes, is not taken; read once, at
// the first use), so /home/anna/a.tif is Root:home:anna:a.tif. A ':' inside a POSIX file
// name shows as '/' in a colon path or a platform name, and back.
// Names in file specifications and catalog calls are Mac Roman (at most 63 bytes); POSIX
// names are UTF-8. An existing item whose name does not fit (too long, or a character that
// Mac Roman lacks) is named by a shortened form "start#ID.ext" (at most 31 bytes, ID its
// node number in hex), which every call here resolves back to the item.
// Directory ids are 32-bit numbers given out per process (2 is the volume's root folder,
// 1 its parent); they stand for a folder, never for a truncated inode number.
// The resource fork lives in the extended attribute user.com.apple.ResourceFork, the
// Finder information (type and creator first) in user.com.apple.FinderInfo; where the file
// system refuses extended attributes, or a resource fork is too large for one, an
// AppleDouble file "._name" beside the file holds both.
#pragma once
#include <cstddef>

#include "MacTypes.h"

typedef short FSVolumeRefNum;
typedef short FSIORefNum;
typedef short ScriptCode;
typedef unsigned long UniCharCount;
typedef const unsigned char* ConstStr63Param;

enum : OSErr {
    dskFulErr = -34,     // no room left on the volume
    nsvErr = -35,        // no such volume
    ioErr = -36,         // input or output failed, or a damaged AppleDouble file
    bdNamErr = -37,      // a name that cannot be a file name here
    eofErr = -39,        // the end of the fork was reached
    posErr = -40,        // a position before the start of the fork
    tmfoErr = -42,       // too many files open
    fnfErr = -43,        // no such file (or folder, as the last element of a path)
    wPrErr = -44,        // the volume is read-only
    fLckdErr = -45,      // the file is locked
    fBsyErr = -47,       // the file is open, or the folder is not empty
    dupFNErr = -48,      // an item of that name exists already
    opWrErr = -49,       // the fork is open for writing by another path of this process
    rfNumErr = -51,      // no open fork has this reference number
    permErr = -54,       // refused: a locked file, another path's deny mode, reading a
                         // write-only path, the system's permissions
    wrPermErr = -61,     // write to a fork that was opened without write access
    dirNFErr = -120,     // a folder of the path does not exist
    notAFileErr = -1302, // a folder where a file was expected
};

// Open permissions. The low bits say what this path may do; the deny bits say what other
// paths of this process may no longer do while it is open (checked at each open: a writer
// refused by a deny bit gets permErr, a second exclusive writer opWrErr). A read path that
// keeps other writers out is fsRdPerm | fsWrDenyPerm.
enum : SInt8 {
    fsCurPerm = 0,       // read and write when allowed, else read
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,    // read and write, shared with other fsRdWrShPerm paths
    fsRdDenyPerm = 0x10, // no other path may read
    fsWrDenyPerm = 0x20, // no other path may write
};

// Position modes of SetFPos.
enum : short { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

enum : long { fsRtParID = 1, fsRtDirID = 2 };
enum : ScriptCode { smSystemScript = -1 };

struct FInfo {
    OSType fdType;
    OSType fdCreator;
    UInt16 fdFlags;
    Point fdLocation;
    SInt16 fdFldr;
};
struct FXInfo {
    SInt16 fdIconID;
    SInt16 fdReserved[3];
    SInt8 fdScript;
    SInt8 fdXFlags;
    SInt16 fdComment;
    SInt32 fdPutAway;
};
struct DInfo {
    Rect frRect;
    UInt16 frFlags;
    Point frLocation;
    SInt16 frView;
};
struct DXInfo {
    Point frScroll;
    SInt32 frOpenChain;
    SInt8 frScript;
    SInt8 frXFlags;
    SInt16 frComment;
    SInt32 frPutAway;
};

struct FSSpec {
    short vRefNum;
    SInt32 parID;
    Str63 name;   // Mac Roman, length byte first
};
typedef FSSpec* FSSpecPtr;

// Names an existing item by its absolute POSIX path (folders of the path resolved, the last
// element not followed). Large enough for any path the system accepts.
enum : size_t { kQMFSRefPathCapacity = 4096 };
struct FSRef {
    UInt8 hidden[4 + kQMFSRefPathCapacity];
};
typedef FSRef* FSRefPtr;

struct HFSUniStr255 {
    UInt16 length;
    UniChar unicode[255];
};

// Seconds since 1904-01-01 00:00 UTC in 48 bits, and 1/65536 fractions.
struct UTCDateTime {
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// --- Catalog information by name, by folder, of a parameter block (PBGetCatInfoSync) ---
// Attribute bits of ioFlAttrib.
enum : SInt8 {
    kioFlAttribLockedMask = 0x01,
    kioFlAttribResOpenMask = 0x04,
    kioFlAttribDataOpenMask = 0x08,
    kioFlAttribDirMask = 0x10,
    kioFlAttribFileOpenMask = static_cast<SInt8>(0x80),
};

#define QM_CAT_INFO_HEADER \
    void* qLink;           \
    Ptr ioCmdAddr;         \
    void* ioCompletion;    \
    StringPtr ioNamePtr;   \
    short qType;           \
    short ioTrap;          \
    OSErr ioResult;        \
    short ioVRefNum;       \
    short ioFRefNum;       \
    SInt8 ioFVersNum;      \
    SInt8 filler1;         \
    short ioFDirIndex;     \
    SInt8 ioFlAttrib;      \
    SInt8 ioACUser;

// The file and the folder view of one parameter block. Fields that both views have (the
// ids, the dates, the parent) lie at the same offsets, as callers rely on.
struct HFileInfo {
    QM_CAT_INFO_HEADER
    FInfo ioFlFndrInfo;
    SInt32 ioDirID;      // in: the folder to look in; out: the file's own number
    UInt16 ioFlStBlk;
    SInt32 ioFlLgLen;    // data fork length (at most 0x7FFFFFFF)
    SInt32 ioFlPyLen;
    UInt16 ioFlRStBlk;
    SInt32 ioFlRLgLen;   // resource fork length
    SInt32 ioFlRPyLen;
    UInt32 ioFlCrDat;    // seconds since 1904, local time
    UInt32 ioFlMdDat;
    UInt32 ioFlBkDat;
    FXInfo ioFlXFndrInfo;
    SInt32 ioFlParID;
    SInt32 ioFlClpSiz;
};
struct DirInfo {
    QM_CAT_INFO_HEADER
    DInfo ioDrUsrWds;
    SInt32 ioDrDirID;    // in: the folder to look in; out: the folder's own id
    UInt16 ioDrNmFls;    // visible entries
    SInt16 filler3[11];
    UInt32 ioDrCrDat;
    UInt32 ioDrMdDat;
    UInt32 ioDrBkDat;
    DXInfo ioDrFndrInfo;
    SInt32 ioDrParID;
};
#undef QM_CAT_INFO_HEADER
union CInfoPBRec {
    HFileInfo hFileInfo;
    DirInfo dirInfo;
};
typedef CInfoPBRec* CInfoPBPtr;

// --- Catalog information of a file reference (FSGetCatalogInfo) ---
typedef UInt32 FSCatalogInfoBitmap;
enum : FSCatalogInfoBitmap {
    kFSCatInfoNone = 0,
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoVolume = 0x00000004,
    kFSCatInfoParentDirID = 0x00000008,
    kFSCatInfoNodeID = 0x00000010,
    kFSCatInfoCreateDate = 0x00000020,
    kFSCatInfoContentMod = 0x00000040,
    kFSCatInfoFinderInfo = 0x00000800,
    kFSCatInfoValence = 0x00002000,
    kFSCatInfoDataSizes = 0x00004000,
    kFSCatInfoRsrcSizes = 0x00008000,
};
enum : UInt16 {
    kFSNodeLockedMask = 0x0001,
    kFSNodeResOpenMask = 0x0004,
    kFSNodeDataOpenMask = 0x0008,
    kFSNodeIsDirectoryMask = 0x0010,
    kFSNodeHardLinkMask = 0x0020,   // a file with more than one name (link count above 1)
    kFSNodeForkOpenMask = 0x0080,
};
struct FSCatalogInfo {
    UInt16 nodeFlags;
    FSVolumeRefNum volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UInt8 finderInfo[16];      // FInfo of a file, big-endian as stored
    UInt32 valence;            // visible entries of a folder
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
};

// --- Volumes and the default folder ---
// The default folder is the folder of the running program (for a bundle, its
// Contents/MacOS folder); volName, when given, receives the volume name (at most 27 bytes).
OSErr HGetVol(StringPtr volName, short* vRefNum, long* dirID);
OSErr GetVRefNum(short refNum, short* vRefNum);
// Writes pending resource-fork bytes and flushes every open fork of the volume.
OSErr FlushVol(ConstStr63Param volName, short vRefNum);

// --- File specifications ---
// fileName: a name in the folder dirID, a partial path (":a:b", "::up") or a full path
// ("Root:a:b"); empty or null names the folder itself. vRefNum 0 and dirID 0: the default
// folder. 0 when the item exists; fnfErr with a usable spec when only the last element is
// missing; dirNFErr when a folder on the way is missing; nsvErr for an unknown volume.
OSErr FSMakeFSSpec(short vRefNum, long dirID, ConstStr255Param fileName, FSSpec* spec);
// The same for a full colon path of any length (Mac Roman); a path without ':' is a volume.
OSErr FSpLocationFromFullPath(short fullPathLength, const void* fullPath, FSSpec* spec);

OSErr FSpCreate(const FSSpec* spec, OSType creator, OSType fileType, ScriptCode scriptTag);
OSErr FSpDelete(const FSSpec* spec);   // fBsyErr while a fork is open or a folder not empty
// Swaps the contents of two files of one volume in one step: afterwards each name stands for
// what the other held (both forks, Finder information and dates travel with the contents;
// the permissions stay with the name). notAFileErr for a folder or a link, fBsyErr while a fork of either is open,
// fLckdErr for a locked file, paramErr for files on two volumes.
OSErr FSpExchangeFiles(const FSSpec* source, const FSSpec* dest);
OSErr FSpGetFInfo(const FSSpec* spec, FInfo* fndrInfo);        // files only (fnfErr else)
OSErr FSpSetFInfo(const FSSpec* spec, const FInfo* fndrInfo);  // fLckdErr when locked
// A locked file has no write permission bits; it cannot be opened for writing (permErr)
// nor deleted (fLckdErr), whoever runs the process.
OSErr FSpSetFLock(const FSSpec* spec);   // files only (fnfErr else)
OSErr FSpRstFLock(const FSSpec* spec);

// --- Forks ---
// fnfErr for a missing file, notAFileErr for a folder, permErr for write access to a locked
// file; a file without a resource fork opens an empty one. Reference numbers rise and wrap,
// so a number just closed is not handed out again at once.
OSErr FSpOpenDF(const FSSpec* spec, SInt8 permission, short* refNum);
OSErr FSpOpenRF(const FSSpec* spec, SInt8 permission, short* refNum);
OSErr FSClose(short refNum);
// count in: bytes wanted; out: bytes done. eofErr with the partial count at the end.
OSErr FSRead(short refNum, long* count, void* buffPtr);
OSErr FSWrite(short refNum, long* count, const void* buffPtr);
OSErr GetFPos(short refNum, long* filePos);
// Before the start: posErr, mark unchanged. Past the end: eofErr, mark at the end.
OSErr SetFPos(short refNum, short posMode, long posOff);
OSErr GetEOF(short refNum, long* logEOF);
OSErr SetEOF(short refNum, long logEOF);

// ioFDirIndex 0: the item named ioNamePtr (a name or partial path) in folder ioDirID, or the
// folder itself when the name is null or empty; negative: the folder ioDirID itself, its
// name written to ioNamePtr when given (room for 64 bytes); positive: the entry of that
// number (from 1) in the folder's listing, its name written to ioNamePtr when given, fnfErr
// past the last entry. A listing is bytewise by POSIX name, side files hidden, and a
// symbolic link is an entry of its own (never the folder or file it leads to).
OSErr PBGetCatInfoSync(CInfoPBPtr paramBlock);

// --- File references ---
OSErr FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);  // POSIX path
OSErr FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxPathSize);   // paramErr: too small
OSErr FSpMakeFSRef(const FSSpec* source, FSRef* newRef);
OSErr FSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfo,
                       HFSUniStr255* outName, FSSpec* fsSpec, FSRef* parentRef);
OSErr FSGetDataForkName(HFSUniStr255* dataForkName);          // the empty name
OSErr FSGetResourceForkName(HFSUniStr255* resourceForkName);  // "RESOURCE_FORK"
// The data or the resource fork by name; any other fork name gives paramErr.
OSErr FSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                 SInt8 permissions, FSIORefNum* forkRefNum);
OSErr FSCloseFork(FSIORefNum forkRefNum);
OSErr FSFlushFork(FSIORefNum forkRefNum);
// Reads and writes at a position (positionMode fsAtMark, fsFromStart, fsFromLEOF,
// fsFromMark) and leave the mark behind the bytes moved. actualCount (may be null) is
// always the count really moved: eofErr with the bytes that were there at the end, the
// system's error with the bytes written before it. A position before the start is posErr.
OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount);
OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount);
OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);

// --- Items by file reference ---
// Names are UTF-16 as the user sees them: '/' stands for ':' of the POSIX name. An empty
// name, ".", "..", a NUL or a name too long for the file system is bdNamErr.
typedef UInt32 TextEncoding;
enum : TextEncoding { kTextEncodingUnknown = 0xFFFF };
// An empty file (0644) or folder (0755) in the parent folder; dupFNErr when the name is
// taken. whichInfo must be kFSCatInfoNone (nothing else can be set at creation here).
OSErr FSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                          FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                          FSSpec* newSpec);
OSErr FSCreateDirectoryUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                               FSCatalogInfoBitmap whichInfo, const FSCatalogInfo* catalogInfo, FSRef* newRef,
                               FSSpec* newSpec, UInt32* newDirID);
// Renames in place, never over another item (dupFNErr); fLckdErr for a locked file. The
// encoding hint is not needed: names are Unicode.
OSErr FSRenameUnicode(const FSRef* ref, UniCharCount nameLength, const UniChar* name,
                      TextEncoding textEncodingHint, FSRef* newRef);
// Deletes a file, a symbolic link (not what it leads to) or an empty folder: fBsyErr while a
// fork is open or the folder holds anything, fLckdErr for a locked file.
OSErr FSDeleteObject(const FSRef* ref);

// --- Listing folders: catalog iterators ---
// An iterator lists one folder level (kFSIterateFlat) in the listing order of
// PBGetCatInfoSync; the names are read when it opens, so a batch never repeats or skips an
// entry when the folder changes meanwhile (an entry gone by then is left out). The node
// flags of an entry describe the entry itself: a symbolic link is never a folder.
typedef struct OpaqueFSIterator* FSIterator;
typedef UInt32 FSIteratorFlags;
enum : FSIteratorFlags { kFSIterateFlat = 0, kFSIterateSubtree = 1 };
typedef unsigned long ItemCount;
enum : OSErr {
    errFSNotAFolder = -1407,         // the container is no folder
    errFSNoMoreItems = -1417,        // the listing is used up (with the last entries, if any)
    errFSBadItemCount = -1418,       // maximumObjects is 0
    errFSBadIteratorFlags = -1422,   // only flat iteration is provided
    errFSIteratorNotFound = -1423,   // not an open iterator
};
OSErr FSOpenIterator(const FSRef* container, FSIteratorFlags iteratorFlags, FSIterator* iterator);
OSErr FSCloseIterator(FSIterator iterator);
// Up to maximumObjects next entries; each output array (may be null) has room for that many.
OSErr FSGetCatalogInfoBulk(FSIterator iterator, ItemCount maximumObjects, ItemCount* actualObjects,
                           Boolean* containerChanged, FSCatalogInfoBitmap whichInfo, FSCatalogInfo* catalogInfos,
                           FSRef* refs, FSSpec* specs, HFSUniStr255* names);

// The platform declares FSpDirCreate here too; the stand-in keeps it in a piece of its own.
#include "CoreServices/FilesDirCreate.h"
