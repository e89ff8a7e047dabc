// ZIM_GlobalHelpers.h — plain C helper functions of the framework's global unit: the object
// factory entry (ZIM_ObjectFactory.h), the simple alert, the walker over typed resource
// layouts, the element finder of separated text, texts shortened to a display width, text
// classes, fitting rectangles, calendar time, and nested containers reached by id paths.
// Implemented in ZIM_GlobalHelpers.cpp (text), ZIM_GlobalAlert.cpp, ZIM_TemplateWalker.cpp,
// ZIM_GlobalRects.cpp, ZIM_GlobalTime.cpp and ZIM_ArrayPath.cpp.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <type_traits>

#include <MacTypes.h>

#include "foundation/ZIM_ObjectFactory.h"

class CB_LLArray;
class CString;

// --- Alert and quit ----------------------------------------------------------------------
// Size of the shared buffer the alert text is formatted into, terminator included.
constexpr long kZIMAlertBufferSize = 16384;

// Shows a modal standard alert with one button, "Ok", and answers the number of the button
// pressed (1). The text is formatted into the shared buffer: with listId non-zero the
// format is string index of the 'STR#' list listId and every variable argument belongs to
// it; with listId 0 the first variable argument is the format (a char*) and the rest are its
// arguments. The format is always the caller's own text or the application's string list,
// never text from outside. A caution alert for alertId 30000, a note otherwise.
// index is a long, not a short: the last parameter before the variable arguments must be
// of a type that is passed unpromoted, or reading the arguments is undefined.
short AlertCStr(short alertId, short listId, long index, ...);

// Empty: quitting is the host's business.
void ZIM_QuitApp();

// --- Resource layout walker ----------------------------------------------------------------
// A template is a text of four-character field codes of the resource-template convention
// ("LSTBCSTRLSTE": a list, to the end of the record, of C strings). Every read stays inside
// the record's size bytes: a record that ends before the template does gives null (-1).

// index -1: walks the template, answering the data pointer where the walk ends.
// index n >= 2: the start of list item n (item 1 is the start of the list; counting never
// stops there). index -2: the count a list declares, plus 1, carried in the pointer (null
// when the template declares none), 65535 for a list that runs to the end of the record.
char* ZIM_FindTemplateItem(const char* tmpl, long index, char* data, long size);
// Byte offset of the item from the start of the handle's block, or -1 when not found
// (index -2 names no item: -1).
long ZIM_HFindTemplateItem(const char* tmpl, long index, Handle record);
// The number of list items the record declares (0 when none; 65534 for a list to the end).
long ZIM_FindTemplateMaxItem(const char* tmpl, char* data, long size);

// C string index (from 1) of the 'str#' resource (C strings one after the other) with that
// id in the current resource file only, copied with its terminator into buffer, which holds
// bufferSize bytes; a longer string is cut to fit. Answers buffer, or null with the buffer
// emptied when the resource or the item is missing.
char* ZIM_GetIndCString(char* buffer, long bufferSize, short resId, short index);
// The same for a buffer whose size the caller does not give: it is taken to hold 256 bytes,
// as a Str255 does, so at most 255 characters are copied.
char* ZIM_GetIndCString(char* buffer, short resId, short index);

// --- Element finder ------------------------------------------------------------------------
// Offset of element `index` (from 1) of text, where elements are separated by the byte sep
// and the text ends at the byte end or at its terminator; the element's length goes to len.
// -1 (len -1) when the text holds fewer elements, for an index below 1 and for a null text.
// The length always covers the whole element, however long it is.
long GetElementFromString(long& len, char* text, long index, char sep, char end);

// --- Texts shortened to a display width ------------------------------------------------------
// Widths are those of the current drawing font. The text is 8-bit, changed in place, and
// its buffer holds at least length + 1 bytes.

// The ellipsis character of Mac Roman.
constexpr unsigned char kZIMEllipsis = 0xC9;

