// UXMLText.cpp — the text of a Mini-XML tree in Mini-XML's own form, copied a run at a time.
#include "layouthost/LHXMLText.h"

#include <cstdio>
#include <cstring>

namespace lh {

namespace {

class TextOut {
public:
    TextOut(char* buffer, int size)
        : mBuffer(buffer), mRoom(size > 0 ? static_cast<size_t>(size) - 1 : 0), mHasRoom(size > 0)
    {
    }

    void Put(const char* text, size_t length)
    {
        if (length == 0)
            return;
        if (mLength < mRoom) {
            const size_t kept = length < mRoom - mLength ? length : mRoom - mLength;
            memcpy(mBuffer + mLength, text, kept);
        }
        mLength += length;
        mLineEmpty = false;
    }
    void Put(const char* text) { Put(text, strlen(text)); }
    void Put(char c) { Put(&c, 1); }

    // The text with &, <, > and " as entities.
    void Escaped(const char* text)
    {
        for (;;) {
            const size_t plain = strcspn(text, "&<>\"");
            Put(text, plain);
            text += plain;
            switch (*text) {
            case 0:
                return;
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
            ++text;
        }
    }

    // Text of the whitespace callback: a line ends only at its newlines (elsewhere, as in
    // Mini-XML, a newline inside a value or text does not count as the end of a line).
    void Whitespace(const char* text)
    {
        const size_t length = strlen(text);
        if (length == 0)
            return;
        Put(text, length);
        mLineEmpty = text[length - 1] == '\n';
    }

    // Whether the current line holds something.
    bool InLine() const { return !mLineEmpty; }

    // Ends the text; its whole length.
    int Finish()
    {
        if (mBuffer != nullptr && mHasRoom)
            mBuffer[mLength < mRoom ? mLength : mRoom] = 0;
        return static_cast<int>(mLength);
    }

private:
    char* mBuffer;
    size_t mRoom;   // bytes kept before the ending zero
    bool mHasRoom;  // room for the ending zero at least
    size_t mLength = 0;
    bool mLineEmpty = true;
};

using Whitespace = const char* (*)(mxml_node_t*, int);

void WriteWhitespace(TextOut& out, mxml_node_t* node, int where, Whitespace whitespace)
{
    if (whitespace == nullptr)
        return;
    if (const char* text = whitespace(node, where))
        out.Whitespace(text);
}

// Writes the start of an element: its whitespace, its tag and attributes; true when it has
// content, whose end is then still to be written.
bool WriteStart(TextOut& out, mxml_node_t* node, Whitespace whitespace)
{
    WriteWhitespace(out, node, MXML_WS_BEFORE_OPEN, whitespace);
    const char* name = mxmlGetElement(node);
    out.Put('<');
    out.Put(name);
    const int attributes = mxmlElementGetAttrCount(node);
    for (int i = 0; i < attributes; ++i) {
        const char* attribute = nullptr;
        const char* value = mxmlElementGetAttrByIndex(node, i, &attribute);
        out.Put(' ');
        out.Put(attribute != nullptr ? attribute : "");
        if (value != nullptr) {
            out.Put("=\"", 2);
            out.Escaped(value);
            out.Put('"');
        }
    }
    const bool special = name[0] == '!' || name[0] == '?';
    if (mxmlGetFirstChild(node) != nullptr) {
        out.Put('>');
        WriteWhitespace(out, node, MXML_WS_AFTER_OPEN, whitespace);
        return true;
    }
    out.Put(special ? ">" : " />");
    WriteWhitespace(out, node, MXML_WS_AFTER_OPEN, whitespace);
    return false;
}

void WriteEnd(TextOut& out, mxml_node_t* node, Whitespace whitespace)
{
    const char* name = mxmlGetElement(node);
    if (name[0] == '!' || name[0] == '?')
        return;
    WriteWhitespace(out, node, MXML_WS_BEFORE_CLOSE, whitespace);
    out.Put("</", 2);
    out.Escaped(name);
    out.Put('>');
    WriteWhitespace(out, node, MXML_WS_AFTER_CLOSE, whitespace);
}

// Writes a node that is not an element.
void WriteLeaf(TextOut& out, mxml_node_t* node)
{
    char number[64];
    switch (mxmlGetType(node)) {
    case MXML_OPAQUE:
        out.Escaped(mxmlGetOpaque(node));
        break;
    case MXML_TEXT: {
        int space = 0;
        const char* text = mxmlGetText(node, &space);
        if (space && out.InLine())
            out.Put(' ');
        out.Escaped(text != nullptr ? text : "");
        break;
    }
    case MXML_INTEGER:
    case MXML_REAL:
        // Numbers after another node are parted from it by a space.
        if (mxmlGetPrevSibling(node) != nullptr)
            out.Put(' ');
        if (mxmlGetType(node) == MXML_INTEGER)
            snprintf(number, sizeof number, "%d", mxmlGetInteger(node));
        else
            snprintf(number, sizeof number, "%f", mxmlGetReal(node));
        out.Put(number);
        break;
    default:
        break;
    }
}

}  // namespace

int WriteXMLText(mxml_node_t* top, char* buffer, int size, Whitespace whitespace)
{
    TextOut out(buffer, size);
    // Down the tree and back, without recursion: node is the one to write next.
    mxml_node_t* node = top;
    while (node != nullptr) {
        bool descend = false;
        if (mxmlGetType(node) == MXML_ELEMENT)
            descend = WriteStart(out, node, whitespace);
        else
            WriteLeaf(out, node);
        if (descend) {
            node = mxmlGetFirstChild(node);
            continue;
        }
        // Up to the first node along the way that has a next sibling, ending each element left.
        while (node != top) {
            mxml_node_t* next = mxmlGetNextSibling(node);
            if (next != nullptr) {
                node = next;
                break;
            }
            node = mxmlGetParent(node);
            WriteEnd(out, node, whitespace);
        }
        if (node == top)
            break;
    }
    if (out.InLine())
        out.Put('\n');
    return out.Finish();
}

}  // namespace lh
