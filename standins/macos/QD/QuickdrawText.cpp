// QuickdrawText.cpp — widths of the stand-in's one font, kept in a table that tests can set.
#include <array>
#include <cstdint>

#include "QD/QuickdrawText.h"
#include "QD/testing_text_widths.h"

namespace {

std::array<short, 256>& Widths()
{
    static std::array<short, 256> widths = [] {
        std::array<short, 256> w{};
        w.fill(1);
        return w;
    }();
    return widths;
}

}  // namespace

short CharWidth(CharParameter ch)
{
    return Widths()[static_cast<uint8_t>(ch)];
}

short TextWidth(const void* textBuf, short firstByte, short byteCount)
{
    if (textBuf == nullptr || byteCount < 1)
        return 0;
    const uint8_t* p = static_cast<const uint8_t*>(textBuf) + firstByte;
    uint32_t sum = 0;
    for (short i = 0; i < byteCount; ++i)
        sum += static_cast<uint16_t>(Widths()[p[i]]);
    return static_cast<short>(static_cast<uint16_t>(sum));
}

short StringWidth(ConstStr255Param s)
{
    if (s == nullptr)
        return 0;
    return TextWidth(s + 1, 0, s[0]);
}

namespace qm_testing {

void SetCharWidth(unsigned char ch, short width)
{
    Widths()[ch] = width;
}

void ResetCharWidths()
{
    Widths().fill(1);
}

}  // namespace qm_testing
