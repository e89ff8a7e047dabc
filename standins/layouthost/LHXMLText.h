// LHXMLText.h — an XML text written element by element straight into the caller's room, in
// the document file's form: one element a line, indented two spaces a level below the top
// element, an element without content closed in its start tag, inline content kept as it is.
#pragma once
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace lh {

// Writes into buffer, of size bytes: the first size - 1 bytes of the text are kept, ended by
// a zero byte at Finish when size > 0; the length counts the whole text all the same, so a
// second writer with room enough writes it whole. Elements are started and ended in nested
// order by the caller, each given its attributes right after its start.
class XMLText {
public:
    XMLText(char* buffer, size_t size);
    XMLText(const XMLText&) = delete;
    XMLText& operator=(const XMLText&) = delete;

    // The declaration `<?xml version="1.0" encoding="utf-8"?>` on a line of its own.
    void Declaration();
    // Starts an element of the name, on a new line indented by its level (the first element
    // on the line it stands); an element inside inline content adds no whitespace. With
    // `inlineContent`, what the element holds is written on its line exactly as given, its
    // end tag right after it.
    void Start(std::string_view name, bool inlineContent = false)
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
    // An attribute of the element just started, its value with &, <, > and " as entities and
    // U+FEFF as a character reference.
    void Attr(std::string_view name, std::string_view value)
    {
        BeginAttr(name);
        Escaped(value);
        EndAttr();
    }
    // An attribute whose value holds none of &, <, >, " or U+FEFF (numbers, hexadecimal, a
    // text already given its entities), as it is.
    void PlainAttr(std::string_view name, std::string_view value)
    {
        if (char* at = RoomForAttr(name, value.size())) {
            Copy(at, value.data(), value.size());
            at[value.size()] = '"';
            mLength += value.size() + 1;
            return;
        }
        BeginAttr(name);
        Put(value);
        EndAttr();
    }
    void NumberAttr(std::string_view name, long long value)
    {
        constexpr size_t kMostDigits = 20;
        if (char* at = RoomForAttr(name, kMostDigits)) {
            char* end = std::to_chars(at, at + kMostDigits, value).ptr;
            *end = '"';
            mLength += static_cast<size_t>(end - at) + 1;
            return;
        }
        char digits[kMostDigits];
        PlainAttr(name, {digits, static_cast<size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits)});
    }
    // An attribute whose value the caller writes with Plain between the two calls.
    void BeginAttr(std::string_view name)
    {
        Put(' ');
        Put(name);
        Put("=\"", 2);
    }
    void EndAttr() { Put('"'); }
    // Text as it is: for parts of a value that need no entities.
    void Plain(const char* text, size_t length) { Put(text, length); }
    void Plain(char c) { Put(c); }
    // Content of the element started last (or still open), with &, <, > and " as entities and
    // U+FEFF as a character reference.
    // Even an empty text makes the element one with content.
    void Text(std::string_view text)
    {
        CloseStartTag();
        Escaped(text);
    }
    // Ends the element started last, whose name is given again; after the top element, the
    // line ends.
    void End(std::string_view name)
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
    // Ends the kept text with a zero byte; the length of the whole text.
    size_t Finish();

    // Appends text to `to` as Attr and Text write it.
    static void AppendEscaped(std::string& to, std::string_view text);

private:
    void Put(const char* text, size_t length)
    {
        if (length == 0)
            return;
        if (mLength + length <= mRoom)
            Copy(mBuffer + mLength, text, length);
        else
            PutBeyondRoom(text, length);
        mLength += length;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    void Put(char c)
    {
        if (mLength < mRoom)
            mBuffer[mLength] = c;
        ++mLength;
    }
    // Where an attribute's value goes when there is room for the attribute with a value of
    // up to `value` bytes: its name is written and counted, and the caller writes the value
    // and the closing quote there and counts them. Null when room is short.
    char* RoomForAttr(std::string_view name, size_t value)
    {
        if (mLength + name.size() + value + 4 > mRoom)
            return nullptr;
        char* at = mBuffer + mLength;
        at[0] = ' ';
        Copy(at + 1, name.data(), name.size());
        at += 1 + name.size();
        at[0] = '=';
        at[1] = '"';
        mLength += name.size() + 3;
        return at + 2;
    }
    // Copies length bytes; the short pieces most of a text is made of are copied in place
    // (two copies of a fixed size that overlap) rather than by a call.
    static void Copy(char* to, const char* from, size_t length)
    {
        if (length > 16) {
            memcpy(to, from, length);
        } else if (length >= 8) {
            CopyEnds<uint64_t>(to, from, length);
        } else if (length >= 4) {
            CopyEnds<uint32_t>(to, from, length);
        } else if (length > 0) {
            to[0] = from[0];
            to[length / 2] = from[length / 2];
            to[length - 1] = from[length - 1];
        }
    }
    // The first and the last sizeof(Word) bytes, which cover all of length bytes.
    template <class Word>
    static void CopyEnds(char* to, const char* from, size_t length)
    {
        Word first, last;
        memcpy(&first, from, sizeof first);
        memcpy(&last, from + length - sizeof last, sizeof last);
        memcpy(to, &first, sizeof first);
        memcpy(to + length - sizeof last, &last, sizeof last);
    }
    // The part of text that still fits.
    void PutBeyondRoom(const char* text, size_t length);
    void Escaped(std::string_view text);
    // A line break and two blanks a level, up to the deepest level a document may have.
    void Indent(int level);
    // The start tag still open is closed as that of an element with content.
    void CloseStartTag()
    {
        if (mStartTagOpen)
            Put('>');
        mStartTagOpen = false;
    }

    char* mBuffer;
    size_t mRoom;   // bytes kept before the ending zero
    bool mHasRoom;  // room for the ending zero at least
    size_t mLength = 0;
    int mLevel = 0;               // the level of the next element started (the top element's is 0)
    int mInlineLevel = -1;        // the level of the element whose content is inline, -1 when none is open
    bool mStartTagOpen = false;   // the start tag of the element started last still takes attributes
};

}  // namespace lh
