// ZIM_CString.h — the ZIM_Str* family: bounded copy, length, comparison with optional case
// folding, search and number conversion over zero-terminated 8-bit, UTF-16 and UTF-32 texts,
// and the wildcard matcher (*, ?, [sets with ranges]) used by the string classes.
#pragma once
#include <cstdint>

// Copy and length ---------------------------------------------------------------------------

// When strlen(src) + 1 exceeds max: copies max bytes, writes a 0 at dst[max] (dst must hold
// max + 1 bytes) and returns max. Otherwise copies the text with its terminator and returns
// strlen(src) + 1. A negative max counts as 0.
long ZIM_StrCpyMax(char* dst, char* src, long max);
// The same in 16-bit units; a null src counts as an empty text.
long ZIM_StrCpyMaxW(unsigned short* dst, unsigned short* src, long max);

// strlen; 0 for null.
long ZIM_StrLen(char* s);
// Units before the zero unit; 0 for null.
long ZIM_StrLenW(unsigned short* s);
// UTF-32 units are exactly 32 bits wide, whatever the width of long.
long ZIM_StrLenW32(uint32_t* s);

// Comparison: results -1, 0, 1 -----------------------------------------------------------------

// Null-safe (a null text is smaller than any other). When either text is empty their first
// bytes decide; otherwise at most max positions are compared, bytes as signed 8-bit values
// (so bytes from 0x80 up sort below ASCII and below the end of a text), each folded through
// tolower first when ignoreCase is set.
short ZIM_StrCmpMax(char* a, char* b, long max, short ignoreCase);
// ZIM_StrCmpMax with max = 2^30.
short ZIM_StrCmp(char* a, char* b, short ignoreCase);
// The same rules for UTF-16 units, which compare unsigned.
short ZIM_StrCmpMaxW(unsigned short* a, unsigned short* b, long max, short ignoreCase);
// Unit by unit until either text ends or two units differ; a prefix of the other is smaller.
short ZIM_StrCmpW(unsigned short* a, unsigned short* b, short ignoreCase);

// Search and numbers ------------------------------------------------------------------------------

// First offset at or after start where len bytes of s match (len < 0: strlen(s)); -1 when
// there is none, when len exceeds the text's length, or when start lies outside the text.
long ZIM_StrFind(char* text, long start, char* s, long len, short ignoreCase);
// atol with the 32-bit range of the original long (saturated); 0 for null.
long ZIM_StrToInt32(char* s);
// atof; 0.0 for null.
double ZIM_StrToDouble(char* s);

// Wildcards ----------------------------------------------------------------------------------------
// "*" any run (the last star seen is widened one character at a time, so the shortest match
// wins), "?" one character, "[...]" one character of a set with ranges such as a-z, no
// negation. A "[" without a closing "]" stands for itself.

// Matches pattern against the beginning of text: the number of text characters covered, or -1.
long ZIM_StrFindWild(char* pattern, char* text);
// The same for UTF-16 texts; the result counts units.
long ZIM_StrFindWildW(unsigned short* pattern, unsigned short* text);
// 1 when the pattern matches the whole text, else 0.
short ZIM_StrCmpWild(char* pattern, char* text);
