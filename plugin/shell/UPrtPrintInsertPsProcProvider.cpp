// UPrtPrintInsertPsProcProvider.cpp — PrtPrintInsertPsProcProvider: the pdfmark DOCINFO block
// in the document set-up of a print job.
#include "PrtPrintInsertPsProcProvider.h"

#include <CoreFoundation/CoreFoundation.h>

#include <cstdio>

#include "IndesignMain.h"

const char kPrtPSInsertString[] =
    "/pdfmark where {pop} {userdict /pdfmark /cleartomark load put} ifelse\r"
    "/languagelevel where {pop languagelevel} {1} ifelse\r"
    "2 lt { userdict (<<) cvn ([) cvn load put\r"
    "       userdict (>>) cvn (]) cvn load put\r"
    "     } if\r"
    "[ /PMS_Original_Doc (%s)\r"
    "  /PMS_Creation_Date (%s)\r"
    "  /PMS_Username_Long (%s)\r"
    "/DOCINFO pdfmark\r";

namespace {

// The block and each converted value fit a buffer of 1024 bytes with its terminating zero.
constexpr size_t kMaxBytes = 1023;
constexpr size_t kFormatBytes = sizeof kPrtPSInsertString - 1 - 3 * 2;  // without the three %s

// Mac Roman to ISO Latin-1, at most kMaxBytes bytes.
std::string ToLatin1(const std::string& macRoman)
{
    if (macRoman.empty())
        return std::string();
    CFStringRef text = CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(macRoman.data()),
                                               static_cast<CFIndex>(macRoman.size()), kCFStringEncodingMacRoman, false);
    if (text == nullptr)
        return std::string();
    UInt8 buffer[kMaxBytes];
    CFIndex used = 0;
    CFStringGetBytes(text, CFRangeMake(0, CFStringGetLength(text)), kCFStringEncodingISOLatin1, '?', false, buffer,
                     static_cast<CFIndex>(sizeof buffer), &used);
    CFRelease(text);
    return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(used));
}

// The value as the inside of a PostScript string: a backslash before each backslash and
// parenthesis, at most `limit` bytes without splitting an escape from its character.
std::string Escaped(const std::string& value, size_t limit)
{
    std::string out;
    for (char c : value) {
        size_t need = c == '\\' || c == '(' || c == ')' ? 2 : 1;
        if (out.size() + need > limit)
            break;
        if (need == 2)
            out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

void PrtPrintInsertPsProcProvider::GetInsertPSProcName(std::string& name)
{
    name = "ZmPsInject";
}

void PrtPrintInsertPsProcProvider::PrintInsertPSProc(unsigned char& done, lh::DocumentSection section, unsigned long index,
                                                     lh::XferBytes& out, lh::XferBytes&, void*)
{
    done = 0;
    if (section != lh::kDocumentSetupSection || index != 0 || gIndesignMain == nullptr)
        return;
    std::string block = FormatDocInfo(gIndesignMain->DocInfoName(), gIndesignMain->DocInfoDate(), gIndesignMain->DocInfoUser());
    out.Write(block.data(), block.size());
    done = 1;
}

std::string PrtPrintInsertPsProcProvider::FormatDocInfo(const std::string& name, const std::string& date,
                                                        const std::string& user)
{
    std::string values[3] = {ToLatin1(name), date.substr(0, kMaxBytes), ToLatin1(user)};
    std::string escaped[3];
    size_t total = 0;
    for (int i = 0; i < 3; ++i) {
        escaped[i] = Escaped(values[i], kMaxBytes);
        total += escaped[i].size();
    }
    // Too long for the block: each value gets a third of the room.
    if (kFormatBytes + total > kMaxBytes)
        for (int i = 0; i < 3; ++i)
            escaped[i] = Escaped(values[i], (kMaxBytes - kFormatBytes) / 3);
    char block[kMaxBytes + 1];
    int length = snprintf(block, sizeof block, kPrtPSInsertString, escaped[0].c_str(), escaped[1].c_str(), escaped[2].c_str());
    if (length < 0)
        return std::string();
    return std::string(block, static_cast<size_t>(length) < sizeof block ? static_cast<size_t>(length) : kMaxBytes);
}
