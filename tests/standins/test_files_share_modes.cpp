// Share modes of data forks between processes: a path in another process that keeps writers
// out stops this process's writers, and one that writes stops this process from keeping
// writers out. Inside one process the open-fork table decides (test_files_forks.cpp).
#include "files_test_support.h"

#include <sys/wait.h>

namespace {

using files_test::FilesTest;
using qm_test::WriteFileBytes;

class ShareModes : public FilesTest {
protected:
    FSRef Ref(const std::string& relative)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(relative).c_str()), &ref, nullptr), noErr);
        return ref;
    }
    // A child process opens the data fork with the permission and holds it until released.
    bool HoldInChild(const std::string& relative, SInt8 permission)
    {
        int ready[2], release[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return false;
        FSRef ref = Ref(relative);
        mChild = fork();
        if (mChild == 0) {
            // The child keeps only its own ends, so the parent closing its end releases it;
            // and it never outlives a parent that stopped early.
            close(ready[0]);
            close(release[1]);
            alarm(20);
            FSIORefNum fork = 0;
            char result = FSOpenFork(&ref, 0, nullptr, permission, &fork) == noErr ? 'y' : 'n';
            (void)!write(ready[1], &result, 1);
            char done;
            (void)!read(release[0], &done, 1);
            _exit(0);
        }
        close(ready[1]);
        close(release[0]);
        mRelease = release[1];
        char result = 'n';
        bool ok = read(ready[0], &result, 1) == 1 && result == 'y';
        close(ready[0]);
        return ok;
    }
    void ReleaseChild()
    {
        if (mChild <= 0)
            return;
        close(mRelease);
        int status = 0;
        waitpid(mChild, &status, 0);
        mChild = -1;
    }
    void TearDown() override
    {
        ReleaseChild();   // also when a check failed before the test released it
        FilesTest::TearDown();
    }
    OSErr OpenHere(const std::string& relative, SInt8 permission, bool* canWrite = nullptr)
    {
        FSRef ref = Ref(relative);
        FSIORefNum fork = 0;
        OSErr err = FSOpenFork(&ref, 0, nullptr, permission, &fork);
        if (err == noErr) {
            if (canWrite != nullptr) {
                ByteCount done = 0;
                *canWrite = FSWriteFork(fork, fsAtMark, 0, 0, "", &done) == noErr;
            }
            FSCloseFork(fork);
        }
        return err;
    }

    pid_t mChild = -1;
    int mRelease = -1;
};

TEST_F(ShareModes, AReaderElsewhereThatKeepsWritersOutStopsWritersHere)
{
    WriteFileBytes(Path("f"), "data");
    ASSERT_TRUE(HoldInChild("f", fsRdPerm | fsWrDenyPerm));
    EXPECT_EQ(OpenHere("f", fsWrPerm), permErr);
    EXPECT_EQ(OpenHere("f", fsRdWrPerm), permErr);
    EXPECT_EQ(OpenHere("f", fsRdPerm | fsWrDenyPerm), noErr) << "readers that keep writers out share";
    bool canWrite = true;
    EXPECT_EQ(OpenHere("f", fsCurPerm, &canWrite), noErr);
    EXPECT_FALSE(canWrite) << "the default permission settles for reading";
    ReleaseChild();
    EXPECT_EQ(OpenHere("f", fsWrPerm), noErr) << "free once the other path closed";
}

TEST_F(ShareModes, AWriterElsewhereStopsKeepingWritersOutHere)
{
    WriteFileBytes(Path("f"), "data");
    ASSERT_TRUE(HoldInChild("f", fsRdWrPerm));
    EXPECT_EQ(OpenHere("f", fsRdPerm | fsWrDenyPerm), permErr);
    EXPECT_EQ(OpenHere("f", fsRdPerm), noErr);
    ReleaseChild();
    EXPECT_EQ(OpenHere("f", fsRdPerm | fsWrDenyPerm), noErr);
}

}  // namespace
