// test_global_helpers_resources.cpp — the resource-layout walker over records held in memory,
// the C strings of 'str#' resources, the 'STR#' lists of the stand-in and the simple alert
// (AlertCStr) as the headless alert records it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"

#include "foundation/ZIM_GlobalHelpers.h"

namespace {

constexpr ResType kCStringList = 0x73747223;  // 'str#'
constexpr ResType kPascalList = 0x53545223;   // 'STR#'

std::string Bytes(const char* text, size_t count)
{
    return std::string(text, count);
}

// A 'STR#' record: a big-endian count, then length-prefixed strings.
std::string PascalList(const std::vector<std::string>& items)
{
    std::string out;
    out.push_back(static_cast<char>(items.size() >> 8));
    out.push_back(static_cast<char>(items.size() & 0xFF));
    for (const std::string& s : items) {
        out.push_back(static_cast<char>(s.size()));
        out += s;
    }
    return out;
}

// --- The walker over records in memory ------------------------------------------------------

// The offset ZIM_FindTemplateItem answers for the record, -1 for null.
long FindOffset(const char* tmpl, long index, std::string record)
{
    char* data = record.data();
    char* p = ZIM_FindTemplateItem(tmpl, index, data, static_cast<long>(record.size()));
    return p == nullptr ? -1 : static_cast<long>(p - data);
}

long MaxItem(const char* tmpl, std::string record)
{
    return ZIM_FindTemplateMaxItem(tmpl, record.data(), static_cast<long>(record.size()));
}

TEST(TemplateWalker, FieldCodesAdvanceByTheirSize)
{
    struct Case {
        const char* tmpl;
        std::string record;
        long want;  // offset after the walk
    } const cases[] = {
        {"DBYTUBYTHBYTFBYTCHAR", std::string(9, 'x'), 5},
        {"DWRDUWRDHWRDFWRDBOOLRSIDDVDR", std::string(20, 'x'), 14},
        {"DLNGULNGHLNGFLNGFIXDFRACPNT TNAMREALDATE", std::string(48, 'x'), 40},
        {"DOUBRECT", std::string(20, 'x'), 16},
        {"EXTNXT96", std::string(30, 'x'), 22},
        {"CSTR", Bytes("ab\0zz", 5), 3},
        {"ECST", Bytes("ab\0zz", 5), 4},   // 3 rounded up to even
        {"ECST", Bytes("abc\0z", 5), 4},
        {"OCST", Bytes("ab\0zz", 5), 3},
        {"OCST", Bytes("abc\0zz", 6), 5},  // 4 rounded up to odd
        {"PSTR", Bytes("\x02" "abzz", 5), 3},
        {"ESTR", Bytes("\x02" "abzz", 5), 4},
        {"OSTR", Bytes("\x03" "abczz", 6), 5},
        {"H00AC010", std::string(30, 'x'), 26},  // hexadecimal sizes 10 and 16
        {"P002T001", std::string(4, 'x'), 3},
        {"BB02WB01LB03", std::string(8, 'x'), 6},
        {"COLRABCDDBYT", std::string(2, 'x'), 1},  // COLR and unknown codes take nothing
        {"CZZZDBYT", std::string(2, 'x'), 1},      // not hexadecimal: an unknown code
        {"DWRDDB", std::string(4, 'x'), 2},        // a code cut short ends the template
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOffset(c.tmpl, -1, c.record), c.want) << c.tmpl;
}

TEST(TemplateWalker, RecordThatEndsInsideAFieldGivesNull)
{
    struct Case {
        const char* tmpl;
        std::string record;
    } const cases[] = {
        {"DLNG", std::string(3, 'x')},
        {"DWRDDLNG", std::string(5, 'x')},
        {"CSTR", "abc"},                        // no terminator inside the record
        {"PSTR", Bytes("\x0A" "abc", 4)},       // length byte beyond the end
        {"PSTR", ""},
        {"ECST", Bytes("ab\0", 3)},             // the padding byte is missing
        {"H100", std::string(255, 'x')},
        {"OCNTLSTCDWRDLSTE", Bytes("\x00", 1)},  // count cut short
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindOffset(c.tmpl, -1, c.record), -1) << c.tmpl;
}

TEST(TemplateWalker, ListToTheEndOfTheRecord)
{
    const std::string strList = Bytes("one\0two\0three\0", 14);
    const char* tmpl = "LSTBCSTRLSTE";
    EXPECT_EQ(FindOffset(tmpl, 2, strList), 4);    // the byte after the first terminator
    EXPECT_EQ(FindOffset(tmpl, 3, strList), 8);
    EXPECT_EQ(FindOffset(tmpl, 4, strList), 14);   // just behind the last item
    EXPECT_EQ(FindOffset(tmpl, 5, strList), -1);   // the walk stops at the end of the record
    EXPECT_EQ(FindOffset(tmpl, 1, strList), -1);   // item 1 is never reached by counting
    EXPECT_EQ(MaxItem(tmpl, strList), 65534);
    std::string copy = strList;
    EXPECT_EQ(reinterpret_cast<intptr_t>(ZIM_FindTemplateItem(tmpl, -2, copy.data(), 14)), 65535);
}

TEST(TemplateWalker, CountedLists)
{
    // Three words after a count in each of the count forms.
    const std::string words = Bytes("\x00\x0A\x00\x0B\x00\x0C", 6);
    struct Case {
        const char* tmpl;
        std::string count;
        long countBytes;
        long maxItem;
    } const cases[] = {
        {"BCNTLSTCDWRDLSTE", Bytes("\x03", 1), 1, 3},
        {"OCNTLSTCDWRDLSTE", Bytes("\x00\x03", 2), 2, 3},
        {"LCNTLSTCDWRDLSTE", Bytes("\x00\x00\x00\x03", 4), 4, 3},
        {"ZCNTLZCTDWRDLSTE", Bytes("\x00\x02", 2), 2, 3},  // zero-based: 2 means three
    };
    for (const auto& c : cases) {
        std::string record = c.count + words;
        EXPECT_EQ(MaxItem(c.tmpl, record), c.maxItem) << c.tmpl;
        EXPECT_EQ(FindOffset(c.tmpl, 2, record), c.countBytes + 2) << c.tmpl;
        EXPECT_EQ(FindOffset(c.tmpl, 3, record), c.countBytes + 4) << c.tmpl;
        // Walking the whole list ends after its last item.
        EXPECT_EQ(FindOffset(c.tmpl, -1, record), c.countBytes + 6) << c.tmpl;
    }
    // Counts are signed: a byte count of 0xFF declares -1 items.
    EXPECT_EQ(MaxItem("BCNTLSTCDWRDLSTE", Bytes("\xFF", 1)), 0);
    EXPECT_EQ(MaxItem("DWRDDWRD", std::string(4, 'x')), 0);  // no list at all
}

TEST(TemplateWalker, ACountBeyondTheRecordStopsAtItsEnd)
{
    // 2^31 - 1 declared words, two present.
    std::string record = Bytes("\x7F\xFF\xFF\xFF\x00\x01\x00\x02", 8);
    EXPECT_EQ(MaxItem("LCNTLSTCDWRDLSTE", record), 0x7FFFFFFFL);
    EXPECT_EQ(FindOffset("LCNTLSTCDWRDLSTE", 3, record), 8);
    EXPECT_EQ(FindOffset("LCNTLSTCDWRDLSTE", 4, record), -1);
    // Items of no bytes at all are answered at once rather than counted one by one.
    EXPECT_EQ(FindOffset("LCNTLSTCLSTE", 1000000, record.substr(0, 4)), 4);
}

TEST(TemplateWalker, HandleFormAnswersOffsets)
{
    const char bytes[] = "first\0second\0third";
    Handle h = NewHandle(sizeof bytes);
    ASSERT_NE(h, nullptr);
    memcpy(*h, bytes, sizeof bytes);
    EXPECT_EQ(ZIM_HFindTemplateItem("LSTBCSTRLSTE", 2, h), 6);
    EXPECT_EQ(ZIM_HFindTemplateItem("LSTBCSTRLSTE", 3, h), 13);
    EXPECT_EQ(ZIM_HFindTemplateItem("LSTBCSTRLSTE", 5, h), -1);
    EXPECT_EQ(ZIM_HFindTemplateItem("LSTBCSTRLSTE", 2, nullptr), -1);
    DisposeHandle(h);
}

// --- Resources ---------------------------------------------------------------------------------

// Each test gets resource files of its own in a fresh folder; all are closed at the end.
class GlobalResources : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qm_globals_", "/tmp"));
        mDir = mFolder.Path();
        qm_testing::ResetAlerts();
    }
    void TearDown() override
    {
        qm_testing::CloseAllResFiles();
        qm_testing::ResetAlerts();
        mFolder.Remove();
    }
    // Opens a new resource file (it becomes the current one) holding the resources.
    short OpenFileWith(const std::vector<std::pair<std::pair<ResType, ResID>, std::string>>& resources)
    {
        std::string path = mDir + "/file" + std::to_string(mFileCount++);
        EXPECT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
        short ref = QMOpenResFileAtPath(path.c_str(), 3);
        EXPECT_GT(ref, 0);
        for (const auto& r : resources) {
            Handle h = NewHandle(static_cast<Size>(r.second.size()));
            memcpy(*h, r.second.data(), r.second.size());
            AddResource(h, r.first.first, r.first.second, nullptr);
        }
        return ref;
    }

    qm_test::TempFolder mFolder;
    std::string mDir;  // mFolder's path
    long mFileCount = 0;
};

