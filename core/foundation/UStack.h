// UStack.h — CStack: typed records of any size in one memory block, pushed and popped at the
// top, each followed by an 8-byte trailer {uint32 type, int32 size} in native byte order.
#pragma once
#include <cstdint>

#include "foundation/UOS_Handle.h"

class CString;

// The trailer behind every record's data. Records lie one after another from the start of the
// block; the top record's trailer is the block's last 8 bytes.
struct ZIM_StackTrailer {
    uint32_t type;  // four-character code
    int32_t size;   // length of the record's data
};
static_assert(sizeof(ZIM_StackTrailer) == 8, "the record trailer is exactly 8 bytes");

class CStack : public COS_Handle {
public:
    CStack();                                          // no block yet; default type "????", size 0
    explicit CStack(short& ok);                        // an empty block; ok is not written
    CStack(unsigned long type, long size, short& ok);  // an empty block; ok 1, or 0 without block
    explicit CStack(char** handle);                    // adopts the block as it is
    CStack(CStack& other);                             // copy of bytes, defaults and read cursor
    ~CStack() override;                                // the block is left alive (COS_Handle rule)

    short StackEmpty();

    // ok: 1 when pushed, 0 when the block could not grow (the stack is then unchanged).
    // Push(data, ok) pushes default-size bytes under the default type.
    short Push(void* data, short& ok);
    short Push(void* data, long size, unsigned long type, short& ok);
    short Push(CString& text, unsigned long type);  // the text and its terminating NUL
    short Push(COS_Handle& data, unsigned long type, short& ok);
    short PushStackHeader(unsigned long type, long size, short& ok);

    // found 0 and size 0 when fewer than 8 bytes are held.
    short PopStackHeader(unsigned long& type, long& size, short& found);
    // Removes the top record. The buffer receives at most the stack's default size (the record
    // size that Push(void*, short&) uses) and never more than the record holds; a stack made
    // without a default size copies nothing. Give the size with CStack(type, size, ok).
    short Pop(void* buffer, unsigned long& type, short& found);
    short Pop(CString& out);  // out receives the data as text; 1 when a record was popped
    COS_Handle* Pop();        // the data in a new handle owned by the caller; null when empty

    short ReadStackHeader(unsigned long& type, long& size, short& found);
    // One step of the top-down walk: 1 while a record was read, 0 at the bottom.
    short ReadAllStackHeader(unsigned long& type, long& size, short& restart);
    // A walk step that also copies min(maxLength, size) bytes of the record's data.
    short ReadNext(void* buffer, unsigned long& type, long maxLength, short& restart);
    // Copies the first 4 bytes of the top record (fewer when it is shorter; the rest of the
    // 4 bytes is then cleared) and removes it.
    short LastOut(void* out, short& found);

    unsigned long GetDefaultType() const { return mDefaultType; }
    long GetDefaultSize() const { return mDefaultSize; }

protected:
    // The block's size, 0 when there is no block (without recording an error).
    long StackSize();
    // Reads the trailer that ends at `end`. 0 when no whole, consistent record ends there
    // (a block adopted from elsewhere may hold anything).
    short TrailerAt(long end, ZIM_StackTrailer& trailer);
    // The same reading in a block of `total` bytes at base, for walks that look up the
    // block once.
    static short TrailerIn(const char* base, long total, long end, ZIM_StackTrailer& trailer);
    // Appends data and trailer with one resize, so a failure leaves the stack unchanged.
    short PushRecord(const void* data, long size, uint32_t type);
    // Drops the top `count` bytes.
    short DropTop(long count);

    uint32_t mDefaultType;
    int32_t mDefaultSize = 0;
    long mReadCursor = 0;  // end of the next record during a top-down walk
};
