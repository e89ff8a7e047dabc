// test_picture_box.cpp — the picture box adapter over frames of the layout host with real
// files: the state table, the colon path, relink with the flags 1, 4 and 16, placing into an
// empty frame, roll-back of the document when a step fails, clearing and new frames, and a
// box bound while no document was open.
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <string>

#include "InPictureBox.h"
#include "QMExtensions.h"
#include "image_fixtures.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/testing.h"
#include "plugin_test_support.h"
#include "test_wstring.h"

namespace {

using plugin_test::TestWString;

// Each test starts from a fresh host with one document holding two frames: linked, which shows
// a.pdf, and empty, which has no content. The helpers go to the host's own objects for the truth
// (LinkOf, LinkedPath) and through the adapter for the behaviour under test (Load, State), so the
// two can be checked against each other.
class PictureBox : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        ASSERT_TRUE(mDir.Make("qm_picbox_"));
        // The names are UTF-8 bytes as the file system takes them: C3 A9 is e-acute. All three
        // files have the same page, so after a relink the path tells which one a frame shows.
        for (const char* name : {"a.pdf", "b.pdf", "caf\xC3\xA9.pdf"})
            qm_test::WriteFileBytes(Path(name), img_test::OnePagePDF(200, 100, "/DeviceRGB"));
        db = lh::Application::Get().NewDocument("pictures");
        layer = lh::Application::Get().ViewOf(db)->ActiveSpreadLayer();
        // Rectangles are left, top, right, bottom: this frame is 100 by 100, and the empty one
        // lies 90 to its right, so they do not overlap.
        linked = lh::PlaceFileInFrame(*db, Path("a.pdf"), layer, {10, 10, 110, 110});
        empty = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {200, 10, 300, 110});
        ASSERT_NE(linked, lh::kInvalidUID);
    }

    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    static std::u16string Colon(const std::string& posix) { return plugin_test::ColonPathOf(posix).Text(); }
    // The link hangs off the picture, not the frame, so it is reached in two steps: frame to
    // picture, then picture to link.
    lh::UID LinkOf(lh::UID frame) { return lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, frame)); }
    // Gives an empty string when the frame has no link, so a test comparing paths fails with a
    // readable message instead of reading through null.
    std::string LinkedPath(lh::UID frame)
    {
        const lh::Object* link = db->Get(LinkOf(frame));
        return link == nullptr ? "" : link->path;
    }
    // Binds a new box for each call, so nothing carries over from an earlier load.
    // OneBoxObjectBoundInTurnLoadsEachPathWhole covers the reused object instead. The path goes in
    // as POSIX and is turned into the colon form the adapter takes.
    short Load(lh::UID frame, const std::string& posix, long flags)
    {
        CInPictureBox box;
        box.Initalize(frame);
        TestWString path(Colon(posix));
        return box.LoadPictureW(&path, flags);
    }
    long State(lh::UID frame)
    {
        CInPictureBox box;
        box.Initalize(frame);
        return box.GetPictureState();
    }

    qm_test::TempFolder mDir;
    // The application hands this document out and closes it; the last test closes it itself and
    // must not use the pointer after that.
    lh::Database* db = nullptr;
    lh::UID layer = 0, linked = 0, empty = 0;
};

TEST_F(PictureBox, StateFollowsTheFileAndTheStoredState)
{
    EXPECT_EQ(State(linked), kPictureStatePresent);
    EXPECT_EQ(State(empty), kPictureStateNone);
    EXPECT_EQ(State(999), kPictureStateNone) << "no such box";
    // A frame whose content is another frame holds no picture.
    lh::UID outer = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {400, 10, 500, 110});
    lh::UID inner = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {410, 20, 450, 60});
    // NewFrame has already put the inner frame on the spread, so it is taken off there before it
    // goes under the outer one; otherwise it would have two parents.
    lh::DetachChild(*db, inner);
    lh::AttachChild(*db, outer, inner);
    EXPECT_EQ(State(outer), kPictureStateNone);
    // Nor does it when that frame holds a link: only an image's link is the box's picture.
    const lh::UID stray = db->NewUID(lh::kLinkClass);
    ASSERT_NE(stray, lh::kInvalidUID);
    // The stray link names a file that exists, so a search that took just any link below the outer
    // frame would answer present here rather than none.
    db->Get(stray)->path = Path("b.pdf");
    lh::AttachChild(*db, inner, stray);
    EXPECT_EQ(State(outer), kPictureStateNone) << "a link under a frame";

    // The two entries are access and modification time, in that order. Both are set far before the
    // moment SetUp wrote the file, so its date no longer matches what was read at placing while
    // the file itself stays.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("a.pdf").c_str(), times, 0), 0);
    EXPECT_EQ(State(linked), kPictureStatePresent) << "an out-of-date file still counts as there";
    // Deleting comes after the date check, which needs the file on disk.
    ASSERT_EQ(unlink(Path("a.pdf").c_str()), 0);
    EXPECT_EQ(State(linked), kPictureStateMissing);

    lh::UID other = lh::PlaceFileInFrame(*db, Path("b.pdf"), layer, {10, 200, 110, 300});
    ASSERT_EQ(lh::EmbedLinks(*db, {LinkOf(other)}), lh::kSuccess);
    // The file can go only once its content is embedded. The same deletion made the linked picture
    // above missing; here it must change nothing.
    ASSERT_EQ(unlink(Path("b.pdf").c_str()), 0);
    EXPECT_EQ(State(other), kPictureStateEmbedded) << "embedded, whatever the file";

}

