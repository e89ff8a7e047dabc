// NSUserDefaults.cpp — the stand-in's user defaults: the preferred-language list from the
// locale environment.
#include "Foundation/NSUserDefaults.h"
#include "QMExtensions.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The language code of one locale entry, or "" when the entry names none.
std::string LanguageOf(std::string entry)
{
    size_t cut = entry.find_first_of(".@");
    if (cut != std::string::npos)
        entry.erase(cut);
    if (entry == "C" || entry == "POSIX")
        return "";
    size_t region = entry.find_first_of("_-");
    if (region != std::string::npos)
        entry.erase(region);
    if (entry.size() < 2 || entry.size() > 3)
        return "";
    for (char& c : entry) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        else if (c < 'a' || c > 'z')
            return "";
    }
    return entry;
}

void AddLanguages(const char* list, std::vector<std::string>* languages)
{
    if (list == nullptr)
        return;
    std::string text = list;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(':', start);
        if (end == std::string::npos)
            end = text.size();
        std::string code = LanguageOf(text.substr(start, end - start));
        bool known = false;
        for (const std::string& l : *languages)
            known = known || l == code;
        if (!code.empty() && !known)
            languages->push_back(code);
        start = end + 1;
    }
}

CFArrayRef MakeLanguageList()
{
    std::vector<std::string> languages;
    AddLanguages(getenv("LANGUAGE"), &languages);
    AddLanguages(getenv("LANG"), &languages);
    if (languages.empty())
        languages.push_back("en");
    CFMutableArrayRef list = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    for (const std::string& l : languages) {
        CFStringRef s = CFStringCreateWithCString(nullptr, l.c_str(), kCFStringEncodingASCII);
        CFArrayAppendValue(list, s);
        CFRelease(s);
    }
    return list;
}

}  // namespace

NSUserDefaults::NSUserDefaults() : NSObject(kQMNSTypeUserDefaults)
{
    mRetainCount = LONG_MAX / 2;  // shared for the whole process
}

NSUserDefaults* NSUserDefaults::standardUserDefaults()
{
    static NSUserDefaults* defaults = new NSUserDefaults;
    return defaults;
}

CFTypeRef NSUserDefaults::objectForKey(CFStringRef key)
{
    if (key == nullptr || CFStringCompare(key, CFSTR("AppleLanguages"), 0) != kCFCompareEqualTo)
        return nullptr;
    return QMAutorelease(MakeLanguageList());
}
