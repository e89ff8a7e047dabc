// test_links.cpp — frames linked to real files: link states after a refresh, relink, embed,
// place, replace and clear, each rolled back on an injected failure; import providers; link
// states and embedded bytes across a save and a load.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "image_fixtures.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHImages.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHPreview.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

using lh_test::HostTest;

class LinksTest : public HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(mDir.Make("lhlinks"));
        auto rgb = img_test::Pixels(144, 72, 3, [](int, int, uint8_t* c) { c[0] = 200; c[1] = c[2] = 0; });
        ASSERT_TRUE(img_test::WriteTIFF(Path("a.tif"), 144, 72, rgb, 144));  // 72 x 36 pt
        auto grey = img_test::Pixels(30, 60, 1, [](int, int, uint8_t* c) { c[0] = 128; });
        ASSERT_TRUE(img_test::WritePNG(Path("b.png"), 30, 60, PNG_COLOR_TYPE_GRAY, grey, 72));  // 30 x 60 pt
        qm_test::WriteFileBytes(Path("c.pdf"), img_test::OnePagePDF(200, 100, "/DeviceRGB"));
        qm_test::WriteFileBytes(Path("notes.txt"), "not a picture");
        mDb = lh::Application::Get().NewDocument("links");
        mLayer = lh::Application::Get().ViewOf(mDb)->ActiveSpreadLayer();
    }

    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }

    lh::UID Place(const std::string& name, lh::PMRect bounds = {10, 20, 110, 120})
    {
        return lh::PlaceFileInFrame(*mDb, Path(name), mLayer, bounds);
    }

    lh::UID LinkOf(lh::UID frame) { return lh::LinkOfPicture(*mDb, lh::PictureOfFrame(*mDb, frame)); }

    static void SetTime(const std::string& path, time_t seconds)
    {
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    qm_test::TempFolder mDir;
    lh::Database* mDb = nullptr;
    lh::UID mLayer = lh::kInvalidUID;
};

TEST_F(LinksTest, PlacedFramesAreLinkedAndSizedToTheirPictures)
{
    lh::UID frame = Place("a.tif");
    ASSERT_NE(frame, lh::kInvalidUID);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, frame), {10, 20, 110, 120});
    lh::UID picture = lh::PictureOfFrame(*mDb, frame);
    ASSERT_NE(picture, lh::kInvalidUID);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {10, 20, 82, 56}, "picture at the top-left");
    lh::UID link = lh::LinkOfPicture(*mDb, picture);
    EXPECT_EQ(lh::LinksOfObject(*mDb, picture), std::vector<lh::UID>{link});
    EXPECT_EQ(mDb->Get(link)->path, Path("a.tif"));
    EXPECT_EQ(lh::GetLinkState(*mDb, link), lh::kLinkNormal);
    EXPECT_EQ(lh::GetStoredState(*mDb, link), lh::kStoredLinked);
    EXPECT_EQ(lh::FactsOfImage(*mDb, picture).formatClass, lh::kTIFFFormatClass);

    // Vector pictures take their page size.
    lh::UID pdf = Place("c.pdf");
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, lh::PictureOfFrame(*mDb, pdf)), {10, 20, 210, 120});

    // A text file that no provider imports becomes a text frame showing its text.
    lh::UID text = Place("notes.txt");
    ASSERT_NE(text, lh::kInvalidUID);
    EXPECT_NE(mDb->Get(text)->story, lh::kInvalidUID);
    EXPECT_EQ(lh::PictureOfFrame(*mDb, text), lh::kInvalidUID);

    // No file or no usable parent: nothing is placed and nothing changes.
    lh::DatabaseContent before = mDb->Snapshot();
    EXPECT_EQ(Place("missing.png"), lh::kInvalidUID);
    EXPECT_EQ(lh::PlaceFileInFrame(*mDb, Path("a.tif"), frame, {0, 0, 10, 10}), lh::kInvalidUID);
    EXPECT_EQ(mDb->Snapshot(), before);
}

// A place of bytes handed over takes them, and the facts handed with them, as the file's:
// no open or status call, no second probe (facts other than the bytes give show whose were
// taken). Without facts the bytes are probed.
TEST_F(LinksTest, APlaceTakesTheHandedBytesAndFacts)
{
    const std::string path = Path("b.png");
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(lh::ReadFileBytes(path, 1 << 20, bytes));
    struct stat status;
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    lh::ImageFacts handed = lh::ProbeImageBytes(bytes.data(), bytes.size());
    handed.attributes[lh::kAttrPixelWidth] = 90;  // 90 x 60 pt at 72 dpi
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const lh::ImageFacts* facts;
        lh::PMRect picture;
    } cases[] = {{&handed, {10, 20, 100, 80}}, {nullptr, {10, 20, 40, 80}}};
    for (const Case& c : cases) {
        lh::HandedFileBytes hand(path, status, bytes, c.facts);
        EXPECT_EQ(lh::HandedFacts(path, bytes.size()), c.facts);
        EXPECT_EQ(lh::HandedFacts(path, bytes.size() - 1), nullptr) << "a read with a lower limit does not take the bytes";
        lh_testing::ResetFileReads();
        lh::UID frame = Place("b.png");
        ASSERT_NE(frame, lh::kInvalidUID);
        EXPECT_EQ(lh_testing::FileSystemCalls(), 0);
        const lh::ImageFacts expected = c.facts != nullptr ? *c.facts : lh::ProbeImageBytes(bytes.data(), bytes.size());
        EXPECT_EQ(Pairs(mDb->Get(LinkOf(frame))->keptFacts), lh::FactsAsPairs(expected));
        lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, lh::PictureOfFrame(*mDb, frame)), c.picture);
    }
}

