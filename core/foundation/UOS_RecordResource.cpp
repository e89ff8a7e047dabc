// UOS_RecordResource.cpp — COS_RecordResource: the container of a record, its keyed items,
// its resource and its container file.
#include "foundation/UOS_RecordResource.h"

#include <cstdio>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

// Holds one record as a keyed container owned by this object, with integer, text and byte-block
// items read and written through it. A constructor makes or copies the container, the load and
// replace calls fill or swap it, and the destructor deletes it. When construction yields no
// container, mRecord stays null; the item accessors test for that and answer kZIMErr_Missing. The
// kind given at construction supplies the trace source, the file folder and the failure code.
COS_RecordResource::COS_RecordResource(const ZIM_RecordKind& kind) : mKind(kind)
{
    mRecord = ZIM_NewRecordContainer(mKind.sourceFile, __LINE__);
    FlagWithoutContainer(__LINE__);
}

COS_RecordResource::COS_RecordResource(const ZIM_RecordKind& kind, CB_LLArray& record)
    : mKind(kind)
{
    mRecord = ZIM_CopyRecordContainer(record);
    FlagWithoutContainer(__LINE__);
}

// Called once a constructor has tried to set mRecord. The line comes from the caller, so the trace
// points at the constructor and not at this helper.
void COS_RecordResource::FlagWithoutContainer(long line)
{
    if (mRecord != nullptr)
        return;
    if (mKind.markConstructFailed)
        ZIM_MarkConstructFailed(this, mKind.sourceFile, line);
    else
        ZIM_FlagConstructFailed(this, mKind.sourceFile, line);
}

COS_RecordResource::~COS_RecordResource()
{
    delete mRecord;
}

short COS_RecordResource::TraceMissing(long line)
{
    return ZIM_TraceFail(kZIMErr_Missing, mKind.sourceFile, line);
}

// Callers pass "mRecord != nullptr && operation", so the short circuit keeps a null container from
// being dereferenced before this function runs.
short COS_RecordResource::MissingUnless(bool done, long line)
{
    return done ? 0 : TraceMissing(line);
}

short COS_RecordResource::GetResID(long& id)
{
    return GetInt(kRecordKey_ResID, id);
}

short COS_RecordResource::SetResID(long id)
{
    return SetInt(kRecordKey_ResID, id);
}

short COS_RecordResource::SetResEnum(char* name)
{
    return SetText(kRecordKey_Enum, name);
}

short COS_RecordResource::GetResEnum(CString& name)
{
    if (mRecord == nullptr)
        return TraceMissing(__LINE__);
    if (mRecord->GetAsCString(kRecordKey_Enum, name))
        return 0;
    CX_SInt32* id = mRecord->GetAsInt32(kRecordKey_ResID);
    // Room for the longest case: 9 characters of prefix, up to 20 for a signed 64-bit number, the
    // bracket and the NUL make 31. An id of 128 gives "Unnamed (128)", a record without an id
    // "Unnamed (0)".
    char unnamed[48];
    snprintf(unnamed, sizeof unnamed, "Unnamed (%ld)", id != nullptr ? id->Get()->Get() : 0L);
    // Set reports success as 0, the reverse of the container calls above.
    if (name.Set(unnamed) != 0)
        return TraceMissing(__LINE__);
    return 0;
}

// The swap comes first, so when storing the id fails the previous items are already gone.
short COS_RecordResource::NewResource(long id)
{
    short err = ReplaceContainer();
    return err != 0 ? err : SetResID(id);
}

short COS_RecordResource::ReplaceContainer()
{
    CB_LLArray* fresh = ZIM_NewRecordContainer(mKind.sourceFile, __LINE__);
    if (fresh == nullptr)
        return ZIM_TraceFail(mKind.newFailedCode, mKind.sourceFile, __LINE__);
    // Deleted only after its successor exists; an earlier delete would leave mRecord dangling on
    // the failure return.
    delete mRecord;
    mRecord = fresh;
    return 0;
}

short COS_RecordResource::LoadResource(unsigned long type, long id)
{
    short err = ZIM_LoadRecordResource(type, id, mRecord);
    return err != 0 ? ZIM_TraceFail(err, mKind.sourceFile, __LINE__) : 0;
}

// Since items are appended, a caller that wants the file's content alone must start from an empty
// container.
short COS_RecordResource::LoadFromFile(long id)
{
    short err = ZIM_ReadRecordFile(mRecord, mKind.folder, id);
    return err != 0 ? ZIM_TraceFail(err, mKind.sourceFile, __LINE__) : 0;
}

short COS_RecordResource::WriteToFile(long id)
{
    short err = ZIM_WriteRecordFile(mRecord, mKind.folder, id);
    return err != 0 ? ZIM_TraceFail(err, mKind.sourceFile, __LINE__) : 0;
}

short COS_RecordResource::GetInt(long key, long& value)
{
    // A missing container and an absent key both end as null here, so the returned code does not
    // tell them apart.
    CX_SInt32* item = mRecord != nullptr ? mRecord->GetAsInt32(key) : nullptr;
    if (item == nullptr)
        return TraceMissing(__LINE__);
    value = item->Get()->Get();
    return 0;
}

short COS_RecordResource::SetInt(long key, long value)
{
    return MissingUnless(mRecord != nullptr && mRecord->SetWithInt32(key, value), __LINE__);
}

short COS_RecordResource::SetText(long key, char* text)
{
    return MissingUnless(mRecord != nullptr && mRecord->SetWithCString(key, text), __LINE__);
}

short COS_RecordResource::SetText(long key, CString& text)
{
    return MissingUnless(mRecord != nullptr && mRecord->SetWithCString(key, text), __LINE__);
}

short COS_RecordResource::GetText(long key, CString& text)
{
    return MissingUnless(mRecord != nullptr && mRecord->GetAsCString(key, text), __LINE__);
}

short COS_RecordResource::SetData(long key, COS_Handle& data)
{
    return MissingUnless(mRecord != nullptr && mRecord->SetCOS_Handle(key, data), __LINE__);
}

short COS_RecordResource::GetData(long key, COS_Handle& data)
{
    return MissingUnless(mRecord != nullptr && mRecord->GetAsCOS_Handle(key, data), __LINE__);
}
