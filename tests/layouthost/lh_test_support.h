// lh_test_support.h — what the layout host's tests share: a fresh host per test and the
// sample document (two spreads, two master spreads, three layers, groups and frames).
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <memory>
#include <string>

#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHLayout.h"
#include "layouthost/testing.h"
#include "qm_test_support.h"

namespace lh_test {

inline std::string FixturePath(const std::string& name)
{
    return std::string(QM_TEST_FIXTURES) + "/" + name;
}

// Each test starts and ends with a fresh host.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override { lh_testing::ResetHost(); }
    void TearDown() override { lh_testing::ResetHost(); }

    // The sample document in a database of the test's own.
    std::unique_ptr<lh::Database> LoadSample()
    {
        auto db = std::make_unique<lh::Database>();
        std::string error;
        EXPECT_EQ(lh::ReadDocumentFile(FixturePath("sample.lhd"), *db, &error), lh::kSuccess) << error;
        return db;
    }
};

// Returns once a change made to a file in the folder of path gets a later change time than
// the file at path has: a file system that takes its time in steps of some milliseconds gives
// two changes within one step the same time. A scratch file beside it is changed until then,
// and removed.
inline void AfterTheFileClockMoves(const std::string& path)
{
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0) << path;
    const std::string scratch = path + ".clock";
    bool moved = false;
    for (int attempt = 0; attempt < 100000 && !moved; ++attempt) {
        int fd = open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0) << scratch;
        struct stat now {};
        const bool looked = write(fd, "x", 1) == 1 && fstat(fd, &now) == 0;
        close(fd);
        ASSERT_TRUE(looked) << scratch;
        moved = now.st_ctim.tv_sec > was.st_ctim.tv_sec ||
                (now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec > was.st_ctim.tv_nsec);
        const struct timespec pause = {0, 100000};
        if (!moved)
            nanosleep(&pause, nullptr);
    }
    unlink(scratch.c_str());
    ASSERT_TRUE(moved) << "the file system's clock never moved past that of " << path;
}

// Another program's rewrite of the file at path in place, once a change shows in its change
// time: its last byte becomes a blank, and its access and modification times are set back as
// they were (as `touch -d` does). `before`, when given, gets the file's status before it.
inline void RewriteWithTimesSetBack(const std::string& path, struct stat* before = nullptr)
{
    struct stat read {};
    ASSERT_EQ(stat(path.c_str(), &read), 0) << path;
    ASSERT_GT(read.st_size, 0) << path;
    AfterTheFileClockMoves(path);
    int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << path;
    const bool written = pwrite(fd, " ", 1, read.st_size - 1) == 1;
    close(fd);
    ASSERT_TRUE(written) << path;
    const struct timespec times[2] = {read.st_atim, read.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    if (before != nullptr)
        *before = read;
}

// Rectangles compared to a millionth of a point.
inline void ExpectRectNear(const lh::PMRect& got, const lh::PMRect& want, const std::string& what = "")
{
    EXPECT_NEAR(got.left, want.left, 1e-6) << what;
    EXPECT_NEAR(got.top, want.top, 1e-6) << what;
    EXPECT_NEAR(got.right, want.right, 1e-6) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-6) << what;
}

}  // namespace lh_test
