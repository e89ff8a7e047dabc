// test_hidden_links_adapter.cpp — the hidden-links adapter: links created, selected, walked,
// read and rewritten (plain, UTF-8 and tagged text), deleted and turned into link tags, and
// the verify command that removes markers without a partner.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "HostAdapterFactory.h"
#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "InHiddenLink.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"

namespace {

// The text box of the frame as the tests see it: what was asked of it, and a link service
// that answers every query with "Answer".
struct FrameCalls {
    int adjusts = 0;
    short adjustResult = 0;
    std::vector<std::pair<long, long>> anchBoxRanges;
    std::vector<long> queries;
};
FrameCalls* gCalls = nullptr;

class RecordingFrame final : public CInHiddenLinkFrame {
public:
    short AdjustAutomaticTextFrame() override
    {
        ++gCalls->adjusts;
        return gCalls->adjustResult;
    }
    short HandleAnchBoxTags(long start, long end) override
    {
        gCalls->anchBoxRanges.push_back({start, end});
        return 0;
    }
    short ExecuteQueryForLink(CInHiddenLink& link, CTolvTagItem&, long offset) override
    {
        gCalls->queries.push_back(offset);
        if (link.SelectHiddenLinkFromOffset(offset) != 1)
            return -1;
        char answer[] = "Answer";
        return link.SetVisibleText(answer, kHiddenLinkPlainText) == 1 ? 0 : -1;
    }
};

std::unique_ptr<CInHiddenLinkFrame> OpenRecordingFrame(lh::UID)
{
    return std::unique_ptr<CInHiddenLinkFrame>(new RecordingFrame);
}

const long kDefaultArg = static_cast<long>(HiddenLinkTypeArgument(kDefaultLinkType));
const long kInnerArg = static_cast<long>(HiddenLinkTypeArgument(kInnerLinkType));

class HiddenLinkAdapterTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        RegisterHiddenText();
        mCalls = FrameCalls();
        gCalls = &mCalls;
        SetHiddenLinkFrameOpener(&OpenRecordingFrame);
        mDb = lh::Application::Get().NewDocument("links");
        lh::UID layer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mFrame = lh::CreateTextFrame(*mDb, layer, {10, 10, 200, 200});
        mStory = {mDb, mDb->Get(mFrame)->story};
        mDb->Get(mStory.uid)->paragraphs = {{"Body", u"0123456789abc"}};
    }
    void TearDown() override
    {
        SetHiddenLinkFrameOpener(nullptr);
        gCalls = nullptr;
        UnregisterHiddenText();
        FreshHost::TearDown();
    }

    // A new adapter from the host factory, bound to the frame with the type's argument.
    IOS_HiddenLink* NewLink(long typeArg = kDefaultArg)
    {
        auto* link = static_cast<IOS_HiddenLink*>(CreateHostAdapter(8));
        EXPECT_NE(link, nullptr);
        EXPECT_EQ(link->Initalize(static_cast<long>(mFrame), typeArg, typeArg, 0, 0), 0);
        return link;
    }

    static short Create(IOS_HiddenLink* link, const std::string& linkString, long start, long end)
    {
        std::string copy = linkString;
        return link->CreateHiddenLink(copy.data(), start, end);
    }

    lh::WideString Main() const { return lh::ReadText(*mDb, mStory.uid, 0, lh::MainThreadSpan(*mDb, mStory.uid) - 1); }

    // The main text with each marker's anchor written as [text of the marker].
    std::string Marked() const
    {
        std::string out;
        lh::WideString main = Main();
        for (size_t i = 0; i < main.size(); ++i) {
            lh::WideString hidden;
            if (main[i] == lh::kOwnedItemAnchor && HidTxtFacade(mStory, static_cast<int32_t>(i)).GetHiddenText(hidden) == 0)
                out += "[" + lh::HostString(hidden).GetUTF8() + "]";
            else
                out += lh::HostString(main.substr(i, 1)).GetUTF8();
        }
        return out;
    }

    FrameCalls mCalls;
    lh::Database* mDb = nullptr;
    lh::UID mFrame = lh::kInvalidUID;
    lh::UIDRef mStory;
};

