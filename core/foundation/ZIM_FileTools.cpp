// ZIM_FileTools.cpp — the file functions that look and read: existence and kind of a path,
// whole-file reading and writing, the profile (ini) and delimited-text readers, profile
// files, binary records written to files, sizes, types and dates.
#include "foundation/ZIM_FileTools.h"

#include <cstring>

#include <CoreServices/Files.h>

#include "foundation/OS_DataHelpers.h"
#include "foundation/UFile.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/internal/ZIM_FileToolsKit.h"
#include "foundation/ZIM_Profile.h"
#include "foundation/ZIM_Trace.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ToolsStuff/ZIM_FileTools";

// The kind of the item a colon path names: 0 nothing, 1 a file, 2 a folder, 6 a package.
unsigned long KindOf(char* path)
{
    FSRef ref;
    if (zim_filekit::RefOfColonPath(path, ref) != 0)
        return kZIMKind_None;
    FSCatalogInfo info = {};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return kZIMKind_None;
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) == 0)
        return kZIMKind_File;
    return zim_filekit::IsPackageFolder(ref) ? kZIMKind_Package : kZIMKind_Folder;
}

// Opens the file in the mode and closes it again: 1 when it opened.
short OpensIn(char* path, ZIM_OpenPermType mode)
{
    CFile file(path);
    if (file.IsConstructFailed() || file.Open(mode) != 0)
        return 0;
    file.Close();
    return 1;
}

// Blanks, tabs and line feeds off both ends of the line, in place.
void TrimLine(CString& line)
{
    char* text = line.Get();
    if (text == nullptr)
        return;
    long end = static_cast<long>(strlen(text));
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\n'))
        --end;
    long start = 0;
    while (start < end && (text[start] == ' ' || text[start] == '\t' || text[start] == '\n'))
        ++start;
    memmove(text, text + start, static_cast<size_t>(end - start));
    text[end - start] = 0;
}

// Where the line's comment starts: its last "//"; -1 without one. The slashes that directly
// follow a ":" are a URL's scheme ("http://host", "file:///a"), written so by the system's own
// profile writer: they never start a comment, so such a URL reads back whole.
long CommentStart(const char* text, long len)
{
    for (long i = len - 2; i >= 0; --i) {
        if (text[i] != '/' || text[i + 1] != '/')
            continue;
        long run = i;
        while (run > 0 && text[run - 1] == '/')
            --run;
        if (run > 0 && text[run - 1] == ':') {
            i = run;   // the whole run of slashes belongs to the scheme; go on before it
            continue;
        }
        return i;
    }
    return -1;
}

// Every line feed becomes a carriage return, every run of carriage returns one, and the
// carriage returns at the end go: empty lines disappear. One pass over the text.
void NormaliseRows(CString& text)
{
    char* p = text.Get();
    if (p == nullptr)
        return;
    long out = 0;
    for (long in = 0; p[in] != 0; ++in) {
        char c = p[in] == '\n' ? '\r' : p[in];
        if (c == '\r' && out > 0 && p[out - 1] == '\r')
            continue;
        p[out++] = c;
    }
    while (out > 0 && p[out - 1] == '\r')
        --out;
    p[out] = 0;
}

// The column separators tried, in this order, when the text's own do not fit.
const char* const kCvsSeparators[] = {";", "\t", ",", ".", ":", "#", "|"};

// Opens the file to read, runs read and closes it: the open's or the read's code.
template <class Read>
short ReadOpenFile(CFile& file, Read read)
{
    short err = file.Open(kZIMPerm_Read);
    if (err != 0)
        return err;
    err = read();
    file.Close();
    return err;
}