// A text narrower than maxWidth stays as it is; otherwise it is cut so that it ends in the
// ellipsis and is terminated. Answers the new length.
short DoEndDotString(char* text, short length, short maxWidth);
// length when the whole text is narrower than maxWidth, else the number of leading
// characters whose width stays below it, less one.
long DoGetDisplayMaxChars(char* text, long length, short maxWidth);
// A text narrower than maxWidth stays as it is; otherwise its middle becomes one '.',
// keeping a head and a tail of about half the width each. length is updated and returned;
// the text stays terminated.
short DoDotString(char* text, short& length, short maxWidth);

// --- Text classes ----------------------------------------------------------------------------
// 1 when the text is not empty and is decimal digits after an optional '+' or '-'; else 0.
short ZIM_OnlyDigits(const char* text);
// 1 when every character is white space (blank, tab, line feed, vertical tab, form feed,
// carriage return), also for an empty text; else 0. The two give the same answers.
short ZIM_OnlySpaces(const char* text);
short ZIM_OnlySpacesTabCR(const char* text);

// --- Rectangles (top, left, bottom, right) -----------------------------------------------------
// Scales the rectangle to fit the target with its aspect ratio kept, its top-left corner
// kept unless centre is non-zero (then it is centred in the target). widthLimited becomes 1
// when the target's width decided the scale, else 0. Answers the scale factor.
float ZIM_FloatPositionRectInRect(float targetTop, float targetLeft, float targetBottom, float targetRight,
                                  float& top, float& left, float& bottom, float& right, short centre,
                                  short& widthLimited);
// The same in 16.16 fixed point; answers the scale factor as 16.16.
Fixed ZIM_FixedPositionRectInRect(Fixed targetTop, Fixed targetLeft, Fixed targetBottom, Fixed targetRight,
                                  Fixed& top, Fixed& left, Fixed& bottom, Fixed& right, short centre,
                                  short& widthLimited);
// Fits and centres rect in the target given by its top-left and bottom-right points, each
// packed in 32 bits (vertical in bits 0-15, horizontal in bits 16-31), through the fixed-point
// form; each coordinate of the result is rounded down. Answers the scale factor as 16.16.
Fixed ZIM_PositionRectInRect(int32_t targetTopLeft, int32_t targetBottomRight, Rect* rect);
// The same, worked on a copy of rect that is then copied back.
Fixed ZIM_XRectPositionRectInRect(int32_t targetTopLeft, int32_t targetBottomRight, Rect* rect);
// dest becomes a rectangle of source's size centred in the old dest; answers dest.
Rect* ZIM_CenterRectAndResize(Rect* dest, const Rect* source);

// --- Calendar time: the C library's seconds since 1 January 1970 ---------------------------------
long ZIM_Curtime();
// Replaces the calendar clock ZIM_Curtime reads (null: the system's); for tests on a virtual
// clock.
void ZIM_SetCurtimeHook(long (*hook)());
double ZIM_DifferenzTime(long t0, long t1);      // t1 - t0 in seconds
long ZIM_DifferenzTimeDays(long t0, long t1);    // whole days, truncated toward zero
// The calendar time of a local time without daylight-saving time, or -1. hour, minute and
// second count from 1: each non-zero one is lowered by 1 first, so (1, 1, 2008, 13, 1, 1)
// is 12:00:00 and (1, 1, 2008, 0, 0, 0) midnight of 1 January 2008.
long ZIM_MkTime(short day, short month, short year, short hour, short minute, short second);
// ZIM_MkTime over cells 1 to 6 of row 1 of the text (day, month, year, hour, minute,
// second); a missing cell counts 0. -1 for a null text.
long ZIM_MkTimeStr(CString* text);
// Fills count bytes with 0 (nothing for a count below 1); answers pointer.
void* ZIM_Zero(void* pointer, long count);

