// UTmpHandle.cpp — CTmpHandle: a memory handle that owns its block and frees it when it ends.
#include "foundation/UOS_Handle.h"

CTmpHandle::CTmpHandle() = default;

CTmpHandle::CTmpHandle(char** block) : COS_Handle(block) {}

CTmpHandle::CTmpHandle(long size) : COS_Handle(size) {}

CTmpHandle::CTmpHandle(void* source, long length) : COS_Handle(source, length, 0) {}

// The copy holds a block of its own; the source keeps owning (and later freeing) its block.
CTmpHandle::CTmpHandle(CTmpHandle& other) : CZIM_Debug(), COS_Handle(other) {}

CTmpHandle::~CTmpHandle()
{
    if (mOwns)
        Free();
}
