// test_string.h — an 8-bit string for the adapters' tests: holds the text of Set, Add and AddRow
// (a return) for Get and Len; every other operation does nothing. It lives on the stack
// (Release does nothing).
#pragma once
#include <string>

#include "IOS_String.h"

namespace plugin_test {

// Tests pass this where an adapter wants an IOS_String. Operations with an empty body report 0 or
// a null pointer instead of failing, so an adapter that starts to use one, say Find or
// GetCellAsString, needs it written here first.
class TestString : public IOS_String {
public:
    TestString() = default;
    explicit TestString(const std::string& text) : mText(text) {}
    const std::string& Text() const { return mText; }

    // Must not delete the object: it belongs to the test, which reads Text after the adapter has
    // finished with it.
    void Release() override {}
    // Hands out the live, writable buffer. The pointer may become invalid with the next Set, Add
    // or AddRow.
    char* Get() override { return mText.data(); }
    // Counts bytes, not characters: an accented letter in UTF-8 takes two.
    long Len() override { return static_cast<long>(mText.size()); }
    short Set(char* s) override
    {
        // Replaces the text, copying up to the first zero byte. A null pointer clears it.
        mText = s == nullptr ? "" : s;
        return 0;
    }
    void SetEncoding(long) override { }
    long GetEncoding() override { return {}; }
    short SetSize(long) override { return {}; }
    long GetSize() override { return {}; }
    long LastCharOffset() override { return {}; }
    short IsNil() override { return {}; }
    short IsDigit() override { return {}; }
    short IsAlpha() override { return {}; }
    short IsAlphaNum() override { return {}; }
    short IsLower() override { return {}; }
    short IsUpper() override { return {}; }
    void SetNil() override { }
    short SetUTF(void*, long, long) override { return {}; }
    short EncodeUTF(long) override { return {}; }
    short Add(char* s) override
    {
        // Appends up to the first zero byte; a null pointer adds nothing and still answers 0.
        mText += s == nullptr ? "" : s;
        return 0;
    }
    short Compare(char*) override { return {}; }
    long Find(long, char*, long, short) override { return {}; }
    long Replace(long, char*, long, char*, long, short) override { return {}; }
    long ReplaceAll(long, char*, char*, short) override { return {}; }
    void ShrinkRight(long) override { }
    void ToLower() override { }
    void ToUpper() override { }
    short GetClipboard() override { return {}; }
    short SetClipboard() override { return {}; }
    short FindRow(long, long&, long&) override { return {}; }
    short FindCell(long, long, long&, long&) override { return {}; }
    short AdjustArrayBounds(long, long) override { return {}; }
    void PurgeMemory() override { }
    void SetSeperators(char*, char*) override { }
    void GetSeperators(char*, char*) override { }
    short ExistCell(long, long) override { return {}; }
    void DeleteCols(long, long, long) override { }
    void DeleteRows(long, long) override { }
    short AddCol(char*, short) override { return {}; }
    short AddColWithLong(long) override { return {}; }
    // The return closes a row, so the last row has one too: three names read back as
    // "Head\rBody\rTotal\r".
    void AddRow() override { mText += '\r'; }
    short GetCellAsString(char*, long, long) override { return {}; }
    char* GetCellAsStringRet(long, long) override { return nullptr; }
    long GetCellAsLong(long, long) override { return {}; }
    short SetCellWithString(char*, long, long, unsigned char) override { return {}; }
    short SetCellWithLong(long, long, long) override { return {}; }
    short CompareCell(char*, long, long) override { return {}; }
    long CountCols(long) override { return {}; }
    long CountRows() override { return {}; }
    long GetProfileDataInt(char*, char*, long) override { return {}; }
    short SetProfileData(char*, char*, char*) override { return {}; }
    short SetProfileDataInt(char*, char*, long) override { return {}; }

private:
    std::string mText;
};

}  // namespace plugin_test
