// test_tree_list.cpp — the tree list over a headless outline model: filling from a container
// tree (items detached and handed back in display order, nothing lost or leaked, bounded
// depth, one pass per level), filling from an SQLite table through the connection (the
// statement, cycles, depth, unsafe table names), containers closing and opening, the redraw
// nesting, the picture cache, and drops (refusals, copy against move, row copies).
#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "QMExtensions.h"
#include "database/UZIMdb_SQLite3.h"
#include "dialog/UOS_DlogMgr.h"
#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "qm_test_support.h"
#include "tree_list_double.h"

namespace tree_test {
namespace {

// --- Container trees written as text: "1(11,12(121)),2": a number is an item with that ID, a
// number followed by parentheses a nested array. Leaves are int32 items.
void BuildLevel(CB_LLArray& array, const char*& at)
{
    // Stops at a closing parenthesis without stepping over it, so that the caller which opened the
    // level can do so. For "1(11,12),2" the inner call reads 11 and 12 and returns at the
    // parenthesis; the outer one skips it and the comma, then reads 2.
    while (*at != '\0' && *at != ')') {
        // The text must have a number here: strtol is what moves the position on, and it leaves it
        // in place when it finds no digits.
        long id = std::strtol(at, const_cast<char**>(&at), 10);
        if (*at == '(') {
            CB_LLArray* nested = array.InsArray(id, 0);
            ++at;
            BuildLevel(*nested, at);
            ++at;  // ')'
        } else {
            array.AddInt32(id, id);
        }
        if (*at == ',')
            ++at;
    }
}

void Build(CB_LLArray& array, const char* text)
{
    BuildLevel(array, text);
}

// Writes the tree back in the notation that Build reads, so a test can compare it with the text it
// started from. Order counts, and an empty nested array shows as "5()".
std::string Describe(CB_LLArray& array)
{
    std::string out;
    for (CB_LLItem* at = array.GetFirst(); at != nullptr; at = at->GetNext()) {
        auto* item = static_cast<CX_LLTypeBase*>(at);
        if (!out.empty())
            out += ",";
        out += std::to_string(item->GetID());
        if (item->GetType() == kZIMTag_Array)
            out += "(" + Describe(*static_cast<CX_LLArray*>(item)->GetPayload()->Get()) + ")";
    }
    return out;
}

long ItemID(PLItem* row)
{
    // Holds only for rows of a container fill, where mLink carries the item's address. In a
    // database fill mLink is the record's ID and must not be cast.
    return reinterpret_cast<CX_LLTypeBase*>(row->mLink)->GetID();
}

// Owns one dialog double, one list on it and the tree the list is filled from. Items move out of
// mTree into rows during a fill and return when the list is closed or freed, so mTree has to
// outlive the list; as a member it is destroyed only after TearDown.
class TreeListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CountedRow::sLive = 0;
        mDlog = new TreeDlog();
        mList = new FakeTreeList(mDlog, 7);
    }
    void TearDown() override
    {
        // The list goes before the dialog it was built on. A test that has freed the list itself
        // sets mList to null, which makes this delete do nothing.
        delete mList;
        delete mDlog;
        ZIM_DisposeDlogMgr();
        // Counted only after the list is gone, so rows that it frees in its destructor are not
        // taken for leaks.
        EXPECT_EQ(CountedRow::sLive, 0) << "a row was left behind";
    }