TEST_F(HiddenLinkAdapterTest, ALinkIsCreatedAroundItsRangeAndSelectedFromMarkerToMarker)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\tc", 5, 9), 1);
    EXPECT_EQ(Marked(), "01234[BFQT:TOlv1\ta\tb\t\tc]5678[BFQ4]9abc");

    struct Case {
        long index;
        short selected;
    };
    for (const Case& c : {Case{4, 0}, Case{5, 1}, Case{7, 1}, Case{10, 1}, Case{11, 0}}) {
        EXPECT_EQ(link->SelectHiddenLinkFromOffset(c.index), c.selected) << c.index;
        EXPECT_EQ(link->IsOffsetBetweenParen(c.index), c.selected) << c.index;
        EXPECT_EQ(link->GetOpenParenOffset(), c.selected != 0 ? 5 : 0) << c.index;
        EXPECT_EQ(link->GetCloseParenOffset(), c.selected != 0 ? 10 : 0) << c.index;
    }

    ASSERT_EQ(link->SelectHiddenLinkFromOffset(7), 1);
    const std::string linkString = "TOlv1\ta\tb\t\tc";
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(link->GetHiddenLink(buffer, static_cast<long>(linkString.size()) - 1), 0);
    EXPECT_EQ(buffer[0], 'x');
    ASSERT_EQ(link->GetHiddenLink(buffer, static_cast<long>(linkString.size())), 1);
    EXPECT_EQ(std::string(buffer), linkString);
    EXPECT_EQ(link->GetVisibleTextLength(), 4);
    ASSERT_EQ(link->GetVisibleText(buffer, 4, kHiddenLinkPlainText), 1);
    EXPECT_EQ(std::string(buffer), "5678");
    EXPECT_EQ(link->GetVisibleText(buffer, 3, kHiddenLinkPlainText), 0);

    char changed[] = "TOlv1\tz\ty\t\t";
    ASSERT_EQ(link->SetHiddenLink(changed), 1);
    EXPECT_EQ(Marked(), "01234[BFQT:TOlv1\tz\ty\t\t]5678[BFQ4]9abc");
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, RangesTouchingALinkOfTheSameTypeAreRefused)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\t", 5, 9), 1);  // anchors at 5 and 10
    const std::string before = Marked();
    struct Case {
        long start, end;
    };
    for (const Case& c : {Case{6, 12}, Case{2, 8}, Case{0, 12}, Case{10, 12}, Case{2, 5}})
        EXPECT_EQ(Create(link, "TOlv1\tx\ty\t\t", c.start, c.end), 0) << c.start << ".." << c.end;
    EXPECT_EQ(Marked(), before);
    EXPECT_EQ(link->CreateHiddenLink(nullptr, 0, 2), 0);
    EXPECT_EQ(Create(link, "TOlv1\tx\ty\t\t", 3, 2), 0);  // ends before it starts
    EXPECT_EQ(Marked(), before);

    // A link of another type may lie inside, and the same adapter takes ranges beside it.
    IOS_HiddenLink* inner = NewLink(kInnerArg);
    EXPECT_EQ(Create(inner, "TOlv1\tx\ty\t\t", 6, 8), 1);
    EXPECT_EQ(Create(link, "TOlv1\tx\ty\t\t", 0, 2), 1);
    EXPECT_EQ(Marked(), "[BFQT:TOlv1\tx\ty\t\t]01[BFQ4]234[BFQT:TOlv1\ta\tb\t\t][BFQD:TOlv1\tx\ty\t\t]56[BFQ$]78[BFQ4]9abc");
    inner->Release();
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, ALinkWhoseCloseMarkerCannotBePlacedLeavesNothing)
{
    IOS_HiddenLink* link = NewLink();
    EXPECT_EQ(Create(link, "TOlv1\ta\tb\t\t", 5, 40), 0);  // the close anchor falls past the text
    EXPECT_EQ(Marked(), "0123456789abc");
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, TheWalkGoesFromTheEndAndSkipsOrphanMarkers)
{
    // Default type: a link at 1..3, then a close marker without partner at 5; a link 7..9.
    for (const auto& [index, text] :
         std::vector<std::pair<int32_t, std::string>>{{1, "BFQT:first"}, {3, "BFQ4"}, {5, "BFQ4"}, {7, "BFQT:second"}, {9, "BFQ4"}})
        ASSERT_EQ(HidTxtFacade(mStory, index).CreateHiddenText(lh::HostString::FromUTF8(text).Text()), lh::kSuccess);
    // The type code arrives as its characters laid in memory: on this host, byte-reversed.
    EXPECT_EQ(HiddenLinkTypeArgument(kDefaultLinkType), 0x14514642u);
    IOS_HiddenLink* link = NewLink(0x14514642);
    link->SetupNextHiddenLink();
    std::vector<std::string> found;
    char buffer[32];
    while (link->NextHiddenLink() == 1) {
        ASSERT_EQ(link->GetHiddenLink(buffer, 31), 1);
        found.push_back(std::string(buffer) + "@" + std::to_string(link->GetOpenParenOffset()) + "-" +
                        std::to_string(link->GetCloseParenOffset()));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"second@7-9", "first@1-3"}));
    EXPECT_EQ(link->GetOpenParenOffset(), 0);  // the walk's end clears the selection
    EXPECT_EQ(link->GetHiddenLink(buffer, 31), 0);

    // An adapter of another type finds nothing; one not bound finds nothing either.
    IOS_HiddenLink* inner = NewLink(kInnerArg);
    inner->SetupNextHiddenLink();
    EXPECT_EQ(inner->NextHiddenLink(), 0);
    inner->Release();
    auto* unbound = static_cast<IOS_HiddenLink*>(CreateHostAdapter(8));
    EXPECT_EQ(unbound->Initalize(12345, kDefaultArg, kDefaultArg, 0, 0), -1);
    unbound->SetupNextHiddenLink();
    EXPECT_EQ(unbound->NextHiddenLink(), 0);
    EXPECT_EQ(unbound->SelectHiddenLinkFromOffset(2), 0);
    unbound->Release();
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, PlainVisibleTextIsReplacedAndTheSelectionFollowsTheMarkers)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\t", 5, 9), 1);
    ASSERT_EQ(link->SelectHiddenLinkFromOffset(5), 1);
    char longer[] = "caf\xC3\xA9 au lait";  // UTF-8
    ASSERT_EQ(link->SetVisibleText(longer, kHiddenLinkPlainText | kHiddenLinkUTF8), 1);
    EXPECT_EQ(Marked(), "01234[BFQT:TOlv1\ta\tb\t\t]caf\xC3\xA9 au lait[BFQ4]9abc");
    EXPECT_EQ(link->GetCloseParenOffset(), 18);
    EXPECT_EQ(mCalls.adjusts, 1);

    char buffer[32];
    ASSERT_EQ(link->GetVisibleText(buffer, 31, kHiddenLinkPlainText | kHiddenLinkUTF8), 1);
    EXPECT_EQ(std::string(buffer), "caf\xC3\xA9 au lait");
    ASSERT_EQ(link->GetVisibleText(buffer, 31, kHiddenLinkPlainText), 1);
    EXPECT_EQ(std::string(buffer), "caf\x8E au lait");  // the system encoding
    EXPECT_EQ(link->GetVisibleTextLength(), 12);

    // An empty text with the tagged flag takes the plain path: no import, no box tags.
    char empty[] = "";
    ASSERT_EQ(link->SetVisibleText(empty, kHiddenLinkTaggedText), 1);
    EXPECT_EQ(Marked(), "01234[BFQT:TOlv1\ta\tb\t\t][BFQ4]9abc");
    EXPECT_TRUE(mCalls.anchBoxRanges.empty());
    ASSERT_EQ(link->GetVisibleText(buffer, 0, kHiddenLinkPlainText), 1);
    EXPECT_EQ(std::string(buffer), "");

    // A frame that cannot be fitted fails the call after the text was set.
    mCalls.adjustResult = -1;
    char text[] = "x";
    EXPECT_EQ(link->SetVisibleText(text, kHiddenLinkPlainText), 0);
    EXPECT_EQ(Marked(), "01234[BFQT:TOlv1\ta\tb\t\t]x[BFQ4]9abc");
    EXPECT_EQ(link->SetVisibleText(nullptr, kHiddenLinkPlainText), 0);
    EXPECT_EQ(CInHiddenLink::callCountSetVisible, 0);
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, TaggedVisibleTextTurnsItsLinkTagsIntoInnerLinksAndFitsOnce)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\t", 2, 4), 1);  // "01[23]456..."
    ASSERT_EQ(link->SelectHiddenLinkFromOffset(3), 1);
    char tagged[] = "<ParaStyle:Body>see TOLV3_B(p,q,)NameTOLV_E now";
    ASSERT_EQ(link->SetVisibleText(tagged, kHiddenLinkTaggedText), 1);
    EXPECT_EQ(Marked(), "01[BFQT:TOlv1\ta\tb\t\t]see [BFQD:TOlv1\tp\tq\t\t]Answer[BFQ$] now[BFQ4]456789abc");
    // The inner link's text was set from inside: only the outermost call fits the frame.
    EXPECT_EQ(mCalls.adjusts, 1);
    EXPECT_EQ(mCalls.queries, (std::vector<long>{7}));
    ASSERT_EQ(mCalls.anchBoxRanges.size(), 1u);
    EXPECT_EQ(mCalls.anchBoxRanges[0], (std::pair<long, long>{3, 19}));
    EXPECT_EQ(link->GetOpenParenOffset(), 2);
    EXPECT_EQ(link->GetCloseParenOffset(), 19);

    // The tagged form of the visible text runs from the open marker's anchor to the close one.
    char buffer[128];
    ASSERT_EQ(link->GetVisibleText(buffer, 127, kHiddenLinkTaggedText), 1);
    EXPECT_NE(std::string(buffer).find("see "), std::string::npos) << buffer;
    EXPECT_NE(std::string(buffer).find("Answer"), std::string::npos) << buffer;
    EXPECT_EQ(std::string(buffer).find("456"), std::string::npos) << buffer;
    EXPECT_EQ(link->GetVisibleText(buffer, 3, kHiddenLinkTaggedText), 0);
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, AFailedTaggedImportAnswers0AfterTheOldTextWasDeleted)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\t", 2, 4), 1);
    ASSERT_EQ(link->SelectHiddenLinkFromOffset(3), 1);
    lh_testing::DropTaggedTextCharacters(1);
    char tagged[] = "lost";
    EXPECT_EQ(link->SetVisibleText(tagged, kHiddenLinkTaggedText | kHiddenLinkUTF8), 0);
    EXPECT_EQ(Marked(), "01[BFQT:TOlv1\ta\tb\t\t][BFQ4]456789abc");
    EXPECT_EQ(mCalls.adjusts, 0);
    EXPECT_TRUE(mCalls.anchBoxRanges.empty());
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, DeletingALinkKeepsItsTextAndQueuesNoVerifyStep)
{
    IOS_HiddenLink* link = NewLink();
    ASSERT_EQ(Create(link, "TOlv1\ta\tb\t\t", 2, 4), 1);
    EXPECT_EQ(link->DeleteHiddenLink(), 0);  // nothing selected
    ASSERT_EQ(link->SelectHiddenLinkFromOffset(3), 1);
    CInHidTxtHelper::sVerifyCmdCounter = 1;
    ASSERT_EQ(link->DeleteHiddenLink(), 1);
    EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, 1);
    CInHidTxtHelper::sVerifyCmdCounter = 0;
    EXPECT_EQ(CInHidTxtHelper::sInsideVerifyCmd, 0);
    EXPECT_EQ(lh::RunScheduledCommands(), 0);
    EXPECT_EQ(Marked(), "0123456789abc");
    EXPECT_EQ(link->GetOpenParenOffset(), 0);
    EXPECT_EQ(link->DeleteHiddenLink(), 0);
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, LinksOfTheDefaultTypeBecomeLinkTags)
{
    IOS_HiddenLink* link = NewLink();
    mDb->Get(mStory.uid)->paragraphs = {{"Body", u"ab cd ef gh \u4E2D"}};
    ASSERT_EQ(Create(link, "TOlv1\tp1\tp2\t\tp3", 0, 2), 1);   // "ab"
    ASSERT_EQ(Create(link, "TOlv1\tq1\tq2\t\t", 5, 7), 1);     // "cd"
    ASSERT_EQ(Create(link, "TOlv1\tonly", 10, 12), 1);          // "ef": no fields 2 and 3
    ASSERT_EQ(Create(link, "TOlv1\tr1\tr2\t\t", 15, 19), 1);   // "gh" and a character Mac Roman lacks
    CInHiddenLink replacer;
    replacer.ReplaceHiddenByTag(mFrame);
    EXPECT_EQ(Marked(), "TOLV3_B(p1,p2,p3)abTOLV_E TOLV3_B(q1,q2,)cdTOLV_E [BFQT:TOlv1\tonly]ef[BFQ4] "
                        "TOLV3_B(r1,r2,)gh \xE4\xB8\xADTOLV_E");
    EXPECT_EQ(mCalls.adjusts, 3);
    link->Release();
}

