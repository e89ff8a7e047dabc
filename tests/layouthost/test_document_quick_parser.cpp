// test_document_quick_parser.cpp — the host's quick parser of a document file's plain XML form
// reads what Mini-XML reads: the same document or the same error, on every text, whichever of
// the two reads it; and it reads the writer's form itself, leaving other forms to Mini-XML.
#include "lh_test_support.h"

#include <dirent.h>

#include <fstream>
#include <sstream>

using namespace lh;

namespace {

class DocumentQuickParser : public lh_test::HostTest {
protected:
    void TearDown() override
    {
        lh_testing::ReadDocumentsThroughMiniXMLOnly(false);
        lh_test::HostTest::TearDown();
    }
};

struct Outcome {
    ErrorCode result;
    std::string error;
    std::string saved;  // the document written again, when it was read
    bool quick;
};

Outcome ReadWith(const std::string& text, bool miniXMLOnly)
{
    lh_testing::ReadDocumentsThroughMiniXMLOnly(miniXMLOnly);
    Database db;
    Outcome o;
    o.result = ReadDocument(text, db, &o.error);
    o.quick = lh_testing::LastDocumentReadByQuickParser();
    if (o.result == kSuccess)
        o.saved = WriteDocument(db);
    lh_testing::ReadDocumentsThroughMiniXMLOnly(false);
    return o;
}

// Reads text both ways; both must give the same document or the same error. The outcome of
// the default read.
Outcome ExpectReadersAgree(const std::string& text, const std::string& label)
{
    const Outcome mini = ReadWith(text, true);
    const Outcome both = ReadWith(text, false);
    EXPECT_FALSE(mini.quick) << label;
    EXPECT_EQ(both.result, mini.result) << label << ": " << both.error << " / " << mini.error;
    EXPECT_EQ(both.error, mini.error) << label;
    EXPECT_EQ(both.saved, mini.saved) << label;
    return both;
}

std::string Document(const std::string& layerAttrs, const std::string& paragraph = "x")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<document nextUID=\"30\">\n  <layers><layer uid=\"10\" " + layerAttrs +
           "/></layers>\n  <stories><story uid=\"20\"><p>" + paragraph + "</p></story></stories>\n</document>\n";
}

std::string LayerName(const std::string& text)
{
    Database db;
    std::string error;
    if (ReadDocument(text, db, &error) != kSuccess || db.Root().layers.empty())
        return "(not read: " + error + ")";
    return db.Get(db.Root().layers[0])->name;
}

std::string ParagraphUTF8(const std::string& text)
{
    Database db;
    std::string error;
    if (ReadDocument(text, db, &error) != kSuccess)
        return "(not read: " + error + ")";
    const Object* story = db.Get(20);
    if (story == nullptr || story->paragraphs.empty())
        return "(no paragraph)";
    return WideToUTF8(story->paragraphs[0].text);
}

std::string FileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> LhdFilesIn(const std::string& folder)
{
    std::vector<std::string> out;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return out;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".lhd") == 0)
            out.push_back(folder + "/" + name);
    }
    closedir(d);
    return out;
}

}  // namespace

// The writer's own form, and the parts of it that values and text bring: references named and
// numeric, characters beyond ASCII, both quotes, attributes without a blank between them.
TEST_F(DocumentQuickParser, ReadsTheWritersFormItselfAsMiniXMLReadsIt)
{
    struct Case {
        const char* label;
        std::string layerAttrs;
        std::string paragraph;
        std::string wantName;
        std::string wantText;
    };
    const Case cases[] = {
        {"plain", "name=\"Pictures\" visible=\"1\"", "Some text", "Pictures", "Some text"},
        {"named references", "name=\"A &amp; B &lt;&gt; &quot;q&quot; &apos;s\"", "1 &lt; 2 &amp;&amp; 3 &gt; 2", "A & B <> \"q\" 's",
         "1 < 2 && 3 > 2"},
        {"numeric references", "name=\"&#65;&#x42;&#xe9;&#8364;&#x1F600;\"", "&#x9;tab&#10;", "AB\u00e9\u20ac\U0001F600",
         "\ttab\n"},
        {"characters beyond ASCII", "name=\"\u00c7a \u2014 \U0001F600\"", "\u00e9t\u00e9 \u2014 \U0001F600", "\u00c7a \u2014 \U0001F600",
         "\u00e9t\u00e9 \u2014 \U0001F600"},
        {"single quotes, no blank between", "name='It \"is\"'visible=\"1\"", "  blanks kept  ", "It \"is\"", "  blanks kept  "},
        {"blanks and line breaks in a tag", "\n    name=\"Two\tlines\n\"\n", "line one\nline two", "Two\tlines\n",
         "line one\nline two"},
    };
    for (const Case& c : cases) {
        const std::string text = Document(c.layerAttrs, c.paragraph);
        const Outcome o = ExpectReadersAgree(text, c.label);
        EXPECT_EQ(o.result, kSuccess) << c.label << ": " << o.error;
        EXPECT_TRUE(o.quick) << c.label;
        EXPECT_EQ(LayerName(text), c.wantName) << c.label;
        EXPECT_EQ(ParagraphUTF8(text), c.wantText) << c.label;
    }
}

