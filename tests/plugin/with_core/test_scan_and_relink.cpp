// test_scan_and_relink.cpp — the tracker's box scan, disk search and relink run by the real
// core against a `.lhd` document of the layout host through the plug-in's adapters: the
// records the scan makes (groups opened, master pages walked), the relink of every box of a
// found picture with its master-page flag, and the saved document pointing at the new file.
// The disk search's candidates through the host's read of each file: one status call per
// file, the dates shown. Also the 8-bit picture path through the core's string object.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CSFile.h"
#include "CoreServices/testing_files.h"
#include "IOS_PictureBox.h"
#include "InAdapters.h"
#include "InPictureBox.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHSessionFacts.h"
#include "layouthost/testing.h"
#include "image_fixtures.h"
#include "stub_application.h"
#include "tracker/InXP_Functions.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker_test_support.h"

namespace {

// The host the core sees: every layout object comes from the plug-in's adapters.
class PlugInHost : public qm_test::StubApplication {
public:
    void* AppCreateObject(long id, void*) override
    {
        ++mMade[id];
        return inCreateAdapter(id);
    }
    long AppGetType() override { return kZIMHostInDesign; }

    // How many objects of each interface the core asked of the host.
    std::map<long, long> mMade;

protected:
    long HostCode() override { return kZIMHostCodeInDesignCS4; }
};

std::string Utf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

class ScanAndRelink : public tracker_test::TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        lh_testing::ResetHost();
        lh::ResetSessionFacts();
        CQuillmoorMain* app = Start(&mHost);
        ASSERT_NE(app, nullptr);
        inSetCoreHandler(gOS_ZIMMainPtr);
        mSettings = &app->GetPrefSettings();
        tracker_test::NeutralScanSettings(*mSettings);
        mSettings->mUseEmbeddedPicts = 1;
        mSettings->mUseMasterPages = 1;
        mSettings->mSearchAll = 1;
        mSettings->mUseLastModified = 0;
        mSettings->mAutoAssign = 0;
        mSettings->RemoveAllPathNames();
    }
    void TearDown() override
    {
        mScanner.reset();
        inSetCoreHandler(nullptr);
        lh_testing::ResetHost();
        TrackerTest::TearDown();
    }

    std::string Pdf(const std::string& relative)
    {
        std::string path = mRoot + "/" + relative;
        qm_test::MakeFolders(path.substr(0, path.rfind('/')));
        qm_test::WriteFileBytes(path, img_test::OnePagePDF(200, 100, "/DeviceRGB"));
        // Written an hour ago: the host keeps what it read of a file only once the file has
        // settled, and a file written a moment before the test reads it may not have.
        struct timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
        return path;
    }

    // Page 1: box 40 and box 51 (in a group) show the missing photo.pdf, box 43 a picture that
    // is there, box 60 is empty. The master page's box 23 shows the missing photo.pdf as well.
    std::string WriteDocument()
    {
        mOther = Pdf("pics/other.pdf");
        mGone = mRoot + "/gone/photo.pdf";
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<document name=\"Work.lhd\" nextUID=\"100\">\n"
            "  <layers><layer uid=\"10\" name=\"Layer 1\" visible=\"1\" locked=\"0\"/></layers>\n"
            "  <masterSpreads><spread uid=\"20\" name=\"A-Master\"><page uid=\"21\" w=\"595\" h=\"842\"/>\n"
            "    <frame uid=\"23\" layer=\"10\" bounds=\"20 20 60 100\"><image uid=\"24\"><link uid=\"25\" path=\"" + mGone + "\"/></image></frame>\n"
            "  </spread></masterSpreads>\n"
            "  <spreads><spread uid=\"30\">\n"
            "    <page uid=\"31\" w=\"595\" h=\"842\" master=\"20\" masterIndex=\"0\"/>\n"
            "    <frame uid=\"40\" layer=\"10\" bounds=\"10 10 110 210\"><image uid=\"41\"><link uid=\"42\" path=\"" + mGone + "\"/></image></frame>\n"
            "    <frame uid=\"43\" layer=\"10\" bounds=\"200 10 300 110\"><image uid=\"44\"><link uid=\"45\" path=\"" + mOther + "\"/></image></frame>\n"
            "    <group uid=\"50\" layer=\"10\"><frame uid=\"51\" bounds=\"400 10 500 110\"><image uid=\"52\"><link uid=\"53\" path=\"" + mGone + "\"/></image></frame></group>\n"
            "    <frame uid=\"60\" layer=\"10\" bounds=\"600 10 700 110\"/>\n"
            "  </spread></spreads>\n"
            "</document>\n";
        std::string path = mRoot + "/Work.lhd";
        qm_test::WriteFileBytes(path, text);
        return path;
    }

    // A page of boxes 100, 103, 106 ... each showing a picture linked to the next path.
    std::string WriteDocumentLinking(const std::vector<std::string>& paths)
    {
        std::string text =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<document name=\"Work.lhd\" nextUID=\"" + std::to_string(100 + 3 * paths.size()) + "\">\n"
            "  <layers><layer uid=\"10\" name=\"Layer 1\" visible=\"1\" locked=\"0\"/></layers>\n"
            "  <spreads><spread uid=\"30\"><page uid=\"31\" w=\"595\" h=\"842\"/>\n";
        int uid = 100;
        for (const std::string& path : paths) {
            const std::string frame = std::to_string(uid), top = std::to_string(uid - 90);
            text += "    <frame uid=\"" + frame + "\" layer=\"10\" bounds=\"" + top + " 10 " + std::to_string(uid - 80) +
                    " 60\"><image uid=\"" + std::to_string(uid + 1) + "\"><link uid=\"" + std::to_string(uid + 2) +
                    "\" path=\"" + path + "\"/></image></frame>\n";
            uid += 3;
        }
        text += "  </spread></spreads>\n</document>\n";
        const std::string file = mRoot + "/Work.lhd";
        qm_test::WriteFileBytes(file, text);
        return file;
    }

    // Each record as "file name: first box".
    // With keep, the scan keeps its boxes for the count before a relink, as the window's does.
    std::vector<std::string> Scan(bool keep = false)
    {
        mScanner.reset(new CPicScanners(mSettings));
        EXPECT_EQ(mScanner->SetupNextBox(), 0);
        if (keep)
            mScanner->KeepScannedBoxes();
        for (int i = 0; i < 1000 && mScanner->NextBox(nullptr) != 0; ++i) {
        }
        std::vector<std::string> records;
        mScanner->SetupNextPictureArray();
        while (CPictureArray* r = mScanner->NextPictureArray()) {
            std::string path = Utf8(r->mPicPath);
            records.push_back(path.substr(path.rfind(':') + 1) + ": " + std::to_string(r->mBoxId) +
                              (r->mFileExist ? " present" : " missing"));
        }
        return records;
    }

    // The disk search over one folder after a scan.
    void Search(const std::string& posixFolder)
    {
        CWString folder;
        std::string colonFolder = Colon(posixFolder);
        folder.SetUTF8(const_cast<char*>(colonFolder.c_str()));
        ASSERT_EQ(mSettings->AddPathName(folder, 1), 0);
        ASSERT_EQ(mScanner->SetupNextHDFile(), 0);
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        for (int i = 0; i < 1000 && mScanner->NextHDFile(&record, &candidate) != 0; ++i) {
        }
    }
    // The search and the automatic choice.
    void SearchAndChoose(const std::string& posixFolder)
    {
        Search(posixFolder);
        CPictureArray* record = nullptr;
        mScanner->SetupNextPictureAssignment();
        while (mScanner->NextPictureAssignment(&record) != 0) {
        }
    }

    // A fresh host with the document open, master pages walked and every layer taken, a scan
    // (keeping its boxes when asked), and the disk search and choice of the new photo.pdf,
    // whose path goes to mFresh. The document, or null when it did not open.
    lh::Database* OpenScanAndChoose(bool keep)
    {
        lh_testing::ResetHost();
        std::string file = WriteDocument();
        std::string error;
        lh::Database* db = lh::Application::Get().OpenDocument(file, &error);
        EXPECT_NE(db, nullptr) << error;
        if (db == nullptr)
            return nullptr;
        mSettings->mUseMasterPages = 1;
        mSettings->mOnlyVisibleLayer = 0;
        mSettings->RemoveAllPathNames();
        Scan(keep);
        mFresh = Pdf("disk/new/photo.pdf");
        SearchAndChoose(mRoot + "/disk/new");
        return db;
    }

    std::string LinkPath(lh::Database& db, lh::UID frame)
    {
        const lh::Object* link = db.Get(lh::LinkOfPicture(db, lh::PictureOfFrame(db, frame)));
        return link == nullptr ? "" : link->path;
    }

    // The record of the picture at the path, after a scan.
    CPictureArray* RecordOf(const std::string& posix)
    {
        CPictureArray* record = nullptr;
        mScanner->SetupNextPictureArray();
        while (CPictureArray* r = mScanner->NextPictureArray())
            if (Utf8(r->mPicPath) == Colon(posix))
                record = r;
        return record;
    }

    static std::string Colon(const std::string& posix) { return TrackerTest::Colon(posix); }

    PlugInHost mHost;
    CPrefSettings* mSettings = nullptr;
    std::unique_ptr<CPicScanners> mScanner;
    std::string mOther, mGone, mFresh;
};

