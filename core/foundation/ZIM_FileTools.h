// ZIM_FileTools.h — the framework's plain functions over files and folders named by 8-bit
// colon paths (volume first; framework paths such as ":PREF:" and ":TEMP:" are translated):
// existence and kind, whole-file reading and writing, profile (ini) and delimited-text
// files, copying, renaming, deleting, folders, dates, locks, permissions and path strings.
// Kinds, whole files and text readers live in ZIM_FileTools.cpp; copying, deleting and the
// other changes in ZIM_FileToolsChange.cpp; path strings in ZIM_FileToolsPaths.cpp.
#pragma once

#include "foundation/ZIM_FileNames.h"

class CFile;
class CString;
class CWString;
class COS_Handle;

// Kinds of a path as OS_FileFolderType reports them.
enum : unsigned long {
    kZIMKind_None = 0,
    kZIMKind_File = 1,
    kZIMKind_Folder = 2,
    kZIMKind_Package = 6,   // a folder the platform recognises as a bundle (2 + 4)
};

// The attribute value of a locked item (OS_GetFileAttribut, OS_SetFileAttribut).
enum : unsigned char { kZIMAttribut_Locked = 8 };

// --- Existence and kind -----------------------------------------------------------------
short ZIM_FileExist(char* path);            // 1 when a file (not a folder) is there
short ZIM_IsFolder(char* path);             // 1 when a folder is there
unsigned long OS_FileFolderType(char* path);  // 0, 1, 2 or 6
short OS_ApplicationExist(char* path);      // 1 for a file or a package folder
// 1 when the file opens for reading (readOnly non-zero) or for reading and writing; it is
// closed again.
short ZIM_FileCouldBeOpened(char* path, short readOnly);
// 1 when the file does not open for writing (a missing file counts as read-only).
short ZIM_FileIsReadOnly(char* path);
short ZIM_IsFileReadOnly(char* path);
// 1 when the file opens for reading while other writers are denied: nobody writes it now.
short ZIM_IsFileWriteAble(char* path);
// 1 when a file exists there, or when a probe file "_TestData_" could be created and
// written there; the probe is deleted again. Only a probe this call created is deleted.
short ZIM_ValidFilePath(char* path);
// 8 when the item is locked; 0 when it is not or cannot be read.
unsigned char OS_GetFileAttribut(char* path);
// *size becomes -1, then the data fork's length. The error of opening the file is traced
// and recorded in the error register; else the closing result.
short ZIM_FileDataForkSize(char* path, long* size);
// suffix (when given): the text from the path's last '.' to its end, dot included, empty
// without a dot. type (when given): the file's four-character type. The error of reading
// the Finder information is traced, recorded and returned.
short ZIM_FileGetSuffixAndMacType(char* path, CString* suffix, CString* type);
short ZIM_GetModifyDate(char* path, CString& text);              // as CFile::GetModifyDate
short ZIM_GetModifyDateAsUInt(char* path, unsigned long* date);  // seconds since 1970

// --- Whole files --------------------------------------------------------------------------
short ZIM_FileRead(char* path, CString& text);
short ZIM_FileReadText(CFile& file, CString& text);
// Creates the file with type 'TEXT' and the creator (an existing file keeps its own),
// replaces its content with the text (no terminator) and closes it; the write's result.
short ZIM_FileWrite(char* path, CString& text, char* creator);
short ZIM_FileWriteText(CFile& file, CString& text, char* creator);
short ZIM_FileReadData(char* path, COS_Handle& data);
short ZIM_FileWriteData(char* path, COS_Handle& data, char* creator);
// Appends the lines of a profile file to text; CR, LF and CR LF each end a line, and a line
// ended by a line feed ends with a carriage return in the text. A line that starts with "//" is dropped; a
// "//" at the start of a line or after a blank or tab starts a comment that runs to the
// line's end (a "//" inside a value such as "http://host" is text); each kept line is
// trimmed of blanks, tabs and line feeds at both ends, and a line whose comment was cut
// gets its carriage return back. The open error, else 0.
short ZIM_FileReadIni(char* path, CString& text);
// The same reading of a profile text already in memory (raw, up to its zero byte).
short ZIM_ReadIniText(CString& raw, CString& text);
// Reads a delimited text: line feeds become carriage returns, empty lines and trailing
// carriage returns are dropped. When the first row does not have `columns` cells with the
// text's own separators, the column separators ";", TAB, ",", ".", ":", "#" and "|" are
// tried in this order (rows end with CR) and the first that fits stays set. 0; the read's
// error or kZIMErr_NotFound (none fits) with the text emptied.
short ZIM_FileReadCvs(char* path, long columns, CString& text);
// The same reading of a delimited text already in memory, in place: kZIMErr_NotFound (text
// emptied) when no separator fits, else 0.
short ZIM_ReadCvsText(long columns, CString& text);
// Writes the bytes of binary record `id` of the framework's resources to the path (type
// 'TEXT', creator 'CWIE'). kZIMErr_NotSupported for a null path; else the first failing step's result.
short ZIM_WriteBinaryRessource(char* path, long id);

