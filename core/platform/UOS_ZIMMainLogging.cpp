// UOS_ZIMMainLogging.cpp — the process log's appender: the configuration file, opening the log
// with its numbered alternatives, the line format and its column rules, the start-up lines,
// and the value dumps (with the preferences' database logins kept out of them).
#include "platform/UOS_ZIMMainLogging.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <vector>

#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_LLArray.h"
#include "platform/ULogging.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_Format.h"
#include "foundation/ZIM_Profile.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/OSHelpTools/UOS_ZIMMainLogging";

bool Has(long value, unsigned long bits)
{
    return (static_cast<uint32_t>(value) & static_cast<uint32_t>(bits)) != 0;
}

// Bytes of the header line, as the log's readers expect them.
const char* const kHeaderColumns = "LEVEL\tTIME\tPROCESS\tFILE\tLINE\tINFOTAG\tMETHODE/FUNCTION\tINFOTEXT";

// Columns longer than these keep their last characters behind "...".
const long kProcessColumnMax = 15;
const long kFileColumnMax = 40;
const long kLineColumnWidth = 5;

struct KeyBit {
    const char* key;
    unsigned long bit;
};

const KeyBit kDumpKeys[] = {
    {"DUMP_CB_LLARRAY", kZIMLogMode_DumpContainer},
    {"DUMP_COS_HANDLE", kZIMLogMode_DumpHandle},
    {"DUMP_CB_LLARRAY_AS_TEXT", kZIMLogMode_DumpContainerAsText},
};

const KeyBit kSourceKeys[] = {
    {"DEFAULT", 0x2},          {"FILEIO", 0x4},          {"NETWORKIO", 0x8},       {"DATABASE", 0x10},
    {"CINT", 0x20},            {"PLATFORMGUI", 0x40},    {"UNIVERSALGUI", 0x80},   {"USERTYPE0", 0x400000},
    {"USERTYPE1", 0x80000000}, {"USERTYPE2", 0x40000000}, {"USERTYPE3", 0x20000000}, {"USERTYPE4", 0x10000000},
    {"USERTYPE5", 0x8000000},  {"USERTYPE6", 0x4000000}, {"USERTYPE7", 0x2000000},  {"USERTYPE8", 0x1000000},
    {"USERTYPE9", 0x800000},
};

// The text with section names and keys upper-cased and every value as written: the log file's
// path is taken from here, because on this platform a path's case names a different file.
void UpperCaseKeys(CString& text)
{
    char* p = text.Get();
    if (p == nullptr)
        return;
    bool inKey = true;
    for (long i = 0; p[i] != 0; ++i) {
        if (p[i] == '\r') {
            inKey = true;
            continue;
        }
        if (inKey && p[i] == '=')
            inKey = false;
        if (inKey)
            p[i] = static_cast<char>(zim_toupper(static_cast<signed char>(p[i])));
    }
}

// The operating system's version as a code with one hexadecimal digit per part (6.1.12 gives
// 0x61c), the way the platform's version codes read.
long OSVersionCode()
{
    utsname names;
    if (uname(&names) != 0)
        return 0;
    long parts[3] = {0, 0, 0};
    char* p = names.release;
    for (int i = 0; i < 3 && *p >= '0' && *p <= '9'; ++i) {
        parts[i] = std::strtol(p, &p, 10);
        if (*p == '.')
            ++p;
    }
    auto digit = [](long v) { return v < 0 ? 0 : (v > 15 ? 15 : v); };
    return (digit(parts[0]) << 8) | (digit(parts[1]) << 4) | digit(parts[2]);
}

