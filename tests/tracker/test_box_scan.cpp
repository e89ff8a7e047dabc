// The box scan over HostSim: match keys, one record per key with every box that shares it,
// embedded and present pictures, the case rule of the record array, long keys, the
// information pass with its preview files, the page count and the current document.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPrefSettings.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::Box;
using host_sim::HostSim;

namespace {

std::string Utf8(CWString& text)
{
    return text.GetUTF8() != nullptr ? text.GetUTF8() : "";
}

Box Picture(long id, const std::string& path, long state = kPictureStatePresent, long page = 1)
{
    Box b;
    b.id = id;
    b.path = path;
    b.state = state;
    b.page = page;
    b.dpi = 300;
    b.model = kImageModelRGB;
    b.format = kImageFormatTIFF;
    b.height = "10 mm";
    b.width = "20 mm";
    b.preview = "preview of " + path;
    return b;
}

class BoxScan : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        mApp = Start(&mHost);
        ASSERT_NE(mApp, nullptr);
        mSettings = &mApp->GetPrefSettings();
        NeutralScanSettings(*mSettings);
    }
    void TearDown() override
    {
        mScanner.reset();
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }

    // Runs a whole scan; the keys of the records in array order, each with its box.
    std::vector<std::pair<std::string, long>> Scan()
    {
        mScanner.reset(new CPicScanners(mSettings));
        EXPECT_EQ(mScanner->SetupNextBox(), 0);
        mSteps = 0;
        CPictureArray* record = nullptr;
        while (mScanner->NextBox(&record) != 0 && mSteps < 100000)
            ++mSteps;
        std::vector<std::pair<std::string, long>> keys;
        CZIMUniNamedArray* all = mScanner->GetAllBoxes();
        mScanner->SetupNextPictureArray();
        for (long i = 0; all != nullptr; ++i) {
            CPictureArray* r = mScanner->NextPictureArray();
            if (r == nullptr)
                break;
            keys.emplace_back(all->GetDataName(i), r->mBoxId);
        }
        return keys;
    }

    std::string Key(const std::string& path)
    {
        CWString wide;
        wide.SetUTF8(const_cast<char*>(path.c_str()));
        CWString key;
        mApp->MakeValidFileKeyFromPathW(wide, key);
        CString narrow(const_cast<char*>(path.c_str()));
        CString narrowKey;
        mApp->MakeValidFileKeyFromPath(narrow, narrowKey);
        EXPECT_EQ(std::string(narrowKey.Get()), Utf8(key)) << "both forms agree on " << path;
        return Utf8(key);
    }

    HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    CPrefSettings* mSettings = nullptr;
    std::unique_ptr<CPicScanners> mScanner;
    long mSteps = 0;
};

TEST_F(BoxScan, MatchKeysFollowTheSuffixOptions)
{
    struct Case {
        const char* path;
        short ignoreSuffix, firstDot, wildcard;
        const char* key;
    };
    const Case cases[] = {
        {"Root:pics:photo.final.tif", 0, 1, 0, "photo"},
        {"Root:pics:photo.final.tif", 0, 0, 0, "photo.final"},
        {"Root:pics:photo.final.tif", 1, 1, 0, "photo.final.tif"},
        {"Root:pics:photo.final.tif", 0, 1, 1, "photo.final.tif"},
        {"Root:pics:README", 0, 0, 0, "README"},
        {"Root:pics:README", 0, 1, 0, "README"},
        {"Root:pics:.hidden.tif", 0, 1, 0, ".hidden"},
        {"Root:pics:.tif", 0, 0, 0, ".tif"},
        {"Root:pics:.tif", 0, 1, 0, ".tif"},
        {"Root:a.b:c", 0, 0, 0, "c"},
        {"plain.tif", 0, 0, 0, "plain"},
        {"Root:pics:A.TIF", 0, 0, 0, "A"},
        {"Root:pics:sub.d:", 0, 0, 0, "sub"},  // a folder path's last element
        {"C:\\pics\\x.y.tif", 0, 1, 0, "x"},
        {"\\\\server\\share\\y.tif", 0, 0, 0, "y"},
        {"Root:", 0, 0, 0, "Root:"},
    };
    for (const Case& c : cases) {
        mSettings->mIgnoreSuffix = c.ignoreSuffix;
        mSettings->mFirstDotIsSuffixBegin = c.firstDot;
        mSettings->mWildcardSearchChk = c.wildcard;
        EXPECT_EQ(Key(c.path), c.key) << c.path << " ignore " << c.ignoreSuffix << " first " << c.firstDot
                                      << " wildcard " << c.wildcard;
    }

    CWString name;
    name.SetUTF8(const_cast<char*>("a.b.c"));
    EXPECT_EQ(mApp->GetFileNameTillFirstDotW(name), 1);
    EXPECT_EQ(Utf8(name), "a");
    CString plain(const_cast<char*>("abc"));
    EXPECT_EQ(mApp->GetFileNameTillFirstDot(plain), -1);
    EXPECT_STREQ(plain.Get(), "abc");
}

