// test_file_replace.cpp — saving a document over its file: a link planted at a temporary name
// is never followed, the file keeps its owner, group and mode, a document opened through a
// link updates the file the link names, a save that fails (also after its new file was named)
// or is killed leaves the old file and nothing else, with the reason in the error, and the next
// save removes the temporary files that killed saves left.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lh_test_support.h"

using namespace lh;

namespace {

class FileReplace : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(dir.Make("lhsave", qm_test::TestTempBase()));
        db = LoadSample();
        text = WriteDocument(*db);
    }
    void TearDown() override
    {
        lh_testing::SetFileWriteHook(nullptr);
        HostTest::TearDown();
    }

    std::string Path(const std::string& name) { return dir.Path() + "/" + name; }
    mode_t Mode(const std::string& path)
    {
        struct stat st {};
        lstat(path.c_str(), &st);
        return st.st_mode;
    }

    qm_test::TempFolder dir;
    std::unique_ptr<Database> db;
    std::string text;
};

TEST_F(FileReplace, LinksAtTemporaryNamesAreNeverFollowed)
{
    // Links planted at the names a save might use point at a file outside the folder.
    qm_test::TempFolder other("lhvictim", qm_test::TestTempBase());
    const std::string victim = other.Path() + "/victim";
    qm_test::WriteFileBytes(victim, "precious");
    for (const char* name : {"doc.lhd.lhtmp", "doc.lhd.tmp", "doc.lhd~"})
        ASSERT_EQ(symlink(victim.c_str(), Path(name).c_str()), 0);
    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, Path("doc.lhd"), &error), kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(victim), "precious");
    EXPECT_TRUE(S_ISREG(Mode(Path("doc.lhd"))));
    EXPECT_EQ(qm_test::ReadFileBytes(Path("doc.lhd")), text);
    EXPECT_EQ(qm_test::FolderNames(dir.Path()),
              (std::vector<std::string>{"doc.lhd", "doc.lhd.lhtmp", "doc.lhd.tmp", "doc.lhd~"}));
}

TEST_F(FileReplace, TheFileKeepsItsModeAndANewFileFollowsTheMask)
{
    const std::string path = Path("private.lhd");
    qm_test::WriteFileBytes(path, "old");
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, path, &error), kSuccess) << error;
    EXPECT_EQ(Mode(path) & 07777, 0600u);
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);

    mode_t mask = umask(027);
    ASSERT_EQ(WriteDocumentFile(*db, Path("new.lhd"), &error), kSuccess) << error;
    umask(mask);
    EXPECT_EQ(Mode(Path("new.lhd")) & 07777, 0640u);
}

// Root saving another user's document: the file stays that user's, in that group.
TEST_F(FileReplace, TheFileKeepsItsOwnerAndGroup)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another owner";
    const uid_t nobody = 65534;
    const gid_t nogroup = 65534;
    const std::string path = Path("theirs.lhd");
    qm_test::WriteFileBytes(path, "old");
    ASSERT_EQ(chown(path.c_str(), nobody, nogroup), 0);
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, path, &error), kSuccess) << error;
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nogroup);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);
}

