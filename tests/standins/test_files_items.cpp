// The File Manager stand-in's calls on items by reference (create, rename, delete), the fork
// calls with 64-bit positions, and the helpers that copy and delete trees and bump dates —
// above all that copying and deleting never follow a link out of the tree they were given.
#include "files_test_support.h"

#include <CoreServices/MoreFilesX.h>

#include <sys/time.h>

#include <algorithm>

namespace {

using qm_test::Exists;
using files_test::FilesTest;
using files_test::kTEXT;
using files_test::kZIM2;
using qm_test::MakeFolders;
using qm_test::ReadFileBytes;
using qm_test::WriteFileBytes;

// Checks the calls on references and catalog trees by their effect on disk as much as by their
// result codes. Tests build the scene with POSIX calls such as chmod, symlink and mkfifo, take a
// reference to an item that exists by then, make the call, and look at the folder again without
// following links. Names go in as 16-bit units, one for each ASCII character. A pair of helpers
// writes and later checks a file with data, type, creator and resource fork, which shows whether
// side information came along. Two copy tests run twice, with that information kept in attributes
// and in side files.
std::vector<UniChar> U(const std::string& ascii)
{
    return std::vector<UniChar>(ascii.begin(), ascii.end());
}

class Items : public FilesTest {
protected:
    // The item must exist. A failure is recorded here but does not stop the test, which then goes
    // on with a reference that was not filled in.
    FSRef Ref(const std::string& relative)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(relative).c_str()), &ref, nullptr), noErr)
            << relative;
        return ref;
    }
    static std::string PathOf(const FSRef& ref)
    {
        char path[4200];
        EXPECT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
        return path;
    }
    // Without a name the copy keeps that of the source, which the call is told by zero units and a
    // null pointer. The last argument is null because the tests look the copy up by path instead
    // of taking its reference.
    OSErr Copy(const std::string& source, const std::string& folder, const char* name = nullptr)
    {
        FSRef from = Ref(source), to = Ref(folder);
        std::vector<UniChar> units = name != nullptr ? U(name) : std::vector<UniChar>();
        return FSCopyObject(&from, &to, units.size(), name != nullptr ? units.data() : nullptr, nullptr);
    }
    // Gives the permission bits of the item itself, not of what a link leads to. A missing item
    // gives 0, so it fails against any real mode expected.
    static mode_t ModeOf(const std::string& path)
    {
        struct stat st;
        return lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    static std::string LinkOf(const std::string& path)
    {
        char target[4096];
        ssize_t n = readlink(path.c_str(), target, sizeof target);
        // readlink adds no terminating zero, so the string is built from the returned length. The
        // marker text for a failure cannot be mistaken for a target the tests use.
        return n < 0 ? std::string("<no link>") : std::string(target, static_cast<size_t>(n));
    }
    // Names in a folder, side files included, bytewise.
    static std::vector<std::string> RawNames(const std::string& folder) { return qm_test::FolderNames(folder); }
    // A file with data, a resource fork and Finder information, through the File Manager.
    void MakeRichFile(const std::string& relative)
    {
        WriteFileBytes(Path(relative), "data bytes");
        FSSpec spec = Spec(Path(relative));
        FInfo info = {};
        info.fdType = kTEXT;
        info.fdCreator = kZIM2;
        // The data file has to be there before type and creator can be set on it. An ASSERT that
        // fails in this helper leaves only the helper, and the calling test runs on.
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
        short fork;
        ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &fork), noErr);
        // The length of "resource fork": 8 + 1 + 4.
        long count = 13;
        ASSERT_EQ(FSWrite(fork, &count, "resource fork"), noErr);
        ASSERT_EQ(FSClose(fork), noErr);
    }
    void ExpectRichFile(const std::string& relative)
    {
        EXPECT_EQ(ReadFileBytes(Path(relative)), "data bytes");
        FSSpec spec = Spec(Path(relative));
        FInfo info = {};
        ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
        EXPECT_EQ(info.fdType, kTEXT);
        EXPECT_EQ(info.fdCreator, kZIM2);
        short fork;
        ASSERT_EQ(FSpOpenRF(&spec, fsRdPerm, &fork), noErr);
        char buf[32] = {};
        long count = sizeof buf;
        // The buffer asks for 32 bytes and 13 are there, so eofErr is the right answer. It also
        // shows that nothing follows the expected text.
        EXPECT_EQ(FSRead(fork, &count, buf), eofErr);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(count)), "resource fork");
        FSClose(fork);
    }
};

