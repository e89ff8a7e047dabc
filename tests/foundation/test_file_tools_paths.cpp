// test_file_tools_paths.cpp — path strings without files: the folder part of a path, the
// suffix cut (8-bit and wide) and a valid path made from a folder and a name.
#include "file_tools_test_support.h"

#include "foundation/UWString.h"
#include "foundation/ZIM_FileTools.h"

using namespace file_tools_test;

namespace {

struct ExtractPathCase {
    const char* path;
    const char* folder;
};

const ExtractPathCase kExtractPath[] = {
    {"Disk:Folder:file", "Disk:Folder:"},
    {"Disk:Folder:", "Disk:Folder:"},    // ends in its separator: unchanged
    {"file", "file"},                    // no separator: unchanged
    {"C:\\dir\\file.txt", "C:\\dir\\"},
    {"\\\\server\\share\\a", "\\\\server\\share\\"},
    {"Disk:a:a", "Disk:a:"},             // the name is cut at the end only
    {"", ""},
};

TEST(FileToolsPaths, ExtractPathKeepsTheSeparatorBeforeTheName)
{
    for (const auto& c : kExtractPath) {
        CString path(T(c.path));
        CString folder(T("stale"));
        ZIM_ExtractPath(path, &folder);
        EXPECT_STREQ(folder.Get(), c.folder) << c.path;
        EXPECT_STREQ(path.Get(), c.path) << "the source stays: " << c.path;
        ZIM_ExtractPath(path, nullptr);
        EXPECT_STREQ(path.Get(), c.folder) << "in place: " << c.path;
    }
}

struct SuffixCase {
    const char* path;
    long result;
    const char* cut;
};

const SuffixCase kSuffix[] = {
    {"Disk:pic.tif", 8, "Disk:pic"},
    {"Disk:a.b:file", 6, "Disk:a"},   // the last dot, even in a folder's name
    {"Disk:file", -1, "Disk:file"},
    {"a.b.c", 3, "a.b"},
    {"", -1, ""},
};

TEST(FileToolsPaths, RemoveSuffixCutsAtTheLastDot)
{
    for (const auto& c : kSuffix) {
        CString path(T(c.path));
        EXPECT_EQ(ZIM_RemoveSuffix(path), c.result) << c.path;
        EXPECT_STREQ(path.Get(), c.cut) << c.path;

        CWString wide(T(c.path));
        EXPECT_EQ(ZIM_RemoveSuffixW(wide), c.result) << c.path;
        EXPECT_STREQ(wide.GetASCII(), c.cut) << c.path;
    }
}

struct ValidPathCase {
    const char* folder;
    const char* name;
    const char* want;
};

const ValidPathCase kValidPath[] = {
    {"Disk:Out:", "a/b", "Disk:Out:a:b"},
    {"Disk:Out", "x\\y.txt", "Disk:Out:x:y.txt"},
    {"Disk:Out::", "//name", "Disk:Out:name"},
    {"Disk:Out", "", "Disk:Out:"},
};

TEST(FileToolsPaths, MakeValidPathJoinsAndReducesDoubleColons)
{
    for (const auto& c : kValidPath) {
        CString result(T("stale"));
        EXPECT_EQ(ZIM_MakeValidPath(result, T(c.folder), T(c.name)), 0);
        EXPECT_STREQ(result.Get(), c.want) << c.folder << " + " << c.name;
    }
}

TEST_F(FileToolsTest, MakeValidPathTranslatesTheFolder)
{
    UseFixedFolders();
    CString result;
    EXPECT_EQ(ZIM_MakeValidPath(result, T(":PREF:Sub"), T("f")), 0);
    EXPECT_STREQ(result.Get(), "Disk:Prefs:Sub:f");
}

}  // namespace
