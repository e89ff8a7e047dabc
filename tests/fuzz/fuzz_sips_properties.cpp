// fuzz_sips_properties.cpp — fuzz target of the image tool's answer: any text read as the
// property list the tool prints, the picture's facts taken from it. Oracle: nothing reads out
// of bounds; an answer that yields no number leaves the facts at 0.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/UMac_ImageHelp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    std::string text(reinterpret_cast<const char*>(data), size);   // the tool's output up to a NUL
    CMac_ImageHelp image;
    if (image.ReadSIPSProperties(text.c_str()) != 0)
        abort();
    if (text.find("pixelWidth") == std::string::npos && image.GetWidth() != 0)
        abort();
    if (text.find("pixelHeight") == std::string::npos && image.GetHeight() != 0)
        abort();
    return 0;
}
