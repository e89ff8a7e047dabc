// UHtmlSearchPage.h — CHtmlSearchPage: the disk-search page as the search rewrites it on each
// tick that ends by a limit. The page is the one CHtmlGen::WriteHDSearchInfo writes, byte for
// byte; its fixed parts (the head with its refresh tag, each row around its value, the end)
// are put together once, so that a tick only fills in the folder and the last match. The
// bytes go to the file only when they changed or the file is gone; the first write makes the
// file through the file tools, later ones rewrite it through a descriptor kept open on it.
#pragma once
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UWString.h"

class CHtmlSearchPage {
public:
    CHtmlSearchPage() = default;
    ~CHtmlSearchPage();

    CHtmlSearchPage(const CHtmlSearchPage&) = delete;
    CHtmlSearchPage& operator=(const CHtmlSearchPage&) = delete;

    // The page with the folder and the file into the file at path (a full colon path, Mac
    // Roman). 0, or the write's error (kZIMErr_ParamErr without a path).
    short Write(CString& path, CWString& folder, CWString& file);
    // The page's text with the folder and the file.
    void Build(CWString& folder, CWString& file, CWString& page);
    // Lets go of the file; the next write finds it by its path again.
    void Close();

private:
    using Units = std::vector<unsigned short>;
    // A two-cell row with its label filled in: the text before the value and after it. A
    // row without a label, or a fragment without the value's placeholder, takes no value.
    struct Row {
        bool shown = false;  // the label is not empty
        bool takesValue = false;
        Units before, after;
        std::string before8, after8;  // the same in UTF-8
    };

    void Prepare();
    void PrepareRow(Row& row, CWString& fragment, long labelIndex);
    void AppendRow(Row& row, CWString& value, Units& page);
    // The page in UTF-8 from the parts converted once, only the values converted on each
    // write; false when a value cannot be converted that way (the whole page is, then).
    bool BuildUTF8(CWString& folder, CWString& file, std::string& bytes);
    bool AppendRowUTF8(Row& row, CWString& value, std::string& bytes);
    // The folder's row as AppendRowUTF8 makes it, kept from write to write while the folder
    // stays the same: the search goes through a folder's entries one after the other.
    bool AppendFolderRowUTF8(CWString& folder, std::string& bytes);
    // The value escaped for the page and in UTF-8 onto bytes, unit by unit: false (bytes
    // left as they were) for a value with a NUL or a surrogate unit, which the one below takes.
    bool AppendEscapedUTF8(const unsigned short* units, long count, std::string& bytes);
    // The same through the text's own conversion: false when it cannot be done that way.
    bool AppendConvertedUTF8(CWString& value, std::string& bytes);
    // The bytes into the kept file: true when they are there.
    bool Rewrite(const char* bytes, size_t count);

    bool mPrepared = false;
    bool mByParts = false;  // the rows' placeholders do not overlap, so the parts make the page
    Units mHead, mEnd;
    bool mUTF8Parts = false;  // the parts below are there
    std::string mHead8, mEnd8;
    Row mFolderRow, mFileRow;
    bool mFolderRowKept = false;  // mFolderRow8 holds the row of the folder in mFolderUnits
    Units mFolderUnits;
    std::string mFolderRow8;
    std::string mPath;     // the colon path the descriptor was opened for
    int mFile = -1;        // the page's file, open for writing
    std::string mWritten;  // the bytes as last written through mFile
    Units mUnits;          // scratch
    std::string mBytes;    // scratch
    CWString mValue;       // scratch
    CWString mPage;        // scratch: the page when it is converted whole
    std::vector<char> mEncoded;  // scratch: a value escaped and encoded
};
