// ZIM_FileToolsW.cpp — the wide-path file functions over the factory's file-system,
// file-access and date-time services: each object is held by an InPtr and ended when the
// function returns.
#include "foundation/ZIM_FileToolsW.h"

#include <climits>

#include "IOS_DateTime.h"
#include "IOS_FileAccess.h"
#include "IOS_FileSystem.h"
#include "foundation/UInPtr.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_Trace.h"
#include "foundation/ZIM_UnitWords.h"
#include "ZIM_ObjectIds.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ToolsStuff/ZIM_FileToolsW";

const unsigned short kColon = ':';
const unsigned short kSlash = '/';
const unsigned short kBackslash = '\\';

// A new file-system object set on the path (the result of Initialize is not examined), or
// null when the factory gives none.
IOS_FileSystem* FileSystemOn(CWString& path)
{
    IOS_FileSystem* fs = static_cast<IOS_FileSystem*>(ZIM_CreateObject(kZIMObjFileSystem, nullptr));
    if (fs != nullptr)
        fs->Initialize(path.GetIOS_WString(), nullptr, nullptr);
    return fs;
}

IOS_FileAccess* NewFileAccess()
{
    return static_cast<IOS_FileAccess*>(ZIM_CreateObject(kZIMObjFileAccess, nullptr));
}

// The information bits of the item; 0 when they cannot be read. ok: Information succeeded.
long InformationOf(CWString& path, bool* ok)
{
    if (ok != nullptr)
        *ok = false;
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    if (fs == nullptr)
        return 0;
    long info = 0;
    short err = fs->Information(info);
    if (ok != nullptr)
        *ok = err == 0;
    return err == 0 ? info : 0;
}

// Writes the bytes into the file at path, created when missing: CreateFile (result not
// examined), the data fork opened for writing, written from its start, cut to the bytes'
// length, closed. A page rewritten many times keeps its blocks: cutting the file to nothing
// first would free them and make the file system write it out when it is closed.
short WriteBytes(CWString& path, void* bytes, unsigned long count)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    InPtr<IOS_FileAccess> access(NewFileAccess());
    if (fs == nullptr || access == nullptr)
        return kZIMErr_WrongObject;
    short err = access->Initalize(fs.operator->());
    if (err != 0)
        return err;
    access->CreateFile();
    err = access->OpenFork(IOS_FileAccess::kFileAccessDataFork, IOS_FileAccess::kFileAccessWrite);
    if (err != 0)
        return err;
    unsigned long written = count;
    err = access->WriteBytes(bytes, written);
    short cut = access->SetSize(err == 0 ? count : 0);
    access->Close();
    return err != 0 ? err : cut;
}

// The answer of the time-out forms: the test's result, with *error 0 when it holds and kZIMErr_FileNotFound
// when it does not.
short WithNotFoundError(short holds, short* error)
{
    if (error != nullptr)
        *error = holds ? 0 : static_cast<short>(kZIMErr_FileNotFound);
    return holds;
}

// The thread forms: the record's result 0 when the test holds for its path, kZIMErr_FileNotFound otherwise.
void RecordTest(ZIM_FileExistRecord* record, short (*test)(CWString&))
{
    if (record == nullptr)
        return;
    record->result = 0;
    CWString path(record->path);
    record->result = test(path) ? 0 : static_cast<short>(kZIMErr_FileNotFound);
}

// Opens the data fork of the file at path for reading and hands the open access and the
// fork's size to read(access, size), which answers 0 or an error code; the fork is closed
// again in every case.
template <class Reader>
short ReadDataFork(CWString& path, Reader read)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    InPtr<IOS_FileAccess> access(NewFileAccess());
    if (fs == nullptr || access == nullptr)
        return kZIMErr_WrongObject;
    short err = access->Initalize(fs.operator->());
    if (err == 0)
        err = access->OpenFork(IOS_FileAccess::kFileAccessDataFork, IOS_FileAccess::kFileAccessRead);
    if (err == 0)
        err = read(*access.operator->(), access->GetSize());
    access->Close();
    return err;
}

// Reads the modification date of the item at path into a new date-time object and hands it
// to answer(date), whose code is the result.
template <class Answer>
short WithModifyDateOf(IOS_FileSystem* fs, Answer answer)
{
    InPtr<IOS_DateTime> date(static_cast<IOS_DateTime*>(ZIM_CreateObject(kZIMObjDateTime, nullptr)));
    if (fs == nullptr || date == nullptr)
        return kZIMErr_WrongObject;
    short err = fs->GetModifyDate(date.operator->());
    if (err != 0)
        return err;
    return answer(*date.operator->());
}

template <class Answer>
short WithModifyDate(CWString& path, Answer answer)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    return WithModifyDateOf(fs.operator->(), answer);
}