TEST_F(LinksTest, RefreshFindsMissingAndModifiedFiles)
{
    lh::UID a = Place("a.tif"), b = Place("b.png"), c = Place("c.pdf");
    EXPECT_EQ(lh::RefreshLinks(*mDb), 0);

    ASSERT_EQ(unlink(Path("a.tif").c_str()), 0);
    SetTime(Path("b.png"), 1000000000);
    EXPECT_EQ(lh::RefreshLinks(*mDb), 2);
    EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(a)), lh::kLinkMissing);
    EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(b)), lh::kLinkModified);
    EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(c)), lh::kLinkNormal);
    EXPECT_EQ(mDb->Get(LinkOf(a))->path, Path("a.tif"));  // a missing file keeps its path

    // Relinking the touched file takes its time: normal again. On a busy machine the place
    // may have kept the facts it read of b.png (the file had settled by then), which a
    // relink within five seconds takes without looking: they are forgotten, as a relink the
    // user starts later finds them.
    lh_testing::ForgetReadFacts();
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(b), Path("b.png")), lh::kSuccess);
    EXPECT_EQ(lh::RefreshLinks(*mDb), 0);
    EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(b)), lh::kLinkNormal);
    // An embedded picture is not looked for on disk.
    ASSERT_EQ(lh::EmbedLinks(*mDb, {LinkOf(c)}), lh::kSuccess);
    ASSERT_EQ(unlink(Path("c.pdf").c_str()), 0);
    EXPECT_EQ(lh::RefreshLinks(*mDb), 0);
    EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(c)), lh::kLinkNormal);
}

TEST_F(LinksTest, AFolderFoundNotThereMakesItsFilesMissingForTheRun)
{
    // Links of one run of looks: a missing file has its folder looked at once; the other
    // files of a folder that is not there (or is a file) are missing without a look, those of
    // a folder that is there are looked at each.
    const struct {
        const char* path;
        int32_t state;
        long lookups;  // this refresh's looks: the file's, and its folder's the first time
    } links[] = {
        {"gone/a.pdf", lh::kLinkMissing, 2},      {"gone/b.pdf", lh::kLinkMissing, 0},
        {"notes.txt/c.pdf", lh::kLinkMissing, 2}, {"notes.txt/d.pdf", lh::kLinkMissing, 0},
        {"c.pdf", lh::kLinkNormal, 1},            {"none.pdf", lh::kLinkMissing, 2},
        {"none2.pdf", lh::kLinkMissing, 1},
    };
    std::vector<lh::UID> uids;
    for (const auto& l : links) {
        const lh::UID link = LinkOf(Place("c.pdf"));
        mDb->Get(link)->path = Path(l.path);
        uids.push_back(link);
    }
    lh::LinkFolders run;
    for (size_t i = 0; i < uids.size(); ++i) {
        lh_testing::ResetFileLookups();
        EXPECT_EQ(lh::RefreshLink(*mDb, uids[i], &run), links[i].state) << links[i].path;
        EXPECT_EQ(lh_testing::FileLookups(), links[i].lookups) << links[i].path;
    }
    // The folder and a file in it appear: this run does not see them, the next one does.
    ASSERT_EQ(mkdir(Path("gone").c_str(), 0755), 0);
    qm_test::WriteFileBytes(Path("gone/b.pdf"), "%PDF");
    EXPECT_EQ(lh::RefreshLink(*mDb, uids[1], &run), lh::kLinkMissing);
    lh::LinkFolders next;
    EXPECT_NE(lh::RefreshLink(*mDb, uids[1], &next), lh::kLinkMissing);
    EXPECT_EQ(lh::RefreshLink(*mDb, uids[0], &next), lh::kLinkMissing);

    // More missing folders than the run keeps: the newest are kept, the oldest is looked at
    // again, and each state stays right.
    lh::LinkFolders many;
    std::vector<std::pair<int, long>> looks;  // folder, looks
    for (int f = 0; f < 12; ++f)
        looks.push_back({f, 2});
    looks.insert(looks.end(), {{11, 0}, {4, 0}, {0, 2}});
    for (const auto& [f, lookups] : looks) {
        mDb->Get(uids[2])->path = Path("far" + std::to_string(f) + "/x.pdf");
        lh_testing::ResetFileLookups();
        EXPECT_EQ(lh::RefreshLink(*mDb, uids[2], &many), lh::kLinkMissing) << f;
        EXPECT_EQ(lh_testing::FileLookups(), lookups) << f;
    }
}

TEST_F(LinksTest, AStateWorkedOutUnderAJournalGoesBackWithIt)
{
    // The link is kept by the open journal before its file is looked at: rolling the journal
    // back puts the state it had before the look back, for both forms of the refresh.
    lh::UID frame = Place("a.tif");
    const lh::UID link = LinkOf(frame);
    ASSERT_EQ(lh::RefreshLink(*mDb, link), lh::kLinkNormal);
    ASSERT_EQ(unlink(Path("a.tif").c_str()), 0);
    mDb->BeginJournal();
    EXPECT_EQ(lh::RefreshLink(*mDb, link), lh::kLinkMissing);
    mDb->RollBackJournal();
    EXPECT_EQ(lh::GetLinkState(*mDb, link), lh::kLinkNormal);
    mDb->BeginJournal();
    EXPECT_EQ(lh::RefreshLinkFromLook(*mDb, link, false, 0), lh::kLinkMissing);
    mDb->RollBackJournal();
    EXPECT_EQ(lh::GetLinkState(*mDb, link), lh::kLinkNormal);
    EXPECT_EQ(lh::RefreshLink(*mDb, frame), -1) << "a frame is no link";
}

