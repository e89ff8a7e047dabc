// LHXMLText.h — an XML text written element by element straight into the caller's room, in
// the document file's form: one element a line, indented two spaces a level below the top
// element, an element without content closed in its start tag, inline content kept as it is.
#pragma once
#include <cstddef>
#include <cstring>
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
    void Start(std::string_view name, bool inlineContent = false);
    // An attribute of the element just started, its value with &, <, > and " as entities.
    void Attr(std::string_view name, std::string_view value);
    // An attribute whose value holds none of &, <, > or " (numbers, hexadecimal), as it is.
    void PlainAttr(std::string_view name, std::string_view value);
    void NumberAttr(std::string_view name, long long value);
    // An attribute whose value the caller writes with Plain between the two calls.
    void BeginAttr(std::string_view name);
    void EndAttr() { Put('"'); }
    // Text as it is: for parts of a value that need no entities.
    void Plain(const char* text, size_t length) { Put(text, length); }
    void Plain(char c) { Put(c); }
    // Content of the element started last (or still open), with &, <, > and " as entities.
    // Even an empty text makes the element one with content.
    void Text(std::string_view text);
    // Ends the element started last, whose name is given again; after the top element, the
    // line ends.
    void End(std::string_view name);
    // Ends the kept text with a zero byte; the length of the whole text.
    size_t Finish();

private:
    void Put(const char* text, size_t length)
    {
        if (mLength < mRoom)
            memcpy(mBuffer + mLength, text, length < mRoom - mLength ? length : mRoom - mLength);
        mLength += length;
    }
    void Put(char c)
    {
        if (mLength < mRoom)
            mBuffer[mLength] = c;
        ++mLength;
    }
    void Put(std::string_view text) { Put(text.data(), text.size()); }
    void Escaped(std::string_view text);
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
