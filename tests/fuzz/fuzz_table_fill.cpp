// fuzz_table_fill.cpp — fuzz target of a product table filled from a database's answer: the
// table adapter's rebuild (repeat columns, rows, texts, merged cells, pictures, the frame) or
// refresh of its texts, with the answer's texts, cell flags and merges taken from the input.
// Input: byte 0, the template (bits 0-1 rows - 1, bits 2-3 columns - 1, bit 4 a headline,
// bit 5 a static one, bit 6 a refresh instead of a rebuild); byte 1, the template columns that
// repeat (bits 0-3); byte 2, the body template's columns that repeat their info for equal
// texts (bits 0-3) and that hold a picture (bits 4-7); byte 3, the answer's columns (bits 0-2).
// The rest are the answer's cells, row by row, each ending with a zero byte; a cell's first
// byte, when below 0x20, says what the cell is: 0x01 none, 0x02 UTF-8, 0x04 tagged text, 0x08
// merged with the row below, 0x10 merged with the column to the right.
// Oracle: after a fill that succeeds, every plain text cell of the answer that the table
// shows in a cell of its own holds the answer's text, read as UTF-8 when its flags say so and
// in the system encoding otherwise; a cell repeating the text above holds the column's info.
// Which template column an answer's column takes its kind from follows the repeat columns: the
// run is cut to its first column and widened by columns inserted after it, which hold only a
// copy of that column's first-row store (no picture, and its info only where the first row is
// the body's template).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "IApp_Tolvane.h"
#include "IOS_TableInfo.h"
#include "IOS_TableMergeHelper.h"
#include "InAdapters.h"
#include "InSlug.h"
#include "InTable.h"
#include "ZIM_ObjectIds.h"
#include "ZMData.h"
#include "null_link_service.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"
#include "test_string.h"

namespace {

constexpr uint8_t kNoText = 0x01;
constexpr uint8_t kUTF8 = 0x02;
constexpr uint8_t kTagged = 0x04;
constexpr uint8_t kMergeDown = 0x08;
constexpr uint8_t kMergeRight = 0x10;
constexpr size_t kMostRows = 12;

unsigned long CoreTag(const char (&code)[5])
{
    uint32_t tag = 0;
    std::memcpy(&tag, code, 4);
    return tag;
}

long SlotId(const char (&code)[5])
{
    return static_cast<long>(__builtin_bswap32(static_cast<uint32_t>(CoreTag(code))));
}

// A link service that reads a template cell's flags through a slug adapter, as the real one
// does, and the table's flags from the input.
class TableLinks final : public NullLinkService {
public:
    long tableFlags = 0;
    short rebuild = 1;

    void Release() override {}
    short QueryLink(long, long, long, long, IOS_String*, short*) override { return -1; }
    short ReadLinkFlags(long uid, long* flags) override
    {
        if (uid != 0) {
            *flags = tableFlags;
            return 1;
        }
        CInSlug slug;
        int32_t value = 0;
        if (slug.Initalize(0, 0, CoreTag("FLAG"), 0) != 0 || slug.GetLength() != 4)
            return 0;
        slug.GetBytes(&value, 4);
        *flags = value;
        return 1;
    }
    short LoadPictureIntoBox(long, char*, long) override { return 1; }
    short RebuildTableWanted() override { return rebuild; }
    void ReadExtendedInfo(long, IOS_String* text) override { text->Set(const_cast<char*>("")); }
};

struct Cell {
    std::optional<std::string> text;
    uint8_t flags = 0;
};

// The answer: its texts and merges, as the core's merge helper gives them.
class Answer final : public IOS_TableMergeHelper {
public:
    std::vector<std::vector<Cell>> rows;
    long columns = 0;

    void Release() override {}
    short Init(IOS_TableInfo*, IOS_Table*) override { return 0; }
    long GetRowsToMerge(long c, long r) override { return Has(c, r, kMergeDown) ? 2 : 0; }
    long GetColsToMerge(long c, long r) override { return Has(c, r, kMergeRight) ? 2 : 0; }
    char* GetCellText(long c, long r) override
    {
        const Cell* cell = At(c, r);
        return cell == nullptr || !cell->text ? nullptr : const_cast<char*>(cell->text->c_str());
    }
    long Reserved5() override { return 0; }
    long Reserved6() override { return 0; }
    long GetRowCount() override { return static_cast<long>(rows.size()); }
    long GetColCount() override { return columns; }
    void SetSize(long, long) override {}
    char* GetFillColor(long, long) override { return nullptr; }
    char* GetFillTint(long, long) override { return nullptr; }
    short IsGroupStart(long) override { return 0; }
    char* GetCellStyle(long, long) override { return empty; }

