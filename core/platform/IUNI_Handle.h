// IUNI_Handle.h — IUNI_Handle, the memory-handle service object (object identifier 42): one
// COS_Handle behind the IOS_Handle interface, for code that reaches handles only by interface.
#pragma once
#include "IOS_Handle.h"
#include "foundation/UOS_Handle.h"

class IUNI_Handle : public IOS_Handle {
public:
    IUNI_Handle() = default;
    virtual ~IUNI_Handle();

    IUNI_Handle(const IUNI_Handle&) = delete;
    IUNI_Handle& operator=(const IUNI_Handle&) = delete;

    // Frees the handle's memory and deletes the object. A pointer from Get_OS_Ptr is valid
    // only until the next change of size, Free or Release.
    void Release() override;
    short AddBytes(void* data, long length, long offset) override;
    char* Get_OS_Ptr() override;
    long GetSize() override;
    short Free() override;
    short SetBytes(void* data, long length, long offset) override;
    short SetSize(long size) override;
    short DelBytes(long offset, long length) override;

    COS_Handle& GetHandle() { return mHandle; }

private:
    COS_Handle mHandle;
};
