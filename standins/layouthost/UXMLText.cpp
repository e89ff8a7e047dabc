// UXMLText.cpp — an XML text written element by element into the caller's room, with its
// indentation and entities, and no tree of elements.
#include "layouthost/LHXMLText.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "layouthost/LHDocumentFile.h"

namespace lh {

namespace {

// The bytes written as entities.
constexpr std::array<bool, 256> kEntityBytes = [] {
    std::array<bool, 256> bytes{};
    for (unsigned char c : {'&', '<', '>', '"'})
        bytes[c] = true;
    return bytes;
}();

// A line break and the blanks of the deepest indentation; a level takes two blanks.
constexpr size_t kMaxIndentLevel = kMaxDocumentDepth;
constexpr std::array<char, 1 + 2 * kMaxIndentLevel> kIndent = [] {
    std::array<char, 1 + 2 * kMaxIndentLevel> text{};
    text[0] = '\n';
    for (size_t i = 1; i < text.size(); ++i)
        text[i] = ' ';
    return text;
}();

}  // namespace

XMLText::XMLText(char* buffer, size_t size) : mBuffer(buffer), mRoom(size > 0 ? size - 1 : 0), mHasRoom(size > 0) {}

void XMLText::Declaration()
{
    static constexpr char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    Put(kDeclaration, sizeof kDeclaration - 1);
}

void XMLText::Indent(int level)
{
    const size_t blanks = 2 * std::min(static_cast<size_t>(level), kMaxIndentLevel);
    Put(kIndent.data(), 1 + blanks);
}

void XMLText::Start(std::string_view name, bool inlineContent)
{
    CloseStartTag();
    const int level = mLevel++;
    if (mInlineLevel < 0) {
        if (level > 0)
            Indent(level);
        if (inlineContent)
            mInlineLevel = level;
    }
    Put('<');
    Put(name);
    mStartTagOpen = true;
}

void XMLText::BeginAttr(std::string_view name)
{
    Put(' ');
    Put(name);
    Put("=\"", 2);
}

void XMLText::Attr(std::string_view name, std::string_view value)
{
    BeginAttr(name);
    Escaped(value);
    Put('"');
}

void XMLText::PlainAttr(std::string_view name, std::string_view value)
{
    BeginAttr(name);
    Put(value);
    Put('"');
}

void XMLText::NumberAttr(std::string_view name, long long value)
{
    char digits[24];
    PlainAttr(name, {digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)});
}

void XMLText::Text(std::string_view text)
{
    CloseStartTag();
    Escaped(text);
}

void XMLText::End(std::string_view name)
{
    const int level = --mLevel;
    if (mStartTagOpen) {
        Put(" />", 3);
        mStartTagOpen = false;
    } else {
        if (mInlineLevel < 0)
            Indent(level);
        Put("</", 2);
        Put(name);
        Put('>');
    }
    if (level == mInlineLevel)
        mInlineLevel = -1;
    if (level == 0)
        Put('\n');
}

void XMLText::Escaped(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = p + text.size();
    for (;;) {
        const unsigned char* run = p;
        while (p != end && !kEntityBytes[*p])
            ++p;
        Put(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end)
            return;
        switch (*p++) {
        case '&':
            Put("&amp;", 5);
            break;
        case '<':
            Put("&lt;", 4);
            break;
        case '>':
            Put("&gt;", 4);
            break;
        default:
            Put("&quot;", 6);
            break;
        }
    }
}

size_t XMLText::Finish()
{
    if (mBuffer != nullptr && mHasRoom)
        mBuffer[mLength < mRoom ? mLength : mRoom] = 0;
    return mLength;
}

}  // namespace lh
