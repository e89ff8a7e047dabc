// UOS_MediaResource.h — COS_MediaResource, what icon and picture records share: a container
// with the resource id, the enum name, the Mac and the Windows data and their file names,
// kept in container files ":<folder>:<id>.xdlg" next to the application.
#pragma once

#include "foundation/UOS_RecordResource.h"

enum : long {
    kMediaKey_DataMac = 100,
    kMediaKey_DataWin = 101,
    kMediaKey_FileMac = 102,
    kMediaKey_FileWin = 103,
};

// The id, enum name and file accessors are the record's (UOS_RecordResource.h); a failed
// construction is traced as such, and NewResource answers kZIMErr_NewFailed when memory runs out.
class COS_MediaResource : public COS_RecordResource {
public:
    CB_LLArray* GetRecord() { return mRecord; }

protected:
    // folder: the record kind's folder ("IconResources", "PictureResources").
    explicit COS_MediaResource(const char* folder);
    COS_MediaResource(const char* folder, CB_LLArray& record);
};
