// IOS_Handle.h — the interface form of a memory handle, handed across module boundaries
// (object identifier 42). Both sides include this one header, so the slot order is shared:
// Release, AddBytes, Get_OS_Ptr, GetSize, Free, SetBytes, SetSize, DelBytes.
#pragma once

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead
// of it. The object ends itself in Release; it is never deleted through this type.
class IOS_Handle {
public:
    virtual void Release() = 0;                                       // slot 0
    virtual short AddBytes(void* data, long length, long offset) = 0;  // slot 1
    virtual char* Get_OS_Ptr() = 0;                                    // slot 2
    virtual long GetSize() = 0;                                        // slot 3
    virtual short Free() = 0;                                          // slot 4
    virtual short SetBytes(void* data, long length, long offset) = 0;  // slot 5
    virtual short SetSize(long size) = 0;                              // slot 6
    virtual short DelBytes(long offset, long length) = 0;              // slot 7

protected:
    ~IOS_Handle() = default;
};
