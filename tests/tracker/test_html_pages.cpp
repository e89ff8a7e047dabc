// test_html_pages.cpp — the main window's HTML pages: whole pages against golden files, the
// omission rules of the rows, the settings page's rules, escaping and entities, placeholders
// that values cannot capture, write errors, and a real browser reading each page.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "cf_test_support.h"
#include "html_test_support.h"
#include "tracker/UHtmlGen.h"
#include "tracker/UHtmlSearchPage.h"
#include "tracker/UPictureArray.h"
#include "tracker/UPrefSettings.h"

// POSIX leaves it to the program to declare this variable. DumpDom passes it to posix_spawn so
// that the browser starts with the environment of the test process.
extern char** environ;

using html_test::Golden;
using html_test::HtmlTest;
using html_test::ReadFile;

namespace {

// UTF-16 from UTF-8.
void Wide(CWString& out, const std::string& utf8)
{
    // SetUTF8 takes a plain char pointer, so the constness is cast away, and a text with a zero
    // byte inside would arrive cut at that byte.
    out.SetUTF8(const_cast<char*>(utf8.c_str()));
}

std::string Utf8(CWString& text)
{
    // A null result becomes an empty string, because building a std::string from a null pointer is
    // undefined behaviour.
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

// Every option off: each case switches on what it is about.
void NoOptions(CPrefSettings& s)
{
    // The shared neutral set comes first and the four assignments below are laid over it. In the
    // other order, the neutral set could overwrite them. With mIDEmbeddedRow at 0, the settings
    // page inside InDesign ends with the row "S14: S15", which the row tests rely on.
    tracker_test::NeutralScanSettings(s);
    s.mUseProtectedLayer = 0;
    s.mUseLastModified = 0;
    s.mSearchAll = 0;
    s.mIDEmbeddedRow = 0;
}

// The texts between each "<li...>" (after a bullet image) and its "</li>".
std::vector<std::string> ListRows(const std::string& page)
{
    std::vector<std::string> rows;
    size_t at = 0;
    // The search matches the bare start "<li", so attributes such as a class may follow it. It
    // resumes at the closing tag of the row just read, so the rows come out in page order. A page
    // without rows gives an empty vector.
    while ((at = page.find("<li", at)) != std::string::npos) {
        size_t open = page.find('>', at) + 1;
        // A bullet image directly after the opening tag is not part of the text, so the start
        // moves past that image's own closing bracket.
        if (page.compare(open, 4, "<img") == 0)
            open = page.find('>', open) + 1;
        size_t close = page.find("</li>", open);
        // This is everything from "<li" up to the text, so the test for "red" never looks at the
        // row's words. For example, <li class="red">Root:Alt</li> becomes "red:Root:Alt", while a
        // plain row gets no prefix.
        std::string cls = page.substr(at, open - at);
        rows.push_back((cls.find("red") != std::string::npos ? "red:" : "") + page.substr(open, close - open));
        at = close;
    }
    return rows;
}

// The label and value cells of each two-cell row.
std::vector<std::string> TableRows(const std::string& page)
{
    std::vector<std::string> rows;
    size_t at = 0;
    while ((at = page.find("<tr><td class=\"l\">", at)) != std::string::npos) {
        // 18 is the length of the opening markup searched for above, and the 9 used below is the
        // length of "</td><td>". A row with the cells Format and TIFF therefore comes back as
        // "Format=TIFF". If the row markup changes, the search text and these numbers must change
        // together.
        at += 18;
        size_t mid = page.find("</td><td>", at);
        size_t end = page.find("</td></tr>", mid);
        rows.push_back(page.substr(at, mid - at) + "=" + page.substr(mid + 9, end - mid - 9));
        at = end;
    }
    return rows;
}

// Fixture for the pages made from the test resources. A test writes a page under the name from
// ColonFile, then reads the same file back through File and compares it with a golden file or
// picks its rows apart with ListRows or TableRows. Several tests write one file name repeatedly,
// so a later check also shows that the earlier page was fully replaced.
class HtmlPages : public HtmlTest {
protected:
    void SetUp() override
    {
        // The base fixture must be set up first, since the product starts on what it prepares. The
        // host is InDesign here because the settings page shows its embedding rows there; a fatal
        // failure in SetUp keeps the test body from running.
        HtmlTest::SetUp();
        ASSERT_NE(StartProduct(kZIMHostInDesign), nullptr);
    }
    // The page file under the test's temporary folder.
    std::string File(const char* name) { return mTemp + "/" + name; }
    // The same file as File gives, but in the colon form that the page writers take. Use this one
    // for writing and File for reading back.
    std::string ColonFile(const char* name) { return Colon(File(name)); }

    // A wanted picture with every field filled; its path holds '<', '&', a Greek letter, ö.
    void FillPicture(CPictureArray& p)
    {
        // These fields give eight table rows: page, layer, size, resolution, colour model, format,
        // status and path. Height and width share the size row, "12.5 × 80". Tests that index into
        // the rows depend on this number and order.
        p.mPageNum = 3;
        p.mLayerName.Set(const_cast<char*>("Bilder & Text"));
        Wide(p.mHeight, "12.5");
        Wide(p.mWidth, "80");
        p.mDPI = 300;
        p.mModel.Set(const_cast<char*>("CMYK"));
        p.mFormat.Set(const_cast<char*>("TIFF"));
        // Status 3 appears on the page as "embedded", while 0 leaves the row out.
        p.mStatus = 3;
        Wide(p.mPicPath, "Root:Jobs:R&D <neu>:Bild \xCE\xBB \xC3\xB6.tif");
    }
    void FillFile(CB_LLArray& r)
    {
        CWString path, h, w, mod;
        // Both kinds of quotation mark are in this path, so the golden file covers their escapes
        // as well as the plain text.
        Wide(path, "Root:Archiv:\"Sommer\" 'A'.jpg");
        Wide(h, "100");
        Wide(w, "150");
        Wide(mod, "01.05.2024 10:00");
        r.InsCWString(kFilePath, path.Get());
        r.InsCWString(kModified, mod.Get());
        r.InsCWString(kHeight, h.Get());
        r.InsCWString(kWidth, w.Get());
        r.AddInt32(kDPI, 72);
        r.InsCString(kModel, const_cast<char*>("RGB"));
        r.InsCString(kFormat, const_cast<char*>("JPEG"));
        // The size is stored as finished text, unlike the resolution above, which goes in as a
        // number.
        r.InsCString(kFileSize, const_cast<char*>("1 953 KB"));
    }
    CPrefSettings mSet;
};

}  // namespace

TEST_F(HtmlPages, InformationPagesMatchTheirGoldenFiles)
{
    // The three blocks below write to this one name in turn. The last and emptiest page would show
    // leftovers of the longer ones if a write did not replace the whole file.
    CString name(const_cast<char*>(ColonFile("PicInfo.html").c_str()));
    {
        CPictureArray picture(1, 1, 0, nullptr, nullptr);
        FillPicture(picture);
        CHtmlGen page(nullptr);
        page.SetFileName(name);
        ASSERT_EQ(page.WritePicInfo(&picture), 0);
        EXPECT_EQ(ReadFile(File("PicInfo.html")), Golden("PicInfo_picture.html"));
    }
    {
        CB_LLArray record;
        FillFile(record);
        CHtmlGen page(nullptr);
        page.SetFileName(name);
        ASSERT_EQ(page.WritePicInfo(&record), 0);
        EXPECT_EQ(ReadFile(File("PicInfo.html")), Golden("PicInfo_file.html"));
    }
    {
        CHtmlGen page(nullptr);
        page.SetFileName(name);
        // The cast picks the overload, since a bare nullptr would fit both the picture and the
        // record version. A null picture is not an error: the call returns 0 and writes a page
        // without values.
        ASSERT_EQ(page.WritePicInfo(static_cast<CPictureArray*>(nullptr)), 0);
        EXPECT_EQ(ReadFile(File("PicInfo.html")), Golden("PicInfo_empty.html"));
    }
}

TEST_F(HtmlPages, MissingValuesGiveNoRow)
{
    CString name(const_cast<char*>(ColonFile("PicInfo.html").c_str()));
    CPictureArray picture(1, 1, 0, nullptr, nullptr);
    FillPicture(picture);
    // From here one field after another is emptied, numbers with 0 and texts with SetNil, and each
    // takes its row along. The height stays at 12.5, yet the size row still goes, because it needs
    // both measures.
    picture.mPageNum = 0;
    picture.mDPI = 0;
    picture.mWidth.SetNil();
    picture.mStatus = 0;
    picture.mLayerName.SetNil();
    CHtmlGen page(nullptr);
    page.SetFileName(name);
    page.WritePicInfo(&picture);
    // Of the eight rows of a full picture, three are left. Comparing the whole vector also catches
    // a row that stayed with an empty value.
    EXPECT_EQ(TableRows(ReadFile(File("PicInfo.html"))),
              (std::vector<std::string>{"Colour model=CMYK", "Format=TIFF",
                                        "Path=Root:Jobs:R&amp;D &lt;neu&gt;:Bild \xCE\xBB \xC3\xB6.tif"}));

    // Without a path the picture shows nothing at all; a found file without its path neither.
    picture.mPicPath.SetNil();
    // The colour model and format are still set here, so a match with the empty golden page proves
    // that the path decides over the other rows too.
    page.WritePicInfo(&picture);
    EXPECT_EQ(ReadFile(File("PicInfo.html")), Golden("PicInfo_empty.html"));
    CB_LLArray record;
    FillFile(record);
    // Just the path entry is taken out; the dimensions, format and size stay in the record and
    // still must not appear.
    record.DeleteItem(kFilePath);
    page.WritePicInfo(&record);
    EXPECT_EQ(ReadFile(File("PicInfo.html")), Golden("PicInfo_empty.html"));
}

TEST_F(HtmlPages, SearchAndPreviewPagesMatchTheirGoldenFiles)
{
    CWString folder, file;
    Wide(folder, "Root:Bilder:M\xC3\xBCller & S\xC3\xB6hne");
    Wide(file, "Root:Bilder:M\xC3\xBCller & S\xC3\xB6hne:<b>x</b>.tif");
    CWString name;
    Wide(name, ColonFile("HDSearchInfo.html"));
    // This generator gets its file name through the constructor as wide text, while the other
    // pages set it with SetFileName. Both ways are covered in this test.
    CHtmlGen search(name, nullptr);
    ASSERT_EQ(search.WriteHDSearchInfo(folder, file), 0);
    EXPECT_EQ(ReadFile(File("HDSearchInfo.html")), Golden("HDSearchInfo.html"));

    // The label is item 34 of string list 20001. The generator takes the label from its caller, so
    // the browser test can pass item 38 for a different text.
    CString label(20001, 34);
    CHtmlGen preview(nullptr);
    preview.SetFileName(const_cast<char*>(ColonFile("LoadHDPic.html").c_str()));
    ASSERT_EQ(preview.WriteLoadHDPic(label, file), 0);
    EXPECT_EQ(ReadFile(File("LoadHDPic.html")), Golden("LoadHDPic.html"));
}

TEST_F(HtmlPages, TheSearchPageFromItsPartsIsTheGeneratorsPage)
{
    // One page object for every case, as the search keeps it: pages grow and shrink in the
    // file it keeps open.
    struct Case {
        const char* folder;
        const char* file;
    } const cases[] = {
        {"Root:Bilder", "Root:Bilder:a.tif"},
        {"Root:R&D <neu>", "Root:R&D <neu>:\"Sommer\" 'A'.jpg"},
        {"Root:Bilder \xC3\xB6 \xC3\x9F \xCE\xBB", "Root:Bilder:\xF0\x9F\x93\xB7.tif"},
        {"Root:___TABLEROWVALUE2___", "Root:___TABLEROWVALUE1___:___TABLEROWVALUE2___.tif"},
        {"", "Root:Bilder:a.tif"},
        {"Root:Bilder", ""},
        {"", ""},
        {"Root:Sehr langer Ordnername, der die Seite weit \xC3\xBC""ber 256 Zeichen wachsen l\xC3\xA4sst, "
         "damit ihr Text neuen Platz braucht und die Datei danach wieder k\xC3\xBCrzer wird, als sie war; "
         "und noch ein St\xC3\xBC""ck mehr, damit es sicher reicht",
         "Root:x.tif"},
        {"Root:a", "Root:a:b.tif"},
        // The same folder again, one it is the beginning of, back, and one of its length.
        {"Root:a", "Root:a:c.tif"},
        {"Root:ab", "Root:ab:c.tif"},
        {"Root:a", "Root:a:d.tif"},
        {"Root:a", ""},
        {"Root:b", "Root:b:d.tif"},
        // Each length of UTF-8 at its edges, and signs after an escape.
        {"Root:\xC2\x80\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xE4\xB8\xAD\xEF\xBF\xBD",
         "Root:&\xE2\x82\xAC<\xEF\xBF\xBF>\xF4\x8F\xBF\xBF'.tif"},
    };
    // This object lives through every case, whereas the generator is built anew for each one.
    // Anything the kept page wrongly carries over from the case before therefore shows up as a
    // difference between the two files.
    CHtmlSearchPage kept;
    CString keptName(const_cast<char*>(ColonFile("kept.html").c_str()));
    CWString generatedName;
    Wide(generatedName, ColonFile("generated.html"));
    // The order of the cases matters. The very long folder makes the page grow, and the short one
    // after it must leave no tail behind. "Root:a" followed by "Root:ab" catches a comparison that
    // stops at the shorter folder's end, and "Root:a" followed by "Root:b" one that looks at the
    // length alone.
    for (const Case& c : cases) {
        CWString folder, file;
        Wide(folder, c.folder);
        Wide(file, c.file);
        CHtmlGen generated(generatedName, nullptr);
        ASSERT_EQ(generated.WriteHDSearchInfo(folder, file), 0);
        ASSERT_EQ(kept.Write(keptName, folder, file), 0) << c.folder;
        EXPECT_EQ(ReadFile(File("kept.html")), ReadFile(File("generated.html"))) << c.folder << " / " << c.file;
    }
    // Half a surrogate pair at a value's end, start or inside: still the generator's page.
    unsigned short high[] = {'R', 'o', 'o', 't', ':', 0xD83D, 0}, low[] = {0xDCF7, '.', 't', 'i', 'f', 0},
                   inside[] = {'R', ':', '&', 0xDCF7, 'x', '.', 't', 'i', 'f', 0};
    // These values are given as UTF-16 units ending in zero, since well-formed UTF-8 cannot
    // express half a pair. 0xD83D is a first half without its second, and 0xDCF7 a second half
    // without its first.
    for (unsigned short* units : {high, low, inside}) {
        CWString folder, file;
        Wide(folder, "Root:Bilder");
        file.Set(units);
        CHtmlGen generated(generatedName, nullptr);
        // The result is not fixed to 0 here. The rule is that both writers return the same code,
        // and the files are compared when there was a page to write.
        const short made = generated.WriteHDSearchInfo(folder, file);
        EXPECT_EQ(kept.Write(keptName, folder, file), made);
        if (made == 0)
            EXPECT_EQ(ReadFile(File("kept.html")), ReadFile(File("generated.html"))) << units[0];
    }
    CWString empty;
    CString none;
    // An object that has already written pages must still refuse an empty name with the parameter
    // error, and not fall back on the file it used before.
    EXPECT_EQ(kept.Write(none, empty, empty), kZIMErr_ParamErr);
}

TEST_F(HtmlPages, TheKeptSearchPageIsWrittenWhenItChangesOrItsFileWentAway)
{
    CWString folder, a, b;
    Wide(folder, "Root:Bilder");
    Wide(a, "Root:Bilder:a.tif");
    Wide(b, "Root:Bilder:b.tif");
    CString name(const_cast<char*>(ColonFile("HDSearchInfo.html").c_str()));
    const std::string path = File("HDSearchInfo.html");
    CHtmlSearchPage page;
    // The file's bytes are replaced in place after each write: a page left alone shows as
    // the marker.
    auto write = [&](CWString& shown) {
        // The lambda writes, keeps what the file then holds, and puts the marker in. Its return
        // value is therefore the new page if one was written, or "marker" if the object left the
        // file alone.
        EXPECT_EQ(page.Write(name, folder, shown), 0);
        std::string now = ReadFile(path);
        qm_test::WriteFileBytes(path, "marker");
        return now;
    };
    EXPECT_NE(write(a).find("a.tif"), std::string::npos);
    EXPECT_EQ(write(a), "marker") << "the same page is not written again";
    EXPECT_NE(write(b).find("b.tif"), std::string::npos) << "a changed page is";
    // Removing the name does not end a file that a process still holds open. The page's text is
    // unchanged, so the object has to notice that the path no longer leads to its file.
    ASSERT_EQ(unlink(path.c_str()), 0);
    EXPECT_NE(write(b).find("b.tif"), std::string::npos) << "a page whose file is gone is";
    // A file put in the page's place (the old one's name taken over) gets the next page.
    const std::string other = File("other.html");
    qm_test::WriteFileBytes(other, "other");
    // The rename puts a different file under the same path. The path exists and the shown text is
    // the same, so what tells the object to write is that the file itself is another one.
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    EXPECT_NE(write(b).find("b.tif"), std::string::npos) << "the page goes to the file now in its place";
    // After Close the page and its file are both as they were, so the write that follows shows
    // that Close also makes the object forget what it wrote last.
    page.Close();
    EXPECT_NE(write(b).find("b.tif"), std::string::npos) << "a page let go is written on its next write";
}

TEST_F(HtmlPages, SettingsPageMatchesItsGoldenFileAndLeavesTheFoldersAlone)
{
    NoOptions(mSet);
    CWString good, bad;
    Wide(good, "Root:Bilder:Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F" "e");
    Wide(bad, "Root:Alt:<weg>");
    mSet.AddPathName(good, 1);
    // The second argument says whether the folder is valid. A folder added with 0 is listed with
    // the class "red", so the golden page holds one row of each kind.
    mSet.AddPathName(bad, 0);
    mSet.mCaseSensitive = 1;
    mSet.mUseMasterPages = 1;
    mSet.mUseEmbeddedPicts = 1;
    mSet.mShowPictureInformation = 1;
    mSet.mAutoAssign = 1;
    mSet.mAutoAssignRowData = 0;
    mSet.mModelRowData = 3;
    mSet.mAutoClose = 1;
    mSet.mAskAssign = 0;
    mSet.mIDEmbeddedRow = 2;
    CHtmlGen page(&mSet);
    page.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
    ASSERT_EQ(page.WriteCfgInfo(), 0);
    EXPECT_EQ(ReadFile(File("config.html")), Golden("config.html"));

    // The record's own paths still hold their letters.
    mSet.SetupNextPath();
    CWString path;
    long valid = 0;
    ASSERT_EQ(mSet.NextPath(path, valid), 1);
    EXPECT_EQ(Utf8(path), "Root:Bilder:Gr\xC3\xB6\xC3\x9F" "e & Ma\xC3\x9F" "e");

    // Without a settings set: head and end.
    CHtmlGen none(nullptr);
    none.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
    ASSERT_EQ(none.WriteCfgInfo(), 0);
    // The file still held the full settings page from above, so an empty list also shows that the
    // second generator replaced it.
    EXPECT_EQ(ListRows(ReadFile(File("config.html"))), std::vector<std::string>{});
}

namespace {

// One settings case: the options that differ from the neutral set and the rows after the
// folders' title.
struct CfgCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It is applied
    // on top of NoOptions.
    void (*set)(CPrefSettings&);
    std::vector<std::string> rows;
};

// The texts such as "S1" are the labels of the test resources, which makes the expected rows
// readable as label numbers. A row can join several parts: "S19: S26 300" is a title, a comparison
// and the value of mDPI. The rows stand in page order, which need not be the order in which a case
// sets its options.
const CfgCase kCfgCases[] = {
    {"ignore suffix", [](CPrefSettings& s) { s.mIgnoreSuffix = 1; }, {"S1"}},
    {"first dot", [](CPrefSettings& s) { s.mFirstDotIsSuffixBegin = 1; }, {"S29"}},
    {"both suffix rules", [](CPrefSettings& s) { s.mIgnoreSuffix = 1; s.mFirstDotIsSuffixBegin = 1; }, {}},
    {"wildcard hides 1, 29, 0, 2",
     [](CPrefSettings& s) {
         // These three options would each give a row of their own, but the wildcard search
         // replaces them with its own three rows.
         s.mIgnoreSuffix = 1;
         s.mCaseSensitive = 1;
         s.mSearchAll = 1;
         s.mWildcardSearchChk = 1;
         s.mWildcardMatchCnt = 2;
         s.mWildcardEdit.Set(const_cast<char*>("<*>_\x9A"));  // Mac Roman ö
     },
     {"Wildcard", "Matches: 2", "Pattern: &lt;*&gt;_&ouml;"}},
    {"search all", [](CPrefSettings& s) { s.mSearchAll = 1; }, {"S2"}},
    {"last modified wins over search all",
     [](CPrefSettings& s) { s.mSearchAll = 1; s.mUseLastModified = 1; }, {"S3"}},
    {"layers, linked, master pages",
     [](CPrefSettings& s) {
         s.mUseMasterPages = 1;
         s.mAllOpenDocu = 1;
         s.mOnlyVisibleLayer = 1;
         s.mUseProtectedLayer = 1;
         s.mIgnoreLinkedPictures = 1;
         s.mUseEmbeddedPicts = 1;
     },
     {"S4", "S5", "S7", "S8", "S35", "S6"}},
    {"by resolution at least",
     [](CPrefSettings& s) {
         s.mShowPictureInformation = 1;
         s.mAutoAssign = 1;
         s.mAutoAssignRowData = 1;
         // Operator 1 prints its text followed by the number in mDPI. Operator 3 in the next case
         // compares with the picture's own resolution, so its row ends after "S28" with no number.
         s.mDPICompareOperatorRowData = 1;
         s.mDPI = 300;
     },
     {"S11", "S19: S26 300", "S34"}},
    {"by the picture's own resolution",
     [](CPrefSettings& s) {
         s.mShowPictureInformation = 1;
         s.mAutoAssign = 1;
         s.mAutoAssignRowData = 1;
         s.mDPICompareOperatorRowData = 3;
     },
     {"S11", "S19: S28", "S34"}},
    {"automatic search hides the question",
     [](CPrefSettings& s) {
         s.mShowPictureInformation = 1;
         s.mAutoSearchAndAssign = 1;
         // The question is switched on, yet neither S13 nor S10 is expected, because the automatic
         // search takes precedence over it.
         s.mAskAssign = 1;
         s.mShowPicturePreview = 1;
     },
     {"S12", "S34", "S9"}},
    {"all open documents hide the question", [](CPrefSettings& s) { s.mAllOpenDocu = 1; s.mAskAssign = 1; }, {"S5"}},
    {"the question", [](CPrefSettings& s) { s.mAskAssign = 1; s.mAutoClose = 1; }, {"S13", "S10"}},
};

}  // namespace

