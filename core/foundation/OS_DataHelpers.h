// OS_DataHelpers.h — operating-system helpers for data, text and system values: memory
// blocks, four-character codes, byte order, packed 16-bit pairs, 16.16 fixed point,
// length-prefixed strings, character classes, URL escaping, the machine's network address
// and user name, ticks, pauses, random numbers and a few system values.
// Plain functions without state, except the random generator's start flag.
// The scoped length-prefixed string converters live in UOS_CStrToPStr.h.
#pragma once
#include <MacTypes.h>

class CString;
class IOS_String;

// --- Memory blocks -------------------------------------------------------------------
// Counts of 0 or less touch nothing.
void* OS_BlockMove(const void* source, void* destination, long count);  // overlap allowed; returns destination
void OS_BlockSet(short value, void* destination, long count);           // the low 8 bits of value
void OS_BlockNull(void* destination, long count);
short OS_BlockCompare(const void* a, const void* b, long count);  // -1, 0 or 1, bytes unsigned
// 1 for a null pointer; every other pointer counts as readable (0): the platform offers
// no way to tell.
short OS_IsBadReadPtr(const void* pointer);
long OS_FreeMem();  // free memory as the memory manager reports it

// --- Four-character codes --------------------------------------------------------------
// The first character is the most significant byte. A text shorter than four characters
// counts as filled up with zero bytes; a null text is all zero bytes.
OSType OS_Str2OSType(const char* text);
OSType OS_Str2OSTypeHidden(const char* text);           // the same four characters, fourth most significant
short OS_StrOSTypeCmp(const char* text, OSType code);   // 1 when OS_Str2OSType(text) == code
OSType OS_Str2OSTypeID(const char* text, char id);      // bytes in memory: text[0..2], id
// A small decimal number given as text (optional sign, digits only) as a code below 256;
// all bits set (0xFFFFFFFF) for anything else.
OSType OS_EasyStrOSType(const char* text);
OSType OS_EasyOSType(OSType code);  // OS_EasyStrOSType of the code's bytes, least significant first

// --- Byte order ----------------------------------------------------------------------------
long OS_Char2Int(const void* bytes);        // four bytes read big-endian, as a signed 32-bit value
void* OS_Int2Char(long value, void* out);   // the low 32 bits stored big-endian; returns out
// Big-endian 16- and 32-bit values into host order, in place. The 64-bit form turns each
// 32-bit half on its own; the halves keep their places.
void OS_PackBitsInt16(void* value);
void OS_PackBitsInt32(void* value);
void OS_PackBitsInt64(void* value);

// --- Packed pairs and fixed point -----------------------------------------------------------
// A packed pair is a 32-bit value: the first 16-bit value in bits 0-15, the second in bits
// 16-31 (menu id and item number of a menu item reference). Values are the 32-bit value
// sign-extended into a long, as the system's 32-bit long held them.
long OS_SetHiLo(unsigned short first, unsigned short second);
short OS_GetHi(long value);  // bits 0-15, signed: the first value
short OS_GetLo(long value);  // bits 16-31 of the 32-bit value, signed: the second value
short FixedToInt16(Fixed value);  // rounded down
Fixed Int16ToFixed(short value);

// --- Length-prefixed strings -------------------------------------------------------------------
// In place: a C string of n characters becomes a length byte followed by its first
// characters (at most 255), and back. The buffer needs room for n + 1 bytes either way.
char* OS_C2P(char* text);
char* OS_P2C(char* text);
char* OS_WIN_C2P(char* text);
char* OS_WIN_P2C(char* text);
char* OS_P2C_CPY(char* destination, const char* pascalSource);    // characters then terminator
char* OS_C2P_CPY(char* destination, const char* cSource);         // as copying, then OS_C2P
char* OS_PASCAL_CPY(char* destination, const char* pascalSource);  // length byte and characters

