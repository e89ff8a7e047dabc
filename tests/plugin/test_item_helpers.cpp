// test_item_helpers.cpp — the shared helpers over page items (front document, bounds,
// rotation, selection, commands, grouping, text wrap, box lists, text frames) in a host
// session, and the file-name completion through a recording core.
#include "plugin_test_support.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "FakeCore.h"
#include "InHelpers.h"
#include "InItemHelpers.h"
#include "InLayoutQueries.h"
#include "InTextFrames.h"
#include "IndesignMain.h"
#include "ZIM_ObjectIds.h"
#include "layouthost/LHArrange.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "test_string.h"

namespace {

// A core array of longs with the cursor the helpers iterate by.
class TestIntArray final : public IOS_IntArray {
public:
    // Public, so a test can seed the array directly and compare its content after a helper has
    // written to it.
    std::vector<long> values;
    void Release() override {}
    long Get(long index) override
    {
        // A negative index reads at the cursor. Right after SetupNext the cursor is itself -1, so
        // Get(-1) then gives 0 rather than the first value; one call of Next has to come first.
        long at = index < 0 ? mCursor : index;
        return at >= 0 && at < Count() ? values[at] : 0;
    }
    short Set(long, long) override { return 0; }
    void Add(long value) override { values.push_back(value); }
    long Find(long) override { return -1; }
    long Count() override { return static_cast<long>(values.size()); }
    void SetupNext() override { mCursor = -1; }
    // Moves first and compares afterwards, so the first Next after SetupNext stands on index 0.
    // With two values the calls give 1, 1, 0. The cursor keeps moving past the end, so a second
    // walk needs SetupNext again.
    short Next() override { return ++mCursor < Count() ? 1 : 0; }
    void Free() override
    {
        values.clear();
        // Without this, values added after Free would be walked from the old position and the
        // first ones missed.
        mCursor = -1;
    }

private:
    long mCursor = -1;
};

// Every test starts with one document and three frames on its active layer. Rectangles are given
// as left, top, right, bottom, so b is 40 wide and 280 high, and a and b together begin at (100,
// 100).
class ItemHelpers : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        db = lh::Application::Get().NewDocument("items");
        // The layer is read from the new document's own view, so the document has to be open
        // before the frames can be made.
        layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        a = lh::CreateRectangleFrame(*db, layer, {100, 100, 200, 150});
        b = lh::CreateRectangleFrame(*db, layer, {300, 120, 340, 400});
        c = lh::CreateRectangleFrame(*db, layer, {10, 10, 20, 20});
    }
    // Reads the host's selection directly, so the tests check what a helper did and not just the
    // code it returned.
    std::vector<lh::UID> Selected() { return lh::CurrentSelection().items; }
    lh::UIDList List(std::vector<lh::UID> uids) { return lh::UIDList(db, std::move(uids)); }

    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID, a = lh::kInvalidUID, b = lh::kInvalidUID, c = lh::kInvalidUID;
};

TEST_F(ItemHelpers, FrontDocumentReferenceAndInvalidationFollowTheFrontWindow)
{
    lh::Application& app = lh::Application::Get();
    EXPECT_EQ(inGetFrontDocUIDRef(), (lh::UIDRef{db, db->GetRootUID()}));
    lh::Database* second = app.NewDocument("second");
    // The document opened last is in front, so its view alone counts the redraw; the view behind
    // it must stay at 0.
    inInvalidate();
    EXPECT_EQ(app.ViewOf(second)->invalidations, 1);
    EXPECT_EQ(app.ViewOf(db)->invalidations, 0);

    app.CloseDocument(second);
    app.CloseDocument(db);
    // With both documents closed, a still holds a number that was valid a moment ago. The helpers
    // have no front document to look it up in, so they answer with null references and -1.
    EXPECT_TRUE(inGetFrontDocUIDRef().IsNull());
    EXPECT_TRUE(inGetRefFromBox(a).IsNull());
    inInvalidate();  // nothing to draw again
    EXPECT_EQ(inSelectBox(a), -1);
}