TEST_F(ScanAndRelink, TheScanFindsTheBoxesAndTheRelinkPointsTheSavedDocumentAtTheNewFile)
{
    std::string file = WriteDocument();
    std::string error;
    lh::Database* db = lh::Application::Get().OpenDocument(file, &error);
    ASSERT_NE(db, nullptr) << error;

    EXPECT_EQ(Scan(), (std::vector<std::string>{"other.pdf: 43 present", "photo.pdf: 40 missing"}));

    // The disk search finds the new file, the choice takes it, the relink loads it.
    std::string fresh = Pdf("disk/new/photo.pdf");
    SearchAndChoose(mRoot + "/disk/new");
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    EXPECT_EQ(mScanner->CntPictureSwap(), 3) << "boxes 40, 51 and the master page's 23";
    ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
    long swapped = 0;
    for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, 0) != 0; ++i) {
        EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
        ++swapped;
    }
    EXPECT_EQ(swapped, 3);
    EXPECT_EQ(mScanner->CntFailedPictureSwap(), 0);

    for (lh::UID frame : {40, 51, 23})
        EXPECT_EQ(LinkPath(*db, frame), fresh) << frame;
    EXPECT_EQ(LinkPath(*db, 43), mOther);
    ASSERT_EQ(lh::Application::Get().SaveDocument(db, "", &error), lh::kSuccess) << error;

    // The saved file names the new picture, and the frames kept their numbers.
    lh::Database reread;
    ASSERT_EQ(lh::ReadDocumentFile(file, reread, &error), lh::kSuccess) << error;
    for (lh::UID frame : {40, 51, 23})
        EXPECT_EQ(LinkPath(reread, frame), fresh) << frame;
    EXPECT_EQ(qm_test::ReadFileBytes(file).find(mGone), std::string::npos);
    EXPECT_EQ(Scan(), (std::vector<std::string>{"other.pdf: 43 present", "photo.pdf: 40 present"}));
}

TEST_F(ScanAndRelink, TheHostLooksAtEachFileOnceAPass)
{
    // Four boxes show a picture: 40, 51 and the master page's 23 the missing photo.pdf, 43
    // other.pdf. A state makes the host look at the file: the scan needs the state of the
    // first box of each picture only. Whether a box is embedded (to pass over embedded
    // pictures, or to keep a box embedded) is its state too: one look at its old file when
    // the count asks it, whose answer the relink pass that follows takes. The relink itself
    // opens each new file once, which the core has just found there.
    std::string file = WriteDocument();
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    lh_testing::ResetLinkRefreshes();
    lh_testing::ResetFileLookups();
    Scan();
    EXPECT_EQ(lh_testing::LinkRefreshes(), 2) << "the scan: photo.pdf and other.pdf";
    EXPECT_EQ(lh_testing::FileLookups(), 3) << "the scan: the two files, and the folder of the missing one";

    std::string fresh = Pdf("disk/new/photo.pdf");
    SearchAndChoose(mRoot + "/disk/new");
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    // The first relink to the new file takes the facts the choice read of it a moment ago
    // without a look at the file; they serve one relink.
    const struct {
        short useEmbedded;
        long idEmbeddedRow;
        long countStates;    // embedded questions of the count: a refresh and a look each
        long relinkStates;   // of the count and the relink together
        long lookups;        // of the count and the relink: the old files' and the new file's
    } cases[] = {
        {1, 2, 0, 0, 2},  // embedded pictures wanted and never embedded again
        {1, 0, 0, 3, 6},  // the relink keeps each box's embedded state
        {0, 0, 3, 3, 6},  // both passes pass over embedded pictures: the count asks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "UseEmbeddedPicts " << c.useEmbedded << ", IDEmbeddedRow " << c.idEmbeddedRow);
        mSettings->mUseEmbeddedPicts = c.useEmbedded;
        mSettings->mIDEmbeddedRow = c.idEmbeddedRow;
        lh_testing::ResetLinkRefreshes();
        lh_testing::ResetFileLookups();
        EXPECT_EQ(mScanner->CntPictureSwap(), 3);
        EXPECT_EQ(lh_testing::LinkRefreshes(), c.countStates) << "the count of the boxes to relink";
        EXPECT_EQ(lh_testing::FileLookups(), c.countStates) << "the count of the boxes to relink";

        ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
        long swapped = 0;
        for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, 0) != 0; ++i)
            swapped += mScanner->PictureSwap(record, candidate) == 0 ? 1 : 0;
        EXPECT_EQ(swapped, 3);
        EXPECT_EQ(lh_testing::LinkRefreshes(), c.relinkStates) << "the relink";
        EXPECT_EQ(lh_testing::FileLookups(), c.lookups) << "the relink: at most one open of the new file a box";
    }
    // An embedded box is passed over when embedded pictures are not wanted, and kept
    // embedded when they are.
    lh::Database* db = lh::Application::Get().FrontDocument();
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(lh::EmbedLinks(*db, {lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, 51))}), lh::kSuccess);
    mSettings->mUseEmbeddedPicts = 0;
    EXPECT_EQ(mScanner->CntPictureSwap(), 2) << "boxes 40 and 23";
    mSettings->mUseEmbeddedPicts = 1;
    mSettings->mIDEmbeddedRow = 0;
    ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
    while (mScanner->NextPictureSwap(&record, &candidate, 0) != 0)
        EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
    EXPECT_EQ(lh::GetStoredState(*db, lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, 51))), lh::kStoredEmbedded);
    EXPECT_EQ(lh::GetStoredState(*db, lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, 40))), lh::kStoredLinked);
}

