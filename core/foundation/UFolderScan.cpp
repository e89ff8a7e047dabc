// UFolderScan.cpp — CFolderScan: the catalog walk in batches of 512 entries, sub-scanners
// for recursive walks, the current entry's name and path, deleting what a scan hands out,
// and the file operations that forward to the file functions.
#include "foundation/UFolderScan.h"

#include <new>

#include <CoreServices/Files.h>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_FileSystem.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

namespace {

const char* const kSourceFile = "zim3/Zim/ZIMBasic/UFolderScan";

// Container of DeleteAllFilesInFolder: one sub-array per entry, its path as item 1.
enum : long { kCollectedEntry = 11, kCollectedPath = 1 };

}  // namespace

CFolderScan::CFolderScan(char* folder, char* pattern, short recursive) : mRecursive(recursive)
{
    if (mFolder.IsConstructFailed() || mPattern.IsConstructFailed() ||
        mFolder.Set(folder != nullptr ? folder : ZIM_Lit("")) != 0 ||
        mPattern.Set(pattern != nullptr ? pattern : ZIM_Lit("")) != 0) {
        ZIM_CONSTRUCT_FAILED(this);
        return;
    }
    COS_FileSystem translate(&mFolder);
    if (translate.IsConstructFailed())
        ZIM_CONSTRUCT_FAILED(this);
}

CFolderScan::CFolderScan(CFolderScan& other)
    : CZIM_Debug(other), mFolder(other.mFolder), mPattern(other.mPattern), mRecursive(other.mRecursive)
{
    if (mFolder.IsConstructFailed() || mPattern.IsConstructFailed())
        ZIM_CONSTRUCT_FAILED(this);
}

CFolderScan::~CFolderScan()
{
    delete mSub;
    mSub = nullptr;
    FindClose_();
}

short CFolderScan::NextEntry()
{
    while (mSub != nullptr) {
        mInSub = 1;
        if (mSub->NextEntry())
            return 1;
        mInSub = 0;
        delete mSub;
        mSub = nullptr;
    }
    if (mNotStarted) {
        FindFirstFile_();
        mNotStarted = 0;
    }
    return FindNextFile_();
}

short CFolderScan::NextFolderEntry()
{
    while (NextEntry()) {
        if (mDescended)
            return 1;
    }
    return 0;
}

CFolderScan* CFolderScan::Innermost()
{
    CFolderScan* scan = this;
    while (scan->mInSub && scan->mSub != nullptr)
        scan = scan->mSub;
    return scan;
}

FSSpec* CFolderScan::CurrentSpec()
{
    if (mSpecs == nullptr || mBatchIndex == 0 || mBatchIndex > mBatchCount)
        return nullptr;
    return &mSpecs[mBatchIndex - 1];
}

void CFolderScan::GetFileName(CString& name)
{
    FSSpec* spec = Innermost()->CurrentSpec();
    if (spec == nullptr) {
        name.SetNil();
        return;
    }
    name.Set(reinterpret_cast<char*>(spec->name + 1), 0, spec->name[0]);
}

void CFolderScan::GetFullFileName(CString& path)
{
    FSSpec* spec = Innermost()->CurrentSpec();
    if (spec == nullptr || path.SetFSSpec(*spec, kZIMUTF_ToMacRoman) != 0)
        path.SetNil();
}

short CFolderScan::DeleteAllFilesInFolder()
{
    // Everything is collected first: deleting while the catalog is read would change the
    // listing under the scan.
    CB_LLArray collected;
    while (NextEntry()) {
        CString path;
        GetFullFileName(path);
        CB_LLArray* entry = collected.InsArray(kCollectedEntry, 0);
        if (entry != nullptr)
            entry->InsCString(kCollectedPath, path.Get());
    }
    while (CB_LLArray* entry = collected.GetAsArray(kCollectedEntry)) {
        ZIM_FileDelete(entry->GetAsChar(kCollectedPath));
        collected.DeleteItem(kCollectedEntry);
    }
    return 0;
}

