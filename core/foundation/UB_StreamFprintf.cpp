// UB_StreamFprintf.cpp — CB_Stream::Fprintf: text formatted with the framework's dialect and
// written as one text payload.
#include "foundation/UB_Stream.h"

#include <cstdarg>

#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"

short CB_Stream::Fprintf(char* format, ...)
{
    CString text;
    if (text.IsConstructFailed())
        return 0;
    va_list args;
    va_start(args, format);
    short ok = ZIM_Vsprintf(text, format, args);
    va_end(args);
    if (!ok)
        return 0;
    return text.WriteStream(*this);
}
