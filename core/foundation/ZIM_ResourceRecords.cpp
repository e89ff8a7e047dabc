// ZIM_ResourceRecords.cpp — loading a record resource as a container and copying a record's
// container; shared by COS_StringResource, COS_BinaryResource and COS_VersResource.
#include "ZIM_ResourceRecords.h"

#include <cstdint>

#include "UB_LLArray.h"
#include "UOS_Handle.h"
#include "ZIM_ErrorCodes.h"

short ZIM_ReadRecordResource(unsigned long type, long id, CB_LLArray*& out)
{
    out = nullptr;
    // Resource ids are 16 bits: a wider id names no resource, and cutting it down would
    // read another record.
    if (id < INT16_MIN || id > INT16_MAX)
        return kZIMErr_NotFound;
    short found = 0;
    CResHandle resource(type, static_cast<short>(id), found);
    if (!found)
        return kZIMErr_NotFound;
    // The resource's bytes come from a file: a damaged record is refused here, and the
    // caller keeps what it had.
    CB_LLArray* tree = resource.GetBytesAs_CB_LLArray();
    if (tree == nullptr)
        return kZIMErr_BadStream;
    out = tree;
    return 0;
}

CB_LLArray* ZIM_CopyRecordContainer(CB_LLArray& source)
{
    CTmpHandle bytes;
    if (!bytes.SetBytesFrom_CB_LLArray(&source))
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}