TEST_F(LinksTest, RelinkKeepsTheFrameAndThePicturePlace)
{
    lh::UID frame = Place("a.tif");
    lh::UID picture = lh::PictureOfFrame(*mDb, frame);
    mDb->Get(picture)->toParent = mDb->Get(picture)->toParent.Then(lh::PMMatrix::Translation(5, 7));
    mDb->Get(picture)->facts = {{"format", "gif"}};
    lh::UID old = LinkOf(frame);
    lh::UID fresh = lh::kInvalidUID;
    ASSERT_EQ(lh::RelinkLink(*mDb, old, Path("b.png"), &fresh), lh::kSuccess);
    EXPECT_NE(fresh, old);
    EXPECT_FALSE(mDb->Exists(old));
    EXPECT_EQ(LinkOf(frame), fresh);
    EXPECT_EQ(lh::PictureOfFrame(*mDb, frame), picture);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, frame), {10, 20, 110, 120});
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {15, 27, 45, 87}, "new size, same place");
    EXPECT_EQ(lh::FactsOfImage(*mDb, picture).formatClass, lh::kPNGFormatClass) << "the old declared facts are gone";

    // A picture that fills its frame (its place is the frame's inner bounds, as a document
    // file that gives no place has it) keeps its top-left corner at the new file's size.
    lh::UID filled = Place("a.tif", {200, 20, 300, 120});
    lh::UID filledPicture = lh::PictureOfFrame(*mDb, filled);
    mDb->Get(filledPicture)->inner = mDb->Get(filled)->inner;
    mDb->Get(filledPicture)->toParent = lh::PMMatrix();
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(filled), Path("b.png")), lh::kSuccess);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, filledPicture), {200, 20, 230, 80}, "at the frame's top-left");

    // A missing file or something that is no link: refused, nothing changes.
    lh::DatabaseContent before = mDb->Snapshot();
    EXPECT_NE(lh::RelinkLink(*mDb, fresh, Path("missing.tif")), lh::kSuccess);
    EXPECT_NE(lh::RelinkLink(*mDb, frame, Path("a.tif")), lh::kSuccess);
    EXPECT_EQ(mDb->Snapshot(), before);
}

TEST_F(LinksTest, ACommandMadeByHandGoesToItsOwnText)
{
    // A relink or place command filled by its caller takes the path from its text, also right
    // after one through RelinkLink or PlaceFileInFrame, whose path must not reach another
    // command.
    lh::UID frame = Place("a.tif");
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("c.pdf")), lh::kSuccess);
    std::unique_ptr<lh::Command> cmd = lh::CreateCommand(lh::kRelinkCmdClass);
    ASSERT_NE(cmd, nullptr);
    cmd->SetItemList(lh::UIDList(mDb, {LinkOf(frame)}));
    cmd->Data().text = lh::HostString::FromUTF8(Path("b.png"));
    ASSERT_EQ(lh::ProcessCommand(cmd.get()), lh::kSuccess);
    EXPECT_EQ(mDb->Get(LinkOf(frame))->path, Path("b.png"));
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, lh::PictureOfFrame(*mDb, frame)), {10, 20, 40, 80});

    ASSERT_NE(Place("a.tif"), lh::kInvalidUID);
    std::unique_ptr<lh::Command> place = lh::CreateCommand(lh::kPlaceFileCmdClass);
    ASSERT_NE(place, nullptr);
    place->Data().target = {mDb, mLayer};
    place->Data().rect = {10, 200, 110, 300};
    place->Data().text = lh::HostString::FromUTF8(Path("b.png"));
    ASSERT_EQ(lh::ProcessCommand(place.get()), lh::kSuccess);
    lh::UID placed = place->GetResultList().At(0);
    EXPECT_EQ(mDb->Get(LinkOf(placed))->path, Path("b.png"));
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, lh::PictureOfFrame(*mDb, placed)), {10, 200, 40, 260});
}

TEST_F(LinksTest, PlaceAndRelinkReadThePictureFileOnce)
{
    // The bytes that decide the import, the facts the link keeps, the picture's size and the
    // file's time come from one read of the file, one look-up of its path.
    lh_testing::ResetFileReads();
    lh_testing::ResetFileLookups();
    lh::UID frame = Place("a.tif");
    ASSERT_NE(frame, lh::kInvalidUID);
    EXPECT_EQ(lh_testing::FileReads(), 1) << "the place";
    EXPECT_EQ(lh_testing::FileLookups(), 1) << "the place";
    lh::UID picture = lh::PictureOfFrame(*mDb, frame);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {10, 20, 82, 56});
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(Pairs(mDb->Get(LinkOf(frame))->keptFacts), lh::FactsAsPairs(lh::ProbeImageFile(Path("a.tif"))));

    lh_testing::ResetFileReads();
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
    EXPECT_EQ(lh_testing::FileReads(), 1) << "the relink";
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {10, 20, 40, 80});
    EXPECT_EQ(Pairs(mDb->Get(LinkOf(frame))->keptFacts), lh::FactsAsPairs(lh::ProbeImageFile(Path("b.png"))));

}

