// CFHTTPMessage.h — an HTTP request message: method, URL and protocol version.
#pragma once
#include "CoreFoundation/CFBase.h"
#include "CoreFoundation/CFString.h"
#include "CoreFoundation/CFURL.h"

typedef struct QMHTTPMessage* CFHTTPMessageRef;

enum : CFTypeID { kQMCFTypeHTTPMessage = 64 };

extern const CFStringRef kCFHTTPVersion1_0;
extern const CFStringRef kCFHTTPVersion1_1;

// A request, or null without a method or URL.
CFHTTPMessageRef CFHTTPMessageCreateRequest(CFAllocatorRef allocator, CFStringRef requestMethod, CFURLRef url,
                                            CFStringRef httpVersion);
