// test_hidden_text.cpp — hidden texts in stories: created on an anchor with a thread of their
// own, read and changed through the facade, and kept right through deleting, replacing,
// undo, cut, copy and paste.
#include <gtest/gtest.h>

#include "HidTxtCommands.h"
#include "HidTxtFacade.h"
#include "HidTxtMemento.h"
#include "InHidTxtHelper.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"

namespace {

// Builds a fresh host with the hidden-text code registered and a story "Hello world" for each
// test, and takes them down in reverse. The tests act through HidTxtCommands, HidTxtFacade or the
// host's own text commands. They then judge the outcome by the main text with its U+FEFF anchors,
// the hidden characters and the number of kHidTxtClass objects in the database. An anchor counts
// as one character, so creating or removing a hidden text shifts every later index in the story by
// one.
class HiddenTextTest : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        // The base goes first, because registering the hidden-text code and opening a document
        // both need the host it prepares.
        FreshHost::SetUp();
        RegisterHiddenText();
        mStory = NewStory("one", u"Hello world");
    }
    void TearDown() override
    {
        UnregisterHiddenText();
        FreshHost::TearDown();
    }

    // Each call opens a document of its own, so two stories made here never share a database or an
    // undo history. The text is passed without its closing return: "Hello world" has 11
    // characters, while the model counts 12.
    lh::UIDRef NewStory(const std::string& name, const lh::WideString& text)
    {
        lh::Database* db = lh::Application::Get().NewDocument(name);
        lh::UID layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        lh::UID frame = lh::CreateTextFrame(*db, layer, {10, 10, 200, 200});
        lh::UID story = db->Get(frame)->story;
        // The paragraph is assigned straight to the story object instead of through a command, so
        // the commands under test are the ones the undo checks step through.
        db->Get(story)->paragraphs = {{"Body", text}};
        return {db, story};
    }

    // Drops the facade's error code, so an empty result alone does not tell an empty hidden text
    // from a failed read. Tests that need the difference ask CanGetHiddenText or count the
    // objects.
    lh::WideString Hidden(const lh::UIDRef& story, int32_t index)
    {
        lh::WideString text;
        HidTxtFacade(story, index).GetHiddenText(text);
        return text;
    }

    // The main thread's span includes its final return, and the minus one leaves that out. Anchors
    // stay in the result as U+FEFF.
    static lh::WideString Main(const lh::UIDRef& story)
    {
        return lh::ReadText(*story.db, story.uid, 0, lh::MainThreadSpan(*story.db, story.uid) - 1);
    }

    // Counts by class over the whole database, whether or not a story still refers to the object,
    // so a hidden text left behind after its anchor is gone shows up as a surplus.
    static long HiddenObjects(const lh::Database& db)
    {
        long n = 0;
        for (const auto& [uid, object] : db.Content().objects)
            n += object.cls == kHidTxtClass ? 1 : 0;
        return n;
    }

    lh::UIDRef mStory;
};

