// UInTableSuperSlug.cpp — CInTableSuperSlug and CTblSuperSlugItem: the record of the template
// rows' cell stores and its stored form (version, item count, row count, then each item's
// length and bytes) in either byte order.
#include "InTableSuperSlug.h"

#include <cstring>

namespace {

constexpr int32_t kVersion = 2;
// A version above this was written in the other byte order.
constexpr int32_t kLargestPlainVersion = 20;

}  // namespace

CTblSuperSlugItem::CTblSuperSlugItem(const char* bytes, long length)
{
    mLength = static_cast<int32_t>(length < 0 ? 0 : length > kCapacity ? kCapacity : length);
    if (mLength > 0)
        std::memcpy(mBytes, bytes, static_cast<size_t>(mLength));
}

short CInTableSuperSlug::AddSlugItem(const char* bytes, long length)
{
    // A longer store would be cut and restored damaged: it is refused whole.
    if (length < 0 || length > CTblSuperSlugItem::kCapacity)
        return -1;
    mItems.emplace_back(bytes, length);
    return 0;
}

const CTblSuperSlugItem* CInTableSuperSlug::GetSlugItem(long column, long row) const
{
    long count = GetItemCount();
    if (mRowCount < 1 || row < 0 || column < 0 || row > mRowCount - 1)
        return nullptr;
    long index = column + row * (count / mRowCount);
    return index < count ? &mItems[static_cast<size_t>(index)] : nullptr;
}

short CInTableSuperSlug::SerializeIt(lh::Stream* stream)
{
    if (stream->IsWriting()) {
        int32_t version = kVersion, count = static_cast<int32_t>(mItems.size()), rows = mRowCount;
        stream->XferInt32(version);
        stream->XferInt32(count);
        stream->XferInt32(rows);
        for (CTblSuperSlugItem& item : mItems) {
            int32_t length = item.Length();
            stream->XferInt32(length);
            stream->XferBytes(const_cast<uint8_t*>(item.Bytes()), static_cast<size_t>(length));
        }
        return 0;
    }
    int32_t version = 0;
    stream->XferInt32(version);
    if (version > kLargestPlainVersion) {
        stream->SetSwapBytes(!stream->GetSwapBytes());
        stream->SeekBy(-4);
        stream->XferInt32(version);
    }
    mRowCount = 1;
    mItems.clear();
    if (version > kVersion || stream->GetState() != lh::kStreamOK)
        return -1;
    int32_t count = 0;
    stream->XferInt32(count);
    if (version > 1) {
        int32_t rows = 1;
        stream->XferInt32(rows);
        mRowCount = rows;
    }
    // Only as many items as the record can hold are read; a damaged record reads as empty.
    for (int32_t i = 0; i < count && stream->GetState() == lh::kStreamOK; ++i) {
        int32_t length = 0;
        stream->XferInt32(length);
        if (stream->GetState() != lh::kStreamOK || length < 0 || length > CTblSuperSlugItem::kCapacity)
            break;
        char bytes[CTblSuperSlugItem::kCapacity];
        stream->XferBytes(bytes, static_cast<size_t>(length));
        if (stream->GetState() != lh::kStreamOK)
            break;
        mItems.emplace_back(bytes, length);
    }
    if (static_cast<int32_t>(mItems.size()) != count || mRowCount < 1) {
        mRowCount = 1;
        mItems.clear();
        return -1;
    }
    return 0;
}