short ModifyDateText(IOS_DateTime& date, CWString& text)
{
    return date.ToString(text.GetIOS_WString(), 4);
}

// A colon path the service would hand back with the same last element: one it takes for a
// colon path (no "/" before the first ":") and whose text converts both ways unchanged (no
// UTF-16 surrogate, which a broken pair would lose). The service can only fail on such a
// path or give the same names back, so no service object is needed to split it.
bool NameKeptByFullPath(const unsigned short* text, long length)
{
    if (text == nullptr)
        return true;
    // A "/" before the first ":" makes it a posix path.
    long i = 0;
    for (; i < length && text[i] != kColon; ++i)
        if (text[i] == kSlash)
            return false;
    // No surrogate unit anywhere, four units looked at together while four are left.
    long n = 0;
    while (n + 4 <= length && !ZIM_AnySurrogateUnit(ZIM_FourUnits(text + n)))
        n += 4;
    for (; n < length; ++n)
        if (text[n] >= 0xD800 && text[n] <= 0xDFFF)
            return false;
    return true;
}

// The separator ZIM_ExtractUniFileNameW splits the path at, without the service: "/" for
// posix, "\" for network, drive-letter and rooted backslash paths, ":" for a colon path
// whose name the service's full path would keep; 0 where the service must make the colon
// path full first, as that could change its last element.
unsigned short SeparatorOfUnits(const unsigned short* text, long len)
{
    unsigned short c0 = len > 0 ? text[0] : 0;
    unsigned short c1 = len > 1 ? text[1] : 0;
    unsigned short c2 = len > 2 ? text[2] : 0;
    if ((c0 == kBackslash && c1 == kBackslash) || (c1 == kColon && c2 == kBackslash) || c0 == kBackslash)
        return kBackslash;
    return NameKeptByFullPath(text, len) ? kColon : 0;
}

unsigned short SeparatorOfText(CWString& path, short posix)
{
    if (posix)
        return kSlash;
    const unsigned short* text = path.Get();
    return SeparatorOfUnits(text, text != nullptr ? path.Len() : 0);
}

// The separator ZIM_ExtractUniFileNameW splits at, and the text it splits: the path itself,
// or its full form in full when the service must make it.
unsigned short SeparatorAndText(CWString& path, short posix, CWString& full, CWString*& text)
{
    text = &path;
    unsigned short separator = SeparatorOfText(path, posix);
    if (separator != 0)
        return separator;
    full.Set(path);
    text = &full;
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    if (fs != nullptr)
        fs->GetFullPath(full.GetIOS_WString(), kOSPathStyleColon);
    return kColon;
}

// The last element of the text: where it starts and how long it is; a trailing separator is
// not part of it. False when the text has no separator.
bool LastElement(const unsigned short* text, long len, unsigned short separator, long* start, long* length)
{
    long end = len;
    if (len > 0 && text[len - 1] == separator)
        --end;
    long p = end - 1;
    while (p >= 0 && text[p] != separator)
        --p;
    if (p < 0)
        return false;
    *start = p + 1;
    *length = end - p - 1;
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Existence and kind

short ZIM_FileExistW(CWString& path)
{
    bool ok = false;
    InformationOf(path, &ok);
    return ok ? 1 : 0;
}

short ZIM_FileExistTimeoutW(CWString& path, unsigned long timeoutMs, short* error)
{
    return WithNotFoundError(ZIM_FileExistW(path), error);
}

void FileExistThreadW(ZIM_FileExistRecord* record)
{
    RecordTest(record, ZIM_FileExistW);
}

short ZIM_IsFolderW(CWString& path)
{
    return (InformationOf(path, nullptr) & kOSInfoFolder) != 0 ? 1 : 0;
}

short ZIM_IsFolderTimeoutW(CWString& path, unsigned long timeoutMs, short* error)
{
    return WithNotFoundError(ZIM_IsFolderW(path), error);
}

void ZIM_IsFolderThreadW(ZIM_FileExistRecord* record)
{
    RecordTest(record, ZIM_IsFolderW);
}

long OS_FileFolderTypeW(CWString& path)
{
    return InformationOf(path, nullptr);
}

long OS_GetFileAttributW(CWString& path)
{
    return InformationOf(path, nullptr);
}

short ZIM_IsFileReadOnlyW(CWString& path)
{
    return (InformationOf(path, nullptr) & kOSInfoLocked) != 0 ? 1 : 0;
}

short ZIM_FileIsReadOnlyW(CWString& path)
{
    return ZIM_IsFileReadOnlyW(path);
}

short ZIM_IsFileWriteAbleW(CWString& path)
{
    if (!ZIM_FileExistW(path))
        return 0;
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    InPtr<IOS_FileAccess> access(NewFileAccess());
    if (fs == nullptr || access == nullptr || access->Initalize(fs.operator->()) != 0)
        return 0;
    if (access->OpenFork(IOS_FileAccess::kFileAccessDataFork, IOS_FileAccess::kFileAccessSharedRead) != 0)
        return 0;
    access->Close();
    return 1;
}

// ---------------------------------------------------------------------------------------
// Changes

short ZIM_FileTouchW(CWString& path)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    return fs != nullptr && fs->Touch() == 0 ? 1 : 0;
}