// --- Items by reference ---

TEST_F(Items, CreateRenameAndDeleteByReference)
{
    FSRef root = Ref(".");
    std::vector<UniChar> name = U("a/b");   // '/' as the user sees ':'
    FSRef file;
    ASSERT_EQ(FSCreateFileUnicode(&root, name.size(), name.data(), kFSCatInfoNone, nullptr, &file, nullptr), noErr);
    // The slash in the given name is stored as a colon on disk, since a slash would separate
    // folders there.
    EXPECT_EQ(PathOf(file), Path("a:b"));
    // The second attempt passes null for the new reference, which a caller may do when it is not
    // wanted.
    EXPECT_EQ(FSCreateFileUnicode(&root, name.size(), name.data(), kFSCatInfoNone, nullptr, nullptr, nullptr),
              dupFNErr);
    std::vector<UniChar> folderName = U("sub");
    FSRef folder;
    UInt32 dirID = 0;
    ASSERT_EQ(FSCreateDirectoryUnicode(&root, folderName.size(), folderName.data(), kFSCatInfoNone, nullptr, &folder,
                                       nullptr, &dirID),
              noErr);
    EXPECT_EQ(static_cast<long>(dirID), DirIdOf(Path("sub")));
    EXPECT_EQ(ModeOf(Path("sub")), 0755u);

    // Renaming never goes over another item.
    std::vector<UniChar> taken = U("sub");
    FSRef renamed;
    // A plain rename on disk could replace what has the new name; here the call has to refuse and
    // leave the file where it was.
    EXPECT_EQ(FSRenameUnicode(&file, taken.size(), taken.data(), kTextEncodingUnknown, &renamed), dupFNErr);
    EXPECT_TRUE(Exists(Path("a:b")));
    std::vector<UniChar> fresh = U("c.txt");
    ASSERT_EQ(FSRenameUnicode(&file, fresh.size(), fresh.data(), kTextEncodingUnknown, &renamed), noErr);
    // The reference handed back leads to the new name, and the rest of the test goes on with it.
    EXPECT_EQ(PathOf(renamed), Path("c.txt"));
    EXPECT_FALSE(Exists(Path("a:b")));

    WriteFileBytes(Path("sub/inside"), "x");
    // The same code as for a file in use. The reference is still good, only the content stands in
    // the way.
    EXPECT_EQ(FSDeleteObject(&folder), fBsyErr) << "a folder that holds anything";
    // Taking away the write bits is what locks a file here, and the lock stops renaming as well as
    // deleting.
    chmod(Path("c.txt").c_str(), 0444);
    std::vector<UniChar> other = U("d");
    EXPECT_EQ(FSRenameUnicode(&renamed, other.size(), other.data(), kTextEncodingUnknown, nullptr), fLckdErr);
    EXPECT_EQ(FSDeleteObject(&renamed), fLckdErr);
    chmod(Path("c.txt").c_str(), 0644);
    EXPECT_EQ(FSDeleteObject(&renamed), noErr);
    // The reference outlives its item, so a second delete must find nothing and not act on
    // something else.
    EXPECT_EQ(FSDeleteObject(&renamed), fnfErr);
}