TEST_F(BoxScan, OneRecordPerKeyWithTheCaseRuleOfTheSettings)
{
    auto& doc = mHost.AddDocument("Root:docs:One.indd");
    doc.pages = 2;
    doc.boxes = {Picture(1, "Root:pics:a.tif"), Picture(2, "Root:other:A.TIF", kPictureStatePresent, 2),
                 Picture(3, "Root:pics:b.eps"), Picture(4, "Root:pics:a.tif", kPictureStatePresent, 2)};
    Box empty;
    empty.id = 5;
    empty.state = kPictureStateNone;  // no picture: passed over
    doc.boxes.push_back(empty);

    using Keys = std::vector<std::pair<std::string, long>>;
    EXPECT_EQ(Scan(), (Keys{{"a", 1}, {"b", 3}}));
    EXPECT_EQ(mSteps, 5) << "one step per box";
    mSettings->mCaseSensitive = 1;
    EXPECT_EQ(Scan(), (Keys{{"A", 2}, {"a", 1}, {"b", 3}}));
    // With wildcards on, the wildcard text decides.
    mSettings->mWildcardSearchChk = 1;
    mSettings->mCaseSensitive = 0;
    mSettings->mWildcardEdit.SetUTF8(const_cast<char*>("*.tif"));
    EXPECT_EQ(Scan(), (Keys{{"A.TIF", 2}, {"a.tif", 1}, {"b.eps", 3}}));
    mSettings->mWildcardEdit.SetNil();
    mSettings->mCaseSensitive = 1;
    EXPECT_EQ(Scan(), (Keys{{"a.tif", 1}, {"b.eps", 3}}));
}

TEST_F(BoxScan, RecordsCarryTheirBoxDocumentAndPresence)
{
    qm_test::MakeFolders(mRoot + "/pics");
    qm_test::WriteFileBytes(mRoot + "/pics/placed.tif", "II*\0");
    const std::string placed = Colon(mRoot + "/pics/placed.tif");
    const std::string gone = Colon(mRoot + "/pics/gone.tif");
    auto& one = mHost.AddDocument("Root:docs:One.indd");
    one.masterPages = {"A-Master"};
    one.boxes = {Picture(11, "Root:pics:linked.tif"), Picture(12, "Root:pics:missing.tif", kPictureStateMissing),
                 Picture(13, placed, kPictureStateEmbedded), Picture(14, gone, kPictureStateEmbedded)};
    one.boxes.push_back(Picture(15, "Root:pics:master.tif"));
    one.boxes.back().master = true;
    auto& two = mHost.AddDocument("Root:docs:Two.indd");
    two.boxes = {Picture(21, "Root:pics:linked.tif"), Picture(22, "Root:pics:second.tif", kPictureStateMissing)};
    mHost.mCurrentDoc = two.id;

    using Keys = std::vector<std::pair<std::string, long>>;
    // Embedded pictures are left out unless asked for.
    mSettings->mAllOpenDocu = 1;
    mSettings->mUseMasterPages = 1;
    EXPECT_EQ(Scan(), (Keys{{"linked", 11}, {"master", 15}, {"missing", 12}, {"second", 22}}));
    EXPECT_EQ(mHost.mCurrentDoc, two.id);
    mSettings->mUseEmbeddedPicts = 1;
    EXPECT_EQ(Scan().size(), 6u);
    mSettings->mUseEmbeddedPicts = 0;
    mSettings->mIDEmbeddedRow = 2;
    Keys keys = Scan();
    ASSERT_EQ(keys.size(), 6u);

    CWString key;
    key.SetUTF8(const_cast<char*>("placed"));
    CPictureArray* r = mScanner->FindRecord(key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mFileExist, 1) << "an embedded picture is present when its file is";
    EXPECT_EQ(Utf8(r->mPicPath), placed);
    key.SetUTF8(const_cast<char*>("gone"));
    ASSERT_NE((r = mScanner->FindRecord(key)), nullptr);
    EXPECT_EQ(r->mFileExist, 0);
    key.SetUTF8(const_cast<char*>("missing"));
    ASSERT_NE((r = mScanner->FindRecord(key)), nullptr);
    EXPECT_EQ(r->mFileExist, 0);
    EXPECT_EQ(r->mStatus, kPictureStateMissing);
    key.SetUTF8(const_cast<char*>("master"));
    ASSERT_NE((r = mScanner->FindRecord(key)), nullptr);
    EXPECT_EQ(r->mMasterFlag, 1);
    EXPECT_EQ(r->mDocuId, one.id);
    key.SetUTF8(const_cast<char*>("second"));
    ASSERT_NE((r = mScanner->FindRecord(key)), nullptr);
    EXPECT_EQ(r->mDocuId, two.id);
    EXPECT_EQ(r->mFileExist, 0);

    // Only missing pictures are tracked when linked ones are ignored.
    mSettings->mIgnoreLinkedPictures = 1;
    EXPECT_EQ(Scan(), (Keys{{"gone", 14}, {"missing", 12}, {"second", 22}}));
}

