// lh_test_support.h — what the layout host's tests share: a fresh host per test and the
// sample document (two spreads, two master spreads, three layers, groups and frames).
#pragma once
#include <gtest/gtest.h>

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

// Rectangles compared to a millionth of a point.
inline void ExpectRectNear(const lh::PMRect& got, const lh::PMRect& want, const std::string& what = "")
{
    EXPECT_NEAR(got.left, want.left, 1e-6) << what;
    EXPECT_NEAR(got.top, want.top, 1e-6) << what;
    EXPECT_NEAR(got.right, want.right, 1e-6) << what;
    EXPECT_NEAR(got.bottom, want.bottom, 1e-6) << what;
}

}  // namespace lh_test
