// UInPtr.h — InPtr<I>, the scope-bound owner of an interface object made by the object
// factory: it ends the object through the interface's Release when the scope ends.
#pragma once

#include "foundation/ZIM_ObjectFactory.h"

// An object identifier of the factory (ZIM_ObjectIds.h).
typedef long TInterfaceID;

// Release is called by name, so interfaces whose Release is not their first operation
// (the folder iterator has Init first) are ended the same way. Release ends the object
// at once; there is no reference count, hence no copy and no reassignment.
template <class I>
class InPtr {
public:
    explicit InPtr(I* object) : mObject(object) {}
    // Holds what the factory makes for the identifier; null when nothing answers.
    explicit InPtr(TInterfaceID id) : mObject(static_cast<I*>(ZIM_CreateObject(id, nullptr))) {}
    virtual ~InPtr()
    {
        if (mObject != nullptr)
            mObject->Release();
    }

    InPtr(const InPtr&) = delete;
    InPtr& operator=(const InPtr&) = delete;

    I* operator->() const { return mObject; }
    bool operator==(const I* other) const { return mObject == other; }
    bool operator!=(const I* other) const { return mObject != other; }

private:
    I* mObject;  // may be null; not cleared by the destructor
};