// Every other form is left to Mini-XML, which reads it or names its fault as it always did.
TEST_F(DocumentQuickParser, LeavesEveryOtherFormToMiniXML)
{
    const std::pair<const char*, std::string> cases[] = {
        {"a comment", Document("name=\"A\"", "x<!-- note -->y")},
        {"a CDATA section", Document("name=\"A\"", "<![CDATA[kept out]]>")},
        {"an HTML entity", Document("name=\"A&nbsp;B\"")},
        {"an entity without its end", Document("name=\"A&amp B\"")},
        {"an unknown entity", Document("name=\"&bogus;\"")},
        {"a control character by reference", Document("name=\"A&#1;B\"")},
        {"a reference to nothing", Document("name=\"&#x;\"")},
        {"a capital X reference", Document("name=\"&#X41;\"")},
        {"a raw control character", Document("name=\"A\x01" "B\"")},
        {"a vertical tab between attributes", Document("name=\"A\"\vvisible=\"1\"")},
        {"a byte order mark", "\xef\xbb\xbf" + Document("name=\"A\"")},
        {"a byte order mark in a value", Document("name=\"A\xef\xbb\xbf" "B\"")},
        {"an unquoted value", Document("name=A")},
        {"blanks around =", Document("name = \"A\"")},
        {"an attribute named twice", Document("name=\"A\" name=\"B\"")},
        {"an attribute without a value", Document("name=\"A\" visible")},
        {"text between elements", "<document nextUID=\"30\">stray<layers/></document>"},
        {"a declaration inside", "<document nextUID=\"30\"><?pi here?><layers/></document>"},
        {"a blank in an end tag", "<document nextUID=\"30\"><layers></layers ></document>"},
        {"a tag name of another form", "<document nextUID=\"30\"><layers/><x\xc3\xa9/></document>"},
        {"an unread fault", Document("name=\"A\" visible=\"7\"")},
        {"an HTML entity in a paragraph", Document("name=\"A\"", "A&nbsp;B")},
        {"a control character by reference in a paragraph", Document("name=\"A\"", "A&#1;B")},
        {"a raw control character in a paragraph", Document("name=\"A\"", "A\x01" "B")},
    };
    for (const auto& [label, text] : cases) {
        const Outcome o = ExpectReadersAgree(text, label);
        EXPECT_FALSE(o.quick) << label;
    }
    // Two of them by their exact outcome.
    EXPECT_EQ(LayerName(Document("name=\"A&nbsp;B\"")), "A\u00a0B");
    EXPECT_EQ(ReadWith(Document("name=\"A\" visible=\"7\""), false).error,
              "line 3: visible must be a whole number from 0 to 1: \"7\"");
}

// Every document file of the tests and of the fuzz target's seeds, and each saved again.
TEST_F(DocumentQuickParser, EveryDocumentFileOfTheTestsReadsAlike)
{
    std::vector<std::string> files = LhdFilesIn(lh_test::FixturePath(""));
    for (const std::string& f : LhdFilesIn(lh_test::FixturePath("saved")))
        files.push_back(f);
    const size_t fixtures = files.size();
    for (const std::string& f : LhdFilesIn(lh_test::FixturePath("../../fuzz/corpus/lhd_document")))
        files.push_back(f);
    ASSERT_GT(fixtures, 5u);
    ASSERT_GT(files.size(), fixtures + 10);
    for (const std::string& f : files) {
        const Outcome o = ExpectReadersAgree(FileText(f), f);
        if (o.result == kSuccess) {
            const Outcome again = ExpectReadersAgree(o.saved, f + ", saved");
            EXPECT_TRUE(again.quick) << f << ", saved";
        }
    }
}

// A story's paragraph text, anchors and inline frames, and a spread of frames, as the writer
// writes them, are read by the quick parser to the document they came from.
TEST_F(DocumentQuickParser, ASampleDocumentSavedIsReadBackWhole)
{
    auto db = LoadSample();
    db->Get(70)->paragraphs[0].text = u"\u00c7a \u2014 <b> & \"q\" \U0001F600";
    const std::string text = WriteDocument(*db);
    Database again;
    std::string error;
    ASSERT_EQ(ReadDocument(text, again, &error), kSuccess) << error;
    EXPECT_TRUE(lh_testing::LastDocumentReadByQuickParser());
    EXPECT_TRUE(again.Content().objects == db->Content().objects);
    EXPECT_TRUE(again.Root() == db->Root());
    EXPECT_EQ(WriteDocument(again), text);
}

