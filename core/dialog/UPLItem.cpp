// UPLItem.cpp — PLItem, one row of a tree list, and the deleter of its platform data that the
// platform layer installs.
#include <cstring>

#include "dialog/UOS_DlogItem_Uni_TreeList.h"

namespace {
void (*gRowDataDeleter)(void*) = nullptr;
}  // namespace

void ZIM_SetTreeListRowDataDeleter(void (*deleter)(void* data))
{
    gRowDataDeleter = deleter;
}

PLItem::PLItem()
{
    std::memset(mUserBlock, 0, sizeof mUserBlock);
}

PLItem::~PLItem()
{
    if (mPlatformData != nullptr && gRowDataDeleter != nullptr)
        gRowDataDeleter(mPlatformData);
}
