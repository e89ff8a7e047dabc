// UStackReaderSort.cpp — CStackReaderSort: the lazily rebuilt, sorted index over the records'
// key texts, binary search through it, and the process-wide sorter behind the callbacks.
#include "foundation/UStackReaderSort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "foundation/ZIM_CString.h"

namespace {
constexpr long kTrailerSize = static_cast<long>(sizeof(ZIM_StackTrailer));
constexpr long kEntrySize = static_cast<long>(sizeof(ZIM_StackIndexEntry));

short SignOf(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// Puts a sorter in use for one sort or search and puts the previous one back afterwards, so
// a compare operation that itself sorts or searches another sorter leaves this one in use.
class SorterInUse {
public:
    explicit SorterInUse(CStackReaderSort* sorter) : mPrevious(_CStackReaderSortInstanz_)
    {
        _CStackReaderSortInstanz_ = sorter;
    }
    ~SorterInUse() { _CStackReaderSortInstanz_ = mPrevious; }
    SorterInUse(const SorterInUse&) = delete;
    SorterInUse& operator=(const SorterInUse&) = delete;

private:
    CStackReaderSort* mPrevious;
};
}  // namespace

CStackReaderSort* _CStackReaderSortInstanz_ = nullptr;

int _CStackReaderSortCompare_(const void* a, const void* b)
{
    if (_CStackReaderSortInstanz_ == nullptr)
        return 0;
    const auto* ea = static_cast<const ZIM_StackIndexEntry*>(a);
    const auto* eb = static_cast<const ZIM_StackIndexEntry*>(b);
    return _CStackReaderSortInstanz_->doCompare(ea->data, eb->data);
}

int _CStackReaderSortFind_(const void* key, const void* entry)
{
    if (_CStackReaderSortInstanz_ == nullptr)
        return 0;
    const auto* e = static_cast<const ZIM_StackIndexEntry*>(entry);
    return _CStackReaderSortInstanz_->doCompareFind(static_cast<char*>(const_cast<void*>(key)), e->data);
}

CStackReaderSort::CStackReaderSort(long keyOffset, short& ok, short caseSensitive)
    : CStackReader(ok), mCaseSensitive(caseSensitive), mKeyOffset(keyOffset)
{
    ok = 1;
}

CStackReaderSort::CStackReaderSort(long keyOffset, char** handle, short caseSensitive)
    : CStackReader(handle), mCaseSensitive(caseSensitive), mKeyOffset(keyOffset)
{
}

CStackReaderSort::CStackReaderSort(CStackReaderSort& other)
    : CZIM_Debug(), CStackReader(other), mCaseSensitive(other.mCaseSensitive), mKeyOffset(other.mKeyOffset)
{
}

CStackReaderSort::~CStackReaderSort()
{
    UnlockIndex();
    mIndex.Free();
    Free();
}

short CStackReaderSort::doCompare(char* a, char* b)
{
    char* ka = a + mKeyOffset;
    char* kb = b + mKeyOffset;
    if (mCaseSensitive == 0)
        return ZIM_StrCmp(ka, kb, 1);
    return SignOf(strcmp(ka, kb));
}

short CStackReaderSort::doCompareFind(char* key, char* record)
{
    char* kr = record + mKeyOffset;
    if (mCaseSensitive == 0)
        return ZIM_StrCmp(key, kr, 1);
    return SignOf(strcmp(key, kr));
}

long CStackReaderSort::IndexCount()
{
    if (mIndex.Get_OS_Handle() == nullptr)
        return 0;
    return mIndex.GetSize() / kEntrySize;
}

ZIM_StackIndexEntry* CStackReaderSort::IndexEntries()
{
    if (mIndex.Get_OS_Handle() == nullptr)
        return nullptr;
    LockIndex();
    return reinterpret_cast<ZIM_StackIndexEntry*>(mIndex.Get_OS_Ptr());
}

void CStackReaderSort::Invalidate()
{
    UnlockIndex();
    Unlock();
    mIndexValid = 0;
}

void CStackReaderSort::LockIndex()
{
    mIndexLocked = mIndex.Lock() != nullptr ? 1 : 0;
}

void CStackReaderSort::UnlockIndex()
{
    mIndex.Unlock();
    mIndexLocked = 0;
    mSorted = nullptr;
    mSortedCount = 0;
}

short CStackReaderSort::Add(void* data, long size, unsigned long type, short& ok)
{
    Invalidate();
    return Push(data, size, type, ok);
}

short CStackReaderSort::AddRecordsOf(CStackReaderSort& from, short& ok)
{
    ok = 1;
    const long bytes = from.StackSize();
    if (bytes == 0)
        return 1;  // nothing to add: the index stays as it is
    ok = 0;
    Invalidate();
    const long old = StackSize();
    char* base = SetSizeLock(old + bytes);
    // Only this block was resized: the other one lies where it was (it may be this one).
    char* source = from.Get_OS_Handle() != nullptr ? from.Get_OS_Ptr() : nullptr;
    if (base == nullptr || source == nullptr)
        return 0;
    long at = old;
    long end = bytes;
    ZIM_StackTrailer trailer;
    while (end > 0 && TrailerIn(source, bytes, end, trailer)) {
        const long record = trailer.size + kTrailerSize;
        memcpy(base + at, source + end - record, static_cast<size_t>(record));
        at += record;
        end -= record;
    }
    // A broken trailer ends the records as a walk over them ends: what lies below it is left.
    if (at != old + bytes)
        SetSize(at);
    ok = 1;
    return 1;
}

short CStackReaderSort::Delete(void* key)
{
    ZIM_StackIndexEntry* entry = BSearch__(key);
    if (entry == nullptr)
        return 0;
    // The block is locked while the index is valid, so the entry's address lies in it.
    const long offset = entry->data - Get_OS_Ptr();
    const long size = entry->size;
    Invalidate();
    DelBytes(offset, size + kTrailerSize);
    Unlock();
    return 0;
}

short CStackReaderSort::QuickSort(short keepAsItIs)
{
    if (keepAsItIs == 0 && !mIndexValid) {
        UnlockIndex();
        // Every record is indexed, however many there are: lookups must see them all.
        const long count = HowMuchElements();
        char* base = count > 0 ? Lock() : nullptr;
        if ((count > 0 && base == nullptr) || !mIndex.SetSize(count * kEntrySize)) {
            // Without an index nothing is found; the next sorted access tries again.
            mIndex.Free();
            return 0;
        }
        ZIM_StackIndexEntry* entries = IndexEntries();
        if (count > 0 && entries == nullptr) {
            mIndex.Free();
            return 0;
        }
        const long total = StackSize();
        long end = total;
        ZIM_StackTrailer trailer;
        for (long i = 0; i < count && TrailerIn(base, total, end, trailer); ++i) {
            end -= trailer.size + kTrailerSize;
            entries[i].data = base + end;
            entries[i].size = trailer.size;
        }
        if (count > 1) {
            // A stable sort, as the C library's merge sort was: records whose keys compare
            // equal keep the order the stack gives them. The compare is called directly.
            SorterInUse inUse(this);
            std::stable_sort(entries, entries + count, [this](const ZIM_StackIndexEntry& a, const ZIM_StackIndexEntry& b) {
                return doCompare(a.data, b.data) < 0;
            });
        }
        mIndexValid = 1;
        if (mIndexLocked != 0) {
            mSorted = entries;
            mSortedCount = count;
        }
    }
    return IndexCount() > 0 ? 1 : 0;
}

long CStackReaderSort::CountItems()
{
    // A valid index, still locked where its sort left it, holds every record: a cursor that
    // asks the count at every step does not ask the block each time.
    if (mIndexValid && mSorted != nullptr)
        return mSortedCount;
    if (StackEmpty())
        return 0;
    QuickSort(0);
    return IndexCount();
}

char* CStackReaderSort::GetItem(long i)
{
    // A valid index, still locked where its sort left it, is read as it is.
    if (mIndexValid && mSorted != nullptr)
        return i >= 0 && i < mSortedCount ? mSorted[i].data : nullptr;
    QuickSort(0);
    // Outside the index there is no record: the index block is never read past its end.
    if (i < 0 || i >= IndexCount())
        return nullptr;
    ZIM_StackIndexEntry* entries = IndexEntries();
    return entries != nullptr ? entries[i].data : nullptr;
}

ZIM_StackIndexEntry* CStackReaderSort::BSearch__(void* key)
{
    if (key == nullptr || !QuickSort(0))
        return nullptr;
    ZIM_StackIndexEntry* entries = IndexEntries();
    if (entries == nullptr)
        return nullptr;
    SorterInUse inUse(this);
    return static_cast<ZIM_StackIndexEntry*>(bsearch(key, entries, static_cast<size_t>(IndexCount()),
                                                     sizeof(ZIM_StackIndexEntry), _CStackReaderSortFind_));
}

char* CStackReaderSort::BSearch(void* key)
{
    ZIM_StackIndexEntry* entry = BSearch__(key);
    return entry != nullptr ? entry->data : nullptr;
}
