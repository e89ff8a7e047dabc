// vtable_slots.h — the place of a virtual operation in its class's table, read from a member
// pointer as the Itanium C++ ABI of g++ and clang lays it out: a virtual operation's pointer
// holds its table offset in bytes plus one, any other function's its address.
#pragma once
#include <cstdint>
#include <cstring>

namespace qm_test {

// The slot of a virtual operation (0 for the table's first entry); -1 for a function that
// is not virtual.
template <typename Member>
long SlotOf(Member member)
{
    static_assert(sizeof(Member) == 2 * sizeof(uintptr_t), "a member pointer holds two words");
    uintptr_t words[2];
    std::memcpy(words, &member, sizeof words);
    if ((words[0] & 1) == 0)
        return -1;
    return static_cast<long>((words[0] - 1) / sizeof(void*));
}

}  // namespace qm_test