TEST_F(LinksTest, ARelinkToAFilePlacedMoreThanFiveSecondsAgoTakesItsFactsWithOneStatusCall)
{
    // A file placed a while ago (as a plug-in places each file it finds to learn its facts)
    // is not read again by a relink to it while a status call shows it the same size and
    // time; the relink ends as one that reads the file, and undoes and redoes as one.
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* what;
        // After the place, before the relink; given the file's time when placed.
        std::function<void(const struct timespec&)> between;
        time_t seconds;                  // the file's time when placed, from now
        long nanoseconds;
        long reads, lookups;
    } cases[] = {
        {"unchanged", [](const struct timespec&) {}, -3600, 5000, 0, 1},
        {"unchanged, in whole seconds", [](const struct timespec&) {}, -3600, 0, 0, 1},
        {"rewritten since", [&](const struct timespec&) { qm_test::WriteFileBytes(Path("b.png"), qm_test::ReadFileBytes(Path("c.pdf"))); SetTime(Path("b.png"), time(nullptr) - 60); }, -3600, 5000, 1, 2},
        {"the same size, another time", [&](const struct timespec&) { SetTime(Path("b.png"), time(nullptr) - 60); }, -3600, 5000, 1, 2},
        // Another picture of another size, its time set back to the placed file's to the
        // nanosecond: only its size tells it from the file placed.
        {"another picture, the same time", [&](const struct timespec& at) {
             qm_test::WriteFileBytes(Path("b.png"), qm_test::ReadFileBytes(Path("a.tif")));
             struct timespec times[2] = {at, at};
             ASSERT_EQ(utimensat(AT_FDCWD, Path("b.png").c_str(), times, 0), 0);
         }, -3600, 5000, 1, 2},
        {"a time not yet passed", [](const struct timespec&) {}, 3600, 5000, 1, 1},
        {"this second, in whole seconds", [](const struct timespec&) {}, 0, 0, 1, 1},
    };
    const std::string original = qm_test::ReadFileBytes(Path("b.png"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        qm_test::WriteFileBytes(Path("b.png"), original);
        struct timespec at = {time(nullptr) + c.seconds, c.nanoseconds};
        struct timespec times[2] = {at, at};
        ASSERT_EQ(utimensat(AT_FDCWD, Path("b.png").c_str(), times, 0), 0);
        lh::UID frame = Place("a.tif");
        ASSERT_NE(Place("b.png", {200, 20, 300, 120}), lh::kInvalidUID);
        c.between(at);
        lh_testing::MoveReadFactsClockOn(5001);  // the facts are no longer taken as they are
        lh::DatabaseContent placed = mDb->Snapshot();

        lh_testing::ResetFileReads();
        lh_testing::ResetFileLookups();
        ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
        EXPECT_EQ(lh_testing::FileReads(), c.reads);
        EXPECT_EQ(lh_testing::FileLookups(), c.lookups);
        lh::DatabaseContent relinked = mDb->Snapshot();
        EXPECT_EQ(Pairs(mDb->Get(LinkOf(frame))->keptFacts), lh::FactsAsPairs(lh::ProbeImageFile(Path("b.png"))));
        struct stat st;
        ASSERT_EQ(stat(Path("b.png").c_str(), &st), 0);
        EXPECT_EQ(mDb->Get(LinkOf(frame))->mtime, static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec);
        EXPECT_EQ(lh::GetLinkState(*mDb, LinkOf(frame)), lh::kLinkNormal);

        // The same relink reading the file: the same document.
        ASSERT_EQ(mDb->Undo(), lh::kSuccess);
        EXPECT_TRUE(mDb->Content().objects == placed.objects);
        ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
        EXPECT_TRUE(mDb->Content().objects == relinked.objects);
        ASSERT_EQ(mDb->Undo(), lh::kSuccess);
        ASSERT_EQ(mDb->Redo(), lh::kSuccess);
        EXPECT_TRUE(mDb->Content().objects == relinked.objects);
    }

    // Gone since the place: refused without a read, nothing changes.
    SetTime(Path("b.png"), time(nullptr) - 3600);
    lh::UID frame = Place("a.tif");
    ASSERT_NE(Place("b.png", {200, 20, 300, 120}), lh::kInvalidUID);
    ASSERT_EQ(unlink(Path("b.png").c_str()), 0);
    lh_testing::MoveReadFactsClockOn(5001);
    lh::DatabaseContent before = mDb->Snapshot();
    lh_testing::ResetFileReads();
    EXPECT_NE(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
    EXPECT_EQ(lh_testing::FileReads(), 0);
    EXPECT_EQ(mDb->Snapshot(), before);
}

TEST_F(LinksTest, ARelinkWithinFiveSecondsOfThePlaceTakesItsFactsWithoutLookingAtTheFile)
{
    // Facts read up to five seconds ago are taken as they are: the link keeps the size and
    // time of the bytes read, so a file changed or removed since shows at the link's next
    // state check. Older facts are checked with a status call, and a file changed since is
    // read again.
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    enum Change { kNone, kRewritten, kRemoved };
    struct Case {
        const char* what;
        long later;  // milliseconds between the place and the relink
        Change change;
        bool relinked;
        long lookups, reads;
        const char* factsOf;  // the file whose facts the link keeps
        int32_t state;        // at the link's next state check
    } cases[] = {
        {"right after", 0, kNone, true, 0, 0, "b.png", lh::kLinkNormal},
        {"at five seconds", 5000, kNone, true, 0, 0, "b.png", lh::kLinkNormal},
        {"after five seconds", 5001, kNone, true, 1, 0, "b.png", lh::kLinkNormal},
        {"rewritten, right after", 0, kRewritten, true, 0, 0, "b.png", lh::kLinkModified},
        {"rewritten, after five seconds", 5001, kRewritten, true, 2, 1, "c.pdf", lh::kLinkNormal},
        {"removed, right after", 0, kRemoved, true, 0, 0, "b.png", lh::kLinkMissing},
        {"removed, after five seconds", 5001, kRemoved, false, 1, 0, "", 0},
    };
    const std::string png = qm_test::ReadFileBytes(Path("b.png"));
    const Pairs pngFacts = lh::FactsAsPairs(lh::ProbeImageFile(Path("b.png")));
    const Pairs pdfFacts = lh::FactsAsPairs(lh::ProbeImageFile(Path("c.pdf")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lh_testing::ForgetReadFacts();
        lh_testing::HoldReadFactsClock();  // the boundary cases are exact, however slow the run
        qm_test::WriteFileBytes(Path("b.png"), png);
        SetTime(Path("b.png"), time(nullptr) - 3600);
        struct stat placedStat;
        ASSERT_EQ(stat(Path("b.png").c_str(), &placedStat), 0);
        lh::UID frame = Place("a.tif");
        ASSERT_NE(Place("b.png", {200, 20, 300, 120}), lh::kInvalidUID);
        if (c.change == kRewritten) {
            qm_test::WriteFileBytes(Path("b.png"), qm_test::ReadFileBytes(Path("c.pdf")));
            SetTime(Path("b.png"), time(nullptr) - 60);
        } else if (c.change == kRemoved) {
            ASSERT_EQ(unlink(Path("b.png").c_str()), 0);
        }
        lh_testing::MoveReadFactsClockOn(c.later);
        const lh::UID old = LinkOf(frame);

        lh_testing::ResetFileLookups();
        lh_testing::ResetFileReads();
        EXPECT_EQ(lh::RelinkLink(*mDb, old, Path("b.png")) == lh::kSuccess, c.relinked);
        EXPECT_EQ(lh_testing::FileLookups(), c.lookups);
        EXPECT_EQ(lh_testing::FileReads(), c.reads);
        if (!c.relinked) {
            EXPECT_EQ(mDb->Get(LinkOf(frame))->path, Path("a.tif"));
            continue;
        }
        const lh::Object* link = mDb->Get(LinkOf(frame));
        EXPECT_EQ(link->path, Path("b.png"));
        EXPECT_EQ(Pairs(link->keptFacts), std::string(c.factsOf) == "b.png" ? pngFacts : pdfFacts);
        if (c.factsOf == std::string("b.png"))  // the time of the bytes read
            EXPECT_EQ(link->mtime, static_cast<int64_t>(placedStat.st_mtim.tv_sec) * 1000000000 + placedStat.st_mtim.tv_nsec);
        EXPECT_EQ(lh::RefreshLink(*mDb, LinkOf(frame)), c.state);
    }
}

TEST_F(LinksTest, AJobsRelinksOfAHundredThousandChosenFilesTakeTheFactsTheChoiceRead)
{
    // A job reads the file of each picture it chooses and relinks every box afterwards: each
    // relink takes the facts the choice read, however many files were chosen before it, and
    // looks at no file. The files are not there at all, so a look would fail the relink.
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    constexpr long kChosen = 100000;
    const lh::ImageFacts facts = lh::ProbeImageFile(Path("b.png"));
    const int64_t mtime = (static_cast<int64_t>(time(nullptr)) - 3600) * 1000000000 + 5000;
    lh::UID frame = Place("a.tif");
    ASSERT_NE(frame, lh::kInvalidUID);
    lh_testing::HoldReadFactsClock();  // a slow run never ages the facts past the five seconds
    auto chosen = [&](long i) { return Path("chosen/pic" + std::to_string(i) + ".png"); };
    // The reader asks ahead for where a file's facts go before it reads the file: mostly
    // for that file, sometimes for another one, and sometimes not at all.
    for (long i = 0; i < kChosen; ++i) {
        if (i % 5 != 4)
            lh::PrefetchFileFacts(chosen(i % 5 == 3 ? i + 1 : i));
        lh::RememberFileFacts(chosen(i), 4321, mtime, facts);
    }

    lh_testing::ResetFileReads();
    lh_testing::ResetFileLookups();
    long relinked = 0;
    for (long i = 0; i < kChosen; ++i) {
        bool notThere = true;
        relinked += lh::RelinkLinkIfThere(*mDb, LinkOf(frame), chosen(i), nullptr, &notThere) == lh::kSuccess && !notThere;
    }
    EXPECT_EQ(relinked, kChosen);
    EXPECT_EQ(lh_testing::FileReads(), 0);
    EXPECT_EQ(lh_testing::FileLookups(), 0);
    const lh::Object* link = mDb->Get(LinkOf(frame));
    EXPECT_EQ(link->path, chosen(kChosen - 1));
    EXPECT_EQ(link->mtime, mtime);
    EXPECT_EQ(Pairs(link->keptFacts), lh::FactsAsPairs(facts));
}

TEST_F(LinksTest, EachRelinkTakesTheLatestFactsRememberedOfItsOwnFile)
{
    // Files remembered by the tens of thousands, each at a time of its own, some of them
    // again with another time, and relinked to in orders other than they came while more are
    // remembered: each relink takes its own file's latest facts, once. A file whose facts
    // were taken is looked at again, and is not there.
    constexpr long kFiles = 40000;
    const lh::ImageFacts facts = lh::ProbeImageFile(Path("b.png"));
    const int64_t base = (static_cast<int64_t>(time(nullptr)) - 3600) * 1000000000;
    lh::UID frame = Place("a.tif");
    ASSERT_NE(frame, lh::kInvalidUID);
    lh_testing::HoldReadFactsClock();
    // Names of many lengths, some the start of others ("pic1.png", "pic1.png.png").
    auto file = [&](long i) {
        return Path("chosen/" + std::string(static_cast<size_t>(i % 5), 'x') + "pic" + std::to_string(i / 2) +
                    (i % 2 == 0 ? ".png" : ".png.png"));
    };
    std::vector<int64_t> mtime(2 * kFiles, 0);  // 0: nothing remembered
    auto remember = [&](long i, int64_t at) {
        lh::RememberFileFacts(file(i), 4321, at, facts);
        mtime[i] = at;
    };
    auto relink = [&](long i) {
        SCOPED_TRACE(file(i));
        bool notThere = false;
        const lh::ErrorCode err = lh::RelinkLinkIfThere(*mDb, LinkOf(frame), file(i), nullptr, &notThere);
        if (mtime[i] == 0) {
            EXPECT_NE(err, lh::kSuccess);
            EXPECT_TRUE(notThere);
            return;
        }
        ASSERT_EQ(err, lh::kSuccess);
        EXPECT_EQ(mDb->Get(LinkOf(frame))->path, file(i));
        EXPECT_EQ(mDb->Get(LinkOf(frame))->mtime, mtime[i]);
        mtime[i] = 0;
    };
    for (long i = 0; i < kFiles; ++i)
        remember(i, base + i);
    for (long i = 0; i < kFiles; i += 3)
        remember(i, base + kFiles + i);  // again, another time
    // Three in four taken, from the last back: fewer are left than were taken.
    for (long i = kFiles - 1; i >= 0; --i)
        if (i % 4 != 0)
            relink(i);
    for (long i = kFiles; i < 2 * kFiles; ++i)
        remember(i, base + 2 * kFiles + i);
    for (long k = 0; k < 2 * kFiles; ++k)
        relink((k * 7919) % (2 * kFiles));  // every file once, in a scattered order
    for (long i : {0L, 1L, kFiles - 1, kFiles, 2 * kFiles - 1})
        relink(i);
}

TEST_F(LinksTest, UndoOfRelinksKeepsTheLatestHundredSteps)
{
    // What a relink changed is put back by its undo and made again by its redo.
    lh::UID frame = Place("a.tif");
    lh::UID picture = lh::PictureOfFrame(*mDb, frame);
    lh::DatabaseContent placed = mDb->Snapshot();
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
    lh::DatabaseContent relinked = mDb->Snapshot();
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    EXPECT_EQ(mDb->Get(LinkOf(frame))->path, Path("a.tif"));
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {10, 20, 82, 56}, "the old picture's size");
    EXPECT_TRUE(mDb->Content().objects == placed.objects);
    EXPECT_TRUE(mDb->Content().root == placed.root);
    ASSERT_EQ(mDb->Redo(), lh::kSuccess);
    EXPECT_TRUE(mDb->Content().objects == relinked.objects);
    EXPECT_FALSE(mDb->CanRedo());

    // 101 relinks more: the oldest that can be undone is the first of them; nothing before.
    constexpr int kRelinks = lh::Database::kMaxUndoSteps + 1;
    std::vector<lh::DatabaseContent> before;
    for (int i = 0; i < kRelinks; ++i) {
        before.push_back(mDb->Snapshot());
        ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path(i % 2 == 0 ? "a.tif" : "b.png")), lh::kSuccess) << i;
    }
    for (int i = kRelinks - 1; i >= 1; --i) {
        ASSERT_EQ(mDb->Undo(), lh::kSuccess) << i;
        EXPECT_TRUE(mDb->Content().objects == before[i].objects) << i;
    }
    EXPECT_FALSE(mDb->CanUndo());
    EXPECT_EQ(mDb->Undo(), lh::kFailure);
    EXPECT_EQ(mDb->Get(LinkOf(frame))->path, Path("a.tif")) << "as the first of the 101 left it";
}

