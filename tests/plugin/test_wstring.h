// test_wstring.h — a wide string for the adapters' tests: holds UTF-16 text for Set, Get and
// Len; every other operation does nothing. It lives on the stack (Release does nothing).
#pragma once
#include <cstdint>
#include <string>

#include "IOS_WString.h"

namespace plugin_test {

// Stands in for the core's wide string where an adapter only needs to pass text in or out. Set
// copies the caller's code units into mText, Get and Len expose that buffer, and Text lets the
// test look at the result. The remaining operations fill out the interface: they leave mText as it
// is and return zero, null or nothing, so code that relies on one of them sees neither an effect
// nor an error.
class TestWString final : public IOS_WString {
public:
    TestWString() = default;
    explicit TestWString(const std::u16string& text) : mText(text) {}
    const std::u16string& Text() const { return mText; }

    // The object stays usable after an adapter releases it, so the test can still read Text().
    void Release() override {}
    // Points into mText, zero-terminated; the pointer is good only until the next Set.
    unsigned short* Get() override { return reinterpret_cast<unsigned short*>(mText.data()); }
    // Counts UTF-16 units, so a surrogate pair counts as two.
    long Len() override { return static_cast<long>(mText.size()); }
    // A negative count reads up to the terminating zero.
    short Set(unsigned short* text, long n) override
    {
        // The text must not point into mText, which is emptied before the copy starts.
        mText.clear();
        // For the units a, b, 0, a count of -1 stores two units and a count of 3 stores all three,
        // zero included. Null text leaves the string empty.
        for (long i = 0; text != nullptr && (n < 0 ? text[i] != 0 : i < n); ++i)
            mText.push_back(static_cast<char16_t>(text[i]));
        return 0;
    }
    unsigned short GetChar(long) override { return {}; }
    void SetChar(long, unsigned short) override { }
    unsigned short LastChar() override { return {}; }
    long TrimChars(unsigned short*) override { return {}; }
    long LeftTrimChars(unsigned short*) override { return {}; }
    long RightTrimChars(unsigned short*) override { return {}; }
    void ReplaceArray(unsigned short*, unsigned short*) override { }
    long LastCharOffset() override { return {}; }
    // Zero even for an empty string; Len tells that.
    short IsNil() override { return {}; }
    short IsDigit() override { return {}; }
    short IsAlpha() override { return {}; }
    short IsAlphaNum() override { return {}; }
    short IsLower() override { return {}; }
    short IsUpper() override { return {}; }
    short IsPrint() override { return {}; }
    char* GetASCII() override { return nullptr; }
    char* GetUTF8() override { return nullptr; }
    uint32_t* GetUTF32() override { return nullptr; }
    char* GetAsPascal() override { return nullptr; }
    void SetNil() override { }
    // Gives the same 0 as Set although nothing is stored.
    short SetASCII(char*, long) override { return {}; }
    short SetUTF8(char*) override { return {}; }
    short SetValue(long) override { return {}; }
    void Del(long, long) override { }
    long AddASCII(char*) override { return {}; }
    long Add(unsigned short*, long) override { return {}; }
    long AddResTxt(long, long) override { return {}; }
    long AddInt32(long) override { return {}; }
    void Insert(long, unsigned short*) override { }
    short StrCmp(unsigned short*) override { return {}; }
    // The 0 is no match position; mText is not searched.
    long Find(long, unsigned short*, long, short) override { return {}; }
    long FindWild(long&, unsigned short*) override { return {}; }
    long FindWild(long&, unsigned short*, IOS_WString*) override { return {}; }
    long ReplaceWild(long, unsigned short*, unsigned short*, long, IOS_WString*) override { return {}; }
    long ReplaceWildAll(long, unsigned short*, unsigned short*, long) override { return {}; }
    long FindBackward(long, unsigned short*, long, short) override { return {}; }
    long Replace(long, unsigned short*, unsigned short*, short) override { return {}; }
    long ReplaceAll(long, unsigned short*, unsigned short*, short) override { return {}; }
    void ShiftLeft(long) override { }
    double ToDouble() override { return {}; }
    long ToLong() override { return {}; }
    void ToLower() override { }
    void ToUpper() override { }
    short SetSize(long) override { return {}; }
    long GetSize() override { return {}; }
    long FindCharsNotEqu(unsigned short*) override { return {}; }
    long FindCharsNotEquBackward(unsigned short*) override { return {}; }
    // The target string is not written.
    short Extract(IOS_WString*, long, long) override { return {}; }
    short ExtractFrom(IOS_WString*, long, long) override { return {}; }

private:
    std::u16string mText;
};

}  // namespace plugin_test
