// UX_LLTypeBase.h — CX_LLTypeBase, what every container item has whatever its kind: the
// identifier, the type tag and the stream form, as virtual operations over CB_LLItem.
#pragma once

#include <cstdint>

#include "foundation/UB_LLItem.h"

class CB_Stream;

class CX_LLTypeBase : public CB_LLItem {
public:
    CX_LLTypeBase();
    // Appended to owner (null: unlinked).
    explicit CX_LLTypeBase(CB_LLMgr* owner);
    ~CX_LLTypeBase() override;

    virtual void SetID(long id) = 0;
    virtual long GetID() = 0;
    virtual long GetType() = 0;
    // Value, then identifier; the tag has been read already. 1 or 0.
    virtual short ReadStream(CB_Stream& stream) = 0;
    // Tag, value, identifier. 1 or 0 at the first failing write.
    virtual short WriteStream(CB_Stream& stream) = 0;
    // Value, then identifier, from the n bytes at in: a stream's unread bytes behind the tag
    // (see CB_Stream::UnreadBytes), read with the stream's flags. 1 and the bytes taken; 0
    // with the error register set as ReadStream sets it (taken: the bytes of the item's parts
    // that were whole, the text's count or the text); kReadOnlyFromStream (nothing taken) for
    // kinds that read only from a stream.
    virtual short ReadBytes(const unsigned char* in, long n, long flags, long& taken) = 0;
    static constexpr short kReadOnlyFromStream = -1;

    // Items made by reading a stream in their constructor: 1 when that read failed (the
    // item then holds whatever was read before the failure).
    short IsReadFailed() const { return mReadFailed; }
    // The identifier GetID gives, read without a call: a search by identifier walks many items
    // for each one it finds. The item kind keeps it in step with the identifier it stores.
    long KeyID() const { return mKeyID; }

protected:
    short mReadFailed = 0;
    // Identifiers are 32-bit values; kept in the room the links leave before the item's own data.
    int32_t mKeyID = 0;
};
// The identifier's copy lies in the padding after the links and the flag: items are made by
// the hundred thousand and grow by nothing for it.
static_assert(sizeof(CX_LLTypeBase) == 5 * sizeof(void*));
