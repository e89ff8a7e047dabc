// test_table_adapter.cpp — the table adapter on a table of the layout host: binding, the
// template cells' flags read through a link service that reads the cells' stores, the slug
// adapter's cell modes, the record of the template rows' stores, the fill from data (rows,
// texts, repeat columns, merged cells, styles, colours, pictures, the frame) and the fit of
// the column widths.
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "IApp_Tolvane.h"
#include "IOS_TableInfo.h"
#include "IOS_TableMergeHelper.h"
#include "InAdapters.h"
#include "InBox.h"
#include "InFixedValue.h"
#include "InLayer.h"
#include "InLayoutHelpers.h"
#include "InLayoutQueries.h"
#include "InSlug.h"
#include "InTable.h"
#include "ZIM_ObjectIds.h"
#include "TableTaggedText.h"
#include "ZMData.h"
#include "DAZScriptProvider.h"
#include "FakeCore.h"
#include "image_fixtures.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPictureFitService.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"
#include "test_string.h"

namespace {

// Copies the four letters in memory order, so the number depends on the machine's byte order. On a
// little-endian one "DATA" becomes 0x41544144. The array type accepts only literals of four
// characters plus the terminator.
unsigned long CoreTag(const char (&code)[5])
{
    uint32_t tag = 0;
    std::memcpy(&tag, code, 4);
    return tag;
}

// The slot ids the stores keep: the codes as big-endian numbers.
long SlotId(const char (&code)[5])
{
    // Swaps the bytes of the little-endian tag so that the letters read from the highest byte
    // down: "SUPS" gives 0x53555053. Adapters are asked with CoreTag, stores directly with SlotId;
    // mixing them up finds no slot.
    return static_cast<long>(__builtin_bswap32(static_cast<uint32_t>(CoreTag(code))));
}

// A link service that reads a cell's flags ('FLAG') and extended information ('INFO') through
// a slug adapter, as the real one does, and the table's flags from a map.
class TableLinks final : public IApp_Tolvane {
public:
    // Keyed by table UID. A table without an entry makes ReadLinkFlags answer 0, which is
    // different from an entry whose flags are 0.
    std::map<long, long> tableFlags;
    // With 1 a fill adapts the table to the data; with 0 it only refreshes the texts of the rows
    // that exist.
    short rebuild = 1;
    short adjustThreaded = 0;
    short loadAnswer = 1;
    // Frame and file name of each load in call order, noted even when the load then answers 0.
    std::vector<std::pair<long, std::string>> loads;
    // When set, a load places the file of that name from this folder into the frame.
    std::string pictureFolder;

    void Release() override {}
    long Reserved1() override { return 0; }
    long Reserved2() override { return 0; }
    long Reserved3() override { return 0; }
    void GetNamedValue(char*, IOS_String*) override {}
    short QueryLink(long, long, long, long, IOS_String*, short*) override { return -1; }
    // A UID other than 0 asks for a table's flags, 0 for those of the current cell. The answer is
    // 1 when flags were read; on 0 the caller's variable is left as it was.
    short ReadLinkFlags(long uid, long* flags) override
    {
        if (uid != 0) {
            auto it = tableFlags.find(uid);
            if (it == tableFlags.end())
                return 0;
            *flags = it->second;
            return 1;
        }
        // No cell is named here. The slug finds it through the static cell mode of CInSlug, which
        // the table adapter switches on around the query, so this works only while that mode is
        // set.
        CInSlug slug;
        int32_t value = 0;
        // Flags are exactly four bytes. A missing slot or another length counts as no flags.
        if (slug.Initalize(0, 0, CoreTag("FLAG"), 0) != 0 || slug.GetLength() != 4)
            return 0;
        slug.GetBytes(&value, 4);
        *flags = value;
        return 1;
    }
    long Reserved7() override { return 0; }
    short LoadPictureIntoBox(long frame, char* text, long) override
    {
        // Logged before the early return below, so tests can count the attempts even when nothing
        // is placed.
        loads.push_back({frame, text});
        if (pictureFolder.empty() || loadAnswer == 0)
            return loadAnswer;
        lh::Database* db = inGetFrontDataBase();
        // The file first gets a frame of its own on the active layer, and its content then
        // replaces that of the target frame. The load counts as successful only if both steps
        // work.
        lh::UID placed = lh::PlaceFileInFrame(*db, pictureFolder + "/" + text,
                                              lh::Application::Get().ViewOf(db)->ActiveSpreadLayer(), {0, 0, 10, 10});
        if (placed == lh::kInvalidUID)
            return 0;
        return lh::ReplaceFrameContent(*db, static_cast<lh::UID>(frame), placed) == lh::kSuccess ? loadAnswer : 0;
    }
    short RebuildTableWanted() override { return rebuild; }
    void ReadExtendedInfo(long, IOS_String* text) override
    {
        CInSlug slug;
        std::string info;
        // Without the slot the text stays empty, and Set below is still called, so the caller does
        // not keep the information of the cell read before.
        if (slug.Initalize(0, 0, CoreTag("INFO"), 0) == 0) {
            info.resize(slug.GetLength());
            slug.GetBytes(info.data(), info.size());
        }
        text->Set(info.data());
    }
    short CompleteFileName(IOS_String*) override { return 0; }
    long Reserved12() override { return 0; }
    short FitReloadedPicture() override { return 0; }
    short MayDeleteHiddenRange(long, long, long) override { return 1; }
    long Reserved15() override { return 0; }
    short AdjustThreadedTableFrames() override { return adjustThreaded; }
    short IsLinkKnown(long) override { return 0; }
    void NoteUnknownLink(long) override {}
    short AlertsWanted() override { return 0; }
    void LogError(short, long, char*) override {}
    long Reserved21() override { return 0; }
};

// Data rows of texts (none: std::nullopt) with the helper's merges, fills, groups and styles.
class FakeHelper final : public IOS_TableMergeHelper {
public:
    // Indexed by record and then column, while the interface below passes the column first.
    // GetCellText swaps them and answers null for a missing value and for an address outside the
    // data.
    std::vector<std::vector<std::optional<std::string>>> rows;
    long columns = 0;
    // Anything but 0 makes the fill stop.
    short initAnswer = 0;
    std::map<std::pair<long, long>, long> rowMerges, colMerges;  // (column, table row)
    std::map<std::pair<long, long>, std::string> fills, tints, styles;
    std::vector<long> groupStarts;
    long setSizeColumns = -1, setSizeRows = -1;