TEST_F(PictureBox, PathsAreColonPaths)
{
    CInPictureBox box;
    box.Initalize(linked);
    TestWString path;
    ASSERT_EQ(box.GetPicturePathW(&path), 0);
    EXPECT_EQ(path.Text(), Colon(Path("a.pdf")));
    EXPECT_EQ(box.GetPicturePathW(nullptr), -1);
    // The 8-bit path needs the core's string object; without a core: -1 and an empty buffer.
    char buffer[64] = "untouched";
    // The buffer starts with text, so finding it empty afterwards proves that the failing call
    // wrote the terminator.
    EXPECT_EQ(box.GetPicturePath(buffer, sizeof buffer), -1);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(box.GetPicturePath(nullptr, 64), -1);

    CInPictureBox none;
    none.Initalize(empty);
    // Unlike the 8-bit call, which empties its buffer on failure, the wide one leaves the caller's
    // string alone; the preset text shows it.
    TestWString untouched(u"keep");
    EXPECT_EQ(none.GetPicturePathW(&untouched), -1);
    EXPECT_EQ(untouched.Text(), u"keep");
}

TEST_F(PictureBox, APathKeepsEveryCharacterOfItsNameInTheColonForm)
{
    // The folder's colon form comes from the stand-in; each name's units are written out here.
    char folder[1024];
    ASSERT_EQ(QMPosixToColonPath(mDir.Path().c_str(), folder, sizeof folder), noErr);
    std::u16string prefix;
    for (const char* c = folder; *c != 0; ++c) {
        // Widening byte by byte is right only for ASCII. The cast matters where char is signed: a
        // byte such as 0xC3 would be negative there and pass the comparison.
        ASSERT_LT(static_cast<unsigned char>(*c), 0x80) << "the temporary folder's path is ASCII";
        prefix.push_back(static_cast<char16_t>(*c));
    }
    // A colon separates folders in the colon form, so one inside a POSIX name turns into a slash:
    // a:b.pdf becomes a/b.pdf. The emoji's four UTF-8 bytes become two UTF-16 units, a surrogate
    // pair, so that name has 11 units: 5 for smile, 2 for the emoji and 4 for the extension.
    const struct {
        const char* name;
        std::u16string colonName;
    } cases[] = {
        {"plain.pdf", u"plain.pdf"},
        {"caf\xC3\xA9.pdf", u"caf\u00E9.pdf"},
        {"a:b.pdf", u"a/b.pdf"},
        {"smile\xF0\x9F\x98\x80.pdf", u"smile\U0001F600.pdf"},
    };
    // The frames are 100 high and step down by 110, giving tops of 200, 310, 420 and 530, all
    // below the linked frame that ends at 110.
    double top = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        qm_test::WriteFileBytes(Path(c.name), img_test::OnePagePDF(200, 100, "/DeviceRGB"));
        lh::UID frame = lh::PlaceFileInFrame(*db, Path(c.name), layer, {10, top, 110, top + 100});
        top += 110;
        ASSERT_NE(frame, lh::kInvalidUID);
        CInPictureBox box;
        box.Initalize(frame);
        TestWString path;
        ASSERT_EQ(box.GetPicturePathW(&path), 0);
        EXPECT_EQ(path.Text(), prefix + u":" + c.colonName);
    }
}

