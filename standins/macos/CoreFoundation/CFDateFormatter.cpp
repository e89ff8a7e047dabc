// CFDateFormatter.cpp — locales named by the environment and date formatters over the C
// library's strftime in that locale (see CFDateFormatter.h for the style patterns).
#include "CoreFoundation/CFDateFormatter.h"

#include <locale.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <mutex>
#include <string>

namespace {

// Type ids of these two kinds, kept apart from the ids of the other object kinds.
constexpr CFTypeID kQMCFTypeLocale = 64;
constexpr CFTypeID kQMCFTypeDateFormatter = 65;

const char* const kDatePatterns[] = {"", "%x", "%b %-d, %Y", "%B %-d, %Y", "%A, %B %-d, %Y"};
const char* const kTimePatterns[] = {"", "%H:%M", "%H:%M:%S", "%H:%M:%S %Z", "%H:%M:%S %Z"};

const char* EnvironmentLocaleName()
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* value = getenv(name);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "C";
}

// The C library's locale of that name for dates, loaded once per name and kept (each locale
// object gets a copy): loading reads the locale's files, and dates are formatted per file
// found by a search. Null when the system has no such locale.
locale_t LoadedLocale(const std::string& name)
{
    static std::mutex& lock = *new std::mutex;
    static std::map<std::string, locale_t>& loaded = *new std::map<std::string, locale_t>;
    std::lock_guard<std::mutex> hold(lock);
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, newlocale(LC_TIME_MASK, name.c_str(), static_cast<locale_t>(0))).first;
    return it->second != static_cast<locale_t>(0) ? duplocale(it->second) : static_cast<locale_t>(0);
}

}  // namespace

struct QMCFLocale : QMCFObject {
    QMCFLocale() : QMCFObject(kQMCFTypeLocale) {}
    ~QMCFLocale() override
    {
        if (mIdentifier != nullptr)
            CFRelease(mIdentifier);
        if (mLocale != static_cast<locale_t>(0))
            freelocale(mLocale);
    }
    CFStringRef mIdentifier = nullptr;
    locale_t mLocale = static_cast<locale_t>(0);
};

struct QMCFDateFormatter : QMCFObject {
    QMCFDateFormatter() : QMCFObject(kQMCFTypeDateFormatter) {}
    ~QMCFDateFormatter() override { CFRelease(mLocale); }
    CFLocaleRef mLocale = nullptr;
    std::string mPattern;
};

CFTypeID CFLocaleGetTypeID()
{
    return kQMCFTypeLocale;
}

CFLocaleRef CFLocaleCopyCurrent()
{
    // One object per locale name for the whole process, as the platform keeps its current
    // locale: every date written asks for it, and the object never changes once made. It is
    // never freed (no release can end it), so several threads may share it.
    static std::mutex& lock = *new std::mutex;
    static std::map<std::string, QMCFLocale*>& current = *new std::map<std::string, QMCFLocale*>;
    // The thread's last answer stands while the environment names the same locale: a list of
    // dates asks once per date, with no lock taken and no map looked in.
    static thread_local std::string lastName;
    static thread_local QMCFLocale* lastLocale = nullptr;
    const char* named = EnvironmentLocaleName();
    if (lastLocale != nullptr && lastName == named)
        return lastLocale;
    const std::string wanted = named;
    std::lock_guard<std::mutex> hold(lock);
    auto it = current.find(wanted);
    if (it == current.end()) {
        const char* name = wanted.c_str();
        locale_t loc = LoadedLocale(wanted);
        if (loc == static_cast<locale_t>(0)) {
            name = "C";   // a locale the system does not have: the plain one
            loc = LoadedLocale(name);
        }
        QMCFLocale* locale = nullptr;
        if (loc != static_cast<locale_t>(0)) {
            locale = new QMCFLocale;
            locale->mLocale = loc;
            locale->mIdentifier = CFStringCreateWithCString(kCFAllocatorDefault, name, kCFStringEncodingUTF8);
            locale->mRetainCount = LONG_MAX / 2;
        }
        it = current.emplace(wanted, locale).first;
    }
    lastName = wanted;
    lastLocale = it->second;
    return it->second;
}

CFStringRef CFLocaleGetIdentifier(CFLocaleRef locale)
{
    return locale != nullptr ? locale->mIdentifier : nullptr;
}

CFTypeID CFDateFormatterGetTypeID()
{
    return kQMCFTypeDateFormatter;
}

CFDateFormatterRef CFDateFormatterCreate(CFAllocatorRef, CFLocaleRef locale, CFDateFormatterStyle dateStyle,
                                         CFDateFormatterStyle timeStyle)
{
    if (locale == nullptr || dateStyle < 0 || dateStyle > 4 || timeStyle < 0 || timeStyle > 4)
        return nullptr;
    auto* formatter = new QMCFDateFormatter;
    formatter->mLocale = static_cast<CFLocaleRef>(CFRetain(locale));
    formatter->mPattern = kDatePatterns[dateStyle];
    if (dateStyle != kCFDateFormatterNoStyle && timeStyle != kCFDateFormatterNoStyle)
        formatter->mPattern += ' ';
    formatter->mPattern += kTimePatterns[timeStyle];
    return formatter;
}

CFStringRef CFDateFormatterCreateStringWithAbsoluteTime(CFAllocatorRef allocator, CFDateFormatterRef formatter,
                                                        CFAbsoluteTime at)
{
    if (formatter == nullptr || !std::isfinite(at))
        return nullptr;
    double seconds = std::floor(at + kCFAbsoluteTimeIntervalSince1970);
    if (seconds < -1e15 || seconds > 1e15)
        return nullptr;
    time_t t = static_cast<time_t>(seconds);
    struct tm local;
    if (localtime_r(&t, &local) == nullptr)
        return nullptr;
    char text[256];
    size_t n = formatter->mPattern.empty()
                   ? 0
                   : strftime_l(text, sizeof text, formatter->mPattern.c_str(), &local, formatter->mLocale->mLocale);
    if (n == 0 && !formatter->mPattern.empty())
        return nullptr;
    text[n] = '\0';
    // A locale with an 8-bit character set writes its names in Latin-1 rather than UTF-8.
    CFStringRef result = CFStringCreateWithCString(allocator, text, kCFStringEncodingUTF8);
    return result != nullptr ? result : CFStringCreateWithCString(allocator, text, kCFStringEncodingISOLatin1);
}
