// UMacFStringRef.h — CMacFStringRef: holds one platform string made from a wide string for
// the lifetime of a scope, copies it out as Mac Roman and URL-escapes it.
#pragma once
#include <CoreFoundation/CFString.h>

class CString;
class IOS_WString;

class CMacFStringRef {
public:
    // The platform string of the wide string's Len() units at Get(); none for a null string
    // or when it cannot be made.
    explicit CMacFStringRef(IOS_WString* text);
    virtual ~CMacFStringRef();  // releases the held string

    // Holding one reference, a copy would release it twice.
    CMacFStringRef(const CMacFStringRef&) = delete;
    CMacFStringRef& operator=(const CMacFStringRef&) = delete;

    // out becomes the held string as Mac Roman: its characters as the platform hands them out
    // directly, else converted, a character without a Mac Roman form written as "<0x%x>".
    // 0 (also for no held string: out is then empty); kZIMErr_OutOfMemory when out cannot be given room.
    short CopyAsString(CString& out);
    // Replaces the held string by a copy with URL percent escapes of its UTF-8 bytes; on
    // failure the old string stays.
    void UrlEncoding();

    CFStringRef Get() const { return mRef; }

protected:
    CFStringRef mRef = nullptr;
};
