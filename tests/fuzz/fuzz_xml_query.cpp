// fuzz_xml_query.cpp — fuzz target of the XML query service's input: any bytes given as the
// document text must load or fail cleanly, and queries, cursors and node reads on what
// loaded must stay in bounds.
#include <Foundation/Foundation.h>

#include <cstdint>
#include <string>

#include "IOS_XMLQuery.h"
#include "foundation/IUNI_WString.h"
#include "platform/IMAC_XMLQuery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    std::string text(reinterpret_cast<const char*>(data), size);  // the service reads up to a 0
    IOS_XMLQuery* query = ZIM_NewXMLQueryObject();
    if (query != nullptr) {
        IUNI_WString out;
        IUNI_WString name;
        name.SetUTF8(const_cast<char*>("id"));
        query->InitXMLFromMem(reinterpret_cast<unsigned char*>(text.data()));
        for (const char* q : {"//*", "/*/*", "//@*", "string(/*)"}) {
            IUNI_WString expression;
            expression.SetUTF8(const_cast<char*>(q));
            query->ExecuteQuery(&expression);
            for (int i = 0; i < 32; ++i) {
                IOS_XMLQuery* cursor = query->NextNodeResultAsCursor();
                if (cursor == nullptr)
                    break;
                cursor->GetNodeName(&out);
                cursor->GetNodeAsXMLString(&out);
                cursor->GetAttribute(&out, &name);
                cursor->Release();
            }
        }
        IOS_XMLQuery* root = query->GetRootCursor();
        if (root != nullptr)
            root->Release();
        query->GetLastError(&out);
        query->Release();
    }
    pool->drain();
    QMDrainRunLoopAutoreleasePool();
    return 0;
}
