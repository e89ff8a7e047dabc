// UStackReaderSort.h — CStackReaderSort: a record stack with a lazily sorted index over a
// NUL-terminated text key at a fixed offset inside each record, with binary search.
#pragma once
#include "foundation/UStackReader.h"

// One index entry: where a record's data lies (while the block is locked) and its size.
struct ZIM_StackIndexEntry {
    char* data;
    long size;
};

class CStackReaderSort : public CStackReader {
public:
    CStackReaderSort(long keyOffset, short& ok, short caseSensitive);
    CStackReaderSort(long keyOffset, char** handle, short caseSensitive);
    CStackReaderSort(CStackReaderSort& other);  // own index, built before its first use
    ~CStackReaderSort() override;               // frees the index and the stack's block

    // Compare the key texts at the key offset: ignoring case when case-sensitive is 0.
    virtual short doCompare(char* a, char* b);
    virtual short doCompareFind(char* key, char* record);

    short Add(void* data, long size, unsigned long type, short& ok);
    // Appends a copy of every record of `from` (type and data), taken from its top down, as
    // Add of each in that order would, with one growth of the block. ok 1 when added; 0 when
    // the block could not grow, and nothing is added then. `from` is left as it is.
    short AddRecordsOf(CStackReaderSort& from, short& ok);
    short Delete(void* key);  // 0, also when no record has that key
    // With 0 rebuilds the index when it is not valid; 1 when the index holds an entry.
    short QuickSort(short keepAsItIs);
    long CountItems();
    char* GetItem(long i);  // i-th record's data in key order; null when i is out of range
    char* BSearch(void* key);
    ZIM_StackIndexEntry* BSearch__(void* key);
    void LockIndex();
    void UnlockIndex();

    long GetKeyOffset() const { return mKeyOffset; }
    short IsCaseSensitive() const { return mCaseSensitive; }

protected:
    long IndexCount();
    ZIM_StackIndexEntry* IndexEntries();  // locks the index; null when it has no block
    void Invalidate();                    // unlocks block and index, marks the index invalid

    short mCaseSensitive = 0;
    CTmpHandle mIndex;
    short mIndexLocked = 0;
    short mIndexValid = 0;
    long mKeyOffset = 0;
    // The valid index as its last sort left it, locked: a record is looked up by place without
    // asking the index's block again. Null while the index is not valid.
    ZIM_StackIndexEntry* mSorted = nullptr;
    long mSortedCount = 0;
};

// The sorter whose compare operations serve the callbacks below during a sort or a binary
// search. Each sort or search puts back the sorter it found, so a compare operation may itself
// sort or search another sorter.
extern CStackReaderSort* _CStackReaderSortInstanz_;
int _CStackReaderSortCompare_(const void* a, const void* b);
int _CStackReaderSortFind_(const void* key, const void* entry);
