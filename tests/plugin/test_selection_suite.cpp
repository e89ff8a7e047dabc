// test_selection_suite.cpp — the plug-in's selection suite: frames, a text range with the frame
// that shows its start, and a cell focus in one form; and the notice to the selection's
// observers when the set-data command changed a selected item.
#include <gtest/gtest.h>

#include "InLayoutHelpers.h"
#include "InSuite.h"
#include "TolvaneSetDataCmd.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSelectionSuites.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"

namespace {

// A picture frame `pic`, and a story "0123456789" threaded through the text frames t1 (five
// characters) and t2 (the rest).
class SelectionSuite : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        inRegisterSelectionSuite();
        lh::Application& app = lh::Application::Get();
        db = app.NewDocument("suite");
        lh::UID layer = app.ViewOf(db)->ActiveSpreadLayer();
        pic = lh::CreateTextFrame(*db, layer, {300, 10, 400, 100});
        db->Get(pic)->story = lh::kInvalidUID;
        t1 = lh::CreateTextFrame(*db, layer, {10, 10, 200, 100});
        t2 = lh::CreateTextFrame(*db, layer, {10, 200, 200, 300});
        story = db->Get(t1)->story;
        db->Get(t1)->columnCapacity = 5;
        db->Get(t2)->story = story;
        db->Get(story)->paragraphs = {{"Body", u"0123456789"}};
    }
    void TearDown() override
    {
        inUnregisterSelectionSuite();
        FreshHost::TearDown();
    }

    // The abstract part's answer over outputs preset to marker values.
    struct Answer {
        lh::UIDList items;
        short kind = 9;
        long start = 99, end = 99;
        std::shared_ptr<InCellFocus> extra;
    };
    Answer Ask()
    {
        Answer a;
        a.items = lh::UIDList(db, {777});
        inQuerySelectionSuite()->GetUIDList(a.items, a.kind, a.start, a.end, a.extra);
        return a;
    }
    // Runs the set-data command on the item; answers the attribute lines it led to.
    std::vector<std::string> SetDataOn(lh::UID item)
    {
        size_t before = lh::Application::Get().NotedLines().size();
        TolvaneSetDataCmd cmd;
        cmd.SetItemList(lh::UIDList(db, {item}));
        EXPECT_EQ(lh::ProcessCommand(&cmd), lh::kSuccess);
        std::vector<std::string> lines;
        const std::vector<std::string>& noted = lh::Application::Get().NotedLines();
        for (size_t i = before; i < noted.size(); ++i)
            if (noted[i].rfind("selection attributes", 0) == 0)
                lines.push_back(noted[i]);
        return lines;
    }

    lh::Database* db = nullptr;
    lh::UID pic = lh::kInvalidUID, t1 = lh::kInvalidUID, t2 = lh::kInvalidUID, story = lh::kInvalidUID;
};

TEST_F(SelectionSuite, ATextRangeListsTheFrameThatHoldsItsStart)
{
    struct Case {
        lh::UID madeIn;
        int32_t start, end;
        lh::UID want;  // kInvalidUID: an empty list
    };
    const Case cases[] = {
        {t2, 2, 8, t1},  // chosen in the second frame, begins in the first
        {t1, 6, 7, t2},
        {t1, 5, 5, t2},  // a caret at the first frame's end stands in the second
        {t2, 10, 10, t2},  // the end of the text counts to the last column
    };
    CInLayoutHelpers helpers;
    for (const Case& c : cases) {
        ASSERT_EQ(lh::SelectText(db, c.madeIn, c.start, c.end), lh::kSuccess);
        Answer a = Ask();
        EXPECT_EQ(a.kind, kInSuiteText);
        EXPECT_EQ(a.start, c.start);
        EXPECT_EQ(a.end, c.end);
        EXPECT_EQ(a.items, lh::UIDList(db, {c.want})) << c.start;
        EXPECT_EQ(a.extra, nullptr);
        EXPECT_EQ(helpers.GetCurBox(), c.want) << c.start;
        EXPECT_EQ(helpers.IsTextContentMode(), 1);
    }
    // Text beyond the last frame stands in no frame.
    db->Get(t2)->columnCapacity = 2;
    ASSERT_EQ(lh::SelectText(db, t1, 8, 9), lh::kSuccess);
    EXPECT_TRUE(Ask().items.IsEmpty());
    EXPECT_EQ(helpers.GetCurBox(), 0);
}

