// FakeCoreEntry.cpp — the entry of the test cores: the recording core, one that answers no
// object (FAKE_CORE_NULL), and one whose entry has another name (FAKE_CORE_ENTRY).
#include <CoreFoundation/CFBundle.h>

#include "FakeCore.h"

#ifndef FAKE_CORE_ENTRY
#define FAKE_CORE_ENTRY CreateApplicationObject
#endif

extern "C" __attribute__((visibility("default"))) IOS_ApplicationHandler* FAKE_CORE_ENTRY(IOS_Application* host,
                                                                                           CFBundleRef)
{
#ifdef FAKE_CORE_NULL
    (void)host;
    return nullptr;
#else
    return new FakeCore(host, true);
#endif
}
