// UHtmlGen.cpp — CHtmlGen: fragments, rows with escaped values, the four pages and the UTF-8
// write.
#include "tracker/UHtmlGen.h"

#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_globale.h"
#include "platform/IMAC_FileSystem.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"
#include "tracker/UQuillmoorMain.h"

namespace {

// Must match the text in the head fragment exactly: AppendFilled skips a placeholder it does not
// find, and the page then goes out without the refresh fragment. With refresh 0 the placeholder
// stays in the page, where a browser ignores it as an HTML comment.
const char kRefreshTag[] = "<!-- ___REFRESHTAG___ -->";
const char* const kRowLabel = kHtmlRowLabelTag;
const char* const kRowValue = kHtmlRowValueTag;
// One placeholder serves three fragments: the settings row and both free rows, normal and red.
const char kCfgValue[] = "___TABLEROWVALUE___";

// Picture state of an embedded picture.
constexpr long kPictureEmbedded = 3;

// Items of the label list.
enum : long {
    // These numbers are positions in string list 20004, so they must change together with that
    // list. They do not set the order of the rows; the order of the calls in WritePicInfo does.
    kLabelPage = 0,
    kLabelLayer = 1,
    kLabelFileSize = 2,
    kLabelSize = 3,
    kLabelResolution = 4,
    kLabelModified = 5,
    kLabelModel = 6,
    kLabelFormat = 7,
    kLabelPath = 8,
    kLabelEmbedded = 9,
};

// Items of the settings texts.
enum : long {
    kCfgCaseSensitive = 0,
    kCfgIgnoreSuffix = 1,
    kCfgSearchAll = 2,
    kCfgLastModified = 3,
    kCfgMasterPages = 4,
    kCfgAllOpenDocu = 5,
    kCfgEmbedded = 6,
    kCfgVisibleLayer = 7,
    kCfgProtectedLayer = 8,
    kCfgPreview = 9,
    kCfgAskAssign = 10,
    kCfgAutoAssign = 11,
    kCfgAutoSearch = 12,
    kCfgAutoClose = 13,
    kCfgEmbedChoice = 14,    // 15-17 the choices
    kCfgByModel = 18,
    kCfgByResolution = 19,
    kCfgModelFirst = 20,     // 20, 21, 22 and 24 by the model choice
    kCfgDPIFirst = 25,       // 25-27 by the comparison, 28 the picture's own resolution
    kCfgDPIOwn = 28,
    kCfgFirstDot = 29,
    kCfgWildcard = 30,
    kCfgFolders = 31,
    kCfgWildcardCount = 32,
    kCfgWildcardText = 33,
    kCfgInformation = 34,
    kCfgIgnoreLinked = 35,
};

// The letters and their entities, in the order they are replaced.
struct Entity {
    unsigned short letter;
    const char* name;
};
// The names are plain ASCII and hold none of the seven letters, so a later pass over the text
// cannot change what an earlier one put in.
const Entity kEntities[] = {
    {0x00E4, "&auml;"}, {0x00C4, "&Auml;"}, {0x00F6, "&ouml;"}, {0x00D6, "&Ouml;"},
    {0x00FC, "&uuml;"}, {0x00DC, "&Uuml;"}, {0x00DF, "&szlig;"},
};

// The CString's text in its own encoding (UTF-8 or the 8-bit Mac Roman).
void WideFrom(CString& text, CWString& out)
{
    if (text.GetEncoding() == kZIMEncoding_UTF8)
        out.SetUTF8(text.Get());
    else
        out.Set(text);
}

void Fragment(long index, CWString& out)
{
    // The earlier content of out is dropped, which is how WriteHeader and WriteCfgHeader start the
    // page anew when they pass mPage.
    out.SetNil();
    out.GetEngine().SetResTxt(kHtmlFragmentList, index);
}

// Replaces every unit equal to letter by the ASCII text.
void ReplaceUnit(CWString& text, unsigned short letter, const char* with)
{
    CWString replacement(const_cast<char*>(with));
    unsigned short what[2] = {letter, 0};
    long at = 0;
    while ((at = text.Find(at, what, 1, 0)) >= 0) {
        text.GetEngine().Del(at, 1);
        text.GetEngine().Insert(at, replacement.Get());
        // The search goes on behind the inserted text. With the letter at 4 and the six units of
        // "&auml;" put there, the next search starts at 10.
        at += replacement.Len();
    }
}

// "height × width".
void SizeText(CWString& height, CWString& width, CWString& out)
{
    static unsigned short times[] = {0x0020, 0x00D7, 0x0020, 0};
    out.Set(height);
    out.Add(times);
    out.Add(width);
}

}  // namespace

