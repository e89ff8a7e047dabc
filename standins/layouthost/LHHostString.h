// LHHostString.h — the layout host's string: UTF-16 text with a translatable flag, 8-bit
// forms in the system encoding (Mac Roman) and UTF-8, and number formatting.
#pragma once
#include <string>
#include <utility>

#include "layouthost/LHTypes.h"

namespace lh {

class Stream;

class HostString {
public:
    HostString() = default;
    explicit HostString(const WideString& text) : mText(text) {}
    // A text made for the string is taken as it is, not copied.
    explicit HostString(WideString&& text) : mText(std::move(text)) {}
    // From UTF-8 (the form the stand-in's own files and scripts use).
    static HostString FromUTF8(const std::string& utf8);
    // From 8-bit text in the system encoding; a negative length reads up to the terminator.
    static HostString FromSystem(const char* text, long length = -1);

    const WideString& Text() const { return mText; }
    void SetText(const WideString& text) { mText = text; }
    // The text of `length` units, in the room the text had.
    void SetText(const char16_t* units, size_t length) { mText.assign(units, length); }
    long CharCount() const { return static_cast<long>(mText.size()); }
    bool IsEmpty() const { return mText.empty(); }
    void Clear() { mText.clear(); }
    void Append(const HostString& other) { mText += other.mText; }
    void AppendUTF8(const std::string& utf8) { mText += FromUTF8(utf8).mText; }

    // The 8-bit form in the system encoding; characters Mac Roman lacks become '?'.
    std::string GrabCString() const;
    std::string GetUTF8() const;

    bool IsTranslatable() const { return mTranslatable; }
    void SetTranslatable(bool on) { mTranslatable = on; }

    // Appends `value` with `precision` digits after the point; without trailing zeros
    // the fraction is cut back to its last non-zero digit (and the point with it);
    // `plusSign` writes '+' before positive values.
    void AppendNumber(PMReal value, int precision = 3, bool trailingZeros = false, bool plusSign = false);
    // The text read as a number; `ok` is false when it is not one as a whole.
    PMReal GetAsNumber(bool* ok = nullptr) const;

    bool operator==(const HostString& o) const { return mText == o.mText; }

    // The string's persistent form in a plug-in's data: the int32 count of UTF-16 units,
    // then the units as int16. A read that runs out of data or finds a negative count
    // leaves the string empty and answers false.
    bool ReadWrite(Stream* stream);

private:
    WideString mText;
    bool mTranslatable = false;
};

// UTF-8 <-> UTF-16 without a library: malformed input becomes U+FFFD, never an overrun.
WideString UTF8ToWide(const std::string& utf8);
// Decodes the character at `i` and moves `i` past it; on a malformed sequence (cut short,
// overlong, a surrogate, beyond U+10FFFF) answers false and moves `i` by one byte.
bool DecodeUTF8At(const std::string& utf8, size_t& i, uint32_t* codePoint);
std::string WideToUTF8(const WideString& text);
// Appends the UTF-8 of `count` units (a lone surrogate as U+FFFD), as WideToUTF8 converts them.
void AppendUTF8(std::string& out, const char16_t* units, size_t count);

}  // namespace lh
