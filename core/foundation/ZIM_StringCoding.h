// ZIM_StringCoding.h — functions over a CString's 8-bit text: hexadecimal dumps, HTML and URL
// encoding in place, and the one-pass replace-all.
#pragma once

class CString;

// out becomes two upper-case hexadecimal digits per byte of in (in.Len() bytes), high nibble
// first. 0, or kZIMErr_OutOfMemory with out unchanged when its storage cannot grow. out may be in.
short ZIM_inBytesToHexDump(CString& out, CString& in);
// Reads in two characters at a time (an odd last one is ignored) and writes one byte per pair
// into out, zero-terminated. 0, or kZIMErr_OutOfMemory with out unchanged. out may be in.
short ZIM_inHexDumpToBytes(CString& out, CString& in);
// '0'-'9' give 0-9, 'A'-'F' and 'a'-'f' give 10-15, anything else 0.
char ZIM_inCharToHex(char c);

// & " < > become "&amp;" "&quot;" "&lt;" "&gt;"; every byte below 0x20 and from 0xA0 up becomes
// "&#<value>;" with the byte's value; 0x20-0x9F stay. The values are the bytes themselves, so
// non-ASCII text must be converted to what the page declares before it is encoded.
// 0, or kZIMErr_OutOfMemory with the text unchanged.
short ZIM_HTMLEncode(CString& s);
// Each of the bytes 25 09 0A 0D 20 21 23 2A 2F 3C 3E 3F C4 D6 DC DF E4 F6 FC 26 becomes "%xx"
// with two lower-case hexadecimal digits; all other bytes stay (so '+', '=', quotes and most
// 8-bit bytes pass unescaped). 0, or kZIMErr_OutOfMemory with the text unchanged.
short ZIM_URLEncode(CString& s);

// Replaces every occurrence of find by repl (case-sensitive, occurrences do not overlap) and
// returns the number of replacements. A null or empty repl deletes the occurrences; a null or
// empty find replaces nothing. When memory runs out nothing is replaced, the result is 0 and
// the register holds -108.
long ZIM_FastReplaceAll(CString& s, char* find, char* repl);