TEST_F(ItemHelpers, DocumentByHandleFindsOnlyOpenDocuments)
{
    lh::Application& app = lh::Application::Get();
    lh::Database* second = app.NewDocument("second");
    const long first = inGetDocumentHandle(db);
    const long back = inGetDocumentHandle(second);
    EXPECT_EQ(inGetDocumentByHandle(first), db);  // behind the front window
    EXPECT_EQ(inGetDocumentByHandle(back), second);
    // The handle -1 stands for whichever document is in front, here the second one.
    EXPECT_EQ(inGetDocumentByHandle(-1), app.FrontDocument());
    // A database the registry knows but the application has not open is nobody's document.
    lh::Database loose;
    EXPECT_EQ(lh::Database::FromHandle(loose.Handle()), &loose);
    EXPECT_EQ(inGetDocumentByHandle(loose.Handle()), nullptr);
    // Where long has 64 bits this handle lies above the 32-bit range: with first = 1 it is
    // 2147483649. It has to find nothing and not be cut down to some other number.
    EXPECT_EQ(inGetDocumentByHandle(static_cast<long>(INT32_MAX) + 1 + first), nullptr);
    app.CloseDocument(second);
    // Closing a document makes its handle worthless at once, while the handle of the other one
    // goes on working.
    EXPECT_EQ(inGetDocumentByHandle(back), nullptr);
    EXPECT_EQ(inGetDocumentByHandle(first), db);
}

// The core and the host count angles in opposite directions, so the host angle is the negated core
// angle brought into the half turn either side of zero: 270 becomes -270 and then 90, and 181
// becomes -181 and then 179.
TEST_F(ItemHelpers, RotationTurnsTheCoreAngleTheHostWayAboutTheReferencePoint)
{
    // Two items turn about the top-left of their stroke bounds together, (100, 100).
    ASSERT_EQ(inRotateTo(List({a, b}), 270), 0);
    // Before the turn the two items span (100, 100) to (340, 400). A host turn of 90 swaps the 240
    // by 300 extent, so they now reach from x 100 to 400 and from y -140 to 100.
    lh::PMRect both = inGetItemsBounds(List({a, b}));
    EXPECT_NEAR(both.left, 100, 1e-9);    // the reference point stays where it was
    EXPECT_NEAR(both.bottom, 100, 1e-9);  // and everything turned up above it
    EXPECT_NEAR(inGetItemRotationAngle({db, b}), 90, 1e-9);

    struct Case {
        lh::PMReal core, host;
    } cases[] = {{270, 90}, {90, -90}, {181, 179}, {180, 180}, {0, 0}, {-30, 30}};
    // The cases run one after another on the same frame, which shows that the angle is set and not
    // added: after core 270 the frame stands at host 90, and core 90 must bring it to -90 and not
    // back to 0.
    for (const Case& k : cases) {
        ASSERT_EQ(inRotateTo(List({a}), k.core), 0) << k.core;
        // Angles compared on the circle: 180 and -180 are one angle.
        EXPECT_NEAR(std::remainder(inGetItemRotationAngle({db, a}) - k.host, 360.0), 0, 1e-9) << k.core;
    }

    // Refused: a locked layer, no database.
    db->Get(lh::ItemLayer(*db, a))->locked = true;
    EXPECT_EQ(inRotateTo(List({a}), 10), -1);
    // The last case of the table left a at 30, so 30 here proves that the refused turn changed
    // nothing.
    EXPECT_NEAR(inGetItemRotationAngle({db, a}), 30, 1e-9);
    EXPECT_EQ(inRotateTo(lh::UIDList(), 10), -1);
    EXPECT_EQ(inGetItemRotationAngle(lh::UIDRef()), 0);
}

TEST_F(ItemHelpers, ItemsBoundsAreThePathBoundsTogether)
{
    db->Get(a)->strokeWeight = 10;  // path bounds: the stroke does not count
    // The union takes left and top from c (10, 10) and right and bottom from b (340, 400); a lies
    // wholly inside it.
    EXPECT_EQ(inGetItemsBounds(List({a, b, c})), (lh::PMRect{10, 10, 340, 400}));
    EXPECT_EQ(inGetItemsBounds(List({a})), (lh::PMRect{100, 100, 200, 150}));
    EXPECT_TRUE(inGetItemsBounds(List({})).IsEmpty());
}

