// ZIMdb_ColumnText.h — copying a column's text into a caller's buffer of a given capacity.
#pragma once

// Copies text into buffer, whose capacity (terminator included) size gives, cut to fit and
// always terminated; size becomes the count of characters copied. No buffer or no room
// copies nothing and gives 0.
void ZIMdb_CopyColumnText(char* buffer, long& size, const char* text);
