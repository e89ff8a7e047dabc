// test_hidden_links.cpp — hidden-link markers (written, read, found in a story and paired)
// and link tags read from text.
#include <gtest/gtest.h>

#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "InHidTxtHelper.h"
#include "TaggedText.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"

namespace {

// Exercises the marker and tag parsers at two levels. The plain tests work on strings alone: they
// build or spell out a text, parse it and compare every output. The fixture tests put markers into
// a story of a fake document, where each marker takes up one anchor character, then let a helper
// collect them into its list and look up partners in that list. A partner lookup therefore needs a
// collect call first, and all expected positions count the anchors already placed.
lh::HostString Text(const char* utf8)
{
    return lh::HostString::FromUTF8(utf8);
}

// Writes each marker and parses it back, so the two directions must agree. Open and close forms of
// a type differ by 0x20 in the fourth character: T is 0x54 and 4 is 0x34, D is 0x44 and $ is 0x24.
// A close marker drops the link string it is given.
TEST(HiddenLinkMarkers, AreWrittenWithTheKindInTheFourthCharacter)
{
    struct Case {
        short kind;
        uint32_t code;
        const char* want;
    };
    const Case cases[] = {
        {0, kDefaultLinkType, "BFQT:TOlv1\ta"},
        {1, kDefaultLinkType, "BFQ4"},
        {0, kInnerLinkType, "BFQD:TOlv1\ta"},
        {1, kInnerLinkType, "BFQ$"},
    };
    for (const Case& c : cases) {
        // The old content must be replaced, not appended to.
        lh::HostString out = Text("stale");
        CInHidTxtHelper::MakeHiddenText(Text("TOlv1\ta"), c.kind, static_cast<long>(c.code), out);
        EXPECT_EQ(out.GetUTF8(), c.want);
        lh::HostString linkString;
        short isClose = -1;
        long code = 0;
        ASSERT_EQ(CInHidTxtHelper::ParseHiddenText(out, linkString, isClose, code), 1);
        EXPECT_EQ(isClose, c.kind) << c.want;
        EXPECT_EQ(static_cast<uint32_t>(code), c.code) << c.want;
        EXPECT_EQ(linkString.GetUTF8(), c.kind == 0 ? "TOlv1\ta" : "") << c.want;
    }
}

// The legacy numbers are the decimal character codes of the fourth character: 84 is T (open) and
// 52 is 4 (close).
TEST(HiddenLinkMarkers, AreReadInTheirLegacyAndLooseForms)
{
    struct Case {
        const char* marker;
        short isClose;
        uint32_t code;
        const char* linkString;
    };
    const Case cases[] = {
        {"84:abc", 0, kDefaultLinkType, "abc"},       // legacy open
        {"52", 1, kDefaultLinkType, ""},              // legacy close
        {" +84:x", 0, kDefaultLinkType, "x"},         // white space and sign before the number
        {"BFQT", 0, kDefaultLinkType, "BFQT"},        // no colon: the whole text is the link string
        {"1BCT:z", 0, kDefaultLinkType, "z"},         // a code starting with a digit reads as legacy
        {"ab", 0, 0x61620000, "ab"},                  // a short head is padded with zero bytes
        {"", 0, 0, ""},
        {"99999999999999999999999:q", 1, kDefaultLinkType, ""},  // the head is read up to 19 bytes
    };
    for (const Case& c : cases) {
        // Outputs start with values no case expects, so a parser that leaves one untouched fails,
        // even where the expected link string is empty.
        lh::HostString linkString = Text("stale");
        short isClose = -1;
        long code = -1;
        ASSERT_EQ(CInHidTxtHelper::ParseHiddenText(Text(c.marker), linkString, isClose, code), 1) << c.marker;
        EXPECT_EQ(isClose, c.isClose) << c.marker;
        EXPECT_EQ(static_cast<uint32_t>(code), c.code) << c.marker;
        EXPECT_EQ(linkString.GetUTF8(), c.linkString) << c.marker;
    }
}

class MarkerScanTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        // The host must be fresh before hidden text is registered and the document made; TearDown
        // undoes this in reverse.
        FreshHost::SetUp();
        RegisterHiddenText();
        lh::Database* db = lh::Application::Get().NewDocument("links");
        lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        lh::UID frame = lh::CreateTextFrame(*db, layer, {10, 10, 200, 200});
        mStory = {db, db->Get(frame)->story};
        db->Get(mStory.uid)->paragraphs = {{"Body", u"0123456789"}};
    }
    void TearDown() override
    {
        UnregisterHiddenText();
        FreshHost::TearDown();
    }

    // Places markers at the indexes, in order (each index counts the anchors before it).
    void Place(const std::vector<std::pair<int32_t, std::string>>& markers)
    {
        // A failed ASSERT here returns from Place only, so the calling test goes on with fewer
        // markers.
        for (const auto& [index, text] : markers)
            ASSERT_EQ(HidTxtFacade(mStory, index).CreateHiddenText(lh::HostString::FromUTF8(text).Text()), lh::kSuccess);
    }

    lh::UIDRef mStory;
};

