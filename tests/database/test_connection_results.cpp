// Tests of reading a connection's result: row formats, templates into a container, and the
// tab-separated export with its escapes and its header rule.
#include <string>

#include "db_test_support.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UFile.h"

using namespace qm_db_test;

// Feeds scripted rows through a fake connection and checks how the readers turn them into text, a
// container or a file. A test queues a result and runs a placeholder SELECT; then a whole-result
// reader walks the rows itself, while a row or column reader needs a NextRow first. Formats and
// templates take columns from left to right, so unwanted ones have to be skipped explicitly. The
// export tests share a temporary folder and compare the raw bytes written.
TEST(ConnectionRows, ResultAsArrayConcatenatesOrFormatsEachRow)
{
    FakeDb db;
    db.results.push_back({{"a", "1"}, {"b", "2"}});
    db.Execf(const_cast<char*>("SELECT"));
    CString out;
    EXPECT_EQ(db.GetResultAsArray(out, const_cast<char*>("")), 0);
    EXPECT_STREQ(out.Get(), "a1b2") << "no separators at all without a row format";

    db.results.push_back({{"a", "1"}, {"b", "2"}});
    db.Execf(const_cast<char*>("SELECT"));
    EXPECT_EQ(db.GetResultAsArray(out, const_cast<char*>("%s\t%ld")), 0);
    EXPECT_STREQ(out.Get(), "a\t1\rb\t2\r");

    // Here %% passes over skip, %s takes keep, and %q is no conversion, so it is copied. The
    // column x stays unread.
    db.results.push_back({{"skip", "keep", "x"}});
    db.Execf(const_cast<char*>("SELECT"));
    EXPECT_EQ(db.GetResultAsArray(out, const_cast<char*>("%%<%s>%q")), 0);
    EXPECT_STREQ(out.Get(), "<keep>%q\r") << "%% skips a column; other text is copied";
}

TEST(ConnectionRows, RowFormatStopsAtTheFirstFailingRead)
{
    FakeDb db;
    db.results.push_back({{"only"}});
    db.Execf(const_cast<char*>("SELECT"));
    ASSERT_EQ(db.NextRow(), 0);
    CString out;
    out.Set(const_cast<char*>("old"));
    // The last argument 1 appends to the old text. The first %s adds only, the comma is copied,
    // and the second %s finds no column, so the partial text remains.
    EXPECT_EQ(db.GetRowAsArray(out, const_cast<char*>("%s,%s"), 1), kZIMErr_OutOfMemory);
    EXPECT_STREQ(out.Get(), "oldonly,");
}

TEST(ConnectionRows, TemplateFillsNestedArraysStringsAndNumbers)
{
    FakeDb db;
    db.results.push_back({{"name", "12", "ignored", "34"}});
    db.Execf(const_cast<char*>("SELECT"));
    ASSERT_EQ(db.NextRow(), 0);
    CB_LLArray target;
    // The parentheses build the nested array stored under 10, which takes name as item 1 and 12 as
    // item 2. Back outside, the bare S consumes ignored, 99 stores nothing, and B+3 takes 34.
    EXPECT_EQ(db.GetRowAsCB_LLArray(&target, const_cast<char*>("(+10 S+1 L+2) S 99 B+3")), 0);
    CB_LLArray* nested = target.GetAsArray(10);
    ASSERT_NE(nested, nullptr);
    CString text;
    EXPECT_TRUE(nested->GetAsCString(1, text));
    EXPECT_STREQ(text.Get(), "name");
    EXPECT_EQ(nested->GetValue<long>(2, -1), 12);
    EXPECT_EQ(target.GetValue<long>(3, -1), 34) << "S skipped the third column; B+ reads a long";
    EXPECT_EQ(target.GetItem(99), nullptr);
}

TEST(ConnectionRows, TemplateErrors)
{
    FakeDb db;
    db.results.push_back({{"1"}});
    db.Execf(const_cast<char*>("SELECT"));
    ASSERT_EQ(db.NextRow(), 0);
    CB_LLArray target;
    EXPECT_EQ(db.GetRowAsCB_LLArray(&target, const_cast<char*>("S+ x")), kZIMErr_ColumnKind);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ColumnKind);
    EXPECT_EQ(db.GetRowAsCB_LLArray(&target, const_cast<char*>("L+1 L+2")), kZIMErr_OutOfMemory)
        << "the second column does not exist";
    EXPECT_EQ(target.GetValue<long>(1, -1), 1) << "what was read stays";
}

class ConnectionExport : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.Make("db-export-", qm_test::TestTempBase())); }
    std::string Export(FakeDb& db, const std::string& name, short append)
    {
        db.Execf(const_cast<char*>("SELECT"));
        std::string colon = ColonPath(folder.Path()) + ":" + name;
        // EXPECT is used because ASSERT cannot return from a function that yields a string.
        EXPECT_EQ(db.ResultToTextExportFile(colon.data(), append), 0);
        return qm_test::ReadFileBytes(folder.Path() + "/" + name);
    }
    qm_test::TempFolder folder;
};

TEST_F(ConnectionExport, EscapesSeparatorsAndWritesTheHeaderOnlyIntoAnEmptyFile)
{
    FakeDb db;
    db.columnNames = {"na\tme", "v"};
    db.results.push_back({{"a\tb", "c\rd\ne"}, {"x", "y"}});
    EXPECT_EQ(Export(db, "out.txt", 0), "na\\tme\tv\ra\\tb\tc\\rd\\ne\rx\ty\r");
    db.results.push_back({{"z", "w"}});
    EXPECT_EQ(Export(db, "out.txt", 1), "na\\tme\tv\ra\\tb\tc\\rd\\ne\rx\ty\rz\tw\r") << "appended, no header";
    db.results.push_back({{"n", "m"}});
    EXPECT_EQ(Export(db, "out.txt", 0), "na\\tme\tv\rn\tm\r") << "without append the file starts again";
}

TEST_F(ConnectionExport, ColumnIntoAFile)
{
    FakeDb db;
    // The literal is split because the hex escape would otherwise swallow abc as further digits.
    db.results.push_back({{std::string("\x01\x02" "abc", 5)}});
    db.Execf(const_cast<char*>("SELECT"));
    ASSERT_EQ(db.NextRow(), 0);
    std::string colon = ColonPath(folder.Path()) + ":blob.bin";
    // The 23 old bytes outnumber the 5 new ones, so a file that was not cut would show leftovers.
    qm_test::WriteFileBytes(folder.Path() + "/blob.bin", "much longer old content");
    EXPECT_EQ(db.GetCurColAsFile(colon.data(), const_cast<char*>("ttxt"), const_cast<char*>("TEXT")), 0);
    EXPECT_EQ(qm_test::ReadFileBytes(folder.Path() + "/blob.bin"), std::string("\x01\x02" "abc", 5));
}
