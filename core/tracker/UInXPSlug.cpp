// UInXPSlug.cpp — CInXPSlug: a page item's, a page's or the document's block of bytes through
// the host's slug object (object identifier 3), in its stored forms.
#include "tracker/UInXPSlug.h"

#include <cstring>
#include <vector>

#include "IOS_Slug.h"
#include "ZIM_ObjectIds.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/ZIM_globale.h"

CInXPSlug::CInXPSlug(long reference, short kind, unsigned long tag, short flag)
{
    Bind(reference, kind, tag, flag);
}

CInXPSlug::CInXPSlug(CInXPSlug& other) : CZIM_Debug()
{
    Bind(other.mReference, other.mKind, other.mTag, other.mFlag);
}

CInXPSlug::~CInXPSlug()
{
    if (mSlug != nullptr)
        mSlug->Release();
}

void CInXPSlug::Bind(long reference, short kind, unsigned long tag, short flag)
{
    mReference = reference;
    mKind = kind;
    mTag = tag;
    mFlag = flag;
    mSlug = static_cast<IOS_Slug*>(ZIM_CreateObject(kZIMObjSlug, nullptr));
    if (mSlug != nullptr)
        mSlug->Initalize(reference, kind, tag, flag);
}

short CInXPSlug::Exist()
{
    return mSlug != nullptr ? mSlug->Exist() : 0;
}

long CInXPSlug::GetSize()
{
    return mSlug != nullptr ? static_cast<long>(mSlug->GetLength()) : 0;
}

short CInXPSlug::SetData(void* data, long length)
{
    if (mSlug != nullptr && length >= 0)
        mSlug->SetBytes(data, static_cast<unsigned long>(length));
    return 0;
}

short CInXPSlug::GetData(void* buffer, long length)
{
    if (mSlug == nullptr || length < 0)
        return 0;
    return mSlug->GetBytes(buffer, static_cast<unsigned long>(length));
}

short CInXPSlug::Delete()
{
    return mSlug != nullptr ? mSlug->Dispose() : 0;
}

short CInXPSlug::Set(CString& text)
{
    if (mSlug == nullptr)
        return 0;
    char* bytes = text.Get() != nullptr ? text.Get() : ZIM_Lit("");
    return mSlug->SetBytes(bytes, static_cast<unsigned long>(ZIM_StrLen(bytes) + 1));
}

short CInXPSlug::Get(CString& text)
{
    if (mSlug == nullptr || !mSlug->Exist())
        return 0;
    long length = GetSize();
    // The text's own terminator stands behind the bytes, whether or not they end in a NUL.
    if (text.SetSize(length) != 0)
        return kZIMErr_OutOfMemory;
    return mSlug->GetBytes(text.Get(), static_cast<unsigned long>(length));
}

short CInXPSlug::SetStringSlugOnlyIfChanged(CString& text)
{
    CString stored;
    Get(stored);
    const char* given = text.Get() != nullptr ? text.Get() : "";
    const char* old = stored.Get() != nullptr ? stored.Get() : "";
    if (std::strcmp(given, old) == 0)
        return 0;
    Set(text);
    return 1;
}

short CInXPSlug::Set(CWString& text)
{
    if (mSlug == nullptr)
        return 0;
    long units = text.Get() != nullptr ? text.Len() : 0;
    std::vector<unsigned short> stored(static_cast<size_t>(units) + 1, 0);
    for (long i = 0; i < units; ++i)
        stored[static_cast<size_t>(i)] = text.Get()[i];
    return mSlug->SetBytes(stored.data(), static_cast<unsigned long>((units + 1) * 2));
}

short CInXPSlug::Get(CWString& text)
{
    if (mSlug == nullptr || !mSlug->Exist())
        return 0;
    long units = GetSize() / 2;
    if (text.SetSize(units) != 0 || text.Get() == nullptr)
        return kZIMErr_OutOfMemory;
    // An odd last byte is not read: it would not fit the text's units.
    return mSlug->GetBytes(text.Get(), static_cast<unsigned long>(units * 2));
}

long CInXPSlug::SetCHndl(COS_Handle& handle)
{
    long size = handle.GetSize();
    if (size <= 0 || mSlug == nullptr)
        return size;
    return mSlug->SetBytes(handle.Lock(), static_cast<unsigned long>(size));
}

short CInXPSlug::GetCHndl(COS_Handle& handle)
{
    long size = Exist() ? GetSize() : 0;
    if (!handle.SetSize(size))  // true when the handle took the size
        return kZIMErr_OutOfMemory;
    if (size == 0 || mSlug == nullptr)
        return 0;
    return mSlug->GetBytes(handle.Lock(), static_cast<unsigned long>(size));
}

short CInXPSlug::SetFrom_CB_LLArray(CB_LLArray* array)
{
    CTmpHandle bytes;  // frees its block at the end
    short report = bytes.SetBytesFrom_CB_LLArray(array);
    if (report != 0)
        SetCHndl(bytes);
    return report;
}

CB_LLArray* CInXPSlug::GetAs_CB_LLArray()
{
    if (!Exist())
        return nullptr;
    CTmpHandle bytes;  // frees its block at the end
    if (GetCHndl(bytes) != 0 || bytes.GetSize() == 0)
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}

short CInXPSlug::Copy(long toReference, unsigned long tag)
{
    if (!Exist())
        return 0;
    CTmpHandle bytes;  // frees its block at the end
    short err = GetCHndl(bytes);
    if (err != 0)
        return err;
    CInXPSlug target(toReference, mKind, tag != 0 ? tag : mTag, 1);
    long stored = bytes.GetSize() > 0 ? target.SetCHndl(bytes) : target.SetData(nullptr, 0);
    if (stored != 0)
        return static_cast<short>(stored);
    // The host answers 0 also when it could not write there (a target it cannot bind): only
    // bytes that read back count as copied.
    if (!target.Exist() || target.GetSize() != bytes.GetSize())
        return kZIMErr_CannotAdd;
    return 0;
}

short CInXPSlug::Move(long toReference, unsigned long tag)
{
    if (!Exist())
        return 0;
    // The source goes only when its bytes arrived: a failed copy must not lose them.
    short err = Copy(toReference, tag);
    if (err != 0)
        return err;
    Delete();
    return 0;
}
