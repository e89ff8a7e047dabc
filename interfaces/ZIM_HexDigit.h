// ZIM_HexDigit.h — the value of one hexadecimal digit, read the same way by the core, the
// plug-in, the operating-system stand-in and the build tools wherever they read hex text.
#pragma once

// 0-15 for '0'-'9', 'A'-'F' and 'a'-'f'; -1 for any other character. Takes a character or a
// UTF-16 unit as an int, so a unit above 0xFF is never read as its low byte.
constexpr int ZIM_HexDigitValue(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
