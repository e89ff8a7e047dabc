// UOS_Handle.h — memory handles: COS_Handle (a relocatable block with lock state and byte
// editing; never frees in its destructor), CTmpHandle (owns and frees its block) and
// CResHandle (a typed resource of the framework's resource file).
#pragma once
#include <cstdint>

#include "foundation/USmallPooled.h"
#include "foundation/UZIM_Debug.h"

class CString;
class CB_LLArray;
class IOS_Handle;

// Reference number of the framework's resource file (the core bundle's resource map);
// 0 while none is open. Set by the application at start-up.
extern short gResNum;

// Handle objects come from the small-block pool: every text of a container holds one.
class COS_Handle : public virtual CZIM_Debug, public CSmallPooled {
public:
    COS_Handle();
    explicit COS_Handle(char** block);                    // adopts the block, no copy
    explicit COS_Handle(long size);                       // SetSize(size), result ignored
    COS_Handle(void* source, long length, long offset);   // SetBytes(source, length, offset)
    COS_Handle(COS_Handle& other);                        // a new block with a copy of the bytes
    ~COS_Handle() override;                               // neither unlocks nor releases

    short Alloc(long size);  // error code, 0 = success
    short Free();
    long GetSize();
    short SetSize(long size);
    char* SetSizeLock(long size);
    char* Lock();
    short Unlock();
    short IsLocked() const { return mLockedPtr != nullptr ? 1 : 0; }

    char**& Get_OS_Handle() { return mHandle; }
    void Set_OS_Handle(char** block);
    char* Get_OS_Ptr();

    short GetBytes(void* dest, long length, long offset);
    // The string's buffer takes the block's size, then the whole block is copied from the
    // offset: offset 0 copies it all; any other offset fails (kZIMErr_ReadBeyondEnd).
    short GetBytes(CString& string, long offset);
    short BytesSetTo(short value);

    short SetBytes(void* source, long length, long offset);
    short SetBytes(COS_Handle& other);
    short SetBytes(CString& string, long offset);
    short AddBytes(void* source, long length, long offset);
    short InsertBytes(void* source, long length, long offset);
    short DelBytes(long offset, long length);

    long FindBytes(long start, void* pattern, long length);
    long FindBytes(long start, unsigned char* pattern);
    long ReplaceBytes(long start, void* oldBytes, long oldLength, void* newBytes, long newLength);
    long ReplaceBytes(long start, unsigned char* oldText, unsigned char* newText);

    short SetBytesFrom_CB_LLArray(CB_LLArray* array);
    CB_LLArray* GetBytesAs_CB_LLArray();
    short Set_IOS_Handle(IOS_Handle* handle);

protected:
    char** mHandle = nullptr;     // the wrapped block, null when none
    char* mLockedPtr = nullptr;   // data address while locked by this object, else null
};

class CTmpHandle : public COS_Handle {
public:
    CTmpHandle();
    explicit CTmpHandle(char** block);
    explicit CTmpHandle(long size);
    CTmpHandle(void* source, long length);
    CTmpHandle(CTmpHandle& other);
    ~CTmpHandle() override;

    // Assignment would leave two owners of one block.
    CTmpHandle& operator=(const CTmpHandle&) = delete;

protected:
    short mOwns = 1;
};

class CResHandle : public COS_Handle {
public:
    CResHandle(unsigned long type, short id);
    CResHandle(unsigned long type, short id, short& found);
    CResHandle(unsigned long type, short id, unsigned long size, short& found);
    CResHandle(CResHandle& other);
    ~CResHandle() override;  // the resource stays loaded in the resource map

    void Release() override;  // Release(ok) with the result dropped
    void Release(short& ok);
    void GetCName(unsigned char* name);  // at least 256 bytes
    short GetAttr();
    void SetAttr(short attributes);
    void Add(unsigned char* name, short& ok);  // name length-prefixed
    void Change(short& ok);
    void Write(short& ok);
    void Remove(short& ok);
    void Update(short& ok);

    unsigned long GetType() const { return mType; }
    short GetID() const { return mID; }
    short IsResource() const { return mIsResource; }

protected:
    uint32_t mType = 0;        // four-character code
    short mID = 0;
    short mIsResource = 0;     // 1 while the block is a resource of the framework's file

private:
    void LookUp(short& found);
};
