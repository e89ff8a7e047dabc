// UOS_BinaryResource.h — COS_BinaryResource, a binary record of the framework's resources
// ('XBIN' resources or ":BinaryResources:<id>.xdlg" files): a container whose blob carries the
// record's bytes.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;
class CString;

// The container of a binary record: key 1 int32 resource id, key 2 text enum name, key 3
// blob the data, key 4 text a file name.
class COS_BinaryResource : public virtual CZIM_Debug {
public:
    COS_BinaryResource();                          // an empty container
    explicit COS_BinaryResource(CB_LLArray& record);  // a deep copy of the container
    ~COS_BinaryResource() override;                // deletes the container

    // Two owners of one container would delete it twice.
    COS_BinaryResource(const COS_BinaryResource&) = delete;
    COS_BinaryResource& operator=(const COS_BinaryResource&) = delete;

    // Every accessor answers 0, or kZIMErr_Missing (logged) without a container or when the container
    // operation failed (for a getter: when the key is absent; its out-parameter is then
    // unchanged).
    short GetResID(long& id);
    short SetResID(long id);
    short SetResEnum(char* name);
    // The enum name; "Unnamed (<id>)" with the resource id when the record has none.
    short GetResEnum(CString& name);
    // A new empty container with key 1 = id.
    short NewResource(long id);

    // The 'XBIN' resource with that id of the framework's resource file replaces the
    // container: 0; kZIMErr_NotFound (logged) when there is none, kZIMErr_BadStream (logged) when its bytes are no
    // container; on failure the previous container stays.
    short LoadFromResource(long id);
    // Appends the items of the container file ":BinaryResources:<id>.xdlg" (next to the
    // application) to the container: the reader's code, logged when not 0.
    short LoadFromFile(long id);
    // Writes the container to that file, not scrambled: the writer's code.
    short WriteToFile(long id);

    short SetBinaryData(COS_Handle& data);      // key 3, a copy of the bytes
    short GetBinaryData(COS_Handle& data);      // data becomes a copy of key 3's bytes
    short SetBinaryFileName(CString& name);     // key 4
    short GetBinaryFileName(CString& name);

protected:
    CB_LLArray* mRecord = nullptr;  // owned
};