TEST_F(LinksTest, UndoAndRedoPutBackWhatEachStepChanged)
{
    // A relink changes objects only; placing a text file changes the document's root too (a
    // new story). Undo and redo walk both back and forth.
    lh::UID frame = Place("a.tif");
    lh::DatabaseContent start = mDb->Snapshot();
    ASSERT_NE(Place("notes.txt", {200, 20, 300, 120}), lh::kInvalidUID);
    lh::DatabaseContent withText = mDb->Snapshot();
    ASSERT_EQ(withText.root.stories.size(), start.root.stories.size() + 1);
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(frame), Path("b.png")), lh::kSuccess);
    lh::DatabaseContent relinked = mDb->Snapshot();
    const lh::DatabaseContent* expected[] = {&withText, &start};
    for (const lh::DatabaseContent* want : expected) {
        ASSERT_EQ(mDb->Undo(), lh::kSuccess);
        EXPECT_TRUE(mDb->Content().objects == want->objects);
        EXPECT_TRUE(mDb->Content().root == want->root);
    }
    for (const lh::DatabaseContent* want : {&withText, &relinked}) {
        ASSERT_EQ(mDb->Redo(), lh::kSuccess);
        EXPECT_TRUE(mDb->Content().objects == want->objects);
        EXPECT_TRUE(mDb->Content().root == want->root);
    }
    // A step puts back only what it changed: the relink left the root alone, so its undo
    // keeps a root changed outside any command since, as it keeps such changed objects.
    mDb->Root().facingPages = !relinked.root.facingPages;
    ASSERT_EQ(mDb->Undo(), lh::kSuccess);
    EXPECT_EQ(mDb->Get(LinkOf(frame))->path, Path("a.tif"));
    EXPECT_EQ(mDb->Root().facingPages, !relinked.root.facingPages);
    EXPECT_EQ(mDb->Root().stories, withText.root.stories);
}

