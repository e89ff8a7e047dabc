// The file-system service (identifier 36): path forms and styles, names, information bits,
// operations on the item, the walk in every mode, relative paths and the choosers.
#include "file_services_test_support.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>

#include "platform/IMAC_FileSystem.h"
#include "IOS_DateTime.h"
#include "IOS_FileSystem.h"
#include "foundation/UInPtr.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/ZIM_FileServiceObjects.h"

namespace {

using qm_test::Exists;
using fs_test::FileServicesTest;
using fs_test::MakeBundle;
using qm_test::MakeFolders;
using fs_test::ReadBytes;
using fs_test::Wide;
using qm_test::WriteFileBytes;

// Runs the file-system service on real files in the test folder and compares its answers with
// plain paths. Objects are made on a path text, asked for other forms of it, changed on disk or
// walked. Answers come back as texts or as information bits, and failures as codes. On and Ask are
// the common path in and out for these tests, the derived walk tests included.
class FileSystem : public FileServicesTest {
protected:
    // A new service object initialised on the path text.
    IOS_FileSystem* On(const std::string& path)
    {
        // The caller owns the object. Initialising must succeed for a missing item too, since many
        // tests start from one.
        IOS_FileSystem* fs = ZIM_NewFileSystemObject();
        Wide text(path);
        EXPECT_EQ(fs->Initialize(text.get(), nullptr, nullptr), 0);
        return fs;
    }
    // The text a path operation gives, or "#<code>".
    static std::string Ask(const std::function<short(IOS_WString*)>& op)
    {
        Wide out;
        short err = op(out.get());
        return err != 0 ? "#" + std::to_string(err) : out.utf8();
    }
    long InfoOf(const std::string& path, short* err = nullptr)
    {
        InPtr<IOS_FileSystem> fs(On(path));
        // Starts at -1, a value no item has, so an Information that leaves it unset is noticed.
        long info = -1;
        short result = fs->Information(info);
        if (err != nullptr)
            *err = result;
        return info;
    }
};

// --- Path forms, styles and names ---

TEST_F(FileSystem, PathTextFormIsDetectedFromItsSeparators)
{
    // One case below is relative and is resolved against the current folder, so that folder has to
    // be the test root.
    ASSERT_EQ(chdir(mRoot.c_str()), 0);
    struct Case {
        std::string text;
        std::string slash;
    };
    // Each text must lead to the slash path beside it. In "a/./b/../c/" the "." is dropped, ".."
    // cancels "b" and the last slash goes, leaving "a/c". Only a whole component of one or two
    // dots is special.
    const Case cases[] = {
        {Path("x.tif"), Path("x.tif")},
        {Colon(Path("x.tif")), Path("x.tif")},
        {Colon(Path("")) + ":a/b", Path("a:b")},   // a '/' inside a colon path is a ':' of the name
        {"x/y:z", Path("x/y:z")},                  // a '/' first: slash form, from the current folder
        {Path("a/./b/../c/"), Path("a/c")},
        {Path(".a/..b/c."), Path(".a/..b/c.")},    // names that begin or end with dots are names
        {Path("a/b/."), Path("a/b")},
        {Path("a/b/.."), Path("a")},
        {Path("a//b/"), Path("a/b")},
        {"Root", "/"},                             // the volume alone
    };
    for (const Case& c : cases) {
        InPtr<IOS_FileSystem> fs(On(c.text));
        EXPECT_EQ(Ask([&](IOS_WString* out) { return fs->GetFullPath(out, kOSPathStyleSlash); }), c.slash) << c.text;
    }
}

TEST_F(FileSystem, PathsAndNamesOfFilesFoldersBundlesAndMissingItems)
{
    MakeFolders(Path("pics"));
    WriteFileBytes(Path("pics/photo.final.tif"), "x");
    // On disk the name holds a ':', which the service shows as '/', since ':' separates folders in
    // its colon paths.
    WriteFileBytes(Path("pics/a:b"), "x");
    MakeBundle(Path("pics/Tool.app"), "APPL", "QmRt");
    MakeBundle(Path("pics/Lib.bundle"), "BNDL", "QmRt");
    struct Case {
        const char* item;
        const char* path;     // GetPath, slash
        const char* name;     // GetFileName
        const char* suffix;   // GetSuffix
    };
    // GetPath answers a folder with itself, but a file, an application or a missing item with the
    // folder around it. The suffix is what follows the last dot, and a name without a dot gives
    // code 29300.
    const Case cases[] = {
        {"pics/photo.final.tif", "pics", "photo.final.tif", "tif"},
        {"pics/a:b", "pics", "a/b", "#29300"},
        {"pics", "pics", "pics", "#29300"},
        {"pics/Tool.app", "pics", "Tool.app", "app"},          // an application: its folder
        {"pics/Lib.bundle", "pics/Lib.bundle", "Lib.bundle", "bundle"},   // other bundles are folders
        {"pics/missing.tif", "pics", "missing.tif", "tif"},    // the folder that would hold it
    };
    for (const Case& c : cases) {
        InPtr<IOS_FileSystem> fs(On(Path(c.item)));
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetPath(o, kOSPathStyleSlash); }), Path(c.path)) << c.item;
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetPath(o, kOSPathStyleColon); }), Colon(Path(c.path))) << c.item;
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetFileName(o); }), c.name) << c.item;
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetSuffix(o); }), c.suffix) << c.item;
        // The parent is the text before the last slash for all these items, folders and bundles
        // included, which is where it differs from GetPath.
        std::string parent = Path(c.item).substr(0, Path(c.item).rfind('/'));
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetParentPath(o, kOSPathStyleSlash); }), parent) << c.item;
    }

    InPtr<IOS_FileSystem> file(On(Path("pics/a:b")));
    // Separators become ':' and the ':' inside the name becomes '/', so the two can still be told
    // apart.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return file->GetFullPath(o, kOSPathStyleColon); }), Colon(Path("")) + ":pics:a/b");
    std::string backslash = Path("pics/a:b");
    std::replace(backslash.begin(), backslash.end(), '/', '\\');
    // The backslash style changes only the separators; the ':' in the name stays.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return file->GetFullPath(o, kOSPathStyleBackslash); }), backslash);
    EXPECT_EQ(Ask([&](IOS_WString* o) { return file->GetFullPath(o, 7); }), "#29300") << "no such style";

    InPtr<IOS_FileSystem> root(On("/"));
    // The root has a path in colon form, the volume's name, but neither a file name nor a parent.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return root->GetFullPath(o, kOSPathStyleColon); }), "Root");
    EXPECT_EQ(Ask([&](IOS_WString* o) { return root->GetFileName(o); }), "#29300");
    EXPECT_EQ(Ask([&](IOS_WString* o) { return root->GetParentPath(o, kOSPathStyleSlash); }), "#29300");

    // An object that was given no location answers with 29003, not with the 29300 seen for a
    // missing part or style.
    InPtr<IOS_FileSystem> empty(ZIM_NewFileSystemObject());
    EXPECT_EQ(Ask([&](IOS_WString* o) { return empty->GetFullPath(o, kOSPathStyleSlash); }), "#29003");
    EXPECT_EQ(Ask([&](IOS_WString* o) { return empty->GetFileName(o); }), "#29003");
    // Starts as a non-null value, so the check below proves that a failed call clears it.
    CFURLRef url = reinterpret_cast<CFURLRef>(1);
    EXPECT_EQ(empty->GetCFURLRef(&url), kZIMErr_NotFound);
    EXPECT_EQ(url, nullptr);
}

