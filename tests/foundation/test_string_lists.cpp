// test_string_lists.cpp — texts read from the framework's string lists: GetXSTRItem with its
// language fallback, failures and rewrite hook, the C-string forms and their bounds, and the
// string classes and the %STR directive that read through them.
#include "resource_file_support.h"

#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_Format.h"

using namespace resource_test;

namespace {

std::string BE32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A tag-5 item: tag, count (text bytes + 1), text, zero, id.
std::string TextItem(const std::string& text, uint32_t id)
{
    return BE32(5) + BE32(static_cast<uint32_t>(text.size() + 1)) + text + std::string(1, '\0') + BE32(id);
}

// String list 30001 written byte by byte from the stream format: header (version 1, flags 1),
// an entry (tag 1000, id 3) with string id 12 (tag 3, id 5) and its texts (tag 1000, id 6)
// "Hallo" under 1 and "Hello" under 2; each array closed by 1001 before its id.
std::string GoldenList()
{
    return BE32(1) + BE32(1) +                              //
           BE32(1000) +                                     // entry
           BE32(3) + BE32(12) + BE32(5) +                   //   string id 12
           BE32(1000) +                                     //   texts
           TextItem("Hallo", 1) + TextItem("Hello", 2) +    //
           BE32(1001) + BE32(6) +                           //
           BE32(1001) + BE32(3) +                           //
           BE32(1001);
}

const std::string kLongText(400, 'x');

// List 30000: 1 fallback and English, 2 fallback only, 3 English only, 4 no texts at all,
// 5 a text with format directives, 6 a 400-byte text, 7 Mac Roman a-umlaut (0x8A).
// List 30001 the golden bytes; 30002 a header that is no container header; 30003 an entry
// cut in the middle of a text.
class StringListTest : public ResourceFileTest {
protected:
    void SetUp() override
    {
        ResourceFileTest::SetUp();
        std::string list = StringListBytes(30000, {{1, {{1, "Fallback one"}, {2, "English one"}}},
                                                   {2, {{1, "Only fallback"}}},
                                                   {3, {{2, "English only"}}},
                                                   {5, {{1, "50%s done %d %STR(30000,1)"}}},
                                                   {6, {{1, kLongText.c_str()}}},
                                                   {7, {{1, "K\x8Ase"}}}});
        CB_LLArray noTexts;
        noTexts.InsArray(3, 0)->AddInt32(5, 4);
        std::string cut = GoldenList().substr(0, 8 + 4 + 12 + 4 + 10);
        OpenFramework({{kXSTR, 30000, list},
                       {kXSTR, 30001, GoldenList()},
                       {kXSTR, 30002, BE32(7) + BE32(1) + BE32(1001)},
                       {kXSTR, 30003, cut},
                       {kXSTR, 30004, StreamBytes(noTexts)}});
    }
};

struct ItemCase {
    short language;  // current language; -1: no hook installed
    long list;
    long index;
    short err;
    const char* text;
};

const ItemCase kItems[] = {
    {2, 30000, 1, 0, "English one"},
    {2, 30000, 2, 0, "Only fallback"},   // the fallback serves a language without a text
    {2, 30000, 3, 0, "English only"},
    {3, 30000, 1, 0, "Fallback one"},
    {3, 30000, 3, 0, ""},                // neither the language nor a fallback: empty, no error
    {-1, 30000, 1, 0, "Fallback one"},   // without the application object the language is 0
    {2, 30000, 99, 29002, ""},           // no such string
    {2, 30004, 4, 29002, ""},            // a string without texts
    {2, 39999, 1, 29003, ""},            // no such list
    {2, 30000 + 65536, 1, 29003, ""},    // beyond 16 bits: never list 30000
    {2, 30002, 1, 29016, ""},            // damaged list
    {2, 30003, 12, 29016, ""},           // list cut inside an item
    {1, 30001, 12, 0, "Hallo"},          // the golden bytes
    {2, 30001, 12, 0, "Hello"},
};

TEST_F(StringListTest, GetXSTRItemReadsTheCurrentLanguageWithFallback)
{
    for (const ItemCase& c : kItems) {
        if (c.language >= 0)
            UseLanguage(c.language);
        else
            ZIM_SetCurrentLanguageHook(nullptr);
        CString out(T("stale"));
        ZIM_ClearError();
        EXPECT_EQ(GetXSTRItem(out, c.list, c.index), c.err) << c.list << "/" << c.index;
        EXPECT_STREQ(out.Get(), c.text) << c.list << "/" << c.index;
        EXPECT_EQ(ZIM_GetError(), c.err) << "error register, " << c.list << "/" << c.index;
        EXPECT_EQ(ZIM_GetCSTRItem(out, c.list, c.index), c.err == 0 ? 1 : 0) << c.list << "/" << c.index;
    }
}

TEST_F(StringListTest, AScopeReadsEachListOnce)
{
    // List 30000 is read inside the scope; then the framework file closes. The scope's copy
    // still serves every item of that list in the language current at each read, list 30001
    // (never read) fails, and after the scope nothing is served from a copy.
    UseLanguage(2);
    CString out;
    {
        CZIM_StringListScope window;
        EXPECT_EQ(GetXSTRItem(out, 39999, 1), kZIMErr_NotFound);
        ASSERT_EQ(GetXSTRItem(out, 30000, 1), 0);
        CloseResFile(gResNum);
        {
            CZIM_StringListScope nested;
        }
        EXPECT_EQ(GetXSTRItem(out, 30000, 3), 0);
        EXPECT_STREQ(out.Get(), "English only");
        UseLanguage(3);
        EXPECT_EQ(GetXSTRItem(out, 30000, 1), 0);
        EXPECT_STREQ(out.Get(), "Fallback one");
        EXPECT_EQ(GetXSTRItem(out, 30000, 99), kZIMErr_Missing);
        EXPECT_EQ(GetXSTRItem(out, 30001, 12), kZIMErr_NotFound);
        EXPECT_EQ(GetXSTRItem(out, 39999, 1), kZIMErr_NotFound) << "a failed read is not kept";
    }
    EXPECT_EQ(GetXSTRItem(out, 30000, 1), kZIMErr_NotFound);
    EXPECT_STREQ(out.Get(), "");
}

TEST_F(StringListTest, ReadsTheFrameworkFileEvenWhenAnotherFileIsCurrent)
{
    std::string otherPath = mDir + "/other.rsrc";
    WriteResourceFile(otherPath, {{kXSTR, 30000, StringListBytes(30000, {{1, {{1, "other file"}}}})},
                                  {kXSTR, 31000, StringListBytes(31000, {{1, {{1, "only there"}}}})}});
    short other = QMOpenResFileAtPath(otherPath.c_str(), 1);
    ASSERT_GT(other, 0);
    ASSERT_EQ(CurResFile(), other);
    CString out;
    EXPECT_EQ(GetXSTRItem(out, 30000, 1), 0);
    EXPECT_STREQ(out.Get(), "Fallback one");
    EXPECT_EQ(GetXSTRItem(out, 31000, 1), kZIMErr_NotFound);
    EXPECT_EQ(CurResFile(), other) << "the caller's current file comes back";
}

TEST(StringListsWithoutFile, NoFrameworkFileGivesNotFound)
{
    gResNum = 0;
    CString out(T("stale"));
    EXPECT_EQ(GetXSTRItem(out, 30000, 1), kZIMErr_NotFound);
    EXPECT_STREQ(out.Get(), "");
}

std::vector<std::string>& Rewritten()
{
    static std::vector<std::string> texts;
    return texts;
}
void ReplaceOne(CString& text)
{
    Rewritten().push_back(text.Get());
    text.ReplaceAll(0, T("one"), T("<1>"), 0);
}

TEST_F(StringListTest, RewriteHookSeesEveryTextReadAndOnlyThose)
{
    Rewritten().clear();
    ZIM_SetResourceTxtReplaceHook(ReplaceOne);
    CString out;
    EXPECT_EQ(GetXSTRItem(out, 30000, 1), 0);
    EXPECT_STREQ(out.Get(), "Fallback <1>");
    EXPECT_NE(GetXSTRItem(out, 30000, 99), 0);
    EXPECT_NE(GetXSTRItem(out, 39999, 1), 0);
    ASSERT_EQ(Rewritten().size(), 1u) << "failures are not handed to the hook";
    EXPECT_EQ(Rewritten()[0], "Fallback one");

    // The string classes read through the same function, so they see the rewrite too.
    CString viaClass(30000L, 1L);
    EXPECT_STREQ(viaClass.Get(), "Fallback <1>");

    ZIM_SetResourceTxtReplaceHook(nullptr);
    EXPECT_EQ(GetXSTRItem(out, 30000, 1), 0);
    EXPECT_STREQ(out.Get(), "Fallback one");
}

TEST_F(StringListTest, CStringTextIsBoundedByTheCallersBuffer)
{
    // A canary behind the documented size shows that nothing is written past it.
    char buf[kZIM_CSTRItemTxtSize + 16];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(ZIM_GetCSTRItemTxt(buf, 30000, 6), 1);
    EXPECT_EQ(strlen(buf), static_cast<size_t>(kZIM_CSTRItemTxtSize - 1));
    EXPECT_EQ(std::string(buf), kLongText.substr(0, kZIM_CSTRItemTxtSize - 1));
    for (size_t i = kZIM_CSTRItemTxtSize; i < sizeof buf; ++i)
        ASSERT_EQ(buf[i], '#') << "byte " << i << " written";

    char small[9];
    memset(small, '#', sizeof small);
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(small, 8, 30000, 1), 1);
    EXPECT_STREQ(small, "Fallbac");
    EXPECT_EQ(small[8], '#');

