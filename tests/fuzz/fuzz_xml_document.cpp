// fuzz_xml_document.cpp — fuzz target of the XML documents the system loads: any bytes must
// parse or fail cleanly, and queries and node text on what parsed must stay in bounds.
#include <Foundation/Foundation.h>

#include <cstdint>
#include "QMExtensions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    CFDataRef bytes = CFDataCreate(nullptr, data, static_cast<CFIndex>(size));
    NSError* error = nullptr;
    NSXMLDocument* doc = NSXMLDocument::alloc()->initWithData(bytes, NSXMLNodeOptionsNone, &error);
    CFRelease(bytes);
    if (doc != nullptr) {
        doc->XMLString();
        doc->stringValue();
        for (const char* query : {"//*", "//@*", "//text()", "//namespace::*", "count(//*)", "string(/*)"}) {
            CFStringRef text = CFStringCreateWithCString(nullptr, query, kCFStringEncodingASCII);
            CFArrayRef results = doc->objectsForXQuery(text, &error);
            CFRelease(text);
            for (CFIndex i = 0; i < CFArrayGetCount(results) && i < 64; ++i) {
                CFTypeRef r = CFArrayGetValueAtIndex(results, i);
                QMObjectXMLString(r);
                QMObjectDescription(r);
                if (NSXMLNode* node = NSXMLNode::FromObject(r))
                    node->name();
            }
        }
        NSXMLDocument* copy = doc->copy();
        if (copy != nullptr)
            copy->release();
        doc->release();
    }
    pool->drain();
    return 0;
}
