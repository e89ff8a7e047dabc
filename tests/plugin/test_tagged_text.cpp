// test_tagged_text.cpp — the fix-ups of tagged text before an import (headers and the
// paragraph-style placeholder) and the anchored-box tags read from text.
#include <gtest/gtest.h>

#include <algorithm>

#include "FakeCore.h"
#include "IndesignMain.h"
#include "TaggedText.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "layouthost/testing.h"
#include "plugin_test_support.h"

namespace {

lh::HostString Text(const std::string& utf8)
{
    return lh::HostString::FromUTF8(utf8);
}

// FixMissingHeader edits the text in place, and its second argument picks the header that goes in
// front when none is recognised: the ASCII one with a return for 0, the Unicode one with a line
// feed for 1.
TEST(TaggedTextFixUps, HeadersAndThePlaceholderAreAddedOnlyWhereMissing)
{
    struct Case {
        std::string text;
        short unicode;
        std::string want;
    };
    // The placeholder goes in after the header unless a ParaStyle or Version tag already stands
    // there. A CharStyle tag directly after the header therefore still gets one, while the same
    // tag behind a Version tag does not, and a bare Version tag gets only the header.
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
    // The rewrite needs both the key at the start and a tag after it. With a line feed the key's
    // header becomes the full constant, return and line feed included; a correct header must come
    // out unchanged rather than doubled, and text under another key is left alone.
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
    // Indexes run over the joined text: "Title" is 0 to 4, its return 5, and "text" starts at 6.
    // Index 7 below is thus the "e" of the second paragraph.
    db->Get(story.uid)->paragraphs = {{"Head", u"Title"}, {"Body", u"text"}};

    lh::HostString text = Text("<ASCII-MAC>\r<ParaStyleCur:>x <ParaStyleCur:>");
    // Only the first placeholder is replaced. The second, in the middle of the text, has to
    // survive as it is.
    CTaggedText::ProcessStyleCurTag(text, story, 7);
    EXPECT_EQ(text.GetUTF8(), "<ASCII-MAC>\r<ParaStyle:Body>x <ParaStyleCur:>");
    lh::HostString again = Text("<ParaStyleCur:>");
    CTaggedText::ProcessStyleCurTag(again, story, 5);  // the return ends the first paragraph
    EXPECT_EQ(again.GetUTF8(), "<ParaStyle:Head>");

    // A paragraph without a style name and a null story reference both give no name to fill in, so
    // the placeholder must stay untouched instead of turning into a tag with an empty name.
    db->Get(story.uid)->paragraphs[1].style.clear();
    for (lh::UIDRef where : {story, lh::UIDRef()}) {
        lh::HostString unchanged = Text("<ParaStyleCur:>");
        CTaggedText::ProcessStyleCurTag(unchanged, where, 7);
        EXPECT_EQ(unchanged.GetUTF8(), "<ParaStyleCur:>");
    }
}

class AnchBoxTagsTest : public plugin_test::FreshHost {};

// The tag is written in lower case, with mixed units and blanks around the bar, and must still
// parse. Both sizes come out in points, so 1in equals the 72pt beside it, and "prop | embed" fills
// two separate fields.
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
    // The start is the index of the "A" of ANCHBOX after "a ", and the end is one past the last
    // letter of BOXEND, so start and end together bound the whole tag with its caption.
    EXPECT_EQ(tags[0].tagStart, 2);
    EXPECT_EQ(tags[0].tagEnd, 66);
}

TEST_F(AnchBoxTagsTest, OptionsAndMalformedTagsEndTheParseWhereTheyShould)
{
    struct Case {
        std::string text;
        std::vector<std::vector<int32_t>> want;  // picture, adjust option, embed, number
    };
    // A tag that cannot be read ends the parse but keeps the tags collected before it. In the case
    // with three tags the second has width 0, so the sound third one is never reached; a missing
    // number field stops it the same way. A size that is no number, a missing BOXEND or a missing
    // opening bracket in the first tag leaves the list empty.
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
    // One object serves all cases, so each call has to start from an empty list; tags left over
    // from the case before would show up in the comparison.
    CTaggedText tagged;
    for (const Case& c : cases) {
        std::vector<CTolvTagItem>& tags = tagged.CollectAnchBoxTags(Text(c.text));
        std::vector<std::vector<int32_t>> got;
        for (const CTolvTagItem& t : tags)
            got.push_back({t.picture, t.adjustOption, t.embed, t.number});
        EXPECT_EQ(got, c.want) << c.text;
    }
}

class TaggedImportTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        mDb = lh::Application::Get().NewDocument("import");
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mFrame = {mDb, lh::CreateTextFrame(*mDb, layer, {10, 10, 200, 200})};
        mStory = {mDb, mDb->Get(mFrame.uid)->story};
        // Positions used by the tests below: "abcd" is 0 to 3, its return 4, the digits and
        // letters 5 to 20, and the story's final return 21.
        mDb->Get(mStory.uid)->paragraphs = {{"Body", u"abcd"}, {"Note", u"0123456789ABCDEF"}};
        // The count is taken once the frame's own story exists, so a higher number after an import
        // means that a temporary story was left behind.
        mStories = mDb->Root().stories.size();
    }

    // The span counts the story's final return, which is cut off here; the expected strings
    // therefore end with "F" and not with a return.
    lh::WideString Main() const { return lh::ReadText(*mDb, mStory.uid, 0, lh::MainThreadSpan(*mDb, mStory.uid) - 1); }
    std::vector<std::string> Styles() const
    {
        std::vector<std::string> out;
        for (const lh::Paragraph& p : mDb->Get(mStory.uid)->paragraphs)
            out.push_back(p.style);
        return out;
    }

    lh::Database* mDb = nullptr;
    lh::UIDRef mFrame, mStory;
    size_t mStories = 0;
};

TEST_F(TaggedImportTest, ImportedTextIsPastedAtTheIndexAndTheTemporaryStoryGoes)
{
    struct Case {
        std::string text;
        short unicode;
        lh::WideString main;
        std::vector<std::string> styles;
    };
    // At index 2 the text lands between "ab" and "cd". The first case shows that an escaped
    // bracket arrives as a plain character, the last that a header with the wrong line end is
    // repaired on the way and that an accented letter gets through a single-byte import.
    const Case cases[] = {
        {"x\\<y", 0, u"abx<ycd\r0123456789ABCDEF", {"Body", "Note"}},
        // The pasted return brings its paragraph's style; the text after it joins the
        // destination's paragraph, which keeps its own.
        {"<ParaStyle:Head>one\rtwo", 1, u"abone\rtwocd\r0123456789ABCDEF", {"Head", "Body", "Note"}},
        {"<ASCII-WIN>\n<ParaStyle:Body>caf\xC3\xA9", 0, u"abcaf\u00E9cd\r0123456789ABCDEF", {"Body", "Note"}},
    };
    for (const Case& c : cases) {
        // Each case needs the untouched story, so the fixture is rebuilt inside the loop. The
        // framework also calls both methods around the test body, so SetUp and TearDown have to
        // bear being run repeatedly.
        SetUp();
        lh::HostString text = Text(c.text);
        CTaggedText tagged;
        EXPECT_EQ(tagged.Import(mFrame, text, 2, 0, c.unicode), 0) << c.text;
        EXPECT_EQ(Main(), c.main) << c.text;
        EXPECT_EQ(Styles(), c.styles) << c.text;
        EXPECT_EQ(mDb->Root().stories.size(), mStories) << c.text;
        TearDown();
    }
}