TEST_F(ItemHelpers, SelectionReplacesWhatWasChosenAndRefusesWhatIsNoItemOfAnOpenDocument)
{
    ASSERT_EQ(inLayoutSelection(List({a, b}), 0), 0);
    EXPECT_EQ(Selected(), (std::vector<lh::UID>{a, b}));
    ASSERT_EQ(inSelectBox(c), 0);
    EXPECT_EQ(Selected(), std::vector<lh::UID>{c});

    // The page is no page item: everything is deselected first, then the host refuses.
    lh::UID page = db->Get(lh::Application::Get().FrontView()->spread)->pages.front();
    // One wrong member refuses the whole list, although a alone would be accepted. The earlier
    // choice of c is lost as well, so a caller that gets -1 cannot count on the old selection.
    EXPECT_EQ(inLayoutSelection(List({a, page}), 1), -1);
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(inSelectBox(9999), -1);

    // A database that is no open document.
    lh::Database loose;
    // The number of a is valid in db, but the list names another database, and that decides.
    EXPECT_EQ(inLayoutSelection(lh::UIDList(&loose, {a}), 0), -1);
    // Something has to be selected first, or the deselection below would prove nothing.
    ASSERT_EQ(inSelectBox(a), 0);
    inLayoutDeselectAll();
    EXPECT_EQ(lh::CurrentSelection().kind, lh::kNoSelection);
}

TEST_F(ItemHelpers, SimpleCommandsAnswerTheirCodesAndHandBackTheirResults)
{
    // The number 77 is a marker: as long as it is in the list, the helper has not written its
    // output.
    lh::UIDList out(db, {77});
    EXPECT_EQ(InProcessSimpleCommand(lh::kInvalidClass, List({a}), &out), 1);
    EXPECT_EQ(InProcessSimpleCommand(0x7FFF0001, List({a}), &out), 1);  // no such command
    // Arms a single failure with the given code. The helper passes that code on unchanged, and the
    // same call two steps later succeeds.
    lh_testing::FailNextCommand(lh::kGroupCmdClass, 9);
    EXPECT_EQ(InProcessSimpleCommand(lh::kGroupCmdClass, List({a, b}), &out), 9);
    EXPECT_EQ(out, lh::UIDList(db, {77}));  // untouched on failure
    ASSERT_EQ(InProcessSimpleCommand(lh::kGroupCmdClass, List({a, b}), &out), 0);
    ASSERT_EQ(out.Length(), 1);
    EXPECT_EQ(db->GetClass(out.At(0)), lh::kGroupClass);

    lh_testing::FailNextCommand(lh::kDeleteCmdClass, 5);
    // Unlike the simple command helper, the deletion does not hand on the command's code: 5
    // becomes -1, the same answer as for a box that is gone.
    EXPECT_EQ(inDeleteBoxes(List({c})), -1);
    EXPECT_TRUE(db->Exists(c));
    EXPECT_EQ(inDeleteBoxes(List({c})), 0);
    EXPECT_FALSE(db->Exists(c));
    EXPECT_EQ(inDeleteBoxes(List({c})), -1);  // gone already
}

TEST_F(ItemHelpers, GroupingMakesAndChoosesTheGroup)
{
    // Fewer than two items, and a list without a database, are turned away with 1; past that test
    // the result is the command's own code, such as the 6 below.
    EXPECT_EQ(inGroupItems(List({a})), 1);  // one item is no group
    EXPECT_EQ(inGroupItems(lh::UIDList()), 1);
    lh_testing::FailNextCommand(lh::kGroupCmdClass, 6);
    EXPECT_EQ(inGroupItems(List({a, b})), 6);
    // The failed command left the frame directly on the layer, not in a half-made group.
    EXPECT_EQ(db->Get(a)->parent, layer);

    ASSERT_EQ(inGroupItems(List({a, b, c})), 0);
    std::vector<lh::UID> chosen = Selected();
    // The group takes the place of its three members in the selection; the members are still there
    // as its children.
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(db->GetClass(chosen[0]), lh::kGroupClass);
    EXPECT_EQ(db->Get(chosen[0])->children.size(), 3u);
}