// The machine's type as the platform's executables record it (the ELF machine number).
long MachineTypeCode()
{
    utsname names;
    if (uname(&names) != 0)
        return 0;
    static const struct {
        const char* machine;
        long code;
    } kMachines[] = {{"x86_64", 62}, {"i386", 3}, {"i486", 3}, {"i586", 3}, {"i686", 3}, {"aarch64", 183},
                     {"arm", 40},    {"ppc64", 21}, {"ppc", 20}, {"riscv64", 243}, {"s390x", 22}};
    for (const auto& m : kMachines)
        if (std::strncmp(names.machine, m.machine, std::strlen(m.machine)) == 0)
            return m.code;
    return 0;
}

long PhysicalMemoryMB()
{
    long pages = sysconf(_SC_PHYS_PAGES);
    long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return 0;
    return static_cast<long>((static_cast<unsigned long long>(pages) * static_cast<unsigned long long>(pageSize)) >>
                             20);
}

// What a "%s" of the line format prints for a text that is not there.
const char* const kNullText = "NULL PTR";

// The TIME column: the calendar text of the clock's time without ctime's line end; nothing
// for a time the calendar cannot write.
void AddDate(std::string& line, long t)
{
    time_t when = static_cast<time_t>(t);
    char buf[64];
    if (ctime_r(&when, buf) == nullptr)
        return;
    buf[strcspn(buf, "\r\n")] = 0;
    line += buf;
}

// A column of at least width characters, its text right-aligned; a text longer than max keeps
// its last max characters behind "...".
void AddRightAligned(std::string& line, const char* text, long max, long width)
{
    if (text == nullptr)
        text = "";
    long len = static_cast<long>(std::strlen(text));
    bool cut = len > max;
    long shown = cut ? 3 + max : len;
    if (shown < width)
        line.append(static_cast<size_t>(width - shown), ' ');
    if (cut) {
        line += "...";
        text += len - max;
    }
    line += text;
}

// The LINE column: the line number behind dots, its last kLineColumnWidth characters.
void AddLineColumn(std::string& line, long number)
{
    char buf[48];
    int n = snprintf(buf, sizeof buf, "......%ld", number);
    line += buf + (n > kLineColumnWidth ? n - kLineColumnWidth : 0);
}

// The INFOTEXT column: tabs and line ends written as "\t", "\n" and "\r", so that a line of
// the log stays one line of columns.
void AddEscaped(std::string& line, const char* text)
{
    for (const char* p = text; *p != 0; ++p) {
        switch (*p) {
        case '\t': line += "\\t"; break;
        case '\n': line += "\\n"; break;
        case '\r': line += "\\r"; break;
        default: line += *p; break;
        }
    }
}

CB_LLArray* NestedArray(CB_LLItem* item)
{
    CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
    if (typed->GetType() != kZIMTag_Array)
        return nullptr;
    return static_cast<CX_LLArray*>(typed)->GetPayload()->Get();
}

// The positions (in list order) of the nested-array items that lead from container down to
// target; false when target is not in container's tree. The lists are walked by their links,
// so nobody's iteration cursor moves.
bool PathTo(CB_LLArray* container, CB_LLArray* target, std::vector<long>& path)
{
    long position = 0;
    for (CB_LLItem* item = container->GetFirst(); item != nullptr; item = item->GetNext(), ++position) {
        CB_LLArray* nested = NestedArray(item);
        if (nested == nullptr)
            continue;
        path.push_back(position);
        if (nested == target || PathTo(nested, target, path))
            return true;
        path.pop_back();
    }
    return false;
}

CB_LLItem* ItemAt(CB_LLArray* container, long position)
{
    CB_LLItem* item = container->GetFirst();
    for (long i = 0; item != nullptr && i < position; ++i)
        item = item->GetNext();
    return item;
}

}  // namespace

COS_ZIMMainLogging::COS_ZIMMainLogging(Owner* owner) : mOwner(owner)
{
}

COS_ZIMMainLogging::~COS_ZIMMainLogging()
{
    Close();
    // The facade keeps a plain pointer to the appender it fetched: it must not outlive us.
    CLogging::ForgetAppender(this);
    CLogging::ClearMem();
}

