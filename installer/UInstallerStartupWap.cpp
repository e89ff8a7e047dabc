// UInstallerStartupWap.cpp — CInstallerStartupWap: the splash and its countdown.
#include "installer/UInstallerStartupWap.h"

// Runs the splash on one repeating timer, which WAPLoadItemDataOW starts. ShutDownDlog stops it
// and clears mTimer, so the destructor stops only a timer still running.
CInstallerStartupWap::~CInstallerStartupWap()
{
    if (mTimer != nullptr)
        OS_StopTimer(mTimer);
}

void CInstallerStartupWap::WAPInitOW()
{
    BindPage({1}, 1, 20007);
}

void CInstallerStartupWap::WAPLoadItemDataOW()
{
    mCountdown = kTicks;
    mPhase = 1;
    if (mTimer == nullptr)
        mTimer = OS_StartTimer(kTickMs, kTimerId);
}

void CInstallerStartupWap::WAPTimerOW(long id)
{
    if (id != kTimerId)
        return;
    if (mPhase == 1) {
        // Starting from 50, the 50th tick of 200 ms hides the window after about 10 seconds; the
        // 51st closes it.
        if (--mCountdown <= 0) {
            mPhase = 2;
            OS_HideDlog();
        }
    } else if (mPhase == 2) {
        ShutDownDlog();
    }
}

void CInstallerStartupWap::WAPUserActionOW(long, short)
{
    ShutDownDlog();
}

void CInstallerStartupWap::ShutDownDlog()
{
    if (mTimer != nullptr) {
        OS_StopTimer(mTimer);
        mTimer = nullptr;
    }
    OS_CloseOK();
}
