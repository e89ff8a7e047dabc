// ZIMdb_ColumnText.h — copying a column's text into a caller's buffer of a given capacity,
// and a column's bytes into a handle.
#pragma once

class COS_Handle;

// Copies text into buffer, whose capacity (terminator included) size gives, cut to fit and
// always terminated; size becomes the count of characters copied. No buffer or no room
// copies nothing and gives 0.
void ZIMdb_CopyColumnText(char* buffer, long& size, const char* text);
// Makes data hold the count bytes (none when count is 0 or less): false when they could
// not be copied.
bool ZIMdb_CopyColumnBytes(COS_Handle& data, const void* bytes, long count);
