// ZIM_FileNames.cpp — path strings taken apart without touching any file.
#include "foundation/ZIM_FileNames.h"

#include "foundation/UString.h"

short ZIM_ExtractFileName(CString& path, CString* name)
{
    char* text = path.Get();
    long len = path.Len();
    if (text == nullptr || len == 0)
        return 0;
    bool backslash = text[0] == '\\' || (len >= 3 && text[1] == ':' && text[2] == '\\');
    char separator = backslash ? '\\' : ':';
    long end = len;  // the element ends before a trailing separator
    if (text[len - 1] == separator)
        --end;
    long p = end - 1;
    while (p >= 0 && text[p] != separator)
        --p;
    if (p < 0)
        return 0;
    if (name == nullptr || name == &path)
        return path.Set(text, p + 1, end - p - 1) == 0 ? 1 : 0;
    return name->Set(text, p + 1, end - p - 1) == 0 ? 1 : 0;
}