    // Every item accepted; nested arrays open containers.
    void AcceptAll()
    {
        mDlog->mFilter = [](CB_LLItem* item, short&, TLItemState& state) {
            state = static_cast<CX_LLTypeBase*>(item)->GetType() == kZIMTag_Array ? kTLItem_Open : kTLItem_Plain;
            return short(1);
        };
    }
    // The tree of the text, every item accepted into the list.
    void FillAccepted(const char* text)
    {
        // The items' IDs double as row names, which is why the expected displays below can be read
        // straight from the text.
        Build(mTree, text);
        NameByItem();
        AcceptAll();
        EXPECT_EQ(mList->AddWithArray(&mTree), 0);
    }
    // Container fills name rows by their item's ID.
    void NameByItem() { mList->mName = [](PLItem* row) { return std::to_string(ItemID(row)); }; }
    PLItem* Row(long id)
    {
        // Looks through the rows on display at every level and returns null for an ID not among
        // them. Rows held in some row's mHiddenChildren are not found this way. The ID is compared
        // with the item's ID or with mLink itself, depending on how the list was filled.
        for (PLItem* row : mList->Shown(nullptr, true))
            if ((mList->GetSourceKind() == kTLSource_Array ? ItemID(row) : row->mLink) == id)
                return row;
        return nullptr;
    }

    TreeDlog* mDlog = nullptr;
    FakeTreeList* mList = nullptr;
    CB_LLArray mTree;
};

// --- Filling from a container tree -----------------------------------------------------------

TEST_F(TreeListTest, ContainerFillDetachesAcceptedItemsAndHandsThemBackInDisplayOrder)
{
    Build(mTree, "1(11,12(121)),2,3(31)");
    NameByItem();
    // Accepts 1, 11, 12 and 121, which gives the four filled rows expected below. Item 31 never
    // becomes a row because its container 3 is rejected.
    mDlog->mFilter = [](CB_LLItem* item, short&, TLItemState& state) {
        long id = static_cast<CX_LLTypeBase*>(item)->GetID();
        state = id == 1 || id == 12 ? kTLItem_Open : kTLItem_Plain;
        return short(id != 2 && id != 3);
    };
    EXPECT_EQ(mList->AddWithArray(&mTree), 0);
    EXPECT_EQ(mList->Display(), "1+\n  11\n  12+\n    121\n");
    EXPECT_EQ(Describe(mTree), "2,3(31)") << "accepted items leave the tree; rejected ones stay";
    EXPECT_EQ(mDlog->mFilled.size(), 4u) << "the dialog fills every added row";
    EXPECT_EQ(mList->mRedraws, (std::vector<short>{0, 1})) << "the rows are added with drawing off";

    // The user reorders the rows: the items go back in the order shown.
    std::vector<PLItem*>& kids = mList->mKids[Row(1)];
    std::swap(kids[0], kids[1]);
    mList->WAPDeInitOW();
    // Returned items are appended after those that never left: 2 and 3 stay in front although 1
    // came before them at the start.
    EXPECT_EQ(Describe(mTree), "2,3(31),1(12(121),11)");
    EXPECT_EQ(mList->IsLinked(), 1);
    EXPECT_EQ(CountedRow::sLive, 0) << "closing frees every row";
}

TEST_F(TreeListTest, FilterDecidesRowsRecursionAndStateOnePassPerLevel)
{
    // Nothing accepted: the tree is untouched, the list empty, each item asked once.
    Build(mTree, "1(11,12(121)),2,3(31)");
    EXPECT_EQ(mList->AddWithArray(&mTree), 0);
    EXPECT_EQ(mList->Display(), "");
    EXPECT_EQ(Describe(mTree), "1(11,12(121)),2,3(31)");
    // Only 1, 2 and 3 are asked; the children of a rejected container are not visited.
    EXPECT_EQ(mDlog->mFilterCalls, 3);

    // Every third item of a long level accepted: rejected items are not asked again after each
    // acceptance.
    CB_LLArray flat;
    for (long i = 0; i < 3000; ++i)
        flat.AddInt32(i, i);
    mDlog->mFilterCalls = 0;
    mDlog->mFilter = [](CB_LLItem* item, short&, TLItemState&) {
        // Accepts 2, 5, 8 and so on up to 2999, which is 1000 of the 3000 items. Asking the level
        // again from its start after each acceptance would push the call count far beyond 3000.
        return short(static_cast<CX_LLTypeBase*>(item)->GetID() % 3 == 2);
    };
    FakeTreeList other(mDlog, 8);
    EXPECT_EQ(other.AddWithArray(&flat), 0);
    EXPECT_EQ(other.Shown(nullptr).size(), 1000u);
    EXPECT_EQ(mDlog->mFilterCalls, 3000);
    other.WAPDeInitOW();
    EXPECT_EQ(flat.CountItems(), 3000);

    // Recurse 0 keeps a container's children in its array; the flag and the state carry on to
    // the following items of the level.
    NameByItem();
    mDlog->mFilter = [](CB_LLItem* item, short& recurse, TLItemState& state) {
        // Recurse and state are set for item 1 alone and left untouched for 2 and 3, so whatever
        // those two show was carried over from 1.
        if (static_cast<CX_LLTypeBase*>(item)->GetID() == 1) {
            recurse = 0;
            state = kTLItem_Closed;
        }
        return short(1);
    };
    EXPECT_EQ(mList->AddWithArray(&mTree), 0);
    EXPECT_EQ(mList->Display(), "1-\n2-\n3-\n") << "2 and 3 took the level's last recurse and state";
    EXPECT_EQ(Describe(mTree), "");
    mList->WAPDeInitOW();
    EXPECT_EQ(Describe(mTree), "1(11,12(121)),2,3(31)");
}