short CFolderScan::CreateFolder(char* path)
{
    CString folder(path != nullptr ? path : ZIM_Lit(""));
    FSSpec spec;
    // A folder that is not there yet gives kZIMErr_FileNotFound together with a specification naming it.
    short err = folder.GetFSSpec(spec);
    if (err == 0)
        return dupFNErr;
    if (err != fnfErr)
        return err;
    long dirID = 0;
    return FSpDirCreate(&spec, smSystemScript, &dirID);
}

short CFolderScan::ExistFile(char* path)
{
    return ZIM_FileExist(path);
}

short CFolderScan::DeleteFile(char* path)
{
    return ZIM_FileDelete(path);
}

short CFolderScan::CopyFile(char* destination, char* source, short noOverwrite)
{
    return ZIM_FileCopy(destination, source, noOverwrite, kZIMCopy_File);
}

void CFolderScan::ReadBatch()
{
    ItemCount count = 0;
    mLastBatchResult = FSGetCatalogInfoBulk(mIterator, kFolderScanBatch, &count, nullptr, kFSCatInfoNodeFlags,
                                            mCatalog, nullptr, mSpecs, nullptr);
    mBatchCount = count <= kFolderScanBatch ? static_cast<uint32_t>(count) : 0;
    mBatchIndex = 0;
}

short CFolderScan::FindFirstFile_()
{
    mCatalog = reinterpret_cast<FSCatalogInfo*>(mCatalogBuffer.SetSizeLock(kFolderScanBatch * sizeof(FSCatalogInfo)));
    mSpecs = reinterpret_cast<FSSpec*>(mSpecBuffer.SetSizeLock(kFolderScanBatch * sizeof(FSSpec)));
    // Until a batch has been read there is nothing to hand out: a folder that cannot be
    // opened ends the scan at its first step.
    mBatchCount = 0;
    mBatchIndex = 0;
    mLastBatchResult = errFSNoMoreItems;
    if (mCatalog == nullptr || mSpecs == nullptr)
        return 0;
    CString posix(mFolder);
    if (posix.IsConstructFailed() || posix.ConvertMacPathToUnix(kCFURLHFSPathStyle, 1) != 0)
        return 0;
    FSRef folder;
    if (FSPathMakeRef(reinterpret_cast<UInt8*>(posix.Get()), &folder, nullptr) != noErr)
        return 0;
    if (FSOpenIterator(&folder, kFSIterateFlat, &mIterator) != noErr) {
        mIterator = nullptr;
        return 0;
    }
    ReadBatch();
    return mLastBatchResult == noErr || mLastBatchResult == errFSNoMoreItems ? 1 : 0;
}

short CFolderScan::FindNextFile_()
{
    for (;;) {
        if (mBatchIndex >= mBatchCount) {
            if (mIterator == nullptr || mLastBatchResult != noErr)
                return 0;   // the listing is used up, or the catalog failed
            ReadBatch();
            if (mLastBatchResult != noErr && mLastBatchResult != errFSNoMoreItems)
                return 0;
            continue;
        }
        uint32_t index = mBatchIndex++;
        mDescended = 0;
        if (!mRecursive || (mCatalog[index].nodeFlags & kFSNodeIsDirectoryMask) == 0)
            return 1;
        CString path;
        GetFullFileName(path);
        if (path.Len() == 0)
            continue;   // a folder whose path cannot be made is skipped
        mSub = new (std::nothrow) CFolderScan(path.Get(), mPattern.Get(), mRecursive);
        if (mSub != nullptr && mSub->IsConstructFailed()) {
            delete mSub;
            mSub = nullptr;
        }
        mDescended = mSub != nullptr ? 1 : 0;
        return 1;
    }
}

short CFolderScan::FindClose_()
{
    if (mIterator != nullptr)
        FSCloseIterator(mIterator);
    mIterator = nullptr;
    if (mCatalogBuffer.Get_OS_Handle() != nullptr) {
        mCatalogBuffer.Unlock();
        mCatalogBuffer.Free();
    }
    if (mSpecBuffer.Get_OS_Handle() != nullptr) {
        mSpecBuffer.Unlock();
        mSpecBuffer.Free();
    }
    mCatalog = nullptr;
    mSpecs = nullptr;
    mBatchCount = 0;
    mBatchIndex = 0;
    mLastBatchResult = 0;
    mNotStarted = 1;
    return 1;
}
