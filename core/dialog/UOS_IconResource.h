// UOS_IconResource.h — COS_IconResource, icon records of the framework's resources: files
// ":IconResources:<id>.xdlg" holding the Mac and the Windows icon data and file names.
#pragma once

#include "dialog/UOS_MediaResource.h"

class COS_IconResource : public COS_MediaResource {
public:
    COS_IconResource();
    explicit COS_IconResource(CB_LLArray& record);  // a deep copy of the container

    short SetIconDataMac(COS_Handle& data) { return SetData(kMediaKey_DataMac, data); }
    short GetIconDataMac(COS_Handle& data) { return GetData(kMediaKey_DataMac, data); }
    short SetIconDataWin(COS_Handle& data) { return SetData(kMediaKey_DataWin, data); }
    short GetIconDataWin(COS_Handle& data) { return GetData(kMediaKey_DataWin, data); }
    short SetIconFileNameMac(CString& name) { return SetText(kMediaKey_FileMac, name); }
    short GetIconFileNameMac(CString& name) { return GetText(kMediaKey_FileMac, name); }
    short SetIconFileNameWin(CString& name) { return SetText(kMediaKey_FileWin, name); }
    short GetIconFileNameWin(CString& name) { return GetText(kMediaKey_FileWin, name); }
};
