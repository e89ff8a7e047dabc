// IMAC_FileAccess.cpp — the file-access service over the File Manager's fork calls: every
// read and write passes the object's mark as an explicit offset from the start.
#include "platform/IMAC_FileAccess.h"

#include <CoreServices/Files.h>

#include <cstdint>

#include "IOS_FileSystem.h"
#include "foundation/IUNI_WString.h"

namespace {

SInt8 PlatformPermission(IOS_FileAccess::TFileAccessPermType permission)
{
    switch (permission) {
    case IOS_FileAccess::kFileAccessRead: return fsRdPerm;
    case IOS_FileAccess::kFileAccessWrite: return fsWrPerm;
    case IOS_FileAccess::kFileAccessReadWrite: return fsRdWrPerm;
    case IOS_FileAccess::kFileAccessSharedRead: return fsRdPerm | fsWrDenyPerm;
    default: return fsCurPerm;
    }
}

// A fork's position or size as get answers it; 0 when it fails.
unsigned long long ForkValue(FSIORefNum fork, OSErr (*get)(FSIORefNum, SInt64*))
{
    SInt64 value = 0;
    if (get(fork, &value) != noErr || value < 0)
        return 0;
    return static_cast<unsigned long long>(value);
}

// Sets a fork's position or size from its start: set's answer; posErr beyond what the
// platform's signed offsets reach.
short SetForkValue(FSIORefNum fork, OSErr (*set)(FSIORefNum, UInt16, SInt64), unsigned long long value)
{
    if (value > static_cast<unsigned long long>(INT64_MAX))
        return posErr;
    return set(fork, fsFromStart, static_cast<SInt64>(value));
}

}  // namespace

IMAC_FileAccess::~IMAC_FileAccess()
{
    if (mFork != 0)
        FSCloseFork(mFork);
    if (mLocation != nullptr)
        mLocation->Release();
}

void IMAC_FileAccess::Release()
{
    // Mended: the fork is closed here too, so an owner that forgets Close leaks nothing.
    delete this;
}

short IMAC_FileAccess::Initalize(IOS_FileSystem* location)
{
    if (mFork != 0) {
        FSCloseFork(mFork);
        mFork = 0;
    }
    if (mLocation != nullptr) {
        mLocation->Release();
        mLocation = nullptr;
    }
    if (location != nullptr)
        mLocation = location->Clone();
    return mLocation != nullptr ? 0 : static_cast<short>(fnfErr);
}

short IMAC_FileAccess::CreateFile()
{
    if (mLocation == nullptr)
        return fnfErr;
    IUNI_WString name;
    FSRef parent, created;
    short err = mLocation->GetFileName(&name);
    if (err == 0)
        err = mLocation->GetParentFSRef(&parent);
    if (err != 0)
        return err;
    err = FSCreateFileUnicode(&parent, static_cast<UniCharCount>(name.Len()), name.Get(), kFSCatInfoNone, nullptr,
                              &created, nullptr);
    if (err != noErr)
        return err;
    mLocation->Initialize(nullptr, nullptr, &created);
    return 0;
}

short IMAC_FileAccess::OpenFork(short fork, TFileAccessPermType permission)
{
    if (mLocation == nullptr)
        return fnfErr;
    FSRef ref;
    short err = mLocation->GetFSRef(&ref);
    if (err != 0)
        return err;
    if (mFork != 0) {
        FSCloseFork(mFork);
        mFork = 0;
    }
    HFSUniStr255 forkName;
    if (fork == kFileAccessDataFork)
        FSGetDataForkName(&forkName);
    else
        FSGetResourceForkName(&forkName);
    FSIORefNum refNum = 0;
    err = FSOpenFork(&ref, forkName.length, forkName.unicode, PlatformPermission(permission), &refNum);
    if (err == noErr)
        mFork = refNum;
    return err;
}

unsigned long long IMAC_FileAccess::GetFPos()
{
    return ForkValue(mFork, FSGetForkPosition);
}

short IMAC_FileAccess::SetFPos(unsigned long long position)
{
    return SetForkValue(mFork, FSSetForkPosition, position);
}

unsigned long long IMAC_FileAccess::GetSize()
{
    return ForkValue(mFork, FSGetForkSize);
}

short IMAC_FileAccess::SetSize(unsigned long long size)
{
    return SetForkValue(mFork, FSSetForkSize, size);
}

short IMAC_FileAccess::ReadBytes(void* buffer, unsigned long& count)
{
    ByteCount done = 0;
    OSErr err = FSReadFork(mFork, fsFromStart, static_cast<SInt64>(GetFPos()), count, buffer, &done);
    // Mended: the bytes read before the end of the fork count, so the tail of a file is
    // never reported as nothing.
    count = done;
    return err;
}

short IMAC_FileAccess::WriteBytes(void* buffer, unsigned long& count)
{
    ByteCount done = 0;
    OSErr err = FSWriteFork(mFork, fsFromStart, static_cast<SInt64>(GetFPos()), count, buffer, &done);
    // Mended: a write that stopped short reports what reached the file, not what was asked.
    count = done;
    return err;
}

short IMAC_FileAccess::FlushCache()
{
    return FSFlushFork(mFork);
}

short IMAC_FileAccess::Close()
{
    OSErr err = FSCloseFork(mFork);
    mFork = 0;
    return err;
}
