// UInHelpers.cpp — the shared free helpers.
#include "InHelpers.h"

#include <cstdint>
#include <cstring>

#include "IApp_Tolvane.h"
#include "IOS_ApplicationHandler.h"
#include "IOS_String.h"
#include "IndesignMain.h"
#include "ZIM_HexDigit.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHHostString.h"
#include "layouthost/LHSession.h"

namespace {

// Converts text encodings, hex dumps and byte order, and has the core complete file names. The UTF
// conversions and inFindFullFileName work inside the core's string object, which CoreString
// creates and releases, so they need gIndesignMain and its core and report failure without them.
// The hex functions mirror each other at two digits a byte, high half first.
const char kHexDigits[] = "0123456789ABCDEF";

// Conversion flags of the core's string object.
constexpr long kUTF16ToUTF8 = 1025;
constexpr long kUTF8ToUTF16 = 2050;

// The core's string object, released when the holder goes; null when no core answers.
struct CoreString {
    IOS_String* object = nullptr;
    CoreString()
    {
        IOS_ApplicationHandler* core = gIndesignMain == nullptr ? nullptr : gIndesignMain->Core();
        if (core != nullptr)
            object = static_cast<IOS_String*>(core->AppCreateObject(kZIMObjString, nullptr));
    }
    ~CoreString()
    {
        if (object != nullptr)
            object->Release();
    }
    // A copy would release the same core object a second time.
    CoreString(const CoreString&) = delete;
    CoreString& operator=(const CoreString&) = delete;
};

}  // namespace

// Reads four bytes as a big-endian number and writes it back in the machine's order, in place: the
// bytes 00 00 01 02 become the integer 258. The pointer needs four writable bytes but no
// alignment; null is passed through.
void* inPackBitsInt32(void* code)
{
    if (code == nullptr)
        return code;
    auto* b = static_cast<unsigned char*>(code);
    int32_t value = static_cast<int32_t>((uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3]);
    memcpy(code, &value, sizeof value);
    return code;
}

void* inPackBitsInt32OnWin(void* code)
{
    return inPackBitsInt32(code);
}

const char* inSafeString(const char* text)
{
    return text == nullptr ? "" : text;
}

long inGetStringLength(const lh::HostString& text)
{
    return text.CharCount();
}

// Needs room for 2 * count characters in out and writes no terminating zero. The result counts
// bytes, not digits.
long inBytesToHexDump(char* out, const char* bytes, long count)
{
    for (long i = 0; i < count; ++i) {
        // Unsigned, because a negative char would give a negative index into the digit table.
        auto b = static_cast<unsigned char>(bytes[i]);
        out[2 * i] = kHexDigits[b >> 4];
        out[2 * i + 1] = kHexDigits[b & 0xF];
    }
    return count;
}

int inCharToHex(char c)
{
    const int value = ZIM_HexDigitValue(c);
    return value < 0 ? 0 : value;   // a character that is no digit counts as 0
}

// Reads 2 * count characters without looking for a terminating zero, so the caller vouches for the
// length. "3F" gives 3 << 4 | 15, which is 63.
long inHexDumpToBytes(const char* text, char* out, long count)
{
    for (long i = 0; i < count; ++i)
        out[i] = static_cast<char>((inCharToHex(text[2 * i]) << 4) | inCharToHex(text[2 * i + 1]));
    return count;
}

short OS_Version(long* major, long* minor, long* patch)
{
    short ma = 0, mi = 0, pa = 0;
    OS_Version(ma, mi, pa);
    if (major != nullptr)
        *major = ma;
    if (minor != nullptr)
        *minor = mi;
    if (patch != nullptr)
        *patch = pa;
    return 0;
}

bool inConvertWideStringToUTF8(const lh::WideString& text, std::string& out)
{
    CoreString s;
    if (s.object == nullptr)
        return false;
    lh::WideString units = text;  // the object reads from a buffer of its own
    if (s.object->SetUTF(units.data(), static_cast<long>(units.size()), kUTF16ToUTF8) == 0)
        return false;
    out = inSafeString(s.object->Get());
    return true;
}

bool inConvertUTF8ToWideString(const char* text, lh::WideString& out)
{
    CoreString s;
    if (s.object == nullptr)
        return false;
    std::string copy = inSafeString(text);
    s.object->Set(copy.data());
    s.object->EncodeUTF(kUTF8ToUTF16);
    if (s.object->Get() == nullptr)
        return false;
    // The buffer holds UTF-16 units ended by a zero unit.
    const char* p = s.object->Get();
    lh::WideString result;
    for (;; p += 2) {
        char16_t unit;
        // Copied rather than read through a cast pointer, as a char buffer need not be aligned for
        // 16-bit units.
        memcpy(&unit, p, sizeof unit);
        if (unit == 0)
            break;
        result.push_back(unit);
    }
    // Assigned only at the end, so a failed conversion leaves the caller's text as it was.
    out = std::move(result);
    return true;
}

void inGetWTextFromChar(const char* text, lh::WideString& out, long flags)
{
    if (flags & 0x20) {
        inConvertUTF8ToWideString(text, out);
        return;
    }
    out = lh::HostString::FromSystem(inSafeString(text)).Text();
}

// Returns 0 when the name was completed and replaced, 1 when the core did not complete it, and -1
// when a core object was not to be had; name changes only with 0.
short inFindFullFileName(std::string& name)
{
    CoreString s;
    IOS_ApplicationHandler* core = gIndesignMain == nullptr ? nullptr : gIndesignMain->Core();
    auto* links = core == nullptr ? nullptr : static_cast<IApp_Tolvane*>(core->AppCreateObject(kZIMObjTolvApp, nullptr));
    short result = -1;
    if (s.object != nullptr && links != nullptr) {
        std::string copy = name;
        s.object->Set(copy.data());
        result = 1;
        if (links->CompleteFileName(s.object) != 0) {
            name = inSafeString(s.object->Get());
            result = 0;
        }
    }
    // No holder owns this object, and it may exist even when the string object does not, so it is
    // released outside the block above.
    if (links != nullptr)
        links->Release();
    return result;
}

