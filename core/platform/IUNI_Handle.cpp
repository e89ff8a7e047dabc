// IUNI_Handle.cpp — the memory-handle service object: every slot forwards to its COS_Handle.
#include "platform/IUNI_Handle.h"

IUNI_Handle::~IUNI_Handle() = default;

void IUNI_Handle::Release()
{
    mHandle.Free();
    delete this;
}

short IUNI_Handle::AddBytes(void* data, long length, long offset)
{
    return mHandle.AddBytes(data, length, offset);
}

char* IUNI_Handle::Get_OS_Ptr()
{
    return mHandle.Get_OS_Ptr();
}

long IUNI_Handle::GetSize()
{
    // An empty object has no block yet: its size is 0, which is not worth an error report.
    return mHandle.Get_OS_Handle() != nullptr ? mHandle.GetSize() : 0;
}

short IUNI_Handle::Free()
{
    return mHandle.Free();
}

short IUNI_Handle::SetBytes(void* data, long length, long offset)
{
    return mHandle.SetBytes(data, length, offset);
}

short IUNI_Handle::SetSize(long size)
{
    return mHandle.SetSize(size);
}

short IUNI_Handle::DelBytes(long offset, long length)
{
    return mHandle.DelBytes(offset, length);
}
