// UB_Array.h — CB_Array<T>, the growable array of plain values kept in one memory handle
// that grows by a fixed step and stays locked while the array holds elements, with an
// iteration cursor, bytewise comparison, linear search and a stable bubble sort.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "foundation/UOS_Handle.h"
#include "foundation/UZIM_Debug.h"
#include "foundation/ZIM_globale.h"

template <class T>
class CB_Array : public CZIM_Debug {
    static_assert(std::is_trivially_copyable_v<T>, "array elements are copied bytewise");

public:
    // growthStep: element slots added at each growth; anything below 1 counts as 1, so
    // a growth always makes room.
    explicit CB_Array(long growthStep) : mGrowthStep(growthStep < 1 ? 1 : static_cast<int32_t>(growthStep)) {}
    ~CB_Array() override = default;  // the storage handle frees its block

    // The storage is one owned block; a copy would have to be deep.
    CB_Array(const CB_Array&) = delete;
    CB_Array& operator=(const CB_Array&) = delete;

    // Appends a copy. When the storage cannot grow, nothing is stored and count and
    // capacity stay as they were (the memory error is in the error register).
    void Add(const T& item)
    {
        T copy = item;  // item may live in the storage, which a growth can move
        if (mCapacity <= mCount) {
            long wanted = static_cast<long>(mCount) + mGrowthStep;
            if (wanted > INT32_MAX || !ResizeStorage(wanted))
                return;
            mCapacity = static_cast<int32_t>(wanted);
        }
        ++mCount;
        Base()[mCount - 1] = copy;
    }

    // A negative index means the cursor. False, nothing written, for a bad index.
    short Set(const T& item, long index)
    {
        long at = index < 0 ? mCursor : index;
        if (at < 0 || at >= mCount)
            return 0;
        Base()[at] = item;
        return 1;
    }

    // A negative index means the cursor. A bad index is reported (INFO trace, kZIMErr_NotFound in
    // the error register) and answered with a zeroed stand-in element of this array, so
    // a careless caller reads zeros and writes nowhere that matters.
    T& Get(long index)
    {
        long at = index < 0 ? mCursor : index;
        if (at < 0 || at >= mCount) {
            ReportMissing(at);
            mMissing = T{};
            return mMissing;
        }
        return Base()[at];
    }

    // The element read as a U of the same width, e.g. a pointer kept in a long slot.
    template <class U>
    U GetAs(long index)
    {
        static_assert(sizeof(U) == sizeof(T), "GetAs reads an element as a type of the same width");
        static_assert(std::is_trivially_copyable_v<U>, "GetAs copies bytes");
        U value;
        std::memcpy(&value, &Get(index), sizeof(U));
        return value;
    }

    // Back to the initial state: no storage, count and capacity 0, cursor -1.
    virtual short Free()
    {
        mCount = 0;
        mCapacity = 0;
        mCursor = -1;
        return mStorage.Free();
    }

    // Removes the element at 0..count-1; later elements move down, the storage shrinks
    // by one element. The cursor is left as it is. An index outside the elements, or a
    // failed shrink, changes nothing and answers false.
    virtual short Delete(long index)
    {
        if (index < 0 || index >= mCount)
            return 0;
        short ok = mStorage.DelBytes(index * static_cast<long>(sizeof(T)), static_cast<long>(sizeof(T)));
        if (ok) {
            --mCapacity;
            --mCount;
        }
        mStorage.Lock();  // a shrink unlocks the block; elements stay at fixed addresses
        return ok;
    }

    // Compares the first `size` bytes of item with the element at index (bytes as
    // unsigned values): negative, 0 or positive. Sizes beyond one element are cut to
    // one element. Derived arrays override it to change what Find and Sort see.
    virtual short Compare(T& item, long index, long size)
    {
        T element = Get(index);
        if (size < 0)
            size = 0;
        if (size > static_cast<long>(sizeof(T)))
            size = static_cast<long>(sizeof(T));
        int result = std::memcmp(&item, &element, static_cast<size_t>(size));
        return static_cast<short>(result < 0 ? -1 : (result > 0 ? 1 : 0));
    }

    // The first index whose element compares equal, or -1.
    long Find(const T& item)
    {
        T probe = item;
        for (long i = 0; i < mCount; ++i) {
            if (Compare(probe, i, static_cast<long>(sizeof(T))) == 0)
                return i;
        }
        return -1;
    }

    // Ascending bubble sort by Compare; parameter is handed to Compare unchanged (a
    // byte count for the bytewise comparison). Equal elements never swap, so the order
    // of equals is kept.
    void Sort(long parameter)
    {
        if (mCount < 2)
            return;
        bool swapped = true;
        while (swapped) {
            swapped = false;
            for (long i = 0; i + 1 < mCount; ++i) {
                T copy = Base()[i];
                if (Compare(copy, i + 1, parameter) > 0) {
                    T* base = Base();  // read after Compare, which a derived class supplies
                    base[i] = base[i + 1];
                    base[i + 1] = copy;
                    swapped = true;
                }
            }
        }
    }

    long CountItems() const { return mCount; }

    // Iteration: SetupNextitem, then Nextitem in a loop with Get(-1) for the element.
    void SetupNextitem() { mCursor = -1; }
    short Nextitem()
    {
        ++mCursor;
        return (mCursor >= 0 && mCursor < mCount) ? 1 : 0;
    }
    long GetNextitem() const { return mCursor; }
    short IsCurItemLastItem() const { return mCursor + 1 == mCount ? 1 : 0; }

    // Address of the first element, valid until the next change of the storage size;
    // null while the array has no storage.
    T* GetItemsBase() { return Base(); }

    // Storage resized to n elements; count and capacity become n. Elements beyond the
    // old count hold no defined value until Set. A negative n, or storage that cannot
    // be resized, changes nothing.
    void ReSizeItems(long n)
    {
        if (n < 0 || n > INT32_MAX || !ResizeStorage(n))
            return;
        mCount = static_cast<int32_t>(n);
        mCapacity = static_cast<int32_t>(n);
    }

protected:
    T* Base() { return reinterpret_cast<T*>(mStorage.Lock()); }

    // Resizes the storage to `elements` slots and locks it again. On failure the old
    // block keeps its bytes and is locked again.
    bool ResizeStorage(long elements)
    {
        if (mStorage.SetSizeLock(elements * static_cast<long>(sizeof(T))) != nullptr)
            return true;
        mStorage.Lock();
        return false;
    }

    void ReportMissing(long index)
    {
        char text[64];
        std::snprintf(text, sizeof text, "ARRAY ITEM (%ld) NOT EXIST", index);
        DEBUGSTR(kSourceFile, __LINE__, "ARRAY ITEM (%ld) NOT EXIST", index);
        ZIM_TraceInfo(text, kSourceFile, __LINE__);
        ZIM_SetError(kZIMErr_NotFound);
    }

    static constexpr const char* kSourceFile = "zim3/Zim/Templates/UB_Array";

    CTmpHandle mStorage;      // no block until the first growth; locked while in use
    int32_t mGrowthStep = 1;  // slots added per growth, at least 1
    int32_t mCapacity = 0;    // slots the storage holds
    int32_t mCount = 0;       // slots in use
    int32_t mCursor = -1;     // iteration index; -1 before the first element
    T mMissing{};             // handed out, zeroed, for an index that does not exist
};