TEST_F(FileSystem, FormsFillEachOtherInAndClonesNameTheSameLocation)
{
    WriteFileBytes(Path("a.tif"), "x");
    // Made from a colon path only; the reference and the URL asked for below have to be derived
    // from it.
    InPtr<IOS_FileSystem> fs(On(Colon(Path("a.tif"))));
    FSRef ref;
    ASSERT_EQ(fs->GetFSRef(&ref), 0);
    char path[4200];
    ASSERT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
    EXPECT_EQ(std::string(path), Path("a.tif"));
    CFURLRef url = nullptr;
    ASSERT_EQ(fs->GetCFURLRef(&url), 0);
    UInt8 fromUrl[4200];
    ASSERT_TRUE(CFURLGetFileSystemRepresentation(url, true, fromUrl, sizeof fromUrl));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fromUrl)), Path("a.tif/")) << "made from text: a folder's URL";

    // An object made from a URL alone, taking over the reference.
    IOS_FileSystem* byUrl = ZIM_NewFileSystemObject();
    CFStringRef text = CFStringCreateWithCString(nullptr, Path("a.tif").c_str(), kCFStringEncodingUTF8);
    // The URL's reference passes to the object, so only the string is released here.
    byUrl->Initialize(nullptr, CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, false), nullptr);
    CFRelease(text);
    EXPECT_EQ(Ask([&](IOS_WString* o) { return byUrl->GetFileName(o); }), "a.tif");
    byUrl->Release();

    // Clones: of an existing item through its reference, of a missing one through its text.
    for (const char* item : {"a.tif", "later.tif"}) {
        InPtr<IOS_FileSystem> original(On(Path(item)));
        InPtr<IOS_FileSystem> clone(original->Clone());
        EXPECT_EQ(Ask([&](IOS_WString* o) { return clone->GetFullPath(o, kOSPathStyleSlash); }), Path(item));
    }
    InPtr<IOS_FileSystem> missing(On(Path("later.tif")));
    // A missing item has a path and can be cloned, but no reference can be made for it.
    EXPECT_EQ(missing->GetFSRef(&ref), fnfErr);
}

// --- Information ---

TEST_F(FileSystem, InformationBitsDescribeTheItem)
{
    WriteFileBytes(Path("plain"), "x");
    WriteFileBytes(Path("locked"), "x");
    // Removing the write permission is what makes a file count as locked.
    chmod(Path("locked").c_str(), 0444);
    WriteFileBytes(Path("linked"), "x");
    // A hard link raises the link count, which shows as bit 64 on either name.
    ASSERT_EQ(link(Path("linked").c_str(), Path("linked2").c_str()), 0);
    MakeFolders(Path("folder"));
    MakeBundle(Path("Tool.app"), "appl", "QmRt");   // package types compare without case
    MakeBundle(Path("Lib.bundle"), "BNDL", "QmRt");
    MakeFolders(Path("Empty.bundle/Contents"));
    // An Info.plist that names no package type does not make a bundle, so this folder reports
    // plain 2.
    WriteFileBytes(Path("Empty.bundle/Contents/Info.plist"), "<plist><dict/></plist>");
    WriteFileBytes(Path("open"), "x");
    // The fork is opened outside the service and held until the checks are done, since bit 16
    // tells that a file is open.
    FSRef openRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("open").c_str()), &openRef, nullptr), noErr);
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&openRef, 0, nullptr, fsRdPerm, &fork), noErr);

    // The bits add up: 1 file, 2 folder, 4 bundle, 8 locked, 16 open, 32 application, 64 several
    // links. An application is therefore 2 + 4 + 32 = 38, and a plain bundle 6.
    const std::map<std::string, long> want = {
        {"plain", 1}, {"locked", 1 | 8}, {"linked", 1 | 64}, {"open", 1 | 16}, {"folder", 2},
        {"Tool.app", 2 | 4 | 32}, {"Lib.bundle", 2 | 4}, {"Empty.bundle", 2},
    };
    for (const auto& [item, bits] : want)
        EXPECT_EQ(InfoOf(Path(item)), bits) << item;
    short err = 0;
    // On failure the bits are set to 0, not left at the starting -1.
    EXPECT_EQ(InfoOf(Path("missing"), &err), 0);
    EXPECT_EQ(err, fnfErr);
    FSCloseFork(fork);
}

// --- Operations on the item ---

TEST_F(FileSystem, CreateRenameAndDeleteKeepTheObjectOnTheItem)
{
    // The object is placed on an item that does not exist yet, and CreateFolder makes that item.
    InPtr<IOS_FileSystem> fs(On(Path("new folder")));
    ASSERT_EQ(fs->CreateFolder(), 0);
    EXPECT_EQ(fs->CreateFolder(), dupFNErr);
    EXPECT_EQ(InfoOf(Path("new folder")), 2);

    Wide name("renamed");
    ASSERT_EQ(fs->RenameFolder(name.get()), 0);
    // The object follows the rename, so later calls on it reach the new name.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); }), Path("renamed"));
    MakeFolders(Path("taken"));
    Wide taken("taken");
    // The new name belongs to another folder, which must not be replaced.
    EXPECT_EQ(fs->RenameFile(taken.get()), dupFNErr);
    EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); }), Path("renamed"))
        << "a failed rename leaves the object on the unchanged item";

    WriteFileBytes(Path("renamed/inside"), "x");
    // With 0 only an empty folder is removed, and "inside" makes it busy. With 1 the contents go
    // and the folder stays, so removing a full folder takes both calls, first 1 and then 0.
    EXPECT_EQ(fs->DeleteFolder(0), fBsyErr);
    EXPECT_EQ(fs->DeleteFolder(1), 0);
    EXPECT_TRUE(Exists(Path("renamed"))) << "contents only";
    EXPECT_FALSE(Exists(Path("renamed/inside")));
    EXPECT_EQ(fs->DeleteFolder(0), 0);
    EXPECT_FALSE(Exists(Path("renamed")));
    // After the delete the object still names the old place and reports that nothing is there.
    EXPECT_EQ(fs->DeleteFile(), fnfErr);

    InPtr<IOS_FileSystem> nowhere(On(Path("no/such/folder")));
    // Only the last folder of a path is created; missing parents are an error.
    EXPECT_EQ(nowhere->CreateFolder(), fnfErr);
}