void COS_ZIMMainLogging::Release()
{
}

short COS_ZIMMainLogging::LogActive()
{
    return mActive;
}

char* COS_ZIMMainLogging::ApplicationName()
{
    char* name = mOwner != nullptr ? mOwner->LoggingApplicationName() : nullptr;
    return name != nullptr ? name : ZIM_Lit("");
}

// ---------------------------------------------------------------------------------------
// Configuration

short COS_ZIMMainLogging::TestFlagYes(CString& text, char* section, char* key)
{
    CString value;
    return FlagYes(text, section, key, value);
}

short COS_ZIMMainLogging::FlagYes(CString& text, char* section, char* key, CString& value)
{
    ZIM_StrGetProfileString(section, key, ZIM_Lit("NO"), value, text);
    return value.Compare(ZIM_Lit("YES"));
}

short COS_ZIMMainLogging::ReadFlags(long flags)
{
    CLoggingCallMethode scope(kZIMLog_Info, kZIMLogSource_Default, kSourceFile, __LINE__,
                              "COS_ZIMMainLogging::ReadFlags");
    Close();  // a second configuration starts from a closed file
    mSourceMask = 0;
    mMode = flags;
    mActive = 0;

    CString text;
    if (Has(flags, kZIMLogMode_ReadConfiguration)) {
        short err = ZIM_FileReadIni(ZIM_Lit(":PREF:LOGGING.config"), text);
        if (err != 0)
            return err;
    }
    return ApplyConfiguration(text);
}

