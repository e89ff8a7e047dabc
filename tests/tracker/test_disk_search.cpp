// The disk search over real folder trees, the walk over its candidates, the automatic choice
// pass and the relink through HostSim: matching by key and by the wildcard rule, duplicates,
// subfolders, invalid and unreadable folders, the early end, the choice rules over found files
// and the loads with their embedded and master-page flags.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_FileToolsW.h"
#include "platform/ULogging.h"
#include "platform/UOS_ZIMMainLogging.h"
#include "IOS_LayoutHelpers.h"
#include "IOS_PictureBox.h"
#include "tracker/UPicScanners.h"
#include "tracker/UPlaceableFileProbe.h"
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

std::string PathOf(CB_LLArray* candidate)
{
    CWString path;
    if (candidate == nullptr || !candidate->GetAsCWString(kFilePath, path))
        return "";
    return Utf8(path);
}

// Removes the tree below the open folder fd relative to it, however long its paths are.
void RemoveBelow(int fd)
{
    DIR* dir = fdopendir(dup(fd));
    if (dir == nullptr)
        return;
    std::vector<std::string> names;
    while (dirent* d = readdir(dir))
        if (strcmp(d->d_name, ".") != 0 && strcmp(d->d_name, "..") != 0)
            names.push_back(d->d_name);
    closedir(dir);
    for (const std::string& name : names) {
        int sub = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (sub >= 0) {
            RemoveBelow(sub);
            close(sub);
            unlinkat(fd, name.c_str(), AT_REMOVEDIR);
        } else {
            unlinkat(fd, name.c_str(), 0);
        }
    }
}

Box Picture(long id, const std::string& path, long state = kPictureStateMissing)
{
    Box b;
    b.id = id;
    b.path = path;
    b.state = state;
    b.dpi = 300;
    b.model = kImageModelRGB;
    b.format = kImageFormatTIFF;
    b.height = "10 mm";
    b.width = "20 mm";
    return b;
}

// The ways a search may go: through every folder, until each record has a candidate, or
// through every folder for the newest file.
struct SearchMode {
    const char* name;
    short searchAll, lastModified;
};
const SearchMode kSearchModes[] = {{"search all", 1, 0}, {"stop at the first", 0, 0}, {"the newest", 0, 1}};

class DiskSearch : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        mApp = Start(&mHost);
        ASSERT_NE(mApp, nullptr);
        mSettings = &mApp->GetPrefSettings();
        NeutralScanSettings(*mSettings);
        mSettings->mUseEmbeddedPicts = 1;
        mSettings->mWildcardMatchCnt = 4;
        mSettings->mUseMasterPages = 1;
        mSettings->mSearchAll = 1;
        mSettings->mUseLastModified = 0;
        mSettings->mAutoAssign = 0;
        mSettings->RemoveAllPathNames();
        mDisk = mRoot + "/disk";
        qm_test::MakeFolders(mDisk);
    }
    void TearDown() override
    {
        mScanner.reset();
        EXPECT_EQ(mHost.mLive, 0) << "every host object released";
        TrackerTest::TearDown();
    }

    // A document whose boxes show the named files (missing, under a folder that is gone).
    void Document(const std::vector<std::string>& names)
    {
        host_sim::Document& doc = mHost.AddDocument("Work:Catalogue.indd");
        long id = 10;
        for (const std::string& name : names)
            doc.boxes.push_back(Picture(++id, "Gone:old:" + name));
    }

    // A file under the disk folder with a modification time; its colon path.
    std::string File(const std::string& relative, time_t mtime = 1700000000)
    {
        const std::string posix = mDisk + "/" + relative;
        qm_test::MakeFolders(posix.substr(0, posix.rfind('/')));
        qm_test::WriteFileBytes(posix, "picture");
        struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
        utimensat(AT_FDCWD, posix.c_str(), times, 0);
        return Colon(posix);
    }

    void Folder(const std::string& relative, long valid = 1)
    {
        CWString path;
        const std::string colon = Colon(mDisk + "/" + relative);
        path.SetUTF8(const_cast<char*>(colon.c_str()));
        mSettings->AddPathName(path, valid);
    }

    void Use(const SearchMode& mode)
    {
        mSettings->mSearchAll = mode.searchAll;
        mSettings->mUseLastModified = mode.lastModified;
    }

    void Scan()
    {
        mScanner.reset(new CPicScanners(mSettings));
        ASSERT_EQ(mScanner->SetupNextBox(), 0);
        for (int i = 0; i < 1000 && mScanner->NextBox(nullptr) != 0; ++i) {
        }
    }

    // Runs a whole search: every candidate the steps reported, in order, as "key <- path".
    // With confirm, each is first confirmed as the window does before it shows one; those
    // that are no pictures are left out.
    std::vector<std::string> Search(ZIMErr expectedSetup = 0, bool confirm = true)
    {
        EXPECT_EQ(mScanner->SetupNextHDFile(), expectedSetup);
        std::vector<std::string> reported;
        mSteps = 0;
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        while (mScanner->NextHDFile(&record, &candidate) != 0 && mSteps < 10000) {
            ++mSteps;
            EXPECT_EQ(record == nullptr, candidate == nullptr);
            if (record != nullptr && (!confirm || mScanner->ConfirmCandidate(record, candidate) != 0))
                reported.push_back(Name(record) + " <- " + PathOf(candidate));
        }
        EXPECT_LT(mSteps, 10000) << "the search ends";
        return reported;
    }

    // The file name of a record's wanted picture.
    static std::string Name(CPictureArray* record)
    {
        std::string path = Utf8(record->mPicPath);
        return path.substr(path.rfind(':') + 1);
    }

    // Each record's candidates: "name: path, path".
    std::map<std::string, std::vector<std::string>> Candidates()
    {
        std::map<std::string, std::vector<std::string>> all;
        mScanner->SetupNextPictureArray();
        while (CPictureArray* record = mScanner->NextPictureArray()) {
            std::vector<std::string>& list = all[Name(record)];
            for (long i = 0; CB_LLArray* c = record->GetFile(i); ++i)
                list.push_back(PathOf(c));
        }
        return all;
    }

    HostSim mHost;
    CQuillmoorMain* mApp = nullptr;
    CPrefSettings* mSettings = nullptr;
    std::unique_ptr<CPicScanners> mScanner;
    std::string mDisk;
    long mSteps = 0;
};

using Paths = std::vector<std::string>;

