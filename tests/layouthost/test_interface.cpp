// test_interface.cpp — the session's user interface: selection, clipboard, hit testing,
// sections and page numbers, swatches, measurement, page set-up, menus, shortcuts and print
// styles.
#include <gtest/gtest.h>

#include "layouthost/LHCommands.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

class InterfaceTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        mDb = lh::Application::Get().NewDocument("ui");
        mLayer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
        mBack = lh::CreateRectangleFrame(*mDb, mLayer, {0, 0, 200, 200});
        mFront = lh::CreateTextFrame(*mDb, mLayer, {100, 100, 300, 300});
    }
    lh::Database* mDb = nullptr;
    lh::UID mLayer = lh::kInvalidUID, mBack = lh::kInvalidUID, mFront = lh::kInvalidUID;
};

TEST_F(InterfaceTest, SelectionFollowsTheDocument)
{
    EXPECT_EQ(lh::CurrentSelection().kind, lh::kNoSelection);
    ASSERT_EQ(lh::SelectItems(mDb, {mFront, mBack}), lh::kSuccess);
    lh::Selection s = lh::CurrentSelection();
    EXPECT_EQ(s.kind, lh::kLayoutSelection);
    EXPECT_EQ(s.items, (std::vector<lh::UID>{mFront, mBack}));
    // A deleted item leaves the selection; the last one leaves no selection.
    ASSERT_EQ(lh::ProcessSimpleCommand(lh::kDeleteCmdClass, lh::UIDList(mDb, {mFront})), lh::kSuccess);
    EXPECT_EQ(lh::CurrentSelection().items, std::vector<lh::UID>{mBack});
    ASSERT_EQ(lh::ProcessSimpleCommand(lh::kDeleteCmdClass, lh::UIDList(mDb, {mBack})), lh::kSuccess);
    EXPECT_EQ(lh::CurrentSelection().kind, lh::kNoSelection);

    // Refusals leave the selection as it was.
    lh::UID frame = lh::CreateTextFrame(*mDb, mLayer, {0, 0, 50, 50});
    mDb->Get(mDb->Get(frame)->story)->paragraphs = {{"", u"Hello"}, {"", u"World"}};
    EXPECT_NE(lh::SelectItems(mDb, {mDb->Root().spreads.front()}), lh::kSuccess);
    EXPECT_NE(lh::SelectText(mDb, frame, 3, 12), lh::kSuccess);
    EXPECT_NE(lh::SelectText(mDb, frame, 4, 2), lh::kSuccess);
    ASSERT_EQ(lh::SelectText(mDb, frame, 3, 11), lh::kSuccess);  // "lo\nWorld"
    s = lh::CurrentSelection();
    EXPECT_EQ(s.kind, lh::kTextSelection);
    EXPECT_EQ(s.story, mDb->Get(frame)->story);
    EXPECT_EQ(s.end, 11);
    EXPECT_NE(lh::SelectCells(mDb, frame, {2, 0, 1, 0}), lh::kSuccess);
    ASSERT_EQ(lh::SelectCells(mDb, frame, {0, 1, 2, 3}), lh::kSuccess);
    EXPECT_EQ(lh::CurrentSelection().cells, (lh::CellRange{0, 1, 2, 3}));

    // Closing the document ends its selection.
    lh::Application::Get().CloseDocument(mDb);
    EXPECT_EQ(lh::CurrentSelection().kind, lh::kNoSelection);
}

