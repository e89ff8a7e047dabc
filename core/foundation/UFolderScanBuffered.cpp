// UFolderScanBuffered.cpp — CFolderScanBuffered: fills its stack from a CFolderScan one
// folder run at a time and hands the paths out from the top.
#include "foundation/UFolderScanBuffered.h"

#include <cstring>
#include <new>

#include "foundation/UFolderScan.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/UFolderScan";

// The record type of every path on the stack.
const unsigned long kPathRecord = 0x66696C65;   // 'file'

}  // namespace

CFolderScanBuffered::CFolderScanBuffered(char* folder, char* pattern, short recursive)
{
    mScan = new (std::nothrow) CFolderScan(folder, pattern, recursive);
    if (mScan == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        SetConstructFailed();
    } else if (mScan->IsConstructFailed()) {
        SetConstructFailed();
    }
}

CFolderScanBuffered::~CFolderScanBuffered()
{
    delete mScan;
    mScan = nullptr;
    mStack.Free();
}

short CFolderScanBuffered::NextEntry()
{
    if (mScan == nullptr)
        return 0;
    if (mStack.StackEmpty())
        ReadAllFilesFromFolder();
    if (mStack.StackEmpty())
        return 0;
    return mStack.Pop(mCurrent) ? 1 : 0;
}

short CFolderScanBuffered::GetFileName(CString& name)
{
    CString path(mCurrent);
    return ZIM_ExtractFileName(path, &name);
}

void CFolderScanBuffered::GetFullFileName(CString& path)
{
    path.Set(mCurrent);
}

short CFolderScanBuffered::ReadAllFilesFromFolder()
{
    CString first;
    CString current;
    short result = 0;
    do {
        result = mScan->NextEntry();
        if (!result)
            break;
        CString path;
        mScan->GetFullFileName(path);
        if (!mStack.Push(path, kPathRecord))
            break;
        ZIM_ExtractPath(path, &current);
        if (first.Len() == 0)
            first.Set(current);
    } while (strcmp(first.Get(), current.Get()) == 0);
    return result;
}
