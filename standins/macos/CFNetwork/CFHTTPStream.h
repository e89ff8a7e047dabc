// CFHTTPStream.h — a read stream that sends an HTTP request and delivers the reply body.
// Only http and https are fetched (also along redirects). A server's status code does not
// stop the stream: an error page is delivered as the body. Loopback addresses never go
// through a proxy.
#pragma once
#include "CFNetwork/CFHTTPMessage.h"
#include "CoreFoundation/CFStream.h"

// kCFBooleanTrue: follow redirects (off by default).
extern const CFStringRef kCFStreamPropertyHTTPShouldAutoredirect;
// A proxy dictionary (as SCDynamicStoreCopyProxies gives): HTTPEnable, HTTPProxy, HTTPPort
// and ExceptionsList are read.
extern const CFStringRef kCFStreamPropertyHTTPProxy;
extern const CFStringRef kCFStreamPropertyHTTPProxyHost;
extern const CFStringRef kCFStreamPropertyHTTPProxyPort;

CFReadStreamRef CFReadStreamCreateForHTTPRequest(CFAllocatorRef allocator, CFHTTPMessageRef request);
