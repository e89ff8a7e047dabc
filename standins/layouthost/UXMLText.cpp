// UXMLText.cpp — an XML text written element by element into the caller's room, with its
// indentation and entities, and no tree of elements.
#include "layouthost/LHXMLText.h"

#include <array>
#include <bit>
#include <cstdint>

#include "layouthost/LHDocumentFile.h"

namespace lh {

namespace {

// A line break and the blanks of the deepest indentation; a level takes two blanks.
constexpr size_t kMaxIndentLevel = kMaxDocumentDepth;
constexpr std::array<char, 1 + 2 * kMaxIndentLevel> kIndent = [] {
    std::array<char, 1 + 2 * kMaxIndentLevel> text{};
    text[0] = '\n';
    for (size_t i = 1; i < text.size(); ++i)
        text[i] = ' ';
    return text;
}();

// U+FEFF, which Mini-XML drops wherever it stands in a text it reads, is written as a
// character reference, which it reads back as the character: a value or text holding it then
// reads back whole. Its first byte begins no other character the writer must change.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kByteOrderMarkReference = "&#xFEFF;";

// Whether the writer looks at a byte: one written as an entity, or the first of U+FEFF.
bool StopsAt(char c)
{
    return c == '&' || c == '<' || c == '>' || c == '"' || c == kByteOrderMark[0];
}

// The entity of a byte written as one, empty for any other byte.
std::string_view EntityOf(char c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return {};
    }
}

// The length of the run of text from `from` on that holds no byte the writer stops at,
// looked for eight bytes at a time: '<' and '>' differ from each other in one bit, and so do
// '"' and '&', so two exact tests for a zero byte find all four, and a third finds U+FEFF's
// first byte.
size_t PlainRun(std::string_view text, size_t from)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7f7f7f7f7f7f7f7full;
    // The high bit of each byte of x that is zero, exactly (no carries cross bytes).
    auto zeros = [](uint64_t x) { return ~(((x & kLow7) + kLow7) | x | kLow7); };
    size_t at = from;
    for (; text.size() - at >= 8; at += 8) {
        uint64_t w;
        memcpy(&w, text.data() + at, sizeof w);
        const uint64_t found = zeros((w | kOnes * 0x02) ^ (kOnes * '>')) | zeros((w | kOnes * 0x04) ^ (kOnes * '&')) |
                               zeros(w ^ (kOnes * static_cast<unsigned char>(kByteOrderMark[0])));
        if (found != 0) {
            // Little- or big-endian, the first byte of the text is the one the test names first.
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(found) : std::countl_zero(found);
            return at + static_cast<size_t>(bit / 8) - from;
        }
    }
    while (at < text.size() && !StopsAt(text[at]))
        ++at;
    return at - from;
}

// Hands sink the text in pieces, each byte written as an entity as its entity, and U+FEFF as
// its reference.
template <class Sink>
void EscapeInto(std::string_view text, Sink&& sink)
{
    size_t at = 0;
    while (at < text.size()) {
        const size_t run = PlainRun(text, at);
        sink(text.substr(at, run));
        at += run;
        if (at == text.size())
            return;
        if (text.substr(at, kByteOrderMark.size()) == kByteOrderMark) {
            sink(kByteOrderMarkReference);
            at += kByteOrderMark.size();
        } else if (text[at] == kByteOrderMark[0]) {
            sink(text.substr(at++, 1));
        } else {
            sink(EntityOf(text[at++]));
        }
    }
}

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

void XMLText::PutBeyondRoom(const char* text, size_t length)
{
    if (mLength < mRoom)
        memcpy(mBuffer + mLength, text, std::min(length, mRoom - mLength));
}

void XMLText::Escaped(std::string_view text)
{
    EscapeInto(text, [this](std::string_view piece) { Put(piece); });
}

void XMLText::AppendEscaped(std::string& to, std::string_view text)
{
    EscapeInto(text, [&to](std::string_view piece) { to.append(piece); });
}

size_t XMLText::Finish()
{
    if (mBuffer != nullptr && mHasRoom)
        mBuffer[mLength < mRoom ? mLength : mRoom] = 0;
    return mLength;
}

}  // namespace lh