TEST_F(HiddenTextTest, CreatingAndModifyingKeepsTheThreadAndItsTerminator)
{
    lh::Database& db = *mStory.db;
    HidTxtCommands commands;
    std::unique_ptr<HidTxtModel> created = commands.Create(mStory, 5);
    ASSERT_NE(created, nullptr);
    // The anchor grows the main text by one, the model by two.
    EXPECT_EQ(Main(mStory), u"Hello\uFEFF world");
    // 12 is "Hello world" with its return. The anchor adds one and the terminator of the new,
    // still empty hidden thread adds the other, giving 14.
    EXPECT_EQ(lh::TextModelLength(db, mStory.uid), 12 + 1 + 1);
    EXPECT_EQ(created->GetConnectedToTextContent(), 1);
    int32_t start = -1, length = 0;
    ASSERT_EQ(created->GetAnchorTextRange(start, length), 1);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(length, 1);

    // Empty: only the terminator; the first text is inserted before it.
    ASSERT_EQ(created->GetHiddenTextRange(start, length), 1);
    // A length of 1 here is the terminator alone, which is why the text read next is empty
    // although the range is not.
    EXPECT_EQ(length, 1);
    EXPECT_EQ(Hidden(mStory, 5), u"");
    ASSERT_EQ(commands.ModifyHiddenText(created.get(), u"abc"), lh::kSuccess);
    created->GetHiddenTextRange(start, length);
    EXPECT_EQ(length, 4);
    EXPECT_EQ(lh::ReadText(db, mStory.uid, start, length), u"abc\r");
    // The second change replaces the first text instead of adding to it: "abc" gives way to "xy"
    // while the terminator stays in place.
    ASSERT_EQ(commands.ModifyHiddenText(created.get(), u"xy"), lh::kSuccess);
    EXPECT_EQ(Hidden(mStory, 5), u"xy");
    EXPECT_EQ(Main(mStory), u"Hello\uFEFF world");  // hidden characters never reach the main text

    // A query must hit the anchor's index exactly. Index 4 is the "o" just before it and finds
    // nothing, and a reference without a database or a null model is answered by null or kFailure.
    EXPECT_EQ(commands.Query(mStory, 4), nullptr);
    EXPECT_EQ(commands.Query(lh::UIDRef(), 5), nullptr);
    EXPECT_EQ(commands.ModifyHiddenText(nullptr, u"x"), lh::kFailure);
    ASSERT_NE(commands.Query(mStory, 5), nullptr);
    EXPECT_EQ(commands.Query(mStory, 5)->GetRef(), created->GetRef());
}

TEST_F(HiddenTextTest, TheFacadeReadsChangesAndDeletesTheHiddenTextAtItsIndex)
{
    HidTxtFacade empty(mStory, 3);
    EXPECT_TRUE(empty.CanCreateHiddenText());
    EXPECT_FALSE(empty.CanGetHiddenText());
    EXPECT_FALSE(empty.CanModifyHiddenText());
    // With no hidden text at the index, changing and deleting fail with an error code; neither
    // creates one on the way.
    EXPECT_EQ(empty.ModifyHiddenText(u"x"), lh::kFailure);
    EXPECT_EQ(empty.DeleteHiddenText(), lh::kFailure);

    ASSERT_EQ(HidTxtFacade(mStory, 3).CreateHiddenText(u"BFQT:link"), lh::kSuccess);
    // Index 8 already counts the first anchor: "Hel" is 0 to 2, the anchor 3, "lo w" 4 to 7, so
    // the new anchor lands before "orld".
    ASSERT_EQ(HidTxtFacade(mStory, 8).CreateHiddenText(u"BFQ4"), lh::kSuccess);  // "Hel|lo w|orld"
    EXPECT_EQ(Hidden(mStory, 3), u"BFQT:link");
    EXPECT_EQ(Hidden(mStory, 8), u"BFQ4");
    HidTxtFacade open(mStory, 3);
    EXPECT_TRUE(open.CanChangeHiddenText());
    EXPECT_TRUE(open.CanCreateHiddenText());  // the caller decides about a second one
    ASSERT_EQ(open.ModifyHiddenText(u"BFQT:other"), lh::kSuccess);
    EXPECT_EQ(Hidden(mStory, 3), u"BFQT:other");
    EXPECT_EQ(Hidden(mStory, 8), u"BFQ4");

    // The lock is set after the facade was built, and the facade still reports it, so the answers
    // come from the story's state at the time of the call.
    mStory.db->Get(mStory.uid)->locked = true;
    EXPECT_TRUE(open.IsTextLocked());
    EXPECT_FALSE(open.CanCreateHiddenText());
    EXPECT_FALSE(open.CanDeleteHiddenText());
    mStory.db->Get(mStory.uid)->locked = false;

    ASSERT_EQ(open.DeleteHiddenText(), lh::kSuccess);
    // Removing the anchor at 3 moves the other one from 8 to 7. The model then holds 11
    // characters, one anchor and the return, 13 in all, plus "BFQ4" with its terminator, 5.
    EXPECT_EQ(Main(mStory), u"Hello w\uFEFForld");
    EXPECT_EQ(Hidden(mStory, 7), u"BFQ4");
    EXPECT_EQ(lh::TextModelLength(*mStory.db, mStory.uid), 13 + 5);
    EXPECT_EQ(HiddenObjects(*mStory.db), 1);
}

