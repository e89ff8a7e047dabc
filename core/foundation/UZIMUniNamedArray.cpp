// UZIMUniNamedArray.cpp — CZIMUniNamedArray: typed entries by name in a sorted record stack,
// their freeing by kind, renaming, iteration in name order and the $NAME$ substitution.
#include "foundation/UZIMUniNamedArray.h"

#include <cstdio>
#include <cstring>
#include <new>

#include <CoreServices/MacMemory.h>

#include "foundation/UStackReaderSort.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/UZIMUniNamedArray";

// Records are padded to whole multiples of this, so every record (and its pointer field)
// lies aligned in the block: the 8-byte trailers keep the alignment of the next record.
constexpr long kRecordAlign = static_cast<long>(alignof(ZIM_UNIVERSAL_NAMED_DATA_REC));
static_assert(kRecordAlign <= 8, "records stay aligned behind 8-byte trailers");

// A name is usable when it is there; a missing one is recorded as kZIMErr_BadName.
short IsUsableName(char* name)
{
    if (name != nullptr)
        return 1;
    ZIM_SetError(static_cast<unsigned short>(kZIMErr_BadName));
    return 0;
}

// A name as the array keeps it: its first kZIMNamedArrayMaxName bytes. A longer name is cut,
// when it is stored and when it is looked up alike, so it finds its entry again (names that
// agree in those bytes are one name); a shorter one is used as it is, without a copy.
class StoredName {
public:
    explicit StoredName(char* name) : mName(name)
    {
        const size_t max = static_cast<size_t>(kZIMNamedArrayMaxName);
        if (name == nullptr || strnlen(name, max + 1) <= max)
            return;
        memcpy(mCut, name, max);
        mCut[max] = 0;
        mName = mCut;
    }
    StoredName(const StoredName&) = delete;
    StoredName& operator=(const StoredName&) = delete;

    char* Get() { return mName; }

private:
    char* mName;
    char mCut[kZIMNamedArrayMaxName + 1];
};

// The record's type and value without its name.
ZIM_UNIVERSAL_NAMED_DATA_REC ValueOf(const ZIM_UNIVERSAL_NAMED_DATA_REC& rec)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC copy{};
    copy.type = rec.type;
    copy.data = rec.data;
    copy.value = rec.value;
    return copy;
}

// A new string holding text for an entry; null (a failed allocation is traced) when it could
// not be made whole.
CString* NewText(char* text)
{
    CString* s = new (std::nothrow) CString(text);
    if (s == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    if (s->IsConstructFailed()) {
        delete s;
        return nullptr;
    }
    return s;
}

}  // namespace

CZIMUniNamedArray::CZIMUniNamedArray(short caseSensitive) : mCaseSensitive(caseSensitive)
{
    mIndex = NewIndex();
    if (mIndex == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        SetConstructFailed();
    }
}

CZIMUniNamedArray::~CZIMUniNamedArray()
{
    FreeEntries();
    delete mIndex;
    mIndex = nullptr;
}

CStackReaderSort* CZIMUniNamedArray::NewIndex()
{
    short ok = 0;
    CStackReaderSort* index = new (std::nothrow) CStackReaderSort(kZIMNamedDataNameOffset, ok, mCaseSensitive);
    if (index != nullptr && !ok) {
        delete index;
        index = nullptr;
    }
    return index;
}

void CZIMUniNamedArray::doDisposeArrayItemData()
{
    DisposeData();
}

void CZIMUniNamedArray::FreeData(ZIM_UNIVERSAL_NAMED_DATA_REC* rec)
{
    if (rec == nullptr || mKeepData)
        return;
    switch (rec->type) {
    case kZIMNamedData_CString:
        delete static_cast<CString*>(rec->data);
        break;
    case kZIMNamedData_Handle:
        if (rec->data != nullptr)
            DisposeHandle(static_cast<Handle>(rec->data));
        break;
    case kZIMNamedData_StackReader:
        if (auto* stack = static_cast<CStackReader*>(rec->data)) {
            stack->Free();
            delete stack;
        }
        break;
    case kZIMNamedData_Item:
        if (auto* item = static_cast<CZIMUniNamedArrayItem*>(rec->data)) {
            item->doDisposeArrayItemData();
            delete item;
        }
        break;
    default:
        // Kind 1 holds nothing; unknown kinds are not ours to free.
        return;
    }
    rec->type = kZIMNamedData_Freed;
    rec->data = nullptr;
    rec->value = 0;
}

// ---------------------------------------------------------------------------------------
// Strings

