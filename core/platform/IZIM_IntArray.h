// IZIM_IntArray.h — IZIM_IntArray, the integer-array service object (object identifier 19):
// a CB_Array<long> with growth step 10 and its cursor behind the IOS_IntArray interface.
#pragma once
#include "IOS_IntArray.h"
#include "foundation/UB_Array.h"
#include "foundation/UZIM_Debug.h"

class IZIM_IntArray : public IOS_IntArray, public virtual CZIM_Debug {
public:
    IZIM_IntArray();
    ~IZIM_IntArray() override;

    void Release() override;  // deletes the object
    long Get(long index) override;
    short Set(long index, long value) override;
    void Add(long value) override;
    long Find(long value) override;
    long Count() override;
    void SetupNext() override;
    short Next() override;
    void Free() override;

private:
    CB_Array<long> mArray;
};
