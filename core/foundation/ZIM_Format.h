// ZIM_Format.h — the framework's printf dialect: the C conversions plus named directives
// (%LF, %TIME, %NAME, %FN, %FD, %mm, %AN, %PER, %MM, %STR(list,index)), in an 8-bit form that
// writes a CString and a UTF-16 form that writes a CWString, and the helpers they share.
// Formats are the framework's own literals; text from outside is passed as a %s argument,
// never as the format.
#pragma once
#include <cstdarg>

class CString;
class CWString;

// --- 8-bit form ---------------------------------------------------------------------------
// out's text becomes the formatted text. 1; 0 with out unchanged (and kZIMErr_OutOfMemory in the error
// register) when memory runs out. A null or empty format gives an empty text.
short ZIM_Vsprintf(CString& out, char* format, va_list args);
short ZIM_Sprintf(CString& out, char* format, ...);

// --- UTF-16 form ----------------------------------------------------------------------------
// The same walk over UTF-16 units: %S appends a UTF-16 string, %s an 8-bit one read as Mac
// Roman; %FN, %FD, %MM and %STR( are not directives here. 1; 0 with out unchanged when the
// work text cannot be given room (512 characters at first).
short ZIM_VsprintfW(CWString& out, unsigned short* format, va_list args);
short ZIM_SprintfW(CWString& out, unsigned short* format, ...);

// Formats one value with one C conversion spec given in UTF-16 ("%5ld", "%08X", "%s" with the
// address of an 8-bit text in value, ...). buf (n units, terminator included) is emptied
// first and receives the result converted from Mac Roman, cut to fit. The number of units
// written; negative when n < 1 or spec is not one complete conversion. A floating-point spec
// formats the value converted to double.
long OS_SprintfValue(unsigned short* buf, long n, unsigned short* spec, long value);
// The same for a floating-point conversion (e, f, g, a in either case); an integer spec
// formats the value converted to long.
long OS_SprintfValueDouble(unsigned short* buf, long n, unsigned short* spec, double value);

// --- Pieces of the walk ----------------------------------------------------------------------
// The longest spec the two functions below copy, terminator included; spec must hold that
// many units. A longer spec is cut in the copy, and the result still counts all of it.
enum : long { kZIMFormatSpecMax = 256 };

// p points just after a "%". spec becomes "%", then every character from p up to and
// including the first ASCII letter, then the next character when it is 'd' or 'x' ("%5.2f",
// "%hd", "%% d"; the rest of the text when no letter follows). Returns the conversion's length.
long ZIM_Sprintf_GetFormatStr(char* spec, char* p);
// The same over UTF-16 units; last (when not null) receives the conversion's last unit.
long ZIM_Sprintf_GetFormatStrW(unsigned short* spec, unsigned short* p, unsigned short* last);

// When the text at *pos begins with name: advances *pos past it and returns 1; else 0.
short ZIM_Sprintf_Is_Formatter(char** pos, char* name);
short ZIM_Sprintf_Is_FormatterW(unsigned short** pos, unsigned short* name);

// --- The application's name for %NAME ----------------------------------------------------------
// The application object installs this when it comes to life and removes it (null) when it
// ends; the foundation cannot see the application object itself. Without a hook, or when the
// hook answers null, %NAME gives an empty text.
typedef const char* (*ZIM_ApplicationNameHook)();
void ZIM_SetApplicationNameHook(ZIM_ApplicationNameHook hook);