TEST_F(HiddenLinkAdapterTest, TheVerifyCommandRemovesOrphansOfEveryTypeAndKeepsPairs)
{
    // Default: open 1, close 3, close 5 (orphan); open 7 (orphan), open 8, close 10.
    // Inner: close 0 (orphan), open 2, close 9.
    for (const auto& [index, text] : std::vector<std::pair<int32_t, std::string>>{
             {0, "BFQ$"}, {1, "BFQT:a"}, {2, "BFQD:i"}, {3, "BFQ4"}, {5, "BFQ4"}, {7, "BFQT:b"}, {8, "BFQT:c"}, {9, "BFQ$"}, {10, "BFQ4"}})
        ASSERT_EQ(HidTxtFacade(mStory, index).CreateHiddenText(lh::HostString::FromUTF8(text).Text()), lh::kSuccess);
    ASSERT_EQ(Marked(), "[BFQ$][BFQT:a][BFQD:i][BFQ4]0[BFQ4]1[BFQT:b][BFQT:c][BFQ$][BFQ4]23456789abc");
    ASSERT_EQ(lh::ProcessSimpleCommand(kInVerifyHiddenLinksCmdClass, lh::UIDList(mDb, {mStory.uid})), lh::kSuccess);
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01[BFQT:c][BFQ$][BFQ4]23456789abc");
    EXPECT_EQ(CInHidTxtHelper::sInsideVerifyCmd, 0);

    // Inside a verify step the command does nothing.
    ASSERT_EQ(HidTxtFacade(mStory, 11).CreateHiddenText(u"BFQ4"), lh::kSuccess);
    CInHidTxtHelper::sInsideVerifyCmd = 1;
    ASSERT_EQ(lh::ProcessSimpleCommand(kInVerifyHiddenLinksCmdClass, lh::UIDList(mDb, {mStory.uid})), lh::kSuccess);
    CInHidTxtHelper::sInsideVerifyCmd = 0;
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01[BFQT:c][BFQ$][BFQ4]234[BFQ4]56789abc");

    // With the replace flag the first orphan's anchor becomes a space that goes afterwards.
    CInHidTxtHelper::sReplaceItem = 1;
    ASSERT_EQ(lh::ProcessSimpleCommand(kInVerifyHiddenLinksCmdClass, lh::UIDList(mDb, {mStory.uid})), lh::kSuccess);
    EXPECT_EQ(CInHidTxtHelper::sReplaceItem, 0);
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01[BFQT:c][BFQ$][BFQ4]234 56789abc");
    EXPECT_EQ(lh::RunScheduledCommands(), 1);
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01[BFQT:c][BFQ$][BFQ4]23456789abc");
}

