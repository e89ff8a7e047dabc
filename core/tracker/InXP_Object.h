// InXP_Object.h — private to the layout access functions: a host object of one interface
// from the object factory, released when the scope ends.
#pragma once
#include "foundation/UInPtr.h"
#include "foundation/ZIM_ObjectFactory.h"

template <class I>
class InXP_Object : public InPtr<I> {
public:
    explicit InXP_Object(long id) : InPtr<I>(static_cast<I*>(ZIM_CreateObject(id, nullptr))) {}
    bool Missing() const { return *this == nullptr; }
    I* get() const { return this->operator->(); }  // null when Missing
};
