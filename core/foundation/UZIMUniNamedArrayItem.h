// UZIMUniNamedArrayItem.h — CZIMUniNamedArrayItem: the base of every object that a named array
// can own as an entry; the array calls doDisposeArrayItemData before it deletes the object.
#pragma once
#include "foundation/UZIM_Debug.h"

class CZIMUniNamedArrayItem : public virtual CZIM_Debug {
public:
    CZIMUniNamedArrayItem() = default;
    ~CZIMUniNamedArrayItem() override;

    // Releases what the object holds, just before the owning array deletes it. Empty here.
    virtual void doDisposeArrayItemData();
};
