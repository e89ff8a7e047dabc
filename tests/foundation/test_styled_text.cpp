// test_styled_text.cpp — the styled-text descriptor the core builds from a C text.
#include <gtest/gtest.h>

#include <string>

#include <Carbon/Carbon.h>

#include "foundation/OS_AppleScript.h"

// Checks BuildStyledTextDesc with three inputs: a plain C text, whose bytes must come back
// unchanged and without a terminating zero, a null text, which gives an empty descriptor that is
// still disposed of, and a null descriptor, which is refused with paramErr.
TEST(StyledText, TheDescriptorHoldsTheTextAsStyledText)
{
    AEDesc desc;
    ASSERT_EQ(BuildStyledTextDesc(const_cast<char*>("display dialog \"x\""), &desc), noErr);
    EXPECT_EQ(desc.descriptorType, typeStyledText);
    char buffer[64] = {};
    Size size = AEGetDescDataSize(&desc);
    EXPECT_EQ(AEGetDescData(&desc, buffer, sizeof buffer), noErr);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), "display dialog \"x\"");
    AEDisposeDesc(&desc);
    EXPECT_EQ(BuildStyledTextDesc(nullptr, &desc), noErr) << "no text: the empty text";
    EXPECT_EQ(AEGetDescDataSize(&desc), 0);
    AEDisposeDesc(&desc);
    EXPECT_EQ(BuildStyledTextDesc(const_cast<char*>("x"), nullptr), paramErr);
}
