// UX_LLType.h — CX_LLType, one container item: an identifier and a typed payload (CX_Type),
// linked in a container's list. The eleven item kinds are its instances (see UB_LLArray.h).
#pragma once

#include "foundation/UB_Stream.h"
#include "foundation/UX_LLTypeBase.h"
#include "foundation/UX_Value.h"
#include "foundation/internal/UB_StreamScratch.h"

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
    // Numbers, rectangles and texts; nested arrays and blobs read only from a stream.
    short ReadBytes(const unsigned char* in, long n, long flags, long& taken) override
    {
        taken = 0;
        if constexpr (kFixed) {
            // As a read of the whole item: all or nothing.
            if (n < kValueBytes + 4) {
                ZIM_SetError(kZIMErr_ReadBeyondEnd);
                return 0;
            }
            mPayload.Get()->TakeBytes(in);
            mID.TakeBytes(in + kValueBytes);
            mKeyID = static_cast<int32_t>(mID.Get());
            taken = kValueBytes + 4;
            return 1;
        } else if constexpr (kText) {
            long payload = 0;
            const short err = ReadTextPayload(TextOf(*mPayload.Get()), in, n, flags, payload);
            if (err != 0) {
                ZIM_SetError(static_cast<unsigned short>(err));
                taken = n < 4 ? 0 : 4;  // the count was whole
                return 0;
            }
            taken = payload;
            if (n - payload < 4) {
                ZIM_SetError(kZIMErr_ReadBeyondEnd);
                return 0;
            }
            mID.TakeBytes(in + payload);
            mKeyID = static_cast<int32_t>(mID.Get());
            taken = payload + 4;
            return 1;
        } else {
            return kReadOnlyFromStream;
        }
    }
    short WriteStream(CB_Stream& stream) override
    {
        if constexpr (kFixed) {
            unsigned char bytes[4 + kValueBytes + 4];
            PutTag(bytes);
            mPayload.Get()->PutBytes(bytes + 4);
            mID.PutBytes(bytes + 4 + kValueBytes);
            return stream.StreamWrite(bytes, sizeof bytes) ? 1 : 0;
        } else if constexpr (kText) {
            // A text item goes out in one write too: the tag, the text's payload, the identifier.
            auto& text = TextOf(*mPayload.Get());
            const long size = text.PayloadSize();
            return StreamWriteBuiltPayload(stream, 4 + size + 4, [&](unsigned char* out, long, long& written) {
                PutTag(out);
                long payload = 0;
                const short err = text.WritePayload(out + 4, size, payload);
                if (err != 0)
                    return err;
                mID.PutBytes(out + 4 + payload);
                written = 4 + payload + 4;
                return static_cast<short>(0);
            });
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
    // Texts whose payload can be built in a buffer: the narrow text itself, the wide one
    // through its engine.
    static constexpr bool kText = requires(typename P::ValueType& v) { v.PayloadSize(); } ||
                                  requires(typename P::ValueType& v) { v.GetEngine().PayloadSize(); };
    template <class V>
    static auto& TextOf(V& value)
    {
        if constexpr (requires { value.PayloadSize(); })
            return value;
        else
            return value.GetEngine();
    }
    // The text's payload from a buffer; the narrow text takes the Windows table when the
    // stream's flags say so. 0 or an error code.
    template <class Text>
    static short ReadTextPayload(Text& text, const unsigned char* in, long n, long flags, long& consumed)
    {
        if constexpr (requires { text.ReadPayload(in, n, consumed, short{0}); })
            return text.ReadPayload(in, n, consumed, (flags & kZIMStream_Windows) != 0 ? 1 : 0);
        else
            return text.ReadPayload(in, n, consumed);
    }
    // The item's tag, big-endian, at out[0..3].
    static void PutTag(unsigned char* out)
    {
        const uint32_t tag = static_cast<uint32_t>(P::kTag);
        out[0] = static_cast<unsigned char>(tag >> 24);
        out[1] = static_cast<unsigned char>(tag >> 16);
        out[2] = static_cast<unsigned char>(tag >> 8);
        out[3] = static_cast<unsigned char>(tag);
    }

    static constexpr long kValueBytes = [] {
        if constexpr (kFixed)
            return P::ValueType::kStreamBytes;
        else
            return 0L;
    }();

    CX_Value<long> mID;
    P mPayload;
};
