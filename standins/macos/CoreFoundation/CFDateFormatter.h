// CFDateFormatter.h — the user's locale and date formatters: an absolute time written as
// local date and time text in one of the platform's styles.
//
// The locale is the one the environment names for dates and times (LC_ALL, else LC_TIME,
// else LANG; "C" when none names one the system has). Styles give the date and the time as
//   short  "%x" and "%H:%M"            medium "%b %-d, %Y" and "%H:%M:%S"
//   long   "%B %-d, %Y" and "%H:%M:%S %Z"   full "%A, %B %-d, %Y" and "%H:%M:%S %Z"
// in that locale's names and the local time zone, date first, one space between.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFDate.h"
#include "CoreFoundation/CFString.h"

struct QMCFLocale;
typedef const QMCFLocale* CFLocaleRef;
struct QMCFDateFormatter;
typedef QMCFDateFormatter* CFDateFormatterRef;

typedef CFIndex CFDateFormatterStyle;
enum : CFDateFormatterStyle {
    kCFDateFormatterNoStyle = 0,
    kCFDateFormatterShortStyle = 1,
    kCFDateFormatterMediumStyle = 2,
    kCFDateFormatterLongStyle = 3,
    kCFDateFormatterFullStyle = 4,
};

CFTypeID CFLocaleGetTypeID();
// The user's locale (a new reference).
CFLocaleRef CFLocaleCopyCurrent();
// The locale's name as the environment gave it ("C" for the plain one); owned by the locale.
CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale);

CFTypeID CFDateFormatterGetTypeID();
// Null for a style outside 0-4 or a null locale.
CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef allocator, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle);
// A new string; empty when both styles are kCFDateFormatterNoStyle, null when the time
// cannot be written (outside the years the C library can break down).
CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at);
