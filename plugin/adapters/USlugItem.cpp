// USlugItem.cpp — CSlugItem: one slot of a slot store and its id, length and bytes in a stream.
#include "ZMData.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes are read in pieces of this size, so that a length the data cannot back never
// allocates more than what the stream actually holds.
constexpr size_t kReadPiece = 64 * 1024;

}  // namespace

void CSlugItem::Set(void* bytes, unsigned long length)
{
    if (bytes == nullptr || length == 0) {
        mBytes.clear();
        return;
    }
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    mBytes.assign(from, from + length);
}

bool CSlugItem::ReadWrite(lh::Stream* stream)
{
    if (stream->IsWriting()) {
        int32_t id = mID;
        int32_t length = static_cast<int32_t>(mBytes.size());
        stream->XferInt32(id);
        stream->XferInt32(length);
        stream->XferBytes(mBytes.data(), mBytes.size());
        return stream->GetState() == lh::kStreamOK;
    }
    int32_t id = 0;
    int32_t length = 0;
    stream->XferInt32(id);
    stream->XferInt32(length);
    if (stream->GetState() != lh::kStreamOK || length < 0)
        return false;
    mBytes.clear();
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        size_t piece = std::min(left, kReadPiece);
        size_t at = mBytes.size();
        mBytes.resize(at + piece);
        stream->XferBytes(mBytes.data() + at, piece);
        if (stream->GetState() != lh::kStreamOK)
            return false;
        left -= piece;
    }
    mConverted = 0;
    if (id == 0) {
        id = kDefaultSlotID;
        mConverted = 1;
    }
    mID = id;
    return true;
}
