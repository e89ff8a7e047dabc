// Resources.h — the Resource Manager: typed, numbered, named byte blocks kept in resource
// files of the classic format (16-byte header, data area, map; big-endian), a chain of open
// files with a current one, and resources handed out as Memory Manager handles.
#pragma once
#include "MacTypes.h"

enum : OSErr {
    resNotFound = -192,   // no such resource, or the handle is no resource
    resFNotFound = -193,  // no such open resource file
    addResFailed = -194,
    rmvResFailed = -196,
    resAttrErr = -198,    // the attributes forbid the operation
    mapReadErr = -199,    // the map or the data area is damaged
};

// Resource attributes (one byte in the file).
enum : short {
    resSysHeap = 64,
    resPurgeable = 32,
    resLocked = 16,
    resProtected = 8,
    resPreload = 4,
    resChanged = 2,
};

// Resource map attributes.
enum : short {
    mapReadOnly = 128,
    mapCompact = 64,
    mapChanged = 32,
};

// The system file: always open, at the bottom of the chain, holding nothing.
enum : short { kSystemResFile = 0 };

// --- The chain of open files ---
short CurResFile();
void UseResFile(short refNum);                 // resFNotFound when refNum is not open
void UpdateResFile(short refNum);              // writes the file when anything changed
void CloseResFile(short refNum);               // updates, releases its resources, closes
OSErr ResError();

// --- Finding resources ---
Handle GetResource(ResType theType, ResID theID);   // current file, then the files below it
Handle Get1Resource(ResType theType, ResID theID);  // current file only
short Count1Types();
void Get1IndType(ResType* theType, short index);                   // index from 1
short Count1Resources(ResType theType);
Handle Get1IndResource(ResType theType, short index);              // index from 1
void LoadResource(Handle theResource);
void ReleaseResource(Handle theResource);   // disposes the handle; pending changes are kept
void DetachResource(Handle theResource);    // the handle stays, no longer a resource

// --- Facts about a resource ---
void GetResInfo(Handle theResource, ResID* theID, ResType* theType, StringPtr name);
void SetResInfo(Handle theResource, ResID theID, ConstStr255Param name);  // name null: kept
ResAttributes GetResAttrs(Handle theResource);
void SetResAttrs(Handle theResource, ResAttributes attrs);
short HomeResFile(Handle theResource);

// --- Changing files ---
// Adds a plain handle to the current file; an empty or null name gives no name.
void AddResource(Handle theData, ResType theType, ResID theID, ConstStr255Param name);
void ChangedResource(Handle theResource);
// Writes the file now when the resource is marked changed: the whole current state of the
// file (its map and every changed resource) goes to disk in one piece.
void WriteResource(Handle theResource);
void RemoveResource(Handle theResource);   // the handle stays with the caller

// --- Opening files by POSIX path (the File Manager's own opening comes later) ---
// Writes an empty resource file (header and empty map) at the path. Fails with -48 when
// the file already holds bytes, so an existing file is never overwritten.
OSErr QMCreateResFileAtPath(const char* posixPath);
// Opens a resource file and makes it current. Permission as the File Manager's: 1 read
// only; 0, 2, 3 or 4 read and write. Answers the reference number, or -1 with ResError set
// (-43 missing file, -39 empty file, mapReadErr damaged file). Opening a file that is
// already open answers its reference number again.
short QMOpenResFileAtPath(const char* posixPath, SInt8 permission);
// Opens a read-only resource file over a copy of the given bytes and makes it current.
short QMOpenResFileFromBytes(const void* bytes, long length);