TEST_F(ItemHelpers, UngroupingFreesEachGroupsChildrenFrontToBackAndChoosesThem)
{
    lh::UID g1 = lh::GroupItems(*db, List({a, b}));
    lh::UID d = lh::CreateRectangleFrame(*db, layer, {500, 500, 510, 510});
    lh::UID g2 = lh::GroupItems(*db, List({c, d}));
    ASSERT_NE(g1, lh::kInvalidUID);
    ASSERT_NE(g2, lh::kInvalidUID);
    // Children are stored back to front, so the reversed range gives them front to back. The order
    // is copied now because ungrouping deletes the group objects and their child lists with them.
    std::vector<lh::UID> front1(db->Get(g1)->children.rbegin(), db->Get(g1)->children.rend());
    std::vector<lh::UID> front2(db->Get(g2)->children.rbegin(), db->Get(g2)->children.rend());

    // Refused: an empty list, nothing to ungroup, a failing command (its code).
    lh::UIDList out(db, {77});
    EXPECT_EQ(inUnGroupItems(List({}), &out), 1);
    EXPECT_EQ(inUnGroupItems(lh::UIDList(), &out), 1);
    lh::UID loose = lh::CreateRectangleFrame(*db, layer, {0, 0, 5, 5});
    EXPECT_EQ(inUnGroupItems(List({loose}), &out), 1);
    lh_testing::FailNextCommand(lh::kUngroupCmdClass, 4);
    EXPECT_EQ(inUnGroupItems(List({g1}), &out), 4);
    EXPECT_EQ(out, lh::UIDList(db, {77}));
    EXPECT_TRUE(db->Exists(g1));

    // The loose frame between the two groups is passed over without an error, since the list holds
    // at least one group. It appears neither in the output nor in the selection: two groups of two
    // give four items, first those of g1 and then those of g2.
    ASSERT_EQ(inUnGroupItems(List({g1, loose, g2}), &out), 0);
    std::vector<lh::UID> want = front1;
    want.insert(want.end(), front2.begin(), front2.end());
    EXPECT_EQ(out.UIDs(), want);
    EXPECT_EQ(Selected(), want);
    EXPECT_FALSE(db->Exists(g1));
    EXPECT_FALSE(db->Exists(g2));
    EXPECT_EQ(db->Get(a)->parent, layer);
    // The frame a is in no list of groups any more, so there is nothing to ungroup; a null output
    // pointer is accepted here.
    EXPECT_EQ(inUnGroupItems(List({a}), nullptr), 1);
}

// The answer 1 means that no command was run, whether the mode was set already or the reference
// names nothing that can wrap, so a caller cannot tell the two apart. A real change gives 0 and a
// failing command its own code.
TEST_F(ItemHelpers, TextWrapChangesOnlyToAnotherMode)
{
    EXPECT_EQ(inChangeTextWrapMode({db, a}, lh::kNoTextWrap), 1);  // set already
    EXPECT_EQ(inChangeTextWrapMode({db, a}, lh::kWrapAroundBounds), 0);
    EXPECT_EQ(lh::GetTextWrapMode(*db, a), lh::kWrapAroundBounds);
    EXPECT_EQ(inChangeTextWrapMode({db, a}, lh::kWrapAroundBounds), 1);
    EXPECT_EQ(inChangeTextWrapMode(lh::UIDRef(), lh::kJumpObject), 1);
    // The root object exists in the database but is no page item, so it is refused like the null
    // reference.
    EXPECT_EQ(inChangeTextWrapMode({db, db->GetRootUID()}, lh::kJumpObject), 1);
    lh_testing::FailNextCommand(lh::kTextWrapCmdClass, 3);
    EXPECT_EQ(inChangeTextWrapMode({db, a}, lh::kJumpObject), 3);
    // After the failed change the item still has the mode set before it.
    EXPECT_EQ(lh::GetTextWrapMode(*db, a), lh::kWrapAroundBounds);
}

TEST_F(ItemHelpers, BoxListsCrossToAndFromTheCoresArrays)
{
    TestIntArray array;
    // The middle value is one more than 32 bits can hold. It becomes kInvalidUID and is not
    // dropped, so each entry keeps its position; the old entries 77 and 78 are gone.
    array.values = {a, 0x100000000L, b};
    lh::UIDList list(db, {77, 78});
    inIntArrayToUIDList(&array, list);
    EXPECT_EQ(list.UIDs(), (std::vector<lh::UID>{a, lh::kInvalidUID, b}));
    inIntArrayToUIDList(nullptr, list);  // nothing
    EXPECT_EQ(list.Length(), 3);

    array.values = {5, 6, 7, 8};
    // The four values put in beforehand are replaced, not added to, so a caller need not empty the
    // array.
    inUIDListToIntArray(List({c, a}), &array);
    EXPECT_EQ(array.values, (std::vector<long>{c, a}));
    inUIDListToIntArray(List({c}), nullptr);
}

