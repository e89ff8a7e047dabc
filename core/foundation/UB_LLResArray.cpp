// UB_LLResArray.cpp — the named sub-array: construction and its stream form (items, end
// marker, name, type).
#include "foundation/UB_LLResArray.h"

#include "foundation/ZIM_globale.h"

CB_LLResArray::CB_LLResArray() = default;

CB_LLResArray::CB_LLResArray(long unused, long type, char* name) : CB_LLArray(unused)
{
    mType.Set(type);
    if (name != nullptr && mName.Set(name) != 0)
        SetConstructFailed();
}

CB_LLResArray::CB_LLResArray(CB_Stream& stream)
{
    ReadStream(stream);
}

CB_LLResArray::~CB_LLResArray() = default;

short CB_LLResArray::WriteStream(CB_Stream& stream)
{
    if (!CB_LLArray::WriteStream(stream))
        return 0;
    if (!mName.WriteStream(stream))
        return 0;
    return mType.WriteStream(stream);
}

short CB_LLResArray::ReadStream(CB_Stream& stream)
{
    if (!CB_LLArray::ReadStream(stream))
        return 0;
    if (!mName.ReadStream(stream))
        return 0;
    return mType.ReadStream(stream);
}
