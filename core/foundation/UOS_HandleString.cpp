// UOS_HandleString.cpp — the COS_Handle operations that exchange bytes with a CString: the
// block read into the string's buffer, and the string's text with its NUL into the block.
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_globale.h"

short COS_Handle::GetBytes(CString& string, long offset)
{
    if (mHandle == nullptr) {
        ZIM_SetError(kZIMErr_NotFound);
        return 0;
    }
    // The string's buffer takes the block's size and the whole block is read from the offset:
    // only offset 0 fits, any other fails with kZIMErr_ReadBeyondEnd and copies nothing.
    long size = GetSize();
    if (!string.SetBufferSize(size, 1))
        return 0;
    return GetBytes(string.Get(), size, offset);
}

short COS_Handle::SetBytes(CString& string, long offset)
{
    long length = string.Len();
    // The block takes the text from the offset on, with its terminating NUL; an offset
    // beyond the text would read behind it.
    if (offset < 0 || offset > length) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return 0;
    }
    return SetBytes(string.Get(), length + 1 - offset, offset);
}
