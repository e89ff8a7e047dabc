// ZIM_FileToolsW.h — the file functions for paths held in wide (UTF-16) strings. They do no
// file work of their own: each asks the object factory for the file-system service (36) and,
// where bytes or dates move, the file-access (35) or date-time (34) service, sets it on the
// path and calls one or two of its operations. The services resolve colon paths, slash
// paths and the other forms they accept.
//
// When the factory gives no service object: Boolean answers are 0, kinds and information
// 0, error results kZIMErr_WrongObject, and the path functions leave their texts as they were.
#pragma once

class CString;
class CWString;
class COS_Handle;
class IOS_FileSystem;

// The request record of the thread-entry forms: the path, then the result (0 found, kZIMErr_FileNotFound not).
struct ZIM_FileExistRecord {
    unsigned short* path;   // NUL-terminated UTF-16
    short result;
};

// --- Existence and kind (Information of the file-system service) --------------------------
short ZIM_FileExistW(CWString& path);   // 1 when a file OR a folder is there
// As ZIM_FileExistW; *error (may be null) becomes 0 when found, kZIMErr_FileNotFound when not. The test runs
// at once on the caller's thread: the time-out is accepted and not used.
short ZIM_FileExistTimeoutW(CWString& path, unsigned long timeoutMs, short* error);
void FileExistThreadW(ZIM_FileExistRecord* record);
short ZIM_IsFolderW(CWString& path);    // the folder bit (2) of the information
// As ZIM_IsFolderW; *error 0 for a folder, kZIMErr_FileNotFound otherwise; the time-out is not used.
short ZIM_IsFolderTimeoutW(CWString& path, unsigned long timeoutMs, short* error);
void ZIM_IsFolderThreadW(ZIM_FileExistRecord* record);
long OS_FileFolderTypeW(CWString& path);   // the information bits; 0 when they cannot be read
long OS_GetFileAttributW(CWString& path);  // the information bits (locked is 8); 0 when unread
short ZIM_IsFileReadOnlyW(CWString& path); // the locked bit (8)
short ZIM_FileIsReadOnlyW(CWString& path);
// 1 when the data fork opens for reading with other writers denied; 0 for a missing item.
short ZIM_IsFileWriteAbleW(CWString& path);

// --- Changes ----------------------------------------------------------------------------------
short ZIM_FileTouchW(CWString& path);    // 1 on success
short ZIM_FileDeleteW(CWString& path);   // a file or an empty folder; 1 on success
short ZIM_CreateFolderW(CWString& path);
short ZIM_FileRenameW(CWString& newName, CWString& path);
// Copies the file source into the destination's folder under the destination's last
// element (an item of that name is replaced). kZIMErr_NotSupported when noOverwrite is set and a file or
// folder is at the destination.
short ZIM_FileCopyW(CWString& destination, CWString& source, short noOverwrite);
// Copies the source folder into the destination folder under its own name.
short ZIM_FolderCopyW(CWString& destinationFolder, CWString& sourceFolder);

// --- Whole files ------------------------------------------------------------------------------
// The data fork as text (a NUL behind the bytes). kZIMErr_OutOfMemory for an empty file (unlike ZIM_FileRead)
// and when the text cannot be sized.
short ZIM_FileReadW(CWString& path, CString& text);
// The file (created when missing) gets exactly the text's Len() bytes, no NUL.
short ZIM_FileWriteW(CWString& path, CString& text);
short ZIM_FileReadDataW(CWString& path, COS_Handle& data);   // kZIMErr_OutOfMemory when the handle cannot be sized
short ZIM_FileWriteDataW(CWString& path, COS_Handle& data);
// 1 when something exists there, or when a probe file "_TestData_" could be created there
// (exclusively) and written; the probe is deleted again. Nothing else is ever touched.
short ZIM_ValidFilePathW(CWString& path);

// --- Dates -----------------------------------------------------------------------------------
short ZIM_GetModifyDateW(CWString& path, CWString& text);   // in the full style of the locale
// The same of the item a file-system object designates now.
short ZIM_GetModifyDateOfW(IOS_FileSystem* item, CWString& text);
short ZIM_GetModifyDateAsUIntW(CWString& path, unsigned long* value);   // seconds since 1904, local

// --- Path strings -------------------------------------------------------------------------------
// The last element as the service gives it, into name or over the path (name null): 1; 0 and
// nothing written when the service gives none.
short ZIM_ExtractFileNameW(CWString& path, CWString* name);
// The folder part as the service gives it in colon form (the item itself for a folder, its
// containing folder otherwise), into folder or over the path; unchanged on a service failure.
void ZIM_ExtractPathW(CWString& path, CWString* folder);
// The last element split at "/" (posix non-zero), at "\" (network, drive-letter or rooted
// backslash paths) or else at ":" of the service's full colon path; a trailing separator is
// not part of it. Into name or over the path: 1; 0 without a separator.
short ZIM_ExtractUniFileNameW(CWString& path, CWString* name, short posix);
// Where in the path the name ZIM_ExtractUniFileNameW (posix 0) gives lies, found without a
// copy: its start and length; the whole path when it has no separator. False (nothing set)
// where the name needs the service's full path, which only ZIM_ExtractUniFileNameW asks.
bool ZIM_UniFileNameSpanW(CWString& path, long* start, long* length);
// The same for a path given as its units (len of them, no NUL among them), for a caller that
// holds them already.
bool ZIM_UniFileNameSpanOfUnits(const unsigned short* text, long len, long* start, long* length);
// The path with the element ZIM_ExtractUniFileNameW finds removed from its end (the
// separator before it stays), into folder or over the path. A path ending in its separator,
// or without one, comes back unchanged.
void ZIM_ExtractUniPathW(CWString& path, CWString* folder, short posix);
long ZIM_RemoveSuffixW(CWString& path);   // as ZIM_RemoveSuffix
