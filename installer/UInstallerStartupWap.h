// UInstallerStartupWap.h — CInstallerStartupWap, the splash (dialog 20006) shown modally at the
// start: it hides itself after ten seconds and closes one tick later, or at once on a click.
#pragma once
#include "installer/UInstallerPage.h"

class CInstallerStartupWap : public CInstallerPage {
public:
    using CInstallerPage::CInstallerPage;
    ~CInstallerStartupWap() override;

    static constexpr long kTimerId = 10010;
    static constexpr unsigned long kTickMs = 200;
    static constexpr long kTicks = 50;

    void WAPInitOW() override;
    void WAPLoadItemDataOW() override;   // starts the countdown
    void WAPTimerOW(long id) override;
    void WAPUserActionOW(long item, short action) override;
    short WAPQueryCloseOW() override { return 0; }
    void ShutDownDlog();

    long GetPhase() const { return mPhase; }
    long GetCountdown() const { return mCountdown; }

private:
    long mCountdown = 0;
    long mPhase = 0;   // 1 counting, 2 hidden
    __EventLoopTimer* mTimer = nullptr;
};
