// UOS_PictureResource.h — COS_PictureResource, picture records of the framework's resources: files
// ":PictureResources:<id>.xdlg" holding the Mac and the Windows picture data and file names.
#pragma once

#include "dialog/UOS_MediaResource.h"

class COS_PictureResource : public COS_MediaResource {
public:
    COS_PictureResource();
    explicit COS_PictureResource(CB_LLArray& record);  // a deep copy of the container

    short SetPictureDataMac(COS_Handle& data) { return SetData(kMediaKey_DataMac, data); }
    short GetPictureDataMac(COS_Handle& data) { return GetData(kMediaKey_DataMac, data); }
    short SetPictureDataWin(COS_Handle& data) { return SetData(kMediaKey_DataWin, data); }
    short GetPictureDataWin(COS_Handle& data) { return GetData(kMediaKey_DataWin, data); }
    short SetPictureFileNameMac(CString& name) { return SetText(kMediaKey_FileMac, name); }
    short GetPictureFileNameMac(CString& name) { return GetText(kMediaKey_FileMac, name); }
    short SetPictureFileNameWin(CString& name) { return SetText(kMediaKey_FileWin, name); }
    short GetPictureFileNameWin(CString& name) { return GetText(kMediaKey_FileWin, name); }
};
