// The folder iterator (identifier 17): depth-first listings with colon paths, entry types,
// file types and creators, bundles, links never followed, missing folders, and folders past
// the classic 16-bit entry index.
#include "file_services_test_support.h"

#include "IOS_FolderIterator.h"
#include "foundation/UInPtr.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "foundation/ZIM_globale.h"

namespace {

using fs_test::FileServicesTest;
using fs_test::MakeBundle;
using qm_test::MakeFolders;
using qm_test::WriteFileBytes;

// Turns a four-character code into text, highest byte first: 0x54494646 gives 'T', 'I', 'F', 'F'.
std::string Code(long code)
{
    const char text[4] = {static_cast<char>(code >> 24), static_cast<char>(code >> 16), static_cast<char>(code >> 8),
                          static_cast<char>(code)};
    // The explicit length keeps zero bytes, so a code of 0 becomes four NUL characters rather than
    // an empty string.
    return std::string(text, 4);
}

// Fixture whose List drains an iterator into strings that can be compared whole, while MakeTree
// builds the folder those listings are checked against.
class FolderIterator : public FileServicesTest {
protected:
    // Every entry as "path-below-folder type TYPE CRTR".
    std::vector<std::string> List(const std::string& path, long mode, short* initResult = nullptr)
    {
        InPtr<IOS_FolderIterator> it(ZIM_NewFolderIteratorObject());
        std::string colon = Colon(path);
        // The result is handed out rather than asserted, so a test can check it for paths that
        // don't exist.
        short err = it->Init(colon.data(), mode);
        if (initResult != nullptr)
            *initResult = err;
        std::vector<std::string> seen;
        // Always the folder t, whatever path was asked for, so a listing started from t/b or
        // t/missing compares directly with one of t.
        std::string prefix = Colon(Path("t")) + ":";
        while (it->NextEntry() == 1) {
            std::string entry = it->GetEntryPath();
            EXPECT_EQ(entry.compare(0, prefix.size(), prefix), 0) << entry;
            EXPECT_NE(entry.back(), ':') << "no trailing colon";
            seen.push_back(entry.substr(prefix.size()) + " " + std::to_string(it->GetEntryType()) + " " +
                           Code(it->GetMacFileType()) + " " + Code(it->GetMacFileCreator()));
        }
        // The loop has already had one result other than 1; these two further calls check that the
        // end is lasting.
        EXPECT_EQ(it->NextEntry(), 0) << "ended listings stay ended";
        EXPECT_EQ(it->NextEntry(), 0);
        return seen;
    }