TEST_F(LinksTest, EmbedStoresTheBytesAndSurvivesSaveAndLoad)
{
    lh::UID a = Place("a.tif"), b = Place("b.png");
    lh::UID la = LinkOf(a), lb = LinkOf(b);
    EXPECT_TRUE(lh::CanEmbedLink(*mDb, la));
    ASSERT_EQ(lh::EmbedLinks(*mDb, {la}), lh::kSuccess);
    EXPECT_EQ(lh::GetStoredState(*mDb, la), lh::kStoredEmbedded);
    EXPECT_FALSE(lh::CanEmbedLink(*mDb, la)) << "already embedded";
    std::string file = qm_test::ReadFileBytes(Path("a.tif"));
    EXPECT_EQ(mDb->Get(la)->data, std::vector<uint8_t>(file.begin(), file.end()));
    // Facts and previews come from the stored bytes once the file is gone.
    ASSERT_EQ(unlink(Path("a.tif").c_str()), 0);
    EXPECT_EQ(lh::FactsOfImage(*mDb, lh::PictureOfFrame(*mDb, a)).formatClass, lh::kTIFFFormatClass);
    std::vector<uint8_t> jpeg;
    EXPECT_TRUE(lh::WriteJPEGPreview(*mDb, lh::PictureOfFrame(*mDb, a), 80, jpeg));

    // A list with one link that cannot be embedded embeds none.
    ASSERT_EQ(unlink(Path("b.png").c_str()), 0);
    lh::RefreshLinks(*mDb);
    EXPECT_FALSE(lh::CanEmbedLink(*mDb, lb));
    lh::DatabaseContent before = mDb->Snapshot();
    EXPECT_NE(lh::EmbedLinks(*mDb, {la, lb}), lh::kSuccess);
    EXPECT_EQ(mDb->Snapshot(), before);

    std::string error;
    ASSERT_EQ(lh::WriteDocumentFile(*mDb, Path("doc.lhd"), &error), lh::kSuccess) << error;
    lh::Database again;
    ASSERT_EQ(lh::ReadDocumentFile(Path("doc.lhd"), again, &error), lh::kSuccess) << error;
    EXPECT_EQ(again.Get(la)->data, mDb->Get(la)->data);
    EXPECT_TRUE(again.Get(la)->embedded);
    EXPECT_EQ(again.Get(lb)->linkState, lh::kLinkMissing);
    EXPECT_TRUE(again.Content().objects == mDb->Content().objects) << "every object as it was saved";
}

