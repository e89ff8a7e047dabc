// InXP_Owned.h — a host object of one interface kept beyond a scope: a unique_ptr that ends
// the object through its Release, and the factory call that makes one.
#pragma once
#include <memory>

#include "foundation/ZIM_ObjectFactory.h"

template <class I>
struct InXP_Releaser {
    void operator()(I* object) const
    {
        if (object != nullptr)
            object->Release();
    }
};

template <class I>
using InXP_Owned = std::unique_ptr<I, InXP_Releaser<I>>;

// The object the factory makes for the identifier, or an empty owner.
template <class I>
InXP_Owned<I> InXP_Make(long id)
{
    return InXP_Owned<I>(static_cast<I*>(ZIM_CreateObject(id, nullptr)));
}