short CZIMUniNamedArray::AddAsCString(char* name, char* text, short onlyIfNew)
{
    if (onlyIfNew && Exist(name))
        return 1;
    if (!IsUsableName(name))
        return 0;
    CString* s = NewText(text);
    if (s == nullptr)
        return 0;
    ZIM_UNIVERSAL_NAMED_DATA_REC rec{};
    rec.type = kZIMNamedData_CString;
    rec.data = s;
    if (!AddData(name, &rec)) {
        delete s;
        return 0;
    }
    return 1;
}

short CZIMUniNamedArray::SetAsCString(char* name, char* text, short addIfMissing)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
    if (rec == nullptr)
        return addIfMissing ? AddAsCString(name, text, 1) : 0;
    if (rec->type == kZIMNamedData_CString && rec->data != nullptr)
        return static_cast<CString*>(rec->data)->Set(text) == 0 ? 1 : 0;
    // The new string is made first, so a failed allocation leaves the entry as it was.
    CString* s = NewText(text);
    if (s == nullptr)
        return 0;
    FreeData(rec);
    rec->type = kZIMNamedData_CString;
    rec->data = s;
    return 1;
}

short CZIMUniNamedArray::SetAsLong(char* name, long value, short addIfMissing)
{
    char buf[32];
    snprintf(buf, sizeof buf, "%ld", value);
    return SetAsCString(name, buf, addIfMissing);
}

CString* CZIMUniNamedArray::GetAsCString(char* name)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
    if (rec == nullptr || rec->type != kZIMNamedData_CString)
        return nullptr;
    return static_cast<CString*>(rec->data);
}

short CZIMUniNamedArray::GetAsCString(char* name, CString& out)
{
    out.SetNil();
    CString* s = GetAsCString(name);
    if (s == nullptr)
        return 0;
    return out.Set(s->Get()) == 0 ? 1 : 0;
}

long CZIMUniNamedArray::GetAsLong(char* name, long deflt)
{
    CString* s = GetAsCString(name);
    return s != nullptr ? s->ToLong() : deflt;
}

// ---------------------------------------------------------------------------------------
// Record stacks and objects

CStackReader* CZIMUniNamedArray::AddAsCStackReader(char* name)
{
    if (!IsUsableName(name))
        return nullptr;
    short ok = 0;
    CStackReader* stack = new (std::nothrow) CStackReader(ok);
    if (stack == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    ZIM_UNIVERSAL_NAMED_DATA_REC rec{};
    rec.type = kZIMNamedData_StackReader;
    rec.data = stack;
    if (stack->IsConstructFailed() || !AddData(name, &rec)) {
        stack->Free();
        delete stack;
        return nullptr;
    }
    return stack;
}

CStackReader* CZIMUniNamedArray::GetAsCStackReader(char* name)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
    if (rec == nullptr || rec->type != kZIMNamedData_StackReader)
        return nullptr;
    return static_cast<CStackReader*>(rec->data);
}

short CZIMUniNamedArray::AddZIMUniNamedArrayItem(char* name, CZIMUniNamedArrayItem* item)
{
    if (item == nullptr)
        return 0;
    ZIM_UNIVERSAL_NAMED_DATA_REC rec{};
    rec.type = kZIMNamedData_Item;
    rec.data = item;
    return AddData(name, &rec);
}

CZIMUniNamedArrayItem* CZIMUniNamedArray::GetAsZIMUniNamedArrayItem(char* name)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
    if (rec == nullptr || rec->type != kZIMNamedData_Item)
        return nullptr;
    return static_cast<CZIMUniNamedArrayItem*>(rec->data);
}

short CZIMUniNamedArray::AddZIMUniNamedArray(char* name)
{
    CZIMUniNamedArray* array = new (std::nothrow) CZIMUniNamedArray(1);
    if (array == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return 0;
    }
    if (array->IsConstructFailed() || !AddZIMUniNamedArrayItem(name, array)) {
        delete array;
        return 0;
    }
    return 1;
}

CZIMUniNamedArray* CZIMUniNamedArray::GetAsZIMUniNamedArray(char* name)
{
    // Another item kind under that name is not a named array.
    return dynamic_cast<CZIMUniNamedArray*>(GetAsZIMUniNamedArrayItem(name));
}

short CZIMUniNamedArray::SetAsXPressKoor(char*, long, short)
{
    return 0;
}

long CZIMUniNamedArray::GetAsXPressKoor(char*)
{
    return 0;
}