TEST_F(ScanAndRelink, TheRelinkAfterTheCountGoesOverTheBoxesTheCountMetUnlessSomethingChanged)
{
    // The count walks the boxes (page iterators and a layer object from the host, a path
    // question per box); the relink pass that follows at once takes the boxes with a record
    // from it. Anything between them that could change what the walk finds makes the pass
    // walk again. Either way the same boxes are relinked, the master page's as well.
    struct Case {
        const char* between;
        bool walksAgain;
        std::vector<lh::UID> relinked;
    };
    const Case cases[] = {
        {"nothing", false, {40, 51, 23}},
        {"the choice made after the count", false, {40, 51, 23}},
        {"the choice taken back after the count", false, {}},
        {"master pages left out", true, {40, 51}},
        {"only visible layers", true, {40, 51, 23}},
        {"a disk search", true, {40, 51, 23}},
        {"a relink pass", true, {40, 51, 23}},
        {"a new scan", true, {40, 51, 23}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        lh::Database* db = OpenScanAndChoose(false);
        ASSERT_NE(db, nullptr);
        const std::string fresh = mFresh;
        CPictureArray* photo = RecordOf(mGone);
        ASSERT_NE(photo, nullptr);
        CB_LLArray* choice = photo->mCurUsedPic;
        ASSERT_NE(choice, nullptr);

        const std::string between = c.between;
        if (between == "the choice made after the count")
            photo->mCurUsedPic = nullptr;
        EXPECT_EQ(mScanner->CntPictureSwap(), between == "the choice made after the count" ? 0 : 3);
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        if (between == "the choice made after the count")
            photo->mCurUsedPic = choice;
        else if (between == "the choice taken back after the count")
            photo->mCurUsedPic = nullptr;
        else if (between == "master pages left out")
            mSettings->mUseMasterPages = 0;
        else if (between == "only visible layers")
            mSettings->mOnlyVisibleLayer = 1;
        else if (between == "a disk search")
            SearchAndChoose(mRoot + "/disk/new");
        else if (between == "a relink pass") {
            ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
            while (mScanner->NextPictureSwap(&record, &candidate, 0) != 0) {
            }
        } else if (between == "a new scan") {
            Scan();
            SearchAndChoose(mRoot + "/disk/new");
        }

        mHost.mMade.clear();
        ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
        std::vector<lh::UID> relinked;
        for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, 1) != 0; ++i) {
            EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
            relinked.push_back(mScanner->CurrentSwapBox());
        }
        EXPECT_EQ(mScanner->NextPictureSwap(&record, &candidate, 1), 0) << "the pass stays at its end";
        EXPECT_EQ(relinked, c.relinked);
        EXPECT_EQ(mScanner->CntFailedPictureSwap(), 0);
        EXPECT_EQ(mHost.mMade[kZIMObjSpecial] > 0, c.walksAgain) << "the box iterators of a walk";
        EXPECT_EQ(mHost.mMade[kZIMObjLayer] > 0, c.walksAgain) << "the layer filter of a walk";
        for (lh::UID frame : {40, 51, 23}) {
            const bool wanted = std::find(c.relinked.begin(), c.relinked.end(), frame) != c.relinked.end();
            EXPECT_EQ(LinkPath(*db, frame), wanted ? fresh : mGone) << frame;
        }
        EXPECT_EQ(LinkPath(*db, 43), mOther);
        lh::Application::Get().CloseDocument(db);
    }
}

TEST_F(ScanAndRelink, TheCountAfterAKeepingScanAsksOnlyTheBoxesARelinkChanged)
{
    // A scan that keeps its boxes lets the count take them, and their records, from it: no
    // walk and no path question, unless the settings of the walk changed. A box a relink
    // loaded since is asked for its path again, as it may show a picture of another key now.
    // The count and the boxes the relink pass then goes over are those of a count's own walk.
    struct Case {
        const char* between;
        long count;
        bool walks;
        long pathQuestions;
        std::vector<lh::UID> relinked;
    };
    const Case cases[] = {
        {"nothing", 3, false, 0, {40, 51, 23}},
        {"the choice taken back", 0, false, 0, {}},
        {"a relink pass", 3, false, 3, {40, 51, 23}},
        {"box 40 relinked to other.pdf", 2, false, 1, {51, 23}},
        {"master pages left out", 2, true, 4, {40, 51}},   // a walk asks every box
        {"keys with their suffixes", 0, true, 5, {}},       // no record has such a key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.between);
        lh::Database* db = OpenScanAndChoose(true);
        ASSERT_NE(db, nullptr);
        const std::string fresh = mFresh;
        CPictureArray* photo = RecordOf(mGone);
        ASSERT_NE(photo, nullptr);
        ASSERT_NE(photo->mCurUsedPic, nullptr);

        const std::string between = c.between;
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        if (between == "the choice taken back") {
            photo->mCurUsedPic = nullptr;
        } else if (between == "a relink pass") {
            ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
            while (mScanner->NextPictureSwap(&record, &candidate, 0) != 0)
                EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
        } else if (between == "box 40 relinked to other.pdf") {
            // A pass that gave its first box another picture and left the others as they were.
            CB_LLArray other;
            CWString path;
            const std::string colon = Colon(mOther);
            path.SetUTF8(const_cast<char*>(colon.c_str()));
            other.InsCWString(kFilePath, path.Get());
            ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
            ASSERT_EQ(mScanner->NextPictureSwap(&record, &candidate, 0), 1);
            ASSERT_EQ(mScanner->CurrentSwapBox(), 40);
            EXPECT_EQ(mScanner->PictureSwap(record, &other), 0);
            ASSERT_EQ(LinkPath(*db, 40), mOther);
            // The pass that follows walks the document again, so the next count stands on
            // the scan's boxes once more.
            while (mScanner->NextPictureSwap(&record, &candidate, 0) != 0) {
            }
        } else if (between == "master pages left out") {
            mSettings->mUseMasterPages = 0;
        } else if (between == "keys with their suffixes") {
            mSettings->mIgnoreSuffix = 1;
        }

        mHost.mMade.clear();
        EXPECT_EQ(mScanner->CntPictureSwap(), c.count);
        mSettings->mIgnoreSuffix = 0;
        EXPECT_EQ(mHost.mMade[kZIMObjSpecial] > 0, c.walks) << "the box iterators of a walk";
        EXPECT_EQ(mHost.mMade[kZIMObjPictureBox], c.pathQuestions) << "a picture-box object a path question";

        ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
        std::vector<lh::UID> relinked;
        for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, 1) != 0; ++i) {
            EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
            relinked.push_back(mScanner->CurrentSwapBox());
        }
        EXPECT_EQ(relinked, c.relinked);
        EXPECT_EQ(mScanner->CntFailedPictureSwap(), 0);
        for (lh::UID frame : c.relinked)
            EXPECT_EQ(LinkPath(*db, frame), fresh) << frame;
        lh::Application::Get().CloseDocument(db);
    }
}