    // Builds t with the bundle App.app, the files a and b, and the folder s holding c and a link.
    // A failed ASSERT here leaves only this function; the calling test carries on.
    void MakeTree()
    {
        MakeFolders(Path("t/s"));
        WriteFileBytes(Path("t/a"), "");
        WriteFileBytes(Path("t/b"), "");
        WriteFileBytes(Path("t/s/c"), "");
        MakeBundle(Path("t/App.app"), "APPL", "QmRt");
        // The link points at its own ancestor, so a listing that followed it would come round to t
        // again.
        ASSERT_EQ(symlink(Path("t").c_str(), Path("t/s/loop").c_str()), 0);
        // A file with a type and creator.
        std::string colon = Colon(Path("t/a"));
        FSSpec spec;
        ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
        FInfo info = {};
        info.fdType = 0x54494646;     // TIFF
        info.fdCreator = 0x3842494D;  // 8BIM
        ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    }
};

TEST_F(FolderIterator, ModesListDepthFirstWithFoldersFirstAndBundlesAsAsked)
{
    MakeTree();
    const std::string none(4, '\0');   // a file without Finder information
    // Entries are expected in byte order, so "App.app" ('A' is 0x41) precedes "a" (0x61). The
    // "0000" of a folder is four digit characters, unlike the four NULs in none.
    const std::vector<std::string> mode0 = {"App.app 2 0000 0000", "a 1 TIFF 8BIM", "b 1 " + none + " " + none,
                                            "s 2 0000 0000"};
    // Mode 2 differs from mode 0 only in the bundle: type 6 with its own type and creator instead
    // of a plain folder's 2.
    const std::vector<std::string> mode2 = {"App.app 6 APPL QmRt", "a 1 TIFF 8BIM", "b 1 " + none + " " + none,
                                            "s 2 0000 0000"};
    // Mode 1 enters folders, each listed just before its contents. Bundles count as plain folders
    // here, so App.app is opened too, and the link appears as type 1 although it leads to a
    // folder.
    const std::vector<std::string> mode1 = {
        "App.app 2 0000 0000", "App.app:Contents 2 0000 0000", "App.app:Contents:Info.plist 1 " + none + " " + none,
        "App.app:Contents:MacOS 2 0000 0000", "App.app:Contents:MacOS:program 1 " + none + " " + none,
        "a 1 TIFF 8BIM", "b 1 " + none + " " + none, "s 2 0000 0000", "s:c 1 " + none + " " + none,
        "s:loop 1 " + none + " " + none};
    // Mode 3 combines both: s is entered, App.app is reported as 6 and stays closed.
    const std::vector<std::string> mode3 = {"App.app 6 APPL QmRt", "a 1 TIFF 8BIM", "b 1 " + none + " " + none,
                                            "s 2 0000 0000", "s:c 1 " + none + " " + none,
                                            "s:loop 1 " + none + " " + none};
    EXPECT_EQ(List(Path("t"), 0), mode0);
    EXPECT_EQ(List(Path("t"), 2), mode2) << "reported as a bundle, not entered";
    EXPECT_EQ(List(Path("t"), 1), mode1) << "entered; the link back up is not";
    EXPECT_EQ(List(Path("t"), 3), mode3);
}

TEST_F(FolderIterator, AFilePathListsTheFileAndItsSiblings)
{
    MakeTree();
    std::vector<std::string> seen = List(Path("t/b"), 0);
    // The four are App.app, a, b and s, which puts b at index 2.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[2].substr(0, 2), "b ");
}

TEST_F(FolderIterator, AMissingPathListsTheFolderThatWouldHoldIt)
{
    MakeTree();
    ZIM_ClearError();
    // Starts at a value other than the expected 0, so the check shows that Init's result really
    // arrived.
    short err = -1;
    std::vector<std::string> seen = List(Path("t/missing"), 0, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(seen, List(Path("t"), 0)) << "the siblings the missing item would have";
    EXPECT_EQ(ZIM_GetError(), 0) << "no framework error is recorded";
    // Without the folder that would hold it, and for no path at all, nothing is listed.
    EXPECT_EQ(List(Path("t/no/such/folder"), 1, &err), std::vector<std::string>{});
    EXPECT_EQ(err, 0);
    InPtr<IOS_FolderIterator> it(ZIM_NewFolderIteratorObject());
    EXPECT_EQ(it->NextEntry(), 0) << "never initialised";
    EXPECT_EQ(it->Init(nullptr, 0), 0);
    EXPECT_EQ(it->NextEntry(), 0);
}

TEST_F(FolderIterator, ReleasingMidListingEndsTheChildren)
{
    MakeFolders(Path("t/a/b/c"));
    WriteFileBytes(Path("t/a/b/c/f"), "");
    // Held as a plain pointer because the test itself calls Release before the listing has ended.
    IOS_FolderIterator* it = ZIM_NewFolderIteratorObject();
    std::string colon = Colon(Path("t"));
    ASSERT_EQ(it->Init(colon.data(), 1), 0);
    ASSERT_EQ(it->NextEntry(), 1);
    // The first call gave t/a and this one t/a/b, so the listing stands below the starting folder
    // with c and f still to come.
    ASSERT_EQ(it->NextEntry(), 1);
    EXPECT_EQ(std::string(it->GetEntryPath()), Colon(Path("t/a/b")));
    it->Release();   // the children go too (checked by the sanitizers)
}

TEST_F(FolderIterator, AFolderPastTheClassicIndexLimitIsListedWhole)
{
    // The platform's catalog index is a signed 16-bit number; the listing must not stop at
    // 32,767 entries.
    MakeFolders(Path("t/many"));
    // 33 more than 32,767, so a listing that stopped at the limit would fall short of the count.
    const int count = 32800;
    for (int i = 0; i < count; ++i) {
        char name[32];
        // Zero padding to five digits makes name order match number order, which is why f32799
        // must come last.
        snprintf(name, sizeof name, "/f%05d", i);
        int fd = open((Path("t/many") + name).c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        // Closed at once, since keeping 32,800 descriptors open could exhaust the process's limit.
        close(fd);
    }
    InPtr<IOS_FolderIterator> it(ZIM_NewFolderIteratorObject());
    std::string colon = Colon(Path("t/many"));
    ASSERT_EQ(it->Init(colon.data(), 0), 0);
    int seen = 0;
    std::string last;
    while (it->NextEntry() == 1) {
        ++seen;
        last = it->GetEntryPath();
    }
    EXPECT_EQ(seen, count);
    EXPECT_EQ(last, Colon(Path("t/many/f32799")));
}

}  // namespace
