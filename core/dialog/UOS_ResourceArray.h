// UOS_ResourceArray.h — COS_ResourceArray, a collection of resource records sorted by type:
// one nested array per resource type, whose id is the type, holding that type's records.
#pragma once

#include "foundation/UB_LLArray.h"
#include "foundation/UZIM_Debug.h"

class COS_ResourceArray : public virtual CZIM_Debug {
public:
    COS_ResourceArray() = default;

    // Appends an empty nested array for the type; null when it cannot be made.
    CB_LLArray* AddResDataType(long type);
    // The record's key 1 (0 without one or for a null record).
    long GetResourceID(CB_LLArray* record);

    // Walks the types in order: SetupNextResDataType, then NextResDataType until it gives
    // null; type receives each type.
    void SetupNextResDataType();
    CB_LLArray* NextResDataType(long& type);
    // Walks the records of one type (the type's array as NextResDataType gave it).
    CB_LLArray* NextResource(CB_LLArray* typeArray);
    // The type's array, or null.
    CB_LLArray* GetResData(long type);
    // The record of that type with key 1 = id, or null.
    CB_LLArray* GetResource(long type, long id);
    // The record of that type whose enum name (key 2) is name, byte for byte, or null.
    CB_LLArray* GetResource(long type, char* name);
    // The lowest id at or above first that no record of the type uses.
    long GetNextFreeResourceID(long type, long first);

    CB_LLArray& GetContainer() { return mResources; }

private:
    CB_LLArray mResources;
};