// --- Nested containers by id path ----------------------------------------------------------------
// A path is a list of item ids closed by a 0. Every level on the way is created when it is
// missing, also when only reading: callers rely on a read to lay out the levels of a fresh
// preferences tree. A null container gives the empty-path result; a level that cannot be
// made gives null (ZIM_FindArrayf), the default (reads) or 0 (writes).
//
// The variable arguments and the va_list of the v-forms are read as long. C++ callers go
// through the templates below, which pass every id as a long whatever integer or enumeration
// type it was written in, so negative ids and int literals arrive intact.

// The container reached through all ids; the container itself for an empty path; null when
// a level cannot be made.
CB_LLArray* ZIM_FindArrayf(CB_LLArray* array, ...);
CB_LLArray* ZIM_vFindArrayf(CB_LLArray* array, va_list ids);
// The integer (GetValue) of the last id in the container reached through the others; deflt
// when there is no such item; 0 for an empty path.
long ZIM_ReadValueFromArrayf(long deflt, CB_LLArray* array, ...);
long ZIM_vReadValueFromArrayf(long deflt, CB_LLArray* array, va_list ids);
// The text of the last item when it is a text item, else deflt; null for an empty path. The
// text belongs to the container.
const char* ZIM_ReadStringFromArrayf(const char* deflt, CB_LLArray* array, ...);
const char* ZIM_vStringValueFromArrayf(const char* deflt, CB_LLArray* array, va_list ids);
// Sets the last item to the 32-bit integer (replacing an item of that id) and answers its
// previous value, or value when there was none; 0 for an empty path.
long ZIM_WriteValueFromArrayf(long value, CB_LLArray* array, ...);
long ZIM_vWriteValueFromArrayf(long value, CB_LLArray* array, va_list ids);
// Sets the last item to the text: 1, or 0 for an empty path or when the item cannot be made.
short ZIM_WriteStringFromArrayf(const char* text, CB_LLArray* array, ...);
short ZIM_vWriteStringFromArrayf(const char* text, CB_LLArray* array, va_list ids);

namespace zim_detail {
template <class... Ids>
constexpr bool kAllIntegerIds = ((std::is_integral_v<Ids> || std::is_enum_v<Ids>) && ...);
}

template <class... Ids>
    requires zim_detail::kAllIntegerIds<Ids...>
CB_LLArray* ZIM_FindArrayf(CB_LLArray* array, Ids... ids)
{
    CB_LLArray* (*find)(CB_LLArray*, ...) = ZIM_FindArrayf;
    return find(array, static_cast<long>(ids)...);
}

template <class... Ids>
    requires zim_detail::kAllIntegerIds<Ids...>
long ZIM_ReadValueFromArrayf(long deflt, CB_LLArray* array, Ids... ids)
{
    long (*read)(long, CB_LLArray*, ...) = ZIM_ReadValueFromArrayf;
    return read(deflt, array, static_cast<long>(ids)...);
}

template <class... Ids>
    requires zim_detail::kAllIntegerIds<Ids...>
const char* ZIM_ReadStringFromArrayf(const char* deflt, CB_LLArray* array, Ids... ids)
{
    const char* (*read)(const char*, CB_LLArray*, ...) = ZIM_ReadStringFromArrayf;
    return read(deflt, array, static_cast<long>(ids)...);
}

template <class... Ids>
    requires zim_detail::kAllIntegerIds<Ids...>
long ZIM_WriteValueFromArrayf(long value, CB_LLArray* array, Ids... ids)
{
    long (*write)(long, CB_LLArray*, ...) = ZIM_WriteValueFromArrayf;
    return write(value, array, static_cast<long>(ids)...);
}

template <class... Ids>
    requires zim_detail::kAllIntegerIds<Ids...>
short ZIM_WriteStringFromArrayf(const char* text, CB_LLArray* array, Ids... ids)
{
    short (*write)(const char*, CB_LLArray*, ...) = ZIM_WriteStringFromArrayf;
    return write(text, array, static_cast<long>(ids)...);
}
