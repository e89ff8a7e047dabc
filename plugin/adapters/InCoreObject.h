// InCoreObject.h — one object of the core's factory held for the length of a call: asked from
// the bound core's application handler, released when the holder ends. Without a bound core
// the holder is empty.
#pragma once
#include "IOS_ApplicationHandler.h"
#include "InAdapters.h"

template <class T>
class CInCoreObject {
public:
    explicit CInCoreObject(long id)
    {
        IOS_ApplicationHandler* core = inGetCoreHandler();
        if (core != nullptr)
            mObject = static_cast<T*>(core->AppCreateObject(id, nullptr));
    }
    ~CInCoreObject()
    {
        if (mObject != nullptr)
            mObject->Release();
    }
    CInCoreObject(const CInCoreObject&) = delete;
    CInCoreObject& operator=(const CInCoreObject&) = delete;

    T* Get() const { return mObject; }
    T* operator->() const { return mObject; }
    explicit operator bool() const { return mObject != nullptr; }

private:
    T* mObject = nullptr;
};
