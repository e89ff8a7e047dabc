// fuzz_container_xml.cpp — imports any bytes as the container's XML form. A refused text leaves
// the container's items as they were; an accepted one exports, and that export imports back
// to an equal container that exports to the very same text. The same items in the reverse
// order still compare equal, and hold the same tags and IDs.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/UB_LLArray.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text ends at its first zero byte, as every C text does.
    std::string bytes(reinterpret_cast<const char*>(data), size);
    CString xml(bytes.data());
    if (xml.IsConstructFailed())
        return 0;

    CB_LLArray a;
    a.AddInt32(1, 1);
    a.InsArray(2, 0)->InsCString(3, const_cast<char*>("kept"));
    short result = a.ImportXml(xml);
    if (result != 0) {
        if (result != -1 || a.Count() != 2 || a.GetValue<long>(1, 0L) != 1 || a.GetAsArray(2) == nullptr)
            __builtin_trap();
        return 0;
    }

    CString first;
    if (a.ExportXml(first) != 0)
        __builtin_trap();
    CB_LLArray b;
    if (b.ImportXml(first) != 0 || b.Compare(&a) != 0 || a.Compare(&b) != 0)
        __builtin_trap();
    CString second;
    if (b.ExportXml(second) != 0 || strcmp(first.Get(), second.Get()) != 0)
        __builtin_trap();
    // Equal containers in the same order are told apart in one walk; reversed, the items
    // must be matched one by one.
    CB_LLArray reversed;
    while (CB_LLItem* last = b.GetLast())
        last->AddThisAsLastItem(&reversed);
    if (reversed.CompareNameType(&a) != 0 || reversed.Compare(&a) != 0 || a.Compare(&reversed) != 0)
        __builtin_trap();
    return 0;
}
