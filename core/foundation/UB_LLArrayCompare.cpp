// UB_LLArrayCompare.cpp — comparing containers: the order of two items, the (tag, ID)
// signature check, and the item-by-item comparison of two trees.
#include "foundation/UB_LLArray.h"

#include <cstdio>
#include <new>

#include "foundation/OS_DataHelpers.h"
#include "foundation/UZIMUniNamedArray.h"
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

// The signatures of every item, sorted; joined into one text. Each signature is the tag and
// the ID with a separator between them and after them: written one directly after the other
// ("%ld%ld"), tag 1500 with ID 7 and tag 1 with ID 5007 would both read "15007", and two
// different containers would pass for equal.
bool SortedSignatures(CB_LLArray* a, CString& joined)
{
    CZIMUniNamedArray names(1);
    if (names.IsConstructFailed())
        return false;
    for (CB_LLItem* item = a->GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        char signature[48];
        snprintf(signature, sizeof signature, "%ld:%ld;", typed->GetType(), typed->GetID());
        ZIM_UNIVERSAL_NAMED_DATA_REC rec{};
        rec.type = kZIMNamedData_Freed;  // the name alone is the entry; duplicates are kept
        if (!names.AddData(signature, &rec))
            return false;
    }
    if (joined.Set(ZIM_Lit("")) != 0)
        return false;
    names.SetupNextName();
    while (names.NextName()) {
        if (joined.Add(names.GetDataName(-1)) != 0)
            return false;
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
    CString mine;
    CString theirs;
    if (!SortedSignatures(this, mine) || !SortedSignatures(other, theirs)) {
        ZIM_TraceFileLine(kSourceFile, __LINE__);
        return 1;  // what could not be compared is not reported equal
    }
    return ZIM_StrCmp(mine.Get(), theirs.Get(), 0);
}

short CB_LLArray::Compare(CB_LLArray* other)
{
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
