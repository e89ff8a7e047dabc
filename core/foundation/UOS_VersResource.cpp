// UOS_VersResource.cpp — COS_VersResource: loading and writing a version record and its
// keyed texts and numbers.
#include "foundation/UOS_VersResource.h"

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ResourceRecords.h"
#include "foundation/ZIM_globale.h"

namespace {
const ZIM_RecordKind kVersKind = {"zim3/Zim/XDialog/UOS_VersResource", "VersResources", false,
                                  kZIMErr_Missing};

enum : long {
    kKeyCopyright = 3,
    kKeyProductName = 9,
    kKeyDocumentExtension = 11,
    kKeyAppIconResID = 12,
    kKeyPackageType = 13,
    kKeySignature = 14,
    kKeySubVersionInfo = 15,
    kKeyResourceVersion = 16,
};

}  // namespace

COS_VersResource::COS_VersResource() : COS_RecordResource(kVersKind) {}

COS_VersResource::COS_VersResource(CB_LLArray& record) : COS_RecordResource(kVersKind, record) {}

short COS_VersResource::GetText(long key, CString& text, bool logged)
{
    text.SetNil();
    if (mRecord == nullptr)
        return logged ? TraceMissing(__LINE__) : static_cast<short>(kZIMErr_Missing);
    mRecord->GetAsCString(key, text);
    return 0;
}

short COS_VersResource::SetText(long key, CString& text, bool logged)
{
    if (mRecord == nullptr || !mRecord->SetWithCString(key, text))
        return logged ? TraceMissing(__LINE__) : static_cast<short>(kZIMErr_Missing);
    return 0;
}

short COS_VersResource::GetResEnum(CString& name)
{
    return GetText(kRecordKey_Enum, name, true);
}

short COS_VersResource::NewStringResource(long)
{
    return CreateDefaultResourceData();
}

short COS_VersResource::CreateDefaultResourceData()
{
    return ReplaceContainer();
}

void COS_VersResource::Init()
{
    // Nothing else can reach the container, so letting go of it means deleting it.
    delete mRecord;
    mRecord = nullptr;
}

short COS_VersResource::LoadFromResource(short id)
{
    return LoadResource(kZIM_ResType_XVER, id);
}

short COS_VersResource::Get_VERS_Productname(CString& text)
{
    return GetText(kKeyProductName, text, true);
}

short COS_VersResource::Set_VERS_Productname(CString& text)
{
    return SetText(kKeyProductName, text, true);
}

short COS_VersResource::GetVERS_Copyright(CString& text)
{
    return GetText(kKeyCopyright, text, true);
}

short COS_VersResource::SetVERS_Copyright(CString& text)
{
    return SetText(kKeyCopyright, text, true);
}

short COS_VersResource::GetDocumentExtension(CString& text)
{
    return GetText(kKeyDocumentExtension, text, true);
}

short COS_VersResource::SetDocumentExtension(CString& text)
{
    return SetText(kKeyDocumentExtension, text, true);
}

short COS_VersResource::GetAppIconResID(long& id)
{
    return GetVERS_INFO(kKeyAppIconResID, id);
}

short COS_VersResource::SetAppIconResID(long id)
{
    return SetVERS_INFO(kKeyAppIconResID, id);
}

short COS_VersResource::GetCFBundlePackageType(CString& text)
{
    return GetText(kKeyPackageType, text, false);
}

short COS_VersResource::SetCFBundlePackageType(CString& text)
{
    return SetText(kKeyPackageType, text, false);
}

short COS_VersResource::GetCFBundleSignature(CString& text)
{
    return GetText(kKeySignature, text, false);
}

short COS_VersResource::SetCFBundleSignature(CString& text)
{
    return SetText(kKeySignature, text, false);
}

short COS_VersResource::GetSubVersionInfoTag(CString& text)
{
    return GetText(kKeySubVersionInfo, text, false);
}

short COS_VersResource::SetSubVersionInfoTag(CString& text)
{
    return SetText(kKeySubVersionInfo, text, false);
}

short COS_VersResource::GetResourceVersionTag(CString& text)
{
    return GetText(kKeyResourceVersion, text, false);
}

short COS_VersResource::SetResourceVersionTag(CString& text)
{
    return SetText(kKeyResourceVersion, text, false);
}

short COS_VersResource::GetVERS_INFO(long key, long& value)
{
    return GetInt(key, value);
}

short COS_VersResource::SetVERS_INFO(long key, long value)
{
    return SetInt(key, value);
}
