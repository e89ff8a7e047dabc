// UB_LLArrayCompare.cpp — comparing containers: the order of two items, the (tag, ID)
// signature check, and the item-by-item comparison of two trees.
#include "foundation/UB_LLArray.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/OS_DataHelpers.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

// Answer for kinds whose values have no order.
constexpr short kNotComparable = -300;

template <class T>
short Order(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <class Item>
auto NumberOf(CX_LLTypeBase* item)
{
    return static_cast<Item*>(item)->GetPayload()->Get()->Get();
}

short CompareBlobs(CStreamHandle* a, CStreamHandle* b)
{
    long sizeA = a->Get_OS_Handle() != nullptr ? a->GetSize() : 0;
    long sizeB = b->Get_OS_Handle() != nullptr ? b->GetSize() : 0;
    if (sizeA != sizeB)
        return sizeA < sizeB ? -1 : 1;
    if (sizeA == 0)
        return 0;
    short lockedA = a->IsLocked();
    short lockedB = b->IsLocked();
    char* pa = a->Lock();
    char* pb = b->Lock();
    short result = pa != nullptr && pb != nullptr ? OS_BlockCompare(pa, pb, sizeA) : 1;
    if (!lockedA)
        a->Unlock();
    if (!lockedB)
        b->Unlock();
    return result;
}

// One item's signature: its tag and its ID, each followed by a separator ("tag:id;"). Written
// one directly after the other, tag 1500 with ID 7 and tag 1 with ID 5007 would both read
// "15007", and two different containers would pass for equal.
struct Signature {
    char text[48];
    unsigned char length;
};

Signature SignatureOf(CX_LLTypeBase* item)
{
    Signature s{};
    char* end = s.text + sizeof s.text;
    char* p = std::to_chars(s.text, end, item->GetType()).ptr;
    *p++ = ':';
    p = std::to_chars(p, end, item->GetID()).ptr;
    *p++ = ';';
    s.length = static_cast<unsigned char>(p - s.text);
    return s;
}

// The signatures of every item, in byte order of their texts; duplicates are kept. Small
// containers keep them in place, larger ones in a block of their own.
class SortedSignatures {
public:
    explicit SortedSignatures(CB_LLArray* a)
    {
        for (CB_LLItem* item = a->GetFirst(); item != nullptr; item = item->GetNext())
            ++mCount;
        if (mCount > kInPlace) {
            mHeap.reset(new (std::nothrow) Signature[static_cast<size_t>(mCount)]);
            if (mHeap == nullptr) {
                ZIM_TraceNewFailed(kSourceFile, __LINE__);
                mCount = 0;
                mFailed = true;
                return;
            }
        }
        Signature* out = Items();
        for (CB_LLItem* item = a->GetFirst(); item != nullptr; item = item->GetNext())
            *out++ = SignatureOf(static_cast<CX_LLTypeBase*>(item));
        std::sort(Items(), Items() + mCount, [](const Signature& x, const Signature& y) {
            const int order = memcmp(x.text, y.text, std::min(x.length, y.length));
            return order != 0 ? order < 0 : x.length < y.length;
        });
    }

    bool Failed() const { return mFailed; }
    long Count() const { return mCount; }
    const Signature& operator[](long i) const { return mHeap != nullptr ? mHeap[i] : mLocal[i]; }

private:
    static constexpr long kInPlace = 16;
    Signature* Items() { return mHeap != nullptr ? mHeap.get() : mLocal; }

    Signature mLocal[kInPlace];
    std::unique_ptr<Signature[]> mHeap;
    long mCount = 0;
    bool mFailed = false;
};

// The order of the two lists' signatures joined into one text each, found without joining
// them: the texts are walked byte by byte, as a text comparison would.
short CompareJoined(const SortedSignatures& a, const SortedSignatures& b)
{
    long ia = 0, ib = 0;  // the signature
    long pa = 0, pb = 0;  // the byte in it
    for (;;) {
        const bool endA = ia == a.Count();
        const bool endB = ib == b.Count();
        if (endA || endB)
            return endA && endB ? 0 : (endA ? -1 : 1);
        const unsigned char ca = static_cast<unsigned char>(a[ia].text[pa]);
        const unsigned char cb = static_cast<unsigned char>(b[ib].text[pb]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (++pa == a[ia].length) {
            ++ia;
            pa = 0;
        }
        if (++pb == b[ib].length) {
            ++ib;
            pb = 0;
        }
    }
}

// True when both lists hold items of the same tags, IDs and values in the same order, nested
// arrays alike, found in one walk: the common case of a container against its own copy. Each
// item then has an equal item at its own place in the other list, so the full comparison,
// which matches every item to the first unmatched equal one, would also answer 0. Anything
// else answers false and is left to the full comparison.
bool SameInOrder(CB_LLArray* a, CB_LLArray* b)
{
    // Tags and IDs first: lists that differ there cost one shallow walk, never a deep one.
    CB_LLItem* x = a->GetFirst();
    CB_LLItem* y = b->GetFirst();
    for (; x != nullptr && y != nullptr; x = x->GetNext(), y = y->GetNext()) {
        CX_LLTypeBase* typedX = static_cast<CX_LLTypeBase*>(x);
        CX_LLTypeBase* typedY = static_cast<CX_LLTypeBase*>(y);
        if (typedX->GetType() != typedY->GetType() || typedX->GetID() != typedY->GetID())
            return false;
    }
    if (x != nullptr || y != nullptr)
        return false;
    for (x = a->GetFirst(), y = b->GetFirst(); x != nullptr; x = x->GetNext(), y = y->GetNext()) {
        CX_LLTypeBase* typedX = static_cast<CX_LLTypeBase*>(x);
        CX_LLTypeBase* typedY = static_cast<CX_LLTypeBase*>(y);
        if (typedX->GetType() == kZIMTag_Array) {
            CB_LLArray* nestedA = static_cast<CX_LLArray*>(typedX)->GetValue<CB_LLArray*>();
            CB_LLArray* nestedB = static_cast<CX_LLArray*>(typedY)->GetValue<CB_LLArray*>();
            if (nestedA == nullptr || nestedB == nullptr ? nestedA != nestedB : !SameInOrder(nestedA, nestedB))
                return false;
        } else if (a->CompareItem(typedX, typedY) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace

short CB_LLArray::CompareItem(CX_LLTypeBase* a, CX_LLTypeBase* b)
{
    if (a == nullptr && b == nullptr)
        return -100;
    if (a == nullptr)
        return -1;
    if (b == nullptr)
        return 1;
    long tagA = a->GetType();
    long tagB = b->GetType();
    if (tagA != tagB)
        return tagA < tagB ? -1 : 1;
    switch (tagA) {
    case kZIMTag_Int16:
        return Order(NumberOf<CX_LLInt16>(a), NumberOf<CX_LLInt16>(b));
    case kZIMTag_Uint16:
        return Order(NumberOf<CX_LLUint16>(a), NumberOf<CX_LLUint16>(b));
    case kZIMTag_Int32:
        return Order(static_cast<int32_t>(NumberOf<CX_LLInt32>(a)), static_cast<int32_t>(NumberOf<CX_LLInt32>(b)));
    case kZIMTag_Uint32:
        // Both 32-bit kinds are ordered as signed 32-bit numbers.
        return Order(static_cast<int32_t>(static_cast<uint32_t>(NumberOf<CX_LLUint32>(a))),
                     static_cast<int32_t>(static_cast<uint32_t>(NumberOf<CX_LLUint32>(b))));
    case kZIMTag_CString:
        return ZIM_StrCmp(static_cast<CX_LLCString*>(a)->GetPayload()->Get()->Get(),
                          static_cast<CX_LLCString*>(b)->GetPayload()->Get()->Get(), 0);
    case kZIMTag_CWString:
        // The whole of both texts: comparing only as many units as the first has would call
        // "ab" equal to "abc", and containers with different texts equal.
        return ZIM_StrCmpW(static_cast<CX_LLCWString*>(a)->GetPayload()->Get()->Get(),
                           static_cast<CX_LLCWString*>(b)->GetPayload()->Get()->Get(), 0);
    case kZIMTag_Blob:
        return CompareBlobs(static_cast<CX_LLStreamHandle*>(a)->GetPayload()->Get(),
                            static_cast<CX_LLStreamHandle*>(b)->GetPayload()->Get());
    case kZIMTag_Array: {
        CB_LLArray* nestedA = static_cast<CX_LLArray*>(a)->GetValue<CB_LLArray*>();
        CB_LLArray* nestedB = static_cast<CX_LLArray*>(b)->GetValue<CB_LLArray*>();
        if (nestedA == nullptr || nestedB == nullptr)
            return nestedA == nestedB ? 0 : (nestedA == nullptr ? -1 : 1);
        return nestedA->Compare(nestedB);
    }
    case kZIMStream_EndOfArray:
        return 0;
    default:
        return kNotComparable;
    }
}

short CB_LLArray::CompareNameType(CB_LLArray* other)
{
    if (other == nullptr)
        return 1;
    SortedSignatures mine(this);
    SortedSignatures theirs(other);
    if (mine.Failed() || theirs.Failed())
        return 1;  // what could not be compared is not reported equal
    return CompareJoined(mine, theirs);
}

short CB_LLArray::Compare(CB_LLArray* other)
{
    if (other != nullptr && SameInOrder(this, other))
        return 0;
    short result = CompareNameType(other);
    if (result != 0)
        return result;
    // Each item of other matches one item of this container at most: otherwise two equal
    // items here could both match a single item there, and [1:5, 1:5] would equal [1:5, 1:6].
    long count = 0;
    for (CB_LLItem* y = other->GetFirst(); y != nullptr; y = y->GetNext())
        ++count;
    bool* used = new (std::nothrow) bool[count > 0 ? count : 1]();
    if (used == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return 1;
    }
    for (CB_LLItem* x = GetFirst(); x != nullptr && result == 0; x = x->GetNext()) {
        CX_LLTypeBase* typedX = static_cast<CX_LLTypeBase*>(x);
        short last = 1;  // when other has no unmatched item of x's tag and ID
        bool matched = false;
        long index = 0;
        for (CB_LLItem* y = other->GetFirst(); y != nullptr && !matched; y = y->GetNext(), ++index) {
            CX_LLTypeBase* typedY = static_cast<CX_LLTypeBase*>(y);
            if (used[index] || typedY->GetType() != typedX->GetType() || typedY->GetID() != typedX->GetID())
                continue;
            short order = CompareItem(typedX, typedY);
            if (order == 0) {
                used[index] = true;
                matched = true;
            } else {
                last = order;
            }
        }
        if (!matched)
            result = last;
    }
    delete[] used;
    return result;
}