TEST_F(FileSystem, CopyTakesBothForksAndReplacesWhatIsThere)
{
    WriteFileBytes(Path("doc"), "data");
    FSSpec spec;
    std::string colon = Colon(Path("doc"));
    // The colon path goes in with its length, as this call expects a counted text.
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
    short rf;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &rf), noErr);
    long count = 4;
    // Writes 4 bytes into the resource fork, which a copy of the data alone would lose.
    ASSERT_EQ(FSWrite(rf, &count, "rsrc"), noErr);
    FSClose(rf);
    MakeFolders(Path("to"));
    // The 12 old bytes are longer than the new 4, so leftovers of an overwrite without truncation
    // would show.
    WriteFileBytes(Path("to/copy"), "old contents");

    InPtr<IOS_FileSystem> source(On(Path("doc")));
    InPtr<IOS_FileSystem> folder(On(Path("to")));
    Wide copyName("copy");
    ASSERT_EQ(source->CopyFile(folder.operator->(), copyName.get()), 0);
    EXPECT_EQ(ReadBytes(Path("to/copy")), "data");
    InPtr<IOS_FileSystem> copy(On(Path("to/copy")));
    unsigned long long size = 0;
    ASSERT_EQ(copy->GetSize(size), 0);
    // GetSize adds both forks, 4 + 4.
    EXPECT_EQ(size, 8u) << "data and resource fork";

    MakeFolders(Path("tree/sub"));
    WriteFileBytes(Path("tree/sub/f"), "f");
    InPtr<IOS_FileSystem> tree(On(Path("tree")));
    // Without a new name the copy keeps the source's name, here "tree".
    ASSERT_EQ(tree->CopyFolder(folder.operator->(), nullptr), 0);
    EXPECT_EQ(ReadBytes(Path("to/tree/sub/f")), "f");
    EXPECT_EQ(tree->CopyFolder(tree.operator->(), nullptr), paramErr) << "never into itself";

    InPtr<IOS_FileSystem> missing(On(Path("missing")));
    EXPECT_EQ(missing->CopyFile(folder.operator->(), nullptr), fnfErr);
}

TEST_F(FileSystem, SizeDateTouchAndCurrentFolder)
{
    MakeFolders(Path("folder"));
    WriteFileBytes(Path("folder/f"), "12345");
    // Noon is chosen so that the calendar day stays the 1st in time zones less than 12 hours from
    // UTC.
    struct timespec times[2] = {{978350400, 0}, {978350400, 0}};   // 2001-01-01 12:00 UTC
    utimensat(AT_FDCWD, Path("folder/f").c_str(), times, 0);
    InPtr<IOS_FileSystem> file(On(Path("folder/f")));
    InPtr<IOS_FileSystem> folder(On(Path("folder")));
    // A starting value that is neither 0 nor 5 shows that both calls write the size.
    unsigned long long size = 99;
    EXPECT_EQ(folder->GetSize(size), 0);
    EXPECT_EQ(size, 0u) << "a folder has no size";
    EXPECT_EQ(file->GetSize(size), 0);
    EXPECT_EQ(size, 5u);

    InPtr<IOS_DateTime> date(ZIM_NewDateTimeObject());
    // A null date object is accepted and gives 0.
    EXPECT_EQ(file->GetModifyDate(nullptr), 0);
    ASSERT_EQ(file->GetModifyDate(date.operator->()), 0);
    long year = 0, month = 0, day = 0;
    ASSERT_EQ(date->GetDate(&year, &month, &day), 0);
    // Packs the date into one number, 2001 * 10000 + 1 * 100 + 1, so one comparison covers all
    // three parts.
    EXPECT_EQ(year * 10000 + month * 100 + day, 20010101);

    ASSERT_EQ(file->Touch(), 0);
    struct stat st;
    ASSERT_EQ(stat(Path("folder/f").c_str(), &st), 0);
    // One second of slack covers a file time stamped just before the clock moved on.
    EXPECT_GE(st.st_mtime, time(nullptr) - 1);

    // This changes the folder of the whole process, so relative paths after this line start there.
    ASSERT_EQ(file->SetCurDir(), 0) << "a file's folder";
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(std::string(cwd), Path("folder"));

    InPtr<IOS_FileSystem> missing(On(Path("missing")));
    EXPECT_EQ(missing->GetSize(size), fnfErr);
    EXPECT_EQ(missing->Touch(), fnfErr);
    EXPECT_EQ(missing->GetModifyDate(date.operator->()), fnfErr);
}

TEST_F(FileSystem, ChmodChangesTheItemItselfNotItsFolder)
{
    MakeFolders(Path("folder"));
    WriteFileBytes(Path("folder/f"), "x");
    chmod(Path("folder").c_str(), 0755);
    InPtr<IOS_FileSystem> file(On(Path("folder/f")));
    EXPECT_EQ(file->Chmod(0600), 0);
    struct stat st;
    ASSERT_EQ(stat(Path("folder/f").c_str(), &st), 0);
    // The mask drops the file-type bits from st_mode and leaves the permissions.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(stat(Path("folder").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the folder that holds the file keeps its bits";
    InPtr<IOS_FileSystem> missing(On(Path("folder/missing")));
    // A failure here is -1, not a File Manager code such as fnfErr.
    EXPECT_EQ(missing->Chmod(0600), -1);
}

// --- The walk ---

// Every entry of a walk as "relative-path info", checked against GetPath (colon) and
// GetFileName on the way.
class Walk : public FileSystem {
protected:
    // Walks a folder to its end and returns each entry as its path below that folder and its bits,
    // for example "s/c 1". The checks inside run at each step, so a test that calls this also
    // tests the names and paths along the way.
    std::vector<std::string> WalkAll(const std::string& folder, long mode, size_t limit = 100000)
    {
        std::vector<std::string> seen;
        InPtr<IOS_FileSystem> start(On(Path(folder)));
        // The walk runs on a clone, which also shows that a clone can be walked.
        InPtr<IOS_FileSystem> fs(start->Clone());
        EXPECT_EQ(fs->SetupIterator(mode), 0);
        long info = 0;
        // The limit ends the loop if a walk should go round in circles; the check for the end
        // below then fails.
        while (seen.size() < limit && fs->NextIterator(info) == 1) {
            Wide path, name;
            EXPECT_EQ(fs->GetPath(path.get(), kOSPathStyleColon), 0);
            EXPECT_EQ(fs->GetFileName(name.get()), 0);
            std::string candidate = path.utf8() + ":" + name.utf8();
            std::string full = Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); });
            // For a plain folder GetPath answers the folder itself, so adding the name would
            // repeat it. Files and applications give the folder around them, where path and name
            // join to the full path.
            if ((info & kOSInfoFolder) == 0 || (info & kOSInfoApplication) != 0) {
                EXPECT_EQ(candidate, Colon(full)) << "the disk search's candidate path";
            }
            // Cuts the start folder and the slash after it, hence the extra 1.
            seen.push_back(full.substr(Path(folder).size() + 1) + " " + std::to_string(info));
        }
        EXPECT_EQ(fs->NextIterator(info), 0) << "ended walks stay ended";
        EXPECT_EQ(info, 0);
        return seen;
    }
    void MakeSmallTree()
    {
        MakeFolders(Path("t/s"));
        WriteFileBytes(Path("t/a"), "");
        WriteFileBytes(Path("t/b"), "");
        WriteFileBytes(Path("t/s/c"), "");
        MakeBundle(Path("t/App.app"), "APPL", "QmRt");
        // The link leads back to the top of the tree, so a walk that followed it would not end.
        ASSERT_EQ(symlink(Path("t").c_str(), Path("t/s/loop").c_str()), 0);
    }
};