TEST_F(Items, NamesThatCannotBeFileNamesAreRefused)
{
    FSRef root = Ref(".");
    // In turn: no units, the two names that mean folders on disk, a zero inside the name, half a
    // surrogate pair that has no valid encoding, and 256 units, one over the limit of 255.
    const std::vector<std::vector<UniChar>> bad = {
        {}, U("."), U(".."), {'a', 0, 'b'}, {0xD800, 'x'}, std::vector<UniChar>(256, 'n')};
    for (const auto& name : bad) {
        EXPECT_EQ(FSCreateFileUnicode(&root, name.size(), name.data(), kFSCatInfoNone, nullptr, nullptr, nullptr),
                  bdNamErr)
            << name.size() << " units";
    }
    // None of the refused calls may leave a file behind, not even under a shortened or altered
    // name.
    EXPECT_EQ(RawNames(mRoot), std::vector<std::string>{});
}

TEST_F(Items, DeletingALinkLeavesWhatItLeadsTo)
{
    MakeFolders(Path("target"));
    WriteFileBytes(Path("target/keep"), "x");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("link").c_str()), 0);
    // The reference must stand for the link itself. If it were resolved to the folder, the delete
    // would meet a folder with a file in it.
    FSRef link = Ref("link");
    EXPECT_EQ(FSDeleteObject(&link), noErr);
    EXPECT_FALSE(Exists(Path("link")));
    EXPECT_EQ(ReadFileBytes(Path("target/keep")), "x");
}

TEST_F(Items, RenamingAFileTakesItsSideFileAlong)
{
    qm_testing::ForceAppleDouble(true);
    MakeRichFile("doc");
    // Makes sure the side file is really in use. Without it the test would pass with attributes
    // and say nothing about the rename.
    ASSERT_TRUE(Exists(Path("._doc")));
    FSRef ref = Ref("doc");
    std::vector<UniChar> name = U("renamed");
    ASSERT_EQ(FSRenameUnicode(&ref, name.size(), name.data(), kTextEncodingUnknown, nullptr), noErr);
    EXPECT_FALSE(Exists(Path("._doc")));
    // The side file is gone under the old name, and type, creator and fork can be read under the
    // new one, so it was moved and not dropped.
    ExpectRichFile("renamed");
}

// --- Fork calls with positions ---

TEST_F(Items, ForkCallsReadAndWriteAtPositionsAndReportTheRealCount)
{
    WriteFileBytes(Path("f"), "0123456789");
    FSRef ref = Ref("f");
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&ref, 0, nullptr, fsRdWrPerm, &fork), noErr);
    char buf[16] = {};
    // Starts at a wrong count, so the call has to fill it in even when it returns an error.
    ByteCount done = 99;
    // From 7, eight bytes are asked for and only 7, 8 and 9 exist. The count is 3 and the mark
    // ends at 10.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 7, 8, buf, &done), eofErr);
    EXPECT_EQ(done, 3u) << "the tail that was there";
    EXPECT_EQ(std::string(buf, done), "789");
    SInt64 position = -1;
    EXPECT_EQ(FSGetForkPosition(fork, &position), noErr);
    EXPECT_EQ(position, 10);
    // Starting past the end counts as reaching it, with no bytes read. A start before 0 is a
    // different error, posErr.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 20, 4, buf, &done), eofErr);
    EXPECT_EQ(done, 0u);
    EXPECT_EQ(FSReadFork(fork, fsFromStart, -1, 4, buf, &done), posErr);

    // Writing may start past the end, unlike reading. The fork had 10 bytes and grows to 12 + 2 =
    // 14.
    EXPECT_EQ(FSWriteFork(fork, fsFromStart, 12, 2, "AB", &done), noErr);
    EXPECT_EQ(done, 2u);
    SInt64 size = 0;
    EXPECT_EQ(FSGetForkSize(fork, &size), noErr);
    EXPECT_EQ(size, 14);
    // The write left the mark at 14, beyond the new end, so it has to come back to 4.
    EXPECT_EQ(FSSetForkSize(fork, fsFromStart, 4), noErr);
    EXPECT_EQ(FSGetForkPosition(fork, &position), noErr);
    EXPECT_EQ(position, 4) << "the mark follows a shorter end";
    // One before the end at 4 is position 3, which holds '3'.
    EXPECT_EQ(FSSetForkPosition(fork, fsFromLEOF, -1), noErr);
    EXPECT_EQ(FSReadFork(fork, fsAtMark, 0, 1, buf, &done), noErr);
    EXPECT_EQ(buf[0], '3');
    EXPECT_EQ(FSCloseFork(fork), noErr);
    EXPECT_EQ(ReadFileBytes(Path("f")), "0123");
    // A closed number is refused and the count reset, so the 1 from the last good read does not
    // linger.
    EXPECT_EQ(FSReadFork(fork, fsFromStart, 0, 1, buf, &done), rfNumErr);
    EXPECT_EQ(done, 0u);
}