    void Release() override {}
    short Init(IOS_TableInfo*, IOS_Table*) override { return initAnswer; }
    long GetRowsToMerge(long c, long r) override { return Find(rowMerges, c, r); }
    long GetColsToMerge(long c, long r) override { return Find(colMerges, c, r); }
    char* GetCellText(long c, long r) override
    {
        if (r < 0 || r >= static_cast<long>(rows.size()) || c < 0 || c >= static_cast<long>(rows[r].size()) || !rows[r][c])
            return nullptr;
        // The pointer leads into rows and is valid until the data is replaced.
        return rows[r][c]->data();
    }
    long Reserved5() override { return 0; }
    long Reserved6() override { return 0; }
    long GetRowCount() override { return static_cast<long>(rows.size()); }
    long GetColCount() override { return columns; }
    void SetSize(long c, long r) override
    {
        setSizeColumns = c;
        setSizeRows = r;
    }
    char* GetFillColor(long c, long r) override { return Text(fills, c, r); }
    char* GetFillTint(long c, long r) override { return Text(tints, c, r); }
    short IsGroupStart(long r) override
    {
        return std::find(groupStarts.begin(), groupStarts.end(), r) != groupStarts.end() ? 1 : 0;
    }
    char* GetCellStyle(long c, long r) override
    {
        char* s = Text(styles, c, r);
        // A missing style is an empty string, whereas a missing fill or tint is a null pointer.
        return s != nullptr ? s : empty;
    }

private:
    static long Find(const std::map<std::pair<long, long>, long>& m, long c, long r)
    {
        // Keys are column first, then row. An address without an entry gives 0, meaning nothing to
        // merge.
        auto it = m.find({c, r});
        return it == m.end() ? 0 : it->second;
    }
    static char* Text(std::map<std::pair<long, long>, std::string>& m, long c, long r)
    {
        auto it = m.find({c, r});
        return it == m.end() ? nullptr : it->second.data();
    }
    // A writable empty string owned by the helper, because GetCellStyle returns a char pointer
    // that must outlive the call.
    char empty[1] = {0};
};

class FakeInfo final : public IOS_TableInfo {
public:
    long columns = 0;
    // Keyed by column and data row, both from 0. The data row does not count a static headline:
    // record 3 can be table row 4. Cells without an entry have flags 0, so they are plain text in
    // the system encoding.
    std::map<std::pair<long, long>, long> flags;
    void Release() override {}
    long Reserved1() override { return 0; }
    long GetColCount() override { return columns; }
    long GetCellFlags(long c, long r) override
    {
        auto it = flags.find({c, r});
        return it == flags.end() ? 0 : it->second;
    }
};

// A text frame at (20, 30) holding a table of `rows` x `cols` cells, 20 points high and 50
// wide, and a core that hands out the link service, the helper and strings.
class TableAdapter : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("tables");
        layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        // Reads the give switches at each request, so a test can take a service away between two
        // calls. Each object is cast to its interface before it becomes a void pointer, since the
        // receiver converts it back to that interface and not to the class.
        core.makeObject = [this](long id) -> void* {
            if (id == kZIMObjTolvApp && giveLinks)
                return static_cast<IApp_Tolvane*>(&links);
            if (id == kZIMObjTableMergeHelper && giveHelper)
                return static_cast<IOS_TableMergeHelper*>(&helper);
            if (id == kZIMObjString)
                return static_cast<IOS_String*>(&scratch);
            // Made anew for each request, unlike the other objects, which are members of the
            // fixture. Its calls go to the shared fitLog.
            if (id == kZIMObjPictureFit && giveFit)
                return static_cast<IOS_PictureFit*>(new lh::PictureFitService(&fitLog));
            return nullptr;
        };
        core.answerLinkService = false;
        inSetCoreHandler(&core);
        lh::SetWorkspaceCellStyles({"Head", "Body", "Total"});
    }
    void TearDown() override
    {
        // The handler points to a member of this fixture, so it is cleared before the fixture is
        // destroyed.
        inSetCoreHandler(nullptr);
        lh::SetWorkspaceCellStyles({});
        // The cell mode is static. If a test stopped while it was on, slugs in later tests would
        // still be sent to a table cell.
        CInSlug::sFromAppFlagFromBoxlink = 0;
        FreshHost::TearDown();
    }
    void MakeTable(int32_t rows, int32_t cols, long flags = 0)
    {
        // The frame is 300 points wide and 370 high, larger than the tables made in it, so a fit
        // to the table is visible. A second call adds another frame at the same place, and the
        // fields then name the newest one.
        frame = lh::CreateTextFrame(*db, layer, {20, 30, 320, 400});
        story = db->Get(frame)->story;
        db->Get(story)->paragraphs = {{"Body", u""}};
        table = lh::NewTable(*db, story, 0, rows, cols, 20, 50);
        ASSERT_NE(table, lh::kInvalidUID);
        // Entered even when the flags are 0, because a missing entry would make reading them fail.
        links.tableFlags[table] = flags;
    }
    void SetCellData(long col, long row, const char (&code)[5], const void* bytes, unsigned long length)
    {
        // Column first, as in the adapters. This writes straight to the cell's store and, unlike a
        // slug's SetBytes, leaves the table's record of its template row alone. Tests use that to
        // make the two differ.
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFromCell({db, table}, col, row);
        ASSERT_NE(store, nullptr);
        store->SetBytes(SlotId(code), const_cast<void*>(bytes), length);
    }
    void SetCellFlags(long col, long row, int32_t flags) { SetCellData(col, row, "FLAG", &flags, 4); }
    void SetCellInfo(long col, long row, const std::string& info) { SetCellData(col, row, "INFO", info.data(), info.size()); }
    std::string CellData(long col, long row, const char (&code)[5])
    {
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFromCell({db, table}, col, row);
        if (store == nullptr || store->Exist(SlotId(code)) == 0)
            return "<none>";
        std::string out(store->GetLength(SlotId(code)), '\0');
        store->GetBytes(SlotId(code), out.data(), out.size());
        return out;
    }
    lh::TableGrid Grid()
    {
        // Returns a copy, so it has to be read again after each change to the table.
        lh::TableGrid grid;
        EXPECT_TRUE(lh::ReadTableGrid(*db, table, &grid));
        return grid;
    }
    std::string CellText(int32_t row, int32_t col)
    {
        // Takes the row first, the other way round from CellData and SetCellData. The text comes
        // back as UTF-8 whatever encoding it was filled from.
        lh::UID s = Grid().At(row, col)->story;
        return lh::HostString(lh::ReadText(*db, s, 0, lh::StoryTextLength(*db, s))).GetUTF8();
    }
    void Data(std::vector<std::vector<std::optional<std::string>>> rows)
    {
        helper.rows = std::move(rows);
        // The first record sets the column count for both helper and info. Flags, merges, fills
        // and styles from an earlier fill stay as they are.
        helper.columns = helper.rows.empty() ? 0 : static_cast<long>(helper.rows[0].size());
        info.columns = helper.columns;
    }
    lh::PMRect FrameBounds() { return lh::PathBoundsInPasteboard(*db, frame); }

    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID, frame = lh::kInvalidUID, story = lh::kInvalidUID, table = lh::kInvalidUID;
    FakeCore core{nullptr, false};
    TableLinks links;
    FakeHelper helper;
    FakeInfo info;
    plugin_test::TestString scratch;
    // Switches for the services the core hands out. The fit service is off by default, since most
    // tests place no real picture.
    bool giveLinks = true, giveHelper = true, giveFit = false;
    lh::PictureFitLog fitLog;
};

