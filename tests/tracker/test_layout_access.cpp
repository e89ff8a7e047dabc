// The layout access functions over HostSim: what each asks of the host, the load flags, the
// file test before any load, passing host results through, and the fixed results when the
// host answers no layout object.
#include <functional>
#include <string>
#include <vector>

#include "IOS_PictureBox.h"
#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "tracker/InXP_Functions.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::Box;
using host_sim::HostSim;

namespace {

// These tests drive the InXP_ layout functions against a simulated host held in memory and compare
// both the returned values and what the host recorded. The fixture builds one document with four
// picture boxes, a text box and an empty box, starts the application on that host, and leaves each
// test to change the host's fields before it calls. Most evidence comes from the shared mHost: its
// log of commands, its counters and its boxes. A second fixture starts the application with no
// host at all and checks the fallback result of the functions in one table.
class LayoutAccess : public TrackerTest {
protected:
    // The base set-up runs first because the paths below are built from mRoot. The document is
    // filled before Start, so the application meets a host that is already complete.
    void SetUp() override
    {
        TrackerTest::SetUp();
        // This is a real file on disk, because the load functions test the path before they turn
        // to the host. The boxes themselves name other paths, so a load is a change of file.
        mPicture = mRoot + "/pictures/new.tif";
        qm_test::MakeFolders(mRoot + "/pictures");
        qm_test::WriteFileBytes(mPicture, "II*\0");
        auto& doc = mHost.AddDocument(Colon(mRoot + "/docs/Catalogue.indd"));
        doc.pages = 4;
        doc.masterPages = {"A-Master", "B-Master"};
        // Odd ids are linked and even ids embedded, and the flag test relies on that when it
        // restores a box's state from c.box % 2. Boxes 13 and 14 repeat the pair on a master page.
        // A new picture box here should keep to the pattern.
        doc.boxes.push_back(Picture(11, kPictureStatePresent, 1, false));
        doc.boxes.push_back(Picture(12, kPictureStateEmbedded, 2, false));
        doc.boxes.push_back(Picture(13, kPictureStatePresent, 1, true));
        doc.boxes.push_back(Picture(14, kPictureStateEmbedded, 1, true));
        Box text;
        text.id = 20;
        text.type = 1;
        text.textBox = true;
        text.page = 3;
        doc.boxes.push_back(text);
        // A box of type 0 holds neither text nor a picture, which gives the load by kind of box a
        // case it must refuse.
        Box empty;
        empty.id = 30;
        empty.type = 0;
        doc.boxes.push_back(empty);
        // A fatal failure here makes GoogleTest skip the test body, so the tests need not check
        // the start again.
        ASSERT_NE(Start(&mHost), nullptr);
    }
    void TearDown() override
    {
        // The count is read before the base tear-down, so an object that a call under test left
        // unreleased shows up here and is not hidden by later clean-up.
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }
    // The path is derived from the id, so box 11 gets "Root:old:11.tif", the text that the path
    // test expects back.
    static Box Picture(long id, long state, long page, bool master)
    {
        Box b;
        b.id = id;
        b.state = state;
        b.page = page;
        b.master = master;
        b.path = "Root:old:" + std::to_string(id) + ".tif";
        return b;
    }
    // Copies the text out because the CWString ends with this method. The extra unit is the
    // terminating zero, so data() can be passed as a wide C string: "ab" gives three units.
    std::vector<unsigned short> Wide(const std::string& utf8)
    {
        CWString text;
        text.SetUTF8(T(utf8.c_str()));
        return std::vector<unsigned short>(text.Get(), text.Get() + text.Len() + 1);
    }

    HostSim mHost{kZIMHostInDesign};
    std::string mPicture;
};

}  // namespace