TEST_F(DiskSearch, FindsFilesByKeyThroughEveryValidFolderOnce)
{
    Document({"Img_0001.tif", "Img_0002.tif", "Img_0003.tif", "Cover.eps"});
    const std::string a1 = File("a/Img_0001.jpg");
    const std::string a2 = File("a/deeper/still/Img_0002.tif");
    File("a/img_0001.tif.bak");  // another key under the last-dot rule
    File("a/Img_0003/readme.txt");  // a folder named like a key is never a candidate
    File("a/Img_0004.tif");
    File("hidden/Cover.eps");  // only in an invalid folder
    const std::string b1 = File("b/Img_0001.psd");
    Folder("a");
    Folder("hidden", 0);
    Folder("a");  // listed twice: its files once
    Folder("b");
    Scan();
    const Paths reported = Search();
    EXPECT_EQ(reported, (Paths{"Img_0001.tif <- " + a1, "Img_0002.tif <- " + a2, "Img_0001.tif <- " + b1}));
    EXPECT_EQ(mScanner->GetSearchError(), 0);
    auto all = Candidates();
    EXPECT_EQ(all["Img_0001.tif"], (Paths{a1, b1})) << "folder order";
    EXPECT_EQ(all["Img_0002.tif"], (Paths{a2}));
    EXPECT_TRUE(all["Img_0003.tif"].empty());
    EXPECT_TRUE(all["Cover.eps"].empty());
    EXPECT_EQ(a1, Colon(mDisk + "/a") + ":Img_0001.jpg") << "the folder's colon path, a colon, the name";
    EXPECT_EQ(mScanner->CntHDFoundPic(), 3);
    // One step a file a record may want, or a folder whose listing dropped files no record
    // wants: in a (twice) Img_0001.jpg, the folder Img_0003 and Img_0002.tif; hidden
    // skipped; b.
    EXPECT_EQ(mSteps, 2 * 3 + 1);

    // A new search begins empty; the emptying clears choices too.
    CWString key(const_cast<char*>("Img_0001"));
    CPictureArray* first = mScanner->FindRecord(key);
    ASSERT_NE(first, nullptr);
    first->mCurUsedPic = first->GetFile(0);
    EXPECT_EQ(mScanner->CleanupHDSearch(), 0);
    EXPECT_EQ(first->mCurUsedPic, nullptr);
    EXPECT_EQ(mScanner->CntHDFoundPic(), 0);
}

// Files the search cannot use: under a folder name that is not UTF-8 (listed as the user
// sees the name, but no path names them for a relink), below a path beyond the longest one
// (never seen). The search counts them so that the user is told, and counts afresh.
// A scan of many pictures: the quick test of a file's name against the records' names grows
// with them and still lets through every file a record wants, first, middle and last.
TEST_F(DiskSearch, EveryRecordOfALargeScanMeetsItsFile)
{
    std::vector<std::string> names;
    for (int i = 0; i < 5000; ++i)
        names.push_back("Photo_" + std::to_string(i) + ".tif");
    Document(names);
    for (const char* file : {"big/Photo_0.psd", "big/Photo_2500.psd", "big/Photo_4999.psd", "big/Photo_5000.psd"})
        File(file);
    Folder("big");
    mScanner.reset(new CPicScanners(mSettings));
    ASSERT_EQ(mScanner->SetupNextBox(), 0);
    for (int i = 0; i < 10000 && mScanner->NextBox(nullptr) != 0; ++i) {
    }
    ASSERT_EQ(mScanner->CountRecords(), 5000);
    EXPECT_EQ(Search(), (Paths{"Photo_0.tif <- " + Colon(mDisk + "/big/Photo_0.psd"),
                               "Photo_2500.tif <- " + Colon(mDisk + "/big/Photo_2500.psd"),
                               "Photo_4999.tif <- " + Colon(mDisk + "/big/Photo_4999.psd")}));
}

// A scanner that scans again searches for the records of its new scan only: the names it
// looks files up by are those of the last scan, even when the new scan has as many records.
TEST_F(DiskSearch, ASecondScanSearchesForItsOwnRecords)
{
    const std::string one = File("s/one.psd");
    const std::string two = File("s/two.psd");
    const std::string three = File("s/three.psd");
    Folder("s");
    Document({"one.tif", "two.tif"});
    Scan();
    EXPECT_EQ(Search(), (Paths{"one.tif <- " + one, "two.tif <- " + two}));
    mHost.mDocuments.clear();
    mHost.mCurrentDoc = -1;
    Document({"three.tif", "four.tif"});
    ASSERT_EQ(mScanner->SetupNextBox(), 0);
    for (int i = 0; i < 1000 && mScanner->NextBox(nullptr) != 0; ++i) {
    }
    ASSERT_EQ(mScanner->CountRecords(), 2);
    EXPECT_EQ(Search(), (Paths{"three.tif <- " + three}));
}