// A save killed after its temporary file got a name and before the rename leaves that file
// beside the document: the next save of the document removes it. Only files named as a
// temporary file of this document's saves go, and only those no running save holds (locked);
// a link, a folder or another document's temporary file at such a name stays.
TEST_F(FileReplace, ASaveRemovesTheTemporaryFilesThatKilledSavesLeft)
{
    qm_test::TempFolder other("lhvictim", qm_test::TestTempBase());
    const std::string victim = other.Path() + "/victim";
    qm_test::WriteFileBytes(victim, "precious");
    qm_test::WriteFileBytes(Path("doc.lhd"), "old");
    for (const char* stale : {"doc.lhd.lhtmp.abcdEFGH", "doc.lhd.lhtmp.a1B2c3"})
        qm_test::WriteFileBytes(Path(stale), "a whole document");
    for (const char* kept : {"doc.lhd.lhtmp.abc", "doc.lhd.lhtmp.abcd-FGH", "doc.lhd.lhtmp.abcdEFGHI", "doc.lhd.lhtmp",
                             "other.lhd.lhtmp.abcdEFGH", "xdoc.lhd.lhtmp.abcdEFGH", "doc.lhd.lhtmp.inUse123"})
        qm_test::WriteFileBytes(Path(kept), "not stale");
    ASSERT_EQ(symlink(victim.c_str(), Path("doc.lhd.lhtmp.LinkLink").c_str()), 0);
    ASSERT_EQ(mkdir(Path("doc.lhd.lhtmp.Folder12").c_str(), 0700), 0);
    // A save of another process is still writing this one.
    int held = open(Path("doc.lhd.lhtmp.inUse123").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);

    std::string error;
    ASSERT_EQ(WriteDocumentFile(*db, Path("doc.lhd"), &error), kSuccess) << error;
    close(held);
    EXPECT_EQ(qm_test::ReadFileBytes(Path("doc.lhd")), text);
    EXPECT_EQ(qm_test::FolderNames(dir.Path()),
              (std::vector<std::string>{"doc.lhd", "doc.lhd.lhtmp", "doc.lhd.lhtmp.Folder12", "doc.lhd.lhtmp.LinkLink",
                                        "doc.lhd.lhtmp.abc", "doc.lhd.lhtmp.abcd-FGH", "doc.lhd.lhtmp.abcdEFGHI",
                                        "doc.lhd.lhtmp.inUse123", "other.lhd.lhtmp.abcdEFGH", "xdoc.lhd.lhtmp.abcdEFGH"}));
    EXPECT_EQ(qm_test::ReadFileBytes(victim), "precious");
}

TEST_F(FileReplace, ADocumentOpenedThroughALinkUpdatesTheFileItNames)
{
    ASSERT_EQ(mkdir(Path("real").c_str(), 0700), 0);
    qm_test::WriteFileBytes(Path("real/doc.lhd"), "old");
    ASSERT_EQ(chmod(Path("real/doc.lhd").c_str(), 0640), 0);
    // A relative link, and a link to that link.
    ASSERT_EQ(symlink("real/doc.lhd", Path("link.lhd").c_str()), 0);
    ASSERT_EQ(symlink(Path("link.lhd").c_str(), Path("again.lhd").c_str()), 0);
    for (const char* name : {"link.lhd", "again.lhd"}) {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_EQ(WriteDocumentFile(*db, Path(name), &error), kSuccess) << error;
        EXPECT_TRUE(S_ISLNK(Mode(Path("link.lhd"))));
        EXPECT_TRUE(S_ISLNK(Mode(Path("again.lhd"))));
        EXPECT_EQ(qm_test::ReadFileBytes(Path("real/doc.lhd")), text);
        EXPECT_EQ(Mode(Path("real/doc.lhd")) & 07777, 0640u);
        EXPECT_EQ(qm_test::FolderNames(Path("real")), std::vector<std::string>{"doc.lhd"});
        qm_test::WriteFileBytes(Path("real/doc.lhd"), "old");
    }
    // A loop of links is an error that says so.
    ASSERT_EQ(symlink("loop2.lhd", Path("loop1.lhd").c_str()), 0);
    ASSERT_EQ(symlink("loop1.lhd", Path("loop2.lhd").c_str()), 0);
    std::string error;
    EXPECT_EQ(WriteDocumentFile(*db, Path("loop1.lhd"), &error), kFailure);
    EXPECT_NE(error.find(strerror(ELOOP)), std::string::npos) << error;
}

TEST_F(FileReplace, AFullDiskKeepsTheOldFileAndSaysWhy)
{
    const std::string path = Path("doc.lhd");
    qm_test::WriteFileBytes(path, "old");
    lh_testing::SetFileWriteHook([] { return ENOSPC; });
    std::string error;
    EXPECT_EQ(WriteDocumentFile(*db, path, &error), kFailure);
    EXPECT_NE(error.find("cannot write " + path + ": " + strerror(ENOSPC)), std::string::npos) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(path), "old");
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
    // A folder that is not there names its reason too.
    lh_testing::SetFileWriteHook(nullptr);
    EXPECT_EQ(WriteDocumentFile(*db, Path("none/x.lhd"), &error), kFailure);
    EXPECT_NE(error.find(strerror(ENOENT)), std::string::npos) << error;
}