TEST_F(PictureBox, RelinkKeepsTheFrameAndHonoursTheEmbedFlags)
{
    // Flag 1 embeds whatever was there before, while flag 4 embeds only if the picture was
    // embedded already: the same 4 gives present for a linked picture and embedded for an embedded
    // one. Without either flag an embedded picture ends up linked.
    struct Case {
        const char* what;
        bool embeddedBefore;
        long flags;
        long stateAfter;
    } cases[] = {
        {"plain relink", false, 0, kPictureStatePresent},
        {"flag 16 is read as nothing", false, 16, kPictureStatePresent},
        {"flag 1 embeds", false, 1, kPictureStateEmbedded},
        {"flag 4 on a linked picture: stays linked", false, 4, kPictureStatePresent},
        {"flag 4 on an embedded picture: embedded again", true, 4, kPictureStateEmbedded},
        {"no flag on an embedded picture: linked", true, 0, kPictureStatePresent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets its own frame showing a.pdf, so no case inherits the embedding of the
        // one before, and the change to b.pdf can be seen.
        lh::UID frame = lh::PlaceFileInFrame(*db, Path("a.pdf"), layer, {10, 300, 110, 400});
        if (c.embeddedBefore) {
            ASSERT_EQ(lh::EmbedLinks(*db, {LinkOf(frame)}), lh::kSuccess);
        }
        ASSERT_EQ(Load(frame, Path("b.pdf"), c.flags), 0);
        // Holds for the embedded cases too: an embedded picture keeps its link object and the path
        // in it.
        EXPECT_EQ(LinkedPath(frame), Path("b.pdf"));
        EXPECT_EQ(State(frame), c.stateAfter);
    }
    // The 8-bit load reads the system encoding (Mac Roman): e-acute is 0x8E.
    CInPictureBox box;
    box.Initalize(linked);
    std::string colon = lh::HostString(Colon(Path("caf\xC3\xA9.pdf"))).GrabCString();
    // Checks the input first: only if the string really carries the single byte 0x8E does the load
    // below prove that Mac Roman is decoded back to the UTF-8 name on disk.
    ASSERT_NE(colon.find('\x8E'), std::string::npos);
    EXPECT_EQ(box.LoadPicture(colon.data(), 0), 0);
    EXPECT_EQ(LinkedPath(linked), Path("caf\xC3\xA9.pdf"));
    EXPECT_EQ(box.LoadPicture(nullptr, 0), -1);
}

TEST_F(PictureBox, OneBoxObjectBoundInTurnLoadsEachPathWhole)
{
    // One object serves a run of boxes and keeps the room of the last path it loaded: each
    // load takes its own path, whatever the length of the one before, and a path that names
    // no host file fails without taking the last one's.
    qm_test::WriteFileBytes(Path("a much longer name.pdf"), img_test::OnePagePDF(200, 100, "/DeviceRGB"));
    lh::UID second = lh::PlaceFileInFrame(*db, Path("a.pdf"), layer, {10, 300, 110, 400});
    // The order goes from a long path to a short one on purpose of the check: if the old tail
    // stayed, b.pdf after the long name would read "b.pdfh longer name.pdf". The failing step
    // expects b.pdf because that is what the second frame got two steps earlier.
    struct Step {
        lh::UID frame;
        std::u16string path;
        short result;
        std::string linkedAfter;
    } steps[] = {
        {linked, Colon(Path("a much longer name.pdf")), 0, Path("a much longer name.pdf")},
        {second, Colon(Path("b.pdf")), 0, Path("b.pdf")},
        {linked, Colon(Path("caf\xC3\xA9.pdf")), 0, Path("caf\xC3\xA9.pdf")},
        {second, u"no volume", -1, Path("b.pdf")},
        {linked, Colon(Path("a.pdf")), 0, Path("a.pdf")},
    };
    CInPictureBox box;
    for (const Step& step : steps) {
        SCOPED_TRACE(lh::HostString(step.path).GetUTF8());
        box.Initalize(step.frame);
        TestWString path(step.path);
        EXPECT_EQ(box.LoadPictureW(&path, 0), step.result);
        EXPECT_EQ(LinkedPath(step.frame), step.linkedAfter);
    }
    // The same object now takes the other route, placing into a frame without a picture instead of
    // relinking one.
    box.Initalize(empty);
    TestWString placed(Colon(Path("b.pdf")));
    ASSERT_EQ(box.LoadPictureW(&placed, 0), 0);
    EXPECT_EQ(LinkedPath(empty), Path("b.pdf"));
}

TEST_F(PictureBox, AnEmptyFrameIsFilledInPlace)
{
    // Filling an empty frame places the file in a frame of its own and then moves the content
    // over. Were that helper frame left behind, the count would be one higher.
    size_t before = lh::TopLevelItems(*db, db->Root().spreads.front()).size();
    ASSERT_EQ(Load(empty, Path("b.pdf"), 0), 0);
    EXPECT_EQ(LinkedPath(empty), Path("b.pdf"));
    EXPECT_EQ(State(empty), kPictureStatePresent);
    EXPECT_EQ(lh::TopLevelItems(*db, db->Root().spreads.front()).size(), before) << "the placed frame is gone again";
}

TEST_F(PictureBox, AFailedLoadLeavesTheDocumentAsItWas)
{
    lh::UID second = lh::NewFrame(*db, db->Root().spreads.front(), db->Root().layers.front(), {10, 500, 100, 600});
    struct Case {
        const char* what;
        lh::UID frame;
        std::string file;
        lh::ClassID failing;  // 0: none
        long flags;
        short result;
        // The failing command is counted as well. A relink runs 1 command and a placing 2 (place,
        // replace); embedding adds one, hence 2 and 3 in the last two cases.
        long commands;  // commands run
    } cases[] = {
        {"relink to a missing file", linked, Path("none.pdf"), 0, 0, -1, 0},
        {"relink to a folder", linked, mDir.Path(), 0, 0, -1, 0},
        {"place a missing file", empty, Path("none.pdf"), 0, 0, -1, 0},
        {"place a folder", empty, mDir.Path(), 0, 0, -1, 0},
        {"the relink command fails", linked, Path("b.pdf"), lh::kRelinkCmdClass, 0, -1, 1},
        {"the replace command fails after placing", empty, Path("b.pdf"), lh::kReplaceCmdClass, 0, -1, 2},
        {"the embed asked for fails after the relink", linked, Path("b.pdf"), lh::kEmbedLinkCmdClass, 1, -1, 2},
        {"the embed asked for fails after placing", second, Path("b.pdf"), lh::kEmbedLinkCmdClass, 1, -1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the failure is armed and compared after the load, so commands that
        // succeeded before the failing one must have been rolled back too.
        lh::DatabaseContent before = db->Snapshot();
        if (c.failing != 0)
            lh_testing::FailNextCommand(c.failing, lh::kFailure);
        long commands = 0;
        // The listener holds a reference to the counter, which lives only for this pass of the
        // loop, so it has to be removed before the pass ends.
        lh::SetCommandListener([&](const lh::Command&, lh::ErrorCode) { ++commands; });
        EXPECT_EQ(Load(c.frame, c.file, c.flags), c.result);
        lh::SetCommandListener(nullptr);
        EXPECT_EQ(commands, c.commands) << "a file that is not there runs no command";
        EXPECT_EQ(db->Snapshot(), before);
        // The sequence opened for the load must be closed on the failure path as well, or the next
        // case's commands would run inside it.
        EXPECT_EQ(lh::CommandSequenceDepth(), 0);
        // The failure reaches the caller through the return value alone; the global error code
        // must not keep it.
        EXPECT_EQ(lh::GetGlobalErrorCode(), lh::kSuccess);
        lh_testing::ResetCommands();
    }
    // Without a current page in the front view even a relink is refused.
    lh::Application::Get().FrontView()->page = lh::kInvalidUID;
    EXPECT_EQ(Load(linked, Path("b.pdf"), 0), -1);
    // Also relies on every case above having left this frame on a.pdf.
    EXPECT_EQ(LinkedPath(linked), Path("a.pdf"));
}

TEST_F(PictureBox, ARelinkLooksAtItsFileOnce)
{
    // The relink's one open decides whether the file is there and reads its facts (the
    // facts the host read when it placed the files a moment ago are forgotten first).
    struct Case {
        long flags;
        long lookups;
    } cases[] = {{kLoadPictureMasterPage, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // Without this the load could use facts kept from an earlier read and count 0 lookups, as
        // the next test shows.
        lh_testing::ForgetReadFacts();
        lh_testing::ResetFileLookups();
        // Picks whichever file the frame does not show: the first pass goes from a.pdf to b.pdf,
        // the second back again, so both are real relinks.
        ASSERT_EQ(Load(linked, Path(LinkedPath(linked) == Path("a.pdf") ? "b.pdf" : "a.pdf"), c.flags), 0);
        EXPECT_EQ(lh_testing::FileLookups(), c.lookups);
    }
    EXPECT_EQ(State(linked), kPictureStatePresent);
}

TEST_F(PictureBox, ARelinkTakingTheFactsOfAFileJustPlacedUndoesAndRedoesAsOne)
{
    // A box relinked to a file the host placed a moment ago (as the window's picture
    // information does for each file found) ends as one relinked to a file read afresh,
    // and its undo and redo walk the document back and forth.
    struct timespec old[2] = {{time(nullptr) - 3600, 5000}, {time(nullptr) - 3600, 5000}};
    // Set before the first load and not touched again, so the fresh read and the kept facts
    // describe the same file.
    ASSERT_EQ(utimensat(AT_FDCWD, Path("b.pdf").c_str(), old, 0), 0);
    lh::DatabaseContent before = db->Snapshot();
    ASSERT_EQ(Load(linked, Path("b.pdf"), 0), 0);
    // The outcome of a load that read the file itself, kept as the yardstick for the later load
    // that reads nothing.
    lh::DatabaseContent read = db->Snapshot();
    ASSERT_EQ(db->Undo(), lh::kSuccess);
    ASSERT_TRUE(db->Content().objects == before.objects);

    lh::UID scratch = lh::PlaceFileInFrame(*db, Path("b.pdf"), layer, {400, 10, 500, 110});
    ASSERT_NE(scratch, lh::kInvalidUID);
    ASSERT_EQ(lh::ClearPicture(*db, scratch), lh::kSuccess);
    // Two undos, one for the clearing and one for the placing.
    ASSERT_EQ(db->Undo(), lh::kSuccess);
    ASSERT_EQ(db->Undo(), lh::kSuccess);
    ASSERT_TRUE(db->Content().objects == before.objects) << "the scratch place is undone; its facts are kept";
    // The counters are reset only now, so the reads of the scratch placing do not count against
    // the load below.
    lh_testing::ResetFileReads();
    lh_testing::ResetFileLookups();
    ASSERT_EQ(Load(linked, Path("b.pdf"), 0), 0);
    EXPECT_EQ(lh_testing::FileReads(), 0);
    EXPECT_EQ(lh_testing::FileLookups(), 0) << "facts read a moment ago are taken as they are";
    EXPECT_TRUE(db->Content().objects == read.objects);
    // A single undo must take back the whole load, and a single redo must bring it all back.
    ASSERT_EQ(db->Undo(), lh::kSuccess);
    EXPECT_TRUE(db->Content().objects == before.objects);
    EXPECT_EQ(LinkedPath(linked), Path("a.pdf"));
    ASSERT_EQ(db->Redo(), lh::kSuccess);
    EXPECT_TRUE(db->Content().objects == read.objects);
    EXPECT_EQ(LinkedPath(linked), Path("b.pdf"));
    EXPECT_EQ(State(linked), kPictureStatePresent);
}

TEST_F(PictureBox, ClearingAndNewFrames)
{
    CInPictureBox box;
    box.Initalize(linked);
    EXPECT_EQ(box.ClearPicture(), 0);
    EXPECT_EQ(box.GetPictureState(), kPictureStateNone);
    // Clearing twice is no error: an existing frame without a picture gives 0, while the unknown
    // frame below gives -1.
    EXPECT_EQ(box.ClearPicture(), 0) << "an empty frame";
    box.Initalize(4711);
    EXPECT_EQ(box.ClearPicture(), -1);
    EXPECT_EQ(box.GetPictureSize(nullptr, nullptr), -1);

    long made = CInPictureBox::CreatePictureBox({50, 50, 80, 90});
    // The result is a signed long that carries either a UID or a failure, so it is checked to be
    // positive before the casts below.
    ASSERT_GT(made, 0);
    EXPECT_EQ(db->GetClass(static_cast<lh::UID>(made)), lh::kGraphicFrameClass);
    EXPECT_TRUE(db->Get(static_cast<lh::UID>(made))->children.empty());
}

TEST_F(PictureBox, ABoxBoundWithoutADocumentFailsHarmlessly)
{
    lh::Application::Get().CloseDocument(db);
    CInPictureBox box;
    // Binding reports success even with no document open; the failure shows only in the calls that
    // follow.
    EXPECT_EQ(box.Initalize(linked), 0);
    lh::Application::Get().NewDocument("later");  // opened after binding: not the box's document
    EXPECT_EQ(box.GetPictureState(), kPictureStateNone);
    // The path names a file that exists, so the -1 from the load comes from the box having no
    // document, not from the file.
    TestWString path(Colon(Path("b.pdf")));
    EXPECT_EQ(box.GetPicturePathW(&path), -1);
    EXPECT_EQ(box.LoadPictureW(&path, 0), -1);
    EXPECT_EQ(box.ClearPicture(), -1);
    // Creating a frame is static and does not depend on the bound box, so it works where the box's
    // own calls fail.
    EXPECT_EQ(CInPictureBox::CreatePictureBox({0, 0, 10, 10}) > 0, true) << "new frames go to the front document";
}

}  // namespace