TEST_F(TreeListTest, RowsUnderAClosedAncestorAreKeptHidden)
{
    Build(mTree, "1(11,12(121))");
    NameByItem();
    // Container 12 is open itself but lies under the closed 1, so its child 121 has no place on
    // display and goes into 12's mHiddenChildren.
    mDlog->mFilter = [](CB_LLItem* item, short&, TLItemState& state) {
        long id = static_cast<CX_LLTypeBase*>(item)->GetID();
        state = id == 1 ? kTLItem_Closed : (id == 12 ? kTLItem_Open : kTLItem_Plain);
        return short(1);
    };
    ASSERT_EQ(mList->AddWithArray(&mTree), 0);
    PLItem* row1 = Row(1);
    PLItem* row12 = Row(12);
    ASSERT_NE(row12, nullptr);
    ASSERT_EQ(row12->mHiddenChildren.CountItems(), 1) << "121's grandparent is closed";
    PLItem* row121 = row12->mHiddenChildren.Get(0);
    EXPECT_EQ(Row(121), nullptr);

    struct Case {
        PLItem* row;
        long depth;
        short visible, node;
    };
    // The null row stands for the top level: depth 0, a node, but not visible. Rows 12 and 11 can
    // be looked up although 1 is closed, yet they count as invisible; 121 is reached only through
    // the pointer taken above.
    const Case cases[] = {
        {nullptr, 0, 0, 1}, {row1, 1, 1, 1}, {row12, 2, 0, 1}, {row121, 3, 0, 0}, {Row(11), 2, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mList->GetParentCount(c.row), c.depth) << mList->mName(c.row ? c.row : row1);
        EXPECT_EQ(mList->IsItemVisible(c.row), c.visible);
        EXPECT_EQ(mList->IsNode(c.row), c.node);
    }
    // LinkList puts the items back into the tree while the rows live on, and UnLinkList takes them
    // out again. Closing after that has to link them once more, without losing or doubling an
    // item.
    mList->LinkList();
    EXPECT_EQ(Describe(mTree), "1(11,12(121))") << "the hidden row's item comes back too";
    mList->UnLinkList();
    EXPECT_EQ(Describe(mTree), "");
    EXPECT_EQ(mList->IsLinked(), 0);
    mList->WAPDeInitOW();
    EXPECT_EQ(Describe(mTree), "1(11,12(121))");
}