TEST_F(HiddenLinkAdapterTest, TheSpaceOfAReplacedOrphanGoesWhereverTheOrphansBeforeItLeft)
{
    // The last orphan's anchor becomes the space; two orphans before it go too, so the space
    // moves two places to the front before the scheduled deletion takes it away.
    for (const auto& [index, text] : std::vector<std::pair<int32_t, std::string>>{
             {0, "BFQ$"}, {1, "BFQT:a"}, {2, "BFQD:i"}, {3, "BFQ4"}, {5, "BFQ4"}, {7, "BFQT:b"}, {8, "BFQT:c"}, {9, "BFQ$"}, {10, "BFQ4"}})
        ASSERT_EQ(HidTxtFacade(mStory, index).CreateHiddenText(lh::HostString::FromUTF8(text).Text()), lh::kSuccess);
    CInHidTxtHelper::sReplaceItem = 1;
    ASSERT_EQ(lh::ProcessSimpleCommand(kInVerifyHiddenLinksCmdClass, lh::UIDList(mDb, {mStory.uid})), lh::kSuccess);
    EXPECT_EQ(CInHidTxtHelper::sReplaceItem, 0);
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01 [BFQT:c][BFQ$][BFQ4]23456789abc");
    EXPECT_EQ(lh::RunScheduledCommands(), 1);
    EXPECT_EQ(Marked(), "[BFQT:a][BFQD:i][BFQ4]01[BFQT:c][BFQ$][BFQ4]23456789abc");
}

}  // namespace
