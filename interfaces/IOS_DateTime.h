// IOS_DateTime.h — the interface of the date-time service (object identifier 34): one
// absolute moment given as local calendar parts, as seconds or as text in the user's
// locale. Core, plug-in and installer include this one header, so the 7 slots keep one
// order. Never reorder.
#pragma once
#include <CoreServices/Files.h>

class IOS_WString;

class IOS_DateTime {
public:
    virtual void Release() = 0;                                         // slot 0
    virtual short SetCurTime() = 0;                                     // slot 1
    virtual short SetUTC(UTCDateTime& utc) = 0;                         // slot 2
    // style 0 none, 1 short, 2 medium, 3 long, 4 full, for the date and the time alike.
    virtual short ToString(IOS_WString* out, long style) = 0;           // slot 3
    virtual short GetDate(long* year, long* month, long* day) = 0;      // slot 4
    virtual short GetTime(long* hour, long* minute, long* second) = 0;  // slot 5
    // Whole seconds since 1904-01-01 00:00 local time.
    virtual short ToUInt(unsigned long* seconds) = 0;                   // slot 6

protected:
    ~IOS_DateTime() = default;
};