TEST_F(TreeListTest, ClosingAndReopeningNestedContainersKeepsEveryRow)
{
    FillAccepted("1(11,12(121,122)),2");
    // The double's set of open rows is filled by hand here, before the first UserClose.
    mList->mOpen = {Row(1), Row(12)};
    const std::string shown = mList->Display();
    EXPECT_EQ(shown, "1+\n  11\n  12+\n    121\n    122\n2\n");
    long live = CountedRow::sLive;

    mList->UserClose(Row(1));
    EXPECT_EQ(mList->Display(), "1-\n2\n");
    EXPECT_EQ(CountedRow::sLive, live) << "rows of a closing container are kept, not freed";
    EXPECT_EQ(mList->GetClosingContainer(), nullptr);
    // The second row kept under 1 is 12, itself an open container, so this covers a hidden row
    // that still has children of its own.
    EXPECT_EQ(mList->IsItemVisible(Row(1)->mHiddenChildren.Get(1)), 0);

    mList->UserOpen(Row(1));
    EXPECT_EQ(mList->Display(), shown) << "the nested open container opens again";
    EXPECT_EQ(CountedRow::sLive, live);

    // A row the user deletes is gone for good, with the items of its subtree.
    mList->DeleteRow(Row(12));
    // The three rows are 12, 121 and 122.
    EXPECT_EQ(CountedRow::sLive, live - 3);
    mList->WAPDeInitOW();
    EXPECT_EQ(Describe(mTree), "1(11),2");
}

TEST_F(TreeListTest, AListFreedWithoutClosingStillHandsItsItemsBack)
{
    FillAccepted("1(11,12(121)),2(21)");
    mList->UserClose(Row(2));
    // One container closed and one row deleted beforehand: the kept row 21 must hand its item
    // back, while item 11 must not reappear.
    mList->DeleteRow(Row(11));
    delete mList;  // no WAPDeInitOW: the double frees its rows on its own
    // Keeps TearDown from freeing the list a second time.
    mList = nullptr;
    EXPECT_EQ(Describe(mTree), "1(12(121)),2(21)");
}

TEST_F(TreeListTest, TooDeepATreeIsRefusedAndLosesNothing)
{
    std::string text;
    // Nests one container in the next, as in "1(2(3(", six levels deeper than the bound. The
    // innermost one is an empty array.
    for (long depth = 1; depth <= kTreeListMaxDepth + 6; ++depth)
        text += std::to_string(depth) + "(";
    text += std::string(kTreeListMaxDepth + 6, ')');
    Build(mTree, text.c_str());
    const std::string before = Describe(mTree);
    AcceptAll();
    EXPECT_EQ(mList->AddWithArray(&mTree), kZIMErr_TreeTooDeep);
    // The levels up to the bound have become rows before the error is returned, one row for each
    // level. The deeper items stay inside the last row's array, which is how the whole tree can be
    // restored at closing.
    EXPECT_EQ(static_cast<long>(mList->Shown(nullptr, true).size()), kTreeListMaxDepth);
    mList->WAPDeInitOW();
    EXPECT_EQ(Describe(mTree), before);

    // Exactly the bound is fine.
    CB_LLArray exact;
    text.clear();
    for (long depth = 1; depth <= kTreeListMaxDepth; ++depth)
        text += std::to_string(depth) + "(";
    text += std::string(kTreeListMaxDepth, ')');
    Build(exact, text.c_str());
    // Declared after exact, so it is destroyed first and its items still have an array to return
    // to.
    FakeTreeList other(mDlog, 8);
    EXPECT_EQ(other.AddWithArray(&exact), 0);
    other.WAPDeInitOW();
}

// --- Redraw nesting and the picture cache ----------------------------------------------------

TEST_F(TreeListTest, RedrawNestingDrawsOnceAfterTheOutermostEnable)
{
    // Two disables bring the depth to 2. The first enable lowers it to 1 and reaches no drawing
    // call; the second brings it to 0 and switches drawing on once.
    mList->EnableWindowRedraw(0);
    mList->EnableWindowRedraw(0);
    mList->EnableWindowRedraw(1);
    EXPECT_EQ(mList->mRedraws, (std::vector<short>{0, 0})) << "still nested: no drawing";
    mList->EnableWindowRedraw(1);
    EXPECT_EQ(mList->mRedraws, (std::vector<short>{0, 0, 1}));
    EXPECT_EQ(mList->GetRedrawDepth(), 0);
}

