// UMac_FolderScan.cpp — CMac_FolderScan: catalog entries by index, the folder stack of
// 70-byte 'spec' records, and the idle step that walks depth-first in stack order.
#include "platform/UMac_FolderScan.h"

#include <array>
#include <cstring>
#include <vector>
#include <new>

#include "foundation/ZIM_globale.h"

namespace {

const unsigned long kSpecType = 0x73706563;  // 'spec'

void Pack(const FSSpec& spec, unsigned char* out)
{
    memcpy(out, &spec.vRefNum, 2);
    memcpy(out + 2, &spec.parID, 4);
    memcpy(out + 6, spec.name, 64);
}

void Unpack(const unsigned char* in, FSSpec& spec)
{
    memcpy(&spec.vRefNum, in, 2);
    memcpy(&spec.parID, in + 2, 4);
    memcpy(spec.name, in + 6, 64);
}

CStack* NewFolderStack()
{
    short ok = 0;
    CStack* stack = new (std::nothrow) CStack(kSpecType, CMac_FolderScan::kSpecRecordSize, ok);
    if (stack != nullptr && ok == 0) {
        delete stack;
        stack = nullptr;
    }
    return stack;
}

}  // namespace

CMac_FolderScan::CMac_FolderScan(char* path, short& ok) : mStack(NewFolderStack())
{
    ok = SetScanPath(path);
}

CMac_FolderScan::CMac_FolderScan(FSSpec& folder, short& err) : mCurrent(folder), mStack(NewFolderStack())
{
    err = mStack != nullptr ? 0 : static_cast<short>(kZIMErr_OutOfMemory);
}

CMac_FolderScan::CMac_FolderScan() : mStack(NewFolderStack()) {}

CMac_FolderScan::CMac_FolderScan(CMac_FolderScan& other)
    : mCurrent(other.mCurrent),
      mStack(NewFolderStack()),
      mFileCount(other.mFileCount),
      mFolderCount(other.mFolderCount),
      mUserValue(other.mUserValue)
{
    if (mStack == nullptr || other.mStack == nullptr)
        return;
    // Record by record: read top-down, pushed bottom first so the copy pops in the same order.
    std::vector<std::array<unsigned char, kSpecRecordSize>> records;
    std::array<unsigned char, kSpecRecordSize> record{};
    unsigned long type = 0;
    short restart = 1;
    while (other.mStack->ReadNext(record.data(), type, kSpecRecordSize, restart) != 0)
        records.push_back(record);
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        short ok = 0;
        mStack->Push(it->data(), kSpecRecordSize, kSpecType, ok);
    }
}

CMac_FolderScan::~CMac_FolderScan()
{
    if (mStack != nullptr) {
        mStack->Free();
        delete mStack;
    }
}

short CMac_FolderScan::DoFile(FSSpec& file)
{
    mLastFile = file;
    return 0;
}

short CMac_FolderScan::DoFolder(FSSpec&)
{
    return 0;
}

short CMac_FolderScan::PushFolder(const FSSpec& folder)
{
    if (mStack == nullptr)
        return 0;
    unsigned char record[kSpecRecordSize];
    Pack(folder, record);
    short ok = 0;
    mStack->Push(record, kSpecRecordSize, kSpecType, ok);
    return ok;
}

bool CMac_FolderScan::PopFolder(FSSpec& folder)
{
    if (mStack == nullptr || mStack->StackEmpty())
        return false;
    unsigned char record[kSpecRecordSize] = {};
    unsigned long type = 0;
    short found = 0;
    mStack->Pop(record, type, found);
    if (found == 0)
        return false;
    Unpack(record, folder);
    return true;
}

short CMac_FolderScan::SetScanPath(char* path)
{
    mIndex = 0;
    mFileCount = 0;
    mFolderCount = 0;
    mCatalogError = 0;
    if (mStack != nullptr) {
        FSSpec drop;
        while (PopFolder(drop)) {
        }
    }
    if (path == nullptr)
        return 0;
    FSSpec spec{};
    OSErr err = FSpLocationFromFullPath(static_cast<short>(strnlen(path, 32767)), path, &spec);
    if (err != noErr)
        return 0;
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = spec.name;
    pb.dirInfo.ioVRefNum = spec.vRefNum;
    pb.dirInfo.ioDrDirID = spec.parID;
    pb.dirInfo.ioFDirIndex = 0;
    Str255 name;
    memcpy(name, spec.name, sizeof(spec.name));
    pb.dirInfo.ioNamePtr = name;
    if (PBGetCatInfoSync(&pb) != noErr)
        return 0;
    mCurrent = spec;
    if ((pb.dirInfo.ioFlAttrib & kioFlAttribDirMask) != 0)
        mCurrent.parID = pb.dirInfo.ioDrDirID;
    return 1;
}

short CMac_FolderScan::Scanner(FSSpec& folder, short& isFile, short& done)
{
    ++mIndex;
    isFile = 0;
    done = 0;
    Str255 name = {};
    CInfoPBRec pb{};
    pb.hFileInfo.ioNamePtr = name;
    pb.hFileInfo.ioVRefNum = folder.vRefNum;
    pb.hFileInfo.ioDirID = folder.parID;
    pb.hFileInfo.ioFDirIndex = static_cast<short>(mIndex > 32767 ? 32767 : mIndex);
    OSErr err = mIndex > 32767 ? static_cast<OSErr>(fnfErr) : PBGetCatInfoSync(&pb);
    if (err != noErr) {
        if (err != fnfErr)
            mCatalogError = ZIM_Fail(err);
        done = 1;
        return 0;
    }
    FSSpec entry{};
    entry.vRefNum = folder.vRefNum;
    memcpy(entry.name, name, (name[0] < 63 ? name[0] : 63) + 1u);
    if (entry.name[0] > 63)
        entry.name[0] = 63;
    if ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0) {
        entry.parID = pb.dirInfo.ioDrDirID;  // the inside of the sub-folder
        if (mDescend != 0)
            PushFolder(entry);
        ++mFolderCount;
        return 0;
    }
    entry.parID = folder.parID;
    short result = DoFile(entry);
    isFile = 1;
    ++mFileCount;
    return result;
}

short CMac_FolderScan::Idle(short skipFolderHook)
{
    while (true) {
        short isFile = 0, done = 0;
        short result = Scanner(mCurrent, isFile, done);
        if (isFile != 0 || result != 0)
            return result == 0 ? 1 : 0;
        if (done != 0) {
            if (!PopFolder(mCurrent))
                return 0;
            mIndex = 0;
            if (skipFolderHook == 0)
                return DoFolder(mCurrent) == 0 ? 1 : 0;
        }
    }
}
