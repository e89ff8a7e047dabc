// IUNI_MiscTools.h — IUNI_MiscTools, the miscellaneous-tools service object (object identifier
// 47): random numbers, ticks, calendar time and the formatting dialect for code that reaches
// the framework only through interfaces. The logging facade formats its texts here.
#pragma once
#include "IOS_MiscTools.h"

class IUNI_MiscTools : public IOS_MiscTools {
public:
    IUNI_MiscTools() = default;
    virtual ~IUNI_MiscTools();

    void Release() override;  // deletes the object
    long Random() override;
    long GetRandom(long low, long high) override;
    unsigned long TickCount() override;
    long Curtime() override;
    // out is emptied, then set to the formatted text when the formatter succeeds (1); the
    // formatter's result.
    short Sprintf(IOS_String* out, char* format, va_list arguments) override;
    void MenuGetTextKeepShortCut(IOS_ApplicationMenu* menu, MenuRef menuRef, long item, char* text) override;
};
