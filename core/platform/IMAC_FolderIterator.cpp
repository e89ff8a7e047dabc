// IMAC_FolderIterator.cpp — the folder iterator: one level through the File Manager's
// catalog iterator (bytewise name order, links never followed), subfolders through child
// iterators, bundles detected from their package information.
#include "platform/IMAC_FolderIterator.h"

#include <CoreFoundation/CFBundle.h>
#include <CoreFoundation/CFURL.h>

#include <cstring>

#include "foundation/ZIM_globale.h"

namespace {

constexpr long kNoCode = 0x30303030;   // "0000": no type or creator

long CodeAt(const UInt8* bytes)
{
    return static_cast<long>((static_cast<UInt32>(bytes[0]) << 24) | (static_cast<UInt32>(bytes[1]) << 16) |
                             (static_cast<UInt32>(bytes[2]) << 8) | bytes[3]);
}

}  // namespace

IMAC_FolderIterator::~IMAC_FolderIterator()
{
    StopListing();
}

void IMAC_FolderIterator::Release()
{
    delete this;
}

void IMAC_FolderIterator::StopListing()
{
    delete mPendingChild;
    mPendingChild = nullptr;
    delete mCurrentChild;
    mCurrentChild = nullptr;
    if (mIterator != nullptr)
        FSCloseIterator(mIterator);
    mIterator = nullptr;
}

short IMAC_FolderIterator::Init(char* colonPath, long mode)
{
    StopListing();
    mHasFolder = false;
    mEnded = true;
    mIndex = 0;
    mMode = mode;
    mEntryPath.Set(ZIM_Lit(""));
    // The answer is 0 whatever the path names: a path that cannot be turned into an FSSpec
    // lists nothing.
    if (colonPath == nullptr)
        return 0;
    CString path(colonPath);
    FSSpec spec;
    short err = path.GetFSSpec(spec);
    if (err != 0 && err != fnfErr)
        return 0;
    FSRef ref;
    if (err == 0 && FSpMakeFSRef(&spec, &ref) == noErr) {
        FSCatalogInfo info;
        FSRef parent;
        if (FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, &parent) != noErr)
            return 0;
        // A folder is listed; a file: the folder that holds it (the file among its siblings).
        InitWithFolder((info.nodeFlags & kFSNodeIsDirectoryMask) != 0 ? ref : parent, mode);
        return 0;
    }
    // A path that names nothing: the folder that would hold it is listed, when it exists.
    FSSpec folderSpec;
    FSRef folder;
    if (FSMakeFSSpec(spec.vRefNum, spec.parID, nullptr, &folderSpec) == noErr &&
        FSpMakeFSRef(&folderSpec, &folder) == noErr)
        InitWithFolder(folder, mode);
    return 0;
}

short IMAC_FolderIterator::InitWithFolder(const FSRef& folder, long mode)
{
    StopListing();
    mFolder = folder;
    mHasFolder = true;
    mEnded = false;
    mMode = mode;
    mIndex = 0;
    return 0;
}

bool IMAC_FolderIterator::NextOwnEntry()
{
    if (mEnded || !mHasFolder)
        return false;
    if (mIterator == nullptr && FSOpenIterator(&mFolder, kFSIterateFlat, &mIterator) != noErr) {
        // A folder that cannot be listed contributes no entries.
        mIterator = nullptr;
        mEnded = true;
        return false;
    }
    FSCatalogInfo info;
    FSRef ref;
    ItemCount count = 0;
    FSGetCatalogInfoBulk(mIterator, 1, &count, nullptr, kFSCatInfoNodeFlags | kFSCatInfoFinderInfo, &info, &ref,
                         nullptr, nullptr);
    if (count == 0) {
        FSCloseIterator(mIterator);
        mIterator = nullptr;
        mEnded = true;
        return false;
    }
    ++mIndex;
    mFileType = kNoCode;
    mCreator = kNoCode;
    if (mEntryPath.SetFSRef(ref) != 0)
        mEntryPath.Set(ZIM_Lit(""));
    if ((info.nodeFlags & kFSNodeIsDirectoryMask) == 0) {
        mEntryType = 1;
        mFileType = CodeAt(info.finderInfo);
        mCreator = CodeAt(info.finderInfo + 4);
        return true;
    }
    mEntryType = 2;
    bool bundle = false;
    if (mMode & 2) {
        CFURLRef url = CFURLCreateFromFSRef(kCFAllocatorDefault, &ref);
        UInt32 type = 0, creator = 0;
        if (url != nullptr && CFBundleGetPackageInfoInDirectory(url, &type, &creator)) {
            bundle = true;
            mFileType = static_cast<long>(type);
            mCreator = static_cast<long>(creator);
            mEntryType |= 4;
        }
        if (url != nullptr)
            CFRelease(url);
    }
    if ((mMode & 1) && !(bundle && (mMode & 2))) {
        mPendingChild = new IMAC_FolderIterator;
        mPendingChild->InitWithFolder(ref, mMode);
    }
    return true;
}

short IMAC_FolderIterator::NextEntry()
{
    if (mPendingChild != nullptr) {
        delete mCurrentChild;
        mCurrentChild = mPendingChild;
        mPendingChild = nullptr;
    }
    if (mCurrentChild != nullptr) {
        if (mCurrentChild->NextEntry() != 0)
            return 1;
        delete mCurrentChild;
        mCurrentChild = nullptr;
    }
    return NextOwnEntry() ? 1 : 0;
}

char* IMAC_FolderIterator::GetEntryPath()
{
    return mCurrentChild != nullptr ? mCurrentChild->GetEntryPath() : mEntryPath.Get();
}

long IMAC_FolderIterator::GetEntryType()
{
    return mCurrentChild != nullptr ? mCurrentChild->GetEntryType() : mEntryType;
}

long IMAC_FolderIterator::GetMacFileType()
{
    return mCurrentChild != nullptr ? mCurrentChild->GetMacFileType() : mFileType;
}

long IMAC_FolderIterator::GetMacFileCreator()
{
    return mCurrentChild != nullptr ? mCurrentChild->GetMacFileCreator() : mCreator;
}
