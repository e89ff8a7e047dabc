// IMAC_FileSystemWalk.cpp — the file-system service's walk of a folder: batches of up to
// 400 entries from the catalog iterator, a child object per subfolder, each folder returned
// before its contents. The catalog never reports a symbolic link as a folder, so a walk
// cannot loop through links.
//
// The walk asks the catalog for each entry's name and node flags, read with one look at the
// entry relative to the folder being listed, and hands back every information bit of the
// entry (what Information answers for it). An entry is held as its path until a caller needs
// more: its full reference, size and dates are read when asked for (GetFSRef, GetSize, ...).
#include <cstring>
#include <memory>
#include <vector>

#include "platform/IMAC_FileSystem.h"
#include "QMExtensions.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

constexpr uint32_t kBatchSize = 400;
constexpr uint32_t kFetchBatch = 800;   // cursor value that asks for the next batch

}  // namespace

// The buffer of a walked folder: the entries of one batch (names, kinds and node flags).
struct IMAC_FileSystemBatch {
    QMCatalogEntry entries[kBatchSize];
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

long* IMAC_FileSystem::PassedOverCount()
{
    return mWalkPassedOverTo != nullptr ? mWalkPassedOverTo : &mWalkPassedOver;
}

short IMAC_FileSystem::SetupIterator(long mode)
{
    StopIterator();
    mBatchCount = 0;
    mCursor = 0;
    mIterationMode = mode;
    mWalkPassedOver = 0;
    mWalkPassedOverTo = nullptr;
    mWalkFilteredOut = 0;
    mWalkFilteredOutTo = nullptr;
    short err = GetFSRef(nullptr);
    if (err != 0)
        return err;
    return OpenWalk();
}

short IMAC_FileSystem::OpenWalk(FSIterator parent, const char* name)
{
    mCursor = kFetchBatch;
    OSErr err = noErr;
    if (parent != nullptr) {
        // A subfolder met by a walk is held by its path and opened from the folder listed.
        mWalkFolder.assign(mRefPath);
        err = QMOpenIteratorAt(parent, name, &mIterator, mNameFilter);
    } else {
        if (!(mFlags & kRefValid) || !MakeHeldRef() || LocationPath(mWalkFolder) != 0)
            return fnfErr;
        if (mWalkFolder == "/")
            mWalkFolder.clear();   // the root's entries are "/" and their name
        err = FSOpenIterator(&mRef, kFSIterateFlat, &mIterator);
        // An unfiltered listing is as right, only slower: the result does not matter.
        if (err == noErr && mNameFilter != nullptr)
            QMFilterIterator(mIterator, mNameFilter);
    }
    if (err != noErr) {
        mIterator = nullptr;
        mWalkFolder.clear();
        return err;
    }
    if (mNameFilter != nullptr)
        *(mWalkFilteredOutTo != nullptr ? mWalkFilteredOutTo : &mWalkFilteredOut) +=
            static_cast<long>(QMIteratorFilteredOut(mIterator));
    mBatch = TakeBatch();
    return 0;
}

void IMAC_FileSystem::StopIterator()
{
    mColonFolder.clear();
    mColonText.clear();
    mWalkFolder.clear();
    delete mChild;
    mChild = nullptr;
    if (mIterator != nullptr) {
        *PassedOverCount() += static_cast<long>(QMIteratorPassedOver(mIterator));
        FSCloseIterator(mIterator);
    }
    mIterator = nullptr;
    if (mBatch != nullptr)
        GiveBackBatch(mBatch);
    mBatch = nullptr;
    mBatchCount = 0;
    mCursor = kFetchBatch;
}

bool IMAC_FileSystem::NextFSRef(std::string& dest, long& info)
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
            OSErr err = QMGetCatalogEntriesBulk(mIterator, kBatchSize, &count, mBatch->entries,
                                                mKindsOnly ? kFSCatInfoNone : kFSCatInfoNodeFlags);
            // A batch that cannot be read ends this level quietly.
            mBatchCount = err == noErr || err == errFSNoMoreItems ? static_cast<uint32_t>(count) : 0;
            mCursor = 0;
            if (mBatchCount == 0)
                return false;
        }
        if (mCursor < mBatchCount) {
            const QMCatalogEntry& entry = mBatch->entries[mCursor];
            ++mCursor;
            dest.assign(mWalkFolder);
            dest += '/';
            dest += entry.name;
            if ((mIterationMode & kOSIterateDescend) && entry.isFolder) {
                // The child designates the folder by the path its reference would hold; the
                // folder was just listed, so its iterator is opened at once, from this one.
                mChild = new IMAC_FileSystem;
                mChild->mRefPath = dest;
                mChild->mRefPathValid = true;
                mChild->mRefPending = true;
                mChild->mFlags = kRefValid | kPathSlash;
                mChild->mIterationMode = mIterationMode;
                mChild->mKindsOnly = mKindsOnly;
                mChild->mNameFilter = mNameFilter;
                mChild->mWalkPassedOverTo = PassedOverCount();
                mChild->mWalkFilteredOutTo = mWalkFilteredOutTo != nullptr ? mWalkFilteredOutTo : &mWalkFilteredOut;
                // A folder that cannot be opened yields no entries; the walk goes on and
                // counts it.
                if (mChild->OpenWalk(mIterator, entry.name) != 0) {
                    delete mChild;
                    mChild = nullptr;
                    ++*PassedOverCount();
                }
            }
            // A folder whose own listing has no "Contents" entry is no bundle: its information
            // dictionary is looked for only when the entry is there.
            bool mayBeBundle = mChild == nullptr || QMIteratorListsName(mChild->mIterator, "Contents");
            // Without the status, the kind the listing told stands for the node flags.
            UInt16 nodeFlags = mKindsOnly ? (entry.isFolder ? kFSNodeIsDirectoryMask : 0) : entry.nodeFlags;
            info = EntryInformation(nodeFlags, dest, mayBeBundle);
            if (mChild != nullptr && (mIterationMode & kOSIterateSkipBundles) && (info & kOSInfoBundle)) {
                delete mChild;
                mChild = nullptr;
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
    // The entry's path goes straight into the object's; NextFSRef writes it only when there
    // is one.
    if (!NextFSRef(mRefPath, entryInfo)) {
        StopIterator();
        return 0;
    }
    // The object now designates the entry, by its reference alone (held as its path).
    DropForms();
    mFlags = kRefValid | kPathSlash;
    mRefPathValid = true;
    mRefPending = true;
    mWalkInfo = entryInfo;
    mWalkInfoValid = true;
    info = entryInfo;
    return 1;
}

int IMAC_FileSystem::WalkEntryFolderDescriptor() const
{
    if (!mWalkInfoValid || (mWalkInfo & kOSInfoFolder) != 0)
        return -1;
    const IMAC_FileSystem* level = this;
    while (level->mChild != nullptr)
        level = level->mChild;
    return level->mIterator != nullptr ? QMIteratorFolderDescriptor(level->mIterator) : -1;
}

const char* IMAC_FileSystem::WalkFileNameAhead(uint32_t ahead) const
{
    const IMAC_FileSystem* level = this;
    while (level->mChild != nullptr)
        level = level->mChild;
    // The entry handed out last is the one before the level's cursor.
    if (level->mBatch == nullptr || level->mCursor == 0 || level->mCursor > level->mBatchCount ||
        ahead >= level->mBatchCount - level->mCursor + 1)
        return nullptr;
    const QMCatalogEntry& entry = level->mBatch->entries[level->mCursor - 1 + ahead];
    return entry.isFolder ? nullptr : entry.name;
}

short IMAC_FileSystem::WalkEntryFileDate(UTCDateTime& date) const
{
    if (!mWalkInfoValid || (mWalkInfo & kOSInfoFolder) != 0)
        return kZIMErr_Missing;
    // A file is handed out by the deepest level of the walk, whose iterator lists its folder.
    const IMAC_FileSystem* level = this;
    while (level->mChild != nullptr)
        level = level->mChild;
    if (level->mIterator == nullptr)
        return kZIMErr_Missing;
    // The name follows the path's last '/', looked for from the end.
    const void* slash = memrchr(mRefPath.data(), '/', mRefPath.size());
    const size_t start = slash != nullptr ? static_cast<size_t>(static_cast<const char*>(slash) - mRefPath.data()) + 1 : 0;
    OSErr err = QMIteratorFileDate(level->mIterator, mRefPath.c_str() + start, &date);
    return err == noErr ? 0 : err;
}
