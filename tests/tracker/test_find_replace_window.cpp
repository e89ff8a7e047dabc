// The find-and-replace window over HostSim: the list of distinct paths and its options, plain
// and wildcard replacement, the in-place edit, the reload tick by tick into every box that
// shares a path with its refusal and its end, going to a box, drops and the sort order.
#include <map>
#include <string>
#include <vector>

#include "IOS_PictureBox.h"
#include "foundation/UWString.h"
#include "tracker/UFindReplaceListWap.h"
#include "tracker/UPictureArray.h"
#include "window_sim.h"

using namespace window_sim;
using dlg_test::FakeEdit;
using dlg_test::FakeProgress;
using host_sim::Box;

namespace {

// Sets only the four members the window tests care about and leaves the rest at Box's defaults. A
// test that needs another kind of box changes it afterwards, as the first test does with master
// and type.
Box Picture(long id, const std::string& path, long state = kPictureStatePresent)
{
    Box b;
    b.id = id;
    b.path = path;
    b.state = state;
    return b;
}

// Shared ground for the tests: real files on disk, because the list's "found" and "missing" come
// from testing paths, plus helpers that read the list as text. A test adds its documents first and
// then calls OpenWindow; the helpers that reach through mWindow must not be used before that.
class FindReplaceWindow : public WindowTest {
protected:
    // The base class goes first because mRoot is used right after it. The files are laid out so
    // that turning "old" into "new" in the path of a.tif gives another existing file, while b.tif
    // exists only under "new".
    void SetUp() override
    {
        WindowTest::SetUp();
        std::string pics = mRoot + "/pics";
        qm_test::MakeFolders(pics + "/old");
        qm_test::MakeFolders(pics + "/new");
        // The folders have to exist before this loop writes into them.
        for (const char* name : {"old/a.tif", "new/a.tif", "new/b.tif"})
            qm_test::WriteFileBytes(pics + "/" + name, "II*");
        // Box paths in these tests use colons as separators, so the folders are kept in that form
        // and a file is named by appending, for example, ":a.tif".
        mOld = Colon(pics + "/old");
        mNew = Colon(pics + "/new");
    }
    // The pointer is only dropped, not deleted: the fixture does not own the window. It is cleared
    // before the base class tears down so that it cannot outlive what it points to.
    void TearDown() override
    {
        mWindow = nullptr;
        WindowTest::TearDown();
    }

    // Uses EXPECT because googletest's ASSERT macros return without a value and so cannot stand in
    // a function that returns one. Callers therefore wrap the call in ASSERT_NE, which ends the
    // test before a null window is dereferenced.
    CFindReplaceListWap* OpenWindow()
    {
        mWindow = dynamic_cast<CFindReplaceListWap*>(Open(kQuillmoorDlogFindReplace));
        EXPECT_NE(mWindow, nullptr);
        return mWindow;
    }
    SimTreeList* List() { return Item<SimTreeList>(mWindow, kFRItem_List); }
    // Rows as "path|presence".
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (PLItem* r : List()->Rows())
            rows.push_back(List()->Text(r, 0) + "|" + List()->Text(r, 1));
        return rows;
    }
    PLItem* Row(size_t index) { return List()->Row(index); }
    // The record of the row at that place.
    CPictureArray* Record(size_t index) { return mWindow->GetRowRecord(Row(index)); }
    // Selects rows by index, replacing nothing else in the window, then runs the item state pass
    // by hand so that the buttons reflect the new selection, and any edit text written before it,
    // when the test looks at them.
    void Select(std::initializer_list<size_t> rows)
    {
        List()->Select(rows);
        mWindow->WAPItemState();
    }
    // Filters the host's log down to its load calls, in call order. rfind with position 0 can
    // match only at the start of the line, so it works as a "starts with" test; "LoadPictureW 1
    // ..." passes, "GotoBox 7" does not.
    std::vector<std::string> Loads()
    {
        std::vector<std::string> loads;
        for (const std::string& line : mHost.mLog)
            if (line.rfind("LoadPicture", 0) == 0)
                loads.push_back(line);
        return loads;
    }

