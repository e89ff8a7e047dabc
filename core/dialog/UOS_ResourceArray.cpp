// UOS_ResourceArray.cpp — COS_ResourceArray: types and records of a resource collection,
// found by type, id and enum name.
#include "dialog/UOS_ResourceArray.h"

#include <cstring>

namespace {
// The nested array of a container item, or null for any other kind.
CB_LLArray* ArrayOf(CB_LLItem* item)
{
    // The type tag is read before the second cast, since only an item tagged kZIMTag_Array may be
    // treated as a CX_LLArray.
    auto* typed = static_cast<CX_LLTypeBase*>(item);
    if (typed->GetType() != kZIMTag_Array)
        return nullptr;
    return static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>();
}
}  // namespace

CB_LLArray* COS_ResourceArray::AddResDataType(long type)
{
    return mResources.InsArray(type, 0);
}

long COS_ResourceArray::GetResourceID(CB_LLArray* record)
{
    return record != nullptr ? record->GetValue<long>(1, 0) : 0;
}

void COS_ResourceArray::SetupNextResDataType()
{
    // The position of the walk is kept in mResources itself, so starting a second walk over the
    // types restarts one still under way.
    mResources.SetupNextItem();
}

CB_LLArray* COS_ResourceArray::NextResDataType(long& type)
{
    type = 0;
    return mResources.NextCB_LLArray(0, &type);
}

CB_LLArray* COS_ResourceArray::NextResource(CB_LLArray* typeArray)
{
    return typeArray != nullptr ? typeArray->NextCB_LLArray(0, nullptr) : nullptr;
}

CB_LLArray* COS_ResourceArray::GetResData(long type)
{
    return mResources.GetAsArray(type);
}

CB_LLArray* COS_ResourceArray::GetResource(long type, long id)
{
    CB_LLArray* records = GetResData(type);
    if (records == nullptr)
        return nullptr;
    for (CB_LLItem* it = records->GetFirst(); it != nullptr; it = it->GetNext()) {
        CB_LLArray* record = ArrayOf(it);
        // GetResourceID answers 0 for a record without key 1, so the key's presence is tested
        // first; otherwise a search for id 0 would match a record that has no id.
        if (record != nullptr && record->GetAsInt32(1) != nullptr && GetResourceID(record) == id)
            return record;
    }
    return nullptr;
}

CB_LLArray* COS_ResourceArray::GetResource(long type, char* name)
{
    CB_LLArray* records = GetResData(type);
    if (records == nullptr || name == nullptr)
        return nullptr;
    for (CB_LLItem* it = records->GetFirst(); it != nullptr; it = it->GetNext()) {
        CB_LLArray* record = ArrayOf(it);
        CString* recordName = record != nullptr ? record->GetAsCString(2) : nullptr;
        // A record without key 2, or an item that is no array, leaves recordName null and is
        // passed over before strcmp could read it.
        if (recordName != nullptr && std::strcmp(recordName->Get(), name) == 0)
            return record;
    }
    return nullptr;
}

long COS_ResourceArray::GetNextFreeResourceID(long type, long first)
{
    long id = first;
    // Each candidate costs a full search of the type's records. With ids 5, 6 and 8 in use and
    // first 5, the loop passes 5 and 6 and gives 7; an unknown type gives first at once. Nothing
    // is reserved, so asking again before a record is added gives the same id.
    while (GetResource(type, id) != nullptr)
        ++id;
    return id;
}