// ---------------------------------------------------------------------------------------
// Records

short CZIMUniNamedArray::AddData(char* name, ZIM_UNIVERSAL_NAMED_DATA_REC* rec)
{
    if (rec == nullptr || mIndex == nullptr)
        return 0;
    if (!IsUsableName(name))
        return 0;
    // The record is assembled outside the block: rec may itself lie in the block, which
    // moves when the stack grows.
    ZIM_UNIVERSAL_NAMED_DATA_REC copy = ValueOf(*rec);
    StoredName stored(name);
    long nameLen = static_cast<long>(strlen(stored.Get()));
    memcpy(copy.name, stored.Get(), static_cast<size_t>(nameLen + 1));
    long size = kZIMNamedDataNameOffset + nameLen + 1;
    size = (size + kRecordAlign - 1) / kRecordAlign * kRecordAlign;
    short ok = 0;
    mIndex->Add(&copy, size, kZIMNamedDataType, ok);
    return ok ? 1 : 0;
}

short CZIMUniNamedArray::AddDataOf(CZIMUniNamedArray& from)
{
    // Both stacks hold records of one layout, so they are copied as they lie. Taken newest
    // first, equal names land in this stack oldest on top, as adding them in from's name
    // order (newest first among equals) would leave them.
    if (mIndex == nullptr || from.mIndex == nullptr)
        return 0;
    short ok = 0;
    mIndex->AddRecordsOf(*from.mIndex, ok);
    return ok;
}

ZIM_UNIVERSAL_NAMED_DATA_REC* CZIMUniNamedArray::GetData(char* name)
{
    if (mIndex == nullptr || name == nullptr)
        return nullptr;
    StoredName stored(name);
    return reinterpret_cast<ZIM_UNIVERSAL_NAMED_DATA_REC*>(mIndex->BSearch(stored.Get()));
}

ZIM_UNIVERSAL_NAMED_DATA_REC* CZIMUniNamedArray::GetData(long index)
{
    if (mIndex == nullptr)
        return nullptr;
    return reinterpret_cast<ZIM_UNIVERSAL_NAMED_DATA_REC*>(mIndex->GetItem(index));
}

char* CZIMUniNamedArray::GetDataName(long index)
{
    if (index == -1) {
        if (mCursor == -1)
            return nullptr;
        index = mCursor;
    }
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(index);
    return rec != nullptr ? rec->name : nullptr;
}

short CZIMUniNamedArray::Exist(char* name)
{
    return GetData(name) != nullptr ? 1 : 0;
}

short CZIMUniNamedArray::Delete(char* name)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
    if (rec == nullptr)
        return 0;
    FreeData(rec);
    StoredName stored(name);
    mIndex->Delete(stored.Get());
    return 0;
}

short CZIMUniNamedArray::ReName(char* oldName, char* newName)
{
    ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(oldName);
    if (rec == nullptr)
        return 0;
    if (!IsUsableName(newName))
        return 0;
    ZIM_UNIVERSAL_NAMED_DATA_REC moved = ValueOf(*rec);
    StoredName stored(oldName);
    mIndex->Delete(stored.Get());
    if (AddData(newName, &moved))
        return 1;
    // The stack could not grow: put the entry back under its old name; when even that
    // fails, the data is freed rather than lost.
    if (!AddData(oldName, &moved))
        FreeData(&moved);
    return 0;
}

long CZIMUniNamedArray::SetupNextName()
{
    mCursor = -1;
    mIterationCount = mIndex != nullptr ? mIndex->CountItems() : 0;
    return mIterationCount;
}

short CZIMUniNamedArray::NextName()
{
    ++mCursor;
    return mCursor < mIterationCount ? 1 : 0;
}

void CZIMUniNamedArray::FreeEntries()
{
    // While the data is kept, freeing an entry does nothing: the entries are not visited
    // (which would sort them for nothing).
    if (mIndex == nullptr || mKeepData)
        return;
    long count = mIndex->CountItems();
    for (long i = 0; i < count; ++i)
        FreeData(GetData(i));
}

void CZIMUniNamedArray::DisposeData()
{
    if (mIndex == nullptr)
        return;
    FreeEntries();
    CStackReaderSort* fresh = NewIndex();
    if (fresh != nullptr) {
        delete mIndex;
        mIndex = fresh;
        return;
    }
    // No new index could be made: empty the old one record by record instead.
    while (mIndex->CountItems() > 0) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(0L);
        if (rec == nullptr)
            break;
        mIndex->Delete(rec->name);
    }
}