TEST_F(TableAdapter, BindsATableOrTheFrameThatHoldsOne)
{
    MakeTable(2, 2);
    lh::UID plain = lh::CreateTextFrame(*db, layer, {400, 30, 500, 100});
    CInTable byTable, byFrame, byPlain;
    // Either UID leads to the same pair: the table finds the frame that shows it, and the frame
    // finds the table in its text. A frame without a table is refused, and the adapter then
    // reports no rows.
    ASSERT_EQ(byTable.Initalize(table), 0);
    EXPECT_EQ(byTable.GetPageItemRef().uid, frame);
    ASSERT_EQ(byFrame.Initalize(frame), 0);
    EXPECT_EQ(byFrame.GetTableUID(), table);
    EXPECT_EQ(byFrame.GetPageItemRef().uid, frame);
    EXPECT_EQ(byFrame.GetTextModelRef().uid, story);
    EXPECT_EQ(byPlain.Initalize(plain), -1);
    EXPECT_EQ(byPlain.GetRowCount(), 0);

    // Other adapters take the table for its frame.
    CInLayoutHelpers helpers;
    EXPECT_EQ(helpers.GetTextBoxFromTableBox(table), frame);
    EXPECT_EQ(helpers.GetTextBoxFromTableBox(plain), plain);
    CInBox box;
    // The box is bound by the table's UID but works on the frame, so moving it to the layer moves
    // the frame.
    ASSERT_EQ(box.Initalize(table), 0);
    EXPECT_EQ(box.GetItem(), frame);
    lh::NewDocumentLayer(*db, "Tables");
    ASSERT_EQ(box.MoveToLayer(const_cast<char*>("Tables")), 0);
    CInLayer layers;
    plugin_test::TestString name;
    EXPECT_EQ(layers.GetBoxLayer(table, &name), 0);
    EXPECT_EQ(name.Text(), "Tables") << "the layer of the table's frame";

    // The factory hands the adapter out for the core.
    IOS_Table* made = static_cast<IOS_Table*>(inCreateAdapter(kZIMObjTable));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Initalize(frame), 0);
    EXPECT_EQ(made->GetPrevTable(), 0);
    // The factory's object is given back by hand; the adapters above live on the stack.
    made->Release();
}

TEST_F(TableAdapter, CellTypesTellEmptyTextAndPictureCells)
{
    MakeTable(2, 3);
    lh::TableGrid grid = Grid();
    lh::UID picture = lh::NewInlineFrame(*db, grid.At(0, 1)->story, 0, 30, 30);
    lh::UID textFrame = lh::NewInlineFrame(*db, grid.At(0, 2)->story, 0, 30, 30);
    // Giving the inline frame a story makes it a text frame, so its cell must be reported as text
    // and not as a picture.
    db->Get(textFrame)->story = story;
    // Merges the first two cells of row 1. The cell at column 1 is then covered, which is the case
    // that expects type 0.
    ASSERT_EQ(lh::ProcessTableEdit(*db, table, "merge",
                                   [](lh::Database& d, lh::TableGrid& g) { return lh::MergeTableCells(d, g, 1, 0, 1, 2); }),
              lh::kSuccess);
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    // Addresses are column, row. Type 2 is expected for an empty cell and for one with an inline
    // text frame, 1 for a picture and 0 for a covered cell.
    struct Case {
        long col, row, type;
    } cases[] = {{0, 0, 2}, {1, 0, 1}, {2, 0, 2}, {1, 1, 0}};
    for (const Case& c : cases) {
        // No cell type has this value, so a call that leaves its output untouched is noticed.
        long type = -7;
        EXPECT_EQ(adapter.GetCellType(c.col, c.row, type), 0);
        EXPECT_EQ(type, c.type) << c.col << "," << c.row;
    }
    long type = 0;
    // GetProbedFrame tells the frame found by the latest GetCellType. The loop ended on the
    // covered cell, so the picture cell is probed again first.
    adapter.GetCellType(1, 0, type);
    EXPECT_EQ(adapter.GetProbedFrame().uid, picture);
}

TEST_F(TableAdapter, TemplateFlagsAndInfoComeThroughTheLinkServiceFromTheCells)
{
    // With a headline, row 0 is the template for the headline and row 1 for the rows after it. Row
    // 2 therefore has no flags of its own here and still answers 0x22.
    MakeTable(3, 2, kTableHeadline);
    SetCellFlags(1, 0, 0x11);
    SetCellFlags(1, 1, 0x22);
    SetCellInfo(0, 1, "12pt");
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.InitVariables(), 0);
    EXPECT_TRUE(adapter.IsFirstRowHeadLine());
    EXPECT_EQ(adapter.GetCellFlag(1, 0), 0x11);
    EXPECT_EQ(adapter.GetCellFlag(1, 2), 0x22) << "rows after a headline read the second template row";
    EXPECT_EQ(adapter.GetCellExtendedInfo(0, 2), "12pt");
    EXPECT_EQ(CInSlug::sFromAppFlagFromBoxlink, 0) << "the cell mode ends with the query";
    // Loads the column information of template row 1, which the next two queries read: the flags
    // 0x22, and "12pt" as a height of 12.
    ASSERT_EQ(adapter.GetTableInfo(1), 0);
    EXPECT_EQ(adapter.GetColFlag(1), 0x22);
    EXPECT_EQ(adapter.GetExtendedInfoAsHeight(0, 1), 12);

    // Without a link service the flags are 0 and the table's flags cannot be read.
    giveLinks = false;
    // A new adapter, because the first one already holds what it read while the service was there.
    CInTable alone;
    ASSERT_EQ(alone.Initalize(table), 0);
    EXPECT_EQ(alone.InitVariables(), -1);
    EXPECT_EQ(alone.GetCellFlag(1, 0), 0);
    EXPECT_EQ(alone.HasFirstRowMergedCells(), 0);
}

