// UX_LLType.h — CX_LLType, one container item: an identifier and a typed payload (CX_Type),
// linked in a container's list. The eleven item kinds are its instances (see UB_LLArray.h).
#pragma once

#include "foundation/UB_Stream.h"
#include "foundation/UX_LLTypeBase.h"
#include "foundation/UX_Value.h"

template <class P>
class CX_LLType : public CX_LLTypeBase {
public:
    typedef P PayloadType;

    // Appended to owner with a fresh value.
    CX_LLType(CB_LLMgr* owner, long id) : CX_LLTypeBase(owner) { SetID(id); }
    // Appended to owner, value and identifier read from the stream (see IsReadFailed).
    CX_LLType(CB_LLMgr* owner, CB_Stream& stream) : CX_LLTypeBase(owner) { mReadFailed = ReadStream(stream) ? 0 : 1; }
    // Unlinked, read from the stream.
    explicit CX_LLType(CB_Stream& stream) { mReadFailed = ReadStream(stream) ? 0 : 1; }
    // Unlinked, with a fresh value.
    explicit CX_LLType(long id) { SetID(id); }
    ~CX_LLType() override = default;

    void SetID(long id) override
    {
        mID.Set(id);
        mKeyID = static_cast<int32_t>(mID.Get());
    }
    long GetID() override { return mID.Get(); }
    long GetType() override { return mPayload.GetType(); }
    // Items of a fixed size (numbers and rectangles) move in one read or write of the whole
    // item, so the stream checks its bounds once per item; the bytes are the same either way.
    short ReadStream(CB_Stream& stream) override
    {
        if constexpr (kFixed) {
            unsigned char bytes[kValueBytes + 4];
            if (!stream.StreamRead(bytes, sizeof bytes))
                return 0;
            mPayload.Get()->TakeBytes(bytes);
            mID.TakeBytes(bytes + kValueBytes);
            mKeyID = static_cast<int32_t>(mID.Get());
            return 1;
        } else {
            const short read = mPayload.ReadStream(stream) && mID.ReadStream(stream) ? 1 : 0;
            mKeyID = static_cast<int32_t>(mID.Get());
            return read;
        }
    }
    short WriteStream(CB_Stream& stream) override
    {
        if constexpr (kFixed) {
            unsigned char bytes[4 + kValueBytes + 4];
            const uint32_t tag = static_cast<uint32_t>(P::kTag);
            bytes[0] = static_cast<unsigned char>(tag >> 24);
            bytes[1] = static_cast<unsigned char>(tag >> 16);
            bytes[2] = static_cast<unsigned char>(tag >> 8);
            bytes[3] = static_cast<unsigned char>(tag);
            mPayload.Get()->PutBytes(bytes + 4);
            mID.PutBytes(bytes + 4 + kValueBytes);
            return stream.StreamWrite(bytes, sizeof bytes) ? 1 : 0;
        } else {
            return mPayload.WriteStream(stream) && mID.WriteStream(stream) ? 1 : 0;
        }
    }

    P* GetPayload() { return &mPayload; }
    // The value object, for example GetValue<CB_LLArray*>() of a nested-array item.
    template <class R>
    R GetValue()
    {
        return static_cast<R>(mPayload.Get());
    }

private:
    static constexpr bool kFixed = requires { P::ValueType::kStreamBytes; };
    static constexpr long kValueBytes = [] {
        if constexpr (kFixed)
            return P::ValueType::kStreamBytes;
        else
            return 0L;
    }();

    CX_Value<long> mID;
    P mPayload;
};