// With embedded pictures passed over, the count after a keeping scan takes the embedded
// state the scan asked of a box (its first box of each picture) and asks the host only of the
// others; the relink pass takes the count's answers. Box 40 was embedded before the scan: it
// is counted out and kept, its picture untouched.
TEST_F(ScanAndRelink, TheCountTakesTheEmbeddedStateTheScanAskedOfABox)
{
    lh_testing::ResetHost();
    const std::string bytesOfGone = Pdf("gone/photo.pdf");
    std::string error;
    lh::Database* db = lh::Application::Get().OpenDocument(WriteDocument(), &error);
    ASSERT_NE(db, nullptr) << error;
    ASSERT_EQ(lh::EmbedLinks(*db, {lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, 40))}), lh::kSuccess);
    ASSERT_EQ(unlink(bytesOfGone.c_str()), 0);
    mSettings->mUseEmbeddedPicts = 0;
    mSettings->mOnlyVisibleLayer = 0;
    lh_testing::ResetLinkRefreshes();
    EXPECT_EQ(Scan(true), (std::vector<std::string>{"other.pdf: 43 present", "photo.pdf: 51 missing"}));
    EXPECT_EQ(lh_testing::LinkRefreshes(), 3) << "the scan: boxes 40, 43 and 51";
    const std::string fresh = Pdf("disk/new/photo.pdf");
    SearchAndChoose(mRoot + "/disk/new");

    mHost.mMade.clear();
    lh_testing::ResetLinkRefreshes();
    EXPECT_EQ(mScanner->CntPictureSwap(), 2) << "boxes 51 and 23";
    EXPECT_EQ(mHost.mMade[kZIMObjPictureBox], 1) << "a picture-box object for the state of box 23";
    EXPECT_EQ(lh_testing::LinkRefreshes(), 1) << "the state of box 23";

    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
    std::vector<lh::UID> relinked;
    for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, 0) != 0; ++i) {
        EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
        relinked.push_back(mScanner->CurrentSwapBox());
    }
    EXPECT_EQ(relinked, (std::vector<lh::UID>{51, 23}));
    EXPECT_EQ(lh_testing::LinkRefreshes(), 1) << "the pass asked no state";
    for (lh::UID frame : {51, 23})
        EXPECT_EQ(LinkPath(*db, frame), fresh) << frame;
    const lh::Object* kept = db->Get(lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, 40)));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->embedded);
    EXPECT_EQ(kept->path, mGone);
    lh::Application::Get().CloseDocument(db);
}

TEST_F(ScanAndRelink, ThePictureInformationOfABoxIsOneLookAtItsFileWithTheStateItFound)
{
    // The pass that loads each record's facts takes the box's state from the same look at
    // the file that read them: one look a record, and the state is the file's as it is then,
    // also when the file came or went after the scan.
    std::string file = WriteDocument();
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    mSettings->mShowPictureInformation = 1;
    auto name = [](long state) {
        return state == kPictureStatePresent ? "present" : state == kPictureStateMissing ? "missing" : "other";
    };
    const struct {
        const char* change;  // made between the scan and the pass
        const char* other;   // the state the pass gives other.pdf's box 43
        const char* photo;   // and photo.pdf's box 40
    } cases[] = {
        {"none", "present", "missing"},
        {"other.pdf removed", "missing", "missing"},
        {"photo.pdf written", "present", "present"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        std::remove(mGone.c_str());
        Pdf("pics/other.pdf");
        Scan();
        if (std::string(c.change) == "other.pdf removed")
            std::remove(mOther.c_str());
        if (std::string(c.change) == "photo.pdf written")
            Pdf("gone/photo.pdf");
        lh_testing::ResetLinkRefreshes();
        lh_testing::ResetFileLookups();
        ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
        CPictureArray* record = nullptr;
        for (int i = 0; i < 100 && mScanner->NextBoxPicPreview(&record) != 0; ++i) {
        }
        std::map<long, std::string> states;
        for (const std::string& path : {mGone, mOther})
            if (CPictureArray* r = RecordOf(path))
                states[r->mBoxId] = name(r->mStatus);
        EXPECT_EQ(states, (std::map<long, std::string>{{40, c.photo}, {43, c.other}}));
        EXPECT_EQ(lh_testing::FileLookups(), 2) << "one look at the file of each record";
        EXPECT_EQ(lh_testing::LinkRefreshes(), 2) << "the host keeps the state it found on the link";
    }
    std::remove(mGone.c_str());
}

TEST_F(ScanAndRelink, APictureTooLargeForAPreviewIsListedWithTheFactsOfItsHeader)
{
    // A valid PNG of 20,000 pixels square, more than the host draws whole, placed in a box
    // beside a small one: the pass lists both, the large one with the facts its header gives
    // and without a preview, counted as such and never as left out.
    const std::string huge = mRoot + "/pics/huge.png", small = mRoot + "/pics/small.png";
    qm_test::MakeFolders(mRoot + "/pics");
    ASSERT_TRUE(img_test::WriteOneBitGreyPNG(huge, 20000, 20000, 300));
    ASSERT_TRUE(img_test::WriteOneBitGreyPNG(small, 40, 20, 72));
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<document name=\"Huge.lhd\" nextUID=\"100\">\n"
        "  <layers><layer uid=\"10\" name=\"Layer 1\" visible=\"1\" locked=\"0\"/></layers>\n"
        "  <spreads><spread uid=\"30\">\n"
        "    <page uid=\"31\" w=\"595\" h=\"842\"/>\n"
        "    <frame uid=\"40\" layer=\"10\" bounds=\"10 10 110 210\"><image uid=\"41\"><link uid=\"42\" path=\"" + huge + "\"/></image></frame>\n"
        "    <frame uid=\"43\" layer=\"10\" bounds=\"200 10 300 110\"><image uid=\"44\"><link uid=\"45\" path=\"" + small + "\"/></image></frame>\n"
        "  </spread></spreads>\n"
        "</document>\n";
    qm_test::WriteFileBytes(mRoot + "/Huge.lhd", text);
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(mRoot + "/Huge.lhd", &error), nullptr) << error;
    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    ASSERT_EQ(Scan(), (std::vector<std::string>{"huge.png: 40 present", "small.png: 43 present"}));
    ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
    std::vector<long> listed;
    CPictureArray* record = nullptr;
    for (int i = 0; i < 100 && mScanner->NextBoxPicPreview(&record) != 0; ++i)
        if (record != nullptr)
            listed.push_back(record->mBoxId);
    EXPECT_EQ(listed, (std::vector<long>{40, 43}));
    EXPECT_EQ(mScanner->GetLeftOutCount(), 0);
    EXPECT_EQ(mScanner->GetPreviewsTooLargeCount(), 1);
    EXPECT_EQ(mScanner->GetPreviewsNotWrittenCount(), 0);
    CPictureArray* large = RecordOf(huge);
    ASSERT_NE(large, nullptr);
    EXPECT_STREQ(large->mFormat.Get(), "PNG");
    EXPECT_STREQ(large->mModel.Get(), "Gray");
    EXPECT_EQ(large->mDPI, 300);
    EXPECT_EQ(Utf8(large->mHeight), "1693.33");
    EXPECT_EQ(Utf8(large->mWidth), "1693.33");
    EXPECT_EQ(large->mPreviewPath.Len(), 0);
    CPictureArray* drawn = RecordOf(small);
    ASSERT_NE(drawn, nullptr);
    EXPECT_NE(drawn->mPreviewPath.Len(), 0) << "a picture the host draws has its preview";
}