TEST_F(TableAdapter, SlugsOfCellsWriteTheCellsStoreAndRefreshTheRecord)
{
    MakeTable(2, 2);
    CInTable::sTableModelUID = table;
    // The address is row first, then column: this is column 1 of row 0, as the checks with
    // CellData below show. A cell slug takes its target from these two statics, not from its first
    // argument.
    CInTable::sTabCellTopLeft = {0, 1};
    CInSlug slug;
    ASSERT_EQ(slug.Initalize(0, CInSlug::kTableCellSlug, CoreTag("DATA"), 1), 0);
    char bytes[] = "cell";
    slug.SetBytes(bytes, 4);
    EXPECT_EQ(CellData(1, 0, "DATA"), "cell");
    EXPECT_EQ(CellData(0, 0, "DATA"), "<none>");
    EXPECT_EQ(slug.Exist(), 1);
    EXPECT_EQ(slug.GetLength(), 4u);
    // The table's own store now holds the record of its template row.
    std::unique_ptr<ZMDataPersist> own = ZMDataPersist::QueryFrom({db, table});
    ASSERT_NE(own, nullptr);
    // The record begins with three four-byte numbers, so more than 12 bytes means that it holds
    // items too.
    EXPECT_GT(own->GetLength(SlotId("SUPS")), 12);

    // In the cell mode every slug takes the cell, whatever it is asked for.
    CInSlug::sFromAppFlagFromBoxlink = 1;
    CInSlug::sTableModelUID = table;
    CInSlug::sTabCellCol = 1;
    CInSlug::sTabCellRow = 0;
    CInSlug other;
    // Asks for the frame's slot but gets the four bytes of the cell, since the cell mode goes
    // before the item and kind passed in.
    ASSERT_EQ(other.Initalize(frame, CInSlug::kBoxSlug, CoreTag("DATA"), 0), 0);
    EXPECT_EQ(other.GetLength(), 4u);
    CInSlug::sTabCellCol = 9;
    // A cell outside the table is an error; the slug does not fall back on the frame it was given.
    EXPECT_EQ(other.Initalize(frame, CInSlug::kBoxSlug, CoreTag("DATA"), 0), -1) << "no such cell";
    // Has to be off before the checks below, which are about the other ways to choose a target.
    CInSlug::sFromAppFlagFromBoxlink = 0;

    // The cell address as it is at load names no cell, not the table's first one.
    CInTable::sTabCellTopLeft = CInTable::GridAddress();
    EXPECT_EQ(CInTable::sTabCellTopLeft.row, kInvalidGridCoordinate);
    EXPECT_EQ(CInTable::sTabCellTopLeft.column, kInvalidGridCoordinate);
    EXPECT_EQ(slug.Initalize(0, CInSlug::kTableCellSlug, CoreTag("DATA"), 1), -1) << "no cell chosen";
    CInTable::sTableModelUID = lh::kInvalidUID;
    // The cell is valid again here, so the refusal can only be due to the missing table.
    CInTable::sTabCellTopLeft = {0, 1};
    EXPECT_EQ(slug.Initalize(0, CInSlug::kTableCellSlug, CoreTag("DATA"), 1), -1) << "no table chosen";

    // A text frame whose table carries link information stands for the table.
    CInSlug boxSlug;
    ASSERT_EQ(boxSlug.Initalize(frame, CInSlug::kBoxSlug, CoreTag("DATA"), 0), 0);
    EXPECT_EQ(boxSlug.GetLength(), 0u) << "the frame's own store";
    char link[] = "L";
    // The default slot is what marks the table as linked. The slug chooses its store in Initalize,
    // so it is initialised once more to see the change: the length goes from 0 to 1.
    own->SetBytes(kDefaultSlotID, link, 1);
    own->SetBytes(SlotId("DATA"), link, 1);
    ASSERT_EQ(boxSlug.Initalize(frame, CInSlug::kBoxSlug, CoreTag("DATA"), 0), 0);
    EXPECT_EQ(boxSlug.GetLength(), 1u) << "the table's store";
}

TEST_F(TableAdapter, TheRecordPutsTheTemplateStoresBackAfterCellsWereMerged)
{
    MakeTable(3, 3);
    SetCellInfo(0, 0, "zero");
    SetCellInfo(1, 0, "one");
    SetCellInfo(2, 0, "two");
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    // Collects the stores of the template row in memory; WriteSuperSlug then saves them in the
    // table's own store. Both must happen before the merge, which destroys what they keep.
    ASSERT_EQ(adapter.FillSuperSlug(), 0);
    ASSERT_EQ(adapter.WriteSuperSlug(), 0);
    EXPECT_EQ(adapter.SuperSlug().GetItemCount(), 3);

    // Merging loses the stores of the covered cells (and unmerging makes empty ones).
    ASSERT_EQ(lh::ProcessTableEdit(*db, table, "merge",
                                   [](lh::Database& d, lh::TableGrid& g) { return lh::MergeTableCells(d, g, 0, 1, 1, 2); }),
              lh::kSuccess);
    EXPECT_EQ(adapter.HasFirstRowMergedCells(), 1);
    // A merged row no longer has all its stores, so recording it is refused. This keeps the good
    // record from being replaced by an incomplete one.
    EXPECT_EQ(adapter.FillSuperSlug(), -1);
    EXPECT_EQ(adapter.RestoreFromSuperSlug(), 0);
    // Column 2 is covered by the cell of column 1, so its address reads that cell's store.
    EXPECT_EQ(CellData(2, 0, "INFO"), "one") << "a merged template is left as it is";
    // Splits the cells and then puts the stores back from the record. "two" was lost in the merge,
    // so it can only come from there.
    ASSERT_EQ(adapter.UnMergeFirstRow(), 0);
    EXPECT_EQ(adapter.HasFirstRowMergedCells(), 0);
    EXPECT_EQ(CellData(1, 0, "INFO"), "one");
    EXPECT_EQ(CellData(2, 0, "INFO"), "two");

    // A script that replaced the stores gets them back from the record.
    SetCellInfo(0, 0, "changed");
    EXPECT_EQ(adapter.RestoreFromSuperSlug(), 0);
    EXPECT_EQ(CellData(0, 0, "INFO"), "zero");

    // A table without the slot finds nothing to restore.
    MakeTable(2, 2);
    CInTable fresh;
    ASSERT_EQ(fresh.Initalize(table), 0);
    // A missing record is a normal state and not an error, and restoring from it changes nothing.
    EXPECT_EQ(fresh.ReadSuperSlug(), 0);
    EXPECT_EQ(fresh.RestoreSlugs(0, 0, 2), 0);
}

TEST_F(TableAdapter, TheStoredRecordIsReadInEitherByteOrderAndRefusedWhenUnknown)
{
    MakeTable(1, 2);
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    // Writes the bytes unchanged into the table's record slot, replacing the record before.
    auto store = [&](const std::vector<uint8_t>& bytes) {
        CInSlug slug;
        ASSERT_EQ(slug.Initalize(table, 0, CoreTag("SUPS"), 1), 0);
        slug.SetBytes(const_cast<uint8_t*>(bytes.data()), bytes.size());
    };
    // version 2, two items, one row: "ab" and "c"; big-endian, then little-endian.
    std::vector<uint8_t> big = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 'a', 'b', 0, 0, 0, 1, 'c'};
    std::vector<uint8_t> little = {2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 1, 0, 0, 0, 'c'};
    // Version 1 has no row count: the first item follows directly after the item count, and the
    // reader takes the record for one row.
    std::vector<uint8_t> version1 = {0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 'x', 0, 0, 0, 1, 'y'};
    std::vector<uint8_t> version3 = {0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 1};
    // The item claims 0x1000, that is 4096, bytes and none follow. Such a record is read as empty,
    // like one of an unknown version.
    std::vector<uint8_t> longItem = {0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0x10, 0};
    for (const auto& bytes : {big, little}) {
        store(bytes);
        ASSERT_EQ(adapter.ReadSuperSlug(), 0);
        ASSERT_EQ(adapter.SuperSlug().GetItemCount(), 2);
        // The second item is found only if the length of the first, 2, was read in the right byte
        // order and its bytes were skipped.
        const CTblSuperSlugItem* second = adapter.SuperSlug().GetSlugItem(1, 0);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(second->Bytes()), second->Length()), "c");
    }
    store(version1);
    ASSERT_EQ(adapter.ReadSuperSlug(), 0);
    EXPECT_EQ(adapter.SuperSlug().GetRowCount(), 1);
    EXPECT_EQ(adapter.SuperSlug().GetItemCount(), 2);
    EXPECT_EQ(adapter.SuperSlug().GetSlugItem(0, 1), nullptr);
    for (const auto& bytes : {version3, longItem}) {
        store(bytes);
        EXPECT_EQ(adapter.ReadSuperSlug(), 0);
        EXPECT_EQ(adapter.SuperSlug().GetItemCount(), 0) << "read as empty";
    }
    // Eight bytes end before the row count. This is reported as an error, while the records above
    // had a complete beginning and were read as empty.
    store({0, 0, 0, 2, 0, 0, 0, 0});
    EXPECT_EQ(adapter.ReadSuperSlug(), -1) << "shorter than a record";
}

