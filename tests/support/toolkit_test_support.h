// toolkit_test_support.h — the fixture of every test that drives the window-and-event
// toolkit: a fresh toolkit world per test, and at its end a check that no loop ran dry and
// that the test released every event it made.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include <Carbon/Carbon.h>
#include "testing.h"

namespace qm_test {

class ToolkitTest : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::ResetToolkit(); }
    void TearDown() override
    {
        qm_testing::ToolkitCensus before = qm_testing::TakeToolkitCensus();
        EXPECT_EQ(before.starvedLoops, mExpectedStarvedLoops) << "a loop ran out of things to do";
        qm_testing::ResetToolkit();
        qm_testing::ToolkitCensus after = qm_testing::TakeToolkitCensus();
        EXPECT_EQ(after.events, 0) << "events made and never released";
        EXPECT_EQ(after.windows, 0);
        EXPECT_EQ(after.timers, 0);
        EXPECT_EQ(after.menus, 0);
    }

    // A test that makes a loop run dry on purpose says how often.
    long mExpectedStarvedLoops = 0;
};

// The event's direct object as a control (null when it has none).
inline ControlRef DirectControl(EventRef event)
{
    ControlRef control = nullptr;
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof control, nullptr, &control);
    return control;
}

// A CFString for the scope of a test statement or block.
class CfText {
public:
    explicit CfText(const char* text) : mRef(CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8)) {}
    ~CfText() { CFRelease(mRef); }
    CfText(const CfText&) = delete;
    CfText& operator=(const CfText&) = delete;
    operator CFStringRef() const { return mRef; }

private:
    CFStringRef mRef;
};

// The UTF-8 text of a CFString that the caller owns; the string is released.
inline std::string TakeText(CFStringRef text)
{
    if (text == nullptr)
        return "(null)";
    char buffer[512] = {};
    CFStringGetCString(text, buffer, sizeof buffer, kCFStringEncodingUTF8);
    CFRelease(text);
    return buffer;
}

}  // namespace qm_test