// The stops of the first paragraph are kept across an import and given back to every
// paragraph of the story; a destination without stops of its own has nothing to give.
TEST_F(TaggedImportTest, TabStopsOfTheFirstParagraphAreKeptAndGivenToTheWholeStory)
{
    auto tabs = [this] {
        std::vector<std::vector<lh::PMReal>> out;
        for (const lh::Paragraph& p : mDb->Get(mStory.uid)->paragraphs)
            out.push_back(p.tabStops);
        return out;
    };
    const std::vector<lh::PMReal> stops = {18, 54};
    mDb->Get(mStory.uid)->paragraphs[0].tabStops = stops;
    // The second paragraph gets different stops so that the results show which paragraph the
    // remembered ones came from.
    mDb->Get(mStory.uid)->paragraphs[1].tabStops = {99};

    CTaggedText tagged;
    EXPECT_EQ(tagged.CopyTabPositionsFromDestination(mFrame), 0);
    lh::HostString text = Text("<ASCII-MAC>\r<ParaStyle:Head>one\rtwo\rthree");
    // Pasting three paragraphs at 0 makes four: "one" and "two" arrive without stops, "three"
    // joins "abcd" and takes that paragraph's stops, and the last keeps 99. Only the later
    // SetTabPositions evens them out.
    ASSERT_EQ(tagged.Import(mFrame, text, 0, 0, 0), 0);
    EXPECT_EQ(tabs(), (std::vector<std::vector<lh::PMReal>>{{}, {}, stops, {99}}));
    EXPECT_EQ(tagged.SetTabPositions(mFrame), lh::kSuccess);
    EXPECT_EQ(tabs(), (std::vector<std::vector<lh::PMReal>>{stops, stops, stops, stops}));

    // Without stops at the start nothing is remembered and nothing is applied.
    mDb->Get(mStory.uid)->paragraphs[0].tabStops.clear();
    // The last paragraph is made to differ again, since after the apply above an unwanted second
    // apply could not be seen there.
    mDb->Get(mStory.uid)->paragraphs[3].tabStops = {99};
    // This call must also forget the 18 and 54 remembered earlier on the same object. If they were
    // kept, the next SetTabPositions would put them back on the first paragraph. Having nothing to
    // apply still counts as success.
    EXPECT_EQ(tagged.CopyTabPositionsFromDestination(mFrame), 1);
    EXPECT_EQ(tagged.SetTabPositions(mFrame), lh::kSuccess);
    EXPECT_EQ(tabs(), (std::vector<std::vector<lh::PMReal>>{{}, stops, stops, {99}}));

    // A frame without a story, and a host that refuses the apply.
    EXPECT_EQ(tagged.CopyTabPositionsFromDestination(lh::UIDRef()), 1);
    EXPECT_EQ(tagged.SetTabPositions(lh::UIDRef()), lh::kFailure);
    mDb->Get(mStory.uid)->paragraphs[0].tabStops = stops;
    ASSERT_EQ(tagged.CopyTabPositionsFromDestination(mFrame), 0);
    // The host's next apply command is made to fail with 9, and that code has to reach the caller
    // unchanged. The 99 still on the last paragraph shows that nothing was applied.
    lh_testing::FailNextCommand(lh::kApplyTabStopsCmdClass, 9);
    EXPECT_EQ(tagged.SetTabPositions(mFrame), 9);
    EXPECT_EQ(tabs(), (std::vector<std::vector<lh::PMReal>>{stops, stops, stops, {99}}));
}

TEST_F(TaggedImportTest, AFilterThatLosesTextFailsAndLeavesTheStoryAsItWas)
{
    // The setting stays in force until it is changed, so both imports in this test lose a
    // character.
    lh_testing::DropTaggedTextCharacters(1);
    CTaggedText tagged;
    lh::HostString text = Text("lost");
    // For a Unicode import the lost character is detected before anything reaches the destination,
    // and the temporary story is removed on this path too.
    EXPECT_EQ(tagged.Import(mFrame, text, 2, 0, 1), kTaggedTextFilterFailed);
    EXPECT_EQ(Main(), u"abcd\r0123456789ABCDEF");
    EXPECT_EQ(mDb->Root().stories.size(), mStories);

    // A single-byte import has no sentinel to lose: the filter's text is taken as it comes.
    lh::HostString plain = Text("lost");
    // "lost" arrives as "los" and is still reported as success.
    EXPECT_EQ(tagged.Import(mFrame, plain, 2, 0, 0), 0);
    EXPECT_EQ(Main(), u"abloscd\r0123456789ABCDEF");
}

