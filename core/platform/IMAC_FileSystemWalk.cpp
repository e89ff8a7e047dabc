// IMAC_FileSystemWalk.cpp — the file-system service's walk of a folder: batches of up to
// 400 entries from the catalog iterator, a child object per subfolder, each folder returned
// before its contents. The catalog never reports a symbolic link as a folder, so a walk
// cannot loop through links.
#include <memory>
#include <vector>

#include "IMAC_FileSystem.h"

namespace {

constexpr uint32_t kBatchSize = 400;
constexpr uint32_t kFetchBatch = 800;   // cursor value that asks for the next batch

}  // namespace

// The two buffers of a walked folder: catalog information and references of one batch.
struct IMAC_FileSystemBatch {
    FSCatalogInfo infos[kBatchSize];
    FSRef refs[kBatchSize];
};

namespace {

// Buffers of finished walks, kept for the next folder: a deep walk makes one child per
// folder, and each would otherwise allocate its buffers anew.
std::vector<std::unique_ptr<IMAC_FileSystemBatch>>& SpareBatches()
{
    static std::vector<std::unique_ptr<IMAC_FileSystemBatch>> spare;
    return spare;
}

IMAC_FileSystemBatch* TakeBatch()
{
    auto& spare = SpareBatches();
    if (spare.empty())
        return new IMAC_FileSystemBatch;
    IMAC_FileSystemBatch* batch = spare.back().release();
    spare.pop_back();
    return batch;
}

void GiveBackBatch(IMAC_FileSystemBatch* batch)
{
    // A few are enough for the usual depth of a walk.
    auto& spare = SpareBatches();
    if (spare.size() < 16)
        spare.emplace_back(batch);
    else
        delete batch;
}

}  // namespace

short IMAC_FileSystem::SetupIterator(long mode)
{
    StopIterator();
    mBatchCount = 0;
    mCursor = 0;
    mIterationMode = mode;
    FSRef ref;
    short err = GetFSRef(&ref);
    if (err != 0)
        return err;
    err = FSOpenIterator(&ref, kFSIterateFlat, &mIterator);
    if (err != noErr) {
        mIterator = nullptr;
        mCursor = kFetchBatch;
        return err;
    }
    mBatch = TakeBatch();
    mCursor = kFetchBatch;
    return 0;
}

void IMAC_FileSystem::StopIterator()
{
    mColonFolder.clear();
    mColonText.clear();
    delete mChild;
    mChild = nullptr;
    if (mIterator != nullptr)
        FSCloseIterator(mIterator);
    mIterator = nullptr;
    if (mBatch != nullptr)
        GiveBackBatch(mBatch);
    mBatch = nullptr;
    mBatchCount = 0;
    mCursor = kFetchBatch;
}

bool IMAC_FileSystem::NextFSRef(FSRef& dest, long& info)
{
    for (;;) {
        if (mChild != nullptr) {
            if (mChild->NextFSRef(dest, info))
                return true;
            delete mChild;
            mChild = nullptr;
        }
        if (mCursor >= kFetchBatch) {
            if (mIterator == nullptr || mBatch == nullptr)
                return false;
            ItemCount count = 0;
            OSErr err = FSGetCatalogInfoBulk(mIterator, kBatchSize, &count, nullptr, kFSCatInfoNodeFlags,
                                             mBatch->infos, mBatch->refs, nullptr, nullptr);
            // A batch that cannot be read ends this level quietly.
            mBatchCount = err == noErr || err == errFSNoMoreItems ? static_cast<uint32_t>(count) : 0;
            mCursor = 0;
            if (mBatchCount == 0)
                return false;
        }
        if (mCursor < mBatchCount) {
            const FSRef& entry = mBatch->refs[mCursor];
            UInt16 flags = mBatch->infos[mCursor].nodeFlags;
            ++mCursor;
            dest = entry;
            info = GetInformation(flags, entry);
            if ((mIterationMode & kOSIterateDescend) && (flags & kFSNodeIsDirectoryMask) &&
                !((mIterationMode & kOSIterateSkipBundles) && (info & kOSInfoBundle))) {
                mChild = new IMAC_FileSystem;
                mChild->SetFSRef(&entry);
                mChild->mFlags |= kPathSlash;
                // A folder that cannot be opened yields no entries; the walk goes on.
                if (mChild->SetupIterator(mIterationMode) != 0) {
                    delete mChild;
                    mChild = nullptr;
                }
            }
            return true;
        }
        mCursor = kFetchBatch;
    }
}

short IMAC_FileSystem::NextIterator(long& info)
{
    info = 0;
    if (mIterator == nullptr && mChild == nullptr) {
        StopIterator();
        return 0;
    }
    long entryInfo = 0;
    // The entry goes straight into the object's reference; NextFSRef writes it only when
    // there is one.
    if (!NextFSRef(mRef, entryInfo)) {
        StopIterator();
        return 0;
    }
    // The object now designates the entry, by its reference alone.
    DropForms();
    mFlags = kRefValid | kPathSlash;
    mRefPathValid = false;
    mWalkInfo = entryInfo;
    mWalkInfoValid = true;
    info = entryInfo;
    return 1;
}