// Names of every length a record name can have meet their files, spelt in either case, and
// names of the lengths between them meet none: the listings drop names by the lengths the
// records' names have, and a name is compared eight bytes at a time.
TEST_F(DiskSearch, NamesOfEveryLengthMeetOnlyTheirOwnFiles)
{
    mSettings->mCaseSensitive = 0;
    const size_t wanted[] = {1, 7, 8, 9, 17, 63, 64, 65, 127, 128, 200, 250};
    const size_t others[] = {2, 62, 66, 126, 129, 201, 249};
    std::vector<std::string> names;
    Paths expected;
    for (size_t length : wanted) {
        names.push_back(std::string(length, 'a') + ".tif");
        std::string file(length, 'a');
        for (size_t i = 0; i < length; i += 3)
            file[i] = 'A';  // the user's name in other case, in every word of it
        expected.push_back(names.back() + " <- " + File("n/" + file + ".psd"));
    }
    for (size_t length : others)
        File("n/" + std::string(length, 'a') + ".psd");
    Document(names);
    Folder("n");
    Scan();
    std::vector<std::string> found = Search();
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(DiskSearch, EntriesItCannotUseAreCounted)
{
    Document({"Img_0001.tif"});
    File("bad\xff" "name/Img_0001.tif");
    File("bad\xff" "name/other.tif");
    // A file below a path longer than 4096 bytes: made step by step from an open folder.
    int fd = open(mDisk.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < 18; ++i) {
        const std::string name = "deep" + std::to_string(i) + std::string(240, 'x');
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE((fd = next), 0);
    }
    int file = openat(fd, "Img_0001.tif", O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
    // A folder whose path fits, holding a file no record wants whose path does not: counted
    // all the same.
    fd = open(mDisk.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (size_t length = mDisk.size(); length < 4000;) {
        const size_t room = 4000 - length;
        const std::string name = "fit" + std::string((room > 250 ? 201 : room) - 4, 'y');
        ASSERT_EQ(mkdirat(fd, name.c_str(), 0755), 0);
        int next = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(fd);
        ASSERT_GE((fd = next), 0);
        length += 1 + name.size();
    }
    file = openat(fd, ("other" + std::string(100, 'x')).c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    close(file);
    close(fd);
    const std::string good = File("good/Img_0001.tif");
    Folder("");
    Scan();
    EXPECT_EQ(Search(), (std::vector<std::string>{"Img_0001.tif <- " + Colon(mDisk) + ":bad\xEF\xBF\xBDname:Img_0001.tif",
                                                  "Img_0001.tif <- " + good}));
    EXPECT_EQ(mScanner->GetUnusableCount(), 4);
    qm_test::RemoveTree(mDisk + "/bad\xff" "name");
    EXPECT_EQ(Search(), (std::vector<std::string>{"Img_0001.tif <- " + good}));
    EXPECT_EQ(mScanner->GetUnusableCount(), 2);
    int disk = open(mDisk.c_str(), O_RDONLY | O_DIRECTORY);
    RemoveBelow(disk);
    close(disk);
}

TEST_F(DiskSearch, KeyRulesAndCaseFollowTheScan)
{
    struct Case {
        const char* name;
        short ignoreSuffix, firstDot, caseSensitive;
        const char* file;
        bool found;
    };
    const Case cases[] = {
        {"last dot", 0, 0, 0, "Img.v2.psd", true},  // key Img.v2 of box Img.v2.tif
        {"first dot cuts more", 0, 1, 0, "Img.tif", true},
        {"suffix kept", 1, 0, 0, "Img.v2.psd", false},
        {"suffix kept, same name", 1, 0, 0, "Img.v2.tif", true},
        {"case ignored", 0, 0, 0, "IMG.V2.jpg", true},
        {"case counts", 0, 0, 1, "IMG.V2.jpg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mHost.mDocuments.clear();
        mHost.mCurrentDoc = -1;
        mSettings->RemoveAllPathNames();
        mSettings->mIgnoreSuffix = c.ignoreSuffix;
        mSettings->mFirstDotIsSuffixBegin = c.firstDot;
        mSettings->mCaseSensitive = c.caseSensitive;
        Document({"Img.v2.tif"});
        const std::string folder = std::string("k") + std::to_string(&c - cases);
        File(folder + "/" + c.file);
        Folder(folder);
        Scan();
        EXPECT_EQ(Search().size(), c.found ? 1u : 0u);
    }
}

// Two wanted names that differ only by case are two records when case counts: each file
// goes to the record of its own spelling; when case is ignored both files go to the one record.
TEST_F(DiskSearch, NamesThatDifferOnlyByCaseMeetTheirOwnRecord)
{
    for (short caseSensitive : {1, 0}) {
        SCOPED_TRACE(caseSensitive);
        mHost.mDocuments.clear();
        mHost.mCurrentDoc = -1;
        mSettings->RemoveAllPathNames();
        mSettings->mCaseSensitive = caseSensitive;
        Document({"Logo.tif", "LOGO.tif", "logo2.tif"});
        const std::string folder = std::string("c") + std::to_string(caseSensitive);
        const std::string upper = File(folder + "/LOGO.psd");
        const std::string mixed = File(folder + "/Logo.psd");
        File(folder + "/lOgO.psd");
        Folder(folder);
        Scan();
        Search();
        auto all = Candidates();
        if (caseSensitive != 0) {
            EXPECT_EQ(all["Logo.tif"], (Paths{mixed}));
            EXPECT_EQ(all["LOGO.tif"], (Paths{upper}));
            EXPECT_EQ(mScanner->CntHDFoundPic(), 2);
        } else {
            EXPECT_EQ(mScanner->CountRecords(), 2);
            EXPECT_EQ(mScanner->CntHDFoundPic(), 3);
        }
        EXPECT_TRUE(all["logo2.tif"].empty());
    }
}

// A search that goes to the end lists its candidates before their files are read; the date
// each shows is the text of the file's own date, also at the edges of what a date holds: the
// very start of 2001 (the reference of the platform's time, with and without a fraction of a
// second) and a date past 2040, beyond 32 bits of seconds from 1904.
TEST_F(DiskSearch, EachCandidateShowsTheDateOfItsFile)
{
    struct Dated {
        const char* name;
        struct timespec modified;
    };
    const Dated files[] = {
        {"plain.tif", {1700000000, 250000000}},
        {"reference.tif", {978307200, 0}},
        {"reference_half.tif", {978307200, 500000000}},
        {"late.tif", {2500000000, 0}},
        {"early.tif", {86400, 0}},
    };
    std::vector<std::string> names;
    for (const Dated& f : files) {
        names.push_back(f.name);
        File(std::string("d/") + f.name);
        const std::string posix = mDisk + "/d/" + f.name;
        struct timespec times[2] = {f.modified, f.modified};
        ASSERT_EQ(utimensat(AT_FDCWD, posix.c_str(), times, 0), 0);
    }
    Document(names);
    Folder("d");
    mSettings->mSearchAll = 1;
    Scan();
    ASSERT_EQ(Search(0, false).size(), std::size(files));
    mScanner->SetupNextPictureArray();
    long checked = 0;
    while (CPictureArray* record = mScanner->NextPictureArray()) {
        SCOPED_TRACE(Name(record));
        ASSERT_NE(record->GetFile(0), nullptr);
        CWString path, shown, expected;
        ASSERT_TRUE(record->GetFile(0)->GetAsCWString(kFilePath, path));
        QM_CandidateModified(record->GetFile(0), shown);
        ZIM_GetModifyDateW(path, expected);
        EXPECT_EQ(Utf8(shown), Utf8(expected));
        if (Name(record) != "reference.tif")
            EXPECT_FALSE(Utf8(shown).empty());
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<long>(std::size(files)));
}

TEST_F(DiskSearch, NamesMeetTheirKeysAsTheUserSeesThem)
{
    // The file's POSIX name, and the name a box wants.
    struct Case {
        const char* file;
        const char* wanted;
    };
    const Case cases[] = {
        {"Bild_\xC3\x84rger.psd", "Bild_\xC3\x84rger.tif"},  // beyond ASCII
        {"Cover:v2.psd", "Cover/v2.tif"},                      // a ':' is shown as '/'
        {"Cover sheet:v2.psd", "Cover sheet/v2.tif"},          // also past a name's first 8 bytes
        {"Bad\xFF.psd", "Bad\xEF\xBF\xBD.tif"},                // a broken byte is shown as U+FFFD
        {"\xF0\x9F\x93\xB7 photo.psd", "\xF0\x9F\x93\xB7 photo.tif"},  // beyond the first plane
    };
    std::vector<std::string> wanted;
    for (const Case& c : cases) {
        wanted.push_back(c.wanted);
        File(std::string("n/") + c.file);
    }
    Document(wanted);
    Folder("n");
    Scan();
    const Paths reported = Search();
    EXPECT_EQ(reported.size(), std::size(cases));
    auto all = Candidates();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wanted);
        std::string shown = std::string(c.wanted);
        shown = shown.substr(0, shown.rfind('.')) + ".psd";
        ASSERT_EQ(all[c.wanted], (Paths{Colon(mDisk + "/n") + ":" + shown}));
        // Its date is that of the item its path names.
        CPictureArray* record = nullptr;
        mScanner->SetupNextPictureArray();
        while ((record = mScanner->NextPictureArray()) != nullptr && Name(record) != c.wanted) {
        }
        ASSERT_NE(record, nullptr);
        CWString path, date, expected;
        ASSERT_TRUE(record->GetFile(0)->GetAsCWString(kFilePath, path));
        QM_CandidateModified(record->GetFile(0), date);
        ZIM_GetModifyDateW(path, expected);
        EXPECT_EQ(Utf8(date), Utf8(expected));
        if (std::string(c.file).find('\xFF') == std::string::npos)
            EXPECT_FALSE(Utf8(date).empty());
    }
}

TEST_F(DiskSearch, EntryPathFollowsTheFolderOfEachFile)
{
    Document({"1.tif", "2.tif", "3.tif", "z.tif"});
    File("a/1.tif");
    File("a/m/2.tif");
    File("a/m/n/3.tif");
    File("a/z.tif");
    qm_test::MakeFolders(mDisk + "/a/zz");  // the last entry: a folder
    Folder("a");
    Scan();
    ASSERT_EQ(mScanner->SetupNextHDFile(), 0);
    Paths seen;
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    for (int i = 0; i < 100 && mScanner->NextHDFile(&record, &candidate) != 0; ++i) {
        if (record != nullptr)
            seen.push_back(Name(record) + " in " + Utf8(mScanner->GetEntryPath()));
    }
    const std::string a = Colon(mDisk + "/a");
    EXPECT_EQ(seen, (Paths{"1.tif in " + a, "2.tif in " + a + ":m", "3.tif in " + a + ":m:n", "z.tif in " + a}));
    EXPECT_EQ(Utf8(mScanner->GetEntryPath()), a + ":zz") << "after the end: the folder looked at last";
}

TEST_F(DiskSearch, WildcardRuleSharesTheFirstCharactersAndAnchorsThePattern)
{
    mSettings->mWildcardSearchChk = 1;
    const Paths names = {"Img_0001.psd", "Img_X.jpg", "Img_XY.jpg", "img_X.jpg", "Img", "Img_", "Im.tif",
                         "Other.tif"};
    struct Case {
        const char* pattern;
        long count;
        Paths found;
    };
    const Case cases[] = {
        {"*", 4, {"Img_", "Img_0001.psd", "Img_X.jpg", "Img_XY.jpg"}},
        {"?.jpg", 4, {"Img_X.jpg"}},
        {"[0-9]", 4, {"Img_0001.psd"}},
        {"X", 4, {"Img_X.jpg", "Img_XY.jpg"}},  // need not reach the end
        {"Y", 4, {}},                           // must begin right after the shared part
        {"*Y", 4, {"Img_XY.jpg"}},
        {"*", 3, {"Img", "Img_", "Img_0001.psd", "Img_X.jpg", "Img_XY.jpg"}},
        {"*", 13, {}},  // more than the key has
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.pattern) + " " + std::to_string(c.count));
        mHost.mDocuments.clear();
        mHost.mCurrentDoc = -1;
        mSettings->RemoveAllPathNames();
        mSettings->mWildcardEdit.SetUTF8(const_cast<char*>(c.pattern));
        mSettings->mWildcardMatchCnt = c.count;
        Document({"Img_0001.tif"});
        const std::string folder = "w" + std::to_string(i);
        for (const std::string& name : names)
            File(folder + "/" + name);
        Folder(folder);
        Scan();
        Paths found;
        for (const std::string& line : Search())
            found.push_back(line.substr(line.rfind(':') + 1));
        EXPECT_EQ(found, c.found);
    }
}

TEST_F(DiskSearch, WildcardTestsOneRecordPerStep)
{
    mSettings->mWildcardSearchChk = 1;
    mSettings->mWildcardMatchCnt = 3;
    mSettings->mWildcardEdit.SetUTF8(const_cast<char*>("*"));
    Document({"Abc1.tif", "Abd1.tif", "Abc2.tif"});
    File("w/Abc9.jpg");  // matches two of the three records
    Folder("w");
    Scan();
    const Paths reported = Search();
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].substr(0, reported[0].find(' ')), "Abc1.tif");
    EXPECT_EQ(reported[1].substr(0, reported[1].find(' ')), "Abc2.tif");
    EXPECT_EQ(mSteps, 3) << "one step per record for the one file";
}