    // Null until OpenWindow succeeds, and null again from TearDown on.
    CFindReplaceListWap* mWindow = nullptr;
    std::string mOld;
    std::string mNew;
};

// Seven boxes end up as at most five rows. Boxes 1 and 2 share one path and so one row, and box 6
// never appears because its type is not that of a picture. The rows for boxes 7, 5 and 4 arrive
// one at a time as the three options are switched on.
TEST_F(FindReplaceWindow, ListsEachPathOnceAndTheOptionsWidenTheList)
{
    host_sim::Document& a = mHost.AddDocument("Disk:a.lhd");
    a.boxes = {Picture(1, mOld + ":a.tif"), Picture(2, mOld + ":a.tif"), Picture(3, mOld + ":gone.tif", kPictureStateMissing),
               Picture(4, "Disk:inside.tif", kPictureStateEmbedded), Picture(5, "Disk:master.tif")};
    // Index 4 is the box with id 5. It is kept out of the first list, and also out of the visited
    // count of 4.
    a.boxes[4].master = true;
    a.masterPages = {"A-Master"};
    Box text = Picture(6, "Disk:text.tif");
    text.type = 1;
    a.boxes.push_back(text);
    host_sim::Document& b = mHost.AddDocument("Disk:b.lhd");
    b.boxes = {Picture(7, mNew + ":b.tif")};

    ASSERT_NE(OpenWindow(), nullptr);
    // The first list: the current document's linked pictures outside the master pages.
    EXPECT_EQ(Rows(), (std::vector<std::string>{mOld + ":a.tif|found", mOld + ":gone.tif|missing"}));
    EXPECT_EQ(mWindow->GetBoxCount(), 4) << "boxes 1-4 were visited";
    CPictureArray* first = Record(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->mBoxId, 1) << "the first box of a path is its record's box";
    EXPECT_EQ(Utf8(first->mNewPath), mOld + ":a.tif");
    EXPECT_EQ(first->mFileExist, 1);
    // The presence flag agrees with the disk: SetUp wrote old/a.tif, but no gone.tif was ever
    // created.
    EXPECT_EQ(Record(1)->mFileExist, 0);
    EXPECT_TRUE(Shown(mWindow, kFRItem_Embedded)) << "InDesign lists embedded pictures on request";

    // The options add up, since none is switched off again: 2 rows become 3 with the second
    // document, 4 with the master page box and 5 with the embedded picture.
    Click(mWindow, kFRItem_AllDocs);
    EXPECT_EQ(List()->Rows().size(), 3u);
    EXPECT_EQ(List()->Text(Row(2), 0), mNew + ":b.tif");
    Click(mWindow, kFRItem_MasterPages);
    EXPECT_EQ(List()->Rows().size(), 4u);
    EXPECT_EQ(mWindow->GetLoadEmbedded(), 0);
    Click(mWindow, kFRItem_Embedded);
    EXPECT_EQ(List()->Rows().size(), 5u);
    EXPECT_EQ(mWindow->GetLoadEmbedded(), 1);
    EXPECT_EQ(mHost.mCurrentDoc, b.id) << "the walk over every document leaves the last one current";
}

TEST_F(FindReplaceWindow, OutsideInDesignTheEmbeddedOptionIsHidden)
{
    // The host type is set before the window opens, so the window sees it from its first item
    // state on.
    mHost.mType = kZIMHostStandAlone;
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, mOld + ":a.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_FALSE(Shown(mWindow, kFRItem_Embedded));
}

