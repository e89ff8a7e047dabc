// IOS_PreferenceProvide.h — the preferences provider (object identifier 40): a main core
// hands a module core, which runs as its framework plug-in, the preferences stored for it.
// Never reorder the slots.
#pragma once

class IOS_PreferenceProvide {
public:
    virtual void Release() = 0;  // slot 0
    // A copy of the bytes (container stream form) of the preferences stored for the developer
    // identifier, with length set; null with length 0 when there are none. The caller reads
    // the copy and does not free it; it stays valid until the next call.
    virtual void* GetPreferenceFromModule(long devId, long& length) = 0;  // slot 1

protected:
    ~IOS_PreferenceProvide() = default;
};
