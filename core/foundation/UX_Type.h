// UX_Type.h — CX_Type, the typed payload of a container item: the type tag and one value of
// the tag's class. Its stream form is the tag, then the value.
#pragma once

#include "foundation/UB_Stream.h"
#include "foundation/UX_Value.h"

template <class V, long Tag>
class CX_Type {
public:
    typedef V ValueType;
    static constexpr long kTag = Tag;

    CX_Type() : mType(Tag) {}
    virtual ~CX_Type() = default;

    CX_Type(const CX_Type&) = delete;
    CX_Type& operator=(const CX_Type&) = delete;

    virtual long GetType() { return mType.Get(); }
    virtual V* Get() { return &mValue; }
    // Reads the value only: the reader has taken the tag already. 1 or 0.
    virtual short ReadStream(CB_Stream& stream) { return mValue.ReadStream(stream) ? 1 : 0; }
    virtual short WriteStream(CB_Stream& stream)
    {
        return stream.WriteInt32(Tag) && mValue.WriteStream(stream) ? 1 : 0;
    }

protected:
    CX_Value<long> mType;
    V mValue;
};