short ZIM_FileDeleteW(CWString& path)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    return fs != nullptr && fs->DeleteFile() == 0 ? 1 : 0;
}

short ZIM_CreateFolderW(CWString& path)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    return fs != nullptr ? fs->CreateFolder() : static_cast<short>(kZIMErr_WrongObject);
}

short ZIM_FileRenameW(CWString& newName, CWString& path)
{
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    return fs != nullptr ? fs->RenameFile(newName.GetIOS_WString()) : static_cast<short>(kZIMErr_WrongObject);
}

short ZIM_FileCopyW(CWString& destination, CWString& source, short noOverwrite)
{
    InPtr<IOS_FileSystem> target(FileSystemOn(destination));
    if (target == nullptr)
        return kZIMErr_WrongObject;
    CWString folder;
    CWString name;
    short err = target->GetPath(folder.GetIOS_WString(), kOSPathStyleColon);
    if (err == 0)
        err = target->GetFileName(name.GetIOS_WString());
    if (err != 0)
        return err;
    InPtr<IOS_FileSystem> from(FileSystemOn(source));
    InPtr<IOS_FileSystem> into(FileSystemOn(folder));
    if (from == nullptr || into == nullptr)
        return kZIMErr_WrongObject;
    if (noOverwrite && ZIM_FileExistW(destination))
        return kZIMErr_NotSupported;
    return from->CopyFile(into.operator->(), name.GetIOS_WString());
}

