// CSFile.h — a holder of one host file: the host's POSIX path. The core names files by colon
// paths; the conversions between the two forms are here.
#pragma once
#include <string>

#include "layouthost/LHHostString.h"

class CSFile {
public:
    std::string path;  // the host's file path (POSIX, UTF-8); empty when none
};

// The host file of an absolute colon path; false (and the file left empty) for anything else.
bool AbsolutePathToSysFile(const lh::HostString& colonPath, CSFile& file);
// AbsolutePathToSysFile for the paths of many files, which come folder by folder, or from a
// few folders in turn: the host paths of the last few folders are kept, so that a file of one
// of them converts only its own name. The answers are those of AbsolutePathToSysFile.
class CSFilePathCache {
public:
    bool ToSysFile(const lh::WideString& colonPath, CSFile& file);
    // The same of a path given as `length` UTF-16 units.
    bool ToSysFile(const char16_t* units, size_t length, CSFile& file);

private:
    struct Folder {
        lh::WideString colon;  // with its trailing ':'; empty when none is kept
        size_t bytes = 0;      // its length in UTF-8
        std::string posix;     // its host path, ending in '/'
    };
    static constexpr size_t kFolders = 8;
    Folder mFolders[kFolders];
    size_t mLast = 0;  // the folder of the last file
    size_t mNext = 0;  // the folder a new one takes the place of, in turn
};
// The colon path of a host file; false when it has none.
bool SysFileToPMString(const CSFile& file, lh::HostString& colonPath);
// The same of a host path, as UTF-16 units.
bool PosixPathToColonText(const std::string& posix, lh::WideString& colonPath);
// Room for the UTF-16 units of the colon form of any host path the conversions take.
constexpr size_t kMaxColonPathUnits = 4096;
// The same into units (room for capacity of them, no terminator written); false, with
// length 0, when the path has no colon form or it does not fit.
bool PosixPathToColonUnits(const std::string& posix, char16_t* units, size_t capacity, size_t* length);
// A regular file is at the path.
bool DoesFileExist(const CSFile& file);
// Composes decomposed characters (a base letter and its combining accent become one
// character), as file names read from disk may come decomposed.
void NormalizeUnComposedUnicodeChars(lh::HostString& text);