// Makes the file (type TEXT; an existing file keeps its type and creator) and replaces its
// contents with data: the open's or the write's code.
template <class Data>
short WriteWholeFile(CFile& file, Data& data, char* creator)
{
    file.Create(creator, ZIM_Lit("TEXT"));
    short err = file.Open(kZIMPerm_Write);
    if (err != 0)
        return err;
    file.SetEOF(0);
    err = file.Write(data);
    file.Close();
    return err;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Existence and kind

short ZIM_FileExist(char* path)
{
    CFile file(path);
    if (file.IsConstructFailed())
        return 0;
    return file.Exist();
}

short ZIM_IsFolder(char* path)
{
    return (KindOf(path) & kZIMKind_Folder) != 0 ? 1 : 0;
}

unsigned long OS_FileFolderType(char* path)
{
    return KindOf(path);
}

short OS_ApplicationExist(char* path)
{
    unsigned long kind = KindOf(path);
    return kind == kZIMKind_File || kind == kZIMKind_Package ? 1 : 0;
}

short ZIM_FileCouldBeOpened(char* path, short readOnly)
{
    return OpensIn(path, readOnly != 0 ? kZIMPerm_Read : kZIMPerm_ReadWrite);
}

short ZIM_FileIsReadOnly(char* path)
{
    return OpensIn(path, kZIMPerm_Write) ? 0 : 1;
}

short ZIM_IsFileReadOnly(char* path)
{
    return ZIM_FileIsReadOnly(path);
}

short ZIM_IsFileWriteAble(char* path)
{
    return OpensIn(path, kZIMPerm_ReadDenyWriters);
}

short ZIM_ValidFilePath(char* path)
{
    if (ZIM_FileExist(path))
        return 1;
    // The probe is created here, exclusively, so that only a file this call made is deleted
    // again: a folder or a file that appeared meanwhile under the same name stays untouched.
    CFile probe(path);
    if (probe.IsConstructFailed() || probe.Create(ZIM_Lit("CWIE"), ZIM_Lit("TEXT")) != 0)
        return 0;
    CString text(ZIM_Lit("_TestData_"));
    short err = ZIM_FileWriteText(probe, text, ZIM_Lit("CWIE"));
    probe.Delete();
    return err == 0 ? 1 : 0;
}

unsigned char OS_GetFileAttribut(char* path)
{
    FSRef ref;
    if (zim_filekit::RefOfColonPath(path, ref) != 0)
        return 0;
    FSCatalogInfo info = {};
    if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr) != noErr)
        return 0;
    return (info.nodeFlags & kFSNodeLockedMask) != 0 ? kZIMAttribut_Locked : 0;
}

short ZIM_FileDataForkSize(char* path, long* size)
{
    if (size != nullptr)
        *size = -1;
    CFile file(path);
    // Read access is all a length needs: asking for write access as well would fail for a
    // locked file, on a read-only volume and while another path writes the file.
    short err = file.IsConstructFailed() ? static_cast<short>(kZIMErr_ConstructFailed) : file.Open(kZIMPerm_Read);
    if (err != 0) {
        return ZIM_TRACE_FAIL(err);
    }
    if (size != nullptr)
        *size = file.GetEOF();
    return file.Close();
}

short ZIM_FileGetSuffixAndMacType(char* path, CString* suffix, CString* type)
{
    if (suffix != nullptr) {
        suffix->SetNil();
        const char* dot = path != nullptr ? strrchr(path, '.') : nullptr;
        if (dot != nullptr)
            suffix->Set(const_cast<char*>(dot));
    }
    if (type == nullptr)
        return 0;
    type->SetNil();
    CFile file(path);
    FSSpec spec;
    FInfo info = {};
    short err = file.GetFSSpec(spec);
    if (err == 0)
        err = FSpGetFInfo(&spec, &info);
    if (err != 0) {
        return ZIM_TRACE_FAIL(err);
    }
    char code[5] = {static_cast<char>(info.fdType >> 24), static_cast<char>(info.fdType >> 16),
                    static_cast<char>(info.fdType >> 8), static_cast<char>(info.fdType), 0};
    type->AddChars(code, 4);
    return 0;
}

short ZIM_GetModifyDate(char* path, CString& text)
{
    CFile file(path);
    return file.GetModifyDate(text);
}

short ZIM_GetModifyDateAsUInt(char* path, unsigned long* date)
{
    CFile file(path);
    unsigned long value = 0;
    short err = file.GetModifyDateAsUInt(value);
    if (date != nullptr)
        *date = value;
    return err;
}

// ---------------------------------------------------------------------------------------
// Whole files

short ZIM_FileRead(char* path, CString& text)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileRead");
    CFile file(path);
    return ZIM_FileReadText(file, text);
}

short ZIM_FileReadText(CFile& file, CString& text)
{
    return ReadOpenFile(file, [&] { return file.Read(text, -1); });
}

short ZIM_FileWrite(char* path, CString& text, char* creator)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileWrite");
    CFile file(path);
    return ZIM_FileWriteText(file, text, creator);
}

short ZIM_FileWriteText(CFile& file, CString& text, char* creator)
{
    return WriteWholeFile(file, text, creator);
}

short ZIM_FileReadData(char* path, COS_Handle& data)
{
    CFile file(path);
    return ReadOpenFile(file, [&] { return file.Read(data); });
}

short ZIM_FileWriteData(char* path, COS_Handle& data, char* creator)
{
    CFile file(path);
    return WriteWholeFile(file, data, creator);
}

short ZIM_FileReadIni(char* path, CString& text)
{
    CString raw;
    CFile file(path);
    short err = ZIM_FileReadText(file, raw);
    if (err != 0 && err != eofErr)
        return err;   // an empty file reads as an empty profile
    return ZIM_ReadIniText(raw, text);
}

