// Fuzz target: profile text with any bytes. The input is split at zero bytes into the text,
// a section, a key and a value; every key is read, then written and read back.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "foundation/UString.h"
#include "foundation/ZIM_Profile.h"

namespace {

char* C(std::string& s)
{
    return s.data();
}

// Names and values that the text form can hold unambiguously.
bool Plain(const std::string& s, const char* forbidden)
{
    return !s.empty() && s.find_first_of(forbidden) == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string parts[4];
    size_t k = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0 && k < 3)
            ++k;
        else if (data[i] != 0)
            parts[k] += static_cast<char>(data[i]);
    }
    std::string& section = parts[1];
    std::string& key = parts[2];
    std::string& value = parts[3];

    CString text(C(parts[0]));
    CString result;
    ZIM_StrGetProfileString(C(section), C(key), const_cast<char*>("d"), result, text);
    long number = 0;
    ZIM_StrGetProfileValue(C(section), C(key), 3, &number, text);
    ZIM_StrGetProfileBoolean(C(section), C(key), 1, text);

    std::string before = text.Get();
    if (ZIM_StrSetProfileString(C(section), C(key), C(value), text) != 0) {
        if (before != text.Get())
            __builtin_trap();  // a failed write leaves the text as it was
        return 0;
    }
    // Whatever the text held before, a plain key written into a plain section reads back.
    if (Plain(section, "[]\r\n") && Plain(key, "[]=\r\n \t") && value.find_first_of("\r") == std::string::npos &&
        value != kZIMProfileMissingMarker) {
        ZIM_StrGetProfileString(C(section), C(key), const_cast<char*>("<none>"), result, text);
        if (value != result.Get())
            __builtin_trap();
    }
    return 0;
}
