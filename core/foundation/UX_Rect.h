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