short ZIM_ReadIniText(CString& raw, CString& text)
{
    // CR, LF and CR LF each end a line; the line keeps a carriage return as its end.
    const char* p = raw.Get() != nullptr ? raw.Get() : "";
    long len = raw.Len();
    // The result is never longer than the raw text and one line end: it is sized once, and
    // the line's block is kept from line to line, so a text of many short lines is not
    // reallocated line by line.
    long have = text.Len();
    if (text.GetSize() < have + len + 1 && text.SetSize(have + len + 1) != 0)
        return kZIMErr_OutOfMemory;
    CString line(nullptr, 256, 1);
    for (long start = 0; start < len;) {
        long end = start;
        while (end < len && p[end] != '\r' && p[end] != '\n')
            ++end;
        bool ended = end < len;
        long next = end + (ended && p[end] == '\r' && end + 1 < len && p[end + 1] == '\n' ? 2 : 1);
        if (line.Set(const_cast<char*>(p), start, end - start) != 0 || (ended && line.Add(ZIM_Lit("\r")) != 0))
            return kZIMErr_OutOfMemory;
        start = next;
        char* q = line.Get();
        long lineLen = line.Len();
        if (lineLen >= 2 && q[0] == '/' && q[1] == '/')
            continue;
        long comment = CommentStart(q, lineLen);
        if (comment >= 0)
            q[comment] = 0;   // the comment goes, and the line's carriage return with it
        TrimLine(line);
        if ((comment >= 0 && line.Add(ZIM_Lit("\r")) != 0) || text.Add(line.Get()) != 0)
            return kZIMErr_OutOfMemory;
    }
    return 0;
}

short ZIM_FileReadCvs(char* path, long columns, CString& text)
{
    short err = ZIM_FileRead(path, text);
    if (err != 0) {
        text.SetNil();
        return err;
    }
    return ZIM_ReadCvsText(columns, text);
}

short ZIM_ReadCvsText(long columns, CString& text)
{
    NormaliseRows(text);
    if (text.CountCols(1) == columns)
        return 0;
    for (const char* separator : kCvsSeparators) {
        text.SetSeperators(ZIM_Lit(separator), ZIM_Lit("\r"));
        if (text.CountCols(1) == columns)
            return 0;
    }
    text.SetNil();
    return kZIMErr_NotFound;
}

short ZIM_WriteBinaryRessource(char* path, long id)
{
    if (path == nullptr)
        return kZIMErr_NotSupported;
    COS_BinaryResource record;
    short err = record.LoadFromResource(id);
    if (err != 0)
        return err;
    CTmpHandle bytes;
    err = record.GetBinaryData(bytes);
    if (err != 0)
        return err;
    err = ZIM_FileWriteData(path, bytes, ZIM_Lit("CWIE"));
    return err;
}

// ---------------------------------------------------------------------------------------
// Profile files

namespace {

// The text of a profile file, for the readers below: kZIMErr_ParamErr without a file, else the
// read's code (a failed read is traced).
short ReadProfileText(CFile* file, CString& text)
{
    if (file == nullptr)
        return kZIMErr_ParamErr;
    short err = ZIM_FileReadIni(file->GetPath(), text);
    ZIM_TRACE_FILE_CHECK(err);
    return err;
}

}  // namespace

short ZIM_FileGetProfileString(char* section, char* key, char* deflt, CString& value, CFile* file)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileGetProfileString");
    CString text;
    short err = ReadProfileText(file, text);
    return err != 0 ? err : ZIM_StrGetProfileString(section, key, deflt, value, text);
}

short ZIM_FileGetProfileString2(char* section, char* key, char* deflt, CString& value, char* path)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileGetProfileString2");
    CFile file(path);
    short err = ZIM_FileGetProfileString(section, key, deflt, value, &file);
    ZIM_TRACE_FILE_CHECK(err);
    return err;
}

short ZIM_FileGetProfileValue(char* section, char* key, long deflt, long* value, CFile* file)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileGetProfileValue");
    CString text;
    short err = ReadProfileText(file, text);
    return err != 0 ? err : ZIM_StrGetProfileValue(section, key, deflt, value, text);
}

short ZIM_FileSetProfileString2(char* section, char* key, char* value, char* path)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileSetProfileString2");
    CString text;
    short err = ZIM_FileRead(path, text);
    if (err == kZIMErr_FileNotFound)
        text.SetNil();   // a new profile file
    else if (err != 0)
        return err;      // writing now would replace the unread file with this one key
    err = ZIM_StrSetProfileString(section, key, value, text);
    if (err != 0)
        return err;
    return ZIM_FileWrite(path, text, ZIM_Lit("CWIE"));
}
