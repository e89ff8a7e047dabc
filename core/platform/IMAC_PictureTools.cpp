// IMAC_PictureTools.cpp — the picture-tools service over CMac_ImageHelp.
#include "platform/IMAC_PictureTools.h"

#include <new>

#include "IOS_Handle.h"
#include "IOS_String.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_globale.h"
#include "platform/UMac_ImageHelp.h"

namespace {
const char* const kSourceFile = "zim3/Zim/OSHelpTools/IMAC_PictureTools";
}

void IMAC_PictureTools::Release()
{
    delete this;
}

short IMAC_PictureTools::ConvertToFile(IOS_Handle* data, long length, IOS_String* path, long format)
{
    if (data == nullptr || path == nullptr || length < 0)
        return ZIM_Fail(kZIMErr_ParamErr);
    long size = data->GetSize();
    long used = length < size ? length : size;
    // The bytes are copied: the handle may change or go once the image is made.
    CMac_ImageHelp image(data->Get_OS_Ptr(), used, 0);
    CWString target(path->Get());
    return ZIM_Fail(image.ExportToUrl(target, format));
}

short IMAC_PictureTools::ConvertToFile(IOS_String*, IOS_String*, long)
{
    return kZIMErr_NotSupported;
}

short IMAC_PictureTools::ConvertToHandle(IOS_Handle*, long, IOS_Handle*, long)
{
    return kZIMErr_NotSupported;
}

short IMAC_PictureTools::ConvertToHandle(IOS_String*, IOS_Handle*, long)
{
    return kZIMErr_NotSupported;
}

short IMAC_PictureTools::ExtractPictureInformation(IOS_String*)
{
    return kZIMErr_NotSupported;
}

short IMAC_PictureTools::GetPictureInformation(IOS_String*)
{
    return kZIMErr_NotSupported;
}

IOS_PictureTools* ZIM_NewPictureToolsObject()
{
    IMAC_PictureTools* tools = new (std::nothrow) IMAC_PictureTools();
    if (tools == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return tools;
}
