// fuzz_table_data.cpp — fuzz target of the table data a document keeps: the first byte chooses
// the reader. Even: the layout host's stored table grid, which must be refused or read as a
// whole grid whose spans tile it and that writes back to the same bytes. Odd: the record of a
// table's template-row cell stores, which must read as a record (empty when it is none) whose
// items fit their buffer and that writes and reads back to the same items.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "InTableSuperSlug.h"
#include "layouthost/LHTables.h"

namespace {

std::vector<std::vector<uint8_t>> Items(const CInTableSuperSlug& record)
{
    std::vector<std::vector<uint8_t>> out;
    long rows = record.GetRowCount();
    long columns = rows > 0 ? record.GetItemCount() / rows : 0;
    if (columns == 0)
        return out;   // a row count beyond the items (up to 2^31 rows) holds no item to walk
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c) {
            const CTblSuperSlugItem* item = record.GetSlugItem(c, r);
            if (item == nullptr || item->Length() < 0 || item->Length() > CTblSuperSlugItem::kCapacity)
                abort();
            out.emplace_back(item->Bytes(), item->Bytes() + item->Length());
        }
    return out;
}

void Grid(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    lh::TableGrid grid;
    if (!lh::DecodeTableGrid(bytes, &grid))
        return;
    if (grid.cells.size() != static_cast<size_t>(grid.Rows()) * static_cast<size_t>(grid.Columns()))
        abort();
    for (int32_t r = 0; r < grid.Rows(); ++r)
        for (int32_t c = 0; c < grid.Columns(); ++c) {
            int32_t ar = -1, ac = -1;
            if (!grid.Anchor(r, c, &ar, &ac) || ar > r || ac > c)
                abort();
        }
    if (lh::EncodeTableGrid(grid) != bytes)
        abort();
}

void Record(const uint8_t* data, size_t size)
{
    CInTableSuperSlug record;
    lh::Stream in = lh::Stream::ForReading(data, size);
    short result = record.SerializeIt(&in);
    if (result != 0 && record.GetItemCount() != 0)
        abort();
    std::vector<std::vector<uint8_t>> read = Items(record);
    lh::Stream out = lh::Stream::ForWriting();
    record.SerializeIt(&out);
    CInTableSuperSlug again;
    lh::Stream back = lh::Stream::ForReading(out.Written().data(), out.Written().size());
    if (again.SerializeIt(&back) != 0 || Items(again) != read || again.GetItemCount() != record.GetItemCount())
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    if ((data[0] & 1) == 0)
        Grid(data + 1, size - 1);
    else
        Record(data + 1, size - 1);
    return 0;
}
