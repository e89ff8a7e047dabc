// UInTableSlugs.cpp — CInTable's record of its template rows' cell stores: collecting it,
// keeping it in the table's slot 'SUPS', and putting the saved stores back into the cells.
#include "InTable.h"

#include <cstring>
#include <vector>

#include "InSlug.h"
#include "StreamingBytes.h"
#include "ZMData.h"

namespace {

constexpr long kStreamCapacity = 4096;
// The stored record is at least its three numbers long.
constexpr unsigned long kSmallestRecord = 12;

// The slot code as the core hands codes over: the characters laid in memory.
unsigned long SuperSlugTag()
{
    uint32_t tag = 0;
    std::memcpy(&tag, "SUPS", 4);
    return tag;
}

}  // namespace

// Records the stores of the template rows in mSuperSlug, in memory only; WriteSuperSlug makes it
// lasting. Refused while the first row has merged cells. The items carry no position of their own,
// so the row by row order and the row count are what place them.
short CInTable::FillSuperSlug()
{
    if (HasFirstRowMergedCells() != 0)
        return -1;
    long rows = TemplateRows();
    long columns = GetColCount();
    mSuperSlug.Clear();
    for (long r = 0; r < rows; ++r)
        for (long c = 0; c < columns; ++c) {
            std::unique_ptr<ZMDataPersist> store = GetCellSlug(c, r);
            if (store == nullptr)
                return -1;
            CStreamingBytes bytes(kStreamCapacity);
            lh::Stream out = lh::Stream::ForWritingTo(&bytes);
            store->UpdateStream(&out);
            mSuperSlug.SetRowCount(rows);
            if (out.GetState() != lh::kStreamOK ||
                mSuperSlug.AddSlugItem(reinterpret_cast<const char*>(bytes.GetBuffer()), static_cast<long>(bytes.GetSize())) != 0)
                return -1;
        }
    return 0;
}

// Serializes the record into memory first and checks the stream before SetBytes, so a failed write
// does not replace the bytes already in the slot.
short CInTable::WriteSuperSlug()
{
    CInSlug slug;
    if (short err = slug.Initalize(mTableUID, CInSlug::kBoxSlug, SuperSlugTag(), 1); err != 0)
        return err;
    CStreamingBytes bytes(kStreamCapacity);
    lh::Stream out = lh::Stream::ForWritingTo(&bytes);
    mSuperSlug.SerializeIt(&out);
    if (out.GetState() != lh::kStreamOK)
        return -1;
    slug.SetBytes(const_cast<uint8_t*>(bytes.GetBuffer()), static_cast<unsigned long>(bytes.GetSize()));
    return 0;
}

// An empty slot is no error: it returns 0 and leaves mSuperSlug untouched. A slot shorter than the
// smallest record gives -1.
short CInTable::ReadSuperSlug()
{
    CInSlug slug;
    if (short err = slug.Initalize(mTableUID, CInSlug::kBoxSlug, SuperSlugTag(), 1); err != 0)
        return err;
    unsigned long length = slug.GetLength();
    if (length == 0)
        return 0;
    if (length < kSmallestRecord)
        return -1;
    std::vector<uint8_t> bytes(length);
    slug.GetBytes(bytes.data(), length);
    lh::Stream in = lh::Stream::ForReading(bytes.data(), bytes.size());
    // The same SerializeIt writes in WriteSuperSlug; the kind of stream decides the direction.
    mSuperSlug.SerializeIt(&in);
    return 0;
}

// Copies the recorded stores back into count cells from column on, reading the record afresh on
// each call.
short CInTable::RestoreSlugs(long column, long row, long count)
{
    if (ReadSuperSlug() != 0)
        return -1;
    for (long i = 0; i < count; ++i) {
        const CTblSuperSlugItem* item = mSuperSlug.GetSlugItem(column + i, row);
        // A cell beyond the record, such as one below the template rows, keeps its store, and that
        // counts as success.
        if (item == nullptr)
            return 0;
        std::unique_ptr<ZMDataPersist> store = GetCellSlug(column + i, row);
        if (store == nullptr)
            return -1;
        lh::Stream in = lh::Stream::ForReading(item->Bytes(), static_cast<size_t>(item->Length()));
        store->UpdateStream(&in);
        store->SetDirtyFlag();
    }
    return 0;
}

// Restores every template cell one by one. With merged cells in the first row it does nothing and
// returns 0; UnmergeCells restores the stores in that case.
short CInTable::RestoreFromSuperSlug()
{
    short merged = HasFirstRowMergedCells();
    if (merged == 1)
        return 0;
    if (!Bound())
        return -1;
    long rows = TemplateRows();
    for (long c = 0; c < GetColCount(); ++c)
        for (long r = 0; r < rows; ++r)
            if (RestoreSlugs(c, r, 1) != 0)
                return -1;
    return 0;
}