short COS_ZIMMainLogging::ApplyConfiguration(CString& text)
{
    text.ReplaceAll(0, ZIM_Lit("\n"), ZIM_Lit("\r"), 0);
    CString valuesAsWritten(text);
    UpperCaseKeys(valuesAsWritten);
    text.ToUpper();

    // The FILE value keeps the letter case it was written in: file names on this system tell
    // upper from lower case, and an upper-cased path would name another file. Only the keys
    // and the other values are compared without regard to case.
    CString path;
    ZIM_StrGetProfileString(ZIM_Lit("OUTPUT"), ZIM_Lit("FILE"), ZIM_Lit(""), path, valuesAsWritten);
    mFile.SetPath(path.Len() > 0 ? path.Get() : ZIM_Lit(":TEMP:LOGGING.csv"));

    // One block for every value looked up: it is kept, not made anew for each key.
    CString value(nullptr, 64, 1);
    short active = FlagYes(text, ZIM_Lit("OUTPUT"), ZIM_Lit("ACTIVE"), value);
    short clear = FlagYes(text, ZIM_Lit("OUTPUT"), ZIM_Lit("CLEARLOG"), value);

    ZIM_StrGetProfileString(ZIM_Lit("OUTPUT"), ZIM_Lit("TABSIZE"), ZIM_Lit("2"), value, text);
    if (value.Len() > 0 && value.Len() < 10 && value.IsDigit()) {
        long size = value.ToLong();
        if (size >= 1 && size <= 9)
            mTabSize = size;
    }

    ZIM_StrGetProfileString(ZIM_Lit("OUTPUT"), ZIM_Lit("MODUS"), ZIM_Lit("ERROR"), value, text);
    if (value.Compare(ZIM_Lit("INFO")))
        mMode |= kZIMLogMode_Info;
    else if (value.Compare(ZIM_Lit("DEBUG")))
        mMode |= kZIMLogMode_Debug;
    else
        mMode |= kZIMLogMode_Error;

    ZIM_StrGetProfileString(ZIM_Lit("OUTPUT"), ZIM_Lit("DEBUGMODUS"), ZIM_Lit("ERROR"), value, text);
    if (value.Compare(ZIM_Lit("INFO")))
        mMode |= kZIMLogMode_DebuggerInfo;
    else if (value.Compare(ZIM_Lit("DEBUG")))
        mMode |= kZIMLogMode_DebuggerDebug;
    else
        mMode |= kZIMLogMode_DebuggerError;

    for (const KeyBit& k : kDumpKeys)
        if (FlagYes(text, ZIM_Lit("FLAGS"), ZIM_Lit(k.key), value))
            mMode |= static_cast<long>(k.bit);
    for (const KeyBit& k : kSourceKeys)
        if (FlagYes(text, ZIM_Lit("SOURCETYPE"), ZIM_Lit(k.key), value))
            mSourceMask |= static_cast<long>(k.bit);

    // Lines written through the facade carry the application's name from now on.
    char* name = ApplicationName();
    if (name[0] != 0)
        CLogging::SetProcessName(name);

    if (active)
        Open(clear);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The file

short COS_ZIMMainLogging::Open(short clear)
{
    mIndent.SetNil();
    mDumpCounter = 0;
    CString configured;
    mFile.CopyPath(configured);

    short err = 0;
    for (long attempt = 0; attempt < kZIMLogOpenAttempts; ++attempt) {
        if (attempt > 0) {
            CString next;
            ZIM_Sprintf(next, ZIM_Lit("%s.%ld"), configured.Get(), attempt - 1);
            mFile.SetPath(next.Get());
        }
        mFile.Create(ZIM_Lit("ZIM2"), ZIM_Lit("TEXT"));  // an existing file stays as it is
        err = mFile.Open(kZIMPerm_ReadWrite);
        if (err == 0)
            break;
    }
    if (err != 0) {
        mActive = 0;
        mFile.SetPath(configured.Get());  // a later Open starts from the configured path again
        return err;
    }
    if (clear)
        mFile.SetEOF(0);
    mFile.SetFPos(mFile.GetEOF());
    mActive = 1;
    WriteStartInfo();
    WriteIntroInfo();
    WriteOSInfo();
    return WriteSourceInfo();
}

short COS_ZIMMainLogging::Close()
{
    if (!mActive)
        return 0;
    mActive = 0;
    mFile.Flush();
    mFile.Close();
    return 0;
}

short COS_ZIMMainLogging::Write(CString& line)
{
    if (mWriting)
        return 0;  // logged from inside the file layer while a line is being written
    mWriting = 1;
    short err = mFile.Write(line);
    short flushed = mFile.Flush();
    mWriting = 0;
    // A line the file did not take is lost; its writer is told so.
    return err != 0 ? err : flushed;
}

// ---------------------------------------------------------------------------------------
// Lines

short COS_ZIMMainLogging::Append(long flags, char* process, long sourceType, char* file, long line, char* method,
                                 char* text)
{
    if (!mActive)
        return 0;
    bool always = Has(flags, kZIMLog_Always | kZIMLog_Error | kZIMLog_Severe);
    if (!always && !Has(sourceType, static_cast<unsigned long>(mSourceMask)))
        return 0;
    if (Has(mMode, kZIMLogMode_Error)) {
        if (!always)
            return 0;
    } else if (Has(mMode, kZIMLogMode_Info)) {
        if (!always && !Has(flags, kZIMLog_Info))
            return 0;
    } else if (!Has(mMode, kZIMLogMode_Debug)) {
        return kZIMErr_NotSupported;
    }

    const char* level = "";  // information and debug lines carry no marker
    if (Has(flags, kZIMLog_Info | kZIMLog_Debug))
        level = "";
    else if (Has(flags, kZIMLog_Error))
        level = "-!-";
    else if (Has(flags, kZIMLog_Severe))
        level = "<!!>";

    const char* tag = "??";
    if (Has(flags, kZIMLog_Entry))
        tag = ">>>>>>";
    else if (Has(flags, kZIMLog_Exit))
        tag = "<<<<<<";
    else if (Has(flags, kZIMLog_TagLine))
        tag = "-------";
    else if (Has(flags, kZIMLog_TagQuestion))
        tag = "?:?:?:";
    else if (Has(flags, kZIMLog_TagArrow))
        tag = "->->->";

    if (Has(flags, kZIMLog_Exit) && mIndent.Len() >= mTabSize)
        mIndent.Del(0, mTabSize);

    // The line is put together in one piece: the appender writes several lines for every
    // configuration it opens and every call it traces, and each column made as a text of its
    // own cost allocations of its own.
    std::string entry;
    entry.reserve(160);
    entry += level;
    entry += '\t';
    AddDate(entry, static_cast<long>(mClock != nullptr ? mClock() : time(nullptr)));
    entry += '\t';
    AddRightAligned(entry, process, kProcessColumnMax, 18);
    entry += '\t';
    AddRightAligned(entry, file, kFileColumnMax, 43);
    entry += '\t';
    AddLineColumn(entry, line);
    entry += '\t';
    entry += tag;
    entry += '\t';
    entry += mIndent.Get() != nullptr ? mIndent.Get() : kNullText;
    entry += method != nullptr ? method : "";
    entry += '\t';
    AddEscaped(entry, text != nullptr ? text : "");
    entry += '\r';
    CString out(const_cast<char*>(entry.c_str()));

    if (Has(flags, kZIMLog_Entry))
        for (long i = 0; i < mTabSize; ++i)
            mIndent.Add(ZIM_Lit(" "));

    short result = Write(out);
    if (Has(mMode, kZIMLogMode_DebuggerError | kZIMLogMode_DebuggerInfo | kZIMLogMode_DebuggerDebug))
        DebugCStr("%s", out.Get());
    return result;
}

short COS_ZIMMainLogging::vWriteTagInfof(long flags, char* file, long line, char* method, char* format,
                                         va_list args)
{
    CString text;
    if (!ZIM_Vsprintf(text, format, args))
        return kZIMErr_OutOfMemory;
    return Append(flags, ApplicationName(), kZIMLogSource_Default, file, line, method, text.Get());
}

short COS_ZIMMainLogging::WriteTagInfof(long flags, char* file, long line, char* method, char* format, ...)
{
    va_list args;
    va_start(args, format);
    short result = vWriteTagInfof(flags, file, line, method, format, args);
    va_end(args);
    return result;
}

short COS_ZIMMainLogging::WriteIntroLine()
{
    return Append(kZIMLog_Always | kZIMLog_Info, ApplicationName(), kZIMLogSource_Default, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit(""));
}

short COS_ZIMMainLogging::WriteStartInfo()
{
    CString header;
    ZIM_Sprintf(header, ZIM_Lit("%LF%LF%LF%LF%s%LF"), kHeaderColumns);
    Write(header);
    return WriteIntroLine();
}

short COS_ZIMMainLogging::WriteIntroInfo()
{
    return WriteIntroLine();
}

short COS_ZIMMainLogging::WriteOSInfo()
{
    const long flags = kZIMLog_Always | kZIMLog_Info;
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("MacOSX Version [%lx]"), OSVersionCode());
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("MachineType Version [%lx]"), MachineTypeCode());
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("Memory [%ld MB]"), PhysicalMemoryMB());
    long maxFiles = 0;
    short result = OS_GetMaximumFilesOpen(maxFiles);
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("MaxFiles [%ld]"), maxFiles);
    return result;
}

