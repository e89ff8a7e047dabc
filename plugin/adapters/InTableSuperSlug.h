// InTableSuperSlug.h — CInTableSuperSlug, a copy of the slot stores of a table's template
// rows kept in one versioned record (the table's slot 'SUPS'), so that the cells' data can be
// put back after cells were merged, unmerged, inserted or deleted; CTblSuperSlugItem holds
// one cell's store in its persistent form.
#pragma once
#include <cstdint>
#include <vector>

#include "layouthost/LHStream.h"

class CTblSuperSlugItem {
public:
    // The most bytes one item holds.
    static constexpr long kCapacity = 2048;

    CTblSuperSlugItem(const char* bytes, long length);
    virtual ~CTblSuperSlugItem() = default;

    const uint8_t* Bytes() const { return mBytes; }
    int32_t Length() const { return mLength; }

private:
    uint8_t mBytes[kCapacity] = {};
    int32_t mLength = 0;
};

class CInTableSuperSlug {
public:
    virtual ~CInTableSuperSlug() = default;

    void SetRowCount(long count) { mRowCount = static_cast<int32_t>(count); }
    long GetRowCount() const { return mRowCount; }
    void Clear() { mItems.clear(); }
    // Appends a copy of the bytes: 0, or -1 when they do not fit an item.
    short AddSlugItem(const char* bytes, long length);
    long GetItemCount() const { return static_cast<long>(mItems.size()); }
    // The item of a cell, or null when the record holds none for it.
    const CTblSuperSlugItem* GetSlugItem(long column, long row) const;
    // Writes the record on a writing stream, else reads it: 0, or -1 for a version this code
    // does not know or a record that is cut short or holds an item too long (it is then empty).
    short SerializeIt(lh::Stream* stream);

private:
    int32_t mRowCount = 1;
    std::vector<CTblSuperSlugItem> mItems;
};
