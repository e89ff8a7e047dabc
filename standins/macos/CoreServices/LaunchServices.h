// LaunchServices.h — opening documents and URLs with their default applications, as far as
// callers need it: nothing is launched here; each request is recorded for the test face.
#pragma once
#include "MacTypes.h"
#include "CoreFoundation/CFURL.h"

// Records the URL's text as one open request and answers noErr; paramErr for a null URL.
// outLaunchedURL, when given, receives null (no application was resolved).
OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL);
