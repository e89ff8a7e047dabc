// ZIM_FileToolsPaths.cpp — path strings taken apart and put together without touching any
// file: the folder part of a path, the suffix cut, and a valid path from a folder and a name.
#include "foundation/ZIM_FileTools.h"

#include <cstring>

#include "foundation/UOS_FileSystem.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"

namespace {

// The separator ZIM_ExtractFileName splits the path at.
char SeparatorOf(const char* text, long len)
{
    // The drive-letter test needs three characters, so "C:\a" splits at the backslash although it
    // contains a colon, while a bare "C:" counts as a colon path.
    bool backslash = len > 0 && (text[0] == '\\' || (len >= 3 && text[1] == ':' && text[2] == '\\'));
    return backslash ? '\\' : ':';
}

}  // namespace

// With "Disk:Docs:a.txt" the name takes 5 of 15 characters, so keep is 10 and "Disk:Docs:"
// remains; a path ending in its separator stays whole.
void ZIM_ExtractPath(CString& path, CString* folder)
{
    CString* out = folder != nullptr ? folder : &path;
    char* text = path.Get();
    long len = path.Len();
    CString name;
    long keep = len;
    if (text != nullptr && len > 0 && text[len - 1] != SeparatorOf(text, len) && ZIM_ExtractFileName(path, &name)) {
        long nameLen = name.Len();
        // Cut only when the name really is the path's tail; the length test comes first so that
        // memcmp cannot start before the text.
        if (nameLen <= len && memcmp(text + len - nameLen, name.Get(), static_cast<size_t>(nameLen)) == 0)
            keep = len - nameLen;
    }
    if (out == &path) {
        if (keep < len)
            path.ShrinkRight(len - keep);
        return;
    }
    out->Set(text != nullptr ? text : ZIM_Lit(""), 0, keep);
}

// Returns the last dot's index, or -1 with the path untouched: "a.tar.gz" gives 5 and becomes
// "a.tar".
long ZIM_RemoveSuffix(CString& path)
{
    char* text = path.Get();
    const char* dot = text != nullptr ? strrchr(text, '.') : nullptr;
    if (dot == nullptr)
        return -1;
    long pos = static_cast<long>(dot - text);
    path.ShrinkRight(path.Len() - pos);
    return pos;
}

long ZIM_RemoveSuffixW(CWString& path)
{
    long len = path.Len();
    long pos = len - 1;
    // An empty path starts at -1, so nothing is read and the result is -1.
    while (pos >= 0 && path.GetChar(pos) != '.')
        --pos;
    if (pos < 0)
        return -1;
    path.GetEngine().Del(pos, len - pos);
    return pos;
}

short ZIM_MakeValidPath(CString& result, char* folder, char* name)
{
    CString translated(folder != nullptr ? folder : ZIM_Lit(""));
    COS_FileSystem translate(&translated);
    CString element(name != nullptr ? name : ZIM_Lit(""));
    element.ReplaceAllChars(ZIM_Lit("\\/"), ':');
    result.Set(translated);
    result.Add(ZIM_Lit(":"));
    result.Add(element.Get());
    // A folder ending in ":" yields "::" at the joint; passes repeat because shortening a longer
    // run can leave another pair.
    while (result.ReplaceAll(0, ZIM_Lit("::"), ZIM_Lit(":"), 0) > 0) {
    }
    return 0;
}