TEST_F(TreeListTest, PictureCacheLoadsEachPictureOnceAndFreesItAtClose)
{
    PLItem* row = mList->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(row, nullptr);
    struct Case {
        long resID;
        const char* name;
        long pictureNo;
        long loads;  // loads after this call
    };
    // The cases build on one cache, so their order matters and loads is a running total. By the
    // last one the cache holds, in order, 128, "a.png", picture number 5, "A.PNG" and 130.
    const Case cases[] = {
        {128, "", -1, 1},         {128, "", -1, 1},  // the same resource
        {-1, "a.png", -1, 2},     {-1, "a.png", -1, 2},
        {-1, "", 5, 3},           {-1, "b.png", 5, 3},  // the picture number matches first
        {129, "a.png", -1, 3},    // the name matches the second entry
        {-1, "A.PNG", -1, 4},     // names compare byte for byte
        {130, "", -1, 5},
        {130, "a.png", -1, 5},    // two entries match: the earlier one, by name
    };
    for (const Case& c : cases) {
        mList->SetPicture(row, 0, c.resID, const_cast<char*>(c.name), c.pictureNo);
        EXPECT_EQ(mList->mLoads, c.loads) << c.resID << " " << c.name << " " << c.pictureNo;
    }
    EXPECT_EQ(mList->CountCellData(), 5);
    EXPECT_STREQ(mList->GetCellData(130, const_cast<char*>("a.png"), -1)->mName.Get(), "a.png");
    // No entry is named "c.png", so the resource number decides. In the line above, the name finds
    // the second entry before the search gets to 130, the fifth.
    EXPECT_EQ(mList->GetCellData(130, const_cast<char*>("c.png"), -1)->mResID, 130);
    EXPECT_EQ(mList->GetCellData(-1, const_cast<char*>(""), -1), nullptr) << "nothing to match";
    mList->WAPDeInitOW();
    EXPECT_EQ(mList->mKills, 5);
    EXPECT_EQ(mList->CountCellData(), 0);
    // The emptied cache finds nothing it held before: the picture is loaded again.
    EXPECT_EQ(mList->GetCellData(128, const_cast<char*>(""), -1), nullptr);
    row = mList->AddRow(nullptr, kTLPos_Append, 0, nullptr);
    ASSERT_NE(row, nullptr);
    mList->SetPicture(row, 0, 128, const_cast<char*>(""), -1);
    // Five loads before closing and one after it; the count of cached pictures, in contrast,
    // starts again from 0.
    EXPECT_EQ(mList->mLoads, 6);
    EXPECT_EQ(mList->CountCellData(), 1);
}

// --- Drops -----------------------------------------------------------------------------------

class TreeListDropTest : public TreeListTest {
protected:
    void SetUp() override
    {
        // The base fixture has to make the list first, as FillAccepted adds its rows to it.
        TreeListTest::SetUp();
        FillAccepted("1(11,12(121)),2,3");
        mList->mOpen = {Row(1), Row(12)};
    }
    short Drop(std::vector<PLItem*> rows, PLItem* target, short copy, COS_DlogItem_Uni_TreeList* source = nullptr)
    {
        CB_Array<PLItem*> set(10);
        for (PLItem* row : rows)
            set.Add(row);
        // Without a source the list drops onto itself. A member cannot serve as a default
        // argument, hence the null default resolved here.
        return mList->OnListDrop(source != nullptr ? source : mList, &set, target, copy);
    }
};