TEST_F(GlobalResources, GetIndCStringCopiesItemsOfTheCurrentFile)
{
    OpenFileWith({{{kCStringList, 128}, Bytes("one\0two\0three\0", 14)}});
    char buffer[32];
    struct Case {
        short index;
        const char* want;  // null: not found
    } const cases[] = {{1, "one"}, {2, "two"}, {3, "three"}, {4, nullptr}, {0, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        memset(buffer, 'x', sizeof buffer);
        char* got = ZIM_GetIndCString(buffer, sizeof buffer, 128, c.index);
        if (c.want == nullptr) {
            EXPECT_EQ(got, nullptr) << c.index;
            EXPECT_EQ(buffer[0], 0) << "buffer emptied for item " << c.index;
        } else {
            EXPECT_EQ(got, buffer);
            EXPECT_STREQ(buffer, c.want);
        }
    }
    EXPECT_EQ(ZIM_GetIndCString(buffer, sizeof buffer, 129, 1), nullptr);
    // A file opened above it hides it: only the current file is asked.
    OpenFileWith({});
    EXPECT_EQ(ZIM_GetIndCString(buffer, sizeof buffer, 128, 1), nullptr);
}

TEST_F(GlobalResources, GetIndCStringStaysInsideBufferAndRecord)
{
    std::string longItem(300, 'L');
    OpenFileWith({{{kCStringList, 1}, Bytes("abcdef\0", 7) + longItem + std::string(1, '\0')},
                  {{kCStringList, 2}, Bytes("one\0tw", 6)}});
    char small[4];
    EXPECT_STREQ(ZIM_GetIndCString(small, sizeof small, 1, 1), "abc");
    // Without a size the buffer is taken for a Str255: 255 characters and the terminator.
    std::vector<char> big(400, '#');
    EXPECT_EQ(ZIM_GetIndCString(big.data(), 1, 2), big.data());
    EXPECT_EQ(strlen(big.data()), 255u);
    EXPECT_EQ(big[256], '#');
    // The last string of a damaged record ends with the record.
    char buffer[16];
    EXPECT_STREQ(ZIM_GetIndCString(buffer, sizeof buffer, 2, 2), "tw");
    EXPECT_EQ(ZIM_GetIndCString(buffer, sizeof buffer, 2, 3), nullptr);
}

TEST_F(GlobalResources, GetIndStringReadsPascalListsDownTheChain)
{
    std::string damaged = PascalList({"ok"});
    damaged[1] = 3;         // declares three strings
    damaged += "\x09" "cut";  // the second is longer than what is left
    OpenFileWith({{{kPascalList, 300}, PascalList({"Hello", "%ld days"})}, {{kPascalList, 301}, damaged}});
    OpenFileWith({});  // the lists lie in the file below the current one
    Str255 s;
    struct Case {
        short list;
        short index;
        const char* want;
    } const cases[] = {
        {300, 1, "Hello"}, {300, 2, "%ld days"}, {300, 3, ""}, {300, 0, ""},
        {301, 1, "ok"},    {301, 2, ""},         {302, 1, ""},
    };
    for (const auto& c : cases) {
        memset(s, 'x', sizeof s);
        GetIndString(s, c.list, c.index);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), c.want) << c.list << "/" << c.index;
    }
}

