// plugin_test_support.h — what the plug-in's tests share: a fresh host session per test and
// checks that lines come in a given order.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CSFile.h"
#include "layouthost/LHSessionFacts.h"
#include "layouthost/testing.h"
#include "qm_test_support.h"

namespace plugin_test {

class FreshHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        lh_testing::ResetHost();
        lh::ResetSessionFacts();
    }
    void TearDown() override
    {
        lh_testing::ResetHost();
        lh::ResetSessionFacts();
    }
};

// The colon path of a host (POSIX) path, as the core names files.
inline lh::HostString ColonPathOf(const std::string& posix)
{
    CSFile file;
    file.path = posix;
    lh::HostString colon;
    EXPECT_TRUE(SysFileToPMString(file, colon)) << posix;
    return colon;
}

// Each wanted text stands in `text` after the end of the previous one; answers the first that
// does not (empty when all do).
inline std::string FirstMissingInOrder(const std::string& text, const std::vector<std::string>& wanted)
{
    size_t at = 0;
    for (const std::string& w : wanted) {
        size_t found = text.find(w, at);
        if (found == std::string::npos)
            return w;
        at = found + w.size();
    }
    return std::string();
}

// The same over recorded calls, one text a call.
inline std::string FirstMissingInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return FirstMissingInOrder(text, wanted);
}

}  // namespace plugin_test
