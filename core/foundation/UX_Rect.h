// UX_Rect.h — CX_Rect, the rectangle of a container item: top, left, bottom, right, in that
// order also in the stream (four big-endian 32-bit numbers).
#pragma once
#include <cstdint>

#include "foundation/UB_Stream.h"

template <class T>
class CX_Rect {
public:
    CX_Rect() = default;
    virtual ~CX_Rect() = default;

    // Each side is kept as a 32-bit number, as the stream holds it.
    void Set(T t, T l, T b, T r)
    {
        top = static_cast<T>(static_cast<int32_t>(t));
        left = static_cast<T>(static_cast<int32_t>(l));
        bottom = static_cast<T>(static_cast<int32_t>(b));
        right = static_cast<T>(static_cast<int32_t>(r));
    }
    void Get(T& t, T& l, T& b, T& r) const
    {
        t = top;
        l = left;
        b = bottom;
        r = right;
    }

    // The stream form in a buffer: the four sides as big-endian 32-bit numbers.
    static constexpr long kStreamBytes = 16;
    void PutBytes(unsigned char* p) const
    {
        const T sides[4] = {top, left, bottom, right};
        for (int k = 0; k < 4; ++k, p += 4) {
            const uint32_t v = static_cast<uint32_t>(sides[k]);
            p[0] = static_cast<unsigned char>(v >> 24);
            p[1] = static_cast<unsigned char>(v >> 16);
            p[2] = static_cast<unsigned char>(v >> 8);
            p[3] = static_cast<unsigned char>(v);
        }
    }
    void TakeBytes(const unsigned char* p)
    {
        T sides[4];
        for (int k = 0; k < 4; ++k, p += 4)
            sides[k] = static_cast<T>(static_cast<long>(static_cast<int32_t>(
                (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]))));
        Set(sides[0], sides[1], sides[2], sides[3]);
    }

    short ReadStream(CB_Stream& stream)
    {
        long t = 0, l = 0, b = 0, r = 0;
        if (!stream.ReadInt32(t) || !stream.ReadInt32(l) || !stream.ReadInt32(b) || !stream.ReadInt32(r))
            return 0;
        Set(static_cast<T>(t), static_cast<T>(l), static_cast<T>(b), static_cast<T>(r));
        return 1;
    }
    short WriteStream(CB_Stream& stream)
    {
        return stream.WriteInt32(top) && stream.WriteInt32(left) && stream.WriteInt32(bottom) &&
                       stream.WriteInt32(right)
                   ? 1
                   : 0;
    }

    T top = 0;
    T left = 0;
    T bottom = 0;
    T right = 0;
};