// ---------------------------------------------------------------------------------------
// $NAME$ substitution
//
// The text is worked on as 16-bit units, where a doubled dollar sign becomes the unit 256:
// no byte of the text can be mistaken for it, so every byte of the text (0xA7 included)
// comes back unchanged. A self-referring or cyclic entry would substitute forever; the
// substitution stops when one name has been replaced kDollarNameRepeats times or the text
// would grow past kDollarTextLimit characters, and records -50.

namespace {

constexpr unsigned short kLiteralDollar = 256;
constexpr unsigned short kDollar = '$';
constexpr unsigned short kLineEnd = '\r';
constexpr long kDollarNameRepeats = 64;
constexpr long kDollarTextLimit = 16L * 1024 * 1024;

// A growable run of units; every allocation is checked.
class UnitText {
public:
    UnitText() = default;
    ~UnitText() { delete[] mUnits; }
    UnitText(const UnitText&) = delete;
    UnitText& operator=(const UnitText&) = delete;

    long Count() const { return mCount; }
    unsigned short* Units() { return mUnits; }
    void Clear() { mCount = 0; }

    bool Reserve(long want)
    {
        if (want <= mCapacity)
            return true;
        long capacity = mCapacity > 0 ? mCapacity : 64;
        while (capacity < want)
            capacity *= 2;
        auto* units = new (std::nothrow) unsigned short[static_cast<size_t>(capacity)];
        if (units == nullptr)
            return false;
        if (mCount > 0)
            memcpy(units, mUnits, static_cast<size_t>(mCount) * sizeof(unsigned short));
        delete[] mUnits;
        mUnits = units;
        mCapacity = capacity;
        return true;
    }

    bool Append(const unsigned short* units, long n)
    {
        if (!Reserve(mCount + n))
            return false;
        if (n > 0)
            memcpy(mUnits + mCount, units, static_cast<size_t>(n) * sizeof(unsigned short));
        mCount += n;
        return true;
    }

    bool AppendBytes(const char* bytes, long n)
    {
        if (!Reserve(mCount + n))
            return false;
        for (long i = 0; i < n; ++i)
            mUnits[mCount + i] = static_cast<unsigned char>(bytes[i]);
        mCount += n;
        return true;
    }

    void Swap(UnitText& other)
    {
        unsigned short* units = mUnits;
        long count = mCount;
        long capacity = mCapacity;
        mUnits = other.mUnits;
        mCount = other.mCount;
        mCapacity = other.mCapacity;
        other.mUnits = units;
        other.mCount = count;
        other.mCapacity = capacity;
    }

    // Every "$$", from left to right, becomes the literal-dollar unit.
    void FoldDoubledDollars()
    {
        long w = 0;
        for (long r = 0; r < mCount; ++r) {
            if (mUnits[r] == kDollar && r + 1 < mCount && mUnits[r + 1] == kDollar) {
                mUnits[w++] = kLiteralDollar;
                ++r;
            } else {
                mUnits[w++] = mUnits[r];
            }
        }
        mCount = w;
    }

private:
    unsigned short* mUnits = nullptr;
    long mCount = 0;
    long mCapacity = 0;
};

// How often each entry has been substituted during one call.
class RepeatCounter {
public:
    ~RepeatCounter() { delete[] mSlots; }
    RepeatCounter() = default;
    RepeatCounter(const RepeatCounter&) = delete;
    RepeatCounter& operator=(const RepeatCounter&) = delete;

