// OS_ChooserFilter.h — the file choosers' filter text "SFX|SFX$TYPETYPE": which files a
// chooser shows. Row 1 lists name suffixes ('*' removed, upper-cased), row 2 four-character
// file types back to back; "????" in row 2 admits every type.
#pragma once
#include <string>
#include <vector>

struct OS_ChooserFilter {
    std::vector<std::string> suffixes;
    std::string types;

    // Reads the filter text; a null or empty text gives an empty filter.
    void Parse(const char* text);
    // Every suffix of row 1 is compared with the end of the upper-cased name.
    bool SuffixMatches(const std::string& name) const;
    // "????" anywhere in row 2, or the type at a position that is a multiple of 4.
    bool TypeMatches(unsigned int type) const;
    // Folders always; files by suffix or by type.
    bool Shows(const std::string& name, unsigned int type, bool isFolder) const;
};
