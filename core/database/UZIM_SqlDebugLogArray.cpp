// UZIM_SqlDebugLogArray.cpp — the container recorder: entries per command, arrays per row,
// values per column, and the scrambled recording file written once at the end.
#include "database/UZIM_SqlDebugLogArray.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>

#include "database/ZIMdb_Paths.h"
#include "database/ZIMdb_Recorders.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_globale.h"

namespace {

constexpr char kSourceFile[] = "UZIM_SqlDebugLogArray.cpp";
constexpr char kDumpPath[] = ":XTension:XTLog:DebugDataArrayFile.txt";

// The recording holds every command and value read: the file is made (or cut back to)
// owner-only before anything is written into it.
void PrepareFile(char* path)
{
    CString posix;
    if (ZIMdb_PosixPath(path, posix) != 0)
        return;
    int fd = open(posix.Get(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    fchmod(fd, 0600);
    close(fd);
}

}  // namespace

CZIM_SqlDebugLogArray::CZIM_SqlDebugLogArray(char* path)
    : mPath(path != nullptr ? path : const_cast<char*>("")),
      mArray(new (std::nothrow) CB_LLArray())
{
    if (mArray == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
}

CZIM_SqlDebugLogArray::CZIM_SqlDebugLogArray(CZIM_SqlDebugLogArray* other) : mIsCopy(1)
{
    if (other == nullptr)
        return;
    mPath.Set(other->mPath.Get());
    mArray = other->mArray;
    mCurCmd = other->mCurCmd;
    mCurRow = other->mCurRow;
    mColCount = other->mColCount;
}

CZIM_SqlDebugLogArray::~CZIM_SqlDebugLogArray()
{
    if (mIsCopy == 0 && mArray != nullptr) {
        mArray->DumpToFile(const_cast<char*>(kDumpPath));   // the text dump writes nothing
        WriteRecording();
    }
}

short CZIM_SqlDebugLogArray::WriteRecording()
{
    if (mArray == nullptr)
        return 0;
    PrepareFile(mPath.Get());
    short code = mArray->WriteToFile(mPath.Get(), 1);
    if (code != 0)
        return ZIM_TRACE_FAIL(code);
    return 0;
}

CZIM_SqlDebugLog* CZIM_SqlDebugLogArray::CopyForCursor()
{
    return new (std::nothrow) CZIM_SqlDebugLogArray(this);
}

short CZIM_SqlDebugLogArray::AddCmd(char* command)
{
    if (mArray == nullptr)
        return 0;
    CB_LLArray* entry = mArray->InsArray(kRecCommand, 0);
    if (entry == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    // The command as it ran: the replay looks it up by this text.
    entry->InsCString(kRecCommandText, command != nullptr ? command : const_cast<char*>(""));
    mCurCmd = entry;
    // A value read before the new command's first row belongs to no row of an older one.
    mCurRow = nullptr;
    return 0;
}

short CZIM_SqlDebugLogArray::AddMaxColCount(long count)
{
    if (mArray != nullptr && mCurCmd != nullptr)
        mCurCmd->AddInt32(kRecColumnCount, count);
    return 0;
}

short CZIM_SqlDebugLogArray::AddRow()
{
    if (mArray == nullptr || mCurCmd == nullptr)
        return 0;
    mCurRow = mCurCmd->InsArray(kRecRow, 0);
    mColCount = 0;
    return 0;
}

short CZIM_SqlDebugLogArray::AddCol(long value)
{
    if (mArray != nullptr && mCurRow != nullptr)
        mCurRow->AddInt32(kRecValue + mColCount++, value);
    return 0;
}

short CZIM_SqlDebugLogArray::AddCol(char* text)
{
    if (mArray == nullptr || mCurRow == nullptr)
        return 0;
    mCurRow->InsCString(kRecValue + mColCount++, text != nullptr ? text : const_cast<char*>(""));
    return 0;
}

short CZIM_SqlDebugLogArray::AddCol(COS_Handle* data)
{
    if (data == nullptr)
        return ZIM_Fail(kZIMErr_NotSupported);
    if (mArray == nullptr || mCurRow == nullptr)
        return 0;
    if (mCurRow->AddCOS_Handle(kRecValue + mColCount++, *data) == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    return 0;
}
