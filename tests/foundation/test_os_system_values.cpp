// The system values read through the Cocoa bridge: the operating-system version and the
// language code of the user's preferred language.
#include <gtest/gtest.h>

#include <string>

#include "foundation/OS_DataHelpers.h"
#include "qm_test_support.h"

namespace {

using qm_test::ScopedEnv;

TEST(OSVersion, SplitsTheVersionAndZeroesMissingParts)
{
    {
        ScopedEnv version("QM_OS_VERSION", "10.4.11");
        // No version part is -1, so a value left unwritten would show.
        long major = -1, minor = -1, fix = -1;
        EXPECT_EQ(OS_Version(&major, &minor, &fix), 0);
        EXPECT_EQ(major, 10);
        EXPECT_EQ(minor, 4);
        EXPECT_EQ(fix, 11);
    }
    {
        ScopedEnv version("QM_OS_VERSION", "10.5");
        long major = -1, minor = -1, fix = -1;
        EXPECT_EQ(OS_Version(&major, &minor, &fix), 0);
        EXPECT_EQ(major, 10);
        EXPECT_EQ(minor, 5);
        EXPECT_EQ(fix, 0) << "set to 0 before the bridge leaves a missing part alone";
        // Callers may pass null for parts they do not need.
        EXPECT_EQ(OS_Version(&major, nullptr, nullptr), 0);
        EXPECT_EQ(major, 10);
    }
}

struct LanguageCase {
    const char* language;
    const char* lang;
    short want;
};
// LANGUAGE goes before LANG: "fr" with a German LANG gives 2. Only the first entry of a list
// counts, so "en_GB:de" is not German. Upper or lower case does not matter, but the code must be
// exactly "de": "deu" gives 2.
const LanguageCase kLanguages[] = {
    {"de_DE", nullptr, 1},       {"DE", nullptr, 1},          {nullptr, "de_AT.UTF-8", 1},
    {"en_GB:de", nullptr, 2},    {"fr", "de_DE.UTF-8", 2},    {nullptr, "C", 2},
    {nullptr, nullptr, 2},       {"deu", nullptr, 2},
};

TEST(OSSystemLanguage, OneForGermanElseTwo)
{
    for (const auto& c : kLanguages) {
        // Both variables are set for each case, with null standing for unset, so the settings of
        // the machine running the test cannot decide the result.
        ScopedEnv language("LANGUAGE", c.language);
        ScopedEnv lang("LANG", c.lang);
        EXPECT_EQ(OS_GetSystemLanguage(), c.want)
            << (c.language ? c.language : "(unset)") << " / " << (c.lang ? c.lang : "(unset)");
    }
}

}  // namespace