TEST_F(InterfaceTest, CopyAndPasteMakeIndependentCopies)
{
    mDb->Get(mDb->Get(mFront)->story)->paragraphs = {{"", u"Text"}};
    mDb->SetExtension(mBack, 0xA7101, {1, 2, 3});
    ASSERT_EQ(lh::SelectItems(mDb, {mBack, mFront}), lh::kSuccess);
    ASSERT_EQ(lh::CopySelection(), lh::kSuccess);
    ASSERT_TRUE(lh::ClipboardHasItems());
    // Changing the originals afterwards does not change what is pasted.
    ASSERT_EQ(lh::ProcessSimpleCommand(lh::kDeleteCmdClass, lh::UIDList(mDb, {mBack})), lh::kSuccess);

    lh::Database* other = lh::Application::Get().NewDocument("other");
    lh::UID layer = lh::Application::Get().ViewOf(other)->ActiveSpreadLayer();
    std::vector<lh::UID> pasted;
    ASSERT_EQ(lh::PasteInto(other, layer, {10, 5}, &pasted), lh::kSuccess);
    ASSERT_EQ(pasted.size(), 2u);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*other, pasted[0]), {10, 5, 210, 205});
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*other, pasted[1]), {110, 105, 310, 305});
    EXPECT_EQ(*other->GetExtension(pasted[0], 0xA7101), (std::vector<uint8_t>{1, 2, 3}));
    lh::UID story = other->Get(pasted[1])->story;
    EXPECT_EQ(other->GetClass(story), lh::kStoryClass);
    EXPECT_EQ(other->Get(story)->paragraphs.front().text, u"Text");
    EXPECT_EQ(lh::CurrentSelection().items, pasted);
    EXPECT_EQ(lh::CurrentSelection().document, other);

    // A failed paste leaves the target as it was.
    lh::DatabaseContent before = other->Snapshot();
    lh_testing::FailNextCommand(lh::kDuplicateCmdClass, 9);
    EXPECT_EQ(lh::PasteInto(other, layer, {0, 0}), 9);
    EXPECT_EQ(other->Snapshot(), before);
    EXPECT_NE(lh::PasteInto(other, pasted[0], {0, 0}), lh::kSuccess) << "a frame is no place to paste into";
}

TEST_F(InterfaceTest, HitTestFindsTheFrontmostItemThatPassesTheFilter)
{
    lh::UID spread = mDb->Root().spreads.front();
    lh::UID picture = lh::CreateRectangleFrame(*mDb, mLayer, {400, 400, 450, 450});
    lh::UID image = mDb->NewUID(lh::kImageClass);
    lh::AttachChild(*mDb, picture, image);
    struct Case {
        lh::PMPoint p;
        uint32_t filter;
        lh::UID want;
    } cases[] = {
        {{150, 150}, lh::kHitAny, mFront},
        {{50, 50}, lh::kHitAny, mBack},
        {{150, 150}, lh::kHitEmptyFrames, mBack},
        {{150, 150}, lh::kHitTextFrames, mFront},
        {{150, 150}, lh::kHitPictureFrames, lh::kInvalidUID},
        {{425, 425}, lh::kHitPictureFrames, picture},
        {{350, 350}, lh::kHitAny, lh::kInvalidUID},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lh::HitTest(*mDb, spread, c.p, c.filter), c.want) << c.p.x << "," << c.p.y << " filter " << c.filter;
    mDb->Get(mDb->Root().layers.front())->locked = true;
    EXPECT_EQ(lh::HitTest(*mDb, spread, {150, 150}, lh::kHitSkipLocked), lh::kInvalidUID);
    EXPECT_EQ(lh::HitTest(*mDb, spread, {150, 150}), mFront);
    mDb->Get(mDb->Root().layers.front())->visible = false;
    EXPECT_EQ(lh::HitTest(*mDb, spread, {150, 150}, lh::kHitSkipHidden), lh::kInvalidUID);
}

TEST_F(InterfaceTest, SectionsNumberThePages)
{
    lh::PageSetup().pages = 8;
    lh::Database* db = lh::Application::Get().NewDocument("eight");
    std::vector<lh::UID> pages = lh::AllPages(*db);
    ASSERT_EQ(pages.size(), 8u);
    ASSERT_EQ(lh::SetSection(*db, {pages[0], 0, "Front-", true, lh::kLowerRoman}), lh::kSuccess);
    ASSERT_EQ(lh::SetSection(*db, {pages[5], 0, "", false, lh::kUpperLetters}), lh::kSuccess);  // goes on: F
    ASSERT_EQ(lh::SetSection(*db, {pages[3], 1, "B", false, lh::kArabicNumbers}), lh::kSuccess);
    const char* want[] = {"Front-i", "Front-ii", "Front-iii", "1", "2", "C", "D", "E"};
    for (size_t k = 0; k < pages.size(); ++k)
        EXPECT_EQ(lh::PageNumberString(*db, pages[k]), want[k]) << k;
    EXPECT_EQ(lh::SectionOfPage(*db, pages[4]).prefix, "B");
    EXPECT_EQ(lh::PageNumberString(*db, lh::AllPages(*db, true).front()), "A") << "master pages show their prefix";
    EXPECT_NE(lh::SetSection(*db, {lh::AllPages(*db, true).front(), 0, "", false, 0}), lh::kSuccess);
    EXPECT_NE(lh::RemoveSection(*db, pages[0]), lh::kSuccess);
    ASSERT_EQ(lh::RemoveSection(*db, pages[3]), lh::kSuccess);
    EXPECT_EQ(lh::PageNumberString(*db, pages[3]), "Front-iv");

    struct Case {
        long n;
        int32_t style;
        const char* text;
    } cases[] = {{4, lh::kUpperRoman, "IV"},     {1994, lh::kUpperRoman, "MCMXCIV"}, {4000, lh::kUpperRoman, "4000"},
                 {26, lh::kUpperLetters, "Z"},   {27, lh::kUpperLetters, "AA"},      {703, lh::kLowerLetters, "aaa"},
                 {0, lh::kLowerRoman, "0"},      {12, lh::kArabicNumbers, "12"}};
    for (const Case& c : cases)
        EXPECT_EQ(lh::FormatPageNumber(c.n, c.style), c.text) << c.n;

    // Sections and swatches are kept in the file.
    ASSERT_EQ(lh::AddSwatch(*db, {"Sky", 2, {20, 120, 250}}), lh::kSuccess);
    lh::Database again;
    std::string error;
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*db), again, &error), lh::kSuccess) << error;
    EXPECT_EQ(again.Root().sections, db->Root().sections);
    EXPECT_EQ(again.Root().swatches, db->Root().swatches);
}

