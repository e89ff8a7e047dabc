// UOS_BinaryResource.h — COS_BinaryResource, a binary record of the framework's resources
// ('XBIN' resources or ":BinaryResources:<id>.xdlg" files): a container whose blob carries the
// record's bytes.
#pragma once

#include "foundation/UOS_RecordResource.h"

// The container of a binary record: key 1 int32 resource id, key 2 text enum name, key 3
// blob the data, key 4 text a file name. The id, enum name and file accessors are the
// record's (UOS_RecordResource.h); NewResource answers kZIMErr_Missing when memory runs out.
class COS_BinaryResource : public COS_RecordResource {
public:
    COS_BinaryResource();                          // an empty container
    explicit COS_BinaryResource(CB_LLArray& record);  // a deep copy of the container

    // The 'XBIN' resource with that id of the framework's resource file replaces the
    // container: 0; kZIMErr_NotFound (logged) when there is none, kZIMErr_BadStream (logged) when its bytes are no
    // container; on failure the previous container stays.
    short LoadFromResource(long id);

    // Each answers 0, or kZIMErr_Missing (logged) without a container or when the container
    // operation failed (for a getter: when the key is absent; its out-parameter is then
    // unchanged).
    short SetBinaryData(COS_Handle& data);      // key 3, a copy of the bytes
    short GetBinaryData(COS_Handle& data);      // data becomes a copy of key 3's bytes
    short SetBinaryFileName(CString& name);     // key 4
    short GetBinaryFileName(CString& name);
};