TEST_F(DiskSearch, EndsEarlyOnlyWhenAllowed)
{
    // Two folders with the same file and another that no record wants (never a step).
    struct Case {
        const char* name;
        short searchAll, lastModified;
        size_t candidates;
        long steps;
    };
    const Case cases[] = {
        {"search all", 1, 0, 2, 2},
        {"stop at the first", 0, 0, 1, 1},
        {"the newest needs every candidate", 0, 1, 2, 2},
    };
    Document({"Img.tif"});
    File("one/Img.tif", 1600000000);
    File("one/Zed.tif");
    File("two/Img.tif", 1700000000);
    File("two/Zed.tif");
    Folder("one");
    Folder("two");
    Scan();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSettings->mSearchAll = c.searchAll;
        mSettings->mUseLastModified = c.lastModified;
        EXPECT_EQ(Search().size(), c.candidates);
        EXPECT_EQ(mSteps, c.steps);
        EXPECT_EQ(mScanner->GetSearchError(), 0);
    }
    // The date rule then picks the newer file.
    mScanner->SetupNextPictureAssignment();
    CPictureArray* record = nullptr;
    ASSERT_EQ(mScanner->NextPictureAssignment(&record), 1);
    EXPECT_EQ(PathOf(record->mCurUsedPic), Colon(mDisk + "/two/Img.tif"));
}

TEST_F(DiskSearch, FilesTheHostCannotReadAreNoCandidates)
{
    // Bytes named like the wanted picture, newer than it and in the folder searched first.
    Document({"Img.tif"});
    const std::string junk = File("a/Img.tif", 1800000000);
    const std::string real = File("b/Img.tif", 1600000000);
    mHost.mUnreadableFiles.insert(junk);
    Folder("a");
    Folder("b");
    Scan();
    for (const SearchMode& mode : kSearchModes) {
        SCOPED_TRACE(mode.name);
        Use(mode);
        // The junk neither becomes a candidate nor ends the search before the real file.
        EXPECT_EQ(Search(), (Paths{"Img.tif <- " + real}));
        EXPECT_EQ(mScanner->GetSearchError(), 0);
    }
    mScanner->SetupNextPictureAssignment();
    CPictureArray* record = nullptr;
    ASSERT_EQ(mScanner->NextPictureAssignment(&record), 1);
    EXPECT_EQ(PathOf(record->mCurUsedPic), real);

    // The wildcard rule asks the same question.
    mSettings->mWildcardSearchChk = 1;
    mSettings->mWildcardMatchCnt = 3;
    mSettings->mWildcardEdit.SetUTF8(const_cast<char*>("*"));
    Scan();
    EXPECT_EQ(Search(), (Paths{"Img.tif <- " + real}));
}

// The probe asks file after file through one request and one answer: each file's date is the
// one the host wrote for that file, never one left from the file before, and a file the host
// cannot read, or one it gives no date, shows none.
TEST_F(DiskSearch, TheProbeAnswersEachFileWithItsOwnDate)
{
    const std::string dated = File("p/Dated.tif"), undated = File("p/Undated.tif"), junk = File("p/Junk.tif");
    Box facts = Picture(1, dated, kPictureStatePresent);
    facts.modified = 3700000000UL;
    mHost.mFiles[dated] = facts;
    facts.modified = 0;  // the host tells no date for this one
    mHost.mFiles[undated] = facts;
    mHost.mUnreadableFiles.insert(junk);
    CWString datedText;
    QM_ModifiedDateText(UTCDateTime{0, 3700000000U, 0}, datedText);
    ASSERT_FALSE(Utf8(datedText).empty());

    CPlaceableFileProbe probe;
    auto test = [&](const std::string& colon, CWString* date) {
        CWString path;
        path.SetUTF8(const_cast<char*>(colon.c_str()));
        return probe.Test(path.Get(), date);
    };
    const struct {
        const std::string& file;
        bool withDate;
        ZIMBool placeable;
        std::string date;
    } steps[] = {
        {dated, true, 1, Utf8(datedText)}, {undated, true, 1, ""}, {dated, false, 1, ""}, {undated, true, 1, ""},
        {dated, true, 1, Utf8(datedText)}, {junk, true, 0, ""},    {undated, true, 1, ""}, {dated, true, 1, Utf8(datedText)},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(std::to_string(i) + " " + steps[i].file);
        CWString date;
        date.SetUTF8(const_cast<char*>("left over"));
        EXPECT_EQ(test(steps[i].file, steps[i].withDate ? &date : nullptr), steps[i].placeable);
        if (steps[i].withDate)
            EXPECT_EQ(Utf8(date), steps[i].date);
    }
    // Each answer was written into an empty answer: none was written over.
    EXPECT_EQ(mHost.mImageInfoAnswersWrittenOver, 0);
}