short COS_ZIMMainLogging::WriteSourceInfo()
{
    const long flags = kZIMLog_Always | kZIMLog_Info;
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("Compile Version [%s]"), "RELEASE");
    long product = mOwner != nullptr ? mOwner->LoggingProductNumber() : 2902;
    CString number;
    ZIM_Sprintf(number, ZIM_Lit("%ld"), 29020000L + product);
    WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("ProductNo [%s]"), number.Get());

    long framework = 0;
    long interfaceVersion = 0;
    long host = 0;
    if (mOwner != nullptr && mOwner->LoggingLoaderVersion(&framework, &interfaceVersion, &host)) {
        WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("Application/Framework Type [%ld]"), host);
        WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("ZIM Header [%lx]"), framework);
        WriteTagInfof(flags, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("Interface [%ld]"), interfaceVersion);
    }
    return 0;
}

short COS_ZIMMainLogging::WriteEndInfo()
{
    return WriteIntroLine();
}

// ---------------------------------------------------------------------------------------
// Value dumps

short COS_ZIMMainLogging::DumpValue(long sourceType, char* name, long kind, void* value)
{
    if (!Has(sourceType, static_cast<unsigned long>(mSourceMask)) || value == nullptr)
        return 0;
    if (kind == kZIMLogDump_Handle) {
        if (!Has(mMode, kZIMLogMode_DumpHandle))
            return 0;
        return DumpHandle(static_cast<COS_Handle*>(value));
    }
    if (kind != kZIMLogDump_Container)
        return 0;
    short result = 0;
    if (Has(mMode, kZIMLogMode_DumpContainer))
        result = DumpContainer(static_cast<CB_LLArray*>(value), false);
    if (Has(mMode, kZIMLogMode_DumpContainerAsText))
        result = DumpContainer(static_cast<CB_LLArray*>(value), true);
    return result;
}

