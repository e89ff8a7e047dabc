// InHelpers.h — free helpers the adapters and the shell share: byte order of four-character
// codes, hexadecimal text, the system version and string conversions through the core's
// string object. They keep no state.
#pragma once
#include <string>

#include "layouthost/LHHostString.h"
#include "layouthost/LHTypes.h"

// A four-character code held big-endian in memory, turned in place into the native int32.
void* inPackBitsInt32(void* code);
void* inPackBitsInt32OnWin(void* code);

// The string, or the empty string for null.
const char* inSafeString(const char* text);

// The number of UTF-16 units of a host string.
long inGetStringLength(const lh::HostString& text);

// Writes 2 x count hexadecimal digits ("0123456789ABCDEF", high nibble first) and no
// terminator; answers count.
long inBytesToHexDump(char* out, const char* bytes, long count);
// The value of one hexadecimal digit in either case; 0 for anything else.
int inCharToHex(char c);
// Reads count bytes from 2 x count digits; answers count.
long inHexDumpToBytes(const char* text, char* out, long count);

// The system version from the host's binary-coded 0xMMmb value; each non-null output gets
// its field. Answers 0.
short OS_Version(long* major, long* minor, long* patch);

// Conversions through the core's string object; without the core (or its object) the output
// is left as it was and the answer is false.
bool inConvertWideStringToUTF8(const lh::WideString& text, std::string& out);
bool inConvertUTF8ToWideString(const char* text, lh::WideString& out);
// Flag 0x20: the text is UTF-8; otherwise it is 8-bit text of the system encoding (Mac Roman).
void inGetWTextFromChar(const char* text, lh::WideString& out, long flags);

// Completes a file name through the core's link service: 0 when the name was completed (and
// replaced), 1 when the service did not complete it (the name stays), -1 without the core's
// string object or link service.
short inFindFullFileName(std::string& name);