short ZIM_FolderCopyW(CWString& destinationFolder, CWString& sourceFolder)
{
    InPtr<IOS_FileSystem> from(FileSystemOn(sourceFolder));
    InPtr<IOS_FileSystem> into(FileSystemOn(destinationFolder));
    if (from == nullptr || into == nullptr)
        return kZIMErr_WrongObject;
    return from->CopyFolder(into.operator->(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Whole files

short ZIM_FileReadW(CWString& path, CString& text)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileReadW");
    return ReadDataFork(path, [&text](IOS_FileAccess& access, unsigned long long size) -> short {
        // An empty file is a failure here, as it always was for this reader.
        if (size == 0 || size > static_cast<unsigned long long>(LONG_MAX - 2) ||
            !text.SetBufferSize(static_cast<long>(size), 1))
            return kZIMErr_OutOfMemory;
        unsigned long count = static_cast<unsigned long>(size);
        short err = access.ReadBytes(text.Get(), count);
        if (err == 0)
            text.Get()[count] = 0;
        return err;
    });
}

short ZIM_FileWriteW(CWString& path, CString& text)
{
    ZIM_TRACE_FILE_SCOPE("ZIM_FileWriteW");
    return WriteBytes(path, text.Get(), static_cast<unsigned long>(text.Len()));
}

short ZIM_FileReadDataW(CWString& path, COS_Handle& data)
{
    return ReadDataFork(path, [&data](IOS_FileAccess& access, unsigned long long size) -> short {
        if (size > static_cast<unsigned long long>(LONG_MAX) || !data.SetSize(static_cast<long>(size)))
            return kZIMErr_OutOfMemory;
        if (size == 0)
            return 0;
        bool wasLocked = data.IsLocked() != 0;
        unsigned long count = static_cast<unsigned long>(size);
        short err = access.ReadBytes(data.Lock(), count);
        if (!wasLocked)
            data.Unlock();
        return err;
    });
}

short ZIM_FileWriteDataW(CWString& path, COS_Handle& data)
{
    long size = data.GetSize();
    bool wasLocked = data.IsLocked() != 0;
    char* bytes = size > 0 ? data.Lock() : nullptr;
    short err = WriteBytes(path, bytes, static_cast<unsigned long>(size > 0 ? size : 0));
    if (size > 0 && !wasLocked)
        data.Unlock();
    return err;
}

short ZIM_ValidFilePathW(CWString& path)
{
    if (ZIM_FileExistW(path))
        return 1;
    InPtr<IOS_FileSystem> fs(FileSystemOn(path));
    InPtr<IOS_FileAccess> access(NewFileAccess());
    if (fs == nullptr || access == nullptr || access->Initalize(fs.operator->()) != 0)
        return 0;
    // The probe is created exclusively: should something have appeared under the name since
    // the test above, creating fails and that item is left alone.
    if (access->CreateFile() != 0)
        return 0;
    short err = access->OpenFork(IOS_FileAccess::kFileAccessDataFork, IOS_FileAccess::kFileAccessWrite);
    if (err == 0) {
        char probe[] = "_TestData_";
        unsigned long count = sizeof probe - 1;
        err = access->WriteBytes(probe, count);
        access->Close();
    }
    ZIM_FileDeleteW(path);   // the probe goes whether or not it could be written
    return err == 0 ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Dates

short ZIM_GetModifyDateW(CWString& path, CWString& text)
{
    return WithModifyDate(path, [&text](IOS_DateTime& date) { return ModifyDateText(date, text); });
}

short ZIM_GetModifyDateOfW(IOS_FileSystem* item, CWString& text)
{
    return WithModifyDateOf(item, [&text](IOS_DateTime& date) { return ModifyDateText(date, text); });
}

short ZIM_GetModifyDateAsUIntW(CWString& path, unsigned long* value)
{
    return WithModifyDate(path, [value](IOS_DateTime& date) { return date.ToUInt(value); });
}

// ---------------------------------------------------------------------------------------
// Path strings

short ZIM_ExtractFileNameW(CWString& path, CWString* name)
{
    CWString copy(path);
    InPtr<IOS_FileSystem> fs(FileSystemOn(copy));
    if (fs == nullptr || fs->GetFileName(copy.GetIOS_WString()) != 0)
        return 0;
    (name != nullptr ? *name : path).Set(copy);
    return 1;
}

void ZIM_ExtractPathW(CWString& path, CWString* folder)
{
    CWString copy(path);
    InPtr<IOS_FileSystem> fs(FileSystemOn(copy));
    if (fs == nullptr || fs->GetPath(copy.GetIOS_WString(), kOSPathStyleColon) != 0)
        copy.Set(path);   // a failure hands the path back unchanged
    (folder != nullptr ? *folder : path).Set(copy);
}

short ZIM_ExtractUniFileNameW(CWString& path, CWString* name, short posix)
{
    CWString full;
    CWString* text = nullptr;
    unsigned short separator = SeparatorAndText(path, posix, full, text);
    long start = 0, length = 0;
    if (text->Get() == nullptr || !LastElement(text->Get(), text->Len(), separator, &start, &length))
        return 0;
    // Set copies a text from its own storage correctly, so the name may replace the path.
    if ((name != nullptr ? *name : path).Set(text->Get() + start, length) != 0)
        return 0;
    return 1;
}

bool ZIM_UniFileNameSpanOfUnits(const unsigned short* text, long len, long* start, long* length)
{
    if (text == nullptr)
        len = 0;
    const unsigned short separator = SeparatorOfUnits(text, len);
    if (separator == 0)
        return false;
    if (text == nullptr || !LastElement(text, len, separator, start, length)) {
        *start = 0;
        *length = len;
    }
    return true;
}

bool ZIM_UniFileNameSpanW(CWString& path, long* start, long* length)
{
    const unsigned short* text = path.Get();
    return ZIM_UniFileNameSpanOfUnits(text, text != nullptr ? path.Len() : 0, start, length);
}

namespace {

// The path up to its last element as ZIM_ExtractUniPathW answers it, split at separator in
// text (the path or its full form): the name found in the path, where only its end can hold
// it, and the path before it; the whole path when there is none.
void FolderOfText(CWString& path, CWString& text, unsigned short separator, CWString& out)
{
    long start = 0, length = 0;
    long at = -1;
    if (text.Get() != nullptr && LastElement(text.Get(), text.Len(), separator, &start, &length) && length > 0) {
        const long from = path.Len() - length;
        if (from >= 0)
            at = path.Find(from, text.Get() + start, length, 0);
    }
    if (at >= 0 && &out == &path) {
        // A text set from the start of its own storage stays whole: the folder goes through
        // a copy.
        CWString part;
        part.Set(path.Get(), at);
        path.Set(part);
    } else if (at >= 0) {
        out.Set(path.Get(), at);
    } else if (&out != &path) {
        out.Set(path);
    }
}

}  // namespace

void ZIM_ExtractUniPathW(CWString& path, CWString* folder, short posix)
{
    CWString& out = folder != nullptr ? *folder : path;
    // Most paths split without the service: no copy of them is made then.
    const unsigned short separator = SeparatorOfText(path, posix);
    if (separator != 0) {
        FolderOfText(path, path, separator, out);
        return;
    }
    CWString full;
    CWString* text = nullptr;
    const unsigned short made = SeparatorAndText(path, posix, full, text);
    FolderOfText(path, *text, made, out);
}