TEST_F(ScanAndRelink, AFolderThatIsNotThereIsLookedAtOnceByAScanAndAgainByTheNextScan)
{
    // Three boxes link files of the folder gone, which is not there: the first file's look
    // finds nothing, one look at its folder finds it not there, and the other two files are
    // missing without a look. A missing file in a folder that is there is looked at each time.
    mOther = Pdf("pics/other.pdf");
    const std::vector<std::string> paths = {mRoot + "/gone/a.pdf", mRoot + "/gone/b.pdf", mOther,
                                            mRoot + "/gone/c.pdf", mRoot + "/pics/none.pdf", mRoot + "/pics/gone.pdf"};
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(WriteDocumentLinking(paths), &error), nullptr) << error;
    // The same scanner runs both scans, as the main window's does.
    mScanner.reset(new CPicScanners(mSettings));
    auto scan = [&]() {
        lh_testing::ResetFileLookups();
        EXPECT_EQ(mScanner->SetupNextBox(), 0);
        for (int i = 0; i < 100 && mScanner->NextBox(nullptr) != 0; ++i) {
        }
        std::vector<std::string> states;
        for (const std::string& path : paths) {
            CPictureArray* r = RecordOf(path);
            states.push_back(r == nullptr ? "no record" : r->mFileExist ? "present" : "missing");
        }
        return states;
    };
    EXPECT_EQ(scan(), (std::vector<std::string>{"missing", "missing", "present", "missing", "missing", "missing"}));
    // a.pdf and gone; other.pdf; none.pdf and pics; gone.pdf.
    EXPECT_EQ(lh_testing::FileLookups(), 2 + 1 + 2 + 1);

    // The folder and one of its files appear: the next scan sees them.
    Pdf("gone/b.pdf");
    EXPECT_EQ(scan(), (std::vector<std::string>{"missing", "present", "present", "missing", "missing", "missing"}));
    // Each file now, with one look at each folder a missing file is in.
    EXPECT_EQ(lh_testing::FileLookups(), 6 + 2);
}

TEST_F(ScanAndRelink, TheInformationPassOpensEachFileInItsFolderAndLooksIntoAMissingFolderOnce)
{
    // Boxes whose files share folders: the pass opens each file by its name in its folder,
    // opened once, and a folder that is not there (or is a file) is looked at once for all
    // the files in it. Each record still gets the state of its own file.
    mOther = Pdf("pics/other.pdf");
    const std::string second = Pdf("pics/second.pdf");
    const struct {
        std::string path;
        const char* state;
    } files[] = {
        {mRoot + "/gone/a.pdf", "missing"},         {mOther, "present"},
        {mRoot + "/gone/b.pdf", "missing"},         {mRoot + "/pics/none.pdf", "missing"},
        {second, "present"},                        {mRoot + "/gone/c.pdf", "missing"},
        {mOther + "/inner.pdf", "missing"},         {mRoot + "/pics/other.pdf/more.pdf", "missing"},
    };
    std::vector<std::string> paths;
    for (const auto& f : files)
        paths.push_back(f.path);
    const std::string file = WriteDocumentLinking(paths);
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    mSettings->mShowPictureInformation = 1;
    Scan();

    lh_testing::ResetFileReads();
    qm_testing::ResetFileCallCounts();
    ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
    CPictureArray* record = nullptr;
    for (int i = 0; i < 100 && mScanner->NextBoxPicPreview(&record) != 0; ++i) {
    }
    for (const auto& f : files) {
        CPictureArray* r = RecordOf(f.path);
        ASSERT_NE(r, nullptr) << f.path;
        EXPECT_EQ(r->mStatus == kPictureStatePresent ? "present" : r->mStatus == kPictureStateMissing ? "missing" : "other",
                  std::string(f.state))
            << f.path;
    }
    EXPECT_EQ(lh_testing::FileReads(), 8) << "one look at the file of each record";
    // The folders gone, pics and pics/other.pdf once each, and an open with its status for
    // each of the three names in pics.
    EXPECT_EQ(lh_testing::FileSystemCalls(), 3 + 3 * 2);
    EXPECT_EQ(qm_testing::FileOpenCalls(), 3);
    EXPECT_EQ(qm_testing::FileLookupsByPath(), 0) << "no file opened by its whole path";
}

TEST_F(ScanAndRelink, TheLayerOfABoxIsAskedOnceAPassAndTheHostObjectsServeTheWholePass)
{
    // The scan reads the layer of every box to filter it, and the information pass shows the
    // layer of each record's box: it takes the name the scan read. The layer, picture-box,
    // document and layout-helpers objects serve a whole pass, not one of each for every box.
    // Box 43 stands on a second layer whose name is not ASCII; the link of box 40's missing
    // picture kept its facts, so that its record loads.
    std::string file = WriteDocument();
    std::string text = qm_test::ReadFileBytes(file);
    const std::string link = "<link uid=\"42\" path=\"" + mGone + "\"";
    ASSERT_NE(text.find(link), std::string::npos);
    text.insert(text.find(link) + link.size(), " facts=\"format=png width=8 height=8 colour=rgb xdpi=300 ydpi=300\"");
    const std::string first = "<layer uid=\"10\" name=\"Layer 1\" visible=\"1\" locked=\"0\"/>";
    const std::string frame = "<frame uid=\"43\" layer=\"10\"";
    ASSERT_NE(text.find(first), std::string::npos);
    ASSERT_NE(text.find(frame), std::string::npos);
    text.insert(text.find(first) + first.size(), "<layer uid=\"11\" name=\"Photos \xc3\xa9t\xc3\xa9\" visible=\"1\" locked=\"0\"/>");
    text.replace(text.find(frame), frame.size(), "<frame uid=\"43\" layer=\"11\"");
    qm_test::WriteFileBytes(file, text);
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    mSettings->mShowPictureInformation = 1;
    mSettings->mOnlyVisibleLayer = 1;
    mSettings->mUseProtectedLayer = 0;

    mHost.mMade.clear();
    EXPECT_EQ(Scan(), (std::vector<std::string>{"other.pdf: 43 present", "photo.pdf: 40 missing"}));
    EXPECT_EQ(mHost.mMade[kZIMObjLayer], 1) << "the scan's walk: one layer object";
    EXPECT_EQ(mHost.mMade[kZIMObjPictureBox], 1) << "one picture-box object bound to each box in turn";
    mHost.mMade.clear();
    ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
    CPictureArray* record = nullptr;
    long loaded = 0;
    const long pageIndexBuilds = lh_testing::PageIndexBuilds();
    for (int i = 0; i < 100 && mScanner->NextBoxPicPreview(&record) != 0; ++i)
        loaded += record != nullptr ? 1 : 0;
    EXPECT_EQ(loaded, 2);
    EXPECT_LE(lh_testing::PageIndexBuilds() - pageIndexBuilds, 1) << "the pages are numbered once for the pass";
    EXPECT_EQ(mHost.mMade[kZIMObjLayer], 0) << "the pass asks no layer of the host";
    EXPECT_EQ(mHost.mMade[kZIMObjDocument], 1) << "one document object for the pass";
    EXPECT_EQ(mHost.mMade[kZIMObjLayoutHelpers], 1) << "the facts and the page number through one object";

    // The names are the host's, in its 8-bit system encoding (Mac Roman e-acute 0x8E).
    std::map<long, std::string> layers;
    for (const std::string& path : {mGone, mOther})
        if (CPictureArray* r = RecordOf(path)) {
            layers[r->mBoxId] = r->mLayerName.Get() != nullptr ? r->mLayerName.Get() : "";
            EXPECT_EQ(r->mPageNum, 1) << r->mBoxId;
        }
    EXPECT_EQ(layers, (std::map<long, std::string>{{40, "Layer 1"}, {43, "Photos \x8et\x8e"}}));

    // A record the scan read no layer for asks the host, as a lone load does.
    CPictureArray* other = RecordOf(mOther);
    ASSERT_NE(other, nullptr);
    other->mLayerName.SetNil();
    mHost.mMade.clear();
    EXPECT_EQ(other->LoadPictureInformation(), 0);
    EXPECT_EQ(mHost.mMade[kZIMObjLayer], 1);
    EXPECT_STREQ(other->mLayerName.Get(), "Photos \x8et\x8e");
}

