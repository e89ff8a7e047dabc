// UX_LLTypeBase.h — CX_LLTypeBase, what every container item has whatever its kind: the
// identifier, the type tag and the stream form, as virtual operations over CB_LLItem.
#pragma once

#include "foundation/UB_LLItem.h"

class CB_Stream;

class CX_LLTypeBase : public CB_LLItem {
public:
    CX_LLTypeBase();
    // Appended to owner (null: unlinked).
    explicit CX_LLTypeBase(CB_LLMgr* owner);
    ~CX_LLTypeBase() override;

    virtual void SetID(long id) = 0;
    virtual long GetID() = 0;
    virtual long GetType() = 0;
    // Value, then identifier; the tag has been read already. 1 or 0.
    virtual short ReadStream(CB_Stream& stream) = 0;
    // Tag, value, identifier. 1 or 0 at the first failing write.
    virtual short WriteStream(CB_Stream& stream) = 0;

    // Items made by reading a stream in their constructor: 1 when that read failed (the
    // item then holds whatever was read before the failure).
    short IsReadFailed() const { return mReadFailed; }

protected:
    short mReadFailed = 0;
};
