// ZIM_Profile.h — profile (ini) text kept in a CString: "[section]" lines open sections,
// "key=value" lines follow, lines end with CR. Values are read and written in place.
// Reading the text from a file (dropping "//" comments) belongs to the file tools.
#pragma once

class CString;

// The default a key is read with when writing: a value equal to it counts as missing.
constexpr char kZIMProfileMissingMarker[] = "+a_1_b_2_z3_u-";

// result becomes the value of key in section of text, or deflt when the section or the key
// is not there. A key counts only at the start of a line (after CR or LF); its name runs to
// the "=" on that line, cut at the first blank or TAB; the value runs from the "=" to the
// next CR or the end. A section ends at the next "[" after its header. Returns 0.
short ZIM_StrGetProfileString(char* section, char* key, char* deflt, CString& result, CString& text);
// The value read with deflt written as decimal text; *value (when not null) becomes its
// decimal number, within the 32-bit range that stored values have. Returns 0.
short ZIM_StrGetProfileValue(char* section, char* key, long deflt, long* value, CString& text);
// The value read with "true" or "false" as default; true when it is "true" in any case.
unsigned char ZIM_StrGetProfileBoolean(char* section, char* key, unsigned char deflt, CString& text);
// Writes key=value into section: an existing key line of that section gets the new value
// (and only that line); a missing key becomes the section's first line; a missing section
// is appended on a line of its own as "[section]" CR "key=value" CR. 0; kZIMErr_OutOfMemory when the text
// cannot grow (it is then unchanged).
short ZIM_StrSetProfileString(char* section, char* key, char* value, CString& text);