// --- AlertCStr ---------------------------------------------------------------------------------

TEST_F(GlobalResources, AlertShowsOneOkButtonAndAnswersTheChosenButton)
{
    EXPECT_EQ(AlertCStr(30000, 0, 0, "Preferences could not be initalized. [%ld]", 29002L), 1);
    qm_testing::QueueAlertAnswer(2);
    EXPECT_EQ(AlertCStr(128, 0, 0, "plain"), 2);
    ASSERT_EQ(qm_testing::AlertCount(), 2);

    const qm_testing::ShownAlert* caution = qm_testing::AlertAt(0);
    EXPECT_EQ(caution->kind, kAlertCautionAlert);
    EXPECT_EQ(caution->error, "Preferences could not be initalized. [29002]");
    EXPECT_TRUE(caution->explanation.empty());
    EXPECT_TRUE(caution->hasDefaultButton);
    EXPECT_EQ(caution->defaultText, "Ok");
    EXPECT_FALSE(caution->hasCancelButton);
    EXPECT_FALSE(caution->hasOtherButton);
    EXPECT_FALSE(caution->helpButton);
    EXPECT_TRUE(caution->movable);
    EXPECT_EQ(caution->defaultButton, 1);
    EXPECT_EQ(caution->cancelButton, 0);
    EXPECT_EQ(caution->position, kWindowCenterParentWindowScreen);

    const qm_testing::ShownAlert* note = qm_testing::AlertAt(1);
    EXPECT_EQ(note->kind, kAlertNoteAlert);
    EXPECT_EQ(note->error, "plain");
    EXPECT_EQ(note->answer, 2);
}