// --- Copying ---

class CopyBothWays : public Items, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // The base fixture is set up first; the choice of storage then holds for the files the
        // test makes.
        Items::SetUp();
        qm_testing::ForceAppleDouble(GetParam());
    }
};

TEST_P(CopyBothWays, CopiesDataResourceForkFinderInfoPermissionsAndDate)
{
    MakeFolders(Path("to"));
    MakeRichFile("doc");
    // A fixed second long past, so a copy that merely got the time of its making cannot pass.
    struct timespec times[2] = {{978307200, 0}, {978307200, 0}};
    utimensat(AT_FDCWD, Path("doc").c_str(), times, 0);
    // Date and lock come after the file is complete: writing the fork needs write access, and
    // changing permissions does not touch the modification date.
    chmod(Path("doc").c_str(), 0444);
    // The source is read only, and still its copy must receive fork, type and date before it ends
    // up read only too.
    ASSERT_EQ(Copy("doc", "to"), noErr);
    ASSERT_EQ(Copy("doc", "to", "other name"), noErr);
    for (const char* copy : {"to/doc", "to/other name"}) {
        ExpectRichFile(copy);
        EXPECT_EQ(ModeOf(Path(copy)), 0444u) << "a locked file gives a locked copy";
        struct stat st;
        ASSERT_EQ(stat(Path(copy).c_str(), &st), 0);
        EXPECT_EQ(st.st_mtime, 978307200);
    }
    std::vector<std::string> names = RawNames(Path("to"));
    // The names are listed as they are on disk, side files included, so a temporary file left over
    // from either way of storing would be found.
    for (const std::string& name : names)
        EXPECT_EQ(name.find(".qmcopy"), std::string::npos) << "no temporary copy left: " << name;
}

TEST_P(CopyBothWays, ReplacingAFileLeavesNoStaleSideInformation)
{
    MakeFolders(Path("to"));
    // The file to be replaced is rich and the new one plain, the case in which old information
    // could survive next to new data.
    MakeRichFile("to/doc");    // the old one has Finder information and a fork
    WriteFileBytes(Path("doc"), "plain");
    ASSERT_EQ(Copy("doc", "to"), noErr);
    EXPECT_EQ(ReadFileBytes(Path("to/doc")), "plain");
    FSSpec spec = Spec(Path("to/doc"));
    FInfo info = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 0u) << "the replaced file's type must not carry over";
}

// False keeps the extra information in attributes, true in side files. The copy rules must come
// out the same.
INSTANTIATE_TEST_SUITE_P(AttributesAndSideFiles, CopyBothWays, ::testing::Values(false, true));