TEST_F(TreeListDropTest, RefusedDropsChangeNothing)
{
    FakeTreeList other(mDlog, 8);  // no fill: another source kind
    PLItem* stranger = other.AddRow(nullptr, kTLPos_Append, 0, nullptr);
    const std::string shown = mList->Display();
    CB_Array<PLItem*> empty(10);
    EXPECT_EQ(mList->OnListDrop(mList, &empty, Row(2), 1), kZIMErr_DropRefused);
    EXPECT_EQ(mList->OnListDrop(mList, nullptr, Row(2), 1), kZIMErr_DropRefused);
    EXPECT_EQ(Drop({stranger}, Row(2), 1, &other), kZIMErr_DropRefused) << "different source kinds";
    // The selection is made for this refusal only. It is cleared right after, so that the next two
    // refusals rest on the rows' ancestry and not on what is selected.
    mList->SelRow(Row(2));
    EXPECT_EQ(Drop({Row(2)}, Row(2), 0), kZIMErr_DropRefused) << "onto the selected rows";
    mList->UnSelAllRows();
    EXPECT_EQ(Drop({Row(1)}, Row(121), 0), kZIMErr_DropRefused) << "onto a descendant";
    EXPECT_EQ(Drop({Row(1)}, Row(1), 0), kZIMErr_DropRefused) << "onto itself";
    mDlog->mDropAnswer = [](PLItem*, PLItem*) { return long(kTLDrop_Refuse); };
    EXPECT_EQ(Drop({Row(2)}, Row(3), 0), kZIMErr_DropRefused) << "the dialog refuses";
    EXPECT_EQ(mList->Display(), shown);
}

TEST_F(TreeListDropTest, CopyKeepsTheSourceMoveRemovesItAndTheDialogCanForceAMove)
{
    long live = CountedRow::sLive;
    // Copy of a container with its child also dragged: the child goes once, inside its parent.
    EXPECT_EQ(Drop({Row(12), Row(121)}, nullptr, 1), 0);
    EXPECT_EQ(mList->Display(), "1+\n  11\n  12+\n    121\n2\n3\n12+\n  121\n");
    EXPECT_EQ(CountedRow::sLive, live + 2);
    PLItem* copy = mList->mKids[nullptr].back();
    EXPECT_NE(copy->mLink, Row(12)->mLink) << "a container fill's copy holds its own item";
    EXPECT_EQ(mList->IsRowSelected(copy), 1);

    // A move into a plain row's place: beside it, the source row gone.
    EXPECT_EQ(Drop({Row(11)}, Row(2), 0), 0);
    EXPECT_EQ(mList->Display(), "1+\n  12+\n    121\n11\n2\n3\n12+\n  121\n");

    // Bit 2 puts the row beside a container target; bit 8 moves although copy was asked.
    mDlog->mDropAnswer = [](PLItem*, PLItem*) { return long(kTLDrop_Beside | kTLDrop_Move); };
    // Copy is asked for with the last argument, yet 3 must disappear from its old position. It
    // lands in front of 1 rather than among the children of 1.
    EXPECT_EQ(Drop({Row(3)}, Row(1), 1), 0);
    EXPECT_EQ(mList->Display(), "3\n1+\n  12+\n    121\n11\n2\n12+\n  121\n");

    mList->WAPDeInitOW();
    EXPECT_EQ(Describe(mTree), "3,1(12(121)),11,2,12(121)");
}

TEST_F(TreeListDropTest, AFailedRowCopyEndsTheDropAndLeaksNothing)
{
    long live = CountedRow::sLive;
    mList->mFailDuplicateAt = 1;  // the second copy (121's, inside 12's) fails
    // Row 2 is copied before the failure, and its copy stands in front of the target 3. Nothing of
    // the unfinished copy of 12 may remain, hence one additional live row and not two.
    EXPECT_EQ(Drop({Row(2), Row(12)}, Row(3), 1), kZIMErr_CopyFailed);
    EXPECT_EQ(CountedRow::sLive, live + 1) << "the first row stays dropped";
    EXPECT_EQ(mList->Display(), "1+\n  11\n  12+\n    121\n2\n2\n3\n") << "12 was reopened in the source";
    mList->WAPDeInitOW();
}

// --- Filling from an SQLite table ------------------------------------------------------------

