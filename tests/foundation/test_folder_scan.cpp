// test_folder_scan.cpp — CFolderScan (order, recursion, batches, names and paths, deleting
// what it hands out without leaving the folder) and CFolderScanBuffered (one folder run per
// fill, handed out last first).
#include "file_tools_test_support.h"

#include <cstdio>
#include <vector>

#include "foundation/UFolderScan.h"
#include "foundation/UFolderScanBuffered.h"
#include "foundation/ZIM_FileTools.h"

using namespace file_tools_test;

namespace {

class FolderScanTest : public FileToolsTest {
protected:
    // a, b and the folder s holding c.
    void MakeSmallTree()
    {
        File("scan/a");
        File("scan/b");
        File("scan/s/c");
    }
    // Relative paths (below the test folder) of every entry the scan hands out.
    std::vector<std::string> Walk(CFolderScan& scan)
    {
        std::vector<std::string> out;
        // NextEntry moves first and the name getters then answer for the entry it reached, so the
        // path is asked for inside the loop.
        while (scan.NextEntry()) {
            CString full;
            scan.GetFullFileName(full);
            out.push_back(Relative(full.Get()));
        }
        return out;
    }
    std::string Relative(const std::string& colon) const
    {
        std::string base = ColonOf("scan");
        // rfind with position 0 can match only at the start, which makes this a prefix test. A
        // path elsewhere is marked, so that the list comparison fails with a readable entry.
        if (colon.rfind(base, 0) != 0)
            return "<outside> " + colon;
        std::string rest = colon.substr(base.size());
        // What follows the base starts with the separating colon: ":s:c" becomes "s:c", and the
        // scanned folder itself would be ".".
        return rest.empty() ? "." : rest.substr(1);
    }
};

using Entries = std::vector<std::string>;

TEST_F(FolderScanTest, RecursiveScanIsDepthFirstWithTheFolderBeforeItsContents)
{
    MakeSmallTree();
    CFolderScan recursive(C("scan"), T("*.*"), 1);
    EXPECT_EQ(Walk(recursive), (Entries{"a", "b", "s", "s:c"}));
    EXPECT_EQ(recursive.NextEntry(), 0) << "an ended scan stays ended";

    CFolderScan flat(C("scan"), T("*.*"), 0);
    // The flat scan still lists the folder s as an entry; only its contents are left out.
    EXPECT_EQ(Walk(flat), (Entries{"a", "b", "s"}));
}

TEST_F(FolderScanTest, NamesAndPathsAnswerForTheEntryHandedOut)
{
    MakeSmallTree();
    CFolderScan scan(C("scan"), T(""), 1);
    CString name(T("stale"));
    scan.GetFileName(name);
    // The earlier text "stale" shows that the getter empties its output when there is no current
    // entry.
    EXPECT_STREQ(name.Get(), "") << "no entry before the first NextEntry";
    std::vector<std::string> names;
    while (scan.NextEntry()) {
        scan.GetFileName(name);
        names.push_back(name.Get());
        CString full;
        scan.GetFullFileName(full);
        // The part after the last colon of the full path must equal the bare name, which ties the
        // two getters to the same entry.
        EXPECT_EQ(std::string(full.Get()).substr(std::string(full.Get()).rfind(':') + 1), name.Get());
    }
    EXPECT_EQ(names, (Entries{"a", "b", "s", "c"}));
}

TEST_F(FolderScanTest, PatternIsKeptButDoesNotFilter)
{
    MakeSmallTree();
    CFolderScan all(C("scan"), T("*.*"), 1);
    CFolderScan other(C("scan"), T("*.tif"), 1);
    // No name in the tree ends in ".tif", so a pattern that filtered would make the two walks
    // differ.
    EXPECT_EQ(Walk(all), Walk(other));
}

TEST_F(FolderScanTest, EmptyAndMissingFoldersGiveNothing)
{
    Folder("empty");
    CFolderScan empty(C("empty"), T(""), 1);
    EXPECT_EQ(empty.NextEntry(), 0);
    // A missing folder, and a plain file given as the folder further down, end the scan at once
    // just as an empty folder does.
    CFolderScan missing(C("missing"), T(""), 1);
    EXPECT_EQ(missing.NextEntry(), 0);
    File("plain");
    CFolderScan file(C("plain"), T(""), 1);
    EXPECT_EQ(file.NextEntry(), 0);
}

TEST_F(FolderScanTest, LargeFolderIsReadInBatchesAndHandsOutEverything)
{
    // The zero-padded numbers make name order equal number order, which lets the checks below
    // compare an index with a name.
    for (int i = 0; i < 1200; ++i) {
        char name[32];
        snprintf(name, sizeof name, "scan/f%04d", i);
        File(name);
    }
    CFolderScan scan(C("scan"), T(""), 0);
    Entries entries = Walk(scan);
    // An ASSERT, because the fixed indices below would read past the end of a shorter list.
    ASSERT_EQ(entries.size(), 1200u);
    EXPECT_EQ(entries[0], "f0000");
    EXPECT_EQ(entries[511], "f0511");
    // Indices 511 and 512 lie on either side of the batch border, where an entry could be lost or
    // repeated; 1200 entries take two full batches and a rest of 176.
    EXPECT_EQ(entries[512], "f0512") << "the second batch follows the first";
    EXPECT_EQ(entries[1199], "f1199");
}

TEST_F(FolderScanTest, FrameworkPathsAreTranslated)
{
    File("temp/x/one");
    // ":TEMP:" stands for the temp folder of the test's own tree, where the file was just made.
    CFolderScan scan(T(":TEMP:x"), T(""), 0);
    ASSERT_EQ(scan.NextEntry(), 1);
    CString name;
    scan.GetFileName(name);
    EXPECT_STREQ(name.Get(), "one");
}

TEST_F(FolderScanTest, CopyStartsAgainFromTheFirstEntry)
{
    MakeSmallTree();
    CFolderScan scan(C("scan"), T(""), 1);
    ASSERT_EQ(scan.NextEntry(), 1);
    ASSERT_EQ(scan.NextEntry(), 1);
    // The copy is taken after a and b were handed out. It begins again at a, while the original
    // goes on with s, so the two share no position.
    CFolderScan copy(scan);
    EXPECT_EQ(Walk(copy), (Entries{"a", "b", "s", "s:c"}));
    EXPECT_EQ(Walk(scan), (Entries{"s", "s:c"}));
}

TEST_F(FolderScanTest, NextFolderEntryStopsAtTheFirstFolderDescendedInto)
{
    MakeSmallTree();
    CFolderScan scan(C("scan"), T(""), 1);
    // The files a and b come first in scan order and are passed over.
    ASSERT_EQ(scan.NextFolderEntry(), 1);
    CString name;
    scan.GetFileName(name);
    EXPECT_STREQ(name.Get(), "s");
    CFolderScan flat(C("scan"), T(""), 0);
    EXPECT_EQ(flat.NextFolderEntry(), 0) << "a flat scan descends into nothing";
}

TEST_F(FolderScanTest, LinksAreEntriesOfTheirOwnAndNeverEntered)
{
    File("outside/secret", "s");
    File("scan/a");
    // The link leads to a folder that holds a file; entering it would add that file to the walk.
    Link("scan/link", Path("outside"));
    CFolderScan scan(C("scan"), T(""), 1);
    EXPECT_EQ(Walk(scan), (Entries{"a", "link"}));
}

TEST_F(FolderScanTest, DeleteAllFilesDeletesInsideTheFolderOnly)
{
    File("outside/secret", "s");
    File("scan/a");
    File("scan/s/c");
    Folder("scan/e");
    Link("scan/link", Path("outside"));
    CFolderScan scan(C("scan"), T("*.*"), 1);
    // The outcome follows from the scan order. s is handed out while c is still in it and cannot
    // go, then c is deleted; e is empty at its turn and goes. The call still answers 0 although s
    // remains.
    EXPECT_EQ(scan.DeleteAllFilesInFolder(), 0);
    EXPECT_FALSE(Has("scan/a"));
    EXPECT_FALSE(Has("scan/s/c"));
    EXPECT_TRUE(IsFolderOnDisk("scan/s")) << "a folder handed out before its contents stays";
    EXPECT_FALSE(Has("scan/e")) << "an empty folder goes";
    EXPECT_FALSE(Has("scan/link")) << "the link itself goes";
    EXPECT_EQ(Read("outside/secret"), "s") << "what the link leads to stays";
    // The scanned folder is no entry of its own scan, so it is not deleted.
    EXPECT_TRUE(IsFolderOnDisk("scan"));
}

TEST_F(FolderScanTest, FileOperationsForwardToTheFileFunctions)
{
    File("src", "data");
    // The scan is never advanced: these operations work on the paths given to them, not on a
    // current entry.
    CFolderScan scan(C("."), T(""), 0);
    EXPECT_EQ(scan.CreateFolder(C("made")), 0);
    EXPECT_TRUE(IsFolderOnDisk("made"));
    EXPECT_EQ(scan.CreateFolder(C("made")), dupFNErr);
    // The target comes first and the source second.
    EXPECT_EQ(scan.CopyFile(C("made/copy"), C("src"), 0), 0);
    EXPECT_EQ(Read("made/copy"), "data");
    // With 1 as the last argument an existing target is refused with dupFNErr.
    EXPECT_EQ(scan.CopyFile(C("made/copy"), C("src"), 1), dupFNErr);
    EXPECT_EQ(scan.ExistFile(C("made/copy")), 1);
    // A folder does not count as an existing file.
    EXPECT_EQ(scan.ExistFile(C("made")), 0);
    // DeleteFile reports success as 1, whereas CreateFolder and CopyFile report it as 0.
    EXPECT_EQ(scan.DeleteFile(C("made/copy")), 1);
    EXPECT_FALSE(Has("made/copy"));
}

// ---------------------------------------------------------------------------------------
// The buffered scan

std::vector<std::string> BufferedNames(CFolderScanBuffered& scan)
{
    std::vector<std::string> out;
    while (scan.NextEntry()) {
        CString name;
        EXPECT_EQ(scan.GetFileName(name), 1);
        out.push_back(name.Get());
    }
    return out;
}

TEST_F(FolderScanTest, BufferedScanHandsOutEachFolderRunLastFirst)
{
    MakeSmallTree();
    // One fill: a, b, s of the folder and c, the first entry of the next folder.
    CFolderScanBuffered small(C("scan"), T(""), 1);
    // The fill ends with the first entry from another folder, so c is the last one stored and the
    // first handed out.
    EXPECT_EQ(BufferedNames(small), (Entries{"c", "s", "b", "a"}));
    EXPECT_EQ(small.NextEntry(), 0);
}

TEST_F(FolderScanTest, BufferedScanFillsOneRunAtATime)
{
    File("scan/x/p");
    File("scan/x/q");
    File("scan/y");
    File("scan/z");
    // Scan order x, p, q, y, z. Fills: [x, p], [q, y], [z].
    CFolderScanBuffered scan(C("scan"), T(""), 1);
    // p comes from another folder than x and closes the first fill. q opens the second, which y
    // closes, and z is left alone. Reversing each fill gives p x, y q, z.
    EXPECT_EQ(BufferedNames(scan), (Entries{"p", "x", "y", "q", "z"}));

    CFolderScanBuffered flat(C("scan"), T(""), 0);
    ASSERT_EQ(flat.NextEntry(), 1);
    CString full;
    flat.GetFullFileName(full);
    // A flat scan never changes folder, so x, y and z form one run and z comes out first.
    EXPECT_EQ(std::string(full.Get()), ColonText("scan/z"));

    CFolderScanBuffered missing(C("missing"), T(""), 1);
    EXPECT_EQ(missing.NextEntry(), 0);
}

}  // namespace