TEST_F(GlobalResources, AlertFormatComesFromTheStringList)
{
    OpenFileWith({{{kPascalList, 500}, PascalList({"unused", "%ld pictures in %s"})}});
    AlertCStr(1, 500, 2, 12L, "Layout");
    AlertCStr(1, 500, 9, 12L);  // missing item: an empty text
    ASSERT_EQ(qm_testing::AlertCount(), 2);
    EXPECT_EQ(qm_testing::AlertAt(0)->error, "12 pictures in Layout");
    EXPECT_EQ(qm_testing::AlertAt(1)->error, "");
}

TEST_F(GlobalResources, AlertTextIsBoundedAndKeepsItsFirst255Characters)
{
    std::string text300(300, 'a');
    text300.replace(250, 10, "0123456789");
    AlertCStr(1, 0, 0, "%s", text300.c_str());
    // Far beyond the shared buffer: formatted within it.
    std::string huge(40000, 'h');
    AlertCStr(1, 0, 0, "%s", huge.c_str());
    // Text from outside passed as an argument is never read as a format.
    AlertCStr(1, 0, 0, "%s", "100%d %s %n");
    ASSERT_EQ(qm_testing::AlertCount(), 3);
    EXPECT_EQ(qm_testing::AlertAt(0)->error, text300.substr(0, 255));
    EXPECT_EQ(qm_testing::AlertAt(1)->error, huge.substr(0, 255));
    EXPECT_EQ(qm_testing::AlertAt(2)->error, "100%d %s %n");
}

}  // namespace
