// IOS_MiscTools.h — the interface form of the miscellaneous tools (object identifier 47): random
// numbers, ticks, calendar time, the framework's formatting dialect and one menu-text
// operation. Shared by core, plug-in and installer: the seven slots keep one order.
#pragma once
#include <cstdarg>

class IOS_String;
class IOS_ApplicationMenu;
typedef struct OpaqueMenuRef* MenuRef;

// A pure interface with Release in slot 0. The object ends itself in Release.
class IOS_MiscTools {
public:
    virtual void Release() = 0;                          // slot 0
    virtual long Random() = 0;                           // slot 1
    virtual long GetRandom(long low, long high) = 0;     // slot 2
    virtual unsigned long TickCount() = 0;               // slot 3: ticks (1/60 s) since start-up
    virtual long Curtime() = 0;                          // slot 4: calendar time in seconds
    // slot 5: out becomes format formatted with the framework's dialect over the caller's
    // argument list. The list is a real va_list: on x86-64 it is an array type and cannot
    // travel as a char*. The format is the caller's own literal, never outside text.
    virtual short Sprintf(IOS_String* out, char* format, va_list arguments) = 0;
    // slot 6
    virtual void MenuGetTextKeepShortCut(IOS_ApplicationMenu* menu, MenuRef menuRef, long item, char* text) = 0;

protected:
    ~IOS_MiscTools() = default;
};