TEST_F(ScanAndRelink, EachCandidateFileIsLookedAtOnceAndShowsItsOwnDate)
{
    // photo.pdf is wanted. Two placeable files carry its name, a third only bears it, and a
    // fourth file has another name.
    std::string file = WriteDocument();
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    Scan();
    // The walk's own status calls come first: a search of the same folders before any file
    // is named like the wanted picture.
    for (const char* folder : {"a", "b", "c"}) {
        qm_test::MakeFolders(mRoot + "/disk/" + folder);
        qm_test::WriteFileBytes(mRoot + "/disk/" + folder + "/notes.txt", "unrelated");
    }
    qm_testing::ResetFileStatusCalls();
    Search(mRoot + "/disk");
    const long walk = qm_testing::FileStatusCalls();
    mSettings->RemoveAllPathNames();

    struct Dated {
        std::string path;
        time_t modified;
        std::string shown;  // in the full style, UTC, the plain locale
    } pictures[] = {
        {Pdf("disk/a/photo.pdf"), 1577934245, "Thursday, January 2, 2020 03:04:05 UTC"},
        {Pdf("disk/b/photo.pdf"), 1623758400, "Tuesday, June 15, 2021 12:00:00 UTC"},
    };
    for (const Dated& d : pictures) {
        struct timespec times[2] = {{d.modified, 0}, {d.modified, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, d.path.c_str(), times, 0), 0) << d.path;
    }
    qm_test::WriteFileBytes(mRoot + "/disk/c/photo.pdf", "only the name of a picture");
    mSettings->mUseLastModified = 1;

    qm_testing::ResetFileStatusCalls();
    Search(mRoot + "/disk");
    EXPECT_EQ(qm_testing::FileStatusCalls() - walk, 3) << "one for each file named like the wanted picture";
    EXPECT_EQ(mScanner->GetSearchError(), 0);
    CPictureArray* chosen = nullptr;
    mScanner->SetupNextPictureAssignment();
    while (mScanner->NextPictureAssignment(&chosen) != 0) {
    }

    CPictureArray* record = RecordOf(mGone);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->CountFiles(), 2) << "the file that only bears the name is no candidate";
    for (long i = 0; i < 2; ++i) {
        SCOPED_TRACE(pictures[i].path);
        CWString path, shown, expected;
        ASSERT_TRUE(record->GetFile(i)->GetAsCWString(kFilePath, path));
        EXPECT_EQ(Utf8(path), Colon(pictures[i].path));
        QM_CandidateModified(record->GetFile(i), shown);
        EXPECT_EQ(Utf8(shown), pictures[i].shown);
        ZIM_GetModifyDateW(path, expected);
        EXPECT_EQ(Utf8(shown), Utf8(expected)) << "as the file's own date reads";
    }
    CWString choice;
    ASSERT_NE(record->mCurUsedPic, nullptr);
    ASSERT_TRUE(record->mCurUsedPic->GetAsCWString(kFilePath, choice));
    EXPECT_EQ(Utf8(choice), Colon(pictures[1].path)) << "the newer file";
}

// A found file's information comes from one look at the file: the host's read gives the facts
// and the date, and the file's size waits until the found file's page asks for it. A second
// question about the same, unchanged file (the window asks whether it is a picture, then for
// its facts) takes the bytes of the first read, and so does the host when it places the file
// for the preview; a changed file is read again.
TEST_F(ScanAndRelink, AFoundFilesInformationIsOneReadOfTheFile)
{
    std::string file = WriteDocument();
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    Scan();
    // A pixel picture under the wanted name (a GIF header): a preview of it can be drawn.
    std::string picture = mRoot + "/disk/a/photo.pdf";
    qm_test::MakeFolders(mRoot + "/disk/a");
    auto writeGif = [&](char width, const std::string& tail) {
        qm_test::WriteFileBytes(picture, std::string("GIF89a") + width + std::string("\x00\x04\x00\x00\x00\x00;", 8) + tail);
        struct timespec times[2] = {{1577934245, 0}, {1577934245, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, picture.c_str(), times, 0), 0);
    };
    writeGif(6, "");
    mSettings->mShowPictureInformation = 1;
    CPictureArray* record = RecordOf(mGone);
    ASSERT_NE(record, nullptr);
    CWString path;
    path.SetUTF8(const_cast<char*>(Colon(picture).c_str()));
    CB_LLArray* candidate = record->AddFileToArray(path.Get(), nullptr);
    ASSERT_NE(candidate, nullptr);
    const struct {
        char width;      // of the file written before the load; 0 leaves it as it is
        short preview;
        long opens;      // status calls of the load
        const char* shownWidth;
    } loads[] = {
        {0, 0, 1, "2.12"},
        {0, 1, 0, "2.12"},  // the bytes of the last read, also for the placing
        {0, 0, 0, "2.12"},
        {8, 0, 1, "2.82"},  // another file now
        {9, 1, 1, "3.17"},  // and again, placed
    };
    for (const auto& load : loads) {
        SCOPED_TRACE(std::to_string(load.width) + " " + std::to_string(load.preview));
        if (load.width != 0)
            writeGif(load.width, std::string(3000, ' '));
        mSettings->mShowPicturePreview = load.preview;
        qm_testing::ResetFileStatusCalls();
        ASSERT_EQ(record->LoadHDPictureInformation(candidate), 0);
        EXPECT_EQ(qm_testing::FileStatusCalls(), load.opens);
        EXPECT_STREQ(candidate->GetAsChar(kFormat), "GIF");
        CWString width;
        candidate->GetAsCWString(kWidth, width);
        EXPECT_EQ(Utf8(width), load.shownWidth);
        EXPECT_STREQ(candidate->GetAsChar(kModified), "Thursday, January 2, 2020 03:04:05 UTC");
        if (load.preview != 0)
            EXPECT_NE(std::string(candidate->GetAsChar(kPreviewPath)), "");
        struct stat status;
        ASSERT_EQ(stat(picture.c_str(), &status), 0);
        CString size, expected;
        QM_CandidateFileSize(candidate, size);
        QM_FileSizeText(static_cast<unsigned long long>(status.st_size), expected);
        EXPECT_STREQ(size.Get(), expected.Get());
    }
}

