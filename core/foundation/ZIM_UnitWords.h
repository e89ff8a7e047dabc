// ZIM_UnitWords.h — four UTF-16 units read as one 64-bit word and tested together: whether any
// of them is zero, whether any is a surrogate. A text is looked through four units at a time
// while four lie inside it, the rest one by one.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t ZIM_FourUnits(const unsigned short* units)
{
    uint64_t word;
    std::memcpy(&word, units, sizeof word);
    return word;
}

// Whether any of the four units is zero (exact: no word without a zero unit answers true).
inline bool ZIM_AnyZeroUnit(uint64_t word)
{
    constexpr uint64_t kOnes = 0x0001000100010001ULL;
    constexpr uint64_t kHighs = 0x8000800080008000ULL;
    return ((word - kOnes) & ~word & kHighs) != 0;
}

// Whether any of the four units lies in 0xD800..0xDFFF: masked to their top five bits, such a
// unit and the surrogates' pattern differ in nothing.
inline bool ZIM_AnySurrogateUnit(uint64_t word)
{
    return ZIM_AnyZeroUnit((word & 0xF800F800F800F800ULL) ^ 0xD800D800D800D800ULL);
}
