// permission_guard.h — file permission bits that bind the test as they bind any user, also when
// it runs as root: while a guard lives, the calling thread works without the capabilities that
// let root read and search whatever it likes (capabilities are a thread's own, and those taken
// from the effective set stay permitted, so the guard gives them back as it ends).
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace qm_test {

class PermissionBitsBind {
public:
    PermissionBitsBind()
    {
        mHeader.version = _LINUX_CAPABILITY_VERSION_3;
        mHeader.pid = 0;
        if (syscall(SYS_capget, &mHeader, mSaved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {mSaved[0], mSaved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        mLowered = syscall(SYS_capset, &mHeader, lowered) == 0;
    }
    ~PermissionBitsBind()
    {
        if (mLowered)
            syscall(SYS_capset, &mHeader, mSaved);
    }
    PermissionBitsBind(const PermissionBitsBind&) = delete;
    PermissionBitsBind& operator=(const PermissionBitsBind&) = delete;

    // Whether the bits bind: the capabilities were taken, or the test has none to take.
    bool Binds() const { return mLowered || geteuid() != 0; }

private:
    __user_cap_header_struct mHeader{};
    __user_cap_data_struct mSaved[2]{};
    bool mLowered = false;
};

}  // namespace qm_test