TEST_F(ItemHelpers, TextFramesKnowTheirStoryAndThread)
{
    lh::UID first = lh::CreateTextFrame(*db, layer, {10, 300, 100, 400});
    lh::UID second = lh::CreateTextFrame(*db, layer, {110, 300, 200, 400});
    lh::UID alone = lh::CreateTextFrame(*db, layer, {210, 300, 300, 400});
    lh::UID story = db->Get(first)->story;
    // Sharing one story is what makes the two frames a thread here; the third frame keeps a story
    // to itself.
    db->Get(second)->story = story;  // the story runs on into the second frame

    EXPECT_EQ(inGetTextContentUID({db, second}), story);
    EXPECT_EQ(inGetTextModelRefFromBox({db, first}), (lh::UIDRef{db, story}));
    // Asked from the second frame, the list still begins with the first, so any frame of this
    // thread gives the whole of it in reading order.
    EXPECT_EQ(inQueryFrameList({db, second}), (std::vector<lh::UID>{first, second}));
    EXPECT_TRUE(inIsThreadedTextFrame({db, first}));
    EXPECT_TRUE(inIsThreadedTextFrame({db, second}));
    EXPECT_FALSE(inIsThreadedTextFrame({db, alone}));
    EXPECT_EQ(inQueryFrameList({db, alone}), std::vector<lh::UID>{alone});

    // A picture frame, the null reference.
    EXPECT_EQ(inGetTextContentUID({db, a}), lh::kInvalidUID);
    EXPECT_TRUE(inGetTextModelRefFromBox({db, a}).IsNull());
    EXPECT_TRUE(inQueryFrameList({db, a}).empty());
    EXPECT_FALSE(inIsThreadedTextFrame(lh::UIDRef()));
}

TEST_F(ItemHelpers, FileNameCompletionReplacesTheNameOnlyWhenTheServiceCompletedIt)
{
    auto main = std::make_unique<CIndesignMain>();
    gFakeCoreSink = nullptr;
    main->BindCore(&MakeInProcessFakeCore, nullptr);
    // Taken after BindCore, because the core is made there through the factory handed to it.
    FakeCore* fake = gLastFakeCore;
    plugin_test::TestString text;
    bool giveString = true;
    // The switch is captured by reference, so setting it to false later makes the core hand out no
    // string object without replacing this function.
    fake->makeObject = [&](long id) -> void* { return id == kZIMObjString && giveString ? &text : nullptr; };
    std::string seen;
    // Plays the service: it rewrites the string in place and answers 1 for the one name it knows,
    // otherwise 0. The helper's own codes run the other way, 0 for completed and 1 for not
    // completed.
    fake->completeFileName = [&](IOS_String* s) -> short {
        seen = s->Get();
        if (seen != "pic.tif")
            return 0;
        s->Set(const_cast<char*>("Disk:Pictures:pic.tif"));
        return 1;
    };

    std::string name = "pic.tif";
    EXPECT_EQ(inFindFullFileName(name), 0);
    EXPECT_EQ(name, "Disk:Pictures:pic.tif");
    EXPECT_EQ(fake->linkServicesReleased, 1);

    name = "other.tif";
    EXPECT_EQ(inFindFullFileName(name), 1);  // not completed: the name stays
    EXPECT_EQ(seen, "other.tif");
    EXPECT_EQ(name, "other.tif");
    // The count grows by one with each call, also when nothing was completed; a path that forgets
    // to give the service back would leave it behind.
    EXPECT_EQ(fake->linkServicesReleased, 2);

    // Either object missing: -1, the name as it was, the other object still given back.
    giveString = false;
    fake->answerStrings = false;
    EXPECT_EQ(inFindFullFileName(name), -1);
    EXPECT_EQ(fake->linkServicesReleased, 3);
    giveString = true;
    fake->answerStrings = true;
    fake->answerLinkService = false;
    // Emptied so that it can show below that the service was not asked at all.
    seen.clear();
    EXPECT_EQ(inFindFullFileName(name), -1);
    EXPECT_EQ(name, "other.tif");
    EXPECT_TRUE(seen.empty());
    // The string object and the switches were declared after main and would be destroyed before
    // it. Resetting it here ends the adapter while they still exist.
    main.reset();
}

