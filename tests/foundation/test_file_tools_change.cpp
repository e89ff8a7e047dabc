// test_file_tools_change.cpp — the file functions that change things: copying files and
// folders (forks, Finder information, long names, links, guards), deleting, renaming,
// folders, touching, permissions (packages through the folder iterator), archives through
// the script interpreter, the current directory and temporary names.
#include "file_tools_test_support.h"

#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "IOS_FolderIterator.h"
#include "foundation/UFile.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "ZIM_ObjectIds.h"

using namespace file_tools_test;

namespace {

// These tests run the changing file functions on real files in a test folder and then read the
// disk back, checking contents, modes, links and result codes together. The base fixture's helpers
// build the files and turn relative names into disk paths or colon paths. Many tests also place a
// file outside the tree being worked on, to prove that links were not followed. Package
// permissions go through a fake iterator supplied by the object hook and fed from globals. The
// archive tests put a recording shell script on PATH in place of the interpreter.
class FileChangeTest : public FileToolsTest {
protected:
    void TearDown() override
    {
        // The hook outlives a single test, so it is cleared here; otherwise a later test would
        // still get the fake iterator and its old entries.
        ZIM_SetCreateObjectHook(nullptr);
        FileToolsTest::TearDown();
    }
    mode_t ModeOf(const std::string& relative) const
    {
        struct stat st;
        // lstat describes a link itself, not its target. The mask keeps the permission bits plus
        // set-id and sticky bits and drops the file type. A path that can't be read gives 0, which
        // matches none of the modes expected below.
        return lstat(Path(relative).c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
    }
    void SetModifyTime(const std::string& relative, time_t seconds)
    {
        // The first element is the access time and the second the modification time; both get the
        // same whole second, so later comparisons have no fraction to deal with.
        struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Path(relative).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }
    time_t ModifyTime(const std::string& relative) const
    {
        struct stat st;
        // A missing file reads as 0, far below the current time, so the lower-bound checks fail
        // instead of passing by accident.
        return lstat(Path(relative).c_str(), &st) == 0 ? st.st_mtime : 0;
    }
};

// ---------------------------------------------------------------------------------------
// Copying files

TEST_F(FileChangeTest, FileCopyTakesBothForksAndTheFinderInformation)
{
    File("src/pic.tif", "data fork");
    SetTypeCreator("src/pic.tif", kTIFF, k8BIM);
    SetResourceFork("src/pic.tif", "resource fork");
    Folder("dst");
    EXPECT_EQ(ZIM_FileCopy(C("dst/copy.tif"), C("src/pic.tif"), 1, kZIMCopy_File), 0);
    EXPECT_EQ(Read("dst/copy.tif"), "data fork");
    EXPECT_EQ(ResourceFork("dst/copy.tif"), "resource fork");
    EXPECT_EQ(FinderInfo("dst/copy.tif").fdType, kTIFF);
    EXPECT_EQ(FinderInfo("dst/copy.tif").fdCreator, k8BIM);
    EXPECT_EQ(Read("src/pic.tif"), "data fork");
}

TEST_F(FileChangeTest, FileCopyUnderALongNameKeepsTheRequestedName)
{
    // The name has 49 characters, more than the 31 that classic Mac OS file names allow, so a copy
    // that went through a short name would lose or change it.
    const std::string longName = "a name much longer than thirty-one characters.tif";
    File("src/pic.tif", "pixels");
    SetTypeCreator("src/pic.tif", kTIFF, k8BIM);
    Folder("dst");
    // The count is shared, so it is reset here to make the later check cover only this copy.
    qm_testing::ResetBeepCount();
    EXPECT_EQ(ZIM_FileCopy(C("dst/" + longName), C("src/pic.tif"), 0, 0), 0);
    EXPECT_EQ(Read("dst/" + longName), "pixels");
    EXPECT_EQ(FinderInfo("dst/" + longName).fdType, kTIFF);
    EXPECT_FALSE(Has("dst/pic.tif")) << "the copy must not keep the source's name";
    EXPECT_EQ(qm_testing::BeepCount(), 0);

    // Its outcome is reported: a folder that is not there is an error, not a success.
    EXPECT_EQ(ZIM_FileCopy(C("gone/" + longName), C("src/pic.tif"), 0, 0), fnfErr);
}

TEST_F(FileChangeTest, FileCopyOverwriteRulesAndGuards)
{
    File("a.txt", "new");
    File("b.txt", "old");
    // The third argument decides what happens to an existing destination: 1 refuses with dupFNErr
    // and leaves it alone, 0 replaces it, as the next call shows.
    EXPECT_EQ(ZIM_FileCopy(C("b.txt"), C("a.txt"), 1, kZIMCopy_File), dupFNErr);
    EXPECT_EQ(Read("b.txt"), "old");
    EXPECT_EQ(ZIM_FileCopy(C("b.txt"), C("a.txt"), 0, kZIMCopy_File), 0);
    EXPECT_EQ(Read("b.txt"), "new");

    // A file copied onto itself stays.
    EXPECT_EQ(ZIM_FileCopy(C("a.txt"), C("a.txt"), 0, kZIMCopy_File), kZIMErr_ParamErr);
    EXPECT_EQ(Read("a.txt"), "new");

    // A folder of the destination's name is not replaced by a file.
    Folder("taken");
    File("taken/inside", "keep");
    // Passing 0 permits replacing a file only; a folder in the way still gives dupFNErr and its
    // contents survive.
    EXPECT_EQ(ZIM_FileCopy(C("taken"), C("a.txt"), 0, kZIMCopy_File), dupFNErr);
    EXPECT_EQ(Read("taken/inside"), "keep");

    // A missing source leaves the destination alone.
    EXPECT_EQ(ZIM_FileCopy(C("b.txt"), C("missing.txt"), 0, kZIMCopy_File), fnfErr);
    // The old contents prove that the source is checked before the destination is given up.
    // Removing the destination first would lose it on this failure.
    EXPECT_EQ(Read("b.txt"), "new");

    // The Finder's folder settings are never copied.
    File("src/.DS_Store", "finder");
    // The result is 0 although no file is made, so a caller can't take success as proof that the
    // destination exists.
    EXPECT_EQ(ZIM_FileCopy(C("copy"), C("src/.DS_Store"), 0, kZIMCopy_File), 0);
    EXPECT_FALSE(Has("copy"));

    // A folder is no file.
    EXPECT_EQ(ZIM_FileCopy(C("copy"), C("taken"), 0, kZIMCopy_File), notAFileErr);
}

// ---------------------------------------------------------------------------------------
// Copying folders

TEST_F(FileChangeTest, FolderCopyTakesTheTreeAndCopiesLinksAsLinks)
{
    Folder("outside");
    File("outside/secret", "outside");
    Folder("src/sub");
    File("src/a.txt", "a");
    File("src/sub/b.txt", "b");
    SetTypeCreator("src/sub/b.txt", kTIFF, k8BIM);
    // The target is an absolute path, so the copied link still leads to the same folder from its
    // new place.
    Link("src/escape", Path("outside"));
    Folder("dst");
    EXPECT_EQ(ZIM_FileCopy(C("dst/copy"), C("src"), 0, kZIMCopy_Folder), 0);
    EXPECT_EQ(Read("dst/copy/a.txt"), "a");
    EXPECT_EQ(Read("dst/copy/sub/b.txt"), "b");
    EXPECT_EQ(FinderInfo("dst/copy/sub/b.txt").fdType, kTIFF);
    EXPECT_TRUE(IsLinkOnDisk("dst/copy/escape")) << "a link is copied as a link, never followed";

    // Copying again replaces the folder.
    File("dst/copy/stale", "x");
    // The stale file added just before tells replacing from merging: a merge would also bring
    // a.txt over but would leave stale behind.
    EXPECT_EQ(ZIM_FolderCopy(C("dst/copy"), C("src")), 0);
    EXPECT_FALSE(Has("dst/copy/stale"));
    EXPECT_EQ(Read("dst/copy/a.txt"), "a");
    // The replaced copy contained a link to this folder, so the file's survival also shows that
    // removing the old copy did not go through the link.
    EXPECT_EQ(Read("outside/secret"), "outside");
}

TEST_F(FileChangeTest, FolderCopyNeverDeletesItsOwnSource)
{
    Folder("tree/src/inner");
    File("tree/src/inner/f", "keep");
    // The destination holds the source: deleting it first would delete the source.
    EXPECT_EQ(ZIM_FolderCopy(C("tree"), C("tree/src")), kZIMErr_ParamErr);
    // The destination lies inside the source: the copy would never end.
    EXPECT_EQ(ZIM_FolderCopy(C("tree/src/inner/copy"), C("tree/src")), kZIMErr_ParamErr);
    EXPECT_EQ(ZIM_FileCopy(C("tree/src"), C("tree/src"), 0, kZIMCopy_Folder), kZIMErr_ParamErr);
    EXPECT_EQ(Read("tree/src/inner/f"), "keep");

    File("file", "x");
    EXPECT_EQ(ZIM_FolderCopy(C("file"), C("tree/src")), dupFNErr);
    EXPECT_EQ(ZIM_FileCopy(C("file"), C("tree/src"), 0, kZIMCopy_Folder), dupFNErr);
    EXPECT_EQ(Read("file"), "x");

    // A link to a folder is not copied as a folder.
    Link("link", Path("tree/src"));
    EXPECT_EQ(ZIM_FolderCopy(C("copy"), C("link")), errFSNotAFolder);
}

// ---------------------------------------------------------------------------------------
// Deleting

TEST_F(FileChangeTest, FileDeleteTakesFilesLinksAndEmptyFolders)
{
    File("a.txt");
    Folder("empty");
    Folder("full");
    File("full/x");
    Folder("target");
    File("target/keep");
    Link("link", Path("target"));
    EXPECT_EQ(ZIM_FileDelete(C("a.txt")), 1);
    EXPECT_FALSE(Has("a.txt"));
    EXPECT_EQ(ZIM_FileDelete(C("empty")), 1);
    // The result is 1 for deleted and 0 for not deleted, rather than an error code. A folder with
    // contents is refused, since this function does not delete recursively.
    EXPECT_EQ(ZIM_FileDelete(C("full")), 0);
    EXPECT_TRUE(Has("full/x"));
    EXPECT_EQ(ZIM_FileDelete(C("link")), 1);
    EXPECT_FALSE(Has("link"));
    EXPECT_TRUE(Has("target/keep"));
    EXPECT_EQ(ZIM_FileDelete(C("missing")), 0);
}

TEST_F(FileChangeTest, FolderDeleteStaysInsideTheTreeItWasGiven)
{
    Folder("outside");
    File("outside/secret", "s");
    Folder("tree/sub/deeper");
    File("tree/a");
    File("tree/sub/deeper/b");
    File("tree/locked");
    // A locked file must not stop the deletion of the tree around it; the whole tree is expected
    // to be gone with result 0.
    ASSERT_EQ(OS_SetFileAttribut(C("tree/locked"), kZIMAttribut_Locked), 0);
    // One link leads to a folder and the next to a file, because a recursive delete could go
    // astray through either kind.
    Link("tree/sub/escape", Path("outside"));
    Link("tree/file-link", Path("outside/secret"));
    EXPECT_EQ(ZIM_FolderDelete(C("tree")), 0);
    EXPECT_FALSE(Has("tree"));
    EXPECT_EQ(Read("outside/secret"), "s");

    // A link to a folder is no folder: neither it nor what it leads to goes.
    Link("folder-link", Path("outside"));
    EXPECT_EQ(ZIM_FolderDelete(C("folder-link")), errFSNotAFolder);
    EXPECT_TRUE(IsLinkOnDisk("folder-link"));
    EXPECT_EQ(Read("outside/secret"), "s");

    EXPECT_EQ(ZIM_FolderDelete(C("missing")), fnfErr);
    // For a path that is only a volume name the result is 0, unlike the fnfErr of a missing item.
    // Only the result is checked here.
    EXPECT_EQ(ZIM_FolderDelete(T("HD:")), 0);
    EXPECT_EQ(ZIM_FolderDelete(T("Disk")), 0);
    // Despite the name, the call returns 0 and the folder's contents are still there afterwards.
    EXPECT_EQ(ZIM_EmptyDirectory(C("outside")), 0);
    EXPECT_TRUE(Has("outside/secret"));
}

// ---------------------------------------------------------------------------------------
// Renaming, folders, dates, locks, permissions

TEST_F(FileChangeTest, RenameCreateFolderAndTouch)
{
    File("a.txt", "content");
    // The first argument is a bare name and the second a full path; the file stays in its folder
    // under the new name.
    EXPECT_EQ(ZIM_FileRename(T("b.txt"), C("a.txt")), 0);   // a constant name is fine
    EXPECT_EQ(Read("b.txt"), "content");
    EXPECT_FALSE(Has("a.txt"));
    File("c.txt");
    EXPECT_EQ(ZIM_FileRename(T("c.txt"), C("b.txt")), dupFNErr);
    EXPECT_EQ(ZIM_FileRename(T("x"), C("missing")), fnfErr);

    EXPECT_EQ(ZIM_CreateFolder(C("new")), 0);
    EXPECT_TRUE(IsFolderOnDisk("new"));
    EXPECT_EQ(ZIM_CreateFolder(C("new")), dupFNErr);
    // Only the last folder of a path is created; a missing parent is an error and is not made on
    // the way.
    EXPECT_EQ(ZIM_CreateFolder(C("no/parent")), dirNFErr);

    // This time lies in 2001, so a modification time within five seconds of now can only come from
    // the touch.
    SetModifyTime("c.txt", 1000000000);
    EXPECT_EQ(ZIM_FileTouch(C("c.txt")), 1);
    time_t now = time(nullptr);
    EXPECT_GE(ModifyTime("c.txt"), now - 5);
    EXPECT_LE(ModifyTime("c.txt"), now + 5);
    // Already now: one second later, so the change is seen.
    SetModifyTime("c.txt", now);
    EXPECT_EQ(ZIM_FileTouch(C("c.txt")), 1);
    // With the file already at now, writing the current time could leave the value unchanged. If
    // now is 1700000000, the result must be at least 1700000001.
    EXPECT_GE(ModifyTime("c.txt"), now + 1);
    EXPECT_EQ(ZIM_FileTouch(C("missing")), 0);
}

TEST_F(FileChangeTest, CurrentDirectoryRoundTrip)
{
    // The current directory belongs to the whole process, so it is saved here and restored at the
    // end. The checks in between are EXPECTs, which let a failing test still reach the restoring
    // chdir.
    char before[4096];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    Folder("work");
    EXPECT_EQ(ZIM_SetCurrentDirectory(C("work")), 0);
    CString current;
    EXPECT_EQ(ZIM_GetCurrentDirectory(current), 0);
    EXPECT_EQ(std::string(current.Get()), Path("work"));
    EXPECT_EQ(ZIM_SetCurrentDirectory(C("missing")), -1);
    ASSERT_EQ(chdir(before), 0);
}

// A folder iterator that lists fixed entries, standing in for the platform's (object 17).
struct FakeEntry {
    std::string path;
    long type;
};
// The code under test creates the iterator through a plain function, so the test can't pass it
// anything directly. The entries go in, and the recorded Init arguments come out, through these
// globals.
std::vector<FakeEntry> gFakeEntries;
std::string gFakeInitPath;
long gFakeInitMode = -1;

class FakeFolderIterator final : public IOS_FolderIterator {
public:
    short Init(char* colonPath, long mode) override
    {
        gFakeInitPath = colonPath;
        gFakeInitMode = mode;
        return 0;
    }
    void Release() override { delete this; }
    // The index starts at the largest size_t, so the first increment wraps to 0. With four entries
    // the calls return 1 for indexes 0 to 3, then 0. The entry getters index without a check and
    // are valid only after a 1.
    short NextEntry() override { return ++mIndex < gFakeEntries.size() ? 1 : 0; }
    char* GetEntryPath() override { return gFakeEntries[mIndex].path.data(); }
    long GetEntryType() override { return gFakeEntries[mIndex].type; }
    long GetMacFileType() override { return 0; }
    long GetMacFileCreator() override { return 0; }

private:
    size_t mIndex = static_cast<size_t>(-1);
};

void* FakeIteratorFactory(long id, void*)
{
    // The cast to the interface comes before the conversion to void*, so that a receiver casting
    // back to IOS_FolderIterator* gets the right address. The object is freed by its own Release.
    return id == kZIMObjFolderIterator ? static_cast<IOS_FolderIterator*>(new FakeFolderIterator) : nullptr;
}

TEST_F(FileChangeTest, ChmodOfAFileAndOfEveryFileInAPackage)
{
    File("plain", "x");
    EXPECT_EQ(ZIM_Chmod(C("plain"), 0600), 0);
    EXPECT_EQ(ModeOf("plain"), 0600u);
    EXPECT_EQ(ZIM_Chmod(C("missing"), 0600), -1);

    Bundle("Tool.app");
    File("Tool.app/Contents/MacOS/tool", "exe");
    File("outside", "o");
    // The mode is set explicitly so that the later comparison with 0644 does not depend on the
    // process's umask.
    ASSERT_EQ(chmod(Path("outside").c_str(), 0644), 0);
    Link("Tool.app/Contents/escape", Path("outside"));
    mode_t folderMode = ModeOf("Tool.app/Contents");

    // Without a folder iterator nothing changes and the result is 0.
    EXPECT_EQ(ZIM_Chmod(C("Tool.app"), 0700), 0);
    EXPECT_NE(ModeOf("Tool.app/Contents/MacOS/tool"), 0700u);

    // The list mixes a folder, two real files and a link reported as a file, so the function
    // itself has to leave out the folder and the link.
    gFakeEntries = {
        {ColonText("Tool.app/Contents"), kFolderEntryFolder},
        {ColonText("Tool.app/Contents/Info.plist"), kFolderEntryFile},
        {ColonText("Tool.app/Contents/MacOS/tool"), kFolderEntryFile},
        {ColonText("Tool.app/Contents/escape"), kFolderEntryFile},
    };
    ZIM_SetCreateObjectHook(FakeIteratorFactory);
    EXPECT_EQ(ZIM_Chmod(C("Tool.app"), 0700), 0);
    EXPECT_EQ(gFakeInitPath, ColonText("Tool.app"));
    EXPECT_EQ(gFakeInitMode, 1);
    EXPECT_EQ(ModeOf("Tool.app/Contents/MacOS/tool"), 0700u);
    EXPECT_EQ(ModeOf("Tool.app/Contents/Info.plist"), 0700u);
    EXPECT_EQ(ModeOf("Tool.app/Contents"), folderMode) << "folders are left as they are";
    // A plain chmod follows links, so applying it to the escape entry would have turned this
    // file's mode into 0700.
    EXPECT_EQ(ModeOf("outside"), 0644u) << "a link inside the package must not reach outside";

    // The result is that of the last file.
    gFakeEntries.push_back({ColonText("Tool.app/Contents/vanished"), kFolderEntryFile});
    EXPECT_EQ(ZIM_Chmod(C("Tool.app"), 0755), -1);
}

// ---------------------------------------------------------------------------------------
// Temporary names

TEST_F(FileChangeTest, TemporaryNamesAreNewAndTakenExclusively)
{
    Folder("tmp");
    CString first;
    CString second;
    EXPECT_EQ(ZIM_GenerateTmpFileName(C("tmp"), first, nullptr), 0);
    EXPECT_EQ(ZIM_GenerateTmpFileName(C("tmp"), second, nullptr), 0);
    EXPECT_STRNE(first.Get(), second.Get());
    std::string prefix = ColonText("tmp") + ":tmp";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also shows that a null prefix argument gives names beginning with tmp.
    EXPECT_EQ(std::string(first.Get()).rfind(prefix, 0), 0u) << first.Get();
    // The names are taken: each file exists, empty, for the caller.
    EXPECT_EQ(ZIM_FileExist(first.Get()), 1);
    EXPECT_EQ(ZIM_FileExist(second.Get()), 1);

    // A name that someone else has taken meanwhile is skipped, and its file stays as it was.
    std::string next = std::string(second.Get());
    // The digits after the prefix are a hexadecimal counter, shared by all prefixes and raised by
    // one per name. If the second name ended in tmp1a, the next would use 1b, so PicPreview1b is
    // occupied beforehand to force a skip.
    unsigned long counter = std::stoul(next.substr(prefix.size()), nullptr, 16);
    char taken[64];
    snprintf(taken, sizeof taken, "tmp/PicPreview%lx", counter + 1);
    File(taken, "someone else's");
    CString third;
    EXPECT_EQ(ZIM_GenerateTmpFileName(C("tmp"), third, T("PicPreview")), 0);
    EXPECT_STRNE(third.Get(), ColonText(taken).c_str());
    EXPECT_EQ(Read(taken), "someone else's");

    CString none;
    EXPECT_EQ(ZIM_GenerateTmpFileName(C("missing"), none, nullptr), dirNFErr);
}

// ---------------------------------------------------------------------------------------
// Archives

class ArchiveTest : public FileChangeTest {
protected:
    void SetUp() override
    {
        FileChangeTest::SetUp();
        Folder("tools");
        // PATH holds only the tools folder, so an osascript installed on the machine can't be
        // found; a test has an interpreter only if it installs one. The folder name with quotes
        // and a space would break a script that had paths pasted into it.
        mPath.reset(new ScopedEnv("PATH", Path("tools").c_str()));
        Folder("work/My \"Folder\"");
        File("work/My \"Folder\"/content", "c");
    }
    void TearDown() override
    {
        // PATH is put back first, before the base fixture takes down the test folder it points
        // into.
        mPath.reset();
        FileChangeTest::TearDown();
    }
    // A script interpreter that records its arguments, one per line of args.txt, and
    // answers with exitCode; on success it makes the archive the archiver would make.
    void InstallInterpreter(int exitCode)
    {
        std::ofstream out(Path("tools/osascript"));
        // The script uses only shell built-ins, since PATH leads nowhere else. It exits with 9 if
        // the archive already exists, which makes a leftover old archive show up as a failed run.
        out << "#!/bin/sh\n"
            << "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << Path("args.txt") << "'\n"
            << "[ -e '" << Path("work/My \"Folder\".sitx") << "' ] && exit 9\n";
        if (exitCode == 0)
            out << ": > '" << Path("work/My \"Folder\".sitx") << "'\n";
        out << "exit " << exitCode << "\n";
        out.close();
        ASSERT_EQ(chmod(Path("tools/osascript").c_str(), 0755), 0);
    }
    std::vector<std::string> Arguments()
    {
        std::vector<std::string> lines;
        std::ifstream in(Path("args.txt"));
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Each newline ends one entry and text after the last one is dropped. An argument that
        // itself contains newlines arrives as several entries, and a missing file gives an empty
        // list.
        size_t start = 0;
        for (size_t nl; (nl = all.find('\n', start)) != std::string::npos; start = nl + 1)
            lines.push_back(all.substr(start, nl - start));
        return lines;
    }
    std::unique_ptr<ScopedEnv> mPath;
};

TEST_F(ArchiveTest, WithoutAnInterpreterNothingIsTouched)
{
    File("work/My \"Folder\".sitx", "old archive");
    // The old archive survives because the interpreter is looked for before anything is deleted.
    EXPECT_EQ(ZIM_FolderToArchive(T("Backup.sitx"), C("work/My \"Folder\"")), kZIMErr_NotFound);
    EXPECT_EQ(Read("work/My \"Folder\".sitx"), "old archive");
    EXPECT_TRUE(Has("work/My \"Folder\"/content"));
}

TEST_F(ArchiveTest, PathsReachTheArchiverAsDataAndTheArchiveIsRenamed)
{
    InstallInterpreter(0);
    // The interpreter would exit with 9 if this file were still there, so the result 0 below
    // proves that the old archive was removed before the script ran.
    File("work/My \"Folder\".sitx", "old archive");
    EXPECT_EQ(ZIM_FolderToArchive(T("Backup.sitx"), C("work/My \"Folder\"")), 0);
    EXPECT_TRUE(Has("work/Backup.sitx"));
    EXPECT_FALSE(Has("work/My \"Folder\".sitx"));

    std::vector<std::string> args = Arguments();
    ASSERT_GE(args.size(), 4u);
    EXPECT_EQ(args[0], "-e");
    std::string script;
    // The first argument is -e and the last two are the paths; everything between is joined as
    // script text. With the minimum of four arguments only index 1 is taken. Writing i + 2 avoids
    // subtracting from an unsigned size.
    for (size_t i = 1; i + 2 < args.size(); ++i)
        script += args[i];
    EXPECT_NE(script.find("on run argv"), std::string::npos);
    EXPECT_NE(script.find("DropStuff"), std::string::npos);
    EXPECT_EQ(script.find("Folder"), std::string::npos) << "a path became part of the script";
    EXPECT_EQ(args[args.size() - 2], ColonText("work/My \"Folder\""));
    // The second path is the folder's parent and ends with its colon.
    EXPECT_EQ(args[args.size() - 1], ColonText("work") + ":");
}

TEST_F(ArchiveTest, AFailedScriptIsReportedAndNothingIsRenamed)
{
    // With a non-zero exit code the script makes no archive, and its failure must come back as
    // kZIMErr_HostFailure rather than as an error from the renaming.
    InstallInterpreter(1);
    EXPECT_EQ(ZIM_FolderToArchive(T("Backup.sitx"), C("work/My \"Folder\"")), kZIMErr_HostFailure);
    EXPECT_FALSE(Has("work/Backup.sitx"));
}

}  // namespace