// The expected flags are a sum: 1 for embedding and 16 for the master page, so 17 is both. The
// plain loads take the embedding from the box's present state, while the variants with a flag
// follow the caller and ignore that state: box 12 is embedded, yet embed 0 gives 0, and box 11 is
// linked, yet embed 1 gives 1.
TEST_F(LayoutAccess, LoadsSetTheEmbedAndMasterPageFlags)
{
    // box 11 linked, 12 embedded, 13 linked on a master page, 14 embedded on a master page
    struct Case {
        const char* call;
        long box;
        // Mode is 1 in just the rows for boxes 13 and 14, and those are the rows that expect the
        // 16.
        short mode;
        short embed;  // WithEmbeddedFlag only
        long flags;
    };
    const Case kCases[] = {
        {"LoadPicture", 11, 0, 0, 0},          {"LoadPicture", 12, 0, 0, 1},
        {"LoadPicture", 13, 1, 0, 16},         {"LoadPicture", 14, 1, 0, 17},
        {"LoadPictureW", 11, 0, 0, 0},         {"LoadPictureW", 12, 0, 0, 1},
        {"LoadPictureW", 13, 1, 0, 16},        {"LoadPictureW", 14, 1, 0, 17},
        {"WithEmbeddedFlagW", 12, 0, 0, 0},    {"WithEmbeddedFlagW", 11, 0, 1, 1},
        {"WithEmbeddedFlagW", 13, 1, 1, 17},   {"WithEmbeddedFlagW", 14, 1, 0, 16},
        {"HeldWithEmbeddedFlagW", 12, 0, 0, 0}, {"HeldWithEmbeddedFlagW", 13, 1, 1, 17},
    };
    std::string colon = Colon(mPicture);
    std::vector<unsigned short> wide = Wide(colon);
    for (const Case& c : kCases) {
        // Cleared for each case, since the log is compared whole: one load must leave exactly one
        // line.
        mHost.mLog.clear();
        std::string call = c.call;
        CWString held(wide.data());  // a path the caller holds as a wide string
        // The last branch takes any name not matched before it, so a misspelt call in the table
        // would run the variant with the embedded flag.
        long result = call == "LoadPicture"             ? InXP_LoadPicture(c.box, T(colon.c_str()), c.mode)
                      : call == "LoadPictureW"          ? InXP_LoadPictureW(c.box, wide.data(), c.mode)
                      : call == "HeldWithEmbeddedFlagW" ? InXP_LoadPictureWithEmbeddedFlagW(c.box, held, c.mode, c.embed)
                                                        : InXP_LoadPictureWithEmbeddedFlagW(c.box, wide.data(), c.mode, c.embed);
        EXPECT_EQ(result, 0) << call << " " << c.box;
        // The wide functions all reach the host as LoadPictureW, with or without an explicit
        // embedded flag. The row for box 13 with embed 1 therefore expects "LoadPictureW 13", the
        // colon path and 17.
        std::string method = call == "LoadPicture" ? "LoadPicture" : "LoadPictureW";
        EXPECT_EQ(mHost.mLog, std::vector<std::string>{method + " " + std::to_string(c.box) + " " + colon + " " +
                                                       std::to_string(c.flags)})
            << call << " " << c.box;
        // The host's picture is back to its starting state for the next case.
        mHost.FindBox(c.box)->state = c.box % 2 == 0 ? kPictureStateEmbedded : kPictureStatePresent;
    }
    EXPECT_EQ(mHost.mLoadsRefusedNotThere, 0);
}