TEST_F(Walk, EveryModeWalksDepthFirstWithFoldersBeforeTheirContents)
{
    MakeSmallTree();
    // App.app comes first because names sort by byte value, capitals before small letters. Its 38
    // is folder, bundle and application together.
    const std::vector<std::string> bundleEntered = {
        "App.app 38", "App.app/Contents 2", "App.app/Contents/Info.plist 1", "App.app/Contents/MacOS 2",
        "App.app/Contents/MacOS/program 1", "a 1", "b 1", "s 2", "s/c 1", "s/loop 1"};
    const std::vector<std::string> bundleSkipped = {"App.app 38", "a 1", "b 1", "s 2", "s/c 1", "s/loop 1"};
    const std::vector<std::string> oneLevel = {"App.app 38", "a 1", "b 1", "s 2"};
    // The results show how the mode is read: bit 1 goes below the first level and bit 2 keeps the
    // walk out of bundles. Mode 2 equals mode 0, as nothing is entered without bit 1.
    EXPECT_EQ(WalkAll("t", 0), oneLevel);
    EXPECT_EQ(WalkAll("t", 2), oneLevel);
    EXPECT_EQ(WalkAll("t", 1), bundleEntered);
    EXPECT_EQ(WalkAll("t", 5), bundleEntered) << "the disk search's mode";
    EXPECT_EQ(WalkAll("t", 3), bundleSkipped);
}

TEST_F(Walk, LargeTreesComeWholeInBatchesAndInOrder)
{
    // Several hundred entries: one folder past a batch of 400, nested folders, links back up.
    MakeFolders(Path("big/wide"));
    // Counting from 1000 keeps the names equally long, so their sorted order is also their numeric
    // order.
    for (int i = 0; i < 450; ++i)
        WriteFileBytes(Path("big/wide/f" + std::to_string(1000 + i)), "");
    // A chain of 12 nested folders, each with a file and a link back to its parent.
    std::string nested = "deep";
    // The path grows by "/n" on each pass, from "deep" down to a folder eleven levels below it.
    for (int level = 0; level < 12; ++level, nested += "/n") {
        MakeFolders(Path("big/" + nested));
        WriteFileBytes(Path("big/" + nested + "/leaf"), "");
        // Each link points one folder up, so following it would list the same entries again.
        ASSERT_EQ(symlink("..", Path("big/" + nested + "/up").c_str()), 0);
    }
    // In walk order: a folder, its leaf, its subfolder with everything in it, then its link.
    std::vector<std::string> want;
    // Builds the expected order by the same recursion a depth-first walk makes. "leaf", "n" and
    // "up" are already in sorted order, so the link comes after all that lies below "n". Level 11
    // is the last of the 12 folders and has no subfolder.
    std::function<void(const std::string&, int)> expect = [&](const std::string& folder, int level) {
        want.push_back(folder + " 2");
        want.push_back(folder + "/leaf 1");
        if (level < 11)
            expect(folder + "/n", level + 1);
        want.push_back(folder + "/up 1");
    };
    expect("deep", 0);
    want.push_back("wide 2");
    for (int i = 0; i < 450; ++i)
        want.push_back("wide/f" + std::to_string(1000 + i) + " 1");
    std::vector<std::string> seen = WalkAll("big", 5);
    // Three entries for each of 12 nested folders, then "wide" and its 450 files, make 487. The
    // size is checked first because a difference there is easier to read than two long lists.
    EXPECT_EQ(seen.size(), want.size());
    EXPECT_EQ(seen, want);
}

// The name of the file after the one the walk stands at, while its folder's batch holds it:
// the next entry's own name when that is a file of the same folder in the same batch, and
// none at a folder, at the end of a folder or of a batch (a folder past 400 entries).
TEST_F(Walk, TheNextFileOfTheBatchIsNamedAhead)
{
    MakeFolders(Path("t/s"));
    MakeFolders(Path("t/wide"));
    WriteFileBytes(Path("t/a"), "");
    WriteFileBytes(Path("t/b"), "");
    WriteFileBytes(Path("t/s/c"), "");
    WriteFileBytes(Path("t/z"), "");
    for (int i = 0; i < 450; ++i)
        WriteFileBytes(Path("t/wide/f" + std::to_string(1000 + i)), "");
    InPtr<IOS_FileSystem> fs(On(Path("t")));
    // The look-ahead and the kinds-only switch belong to the implementing class, not to the
    // service's interface, so the test needs the concrete type.
    auto* walker = dynamic_cast<IMAC_FileSystem*>(fs.operator->());
    ASSERT_NE(walker, nullptr);
    // Set before the walk is started, so all its entries are read this way.
    walker->SetWalkKindsOnly(true);
    ASSERT_EQ(fs->SetupIterator(5), 0);
    std::vector<std::string> entries;  // relative path, then what was named ahead of it
    std::vector<std::string> ahead;
    long info = 0;
    while (entries.size() < 1000 && fs->NextIterator(info) == 1) {
        entries.push_back(walker->WalkEntryPath().substr(Path("t").size() + 1));
        // The argument counts from the current entry: 1 is the file after it, 0 the entry itself.
        // The pointer may be null, so it is turned into "-" before it is stored.
        const char* next = walker->WalkFileNameAhead(1);
        ahead.push_back(next != nullptr ? next : "-");
        const char* self = walker->WalkFileNameAhead(0);
        // A folder gives no name even for itself, and a file gives its last path component.
        EXPECT_EQ(self != nullptr ? std::string(self) : "-",
                  (info & kOSInfoFolder) != 0 ? "-" : entries.back().substr(entries.back().rfind('/') + 1));
        // An offset far beyond the batch must give null, not read past its end.
        EXPECT_EQ(walker->WalkFileNameAhead(100000), nullptr);
    }
    // Five entries before the files of "wide" (a, b, s, s/c and wide), then 450 files and z.
    ASSERT_EQ(entries.size(), 456u);
    const std::vector<std::string> head = {"a", "b", "s", "s/c", "wide", "wide/f1000"};
    // Only "a" and "wide/f1000" are followed by a file of their own folder. After "b" comes the
    // folder "s", and "s/c" is the last in its folder.
    const std::vector<std::string> headAhead = {"b", "-", "-", "-", "-", "f1001"};
    EXPECT_EQ(std::vector<std::string>(entries.begin(), entries.begin() + 6), head);
    EXPECT_EQ(std::vector<std::string>(ahead.begin(), ahead.begin() + 6), headAhead);
    // The wide folder's 400th file ends its first batch; its last ends the folder; z ends all.
    EXPECT_EQ(entries[5 + 399], "wide/f1399");
    EXPECT_EQ(ahead[5 + 398], "f1399");
    EXPECT_EQ(ahead[5 + 399], "-");
    EXPECT_EQ(ahead[5 + 400], "f1401");
    EXPECT_EQ(entries[455], "z");
    // Index 454 is f1449, the last file in "wide"; z follows it in the walk but lies in another
    // folder.
    EXPECT_EQ(ahead[454], "-");
    EXPECT_EQ(ahead[455], "-");
    // b, s, s/c, wide, the two batch ends and z.
    EXPECT_EQ(std::count(ahead.begin(), ahead.end(), "-"), 7);
}

TEST_F(Walk, WalksThatCannotStartSayWhy)
{
    WriteFileBytes(Path("file"), "");
    InPtr<IOS_FileSystem> missing(On(Path("missing")));
    // The start fails with the reason, and a step after a failed start simply reports the end.
    EXPECT_EQ(missing->SetupIterator(5), fnfErr);
    long info = 0;
    EXPECT_EQ(missing->NextIterator(info), 0);
    InPtr<IOS_FileSystem> file(On(Path("file")));
    // A file has nothing to list, which is a different error from a missing item.
    EXPECT_EQ(file->SetupIterator(5), errFSNotAFolder);
}

