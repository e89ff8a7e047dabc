// test_tagged_text.cpp — the fix-ups of tagged text before an import (headers and the
// paragraph-style placeholder) and the anchored-box tags read from text.
#include <gtest/gtest.h>

#include "TaggedText.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"

namespace {

lh::HostString Text(const std::string& utf8)
{
    return lh::HostString::FromUTF8(utf8);
}

TEST(TaggedTextFixUps, HeadersAndThePlaceholderAreAddedOnlyWhereMissing)
{
    struct Case {
        std::string text;
        short unicode;
        std::string want;
    };
    const Case cases[] = {
        {"plain", 0, "<ASCII-MAC>\r<ParaStyleCur:>plain"},
        {"plain", 1, "<UNICODE-MAC>\n<ParaStyleCur:>plain"},
        {"<ASCII-MAC>\r<ParaStyle:Body>x", 0, "<ASCII-MAC>\r<ParaStyle:Body>x"},
        {"<ASCII-WIN>\r\n<ParaStyle:Body>x", 0, "<ASCII-WIN>\r\n<ParaStyle:Body>x"},
        {"<ASCII-WIN>\r\n<CharStyle:a>x", 0, "<ASCII-WIN>\r\n<ParaStyleCur:><CharStyle:a>x"},
        {"<ASCII-MAC>\r<Version:5><CharStyle:a>x", 0, "<ASCII-MAC>\r<Version:5><CharStyle:a>x"},
        {"<Version:5>x", 0, "<ASCII-MAC>\r<Version:5>x"},
        // A Unicode header with the wrong line end stays and gets a MAC header in front.
        {"<UNICODE-MAC>\r<ParaStyle:B>x", 1, "<UNICODE-MAC>\n<ParaStyleCur:><UNICODE-MAC>\r<ParaStyle:B>x"},
    };
    for (const Case& c : cases) {
        lh::HostString text = Text(c.text);
        CTaggedText::FixMissingHeader(text, c.unicode);
        EXPECT_EQ(text.GetUTF8(), c.want) << c.text;
    }
}

TEST(TaggedTextFixUps, AHeaderWithTheWrongLineEndIsRewritten)
{
    struct Case {
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"<ASCII-WIN>\n<ParaStyle:Body>x", "<ASCII-WIN>\r\n<ParaStyle:Body>x"},
        {"<ASCII-WIN>\r\n<ParaStyle:Body>x", "<ASCII-WIN>\r\n<ParaStyle:Body>x"},  // right already
        {"<ASCII-WIN> plain text", "<ASCII-WIN> plain text"},                        // no tag follows
        {"<ASCII-MAC>\r<ParaStyle:Body>x", "<ASCII-MAC>\r<ParaStyle:Body>x"},        // another key
    };
    for (const Case& c : cases) {
        lh::HostString text = Text(c.text);
        CTaggedText::FixHeader(text, Text("<ASCII-WIN>"), lh::HostString(kTagHeadAscWin));
        EXPECT_EQ(text.GetUTF8(), c.want) << c.text;
    }
}

class StyleCurTest : public plugin_test::FreshHost {};

TEST_F(StyleCurTest, ThePlaceholderTakesTheParagraphStyleAtTheIndex)
{
    lh::Database* db = lh::Application::Get().NewDocument("styles");
    lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
    lh::UID frame = lh::CreateTextFrame(*db, layer, {10, 10, 200, 200});
    lh::UIDRef story{db, db->Get(frame)->story};
    db->Get(story.uid)->paragraphs = {{"Head", u"Title"}, {"Body", u"text"}};

    lh::HostString text = Text("<ASCII-MAC>\r<ParaStyleCur:>x <ParaStyleCur:>");
    CTaggedText::ProcessStyleCurTag(text, story, 7);
    EXPECT_EQ(text.GetUTF8(), "<ASCII-MAC>\r<ParaStyle:Body>x <ParaStyleCur:>");
    lh::HostString again = Text("<ParaStyleCur:>");
    CTaggedText::ProcessStyleCurTag(again, story, 5);  // the return ends the first paragraph
    EXPECT_EQ(again.GetUTF8(), "<ParaStyle:Head>");

    db->Get(story.uid)->paragraphs[1].style.clear();
    for (lh::UIDRef where : {story, lh::UIDRef()}) {
        lh::HostString unchanged = Text("<ParaStyleCur:>");
        CTaggedText::ProcessStyleCurTag(unchanged, where, 7);
        EXPECT_EQ(unchanged.GetUTF8(), "<ParaStyleCur:>");
    }
}