// Each unit is looked at once, so the & of a new reference is not escaped again, while a text that
// already reads "&lt;" becomes "&amp;lt;" and shows as typed. The result is gathered apart and out
// is set last, so text and out may be the same string.
void QM_HtmlEscape(CWString& text, CWString& out)
{
    std::vector<unsigned short> units;
    long len = text.Len();
    unsigned short* in = text.Get();
    units.reserve(static_cast<size_t>(len) + 1);
    for (long i = 0; i < len; ++i) {
        const char* ref = nullptr;
        switch (in[i]) {
            case '&': ref = "&amp;"; break;
            case '<': ref = "&lt;"; break;
            case '>': ref = "&gt;"; break;
            case '"': ref = "&quot;"; break;
            case '\'': ref = "&#39;"; break;
            // The continue goes on with the next unit of the loop; the cases above break out of
            // the switch instead, to reach the copying of ref.
            default: units.push_back(in[i]); continue;
        }
        for (const char* c = ref; *c != 0; ++c)
            units.push_back(static_cast<unsigned short>(*c));
    }
    // The closing zero is not part of the length: "a<b" gives the six units a&lt;b and the zero,
    // and 7 - 1 = 6 is passed on.
    units.push_back(0);
    out.Set(units.data(), static_cast<long>(units.size()) - 1);
}

// Null settings are allowed: only WriteCfgInfo reads them, and it tests first. Without a file name
// a page can still be built and fetched with GetPage, but WritePage refuses to write it.
CHtmlGen::CHtmlGen(CPrefSettings* settings) : mSettings(settings) {}

CHtmlGen::CHtmlGen(CWString& fileName, CPrefSettings* settings) : mSettings(settings)
{
    mFileName.Set(fileName);
}

CHtmlGen::CHtmlGen(unsigned short* fileName, CPrefSettings* settings) : mSettings(settings)
{
    mFileName.Set(fileName);
}

CHtmlGen::~CHtmlGen() = default;

void CHtmlGen::SetFileName(CString& name)
{
    mFileName.Set(name);
}

void CHtmlGen::SetFileName(char* name)
{
    // A null name clears the file name, so the next WritePage answers kZIMErr_ParamErr.
    mFileName.Set(name != nullptr ? name : const_cast<char*>(""));
}

void CHtmlGen::GetFileName(CString& name)
{
    name.Set(mFileName.GetASCII());
}

// Works on a local copy of the fragment in three steps: find both placeholders, put in the values
// from back to front, append the result to the page. A null placeholder name leaves its slot
// unused, so its value may be null too; a value that goes with a name must not be null.
void CHtmlGen::AppendFilled(long fragment, const char* first, CWString* firstValue, const char* second,
                            CWString* secondValue)
{
    CWString text;
    Fragment(fragment, text);
    struct Slot {
        long at;
        long len;
        CWString* value;
    } slots[2] = {{-1, 0, firstValue}, {-1, 0, secondValue}};
    const char* names[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (names[i] == nullptr)
            continue;
        CWString name(const_cast<char*>(names[i]));
        slots[i].len = name.Len();
        slots[i].at = text.Find(0, name.Get(), slots[i].len, 0);
    }
    // Replace the later placeholder first, so the earlier one's position still holds and no
    // value is ever searched.
    if (slots[0].at < slots[1].at) {
        // With the label at 10 and the value at 40, the slots swap and 40 is filled first. Filling
        // 10 first would move the other placeholder by the difference between the value's and the
        // placeholder's length.
        Slot keep = slots[0];
        slots[0] = slots[1];
        slots[1] = keep;
    }
    for (Slot& s : slots) {
        // A placeholder the fragment lacks drops its value without an error; the rest of the
        // fragment still joins the page.
        if (s.at < 0)
            continue;
        text.GetEngine().Del(s.at, s.len);
        text.GetEngine().Insert(s.at, s.value->Get());
    }
    mPage.Add(text);
}