TEST_F(InterfaceTest, SwatchesBuiltInAndOwn)
{
    std::vector<lh::Swatch> all = lh::AllSwatches(*mDb);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2].name, "Black");
    struct Case {
        lh::Swatch swatch;
        bool ok;
    } cases[] = {
        {{"Red", 4, {0, 100, 100, 0}}, true},
        {{"Grey", 1, {50}}, true},
        {{"Red", 2, {255, 0, 0}}, false},      // name in use
        {{"Paper", 1, {0}}, false},            // a built-in name
        {{"Odd", 2, {255, 0}}, false},         // too few values
        {{"Hot", 4, {0, 101, 0, 0}}, false},   // beyond 100 percent
        {{"Neg", 2, {-1, 0, 0}}, false},
        {{"Lab", 3, {1, 2, 3}}, false},        // no such model
        {{"", 1, {1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lh::AddSwatch(*mDb, c.swatch) == lh::kSuccess, c.ok) << c.swatch.name;
    lh::Swatch found;
    ASSERT_NE(lh::FindSwatch(*mDb, "Grey", &found), nullptr);
    EXPECT_EQ(found.values, std::vector<lh::PMReal>{50});
    EXPECT_NE(lh::RemoveSwatch(*mDb, "Black"), lh::kSuccess);
    EXPECT_EQ(lh::RemoveSwatch(*mDb, "Grey"), lh::kSuccess);
    EXPECT_EQ(lh::AllSwatches(*mDb).size(), 5u);
}

TEST(MeasureTest, UnitsShowAndReadLengths)
{
    const auto& units = lh::MeasurementUnits();
    ASSERT_GE(units.size(), 8u);
    EXPECT_EQ(units[0].unit, lh::kPointsUnit);
    EXPECT_STREQ(lh::FindUnit(lh::kMillimetersUnit)->abbreviation, "mm");
    struct Show {
        lh::PMReal points;
        int32_t unit;
        int precision;
        char decimal;
        const char* text;
    } shows[] = {
        {36, lh::kMillimetersUnit, 2, '.', "12.7 mm"},
        {36, lh::kMillimetersUnit, 2, ',', "12,7 mm"},
        {72, lh::kInchesUnit, 3, '.', "1 in"},
        {18, lh::kPicasUnit, 2, '.', "1p6"},
        {-18, lh::kPicasUnit, 2, '.', "-1p6"},
        {10.6, lh::kPointsUnit, 0, '.', "11 pt"},
        {0, lh::kCentimetersUnit, 2, '.', "0 cm"},
    };
    for (const Show& s : shows)
        EXPECT_EQ(lh::FormatMeasure(s.points, s.unit, s.precision, s.decimal), s.text) << s.text;
    struct Read {
        const char* text;
        int32_t defaultUnit;
        char decimal;
        bool ok;
        lh::PMReal points;
    } reads[] = {
        {"12.7 mm", lh::kPointsUnit, '.', true, 36},
        {"12,7mm", lh::kPointsUnit, ',', true, 36},
        {"12,7", lh::kMillimetersUnit, ',', true, 36},
        {"1p6", lh::kPointsUnit, '.', true, 18},
        {"p6", lh::kPointsUnit, '.', true, 6},
        {"2p", lh::kPointsUnit, '.', true, 24},
        {" 1 in ", lh::kPointsUnit, '.', true, 72},
        {"10 pt", lh::kInchesUnit, '.', true, 10},
        {"12.7 mm", lh::kPointsUnit, ',', false, 0},  // a point where a comma is wanted
        {"mm", lh::kPointsUnit, '.', false, 0},
        {"3 furlongs", lh::kPointsUnit, '.', false, 0},
        {"", lh::kPointsUnit, '.', false, 0},
        {"p", lh::kPointsUnit, '.', false, 0},
    };
    for (const Read& r : reads) {
        lh::PMReal points = -1;
        EXPECT_EQ(lh::ParseMeasure(r.text, r.defaultUnit, r.decimal, &points), r.ok) << r.text;
        if (r.ok) {
            EXPECT_NEAR(points, r.points, 1e-9) << r.text;
        }
    }
}

TEST_F(InterfaceTest, PageSetupShapesNewDocuments)
{
    lh::PageSetup().width = 300;
    lh::PageSetup().height = 400;
    lh::PageSetup().pages = 3;
    lh::PageSetup().margins = {10, 20, 30, 40};
    lh::Database* db = lh::Application::Get().NewDocument("set up");
    std::vector<lh::UID> pages = lh::AllPages(*db);
    ASSERT_EQ(pages.size(), 3u);
    lh_test::ExpectRectNear(lh::PageBounds(*db, pages[2]), {0, 0, 300, 400});
    EXPECT_EQ(db->Get(pages[1])->margins, (lh::Margins{10, 20, 30, 40}));
    EXPECT_FALSE(db->IsDirty());
    lh_testing::ResetHost();
    EXPECT_EQ(lh::PageSetup(), lh::PageSetupPrefs());
}

class CountingComponent : public lh::ActionComponent {
public:
    void DoAction(lh::ActionID) override {}
    void UpdateActionStates(std::vector<lh::ActionState>& states) override
    {
        for (lh::ActionState& s : states) {
            s.enabled = false;
            s.checked = true;
        }
    }
};

TEST_F(InterfaceTest, MenusShortcutsAndPrintStyles)
{
    lh::Application& app = lh::Application::Get();
    CountingComponent component;
    app.AddAction(684301, "Scan", &component);
    app.AddMenuEntry("Main:Plugin_Menu:", 0, 1.0);
    app.AddMenuEntry("Main:Plugin_Menu:Scan", 684301, 2.0);
    app.AddMenuEntry("Main:Plugin_Menu:-", 684302, 3.0);
    app.AddMenuEntry("Main:Plugin_Menu:First", 684303, 0.5);
    ASSERT_EQ(app.MenuItems().size(), 4u);
    EXPECT_EQ(app.MenuItems()[0].path, "Main:Plugin_Menu:First");
    EXPECT_EQ(app.MenuItems()[3].path, "Main:Plugin_Menu:-");
    app.RemoveMenuPath("Main:Plugin_Menu:");
    EXPECT_EQ(app.MenuItems().size(), 3u);
    lh::ActionState state;
    ASSERT_TRUE(app.GetActionState(684301, &state));
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.checked);
    EXPECT_FALSE(app.GetActionState(684399, &state));

    ASSERT_TRUE(lh::ShortcutManagerReady());
    ASSERT_EQ(lh::BindShortcut("DefaultContext", 'S', 3, 684301), lh::kSuccess);
    ASSERT_EQ(lh::BindShortcut("DefaultContext", 'T', 3, 684301), lh::kSuccess);
    ASSERT_EQ(lh::BindShortcut("DefaultContext", 'S', 3, 684303), lh::kSuccess);  // taken from 684301
    EXPECT_EQ(lh::ActionForShortcut("DefaultContext", 'S', 3), 684303);
    EXPECT_EQ(lh::ShortcutsOfAction(684301).size(), 1u);
    EXPECT_EQ(lh::ActionForShortcut("Text", 'S', 3), 0);
    lh::RemoveShortcutsOf(684303);
    EXPECT_EQ(lh::ActionForShortcut("DefaultContext", 'S', 3), 0);

    EXPECT_EQ(lh::FindPrintStyle("kPrSt_DefaultName"), 0);
    EXPECT_EQ(lh::FindPrintStyle("[Default]"), 0);
    EXPECT_EQ(lh::FindPrintStyle("Proof"), -1);
    ASSERT_EQ(lh::AddPrintStyle("Proof"), lh::kSuccess);
    EXPECT_NE(lh::AddPrintStyle("Proof"), lh::kSuccess);
    EXPECT_EQ(lh::FindPrintStyle("Proof"), 1);
}

}  // namespace
