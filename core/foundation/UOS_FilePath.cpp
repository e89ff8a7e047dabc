// UOS_FilePath.cpp — COS_FilePath: path edits on the string's own text.
#include "foundation/UOS_FilePath.h"

#include <cstring>

#include "foundation/OS_ColonPaths.h"
#include "foundation/ZIM_globale.h"

COS_FilePath::COS_FilePath() = default;

COS_FilePath::COS_FilePath(char* path) : CString(path)
{
}

COS_FilePath::~COS_FilePath() = default;

void COS_FilePath::AddFileName(char* name)
{
    if (LastChar() != ':')
        Add(ZIM_Lit(":"));
    Add(name);
}

void COS_FilePath::RemoveSuffix()
{
    char* text = Get();
    char* dot = text != nullptr ? strrchr(text, '.') : nullptr;
    if (dot != nullptr && dot > text)
        *dot = 0;
}

void COS_FilePath::RemoveFilename()
{
    if (LastChar() == ':')
        ShrinkRight(1);
    char* text = Get();
    char* colon = text != nullptr ? strrchr(text, ':') : nullptr;
    if (colon != nullptr && colon > text)
        colon[1] = 0;
}

void COS_FilePath::GetFileOrFolderName(CString& out)
{
    OS_LastPathElement(Get(), out);
}

short COS_FilePath::Compare(char* path)
{
    return OS_SamePathText(Get(), path);
}