TEST_F(TableAdapter, AScriptSettingATablesStoreThroughTheCellFocusRestoresItsCells)
{
    MakeTable(1, 2);
    SetCellInfo(0, 0, "saved");
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.FillSuperSlug(), 0);
    ASSERT_EQ(adapter.WriteSuperSlug(), 0);
    // The record still holds "saved", since this writes to the cell directly. The difference shows
    // later whether the cell was restored.
    SetCellInfo(0, 0, "changed");

    inRegisterScriptProviders();
    // Unregisters the providers when the test ends, also when an assertion returns early.
    struct Unregister {
        ~Unregister() { inUnregisterScriptProviders(); }
    } unregister;
    ASSERT_EQ(lh::SelectCells(db, table, {0, 1, 0, 1}), lh::kSuccess);
    lh::ScriptRequest get;
    // The target names no object, so the table has to be found through the cell focus set above.
    get.targets = lh::UIDList(db, {lh::kInvalidUID});
    ASSERT_EQ(lh::AccessScriptProperty(kZMdaProperty, get), lh::kSuccess);
    ASSERT_EQ(get.answers.size(), 1u);
    // The property gives the store as text with hexadecimal slot ids; 53555053 is the id that
    // SlotId makes of "SUPS".
    EXPECT_NE(get.answers[0].GetUTF8().find("53555053"), std::string::npos) << "the table's own store, with 'SUPS'";

    lh::ScriptRequest set;
    set.set = true;
    set.targets = get.targets;
    set.hasValue = true;
    // The value read is written back unchanged. What changes the cell from "changed" to "saved" is
    // the restore that follows setting a table's store.
    set.value = get.answers[0];
    EXPECT_EQ(lh::AccessScriptProperty(kZMdaProperty, set), lh::kSuccess);
    EXPECT_EQ(CellData(0, 0, "INFO"), "saved");

    lh::DeselectAll();
    EXPECT_EQ(lh::AccessScriptProperty(kZMdaProperty, get), kTolvaneScriptError) << "no cell focus";
}

TEST(TableSuperSlug, ItemsAreFoundByColumnAndTemplateRow)
{
    CInTableSuperSlug record;
    // Eight items in two rows make four to a row, and an item's index is row * 4 + column. Column
    // 1 of row 1 is index 5, 'f'. Column 4 of row 0 is index 4 and so gives 'e', the first item of
    // the next row, while column 4 of row 1 is index 8 and past the end.
    for (char c = 'a'; c < 'a' + 8; ++c)
        ASSERT_EQ(record.AddSlugItem(&c, 1), 0);
    record.SetRowCount(2);
    struct Case {
        long col, row;
        char want;  // 0: none
    } cases[] = {{1, 1, 'f'}, {3, 0, 'd'}, {3, 1, 'h'}, {4, 0, 'e'}, {0, 2, 0}, {4, 1, 0}};
    for (const Case& c : cases) {
        const CTblSuperSlugItem* item = record.GetSlugItem(c.col, c.row);
        if (c.want == 0)
            EXPECT_EQ(item, nullptr) << c.col << "," << c.row;
        else
            ASSERT_TRUE(item != nullptr && item->Bytes()[0] == c.want) << c.col << "," << c.row;
    }
    // One byte more than an item can hold, which must be refused and not cut short.
    std::vector<char> tooLong(CTblSuperSlugItem::kCapacity + 1, 'z');
    EXPECT_EQ(record.AddSlugItem(tooLong.data(), static_cast<long>(tooLong.size())), -1);
}

TEST_F(TableAdapter, AFillMakesOneRowPerRecordWithTheTexts)
{
    MakeTable(2, 2, kTableHeadline | kTableHeadlineStatic);
    ASSERT_EQ(lh::ProcessTableEdit(*db, table, "head",
                                   [](lh::Database& d, lh::TableGrid& g) { return lh::SetTableCellText(d, g, 0, 0, u"Name"); }),
              lh::kSuccess);
    // In a column with this flag, a value equal to the one above is replaced by the cell's
    // extended information. Records 0 and 1 both hold "A", so the second one shows "ditto", and
    // "B" appears as itself.
    SetCellFlags(1, 1, kCellRepeatAsInfo);
    SetCellInfo(1, 1, "ditto");
    Data({{"Anna", "A"}, {"Ben", "A"}, {"Cleo", "B"}, {std::nullopt, std::string("\xC3\xA9")}});
    // Row 3 is the fourth record. It lands in table row 4, because the static headline takes row 0
    // and uses up no record.
    info.flags[{1, 3}] = kTableInfoUTF8;
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    ASSERT_EQ(adapter.GetRowCount(), 5) << "the static headline and four records";
    EXPECT_EQ(CellText(0, 0), "Name") << "a static headline keeps its text";
    EXPECT_EQ(CellText(1, 0), "Anna");
    EXPECT_EQ(CellText(1, 1), "A");
    EXPECT_EQ(CellText(2, 1), "ditto") << "the same value as above";
    EXPECT_EQ(CellText(3, 1), "B");
    EXPECT_EQ(CellText(4, 0), "");
    EXPECT_EQ(CellText(4, 1), "\xC3\xA9");
    lh::TableGrid grid = Grid();
    EXPECT_EQ(grid.rowHeights[1], 1) << "the first data row";
    EXPECT_EQ(grid.rowHeights[3], 3) << "inserted rows are thin";
    EXPECT_EQ(FrameBounds().Height(), lh::TableHeight(grid)) << "the frame fits the table";

    // Fewer records delete the rows beyond them.
    Data({{"Dora", "C"}});
    // The same adapter fills the table a second time. One record and the headline leave two rows,
    // so three of the five are deleted.
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    EXPECT_EQ(adapter.GetRowCount(), 2);
    EXPECT_EQ(CellText(1, 0), "Dora");
}

TEST_F(TableAdapter, OnlyTheCellsMarkedUTF8AreReadAsUTF8)
{
    // A UTF-8 cell first; the cells after it are in the system encoding (0x8E and 0x9A are
    // "e" with an acute accent and "o" with a diaeresis there) and keep their letters.
    MakeTable(1, 2);
    Data({{"caf\xC3\xA9", "\x8E"}, {"\x9A", "\xC3\xA9"}});
    // Flagged and unflagged cells alternate in fill order, so an encoding carried over from the
    // cell before would spoil a neighbour's letter.
    info.flags[{0, 0}] = kTableInfoUTF8;
    info.flags[{1, 1}] = kTableInfoUTF8;
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    EXPECT_EQ(CellText(0, 0), "caf\xC3\xA9");
    EXPECT_EQ(CellText(0, 1), "\xC3\xA9");
    EXPECT_EQ(CellText(1, 0), "\xC3\xB6");
    EXPECT_EQ(CellText(1, 1), "\xC3\xA9");
}