TEST_F(Walk, AFolderThatCannotBeOpenedYieldsNothingAndTheWalkGoesOn)
{
    MakeFolders(Path("t/a"));
    MakeFolders(Path("t/b/inner"));
    WriteFileBytes(Path("t/c"), "");
    InPtr<IOS_FileSystem> fs(On(Path("t")));
    ASSERT_EQ(fs->SetupIterator(1), 0);
    long info = 0;
    ASSERT_EQ(fs->NextIterator(info), 1);   // a; the batch already holds b and c
    // b goes away before the walk reaches it: it is still an entry of the batch read, but
    // it cannot be opened.
    ASSERT_EQ(rmdir(Path("t/b/inner").c_str()), 0);
    ASSERT_EQ(rmdir(Path("t/b").c_str()), 0);
    std::vector<std::string> rest;
    while (fs->NextIterator(info) == 1)
        rest.push_back(Ask([&](IOS_WString* o) { return fs->GetFileName(o); }) + " " + std::to_string(info));
    // b is reported from the batch as a folder, its contents are skipped without an error, and the
    // walk goes on to c.
    EXPECT_EQ(rest, (std::vector<std::string>{"b 2", "c 1"}));
}

TEST_F(Walk, ReleasingAnObjectMidWalkEndsEverything)
{
    MakeFolders(Path("t/a/b/c"));
    WriteFileBytes(Path("t/a/b/c/f"), "");
    IOS_FileSystem* fs = On(Path("t"));
    ASSERT_EQ(fs->SetupIterator(1), 0);
    long info;
    // Three steps reach a, a/b and a/b/c, so the release comes while the walk is several folders
    // deep and f is still to come.
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(fs->NextIterator(info), 1);
    fs->Release();   // the child chain and its iterators go with it (checked by the sanitizers)
}

// The descriptors this process holds: a walk that leaked one per folder would run a
// search over a large tree out of them.
long OpenDescriptors()
{
    // The count includes "." and ".." and the descriptor opendir itself uses. These are the same
    // at each call, so only differences between two counts have a meaning.
    long count = 0;
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr)
        return -1;
    while (readdir(fds) != nullptr)
        ++count;
    closedir(fds);
    return count;
}

TEST_F(Walk, EndedAndStoppedWalksLeaveNoDescriptorOpen)
{
    for (const char* folder : {"t/a/b/c", "t/a/d", "t/e/f"}) {
        MakeFolders(Path(folder));
        WriteFileBytes(Path(folder) + "/x", "");
    }
    // Taken after the tree is made and before the first walk, as the base for the comparisons
    // below.
    long before = OpenDescriptors();
    // Rejects the -1 that stands for an unreadable listing; otherwise the comparisons would match
    // -1 with -1 and prove nothing.
    ASSERT_GT(before, 0);
    for (long mode : {0L, 1L, 3L, 5L})
        EXPECT_FALSE(WalkAll("t", mode).empty()) << mode;
    EXPECT_EQ(OpenDescriptors(), before) << "after walks that ended";
    // The tree has 9 entries, so stopping after 1 to 6 leaves the walk unfinished each time, at
    // depths from one to four.
    for (int taken = 1; taken <= 6; ++taken) {
        IOS_FileSystem* fs = On(Path("t"));
        ASSERT_EQ(fs->SetupIterator(1), 0);
        long info;
        for (int i = 0; i < taken; ++i)
            ASSERT_EQ(fs->NextIterator(info), 1) << i;
        // The walk is not run to its end, so the release alone has to close the folders it still
        // holds.
        fs->Release();
        EXPECT_EQ(OpenDescriptors(), before) << "a walk stopped after " << taken << " entries";
    }
}

