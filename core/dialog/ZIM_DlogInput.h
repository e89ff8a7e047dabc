// ZIM_DlogInput.h — the C entries that let the user edit or choose one text in the framework's
// rename (30001) and select (30004) dialogs, and their forms without a dialog.
#pragma once

class CString;
class CWString;

// Prompt formatting, for all of these: promptList < 1 takes the first variable argument as the
// format, else item promptIndex of that string list is the format; the prompt is cut to fit the
// shared 16384-byte prompt buffer.

// The rename dialog. The result of the dialog; 0 gives value back its text from before.
long ZIMX_StringInput(CString& value, short option, long promptList, long promptIndex, long secondList,
                      long secondIndex, ...);
long ZIMX_StringInputUTF8(CString& value, short option, long promptList, long promptIndex, long secondList,
                          long secondIndex, ...);
long ZIMX_StringInputW(CWString& value, short option, long promptList, long promptIndex, long secondList,
                       long secondIndex, ...);
// The select dialog: value holds the cell table (row 1 the value, row 2 the choices) and
// receives the answer. True when the answer is not empty; else value keeps its text.
short ZIM_SelectCString(CString& value, short option, long promptList, long promptIndex, ...);
short ZIM_SelectCStringUTF8(CString& value, short option, long promptList, long promptIndex, ...);
short ZIM_SelectCStringW(CWString& value, short option, long promptList, long promptIndex, ...);
// No dialog: true when value is not empty; else value keeps its text from before.
short ZIM_StringInput(CString& value, short option, long promptList, long promptIndex, ...);
short ZIM_StringInputZwei(CString& value, short option, long promptList, long promptIndex, long secondList,
                          long secondIndex, ...);

// The shared prompt buffer and its size, terminator included.
constexpr long kZIMPromptBufferSize = 16384;
extern char gTmpstr[kZIMPromptBufferSize];