TEST_F(TableAdapter, TaggedCellsAreImportedThroughTheBridge)
{
    MakeTable(1, 2);
    // The literal holds a backslash before the second bracket, which makes it a plain character:
    // after the style tag the text is x<y. The "<b>" has no flag and must stay as it is.
    Data({{"<ParaStyle:Head>x\\<y", "<b>"}, {"caf\xC3\xA9", "z"}});
    info.flags[{0, 0}] = kTableInfoTaggedText;
    info.flags[{0, 1}] = kTableInfoTaggedText | kTableInfoUTF8;
    // The importer is a static pointer, set for this fill and cleared after it so that later tests
    // do not find it.
    CInTable::sTaggedTextImporter = &inImportCellTaggedText;
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    CInTable::sTaggedTextImporter = nullptr;
    EXPECT_EQ(CellText(0, 0), "x<y");
    EXPECT_EQ(CellText(0, 1), "<b>") << "an untagged cell takes its text as it is";
    EXPECT_EQ(CellText(1, 0), "caf\xC3\xA9");
}

TEST_F(TableAdapter, ARefreshOnlyChangesTheTextsOfTheRowsThereAre)
{
    MakeTable(3, 2);
    // Four records meet three rows here. No row is added, the fourth record is left out, and the
    // rows keep their format, as the untouched auto-grow flags show.
    links.rebuild = 0;
    Data({{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}});
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    EXPECT_EQ(adapter.GetRowCount(), 3);
    EXPECT_EQ(CellText(0, 0), "a");
    EXPECT_EQ(CellText(2, 1), "f");
    EXPECT_EQ(Grid().autoGrow, (std::vector<uint8_t>{0, 0, 0}));
}

TEST_F(TableAdapter, AFillStopsWithoutItsPartners)
{
    MakeTable(2, 2);
    Data({{"a", "b"}});
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    giveHelper = false;
    EXPECT_EQ(adapter.AdjustTable(&info), -1) << "no merge helper";
    // Each partner is given back before the next one is taken away, so every failure has a single
    // cause.
    giveHelper = true;
    helper.initAnswer = 5;
    EXPECT_EQ(adapter.AdjustTable(&info), -1) << "the helper refused";
    helper.initAnswer = 0;
    links.tableFlags.erase(table);
    EXPECT_EQ(adapter.AdjustTable(&info), -1) << "the table's flags cannot be read";
    // A new table with flags of its own. With a headline, the data rows take their template from
    // row 1, and this table has no such row.
    MakeTable(1, 2, kTableHeadline);
    CInTable single;
    ASSERT_EQ(single.Initalize(table), 0);
    EXPECT_EQ(single.AdjustTable(&info), -1) << "a headline and nothing else";
}

TEST_F(TableAdapter, RepeatColumnsGrowToTheDataAndShareTheirWidth)
{
    MakeTable(1, 4);
    // Columns 1 and 2 form the repeating run. The data has seven columns and the table four, so
    // the run grows by three to five, and column 3 moves to 6. The run keeps its 100 points, which
    // gives 20 for each of its columns.
    SetCellFlags(1, 0, kCellRepeatColumn);
    SetCellFlags(2, 0, kCellRepeatColumn);
    SetCellInfo(1, 0, "kept");
    Data({{"a", "b", "c", "d", "e", "f", "g"}});
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    lh::TableGrid grid = Grid();
    ASSERT_EQ(grid.Columns(), 7);
    EXPECT_EQ(adapter.FirstRepeatColumn(), 1);
    EXPECT_EQ(adapter.RepeatColumnCount(), 5);
    for (int32_t c = 1; c <= 5; ++c) {
        EXPECT_DOUBLE_EQ(grid.colWidths[size_t(c)], 20) << c;  // the run's 100 points in fifths
        EXPECT_EQ(CellData(c, 0, "INFO"), "kept") << "the run's template store goes to every new column";
    }
    EXPECT_EQ(CellText(0, 6), "g");
}

TEST_F(TableAdapter, TheHelperMergesStylesAndColoursCells)
{
    MakeTable(1, 2);
    ASSERT_EQ(lh::AddSwatch(*db, {"Sky", 2, {0, 0.5, 1}}), lh::kSuccess);
    Data({{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}});
    // The key is column 0, row 3, and the count includes the cell itself: 2 joins rows 3 and 4.
    // The grid below is addressed row first, so the same cell is At(3, 0).
    helper.rowMerges[{0, 3}] = 2;
    helper.colMerges[{0, 0}] = 2;
    helper.fills[{0, 1}] = "Sky";
    // Tints come as text with 1 for full colour and are stored in percent: 0.5 becomes 50, and 1.5
    // would be 150 and is held at 100.
    helper.tints[{0, 1}] = "0.5";
    helper.fills[{1, 1}] = "Sky";
    helper.tints[{1, 1}] = "1.5";
    // Unknown swatches and styles are passed over; the fill goes on and still succeeds.
    helper.fills[{0, 2}] = "Nowhere";
    helper.styles[{1, 2}] = "Total";
    helper.styles[{0, 2}] = "Missing";
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    lh::TableGrid grid = Grid();
    EXPECT_EQ(grid.At(3, 0)->rowSpan, 2) << "rows 3 and 4 of column 0";
    EXPECT_EQ(grid.At(4, 0)->story, lh::kInvalidUID);
    EXPECT_EQ(grid.At(0, 0)->colSpan, 2);
    EXPECT_EQ(grid.At(1, 0)->fillColor, "Sky");
    EXPECT_EQ(grid.At(1, 0)->fillTint, 50);
    EXPECT_EQ(grid.At(1, 1)->fillTint, 100) << "a tint is at most 100";
    EXPECT_EQ(grid.At(2, 0)->fillColor, "") << "no such swatch";
    EXPECT_EQ(grid.At(2, 1)->cellStyle, "Total");
    EXPECT_EQ(grid.At(2, 0)->cellStyle, "") << "no such style";

    plugin_test::TestString names;
    EXPECT_EQ(adapter.GetAllTableCellStylesNames(&names), 0);
    EXPECT_EQ(names.Text(), "Head\rBody\rTotal\r");

    // The next fill starts from the template again: merged cells are split first.
    Data({{"x", "y"}});
    // The helper's entries outlive a fill. Left in place, the entry for column 0 of row 0 would
    // merge the two cells again.
    helper.rowMerges.clear();
    helper.colMerges.clear();
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    EXPECT_EQ(Grid().At(0, 0)->colSpan, 1);
}

