// ZIM_DlogInput.cpp — the text-input glue: a prompt formatted into the shared prompt buffer,
// then the rename or select dialog opened modally with the text to edit.
#include "dialog/ZIM_DlogInput.h"

#include <cstdarg>
#include <cstdio>
#include <initializer_list>
#include <new>

#include "dialog/UOS_DlogMgr.h"
#include "foundation/UB_Array.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"

// Turns variadic calls into one modal dialog call each. The public entries only open the va_list
// and convert wide text; Rename and Select format the prompt, keep a copy of the text, open the
// dialog and judge the answer. The dialog gets addresses of their locals and of this buffer, so it
// has to be finished when OpenModal returns. The buffer is shared, and a prompt lasts only until
// the next call formats its own. ZIM_StringInput and ZIM_StringInputZwei open no dialog.
char gTmpstr[kZIMPromptBufferSize];

namespace {

constexpr long kRenameDlogID = 30001;
constexpr long kSelectDlogID = 30004;
constexpr long kModePlain = 0x1004;  // Mac Roman text
// Combines the two bits the rename dialog tests, 0x2 for text going in and 0x400 for text coming
// out; kModePlain has neither.
constexpr long kModeUTF8 = 0x0402;   // UTF-8 text
constexpr long kOpenModal = 0x42;

// The prompt into gTmpstr, cut to the buffer. format receives the unformatted format text.
void FormatPrompt(CString& format, bool utf8, long list, long index, va_list args)
{
    gTmpstr[0] = 0;
    if (list >= 1) {
        format.Set(list, index);
        // Only a format from a string list is converted; one passed as an argument must already be
        // in the encoding of the mode.
        if (utf8)
            format.EncodeUTF(kZIMUTF_FromMacRoman | kZIMUTF_ToUTF8);
    } else {
        // Taking the format moves args on, so the formatting below starts at the argument after
        // it: list 0 with "Rename %s" and "A" gives "Rename A".
        char* fmt = va_arg(args, char*);
        format.Set(fmt != nullptr ? fmt : const_cast<char*>(""));
    }
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // Writes at most 16383 characters and a terminator; a longer prompt is cut.
    vsnprintf(gTmpstr, sizeof gTmpstr, format.Get(), args);
#pragma GCC diagnostic pop
}

// Opens id modally with these parameters. The parameters go over as a list so that an option
// of 0 does not end it early.
void OpenModal(long id, std::initializer_list<long> values)
{
    COS_DlogMgr* manager = ZIM_GetDlogMgr();
    auto* params = new (std::nothrow) CB_Array<long>(8);
    // Either one may be null here, and deleting a null array does nothing. No dialog opens then,
    // so the confirm flag in Rename stays 0.
    if (manager == nullptr || params == nullptr) {
        delete params;
        return;
    }
    for (long v : values)
        params->Add(v);
    manager->OpenDlogWithParams(nullptr, kOpenModal, id, params, nullptr);
}

// Opens the rename dialog and trusts its confirm flag, not the text, so a name the user emptied
// and confirmed is still an accepted answer.
long Rename(CString& value, long mode, short option, long promptList, long promptIndex, long secondList,
            long secondIndex, va_list args)
{
    CString format;
    FormatPrompt(format, mode == kModeUTF8, promptList, promptIndex, args);
    CString second;
    if (secondList >= 1)
        second.Set(secondList, secondIndex);
    // Copied before the dialog opens, because Cancel empties value itself.
    CString before(value);
    short confirm = 0;
    // The order must match the GetParam indexes in the constructor of CZIMX_StdUmbenennenWap:
    // mode, value, option, prompt, label, confirm. The mode goes over as an address because the
    // dialog reads it through a pointer.
    OpenModal(kRenameDlogID, {reinterpret_cast<long>(&mode), reinterpret_cast<long>(&value), option,
                              reinterpret_cast<long>(gTmpstr), reinterpret_cast<long>(second.Get()),
                              reinterpret_cast<long>(&confirm)});
    // After Cancel on "Alpha" the dialog has left value empty; this puts "Alpha" back, and the
    // result is 0.
    if (confirm == 0)
        value.Set(before);
    return confirm;
}

// Passes no confirm flag, so the answer itself decides: non-empty text counts as a choice, empty
// text as none. The fifth parameter is the format before its arguments were filled in.
short Select(CString& value, long mode, short option, long promptList, long promptIndex, va_list args)
{
    CString format;
    FormatPrompt(format, mode == kModeUTF8, promptList, promptIndex, args);
    CString before(value);
    OpenModal(kSelectDlogID, {reinterpret_cast<long>(&mode), reinterpret_cast<long>(&value), option,
                              reinterpret_cast<long>(gTmpstr), reinterpret_cast<long>(format.Get())});
    if (value.Len() > 0)
        return 1;
    // Restores the whole cell table that value held on entry, not just the chosen cell.
    value.Set(before);
    return 0;
}

}  // namespace

