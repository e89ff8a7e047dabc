// fuzz_plist.cpp — fuzz target of the XML property-list reader: any bytes must give a
// property list or an error, and whatever is read must write out and read back.
#include <CoreFoundation/CoreFoundation.h>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    CFStringRef error = nullptr;
    CFPropertyListRef plist = CFPropertyListCreateFromXMLData(nullptr, bytes, kCFPropertyListMutableContainers, &error);
    CFRelease(bytes);
    if (error != nullptr)
        CFRelease(error);
    if (plist == nullptr)
        return 0;
    // Everything the reader accepts is a valid property list, so the writer must take it
    // and the reader must take the writer's text again.
    CFDataRef written = CFPropertyListCreateXMLData(nullptr, plist);
    if (written == nullptr)
        abort();
    CFPropertyListRef again = CFPropertyListCreateFromXMLData(nullptr, written, kCFPropertyListImmutable, nullptr);
    if (again == nullptr)
        abort();
    CFRelease(again);
    CFRelease(written);
    CFRelease(plist);
    return 0;
}
