// UOS_MediaResource.cpp — COS_MediaResource: the record kind of icons and pictures, kept in
// the folder the concrete record names.
#include "dialog/UOS_MediaResource.h"

#include "foundation/ZIM_globale.h"

namespace {
ZIM_RecordKind MediaKind(const char* folder)
{
    return {"zim3/Zim/XDialog/UOS_MediaResource", folder, true, kZIMErr_NewFailed};
}

}  // namespace

COS_MediaResource::COS_MediaResource(const char* folder) : COS_RecordResource(MediaKind(folder)) {}

COS_MediaResource::COS_MediaResource(const char* folder, CB_LLArray& record)
    : COS_RecordResource(MediaKind(folder), record)
{
}
