// IMAC_DateTime.cpp — the date-time service: setting the moment, its local calendar parts,
// its 1904-based local second count and its text in the user's locale.
#include "platform/IMAC_DateTime.h"

#include <CoreFoundation/CFDate.h>
#include <CoreFoundation/CFDateFormatter.h>
#include <CoreServices/UTCUtils.h>

#include <cmath>
#include <cstdlib>
#include <mutex>
#include <string>

#include "IOS_WString.h"
#include "foundation/OS_DatatypeConverter.h"
#include "platform/ULogging.h"
#include "foundation/ZIM_ErrorCodes.h"

namespace {

// Where the unset check says it was made.
constexpr char kSourceName[] = "zim3/Zim/Interfaces/IMAC_DateTime";
constexpr long kCheckFlags = 0x4008;
constexpr long kSourceFileIO = 4;

}  // namespace

void IMAC_DateTime::Release()
{
    delete this;
}

short IMAC_DateTime::NotSet(long line)
{
    CheckCondition(kCheckFlags, kSourceFileIO, kSourceName, line, "mTime == 0.0", 1);
    return kZIMErr_DateConversion;
}

short IMAC_DateTime::SetCurTime()
{
    mTime = CFAbsoluteTimeGetCurrent();
    return 0;
}

short IMAC_DateTime::SetUTC(UTCDateTime& utc)
{
    CFAbsoluteTime converted = 0.0;
    OSStatus err = UCConvertUTCDateTimeToCFAbsoluteTime(&utc, &converted);
    if (err != noErr)
        return static_cast<short>(err);
    mTime = converted;
    return 0;
}

short IMAC_DateTime::GetLongDateRec(LongDateRec& parts)
{
    if (mTime == 0.0)
        return NotSet(__LINE__);
    LongDateTime local = 0;
    OSStatus err = UCConvertCFAbsoluteTimeToLongDateTime(mTime, &local);
    if (err != noErr)
        return static_cast<short>(err);
    LongSecondsToDate(&local, &parts);
    return 0;
}

short IMAC_DateTime::GetDate(long* year, long* month, long* day)
{
    LongDateRec parts;
    short err = GetLongDateRec(parts);
    if (err != 0)
        return err;
    if (year != nullptr)
        *year = parts.year;
    if (month != nullptr)
        *month = parts.month;
    if (day != nullptr)
        *day = parts.day;
    return 0;
}

short IMAC_DateTime::GetTime(long* hour, long* minute, long* second)
{
    LongDateRec parts;
    short err = GetLongDateRec(parts);
    if (err != 0)
        return err;
    if (hour != nullptr)
        *hour = parts.hour;
    if (minute != nullptr)
        *minute = parts.minute;
    if (second != nullptr)
        *second = parts.second;
    return 0;
}

short IMAC_DateTime::ToUInt(unsigned long* seconds)
{
    if (mTime == 0.0)
        return NotSet(__LINE__);
    UInt32 count = 0;
    OSStatus err = UCConvertCFAbsoluteTimeToSeconds(mTime, &count);
    if (err != noErr)
        return static_cast<short>(err);
    if (seconds != nullptr)
        *seconds = count;
    return 0;
}

namespace {

// The formatter of the last locale and style asked for. Dates are written for every file a
// search finds, and a formatter is costly to make; it is made again when the user's locale
// or the style changes. The zone is looked up as each text is written.
struct CachedFormatter {
    std::mutex lock;
    std::string locale;
    long style = -1;
    CFDateFormatterRef formatter = nullptr;
    // The locale object the formatter was last used for, held so that its address names it
    // alone: the same object asked for again needs no look at its name.
    CFLocaleRef localeObject = nullptr;
    // The last text written, of that whole second in the formatter's locale and style and in
    // this time zone (the TZ setting): the files a search finds share their seconds often,
    // and the same moment reads the same.
    bool lastValid = false;
    double lastSecond = 0.0;
    std::string lastZone;
    std::u16string lastText;

    // The library holding the cache can be unloaded (the plug-in is), so the formatter goes
    // with it rather than being left behind.
    ~CachedFormatter()
    {
        if (formatter != nullptr)
            CFRelease(formatter);
        if (localeObject != nullptr)
            CFRelease(localeObject);
    }
};

CachedFormatter& TheCachedFormatter()
{
    static CachedFormatter cache;
    return cache;
}

std::string LocaleName(CFLocaleRef locale)
{
    CFStringRef id = CFLocaleGetIdentifier(locale);
    if (id == nullptr)
        return std::string();
    char name[256];
    return CFStringGetCString(id, name, sizeof name, kCFStringEncodingUTF8) ? std::string(name) : std::string();
}

}  // namespace

short IMAC_DateTime::ToString(IOS_WString* out, long style)
{
    if (mTime == 0.0)
        return NotSet(__LINE__);
    CFLocaleRef locale = CFLocaleCopyCurrent();
    if (locale == nullptr)
        return kZIMErr_DateText1;
    CachedFormatter& cache = TheCachedFormatter();
    std::unique_lock<std::mutex> hold(cache.lock);
    // The formatter of the same locale object and style is taken as it is (a locale without a
    // name never leaves its style in the cache); otherwise the names are compared.
    const bool sameObject = cache.formatter != nullptr && locale == cache.localeObject && cache.style == style;
    if (!sameObject) {
        if (cache.localeObject != nullptr)
            CFRelease(cache.localeObject);
        cache.localeObject = static_cast<CFLocaleRef>(CFRetain(locale));
        cache.lastValid = false;
    }
    const double second = std::floor(mTime);
    const char* zone = getenv("TZ");
    if (sameObject && cache.lastValid && cache.lastSecond == second && cache.lastZone == (zone != nullptr ? zone : "")) {
        CFRelease(locale);
        return out->Set(reinterpret_cast<unsigned short*>(cache.lastText.data()), static_cast<long>(cache.lastText.size()));
    }
    std::string name;
    if (!sameObject)
        name = LocaleName(locale);
    if (!sameObject && (cache.formatter == nullptr || name.empty() || cache.locale != name || cache.style != style)) {
        CFDateFormatterRef formatter = CFDateFormatterCreate(kCFAllocatorDefault, locale, style, style);
        if (formatter == nullptr) {
            CFRelease(locale);
            return kZIMErr_DateText2;
        }
        if (cache.formatter != nullptr)
            CFRelease(cache.formatter);
        cache.formatter = formatter;
        // A locale without a name is never taken for another one.
        cache.locale = name;
        cache.style = name.empty() ? -1 : style;
        cache.lastValid = false;
    }
    CFRelease(locale);
    CFStringRef text = CFDateFormatterCreateStringWithAbsoluteTime(kCFAllocatorDefault, cache.formatter, mTime);
    if (text == nullptr || CFStringGetLength(text) == 0) {
        if (text != nullptr)
            CFRelease(text);
        return kZIMErr_NoPathOrName;
    }
    short err = ZIM_CFString2IOS_WString(out, text);
    CFRelease(text);
    const unsigned short* units = out->Get();
    cache.lastValid = err == 0 && units != nullptr && cache.style == style;
    if (cache.lastValid) {
        cache.lastSecond = second;
        cache.lastZone = zone != nullptr ? zone : "";
        cache.lastText.assign(reinterpret_cast<const char16_t*>(units), static_cast<size_t>(out->Len()));
    }
    return err;
}
