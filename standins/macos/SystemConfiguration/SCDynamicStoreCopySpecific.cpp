// SCDynamicStoreCopySpecific.cpp — the proxy dictionary made from the environment's proxy
// settings.
#include "SystemConfiguration/SCDynamicStoreCopySpecific.h"

#include <cstdlib>
#include <string>

#include "CoreFoundation/CFArray.h"
#include "CoreFoundation/CFNumber.h"

// Turns the proxy environment variables into a dictionary in the form of the system's proxy
// settings. Setting picks a variable, ParseProxy splits it into host and port, and SetNumber and
// SetString put the results under the keys here. Without a usable proxy the dictionary holds just
// HTTPEnable 0, so callers should read that key first.
const CFStringRef kSCPropNetProxiesHTTPEnable = CFSTR("HTTPEnable");
const CFStringRef kSCPropNetProxiesHTTPProxy = CFSTR("HTTPProxy");
const CFStringRef kSCPropNetProxiesHTTPPort = CFSTR("HTTPPort");
const CFStringRef kSCPropNetProxiesExceptionsList = CFSTR("ExceptionsList");

namespace {

std::string Setting(const char* lower, const char* upper)
{
    const char* value = getenv(lower);
    // An empty lower-case variable counts as unset, and the upper-case one is then used.
    if (value == nullptr || *value == 0)
        value = getenv(upper);
    return value != nullptr ? value : "";
}

void SetNumber(CFMutableDictionaryRef dict, CFStringRef key, int value)
{
    CFNumberRef number = CFNumberCreate(nullptr, kCFNumberIntType, &value);
    CFDictionarySetValue(dict, key, number);
    // The dictionary retains the value, so the reference from the create call is given up here.
    CFRelease(number);
}

void SetString(CFMutableDictionaryRef dict, CFStringRef key, const std::string& text)
{
    CFStringRef value = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
    // Text that is not valid UTF-8 gives null, and the key is then left out.
    if (value == nullptr)
        return;
    CFDictionarySetValue(dict, key, value);
    CFRelease(value);
}

// Host and port of "[scheme://][user[:password]@]host[:port][/...]"; false without a host.
bool ParseProxy(std::string text, std::string* host, int* port)
{
    size_t scheme = text.find("://");
    if (scheme != std::string::npos)
        text.erase(0, scheme + 3);
    // The path goes before the search for @, which may also occur in a path. From u:p@host:3128/x
    // the steps leave u:p@host:3128, then host:3128.
    text = text.substr(0, text.find('/'));
    size_t at = text.rfind('@');
    if (at != std::string::npos)
        text.erase(0, at + 1);
    *port = 80;
    size_t colon = text.rfind(':');
    // A ] after the last colon means the colon is inside an IPv6 address: [::1] keeps port 80,
    // while [::1]:8080 gives 8080.
    if (colon != std::string::npos && text.find(']', colon) == std::string::npos) {
        *port = atoi(text.c_str() + colon + 1);
        text.erase(colon);
    }
    *host = text;
    // atoi gives 0 for text that is no number, so host:abc is refused here.
    return !host->empty() && *port > 0 && *port < 65536;
}

}  // namespace

CFDictionaryRef SCDynamicStoreCopyProxies(SCDynamicStoreRef)
{
    CFMutableDictionaryRef dict =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    std::string host;
    int port = 0;
    bool enabled = ParseProxy(Setting("http_proxy", "HTTP_PROXY"), &host, &port);
    SetNumber(dict, kSCPropNetProxiesHTTPEnable, enabled ? 1 : 0);
    if (!enabled)
        return dict;
    SetString(dict, kSCPropNetProxiesHTTPProxy, host);
    SetNumber(dict, kSCPropNetProxiesHTTPPort, port);
    CFMutableArrayRef exceptions = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    std::string list = Setting("no_proxy", "NO_PROXY");
    size_t start = 0;
    // The <= lets an empty list or a trailing comma yield an empty last item, which is dropped:
    // "a, b," gives a and b.
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        while (!item.empty() && item.front() == ' ')
            item.erase(0, 1);
        while (!item.empty() && item.back() == ' ')
            item.pop_back();
        if (!item.empty()) {
            CFStringRef value = CFStringCreateWithCString(nullptr, item.c_str(), kCFStringEncodingUTF8);
            if (value != nullptr) {
                CFArrayAppendValue(exceptions, value);
                CFRelease(value);
            }
        }
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    CFDictionarySetValue(dict, kSCPropNetProxiesExceptionsList, exceptions);
    CFRelease(exceptions);
    return dict;
}