// A spread of thousands of elements held at once, values and a paragraph longer than any
// piece of the parser's own storage, and many of them one after the other: the quick parser
// reads it as Mini-XML does.
TEST_F(DocumentQuickParser, ALargeSpreadAndLongValuesReadAlike)
{
    std::string text = "<?xml version=\"1.0\"?>\n<document nextUID=\"100000\">\n<layers><layer uid=\"2\" name=\"L\"/></layers>\n"
                       "<spreads><spread uid=\"3\" spreadLayers=\"5\"><page uid=\"4\" w=\"600\" h=\"800\"/>\n";
    const std::string longFact(70000, 'f');
    const std::string words = "word &amp; \u00e9 &#x41; ";
    std::string paragraph;
    for (int k = 0; k < 9000; ++k)
        paragraph += words;
    int uid = 10;
    for (int k = 0; k < 900; ++k) {
        const std::string dir = "/srv/pictures/" + std::string(static_cast<size_t>(100 + k % 150), 'd') + "/";
        const int u = uid;
        uid += 4;
        text += "<group uid=\"" + std::to_string(u) + "\" layer=\"2\"><frame uid=\"" + std::to_string(u + 1) +
                "\" bounds=\"0 0 10 10\"><image uid=\"" + std::to_string(u + 2) + "\" width=\"" +
                (k == 450 ? longFact : std::to_string(k)) + "\"><link uid=\"" + std::to_string(u + 3) + "\" path=\"" + dir +
                "pic" + std::to_string(k) + ".tif\"/></image></frame></group>\n";
    }
    text += "</spread></spreads>\n<stories><story uid=\"" + std::to_string(uid) + "\"><p>" + paragraph + "</p><p>" +
            words + "</p></story></stories>\n</document>\n";
    const Outcome o = ExpectReadersAgree(text, "large");
    EXPECT_EQ(o.result, kSuccess) << o.error;
    EXPECT_TRUE(o.quick);
    EXPECT_GE(lh_testing::MostDocumentElementsHeldInRead(), 3600);
    Database db;
    std::string error;
    ASSERT_EQ(ReadDocument(text, db, &error), kSuccess) << error;
    const Object* link = db.Get(10 + 4 * 899 + 3);
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->path, "/srv/pictures/" + std::string(100 + 899 % 150, 'd') + "/pic899.tif");
    EXPECT_EQ(WideToUTF8(db.Get(uid)->paragraphs[0].text).size(), 9000u * strlen("word & \u00e9 A "));
}

// A document of groups nested `groups` deep in a spread, a frame in the innermost.
std::string NestedGroups(int groups)
{
    std::string text = "<document nextUID=\"900\"><layers><layer uid=\"2\" name=\"L\"/></layers><spreads><spread uid=\"3\" spreadLayers=\"4\">";
    for (int k = 0; k < groups; ++k)
        text += "<group uid=\"" + std::to_string(10 + k) + "\"" + (k == 0 ? " layer=\"2\"" : "") + ">";
    text += "<frame uid=\"800\" bounds=\"0 0 10 10\"/>";
    for (int k = 0; k < groups; ++k)
        text += "</group>";
    return text + "</spread></spreads></document>";
}

// The quick parser reads first, before the text's structure is checked: it refuses every text
// whose structure is unsound, which is then refused as it always was, by its first fault.
TEST_F(DocumentQuickParser, RefusesEveryTextOfUnsoundStructure)
{
    struct Case {
        const char* label;
        std::string text;
        const char* wantError;
    };
    const char nulBetween[] = "<document nextUID=\"30\">\0layers/></document>";
    const Case cases[] = {
        {"a second document element", "<document nextUID=\"30\"><layers/></document>\n<document/>",
         "line 2: a second document element <document>"},
        {"elements nested too deep", NestedGroups(62), "line 1: elements nested deeper than 64"},
        {"a NUL byte between elements", std::string(nulBetween, sizeof nulBetween - 1), "line 1: a NUL byte in the text"},
        {"a NUL byte in a value", Document(std::string("name=\"A\0B\"", 10)), "line 3: a NUL byte in the text"},
        {"UTF-8 that is not valid", Document("name=\"A\xff\""), "line 3: the text is not valid UTF-8"},
        {"a byte that only continues a character, among the last bytes", "<document nextUID=\"30\" n=\"\x80\"/>",
         "line 1: the text is not valid UTF-8"},
        {"an end tag of another name of the same length", "<document nextUID=\"30\">\n<layers></layerz>\n</document>",
         "line 2: </layerz> closes <layers> of line 2"},
        {"an element never closed", "<document nextUID=\"30\">\n<layers>\n</document>", "line 3: </document> closes <layers> of line 2"},
        {"text outside the document element", "x<document nextUID=\"30\"/>", "line 1: text outside the document element"},
        {"no document element", "  \n", "no document element"},
    };
    for (const Case& c : cases) {
        const Outcome o = ExpectReadersAgree(c.text, c.label);
        EXPECT_FALSE(o.quick) << c.label;
        EXPECT_EQ(o.error, c.wantError) << c.label;
    }
    // Nested as deep as allowed, the same document is read by the quick parser.
    const Outcome deepest = ExpectReadersAgree(NestedGroups(61), "nested as deep as allowed");
    EXPECT_EQ(deepest.result, kSuccess) << deepest.error;
    EXPECT_TRUE(deepest.quick);
}