// Runs a table of find and replace pairs against one path, each from a fresh list, then checks
// that a replacement also updates whether the file exists.
TEST_F(FindReplaceWindow, ReplaceChangesTheFirstMatchPlainOrByWildcardAndTestsThePathAgain)
{
    // Wildcards: "*" takes the shortest run that lets the rest match, tried from the start
    // of the path; so a trailing "*" takes nothing and a leading one reaches back to the
    // path's beginning.
    const std::string path = "Disk:Old:Older:Old.tif";
    struct Case {
        const char* find;
        const char* with;
        bool wildcard, caseSensitive;
        std::string after;
    };
    const Case cases[] = {
        {"Old", "New", false, false, "Disk:New:Older:Old.tif"},       // the first occurrence only
        {"old", "New", false, false, "Disk:New:Older:Old.tif"},       // case is ignored
        {"old", "New", false, true, path},                            // unless asked for
        {"", "New", false, false, path},                              // nothing to find
        {"O*:", "X:", true, false, "Disk:X:Older:Old.tif"},           // the shortest run
        {"Ol*", "X", true, false, "Disk:Xd:Older:Old.tif"},           // a trailing star: nothing
        {"*r:", "Y:", true, false, "Y:Old.tif"},                      // a leading star: from the start
        {"Old.???", "a.tif", true, false, "Disk:Old:Older:a.tif"},    // one character each
        {"O[a-k]d", "Q", true, false, path},                          // a set that does not match
        {"old", "New", true, false, path},                            // wildcards keep case,
        {"old", "New", true, true, path},                             // whatever item 9 says
    };
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, path, kPictureStateMissing)};
    ASSERT_NE(OpenWindow(), nullptr);
    for (const Case& c : cases) {
        Press(mWindow, kFRItem_ReadAgain);  // the row starts from the box's path again
        // Check boxes and edits are written directly instead of being clicked or typed, so each
        // case sets absolute values and does not depend on what the previous case left.
        Item<dlg_test::FakeCheck>(mWindow, kFRItem_Wildcard)->mState = c.wildcard ? 1 : 0;
        Item<dlg_test::FakeCheck>(mWindow, kFRItem_CaseSensitive)->mState = c.caseSensitive ? 1 : 0;
        Item<FakeEdit>(mWindow, kFRItem_Find)->mText = c.find;
        Item<FakeEdit>(mWindow, kFRItem_ReplaceWith)->mText = c.with;
        // Comes after the texts are set: Replace Selected needs both a selected row and a text
        // before it is enabled, and Select refreshes that state.
        Select({0});
        Press(mWindow, kFRItem_ReplaceSelected);
        EXPECT_EQ(List()->Text(Row(0), 0), c.after) << c.find;
        // The row's text and the record's path are separate and both must change: the user sees
        // the first, while the second belongs to the record.
        EXPECT_EQ(Utf8(Record(0)->mNewPath), c.after) << c.find;
    }
    // A replacement that names an existing file turns the row to "found"; one that does not
    // match still tests the path again.
    Press(mWindow, kFRItem_ReadAgain);
    // The last case left both options on. Wildcards are switched off here; case sensitivity stays
    // on, so the find text below has to match the path letter for letter.
    Item<dlg_test::FakeCheck>(mWindow, kFRItem_Wildcard)->mState = 0;
    Item<FakeEdit>(mWindow, kFRItem_Find)->mText = "Disk:Old:Older:Old.tif";
    Item<FakeEdit>(mWindow, kFRItem_ReplaceWith)->mText = mNew + ":a.tif";
    Press(mWindow, kFRItem_ReplaceAll);
    EXPECT_EQ(Rows(), std::vector<std::string>{mNew + ":a.tif|found"});
    EXPECT_EQ(Record(0)->mFileExist, 1);
    // With the file gone and a find text that matches nothing, the path cannot change. Only a new
    // look at the disk can turn this row from "found" to "missing".
    qm_test::RemoveTree(mRoot + "/pics/new/a.tif");
    Item<FakeEdit>(mWindow, kFRItem_Find)->mText = "nowhere";
    Press(mWindow, kFRItem_ReplaceAll);
    EXPECT_EQ(Rows(), std::vector<std::string>{mNew + ":a.tif|missing"});
}

