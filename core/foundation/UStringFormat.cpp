// UStringFormat.cpp — CString's formatting members over the framework's printf dialect
// (ZIM_Format.h).
#include <cstdarg>

#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_globale.h"

short CString::Sprintf(char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The text is built apart and set at the end, so an argument may be this string's text.
    short r = ZIM_Vsprintf(*this, format, args);
    va_end(args);
    return r;
}

short CString::SprintfAdd(char* format, ...)
{
    CString more;
    if (more.IsConstructFailed())
        return kZIMErr_OutOfMemory;
    va_list args;
    va_start(args, format);
    short formatted = ZIM_Vsprintf(more, format, args);
    va_end(args);
    if (!formatted)
        return kZIMErr_OutOfMemory;
    return Add(more.Get());
}
