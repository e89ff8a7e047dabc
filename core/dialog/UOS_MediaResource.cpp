// UOS_MediaResource.cpp — COS_MediaResource: the container, the keys and the file of an icon
// or picture record.
#include "dialog/UOS_MediaResource.h"

#include <cstdio>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

namespace {
const char kSourceFile[] = "zim3/Zim/XDialog/UOS_MediaResource";

}  // namespace

COS_MediaResource::COS_MediaResource(const char* folder) : mFolder(folder)
{
    mRecord = ZIM_NewRecordContainer(kSourceFile, __LINE__);
    if (mRecord == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
}

COS_MediaResource::COS_MediaResource(const char* folder, CB_LLArray& record) : mFolder(folder)
{
    mRecord = ZIM_CopyRecordContainer(record);
    if (mRecord == nullptr)
        ZIM_CONSTRUCT_FAILED(this);
}

COS_MediaResource::~COS_MediaResource()
{
    delete mRecord;
}

short COS_MediaResource::GetResID(long& id)
{
    CX_SInt32* value = mRecord != nullptr ? mRecord->GetAsInt32(kMediaKey_ResID) : nullptr;
    if (value == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    id = value->Get()->Get();
    return 0;
}

short COS_MediaResource::SetResID(long id)
{
    if (mRecord == nullptr || !mRecord->SetWithInt32(kMediaKey_ResID, id))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_MediaResource::SetResEnum(char* name)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(kMediaKey_Enum, name))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_MediaResource::GetResEnum(CString& name)
{
    if (mRecord == nullptr)
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    if (mRecord->GetAsCString(kMediaKey_Enum, name))
        return 0;
    CX_SInt32* id = mRecord->GetAsInt32(kMediaKey_ResID);
    char unnamed[40];
    snprintf(unnamed, sizeof unnamed, "Unnamed (%ld)", id != nullptr ? id->Get()->Get() : 0L);
    name.Set(unnamed);
    return 0;
}

short COS_MediaResource::NewResource(long id)
{
    CB_LLArray* fresh = ZIM_NewRecordContainer(kSourceFile, __LINE__);
    if (fresh == nullptr)
        return kZIMErr_NewFailed;
    delete mRecord;
    mRecord = fresh;
    return SetResID(id);
}

short COS_MediaResource::LoadFromFile(long id)
{
    short err = ZIM_ReadRecordFile(mRecord, mFolder, id);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

short COS_MediaResource::WriteToFile(long id)
{
    short err = ZIM_WriteRecordFile(mRecord, mFolder, id);
    return err != 0 ? ZIM_TRACE_FAIL(err) : 0;
}

short COS_MediaResource::SetData(long key, COS_Handle& data)
{
    if (mRecord == nullptr || !mRecord->SetCOS_Handle(key, data))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_MediaResource::GetData(long key, COS_Handle& data)
{
    if (mRecord == nullptr || !mRecord->GetAsCOS_Handle(key, data))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_MediaResource::SetText(long key, CString& text)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(key, text))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}

short COS_MediaResource::GetText(long key, CString& text)
{
    if (mRecord == nullptr || !mRecord->GetAsCString(key, text))
        return ZIM_TRACE_FAIL(kZIMErr_Missing);
    return 0;
}