TEST_F(FindReplaceWindow, ReplaceAllNeedsATextAndTheButtonsFollowSelectionAndOptions)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, "Disk:x:1.tif"), Picture(2, "Disk:x:2.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    EXPECT_FALSE(Enabled(mWindow, kFRItem_ReplaceSelected));
    EXPECT_FALSE(Enabled(mWindow, kFRItem_ReloadSelected));
    // Unlike Replace Selected, this button stays enabled with both edits empty, which is why
    // pressing it in that state has to be harmless.
    EXPECT_TRUE(Enabled(mWindow, kFRItem_ReplaceAll));
    EXPECT_TRUE(Enabled(mWindow, kFRItem_CaseSensitive));
    // Both edits empty: replacing in all rows does nothing at all.
    Press(mWindow, kFRItem_ReplaceAll);
    EXPECT_EQ(List()->Text(Row(0), 0), "Disk:x:1.tif");

    Select({1});
    EXPECT_TRUE(Enabled(mWindow, kFRItem_ReloadSelected));
    EXPECT_FALSE(Enabled(mWindow, kFRItem_ReplaceSelected)) << "nothing to replace yet";
    // Type, unlike writing mText, lets the buttons follow at once. One filled edit is enough to
    // enable the button, although with an empty find text a replacement would still change
    // nothing.
    Type(mWindow, kFRItem_ReplaceWith, "y");
    EXPECT_TRUE(Enabled(mWindow, kFRItem_ReplaceSelected));
    Type(mWindow, kFRItem_Find, "x");
    Press(mWindow, kFRItem_ReplaceSelected);
    EXPECT_EQ(List()->Text(Row(0), 0), "Disk:x:1.tif") << "only the selected row";
    EXPECT_EQ(List()->Text(Row(1), 0), "Disk:y:2.tif");
    // Row 1 already lost its "x" in the step before, so this pass finds nothing there and changes
    // row 0 alone.
    Press(mWindow, kFRItem_ReplaceAll);
    EXPECT_EQ(List()->Text(Row(0), 0), "Disk:y:1.tif");
    // A find text with nothing to put in its place: every path loses it, here a folder level.
    Type(mWindow, kFRItem_Find, "y:");
    Type(mWindow, kFRItem_ReplaceWith, "");
    Press(mWindow, kFRItem_ReplaceAll);
    EXPECT_EQ(List()->Text(Row(0), 0), "Disk:1.tif");
    EXPECT_EQ(List()->Text(Row(1), 0), "Disk:2.tif");
    EXPECT_EQ(Utf8(Record(1)->mNewPath), "Disk:2.tif");

    // Wildcard matching keeps case whatever the option says, so the option is disabled while
    // wildcards are on.
    Click(mWindow, kFRItem_Wildcard);
    EXPECT_FALSE(Enabled(mWindow, kFRItem_CaseSensitive));
}

TEST_F(FindReplaceWindow, AnInPlaceEditTakesThePathOfColumnZeroOnly)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, "Disk:gone.tif", kPictureStateMissing)};
    ASSERT_NE(OpenWindow(), nullptr);
    // Holds the path of an existing file, so the refusals below can only come from the wrong item
    // or the absent row, not from the text.
    CWString text;
    text.SetUTF8(const_cast<char*>((mNew + ":b.tif").c_str()));
    EXPECT_EQ(List()->UserEdit(Row(0), 1, "typed"), 0) << "column 1";
    EXPECT_EQ(List()->Text(Row(0), 1), "missing");
    EXPECT_EQ(mWindow->ValidateInplaceEdit(kFRItem_Find, 0, Row(0), 0, text), 0) << "another item";
    EXPECT_EQ(mWindow->ValidateInplaceEdit(kFRItem_List, 0, nullptr, 0, text), 0) << "no row";
    // Checked before the accepted edit, to show that none of the three refused ones reached the
    // record.
    EXPECT_EQ(Utf8(Record(0)->mNewPath), "Disk:gone.tif");
    // An accepted edit answers 1 and updates three things together: the record's path, its
    // presence flag and both columns of the row.
    EXPECT_EQ(List()->UserEdit(Row(0), 0, mNew + ":b.tif"), 1);
    EXPECT_EQ(Utf8(Record(0)->mNewPath), mNew + ":b.tif");
    EXPECT_EQ(Record(0)->mFileExist, 1);
    EXPECT_EQ(Rows(), std::vector<std::string>{mNew + ":b.tif|found"});
}