TEST_F(SelectionSuite, FramesAndCellsAnswerInTheirOwnForm)
{
    ASSERT_EQ(lh::SelectItems(db, {t2, pic}), lh::kSuccess);
    Answer a = Ask();
    EXPECT_EQ(a.items, lh::UIDList(db, {t2, pic}));
    EXPECT_EQ(a.kind, kInSuiteLayoutOrTable);
    EXPECT_EQ(a.start, 99) << "left as it was";

    lh::UID table = db->NewUID(lh::kStoryClass);
    ASSERT_EQ(lh::SelectCells(db, table, {1, 2, 3, 4}), lh::kSuccess);
    a = Ask();
    EXPECT_EQ(a.items, lh::UIDList(db, {777})) << "left as it was";
    EXPECT_EQ(a.kind, kInSuiteLayoutOrTable);
    EXPECT_EQ(a.start, -1);
    EXPECT_EQ(a.end, -1);
    ASSERT_NE(a.extra, nullptr);
    EXPECT_EQ(a.extra->table, (lh::UIDRef{db, table}));
    EXPECT_EQ(a.extra->cells, (lh::CellRange{1, 2, 3, 4}));
    EXPECT_EQ(inTableSuitePart().CanShowPrnSelDialog(), 1);

    lh::DeselectAll();
    a = Ask();
    EXPECT_EQ(a.items, lh::UIDList(db, {777}));
    EXPECT_EQ(a.kind, 9);
    EXPECT_EQ(a.extra, nullptr);
    EXPECT_EQ(inTableSuitePart().CanShowPrnSelDialog(), 0);
}

TEST_F(SelectionSuite, SetDataOnASelectedItemTellsTheSelectionThePlugInsDataChanged)
{
    const std::vector<std::string> told = {"selection attributes 684295"};
    ASSERT_EQ(lh::SelectItems(db, {pic, t1}), lh::kSuccess);
    EXPECT_EQ(SetDataOn(t1), told);
    EXPECT_TRUE(SetDataOn(t2).empty()) << "not selected";

    ASSERT_EQ(lh::SelectText(db, t2, 1, 2), lh::kSuccess);  // shown in t1
    EXPECT_EQ(SetDataOn(t1), told);
    EXPECT_TRUE(SetDataOn(t2).empty());

    // A cell selection has no part that listens.
    ASSERT_EQ(lh::SelectCells(db, db->NewUID(lh::kStoryClass), {0, 0, 0, 0}), lh::kSuccess);
    EXPECT_TRUE(SetDataOn(t1).empty());

    // Unregistered, nothing listens.
    ASSERT_EQ(lh::SelectItems(db, {t1}), lh::kSuccess);
    inUnregisterSelectionSuite();
    EXPECT_TRUE(SetDataOn(t1).empty());
}

TEST_F(SelectionSuite, OnlyADoneSetDataCommandOnTheDocumentBroadcastAddsTheKeyOnce)
{
    ASSERT_EQ(lh::SelectItems(db, {t1}), lh::kSuccess);
    TolvaneSetDataCmd cmd;
    cmd.SetItemList(lh::UIDList(db, {t1}));
    struct Case {
        int32_t protocol;
        int32_t messageProtocol;
        const lh::Command* command;
        int32_t state;
        bool added;
    };
    const Case cases[] = {
        {lh::kDocumentBroadcastProtocol, kTolvaneSetDataProtocol, &cmd, lh::kCommandDone, true},
        {lh::kDocumentBroadcastProtocol, kTolvaneSetDataProtocol, &cmd, 1, false},
        {lh::kDocumentBroadcastProtocol, kTolvaneSetDataProtocol, nullptr, lh::kCommandDone, false},
        {lh::kDocumentBroadcastProtocol, 11295, &cmd, lh::kCommandDone, false},
        {lh::kApplicationProtocol, kTolvaneSetDataProtocol, &cmd, lh::kCommandDone, false},
    };
    for (const Case& c : cases) {
        lh::SelectionAttributes changes;
        changes.Insert(1);
        changes.Insert(900000);
        inLayoutSuitePart().SelectionAttributeChanged(changes, c.protocol, {c.messageProtocol, c.command, c.state});
        EXPECT_EQ(changes.Keys(), c.added ? std::vector<lh::ClassID>({1, kTolvaneSetDataCmdClass, 900000})
                                          : std::vector<lh::ClassID>({1, 900000}));
    }
    lh::SelectionAttributes already;
    already.Insert(kTolvaneSetDataCmdClass, {7});
    inLayoutSuitePart().SelectionAttributeChanged(already, lh::kDocumentBroadcastProtocol,
                                                  {kTolvaneSetDataProtocol, &cmd, lh::kCommandDone});
    EXPECT_EQ(already.Keys(), std::vector<lh::ClassID>({kTolvaneSetDataCmdClass}));
    // Another document's item with the same UID is not in the target.
    lh::Database* other = lh::Application::Get().NewDocument("other");
    EXPECT_EQ(inLayoutSuitePart().IntersectsTarget(lh::UIDList(other, {t1})), 0);
    EXPECT_EQ(inLayoutSuitePart().IntersectsTarget(lh::UIDList(db, {pic, t1})), 1);
}

}  // namespace