TEST_F(LinksTest, LinksKeepTheFactsOfTheirPicturesOnceTheFileIsGone)
{
    // Placed and relinked pictures keep their facts, across a save and a load.
    lh::UID a = Place("a.tif"), b = Place("b.png");
    ASSERT_EQ(lh::RelinkLink(*mDb, LinkOf(b), Path("c.pdf")), lh::kSuccess);
    lh::ImageFacts tiff = lh::FactsOfImage(*mDb, lh::PictureOfFrame(*mDb, a));
    lh::ImageFacts pdf = lh::FactsOfImage(*mDb, lh::PictureOfFrame(*mDb, b));
    std::string error;
    ASSERT_EQ(lh::WriteDocumentFile(*mDb, Path("kept.lhd"), &error), lh::kSuccess) << error;
    ASSERT_EQ(unlink(Path("a.tif").c_str()), 0);
    ASSERT_EQ(unlink(Path("c.pdf").c_str()), 0);
    lh::Database again;
    ASSERT_EQ(lh::ReadDocumentFile(Path("kept.lhd"), again, &error), lh::kSuccess) << error;
    EXPECT_TRUE(again.Content().objects == mDb->Content().objects) << "the kept facts as they were saved";
    lh::ImageFacts keptTiff = lh::FactsOfImage(again, lh::PictureOfFrame(again, a));
    EXPECT_EQ(keptTiff, tiff) << "format, pixels, bits, channels, colour and resolution";
    EXPECT_EQ(keptTiff.WidthInPoints(), 72);
    lh::ImageFacts keptPdf = lh::FactsOfImage(again, lh::PictureOfFrame(again, b));
    EXPECT_TRUE(keptPdf.known && keptPdf.pdf);
    EXPECT_EQ(keptPdf.widthPt, pdf.widthPt);
    // The grey preview of a picture that is gone still has its pixel size.
    std::map<int32_t, int32_t> size{{lh::kAttrPixelWidth, 144}, {lh::kAttrPixelHeight, 72}};
    std::vector<uint8_t> jpeg;
    EXPECT_EQ(lh::WriteImageJPEG(again, lh::PictureOfFrame(again, a), size, lh::JPEGWriteOptions(), jpeg), lh::kSuccess);
    // Facts declared on the image still come first; a file that is there is read afresh.
    again.Get(lh::PictureOfFrame(again, a))->facts = {{"dpi", "300"}};
    int32_t dpi = 0;
    EXPECT_TRUE(lh::FactsOfImage(again, lh::PictureOfFrame(again, a)).GetAttribute(lh::kAttrXResolution, &dpi));
    EXPECT_EQ(dpi, 300 << 16);
}

TEST_F(LinksTest, LinksInDocumentFilesAreChecked)
{
    std::string head = "<document name=\"d\" nextUID=\"20\"><layers><layer uid=\"2\" name=\"L\"/></layers><spreads><spread uid=\"3\">"
                       "<page uid=\"4\" w=\"100\" h=\"100\"/><frame uid=\"5\" layer=\"2\" bounds=\"0 0 10 10\"><image uid=\"6\">";
    std::string tail = "</image></frame></spread></spreads></document>";
    struct Case {
        const char* link;
        const char* error;  // empty: read
    } cases[] = {
        {"<link uid=\"7\" path=\"/x.tif\" state=\"2\"/>", ""},
        {"<link uid=\"7\" path=\"/x.tif\" embedded=\"1\" data=\"89504e47\"/>", ""},
        {"<link uid=\"7\" path=\"/x.tif\" state=\"3\"/>", "state"},
        {"<link uid=\"7\" path=\"/x.tif\" embedded=\"1\" data=\"8950z\"/>", "data"},
        {"<link uid=\"7\" path=\"/x.tif\" embedded=\"1\" data=\"zz\"/>", "hexadecimal"},
        {"<link uid=\"7\" path=\"/x.tif\" data=\"00\"/>", "only an embedded link holds data"},
        {"<link uid=\"7\" path=\"/x.tif\" facts=\"format=tiff  width=10\"/>", ""},
        {"<link uid=\"7\" path=\"/x.tif\" facts=\"format\"/>", "facts"},
        {"<link uid=\"7\" path=\"/x.tif\" facts=\"=tiff\"/>", "facts"},
        {"<link uid=\"7\" path=\"/x.tif\" facts=\"wi dth=2\"/>", "facts"},
    };
    for (const Case& c : cases) {
        lh::Database db;
        std::string error;
        lh::ErrorCode err = lh::ReadDocument(head + c.link + tail, db, &error);
        if (std::string(c.error).empty()) {
            EXPECT_EQ(err, lh::kSuccess) << c.link << ": " << error;
        } else {
            EXPECT_NE(err, lh::kSuccess) << c.link;
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            EXPECT_NE(error.find("line 1"), std::string::npos) << error;
        }
    }
}

