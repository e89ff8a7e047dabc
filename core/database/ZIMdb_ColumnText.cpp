// ZIMdb_ColumnText.cpp — a column's text into a caller's buffer, within its capacity, and a
// column's bytes into a handle.
#include "database/ZIMdb_ColumnText.h"

#include <cstring>

#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_CString.h"

void ZIMdb_CopyColumnText(char* buffer, long& size, const char* text)
{
    if (buffer == nullptr || size <= 0) {
        size = 0;
        return;
    }
    ZIM_StrCpyMax(buffer, const_cast<char*>(text != nullptr ? text : ""), size - 1);   // and the terminator
    size = static_cast<long>(strlen(buffer));
}

bool ZIMdb_CopyColumnBytes(COS_Handle& data, const void* bytes, long count)
{
    if (count <= 0)
        return data.SetSize(0) != 0;
    return bytes != nullptr && data.SetBytes(const_cast<void*>(bytes), count, 0);
}
