// ZIM_GlobalAlert.cpp — the framework's simple alert (AlertCStr) and ZIM_QuitApp.
#include <cstdarg>
#include <cstdio>

#include <Carbon/Carbon.h>

#include "foundation/OS_DataHelpers.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// The shared buffer the alert text is formatted into; one alert at a time on the host's one
// thread.
char gAlertText[kZIMAlertBufferSize];

const unsigned char kOkTitle[] = {2, 'O', 'k'};

constexpr short kCautionAlertId = 30000;

// The movable standard alert over the length-prefixed text in the shared buffer, with its one
// button; the button pressed.
short ShowStandardAlert(AlertType kind)
{
    AlertStdAlertParamRec param;
    param.movable = 1;
    param.helpButton = 0;
    param.filterProc = nullptr;
    param.defaultText = kOkTitle;
    param.cancelText = nullptr;
    param.otherText = nullptr;
    param.defaultButton = kAlertStdAlertOKButton;
    param.cancelButton = 0;
    param.position = kWindowCenterParentWindowScreen;
    SInt16 itemHit = kAlertStdAlertOKButton;
    StandardAlert(kind, reinterpret_cast<ConstStr255Param>(gAlertText), nullptr, &param, &itemHit);
    return itemHit;
}

}  // namespace

short AlertCStr(short alertId, short listId, long index, ...)
{
    va_list args;
    va_start(args, index);
    Str255 listFormat;
    const char* format = nullptr;
    if (listId != 0) {
        GetIndString(listFormat, listId, static_cast<short>(index));
        OS_P2C(reinterpret_cast<char*>(listFormat));
        format = reinterpret_cast<const char*>(listFormat);
    } else {
        format = va_arg(args, const char*);
    }
    gAlertText[0] = 0;
    // Bounded: a longer text is cut at the end of the buffer instead of running past it.
    if (format != nullptr) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        vsnprintf(gAlertText, kZIMAlertBufferSize, format, args);
#pragma GCC diagnostic pop
    }
    va_end(args);

    // The alert takes a length-prefixed string: OS_C2P keeps the first 255 characters of a
    // longer text, where a length byte of n mod 256 would have kept only a few of them.
    OS_C2P(gAlertText);

    AlertType kind = alertId == kCautionAlertId ? kAlertCautionAlert : kAlertNoteAlert;
    return ShowStandardAlert(kind);
}

void ZIM_QuitApp() {}
