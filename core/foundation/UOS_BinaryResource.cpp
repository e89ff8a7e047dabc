// UOS_BinaryResource.cpp — COS_BinaryResource: loading, writing and reading a binary record
// and its data blob.
#include "foundation/UOS_BinaryResource.h"

#include <cstdio>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/XDialog/UOS_BinaryResource";
const char* const kFileFolder = "BinaryResources";

enum : long {
    kKeyResID = 1,
    kKeyEnum = 2,
    kKeyData = 3,
    kKeyFileName = 4,
};

}  // namespace

COS_BinaryResource::COS_BinaryResource()
{
    mRecord = ZIM_NewRecordContainer(kSourceFile, __LINE__);
    if (mRecord == nullptr)
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

COS_BinaryResource::COS_BinaryResource(CB_LLArray& record)
{
    mRecord = ZIM_CopyRecordContainer(record);
    if (mRecord == nullptr)
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

COS_BinaryResource::~COS_BinaryResource()
{
    delete mRecord;
}

short COS_BinaryResource::GetResID(long& id)
{
    CX_SInt32* value = mRecord != nullptr ? mRecord->GetAsInt32(kKeyResID) : nullptr;
    if (value == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    id = value->Get()->Get();
    return 0;
}

short COS_BinaryResource::SetResID(long id)
{
    if (mRecord == nullptr || !mRecord->SetWithInt32(kKeyResID, id))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::SetResEnum(char* name)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(kKeyEnum, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::GetResEnum(CString& name)
{
    if (mRecord == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    if (mRecord->GetAsCString(kKeyEnum, name))
        return 0;
    CX_SInt32* id = mRecord->GetAsInt32(kKeyResID);
    char unnamed[48];
    snprintf(unnamed, sizeof unnamed, "Unnamed (%ld)", id != nullptr ? id->Get()->Get() : 0L);
    if (name.Set(unnamed) != 0)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::NewResource(long id)
{
    CB_LLArray* record = ZIM_NewRecordContainer(kSourceFile, __LINE__);
    if (record == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    delete mRecord;
    mRecord = record;
    return SetResID(id);
}

short COS_BinaryResource::LoadFromResource(long id)
{
    short err = ZIM_LoadRecordResource(kZIM_ResType_XBIN, id, mRecord);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

short COS_BinaryResource::LoadFromFile(long id)
{
    short err = ZIM_ReadRecordFile(mRecord, kFileFolder, id);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

short COS_BinaryResource::WriteToFile(long id)
{
    short err = ZIM_WriteRecordFile(mRecord, kFileFolder, id);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

short COS_BinaryResource::SetBinaryData(COS_Handle& data)
{
    if (mRecord == nullptr || !mRecord->SetCOS_Handle(kKeyData, data))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::GetBinaryData(COS_Handle& data)
{
    if (mRecord == nullptr || !mRecord->GetAsCOS_Handle(kKeyData, data))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::SetBinaryFileName(CString& name)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(kKeyFileName, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_BinaryResource::GetBinaryFileName(CString& name)
{
    if (mRecord == nullptr || !mRecord->GetAsCString(kKeyFileName, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}
