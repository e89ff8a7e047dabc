// InTable.h — CInTable, one table of the front document (object identifier 23): its template
// cells' flags and extended information read through the link service, the record of its
// template rows' cell stores, filling it from data (rows, texts, merged cells, cell styles,
// fill colours, pictures), fitting its column widths, and sizing and threading its frame.
// The operations are split by behaviour over UInTable*.cpp.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "IOS_Table.h"
#include "InTableSuperSlug.h"
#include "layouthost/LHDatabase.h"
#include "layouthost/LHTables.h"

class IApp_Tolvane;
class IOS_TextBox;
class IOS_TableMergeHelper;
class ZMDataPersist;

// One template cell: what the fill needs of its column.
struct CTblColInfo {
    short isPicture = 0;
    lh::UIDRef templateItem;  // the free frame that serves as the column's picture template
    int32_t column = 0;
    int32_t rowKind = 0;  // 0: the first template row; 1: the second
    std::string extendedInfo;
    int32_t flags = 0;
};

struct CTblCellStyle {
    lh::WideString name;
    std::string style;  // the host's style
};

struct CHorizontalFitData {
    lh::PMReal width = 0;
    lh::PMReal textWidth = 0;
};

// A run of columns of one row.
struct ColRange {
    int32_t start = 0;
    int32_t count = 1;
};

// Areas of a cell (the host keeps one rectangle for all of them).
enum ECellArea : int32_t { kCellContentArea = 0, kCellInnerArea = 1, kCellWholeArea = 2 };

// Table flags, as the link service reads them for the table.
enum : uint32_t {
    kTableBottomLoose1 = 0x80,
    kTableBottomLoose2 = 0x100,
    kTableHeadline = 0x200,
    kTableHeadlineStatic = 0x400,
    kTableFitColumns = 0x1000,
    kTableFitRepeatOnly = 0x2000,
};
// Cell flags of the template cells.
enum : int32_t {
    kCellRepeatColumn = 0x80,
    kCellRepeatAsInfo = 0x400,
};

// The coordinate that no grid holds: a grid address that names no cell.
constexpr int32_t kInvalidGridCoordinate = -1;

class CInTable final : public IOS_Table {
public:
    CInTable() = default;
    void Release() override { delete this; }
    short Initalize(long uid) override;
    short SetTableFlag(long) override { return 0; }
    long GetTableFlag() override { return static_cast<long>(mTableFlags); }
    short AdjustTable(IOS_TableInfo* info) override;
    long GetColFlag(long column) override;
    short HasFirstRowMergedCells() override;
    short UnMergeFirstRow() override { return UnmergeCells(1); }
    long GetPrevTable() override { return 0; }
    long GetNextTable() override { return 0; }
    short LinkTableTo(long boxUID) override;
    short SetTableHeight(IOS_FixedValue* height) override;
    short ResetToTable(long uid) override;
    short GetAllTableCellStylesNames(IOS_String* out) override { return CollectAllCellStyles(out); }
    virtual ~CInTable();
    virtual short SetRowHeight(long, IOS_FixedValue*) { return 0; }

    // --- flags and template information ---
    bool IsFirstRowHeadLine() const { return (mTableFlags & kTableHeadline) != 0; }
    bool IsHeadlineStatic() const { return IsFirstRowHeadLine() && (mTableFlags & kTableHeadlineStatic) != 0; }
    bool IsBottomFixed() const { return (mTableFlags & (kTableBottomLoose1 | kTableBottomLoose2)) == 0; }
    long AdaptRowValue(long row) const { return IsFirstRowHeadLine() && row > 0 ? 1 : 0; }
    short InitVariables();
    long GetCellFlag(long column, long row);
    std::string GetCellExtendedInfo(long column, long row);
    lh::PMReal GetExtendedInfoAsHeight(long column, long row);
    const CTblColInfo* GetColInfo(long column, long row) const;
    short GetTableInfo(short keepPictures);
    short GetCellType(long column, long row, long& type);
    std::unique_ptr<ZMDataPersist> GetCellSlug(long column, long row);
    long GetRowCount() const;
    long GetColCount() const;
    lh::UID GetTableUID() const { return mTableUID; }
    const lh::UIDRef& GetPageItemRef() const { return mTableFrame; }
    // The page item that stands for a box of the front document: the box itself, or for a
    // table the frame that shows it (null when it has none, or the box is not there).
    static lh::UIDRef PageItemOfBox(long box);
    const lh::UIDRef& GetTextModelRef() const { return mStory; }
    const lh::UIDRef& GetProbedFrame() const { return mProbedFrame; }
    long FirstRepeatColumn() const { return mFirstRepeatCol; }
    long RepeatColumnCount() const { return mRepeatCount; }

    // --- the record of the template rows' cell stores ---
    short FillSuperSlug();
    short WriteSuperSlug();
    short ReadSuperSlug();
    short RestoreSlugs(long column, long row, long count);
    short RestoreFromSuperSlug();
    const CInTableSuperSlug& SuperSlug() const { return mSuperSlug; }