TEST_F(LayoutAccess, AMissingFileOrAFolderIsNotFoundBeforeTheHostIsAsked)
{
    // Every load looks at the path first: nothing, or a folder, is no file to load, and the
    // host is not asked for a picture box, its state or a load.
    for (std::string posix : {mRoot + "/pictures/none.tif", mRoot + "/pictures"}) {
        std::string colon = Colon(posix);
        std::vector<unsigned short> wide = Wide(colon);
        CWString held(wide.data());
        EXPECT_EQ(InXP_LoadPicture(12, T(colon.c_str()), 0), kZIMErr_NotFound) << posix;
        EXPECT_EQ(InXP_LoadPictureW(12, wide.data(), 1), kZIMErr_NotFound) << posix;
        EXPECT_EQ(InXP_LoadPictureWithEmbeddedFlagW(12, wide.data(), 0, 1), kZIMErr_NotFound) << posix;
        EXPECT_EQ(InXP_LoadPictureWithEmbeddedFlagW(12, held, 0, 1), kZIMErr_NotFound) << posix;
    }
    // A null path gets the same answer as a missing file.
    EXPECT_EQ(InXP_LoadPictureW(12, nullptr, 0), kZIMErr_NotFound);
    EXPECT_EQ(mHost.Made(kZIMObjPictureBox), 0);
    // Box 12 would need its state read for the embedding flag, so a zero here shows that the file
    // test comes before that question too.
    EXPECT_EQ(mHost.mStateQuestions, 0);
    EXPECT_EQ(mHost.mLoadsRefusedNotThere, 0);
    EXPECT_TRUE(mHost.mLog.empty());
    // Any other refusal of the host passes through.
    mHost.mLoadResult = -1;
    // The path must exist this time, otherwise the call would end at the file test and never meet
    // the host's -1.
    std::vector<unsigned short> there = Wide(Colon(mPicture));
    EXPECT_EQ(InXP_LoadPictureW(11, there.data(), 0), -1);
    EXPECT_EQ(InXP_LoadPictureWithEmbeddedFlagW(11, there.data(), 0, 0), -1);
    mHost.mLoadResult = 0;
}

TEST_F(LayoutAccess, HostResultsPassThroughAndAFailedPathLeavesTheCallersText)
{
    std::string colon = Colon(mPicture);
    mHost.mLoadResult = -43;
    EXPECT_EQ(InXP_LoadPicture(11, T(colon.c_str()), 0), -43);
    mHost.mLoadResult = 0;

    // "kept" is a marker: a successful call replaces it, and a failed one must leave it. It is set
    // again before the failing call because the first call has overwritten it.
    CString path(T("kept"));
    EXPECT_EQ(InXP_GetPicturePath(11, path), 0);
    EXPECT_STREQ(path.Get(), "Root:old:11.tif");
    mHost.FindBox(11)->state = kPictureStateNone;
    path.Set(T("kept"));
    EXPECT_EQ(InXP_GetPicturePath(11, path), -1);
    EXPECT_STREQ(path.Get(), "kept");

    CWString wide(T("kept"));
    EXPECT_EQ(InXP_GetPicturePathW(11, wide), -1);
    EXPECT_STREQ(wide.GetASCII(), "kept");
    // The name holds a two-byte UTF-8 character, so the path has to survive the way into wide text
    // and back.
    mHost.FindBox(12)->path = "Root:Bilder:Gr\xC3\xBCn.tif";
    EXPECT_EQ(InXP_GetPicturePathW(12, wide), 0);
    EXPECT_STREQ(wide.GetUTF8(), "Root:Bilder:Gr\xC3\xBCn.tif");

    // A path longer than the buffer comes back cut to 2047 bytes.
    mHost.FindBox(13)->path = "Root:" + std::string(3000, 'x');
    // The path is 5 + 3000 = 3005 bytes long. The cut to 2047 still returns 0, so the result alone
    // does not tell a caller that the path is incomplete.
    EXPECT_EQ(InXP_GetPicturePath(13, path), 0);
    EXPECT_EQ(path.Len(), 2047);

    long state = -1;
    EXPECT_EQ(InXP_GetPictureState(12, &state), 0);
    EXPECT_EQ(state, kPictureStateEmbedded);
    // Whether a picture is embedded is its state, asked of the host once.
    const long questions = mHost.mStateQuestions;
    // Two calls add two questions, one for each box, so no answer is kept from the state read just
    // before.
    EXPECT_EQ(InXP_IsPictureEmbedded(12), 1);
    EXPECT_EQ(InXP_IsPictureEmbedded(13), 0);
    EXPECT_EQ(mHost.mStateQuestions, questions + 2);
}