class TreeListDBTest : public TreeListTest {
protected:
    void SetUp() override
    {
        TreeListTest::SetUp();
        ASSERT_TRUE(mFolder.Make("tree-db-", qm_test::TestTempBase()));
        char colon[4096];
        ASSERT_EQ(QMPosixToColonPath((mFolder.Path() + "/tree.db").c_str(), colon, sizeof colon), noErr);
        CString profile;
        profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("TCPIP"), colon);
        profile.SetProfileData(const_cast<char*>("Login"), const_cast<char*>("Port"), const_cast<char*>("import"));
        mDb = new CZIMdb_SQLite3(kZIMdb_AutoCommit);
        ASSERT_EQ(mDb->doDBLogin(const_cast<char*>(""), const_cast<char*>(""), &profile), 0);
        ASSERT_EQ(mDb->TurboExec(const_cast<char*>(
                      "PRAGMA synchronous=OFF; CREATE TABLE Items (ID INTEGER, Parent INTEGER, Type INTEGER);")),
                  0);
        // The callback gets the address of mStatements as its context, so each select run on this
        // connection is recorded there until the next Fill clears it.
        sqlite3_trace_v2(mDb->GetDatabase(), SQLITE_TRACE_STMT, Trace, &mStatements);
        mDlog->mFilterDB = [](long, PLItem*, short&, TLItemState& state) {
            state = kTLItem_Open;
            return short(1);
        };
    }
    void TearDown() override
    {
        // The connection is still null if SetUp stopped before creating it; gtest calls TearDown
        // even after a fatal failure there.
        if (mDb != nullptr)
            mDb->doDBLogout(nullptr);
        delete mDb;
        TreeListTest::TearDown();
    }
    static int Trace(unsigned, void* context, void* statement, void*)
    {
        // SQLite allocates the expanded text, with bound values filled in, and the caller must
        // release it with sqlite3_free. It may be null when memory runs out; sqlite3_free accepts
        // that.
        char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(statement));
        // The comparison is case-sensitive: it keeps the list's own "Select" statements and passes
        // over a "SELECT" written in capitals by a test.
        if (sql != nullptr && std::strncmp(sql, "Select", 6) == 0)
            static_cast<std::vector<std::string>*>(context)->push_back(sql);
        sqlite3_free(sql);
        return 0;
    }
    // Rows "ID:Parent:Type" separated by spaces.
    void Insert(const std::string& rows)
    {
        std::string sql;
        long id, parent, type;
        // Ends after the last row when no space follows. With a trailing space, as in the long
        // chain below, the position is at an empty string and sscanf no longer yields three
        // numbers.
        for (const char* at = rows.c_str(); std::sscanf(at, "%ld:%ld:%ld", &id, &parent, &type) == 3;) {
            sql += "INSERT INTO Items VALUES (" + std::to_string(id) + "," + std::to_string(parent) + "," +
                   std::to_string(type) + ");";
            at = std::strchr(at, ' ');
            if (at == nullptr)
                break;
            ++at;
        }
        ASSERT_EQ(mDb->TurboExec(const_cast<char*>(sql.c_str())), 0);
    }
    short Fill(const char* table = "Items", long type = 1)
    {
        mStatements.clear();
        return mList->AddWithDB(mDb, const_cast<char*>(table), nullptr, type);
    }

    qm_test::TempFolder mFolder;
    CZIMdb_SQLite3* mDb = nullptr;
    std::vector<std::string> mStatements;
};