// --- Character classes ---------------------------------------------------------------------------
// The C library's classification and case mapping in the "C" locale, whatever locale the
// process has set. 8-bit functions take an int (negative values belong to no class and map
// to themselves); UTF-16 functions take one code unit. Class functions answer 1 or 0.
int zim_isupper(int c);
int zim_islower(int c);
int zim_isalpha(int c);
int zim_isalnum(int c);
int zim_isdigit(int c);
int zim_isprint(int c);
int zim_toupper(int c);
int zim_tolower(int c);
int zim_wisupper(unsigned short c);
int zim_wislower(unsigned short c);
int zim_wisalpha(unsigned short c);
int zim_wisalnum(unsigned short c);
int zim_wisdigit(unsigned short c);
int zim_wisprint(unsigned short c);
unsigned short zim_wtoupper(unsigned short c);
unsigned short zim_wtolower(unsigned short c);

// --- URL escaping ---------------------------------------------------------------------------------------
// The text, read as Mac Roman, percent-escaped as UTF-8 (characters a URL may not hold,
// no others) and written back. 0, or an error code with the text unchanged.
short OS_UrlEncoding(CString* text);
inline short OS_UrlEncoding(CString& text)
{
    return OS_UrlEncoding(&text);
}
// The reverse: every escape replaced by its character, the result as Mac Roman. A malformed
// escape, bytes that are not UTF-8, a character Mac Roman lacks or an escaped zero byte
// give kZIMErr_ConversionFailed with the text unchanged.
short OS_UrlDecoding(CString* text);

// --- Network ------------------------------------------------------------------------------------------
short OS_InializeNetwork();  // 0: nothing to initialise
// The IPv4 address of the first interface that is up and not the loopback, as dotted text.
// 0; or an error code (also traced and put in the error register) with the output unchanged:
// kZIMErr_NotFound when there is no such interface.
short OS_GetTCPIP_Addr_From_This_Computer(IOS_String* out);
// The current user's login name (full = 0) or full name (the first field of the account's
// comment; the login name when that is empty), as Mac Roman. 0, or kZIMErr_NotFound with the output
// unchanged when the account cannot be read.
short OS_GetNetworkUserName(IOS_String* out, short full);

// --- Ticks, pauses, sounds --------------------------------------------------------------------------
unsigned long OS_TickCount();  // ticks (1/60 s) since start-up
unsigned long ZIM_TickCount();
unsigned long OS_MiniTickCount();        // 0
unsigned long OS_MiniTickCountSecond();  // 0
void OS_Sleep(long seconds);             // 0 or less returns at once
void OS_Beep();
void OS_DebugBeep();  // nothing
short OS_MacSendMouseDown();                  // 0, nothing else
short OS_MacSendMouseDownToWindowTitleBar();  // 0, nothing else

// --- Random numbers -------------------------------------------------------------------------------------
// Seeds the C library's generator once per process with the current date-time in seconds,
// taken from the date-time service (object 34: SetCurTime, then ToUInt); later calls answer 0
// at once. Answers 0, the service's non-zero result (nothing seeded), or kZIMErr_Missing
// when there is no service; until a seeding succeeds the next call tries again.
short OS_InitRandom();
long OS_Random();  // OS_InitRandom, then the C library's next random number
// low + ((r mod 65536) * ((high - low + 1) mod 65536)) / 65536 with r = OS_Random().
unsigned short OS_GetRandom(unsigned short low, unsigned short high);

// --- System values --------------------------------------------------------------------------------------
// These two read through the Cocoa bridge and are defined beside it (OS_SystemValues.cpp).
// The system version; minor and bugFix (each may be null) are set to 0 first, an output
// whose part the version lacks keeps that value. The bridge's result.
short OS_Version(long* major, long* minor, long* bugFix);
// 1 when the user's preferred language is "de" (any case), else 2, also when none is known.
short OS_GetSystemLanguage();
// The maximum of open files: the hard limit, or the soft limit when the hard one is
// unlimited. 0 or the C library's error number.
short OS_GetMaximumFilesOpen(long& count);
// Sets soft and hard limit to count (EINVAL for a negative count). 0 or the error number.
short OS_SetMaximumFilesOpen(long count);
// Operation 11 of the QuarkXPress wrapper object; 0 as no host of this system has one.
long OS_Make_O_IGNORED(long value);