// A file that only bears a wanted picture's name, the search's one match, leaves the search
// with nothing found, whether it was read while searching or only when shown.
TEST_F(DiskSearch, ASearchWhoseOnlyMatchIsNoPictureFindsNothing)
{
    Document({"Img.tif", "Pic.tif"});
    mHost.mUnreadableFiles.insert(File("a/Img.tif"));
    const std::string pic = File("b/Pic.tif");
    Folder("a");
    Scan();
    // Then with a real picture for the other record: that one alone is found.
    for (bool withPicture : {false, true}) {
        if (withPicture)
            Folder("b");
        for (const SearchMode& mode : kSearchModes) {
            SCOPED_TRACE(std::string(mode.name) + (withPicture ? ", with a picture" : ""));
            Use(mode);
            EXPECT_EQ(Search(), withPicture ? Paths{"Pic.tif <- " + pic} : Paths{});
            EXPECT_EQ(mScanner->GetFoundCount(), withPicture ? 1 : 0);
        }
    }
}

// With the search log on, every file the search looks at is named in the log, those no
// record wants too (without the log, the listings leave those out unseen).
TEST_F(DiskSearch, TheSearchLogNamesEveryFileTheSearchLooksAt)
{
    Document({"Img.tif"});
    File("a/Img.tif");
    File("a/Zed.tif");
    Folder("a");
    CString config(const_cast<char*>("[OUTPUT]\nACTIVE=YES\nCLEARLOG=YES\nMODUS=DEBUG\n[SOURCETYPE]\nDEFAULT=YES\n"));
    ASSERT_EQ(mApp->GetLogging().ApplyConfiguration(config), 0);
    ASSERT_EQ(CLogging::LogActive(), 1);
    Scan();
    EXPECT_EQ(Search(), (Paths{"Img.tif <- " + Colon(mDisk + "/a/Img.tif")}));
    std::vector<std::string> named;
    // The log lies in the product's own temporary folder.
    const std::string log = qm_test::ReadFileBytes(mTemp + "/HARROWBY/InDesignCS4/LOGGING.csv");
    for (size_t at = log.find("fFileName.Get()"); at != std::string::npos; at = log.find("fFileName.Get()", at + 1)) {
        const size_t end = log.find('\r', at);
        const std::string line = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
        for (const char* name : {"Img.tif", "Zed.tif"})
            if (line.find(name) != std::string::npos)
                named.push_back(name);
    }
    EXPECT_EQ(named, (Paths{"Img.tif", "Zed.tif"})) << log;
}

TEST_F(DiskSearch, ASearchThatGoesToTheEndReadsOnlyTheFilesItShowsOrChooses)
{
    // Folder order a, b, c; a holds bytes named like the wanted picture, newer than both
    // pictures, and a pipe bears the name in d. Each folder holds a file no record wants.
    Document({"Img.tif"});
    for (const char* other : {"a/x.tif", "b/x.tif", "c/x.tif", "d/x.tif"})
        File(other);
    for (const char* folder : {"a", "b", "c", "d"})
        Folder(folder);
    Scan();
    qm_testing::ResetFileStatusCalls();
    EXPECT_TRUE(Search(0, false).empty());
    const long walk = qm_testing::FileStatusCalls();
    const std::string junk = File("a/Img.tif", 1800000000);
    const std::string older = File("b/Img.tif", 1600000000);
    const std::string newer = File("c/Img.tif", 1700000000);
    mHost.mUnreadableFiles.insert(junk);
    ASSERT_EQ(mkfifo((mDisk + "/d/Img.tif").c_str(), 0644), 0);

    struct Case {
        const char* name;
        short lastModified;
        std::string chosen;
        long reads;  // the files the choice has the host read
        Paths left;  // the candidates after the choice
    };
    const Case cases[] = {
        {"the newest: the junk, then the newer picture", 1, newer, 2, {older, newer}},
        {"the first: the junk, then the older picture", 0, older, 2, {older, newer}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSettings->mUseLastModified = c.lastModified;
        mHost.mImageInfoRequests = 0;
        qm_testing::ResetFileStatusCalls();
        // Every regular file named like the picture is listed, from its status alone; the
        // pipe is no candidate and nothing waits on it.
        EXPECT_EQ(Search(0, false), (Paths{"Img.tif <- " + junk, "Img.tif <- " + older, "Img.tif <- " + newer}));
        EXPECT_EQ(qm_testing::FileStatusCalls() - walk, 4) << "one for each entry named like the picture";
        EXPECT_EQ(mHost.mImageInfoRequests, 0) << "no file read by the search";

        mScanner->SetupNextPictureAssignment();
        CPictureArray* record = nullptr;
        ASSERT_EQ(mScanner->NextPictureAssignment(&record), 1);
        EXPECT_EQ(PathOf(record->mCurUsedPic), c.chosen) << "the junk never wins";
        EXPECT_EQ(mHost.mImageInfoRequests, c.reads);
        EXPECT_EQ(Candidates()["Img.tif"], c.left);
        EXPECT_EQ(mScanner->NextPictureAssignment(&record), 0);
    }

    // What the window shows it confirms first: the junk leaves the list, a picture is read once.
    mHost.mImageInfoRequests = 0;
    EXPECT_EQ(Search(0, false).size(), 3u);
    mScanner->SetupNextPictureArray();
    CPictureArray* record = mScanner->NextPictureArray();
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->CountFiles(), 3);
    CB_LLArray* first = record->GetFile(0);
    CB_LLArray* second = record->GetFile(1);
    EXPECT_EQ(mScanner->ConfirmCandidate(record, second), 1);
    EXPECT_EQ(mScanner->ConfirmCandidate(record, second), 1);
    EXPECT_EQ(mHost.mImageInfoRequests, 1);
    record->mCurUsedPic = first;
    EXPECT_EQ(mScanner->ConfirmCandidate(record, first), 0);
    EXPECT_EQ(record->mCurUsedPic, nullptr);
    EXPECT_EQ(Candidates()["Img.tif"], (Paths{older, newer}));
    EXPECT_EQ(mHost.mImageInfoRequests, 2);
}

