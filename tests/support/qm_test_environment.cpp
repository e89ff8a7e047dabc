// qm_test_environment.cpp — the fixed environment of every test program: time zone UTC, the
// C locale and special folders under the build tree. It is set inside the program, before
// any test runs, so a test behaves the same whether CTest or a developer starts it.
#include <cstdlib>
#include <ctime>

namespace {

struct TestEnvironment {
    TestEnvironment()
    {
        setenv("TZ", "UTC", 1);
        setenv("LC_ALL", "C", 1);
        setenv("QM_PREFS_DIR", QM_TEST_ROOT "/prefs", 1);
        setenv("QM_TEMP_DIR", QM_TEST_ROOT "/temp", 1);
        setenv("QM_APPS_DIR", QM_TEST_ROOT "/apps", 1);
        tzset();
    }
};

const TestEnvironment gTestEnvironment;

}  // namespace
