// background_child_guard.h — a process that a test's small program leaves running in the
// background (it writes the process id to a file), for tests that show the code under test
// does not wait for it. Code that regresses and waits would hang the test for the child's
// whole life, so a guard thread kills the child after a grace period: the wait then ends and
// the test fails on Fired() or on the child no longer running. The child is killed at the
// latest when the guard ends, so no test leaves it behind.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>

namespace qm_test {

// Whether the process exists and has not ended. An ended process that nobody has reaped yet
// (its parent is gone) still has a process entry: its state 'Z' counts as ended.
inline bool ProcessRunning(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (pid <= 0 || !std::getline(stat, line))
        return false;
    size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class BackgroundChildGuard {
public:
    explicit BackgroundChildGuard(std::string pidFile, std::chrono::milliseconds grace = std::chrono::seconds(10))
        : mPidFile(std::move(pidFile))
    {
        mThread = std::thread([this, grace] { Watch(grace); });
    }
    ~BackgroundChildGuard()
    {
        {
            std::lock_guard<std::mutex> lock(mMutex);
            mDone = true;
        }
        mWake.notify_all();
        if (mThread.joinable())
            mThread.join();
        Kill();
    }
    BackgroundChildGuard(const BackgroundChildGuard&) = delete;
    BackgroundChildGuard& operator=(const BackgroundChildGuard&) = delete;

    // The child's process id from the file; 0 while the file is not there.
    pid_t Pid() const
    {
        std::ifstream in(mPidFile);
        long pid = 0;
        return in >> pid && pid > 0 ? static_cast<pid_t>(pid) : 0;
    }
    // The child exists and has not ended (ProcessRunning).
    bool Running() const { return ProcessRunning(Pid()); }
    // True when the child had to be killed because the grace period ran out.
    bool Fired() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mFired;
    }

private:
    void Kill() const
    {
        if (Running())
            kill(Pid(), SIGKILL);
    }
    void Watch(std::chrono::milliseconds grace)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        if (mWake.wait_for(lock, grace, [this] { return mDone; }))
            return;
        mFired = Running();
        Kill();
    }

    std::string mPidFile;
    mutable std::mutex mMutex;
    std::condition_variable mWake;
    bool mDone = false;
    bool mFired = false;
    std::thread mThread;
};

}  // namespace qm_test