TEST_F(TreeListDBTest, ReadsTheTableLevelByLevelWithOneQueryPerRecord)
{
    // Record 5 has type 2, so the query for the top level does not return it, and 7, though of
    // type 1, is never reached through it. The six queries are for parents 0, 1, 2, 3, 4 and 6.
    Insert("1:0:1 2:1:1 3:1:1 4:2:1 5:0:2 6:0:1 7:5:1");
    EXPECT_EQ(Fill(), 0);
    EXPECT_EQ(mList->Display(), "1+\n  2+\n    4+\n  3+\n6+\n") << "type 2 and its subtree are not read";
    ASSERT_EQ(mStatements.size(), 6u) << "one query per level read: the top and each accepted record";
    EXPECT_EQ(mStatements[0], "Select i.ID from Items i where i.Parent = 0 AND i.Type = 1");
    EXPECT_EQ(mStatements[1], "Select i.ID from Items i where i.Parent = 1 AND i.Type = 1");
    EXPECT_EQ(mList->GetSourceKind(), kTLSource_Database);
    EXPECT_EQ(mList->GetRowType(), 1);
    EXPECT_STREQ(mList->GetItemTable().Get(), "Items");

    // A closed and reopened container shows its rows again.
    mList->mOpen = {Row(1), Row(2), Row(4), Row(3), Row(6)};
    long live = CountedRow::sLive;
    mList->UserClose(Row(1));
    EXPECT_EQ(mList->Display(), "1-\n6+\n");
    mList->UserOpen(Row(1));
    EXPECT_EQ(mList->Display(), "1+\n  2+\n    4+\n  3+\n6+\n");
    EXPECT_EQ(CountedRow::sLive, live);

    // A copy of a database row keeps the record's ID.
    CB_Array<PLItem*> rows(10);
    rows.Add(Row(4));
    EXPECT_EQ(mList->OnListDrop(mList, &rows, nullptr, 1), 0);
    // Here mLink is compared as a plain number, since a database row carries its record's ID and
    // no item.
    EXPECT_EQ(mList->mKids[nullptr].back()->mLink, 4);
    mList->WAPDeInitOW();
}

TEST_F(TreeListDBTest, CyclesDepthAndUnsafeNamesAreRefused)
{
    struct Case {
        const char* rows;
        const char* table;
        short want;
        size_t shown;
    };
    std::string chain;
    // Each record is the child of the one before it, starting with "1:0:1 2:1:1", which makes a
    // single branch five levels deeper than the bound.
    for (long id = 1; id <= kTreeListMaxDepth + 5; ++id)
        chain += std::to_string(id) + ":" + std::to_string(id - 1) + ":1 ";
    // In the first case the top level yields 1, below it comes 2, and the query for 2 yields 1
    // again: the fill stops with two rows shown. The name cases refuse extra SQL, quotes and a
    // leading digit, while a schema name with a dot is accepted.
    const Case cases[] = {
        {"1:0:1 2:1:1 1:2:1", "Items", kZIMErr_TreeCycle, 2},  // 1 is its own grandchild
        {"0:0:1", "Items", kZIMErr_TreeCycle, 0},              // ID 0 is the top level itself
        {chain.c_str(), "Items", kZIMErr_TreeTooDeep, static_cast<size_t>(kTreeListMaxDepth)},
        {"1:0:1", "Items i; DROP TABLE Items; --", kZIMErr_ParamErr, 0},
        {"1:0:1", "\"Items\"", kZIMErr_ParamErr, 0},
        {"1:0:1", "9Items", kZIMErr_ParamErr, 0},
        {"1:0:1", "main.Items", 0, 1},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(mDb->TurboExec(const_cast<char*>("DELETE FROM Items;")), 0);
        Insert(c.rows);
        EXPECT_EQ(Fill(c.table), c.want) << c.rows << " in " << c.table;
        EXPECT_EQ(mList->Shown(nullptr, true).size(), c.shown) << c.rows << " in " << c.table;
        // Closes the list after each case so that the next fill starts without rows and its count
        // of shown rows is its own.
        mList->WAPDeInitOW();
    }
    long count = -1;
    EXPECT_EQ(mDb->ExecAndRecievef(count, const_cast<char*>("SELECT count(*) FROM Items")), 0);
    // The one record is from the last case. Had the text after the semicolon been run, the table
    // would have been dropped and the later inserts would have failed.
    EXPECT_EQ(count, 1) << "the table is still there";
    // "Missing" is a well-formed name, so it passes the name check and the error comes from the
    // query itself.
    EXPECT_NE(Fill("Missing"), 0) << "a failing query ends the fill with its code";
    EXPECT_EQ(mList->AddWithDB(nullptr, const_cast<char*>("Items"), nullptr, 1), kZIMErr_ParamErr);
}

}  // namespace
}  // namespace tree_test