TEST_F(LayoutAccess, TextOrPictureLoadsByTheKindOfBox)
{
    std::string colon = Colon(mPicture);
    EXPECT_EQ(InXP_Gettextpict(12, T(colon.c_str())), 0);
    // No such file was created, and the import still reaches the host: the text branch does not
    // depend on the file being on disk.
    EXPECT_EQ(InXP_Gettextpict(20, T(":story.txt")), 0);
    EXPECT_EQ(InXP_Gettextpict(30, T(":x")), kZIMErr_WrongObject);
    // Box 12 is embedded, yet its load carries flag 0, unlike InXP_LoadPicture on the same box.
    // The refused box 30 adds no line.
    EXPECT_EQ(mHost.mLog, (std::vector<std::string>{"LoadPicture 12 " + colon + " 0", "ImportText 20 :story.txt 0"}))
        << "a picture is linked, never embedded, and no master-page flag goes with it";
}

TEST_F(LayoutAccess, DocumentPageAndSelectionQuestions)
{
    mHost.mSelection = {11, 13, 20};
    mHost.mSelectedBox = 0;
    auto& doc = *mHost.Current();
    doc.curPage = 2;
    EXPECT_EQ(InXP_CountDocs(), 1);
    EXPECT_EQ(InXP_GetPageCount(), 4);
    EXPECT_EQ(InXP_GetMasterPageCount(), 2);
    EXPECT_EQ(InXP_Curpage(), 2);
    // Even pages count as left: page 2 gives 1 here, and page 3 gives 0 after the move further
    // down.
    EXPECT_EQ(InXP_IsCurpageLeftPage(), 1);
    EXPECT_EQ(InXP_GetPagenumberFromBoxid(20), 3);
    EXPECT_EQ(InXP_GetBoxType(12), 2);
    EXPECT_EQ(InXP_IsBoxPictbox(12), 1);
    EXPECT_EQ(InXP_IsBoxPictbox(20), 0);
    EXPECT_EQ(InXP_IsBoxTextbox(20), 1);
    EXPECT_EQ(InXP_IsBoxOnMasterPage(13), 1);
    EXPECT_EQ(InXP_IsBoxOnMasterPage(11), 0);
    EXPECT_EQ(InXP_ValidBox(11), 1);
    EXPECT_EQ(InXP_ValidBox(99), 0);
    EXPECT_EQ(InXP_MultiSelectionCount(), 3);
    EXPECT_EQ(InXP_IsBoxSelection(), 1) << "a multiple selection";
    EXPECT_STREQ(InXP_Curdocname(), "Catalogue.indd");

    CString masters(T("unchanged"));
    // The result is the number of master pages, and the names replace the old text, joined by a
    // carriage return with none at the end.
    EXPECT_EQ(InXP_GetAllMasterPages(masters), 2);
    EXPECT_STREQ(masters.Get(), "A-Master\rB-Master");

    // Selecting a box replaces the selection of three, so the count falls to 1.
    InXP_SelectBox(14);
    EXPECT_EQ(mHost.mSelection, std::vector<long>{14});
    EXPECT_EQ(InXP_Curbox(), 14);
    EXPECT_EQ(InXP_MultiSelectionCount(), 1);

    mHost.mTextMode = true;
    mHost.mTextStart = 5;
    mHost.mTextEnd = 9;
    EXPECT_EQ(InXP_ExistTextSelection(), 1);
    EXPECT_EQ(InXP_TextSelectionStart(), 5);
    EXPECT_EQ(InXP_TextSelectionEnd(), 9);
    // With start and end both 5 nothing is selected, although text mode is still on. Once the mode
    // is off, the start is -1 whatever the host's offsets hold.
    mHost.mTextEnd = 5;
    EXPECT_EQ(InXP_ExistTextSelection(), 0) << "an empty selection";
    mHost.mTextMode = false;
    EXPECT_EQ(InXP_TextSelectionStart(), -1);

    mHost.mLog.clear();
    EXPECT_EQ(InXP_GoToPage(3), 0);
    EXPECT_EQ(InXP_IsCurpageLeftPage(), 0);
    // Success is not one value across these functions: removing the link, deleting and adjusting
    // answer 1, while going to a page, redrawing and opening answer 0.
    EXPECT_EQ(InXP_RemoveMasterPageLinkFromBox(13, 7), 1);
    EXPECT_EQ(InXP_DeleteBox(11), 1);
    EXPECT_EQ(InXP_AdjustParagraphInBox(20), 1);
    EXPECT_EQ(InXP_RedrawBox(12), 0);
    InXP_UpdateDocWindow();
    EXPECT_EQ(InXP_OpenDocument(T("Root:docs:Other.indd"), 3), 0);
    EXPECT_EQ(X_NumPagesFromDocument(), 0);
    // The log keeps the order of the calls and holds commands only; the left-page and page-number
    // questions asked in between leave no line.
    EXPECT_EQ(mHost.mLog, (std::vector<std::string>{"GotToPage 3", "DeleteMasterPageLink 13 7", "DeleteBox 11",
                                                    "AdjustParagraphInBox 20", "RedrawBox 12", "RedrawScreen",
                                                    "OpenDocument Root:docs:Other.indd 3"}));
    EXPECT_EQ(InXP_CountDocs(), 2);
}

