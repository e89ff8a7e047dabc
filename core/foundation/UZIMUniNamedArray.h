// UZIMUniNamedArray.h — CZIMUniNamedArray: a map from a text name to one owned, typed entry
// (an 8-bit string, a memory block, a record stack or a named-array item), kept in a record
// stack with a sorted index, so lookups bisect the names and iteration runs in name order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "foundation/UZIMUniNamedArrayItem.h"

class CString;
class CStackReader;
class CStackReaderSort;

// The longest name an entry can have, in bytes without the terminator. A longer name given to
// any operation is taken as its first 256 bytes.
constexpr long kZIMNamedArrayMaxName = 256;

// Record type of the entries in the index's record stack: 'ZIMD'.
constexpr uint32_t kZIMNamedDataType = 0x5A494D44;

// Entry kinds.
enum : short {
    kZIMNamedData_Freed = 1,        // no data: an entry whose data was freed
    kZIMNamedData_CString = 2,      // a CString
    kZIMNamedData_Handle = 6,       // a memory block of the platform (Handle)
    kZIMNamedData_StackReader = 7,  // a CStackReader
    kZIMNamedData_Item = 8,         // a CZIMUniNamedArrayItem, a nested named array for example
};

// One entry as it lies in the record stack. Only the used part of the name is stored, so a
// record is read through a pointer and never copied whole.
struct ZIM_UNIVERSAL_NAMED_DATA_REC {
    short type;
    void* data;  // owned by the array unless its keep-data flag is set
    long value;  // carried over by ReName, 0 after FreeData
    char name[kZIMNamedArrayMaxName + 1];
};

// Where the name starts in a record: the sort key offset of the index.
constexpr long kZIMNamedDataNameOffset = static_cast<long>(offsetof(ZIM_UNIVERSAL_NAMED_DATA_REC, name));

class CZIMUniNamedArray : public CZIMUniNamedArrayItem {
public:
    // caseSensitive 1: names compare byte by byte; 0: ignoring case.
    explicit CZIMUniNamedArray(short caseSensitive);
    short IsCaseSensitive() const { return mCaseSensitive; }
    ~CZIMUniNamedArray() override;  // frees every entry's data, then the index is deleted

    // Copying would leave two arrays owning and freeing the same entry data; no copy is made.
    CZIMUniNamedArray(const CZIMUniNamedArray&) = delete;
    CZIMUniNamedArray& operator=(const CZIMUniNamedArray&) = delete;

    void doDisposeArrayItemData() override;  // DisposeData
    // Frees one entry's data by its kind; the record becomes kind 1 with no data and value 0.
    // Does nothing while the keep-data flag is set.
    virtual void FreeData(ZIM_UNIVERSAL_NAMED_DATA_REC* rec);

    // Strings (kind 2). The getters answer only kind-2 entries: an entry of another kind
    // reads as a missing one.
    short AddAsCString(char* name, char* text, short onlyIfNew);
    short SetAsCString(char* name, char* text, short addIfMissing);
    short SetAsLong(char* name, long value, short addIfMissing);
    CString* GetAsCString(char* name);
    short GetAsCString(char* name, CString& out);
    long GetAsLong(char* name, long deflt);

    // Record stacks (kind 7).
    CStackReader* AddAsCStackReader(char* name);
    CStackReader* GetAsCStackReader(char* name);

    // Objects (kind 8). A failed add leaves the object with the caller.
    short AddZIMUniNamedArrayItem(char* name, CZIMUniNamedArrayItem* item);
    CZIMUniNamedArrayItem* GetAsZIMUniNamedArrayItem(char* name);
    short AddZIMUniNamedArray(char* name);  // a new case-sensitive array
    CZIMUniNamedArray* GetAsZIMUniNamedArray(char* name);

    // QuarkXPress coordinates are not kept.
    short SetAsXPressKoor(char* name, long value, short addIfMissing);
    long GetAsXPressKoor(char* name);

    // Appends a record with rec's type, data and value under name (cut to its first 256
    // bytes). False (nothing added) when the stack cannot grow, and kZIMErr_BadName in the
    // error register for a null name.
    short AddData(char* name, ZIM_UNIVERSAL_NAMED_DATA_REC* rec);
    // Appends a record for every entry of `from`, newest first, with one growth of the stack:
    // the name order and the order of equal names come out as AddData of each entry in
    // from's name order would leave them. The entries' data is then referred to by both
    // arrays: the caller lets only one of them free it. False, and nothing added, when the
    // stack cannot grow.
    short AddDataOf(CZIMUniNamedArray& from);
    // Records point into the index's block: valid until the next change of the array.
    ZIM_UNIVERSAL_NAMED_DATA_REC* GetData(char* name);
    ZIM_UNIVERSAL_NAMED_DATA_REC* GetData(long index);  // in name order; null outside
    char* GetDataName(long index);                      // -1: the cursor
    short Exist(char* name);
    short Delete(char* name);  // always 0
    short ReName(char* oldName, char* newName);

    long SetupNextName();
    short NextName();

    void DisposeData();

    // Replaces every $NAME$ of the names in the text's first line by the string of the entry
    // named "$NAME$"; "$$" stands for one "$".
    void ReplaceDollarNameDollar(CString& text);

protected:
    // A new, empty index with this array's name order; null when it cannot be made.
    CStackReaderSort* NewIndex();
    // Frees every entry's data (nothing while the keep-data flag is set); the records stay.
    void FreeEntries();

    CStackReaderSort* mIndex = nullptr;
    short mCaseSensitive = 1;
    long mCursor = -1;
    long mIterationCount = 0;
    // While 1, freeing an entry leaves its data alone (a derived array sets it in its
    // destructor so that the objects it refers to survive the array).
    short mKeepData = 0;
};