// --- Profile files (profile text rules of ZIM_Profile.h) ----------------------------------
short ZIM_FileGetProfileString(char* section, char* key, char* deflt, CString& value, CFile* file);
short ZIM_FileGetProfileString2(char* section, char* key, char* deflt, CString& value, char* path);
short ZIM_FileGetProfileValue(char* section, char* key, long deflt, long* value, CFile* file);
// Sets key=value in section of the profile file at path (comments kept) and writes the file
// back with creator 'CWIE'. A missing file starts empty; any other read failure is returned
// without writing, so an unreadable file is never replaced by a single key. 0, or the
// failing step's error.
short ZIM_FileSetProfileString2(char* section, char* key, char* value, char* path);

// --- Copy, delete, rename, folders -----------------------------------------------------------
// Mode flags of ZIM_FileCopy: all bits set, or without kZIMCopy_Folder, copy a file;
// kZIMCopy_Folder copies a folder with its contents.
enum : unsigned long { kZIMCopy_Folder = 2, kZIMCopy_File = 0xFFFFFFFFUL };
// Copies source to destination (a full path whose last element is the new name). With
// noOverwrite, an existing file at the destination gives -48. A source path containing
// ".DS_Store" copies nothing and gives 0. Otherwise an existing destination is replaced.
// Files keep both forks and their Finder information, whatever the length of the new name.
// A folder copy never follows a symbolic link (a link is copied as a link). Copying an item
// onto itself, or a folder into its own tree, is refused with kZIMErr_ParamErr and changes nothing.
short ZIM_FileCopy(char* destination, char* source, short noOverwrite, unsigned long flags);
// The source folder becomes the destination: dupFNErr when a file is there; a folder there is
// deleted with its contents first.
short ZIM_FolderCopy(char* destination, char* source);
// Deletes the file, link or empty folder; 1 on success.
short ZIM_FileDelete(char* path);
// Deletes the folder with everything inside it, never following a symbolic link, so
// nothing outside the folder is touched. Paths of 4 characters or fewer and volume roots
// delete nothing and give 0. errFSNotAFolder when the path names no folder (a link is no folder).
short ZIM_FolderDelete(char* path);
// Renames the item at path to newName (a plain name); the platform's error.
short ZIM_FileRename(char* newName, char* path);
// Creates the folder (its parent must exist); dupFNErr when something of that name is there.
short ZIM_CreateFolder(char* path);
// Changes nothing: emptying folders goes through ZIM_FolderDelete or CFolderScan. 0.
short ZIM_EmptyDirectory(char* path);
// Sets the modification date to now, one second later when it already is now; 1 on success.
short ZIM_FileTouch(char* path);
// Locks the file when attribute has 8, else unlocks it; the platform's error.
short OS_SetFileAttribut(char* path, unsigned char attribute);
// chmod of the path; for a package folder, of every file inside it instead (0 without any;
// symbolic links inside are skipped). 0 or -1.
short ZIM_Chmod(char* path, unsigned long mode);
// Packs the folder into "<folder>.sitx" beside it through the archiver, the paths handed to
// it as data, and renames the archive to archiveName. kZIMErr_NotFound when no archiver can be reached
// (nothing is touched then); else the archiver's error or the rename's result.
short ZIM_FolderToArchive(char* archiveName, char* folder);
short ZIM_SetCurrentDirectory(char* path);   // 0 or -1
short ZIM_GetCurrentDirectory(CString& path);  // a POSIX path; 0
// name becomes folder:<prefix><n> (prefix null: "tmp", n a process-wide counter in
// lower-case hexadecimal) for the first n whose empty file this call could create there
// exclusively; the file stays for the caller. 0, or the platform's error when no file can
// be created in the folder.
short ZIM_GenerateTmpFileName(char* folder, CString& name, char* prefix);

// --- Path strings (no file is touched) ------------------------------------------------------
// The path without its last element (the separator before it stays), into folder or in
// place when folder is null. A path ending in its separator, or without one, is unchanged.
void ZIM_ExtractPath(CString& path, CString* folder);
// Cuts the path before its last '.'; the position of the dot, or -1 without one.
long ZIM_RemoveSuffix(CString& path);
long ZIM_RemoveSuffixW(CWString& path);
// result = the translated folder + ":" + name, every '\' and '/' made ':', every "::" then
// reduced to ":". 0.
short ZIM_MakeValidPath(CString& result, char* folder, char* name);
