// ZIM_FormatW.cpp — the UTF-16 entries of the formatting dialect: the walk's work text is
// built apart (ZIM_Format.cpp) and becomes the CWString's text at the end.
#include <cstdarg>

#include "foundation/UWString.h"
#include "foundation/ZIM_Format.h"
#include "foundation/internal/ZIM_FormatEngine.h"
#include "foundation/ZIM_globale.h"

namespace {
// Room of the work text before the first growth, in characters.
const long kWorkRoom = 512;
}  // namespace

short ZIM_VsprintfW(CWString& out, unsigned short* format, va_list args)
{
    CZIMFormatWideText work;
    if (!work.Reserve(kWorkRoom)) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    if (!ZIM_FormatWideInto(work, format, args))
        return 0;  // a text cut short by a failed allocation is not handed out
    if (out.Set(work.Get(), work.Len()) != 0) {
        ZIM_SetError(static_cast<unsigned short>(kZIMErr_OutOfMemory));
        return 0;
    }
    return 1;
}

short ZIM_SprintfW(CWString& out, unsigned short* format, ...)
{
    va_list args;
    va_start(args, format);
    short r = ZIM_VsprintfW(out, format, args);
    va_end(args);
    return r;
}
