// UResHandle.cpp — CResHandle: a memory handle over a typed resource (type, id) of the
// framework's resource file, and gResNum, that file's reference number.
#include <cstring>

#include <Carbon/Carbon.h>

#include "foundation/UOS_Handle.h"
#include "foundation/UPushResFile.h"

short gResNum = 0;

namespace {
// True when the framework's file really became current. When it is not open the current
// file stays the caller's, and no resource of that file may be taken for the framework's.
bool FrameworkFileIsCurrent()
{
    return CurResFile() == gResNum;
}
}  // namespace

CResHandle::CResHandle(unsigned long type, short id) : mType(static_cast<uint32_t>(type)), mID(id)
{
    short found = 0;
    LookUp(found);
}

CResHandle::CResHandle(unsigned long type, short id, short& found) : mType(static_cast<uint32_t>(type)), mID(id)
{
    LookUp(found);
}

CResHandle::CResHandle(unsigned long type, short id, unsigned long size, short& found)
    : mType(static_cast<uint32_t>(type)), mID(id)
{
    LookUp(found);
    if (found)
        return;
    if (size > 0x7FFFFFFFul || Alloc(static_cast<long>(size)) != 0)
        return;
    unsigned char noName[1] = {0};
    short ok = 0;
    Add(noName, ok);
    found = ok;
    // A block that did not become a resource would belong to nobody: the destructor of a
    // resource handle releases nothing.
    if (!ok)
        Free();
}

CResHandle::CResHandle(CResHandle& other)
    : CZIM_Debug(), COS_Handle(other), mType(other.mType), mID(other.mID), mIsResource(other.mIsResource)
{
}

CResHandle::~CResHandle() = default;

void CResHandle::LookUp(short& found)
{
    found = 0;
    CPushResFile push(gResNum);
    if (!FrameworkFileIsCurrent())
        return;
    Handle h = Get1Resource(mType, mID);
    if (h == nullptr)
        return;
    mHandle = h;
    mLockedPtr = nullptr;
    mIsResource = 1;
    found = 1;
}

void CResHandle::Release()
{
    short ok;
    Release(ok);
}

void CResHandle::Release(short& ok)
{
    ok = 0;
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    ReleaseResource(mHandle);
    OSErr err = ResError();
    // A copy made by the copy constructor holds a block of its own that the resource map
    // does not know: that block is disposed here rather than lost.
    if (err == resNotFound && mHandle != nullptr)
        DisposeHandle(mHandle);
    mHandle = nullptr;
    mLockedPtr = nullptr;
    mIsResource = 0;
    ok = err == noErr ? 1 : 0;
}

void CResHandle::GetCName(unsigned char* name)
{
    if (name == nullptr)
        return;
    name[0] = 0;
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    Str255 pascalName;
    pascalName[0] = 0;
    ResID id;
    ResType type;
    GetResInfo(mHandle, &id, &type, pascalName);
    if (ResError() != noErr)
        return;
    memcpy(name, pascalName + 1, pascalName[0]);
    name[pascalName[0]] = 0;
}

short CResHandle::GetAttr()
{
    if (!mIsResource)
        return 0;
    CPushResFile push(gResNum);
    return GetResAttrs(mHandle);
}

void CResHandle::SetAttr(short attributes)
{
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    SetResAttrs(mHandle, attributes);
    LoadResource(mHandle);
}

void CResHandle::Add(unsigned char* name, short& ok)
{
    ok = 0;
    if (mIsResource)
        return;
    CPushResFile push(gResNum);
    if (!FrameworkFileIsCurrent())
        return;
    unsigned char noName[1] = {0};
    AddResource(mHandle, mType, mID, name != nullptr ? name : noName);
    if (ResError() != noErr)
        return;
    mIsResource = 1;
    ok = 1;
}

void CResHandle::Change(short& ok)
{
    ok = 0;
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    ChangedResource(mHandle);
    ok = ResError() == noErr ? 1 : 0;
}

void CResHandle::Write(short& ok)
{
    ok = 0;
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    WriteResource(mHandle);
    ok = ResError() == noErr ? 1 : 0;
}

void CResHandle::Remove(short& ok)
{
    ok = 0;
    if (!mIsResource)
        return;
    CPushResFile push(gResNum);
    RemoveResource(mHandle);
    ok = ResError() == noErr ? 1 : 0;
}

void CResHandle::Update(short& ok)
{
    CPushResFile push(gResNum);
    ok = 1;
    if (!mIsResource) {
        unsigned char noName[1] = {0};
        Add(noName, ok);
        if (!ok)
            return;
    }
    // The change mark's own result is not used; the answer is the resource manager's
    // report on the write, read before the nested savers make a file current again (which
    // clears the manager's error).
    short ignored;
    Change(ignored);
    Write(ok);
}
