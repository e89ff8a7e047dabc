// UMacFStringRef.cpp — CMacFStringRef: the scoped platform string of a wide string, its copy
// as Mac Roman and its URL-escaped form.
#include "foundation/UMacFStringRef.h"

#include <cstring>

#include <CoreFoundation/CFURL.h>

#include "IOS_WString.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"

CMacFStringRef::CMacFStringRef(IOS_WString* text)
{
    if (text != nullptr && text->Get() != nullptr)
        mRef = CFStringCreateWithCharacters(kCFAllocatorDefault, text->Get(), text->Len());
}

CMacFStringRef::~CMacFStringRef()
{
    if (mRef != nullptr)
        CFRelease(mRef);
    mRef = nullptr;
}

short CMacFStringRef::CopyAsString(CString& out)
{
    if (mRef == nullptr) {
        out.SetNil();
        return 0;
    }
    CFIndex n = CFStringGetLength(mRef);
    short err = out.SetSize(n);
    if (err != 0)
        return err;
    const char* direct = CFStringGetCStringPtr(mRef, kCFStringEncodingMacRoman);
    if (direct != nullptr) {
        size_t bytes = strnlen(direct, static_cast<size_t>(n));
        memcpy(out.Get(), direct, bytes);
        out.Get()[bytes] = 0;
        return 0;
    }
    // A string made from UTF-16 units seldom hands out Mac Roman directly (the stand-in never
    // does): copying nothing then would leave out holding its old text cut to n bytes, so
    // the characters are converted instead.
    if (!out.SetUTF(const_cast<void*>(static_cast<const void*>(mRef)), 0, kZIMUTF_FromCFString | kZIMUTF_ToMacRoman))
        return kZIMErr_OutOfMemory;
    return 0;
}

void CMacFStringRef::UrlEncoding()
{
    if (mRef == nullptr)
        return;
    CFStringRef escaped =
        CFURLCreateStringByAddingPercentEscapes(kCFAllocatorDefault, mRef, nullptr, nullptr, kCFStringEncodingUTF8);
    if (escaped == nullptr)
        return;
    CFRelease(mRef);
    mRef = escaped;
}