short COS_ZIMMainLogging::DumpHandle(COS_Handle* handle)
{
    ++mDumpCounter;
    CString path;
    ZIM_Sprintf(path, ZIM_Lit(":TEMP:LOG_VALUE_%lx.bin"), mDumpCounter);
    short result = ZIM_FileWriteData(path.Get(), *handle, ZIM_Lit("CWIE"));
    WriteTagInfof(kZIMLog_TagLine | kZIMLog_Info, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("COS_Handle dump to file: [%s]"), path.Get());
    return result;
}

// The database logins of the preferences (sub-array -4) never reach a dump file: the dump is
// withheld for the login sub-array itself and anything inside it, and a container that holds
// it is dumped as a copy without it.
short COS_ZIMMainLogging::DumpContainer(CB_LLArray* container, bool asText)
{
    CB_LLArray* preferences = mOwner != nullptr ? mOwner->LoggingPreferences() : nullptr;
    CB_LLArray* logins = preferences != nullptr ? preferences->GetAsArray(kZIMPrefs_DatabaseLogins) : nullptr;

    CB_LLArray* dumped = container;
    CB_LLArray* copy = nullptr;
    std::vector<long> path;
    if (logins != nullptr) {
        if (container == logins || PathTo(logins, container, path))
            return 0;
        path.clear();
        if (PathTo(container, logins, path)) {
            CTmpHandle bytes;
            if (!bytes.SetBytesFrom_CB_LLArray(container))
                return kZIMErr_OutOfMemory;
            copy = bytes.GetBytesAs_CB_LLArray();
            if (copy == nullptr)
                return kZIMErr_OutOfMemory;
            // The copy has the same items in the same order: follow the positions down.
            CB_LLArray* list = copy;
            for (size_t i = 0; i + 1 < path.size(); ++i)
                list = NestedArray(ItemAt(list, path[i]));
            delete ItemAt(list, path.back());
            dumped = copy;
        }
    }

    ++mDumpCounter;
    CString file;
    ZIM_Sprintf(file, asText ? ZIM_Lit(":TEMP:LOG_VALUE_%lx.txt") : ZIM_Lit(":TEMP:LOG_VALUE_%lx.bin"), mDumpCounter);
    short result = asText ? dumped->DumpToFile(file.Get()) : dumped->WriteToFile(file.Get(), 0);
    delete copy;
    WriteTagInfof(kZIMLog_TagLine | kZIMLog_Info, ZIM_Lit(""), 0, ZIM_Lit(""), ZIM_Lit("CB_LLArray dump to file: [%s]"), file.Get());
    return result;
}