// The window asks about each found file as a fresh question would, file after file and
// however the question before it was asked (whether it places as a picture, with a preview or
// without), and the texts it fills are those of a fresh question, also where the host answers
// less than it did for the file before (the host writes each answer over the last one); the
// dates of a search's questions are written through one date object.
TEST_F(DiskSearch, TheWindowAsksAboutEachFoundFileAsAFreshQuestionWould)
{
    mSettings->mShowPictureInformation = 1;
    mSettings->mShowPicturePreview = 1;
    Document({"Img.tif"});
    const std::string older = File("a/Img.tif"), newer = File("b/Img.tif");
    Box facts;
    facts.state = kPictureStatePresent;
    facts.dpi = 300;
    facts.model = kImageModelCMYK;
    facts.format = kImageFormatTIFF;
    facts.height = "12,5 mm";
    facts.width = "25 MM";
    facts.preview = "older preview";
    facts.modified = 3700000000UL;
    mHost.mFiles[older] = facts;
    facts.model = 9;  // a code without a name
    facts.height = "7 mm";
    facts.width.clear();  // no width in the answer
    facts.preview = "newer preview";
    facts.modified = 3700000123UL;
    mHost.mFiles[newer] = facts;
    Folder("a");
    Folder("b");
    Scan();

    ASSERT_EQ(mScanner->SetupNextHDFile(), 0);
    mHost.mImageInfoRequestItems.clear();
    const long dates = mHost.mAsked[kZIMObjDateTime];
    const long writtenOver = mHost.mImageInfoAnswersWrittenOver;
    std::vector<CB_LLArray*> loaded;
    CPictureArray* owner = nullptr;
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    while (mScanner->NextHDFile(&record, &candidate) != 0) {
        if (candidate == nullptr)
            continue;
        owner = record;
        ZIMErr err = -1;
        ASSERT_EQ(mScanner->ConfirmAndLoadCandidate(record, candidate, &err), 1);
        EXPECT_EQ(err, 0);
        // Asked again without a preview, the file is known to be a picture.
        mSettings->mShowPicturePreview = 0;
        ASSERT_EQ(mScanner->ConfirmAndLoadCandidate(record, candidate, &err), 1);
        mSettings->mShowPicturePreview = 1;
        ASSERT_EQ(mScanner->ConfirmAndLoadCandidate(record, candidate, &err), 1);
        loaded.push_back(candidate);
    }
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_LE(mHost.mAsked[kZIMObjDateTime] - dates, 1) << "not one date object per question";
    EXPECT_EQ(mHost.mImageInfoAnswersWrittenOver - writtenOver, 5) << "each answer but the first written over the last";

    std::vector<std::string> asked;
    for (std::string items : mHost.mImageInfoRequestItems) {
        const size_t folder = items.find("203=");
        if (folder != std::string::npos)
            items.replace(folder + 4, items.find(' ', folder) - folder - 4, "*");
        asked.push_back(items);
    }
    auto request = [](const std::string& path, bool preview, bool placeable) {
        return std::string("100=1 101=1 102=1 103=1 104=1 200=") + (preview ? "1" : "0") + " 300=1" +
               (placeable ? " 302=1" : "") + " 203=* 201=" + path;
    };
    EXPECT_EQ(asked, (Paths{request(older, true, true), request(older, false, false), request(older, true, false),
                            request(newer, true, true), request(newer, false, false), request(newer, true, false)}));

    // A fresh question about each file, with its own container and date object, fills the
    // same texts.
    for (CB_LLArray* shown : loaded) {
        const std::string path = PathOf(shown);
        SCOPED_TRACE(path);
        CB_LLArray fresh;
        CWString wide;
        wide.SetUTF8(const_cast<char*>(path.c_str()));
        fresh.InsCWString(kFilePath, wide.Get());
        ASSERT_EQ(owner->LoadHDPictureInformation(&fresh), 0);
        for (long item : {kModified, kModel, kFormat, kPreviewPath})
            EXPECT_STREQ(shown->GetAsChar(item), fresh.GetAsChar(item)) << item;
        for (long item : {kHeight, kWidth}) {
            CWString one, other;
            shown->GetAsCWString(item, one);
            fresh.GetAsCWString(item, other);
            EXPECT_EQ(Utf8(one), Utf8(other)) << item;
        }
        EXPECT_EQ(shown->GetValue<long>(kDPI, -1L), 300);
    }
    EXPECT_STREQ(loaded[0]->GetAsChar(kModel), "CMYK");
    EXPECT_STREQ(loaded[1]->GetAsChar(kModel), "9");
    EXPECT_STREQ(loaded[0]->GetAsChar(kFormat), "TIFF");
    CWString height, width;
    loaded[0]->GetAsCWString(kHeight, height);
    loaded[0]->GetAsCWString(kWidth, width);
    EXPECT_EQ(Utf8(height), "12.5");
    EXPECT_EQ(Utf8(width), "25");
    loaded[1]->GetAsCWString(kWidth, width);
    EXPECT_EQ(Utf8(width), "");
    UTCDateTime date{};
    date.lowSeconds = 3700000123UL;
    CWString text;
    QM_ModifiedDateText(date, text);
    ASSERT_NE(text.Len(), 0);
    EXPECT_STREQ(loaded[1]->GetAsChar(kModified), text.GetASCII());
}

TEST_F(DiskSearch, FailuresAreReportedNotTakenForNothingFound)
{
    Document({"Img.tif"});
    File("there/Img.tif");
    Scan();

    // A folder whose walk cannot start ends the search with its error.
    Folder("gone");
    Folder("there");
    EXPECT_TRUE(Search().empty());
    EXPECT_NE(mScanner->GetSearchError(), 0);
    EXPECT_EQ(mScanner->GetSearchStep(), kSearchIdle);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    EXPECT_EQ(mScanner->NextHDFile(&record, &candidate), 0) << "stays over";

    // Wildcard matching that shares no character starts as any search does, after the
    // emptying, and ends at the first file with its error.
    mSettings->RemoveAllPathNames();
    Folder("there");
    mSettings->mWildcardSearchChk = 1;
    for (long count : {0L, -2L}) {
        mSettings->mWildcardMatchCnt = count;
        EXPECT_TRUE(Search().empty());
        EXPECT_EQ(mSteps, 0);
        EXPECT_EQ(mScanner->GetSearchError(), kZIMErr_NotSupported);
        EXPECT_EQ(mScanner->GetSearchStep(), kSearchIdle);
    }
    mSettings->mWildcardSearchChk = 0;
    EXPECT_EQ(Search().size(), 1u);
    EXPECT_EQ(mScanner->GetSearchError(), 0);

    // Without a search started, or without records or settings, nothing runs and nothing spins.
    CPicScanners fresh(mSettings);
    EXPECT_EQ(fresh.NextHDFile(&record, &candidate), 0);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(fresh.CleanupHDSearch(), kZIMErr_Missing);
    EXPECT_EQ(fresh.SetupNextHDPicPreview(), kZIMErr_Missing);
    EXPECT_EQ(fresh.SetupNextPictureAssignment(), 0);
    EXPECT_EQ(fresh.NextPictureAssignment(&record), 0);
    EXPECT_EQ(fresh.CntHDFoundPic(), 0);
    CPicScanners none(nullptr);
    EXPECT_EQ(none.SetupNextHDFile(), kZIMErr_Missing);
    EXPECT_EQ(none.NextHDFile(&record, &candidate), 0);
}