TEST_F(HiddenTextTest, AFailedStepOfCreatingRollsBackTheSteps)
{
    // Makes the text step fail with code 7 after the hidden text and its anchor exist. The same
    // code must reach the caller, and the length back at 12 shows that neither the anchor nor the
    // empty thread was left behind.
    lh_testing::FailNextCommand(kHidTxtModelModifyTextCmdClass, 7);
    EXPECT_EQ(HidTxtFacade(mStory, 2).CreateHiddenText(u"abc"), 7);
    EXPECT_EQ(Main(mStory), u"Hello world");
    EXPECT_EQ(lh::TextModelLength(*mStory.db, mStory.uid), 12);
    EXPECT_EQ(HiddenObjects(*mStory.db), 0);
    EXPECT_FALSE(HidTxtFacade(mStory, 2).CanGetHiddenText());
}

TEST_F(HiddenTextTest, DeletingOrReplacingStoryTextTakesTheHiddenTextsInItAlong)
{
    // "H|el|lo| world" with hidden texts A, B, C.
    HidTxtFacade(mStory, 1).CreateHiddenText(u"A");
    HidTxtFacade(mStory, 4).CreateHiddenText(u"BB");
    HidTxtFacade(mStory, 7).CreateHiddenText(u"CCC");
    ASSERT_EQ(Main(mStory), u"H\uFEFFel\uFEFFlo\uFEFF world");
    lh::Database& db = *mStory.db;

    // The range covers "l" and B's anchor, so only B goes. C's anchor moves from 7 to 5, and the
    // model holds 13 for the main thread, 2 for "A" and 4 for "CCC", each with its terminator.
    ASSERT_EQ(lh::ProcessDeleteText(db, mStory.uid, 3, 2), lh::kSuccess);  // "l|" with B
    EXPECT_EQ(Main(mStory), u"H\uFEFFelo\uFEFF world");
    EXPECT_EQ(Hidden(mStory, 1), u"A");
    EXPECT_EQ(Hidden(mStory, 5), u"CCC");
    EXPECT_EQ(lh::TextModelLength(db, mStory.uid), 13 + 2 + 4);
    EXPECT_EQ(HiddenObjects(db), 2);

    // Three characters become one, so C's anchor moves from 5 to 3. The main thread is now 10
    // characters and a return, which puts C's own thread at position 11.
    ASSERT_EQ(lh::ProcessReplaceText(db, mStory.uid, 0, 3, u"J"), lh::kSuccess);  // "H|e" with A
    EXPECT_EQ(Main(mStory), u"Jlo\uFEFF world");
    EXPECT_EQ(Hidden(mStory, 3), u"CCC");
    EXPECT_EQ(lh::ReadText(db, mStory.uid, 11, 4), u"CCC\r");
    EXPECT_EQ(HiddenObjects(db), 1);
}

TEST_F(HiddenTextTest, UndoAndRedoBringHiddenTextsBackWithTheirCharacters)
{
    lh::Database& db = *mStory.db;
    ASSERT_EQ(HidTxtFacade(mStory, 5).CreateHiddenText(u"kept"), lh::kSuccess);
    // Removes "o", the anchor and the space behind it, so that undo has to restore plain
    // characters and the hidden text together.
    ASSERT_EQ(lh::ProcessDeleteText(db, mStory.uid, 4, 3), lh::kSuccess);
    EXPECT_EQ(HiddenObjects(db), 0);

    ASSERT_EQ(db.Undo(), lh::kSuccess);
    EXPECT_EQ(Main(mStory), u"Hello\uFEFF world");
    EXPECT_EQ(Hidden(mStory, 5), u"kept");
    // The returned object must also be marked as connected again. Without that mark its characters
    // could stand in the model while the object itself counts as detached.
    EXPECT_EQ(HidTxtModel(HidTxtFacade(mStory, 5).GetHiddenTxtUIDRef()).GetConnectedToTextContent(), 1);
    ASSERT_EQ(db.Undo(), lh::kSuccess);  // the creation, as one step
    EXPECT_EQ(Main(mStory), u"Hello world");
    EXPECT_EQ(HiddenObjects(db), 0);
    ASSERT_EQ(db.Redo(), lh::kSuccess);
    EXPECT_EQ(Hidden(mStory, 5), u"kept");
}