TEST_F(MarkerScanTest, ScansFindMarkersOfTheFilteredTypeInEitherDirection)
{
    // The story becomes 0[one]12[inner]3[BFQ4]45[BFQ$]6789, with the anchors at 1, 4, 6 and 9.
    Place({{1, "BFQT:one"}, {4, "BFQD:inner"}, {6, "BFQ4"}, {9, "BFQ$"}});
    CInHidTxtHelper helper;
    // A type of -1 takes markers of every type, and a length of -1 runs to the end of the story.
    helper.CollectHiddenLinks(mStory, -1, 0, -1);
    ASSERT_EQ(helper.Items().size(), 4u);
    EXPECT_EQ(helper.Items()[0].textIndex, 1);
    EXPECT_EQ(helper.Items()[0].linkString.GetUTF8(), "one");
    EXPECT_EQ(helper.Items()[3].textIndex, 9);
    EXPECT_EQ(helper.Items()[3].typeCode, kInnerLinkType);

    // Each collect replaces the list of the one before: four items become two here.
    helper.CollectHiddenLinks(mStory, static_cast<long>(kDefaultLinkType), 0, -1);
    ASSERT_EQ(helper.Items().size(), 2u);
    EXPECT_EQ(helper.Items()[1].IsClose(), 1);
    helper.CollectHiddenLinks(mStory, -1, 2, 5);  // positions 2 to 6
    ASSERT_EQ(helper.Items().size(), 2u);
    EXPECT_EQ(helper.Items()[0].textIndex, 4);
    EXPECT_EQ(helper.Items()[1].textIndex, 6);

    // This walk runs towards the front. It includes the marker at 6 and leaves out the one at 9.
    helper.SetupNextHiddenItem(mStory, 0, 6, -1, -1);
    CHiddenItem item;
    std::vector<int32_t> found;
    while (helper.NextHiddenItem(item) != 0)
        found.push_back(item.textIndex);
    EXPECT_EQ(found, (std::vector<int32_t>{6, 4, 1}));
}

TEST_F(MarkerScanTest, PairingLeavesOrphansWithoutPartners)
{
    // Default type: open 1, close 3, close 5 (orphan), open 7 (orphan: no close follows);
    // an inner-type pair 2..8 around them does not interfere.
    Place({{1, "BFQT:a"}, {2, "BFQD:i"}, {3, "BFQ4"}, {5, "BFQ4"}, {7, "BFQT:b"}, {8, "BFQ$"}});
    CInHidTxtHelper helper;
    helper.CollectHiddenLinks(mStory, -1, 0, -1);
    const long def = static_cast<long>(kDefaultLinkType), inner = static_cast<long>(kInnerLinkType);

    // A lookup starts one position past the marker whose partner is wanted. It skips other types
    // and looks only at the nearest marker of its own type: from 2 it passes over the inner open
    // marker at 2 and stops at the close marker at 3.
    ASSERT_NE(helper.FindCloseItem(def, 1 + 1), nullptr);
    EXPECT_EQ(helper.FindCloseItem(def, 1 + 1)->textIndex, 3);
    ASSERT_NE(helper.FindOpenItem(def, 3 - 1), nullptr);
    EXPECT_EQ(helper.FindOpenItem(def, 3 - 1)->textIndex, 1);
    EXPECT_EQ(helper.FindOpenItem(def, 5 - 1), nullptr);   // the nearest is a close marker
    EXPECT_EQ(helper.FindCloseItem(def, 7 + 1), nullptr);  // nothing follows
    ASSERT_NE(helper.FindCloseItem(inner, 2 + 1), nullptr);
    EXPECT_EQ(helper.FindCloseItem(inner, 2 + 1)->textIndex, 8);
    // Before the clearing, a search back from 100 would meet the open default marker at 7, so a
    // null answer shows that the list is empty.
    helper.ClearList();
    EXPECT_EQ(helper.FindOpenItem(def, 100), nullptr);
}

