// test_xml_text.cpp — the text of a Mini-XML tree as the document writer writes it: Mini-XML's
// own form, the whitespace callback's places, short room, and siblings the callback adds.
#include <mxml.h>

#include <string>
#include <utility>
#include <vector>

#include "layouthost/LHXMLText.h"

namespace {

std::vector<std::pair<std::string, int>> gCalls;  // (element, where) in the order asked

const char* Indent(mxml_node_t* node, int where)
{
    gCalls.emplace_back(mxmlGetElement(node), where);
    if (where == MXML_WS_BEFORE_OPEN || where == MXML_WS_AFTER_CLOSE)
        return "\n";
    return nullptr;
}

std::string Text(mxml_node_t* top, const char* (*whitespace)(mxml_node_t*, int), int room = 4096)
{
    std::vector<char> buffer(static_cast<size_t>(room) + 1, '#');
    const int length = lh::WriteXMLText(top, buffer.data(), room, whitespace);
    EXPECT_EQ(buffer[static_cast<size_t>(room)], '#') << "nothing written past the room";
    return std::string(buffer.data()) + "|" + std::to_string(length);
}

TEST(XMLText, ElementsValuesAndTextsInMiniXMLsForm)
{
    mxml_node_t* top = mxmlNewXML("1.0");
    mxml_node_t* doc = mxmlNewElement(top, "doc");
    mxmlElementSetAttr(doc, "name", "A&B <\"x\"> 'y' \xC3\xA9");
    mxmlElementSetAttr(doc, "n", "1");
    mxml_node_t* p = mxmlNewElement(doc, "p");
    mxmlNewOpaque(p, "a < b & c > \"d\"\n  e");
    mxmlNewElement(doc, "empty");
    mxml_node_t* words = mxmlNewElement(doc, "w");
    mxmlNewText(words, 0, "one");
    mxmlNewText(words, 1, "two");
    mxml_node_t* numbers = mxmlNewElement(doc, "n");
    mxmlNewInteger(numbers, 7);
    mxmlNewInteger(numbers, -2);
    mxmlNewReal(numbers, 1.5);
    gCalls.clear();
    const std::string expected = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                 "<doc name=\"A&amp;B &lt;&quot;x&quot;&gt; 'y' \xC3\xA9\" n=\"1\">"
                                 "<p>a &lt; b &amp; c &gt; &quot;d&quot;\n  e</p>"
                                 "<empty /><w>one two</w><n>7 -2 1.500000</n></doc>\n";
    EXPECT_EQ(Text(top, nullptr), expected + "|" + std::to_string(expected.size()));
    // The same as Mini-XML writes it (the document writer sets no wrap margin either).
    mxmlSetWrapMargin(0);
    char mini[4096];
    const int miniLength = mxmlSaveString(top, mini, sizeof mini, nullptr);
    EXPECT_EQ(Text(top, nullptr), std::string(mini) + "|" + std::to_string(miniLength));
    mxmlDelete(top);
}

TEST(XMLText, WhitespaceIsAskedAtEachPlaceInOrder)
{
    mxml_node_t* a = mxmlNewElement(MXML_NO_PARENT, "a");
    mxmlNewElement(a, "b");
    mxml_node_t* c = mxmlNewElement(a, "c");
    mxmlNewOpaque(c, "t");
    gCalls.clear();
    EXPECT_EQ(Text(a, Indent), "\n<a>\n<b />\n<c>t</c>\n</a>\n|25");
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", MXML_WS_BEFORE_OPEN}, {"a", MXML_WS_AFTER_OPEN},   {"b", MXML_WS_BEFORE_OPEN},
        {"b", MXML_WS_AFTER_OPEN},  {"c", MXML_WS_BEFORE_OPEN},  {"c", MXML_WS_AFTER_OPEN},
        {"c", MXML_WS_BEFORE_CLOSE}, {"c", MXML_WS_AFTER_CLOSE}, {"a", MXML_WS_BEFORE_CLOSE},
        {"a", MXML_WS_AFTER_CLOSE}};
    EXPECT_EQ(gCalls, expected);
    mxmlDelete(a);
}

// Short room keeps what fits, ended by a zero byte, and still gives the whole length; no room
// at all writes nothing.
TEST(XMLText, ShortRoomKeepsThePartThatFitsAndTellsTheWholeLength)
{
    mxml_node_t* a = mxmlNewElement(MXML_NO_PARENT, "a");
    mxmlNewOpaque(a, "x&y");
    const struct {
        int room;
        const char* text;
    } cases[] = {{100, "<a>x&amp;y</a>\n"}, {16, "<a>x&amp;y</a>\n"}, {15, "<a>x&amp;y</a>"}, {6, "<a>x&"}, {1, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(Text(a, nullptr, c.room), std::string(c.text) + "|15") << "room " << c.room;
    EXPECT_EQ(lh::WriteXMLText(a, nullptr, 0, nullptr), 15);
    mxmlDelete(a);
}

// What the callback adds after an element, once the element is written, is written next.
mxml_node_t* gList = nullptr;
int gMade = 0;

const char* AddAnother(mxml_node_t* node, int where)
{
    if (where == MXML_WS_AFTER_OPEN && mxmlGetParent(node) == gList && ++gMade < 3)
        mxmlNewElement(gList, ("s" + std::to_string(gMade)).c_str());
    return nullptr;
}

TEST(XMLText, ASiblingTheCallbackAddsIsWrittenNext)
{
    gList = mxmlNewElement(MXML_NO_PARENT, "list");
    mxmlNewElement(gList, "s0");
    gMade = 0;
    EXPECT_EQ(Text(gList, AddAnother), "<list><s0 /><s1 /><s2 /></list>\n|32");
    mxmlDelete(gList);
}

}  // namespace