TEST_F(HiddenTextTest, CopiedTextPastesWithHiddenTextsOfItsOwnAsOftenAsItIsPasted)
{
    HidTxtFacade(mStory, 5).CreateHiddenText(u"BFQT:x");
    lh::UIDRef other = NewStory("two", u"[]");
    // Reset first because the flag is a global that an earlier copy may have set; the 1 checked
    // below then comes from this copy.
    gCopyToPasteboard = 0;
    ASSERT_EQ(lh::CopyText(*mStory.db, mStory.uid, 3, 5), lh::kSuccess);  // "lo\uFEFF w"
    EXPECT_EQ(gCopyToPasteboard, 1);
    // The source goes on: deleting it before the paste does not empty the clipboard.
    ASSERT_EQ(lh::ProcessDeleteText(*mStory.db, mStory.uid, 0, 12), lh::kSuccess);

    // Pasting at 1 first and at 0 afterwards puts the later paste in front. Its five characters
    // and the "[" push the first one's anchor from 3 to 8.
    ASSERT_EQ(lh::ProcessPasteText(*other.db, other.uid, 1), lh::kSuccess);
    ASSERT_EQ(lh::ProcessPasteText(*other.db, other.uid, 0), lh::kSuccess);
    EXPECT_EQ(Main(other), u"lo\uFEFF w[lo\uFEFF w]");
    HidTxtFacade first(other, 2), second(other, 8);
    EXPECT_EQ(Hidden(other, 2), u"BFQT:x");
    EXPECT_EQ(Hidden(other, 8), u"BFQT:x");
    // Equal text is not enough: two anchors sharing one object would lose both hidden texts when
    // either is deleted.
    EXPECT_NE(first.GetHiddenTxtUIDRef(), second.GetHiddenTxtUIDRef());
    EXPECT_EQ(first.GetHiddenTxtUIDRef().db, other.db);
    EXPECT_EQ(HiddenObjects(*other.db), 2);
    EXPECT_EQ(HiddenObjects(*mStory.db), 0);

    // Each paste is undone with its hidden text.
    ASSERT_EQ(other.db->Undo(), lh::kSuccess);
    EXPECT_EQ(Main(other), u"[lo\uFEFF w]");
    EXPECT_EQ(Hidden(other, 3), u"BFQT:x");
    EXPECT_EQ(HiddenObjects(*other.db), 1);
}

TEST_F(HiddenTextTest, CutTextTakesItsHiddenTextToThePaste)
{
    lh::Database& db = *mStory.db;
    HidTxtFacade(mStory, 1).CreateHiddenText(u"first");
    HidTxtFacade(mStory, 8).CreateHiddenText(u"second");  // "H|ello w|orld"
    // Takes "H", the first anchor and "e". The second anchor moves from 8 to 5, and the model
    // keeps 10 characters and a return, 11, plus "second" with its terminator, 7.
    ASSERT_EQ(lh::ProcessCutText(db, mStory.uid, 0, 3), lh::kSuccess);
    EXPECT_EQ(Main(mStory), u"llo w\uFEFForld");
    EXPECT_EQ(HiddenObjects(db), 1);
    EXPECT_EQ(Hidden(mStory, 5), u"second");
    EXPECT_EQ(lh::TextModelLength(db, mStory.uid), 11 + 7);

    // Position 10 is just before the main thread's return and is the last place a paste may go; 11
    // would lie behind the return.
    EXPECT_EQ(lh::ProcessPasteText(db, mStory.uid, 11), lh::kFailure);  // beyond the main text
    ASSERT_EQ(lh::ProcessPasteText(db, mStory.uid, 10), lh::kSuccess);
    EXPECT_EQ(Main(mStory), u"llo w\uFEFForldH\uFEFFe");
    EXPECT_EQ(Hidden(mStory, 5), u"second");
    EXPECT_EQ(Hidden(mStory, 11), u"first");
    // The threads stand in the order of their anchors.
    EXPECT_EQ(lh::ReadText(db, mStory.uid, 14, 13), u"second\rfirst\r");
}

