// test_xml_text.cpp — the XML text writer of document files: its lines and indentation,
// elements with and without content, inline content, entities, and short room.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHXMLText.h"

namespace {

// A small text of every form the writer writes.
void WriteSample(lh::XMLText& out)
{
    out.Declaration();
    out.Start("doc");
    out.Attr("name", "A&B <\"x\"> 'y' \xC3\xA9\t\x01");
    out.NumberAttr("n", -12);
    out.Start("empty");
    out.PlainAttr("v", "1 2");
    out.End("empty");
    out.Start("list");
    out.Start("item");
    out.BeginAttr("hex");
    out.Plain("0A", 2);
    out.Plain('F');
    out.EndAttr();
    out.End("item");
    out.End("list");
    out.Start("p", true);
    out.Attr("style", "s");
    out.Text("a < b & c > \"d\"\n  e ");
    out.Start("anchor");
    out.End("anchor");
    out.Start("b");
    out.Text("");
    out.End("b");
    out.End("p");
    out.Start("p", true);
    out.End("p");
    out.Start("q", true);
    out.Text("");
    out.End("q");
    out.End("doc");
}

const std::string kSample =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<doc name=\"A&amp;B &lt;&quot;x&quot;&gt; 'y' \xC3\xA9\t\x01\" n=\"-12\">\n"
    "  <empty v=\"1 2\" />\n"
    "  <list>\n"
    "    <item hex=\"0AF\" />\n"
    "  </list>\n"
    "  <p style=\"s\">a &lt; b &amp; c &gt; &quot;d&quot;\n  e <anchor /><b></b></p>\n"
    "  <p />\n"
    "  <q></q>\n"
    "</doc>\n";

std::string Written(size_t room, size_t* length)
{
    std::vector<char> buffer(room + 1, '#');
    lh::XMLText out(buffer.data(), room);
    WriteSample(out);
    *length = out.Finish();
    EXPECT_EQ(buffer[room], '#') << "nothing written past the room";
    return room == 0 ? std::string() : std::string(buffer.data(), std::min(*length, room - 1));
}

TEST(XMLText, OneElementALineIndentedWithEntitiesAndInlineContentAsItIs)
{
    size_t length = 0;
    EXPECT_EQ(Written(4096, &length), kSample);
    EXPECT_EQ(length, kSample.size());
}

// Short room keeps what fits, ended by a zero byte, and still gives the whole length; no room
// at all writes nothing.
TEST(XMLText, ShortRoomKeepsThePartThatFitsAndTellsTheWholeLength)
{
    for (size_t room : {kSample.size() + 1, kSample.size(), size_t(50), size_t(1)}) {
        std::vector<char> buffer(room + 1, '#');
        lh::XMLText out(buffer.data(), room);
        WriteSample(out);
        EXPECT_EQ(out.Finish(), kSample.size()) << room;
        EXPECT_EQ(std::string(buffer.data(), room - 1), kSample.substr(0, room - 1)) << room;
        EXPECT_EQ(buffer[room - 1], '\0') << room;
        EXPECT_EQ(buffer[room], '#') << room;
    }
    lh::XMLText none(nullptr, 0);
    WriteSample(none);
    EXPECT_EQ(none.Finish(), kSample.size());
    // Nor does an element that is the first thing written.
    lh::XMLText bare(nullptr, 0);
    bare.Start("e");
    bare.End("e");
    EXPECT_EQ(bare.Finish(), std::string("<e />\n").size());
}

// Elements nested deeper than a document may be are indented as deep as it may be.
TEST(XMLText, IndentationStopsAtTheDeepestLevelADocumentMayHave)
{
    const int levels = lh::kMaxDocumentDepth + 2;
    std::string want;
    for (int level = 0; level < levels; ++level)
        want += (level == 0 ? "" : "\n" + std::string(2 * std::min(level, lh::kMaxDocumentDepth), ' ')) + "<e>";
    want.replace(want.size() - 3, 3, "<e />");
    for (int level = levels - 1; level-- > 0;)
        want += (level == 0 ? "\n" : "\n" + std::string(2 * std::min(level, lh::kMaxDocumentDepth), ' ')) + "</e>";
    want += "\n";
    std::vector<char> buffer(want.size() + 100);
    lh::XMLText out(buffer.data(), buffer.size());
    for (int level = 0; level < levels; ++level)
        out.Start("e");
    for (int level = 0; level < levels; ++level)
        out.End("e");
    EXPECT_EQ(std::string(buffer.data(), out.Finish()), want);
}

}  // namespace
