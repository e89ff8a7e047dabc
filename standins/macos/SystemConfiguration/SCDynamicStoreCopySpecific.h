// SCDynamicStoreCopySpecific.h — the system's network proxy settings. On Linux they come
// from the usual environment settings: http_proxy (or HTTP_PROXY) as "[scheme://]host[:port]"
// and no_proxy (or NO_PROXY), a comma-separated list of hosts that go direct.
#pragma once
#include "CoreFoundation/CFDictionary.h"
#include "CoreFoundation/CFString.h"

typedef struct QMDynamicStore* SCDynamicStoreRef;  // only the default store (null) exists

// Keys of the proxy dictionary.
extern const CFStringRef kSCPropNetProxiesHTTPEnable;      // CFNumber: 1 when an HTTP proxy is set
extern const CFStringRef kSCPropNetProxiesHTTPProxy;       // CFString: its host
extern const CFStringRef kSCPropNetProxiesHTTPPort;        // CFNumber: its port (80 when not given)
extern const CFStringRef kSCPropNetProxiesExceptionsList;  // CFArray of CFString: hosts that go direct

// A new dictionary of the proxy settings (to be released); HTTPEnable 0 without a proxy.
CFDictionaryRef SCDynamicStoreCopyProxies(SCDynamicStoreRef store);
