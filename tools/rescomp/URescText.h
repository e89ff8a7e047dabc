// URescText.h — the text form of the core's resources and its reader. One file holds one
// resource: a header line naming where it goes, then the container tree, one item a line.
//
//   # a comment; blank lines are ignored
//   resource XDLG 30006 "kStdMsg"      into the resource file: type, id (16 bits), name
//   file PictureResources 4           or a container file ":<folder>:<id>.xdlg"
//   1 int 30006                       <key> <kind> <value>
//   2 text "Message box"              text in double quotes: \\ \" \n \r \t \xHH escapes;
//   3 wtext "Grüße"                   UTF-8 in the file; text becomes Mac Roman, wtext UTF-16
//   20 array {                        a nested array, closed by a line holding "}"
//     5 rect 10 10 40 200             top left bottom right (32 bits each)
//   }
//   3 blob hex "00ff10"               bytes as hexadecimal digits
//   3 blob file "logo.png"            bytes of a file beside the source (no absolute paths, no "..")
//
// A resource of the platform's own layout (a window template, say) has, as its only line
// after the header, its bytes as they are: raw hex "0028002800f00154".
//
// Kinds: int (int32), uint (uint32), short (int16), text, wtext, rect, blob, array.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

class CB_LLArray;

struct QM_ResSource {
    enum Kind { kNone, kResource, kFile };
    Kind kind = kNone;
    uint32_t type = 0;       // kResource: the four-character type
    std::string folder;      // kFile: the folder under the bundle's resources
    long id = 0;
    std::string name;        // kResource: the resource's name, may be empty
    CB_LLArray* tree = nullptr;  // owned
    bool raw = false;            // kResource: the bytes below are the resource, not the tree
    std::string bytes;

    QM_ResSource() = default;
    ~QM_ResSource();
    QM_ResSource(const QM_ResSource&) = delete;
    QM_ResSource& operator=(const QM_ResSource&) = delete;
};

// Reads one source text. path names the source in messages and is the folder that blob files
// are read from; allowFiles false refuses blob files. true and out filled; false and error =
// "<path>:<line>: <what was expected>", out left without a tree.
bool QM_ReadResText(const char* text, size_t length, const std::string& path, bool allowFiles, QM_ResSource& out,
                    std::string& error);
