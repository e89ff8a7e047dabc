// UGeometry.cpp — arithmetic of rectangles and matrices, and the UID list's edits.
#include "layouthost/LHTypes.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lh {

PMRect PMRect::Union(const PMRect& o) const
{
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

PMMatrix PMMatrix::Translation(PMReal dx, PMReal dy)
{
    PMMatrix m;
    m.tx = dx;
    m.ty = dy;
    return m;
}

PMMatrix PMMatrix::Rotation(PMReal degrees)
{
    // The page's y axis points down, so a rotation the user sees as counter-clockwise
    // turns x towards -y.
    PMReal r = degrees * M_PI / 180.0;
    PMReal cs = std::cos(r), sn = std::sin(r);
    // Keep quarter turns exact so that rotated bounds do not pick up 1e-17 noise.
    if (std::fmod(degrees, 90.0) == 0) {
        cs = std::round(cs);
        sn = std::round(sn);
    }
    PMMatrix m;
    m.a = cs;
    m.b = -sn;
    m.c = sn;
    m.d = cs;
    return m;
}

PMMatrix PMMatrix::Scale(PMReal sx, PMReal sy)
{
    PMMatrix m;
    m.a = sx;
    m.d = sy;
    return m;
}

PMPoint PMMatrix::Apply(PMPoint p) const
{
    return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty};
}

PMRect PMMatrix::ApplyToBounds(const PMRect& r) const
{
    PMPoint p[4] = {Apply({r.left, r.top}), Apply({r.right, r.top}), Apply({r.left, r.bottom}), Apply({r.right, r.bottom})};
    PMRect out{p[0].x, p[0].y, p[0].x, p[0].y};
    for (const PMPoint& q : p)
        out = out.Union({q.x, q.y, q.x, q.y});
    return out;
}

PMMatrix PMMatrix::Then(const PMMatrix& n) const
{
    PMMatrix m;
    m.a = n.a * a + n.c * b;
    m.b = n.b * a + n.d * b;
    m.c = n.a * c + n.c * d;
    m.d = n.b * c + n.d * d;
    m.tx = n.a * tx + n.c * ty + n.tx;
    m.ty = n.b * tx + n.d * ty + n.ty;
    return m;
}

PMMatrix PMMatrix::Inverse() const
{
    PMReal det = a * d - b * c;
    if (det == 0)
        return PMMatrix();
    PMMatrix m;
    m.a = d / det;
    m.b = -b / det;
    m.c = -c / det;
    m.d = a / det;
    m.tx = -(m.a * tx + m.c * ty);
    m.ty = -(m.b * tx + m.d * ty);
    return m;
}

PMReal PMMatrix::RotationAngle() const
{
    PMReal deg = std::atan2(-b, a) * 180.0 / M_PI;
    return deg == -180.0 ? 180.0 : deg;
}

PMReal PMMatrix::XScale() const { return std::hypot(a, b); }
PMReal PMMatrix::YScale() const { return std::hypot(c, d); }

void UIDList::Insert(UID uid, long index)
{
    index = std::clamp(index, 0L, Length());
    mUIDs.insert(mUIDs.begin() + index, uid);
}

void UIDList::Remove(long index)
{
    if (index >= 0 && index < Length())
        mUIDs.erase(mUIDs.begin() + index);
}

long UIDList::Location(UID uid) const
{
    auto it = std::find(mUIDs.begin(), mUIDs.end(), uid);
    return it == mUIDs.end() ? -1 : static_cast<long>(it - mUIDs.begin());
}

bool UIDList::Contains(UID uid) const
{
    // Eight UIDs are compared at a time: a page's expansion asks this of every item against
    // the page's whole list, where a search that stops at each would test them one by one.
    const UID* at = mUIDs.data();
    const size_t n = mUIDs.size();
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi32(static_cast<int>(uid));
    for (; i + 8 <= n; i += 8) {
        const __m128i low = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i)), wanted);
        const __m128i high = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + i + 4)), wanted);
        if (_mm_movemask_epi8(_mm_or_si128(low, high)) != 0)
            return true;
    }
#endif
    for (; i < n; ++i)
        if (at[i] == uid)
            return true;
    return false;
}

}  // namespace lh
