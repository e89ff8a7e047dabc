// UOS_CStrToPStr.cpp — the scoped converters COS_CStrToPStr and COS_PStrToCStr.
#include "foundation/UOS_CStrToPStr.h"

#include <cstring>

#include "foundation/OS_DataHelpers.h"

namespace {

short SignOf(int difference)
{
    return static_cast<short>(difference < 0 ? -1 : (difference > 0 ? 1 : 0));
}

// Compares a length-prefixed text with a C string as the C string the first would become,
// without touching the buffer: its characters end at the length or at a zero byte.
short ComparePascalWithC(const char* pascalText, const char* cText)
{
    size_t length = static_cast<unsigned char>(pascalText[0]);
    for (size_t i = 0;; ++i) {
        int a = i < length ? static_cast<unsigned char>(pascalText[1 + i]) : 0;
        int b = static_cast<unsigned char>(cText[i]);
        if (a != b)
            return SignOf(a - b);
        if (a == 0)
            return 0;
    }
}

short CompareC(const char* a, const char* b)
{
    return SignOf(strcmp(a, b));
}

short ClampedLength(const char* text)
{
    size_t n = strlen(text);
    return static_cast<short>(n > 32767 ? 32767 : n);
}

}  // namespace

COS_CStrToPStr::COS_CStrToPStr(char* text, short convert) : mText(text), mConverted(false)
{
    if (convert != 0 && mText != nullptr) {
        OS_C2P(mText);
        mConverted = true;
    }
}

COS_CStrToPStr::~COS_CStrToPStr()
{
    // Only a buffer this object converted goes back: turning a buffer that is still a C
    // string "back" would drop its first character and cut it at that character's code.
    if (mConverted)
        OS_P2C(mText);
}

short COS_CStrToPStr::StrCmp(char* other)
{
    if (mText == nullptr)
        return 1;
    const char* against = other != nullptr ? other : "";
    return mConverted ? ComparePascalWithC(mText, against) : CompareC(mText, against);
}

short COS_CStrToPStr::StrLen()
{
    if (mText == nullptr)
        return 0;
    if (mConverted)
        return static_cast<unsigned char>(mText[0]);
    short n = ClampedLength(mText);
    return n > 255 ? 255 : n;
}

COS_PStrToCStr::COS_PStrToCStr(char* text, short convert) : mText(text), mConverted(false)
{
    if (convert != 0 && mText != nullptr) {
        OS_P2C(mText);
        mConverted = true;
    }
}

COS_PStrToCStr::~COS_PStrToCStr()
{
    if (mConverted)
        OS_C2P(mText);
}

short COS_PStrToCStr::StrCmp(char* other)
{
    if (mText == nullptr)
        return 1;
    const char* against = other != nullptr ? other : "";
    return mConverted ? CompareC(mText, against) : ComparePascalWithC(mText, against);
}

short COS_PStrToCStr::StrLen()
{
    if (mText == nullptr)
        return 0;
    if (mConverted)
        return ClampedLength(mText);
    return static_cast<unsigned char>(mText[0]);
}