TEST_F(HtmlPages, SettingsRowsFollowTheRules)
{
    for (const CfgCase& c : kCfgCases) {
        // A fresh settings object for each case keeps the options of one case from leaking into
        // the next.
        CPrefSettings set;
        NoOptions(set);
        c.set(set);
        CHtmlGen page(&set);
        page.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
        page.WriteCfgInfo();
        std::vector<std::string> rows = ListRows(ReadFile(File("config.html")));
        // The assertion protects the iterator arithmetic below, which drops the first and last row
        // and so needs at least two. With exactly two, as in the case with both suffix rules, the
        // middle is empty and matches an empty list.
        ASSERT_GE(rows.size(), 2u) << c.what;
        EXPECT_EQ(rows.front(), "Search folders:") << c.what;
        EXPECT_EQ(rows.back(), "S14: S15") << c.what;  // inside InDesign, embedding choice 0
        EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end() - 1), c.rows) << c.what;
    }
}

TEST_F(HtmlPages, TheModelRowNamesRGBCMYKGrayAndOtherOnly)
{
    // The popup's 3, the box picture's own model, has no text on the page.
    const struct {
        long model;
        const char* row;
    } kModels[] = {{0, "S18: S20"}, {1, "S18: S21"}, {2, "S18: S22"}, {3, "S18: "}, {4, "S18: S24"}, {5, "S18: "}};
    for (const auto& m : kModels) {
        CPrefSettings set;
        NoOptions(set);
        set.mShowPictureInformation = 1;
        set.mAutoAssign = 1;
        // The value 0 makes the page show the colour model row, "S18". With 1 it would show the
        // resolution row, "S19", and mModelRowData would not appear.
        set.mAutoAssignRowData = 0;
        set.mModelRowData = m.model;
        CHtmlGen page(&set);
        page.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
        page.WriteCfgInfo();
        // A model without a text still gets its row: for 3 and 5 the title "S18: " stands with
        // nothing after it.
        EXPECT_EQ(ListRows(ReadFile(File("config.html"))),
                  (std::vector<std::string>{"Search folders:", "S11", m.row, "S34", "S14: S15"}))
            << "model " << m.model;
    }
}

