// URectangle.h — CRectangle<R, C>, a rectangle value (top, left, bottom, right of type C,
// kept as a platform rectangle R) with size-by-handle operations for the dialog framework.
// The one instance is CRectangle<Rect, short>; its arithmetic wraps at 16 bits.
#pragma once

#include <type_traits>

#include <Carbon/Carbon.h>

template <class R, class C>
class CRectangle {
    static_assert(std::is_integral_v<C> && std::is_signed_v<C>, "coordinates are signed integers");

public:
    CRectangle() { Set(0, 0, 0, 0); }
    CRectangle(const CRectangle&) = default;
    virtual ~CRectangle() = default;

    void Set(C top, C left, C bottom, C right)
    {
        mRect.top = top;
        mRect.left = left;
        mRect.bottom = bottom;
        mRect.right = right;
    }
    // Copies the four coordinates of any rectangle type; wider values wrap to C.
    template <class Other>
    void Set(const Other& other)
    {
        Set(Wrap(other.top), Wrap(other.left), Wrap(other.bottom), Wrap(other.right));
    }
    CRectangle& operator=(const R& rect)
    {
        Set(rect);
        return *this;
    }
    CRectangle& operator=(const CRectangle& other)
    {
        mRect = other.mRect;
        return *this;
    }

    R* GetRect() { return &mRect; }
    C Top() const { return mRect.top; }
    C Left() const { return mRect.left; }
    C Bottom() const { return mRect.bottom; }
    C Right() const { return mRect.right; }
    C Width() const { return Wrap(static_cast<long>(mRect.right) - mRect.left); }
    C Height() const { return Wrap(static_cast<long>(mRect.bottom) - mRect.top); }

    void MoveRect(C dx, C dy)
    {
        mRect.left = Wrap(static_cast<long>(mRect.left) + dx);
        mRect.right = Wrap(static_cast<long>(mRect.right) + dx);
        mRect.top = Wrap(static_cast<long>(mRect.top) + dy);
        mRect.bottom = Wrap(static_cast<long>(mRect.bottom) + dy);
    }

    // Edges count as inside.
    short PtInRect(C x, C y) const
    {
        return (mRect.top <= y && y <= mRect.bottom && mRect.left <= x && x <= mRect.right) ? 1 : 0;
    }
    short PtInRect(Point pt) const { return PtInRect(pt.h, pt.v); }

    // Empty when it has no height or no width; the extents are taken without wrapping,
    // so a rectangle wider than the coordinate range is not taken for an empty one.
    short IsRectEmpty() const
    {
        return (static_cast<long>(mRect.bottom) - mRect.top < 1 || static_cast<long>(mRect.right) - mRect.left < 1)
                   ? 1
                   : 0;
    }
    short IsRectEqual(const CRectangle& other) const
    {
        return (mRect.top == other.mRect.top && mRect.left == other.mRect.left &&
                mRect.bottom == other.mRect.bottom && mRect.right == other.mRect.right)
                   ? 1
                   : 0;
    }

    // Size by handle: new height h and width w while one corner or one edge stays put.
    // A given source rectangle is copied first. The edge forms centre the free extent on
    // the old one: start + old / 2 - new / 2, both halves truncated toward zero.
    void SizeTL(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepTop, &CRectangle::KeepLeft); }
    void SizeTR(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepTop, &CRectangle::KeepRight); }
    void SizeBL(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepBottom, &CRectangle::KeepLeft); }
    void SizeBR(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepBottom, &CRectangle::KeepRight); }
    void SizeT(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepTop, &CRectangle::CentreHorizontally); }
    void SizeB(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::KeepBottom, &CRectangle::CentreHorizontally); }
    void SizeL(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::CentreVertically, &CRectangle::KeepLeft); }
    void SizeR(C h, C w, CRectangle* source = nullptr) { SizeBy(h, w, source, &CRectangle::CentreVertically, &CRectangle::KeepRight); }

private:
    // Reduces a value modulo the width of C, the way the coordinate arithmetic wraps.
    template <class V>
    static C Wrap(V value)
    {
        using U = std::make_unsigned_t<C>;
        return static_cast<C>(static_cast<U>(value));
    }
    static C Centre(C start, C oldExtent, C newExtent)
    {
        return Wrap(static_cast<long>(start) + oldExtent / 2 - newExtent / 2);
    }

    // One size-by-handle step: the vertical rule takes the new height, the horizontal one the width.
    using Keep = void (CRectangle::*)(C);
    void SizeBy(C h, C w, const CRectangle* source, Keep vertical, Keep horizontal)
    {
        Take(source);
        (this->*vertical)(h);
        (this->*horizontal)(w);
    }

    void Take(const CRectangle* source)
    {
        if (source != nullptr && source != this)
            mRect = source->mRect;
    }
    void KeepTop(C h) { mRect.bottom = Wrap(static_cast<long>(mRect.top) + h); }
    void KeepBottom(C h) { mRect.top = Wrap(static_cast<long>(mRect.bottom) - h); }
    void KeepLeft(C w) { mRect.right = Wrap(static_cast<long>(mRect.left) + w); }
    void KeepRight(C w) { mRect.left = Wrap(static_cast<long>(mRect.right) - w); }
    void CentreHorizontally(C w)
    {
        mRect.left = Centre(mRect.left, Width(), w);
        KeepLeft(w);
    }
    void CentreVertically(C h)
    {
        mRect.top = Centre(mRect.top, Height(), h);
        KeepTop(h);
    }

    R mRect;
};