// The preview folder "TmpFiles" is emptied when a scanner is made. A link in its place is
// replaced by a real folder: a link's target is never emptied nor written into. A file in its
// place is the user's: it stays, and the scanner tells that the folder could not be made.
TEST_F(BoxScan, ThePreviewFolderIsAlwaysAFolderOfItsOwn)
{
    const std::string previews = mTemp + "/HARROWBY/InDesignCS4/TmpFiles";
    const std::string elsewhere = mRoot + "/elsewhere";
    struct Case {
        const char* what;
        void (*make)(const std::string& previews, const std::string& elsewhere);
    } const cases[] = {
        {"a folder with old previews", [](const std::string& p, const std::string&) {
             qm_test::MakeFolders(p + "/sub");
             qm_test::WriteFileBytes(p + "/PicPreview1", "old");
         }},
        {"a link to a folder elsewhere", [](const std::string& p, const std::string& e) {
             ASSERT_EQ(symlink(e.c_str(), p.c_str()), 0);
         }},
        {"a link that leads nowhere", [](const std::string& p, const std::string& e) {
             ASSERT_EQ(symlink((e + "/missing").c_str(), p.c_str()), 0);
         }},
        {"nothing", [](const std::string&, const std::string&) {}},
    };
    for (const Case& c : cases) {
        qm_test::MakeFolders(elsewhere);
        qm_test::WriteFileBytes(elsewhere + "/precious.jpg", "keep");
        qm_test::MakeFolders(mTemp + "/HARROWBY/InDesignCS4");
        c.make(previews, elsewhere);
        {
            CPicScanners scanner(mSettings);
            EXPECT_EQ(scanner.GetTempFolderError(), 0) << c.what;
        }
        struct stat st;
        ASSERT_EQ(lstat(previews.c_str(), &st), 0) << c.what;
        EXPECT_TRUE(S_ISDIR(st.st_mode)) << c.what;
        EXPECT_EQ(qm_test::FolderNames(previews), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(qm_test::ReadFileBytes(elsewhere + "/precious.jpg"), "keep") << c.what;
        EXPECT_EQ(qm_test::FolderNames(elsewhere), std::vector<std::string>{"precious.jpg"}) << c.what;
        qm_test::RemoveTree(previews);
    }
    qm_test::WriteFileBytes(previews, "the user's");
    {
        CPicScanners scanner(mSettings);
        EXPECT_EQ(scanner.GetTempFolderError(), errFSNotAFolder);
    }
    EXPECT_EQ(qm_test::ReadFileBytes(previews), "the user's");
}

TEST_F(BoxScan, NoDocumentOrNoSettings)
{
    CPicScanners scanner(mSettings);
    ASSERT_EQ(scanner.SetupNextBox(), 0);
    CPictureArray* record = reinterpret_cast<CPictureArray*>(1);
    EXPECT_EQ(scanner.NextBox(&record), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(scanner.CountRecords(), 0);
    EXPECT_EQ(scanner.SetupNextBoxPicPreview(), 0);
    EXPECT_EQ(scanner.NextBoxPicPreview(&record), 0);

    CPicScanners bare(nullptr);
    EXPECT_EQ(bare.SetupNextBox(), kZIMErr_Missing);
    EXPECT_EQ(bare.NextBox(&record), 0);
    EXPECT_EQ(bare.SetupNextBoxPicPreview(), kZIMErr_Missing);
    EXPECT_EQ(bare.ValidateBox(), kZIMErr_Missing);
}

// A scan that starts again, and a scanner that ends, free every record of the scan before,
// however many there are around the few looked ahead to as they go (the sanitizer build sees
// a record lost or freed twice); the scan again finds the same records.
TEST_F(BoxScan, RecordsOfAnyNumberGoWithTheScanAfterAndTheScanner)
{
    auto& doc = mHost.AddDocument("Root:docs:Many.indd");
    for (long count : {0L, 1L, 7L, 8L, 9L, 17L, 40L}) {
        doc.boxes.clear();
        for (long i = 0; i < count; ++i)
            doc.boxes.push_back(Picture(100 + i, "Root:pics:p" + std::to_string(i) + ".tif"));
        const auto first = Scan();
        ASSERT_EQ(first.size(), static_cast<size_t>(count));
        ASSERT_EQ(mScanner->SetupNextBox(), 0) << "the records of the scan before go";
        EXPECT_EQ(mScanner->CountRecords(), 0) << count;
        EXPECT_EQ(Scan(), first) << count;
        mScanner.reset();
    }
}

TEST_F(BoxScan, LongKeysThatShareTheirBeginningStayApart)
{
    const std::string stem(300, 'n');
    auto& doc = mHost.AddDocument("Root:docs:One.indd");
    doc.boxes = {Picture(1, "Root:pics:" + stem + "1.tif"), Picture(2, "Root:pics:" + stem + "2.tif"),
                 Picture(3, "Root:pics:" + stem + "1.tif"), Picture(4, "Root:pics:\xC3\xA4" + stem + "1.tif")};
    auto keys = Scan();
    ASSERT_EQ(keys.size(), 3u);
    for (auto& k : keys)
        EXPECT_LE(k.first.size(), 256u);
    CWString key;
    key.SetUTF8(const_cast<char*>((stem + "2").c_str()));
    CPictureArray* r = mScanner->FindRecord(key);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->mBoxId, 2);
    // Case folding of long keys follows the array's rule.
    auto name = [](const std::string& text, short caseSensitive) {
        CWString wide;
        wide.SetUTF8(const_cast<char*>(text.c_str()));
        CString out;
        QM_RecordName(wide, caseSensitive, out);
        return std::string(out.Get());
    };
    EXPECT_EQ(ZIM_StrCmp(const_cast<char*>(name(stem + "X", 0).c_str()), const_cast<char*>(name(stem + "x", 0).c_str()), 1), 0);
    EXPECT_NE(name(stem + "X", 1), name(stem + "x", 1));
    EXPECT_EQ(name("short", 1), "short");
}

TEST(RecordName, PlainAndEncodedKeysGiveTheirUTF8IntoAReusedName)
{
    // One name reused from key to key, as the box walk does: a shorter key after a longer one
    // leaves nothing of the longer behind.
    const std::string at256(256, 'k');
    const std::string at257(257, 'k');
    struct Case {
        std::string key;
        std::string name;  // empty: a shortened name is expected
    };
    const Case cases[] = {
        {"Photo.TIF", "Photo.TIF"},
        {at256, at256},
        {"a", "a"},
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
        {"x\x7F", "x\x7F"},
        {"\xE2\x82\xAC" "5", "\xE2\x82\xAC" "5"},
        {at257, ""},
        {"b", "b"},
    };
    CString out;
    for (short caseSensitive : {0, 1}) {
        for (const Case& c : cases) {
            CWString wide;
            wide.SetUTF8(const_cast<char*>(c.key.c_str()));
            QM_RecordName(wide, caseSensitive, out);
            const std::string got = out.Get() != nullptr ? std::string(out.Get()) : std::string();
            if (!c.name.empty() || c.key.empty()) {
                EXPECT_EQ(got, c.name) << c.key.size() << " bytes, case " << caseSensitive;
            } else {
                EXPECT_LE(got.size(), 256u);
                EXPECT_EQ(got.compare(0, 200, c.key, 0, 200), 0) << "the name keeps the key's beginning";
                EXPECT_NE(got, c.key.substr(0, got.size())) << "and marks it shortened";
            }
        }
    }
}

TEST_F(BoxScan, InformationPassFillsRecordsAndWritesPreviews)
{
    auto& one = mHost.AddDocument("Root:docs:One.indd");
    one.boxes = {Picture(11, "Root:pics:a.tif"), Picture(12, "Root:pics:b.tif")};
    one.boxes[1].dpi = 72;
    auto& two = mHost.AddDocument("Root:docs:Two.indd");
    two.boxes = {Picture(21, "Root:pics:c.tif")};
    auto& three = mHost.AddDocument("Root:docs:Three.indd");
    three.boxes = {Picture(31, "Root:pics:d.tif")};
    mHost.mCurrentDoc = two.id;
    mSettings->mAllOpenDocu = 1;
    ASSERT_EQ(Scan().size(), 4u);
    EXPECT_EQ(mHost.mCurrentDoc, three.id) << "the scan's walk leaves the last document current";
    mHost.mCurrentDoc = two.id;  // the user turns to the second document again

    // Options off: every record comes back untouched and no document changes.
    mHost.mLog.clear();
    ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
    CPictureArray* record = nullptr;
    long given = 0;
    while (mScanner->NextBoxPicPreview(&record) != 0)
        given += record != nullptr ? 1 : 0;
    EXPECT_EQ(given, 4);
    EXPECT_EQ(mHost.mImageInfoRequests, 0);

    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    auto pass = [&](std::vector<std::string>& switches) {
        mHost.mLog.clear();
        EXPECT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
        std::vector<long> filled;
        while (mScanner->NextBoxPicPreview(&record) != 0) {
            if (record != nullptr)
                filled.push_back(record->mBoxId);
        }
        for (const std::string& line : mHost.mLog) {
            if (line.rfind("SetCurrentDoc", 0) == 0)
                switches.push_back(line);
        }
        return filled;
    };
    std::vector<std::string> switches;
    EXPECT_EQ(pass(switches), (std::vector<long>{11, 12, 21, 31}));
    EXPECT_EQ(switches, (std::vector<std::string>{"SetCurrentDoc 1", "SetCurrentDoc 2", "SetCurrentDoc 3"}))
        << "one switch per document, and none back at the end";
    EXPECT_EQ(mHost.mCurrentDoc, three.id) << "the last record's document stays current";
    // A document that cannot be made current: its records are passed over, and the one made
    // current last before it stays current.
    mHost.mCurrentDoc = one.id;
    mHost.mRefuseDocument = three.id;
    switches.clear();
    EXPECT_EQ(pass(switches), (std::vector<long>{11, 12, 21}));
    EXPECT_EQ(switches, (std::vector<std::string>{"SetCurrentDoc 1", "SetCurrentDoc 2", "SetCurrentDoc 3"}));
    EXPECT_EQ(mHost.mCurrentDoc, two.id);
    mHost.mRefuseDocument = -2;

    CWString key;
    key.SetUTF8(const_cast<char*>("b"));
    CPictureArray* b = mScanner->FindRecord(key);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->mDPI, 72);
    EXPECT_STREQ(b->mFormat.Get(), "TIFF");
    CWString preview(b->mPreviewPath);
    CString bytes;
    ASSERT_EQ(ZIM_FileReadW(preview, bytes), 0);
    EXPECT_STREQ(bytes.Get(), "preview of Root:pics:b.tif");

    // A new scanner starts with an empty preview folder.
    mScanner.reset(new CPicScanners(mSettings));
    EXPECT_EQ(ZIM_FileExistW(preview), 0);
}