TEST_F(TableAdapter, PictureColumnsGetALoadedFrameInEveryRow)
{
    MakeTable(2, 2, kTableHeadline | kTableHeadlineStatic);
    lh::TableGrid grid = Grid();
    // The logo and the body picture have different sizes, so the bounds checked at the end tell
    // which of them was copied.
    lh::UID logo = lh::NewInlineFrame(*db, grid.At(0, 1)->story, 0, 30, 10);
    lh::UID cellPicture = lh::NewInlineFrame(*db, grid.At(1, 1)->story, 0, 40, 25);
    ASSERT_NE(logo, lh::kInvalidUID);
    ASSERT_NE(cellPicture, lh::kInvalidUID);
    Data({{"a", "one.jpg"}, {"b", "two.jpg"}, {"c", "three.jpg"}});
    links.loadAnswer = 0;  // nothing to load: the frames stay empty
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    grid = Grid();
    ASSERT_EQ(grid.Rows(), 4);
    std::vector<lh::UID> framesInCells;
    for (int32_t r = 0; r < 4; ++r) {
        long type = 0;
        ASSERT_EQ(adapter.GetCellType(1, r, type), 0);
        EXPECT_EQ(type, 1) << "row " << r;
        framesInCells.push_back(adapter.GetProbedFrame().uid);
    }
    EXPECT_EQ(framesInCells[0], logo) << "the static headline keeps its picture";
    // The body row's picture was cut from its cell to serve as the template; the last row
    // takes the template itself, the others copies of it.
    const CTblColInfo* column = adapter.GetColInfo(1, 1);
    ASSERT_NE(column, nullptr);
    // The frame that was cut from the body row and copied for the other records. It is a new
    // object, so the UID of the picture placed above no longer exists.
    lh::UID templateFrame = column->templateItem.uid;
    EXPECT_FALSE(db->Exists(cellPicture));
    EXPECT_EQ(framesInCells[3], templateFrame);
    EXPECT_NE(framesInCells[1], framesInCells[2]);
    EXPECT_NE(framesInCells[1], templateFrame);
    // One load for each record and none for the static headline. The last load goes to the
    // template frame, since the last row takes it.
    ASSERT_EQ(links.loads.size(), 3u);
    EXPECT_EQ(links.loads[0].second, "one.jpg");
    EXPECT_EQ(links.loads[2].first, templateFrame);
    lh::PMRect bounds;
    ASSERT_TRUE(CInBox::StrokeBounds(*db, framesInCells[1], &bounds));
    // The copies keep the 40 by 25 points of the body picture.
    EXPECT_EQ(bounds.Width(), 40);
    EXPECT_EQ(bounds.Height(), 25);
    EXPECT_EQ(CellText(1, 0), "a");
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads[0]), std::vector<lh::UID>{frame}) << "no free frame is left";
    EXPECT_TRUE(adapter.TemporaryItems().IsEmpty());
}

TEST_F(TableAdapter, AFailedFillLeavesNoTemplateFramesBehind)
{
    MakeTable(2, 2, kTableHeadline | kTableHeadlineStatic);
    lh::NewInlineFrame(*db, Grid().At(0, 1)->story, 0, 30, 10);
    lh::NewInlineFrame(*db, Grid().At(1, 1)->story, 0, 40, 25);
    Data({{"a", "one.jpg"}, {"b", "two.jpg"}});
    // The headline's logo is copied out; taking the body row's template fails.
    int duplicates = 0;
    lh::SetCommandListener([&](const lh::Command& cmd, lh::ErrorCode) {
        // The class is tested first, so other commands do not count. The first duplicate is the
        // logo's; once it has been reported, the next one is set to fail, which is the copy for
        // the body row.
        if (cmd.GetClass() == lh::kDuplicateCmdClass && ++duplicates == 1)
            lh_testing::FailNextCommand(lh::kDuplicateCmdClass, lh::kFailure);
    });
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    EXPECT_EQ(adapter.AdjustTable(&info), -1);
    // The failed duplicate reaches the listener too. A count of two shows that the fill stopped
    // there.
    EXPECT_EQ(duplicates, 2);
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads[0]), std::vector<lh::UID>{frame}) << "the logo's copy is deleted";
    long type = 0;
    ASSERT_EQ(adapter.GetCellType(1, 1, type), 0);
    // The failure comes before the picture is cut out, so the body row still has it.
    EXPECT_EQ(type, 1) << "the body row keeps its picture";
}

TEST_F(TableAdapter, APictureThatCannotBeFittedFailsTheFillAndLeavesNoFrameBehind)
{
    qm_test::TempFolder pictures;
    ASSERT_TRUE(pictures.Make("tablepics", qm_test::TestTempBase()));
    for (const char* name : {"one.pdf", "two.pdf"})
        qm_test::WriteFileBytes(pictures.Path() + "/" + name, img_test::OnePagePDF(200, 100, "/DeviceRGB"));
    // From here on a load really places the file, which is what brings the fit service into play.
    links.pictureFolder = pictures.Path();
    // Both cases use the same document, so the first table's frame is still there in the second.
    // Collecting the frames gives the expected list for each case: one frame, then two.
    std::vector<lh::UID> frames;
    // Without the picture-fit service a loaded picture cannot be fitted; with it the fill goes
    // through. Each case fills a table of its own.
    for (bool fit : {false, true}) {
        giveFit = fit;
        MakeTable(2, 2);
        frames.push_back(frame);
        ASSERT_NE(lh::NewInlineFrame(*db, Grid().At(0, 1)->story, 0, 40, 25), lh::kInvalidUID);
        Data({{"a", "one.pdf"}, {"b", "two.pdf"}});
        CInTable adapter;
        ASSERT_EQ(adapter.Initalize(table), 0);
        // Both logs belong to the fixture and would otherwise still hold the entries of the case
        // before.
        links.loads.clear();
        fitLog.calls.clear();
        if (!fit) {
            EXPECT_EQ(adapter.AdjustTable(&info), -1) << "the fit's error";
            EXPECT_EQ(links.loads.size(), 1u) << "the fill stops at the first picture";
            // The error must clean up as a success does: of the free frames made for the pictures
            // none may remain, just the text frames.
            EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads[0]), frames) << "the template and its copy are deleted";
            continue;
        }
        ASSERT_EQ(adapter.AdjustTable(&info), 0);
        EXPECT_EQ(links.loads.size(), 2u);
        EXPECT_EQ(fitLog.calls.empty(), false) << "the pictures were fitted";
        for (int32_t r = 0; r < 2; ++r) {
            long type = 0;
            ASSERT_EQ(adapter.GetCellType(1, r, type), 0);
            ASSERT_EQ(type, 1) << "row " << r;
            EXPECT_NE(lh::PictureOfFrame(*db, adapter.GetProbedFrame().uid), lh::kInvalidUID) << "row " << r;
        }
        EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads[0]), frames) << "no free frame is left";
    }
}

