// USmallPooled.cpp — CSmallPooled's allocation through the stand-in's small-block pool.
#include "foundation/USmallPooled.h"

#include <cstdlib>

#include "QMExtensions.h"

void* CSmallPooled::operator new(std::size_t size)
{
    void* block = QMSmallAlloc(size);
    if (block == nullptr)
        abort();  // no exceptions here: a plain new that cannot be served ends the program
    return block;
}

void* CSmallPooled::operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return QMSmallAlloc(size);
}

void CSmallPooled::operator delete(void* block, std::size_t size) noexcept
{
    QMSmallFree(block, size);
}

// Called only when a constructor throws during a nothrow new; the code is built without
// exceptions, so this is never reached, and without the size the block cannot go back.
void CSmallPooled::operator delete(void*, const std::nothrow_t&) noexcept
{
    abort();
}
