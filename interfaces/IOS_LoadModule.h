// IOS_LoadModule.h — the code loader (object identifier 7): loads one code bundle, looks up
// its exported functions by name and unloads it. Framework plug-ins and the database layer's
// driver loading use it. Never reorder the slots.
#pragma once

class IOS_LoadModule {
public:
    virtual short Init(void* unused) = 0;              // slot 0: holds no bundle
    virtual void Release() = 0;                        // slot 1: deletes the object, never unloads
    virtual short Load(char* path) = 0;                // slot 2: POSIX path of the bundle folder
    virtual short UnLoad() = 0;                        // slot 3: unloads and lets go of the bundle
    virtual void* GetProcAddress(char* name) = 0;      // slot 4: null when there is none

protected:
    ~IOS_LoadModule() = default;
};
