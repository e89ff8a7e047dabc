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

short IMAC_PictureTools::ConvertToFile(IOS_Handle* data, long, IOS_String* path, long format)
{
    if (data == nullptr || path == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    // The bytes and their size are the handle's own: the caller's length is not read. They
    // are copied, as the handle may change or go once the image is made.
    CMac_ImageHelp image(data->Get_OS_Ptr(), data->GetSize(), 0);
    CWString target(path->Get());
    return ZIM_Fail(image.ExportToUrl(target, format));
}

// The other conversions and the picture facts do nothing here and answer 0.
short IMAC_PictureTools::ConvertToFile(IOS_String*, IOS_String*, long)
{
    return 0;
}

short IMAC_PictureTools::ConvertToHandle(IOS_Handle*, long, IOS_Handle*, long)
{
    return 0;
}

short IMAC_PictureTools::ConvertToHandle(IOS_String*, IOS_Handle*, long)
{
    return 0;
}

short IMAC_PictureTools::ExtractPictureInformation(IOS_String*)
{
    return 0;
}

short IMAC_PictureTools::GetPictureInformation(IOS_String*)
{
    return 0;
}

IOS_PictureTools* ZIM_NewPictureToolsObject()
{
    IMAC_PictureTools* tools = new (std::nothrow) IMAC_PictureTools();
    if (tools == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return tools;
}
