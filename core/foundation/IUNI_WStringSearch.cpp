// IUNI_WStringSearch.cpp — the UTF-16 engine's plain search and editing by content: find
// forward and backward, replace once and everywhere, character translation, the
// not-in-set searches and trimming.
#include <cstring>

#include "foundation/IUNI_WString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {

bool InSet(unsigned short unit, const unsigned short* set)
{
    for (; *set != 0; ++set) {
        if (*set == unit)
            return true;
    }
    return false;
}

// Units of text before its zero unit, counting no further than max units.
long UnitsBefore(const unsigned short* text, long max)
{
    long n = 0;
    while (n < max && text[n] != 0)
        ++n;
    return n;
}

// Whether a search can run: a text to search in and one to find; n, when negative, becomes
// the length of what.
bool CanSearch(const unsigned short* buffer, unsigned short* what, long& n)
{
    if (what == nullptr || buffer == nullptr)
        return false;
    if (n < 0)
        n = ZIM_StrLenW(what);
    return true;
}

}  // namespace

long IUNI_WString::Find(long start, unsigned short* what, long n, short ignoreCase)
{
    if (!CanSearch(mBuffer, what, n))
        return -1;
    long len = Len();
    // A start outside the text would compare units before or after it.
    if (n == 0 || start < 0 || start > len || n > len - start)
        return -1;
    for (long at = start; at <= len - n; ++at) {
        if (ZIM_StrCmpMaxW(mBuffer + at, what, n, ignoreCase) == 0)
            return at;
    }
    return -1;
}

long IUNI_WString::FindBackward(long start, unsigned short* what, long n, short ignoreCase)
{
    if (!CanSearch(mBuffer, what, n))
        return -1;
    long len = Len();
    if (n == 0)
        return start < 0 ? len : -1;  // the empty text is found only at the very end
    if (n > len || len < start)
        return -1;
    // A window that starts later than len - n cannot hold the text, so the walk begins there.
    long at = start < 0 || start > len - n ? len - n : start;
    for (; at >= 0; --at) {
        if (ZIM_StrCmpMaxW(mBuffer + at, what, n, ignoreCase) == 0)
            return at;
    }
    return -1;
}

long IUNI_WString::Replace(long start, unsigned short* what, unsigned short* with, short ignoreCase)
{
    return Replace(start, what, -1, with, -1, ignoreCase);
}

long IUNI_WString::Replace(long start, unsigned short* what, long whatLen, unsigned short* with, long withLen,
                           short ignoreCase)
{
    if (mBuffer == nullptr)
        return -1;
    if (whatLen < 0)
        whatLen = what != nullptr ? ZIM_StrLenW(what) : 0;
    if (whatLen == 0)
        return -1;
    // Never more units than `with` holds before its end, and nothing from a null text.
    if (with == nullptr)
        withLen = 0;
    else
        withLen = withLen < 0 ? ZIM_StrLenW(with) : UnitsBefore(with, withLen);

    long len = Len();
    long pos;
    if (what != nullptr) {
        pos = Find(start, what, whatLen, ignoreCase);
    } else {
        // The whatLen units at start are replaced without searching; they must lie in the text.
        if (start < 0 || start > len || whatLen > len - start)
            return -1;
        pos = start;
    }
    if (pos < 0)
        return pos;

    if (PointsIntoStorage(with)) {
        // The replacement would move with the tail or the block: work from a copy of it.
        IUNI_WString copy;
        if (copy.IsConstructFailed() || copy.Set(with, withLen) != 0)
            return -1;
        return Replace(pos, nullptr, whatLen, copy.Get(), copy.Len(), 0);
    }

    if (withLen > whatLen) {
        long needed = len + 1 + (withLen - whatLen);
        // Growth failure leaves the text as it was; the register holds -108.
        if (needed >= Capacity() && SetSize(needed + 256) != 0)
            return -1;
    }
    if (withLen != whatLen)
        memmove(mBuffer + pos + withLen, mBuffer + pos + whatLen, static_cast<size_t>(len - pos - whatLen + 1) * 2);
    if (withLen > 0)
        memcpy(mBuffer + pos, with, static_cast<size_t>(withLen) * 2);
    return pos + withLen;
}

long IUNI_WString::ReplaceAll(long start, unsigned short* what, unsigned short* with, short ignoreCase)
{
    if (what == nullptr || mBuffer == nullptr)
        return 0;
    // Texts from our own storage change with the first replacement (and may move with the
    // block): every round searches and inserts copies of them.
    IUNI_WString whatCopy;
    IUNI_WString withCopy;
    if (PointsIntoStorage(what)) {
        if (whatCopy.IsConstructFailed() || whatCopy.Set(what, -1) != 0)
            return 0;
        what = whatCopy.Get();
    }
    if (PointsIntoStorage(with)) {
        if (withCopy.IsConstructFailed() || withCopy.Set(with, -1) != 0)
            return 0;
        with = withCopy.Get();
    }
    long count = 0;
    for (long at = start;;) {
        at = Replace(at, what, -1, with, -1, ignoreCase);
        if (at < 0)
            break;
        ++count;  // each round continues behind the inserted text, so it cannot loop forever
    }
    return count;
}

void IUNI_WString::ReplaceArray(unsigned short* from, unsigned short* to)
{
    if (from == nullptr || to == nullptr || mBuffer == nullptr)
        return;
    // Only pairs that both lists hold: a shorter `to` is never read past its end.
    long pairs = ZIM_StrLenW(from);
    long toLen = ZIM_StrLenW(to);
    if (toLen < pairs)
        pairs = toLen;
    long len = Len();
    for (long i = 0; i < len; ++i) {
        unsigned short unit = mBuffer[i];
        // The walk goes on with each new value, so translations chain (a to b, b to c: a ends as c).
        for (long k = 0; k < pairs; ++k) {
            if (unit == from[k])
                unit = to[k];
        }
        mBuffer[i] = unit;
    }
}

long IUNI_WString::FindCharsNotEqu(unsigned short* set)
{
    if (set == nullptr)
        return -1;
    long len = Len();
    for (long i = 0; i < len; ++i) {
        if (!InSet(mBuffer[i], set))
            return i;
    }
    return -1;
}

long IUNI_WString::FindCharsNotEquBackward(unsigned short* set)
{
    if (set == nullptr)
        return -1;
    for (long i = Len() - 1; i >= 0; --i) {
        if (!InSet(mBuffer[i], set))
            return i;
    }
    return -1;
}

long IUNI_WString::LeftTrimChars(unsigned short* set)
{
    long first = FindCharsNotEqu(set);
    if (first < 0)
        return -1;
    ShiftLeft(first);
    return first;
}

long IUNI_WString::RightTrimChars(unsigned short* set)
{
    long last = FindCharsNotEquBackward(set);
    if (last < 0)
        return -1;
    mBuffer[last + 1] = 0;
    return last;
}

long IUNI_WString::TrimChars(unsigned short* set)
{
    RightTrimChars(set);
    return LeftTrimChars(set);
}