// Pairs of one type do not nest. From 1 the nearest default marker is the open one at 2, so the
// first has no partner, while from 3 the close marker at 4 is found.
TEST_F(MarkerScanTest, OpenOpenCloseMakesTheFirstOpenMarkerAnOrphan)
{
    Place({{0, "BFQT:a"}, {2, "BFQT:b"}, {4, "BFQ4"}});
    CInHidTxtHelper helper;
    helper.CollectHiddenLinks(mStory, static_cast<long>(kDefaultLinkType), 0, -1);
    EXPECT_EQ(helper.FindCloseItem(static_cast<long>(kDefaultLinkType), 0 + 1), nullptr);
    ASSERT_NE(helper.FindCloseItem(static_cast<long>(kDefaultLinkType), 2 + 1), nullptr);
}

// Offsets count characters, and tagEnd lies just past the tag: the head TOLV3_B(a,b) fills 0 to
// 11, x stands at 12, and TOLV_E fills 13 to 18, giving 19.
TEST(LinkTags, AreParsedWithTheirParametersAndOffsets)
{
    CTaggedText tagged;
    std::vector<CTolvTagItem>& tags = tagged.CollectTolv3Tags(Text("TOLV3_B(a,b)xTOLV_E"));
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags[0].p1.GetUTF8(), "a");
    EXPECT_EQ(tags[0].p2.GetUTF8(), "b");
    EXPECT_EQ(tags[0].p3.GetUTF8(), "");
    EXPECT_EQ(tags[0].visibleText.GetUTF8(), "x");
    EXPECT_EQ(tags[0].tagStart, 0);
    EXPECT_EQ(tags[0].textStart, 12);
    EXPECT_EQ(tags[0].tagEnd, 19);
    EXPECT_EQ(tags[0].embed, 0);
}

TEST(LinkTags, StopAtTheFirstMalformedTagAndOverlapWhenNested)
{
    struct Case {
        const char* text;
        std::vector<std::vector<std::string>> want;  // p1, p2, p3, visible text
        std::vector<int32_t> starts;
    };
    // A tag ends at the first TOLV_E after it, so the nested case gives two tags sharing one end,
    // and the outer text holds the whole inner head. A fourth parameter is dropped. A malformed
    // tag ends the scan: tags before it are kept, but the well-formed c tag after it is not
    // reported.
    const Case cases[] = {
        {"TOLV3_B(a)vTOLV_E", {{"a", "", "", "v"}}, {0}},
        {"TOLV3_B(a,b,c,d)vTOLV_E", {{"a", "b", "c", "v"}}, {0}},
        {"..TOLV3_B(1,2,3)oneTOLV_E TOLV3_B(4,5,)twoTOLV_E", {{"1", "2", "3", "one"}, {"4", "5", "", "two"}}, {2, 26}},
        {"TOLV3_B(o,p,q)xTOLV3_B(i,j,k)yTOLV_EzTOLV_E", {{"o", "p", "q", "xTOLV3_B(i,j,k)y"}, {"i", "j", "k", "y"}}, {0, 15}},
        {"TOLV3_B(a,b)x no end", {}, {}},
        {"TOLV3_B a,b)xTOLV_E", {}, {}},
        {"TOLV3_B)a,b(xTOLV_E", {}, {}},
        {"TOLV3_B(a)xTOLV_E TOLV3_B a)TOLV_E TOLV3_B(c)yTOLV_E", {{"a", "", "", "x"}}, {0}},
        {"TOLV3_B(a)xTOLV_E TOLV3_B(b)", {{"a", "", "", "x"}}, {0}},
    };
    CTaggedText tagged;
    // Leaves a tag behind in the shared object, so the first case also proves that a new call
    // discards earlier results.
    tagged.CollectTolv3Tags(Text("TOLV3_B(stale)TOLV_E"));
    for (const Case& c : cases) {
        std::vector<CTolvTagItem>& tags = tagged.CollectTolv3Tags(Text(c.text));
        // Must stop the test on a mismatch, since the loop indexes want and starts by the number
        // of tags found.
        ASSERT_EQ(tags.size(), c.want.size()) << c.text;
        for (size_t i = 0; i < tags.size(); ++i) {
            std::vector<std::string> got = {tags[i].p1.GetUTF8(), tags[i].p2.GetUTF8(), tags[i].p3.GetUTF8(),
                                            tags[i].visibleText.GetUTF8()};
            EXPECT_EQ(got, c.want[i]) << c.text;
            EXPECT_EQ(tags[i].tagStart, c.starts[i]) << c.text;
        }
    }
}

}  // namespace
