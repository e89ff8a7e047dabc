// UX_Value.h — CX_Value, one number held by a container item (16- or 32-bit, signed or
// unsigned), with its big-endian stream form.
#pragma once
#include <cstdint>
#include <type_traits>

#include "foundation/UB_Stream.h"

template <class T>
class CX_Value {
    static_assert(std::is_same_v<T, short> || std::is_same_v<T, unsigned short> || std::is_same_v<T, long> ||
                      std::is_same_v<T, unsigned long>,
                  "container numbers are 16- or 32-bit, signed or unsigned");

public:
    CX_Value() = default;
    explicit CX_Value(T value) { Set(value); }
    virtual ~CX_Value() = default;

    T Get() const { return mValue; }
    // A 32-bit value is kept as 32 bits even where long is wider, so that what the stream
    // writes and what the container answers are the same number.
    void Set(T value)
    {
        if constexpr (std::is_same_v<T, long>)
            mValue = static_cast<long>(static_cast<int32_t>(value));
        else if constexpr (std::is_same_v<T, unsigned long>)
            mValue = static_cast<unsigned long>(static_cast<uint32_t>(value));
        else
            mValue = value;
    }
    operator T() const { return mValue; }

    // The stream form: 2 bytes for the 16-bit kinds, 4 for the 32-bit ones, most significant
    // first. PutBytes and TakeBytes write and read it in a buffer; the stream operations below
    // give the same bytes.
    static constexpr long kStreamBytes = sizeof(T) == sizeof(short) ? 2 : 4;
    void PutBytes(unsigned char* p) const
    {
        const uint32_t v = static_cast<uint32_t>(mValue);
        if constexpr (kStreamBytes == 2) {
            p[0] = static_cast<unsigned char>(v >> 8);
            p[1] = static_cast<unsigned char>(v);
        } else {
            p[0] = static_cast<unsigned char>(v >> 24);
            p[1] = static_cast<unsigned char>(v >> 16);
            p[2] = static_cast<unsigned char>(v >> 8);
            p[3] = static_cast<unsigned char>(v);
        }
    }
    void TakeBytes(const unsigned char* p)
    {
        if constexpr (kStreamBytes == 2) {
            mValue = static_cast<T>(static_cast<uint16_t>((p[0] << 8) | p[1]));
        } else {
            const uint32_t v = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                               (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
            Set(static_cast<T>(static_cast<long>(static_cast<int32_t>(v))));
        }
    }

    // 1 or 0.
    short ReadStream(CB_Stream& stream)
    {
        if constexpr (sizeof(T) == sizeof(short)) {
            unsigned char bytes[2];
            if (!stream.StreamRead(bytes, 2))
                return 0;
            mValue = static_cast<T>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1]));
            return 1;
        } else {
            long value = 0;
            if (!stream.ReadInt32(value))
                return 0;
            Set(static_cast<T>(value));
            return 1;
        }
    }
    short WriteStream(CB_Stream& stream)
    {
        if constexpr (sizeof(T) == sizeof(short)) {
            uint16_t v = static_cast<uint16_t>(mValue);
            unsigned char bytes[2] = {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
            return stream.StreamWrite(bytes, 2) ? 1 : 0;
        } else {
            return stream.WriteInt32(static_cast<long>(mValue));
        }
    }

private:
    T mValue = 0;
};
