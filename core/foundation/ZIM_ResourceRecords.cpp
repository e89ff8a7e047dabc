// ZIM_ResourceRecords.cpp — loading a record resource as a container, making and copying a
// record's container, and reading and writing its container file; shared by
// COS_StringResource, COS_BinaryResource and COS_VersResource.
#include "foundation/internal/ZIM_ResourceRecords.h"

#include <cstdint>
#include <cstdio>
#include <new>

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"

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

short ZIM_LoadRecordResource(unsigned long type, long id, CB_LLArray*& record)
{
    CB_LLArray* loaded = nullptr;
    short err = ZIM_ReadRecordResource(type, id, loaded);
    if (err != 0)
        return err;
    delete record;
    record = loaded;
    return 0;
}

CB_LLArray* ZIM_NewRecordContainer(const char* sourceFile, long line)
{
    CB_LLArray* record = new (std::nothrow) CB_LLArray();
    if (record == nullptr)
        ZIM_TraceNewFailed(sourceFile, line);
    return record;
}

CB_LLArray* ZIM_CopyRecordContainer(CB_LLArray& source)
{
    CTmpHandle bytes;
    if (!bytes.SetBytesFrom_CB_LLArray(&source))
        return nullptr;
    return bytes.GetBytesAs_CB_LLArray();
}

namespace {
// The colon path ":<folder>:<id>.xdlg", relative to the application's folder.
struct RecordFilePath {
    RecordFilePath(const char* folder, long id) { snprintf(text, sizeof text, ":%s:%ld.xdlg", folder, id); }
    char text[64];
};
}  // namespace

short ZIM_ReadRecordFile(CB_LLArray* record, const char* folder, long id)
{
    if (record == nullptr)
        return kZIMErr_Missing;
    return record->ReadFromFile(RecordFilePath(folder, id).text);
}

short ZIM_WriteRecordFile(CB_LLArray* record, const char* folder, long id)
{
    if (record == nullptr)
        return kZIMErr_Missing;
    return record->WriteToFile(RecordFilePath(folder, id).text, 0);
}
