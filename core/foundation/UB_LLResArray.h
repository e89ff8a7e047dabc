// UB_LLResArray.h — CB_LLResArray, a container that also carries a name and a numeric type:
// the value of the named sub-array item (tag 500).
#pragma once

#include "foundation/UB_LLArray.h"

class CB_LLResArray : public CB_LLArray {
public:
    CB_LLResArray();                                     // empty, name empty, type 0
    CB_LLResArray(long unused, long type, char* name);  // empty, with that type and name
    explicit CB_LLResArray(CB_Stream& stream);          // items, name and type read by ReadStream
    ~CB_LLResArray() override;

    // The items and the end marker, the name as a text payload, then the type as a 32-bit
    // number. 1, or 0 at the first failing step (nothing more is written or read).
    short WriteStream(CB_Stream& stream);
    short ReadStream(CB_Stream& stream);

    CString& GetName() { return mName; }
    long GetResType() const { return mType.Get(); }
    void SetResType(long type) { mType.Set(type); }

protected:
    CString mName;
    CX_Value<long> mType;
};