TEST_F(Items, CopiedFoldersKeepLinksAsLinksAndNeverReachOutside)
{
    MakeFolders(Path("outside"));
    WriteFileBytes(Path("outside/secret"), "not to be copied");
    MakeFolders(Path("tree/sub/deeper"));
    WriteFileBytes(Path("tree/sub/deeper/leaf"), "leaf");
    // Leads out of the tree by an absolute path. Following it would copy the file named secret
    // into the destination.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("tree/sub/out").c_str()), 0);
    // Following this one would lead back to the parent and never end.
    ASSERT_EQ(symlink("..", Path("tree/sub/up").c_str()), 0);   // a loop back into the tree
    // Differs from the 0755 that new folders get, so the copy must have taken the mode from the
    // source.
    chmod(Path("tree/sub").c_str(), 0750);
    MakeFolders(Path("dest"));

    ASSERT_EQ(Copy("tree", "dest"), noErr);
    EXPECT_EQ(ReadFileBytes(Path("dest/tree/sub/deeper/leaf")), "leaf");
    // The link is copied with its text unchanged, so it still names the original outside folder
    // and not a place in the copy.
    EXPECT_EQ(LinkOf(Path("dest/tree/sub/out")), Path("outside"));
    EXPECT_EQ(LinkOf(Path("dest/tree/sub/up")), "..");
    EXPECT_EQ(ModeOf(Path("dest/tree/sub")), 0750u);
    EXPECT_EQ(RawNames(Path("dest/tree/sub")), (std::vector<std::string>{"deeper", "out", "up"}));
    EXPECT_EQ(RawNames(Path("outside")), std::vector<std::string>{"secret"});
}