TEST_F(Walk, FactsBeyondTheKindOfAnEntryAreReadWhenAskedForMidWalk)
{
    MakeFolders(Path("t/folder"));
    WriteFileBytes(Path("t/locked"), "xyz");
    chmod(Path("t/locked").c_str(), 0444);
    WriteFileBytes(Path("t/linked"), "12345");
    // The second name lies in a subfolder, so the link count has to come from the file, not from
    // the folder being listed.
    ASSERT_EQ(link(Path("t/linked").c_str(), Path("t/folder/linked2").c_str()), 0);
    MakeBundle(Path("t/Tool.app"), "APPL", "QmRt");
    WriteFileBytes(Path("t/open"), "x");
    FSRef openRef;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("t/open").c_str()), &openRef, nullptr), noErr);
    FSIORefNum fork;
    // Kept open for the whole walk, so that "open" carries bit 16 when it is reached.
    ASSERT_EQ(FSOpenFork(&openRef, 0, nullptr, fsRdPerm, &fork), noErr);

    InPtr<IOS_FileSystem> fs(On(Path("t")));
    ASSERT_EQ(fs->SetupIterator(5), 0);
    std::map<std::string, long> asked;
    std::map<std::string, unsigned long long> sizes;
    long info = 0;
    while (fs->NextIterator(info) == 1) {
        std::string full = Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); });
        std::string entry = full.substr(Path("t").size() + 1);
        long all = -1;
        // Information is asked on the walking object itself and must describe the current entry,
        // not the folder the walk began in.
        EXPECT_EQ(fs->Information(all), 0) << entry;
        EXPECT_EQ(info, all) << entry << ": the walk hands back what Information says";
        asked[entry] = all;
        unsigned long long size = 99;
        EXPECT_EQ(fs->GetSize(size), 0) << entry;
        sizes[entry] = size;
        // The reference is resolved back to a path to show that it belongs to this entry.
        FSRef ref;
        ASSERT_EQ(fs->GetFSRef(&ref), 0) << entry;
        char path[4200];
        ASSERT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
        EXPECT_EQ(std::string(path), full);
        // A clone taken in the middle of a walk stands on the current entry, not on the start
        // folder.
        InPtr<IOS_FileSystem> clone(fs->Clone());
        EXPECT_EQ(Ask([&](IOS_WString* o) { return clone->GetFullPath(o, kOSPathStyleSlash); }), full);
        // Asking for all that leaves the walk's own answers as they were.
        if ((info & kOSInfoFolder) == 0) {
            EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetPath(o, kOSPathStyleColon); }) + ":" +
                          Ask([&](IOS_WString* o) { return fs->GetFileName(o); }),
                      Colon(full));
        }
    }
    const std::map<std::string, long> want = {
        {"Tool.app", 2 | 4 | 32}, {"Tool.app/Contents", 2}, {"Tool.app/Contents/Info.plist", 1},
        {"Tool.app/Contents/MacOS", 2}, {"Tool.app/Contents/MacOS/program", 1}, {"folder", 2},
        {"folder/linked2", 1 | 64}, {"linked", 1 | 64}, {"locked", 1 | 8}, {"open", 1 | 16},
    };
    EXPECT_EQ(asked, want);
    // Sizes are those of the entries themselves: "xyz" has 3 bytes, the linked name shares the 5
    // bytes of its file, and a folder gives 0.
    EXPECT_EQ(sizes["locked"], 3u);
    EXPECT_EQ(sizes["folder/linked2"], 5u);
    EXPECT_EQ(sizes["folder"], 0u);
    EXPECT_EQ(sizes["Tool.app/Contents/MacOS/program"], 2u);
    EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST_F(Walk, EveryEntryComesWithTheInformationBitsThatInformationGives)
{
    MakeFolders(Path("t/folder/deeper"));
    WriteFileBytes(Path("t/plain"), "x");
    WriteFileBytes(Path("t/locked"), "x");
    ASSERT_EQ(chmod(Path("t/locked").c_str(), 0444), 0);
    WriteFileBytes(Path("t/linked"), "x");
    ASSERT_EQ(link(Path("t/linked").c_str(), Path("t/folder/deeper/linked2").c_str()), 0);
    WriteFileBytes(Path("t/open"), "x");
    // Both locked and held open below, so two of the extra bits have to appear together, giving 1
    // + 8 + 16 = 25.
    WriteFileBytes(Path("t/folder/open locked"), "x");
    ASSERT_EQ(chmod(Path("t/folder/open locked").c_str(), 0444), 0);
    MakeBundle(Path("t/Tool.app"), "appl", "QmRt");
    MakeBundle(Path("t/Lib.bundle"), "BNDL", "QmRt");
    // 0555 has no write permission, so this program reports the locked bit while the one in
    // Tool.app does not.
    ASSERT_EQ(chmod(Path("t/Lib.bundle/Contents/MacOS/program").c_str(), 0555), 0);
    std::vector<FSIORefNum> forks;
    // One fork at the top level, one in a folder and one inside a bundle, so the open bit is
    // tested at each of these depths.
    for (const char* name : {"t/open", "t/folder/open locked", "t/Tool.app/Contents/Info.plist"}) {
        FSRef ref;
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(name).c_str()), &ref, nullptr), noErr);
        FSIORefNum fork = 0;
        ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdPerm, &fork), noErr) << name;
        forks.push_back(fork);
    }
    // The full answer for the tree. The expectations for the other modes are filtered from it
    // further down, so a change to the tree above has to be made only here and in the closed-fork
    // values.
    const std::map<std::string, long> every = {
        {"Lib.bundle", 2 | 4},
        {"Lib.bundle/Contents", 2},
        {"Lib.bundle/Contents/Info.plist", 1},
        {"Lib.bundle/Contents/MacOS", 2},
        {"Lib.bundle/Contents/MacOS/program", 1 | 8},
        {"Tool.app", 2 | 4 | 32},
        {"Tool.app/Contents", 2},
        {"Tool.app/Contents/Info.plist", 1 | 16},
        {"Tool.app/Contents/MacOS", 2},
        {"Tool.app/Contents/MacOS/program", 1},
        {"folder", 2},
        {"folder/deeper", 2},
        {"folder/deeper/linked2", 1 | 64},
        {"folder/open locked", 1 | 8 | 16},
        {"linked", 1 | 64},
        {"locked", 1 | 8},
        {"open", 1 | 16},
        {"plain", 1},
    };
    // What NextIterator hands back, what Information then says, and in which order. A walk
    // of kinds only hands back the kind and bundle bits and reads no status per entry.
    auto walk = [&](long mode, bool kindsOnly = false) {
        std::map<std::string, long> handed;
        std::vector<std::string> order;
        InPtr<IOS_FileSystem> fs(On(Path("t")));
        // The kinds-only switch is reached through the concrete class.
        auto* walker = dynamic_cast<IMAC_FileSystem*>(fs.operator->());
        EXPECT_NE(walker, nullptr);
        if (walker != nullptr)
            walker->SetWalkKindsOnly(kindsOnly);
        EXPECT_EQ(fs->SetupIterator(mode), 0);
        long info = -1;
        while (order.size() < 100 && fs->NextIterator(info) == 1) {
            std::string entry = Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); })
                                    .substr(Path("t").size() + 1);
            long asked = -1;
            EXPECT_EQ(fs->Information(asked), 0) << entry;
            // A kinds-only walk leaves out locked, open and linked, so 9 for "locked" is handed
            // back as 1. Information still gives the full 9, hence the mask on the expected side.
            EXPECT_EQ(info, kindsOnly ? asked & (1 | 2 | 4 | 32) : asked) << entry << " (mode " << mode << ")";
            handed[entry] = info;
            order.push_back(entry);
        }
        // Comparing whole paths works as a test for depth-first order because in this tree no name
        // extends a sibling's name with a character that sorts before '/'.
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << "depth-first, in listing order";
        return handed;
    };
    // The second pass hides the kinds in the folder listing, so each has to be looked up; the
    // results may not differ.
    for (bool hidden : {false, true}) {
        qm_testing::HideListingKinds(hidden);
        EXPECT_EQ(walk(5), every) << (hidden ? "kinds looked up" : "kinds from the listing");
        // Drops what lies inside the two bundles. The prefixes end in a slash, 11 and 9 characters
        // long, so the bundles themselves stay in the list.
        std::map<std::string, long> bundlesSkipped;
        for (const auto& [entry, bits] : every)
            if (entry.compare(0, 11, "Lib.bundle/") != 0 && entry.compare(0, 9, "Tool.app/") != 0)
                bundlesSkipped[entry] = bits;
        EXPECT_EQ(walk(3), bundlesSkipped);
        // A path without a slash is an entry of the top level.
        std::map<std::string, long> oneLevel;
        for (const auto& [entry, bits] : every)
            if (entry.find('/') == std::string::npos)
                oneLevel[entry] = bits;
        EXPECT_EQ(walk(0), oneLevel);
        // The mask keeps the file, folder, bundle and application bits.
        std::map<std::string, long> kinds;
        for (const auto& [entry, bits] : every)
            kinds[entry] = bits & (1 | 2 | 4 | 32);
        EXPECT_EQ(walk(5, true), kinds);
        // Skipping depends on the bundle bit, so a kinds-only walk still has to find out what is a
        // bundle.
        EXPECT_EQ(walk(3, true).count("Tool.app/Contents"), 0u) << "bundles skipped by their kind-only bits";
    }
    for (FSIORefNum fork : forks)
        EXPECT_EQ(FSCloseFork(fork), noErr);
    // Once the forks are closed the walk says so too.
    std::map<std::string, long> closed = every;
    closed["Tool.app/Contents/Info.plist"] = 1;
    closed["folder/open locked"] = 1 | 8;
    closed["open"] = 1;
    // The last pass of the loop left the kinds hidden, so this walk also looks them up.
    EXPECT_EQ(walk(1), closed);
}

TEST_F(Walk, ListingsThatDoNotTellKindsWalkTheSame)
{
    MakeSmallTree();
    // Without kinds in the listing the walk has to look at each entry, and that look must not
    // follow a link, or "loop" would become a folder.
    qm_testing::HideListingKinds(true);
    EXPECT_EQ(WalkAll("t", 5),
              (std::vector<std::string>{"App.app 38", "App.app/Contents 2", "App.app/Contents/Info.plist 1",
                                        "App.app/Contents/MacOS 2", "App.app/Contents/MacOS/program 1", "a 1",
                                        "b 1", "s 2", "s/c 1", "s/loop 1"}))
        << "the link back up is an entry, never a folder";
    EXPECT_EQ(WalkAll("t", 3), (std::vector<std::string>{"App.app 38", "a 1", "b 1", "s 2", "s/c 1", "s/loop 1"}));
}

