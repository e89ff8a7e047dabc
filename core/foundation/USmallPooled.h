// USmallPooled.h — CSmallPooled, a base that makes a class's objects come from the small-block
// pool: for objects made and dropped by the hundred thousand, such as container items and
// the handle objects of their texts. It adds no data; deleting through a base with a virtual
// destructor gives the block back with its real size.
#pragma once
#include <cstddef>
#include <new>

class CSmallPooled {
public:
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block, std::size_t size) noexcept;
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

protected:
    CSmallPooled() = default;
    ~CSmallPooled() = default;
};
