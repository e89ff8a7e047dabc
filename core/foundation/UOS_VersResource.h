// UOS_VersResource.h — COS_VersResource, a version record of the framework's resources
// ('XVER' resources or ":VersResources:<id>.xdlg" files): product name, copyright, bundle
// codes and the version-control information text.
#pragma once

#include "foundation/UOS_RecordResource.h"

// The container of a version record: key 2 enum name, 3 copyright line, 9 product name,
// 11 document extension, 12 int32 resource id of the application icon, 13 bundle package
// type, 14 bundle signature, 15 the sub-version information text (the version-control facts
// between "<ZIM_SUBVERSION_INFO>" and "</ZIM_SUBVERSION_INFO>"), 16 resource version tag;
// any other integer key through GetVERS_INFO and SetVERS_INFO.
// A version record keeps no resource id, so the record's id accessors stay hidden.
class COS_VersResource : protected COS_RecordResource, public virtual CZIM_Debug {
public:
    COS_VersResource();                             // an empty container
    explicit COS_VersResource(CB_LLArray& record);  // a deep copy of the container

    // Every accessor answers 0, or kZIMErr_Missing without a container or when the container operation
    // failed; that is logged except by the bundle and tag accessors (keys 13-16). The text
    // getters empty the string first and leave it empty when the key is absent (result 0);
    // the integer getters answer kZIMErr_Missing and leave the value unchanged when it is absent.
    using COS_RecordResource::SetResEnum;
    short GetResEnum(CString& name);

    // A new empty container; the id is not stored in a version record.
    short NewStringResource(long id);
    short CreateDefaultResourceData();
    // Lets go of the container: afterwards every accessor answers 29002.
    void Init();

    // The 'XVER' resource with that id of the framework's resource file replaces the
    // container: 0; kZIMErr_NotFound (logged) when there is none, kZIMErr_BadStream (logged) when its bytes are no
    // container; on failure the previous container stays.
    short LoadFromResource(short id);
    // The container file ":VersResources:<id>.xdlg" (next to the application), as
    // UOS_RecordResource.h says.
    using COS_RecordResource::LoadFromFile;
    using COS_RecordResource::WriteToFile;

    short Get_VERS_Productname(CString& text);  // key 9
    short Set_VERS_Productname(CString& text);
    short GetVERS_Copyright(CString& text);  // key 3
    short SetVERS_Copyright(CString& text);
    short GetDocumentExtension(CString& text);  // key 11
    short SetDocumentExtension(CString& text);
    short GetAppIconResID(long& id);  // key 12
    short SetAppIconResID(long id);
    short GetCFBundlePackageType(CString& text);  // key 13
    short SetCFBundlePackageType(CString& text);
    short GetCFBundleSignature(CString& text);  // key 14
    short SetCFBundleSignature(CString& text);
    short GetSubVersionInfoTag(CString& text);  // key 15
    short SetSubVersionInfoTag(CString& text);
    short GetResourceVersionTag(CString& text);  // key 16
    short SetResourceVersionTag(CString& text);
    short GetVERS_INFO(long key, long& value);
    short SetVERS_INFO(long key, long value);

protected:
    short GetText(long key, CString& text, bool logged);
    short SetText(long key, CString& text, bool logged);
};