// A string object that converts as the core's does for the two UTF flags, recording the flags
// and the units it was given and how often it was given back.
class UTFString final : public plugin_test::TestString {
public:
    std::vector<long> flags;
    lh::WideString unitsGiven;
    int released = 0;
    bool fail = false;
    void Release() override { ++released; }
    short SetUTF(void* src, long len, long f) override
    {
        flags.push_back(f);
        // Recorded before the failure test, so refused calls are visible too. The length counts
        // UTF-16 units, not bytes.
        unitsGiven.assign(static_cast<const char16_t*>(src), static_cast<size_t>(len));
        if (fail)
            return 0;
        std::string utf8 = lh::WideToUTF8(unitsGiven);
        Set(utf8.data());
        return 1;
    }
    short EncodeUTF(long f) override
    {
        flags.push_back(f);
        // UTF-16 units ended by a zero unit, in the object's own buffer.
        lh::WideString units = lh::UTF8ToWide(Text());
        // Two bytes for each unit, then the two zero bytes of the end mark: the five units of the
        // word used below take 10 + 2 = 12 bytes.
        mUnits.assign(reinterpret_cast<const char*>(units.data()), units.size() * 2);
        mUnits.append(2, '\0');
        return fail ? 0 : 1;
    }
    // Once EncodeUTF has filled the buffer, Get gives its units as raw bytes, and SetUTF does not
    // empty it. A test that uses one object for both directions therefore has to convert to UTF-8
    // first.
    char* Get() override { return mUnits.empty() ? (fail ? nullptr : TestString::Get()) : mUnits.data(); }

private:
    std::string mUnits;
};

TEST_F(ItemHelpers, StringConversionsGoThroughTheCoresStringObjectAndGiveItBack)
{
    auto main = std::make_unique<CIndesignMain>();
    gFakeCoreSink = nullptr;
    main->BindCore(&MakeInProcessFakeCore, nullptr);
    UTFString text;
    gLastFakeCore->makeObject = [&](long id) -> void* { return id == kZIMObjString ? &text : nullptr; };

    std::string utf8 = "kept";
    // The text has seven units, since the last character needs a surrogate pair, and becomes ten
    // bytes: three letters, two for the accented one, a space and four for the pair.
    ASSERT_TRUE(inConvertWideStringToUTF8(u"caf\u00E9 \U0001F600", utf8));
    EXPECT_EQ(utf8, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(text.unitsGiven, u"caf\u00E9 \U0001F600");
    EXPECT_EQ(text.flags, std::vector<long>{1025});
    EXPECT_EQ(text.released, 1);

    lh::WideString wide = u"kept";
    // The flags pile up from call to call, so they are emptied to see this conversion alone. The
    // release count is left running and goes from 1 to 2.
    text.flags.clear();
    ASSERT_TRUE(inConvertUTF8ToWideString("na\xC3\xAFve", wide));
    EXPECT_EQ(wide, u"na\u00EFve");
    EXPECT_EQ(text.flags, std::vector<long>{2050});
    EXPECT_EQ(text.released, 2);
    inGetWTextFromChar("\xC3\xA0 la", wide, 0x20);
    EXPECT_EQ(wide, u"\u00E0 la");

    // The object refuses: the outputs stay as they were, the object is given back all the same.
    UTFString refusing;
    refusing.fail = true;
    gLastFakeCore->makeObject = [&](long id) -> void* { return id == kZIMObjString ? &refusing : nullptr; };
    EXPECT_FALSE(inConvertWideStringToUTF8(u"neu", utf8));
    EXPECT_EQ(utf8, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(refusing.released, 1);
    // Ends the adapter before the string objects, which were declared after it and would otherwise
    // go first.
    main.reset();
}

TEST(InHelpers, StringLengthCountsUTF16Units)
{
    // One unit each for the two letters and two for the character between them: 1 + 2 + 1 = 4.
    EXPECT_EQ(inGetStringLength(lh::HostString(u"a\U0001F600b")), 4);
    EXPECT_EQ(inGetStringLength(lh::HostString()), 0);
}

}  // namespace