void CHtmlGen::WriteHeader(short refresh)
{
    if (refresh != 1) {
        Fragment(kHtmlFragHead, mPage);
        return;
    }
    // AppendFilled only appends, so the old page has to be emptied here; the other branch replaces
    // it through Fragment.
    mPage.SetNil();
    CWString tag;
    Fragment(kHtmlFragRefresh, tag);
    // The tag goes in unescaped because it is markup itself, unlike the values of the rows.
    AppendFilled(kHtmlFragHead, kRefreshTag, &tag, nullptr, nullptr);
}

void CHtmlGen::WriteFooter()
{
    mPage.GetEngine().AddResTxt(kHtmlFragmentList, kHtmlFragEnd);
}

void CHtmlGen::WriteCfgHeader()
{
    Fragment(kHtmlFragCfgHead, mPage);
}

void CHtmlGen::WriteCfgFooter()
{
    mPage.GetEngine().AddResTxt(kHtmlFragmentList, kHtmlFragCfgEnd);
}

void CHtmlGen::TableRow(CWString& label, CWString& value)
{
    // This test lets the page methods pass on missing fields unchecked: an empty text simply gives
    // no row.
    if (label.Len() == 0 || value.Len() == 0)
        return;
    CWString safeLabel, safeValue;
    QM_HtmlEscape(label, safeLabel);
    QM_HtmlEscape(value, safeValue);
    AppendFilled(kHtmlFragRow, kRowLabel, &safeLabel, kRowValue, &safeValue);
}

void CHtmlGen::AddTableRow(long index, CWString& value)
{
    CWString label(kHtmlLabelList, index);
    TableRow(label, value);
}

void CHtmlGen::AddTableRow(long index, CString& value)
{
    CWString wide;
    WideFrom(value, wide);
    AddTableRow(index, wide);
}

void CHtmlGen::AddTableRow(long index, long value)
{
    // Zero needs its own test, since as text it would be "0", which is not empty and would pass
    // the check in TableRow.
    if (value == 0)
        return;
    CWString text(value);
    AddTableRow(index, text);
}

void CHtmlGen::CStrTableRow(CB_LLArray* record, long index, long key)
{
    CString text;
    // Without a record the text stays empty, and TableRow then leaves the row out.
    if (record != nullptr)
        record->GetAsCString(key, text);
    AddTableRow(index, text);
}

// Unlike TableRow, this adds a row even for an empty text, so callers decide beforehand whether a
// row is wanted.
void CHtmlGen::CfgTableRow(CWString& text)
{
    CWString safe;
    QM_HtmlEscape(text, safe);
    AppendFilled(kHtmlFragCfgRow, kCfgValue, &safe, nullptr, nullptr);
}

void CHtmlGen::CfgTableRow(long index)
{
    CWString text(kHtmlSettingsList, index);
    CfgTableRow(text);
}

void CHtmlGen::FreeRow(long fragment, CWString& text)
{
    CWString safe;
    QM_HtmlEscape(text, safe);
    // Has to follow the escaping. The other way round, the & of "&auml;" would be escaped to
    // "&amp;auml;" and the reader would see the entity's name instead of the letter.
    ConvertSonderzeichen(safe);
    AppendFilled(fragment, kCfgValue, &safe, nullptr, nullptr);
}