// Stands for the verify command of the hidden-links adapter: notes the story it runs on.
std::vector<lh::UID> gVerified;
class RecordingVerifyCmd : public lh::Command {
public:
    // Registered under the adapter's own command class, so code that asks for the verify command
    // by that class gets this one.
    RecordingVerifyCmd() : Command(kInVerifyHiddenLinksCmdClass, "verify") {}
    lh::ErrorCode Do() override
    {
        gVerified.push_back(GetItemList().At(0));
        return lh::kSuccess;
    }
};

TEST_F(HiddenTextTest, DeletionsCountDownTheVerifyStepsAndPastesScheduleOne)
{
    // The list is a global and outlives a test, so it is emptied before counting starts.
    gVerified.clear();
    lh::RegisterCommand(kInVerifyHiddenLinksCmdClass, [] { return std::unique_ptr<lh::Command>(new RecordingVerifyCmd); });
    HidTxtFacade(mStory, 2).CreateHiddenText(u"a");
    HidTxtFacade(mStory, 4).CreateHiddenText(u"b");
    HidTxtFacade(mStory, 13).CreateHiddenText(u"c");  // "He|l|lo world|": 14 characters
    lh::Database& db = *mStory.db;
    CInHidTxtHelper::sVerifyCmdCounter = 1;
    CInHidTxtHelper::sReplaceItem = 0;

    // Two hidden texts go: one verify step is left to count down.
    ASSERT_EQ(lh::ProcessDeleteText(db, mStory.uid, 1, 4), lh::kSuccess);
    // One entry for two removed hidden texts: the counter of 1 allows a single verify run, and it
    // has dropped to 0 afterwards.
    EXPECT_EQ(gVerified, std::vector<lh::UID>{mStory.uid});
    EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, 0);
    EXPECT_EQ(CInHidTxtHelper::sReplaceItem, 0);

    // A deletion up to just before the main text's last character marks the story's text replaced.
    CInHidTxtHelper::sVerifyCmdCounter = 1;
    // After the first deletion the text is "Hlo world" with the anchor at 9. Removing that one
    // character ends the range at 10, right where the main thread's return stands, and this sets
    // sReplaceItem.
    ASSERT_EQ(lh::ProcessDeleteText(db, mStory.uid, 9, 1), lh::kSuccess);  // the anchor of "Hlo world|"
    EXPECT_EQ(CInHidTxtHelper::sReplaceItem, 1);
    EXPECT_EQ(gVerified.size(), 2u);

    // Inside the verify command itself nothing is counted.
    HidTxtFacade(mStory, 0).CreateHiddenText(u"d");
    CInHidTxtHelper::sVerifyCmdCounter = 1;
    // The flag keeps deletions made by the verify command from counting down or starting another
    // verification. It is cleared straight after the deletion, since it is static and would
    // silence the later ones.
    CInHidTxtHelper::sInsideVerifyCmd = 1;
    ASSERT_EQ(lh::ProcessDeleteText(db, mStory.uid, 0, 1), lh::kSuccess);
    CInHidTxtHelper::sInsideVerifyCmd = 0;
    EXPECT_EQ(CInHidTxtHelper::sVerifyCmdCounter, 1);
    EXPECT_EQ(gVerified.size(), 2u);

    // A paste schedules one for the story it pastes into, run between events.
    HidTxtFacade(mStory, 0).CreateHiddenText(u"e");
    ASSERT_EQ(lh::CopyText(db, mStory.uid, 0, 2), lh::kSuccess);
    ASSERT_EQ(lh::ProcessPasteText(db, mStory.uid, 3), lh::kSuccess);
    // Still 2 after the paste: the command waits in the schedule and runs only when the scheduled
    // commands are run.
    EXPECT_EQ(gVerified.size(), 2u);
    lh::RunScheduledCommands();
    EXPECT_EQ(gVerified.back(), mStory.uid);
    // These statics are shared by every test in the process, so they are put back to 0.
    CInHidTxtHelper::sVerifyCmdCounter = 0;
    CInHidTxtHelper::sReplaceItem = 0;
}