// What the window asks of each found file the search hands out (whether it is a picture,
// its facts, date and preview) is one open of the file by its name in the folder the search
// stands in: no path looked up again, no status beyond the open's own, one place for the
// preview (into the one scratch document the search's places share), and the candidate reads
// as the two questions asked one after the other left it.
// A file that only bears the name leaves the list without a place.
TEST_F(ScanAndRelink, AFoundFileIsOneOpenInTheSearchsFolder)
{
    std::string file = WriteDocument();
    std::string error;
    ASSERT_NE(lh::Application::Get().OpenDocument(file, &error), nullptr) << error;
    Scan();
    // A GIF header under the wanted name in a and c, bytes that only bear the name in b.
    for (const char* folder : {"a", "b", "c"})
        qm_test::MakeFolders(mRoot + "/disk/" + folder);
    for (const char* picture : {"/disk/a/photo.pdf", "/disk/c/photo.pdf"}) {
        qm_test::WriteFileBytes(mRoot + picture, std::string("GIF89a\x06\x00\x04\x00\x00\x00\x00;", 14));
        struct timespec times[2] = {{1577934245, 0}, {1577934245, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (mRoot + picture).c_str(), times, 0), 0);
    }
    qm_test::WriteFileBytes(mRoot + "/disk/b/photo.pdf", "only the name of a picture");
    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    long places = 0;
    std::set<int32_t> placedIn;  // the documents the places went to
    lh::Database* scratch = nullptr;
    size_t scratchObjects = 0;  // what the scratch document holds between places
    lh::SetCommandListener([&](const lh::Command& command, lh::ErrorCode) {
        if (command.GetName() != "Place")
            return;
        ++places;
        if (lh::Database* db = command.GetResultList().GetDataBase()) {
            placedIn.insert(db->Handle());
            scratch = db;
        }
    });

    CWString folder;
    folder.SetUTF8(const_cast<char*>(Colon(mRoot + "/disk").c_str()));
    ASSERT_EQ(mSettings->AddPathName(folder, 1), 0);
    // A search that goes to the end lists each file from its status in the folder and leaves
    // the read to the window; one that may end early has the host read each file as it lists
    // it, and the window's question then finds those bytes by a status call in the folder.
    const struct {
        const char* name;
        short searchAll;
        long opens, statusAt, statusCalls;  // of the window's question
    } modes[] = {{"read when shown", 1, 1, 0, 1}, {"read when listed", 0, 0, 1, 0}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        mSettings->mSearchAll = mode.searchAll;
        placedIn.clear();
        scratchObjects = 0;
        ASSERT_EQ(mScanner->SetupNextHDFile(), 0);
        std::vector<std::string> kept;
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        for (int i = 0; i < 1000 && mScanner->NextHDFile(&record, &candidate) != 0; ++i) {
            if (record == nullptr || candidate == nullptr)
                continue;
            CWString path;
            candidate->GetAsCWString(kFilePath, path);
            const std::string posix = Utf8(path);
            SCOPED_TRACE(posix);
            qm_testing::ResetFileCallCounts();
            qm_testing::ResetFileStatusCalls();
            places = 0;
            ZIMErr loaded = -1;
            const ZIMBool shown = mScanner->ConfirmAndLoadCandidate(record, candidate, &loaded);
            EXPECT_EQ(qm_testing::FileOpenCalls(), mode.opens);
            EXPECT_EQ(qm_testing::FileLookupsByPath(), 0) << "looked up by its name in the search's folder";
            EXPECT_EQ(qm_testing::FileStatusAtCalls(), mode.statusAt);
            EXPECT_EQ(qm_testing::FileStatusCalls(), mode.statusCalls) << "the open's own";
            if (posix.find(":b:") != std::string::npos) {
                EXPECT_EQ(shown, 0);
                EXPECT_EQ(places, 0);
                continue;
            }
            ASSERT_EQ(shown, 1);
            EXPECT_EQ(loaded, 0);
            EXPECT_EQ(places, 1);
            // The place leaves the scratch document as it found it, with no history to undo.
            ASSERT_NE(scratch, nullptr);
            EXPECT_FALSE(scratch->CanUndo());
            if (scratchObjects == 0)
                scratchObjects = scratch->Content().objects.size();
            EXPECT_EQ(scratch->Content().objects.size(), scratchObjects);
            kept.push_back(posix);
            // The same file asked about as two questions.
            CB_LLArray twice;
            twice.InsCWString(kFilePath, path.Get());
            EXPECT_EQ(record->PicIsPlaceableFile(path.Get()), 1);
            ASSERT_EQ(record->LoadHDPictureInformation(&twice), 0);
            for (long item : {kFormat, kModel, kModified, kPreviewPath})
                EXPECT_STREQ(candidate->GetAsChar(item), twice.GetAsChar(item)) << item;
            for (long item : {kWidth, kHeight}) {
                CWString one, other;
                candidate->GetAsCWString(item, one);
                twice.GetAsCWString(item, other);
                EXPECT_EQ(Utf8(one), Utf8(other)) << item;
            }
            EXPECT_EQ(candidate->GetValue<long>(kDPI, -1L), twice.GetValue<long>(kDPI, -1L));
            EXPECT_STREQ(candidate->GetAsChar(kFormat), "GIF");
            EXPECT_STREQ(candidate->GetAsChar(kModified), "Thursday, January 2, 2020 03:04:05 UTC");
            EXPECT_NE(std::string(candidate->GetAsChar(kPreviewPath)), "");
        }
        EXPECT_EQ(kept, (std::vector<std::string>{Colon(mRoot + "/disk/a/photo.pdf"), Colon(mRoot + "/disk/c/photo.pdf")}));
        CPictureArray* wanted = RecordOf(mGone);
        ASSERT_NE(wanted, nullptr);
        EXPECT_EQ(wanted->CountFiles(), 2) << "the file that only bears the name is gone";
        EXPECT_EQ(placedIn.size(), 1u) << "the places of a search share one scratch document";
    }
    lh::SetCommandListener(nullptr);
}