void CHtmlGen::CfgTableRowWithoutPic(CWString& text)
{
    FreeRow(kHtmlFragCfgFreeRow, text);
}

void CHtmlGen::CfgTableRowWithoutPicRed(CWString& text)
{
    FreeRow(kHtmlFragCfgFreeRowRed, text);
}

void CHtmlGen::ConvertSonderzeichen(CWString& text)
{
    for (const Entity& e : kEntities)
        ReplaceUnit(text, e.letter, e.name);
}

short CHtmlGen::WritePage()
{
    if (mFileName.Len() == 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    char* utf8 = mPage.GetUTF8();
    if (utf8 == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    CString bytes(utf8);
    // A constructor cannot return an error, so a failed copy of the bytes is asked for here,
    // before the file is touched.
    if (bytes.IsConstructFailed())
        return ZIM_Fail(kZIMErr_OutOfMemory);
    return ZIM_Fail(ZIM_FileWriteW(mFileName, bytes));
}

// With no picture, or one without a path, the page is still written with just its head and end, so
// the file does not go on showing the previous picture.
short CHtmlGen::WritePicInfo(CPictureArray* picture)
{
    WriteHeader(0);
    if (picture != nullptr && picture->mPicPath.Len() != 0) {
        AddTableRow(kLabelPage, picture->mPageNum);
        AddTableRow(kLabelLayer, picture->mLayerName);
        // Both measures are needed; with one missing, SizeText would leave a "×" with nothing on
        // one side.
        if (picture->mHeight.Len() != 0 && picture->mWidth.Len() != 0) {
            CWString size;
            SizeText(picture->mHeight, picture->mWidth, size);
            AddTableRow(kLabelSize, size);
        }
        AddTableRow(kLabelResolution, picture->mDPI);
        AddTableRow(kLabelModel, picture->mModel);
        AddTableRow(kLabelFormat, picture->mFormat);
        if (picture->mStatus == kPictureEmbedded) {
            CWString embedded(kHtmlTextsList, kHtmlTextEmbedded);
            AddTableRow(kLabelEmbedded, embedded);
        }
        AddTableRow(kLabelPath, picture->mPicPath);
    }
    WriteFooter();
    return WritePage();
}

short CHtmlGen::WritePicInfo(CB_LLArray* record)
{
    WriteHeader(0);
    CWString path;
    if (record != nullptr)
        record->GetAsCWString(kFilePath, path);
    // A path can only have come from the record, so a filled path also proves that record is not
    // null for the calls below.
    if (path.Len() != 0) {
        CString fileSize;
        QM_CandidateFileSize(record, fileSize);
        AddTableRow(kLabelFileSize, fileSize);
        CWString height, width;
        record->GetAsCWString(kHeight, height);
        record->GetAsCWString(kWidth, width);
        if (height.Len() != 0 && width.Len() != 0) {
            CWString size;
            SizeText(height, width, size);
            AddTableRow(kLabelSize, size);
        }
        // A resolution of 0 gives no row, through the overload for numbers.
        AddTableRow(kLabelResolution, record->GetValue<long>(kDPI, 0L));
        CWString modified;
        QM_CandidateModified(record, modified);
        AddTableRow(kLabelModified, modified);
        CStrTableRow(record, kLabelModel, kModel);
        CStrTableRow(record, kLabelFormat, kFormat);
        AddTableRow(kLabelPath, path);
    }
    WriteFooter();
    return WritePage();
}

// CHtmlSearchPage puts the same page together from parts prepared in advance and calls this method
// only when the row fragment cannot be cut into parts. A change to the rows, their order or their
// escaping has to be made there as well, or the two ways give different pages.
void CHtmlGen::BuildHDSearchInfo(CWString& folder, CWString& file)
{
    WriteHeader(1);
    CWString folderLabel(kHtmlTextsList, kHtmlTextSearchFolder);
    // The labels of this page come from list 20001, not from the label list, so TableRow is called
    // directly instead of AddTableRow.
    TableRow(folderLabel, folder);
    CWString fileLabel(kHtmlTextsList, kHtmlTextLastMatch);
    TableRow(fileLabel, file);
    WriteFooter();
}

short CHtmlGen::WriteHDSearchInfo(CWString& folder, CWString& file)
{
    BuildHDSearchInfo(folder, file);
    return WritePage();
}

short CHtmlGen::WriteLoadHDPic(CString& label, CWString& file)
{
    WriteHeader(0);
    CWString wideLabel;
    WideFrom(label, wideLabel);
    TableRow(wideLabel, file);
    WriteFooter();
    return WritePage();
}

short CHtmlGen::WriteCfgInfo()
{
    WriteCfgHeader();
    // Without settings the page consists of its head and end only, and is still written.
    if (mSettings != nullptr)
        CfgSettingsRows();
    WriteCfgFooter();
    return WritePage();
}

// Needs mSettings, which WriteCfgInfo has tested. The order of the tests is the order of the rows
// on the page, and several rows depend on more than their own setting, so that a setting overruled
// by another is not listed.
void CHtmlGen::CfgSettingsRows()
{
    CPrefSettings& s = *mSettings;
    CWString folders(kHtmlSettingsList, kCfgFolders);
    folders.Add(const_cast<char*>(":"));
    CfgTableRow(folders);

    // The folder paths come as copies: the record's own entries stay untouched.
    s.SetupNextPath();
    CWString path;
    long valid = 0;
    // NextPath gives one folder per call and sets valid for it, which picks the normal or the red
    // row; 0 ends the walk.
    while (s.NextPath(path, valid) != 0) {
        if (valid != 0)
            CfgTableRowWithoutPic(path);
        else
            CfgTableRowWithoutPicRed(path);
    }

    // A wildcard search takes the rows for suffix, case and search-all off the page and shows its
    // own three rows instead.
    bool wild = s.mWildcardSearchChk != 0;
    // This row and the next exclude each other: each appears only while the other's setting is
    // off, so with both on neither is shown.
    if (s.mIgnoreSuffix != 0 && s.mFirstDotIsSuffixBegin == 0 && !wild)
        CfgTableRow(kCfgIgnoreSuffix);
    if (s.mFirstDotIsSuffixBegin != 0 && s.mIgnoreSuffix == 0 && !wild)
        CfgTableRow(kCfgFirstDot);
    if (s.mCaseSensitive != 0 && !wild)
        CfgTableRow(kCfgCaseSensitive);
    if (wild) {
        CWString title(kHtmlSettingsList, kCfgWildcard);
        // The title is shown without the last character of its list text. The length test keeps an
        // empty text from being cut at position -1.
        if (title.Len() > 0)
            title.GetEngine().Del(title.Len() - 1, 1);
        CfgTableRow(title);
        CWString count(kHtmlSettingsList, kCfgWildcardCount);
        count.GetEngine().AddInt32(s.mWildcardMatchCnt);
        CfgTableRowWithoutPic(count);
        CWString pattern(kHtmlSettingsList, kCfgWildcardText);
        // The pattern is added as the user typed it; the row method escapes it, so escaping it
        // here would do so twice.
        pattern.Add(s.mWildcardEdit);
        CfgTableRowWithoutPic(pattern);
    }

    CQuillmoorMain* product = QM_Product();
    // Without a product object this counts as not InDesign, and both the row for embedded pictures
    // and the row for the embedding choice are left out.
    bool inDesign = product != nullptr && product->IsInDesign() != 0;
    if (s.mUseMasterPages != 0)
        CfgTableRow(kCfgMasterPages);
    if (s.mAllOpenDocu != 0)
        CfgTableRow(kCfgAllOpenDocu);
    if (s.mOnlyVisibleLayer != 0)
        CfgTableRow(kCfgVisibleLayer);
    if (s.mUseProtectedLayer != 0)
        CfgTableRow(kCfgProtectedLayer);
    if (s.mIgnoreLinkedPictures != 0)
        CfgTableRow(kCfgIgnoreLinked);
    if (inDesign && s.mUseEmbeddedPicts != 0)
        CfgTableRow(kCfgEmbedded);

    if (s.mUseLastModified != 0)
        CfgTableRow(kCfgLastModified);
    if (s.mSearchAll != 0 && s.mUseLastModified == 0 && !wild)
        CfgTableRow(kCfgSearchAll);

    // Automatic assigning and automatic search are listed only while the picture information is
    // shown, even if their own settings are on.
    bool info = s.mShowPictureInformation != 0;
    if (info && s.mAutoAssign != 0)
        CfgAutoAssignRow();
    if (info && s.mAutoSearchAndAssign != 0)
        CfgTableRow(kCfgAutoSearch);
    if (s.mAutoClose != 0)
        CfgTableRow(kCfgAutoClose);
    if (info)
        CfgTableRow(kCfgInformation);
    if (s.mShowPicturePreview != 0)
        CfgTableRow(kCfgPreview);
    // The question before assigning is listed only for a single document and only when automatic
    // search is not in effect. With mAskAssign and mAutoSearchAndAssign both on and mAllOpenDocu
    // off, the row is missing while info is on and appears when info is off.
    if (s.mAskAssign != 0 && s.mAllOpenDocu == 0 && !(info && s.mAutoSearchAndAssign != 0))
        CfgTableRow(kCfgAskAssign);

    if (inDesign) {
        CWString embed(kHtmlSettingsList, kCfgEmbedChoice);
        embed.Add(const_cast<char*>(": "));
        // The range test keeps the item within 15 to 17: choice 0 gives 14 + 1 + 0 = 15, choice 2
        // gives 17. With any other value the row shows its title alone.
        if (s.mIDEmbeddedRow >= 0 && s.mIDEmbeddedRow <= 2)
            embed.GetEngine().AddResTxt(kHtmlSettingsList, kCfgEmbedChoice + 1 + s.mIDEmbeddedRow);
        CfgTableRow(embed);
    }
}

// Adds the title row first, then one free row with the criterion: mAutoAssignRowData 0 is the
// colour model, 1 the resolution.
void CHtmlGen::CfgAutoAssignRow()
{
    CPrefSettings& s = *mSettings;
    CfgTableRow(kCfgAutoAssign);
    CWString text;
    if (s.mAutoAssignRowData == 0) {
        text.GetEngine().SetResTxt(kHtmlSettingsList, kCfgByModel);
        text.Add(const_cast<char*>(": "));
        // RGB, CMYK, Gray and Other have a text; the popup's 3, the box picture's own model,
        // and any other value leave the row at its title.
        long model = s.mModelRowData;
        // The model is added straight to the first item, so 0 to 2 give 20 to 22 and 4 gives 24;
        // item 23 is never asked for.
        if ((model >= 0 && model <= 2) || model == 4)
            text.GetEngine().AddResTxt(kHtmlSettingsList, kCfgModelFirst + model);
    } else if (s.mAutoAssignRowData == 1) {
        text.GetEngine().SetResTxt(kHtmlSettingsList, kCfgByResolution);
        text.Add(const_cast<char*>(": "));
        long op = s.mDPICompareOperatorRowData;
        // Comparisons 0 to 2 take items 25 to 27 and are followed by the number, so 1 with 300 dpi
        // gives text 26, a space and 300. Comparison 3 takes item 28 without a number, as the
        // value then comes from the picture.
        if (op >= 0 && op <= 2) {
            text.GetEngine().AddResTxt(kHtmlSettingsList, kCfgDPIFirst + op);
            text.Add(const_cast<char*>(" "));
            text.GetEngine().AddInt32(s.mDPI);
        } else if (op == 3) {
            text.GetEngine().AddResTxt(kHtmlSettingsList, kCfgDPIOwn);
        }
    } else {
        // Leaves before the free row, which would otherwise be added empty; the title row is
        // already on the page.
        return;
    }
    CfgTableRowWithoutPic(text);
}