    // --- rows, columns and the frame ---
    lh::PMReal GetRowHeight(long row) const;
    short TblSetRowHeight(long row, lh::PMReal height);
    short SetColWidth(long first, long count, lh::PMReal width);
    short SetRowAutoGrow(long row, short on);
    short ClearRow(long row);
    short GetColRect(const ColRange& columns, long row, ECellArea area, lh::PMRect& rect);
    short SetHeight(lh::PMReal height);
    lh::PMReal GetHeight();
    // Grow the table frame downward by 1000 points (so that the whole table composes) and
    // by 1 point.
    short MakeTextFrameBig() { return GrowFrame(1000); }
    short FixFrameHeight() { return GrowFrame(1); }
    short AdjustTableMove(short moved);
    short CalculateGroupBreakHeight(lh::PMReal limit, lh::PMReal& height, short all);

    // --- merging, styles, colours ---
    short MergeRowsAndCols();
    short UnmergeCells(short templateOnly);
    short AdjustCellStyleAndColor();
    short SetCellStyle(const lh::WideString& name, long column, long row);
    short CollectAllCellStyles(IOS_String* out);
    // Fill colour (a colour id of FindColorByName) and, when given, tint of a cell area;
    // 0, or 1 when nothing was applied.
    short SetFillColor(long row, long column, long rows, long columns, int32_t colour, const lh::PMReal* tint);
    // A colour id by name among the document's swatches (1 for the first); 0 when none.
    static int32_t FindColorByName(const lh::Database& db, const std::string& name);

    // --- the fill ---
    short AdjustTableInternal(IOS_TableInfo* info);
    short ChangeContent(IOS_TableInfo* info);
    short HandleRepeatCells(IOS_TableInfo* info);
    short AdjustRowCount();
    short InsertTextInTable(IOS_TableInfo* info);
    short SetCellTaggedText(const std::string& text, long row, long column, short unicode);

    // --- pictures in cells ---
    // Copy (or cut) the chosen page items and paste them as free items beside the table:
    // 0, or 1 when a step failed.
    short CopySelectedItems();
    short CutSelectedItems();
    short DuplicatePageItem(const lh::UIDRef& source, lh::UIDRef& copy);
    short InsertInline(long column, long row, const lh::UIDRef& frame);
    short PlaceRowPictures(long tableRow, long dataRow, long dataRows, long columns);
    short ReloadPictures();
    short RemoveRubbishPictures();
    const lh::UIDList& TemporaryItems() const { return mTempItems; }

    // --- horizontal fit ---
    short HorizontalFit();
    short FillHorFitArray(long pass);
    lh::PMReal GetMaxTextWidthOfCell(long column, long row, long& lines);

    // Imports tagged text into a story at a text index (the shell's tagged-text bridge, set
    // while the plug-in is loaded): 0 on success.
    typedef int32_t (*TaggedTextImporter)(const lh::UIDRef& story, const lh::UIDRef& frame, const std::string& text,
                                          long index, short unicode);
    static TaggedTextImporter sTaggedTextImporter;
    // Turns the anchored-box tags and then the link tags of [start, start + length) of a
    // cell's text into anchored frames and hidden links, through a text box bound to the
    // cell's text (the shell's, set while the plug-in is loaded): 0, or 1 when the binding or
    // a tag step failed.
    typedef int32_t (*CellTagConverter)(const lh::UIDRef& cellStory, long start, long length);
    static CellTagConverter sCellTagConverter;
    // Makes the text box a table threads its frame through (the shell's, set while the plug-in
    // is loaded); null: the table cannot be threaded.
    typedef IOS_TextBox* (*TextBoxMaker)();
    static TextBoxMaker sTextBoxMaker;

    // The table and the top-left cell of the last cell selection the layout helpers read
    // (GetCurBox), for the slug adapter's cell mode and the helpers' cell-type query; the
    // adapter's own operations do not use them. No table and no cell at load.
    struct GridAddress {
        int32_t row = kInvalidGridCoordinate;
        int32_t column = kInvalidGridCoordinate;
    };
    static lh::UID sTableModelUID;
    static GridAddress sTabCellTopLeft;

    // Asked once from the core's factory and kept.
    IApp_Tolvane* LinkService();
    IOS_TableMergeHelper* MergeHelper();

private:
    bool Bound() const { return !mTable.IsNull() && mTable.db->GetClass(mTable.uid) == lh::kTableClass; }
    bool Grid(lh::TableGrid* grid) const;
    // Template rows: 2 when the first row is a headline, else 1, at most the row count.
    long TemplateRows() const;
    short MoveFrameBy(lh::PMReal dy);
    short GrowFrame(lh::PMReal points);
    // The spread layer free items of the table go to.
    lh::UID FreeItemParent() const;

    std::vector<CTblColInfo> mColInfos;
    std::vector<CTblCellStyle> mCellStyles;
    lh::UID mTableUID = lh::kInvalidUID;
    lh::Database* mDb = nullptr;
    lh::UIDRef mTable;
    lh::UIDRef mStory;
    lh::UIDRef mTableFrame;
    lh::UIDRef mProbedFrame;
    uint32_t mTableFlags = 0;
    IApp_Tolvane* mLinks = nullptr;
    IOS_TableMergeHelper* mHelper = nullptr;
    CInTableSuperSlug mSuperSlug;
    lh::UIDList mTempItems;
    lh::PMReal mLastShare = 0;
    std::vector<CHorizontalFitData> mHorFit;
    int32_t mLaterThreadFrame = 0;
    short mThreaded = 0;
    int32_t mFirstRepeatCol = -1;
    int32_t mRepeatCount = 0;
};