TEST_F(Items, CopyRefusesToLandInsideItselfOrToReplaceItsOwnFolder)
{
    MakeFolders(Path("a/b/c"));
    WriteFileBytes(Path("a/b/c/f"), "f");
    // Each row copies source into folder, under name if there is one. The refusals come first and
    // the one that succeeds last, so the check after the loop shows the source came through all of
    // them.
    struct Case {
        const char* source;
        const char* folder;
        const char* name;
        OSErr want;
    };
    // Folder "a" with the name "b" means the target a/b, which holds a/b/c. Replacing it would
    // delete the source, so the call must refuse, for a folder and for a file two levels down
    // alike.
    const Case cases[] = {
        {"a", "a", nullptr, paramErr},          // into itself
        {"a", "a/b/c", nullptr, paramErr},      // into its own subtree
        {"a/b/c/f", "a/b/c", nullptr, paramErr},  // onto itself
        {"a/b/c", "a", "b", paramErr},          // would replace the folder that holds the source
        {"a/b/c/f", "a", "b", paramErr},
        {"a/b/c", "a", "copy", noErr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Copy(c.source, c.folder, c.name), c.want) << c.source << " into " << c.folder;
    EXPECT_EQ(ReadFileBytes(Path("a/b/c/f")), "f");
    EXPECT_EQ(ReadFileBytes(Path("a/copy/f")), "f");
}

TEST_F(Items, AFailedCopyLeavesTheDestinationAsItWas)
{
    MakeFolders(Path("src/in"));
    WriteFileBytes(Path("src/in/a"), "new");
    // A pipe is neither file, folder nor link, so the copy fails inside the tree, at a point where
    // other items may have been copied already.
    ASSERT_EQ(mkfifo(Path("src/in/pipe").c_str(), 0600), 0);
    MakeFolders(Path("dest/src"));
    WriteFileBytes(Path("dest/src/old"), "old");

    EXPECT_EQ(Copy("src", "dest"), notAFileErr);
    // Neither a partial copy nor a temporary name may remain next to the old folder.
    EXPECT_EQ(RawNames(Path("dest")), std::vector<std::string>{"src"});
    EXPECT_EQ(ReadFileBytes(Path("dest/src/old")), "old");

    unlink(Path("src/in/pipe").c_str());
    ASSERT_EQ(Copy("src", "dest"), noErr) << "a complete copy replaces the folder";
    // Replacing does not merge: the file "old" is gone and only the contents of the source are
    // there.
    EXPECT_EQ(RawNames(Path("dest/src")), std::vector<std::string>{"in"});
    EXPECT_EQ(ReadFileBytes(Path("dest/src/in/a")), "new");
}

TEST_F(Items, AFileWithAnOpenForkIsNotReplaced)
{
    MakeFolders(Path("to"));
    WriteFileBytes(Path("to/f"), "old");
    WriteFileBytes(Path("f"), "new");
    FSRef busy = Ref("to/f");
    FSIORefNum fork;
    // A path open only for reading is enough to keep the file from being replaced.
    ASSERT_EQ(FSOpenFork(&busy, 0, nullptr, fsRdPerm, &fork), noErr);
    EXPECT_EQ(Copy("f", "to"), fBsyErr);
    FSCloseFork(fork);
    EXPECT_EQ(ReadFileBytes(Path("to/f")), "old");
}

// --- Exchanging files ---

TEST_F(Items, ExchangingSwapsContentsAndKeepsEachNamesPermissions)
{
    WriteFileBytes(Path("old"), "old bytes");
    WriteFileBytes(Path("new"), "new");
    // The two files get different marks, a mode on one and a type on the other, so the checks can
    // tell what moves with the contents and what stays with the name.
    chmod(Path("old").c_str(), 0600);
    FSSpec oldSpec = Spec(Path("old")), newSpec = Spec(Path("new"));
    FInfo info = {};
    info.fdType = 'XRES';
    ASSERT_EQ(FSpSetFInfo(&newSpec, &info), noErr);
    EXPECT_EQ(FSpExchangeFiles(&newSpec, &oldSpec), noErr);
    EXPECT_EQ(ReadFileBytes(Path("old")), "new");
    EXPECT_EQ(ReadFileBytes(Path("new")), "old bytes");
    FInfo moved = {};
    EXPECT_EQ(FSpGetFInfo(&oldSpec, &moved), noErr);
    // The type went along with the bytes. The cast is there because a literal of four characters
    // is a signed int, while OSType is unsigned.
    EXPECT_EQ(moved.fdType, static_cast<OSType>('XRES'));
    struct stat st;
    ASSERT_EQ(stat(Path("old").c_str(), &st), 0);
    // The mode stayed with the name "old", although the file now holds the other one's bytes.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(Items, ExchangingRefusesWhatIsNoPlainFile)
{
    WriteFileBytes(Path("file"), "f");
    WriteFileBytes(Path("busy"), "b");
    MakeFolders(Path("folder"));
    // The link leads to a plain file, and the call must still refuse it instead of exchanging what
    // it leads to.
    ASSERT_EQ(symlink(Path("file").c_str(), Path("link").c_str()), 0);
    FSSpec file = Spec(Path("file"));
    for (const char* other : {"folder", "link"}) {
        FSSpec spec = Spec(Path(other));
        EXPECT_EQ(FSpExchangeFiles(&file, &spec), notAFileErr) << other;
    }
    FSSpec busy = Spec(Path("busy"));
    short fork = 0;
    ASSERT_EQ(FSpOpenDF(&busy, fsRdPerm, &fork), noErr);
    EXPECT_EQ(FSpExchangeFiles(&file, &busy), fBsyErr);
    FSClose(fork);
    // After three refusals both files must hold their own bytes, so no half of an exchange was
    // done.
    EXPECT_EQ(ReadFileBytes(Path("file")), "f");
    EXPECT_EQ(ReadFileBytes(Path("busy")), "b");
}

// --- Deleting a folder's contents ---

TEST_F(Items, DeletingContentsTakesLockedItemsAndStopsAtLinks)
{
    MakeFolders(Path("outside"));
    WriteFileBytes(Path("outside/keep"), "keep");
    MakeFolders(Path("box/locked/inner"));
    WriteFileBytes(Path("box/locked/inner/f"), "x");
    WriteFileBytes(Path("box/readonly"), "x");
    chmod(Path("box/readonly").c_str(), 0444);
    // Done once the files are in place, since a folder with mode 0500 takes no new entries. It
    // gives none up either for an ordinary user, so the call has to lift the mode itself.
    chmod(Path("box/locked/inner").c_str(), 0500);
    chmod(Path("box/locked").c_str(), 0500);
    // One link to a folder and one to a file. Both must go as links, with nothing behind them
    // touched.
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("box/toOutside").c_str()), 0);
    ASSERT_EQ(symlink(Path("outside/keep").c_str(), Path("box/toFile").c_str()), 0);

    FSRef box = Ref("box");
    EXPECT_EQ(FSDeleteContainerContents(&box), noErr);
    // The folder itself stays; only what it held is deleted.
    EXPECT_EQ(RawNames(Path("box")), std::vector<std::string>{});
    EXPECT_EQ(ReadFileBytes(Path("outside/keep")), "keep");
}

