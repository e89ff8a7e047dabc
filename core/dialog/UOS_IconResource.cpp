// UOS_IconResource.cpp — COS_IconResource: a media record kept under ":IconResources".
#include "dialog/UOS_IconResource.h"

namespace {
const char kFolder[] = "IconResources";
}

COS_IconResource::COS_IconResource() : COS_MediaResource(kFolder) {}

COS_IconResource::COS_IconResource(CB_LLArray& record) : COS_MediaResource(kFolder, record) {}