    char exact[13];
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(exact, 13, 30000, 1), 1);
    EXPECT_STREQ(exact, "Fallback one") << "a text that fits is not cut";

    char one[1] = {'#'};
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(one, 1, 30000, 1), 1);
    EXPECT_EQ(one[0], 0);

    char untouched[4] = {'#', '#', '#', '#'};
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(untouched, 0, 30000, 1), 0);
    EXPECT_EQ(untouched[0], '#') << "a size of 0 writes nothing";
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(nullptr, 8, 30000, 1), 0);
    EXPECT_EQ(ZIM_GetCSTRItemTxt(nullptr, 30000, 1), 0);
}

TEST_F(StringListTest, CStringTextIsEmptiedWhenTheItemIsMissing)
{
    char buf[kZIM_CSTRItemTxtSize];
    strcpy(buf, "stale");
    EXPECT_EQ(ZIM_GetCSTRItemTxt(buf, 30000, 99), 0);
    EXPECT_STREQ(buf, "");
    strcpy(buf, "stale");
    EXPECT_EQ(ZIM_GetCSTRItemTxtMax(buf, sizeof buf, 30002, 1), 0);
    EXPECT_STREQ(buf, "");
}

TEST_F(StringListTest, StringClassesReadListItems)
{
    UseLanguage(2);
    CString made(30000L, 1L);
    EXPECT_FALSE(made.IsConstructFailed());
    EXPECT_STREQ(made.Get(), "English one");

    CString s(T("stale"));
    EXPECT_EQ(s.Set(30000L, 2L), 1);
    EXPECT_STREQ(s.Get(), "Only fallback");
    EXPECT_EQ(s.Set(30000L, 99L), 0);
    EXPECT_STREQ(s.Get(), "");

    CString sum(T("a "));
    sum.Add(30000L, 3L);
    EXPECT_STREQ(sum.Get(), "a English only");

    CString missing(39999L, 1L);
    EXPECT_FALSE(missing.IsConstructFailed()) << "a missing item gives an empty string, not a failed one";
    EXPECT_STREQ(missing.Get(), "");

    // The wide string takes the Mac Roman text: 0x8A is a-umlaut.
    CWString wide(30000L, 7L);
    ASSERT_EQ(wide.Len(), 4);
    EXPECT_EQ(wide.GetChar(0), 'K');
    EXPECT_EQ(wide.GetChar(1), 0x00E4);
    EXPECT_STREQ(wide.GetASCII(), "K\x8Ase");
    CWString wideMissing(30000L, 99L);
    EXPECT_EQ(wideMissing.Len(), 0);
}

TEST_F(StringListTest, StrDirectiveInsertsTheTextVerbatim)
{
    CString out;
    ASSERT_EQ(ZIM_Sprintf(out, T("[%STR(30000,1)] %d"), 7), 1);
    EXPECT_STREQ(out.Get(), "[Fallback one] 7");
    // A list text is data: its per-cent signs are neither directives nor conversions.
    ASSERT_EQ(ZIM_Sprintf(out, T("%STR(30000,5)|%d"), 3), 1);
    EXPECT_STREQ(out.Get(), "50%s done %d %STR(30000,1)|3");
    ASSERT_EQ(ZIM_Sprintf(out, T("<%STR(30000,99)>")), 1);
    EXPECT_STREQ(out.Get(), "<>");
}

}  // namespace
