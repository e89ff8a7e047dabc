// QuickdrawText.h — text measurement in the current drawing font. The stand-in has one
// font: a table of character widths, one unit per byte unless a test sets other widths
// (testing_text_widths.h).
#pragma once
#include "MacTypes.h"

typedef SInt16 CharParameter;

// Width of one byte; only its low 8 bits count.
short CharWidth(CharParameter ch);
// Width of byteCount bytes of textBuf from firstByte; 0 for a null text or a count below 1.
// Wraps at 16 bits like every QuickDraw width.
short TextWidth(const void* textBuf, short firstByte, short byteCount);
// Width of a length-prefixed string; 0 for null.
short StringWidth(ConstStr255Param s);
