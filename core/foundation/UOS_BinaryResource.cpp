// UOS_BinaryResource.cpp — COS_BinaryResource: a record kept as 'XBIN' resources and under
// ":BinaryResources", with its data blob and file name.
#include "foundation/UOS_BinaryResource.h"

#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

namespace {
const ZIM_RecordKind kBinaryKind = {"zim3/Zim/XDialog/UOS_BinaryResource", "BinaryResources",
                                    false, kZIMErr_Missing};

enum : long {
    kKeyData = 3,
    kKeyFileName = 4,
};

}  // namespace

COS_BinaryResource::COS_BinaryResource() : COS_RecordResource(kBinaryKind) {}

COS_BinaryResource::COS_BinaryResource(CB_LLArray& record) : COS_RecordResource(kBinaryKind, record) {}

short COS_BinaryResource::LoadFromResource(long id)
{
    return LoadResource(kZIM_ResType_XBIN, id);
}

short COS_BinaryResource::SetBinaryData(COS_Handle& data)
{
    return SetData(kKeyData, data);
}

short COS_BinaryResource::GetBinaryData(COS_Handle& data)
{
    return GetData(kKeyData, data);
}

short COS_BinaryResource::SetBinaryFileName(CString& name)
{
    return SetText(kKeyFileName, name);
}

short COS_BinaryResource::GetBinaryFileName(CString& name)
{
    return GetText(kKeyFileName, name);
}