TEST_F(TaggedImportTest, AFilterFailureIsLoggedWithTheLinkServiceAndShownOnlyWhenAlertsAreWanted)
{
    std::vector<std::string> coreLog;
    // The sink points at a local vector, so it is set back to null before the test ends; otherwise
    // the fake core would write into a destroyed log.
    gFakeCoreSink = &coreLog;
    CIndesignMain main;
    main.BindCore(&MakeInProcessFakeCore, nullptr);
    main.OnStartup();
    // The failure is logged through the link service, so without one the log checks below would
    // mean nothing.
    ASSERT_NE(main.LinkService(), nullptr);
    lh::Application& app = lh::Application::Get();
    // This counts over all lines noted so far, not just those of the current round, and a line
    // matches only when it begins with the alert text.
    auto alerts = [&] {
        return std::count_if(app.NotedLines().begin(), app.NotedLines().end(), [](const std::string& line) {
            return line.find("alert (warning) \"Tolvane: InDesign Tagged Text Filter does not work properly. "
                             "Please restart InDesign!\"") == 0;
        });
    };
    const std::string logged = "LogError 2 2000 \"Tag Filter Import failed.\"";
    // The order matters because the alert count adds up: none after the first round, one after the
    // second, which happens to equal the wanted value each time.
    for (short wanted : {0, 1}) {
        gLastFakeCore->alertsWanted = wanted;
        coreLog.clear();
        lh_testing::DropTaggedTextCharacters(1);
        CTaggedText tagged;
        lh::HostString text = Text("lost");
        EXPECT_EQ(tagged.Import(mFrame, text, 2, 0, 1), kTaggedTextFilterFailed);
        EXPECT_EQ(alerts(), wanted) << "the alert only when wanted";
        // An empty result means that both entries were found in this order: the core is asked
        // about alerts before the error is logged. The error is logged in both rounds, whether or
        // not the alert is shown.
        EXPECT_EQ(plugin_test::FirstMissingInOrder(coreLog, {"AlertsWanted", logged}), "");
        EXPECT_EQ(std::count(coreLog.begin(), coreLog.end(), logged), 1);
    }
    // A good import asks once and logs nothing.
    lh_testing::DropTaggedTextCharacters(0);
    coreLog.clear();
    CTaggedText tagged;
    lh::HostString good = Text("fine");
    EXPECT_EQ(tagged.Import(mFrame, good, 2, 0, 1), 0);
    // The whole log is compared, so any further call to the core during a good import would fail
    // here.
    EXPECT_EQ(coreLog, std::vector<std::string>{"AlertsWanted"});
    gFakeCoreSink = nullptr;
}

// The fourth argument, when 1, makes the existing paragraphs around the index take the style of
// the imported text. At index 0 there is no character before it, so the import is refused with 1
// and the story stays as it was.
TEST_F(TaggedImportTest, AdoptingTheStyleNeedsATextBeforeTheIndex)
{
    CTaggedText tagged;
    lh::HostString atStart = Text("<ParaStyle:Head>x");
    EXPECT_EQ(tagged.Import(mFrame, atStart, 0, 1, 0), 1);
    EXPECT_EQ(Main(), u"abcd\r0123456789ABCDEF");

    lh::HostString head = Text("<ParaStyle:Head>x");
    EXPECT_EQ(tagged.Import(mFrame, head, 4, 1, 0), 0);  // the return at 4 belongs to "abcd"
    EXPECT_EQ(Main(), u"abcdx\r0123456789ABCDEF");
    EXPECT_EQ(Styles(), (std::vector<std::string>{"Head", "Note"}));
    lh::HostString body = Text("<ParaStyle:Body>y");
    // After the first paste the return sits at 5 and "0" at 6. Index 6 lies on the border between
    // the two paragraphs, which is why both end up as Body.
    EXPECT_EQ(tagged.Import(mFrame, body, 6, 1, 0), 0);  // the return and "0": both paragraphs
    EXPECT_EQ(Main(), u"abcdx\ry0123456789ABCDEF");
    EXPECT_EQ(Styles(), (std::vector<std::string>{"Body", "Body"}));
}

TEST_F(TaggedImportTest, WithoutTheHostsFiltersNothingHappens)
{
    lh_testing::SetTaggedTextFilters(false);
    CTaggedText tagged;
    lh::HostString text = Text("x");
    EXPECT_EQ(tagged.Import(mFrame, text, 1, 0, 0), 1);
    // The string starts out filled so that the check below proves a failed export empties it
    // instead of leaving old text for the caller.
    lh::HostString out = Text("stale");
    EXPECT_EQ(tagged.Export(mFrame, out, -1, 0, 0), 1);
    EXPECT_TRUE(out.IsEmpty());
    EXPECT_EQ(Main(), u"abcd\r0123456789ABCDEF");
    EXPECT_EQ(tagged.Import(lh::UIDRef{mDb, mDb->Get(mFrame.uid)->parent}, text, 1, 0, 0), 1);  // no story there
}