// A save that fails once its new file has a name (here the rename, onto a folder that holds
// a file) takes that file away again: the folder keeps only what it held.
TEST_F(FileReplace, ASaveThatCannotTakeItsPlaceLeavesNoTemporaryFile)
{
    ASSERT_EQ(mkdir(Path("doc.lhd").c_str(), 0755), 0);
    qm_test::WriteFileBytes(Path("doc.lhd/inside"), "kept");
    std::string error;
    EXPECT_EQ(WriteDocumentFile(*db, Path("doc.lhd"), &error), kFailure);
    EXPECT_NE(error.find("cannot write " + Path("doc.lhd") + ": "), std::string::npos) << error;
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
    EXPECT_EQ(qm_test::ReadFileBytes(Path("doc.lhd/inside")), "kept");
}

// A save given the version of the file it read replaces only that version: the file put in
// place is told as the next version, and a file another program saves while the text is
// being written stays, with nothing of the save left beside it.
std::string gSavedMeanwhile;  // the file another program saves at the first write

TEST_F(FileReplace, AFileSavedElsewhereWhileTheTextIsWrittenIsNotReplaced)
{
    const std::string path = Path("doc.lhd");
    qm_test::WriteFileBytes(path, "old");
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    const FileVersion read = FileVersionOf(st);
    std::string error;
    FileVersion written;
    ASSERT_EQ(WriteDocumentFile(*db, path, &error, &read, &written), kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(path), text);
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(written, FileVersionOf(st));
    EXPECT_NE(written, read);

    gSavedMeanwhile = path;
    lh_testing::SetFileWriteHook([] {
        if (!gSavedMeanwhile.empty()) {
            qm_test::WriteFileBytes(gSavedMeanwhile + ".theirs", "theirs");
            (void)!rename((gSavedMeanwhile + ".theirs").c_str(), gSavedMeanwhile.c_str());
            gSavedMeanwhile.clear();
        }
        return 0;
    });
    FileVersion after;
    EXPECT_EQ(WriteDocumentFile(*db, path, &error, &written, &after), kFailure);
    EXPECT_EQ(error, "cannot write " + path +
                         ": the file was changed by another program since it was read here; save the document under "
                         "another name");
    EXPECT_EQ(qm_test::ReadFileBytes(path), "theirs");
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
}

// A file another program rewrote in place to the same length within the same second, its
// modification time set back, is not the version read either: its change time, to the
// nanosecond, tells them apart, and it is not replaced.
TEST_F(FileReplace, ARewriteOfTheSameLengthInTheSameSecondIsNotReplaced)
{
    const std::string path = Path("doc.lhd");
    struct stat read {}, now {};
    // Written again until the rewrite falls within the second of the first write: only the
    // nanoseconds of the change time are left to tell it.
    for (int attempt = 0; attempt < 10; ++attempt) {
        qm_test::WriteFileBytes(path, "their text");
        lh_test::RewriteWithTimesSetBack(path, &read);
        ASSERT_EQ(stat(path.c_str(), &now), 0);
        if (now.st_ctim.tv_sec == read.st_ctim.tv_sec)
            break;
    }
    ASSERT_EQ(now.st_size, read.st_size);
    ASSERT_EQ(now.st_ino, read.st_ino);
    const FileVersion expected = FileVersionOf(read);
    std::string error;
    EXPECT_EQ(WriteDocumentFile(*db, path, &error, &expected), kFailure);
    EXPECT_EQ(error, "cannot write " + path +
                         ": the file was changed by another program since it was read here; save the document under "
                         "another name");
    EXPECT_EQ(qm_test::ReadFileBytes(path), "their tex ");
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
}

TEST_F(FileReplace, AKilledSaveLeavesOnlyTheOldFile)
{
    const std::string path = Path("doc.lhd");
    qm_test::WriteFileBytes(path, "old");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        lh_testing::SetFileWriteHook([] {
            raise(SIGKILL);
            return 0;
        });
        std::string error;
        WriteDocumentFile(*db, path, &error);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_EQ(qm_test::ReadFileBytes(path), "old");
    EXPECT_EQ(qm_test::FolderNames(dir.Path()), std::vector<std::string>{"doc.lhd"});
}

}  // namespace
