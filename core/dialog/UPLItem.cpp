// UPLItem.cpp — PLItem, one row of a tree list, its allocation from its list's pool or the
// heap, and the deleter of its platform data that the platform layer installs.
#include <cstdlib>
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

void* PLItem::operator new(std::size_t bytes)
{
    void* room = CTreeListRowPool::Take(nullptr, bytes);
    if (room == nullptr)
        abort();  // no exceptions here: a plain new that cannot be served ends the program
    return room;
}

void* PLItem::operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    return CTreeListRowPool::Take(nullptr, bytes);
}

void* PLItem::operator new(std::size_t bytes, CTreeListRowPool* pool) noexcept
{
    return CTreeListRowPool::Take(pool, bytes);
}

void PLItem::operator delete(void* row) noexcept
{
    CTreeListRowPool::Give(row);
}

void PLItem::operator delete(void* row, CTreeListRowPool*) noexcept
{
    CTreeListRowPool::Give(row);
}

void PLItem::operator delete(void* row, const std::nothrow_t&) noexcept
{
    CTreeListRowPool::Give(row);
}