// A variadic function cannot hand on its "..." directly, so the arguments go to Rename as a
// va_list, which is ended here after use.
long ZIMX_StringInput(CString& value, short option, long promptList, long promptIndex, long secondList,
                      long secondIndex, ...)
{
    va_list args;
    va_start(args, secondIndex);
    long result = Rename(value, kModePlain, option, promptList, promptIndex, secondList, secondIndex, args);
    va_end(args);
    return result;
}

long ZIMX_StringInputUTF8(CString& value, short option, long promptList, long promptIndex, long secondList,
                          long secondIndex, ...)
{
    va_list args;
    va_start(args, secondIndex);
    long result = Rename(value, kModeUTF8, option, promptList, promptIndex, secondList, secondIndex, args);
    va_end(args);
    return result;
}

long ZIMX_StringInputW(CWString& value, short option, long promptList, long promptIndex, long secondList,
                       long secondIndex, ...)
{
    CString text;
    text.Set(value.GetUTF8());
    va_list args;
    va_start(args, secondIndex);
    long result = Rename(text, kModeUTF8, option, promptList, promptIndex, secondList, secondIndex, args);
    va_end(args);
    // Runs after a cancel too; Rename has then put the old text back, so value receives its own
    // text again.
    value.SetUTF8(text.Get());
    return result;
}

short ZIM_SelectCString(CString& value, short option, long promptList, long promptIndex, ...)
{
    va_list args;
    va_start(args, promptIndex);
    short result = Select(value, kModePlain, option, promptList, promptIndex, args);
    va_end(args);
    return result;
}

short ZIM_SelectCStringUTF8(CString& value, short option, long promptList, long promptIndex, ...)
{
    va_list args;
    va_start(args, promptIndex);
    short result = Select(value, kModeUTF8, option, promptList, promptIndex, args);
    va_end(args);
    return result;
}

short ZIM_SelectCStringW(CWString& value, short option, long promptList, long promptIndex, ...)
{
    // The text goes over as UTF-8 so that the wide text comes back unchanged.
    CString text;
    text.Set(value.GetUTF8());
    va_list args;
    va_start(args, promptIndex);
    short result = Select(text, kModeUTF8, option, promptList, promptIndex, args);
    va_end(args);
    value.SetUTF8(text.Get());
    return result;
}

// The only side effect is the prompt left in gTmpstr; value is not changed, and the result is 1
// when it holds text and 0 when it is empty.
short ZIM_StringInput(CString& value, short, long promptList, long promptIndex, ...)
{
    CString format;
    va_list args;
    va_start(args, promptIndex);
    FormatPrompt(format, false, promptList, promptIndex, args);
    va_end(args);
    return value.Len() > 0 ? 1 : 0;
}

short ZIM_StringInputZwei(CString& value, short, long promptList, long promptIndex, long secondList,
                          long secondIndex, ...)
{
    CString format;
    va_list args;
    va_start(args, secondIndex);
    FormatPrompt(format, false, promptList, promptIndex, args);
    va_end(args);
    CString second;
    if (secondList >= 1)
        second.Set(secondList, secondIndex);
    return value.Len() > 0 ? 1 : 0;
}
