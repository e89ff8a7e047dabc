// fifo_guard.h — a FIFO made where a reader expects a file, for tests that show the reader
// refuses it at once. A reader that regresses and waits on the FIFO would hang the test, so a
// guard thread, after a grace period, keeps opening the FIFO's other end for writing: a
// blocked open then returns, a blocked read sees the end of the data, and the test fails on
// Fired() instead of hanging. It opens the reading end too, which frees a blocked writer.
#pragma once
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace qm_test {

class FifoGuard {
public:
    explicit FifoGuard(std::string path, std::chrono::milliseconds grace = std::chrono::seconds(5))
        : mPath(std::move(path))
    {
        mMade = mkfifo(mPath.c_str(), 0644) == 0;
        if (mMade)
            mThread = std::thread([this, grace] { Watch(grace); });
    }
    ~FifoGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
        if (mMade)
            unlink(mPath.c_str());
    }
    FifoGuard(const FifoGuard&) = delete;
    FifoGuard& operator=(const FifoGuard&) = delete;

    const std::string& Path() const { return mPath; }
    bool Made() const { return mMade; }
    // True when a reader was found waiting on the FIFO and had to be freed.
    bool Fired() const { return mFired; }

private:
    void Watch(std::chrono::milliseconds grace)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, grace, [this] { return mDone; }))
            return;
        while (!mDone) {
            // Succeeds only while someone holds the reading end: the stuck reader.
            int fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                mFired = true;
                close(fd);
            }
            fd = open(mPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                close(fd);
            mWake.wait_for(lock, std::chrono::milliseconds(50), [this] { return mDone; });
        }
    }

    std::string mPath;
    bool mMade = false;
    std::atomic<bool> mFired{false};
    bool mDone = false;
    std::mutex mMutex;
    std::condition_variable mWake;
    std::thread mThread;
};

}  // namespace qm_test
