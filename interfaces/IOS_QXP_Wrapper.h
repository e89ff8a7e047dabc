// IOS_QXP_Wrapper.h — the QuarkXPress host wrapper (object identifier 27): text and measure
// work that only such a host can do, asked for by the core's strings. A QuarkXPress host
// adapter supplies it; no host of this system answers identifier 27, and without a wrapper
// the core's callers answer 0. Core and hosts include this one header: never reorder.
//
// Each forwarding operation takes the core's string first (the string the caller works on),
// then the caller's own arguments unchanged, and answers what the host makes of them.
#pragma once

class IOS_String;

class IOS_QXP_Wrapper {
public:
    virtual void Release() = 0;                                                              // slot 0
    virtual long XP_ToFixed(IOS_String* text) = 0;                                           // slot 1
    virtual long XP_SetCellWithFixed(IOS_String* text, long value, short mode) = 0;          // slot 2
    virtual long XP_GetCellAsFixed(IOS_String* text, long col, long row) = 0;                // slot 3
    virtual long XP_SetCellWithFixed(IOS_String* text, long value, short mode, long col, long row) = 0;  // slot 4
    virtual long XP_MakeHiddenText(IOS_String* text, long value, IOS_String* out) = 0;       // slot 5
    virtual long XP_MakeHiddenTextBegin(IOS_String* text, char* tag, IOS_String* out) = 0;   // slot 6
    virtual long XP_MakeHiddenTextEnd(IOS_String* text, char* tag) = 0;                      // slot 7
    virtual void Reserved8() {}                                                              // slot 8
    virtual void Reserved9() {}                                                              // slot 9
    virtual void Reserved10() {}                                                             // slot 10
    // The answer OS_Make_O_IGNORED gives for the value.
    virtual long Make_O_IGNORED(long value) = 0;                                             // slot 11

protected:
    ~IOS_QXP_Wrapper() = default;
};