TEST_F(Walk, AnEntryGoneAfterItsBatchIsStillNamedButNoLongerResolves)
{
    MakeFolders(Path("t"));
    for (const char* name : {"a", "b", "c"})
        WriteFileBytes(Path(std::string("t/") + name), "x");
    InPtr<IOS_FileSystem> fs(On(Path("t")));
    ASSERT_EQ(fs->SetupIterator(5), 0);
    long info = 0;
    ASSERT_EQ(fs->NextIterator(info), 1);   // a; the batch already holds b and c
    // Deleted after the batch was read and before the walk gets to it.
    ASSERT_EQ(unlink(Path("t/b").c_str()), 0);
    ASSERT_EQ(fs->NextIterator(info), 1);
    // The step still succeeds, with the kind alone, as there is no longer a file to read further
    // facts from.
    EXPECT_EQ(info, kOSInfoFile);
    // Name and folder come from what the walk holds, so they still answer; the calls below that
    // need the item itself give fnfErr.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetFileName(o); }), "b");
    EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetPath(o, kOSPathStyleColon); }), Colon(Path("t")));
    long all = -1;
    EXPECT_EQ(fs->Information(all), fnfErr);
    EXPECT_EQ(all, 0);
    FSRef ref;
    EXPECT_EQ(fs->GetFSRef(&ref), fnfErr);
    unsigned long long size = 7;
    EXPECT_EQ(fs->GetSize(size), fnfErr);
    // The missing entry does not end the walk.
    ASSERT_EQ(fs->NextIterator(info), 1);
    EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetFileName(o); }), "c");
    EXPECT_EQ(fs->Information(all), 0);
    EXPECT_EQ(all, kOSInfoFile);
    EXPECT_EQ(fs->NextIterator(info), 0);
}

TEST_F(Walk, EntriesOfTheRootFolderJoinItWithOneSlash)
{
    // One level of the root, read only: every entry as "/" and its name, in listing order.
    std::vector<std::string> want;
    if (DIR* dir = opendir("/")) {
        while (dirent* d = readdir(dir)) {
            std::string name = d->d_name;
            // Names that begin with "._" are left out of the expected list, as the walk does not
            // hand them out.
            if (name != "." && name != ".." && name.compare(0, 2, "._") != 0)
                want.push_back("/" + name);
        }
        closedir(dir);
    }
    // readdir gives no order, while the walk is expected in byte order.
    std::sort(want.begin(), want.end());
    ASSERT_FALSE(want.empty());
    InPtr<IOS_FileSystem> fs(On("/"));
    ASSERT_EQ(fs->SetupIterator(0), 0);
    std::vector<std::string> seen;
    long info = 0;
    // One more than expected is allowed, so a surplus entry shows up in the comparison and an
    // endless walk still stops.
    while (seen.size() < want.size() + 1 && fs->NextIterator(info) == 1) {
        std::string full = Ask([&](IOS_WString* o) { return fs->GetFullPath(o, kOSPathStyleSlash); });
        seen.push_back(full);
        // A plain folder's GetPath is the folder itself; files and applications here lie in "/".
        std::string folder = (info & kOSInfoFolder) != 0 && (info & kOSInfoApplication) == 0 ? full : "/";
        EXPECT_EQ(Ask([&](IOS_WString* o) { return fs->GetPath(o, kOSPathStyleColon); }), Colon(folder)) << full;
    }
    // Also proves the joining: an entry must read "/name", not "//name".
    EXPECT_EQ(seen, want);
}

// --- Relative paths ---

TEST(RelativePaths, Abs2relAndRel2abs)
{
    struct Case {
        const char* path;
        const char* base;
        const char* relative;
    };
    // Common leading components are dropped and each remaining one of the base becomes "..": from
    // "/a/x", "/a/b/c" is "../b/c". Whole components are compared, so "/a/bc" is not inside
    // "/a/b". A slash at the end counts for the path, giving "./", but not for the base, and a
    // path that is already relative comes back as it is.
    const Case toRelative[] = {
        {"/a/b/c", "/a/x", "../b/c"}, {"/a/b", "/a/b/", "."},   {"/a/b/", "/a/b", "./"},
        {"/a/b/c", "/a/b", "c"},      {"/a/b", "/a/b/c", ".."}, {"/a/bc", "/a/b", "../bc"},
        {"/", "/", "."},              {"/a", "/", "a"},         {"/", "/a", ".."},
        {"rel/x", "/a", "rel/x"},     {"/x/y", "/a/b/c", "../../../x/y"},
    };
    for (const Case& c : toRelative) {
        char out[64];
        ASSERT_NE(abs2rel(c.path, c.base, out, sizeof out), nullptr) << c.path << " from " << c.base;
        EXPECT_STREQ(out, c.relative) << c.path << " from " << c.base;
    }
    // Here the first field is the relative path and the third the expected absolute one. Going up
    // stops at the root, a closing slash is kept, and an absolute path ignores the base.
    const Case toAbsolute[] = {
        {"../d", "/a/b", "/a/d"}, {".", "/a/b/", "/a/b"}, {"./", "/a/b", "/a/b/"}, {"..", "/a/b", "/a"},
        {"../", "/a/b", "/a/"},   {"../..", "/a", "/"},   {"./x/y", "/a", "/a/x/y"}, {"/abs", "/a", "/abs"},
        {"x", "/", "/x"},
    };
    for (const Case& c : toAbsolute) {
        char out[64];
        ASSERT_NE(rel2abs(c.path, c.base, out, sizeof out), nullptr) << c.path << " from " << c.base;
        EXPECT_STREQ(out, c.relative) << c.path << " from " << c.base;
    }
    // Eight bytes are enough for short answers only, which the last two calls rely on.
    char out[8];
    // Cleared first, so the code read next must come from the call.
    errno = 0;
    // A base that is not absolute cannot be used, and neither can a buffer of size 0; both count
    // as bad arguments.
    EXPECT_EQ(abs2rel("/a", "rel", out, sizeof out), nullptr);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(abs2rel("/a", "/b", out, 0), nullptr);
    EXPECT_EQ(errno, EINVAL);
    // A buffer of one byte is a valid argument but too small for "../a" with its terminator, which
    // gives the other code.
    EXPECT_EQ(abs2rel("/a", "/b", out, 1), nullptr);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(abs2rel("/a/very/long/path", "/b", out, sizeof out), nullptr);
    EXPECT_EQ(errno, ERANGE);
    EXPECT_EQ(rel2abs("x", "/a/long/base", out, sizeof out), nullptr);
    EXPECT_EQ(errno, ERANGE);
}

