// UOS_MediaResource.h — COS_MediaResource, what icon and picture records share: a container
// with the resource id, the enum name, the Mac and the Windows data and their file names,
// kept in container files ":<folder>:<id>.xdlg" next to the application.
#pragma once

#include "foundation/UZIM_Debug.h"

class CB_LLArray;
class COS_Handle;
class CString;

enum : long {
    kMediaKey_ResID = 1,
    kMediaKey_Enum = 2,
    kMediaKey_DataMac = 100,
    kMediaKey_DataWin = 101,
    kMediaKey_FileMac = 102,
    kMediaKey_FileWin = 103,
};

class COS_MediaResource : public virtual CZIM_Debug {
public:
    ~COS_MediaResource() override;  // deletes the container
    COS_MediaResource(const COS_MediaResource&) = delete;
    COS_MediaResource& operator=(const COS_MediaResource&) = delete;

    // Each answers 0, or 29002 (logged) without a container or when the container operation
    // failed; a getter whose key is absent answers 29002 and leaves its out-parameter as it was.
    short GetResID(long& id);
    short SetResID(long id);
    short SetResEnum(char* name);
    // The enum name; "Unnamed (<id>)" when the record has none.
    short GetResEnum(CString& name);
    // A new empty container with key 1 = id.
    short NewResource(long id);
    // Appends the items of the record's container file: the reader's code, logged.
    short LoadFromFile(long id);
    // Writes the container to that file, not scrambled: the writer's code.
    short WriteToFile(long id);

    CB_LLArray* GetRecord() { return mRecord; }

protected:
    // folder: the record kind's folder ("IconResources", "PictureResources").
    explicit COS_MediaResource(const char* folder);
    COS_MediaResource(const char* folder, CB_LLArray& record);

    short SetData(long key, COS_Handle& data);
    short GetData(long key, COS_Handle& data);
    short SetText(long key, CString& text);
    short GetText(long key, CString& text);

    const char* mFolder;
    CB_LLArray* mRecord = nullptr;  // owned
};