// Whether a file places as a picture, asked with its information in one question, is what the
// placeable-file probe answers, and the question places exactly as the probe and the
// information asked one after the other did: a raster header, a PDF, an EPS, bytes that only
// bear a picture's name, and a raster header at the start of a file longer than the leading
// bytes read for the facts.
TEST_F(ScanAndRelink, AskingWhetherAFilePlacesWithItsInformationAnswersAsTheProbe)
{
    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    const std::string gif = std::string("GIF89a\x06\x00\x04\x00\x00\x00\x00;", 14);
    const struct {
        const char* name;
        std::string bytes;
        ZIMBool placeable;
    } files[] = {
        {"small.gif", gif, 1},
        {"page.pdf", img_test::OnePagePDF(200, 100, "/DeviceRGB"), 1},
        {"art.eps", img_test::TinyEPS(20, 10), 1},
        {"name.gif", "only the name of a picture", 0},
        {"long.gif", gif + std::string(4u * 1024u * 1024u + 10u, ' '), 1},
    };
    long places = 0;
    lh::SetCommandListener([&places](const lh::Command& command, lh::ErrorCode) {
        places += command.GetName() == "Place" ? 1 : 0;
    });
    CPictureArray record(0, 0, 0, 0, &mSettings->mShowPicturePreview, &mSettings->mShowPictureInformation);
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string posix = mRoot + "/kinds/" + f.name;
        qm_test::MakeFolders(mRoot + "/kinds");
        qm_test::WriteFileBytes(posix, f.bytes);
        CWString path;
        path.SetUTF8(const_cast<char*>(Colon(posix).c_str()));

        places = 0;
        const ZIMBool probed = record.PicIsPlaceableFile(path.Get());
        CB_LLArray apart;
        apart.InsCWString(kFilePath, path.Get());
        const ZIMErr apartErr = probed != 0 ? record.LoadHDPictureInformation(&apart) : 0;
        const long apartPlaces = places;

        places = 0;
        CB_LLArray together;
        together.InsCWString(kFilePath, path.Get());
        QMFoundFileQuestion question;
        question.askPlaceable = true;
        const ZIMErr togetherErr = record.LoadHDPictureInformation(&together, question);
        EXPECT_EQ(probed, f.placeable);
        EXPECT_EQ(question.placeable, probed != 0);
        EXPECT_EQ(places, apartPlaces) << "the same Place lines";
        if (probed == 0)
            continue;
        EXPECT_EQ(togetherErr, apartErr);
        for (long item : {kFormat, kModel, kModified, kPreviewPath})
            EXPECT_STREQ(together.GetAsChar(item), apart.GetAsChar(item)) << item;
        CWString one, other;
        together.GetAsCWString(kWidth, one);
        apart.GetAsCWString(kWidth, other);
        EXPECT_EQ(Utf8(one), Utf8(other));
    }
    lh::SetCommandListener(nullptr);
}

// The choice reads the file it takes, and the relink of a box to that file takes what the read
// found without reading it again: within five seconds of the read as it is, later once one
// status call shows the file as it was read. A file replaced between the choice and the relink
// (another size, or only another time) is linked with its own facts after five seconds (the
// picture's size is the new page's); within them the link keeps the facts and time read, and
// shows the file modified.
TEST_F(ScanAndRelink, TheRelinkTakesTheChoicesReadOfAnUnchangedFileAndReadsAReplacedOne)
{
    constexpr time_t kRead = 1577934245;   // the chosen file's time as the choice read it
    constexpr time_t kLater = 1623758400;
    const struct {
        const char* name;
        int width, height;  // of the page at the relink; 0: the file stays as read
        time_t modified;
        long later;  // milliseconds from the choice to the relink
        double wantWidth, wantHeight;
        long reads;  // the host's reads of the file's bytes in the relink of the first box
        time_t linked;  // the time the link keeps
        int32_t state;  // the link's state at its next check
    } cases[] = {
        {"unchanged", 0, 0, kRead, 0, 200, 100, 0, kRead, lh::kLinkNormal},
        {"unchanged, after five seconds", 0, 0, kRead, 5001, 200, 100, 0, kRead, lh::kLinkNormal},
        {"same size, later time, at once", 300, 100, kLater, 0, 200, 100, 0, kRead, lh::kLinkModified},
        {"same size, later time", 300, 100, kLater, 5001, 300, 100, 1, kLater, lh::kLinkNormal},
        {"other size, same time", 2000, 1000, kRead, 5001, 2000, 1000, 1, kRead, lh::kLinkNormal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lh_testing::ResetHost();
        std::string error;
        lh::Database* db = lh::Application::Get().OpenDocument(WriteDocument(), &error);
        ASSERT_NE(db, nullptr) << error;
        mSettings->RemoveAllPathNames();
        Scan(true);
        // The file is read by the choice, not by the search, when the newest file is taken.
        mSettings->mUseLastModified = 1;
        const std::string fresh = Pdf("disk/new/photo.pdf");
        struct timespec times[2] = {{kRead, 0}, {kRead, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, fresh.c_str(), times, 0), 0);
        SearchAndChoose(mRoot + "/disk/new");
        CPictureArray* record = RecordOf(mGone);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->mCurUsedPic, nullptr);
        if (c.width != 0) {
            const std::string page = img_test::OnePagePDF(c.width, c.height, "/DeviceRGB");
            ASSERT_EQ(page.size() == img_test::OnePagePDF(200, 100, "/DeviceRGB").size(), c.modified != kRead);
            qm_test::WriteFileBytes(fresh, page);
            struct timespec now[2] = {{c.modified, 0}, {c.modified, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, fresh.c_str(), now, 0), 0);
        }
        lh_testing::MoveReadFactsClockOn(c.later);
        ASSERT_GT(mScanner->CntPictureSwap(), 0);
        ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
        CB_LLArray* candidate = nullptr;
        ASSERT_NE(mScanner->NextPictureSwap(&record, &candidate, 0), 0);
        const lh::UID frame = static_cast<lh::UID>(mScanner->CurrentSwapBox());
        lh_testing::ResetFileReads();
        ASSERT_EQ(mScanner->PictureSwap(record, candidate), 0);
        EXPECT_EQ(lh_testing::FileReads(), c.reads);
        EXPECT_EQ(LinkPath(*db, frame), fresh);
        const lh::Object* picture = db->Get(lh::PictureOfFrame(*db, frame));
        ASSERT_NE(picture, nullptr);
        EXPECT_DOUBLE_EQ(picture->inner.Width(), c.wantWidth);
        EXPECT_DOUBLE_EQ(picture->inner.Height(), c.wantHeight);
        const lh::Object* link = db->Get(lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, frame)));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->mtime, static_cast<int64_t>(c.linked) * 1000000000);
        EXPECT_EQ(lh::RefreshLink(*db, lh::LinkOfPicture(*db, lh::PictureOfFrame(*db, frame))), c.state);
        mSettings->mUseLastModified = 0;
        lh::Application::Get().CloseDocument(db);
    }
}

TEST_F(ScanAndRelink, TheEightBitPathIsMacRomanThroughTheCoresString)
{
    std::string picture = Pdf("pics/caf\xC3\xA9.pdf");
    lh::Database* db = lh::Application::Get().NewDocument("paths");
    lh::UID frame = lh::PlaceFileInFrame(*db, picture, lh::Application::Get().ViewOf(db)->ActiveSpreadLayer(),
                                         {10, 10, 100, 100});
    ASSERT_NE(frame, lh::kInvalidUID);

    CString path;
    ASSERT_EQ(InXP_GetPicturePath(frame, path), 0);
    std::string colon = Colon(picture);
    std::string macRoman = colon.substr(0, colon.rfind(':') + 1) + "caf\x8E.pdf";
    EXPECT_EQ(std::string(path.Get()), macRoman);
    CWString wide;
    ASSERT_EQ(InXP_GetPicturePathW(frame, wide), 0);
    EXPECT_EQ(Utf8(wide), colon);

    // A buffer too small for the path is refused whole and left empty.
    CInPictureBox box;
    box.Initalize(frame);
    std::vector<char> small(macRoman.size(), 'x');
    EXPECT_EQ(box.GetPicturePath(small.data(), static_cast<long>(small.size())), -1);
    EXPECT_EQ(small[0], 0);
    std::vector<char> fits(macRoman.size() + 1, 'x');
    EXPECT_EQ(box.GetPicturePath(fits.data(), static_cast<long>(fits.size())), 0);
    EXPECT_EQ(std::string(fits.data()), macRoman);
}

}  // namespace
