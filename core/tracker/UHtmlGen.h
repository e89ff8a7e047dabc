// UHtmlGen.h — CHtmlGen, the writer of the main window's HTML pages: the information page of
// a wanted picture or of a found file, the settings page, the disk-search page and the preview
// pass page. A page is put together as UTF-16 text from fragments of string list 20003, with
// values in place of fixed placeholder texts, and written as UTF-8.
//
// Every value put into a fragment is escaped for HTML (& < > " ') and keeps its characters;
// the German letters of free settings rows then become named entities. Each row's
// placeholders are filled inside that row's own fragment before it joins the page, so a
// value holding a placeholder text can never capture another row.
#pragma once
#include <string>

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class CPictureArray;
class CPrefSettings;

// String lists of the pages.
enum : long {
    kHtmlTextsList = 20001,     // texts of the product used as labels and values
    kHtmlSettingsList = 20002,  // texts of the settings page
    kHtmlFragmentList = 20003,  // the HTML fragments
    kHtmlLabelList = 20004,     // row labels of the information pages
};

// Items of the fragment list.
enum : long {
    kHtmlFragHead = 0,
    kHtmlFragRow = 1,
    kHtmlFragEnd = 2,
    kHtmlFragCfgHead = 3,
    kHtmlFragCfgRow = 4,
    kHtmlFragCfgEnd = 5,
    kHtmlFragRefresh = 6,
    kHtmlFragCfgFreeRow = 7,
    kHtmlFragCfgFreeRowRed = 8,
};

// Items of list 20001 the pages show.
enum : long {
    kHtmlTextSearchFolder = 32,
    kHtmlTextLastMatch = 33,
    kHtmlTextPreviewLoad = 34,
    kHtmlTextInfoLoad = 38,
    kHtmlTextEmbedded = 42,
};

// The page files inside the window's HTML folder.
constexpr char kHtmlPicInfoPage[] = "PicInfo.html";
constexpr char kHtmlConfigPage[] = "config.html";
constexpr char kHtmlHDSearchPage[] = "HDSearchInfo.html";
constexpr char kHtmlLoadHDPicPage[] = "LoadHDPic.html";

// The placeholders of the two-cell row fragment, for the label and for the value.
constexpr char kHtmlRowLabelTag[] = "___TABLEROWVALUE1___";
constexpr char kHtmlRowValueTag[] = "___TABLEROWVALUE2___";

// The text with & < > " ' replaced by their HTML references.
void QM_HtmlEscape(CWString& text, CWString& out);

class CHtmlGen : public virtual CZIM_Debug {
public:
    // An empty page; the file name is empty, or taken from the wide string or UTF-16 text.
    explicit CHtmlGen(CPrefSettings* settings);
    CHtmlGen(CWString& fileName, CPrefSettings* settings);
    CHtmlGen(unsigned short* fileName, CPrefSettings* settings);
    ~CHtmlGen() override;

    CHtmlGen(const CHtmlGen&) = delete;
    CHtmlGen& operator=(const CHtmlGen&) = delete;

    // The file name (a full colon path) from 8-bit Mac Roman text, and back.
    void SetFileName(CString& name);
    void SetFileName(char* name);
    void GetFileName(CString& name);
    CWString& GetFileNameW() { return mFileName; }
    void SetPrefSet(CPrefSettings* settings) { mSettings = settings; }
    CWString& GetPage() { return mPage; }

    // --- Building blocks.
    // The page becomes fragment 0; with refresh 1 its first refresh placeholder becomes
    // fragment 6.
    void WriteHeader(short refresh);
    void WriteFooter();     // appends fragment 2
    void WriteCfgHeader();  // the page becomes fragment 3
    void WriteCfgFooter();  // appends fragment 5
    // Appends fragment 1 with the label and the value, both escaped; nothing when either is
    // empty.
    void TableRow(CWString& label, CWString& value);
    // TableRow with label 20004/index.
    void AddTableRow(long index, CWString& value);
    void AddTableRow(long index, CString& value);  // the value in its own encoding
    void AddTableRow(long index, long value);      // decimal; no row for 0
    // TableRow with label 20004/index and the 8-bit text of the record's item key.
    void CStrTableRow(CB_LLArray* record, long index, long key);
    // Appends fragment 4 with the text, escaped.
    void CfgTableRow(CWString& text);
    void CfgTableRow(long index);  // text 20002/index
    // Appends fragment 7 (8: red) with the text escaped and its German letters as entities.
    // The caller's text is left as it is.
    void CfgTableRowWithoutPic(CWString& text);
    void CfgTableRowWithoutPicRed(CWString& text);
    // Every ä Ä ö Ö ü Ü ß of the text becomes its named entity, in that order.
    static void ConvertSonderzeichen(CWString& text);

    // --- Whole pages: each builds its page and writes it. 0, or the write's error
    // (kZIMErr_ParamErr without a file name).
    short WritePicInfo(CPictureArray* picture);
    short WritePicInfo(CB_LLArray* record);
    short WriteCfgInfo();
    short WriteHDSearchInfo(CWString& folder, CWString& file);
    short WriteLoadHDPic(CString& label, CWString& file);
    // The disk-search page's text alone, as WriteHDSearchInfo writes it.
    void BuildHDSearchInfo(CWString& folder, CWString& file);
    // The page as UTF-8 replaces the file's contents: 0 or the error.
    short WritePage();

private:
    // Appends the fragment with the first occurrence of each placeholder replaced by its
    // (already escaped) value; placeholders are found in the fragment alone.
    void AppendFilled(long fragment, const char* first, CWString* firstValue, const char* second,
                      CWString* secondValue);
    void FreeRow(long fragment, CWString& text);
    void CfgSettingsRows();
    void CfgAutoAssignRow();

    CWString mPage;
    CWString mFileName;
    CPrefSettings* mSettings = nullptr;  // not owned
};
