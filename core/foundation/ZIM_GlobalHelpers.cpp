// ZIM_GlobalHelpers.cpp — plain C helper functions of the framework's global unit: the element
// finder of separated text.
#include "ZIM_GlobalHelpers.h"

long GetElementFromString(long& len, char* text, long index, char sep, char end)
{
    len = -1;
    if (text == nullptr || index < 1)
        return -1;
    long pos = 0;
    // The end byte and the terminator are tested first, so a 0 separator never counts.
    for (long n = 1; n < index; ++pos) {
        char c = text[pos];
        if (c == 0 || c == end)
            return -1;
        if (c == sep)
            ++n;
    }
    // The length is measured up to the next separator, end byte or terminator without a cap:
    // a length cut short would make the cell operations cut or duplicate long cells.
    long n = 0;
    for (;; ++n) {
        char c = text[pos + n];
        if (c == 0 || c == end || c == sep)
            break;
    }
    len = n;
    return pos;
}