TEST_F(LayoutAccess, ThePageSizeFillsTheCallersMeasures)
{
    CFixedValue width;
    CFixedValue height;
    // The 0 proves little, as the same function also returns 0 when there is no host object. The
    // two measures show that the values were filled in.
    EXPECT_EQ(InXp_GetCurPageSize(width, height), 0);
    CString text;
    width.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "210 mm");
    EXPECT_STREQ(height.GetDebugText(), "297 mm");
}

TEST_F(LayoutAccess, WithoutDocumentsTheNameIsEmpty)
{
    mHost.mDocuments.clear();
    // The current index is reset together with the list, so it does not point at a document that
    // is gone.
    mHost.mCurrentDoc = -1;
    EXPECT_STREQ(InXP_Curdocname(), "");
    EXPECT_EQ(InXP_CountDocs(), 0);
    EXPECT_EQ(InXP_MultiSelectionCount(), 0);
}

// --- A host that answers no layout object ----------------------------------------------------

namespace {

// A fixture of its own, because LayoutAccess already starts the application with a host in its
// set-up.
class NoLayoutHost : public TrackerTest {};

struct NoObjectCase {
    const char* name;
    // A std::function lets lambdas that capture the test's locals share one table with those that
    // capture nothing.
    std::function<long()> call;
    long want;
};

}  // namespace