    const Cell* At(long c, long r) const
    {
        if (r < 0 || r >= static_cast<long>(rows.size()) || c < 0 || c >= static_cast<long>(rows[r].size()))
            return nullptr;
        return &rows[r][c];
    }

private:
    bool Has(long c, long r, uint8_t flag) const
    {
        const Cell* cell = At(c, r);
        return cell != nullptr && (cell->flags & flag) != 0;
    }
    char empty[1] = {0};
};

class Info final : public IOS_TableInfo {
public:
    explicit Info(const Answer& answer) : mAnswer(answer) {}
    void Release() override {}
    long Reserved1() override { return 0; }
    long GetColCount() override { return mAnswer.columns; }
    long GetCellFlags(long c, long r) override
    {
        const Cell* cell = mAnswer.At(c, r);
        long flags = 0;
        if (cell != nullptr && (cell->flags & kUTF8) != 0)
            flags |= kTableInfoUTF8;
        if (cell != nullptr && (cell->flags & kTagged) != 0)
            flags |= kTableInfoTaggedText;
        return flags;
    }

private:
    const Answer& mAnswer;
};

Answer ReadAnswer(const uint8_t* data, size_t size, long columns)
{
    Answer answer;
    answer.columns = columns;
    std::vector<Cell> row;
    size_t at = 0;
    while (at < size && answer.rows.size() < kMostRows && columns > 0) {
        size_t end = at;
        while (end < size && data[end] != 0)
            ++end;
        Cell cell;
        size_t from = at;
        if (from < end && data[from] < 0x20)
            cell.flags = data[from++];
        if ((cell.flags & kNoText) == 0)
            cell.text = std::string(reinterpret_cast<const char*>(data + from), end - from);
        row.push_back(cell);
        if (static_cast<long>(row.size()) == columns) {
            answer.rows.push_back(row);
            row.clear();
        }
        at = end + 1;
    }
    if (!row.empty() && answer.rows.size() < kMostRows) {
        row.resize(static_cast<size_t>(columns));
        answer.rows.push_back(row);
    }
    return answer;
}

void SetCellFlags(lh::Database& db, lh::UID table, long column, long row, int32_t flags)
{
    std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFromCell({&db, table}, column, row);
    if (store != nullptr)
        store->SetBytes(SlotId("FLAG"), &flags, 4);
}

lh::WideString CellText(lh::Database& db, const lh::TableGrid& grid, int32_t row, int32_t column)
{
    lh::UID story = grid.At(row, column)->story;
    return lh::ReadText(db, story, 0, lh::StoryTextLength(db, story));
}

bool HoldsAnchors(const lh::WideString& text)
{
    return text.find(lh::kAnchorCharacter) != lh::WideString::npos ||
           text.find(lh::kOwnedItemAnchor) != lh::WideString::npos;
}

// The template columns' kinds as the answer's columns meet them after the repeat columns were
// handled: bit j of the masks for answer column j.
struct ColumnKinds {
    uint32_t info = 0, picture = 0;
};

ColumnKinds KindsAfterRepeats(int32_t templateColumns, uint8_t repeatColumns, uint8_t infoColumns,
                              uint8_t pictureColumns, long answerColumns, bool infoInFirstRow)
{
    int32_t first = -1, run = 0;
    for (int32_t c = 0; c < templateColumns; ++c) {
        bool repeat = (repeatColumns >> c & 1) != 0;
        if (repeat && first < 0)
            first = c;
        if (repeat && c == first + run)
            ++run;
        else if (first >= 0)
            break;
    }
    ColumnKinds kinds;
    if (first < 0) {
        kinds.info = infoColumns;
        kinds.picture = pictureColumns;
        return kinds;
    }
    const long left = templateColumns - run + 1;   // the run cut to its first column
    const long count = left < answerColumns ? answerColumns - left + 1 : 1;
    for (long j = 0; j < std::max<long>(answerColumns, left + count - 1) && j < 32; ++j) {
        long source = j;          // the template column the answer's column was made from
        bool inserted = false;    // a column the fill put in after the run's first
        if (j > first && j < first + count)
            inserted = true;
        else if (j >= first + count)
            source = j - count + run;
        if (inserted) {
            if (infoInFirstRow && (infoColumns >> first & 1) != 0)
                kinds.info |= 1u << j;
            continue;
        }
        if (source < templateColumns && (infoColumns >> source & 1) != 0)
            kinds.info |= 1u << j;
        if (source < templateColumns && (pictureColumns >> source & 1) != 0)
            kinds.picture |= 1u << j;
    }
    return kinds;
}

void Check(lh::Database& db, lh::UID table, const Answer& answer, bool staticHead, uint32_t infoColumns,
           uint32_t pictureColumns)
{
    lh::TableGrid grid;
    if (!lh::ReadTableGrid(db, table, &grid))
        abort();
    const long h = staticHead ? 1 : 0;
    const long rows = std::min<long>(static_cast<long>(answer.rows.size()), grid.Rows() - h);
    const long columns = std::min<long>(answer.columns, grid.Columns());
    for (long i = 0; i < rows; ++i)
        for (long j = 0; j < columns; ++j) {
            const Cell& cell = *answer.At(j, i);
            const int32_t r = static_cast<int32_t>(h + i), c = static_cast<int32_t>(j);
            int32_t ar = -1, ac = -1;
            const lh::TableCell* shown = grid.At(r, c);
            if (!grid.Anchor(r, c, &ar, &ac) || ar != r || ac != c || shown == nullptr || shown->rowSpan != 1 ||
                shown->colSpan != 1 || shown->story == lh::kInvalidUID)
                continue;   // a merged cell shows more than one answer's cell
            if ((pictureColumns >> j & 1) != 0 || (cell.flags & kTagged) != 0)
                continue;
            lh::WideString want;
            const Cell* above = i > 0 ? answer.At(j, i - 1) : nullptr;
            if ((infoColumns >> j & 1) != 0 && above != nullptr && above->text && cell.text && *above->text == *cell.text)
                want = lh::WideString();   // the column's info, which this template leaves empty
            else if (cell.text)
                want = (cell.flags & kUTF8) != 0 ? lh::HostString::FromUTF8(*cell.text).Text()
                                                 : lh::HostString::FromSystem(cell.text->c_str()).Text();
            if (HoldsAnchors(want))
                continue;   // an anchor character comes only with its object
            if (CellText(db, grid, r, c) != want)
                abort();   // the cell holds what the answer held
        }
}

void Run(const uint8_t* data, size_t size)
{
    const int32_t templateRows = 1 + (data[0] & 3);
    const int32_t templateColumns = 1 + (data[0] >> 2 & 3);
    const bool headline = (data[0] & 0x10) != 0;
    const bool staticHead = headline && (data[0] & 0x20) != 0;
    const bool refresh = (data[0] & 0x40) != 0;
    const uint8_t repeatColumns = data[1] & 0x0F;
    const uint8_t infoColumns = data[2] & 0x0F;
    const uint8_t pictureColumns = data[2] >> 4;
    const long answerColumns = data[3] & 7;
    Answer answer = ReadAnswer(data + 4, size - 4, answerColumns);
    Info info(answer);

    lh::Database* db = lh::Application::Get().NewDocument("tables");
    if (db == nullptr)
        abort();
    lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
    lh::UID frame = lh::CreateTextFrame(*db, layer, {20, 30, 320, 400});
    lh::UID story = db->Get(frame)->story;
    db->Get(story)->paragraphs = {lh::Paragraph{"Body", u"", {}}};
    lh::UID table = lh::NewTable(*db, story, 0, templateRows, templateColumns, 20, 50);
    if (table == lh::kInvalidUID)
        abort();
    const long bodyRow = headline && templateRows > 1 ? 1 : 0;
    lh::TableGrid grid;
    if (!lh::ReadTableGrid(*db, table, &grid))
        abort();
    for (long c = 0; c < templateColumns; ++c) {
        int32_t flags = (repeatColumns >> c & 1) != 0 ? kCellRepeatColumn : 0;
        if (bodyRow == 0 && (infoColumns >> c & 1) != 0)
            flags |= kCellRepeatAsInfo;
        SetCellFlags(*db, table, c, 0, flags);
        for (long r = 1; r < templateRows; ++r)   // every template row below a headline's
            SetCellFlags(*db, table, c, r, (infoColumns >> c & 1) != 0 && r >= bodyRow ? kCellRepeatAsInfo : 0);
        if ((pictureColumns >> c & 1) != 0)
            lh::NewInlineFrame(*db, grid.At(static_cast<int32_t>(bodyRow), static_cast<int32_t>(c))->story, 0, 30, 30);
    }

    TableLinks links;
    links.tableFlags = static_cast<long>((headline ? kTableHeadline : 0u) | (staticHead ? kTableHeadlineStatic : 0u));
    links.rebuild = refresh ? 0 : 1;
    plugin_test::TestString scratch;
    FakeCore core{nullptr, false};
    core.answerLinkService = false;
    core.makeObject = [&](long id) -> void* {
        if (id == kZIMObjTolvApp)
            return static_cast<IApp_Tolvane*>(&links);
        if (id == kZIMObjTableMergeHelper)
            return static_cast<IOS_TableMergeHelper*>(&answer);
        if (id == kZIMObjString)
            return static_cast<IOS_String*>(&scratch);
        return nullptr;
    };
    inSetCoreHandler(&core);
    {
        CInTable adapter;
        // A refresh keeps the table's columns as they are; a rebuild handles the repeat columns.
        const ColumnKinds kinds = refresh ? ColumnKinds{infoColumns, pictureColumns}
                                          : KindsAfterRepeats(templateColumns, repeatColumns, infoColumns,
                                                              pictureColumns, answerColumns, bodyRow == 0);
        if (adapter.Initalize(table) == 0 && adapter.AdjustTable(&info) == 0)
            Check(*db, table, answer, staticHead, kinds.info, kinds.picture);
    }
    inSetCoreHandler(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4 || size > 4096)
        return 0;   // an answer of a few rows says what a long one does, faster
    // A fresh host each run: documents and notes of earlier runs would only grow.
    lh_testing::ResetHost();
    lh::SetWorkspaceCellStyles({"Head", "Body", "Total"});
    Run(data, size);
    lh::SetWorkspaceCellStyles({});
    CInSlug::sFromAppFlagFromBoxlink = 0;
    // And left fresh: the documents' windows close while the toolkit they live in is there.
    lh_testing::ResetHost();
    return 0;
}