TEST_F(TaggedImportTest, ExportWritesTheWholeStoryOrARangeAndReadsBackTheSame)
{
    CTaggedText tagged;
    lh::HostString out;
    // Index -1 asks for the whole story; the length argument of 0 does not limit it.
    ASSERT_EQ(tagged.Export(mFrame, out, -1, 0, 0), 0);
    // The whole story, its final return included.
    EXPECT_EQ(out.GetUTF8(), "<ASCII-MAC>\r<ParaStyle:Body>abcd\r<ParaStyle:Note>0123456789ABCDEF\r");
    EXPECT_EQ(lh::TaggedTextExportEncoding(), 1);
    // The length argument is one less than the number of characters: 10 and 4 cover 10 to 14,
    // which is "5" to "9" as "0" sits at 5.
    ASSERT_EQ(tagged.Export(mFrame, out, 10, 4, 1), 0);  // the five characters 10 to 14
    EXPECT_EQ(out.GetUTF8(), "<UNICODE-MAC>\r<ParaStyle:Note>56789");
    EXPECT_EQ(lh::TaggedTextExportEncoding(), 4);  // the preference keeps what the export set
    // 18 plus 4 is 22, one past the final return at 21. The range is refused as a whole, not
    // shortened, and the earlier result is cleared.
    EXPECT_EQ(tagged.Export(mFrame, out, 18, 4, 0), 1);  // beyond the text
    EXPECT_TRUE(out.IsEmpty());

    ASSERT_EQ(tagged.Export(mFrame, out, 1, 5, 0), 0);  // "bcd", the return, "01"
    EXPECT_EQ(out.GetUTF8(), "<ASCII-MAC>\r<ParaStyle:Body>bcd\r<ParaStyle:Note>01");
    lh::HostString again = out;
    // The exported range goes back in at the start, and its inner return must survive the round
    // trip: "bcd" becomes a paragraph of its own and "01" runs into "abcd".
    ASSERT_EQ(tagged.Import(mFrame, again, 0, 0, 0), 0);
    EXPECT_EQ(Main(), u"bcd\r01abcd\r0123456789ABCDEF");
}

TEST(TaggedTextFilter, ReadsHeadersTagsEscapesAndLineEnds)
{
    struct Case {
        std::string bytes;
        bool ok;
        std::vector<std::pair<std::string, std::string>> paragraphs;  // style, text
    };
    // A return with line feed counts as one break, and a lone line feed breaks as well; the style
    // carries on into the following paragraphs. Character style tags vanish from the text, a
    // header alone gives one empty paragraph, and a backslash with nothing after it is dropped. A
    // missing header or an unclosed tag makes the parse fail.
    const Case cases[] = {
        {"<ASCII-MAC>\r<ParaStyle:A>a\r\nb\nc", true, {{"A", "a"}, {"A", "b"}, {"A", "c"}}},
        {"<ASCII-WIN>\r\nx<CharStyle:y>z\\>", true, {{"", "xz>"}}},
        {"<ASCII-MAC>", true, {{"", ""}}},
        {"plain text", false, {}},
        {"<ASCII-MAC>\rtag <not closed", false, {}},
        {"<ASCII-MAC>\rtrailing\\", true, {{"", "trailing"}}},
    };
    for (const Case& c : cases) {
        std::vector<lh::Paragraph> paragraphs;
        EXPECT_EQ(lh::ParseTaggedText(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end()), &paragraphs), c.ok) << c.bytes;
        // After a failed parse the contents of the paragraph list are not part of what is checked.
        if (!c.ok)
            continue;
        std::vector<std::pair<std::string, std::string>> got;
        for (const lh::Paragraph& p : paragraphs)
            got.push_back({p.style, lh::HostString(p.text).GetUTF8()});
        EXPECT_EQ(got, c.paragraphs) << c.bytes;
    }
}

}  // namespace