TEST_F(LinksTest, PlaceReplaceAndClearRollBackOnFailure)
{
    lh::UID target = lh::CreateRectangleFrame(*mDb, mLayer, {300, 300, 400, 350});
    ASSERT_NE(target, lh::kInvalidUID);
    EXPECT_EQ(lh::PictureOfFrame(*mDb, target), lh::kInvalidUID);
    EXPECT_EQ(lh::ClearPicture(*mDb, target), lh::kSuccess) << "an empty frame stays as it is";

    // The adapter's way of loading into an empty frame: place, then replace, in one
    // sequence; a failed replace takes the placed frame away again.
    lh::DatabaseContent before = mDb->Snapshot();
    lh::BeginCommandSequence("Load");
    lh_testing::FailNextCommand(lh::kReplaceCmdClass, 7);
    lh::UID placed = Place("a.tif", {0, 0, 100, 100});
    EXPECT_NE(placed, lh::kInvalidUID);
    EXPECT_EQ(lh::ReplaceFrameContent(*mDb, target, placed), 7);
    EXPECT_EQ(lh::EndCommandSequence(), 7);
    EXPECT_EQ(mDb->Snapshot(), before);

    lh::BeginCommandSequence("Load");
    placed = Place("a.tif", {0, 0, 100, 100});
    EXPECT_EQ(lh::ReplaceFrameContent(*mDb, target, placed), lh::kSuccess);
    EXPECT_EQ(lh::EndCommandSequence(), lh::kSuccess);
    EXPECT_FALSE(mDb->Exists(placed));
    lh::UID picture = lh::PictureOfFrame(*mDb, target);
    ASSERT_NE(picture, lh::kInvalidUID);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*mDb, picture), {300, 300, 372, 336});

    // Each step alone is rolled back when it fails.
    struct Step {
        const char* name;
        lh::ClassID cls;
        std::function<bool()> run;
    } steps[] = {
        {"relink", lh::kRelinkCmdClass, [&] { return lh::RelinkLink(*mDb, LinkOf(target), Path("b.png")) == lh::kSuccess; }},
        {"embed", lh::kEmbedLinkCmdClass, [&] { return lh::EmbedLinks(*mDb, {LinkOf(target)}) == lh::kSuccess; }},
        {"place", lh::kPlaceFileCmdClass, [&] { return Place("b.png") != lh::kInvalidUID; }},
        {"clear", lh::kClearPictureCmdClass, [&] { return lh::ClearPicture(*mDb, target) == lh::kSuccess; }},
        {"rectangle", lh::kCreateFrameCmdClass, [&] { return lh::CreateRectangleFrame(*mDb, mLayer, {0, 0, 5, 5}) != lh::kInvalidUID; }},
    };
    for (const Step& s : steps) {
        lh::DatabaseContent saved = mDb->Snapshot();
        lh_testing::FailNextCommand(s.cls, 5);
        EXPECT_FALSE(s.run()) << s.name;
        EXPECT_EQ(mDb->Snapshot(), saved) << s.name;
        EXPECT_TRUE(s.run()) << s.name << " works once the fault is gone";
    }
    EXPECT_EQ(lh::PictureOfFrame(*mDb, target), lh::kInvalidUID) << "cleared";
}

TEST_F(LinksTest, TextFramesGetAStoryOfTheirOwn)
{
    lh::UID frame = lh::CreateTextFrame(*mDb, mLayer, {0, 0, 200, 100});
    ASSERT_NE(frame, lh::kInvalidUID);
    lh::UID story = mDb->Get(frame)->story;
    EXPECT_EQ(mDb->GetClass(story), lh::kStoryClass);
    EXPECT_EQ(mDb->Root().stories.back(), story);
    // Locked layers and empty bounds take no new frames.
    mDb->Get(mDb->Root().layers.front())->locked = true;
    EXPECT_EQ(lh::CreateRectangleFrame(*mDb, mLayer, {0, 0, 5, 5}), lh::kInvalidUID);
    mDb->Get(mDb->Root().layers.front())->locked = false;
    EXPECT_EQ(lh::CreateRectangleFrame(*mDb, mLayer, {5, 5, 5, 9}), lh::kInvalidUID);
}

class TextProvider : public lh::ImportProvider {
public:
    std::vector<std::string> FormatNames() const override { return {"Text"}; }
    int32_t CanImportThisStream(const uint8_t* bytes, size_t length) const override
    {
        return length >= 3 && memcmp(bytes, "not", 3) == 0 ? lh::kImportCan : lh::kImportCannot;
    }
};

TEST_F(LinksTest, ImportProvidersDecideWhatCanBePlaced)
{
    const auto& providers = lh::ImportProviders();
    ASSERT_EQ(providers.size(), 3u);
    EXPECT_EQ(providers[1]->FormatNames(), std::vector<std::string>{"EPS"});
    EXPECT_EQ(providers[2]->FormatNames(), std::vector<std::string>{"Adobe PDF"});
    qm_test::WriteFileBytes(Path("e.eps"), img_test::TinyEPS(20, 20));
    struct Case {
        const char* file;
        bool readFormat, importable;
    } cases[] = {{"a.tif", true, true}, {"b.png", true, true}, {"c.pdf", false, true}, {"e.eps", false, true},
                 {"notes.txt", false, false}, {"missing.png", false, false}};
    for (const Case& c : cases) {
        std::string bytes = qm_test::ReadFileBytes(Path(c.file));
        const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_EQ(lh::HasImageReadFormat(data, bytes.size()), c.readFormat) << c.file;
        EXPECT_EQ(lh::CanImportFile(Path(c.file)), c.importable) << c.file;
        // Asked on their own, the host's providers answer as they do inside a place.
        EXPECT_EQ(providers[0]->CanImportThisStream(data, bytes.size()) == lh::kImportCan, c.readFormat) << c.file;
        EXPECT_EQ(providers[1]->CanImportThisStream(data, bytes.size()) == lh::kImportCan, std::string(c.file) == "e.eps") << c.file;
        // A file a provider takes is placed as a picture; another file that is there, as text.
        lh::UID frame = Place(c.file, {0, 0, 50, 50});
        EXPECT_EQ(frame != lh::kInvalidUID, std::string(c.file) != "missing.png") << c.file;
        if (frame != lh::kInvalidUID)
            EXPECT_EQ(lh::PictureOfFrame(*mDb, frame) != lh::kInvalidUID, c.importable) << c.file;
    }
    TextProvider text;
    lh::AddImportProvider(&text);
    EXPECT_TRUE(lh::CanImportFile(Path("notes.txt")));
    lh::RemoveImportProvider(&text);
    EXPECT_FALSE(lh::CanImportFile(Path("notes.txt")));
}

}  // namespace