TEST_F(DiskSearch, CandidateWalkPassesOverRecordsWithoutFiles)
{
    Document({"A.tif", "B.tif", "C.tif"});
    File("d/A.jpg");
    File("d/A.psd");
    File("d/C.png");
    Folder("d");
    Scan();
    Search();
    ASSERT_EQ(mScanner->SetupNextHDPicPreview(), 0);
    Paths walked;
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    while (mScanner->NextHDPicPreview(&record, &candidate) != 0) {
        ASSERT_NE(record, nullptr);
        // What the main window does with each: its information, which moves the list's cursor.
        std::u16string other = u"x";
        record->ExistPathInArray(reinterpret_cast<unsigned short*>(other.data()));
        walked.push_back(Name(record) + " " + PathOf(candidate).substr(PathOf(candidate).rfind(':') + 1));
    }
    EXPECT_EQ(walked, (Paths{"A.tif A.jpg", "A.tif A.psd", "C.tif C.png"}));
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(mScanner->NextHDPicPreview(&record, &candidate), 0);
}

TEST_F(DiskSearch, ChoicePassAppliesTheRulesToFoundFiles)
{
    // Found files with the host's facts about them, in folder order; the box is 10 x 20 mm.
    struct Facts {
        const char* name;
        long dpi, model;
        const char* width;
        time_t mtime;
    };
    const Facts files[] = {
        {"Pic.a", 300, kImageModelRGB, "20 mm", 1600000000},
        {"Pic.b", 150, kImageModelCMYK, "20,1 mm", 1700000000},  // shape within the tolerance
        {"Pic.c", 600, kImageModelGray, "20 mm", 1700000000},    // as new as b
        {"Pic.d", 72, kImageModelRGB, "19,5 mm", 1500000000},    // shape just outside it
    };
    struct Case {
        const char* name;
        short autoAssign, lastModified;
        long row, modelRow, dpiOp, dpi;
        const char* chosen;  // file name, "" for none
    };
    const Case cases[] = {
        {"first", 0, 0, 0, 0, 0, 0, "Pic.a"},
        {"date: the later of equal times", 0, 1, 0, 0, 0, 0, "Pic.c"},
        {"model CMYK", 1, 0, 0, 1, 0, 0, "Pic.b"},
        {"model Gray", 1, 0, 0, 2, 0, 0, "Pic.c"},
        {"model RGB, newest", 1, 1, 0, 0, 0, 0, "Pic.a"},
        {"resolution equal", 1, 0, 1, 0, 0, 150, "Pic.b"},
        {"resolution at least", 1, 0, 1, 0, 1, 200, "Pic.a"},
        {"resolution at least, newest", 1, 1, 1, 0, 1, 200, "Pic.c"},
        {"resolution at most", 1, 0, 1, 0, 2, 200, "Pic.b"},
        {"resolution at most, vetoed by its shape", 1, 0, 1, 0, 2, 100, ""},
    };
    mSettings->mShowPictureInformation = 1;
    mHost.AddDocument("Work:Catalogue.indd").boxes.push_back(Picture(11, "Gone:old:Pic.tif"));
    for (const Facts& f : files) {
        Box facts = Picture(0, "", kPictureStatePresent);
        facts.dpi = f.dpi;
        facts.model = f.model;
        facts.height = "10 mm";
        facts.width = f.width;
        mHost.mFiles[File(std::string("f/") + f.name, f.mtime)] = facts;
    }
    Folder("f");
    Scan();
    ASSERT_EQ(Search().size(), 4u);
    mScanner->SetupNextBoxPicPreview();
    for (CPictureArray* r = nullptr; mScanner->NextBoxPicPreview(&r) != 0;) {
    }
    ASSERT_EQ(mScanner->SetupNextHDPicPreview(), 0);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    while (mScanner->NextHDPicPreview(&record, &candidate) != 0)
        ASSERT_EQ(record->LoadHDPictureInformation(candidate), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mSettings->mAutoAssign = c.autoAssign;
        mSettings->mUseLastModified = c.lastModified;
        mSettings->mAutoAssignRowData = c.row;
        mSettings->mModelRowData = c.modelRow;
        mSettings->mDPICompareOperatorRowData = c.dpiOp;
        mSettings->mDPI = c.dpi;
        EXPECT_EQ(mScanner->SetupNextPictureAssignment(), 1);
        ASSERT_EQ(mScanner->NextPictureAssignment(&record), 1);
        const std::string chosen = PathOf(record->mCurUsedPic);
        EXPECT_EQ(chosen.empty() ? "" : chosen.substr(chosen.rfind(':') + 1), c.chosen);
        EXPECT_EQ(mScanner->NextPictureAssignment(&record), 0);
    }
}

// --- The relink ---------------------------------------------------------------------------

class Relink : public DiskSearch {
protected:
    // Boxes 11 (normal page, linked) and 12 (master page, embedded) show Img.tif; 13 shows a
    // picture nothing was found for; 14 shows Img.tif in a document that is not searched.
    void SetUpDocument()
    {
        host_sim::Document& doc = mHost.AddDocument("Work:Catalogue.indd");
        doc.masterPages = {"A-Master"};
        doc.boxes.push_back(Picture(11, "Gone:old:Img.tif"));
        Box master = Picture(12, "Gone:old:Img.tif", kPictureStateEmbedded);
        master.master = true;
        doc.boxes.push_back(master);
        doc.boxes.push_back(Picture(13, "Gone:old:Lost.tif"));
        mHost.AddDocument("Work:Other.indd").boxes.push_back(Picture(14, "Gone:old:Img.tif"));
        mNew = File("new/Img.psd");
        Folder("new");
        Scan();
        ASSERT_EQ(Search().size(), 1u);
        mScanner->SetupNextPictureAssignment();
        CPictureArray* record = nullptr;
        while (mScanner->NextPictureAssignment(&record) != 0) {
        }
    }

    // Runs a whole relink pass; the host's load lines.
    std::vector<std::string> RunRelink(short showBox = 0)
    {
        mHost.mLog.clear();
        EXPECT_EQ(mScanner->SetupNextPictureSwap(), 0);
        CPictureArray* record = nullptr;
        CB_LLArray* candidate = nullptr;
        for (int i = 0; i < 100 && mScanner->NextPictureSwap(&record, &candidate, showBox) != 0; ++i) {
            EXPECT_EQ(candidate, record->mCurUsedPic);
            mScanner->PictureSwap(record, candidate);
        }
        std::vector<std::string> loads;
        for (const std::string& line : mHost.mLog)
            if (line.rfind("Load", 0) == 0 || line.rfind("GotoBox", 0) == 0)
                loads.push_back(line);
        return loads;
    }

    std::string mNew;
};