TEST_F(FindReplaceWindow, RowsCannotBeDragged)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, mOld + ":a.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    Select({0});
    EXPECT_FALSE(List()->UserDrag());
    // Starts at a value other than 0 so that a handler clearing it would be noticed.
    int32_t value = 1;
    EXPECT_EQ(mWindow->WAPTreeListEventOW(1, List(), nullptr, Row(0), nullptr, nullptr, nullptr, &value), 0)
        << "other events of the list";
    EXPECT_EQ(value, 1);
    tree_test::FakeTreeList other(mWindow, 99);
    EXPECT_EQ(mWindow->WAPTreeListEventOW(1, &other, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr), 1)
        << "another list";
}

// Follows one reload from the button to the last tick. Pressing the button only marks records and
// starts a timer; each tick then visits one box of the document, marked or not, and the tick that
// finds no further box rebuilds the list and shows the message.
TEST_F(FindReplaceWindow, ReloadLoadsEveryBoxOfAMarkedPathOneTickEachThenRebuildsTheList)
{
    host_sim::Document& doc = mHost.AddDocument("Disk:a.lhd");
    doc.boxes = {Picture(1, mOld + ":a.tif"), Picture(2, "Disk:other.tif", kPictureStateMissing),
                 Picture(3, mOld + ":a.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_EQ(List()->Rows().size(), 2u);
    Type(mWindow, kFRItem_Find, "old");
    Type(mWindow, kFRItem_ReplaceWith, "new");
    Select({0});
    Press(mWindow, kFRItem_ReplaceSelected);
    // The replacement hits the first "old" anywhere in the path, so a root folder with "old" in
    // its own name would stop the test here and not in some later check.
    ASSERT_EQ(List()->Text(Row(0), 0), mNew + ":a.tif");

    mHost.mLog.clear();
    Press(mWindow, kFRItem_ReloadSelected);
    EXPECT_EQ(mWindow->IsLoading(), 1);
    EXPECT_TRUE(Messages().empty());
    // The total is 3, the number of boxes to visit, not the 2 rows of the list or the 1 selected
    // row.
    EXPECT_EQ(Item<FakeProgress>(mWindow, kFRItem_Progress)->mPassed, (std::pair<long, long>{3, 0}));
    // Everything that could rebuild the list, change its paths, start a second reload or close the
    // window is disabled while ticks are still to come.
    for (long item : {kFRItem_Embedded, kFRItem_MasterPages, kFRItem_AllDocs, kFRItem_ReadAgain, kFRItem_ReloadSelected,
                      kFRItem_ReloadAll, kFRItem_Close, kFRItem_ReplaceSelected, kFRItem_ReplaceAll})
        EXPECT_FALSE(Enabled(mWindow, item)) << item;
    // While the reload runs the paths stay as they are.
    CWString edit;
    edit.SetUTF8(const_cast<char*>("Disk:elsewhere.tif"));
    EXPECT_EQ(mWindow->ValidateInplaceEdit(kFRItem_List, 0, Row(0), 0, edit), 0);

    // One box per tick: box 1 takes the new path, box 2 is not marked, box 3 shares box 1's.
    // The new timer's first tick comes with the next pass of the loop, as the toolkit's.
    loop::Pass();
    EXPECT_EQ(Loads(), std::vector<std::string>{"LoadPictureW 1 " + mNew + ":a.tif 0"});
    EXPECT_EQ(Item<FakeProgress>(mWindow, kFRItem_Progress)->mPassed.second, 1);
    // This tick goes to box 2. It is not marked, so nothing is loaded, but it still uses up a
    // tick.
    loop::Advance(1);
    EXPECT_EQ(Loads().size(), 1u);
    loop::Advance(1);
    EXPECT_EQ(Loads().size(), 2u);
    EXPECT_EQ(Loads()[1], "LoadPictureW 3 " + mNew + ":a.tif 0");
    EXPECT_TRUE(Messages().empty());
    loop::Advance(1);  // no box left: the end
    EXPECT_EQ(mWindow->IsLoading(), 0);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "The pictures have been reloaded.");
    EXPECT_EQ(Messages()[0].flags, 0x102);
    // The list is read from the boxes again. Row 0 shows the new path because boxes 1 and 3 now
    // carry it, not because the edited text was kept.
    EXPECT_EQ(Rows(), (std::vector<std::string>{mNew + ":a.tif|found", "Disk:other.tif|missing"}));
    EXPECT_EQ(Item<FakeProgress>(mWindow, kFRItem_Progress)->mPassed.second, 0);
    EXPECT_TRUE(Enabled(mWindow, kFRItem_ReloadAll));
    EXPECT_TRUE(Enabled(mWindow, kFRItem_Close));
    EXPECT_EQ(loop::CountTimers(), 1) << "the timer stops with the tick after the last box";
    loop::Advance(1);
    EXPECT_EQ(loop::CountTimers(), 0);
    EXPECT_EQ(Loads().size(), 2u);
}

// The refusal covers the whole selection: one missing path stops the good ones as well, and marks
// already set on the records must come out unchanged.
TEST_F(FindReplaceWindow, AMissingPathRefusesTheReloadAndKeepsTheEarlierMarks)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, mOld + ":a.tif"), Picture(2, "Disk:gone.tif", kPictureStateMissing)};
    ASSERT_NE(OpenWindow(), nullptr);
    Select({0});
    Press(mWindow, kFRItem_ReloadSelected);
    loop::Advance(10);
    ASSERT_EQ(Messages().size(), 1u);
    ASSERT_EQ(List()->Rows().size(), 2u);
    // Fetched only now, because the end of the first reload rebuilt the list and with it the rows
    // and their records.
    CPictureArray* kept = Record(0);
    kept->mReloadMark = 1;  // as the list rebuilt after the reload has it: marks from before
    Messages().clear();
    mHost.mLog.clear();

    Select({0, 1});
    Press(mWindow, kFRItem_ReloadSelected);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].text, "At least one path names no file. Please correct it first.");
    EXPECT_EQ(mWindow->IsLoading(), 0);
    EXPECT_EQ(loop::CountTimers(), 0);
    EXPECT_EQ(Record(0)->mReloadMark, 1);
    EXPECT_EQ(Record(1)->mReloadMark, 0);
    // Reload All is refused in the same way. The ticks that follow show that no load was merely
    // delayed.
    Press(mWindow, kFRItem_ReloadAll);
    EXPECT_EQ(Messages().size(), 2u);
    loop::Advance(5);
    EXPECT_TRUE(Loads().empty());
}