TEST_F(HtmlPages, OutsideInDesignTheEmbeddingRowsAreLeftOut)
{
    // SetUp has already started the product inside InDesign, so that instance must be ended before
    // another is started for the standalone host.
    delete gOS_ZIMMainPtr;
    ASSERT_NE(StartProduct(kZIMHostStandAlone), nullptr);
    CPrefSettings set;
    NoOptions(set);
    // This option is switched on deliberately. The expected list holds the folders' title alone,
    // so both its row and the closing "S14: S15" must be missing.
    set.mUseEmbeddedPicts = 1;
    CHtmlGen page(&set);
    page.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
    page.WriteCfgInfo();
    EXPECT_EQ(ListRows(ReadFile(File("config.html"))), std::vector<std::string>{"Search folders:"});
}

TEST_F(HtmlPages, AValueHoldingAPlaceholderCapturesNothing)
{
    CPictureArray picture(1, 1, 0, nullptr, nullptr);
    FillPicture(picture);
    // If the generator put in one value and then searched the result for the next placeholder, the
    // second value would land inside this layer name. The height below holds the second
    // placeholder too and tests the same for a value joined from two parts.
    picture.mLayerName.Set(const_cast<char*>("___TABLEROWVALUE1___|___TABLEROWVALUE2___"));
    Wide(picture.mHeight, "___TABLEROWVALUE2___");
    CHtmlGen page(nullptr);
    page.SetFileName(const_cast<char*>(ColonFile("PicInfo.html").c_str()));
    page.WritePicInfo(&picture);
    std::vector<std::string> rows = TableRows(ReadFile(File("PicInfo.html")));
    // The count is asserted first because the lines below index into the vector. Row 0 is the page
    // number, so the layer is row 1.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[1], "Layer=___TABLEROWVALUE1___|___TABLEROWVALUE2___");
    EXPECT_EQ(rows[2], "Gr\xC3\xB6\xC3\x9F" "e=___TABLEROWVALUE2___ \xC3\x97 80");
    EXPECT_EQ(rows[3], "Resolution=300");

    // A free settings row is no different.
    CPrefSettings set;
    NoOptions(set);
    set.mWildcardSearchChk = 1;
    set.mWildcardEdit.Set(const_cast<char*>("___TABLEROWVALUE___"));
    CHtmlGen cfg(&set);
    cfg.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
    cfg.WriteCfgInfo();
    std::vector<std::string> cfgRows = ListRows(ReadFile(File("config.html")));
    // The five rows are the folders' title, the three wildcard rows and the embedding row, which
    // puts the pattern at index 3.
    ASSERT_EQ(cfgRows.size(), 5u);
    EXPECT_EQ(cfgRows[3], "Pattern: ___TABLEROWVALUE___");
    EXPECT_EQ(cfgRows[4], "S14: S15");
}