TEST_F(TableAdapter, HorizontalFitSharesTheWidthByTheTexts)
{
    MakeTable(1, 3, kTableFitColumns);
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    ASSERT_EQ(adapter.InitVariables(), 0);
    // The arguments are first column, number of columns and width: 200 + 50 + 50 is 300. Pass 0
    // then ignores the texts and gives each of the three columns 100.
    ASSERT_EQ(adapter.SetColWidth(0, 1, 200), 0);  // 300 points in all
    ASSERT_EQ(adapter.FillHorFitArray(0), 0);
    EXPECT_EQ(Grid().colWidths, (std::vector<lh::PMReal>{100, 100, 100}));

    // Texts of 4, 2 and 1 characters (24, 12, 6 points) on one line each: 258 points spare,
    // 86 each; the next pass finds the same share and stops.
    auto text = [&](int32_t col, const char16_t* t) {
        // Writes to the fixture's current table, so after the second MakeTable below the same
        // helper fills the new one.
        lh::ProcessTableEdit(*db, table, "t", [&](lh::Database& d, lh::TableGrid& g) { return lh::SetTableCellText(d, g, 0, col, t); });
    };
    text(0, u"abcd");
    text(1, u"ab");
    text(2, u"a");
    EXPECT_EQ(adapter.FillHorFitArray(1), 0);
    EXPECT_EQ(Grid().colWidths, (std::vector<lh::PMReal>{110, 98, 92}));
    // The answer 1 means that the pass changed nothing and the fitting can stop.
    EXPECT_EQ(adapter.FillHorFitArray(2), 1);

    // Lines counted per column: the column with the most gets the larger share.
    MakeTable(1, 4, kTableFitColumns);
    CInTable four;
    ASSERT_EQ(four.Initalize(table), 0);
    ASSERT_EQ(four.InitVariables(), 0);
    text(0, u"ab\rab");
    text(1, u"ab\rab");
    // Nine lines against two in the other columns. Of the 80 spare points this column gets 50 and
    // the others 10 each, which added to the text width of 12 gives 62 and 22.
    text(2, u"ab\rab\rab\rab\rab\rab\rab\rab\rab");
    text(3, u"ab\rab");
    ASSERT_EQ(four.SetColWidth(0, 4, 32), 0);  // 128 points; texts 12 each: spare 80
    EXPECT_EQ(four.FillHorFitArray(1), 0);
    EXPECT_EQ(Grid().colWidths, (std::vector<lh::PMReal>{22, 22, 62, 22}));
    // Equal shares are 80 / 4 = 20 points, and with the 12 of the text every column is 32 wide
    // again.
    EXPECT_EQ(four.FillHorFitArray(6), 0);
    EXPECT_EQ(Grid().colWidths, (std::vector<lh::PMReal>{32, 32, 32, 32})) << "from pass 6 on the shares are equal";

    // Texts wider than the table change nothing after the first pass.
    text(0, u"a very long text indeed, longer than the column");
    ASSERT_EQ(four.SetColWidth(0, 4, 30), 0);
    EXPECT_EQ(four.FillHorFitArray(3), 0);
    EXPECT_EQ(Grid().colWidths, (std::vector<lh::PMReal>{30, 30, 30, 30}));
}

TEST_F(TableAdapter, ABottomFixedTableKeepsItsBottomEdge)
{
    MakeTable(2, 2);
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    // Fits the frame to the table first, keeping its top. The bottom edge read next is then that
    // of the table and no longer that of the tall frame.
    adapter.AdjustTableMove(1);
    lh::PMReal bottom = FrameBounds().bottom;
    Data({{"a", "b"}, {"c", "d"}, {"e", "f"}, {"g", "h"}, {"i", "j"}, {"k", "l"}, {"m", "n"}, {"o", "p"}});
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    // The height must really have changed from 40, or the unchanged bottom edge would prove
    // nothing.
    EXPECT_NE(lh::TableHeight(Grid()), 40);
    EXPECT_DOUBLE_EQ(FrameBounds().bottom, bottom);

    // The flags are read again by the next fill, so the same adapter now holds the top edge and
    // lets the bottom move.
    links.tableFlags[table] = kTableBottomLoose2;
    lh::PMReal top = FrameBounds().top;
    Data({{"a", "b"}});
    ASSERT_EQ(adapter.AdjustTable(&info), 0);
    EXPECT_DOUBLE_EQ(FrameBounds().top, top) << "a loose bottom keeps the top";
}

TEST_F(TableAdapter, FittingTheFrameKeepsTheTopOfAMovedFrameElseItsBottom)
{
    MakeTable(2, 2);  // 40 points of table in a frame from 30 down to 400
    CInTable adapter;
    EXPECT_EQ(adapter.AdjustTableMove(1), -1) << "not bound";
    ASSERT_EQ(adapter.Initalize(table), 0);
    // With 0 the bottom stays at 400, and 40 points of table put the top at 360.
    ASSERT_EQ(adapter.AdjustTableMove(0), 0);
    EXPECT_EQ(FrameBounds().top, 360);
    EXPECT_EQ(FrameBounds().bottom, 400);
    // Moves the bottom down by 1000 points. With 1 the next fit holds the top at 360, so the
    // bottom comes back to 400.
    ASSERT_EQ(adapter.MakeTextFrameBig(), 0);
    ASSERT_EQ(FrameBounds().bottom, 1400);
    ASSERT_EQ(adapter.AdjustTableMove(1), 0);
    EXPECT_EQ(FrameBounds().top, 360);
    EXPECT_EQ(FrameBounds().bottom, 400);
}

TEST_F(TableAdapter, TheTableHeightBreaksAtAGroup)
{
    MakeTable(5, 1);
    // Rows 0 and 3 start groups. With a limit of 75 the break is before row 3: 1 + 3 * 20 = 61.
    // With a limit of 10 that break does not fit, and the group at row 0 offers none, so the frame
    // takes the limit itself.
    helper.groupStarts = {0, 3};
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    CInFixedValue limit(75);
    EXPECT_EQ(adapter.SetTableHeight(&limit), 1);
    EXPECT_DOUBLE_EQ(FrameBounds().Height(), 61) << "one point and the three rows before the group";
    CInFixedValue small(10);
    EXPECT_EQ(adapter.SetTableHeight(&small), 1);
    EXPECT_DOUBLE_EQ(FrameBounds().Height(), 10) << "no group after the first row fits";
    // Without a limit, and further down without the helper that knows the groups, the answer is 0.
    EXPECT_EQ(adapter.SetTableHeight(nullptr), 0);
    giveHelper = false;
    CInTable alone;
    ASSERT_EQ(alone.Initalize(table), 0);
    EXPECT_EQ(alone.SetTableHeight(&limit), 0);
}

TEST_F(TableAdapter, LinkingATableThreadsItsFrameOntoTheNextBox)
{
    MakeTable(3, 1);
    lh::UID next = lh::CreateTextFrame(*db, layer, {400, 30, 600, 400});
    CInTable adapter;
    ASSERT_EQ(adapter.Initalize(table), 0);
    // The same call is made with and without the registration, so the changed answer is due to
    // that alone. It is undone right after the call, so later tests do not find it.
    EXPECT_EQ(adapter.LinkTableTo(next), 0) << "without the plug-in's text box nothing is threaded";
    inRegisterTableTaggedText();
    EXPECT_EQ(adapter.LinkTableTo(next), 1);
    inUnregisterTableTaggedText();
    EXPECT_EQ(db->Get(next)->story, story) << "the next box continues the table's story";
}

}  // namespace