TEST_F(BoxScan, TheInformationPassFillsEachRecordAsALoneLoadDoes)
{
    // The pass asks about box after box in one container it keeps: each record must come out
    // as a load of its own fills it, with nothing of the box before it, whatever the host
    // answered for that one, and the host must see the request a lone load makes.
    auto& doc = mHost.AddDocument("Root:docs:One.indd");
    doc.boxes = {Picture(11, "Root:pics:a.tif"), Picture(12, "Root:pics:b.tif"), Picture(13, "Root:pics:c.tif"),
                 Picture(14, "Root:pics:d.tif"), Picture(15, "Root:pics:e.tif")};
    Box& bare = doc.boxes[1];  // the host answers nothing about it
    bare.dpi = 0;
    bare.model = 0;
    bare.format = 0;
    bare.height.clear();
    bare.width.clear();
    bare.preview.clear();
    doc.boxes[2].dpi = 72;
    doc.boxes[2].height = "5,5 mm";
    doc.boxes[4].model = kImageModelCMYK;
    doc.boxes[4].width.clear();
    ASSERT_EQ(Scan().size(), 5u);
    mSettings->mShowPictureInformation = 1;

    struct Filled {
        long dpi;
        std::string model, format, height, width, preview;
        bool operator==(const Filled&) const = default;
    };
    auto filled = [](CPictureArray& r) {
        auto text = [](CString& s) { return s.Get() != nullptr ? std::string(s.Get()) : std::string(); };
        return Filled{r.mDPI, text(r.mModel), text(r.mFormat), Utf8(r.mHeight), Utf8(r.mWidth), text(r.mPreviewPath)};
    };
    const struct {
        const char* name;
        short preview;
        long failing;   // the box the host fails to answer, 0 for none
        long switched;  // the first box asked with the preview option switched, 0 for none
    } cases[] = {{"without previews", 0, 0, 0},
                 {"with previews", 1, 0, 0},
                 {"the host fails box 13", 1, 13, 0},
                 {"previews switched off at box 13", 1, 0, 13}};
    // A record's texts as a new record has them, so that nothing of a pass before shows.
    auto blank = [](CPictureArray& r) {
        r.mDPI = 0;
        for (CString* s : {&r.mModel, &r.mFormat, &r.mPreviewPath})
            s->SetNil();
        r.mHeight.SetNil();
        r.mWidth.SetNil();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mSettings->mShowPicturePreview = c.preview;
        mHost.mImageInfoRequestItems.clear();
        mScanner->SetupNextPictureArray();
        while (CPictureArray* r = mScanner->NextPictureArray())
            blank(*r);
        ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
        std::vector<CPictureArray*> records;
        std::map<long, Filled> inPass;
        CPictureArray* record = nullptr;
        for (long step = 0;; ++step) {
            mHost.mImageInfoResult = c.failing != 0 && step == 2 ? -1 : 0;
            if (c.switched != 0 && step == 2)
                mSettings->mShowPicturePreview = static_cast<short>(1 - c.preview);
            if (mScanner->NextBoxPicPreview(&record) == 0)
                break;
            // A record asked before the switch is not loaded again alone.
            if (record != nullptr && (c.switched == 0 || record->mBoxId >= c.switched)) {
                records.push_back(record);
                inPass[record->mBoxId] = filled(*record);
            }
        }
        mHost.mImageInfoResult = 0;
        EXPECT_EQ(mScanner->GetLeftOutCount(), c.failing != 0 ? 1 : 0);
        ASSERT_EQ(records.size(), c.failing != 0 ? 4u : c.switched != 0 ? 3u : 5u);
        EXPECT_EQ(inPass.count(c.failing), 0u);
        const std::vector<std::string> passRequests = mHost.mImageInfoRequestItems;
        mHost.mImageInfoRequestItems.clear();
        for (CPictureArray* r : records) {
            blank(*r);
            ASSERT_EQ(r->LoadPictureInformation(), 0);
            EXPECT_TRUE(filled(*r) == inPass[r->mBoxId]) << "box " << r->mBoxId;
        }
        if (c.switched == 0) {
            EXPECT_EQ(inPass[12].height, "") << "the bare box keeps no text of the box before";
            EXPECT_EQ(inPass[12].dpi, 0);
        }
        EXPECT_EQ(inPass[15].width, "");
        EXPECT_EQ(inPass[15].model, "CMYK");
        EXPECT_EQ(inPass[14].height, "10") << "nor the box after the one measured with a comma";
        if (c.failing == 0)
            EXPECT_EQ(inPass[13].height, "5.5");
        // The requests item by item, the pass's and the lone loads' (a failed one is not seen).
        std::vector<std::string> wanted, alone;
        for (long box : {11, 12, 13, 14, 15}) {
            const bool switched = c.switched != 0 && box >= c.switched;
            const std::string request = "100=1 101=1 102=1 103=1 104=1 200=" +
                                        std::to_string(switched ? 1 - c.preview : c.preview) + " 202=" +
                                        std::to_string(box) + " 301=1";
            if (box != c.failing)
                wanted.push_back(request);
            if (box != c.failing && (c.switched == 0 || switched))
                alone.push_back(request);
        }
        EXPECT_EQ(passRequests, wanted);
        EXPECT_EQ(mHost.mImageInfoRequestItems, alone);
    }
}

