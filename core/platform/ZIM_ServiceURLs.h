// ZIM_ServiceURLs.h — file URLs for wide paths (colon or POSIX), resolved through the
// file-system service (object identifier 36), for the services that read files through the
// platform's URL-based readers.
#pragma once
#include <CoreFoundation/CFURL.h>

class IOS_WString;

// *out becomes a new file URL (the caller releases it) of the file path names; with
// mustExist, only for a file that is there. 0; the service's error (29001 without a
// service); -43 when mustExist and nothing is there.
short ZIM_FileURLForPath(IOS_WString* path, bool mustExist, CFURLRef* out);
