// ZIM_DecimalText.h — the decimal text of a long ("%ld"), as the string classes add, set and
// store numbers.
#pragma once

#include <cstdio>

// The text lives in the object: ZIM_DecimalText(v).text serves the expression it stands in.
struct ZIM_DecimalText {
    explicit ZIM_DecimalText(long value) { snprintf(text, sizeof text, "%ld", value); }
    char text[32];
};