TEST_F(Relink, LoadsTheChoiceIntoEveryBoxOfTheKeyWithItsFlags)
{
    SetUpDocument();
    EXPECT_EQ(mScanner->CntPictureSwap(), 2);
    struct Case {
        long hostType, idEmbeddedRow;
        long flags11, flags12;  // normal-page box (linked), master-page box (embedded)
    };
    const Case cases[] = {
        {kZIMHostInDesign, 0, 0, 17},  // each keeps its state
        {kZIMHostInDesign, 1, 1, 17},  // embeds
        {kZIMHostInDesign, 2, 0, 16},  // links
        {kZIMHostInDesign, 7, 0, 16},
        {kZIMHostInDesign + 1, 1, 0, 17},  // other hosts keep the state
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.hostType) + "/" + std::to_string(c.idEmbeddedRow));
        mHost.mType = c.hostType;
        mSettings->mIDEmbeddedRow = c.idEmbeddedRow;
        // Put the states back: the previous load changed them.
        mHost.FindBox(11)->state = kPictureStateMissing;
        mHost.FindBox(12)->state = kPictureStateEmbedded;
        mHost.FindBox(11)->path = mHost.FindBox(12)->path = "Gone:old:Img.tif";
        mHost.mStateQuestions = 0;
        EXPECT_EQ(RunRelink(), (Paths{"LoadPictureW 11 " + mNew + " " + std::to_string(c.flags11),
                                      "LoadPictureW 12 " + mNew + " " + std::to_string(c.flags12)}));
        // Whether a box is embedded is its state: asked of each box once, and only where the
        // box keeps its state (InDesign's row 0, every other host).
        const bool keeps = c.hostType != kZIMHostInDesign || c.idEmbeddedRow == 0;
        EXPECT_EQ(mHost.mStateQuestions, keeps ? 2 : 0);
        EXPECT_EQ(mScanner->CntFailedPictureSwap(), 0);
        EXPECT_EQ(mScanner->GetSwapError(), 0);
    }
}

TEST_F(Relink, AllOpenDocumentsAndShowingTheBox)
{
    mSettings->mAllOpenDocu = 1;
    SetUpDocument();
    EXPECT_EQ(RunRelink(1), (Paths{"GotoBox 11", "LoadPictureW 11 " + mNew + " 0", "GotoBox 12",
                                   "LoadPictureW 12 " + mNew + " 17", "GotoBox 14",
                                   "LoadPictureW 14 " + mNew + " 0"}));
}

TEST_F(Relink, ThePassMakesItsLayoutHelpersOnce)
{
    // The steps of a pass (one per box) share the object that shows each box.
    SetUpDocument();
    ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
    long made = mHost.Made(kZIMObjLayoutHelpers);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    long steps = 0;
    for (; steps < 10 && mScanner->NextPictureSwap(&record, &candidate, 1) != 0; ++steps)
        EXPECT_EQ(mScanner->PictureSwap(record, candidate), 0);
    EXPECT_EQ(steps, 2);
    EXPECT_LT(mHost.Made(kZIMObjLayoutHelpers) - made, steps) << "not one per step";
}

TEST_F(Relink, FailuresAreCountedAndReported)
{
    SetUpDocument();
    // Every load fails: each is counted, the pass goes on.
    mHost.mLoadResult = -108;
    RunRelink();
    EXPECT_EQ(mScanner->CntFailedPictureSwap(), 2);
    EXPECT_EQ(mScanner->GetSwapError(), -108);
    mHost.mLoadResult = 0;

    // The chosen file vanished before the relink: not found, counted.
    unlink((mDisk + "/new/Img.psd").c_str());
    RunRelink();
    EXPECT_EQ(mScanner->CntFailedPictureSwap(), 2);
    EXPECT_EQ(mScanner->GetSwapError(), kZIMErr_NotFound);

    // A candidate without a path: -1 and no load.
    ASSERT_EQ(mScanner->SetupNextPictureSwap(), 0);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    ASSERT_EQ(mScanner->NextPictureSwap(&record, &candidate, 0), 1);
    CB_LLArray empty;
    mHost.mLog.clear();
    EXPECT_EQ(mScanner->PictureSwap(record, &empty), -1);
    EXPECT_EQ(mScanner->PictureSwap(record, nullptr), kZIMErr_Missing);
    EXPECT_EQ(mScanner->PictureSwap(nullptr, candidate), kZIMErr_Missing);
    EXPECT_TRUE(mHost.mLog.empty());
}

TEST_F(Relink, ShowingABoxThatFailsEndsThePassAsFailed)
{
    SetUpDocument();
    mHost.mGotoResult = -1;
    EXPECT_EQ(RunRelink(1), (Paths{"GotoBox 11"}));
    EXPECT_EQ(mScanner->CntFailedPictureSwap(), 1);
    EXPECT_EQ(mScanner->GetSwapError(), -1);
    // Without the layout helpers the pass cannot run at all.
    mHost.mGotoResult = 0;
    mHost.mAnswers.erase(kZIMObjLayoutHelpers);
    EXPECT_TRUE(RunRelink(0).empty());
}

TEST_F(Relink, FileNamesWithAColonSurviveTheColonPath)
{
    // On disk "Img:5.tif"; hosts and colon paths show that name as "Img/5.tif".
    mHost.AddDocument("Work:Catalogue.indd").boxes.push_back(Picture(11, "Gone:old:Img/5.tif"));
    File("c/Img:5.tif");
    Folder("c");
    Scan();
    const Paths reported = Search();
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], "Img/5.tif <- " + Colon(mDisk + "/c") + ":Img/5.tif");
    mScanner->SetupNextPictureAssignment();
    CPictureArray* record = nullptr;
    ASSERT_EQ(mScanner->NextPictureAssignment(&record), 1);
    EXPECT_EQ(RunRelink(), (Paths{"LoadPictureW 11 " + Colon(mDisk + "/c") + ":Img/5.tif 0"}));
    EXPECT_EQ(mScanner->CntFailedPictureSwap(), 0);
}

TEST_F(Relink, ASearchThatEndsAtItsFirstFileLeavesNoChoiceOfTheLastOne)
{
    // The last search found Img.psd and chose it; a search with wildcard matching that shares
    // no characters ends at its first file, and by then the last one's candidates and choices
    // are gone: the relink after it changes nothing.
    SetUpDocument();
    ASSERT_EQ(mScanner->CntPictureSwap(), 2);
    mSettings->mWildcardSearchChk = 1;
    mSettings->mWildcardMatchCnt = 0;
    EXPECT_TRUE(Search(0).empty());
    EXPECT_EQ(mSteps, 0);
    EXPECT_EQ(mScanner->GetSearchError(), kZIMErr_NotSupported);
    EXPECT_EQ(mScanner->CntHDFoundPic(), 0);
    EXPECT_EQ(mScanner->CntPictureSwap(), 0);
    EXPECT_TRUE(RunRelink().empty());
}

TEST_F(Relink, NothingToDoWithoutASearchOrSetUp)
{
    mHost.AddDocument("Work:Catalogue.indd").boxes.push_back(Picture(11, "Gone:old:Img.tif"));
    CPicScanners fresh(mSettings);
    EXPECT_EQ(fresh.SetupNextPictureSwap(), kZIMErr_Missing);
    EXPECT_EQ(fresh.CntPictureSwap(), 0);
    CPictureArray* record = nullptr;
    CB_LLArray* candidate = nullptr;
    EXPECT_EQ(fresh.NextPictureSwap(&record, &candidate, 0), 0);

    // Records but no choice: nothing to relink.
    Scan();
    EXPECT_EQ(mScanner->CntPictureSwap(), 0);
    EXPECT_EQ(mScanner->NextPictureSwap(&record, &candidate, 0), 0);
    for (const std::string& line : mHost.mLog)
        EXPECT_NE(line.rfind("Load", 0), 0u) << line;
}

}  // namespace
