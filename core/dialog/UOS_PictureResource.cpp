// UOS_PictureResource.cpp — COS_PictureResource: a media record kept under ":PictureResources".
#include "dialog/UOS_PictureResource.h"

namespace {
const char kFolder[] = "PictureResources";
}

COS_PictureResource::COS_PictureResource() : COS_MediaResource(kFolder) {}

COS_PictureResource::COS_PictureResource(CB_LLArray& record) : COS_MediaResource(kFolder, record) {}