TEST_F(FileSystem, RelativeAndAbsolutePathsRoundTrip)
{
    MakeFolders(Path("a/b"));
    MakeFolders(Path("a/x/in"));
    WriteFileBytes(Path("a/b/f.tif"), "x");
    InPtr<IOS_FileSystem> from(On(Path("a/x")));
    Wide target(Path("a/b/f.tif"));
    // A leading colon marks a relative path and each further one goes up a folder: "::b:f.tif"
    // leaves "x" for "a" and goes down into "b".
    EXPECT_EQ(Ask([&](IOS_WString* o) { return from->AbsoluteToRelative(o, target.get(), nullptr); }), "::b:f.tif");
    InPtr<IOS_FileSystem> other(On(Path("a/x/in")));
    // With no text given, the target is taken from the second object.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return from->AbsoluteToRelative(o, nullptr, other.operator->()); }), ":in");
    // With neither text nor object there is no target, and the call fails with its own code.
    EXPECT_EQ(Ask([&](IOS_WString* o) { return from->AbsoluteToRelative(o, nullptr, nullptr); }), "#29007");

    struct Case {
        const char* relative;
        std::string absolute;
    };
    // Colon and slash forms are both understood. ":" is the folder itself and "::" its parent, and
    // the target need not exist, as "in/deeper" shows.
    const Case cases[] = {
        {"::b:f.tif", Path("a/b/f.tif")}, {"../b/f.tif", Path("a/b/f.tif")}, {":in", Path("a/x/in")},
        {":", Path("a/x")},               {"::", Path("a")},                 {"in/deeper", Path("a/x/in/deeper")},
    };
    for (const Case& c : cases) {
        Wide relative(c.relative);
        // The answer is in colon form whichever form went in.
        EXPECT_EQ(Ask([&](IOS_WString* o) { return from->RelativeToAbsolute(o, relative.get()); }), Colon(c.absolute))
            << c.relative;
    }
    // An absolute path is recognised and not joined to the folder.
    Wide absolute(Colon(Path("a/b")));
    EXPECT_EQ(Ask([&](IOS_WString* o) { return from->RelativeToAbsolute(o, absolute.get()); }), Colon(Path("a/b")));
}

// --- Choosers ---

TEST_F(FileSystem, ChoosersAnswerWithColonPathsAndACancelLeavesThemEmpty)
{
    MakeFolders(Path("one"));
    MakeFolders(Path("two"));
    WriteFileBytes(Path("a.tif"), "");
    WriteFileBytes(Path("b.tif"), "");
    InPtr<IOS_FileSystem> fs(ZIM_NewFileSystemObject());
    Wide title("Pick pictures"), filter("Pictures (*.tif)|*.tif|$TIFF");

    // The answers are queued before the calls and used up in the same order, one for each chooser
    // shown.
    qm_testing::QueueChooserChoice({Path("a.tif")});
    qm_testing::QueueChooserChoice({Path("a.tif"), Path("b.tif")});
    qm_testing::QueueChooserCancel();
    // Old text shows that the chooser's answer replaces what the string held.
    Wide out("stale");
    EXPECT_EQ(fs->SelectFile(out.get(), title.get(), filter.get(), 0), 1);
    EXPECT_EQ(out.utf8(), Colon(Path("a.tif")));
    EXPECT_EQ(fs->SelectFile(out.get(), title.get(), filter.get(), 1), 1);
    // With several files allowed each path ends in a carriage return, the last one too; a single
    // choice has none.
    EXPECT_EQ(out.utf8(), Colon(Path("a.tif")) + "\r" + Colon(Path("b.tif")) + "\r");
    // The return value does not tell a cancel from a choice here, so a caller has to look at the
    // text.
    EXPECT_EQ(fs->SelectFile(out.get(), title.get(), filter.get(), 0), 1) << "set up: 1, also when cancelled";
    EXPECT_EQ(out.utf8(), "") << "a cancel leaves nothing chosen";

    qm_testing::QueueChooserChoice({Path("one"), Path("two")});
    EXPECT_EQ(fs->SelectFolder(out.get(), title.get()), 1);
    EXPECT_EQ(out.utf8(), Colon(Path("one")) + "\r" + Colon(Path("two")) + "\r");
    // The folder chooser does report a cancel with 0, unlike SelectFile.
    EXPECT_EQ(fs->SelectFolder(out.get(), title.get()), 0) << "no answer: cancelled";
    EXPECT_EQ(out.utf8(), "");

    Wide proposed("untitled.txt");
    qm_testing::QueueChooserSave(Path("one"), "a/b.txt");
    EXPECT_EQ(fs->AskForFile(out.get(), title.get(), proposed.get(), filter.get()), 1);
    // The typed name is joined to the folder unchanged; its '/' is part of the name, not a
    // separator.
    EXPECT_EQ(out.utf8(), Colon(Path("one")) + ":a/b.txt");
    qm_testing::QueueChooserCancel();
    EXPECT_EQ(fs->AskForFile(out.get(), title.get(), proposed.get(), filter.get()), 0);

    // Three file choosers, two folder choosers and two save choosers. Index 3 below is thus the
    // first folder chooser and index 5 the first save chooser.
    ASSERT_EQ(qm_testing::ChooserCount(), 7);
    const qm_testing::ShownChooser* first = qm_testing::ChooserAt(0);
    EXPECT_EQ(first->title, "Pick pictures");
    EXPECT_EQ(first->modality, kWindowModalityAppModal);
    EXPECT_NE(first->optionFlags & kNavAllowOpenPackages, 0u) << "packages can be browsed";
    EXPECT_NE(first->optionFlags & kNavNoTypePopup, 0u);
    EXPECT_EQ(qm_testing::ChooserAt(3)->optionFlags & kNavAllowPreviews, 0u) << "no previews for folders";
    EXPECT_EQ(qm_testing::ChooserAt(5)->proposedName, "untitled.txt");
    // Each chooser has been disposed of, the cancelled ones included.
    EXPECT_EQ(qm_testing::LiveChooserCount(), 0);
}

TEST(ChooserFilter, ShowsFoldersAndEveryFileReference)
{
    FSRef ref = {};
    // A file reference is shown although both it and the info record are blank.
    AEDesc item;
    ASSERT_EQ(AECreateDesc(typeFSRef, &ref, sizeof ref, &item), noErr);
    NavFileOrFolderInfo info = {};
    EXPECT_TRUE(IMAC_FileSystem::MACOS_FILESYSTEM_FOLDER_FILTER_PROC(&item, &info, nullptr, 0));
    // Disposed before item is filled again, as the next AECreateDesc would overwrite the only
    // handle to its data.
    AEDisposeDesc(&item);
    FSSpec spec = {};
    // The name is a Pascal string: its length, 5, comes first, then the characters without a
    // terminator.
    spec.name[0] = 5;
    memcpy(spec.name + 1, "a.tif", 5);
    ASSERT_EQ(AECreateDesc(typeFSS, &spec, sizeof spec, &item), noErr);
    // The same item is shown first as a folder and then as a file, so only the info record differs
    // between the two calls.
    info.isFolder = true;
    EXPECT_TRUE(IMAC_FileSystem::MACOS_FILESYSTEM_FOLDER_FILTER_PROC(&item, &info, nullptr, 0));
    info.isFolder = false;
    // The module's suffix and type lists are empty: nothing filters, so a file with only its
    // classic type set is shown too, though the type test alone admits no type.
    info.finderInfo.fdType = 0x54494646;
    EXPECT_TRUE(IMAC_FileSystem::MACOS_FILESYSTEM_FOLDER_FILTER_PROC(&item, &info, nullptr, 0));
    EXPECT_FALSE(IMAC_FileSystem::MACOS_FILESYSTEM_TEST_FORTYPE(0x54494646));
    AEDisposeDesc(&item);
}

}  // namespace