class AnchBoxTagsTest : public plugin_test::FreshHost {};

TEST_F(AnchBoxTagsTest, FieldsAreReadWithUnitsAndOptions)
{
    CTaggedText tagged;
    std::vector<CTolvTagItem>& tags =
        tagged.CollectAnchBoxTags(Text("a ANCHBOX_1(pict,72pt,1in,:Pics:a.tif,prop | embed,7)captionBOXEND b"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].picture, 1);
    EXPECT_DOUBLE_EQ(tags[0].width, 72);
    EXPECT_DOUBLE_EQ(tags[0].height, 72);
    EXPECT_EQ(tags[0].filePath.GetUTF8(), ":Pics:a.tif");
    EXPECT_EQ(tags[0].adjustOption, 1);
    EXPECT_EQ(tags[0].embed, 1);
    EXPECT_EQ(tags[0].number, 7);
    EXPECT_EQ(tags[0].tagStart, 2);
    EXPECT_EQ(tags[0].tagEnd, 66);
}

TEST_F(AnchBoxTagsTest, OptionsAndMalformedTagsEndTheParseWhereTheyShould)
{
    struct Case {
        std::string text;
        std::vector<std::vector<int32_t>> want;  // picture, adjust option, embed, number
    };
    const Case cases[] = {
        {"ANCHBOX_1(PICT,10,10,,SIZEV,1)BOXEND", {{1, 8, 0, 1}}},
        {"ANCHBOX_1(PICT,10,10,,SIZEH|PROP|EMBED,2)BOXEND", {{1, 1, 0, 2}}},  // two items at most
        {"ANCHBOX_1(PICT,10,10,,word,3)BOXEND", {{1, 32, 0, 3}}},
        {"ANCHBOX_1(text,10,10,,MOVETOP,4)BOXEND", {{0, 2, 0, 4}}},
        {"ANCHBOX_1(TEXT,10,10,,movebottom,5)BOXEND", {{0, 2, 0, 5}}},
        {"ANCHBOX_1(TEXT,10,10,,MOVEBOTTOM ,6)BOXEND", {{0, 0, 0, 6}}},
        {"ANCHBOX_1(TEXT,10,10,,,1)xBOXEND ANCHBOX_1(PICT,0,10,,,2)BOXEND ANCHBOX_1(PICT,5,5,,,3)BOXEND", {{0, 0, 0, 1}}},
        {"ANCHBOX_1(TEXT,10,10,,,1)BOXEND ANCHBOX_1(PICT,10,10,,)BOXEND", {{0, 0, 0, 1}}},
        {"ANCHBOX_1(TEXT,10,abc,,,1)BOXEND", {}},
        {"ANCHBOX_1(TEXT,10,10,,,1) no end", {}},
        {"ANCHBOX_1 TEXT,10,10,,,1)BOXEND", {}},
    };
    CTaggedText tagged;
    for (const Case& c : cases) {
        std::vector<CTolvTagItem>& tags = tagged.CollectAnchBoxTags(Text(c.text));
        std::vector<std::vector<int32_t>> got;
        for (const CTolvTagItem& t : tags)
            got.push_back({t.picture, t.adjustOption, t.embed, t.number});
        EXPECT_EQ(got, c.want) << c.text;
    }
}

}  // namespace
