// TextUtils.cpp — strings from 'STR#' lists: a big-endian 16-bit count, then that many
// length-prefixed strings. Every read stays within the resource's bytes.
#include "CoreServices/TextUtils.h"

#include <cstring>

#include "CoreServices/MacMemory.h"
#include "CoreServices/Resources.h"

namespace {
constexpr ResType kSTRList = 0x53545223;  // 'STR#'
}

void GetIndString(Str255 theString, short strListID, short index)
{
    if (theString == nullptr)
        return;
    theString[0] = 0;
    Handle h = GetResource(kSTRList, strListID);
    if (h == nullptr || *h == nullptr || index < 1)
        return;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*h);
    long size = GetHandleSize(h);
    if (size < 2)
        return;
    long count = (static_cast<long>(p[0]) << 8) | p[1];
    if (index > count)
        return;
    long pos = 2;
    for (short i = 1; i < index; ++i) {
        if (pos >= size)
            return;
        pos += 1 + p[pos];
    }
    if (pos >= size || pos + 1 + p[pos] > size)
        return;
    memcpy(theString, p + pos, static_cast<size_t>(1 + p[pos]));
}
