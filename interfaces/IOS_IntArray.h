// IOS_IntArray.h — the interface form of a growable array of longs with a cursor (object
// identifier 19). Shared by core, plug-in and installer: the slots keep one order, the
// destructor in slots 9 and 10 after the nine operations. Never reorder.
#pragma once

class IOS_IntArray {
public:
    virtual void Release() = 0;                    // slot 0: deletes the object
    // slot 1: the element at index; a negative index means the element at the cursor. An
    // index outside the elements answers 0.
    virtual long Get(long index) = 0;
    // slot 2: stores value at index (negative: at the cursor); 1, or 0 (nothing stored) when
    // the position is negative or not below the count.
    virtual short Set(long index, long value) = 0;
    virtual void Add(long value) = 0;              // slot 3: appends
    virtual long Find(long value) = 0;             // slot 4: first index holding value, or -1
    virtual long Count() = 0;                      // slot 5
    virtual void SetupNext() = 0;                  // slot 6: cursor := -1
    virtual short Next() = 0;                      // slot 7: cursor += 1; 1 while it names an element
    virtual void Free() = 0;                       // slot 8: empty, cursor -1, storage freed
    virtual ~IOS_IntArray() = default;             // slots 9, 10
};