// Runs three reloads in the same window. The expected counts go 2, 1, 0, so the counter has to
// start from zero at each reload; a running total would read 2, 3, 3.
TEST_F(FindReplaceWindow, LoadsThatFailAreCountedInTheEndMessage)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, mOld + ":a.tif"), Picture(2, mOld + ":a.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    // A box listed in "own" answers with its own result and the others with "every". In the second
    // case box 1 loads with 0 and box 2 answers -39, giving one failure.
    const struct {
        short every;                   // what every box's load answers
        std::map<long, short> own;     // boxes that answer otherwise
        const char* message;
        long failures;
    } cases[] = {
        {-39, {}, "Pictures that could not be reloaded: 2", 2},
        // A single failure is a failure too, never the message of success.
        {0, {{2, -39}}, "Pictures that could not be reloaded: 1", 1},
        {0, {}, "The pictures have been reloaded.", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        mHost.mLoadResult = c.every;
        mHost.mBoxLoadResults = c.own;
        mHost.mLog.clear();
        // Messages pile up over the cases, so each case is measured against the count before it.
        const size_t shown = Messages().size();
        Press(mWindow, kFRItem_ReloadAll);
        // Five ticks cover the two boxes, the tick that ends the reload and the one that stops the
        // timer, so the next case starts with nothing running.
        loop::Advance(5);
        EXPECT_EQ(Loads().size(), 2u);
        ASSERT_EQ(Messages().size(), shown + 1);
        EXPECT_EQ(Messages().back().text, c.message);
        EXPECT_EQ(mWindow->GetLoadFailures(), c.failures);
    }
}

// A path has to be compared in full and with its case. Merging two different paths into one record
// would load the wrong picture into a box.
TEST_F(FindReplaceWindow, PathsThatDifferLateOrOnlyInCaseKeepRecordsOfTheirOwn)
{
    // Two long paths with the same first 300 bytes, and two that differ only in case.
    const std::string head = "Disk:" + std::string(300, 'f') + ":";
    // Five boxes give four rows: box 3 shares row 0 with box 1, while "Pic.tif" and "pic.tif" stay
    // apart as rows 2 and 3.
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, head + "one.tif"), Picture(2, head + "two.tif"),
                                             Picture(3, head + "one.tif"), Picture(4, "Disk:Pic.tif"),
                                             Picture(5, "Disk:pic.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    ASSERT_EQ(List()->Rows().size(), 4u);
    EXPECT_EQ(List()->Text(Row(1), 0), head + "two.tif");
    EXPECT_EQ(List()->Text(Row(3), 0), "Disk:pic.tif");

    CWString text;
    text.SetUTF8(const_cast<char*>((mNew + ":a.tif").c_str()));
    ASSERT_EQ(mWindow->ValidateInplaceEdit(kFRItem_List, 0, Row(0), 0, text), 1);
    text.SetUTF8(const_cast<char*>((mNew + ":b.tif").c_str()));
    ASSERT_EQ(mWindow->ValidateInplaceEdit(kFRItem_List, 0, Row(1), 0, text), 1);
    // Row 2 gets the same new path as row 1 but is not selected below. Box 4 must still be left
    // alone, so a box is matched by the path it has now, not by the new path in a record.
    ASSERT_EQ(mWindow->ValidateInplaceEdit(kFRItem_List, 0, Row(2), 0, text), 1);  // not reloaded
    Select({0, 1});
    Press(mWindow, kFRItem_ReloadSelected);
    loop::Advance(10);
    EXPECT_EQ(Loads(), (std::vector<std::string>{"LoadPictureW 1 " + mNew + ":a.tif 0",
                                                  "LoadPictureW 2 " + mNew + ":b.tif 0",
                                                  "LoadPictureW 3 " + mNew + ":a.tif 0"}))
        << "box 4 (not marked) and box 5 keep their pictures";
}

TEST_F(FindReplaceWindow, SelectingARowGoesToItsBox)
{
    host_sim::Document& a = mHost.AddDocument("Disk:a.lhd");
    a.boxes = {Picture(1, "Disk:one.tif")};
    host_sim::Document& b = mHost.AddDocument("Disk:b.lhd");
    b.boxes = {Picture(7, "Disk:seven.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    Click(mWindow, kFRItem_AllDocs);
    ASSERT_EQ(List()->Rows().size(), 2u);
    // Clears what listing both documents may have logged, so that the checks below see only the
    // move itself.
    mHost.mLog.clear();
    Select({1});
    Press(mWindow, kFRItem_List, 0);
    EXPECT_TRUE(mHost.mLog.empty()) << "no action flag, no move";
    Press(mWindow, kFRItem_List, 1);
    // The document is made current before the box is sought, and this happens even though the walk
    // over all documents already left b as the current one.
    EXPECT_EQ(mHost.mLog, (std::vector<std::string>{"SetCurrentDoc " + std::to_string(b.id), "GotoBox 7"}));
    mHost.mLog.clear();
    // Without its document the box must not be sought, so the log holds the refused switch and no
    // "GotoBox 1" after it.
    mHost.mRefuseDocument = a.id;
    Select({0});
    Press(mWindow, kFRItem_List, 1);
    EXPECT_EQ(mHost.mLog, std::vector<std::string>{"SetCurrentDoc " + std::to_string(a.id)})
        << "a refused document ends the step";
}

TEST_F(FindReplaceWindow, ADropFillsAnEditWithItsFirstRow)
{
    mHost.AddDocument("Disk:a.lhd");
    ASSERT_NE(OpenWindow(), nullptr);
    struct Case {
        long item;
        const char* dropped;
        const char* find;
        const char* with;
    };
    // The cases build on each other, so each one also states what the other edit kept. A carriage
    // return or a line feed ends the first row, a drop on the list changes neither edit, and an
    // empty drop clears the edit it lands on. The bytes C3 BC are one two-byte UTF-8 letter, which
    // has to survive the trip.
    const Case cases[] = {{kFRItem_Find, "Disk:f\xC3\xBC:a.tif\rDisk:b.tif", "Disk:f\xC3\xBC:a.tif", ""},
                          {kFRItem_ReplaceWith, "Disk:new\n", "Disk:f\xC3\xBC:a.tif", "Disk:new"},
                          {kFRItem_List, "Disk:x", "Disk:f\xC3\xBC:a.tif", "Disk:new"},
                          {kFRItem_Find, "", "", "Disk:new"}};
    for (const Case& c : cases) {
        CWString files;
        files.SetUTF8(const_cast<char*>(c.dropped));
        loop::Event([&] { mWindow->WAPDragFile(c.item, files); });
        EXPECT_EQ(Item<FakeEdit>(mWindow, kFRItem_Find)->mText, c.find) << c.dropped;
        EXPECT_EQ(Item<FakeEdit>(mWindow, kFRItem_ReplaceWith)->mText, c.with) << c.dropped;
    }
}

TEST_F(FindReplaceWindow, TheSortOrderIsStrictOverBothColumnsAndEverythingElseAnswersOne)
{
    mHost.AddDocument("Disk:a.lhd").boxes = {Picture(1, mOld + ":a.tif"), Picture(2, "Disk:gone.tif", kPictureStateMissing),
                                             Picture(3, mNew + ":b.tif")};
    ASSERT_NE(OpenWindow(), nullptr);
    // Comparing a row with itself must answer 0 in both columns; an order that put equal rows
    // after each other would not be strict.
    for (long column : {0L, 1L})
        for (size_t r = 0; r < 3; ++r)
            EXPECT_EQ(mWindow->TreeListSortItem(kFRItem_List, Row(r), Row(r), column), 0)
                << "a row never sorts after itself";
    // The expected answer is computed from the two paths rather than written down. An answer of 1
    // means that the first row sorts after the second, and swapping the rows must swap the answer.
    const bool oldAfterNew = mOld > mNew;
    EXPECT_EQ(mWindow->TreeListSortItem(kFRItem_List, Row(0), Row(2), 0), oldAfterNew ? 1 : 0);
    EXPECT_EQ(mWindow->TreeListSortItem(kFRItem_List, Row(2), Row(0), 0), oldAfterNew ? 0 : 1);
    // Only the list's two columns with both rows are compared; any other question answers 1.
    const struct {
        const char* what;
        long item;
        PLItem* row1;
        PLItem* row2;
        long column;
    } kOthers[] = {
        {"another item", kFRItem_Find, Row(0), Row(2), 0},
        {"another column", kFRItem_List, Row(0), Row(0), 2},
        {"a negative column", kFRItem_List, Row(2), Row(0), -1},
        {"no second row", kFRItem_List, Row(0), nullptr, 0},
        {"no first row", kFRItem_List, nullptr, Row(0), 1},
    };
    for (const auto& c : kOthers)
        EXPECT_EQ(mWindow->TreeListSortItem(c.item, c.row1, c.row2, c.column), 1) << c.what;
    // The list sorts its rows with that order (decreasing, as it opens: from the smallest).
    List()->SortList(nullptr, 0, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Disk:gone.tif|missing", mNew + ":b.tif|found", mOld + ":a.tif|found"}));
    EXPECT_EQ(Utf8(Record(0)->mNewPath), "Disk:gone.tif") << "the records move with their rows";
    // Rows of equal text keep their order: the two "found" rows stay as they were.
    List()->SortList(nullptr, 1, 0);
    EXPECT_EQ(Rows(), (std::vector<std::string>{mNew + ":b.tif|found", mOld + ":a.tif|found", "Disk:gone.tif|missing"}));
    EXPECT_EQ(List()->mColumnWidths, (std::vector<long>{464, 116})) << "path 80% of 580, the status the rest";
}

}  // namespace
