// test_product_texts.cpp — every text the product and the framework dialogs it opens read from
// the bundle's string lists is there, as the build compiled them, in German and in English, so
// that no message, title, label or page row comes out empty in either language; and the
// database choosers' filters from the bundle let the user choose a file.
#include <string>
#include <vector>

#include "HIToolbox/testing_navigation.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UString.h"
#include "foundation/ZIM_Format.h"
#include "framework_test_support.h"
#include "gtest/gtest.h"
#include "platform/OS_Choosers.h"
#include "qm_test_support.h"
#include "toolkit_test_support.h"

namespace {

enum : long { kGerman = 1, kEnglish = 2, kEntryTexts = 6 };

struct ListUse {
    long list;
    std::vector<long> items;
    bool perLanguage;  // false: one text for every language (page fragments, chooser filters)
};

std::vector<long> Range(long first, long last)
{
    std::vector<long> items;
    for (long i = first; i <= last; ++i)
        items.push_back(i);
    return items;
}

// The items each list is read at.
const std::vector<ListUse>& Uses()
{
    static const std::vector<ListUse> uses = {
        // Menu: submenu title, main window, find and replace, about box, manual.
        {20000, {0, 1, 4, 6, 8}, true},
        // Messages, labels, progress formats and the settings set texts.
        {20001, {0, 1, 3, 13, 17, 18, 19, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 37, 38, 42, 44,
                 45, 47, 48, 51, 52, 53, 64},
         true},
        {20002, Range(0, 35), true},    // the settings page
        {20003, Range(0, 8), false},    // the page fragments
        {20004, Range(0, 9), true},     // the information pages' row labels
        {30000, Range(1, 9), true},     // the message box's buttons and titles
        {30002, {1, 2, 5}, true},       // titles of a new and a copied settings set; the select button
        {30003, {0, 7, 13}, true},      // the database choosers' and the router's prompts
        {30003, {5, 6}, false},         // the database choosers' filters
        {30005, Range(0, 3), true},     // the about box's mail to the support
    };
    return uses;
}

TEST(ProductTexts, EveryTextShownIsThereInGermanAndEnglish)
{
    qm_test::FrameworkResourceScope resources(QM_BUNDLE_RESOURCE_FILE, {});
    for (const ListUse& use : Uses()) {
        COS_StringResource strings;
        ASSERT_EQ(strings.LoadFromResource(static_cast<short>(use.list)), 0) << "list " << use.list;
        for (long item : use.items) {
            SCOPED_TRACE(testing::Message() << "list " << use.list << " item " << item);
            CB_LLArray* entry = strings.FindItemByID(item);
            CB_LLArray* texts = entry != nullptr ? entry->GetAsArray(kEntryTexts) : nullptr;
            if (texts == nullptr) {
                ADD_FAILURE() << "missing";
                continue;
            }
            // Read straight from the entry: a missing English text would otherwise fall back
            // to the German one and pass unseen.
            std::vector<long> languages = use.perLanguage ? std::vector<long>{kGerman, kEnglish}
                                                          : std::vector<long>{kGerman};
            for (long language : languages) {
                CString text;
                EXPECT_EQ(texts->GetAsCString(language, text), 1) << "language " << language;
                EXPECT_GT(text.Len(), 0) << "language " << language;
            }
            if (use.perLanguage) {
                CString german, english;
                texts->GetAsCString(kGerman, german);
                texts->GetAsCString(kEnglish, english);
                // Texts with a placeholder keep the same placeholders in both languages.
                auto count = [](CString& s, const char* what) {
                    std::string t(s.Get() != nullptr ? s.Get() : "");
                    long n = 0;
                    for (size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1))
                        ++n;
                    return n;
                };
                for (const char* placeholder : {"%ld", "%s", "%_TAB_%"})
                    EXPECT_EQ(count(german, placeholder), count(english, placeholder)) << placeholder;
            }
        }
    }
}

TEST(ProductTexts, TheCountOfPicturesWithoutAFileReadsRightForOneAndForMany)
{
    qm_test::FrameworkResourceScope resources(QM_BUNDLE_RESOURCE_FILE, {});
    COS_StringResource strings;
    ASSERT_EQ(strings.LoadFromResource(20001), 0);
    CB_LLArray* entry = strings.FindItemByID(3);
    CB_LLArray* texts = entry != nullptr ? entry->GetAsArray(kEntryTexts) : nullptr;
    ASSERT_NE(texts, nullptr);
    // The texts are Mac Roman: 0x9F is the German u with umlaut.
    const struct {
        long language;
        long count;
        const char* shown;
    } kCases[] = {
        {kEnglish, 1, "Pictures for which no file was found: 1"},
        {kEnglish, 3, "Pictures for which no file was found: 3"},
        {kGerman, 1, "Bilder, f\x9F" "r die keine Datei gefunden wurde: 1"},
        {kGerman, 3, "Bilder, f\x9F" "r die keine Datei gefunden wurde: 3"},
    };
    for (const auto& c : kCases) {
        CString format;
        ASSERT_EQ(texts->GetAsCString(c.language, format), 1) << "language " << c.language;
        CString shown;
        ZIM_Sprintf(shown, format.Get(), c.count);
        EXPECT_STREQ(shown.Get(), c.shown) << "language " << c.language;
    }
}

class DatabaseChoosers : public qm_test::ToolkitTest {};

TEST_F(DatabaseChoosers, ShowTheirPromptAndLetEveryFileBeChosen)
{
    qm_test::FrameworkResourceScope resources(QM_BUNDLE_RESOURCE_FILE, {});
    qm_test::TempFolder folder("db_choosers");
    const std::string file = folder.Path() + "/jobs.sqlite";
    qm_test::WriteFileBytes(file, "x");
    // The chooser of a database file (prompt 0, filter 5) and of a recording (7, 6).
    const struct {
        short prompt, filter;
    } choosers[] = {{0, 5}, {7, 6}};
    long shown = 0;
    for (const auto& c : choosers) {
        SCOPED_TRACE(testing::Message() << "prompt " << c.prompt);
        qm_testing::QueueChooserChoice({file});
        CString chosen;
        EXPECT_EQ(OS_ResSelectFile(&chosen, 30003, c.prompt, c.filter, 0), 1) << "the filter hid the file";
        EXPECT_GT(chosen.Len(), 0);
        const qm_testing::ShownChooser* chooser = qm_testing::ChooserAt(shown++);
        ASSERT_NE(chooser, nullptr);
        EXPECT_FALSE(chooser->title.empty());
    }
}

}  // namespace