TEST_F(HtmlPages, EntitiesAndEscapes)
{
    struct Case {
        const char* in;
        const char* entities;  // ConvertSonderzeichen
        const char* escaped;   // QM_HtmlEscape
    } const cases[] = {
        {"\xC3\xA4\xC3\x84\xC3\xB6\xC3\x96\xC3\xBC\xC3\x9C\xC3\x9F", "&auml;&Auml;&ouml;&Ouml;&uuml;&Uuml;&szlig;",
         "\xC3\xA4\xC3\x84\xC3\xB6\xC3\x96\xC3\xBC\xC3\x9C\xC3\x9F"},
        {"a&b<c>d\"e'f", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e&#39;f"},
        {"\xC3\xA9 \xCE\xBB", "\xC3\xA9 \xCE\xBB", "\xC3\xA9 \xCE\xBB"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        CWString text, out;
        Wide(text, c.in);
        // The escape writes to a second string and must run first, because the conversion below
        // changes its argument in place. The two do separate jobs: the escape leaves umlauts
        // alone, and the conversion leaves the ampersand, brackets and quotes alone.
        QM_HtmlEscape(text, out);
        EXPECT_EQ(Utf8(out), c.escaped) << c.in;
        CHtmlGen::ConvertSonderzeichen(text);
        EXPECT_EQ(Utf8(text), c.entities) << c.in;
    }
}

TEST_F(HtmlPages, WriteErrorsReachTheCaller)
{
    CHtmlGen unnamed(nullptr);
    // No file name was set, so the call fails with the parameter error before there is anything to
    // write to.
    EXPECT_EQ(unnamed.WritePicInfo(static_cast<CB_LLArray*>(nullptr)), kZIMErr_ParamErr);
    CHtmlGen nowhere(nullptr);
    // The folder "missing" does not exist and the write must not hide that. The check asks for a
    // nonzero result and does not tie the test to one code.
    nowhere.SetFileName(const_cast<char*>(Colon(mTemp + "/missing/PicInfo.html").c_str()));
    EXPECT_NE(nowhere.WritePicInfo(static_cast<CB_LLArray*>(nullptr)), 0);
}

// --- A real browser reads each page --------------------------------------------------------

namespace {

std::string FindBrowser()
{
    // The first path that exists and may be executed wins. An empty result means that none was
    // found, and the callers then skip their browser checks.
    for (const char* p : {"/usr/bin/chromium-headless-shell", "/usr/bin/chromium", "/usr/bin/chromium-browser"})
        if (access(p, X_OK) == 0)
            return p;
    return "";
}

// The DOM the browser built from the file, as it prints it; empty when it failed.
std::string DumpDom(const std::string& browser, const std::string& file, const std::string& home)
{
    // The output goes to a file beside the page, so no pipe has to be drained while the browser
    // runs.
    std::string out = file + ".dom";
    std::string url = "file://" + file;
    // A profile folder of its own under the test's home keeps the run apart from any profile the
    // user has.
    std::string profile = "--user-data-dir=" + home + "/profile";
    std::vector<std::string> args = {browser,     "--headless",       "--no-sandbox",    "--disable-gpu",
                                     "--no-first-run", "--disable-dev-shm-usage", profile, "--dump-dom", url};
    // The pointers lead into the strings of args, so args must stay alive and unchanged until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1, where --dump-dom prints, goes to the output file, and descriptor 2 goes to
    // /dev/null so that browser messages do not mix with the DOM.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawn returns its error number directly and does not search PATH, which fits the full
    // paths from FindBrowser.
    int rc = posix_spawn(&pid, browser.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return "";
    int status = 0;
    // The wait must come before the read, because the output is complete once the browser has
    // exited.
    waitpid(pid, &status, 0);
    return ReadFile(out);
}

}  // namespace

TEST_F(HtmlPages, ABrowserReadsEveryPageAsWritten)
{
    std::string browser = FindBrowser();
    if (browser.empty())
        GTEST_SKIP() << "Debian's headless Chromium is not installed (scripts/setup.sh installs chromium)";
    CPictureArray picture(1, 1, 0, nullptr, nullptr);
    FillPicture(picture);
    CHtmlGen info(nullptr);
    info.SetFileName(const_cast<char*>(ColonFile("PicInfo.html").c_str()));
    ASSERT_EQ(info.WritePicInfo(&picture), 0);

    CPrefSettings set;
    NoOptions(set);
    CWString folder;
    // This folder is used twice, as an invalid entry on the settings page and as the folder on the
    // search page.
    Wide(folder, "Root:Gr\xC3\xB6\xC3\x9F" "e <&>");
    set.AddPathName(folder, 0);
    CHtmlGen cfg(&set);
    cfg.SetFileName(const_cast<char*>(ColonFile("config.html").c_str()));
    ASSERT_EQ(cfg.WriteCfgInfo(), 0);

    CWString file;
    Wide(file, "Root:a&b:<i>c</i>.tif");
    CHtmlGen search(nullptr);
    search.SetFileName(const_cast<char*>(ColonFile("HDSearchInfo.html").c_str()));
    ASSERT_EQ(search.WriteHDSearchInfo(folder, file), 0);
    CString label(20001, 38);
    CHtmlGen load(nullptr);
    load.SetFileName(const_cast<char*>(ColonFile("LoadHDPic.html").c_str()));
    ASSERT_EQ(load.WriteLoadHDPic(label, file), 0);

    struct Want {
        const char* page;
        std::vector<std::string> texts;  // as the DOM serializes them
    } const wants[] = {
        {"PicInfo.html",
         {"<td class=\"l\">Gr\xC3\xB6\xC3\x9F" "e</td><td>12.5 \xC3\x97 80</td>", "<td>Bilder &amp; Text</td>",
          "<td>Root:Jobs:R&amp;D &lt;neu&gt;:Bild \xCE\xBB \xC3\xB6.tif</td>", "<td>embedded</td>"}},
        {"config.html",
         {"<li class=\"red\">Root:Gr\xC3\xB6\xC3\x9F" "e &lt;&amp;&gt;</li>", "Search folders:</li>"}},
        {"HDSearchInfo.html",
         {"<meta http-equiv=\"refresh\" content=\"1\">", "<td>Root:a&amp;b:&lt;i&gt;c&lt;/i&gt;.tif</td>"}},
        {"LoadHDPic.html", {"<td class=\"l\">Reading information</td><td>Root:a&amp;b:&lt;i&gt;c&lt;/i&gt;.tif</td>"}},
    };
    // The wanted texts are written as the DOM prints them. Entities for umlauts come back as the
    // letters themselves, while the ampersand and the brackets are escaped again in text.
    for (const Want& w : wants) {
        std::string dom = DumpDom(browser, File(w.page), mRoot);
        // DumpDom returns an empty string when the browser could not start. Stopping here matters,
        // because the two checks for missing elements at the end would pass on an empty DOM.
        ASSERT_NE(dom.find("</html>"), std::string::npos) << w.page << ": no DOM came back";
        for (const std::string& t : w.texts)
            EXPECT_NE(dom.find(t), std::string::npos) << w.page << " lacks " << t << " in\n" << dom;
        // A path's markup characters stay text: no element was made of them.
        EXPECT_EQ(dom.find("<neu>"), std::string::npos) << w.page;
        // The search and preview pages carry a file name with "<i>c</i>" in it. An unescaped name
        // would make the browser build a real element, which would show up here.
        EXPECT_EQ(dom.find("<i>"), std::string::npos) << w.page;
    }
}

// --- The bundle's own fragments, labels and images ------------------------------------------

namespace {

// The product started on the bundle's own compiled resources.
class BundlePages : public tracker_test::TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        // The bundle's compiled resources must be in place before the start, so that the product
        // loads them and not the ones the base fixture provides.
        qm_test::WriteFileBytes(mRoot + "/Quillmoor.xdll/Contents/Resources/Quillmoor.rsrc", ReadFile(QM_BUNDLE_RESOURCE_FILE));
        ASSERT_NE(Start(&mHost), nullptr);
    }
    // A member rather than a local in SetUp, so the simulated host is still there while the test
    // body runs.
    host_sim::HostSim mHost{kZIMHostStandAlone};
};

}  // namespace

TEST_F(BundlePages, TheBundlesFragmentsMakePagesABrowserReads)
{
    qm_test::TempFolder folder;
    ASSERT_TRUE(folder.Make("qm_pages_", "/tmp"));

    // Every fragment with a placeholder holds it, so no value is ever dropped.
    struct Placeholder {
        long item;
        const char* text;
    } const placeholders[] = {
        {0, "<!-- ___REFRESHTAG___ -->"}, {1, "___TABLEROWVALUE1___"}, {1, "___TABLEROWVALUE2___"},
        {4, "___TABLEROWVALUE___"},       {7, "___TABLEROWVALUE___"},  {8, "___TABLEROWVALUE___"},
    };
    for (const Placeholder& p : placeholders) {
        // The fragment is read by list and item number, as the label strings are. Item 1 is
        // checked twice because it holds both the label's and the value's placeholder.
        CString fragment(kHtmlFragmentList, p.item);
        EXPECT_NE(std::string(fragment.Get()).find(p.text), std::string::npos) << p.item;
    }

    CPictureArray picture(1, 1, 0, nullptr, nullptr);
    picture.mPageNum = 2;
    picture.mPicPath.SetUTF8(const_cast<char*>("Root:a&b:<c>.tif"));
    CHtmlGen info(nullptr);
    info.SetFileName(const_cast<char*>(qm_test::ColonPath(folder.Path() + "/PicInfo.html").c_str()));
    ASSERT_EQ(info.WritePicInfo(&picture), 0);
    CPrefSettings set;
    NoOptions(set);
    set.mCaseSensitive = 1;
    CHtmlGen cfg(&set);
    cfg.SetFileName(const_cast<char*>(qm_test::ColonPath(folder.Path() + "/config.html").c_str()));
    ASSERT_EQ(cfg.WriteCfgInfo(), 0);
    const std::string page = ReadFile(folder.Path() + "/PicInfo.html");
    EXPECT_NE(page.find("Root:a&amp;b:&lt;c&gt;.tif"), std::string::npos) << page;
    EXPECT_NE(page.find("Seite"), std::string::npos) << page;  // the fallback language's label

    // The images the pages refer to are the bundle's binary records.
    for (long id : {20002L, 20003L}) {
        // Each image is loaded by its id and compared byte for byte with its source file. An image
        // in the bundle that no longer matches its source fails here.
        COS_BinaryResource record;
        ASSERT_EQ(record.LoadFromResource(id), 0) << id;
        CTmpHandle bytes;
        ASSERT_EQ(record.GetBinaryData(bytes), 0);
        std::string want = ReadFile(std::string(QM_PAGE_RESOURCE_SOURCES) + "/binaries/" +
                                    (id == 20002 ? "verlauf_Hintergrund.jpg" : "bulletBig.gif"));
        // If the source could not be read, two empty strings might compare as equal, so an empty
        // source stops the test.
        ASSERT_FALSE(want.empty());
        // The length is passed explicitly because image data may contain zero bytes, at which a
        // string built from the pointer alone would end.
        EXPECT_EQ(std::string(*bytes.Get_OS_Handle(), static_cast<size_t>(bytes.GetSize())), want) << id;
    }

    std::string browser = FindBrowser();
    // The skip comes after the checks that need no browser, so those have already run on a machine
    // without Chromium.
    if (browser.empty())
        GTEST_SKIP() << "Debian's headless Chromium is not installed (scripts/setup.sh installs chromium)";
    std::string dom = DumpDom(browser, folder.Path() + "/PicInfo.html", folder.Path());
    EXPECT_NE(dom.find(">Root:a&amp;b:&lt;c&gt;.tif</td>"), std::string::npos) << dom;
    dom = DumpDom(browser, folder.Path() + "/config.html", folder.Path());
    EXPECT_NE(dom.find("Suchordner:</li>"), std::string::npos) << dom;
    EXPECT_NE(dom.find("Gro\xC3\x9F-/Kleinschreibung beachten</li>"), std::string::npos) << dom;
}