// The information pass tells why it left a picture out: the host gave no facts, or it did
// not take the size the document keeps of it. A picture whose preview file cannot be written
// (a file has the preview folder's name), or whose preview the host cannot draw as it has too
// many pixels, is listed with its facts and without a preview, not left out.
TEST_F(BoxScan, ThePassTellsWhyAPictureIsLeftOutAndListsOneWithoutItsPreview)
{
    auto& doc = mHost.AddDocument("Root:docs:One.indd");
    doc.boxes = {Picture(11, "Root:pics:a.tif"), Picture(12, "Root:pics:b.tif"), Picture(13, "Root:pics:c.tif")};
    ASSERT_EQ(Scan().size(), 3u);
    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    const std::string previews = mTemp + "/HARROWBY/InDesignCS4/TmpFiles";
    const struct {
        const char* what;
        bool previewFolderTaken;
        bool refused;      // the host fails box 12 for a size it does not take
        long failing;      // the box the host fails, 0 for none
        long tooLarge;     // the box the host draws no preview of, 0 for none
        std::vector<long> listed;
        long leftOut, refusedCount, withoutPreview, withoutPreviewTooLarge;
    } cases[] = {
        {"box 12 without facts", false, false, 12, 0, {11, 13}, 1, 0, 0, 0},
        {"box 12 with a size refused", false, true, 12, 0, {11, 13}, 1, 1, 0, 0},
        {"box 12 too large for a preview", false, false, 0, 12, {11, 12, 13}, 0, 0, 0, 1},
        {"the preview folder's name taken by a file", true, false, 0, 0, {11, 12, 13}, 0, 0, 3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (Box& box : mHost.Current()->boxes)
            box.previewTooLarge = box.id == c.tooLarge;
        qm_test::RemoveTree(previews);
        if (c.previewFolderTaken)
            qm_test::WriteFileBytes(previews, "the user's");
        Scan();  // a new scanner, which makes the preview folder ready
        ASSERT_EQ(mScanner->SetupNextBoxPicPreview(), 0);
        std::vector<long> listed;
        CPictureArray* record = nullptr;
        for (long step = 0;; ++step) {
            mHost.mImageInfoResult = c.failing != 0 && step == 1 ? -1 : 0;
            mHost.mFactsRefused = c.refused;
            if (mScanner->NextBoxPicPreview(&record) == 0)
                break;
            if (record != nullptr) {
                listed.push_back(record->mBoxId);
                EXPECT_EQ(record->mPreviewPath.Len() == 0, c.previewFolderTaken || record->mBoxId == c.tooLarge)
                    << record->mBoxId;
                EXPECT_STREQ(record->mFormat.Get(), "TIFF") << record->mBoxId;
                EXPECT_EQ(record->mDPI, 300) << record->mBoxId;
                EXPECT_EQ(Utf8(record->mWidth), "20") << record->mBoxId;
            }
        }
        mHost.mImageInfoResult = 0;
        mHost.mFactsRefused = false;
        EXPECT_EQ(listed, c.listed);
        EXPECT_EQ(mScanner->GetLeftOutCount(), c.leftOut);
        EXPECT_EQ(mScanner->GetRefusedCount(), c.refusedCount);
        EXPECT_EQ(mScanner->GetPreviewsNotWrittenCount(), c.withoutPreview);
        EXPECT_EQ(mScanner->GetPreviewsTooLargeCount(), c.withoutPreviewTooLarge);
    }
    EXPECT_EQ(qm_test::ReadFileBytes(previews), "the user's");
}

TEST_F(BoxScan, PageCountOfTheOpenDocuments)
{
    mHost.AddDocument("Root:docs:One.indd").pages = 3;
    auto& two = mHost.AddDocument("Root:docs:Two.indd");
    two.pages = 5;
    two.masterPages = {"A", "B"};
    mHost.AddDocument("Root:docs:Three.indd").pages = 1;
    mHost.mCurrentDoc = two.id;
    CPicScanners scanner(mSettings);
    EXPECT_EQ(scanner.CntOpenDocPages(), 5);
    mSettings->mAllOpenDocu = 1;
    EXPECT_EQ(scanner.CntOpenDocPages(), 9);
    EXPECT_EQ(mHost.mCurrentDoc, two.id);
}

}  // namespace
