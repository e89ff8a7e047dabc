// UStackReader.h — CStackReader: numbered access to the records of a CStack (number 1 is the
// top), search by type or leading bytes, replacement and deletion in the middle.
#pragma once
#include "foundation/UStack.h"

class CStackReader : public CStack {
public:
    CStackReader();
    explicit CStackReader(short& ok);
    CStackReader(CStackReader& other);
    explicit CStackReader(char** handle);
    ~CStackReader() override;

    long HowMuchElements();
    // Offset of record n's data in the block, with its type and size; -1 and found 0 when
    // there is no record n.
    long GetElementsOffset(long n, unsigned long& type, long& size, short& found);

    // Copies min(length, record size) bytes of record n's data; the rest of the caller's
    // `length` bytes is cleared. Never reads into a neighbouring record.
    short GetElement(long n, void* buffer, long length, short& found);
    short GetElement(long n, COS_Handle& out);           // out emptied when there is no record n
    short GetElement(long n, CString& out, short& found);  // text up to a NUL within the record
    CStackReader* GetElement(long n);                   // a nested stack over a copy, or null

    short AddElement(void* data, long size, unsigned long type, short& ok);
    // Replaces record n's data and writes the new size into its trailer; the type stays.
    // 0, also when there is no record n (found 0); kZIMErr_OutOfMemory when the block could not grow (the
    // record is then unchanged).
    short SetElement(long n, void* data, unsigned long size, short& found);
    short SetElement(long n, void* data, short& found);
    short DeleteElement(long n, short& found);

    // Number of the first record from the top whose first `length` bytes equal data (a shorter
    // record never matches); -1 when none within the first 100,000 records.
    long FindElementWithData(void* data, long length, short& found);
    long FindElementWithType(unsigned long type);
    short DeleteType(unsigned long type);
    short GetType(unsigned long type, CString& out, short& found);
    short GetType(unsigned long type, void* buffer, long length, short& found);

protected:
    // Walks from the top to record n. 0 when there is none.
    short Locate(long n, long& offset, ZIM_StackTrailer& trailer);
    // Walks from the top to the first record of that type; its number, or -1.
    long LocateType(uint32_t type, long& offset, ZIM_StackTrailer& trailer);
    // Copies min(length, size) bytes of the data at `offset` and clears the rest.
    short CopyOut(long offset, long size, void* buffer, long length);
    // Sets a string to the data at `offset`, read as text that ends at a NUL or at the record.
    short CopyOutText(long offset, long size, CString& out);
};