TEST_F(Items, DeletingContentsRefusesALinkOrFileInTheFoldersPlace)
{
    MakeFolders(Path("outside"));
    WriteFileBytes(Path("outside/keep"), "keep");
    ASSERT_EQ(symlink(Path("outside").c_str(), Path("link").c_str()), 0);
    WriteFileBytes(Path("file"), "x");
    for (const char* name : {"link", "file"}) {
        FSRef ref = Ref(name);
        // A link is refused even though it leads to a folder, because emptying it would delete
        // files outside the place that was named.
        EXPECT_EQ(FSDeleteContainerContents(&ref), errFSNotAFolder) << name;
    }
    EXPECT_EQ(ReadFileBytes(Path("outside/keep")), "keep");
    EXPECT_EQ(ReadFileBytes(Path("file")), "x");
}

TEST_F(Items, AnOpenFileStaysAndEverythingElseGoes)
{
    MakeFolders(Path("box/sub"));
    WriteFileBytes(Path("box/a"), "a");
    WriteFileBytes(Path("box/sub/busy"), "b");
    WriteFileBytes(Path("box/z"), "z");
    FSRef busy = Ref("box/sub/busy");
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&busy, 0, nullptr, fsRdPerm, &fork), noErr);
    FSRef box = Ref("box");
    // The error is reported, yet the deletion does not stop at the busy file: "a" and "z" go, and
    // "sub" remains only because it still holds that file.
    EXPECT_EQ(FSDeleteContainerContents(&box), fBsyErr);
    EXPECT_EQ(RawNames(Path("box")), std::vector<std::string>{"sub"});
    EXPECT_EQ(RawNames(Path("box/sub")), std::vector<std::string>{"busy"});
    FSCloseFork(fork);
}

// --- Bumping dates ---

TEST_F(Items, BumpDateSetsNowOrOneSecondLater)
{
    WriteFileBytes(Path("old"), "");
    struct timespec past[2] = {{978307200, 0}, {978307200, 0}};
    utimensat(AT_FDCWD, Path("old").c_str(), past, 0);
    FSRef ref = Ref("old");
    // Taken before the call, so the new date must lie between this second and one past the time
    // after it. That holds even if the clock ticks in between.
    time_t before = time(nullptr);
    ASSERT_EQ(FSBumpDate(&ref), noErr);
    struct stat st;
    ASSERT_EQ(stat(Path("old").c_str(), &st), 0);
    EXPECT_GE(st.st_mtime, before);
    EXPECT_LE(st.st_mtime, time(nullptr) + 1);
    // A date that already shows this second moves one second on.
    time_t now = time(nullptr);
    // Sets the date to the current second. Writing "now" again would change nothing visible, so
    // the call has to go to at least now + 1.
    struct timespec current[2] = {{now, 0}, {now, 0}};
    utimensat(AT_FDCWD, Path("old").c_str(), current, 0);
    ASSERT_EQ(FSBumpDate(&ref), noErr);
    ASSERT_EQ(stat(Path("old").c_str(), &st), 0);
    EXPECT_GE(st.st_mtime, now + 1);
    EXPECT_LE(st.st_mtime, time(nullptr) + 1);
    unlink(Path("old").c_str());
    // The reference is still there but its file is not, and the call must say so instead of making
    // a new file.
    EXPECT_EQ(FSBumpDate(&ref), fnfErr);
}

}  // namespace
