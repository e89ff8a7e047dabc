// Tests of the resumable catalog scan: files one per idle call, sub-folders after the
// folder's own entries (last pushed first), the folder hook, the descend flag, stopping hooks
// and resuming, copies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "file_services_test_support.h"
#include "platform/UMac_FolderScan.h"

namespace {

class Recorder : public CMac_FolderScan {
public:
    Recorder(char* path, short& ok) : CMac_FolderScan(path, ok) {}
    short DoFile(FSSpec& file) override
    {
        seen.push_back(Name(file));
        return seen.back() == stopAt ? 1 : 0;
    }
    short DoFolder(FSSpec& folder) override
    {
        seen.push_back("<" + Name(folder) + ">");
        return 0;
    }
    static std::string Name(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }
    std::vector<std::string> seen;
    std::string stopAt;
};

class CatalogScan : public ::testing::Test {
protected:
    void SetUp() override
    {
        // top: a.txt, b.txt, sub1/ (c.txt, deep/ (d.txt)), sub2/ (e.txt), empty/
        root.Make("scan");
        const std::string& r = root.Path();
        qm_test::MakeFolders(r + "/sub1/deep");
        qm_test::MakeFolders(r + "/sub2");
        qm_test::MakeFolders(r + "/empty");
        for (const char* f : {"/a.txt", "/b.txt", "/sub1/c.txt", "/sub1/deep/d.txt", "/sub2/e.txt"})
            qm_test::WriteFileBytes(r + f, "x");
        colon = fs_test::ColonOf(r);
    }
    qm_test::TempFolder root;
    std::string colon;
};

}  // namespace

TEST_F(CatalogScan, FilesInStackOrderWithFolderHooks)
{
    short ok = 0;
    Recorder scan(colon.data(), ok);
    ASSERT_EQ(ok, 1);
    std::vector<short> answers;
    short answer = 0;
    while ((answer = scan.Idle(0)) != 0 && answers.size() < 50)
        answers.push_back(answer);
    // Folders are pushed in listing order, so the last one listed (sub2) is read first.
    std::vector<std::string> expected = {"a.txt", "b.txt", "<sub2>", "e.txt", "<sub1>", "c.txt", "<deep>", "d.txt",
                                         "<empty>"};
    EXPECT_EQ(scan.seen, expected);
    EXPECT_EQ(scan.GetFileCount(), 5);
    EXPECT_EQ(scan.GetFolderCount(), 4);
    EXPECT_EQ(scan.GetCatalogError(), 0);
    EXPECT_EQ(scan.Idle(0), 0);  // stays ended
}

TEST_F(CatalogScan, SkippingFolderHooksOneFilePerCall)
{
    short ok = 0;
    Recorder scan(colon.data(), ok);
    ASSERT_EQ(ok, 1);
    int ones = 0;
    while (scan.Idle(1) == 1)
        ++ones;
    EXPECT_EQ(ones, 5);
    EXPECT_EQ(scan.seen, (std::vector<std::string>{"a.txt", "b.txt", "e.txt", "c.txt", "d.txt"}));

    // Without descending only the top folder's files come; sub-folders are still counted.
    EXPECT_EQ(scan.SetScanPath(colon.data()), 1);
    scan.seen.clear();
    scan.SetDescend(0);
    while (scan.Idle(1) == 1) {
    }
    EXPECT_EQ(scan.seen, (std::vector<std::string>{"a.txt", "b.txt"}));
    EXPECT_EQ(scan.GetFolderCount(), 3);
}

TEST_F(CatalogScan, AStoppingHookKeepsThePositionAndCopiesContinueAlike)
{
    short ok = 0;
    Recorder scan(colon.data(), ok);
    scan.stopAt = "b.txt";
    EXPECT_EQ(scan.Idle(1), 1);
    EXPECT_EQ(scan.Idle(1), 0);  // the hook refused b.txt
    CMac_FolderScan copy(scan);
    EXPECT_EQ(copy.GetFileCount(), 2);
    scan.stopAt.clear();
    EXPECT_EQ(scan.Idle(1), 1);  // continues after b.txt
    EXPECT_EQ(scan.seen.back(), "e.txt");

    // The copy keeps the folder and the folder stack but not the position in the folder: it
    // reads its folder again from the first entry.
    std::vector<std::string> names;
    while (copy.Idle(1) == 1)
        names.push_back(Recorder::Name(copy.GetLastFile()));
    EXPECT_EQ(names, (std::vector<std::string>{"a.txt", "b.txt", "e.txt", "c.txt", "d.txt"}));
}

TEST_F(CatalogScan, PathsThatNameNothing)
{
    short ok = 1;
    std::string missing = colon + ":nothing";
    Recorder scan(missing.data(), ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(scan.SetScanPath(nullptr), 0);
}