TEST_F(HiddenTextTest, ChangesToHiddenTextsAreToldToTheObservers)
{
    HidTxtFacade facade(mStory, 0);
    facade.CreateHiddenText(u"x");
    std::string notes;
    for (const std::string& line : lh::Application::Get().NotedLines())
        notes += line + "\n";
    // The noted lines print the identifiers in decimal, so 0xA7108 is looked for as 684296. The
    // creation has to be told before the text change.
    const std::string protocol = std::to_string(0xA7108);
    EXPECT_EQ(plugin_test::FirstMissingInOrder(notes, {"notify " + std::to_string(kHidTxtModelCreateCmdClass) + " " + protocol,
                                                       "notify " + std::to_string(kHidTxtModelModifyTextCmdClass) + " " + protocol}),
              "");
}

TEST_F(HiddenTextTest, ADocumentKeepsItsHiddenTextsAcrossASaveAndALoad)
{
    HidTxtFacade(mStory, 1).CreateHiddenText(u"BFQT:TOlv1\ta\tb\t\t");
    HidTxtFacade(mStory, 6).CreateHiddenText(u"BFQ4");
    // The connected mark set on this object does not save it: what counts for writing is whether a
    // story holds it.
    lh::UID loose = mStory.db->NewUID(kHidTxtClass);  // no story owns it: not written
    HidTxtModel(lh::UIDRef{mStory.db, loose}).SetConnectedToTextContent(1);

    lh::Database loaded;
    std::string error;
    ASSERT_EQ(lh::ReadDocument(lh::WriteDocument(*mStory.db), loaded, &error), lh::kSuccess) << error;
    // The loaded document keeps the identifiers, so the old story's UID finds its counterpart in
    // the new database.
    lh::UIDRef story{&loaded, mStory.uid};
    EXPECT_EQ(Main(story), Main(mStory));
    EXPECT_EQ(Hidden(story, 1), u"BFQT:TOlv1\ta\tb\t\t");
    EXPECT_EQ(Hidden(story, 6), u"BFQ4");
    EXPECT_EQ(HidTxtModel(HidTxtFacade(story, 6).GetHiddenTxtUIDRef()).GetConnectedToTextContent(), 1);
    EXPECT_EQ(lh::TextModelLength(loaded, story.uid), lh::TextModelLength(*mStory.db, mStory.uid));
    EXPECT_FALSE(loaded.Exists(loose));
    // The loaded hidden texts go on working.
    ASSERT_EQ(lh::ProcessDeleteText(loaded, story.uid, 0, 3), lh::kSuccess);
    EXPECT_EQ(Hidden(story, 3), u"BFQ4");
    EXPECT_EQ(HiddenObjects(loaded), 1);
}

TEST_F(HiddenTextTest, AMementoOfADisconnectedHiddenTextHasNothingToCopyOrPaste)
{
    HidTxtFacade(mStory, 0).CreateHiddenText(u"x");
    lh::UIDRef hidden = HidTxtFacade(mStory, 0).GetHiddenTxtUIDRef();
    HidTxtMemento memento(hidden);
    ASSERT_EQ(memento.RemoveContentFromStory(false), lh::kSuccess);
    EXPECT_EQ(HidTxtModel(hidden).GetConnectedToTextContent(), 0);
    // Only the hidden thread has left the model. The anchor stays in the main text: 11 characters,
    // the anchor and the return make 13.
    EXPECT_EQ(lh::TextModelLength(*mStory.db, mStory.uid), 13);
    EXPECT_EQ(memento.OnCopyRange(), lh::kFailure);
    EXPECT_EQ(memento.OnPaste(), lh::kFailure);  // back in the hierarchy, but no characters
    int32_t start = -1, length = 0;
    EXPECT_EQ(HidTxtModel(hidden).GetHiddenTextRange(start, length), 0);
    // A range that cannot be given leaves the caller's start untouched, so the -1 set before is
    // still there.
    EXPECT_EQ(start, -1);
}

}  // namespace