    // The new count for rec, or -1 when it cannot be kept.
    long Increment(const void* rec)
    {
        for (long i = 0; i < mCount; ++i) {
            if (mSlots[i].rec == rec)
                return ++mSlots[i].count;
        }
        if (mCount == mCapacity) {
            long capacity = mCapacity > 0 ? mCapacity * 2 : 16;
            auto* slots = new (std::nothrow) Slot[static_cast<size_t>(capacity)];
            if (slots == nullptr)
                return -1;
            for (long i = 0; i < mCount; ++i)
                slots[i] = mSlots[i];
            delete[] mSlots;
            mSlots = slots;
            mCapacity = capacity;
        }
        mSlots[mCount].rec = rec;
        mSlots[mCount].count = 1;
        ++mCount;
        return 1;
    }

private:
    struct Slot {
        const void* rec;
        long count;
    };
    Slot* mSlots = nullptr;
    long mCount = 0;
    long mCapacity = 0;
};

// Replaces every occurrence of key (from left to right, replaced text not searched again)
// by repl. Returns the number of replacements, or -1 when the result would pass the limit
// or cannot be allocated.
long ReplaceUnits(UnitText& text, const unsigned short* key, long keyLen, const char* repl, long replLen,
                  UnitText& out)
{
    out.Clear();
    unsigned short* units = text.Units();
    long n = text.Count();
    long count = 0;
    long growth = 0;
    for (long i = 0; i + keyLen <= n; ++i) {
        if (memcmp(units + i, key, static_cast<size_t>(keyLen) * sizeof(unsigned short)) == 0) {
            ++count;
            growth += replLen - keyLen;
            i += keyLen - 1;
        }
    }
    if (count == 0)
        return 0;
    if (n + growth > kDollarTextLimit || !out.Reserve(n + growth))
        return -1;
    long from = 0;
    for (long i = 0; i + keyLen <= n;) {
        if (memcmp(units + i, key, static_cast<size_t>(keyLen) * sizeof(unsigned short)) == 0) {
            out.Append(units + from, i - from);
            out.AppendBytes(repl, replLen);
            i += keyLen;
            from = i;
        } else {
            ++i;
        }
    }
    out.Append(units + from, n - from);
    return count;
}

bool SameUnits(UnitText& a, UnitText& b)
{
    return a.Count() == b.Count() &&
           memcmp(a.Units(), b.Units(), static_cast<size_t>(a.Count()) * sizeof(unsigned short)) == 0;
}

}  // namespace

void CZIMUniNamedArray::ReplaceDollarNameDollar(CString& text)
{
    UnitText units;
    UnitText replaced;
    RepeatCounter repeats;
    if (!units.AppendBytes(text.Get(), text.Len())) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return;
    }
    units.FoldDoubledDollars();

    // A name is at most 256 bytes; with its two dollar signs the key fits this buffer.
    char name[kZIMNamedArrayMaxName + 3];
    unsigned short key[kZIMNamedArrayMaxName + 3];
    bool stopped = false;
    bool restart = true;
    while (restart && !stopped) {
        restart = false;
        // Cells of the first line split at single dollar signs; cells 2, 4, ... are names.
        unsigned short* u = units.Units();
        long lineEnd = 0;
        while (lineEnd < units.Count() && u[lineEnd] != kLineEnd)
            ++lineEnd;
        long cellStart = 0;
        long cell = 1;
        for (long i = 0; i <= lineEnd && !restart && !stopped; ++i) {
            if (i < lineEnd && u[i] != kDollar)
                continue;
            // Cell `cell` runs from cellStart to i.
            long len = i - cellStart;
            bool isName = cell % 2 == 0 && len <= kZIMNamedArrayMaxName;
            for (long k = 0; isName && k < len; ++k)
                isName = u[cellStart + k] != kLiteralDollar;
            if (isName) {
                name[0] = '$';
                key[0] = kDollar;
                for (long k = 0; k < len; ++k) {
                    name[k + 1] = static_cast<char>(u[cellStart + k]);
                    key[k + 1] = u[cellStart + k];
                }
                name[len + 1] = '$';
                name[len + 2] = 0;
                key[len + 1] = kDollar;
                ZIM_UNIVERSAL_NAMED_DATA_REC* rec = GetData(name);
                if (rec != nullptr && rec->type == kZIMNamedData_CString && rec->data != nullptr) {
                    CString* value = static_cast<CString*>(rec->data);
                    long count = ReplaceUnits(units, key, len + 2, value->Get(), value->Len(), replaced);
                    if (count < 0) {
                        stopped = true;
                    } else if (count > 0) {
                        replaced.FoldDoubledDollars();
                        // An entry whose text is its own key changes nothing: go on with
                        // the next name instead of starting over.
                        if (!SameUnits(units, replaced)) {
                            units.Swap(replaced);
                            long times = repeats.Increment(rec);
                            stopped = times < 0 || times > kDollarNameRepeats;
                            restart = true;
                        }
                    }
                }
            }
            cellStart = i + 1;
            ++cell;
        }
    }
    if (stopped) {
        ZIM_TraceInfo("ReplaceDollarNameDollar: substitution stopped (cycle or size limit)", kSourceFile, __LINE__);
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_ParamErr));
    }

    long n = units.Count();
    if (text.SetSize(n) != 0)
        return;
    char* out = text.Get();
    unsigned short* u = units.Units();
    for (long i = 0; i < n; ++i)
        out[i] = u[i] == kLiteralDollar ? '$' : static_cast<char>(u[i]);
    out[n] = 0;
}