TEST_F(NoLayoutHost, EveryFunctionGivesItsNoObjectResult)
{
    ASSERT_NE(Start(nullptr), nullptr);
    // The file has to exist, or the loads would stop at their file test and not get as far as the
    // absent host object.
    qm_test::WriteFileBytes(mRoot + "/a.tif", "x");
    std::string file = Colon(mRoot + "/a.tif");
    CWString wideFile(T(file.c_str()));
    // This points into wideFile, which must stay alive and unchanged until the table has run.
    unsigned short* wide = wideFile.Get();
    CString text(T("unchanged"));
    CWString wideText(T("unchanged"));
    long state = 9;
    CFixedValue width;

    // Nothing is called while the table is built. The lambdas hold references to the locals above
    // and run in the loop below, so the checks on those locals must follow it. The fallbacks
    // differ and callers may depend on them: the selection start gives -1 but its end 0, and
    // opening a document or loading by kind of box gives 29401 where other failures give 29003.
    const NoObjectCase kCases[] = {
        {"GetPictureState", [&] { return InXP_GetPictureState(1, &state); }, 29003},
        {"IsPictureEmbedded", [] { return InXP_IsPictureEmbedded(1); }, 0},
        {"GetPicturePath", [&] { return InXP_GetPicturePath(1, text); }, 29003},
        {"GetPicturePathW", [&] { return InXP_GetPicturePathW(1, wideText); }, 29003},
        {"LoadPicture", [&] { return InXP_LoadPicture(1, T(file.c_str()), 0); }, 29003},
        {"LoadPictureW", [&] { return InXP_LoadPictureW(1, wide, 0); }, 29003},
        {"WithEmbeddedFlagW", [&] { return InXP_LoadPictureWithEmbeddedFlagW(1, wide, 0, 1); }, 29003},
        {"GetLibItems", [&] { return InXP_GetLibItems(&text); }, 29003},
        {"OpenDocument", [] { return InXP_OpenDocument(T(":d"), 0); }, 29401},
        {"GoToPage", [] { return InXP_GoToPage(1); }, 29003},
        {"IsCurpageLeftPage", [] { return InXP_IsCurpageLeftPage(); }, 0},
        {"GetAllMasterPages", [&] { return InXP_GetAllMasterPages(text); }, 0},
        {"GetCurPageSize", [&] { return InXp_GetCurPageSize(width, width); }, 0},
        {"RemoveMasterPageLinkFromBox", [] { return InXP_RemoveMasterPageLinkFromBox(1, 0); }, 0},
        {"IsBoxOnMasterPage", [] { return InXP_IsBoxOnMasterPage(1); }, 0},
        {"Gettextpict", [] { return InXP_Gettextpict(1, T(":x")); }, 29401},
        {"Curpage", [] { return InXP_Curpage(); }, 0},
        {"Curbox", [] { return InXP_Curbox(); }, 0},
        {"IsBoxTextbox", [] { return InXP_IsBoxTextbox(1); }, 0},
        {"GetBoxType", [] { return InXP_GetBoxType(1); }, 0},
        {"IsBoxPictbox", [] { return InXP_IsBoxPictbox(1); }, 0},
        {"IsBoxSelection", [] { return InXP_IsBoxSelection(); }, 0},
        {"IsTextContentMode", [] { return InXP_IsTextContentMode(); }, 0},
        {"GetTextSelectionOffset", [] { return InXP_GetTextSelectionOffset(nullptr, nullptr); }, -1},
        {"TextSelectionStart", [] { return InXP_TextSelectionStart(); }, -1},
        {"TextSelectionEnd", [] { return InXP_TextSelectionEnd(); }, 0},
        {"ExistTextSelection", [] { return InXP_ExistTextSelection(); }, 0},
        {"GetPagenumberFromBoxid", [] { return InXP_GetPagenumberFromBoxid(1); }, 0},
        {"RedrawBox", [] { return InXP_RedrawBox(1); }, 0},
        {"ValidBox", [] { return InXP_ValidBox(1); }, 0},
        {"DeleteBox", [] { return InXP_DeleteBox(1); }, 0},
        {"AdjustParagraphInBox", [] { return InXP_AdjustParagraphInBox(1); }, 0},
        {"GetPageCount", [] { return InXP_GetPageCount(); }, 0},
        {"GetMasterPageCount", [] { return InXP_GetMasterPageCount(); }, 0},
        {"CountDocs", [] { return InXP_CountDocs(); }, 0},
        {"GetLibcount", [] { return InXP_GetLibcount(); }, 0},
        {"MultiSelectionCount", [] { return InXP_MultiSelectionCount(); }, 0},
        {"IsMasterPageShown", [] { return InXP_IsMasterPageShown(); }, 0},
    };
    for (const NoObjectCase& c : kCases)
        EXPECT_EQ(c.call(), c.want) << c.name;
    // The state began as 9, so a failed question sets the caller's number to 0, whereas the failed
    // text functions leave the caller's text alone.
    EXPECT_EQ(state, 0);
    EXPECT_STREQ(text.Get(), "unchanged");
    EXPECT_STREQ(wideText.GetASCII(), "unchanged");
    // The name is an empty string and not null, which EXPECT_STREQ would tell apart.
    EXPECT_STREQ(InXP_Curdocname(), "");
    InXP_UpdateDocWindow();
    InXP_SelectBox(1);  // the array it made is released all the same (the sanitizer build checks)
}
