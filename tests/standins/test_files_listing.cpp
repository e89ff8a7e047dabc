// The File Manager stand-in's folder listings: catalog iterators and their bulk reads, and
// PBGetCatInfoSync by index — bytewise order, side files hidden, links never followed.
#include <algorithm>

#include "files_test_support.h"
#include "QMExtensions.h"

namespace {

using files_test::FilesTest;
using qm_test::MakeFolders;
using files_test::Pascal;
using qm_test::WriteFileBytes;

// Fixture for the tests below. Ref turns a path under the test's folder into a reference, PathOf
// turns a reference back into a full path, and ListAll reads a whole folder through the full bulk
// call so that a test can compare one list of lines.
class Listing : public FilesTest {
protected:
    // Failures are reported with EXPECT because the ASSERT macros cannot be used in a function
    // that returns a value. A test therefore runs on after a failed lookup, and the printed
    // relative path tells which lookup was the first to fail.
    FSRef Ref(const std::string& relative)
    {
        FSRef ref;
        EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(relative).c_str()), &ref, nullptr), noErr)
            << relative;
        return ref;
    }

    static std::string PathOf(const FSRef& ref)
    {
        char path[4200];
        EXPECT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(path), sizeof path), noErr);
        return path;
    }

    // Every entry of the folder through batches of `batch`, as "name flags" lines.
    std::vector<std::string> ListAll(const std::string& folder, ItemCount batch)
    {
        // Opens its own iterator, drains it and closes it, so callers need only name the folder.
        // The three arrays hold one batch each and are overwritten by the next call, which is why
        // every entry is turned into a string before reading on.
        std::vector<std::string> seen;
        FSRef container = Ref(folder);
        FSIterator it = nullptr;
        EXPECT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
        std::vector<FSCatalogInfo> infos(batch);
        std::vector<FSRef> refs(batch);
        std::vector<HFSUniStr255> names(batch);
        // The bound turns an iterator that never reports its end into a wrong list instead of a
        // test that hangs.
        for (int guard = 0; guard < 10000; ++guard) {
            // Starts at a value no small batch can give: if the call left the count alone, the
            // check against `batch` would fail for batches below 99.
            ItemCount count = 99;
            OSErr err = FSGetCatalogInfoBulk(it, batch, &count, nullptr, kFSCatInfoNodeFlags, infos.data(), refs.data(),
                                             nullptr, names.data());
            // errFSNoMoreItems can come together with the last entries, so the count is used first
            // and the error ends the loop only afterwards.
            EXPECT_TRUE(err == noErr || err == errFSNoMoreItems) << err;
            EXPECT_LE(count, batch);
            for (ItemCount i = 0; i < count; ++i) {
                std::string name;
                for (UInt16 k = 0; k < names[i].length; ++k)
                    name.push_back(static_cast<char>(names[i].unicode[k]));
                // Checks that the reference lies directly in the folder. The last part is taken
                // from the reference itself, not from `name`, because `name` holds é as the one
                // byte E9 while the file was created with the two bytes C3 A9.
                EXPECT_EQ(PathOf(refs[i]), Path(folder) + "/" + LastOf(PathOf(refs[i])));
                seen.push_back(name + ((infos[i].nodeFlags & kFSNodeIsDirectoryMask) ? " dir" : " file"));
            }
            if (err != noErr)
                break;
        }
        EXPECT_EQ(FSCloseIterator(it), noErr);
        return seen;
    }

    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole string comes back.
    static std::string LastOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
};

// "B" and "b" have to be two separate files, so this needs a volume that tells upper from lower
// case.
TEST_F(Listing, EntriesComeBytewiseWithSideFilesHiddenInAnyBatchSize)
{
    MakeFolders(Path("f/Sub"));
    for (const char* name : {"b", "B", "a", "a.tif", "Z", "._a", "\xC3\xA9t\xC3\xA9"})
        WriteFileBytes(Path(std::string("f/") + name), "x");
    // Upper case sorts first because B, S and Z are 42, 53 and 5A while a is 61. "a" precedes
    // "a.tif" as its beginning, and é comes last because its first byte is C3. "._a" must be
    // missing.
    const std::vector<std::string> want = {"B file", "Sub dir", "Z file", "a file", "a.tif file", "b file",
                                           "\xE9t\xE9 file"};
    // Seven entries do not divide evenly by 2 or 3, so those sizes end on a partly filled batch; 1
    // tests a call for each entry, and 400 takes the folder in one go.
    for (ItemCount batch : {1UL, 2UL, 3UL, 400UL}) {
        // Names come as UTF-16; each unit is kept as one byte here, so "été" reads E9 74 E9.
        EXPECT_EQ(ListAll("f", batch), want) << "batch " << batch;
    }
}

// "loop" leads back to the folder that holds it, so a caller that saw it as a folder could descend
// for ever. "dangling" leads nowhere and must still be listed, which a lookup through the link
// could not do.
TEST_F(Listing, LinksAreEntriesOfTheirOwnAndNeverFolders)
{
    MakeFolders(Path("f/real"));
    ASSERT_EQ(symlink(Path("f").c_str(), Path("f/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Path("f/dangling").c_str()), 0);
    EXPECT_EQ(ListAll("f", 10), (std::vector<std::string>{"dangling file", "loop file", "real dir"}));
}

TEST_F(Listing, NodeFlagsTellLockedOpenAndHardLinkedFiles)
{
    MakeFolders(Path("f"));
    WriteFileBytes(Path("f/locked"), "x");
    WriteFileBytes(Path("f/open"), "x");
    WriteFileBytes(Path("f/twice"), "x");
    // A second name for the same file raises its link count to two, so both names are expected to
    // carry the hard link flag, not just the later one.
    ASSERT_EQ(link(Path("f/twice").c_str(), Path("f/twice2").c_str()), 0);
    // Takes away every write permission, which the listing is expected to report as locked.
    chmod(Path("f/locked").c_str(), 0444);
    FSRef open = Ref("f/open");
    FSIORefNum fork;
    // The fork stays open until after the listing is read, because the open flags describe the
    // state at that time. It is opened for reading only, which is enough to set them.
    ASSERT_EQ(FSOpenFork(&open, 0, nullptr, fsRdPerm, &fork), noErr);

    FSRef container = Ref("f");
    FSIterator it;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    FSCatalogInfo infos[8];
    FSRef refs[8];
    ItemCount count = 0;
    // Eight slots for four entries: a batch that is not filled reports the end in the same call
    // that delivers the entries.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 8, &count, nullptr, kFSCatInfoNodeFlags, infos, refs, nullptr, nullptr),
              errFSNoMoreItems);
    ASSERT_EQ(count, 4u);
    // The entries come in name order: locked, open, twice, twice2. Whole values are compared here,
    // so a stray extra flag fails as surely as a missing one.
    EXPECT_EQ(infos[0].nodeFlags, kFSNodeLockedMask) << "locked";
    EXPECT_EQ(infos[1].nodeFlags, kFSNodeDataOpenMask | kFSNodeForkOpenMask) << "open";
    EXPECT_EQ(infos[2].nodeFlags, kFSNodeHardLinkMask) << "twice";
    EXPECT_EQ(infos[3].nodeFlags, kFSNodeHardLinkMask) << "twice2";
    // Used up: further reads give nothing.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 8, &count, nullptr, kFSCatInfoNodeFlags, infos, refs, nullptr, nullptr),
              errFSNoMoreItems);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    EXPECT_EQ(FSCloseFork(fork), noErr);

    // Asking about one file by reference must agree with the bulk read on hard links. Only that
    // bit is compared here.
    FSCatalogInfo single;
    FSRef twice = Ref("f/twice");
    ASSERT_EQ(FSGetCatalogInfo(&twice, kFSCatInfoNodeFlags, &single, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(single.nodeFlags & kFSNodeHardLinkMask, kFSNodeHardLinkMask);
}

TEST_F(Listing, IteratorsRefuseWhatTheyCannotList)
{
    WriteFileBytes(Path("file"), "x");
    FSRef file = Ref("file");
    // Starts as a non-null value so that the null found afterwards shows that the failed open
    // cleared it.
    FSIterator it = reinterpret_cast<FSIterator>(1);
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &it), errFSNotAFolder);
    EXPECT_EQ(it, nullptr);
    FSRef root = Ref(".");
    // Only flat iteration is supported; asking for the subtree is refused even though the folder
    // itself is fine.
    EXPECT_EQ(FSOpenIterator(&root, kFSIterateSubtree, &it), errFSBadIteratorFlags);
    ASSERT_EQ(FSOpenIterator(&root, kFSIterateFlat, &it), noErr);
    ItemCount count;
    // No output arrays are passed, so the batch size of zero is what has to be refused. The
    // iterator stays open and can still be closed normally.
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 0, &count, nullptr, 0, nullptr, nullptr, nullptr, nullptr), errFSBadItemCount);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    // A closed iterator must be recognised as such: closing it again and reading from it both give
    // errFSIteratorNotFound.
    EXPECT_EQ(FSCloseIterator(it), errFSIteratorNotFound) << "closed twice";
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 1, &count, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              errFSIteratorNotFound);
}

TEST_F(Listing, AnEntryGoneAfterOpeningIsLeftOut)
{
    MakeFolders(Path("f"));
    for (const char* name : {"a", "b", "c"})
        WriteFileBytes(Path(std::string("f/") + name), "x");
    FSRef container = Ref("f");
    FSIterator it;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    // The folder changes between opening and reading, so the entry is gone by the time its
    // reference is asked for.
    unlink(Path("f/b").c_str());
    FSRef refs[4];
    ItemCount count = 0;
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 4, &count, nullptr, 0, nullptr, refs, nullptr, nullptr), errFSNoMoreItems);
    ASSERT_EQ(count, 2u);
    // With "b" gone, "c" moves up to index 1. The results are packed together, without an empty
    // slot for the missing entry.
    EXPECT_EQ(PathOf(refs[1]), Path("f/c"));
    FSCloseIterator(it);
}

// Every entry through the lighter bulk read in batches of `batch`, as "name dir|file".
std::vector<std::string> ListKinds(FSIterator it, ItemCount batch)
{
    // Reads from wherever the iterator stands to its end and leaves closing it to the caller.
    // Tests use this to read one entry themselves first and then collect only the rest.
    std::vector<std::string> seen;
    // Names are copied into std::string at once, so the returned list stays valid after the
    // iterator is closed.
    std::vector<QMCatalogEntry> entries(batch);
    for (int guard = 0; guard < 10000; ++guard) {
        // As in ListAll, a starting value that small batches would reveal if the call did not set
        // it.
        ItemCount count = 99;
        OSErr err = QMGetCatalogEntriesBulk(it, batch, &count, entries.data());
        EXPECT_TRUE(err == noErr || err == errFSNoMoreItems) << err;
        EXPECT_LE(count, batch);
        for (ItemCount i = 0; i < count; ++i)
            seen.push_back(std::string(entries[i].name) + (entries[i].isFolder ? " dir" : " file"));
        if (err != noErr)
            break;
    }
    return seen;
}

TEST_F(Listing, TheLighterBulkReadGivesNamesAndKindsWhetherOrNotTheListingTellsThem)
{
    MakeFolders(Path("f/Sub"));
    for (const char* name : {"b", "B", "a", "._a", ".hidden"})
        WriteFileBytes(Path(std::string("f/") + name), "x");
    ASSERT_EQ(symlink(Path("f").c_str(), Path("f/loop").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Path("f/dangling").c_str()), 0);
    // "._a" is hidden as a side file, but ".hidden" is listed: a leading dot alone does not hide
    // an entry. Both links count as files, although "loop" leads to a folder.
    const std::vector<std::string> want = {".hidden file", "B file", "Sub dir", "a file",
                                           "b file",       "dangling file", "loop file"};
    // With the kinds hidden, the read has to look each entry up to learn whether it is a folder.
    // The result must be the same as when the listing itself tells.
    for (bool hidden : {false, true}) {
        qm_testing::HideListingKinds(hidden);
        for (ItemCount batch : {1UL, 3UL, 400UL}) {
            FSRef container = Ref("f");
            FSIterator it = nullptr;
            ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
            EXPECT_EQ(ListKinds(it, batch), want) << "batch " << batch << (hidden ? ", kinds looked up" : "");
            // The names stay readable until the iterator closes; used up, it gives nothing.
            QMCatalogEntry entry;
            // The iterator is already drained by ListKinds. The count of 5 must be overwritten
            // with 0, not merely left as it was.
            ItemCount count = 5;
            EXPECT_EQ(QMGetCatalogEntriesBulk(it, 1, &count, &entry), errFSNoMoreItems);
            EXPECT_EQ(count, 0u);
            EXPECT_EQ(FSCloseIterator(it), noErr);
        }
    }
}

// Proves where the kind comes from by swapping a file and a folder behind the open iterator: the
// old kinds mean the listing was believed, the new ones mean each entry was looked at during the
// read.
TEST_F(Listing, TheLighterBulkReadLooksAtEntriesOnlyWhereTheListingSaysNothing)
{
    MakeFolders(Path("f/d"));
    for (const char* name : {"a", "b"})
        WriteFileBytes(Path(std::string("f/") + name), "x");
    for (bool hidden : {false, true}) {
        qm_testing::HideListingKinds(hidden);
        FSRef container = Ref("f");
        FSIterator it = nullptr;
        ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
        // Replaced after the listing was read: a folder where a file was, and the other way.
        ASSERT_EQ(unlink(Path("f/a").c_str()), 0);
        MakeFolders(Path("f/a"));
        ASSERT_EQ(rmdir(Path("f/d").c_str()), 0);
        WriteFileBytes(Path("f/d"), "x");
        std::vector<std::string> seen = ListKinds(it, 10);
        EXPECT_EQ(FSCloseIterator(it), noErr);
        if (hidden)
            EXPECT_EQ(seen, (std::vector<std::string>{"a dir", "b file", "d file"})) << "looked at when read";
        else
            EXPECT_EQ(seen, (std::vector<std::string>{"a file", "b file", "d dir"})) << "as the listing told";
        // Puts "a" back as a file and "d" as a folder, since the next pass, and the part after the
        // loop, start from that state.
        ASSERT_EQ(rmdir(Path("f/a").c_str()), 0);
        WriteFileBytes(Path("f/a"), "x");
        ASSERT_EQ(unlink(Path("f/d").c_str()), 0);
        MakeFolders(Path("f/d"));
    }
    // Looked at, an entry gone since the listing was read is left out.
    qm_testing::HideListingKinds(true);
    FSRef container = Ref("f");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    // This works only with the kinds hidden: the lookup fails for "b", and that is how its absence
    // is noticed.
    ASSERT_EQ(unlink(Path("f/b").c_str()), 0);
    EXPECT_EQ(ListKinds(it, 10), (std::vector<std::string>{"a file", "d dir"}));
    EXPECT_EQ(FSCloseIterator(it), noErr);
}

TEST_F(Listing, TheLighterBulkReadRefusesWhatBulkReadsRefuse)
{
    FSRef root = Ref(".");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&root, kFSIterateFlat, &it), noErr);
    QMCatalogEntry entry;
    ItemCount count = 5;
    // A refused batch size also sets the count to 0, so a caller that overlooks the error finds no
    // entries to use.
    EXPECT_EQ(QMGetCatalogEntriesBulk(it, 0, &count, &entry), errFSBadItemCount);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(QMGetCatalogEntriesBulk(it, 1, nullptr, &entry), paramErr);
    EXPECT_EQ(QMGetCatalogEntriesBulk(it, 1, &count, nullptr), paramErr);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    // Every argument except the iterator is valid here, so the error can only come from its having
    // been closed.
    EXPECT_EQ(QMGetCatalogEntriesBulk(it, 1, &count, &entry), errFSIteratorNotFound);
}

TEST_F(Listing, NamesThatShareTheirBeginningsStillComeBytewise)
{
    // Around the 16 bytes a listing compares at once: shorter, equal, longer, a difference
    // just after them, bytes above 0x7F before and after them.
    std::vector<std::string> names = {"abcdefghijklmnop",       "abcdefghijklmno",   "abcdefghijklmnopq",
                                      "abcdefghijklmnoP",       "abcdefghijklmnopA", "abcdefghijklmnop\xC3\xA9",
                                      "abcdefgh",               "abcdefg",           "abcdefgh\xC3\xA9",
                                      "abcdefghijklmnopqrstu1", "abcdefghijklmnopqrstu0", "\xC3\xA9",
                                      "z"};
    MakeFolders(Path("f"));
    for (const std::string& name : names)
        WriteFileBytes(Path("f/" + name), "x");
    std::sort(names.begin(), names.end());   // std::string compares its bytes unsigned
    std::vector<std::string> want;
    for (const std::string& name : names)
        want.push_back(name + " file");
    FSRef container = Ref("f");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    EXPECT_EQ(ListKinds(it, 400), want);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    // A fresh iterator from which nothing has been read: names can be asked for without any bulk
    // read first.
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    for (const std::string& name : names)
        EXPECT_TRUE(QMIteratorListsName(it, name.c_str())) << name;
    // This is the beginning of two listed names, those ending in 0 and 1, but not a name itself,
    // so a match has to cover the whole name.
    EXPECT_FALSE(QMIteratorListsName(it, "abcdefghijklmnopqrstu"));
    EXPECT_EQ(FSCloseIterator(it), noErr);
}

TEST_F(Listing, AnIteratorOpensTheFolderOfAnEntryOfAnother)
{
    MakeFolders(Path("f/Sub/deeper"));
    WriteFileBytes(Path("f/Sub/x"), "x");
    WriteFileBytes(Path("f/Sub/deeper/y"), "x");
    WriteFileBytes(Path("f/file"), "x");
    FSRef container = Ref("f");
    FSIterator parent = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &parent), noErr);
    FSIterator child = nullptr;
    // The child is found by its name within the parent's folder; no path or reference is passed.
    ASSERT_EQ(QMOpenIteratorAt(parent, "Sub", &child), noErr);
    EXPECT_EQ(ListKinds(child, 10), (std::vector<std::string>{"deeper dir", "x file"}));
    // One more level down: its entries' references hold the folder's whole path.
    FSIterator grandchild = nullptr;
    ASSERT_EQ(QMOpenIteratorAt(child, "deeper", &grandchild), noErr);
    FSRef refs[2];
    ItemCount count = 0;
    // Two slots for one entry, so the end is reported together with "y".
    EXPECT_EQ(FSGetCatalogInfoBulk(grandchild, 2, &count, nullptr, 0, nullptr, refs, nullptr, nullptr),
              errFSNoMoreItems);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(PathOf(refs[0]), Path("f/Sub/deeper/y"));
    EXPECT_EQ(FSCloseIterator(grandchild), noErr);
    EXPECT_EQ(FSCloseIterator(child), noErr);

    struct Case {
        const char* name;
        OSErr err;
    };
    // "Sub/deeper" does exist, yet it is refused: the name must be a single entry, not a path. A
    // file and a missing name get errors of their own, which sets them apart from bad arguments.
    const Case refused[] = {{"file", errFSNotAFolder}, {"missing", fnfErr},       {"", paramErr},
                            {"Sub/deeper", paramErr},  {nullptr, paramErr}};
    for (const Case& c : refused) {
        // Non-null beforehand, so that each refusal is seen to clear the result.
        FSIterator it = reinterpret_cast<FSIterator>(1);
        EXPECT_EQ(QMOpenIteratorAt(parent, c.name, &it), c.err) << (c.name != nullptr ? c.name : "null");
        EXPECT_EQ(it, nullptr);
    }
    EXPECT_EQ(QMOpenIteratorAt(parent, "Sub", nullptr), paramErr);
    EXPECT_EQ(FSCloseIterator(parent), noErr);
    EXPECT_EQ(QMOpenIteratorAt(parent, "Sub", &child), errFSIteratorNotFound) << "closed";
}

TEST_F(Listing, TheLighterBulkReadGivesTheNodeFlagsOfTheEntriesThemselves)
{
    MakeFolders(Path("f/Sub"));
    for (const char* name : {"plain", "locked", "linked", "open", "replaced", "gone"})
        WriteFileBytes(Path(std::string("f/") + name), "x");
    ASSERT_EQ(chmod(Path("f/locked").c_str(), 0444), 0);
    // The second name lies in Sub, so "linked" gets a link count of two without a further entry
    // appearing in "f".
    ASSERT_EQ(link(Path("f/linked").c_str(), Path("f/Sub/linked2").c_str()), 0);
    ASSERT_EQ(symlink(Path("f/Sub").c_str(), Path("f/toSub").c_str()), 0);
    FSRef openRef = Ref("f/open");
    FSIORefNum fork = 0;
    ASSERT_EQ(FSOpenFork(&openRef, 0, nullptr, fsRdPerm, &fork), noErr);
    for (bool hidden : {false, true}) {
        qm_testing::HideListingKinds(hidden);
        FSRef container = Ref("f");
        FSIterator it = nullptr;
        ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
        QMCatalogEntry entries[3];
        ItemCount count = 9;
        // Sizes are refused even when asked for along with node flags. The refused call must also
        // use up nothing: the loop below still expects "Sub" as its first entry.
        EXPECT_EQ(QMGetCatalogEntriesBulk(it, 3, &count, entries, kFSCatInfoNodeFlags | kFSCatInfoDataSizes),
                  paramErr)
            << "only node flags can be asked for";
        EXPECT_EQ(count, 0u);
        // After the listing was read: one entry goes, one becomes a folder.
        ASSERT_EQ(unlink(Path("f/gone").c_str()), 0);
        ASSERT_EQ(unlink(Path("f/replaced").c_str()), 0);
        MakeFolders(Path("f/replaced"));
        std::vector<std::string> seen;
        // Seven remaining entries in batches of three take several calls, so results are gathered
        // across batches. The bound keeps a faulty iterator from looping for ever.
        for (int guard = 0; guard < 100; ++guard) {
            OSErr err = QMGetCatalogEntriesBulk(it, 3, &count, entries, kFSCatInfoNodeFlags);
            ASSERT_TRUE(err == noErr || err == errFSNoMoreItems) << err;
            for (ItemCount i = 0; i < count; ++i) {
                const std::string name = entries[i].name;
                seen.push_back(name);
                // The two answers about being a folder, the field and the flag, must not
                // contradict each other.
                EXPECT_EQ(entries[i].isFolder, (entries[i].nodeFlags & kFSNodeIsDirectoryMask) != 0) << name;
                if (name == "toSub") {
                    EXPECT_EQ(entries[i].nodeFlags, 0) << "the link itself, not the folder it leads to";
                    continue;
                }
                FSCatalogInfo info;
                FSRef ref = Ref("f/" + name);
                ASSERT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
                EXPECT_EQ(entries[i].nodeFlags, info.nodeFlags) << name << ": as FSGetCatalogInfo gives them";
            }
            if (err != noErr)
                break;
        }
        EXPECT_EQ(seen, (std::vector<std::string>{"Sub", "linked", "locked", "open", "plain", "replaced", "toSub"}))
            << "an entry gone since the listing was read is left out" << (hidden ? " (kinds looked up)" : "");
        EXPECT_EQ(FSCloseIterator(it), noErr);
        // The flags themselves, so that a fault shared with FSGetCatalogInfo shows too.
        ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
        QMCatalogEntry all[8];
        // Eight slots for seven entries, so one call gives everything together with the end.
        ASSERT_EQ(QMGetCatalogEntriesBulk(it, 8, &count, all, kFSCatInfoNodeFlags), errFSNoMoreItems);
        ASSERT_EQ(count, 7u);
        const UInt16 open = kFSNodeDataOpenMask | kFSNodeForkOpenMask;
        // In the order of the names checked above: Sub, linked, locked, open, plain, replaced,
        // toSub. The zeros are the plain file and the link.
        const UInt16 want[] = {kFSNodeIsDirectoryMask, kFSNodeHardLinkMask, kFSNodeLockedMask, open, 0,
                               kFSNodeIsDirectoryMask, 0};
        for (ItemCount i = 0; i < count; ++i)
            EXPECT_EQ(all[i].nodeFlags, want[i]) << all[i].name;
        EXPECT_EQ(FSCloseIterator(it), noErr);
        // Restores "replaced" as a file and "gone" as an entry, because the second pass removes
        // both again and its unlink calls would fail otherwise.
        ASSERT_EQ(rmdir(Path("f/replaced").c_str()), 0);
        WriteFileBytes(Path("f/replaced"), "x");
        WriteFileBytes(Path("f/gone"), "x");
    }
    EXPECT_EQ(FSCloseFork(fork), noErr);
}

TEST_F(Listing, ReferencesOfResolvedPathsAreMadeWithoutLookingAtDisk)
{
    WriteFileBytes(Path("there"), "x");
    FSRef made;
    ASSERT_EQ(QMFSRefFromResolvedPath(Path("there").c_str(), &made), noErr);
    FSRef looked = Ref("there");
    // Compares every byte of the two structures, so any part of the reference left unset by one of
    // the calls would show as a difference.
    EXPECT_EQ(memcmp(&made, &looked, sizeof made), 0) << "the same reference as FSPathMakeRef gives";
    FSCatalogInfo info;
    EXPECT_EQ(FSGetCatalogInfo(&made, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);

    // Neither the file nor its folder exists, and making the reference still succeeds. The later
    // lookup is the one that reports fnfErr.
    ASSERT_EQ(QMFSRefFromResolvedPath(Path("missing/x").c_str(), &made), noErr);
    EXPECT_EQ(PathOf(made), Path("missing/x"));
    EXPECT_EQ(FSGetCatalogInfo(&made, kFSCatInfoNone, &info, nullptr, nullptr, nullptr), fnfErr)
        << "whether it is there is asked afterwards";

    EXPECT_EQ(QMFSRefFromResolvedPath("relative/x", &made), paramErr);
    EXPECT_EQ(QMFSRefFromResolvedPath(nullptr, &made), paramErr);
    EXPECT_EQ(QMFSRefFromResolvedPath("/x", nullptr), paramErr);
    // The slash and the repeated letter make a path one byte longer than kQMFSRefPathCapacity,
    // which must be refused rather than cut short.
    std::string longPath = "/" + std::string(kQMFSRefPathCapacity, 'a');
    EXPECT_EQ(QMFSRefFromResolvedPath(longPath.c_str(), &made), bdNamErr);
}

TEST_F(Listing, CatalogByIndexWalksTheSameOrderAndEndsWithFileNotFound)
{
    MakeFolders(Path("f/sub"));
    WriteFileBytes(Path("f/b"), "12");
    WriteFileBytes(Path("f/a"), "1");
    ASSERT_EQ(symlink(Path("f/sub").c_str(), Path("f/link").c_str()), 0);
    long folder = DirIdOf(Path("f"));
    struct Want {
        const char* name;
        bool isFolder;
    };
    const Want want[] = {{"a", false}, {"b", false}, {"link", false}, {"sub", true}};
    // Indexes count from 1. After the four entries it stands at 5, the first index past the end,
    // which is then used to test for fnfErr.
    short index = 1;
    for (const Want& w : want) {
        // A zeroed buffer and record for each call keep one entry's answer from passing as the
        // next one's.
        unsigned char name[64] = {};
        CInfoPBRec pb = {};
        pb.hFileInfo.ioNamePtr = name;
        pb.hFileInfo.ioDirID = folder;
        pb.hFileInfo.ioFDirIndex = index++;
        ASSERT_EQ(PBGetCatInfoSync(&pb), noErr) << w.name;
        EXPECT_EQ(Pascal(name), w.name);
        EXPECT_EQ((pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask) != 0, w.isFolder) << w.name;
    }
    CInfoPBRec past = {};
    past.hFileInfo.ioDirID = folder;
    past.hFileInfo.ioFDirIndex = index;
    EXPECT_EQ(PBGetCatInfoSync(&past), fnfErr);

    // A change to the folder is seen by the next call.
    WriteFileBytes(Path("f/0first"), "");
    unsigned char name[64] = {};
    CInfoPBRec first = {};
    first.hFileInfo.ioNamePtr = name;
    first.hFileInfo.ioDirID = folder;
    first.hFileInfo.ioFDirIndex = 1;
    ASSERT_EQ(PBGetCatInfoSync(&first), noErr);
    EXPECT_EQ(Pascal(name), "0first");
}

}  // namespace

namespace {

// Passes the names that begin with "keep".
bool KeepsKeepNames(void* calls, const char* name, size_t length)
{
    // The context pointer is the test's own counter, so a test can tell how many names the filter
    // was asked about, not only which ones passed.
    ++*static_cast<int*>(calls);
    // The length is checked first, so that memcmp does not read past a name shorter than four
    // bytes.
    return length >= 4 && memcmp(name, "keep", 4) == 0;
}

}  // namespace

TEST_F(Listing, AFilteredListingKeepsFoldersBundleMarksAndTheNamesItPasses)
{
    // Sub holds nine entries: two folders, five files and two links. The filter passes keep1,
    // keep2 and keep-link, so it turns down Contents2, drop1, drop2 and drop-link.
    MakeFolders(Path("f/Sub/drop-folder"));
    MakeFolders(Path("f/Sub/Contents"));
    for (const char* name : {"keep1", "drop1", "keep2", "Contents2", "drop2"})
        WriteFileBytes(Path(std::string("f/Sub/") + name), "x");
    WriteFileBytes(Path("f/Sub/drop-folder/x"), "x");
    ASSERT_EQ(symlink("nowhere", Path("f/Sub/keep-link").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Path("f/Sub/drop-link").c_str()), 0);
    FSRef container = Ref("f");
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "kinds not told" : "kinds told");
        qm_testing::HideListingKinds(hidden);
        // Counted afresh in each pass, since the two passes expect 7 and 0 calls.
        int calls = 0;
        const QMListingFilter filter{&KeepsKeepNames, &calls};
        FSIterator parent = nullptr;
        ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &parent), noErr);
        FSIterator child = nullptr;
        ASSERT_EQ(QMOpenIteratorAt(parent, "Sub", &child, &filter), noErr);
        if (!hidden) {
            // Folders are kept without asking; Contents2 is no bundle's mark.
            EXPECT_EQ(ListKinds(child, 3), (std::vector<std::string>{"Contents dir", "drop-folder dir", "keep-link file",
                                                                      "keep1 file", "keep2 file"}));
            EXPECT_EQ(calls, 7) << "the files and links";
            EXPECT_EQ(QMIteratorFilteredOut(child), 4u);
        } else {
            // A listing that does not tell kinds drops nothing it might have to descend into.
            EXPECT_EQ(ListKinds(child, 10).size(), 9u);
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(QMIteratorFilteredOut(child), 0u);
        }
        EXPECT_EQ(FSCloseIterator(child), noErr);
        EXPECT_EQ(QMIteratorFilteredOut(child), 0u) << "closed";
        EXPECT_EQ(FSCloseIterator(parent), noErr);
    }
    // Tells the kinds again, because the part below expects names to be dropped, which does not
    // happen while they are hidden.
    qm_testing::HideListingKinds(false);

    // An iterator opened without a filter takes one afterwards, for the entries not read yet.
    FSRef sub = Ref("f/Sub");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&sub, kFSIterateFlat, &it), noErr);
    QMCatalogEntry first;
    ItemCount count = 0;
    // Read before the filter is set, so "Contents" is already handed out and must not come again
    // in the list that follows.
    ASSERT_EQ(QMGetCatalogEntriesBulk(it, 1, &count, &first), noErr);
    EXPECT_STREQ(first.name, "Contents");
    int calls = 0;
    const QMListingFilter filter{&KeepsKeepNames, &calls};
    EXPECT_EQ(QMFilterIterator(it, nullptr), paramErr);
    EXPECT_EQ(QMFilterIterator(it, &filter), noErr);
    EXPECT_EQ(ListKinds(it, 10),
              (std::vector<std::string>{"drop-folder dir", "keep-link file", "keep1 file", "keep2 file"}));
    // Of the eight entries left, the filter turns down Contents2, drop-link, drop1 and drop2, and
    // the four listed above remain.
    EXPECT_EQ(QMIteratorFilteredOut(it), 4u);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    EXPECT_EQ(QMFilterIterator(it, &filter), errFSIteratorNotFound);
}

TEST_F(Listing, AFilterLeavesWholeTheFoldersWhoseEntriesCannotBeNamed)
{
    int calls = 0;
    const QMListingFilter filter{&KeepsKeepNames, &calls};
    // A folder whose name is not UTF-8: every entry is handed out, for the caller to count.
    MakeFolders(Path("f/bad\xff"));
    WriteFileBytes(Path("f/bad\xff/drop"), "x");
    FSRef container = Ref("f");
    FSIterator parent = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &parent), noErr);
    FSIterator child = nullptr;
    ASSERT_EQ(QMOpenIteratorAt(parent, "bad\xff", &child, &filter), noErr);
    // The filter would turn "drop" down in an ordinary folder; here it has to come through.
    EXPECT_EQ(ListKinds(child, 10), (std::vector<std::string>{"drop file"}));
    EXPECT_EQ(FSCloseIterator(child), noErr);
    EXPECT_EQ(FSCloseIterator(parent), noErr);
}


TEST_F(Listing, AnEntrysFileDateComesFromOneLookThroughLinksAtRegularFilesOnly)
{
    MakeFolders(Path("f/Sub"));
    WriteFileBytes(Path("f/file"), "x");
    // The first element is the access time and the second the modification time. Both are set
    // alike.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};   // 2001-09-09 01:46:40 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, Path("f/file").c_str(), times, 0), 0);
    ASSERT_EQ(symlink(Path("f/file").c_str(), Path("f/toFile").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", Path("f/dangling").c_str()), 0);
    // Opening a pipe for reading can wait for a writer, so the date has to be found, and the pipe
    // refused, without opening it.
    ASSERT_EQ(mkfifo(Path("f/pipe").c_str(), 0644), 0);
    FSRef container = Ref("f");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    struct Case {
        const char* name;
        OSErr err;
    };
    // "toFile" succeeds because the link is followed, and for the same reason "dangling" gives
    // fnfErr just like a name that is missing. "Sub/x" is refused for its slash, before the
    // question of whether it exists.
    const Case cases[] = {{"file", noErr},       {"toFile", noErr},    {"Sub", notAFileErr}, {"pipe", notAFileErr},
                          {"dangling", fnfErr},  {"missing", fnfErr},  {"", paramErr},       {"Sub/x", paramErr},
                          {nullptr, paramErr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name != nullptr ? c.name : "null");
        UTCDateTime date = {};
        // Cleared for each case, so that the count below covers this one call alone.
        qm_testing::ResetFileStatusCalls();
        EXPECT_EQ(QMIteratorFileDate(it, c.name, &date), c.err);
        if (c.err == noErr) {
            EXPECT_EQ(date.lowSeconds, UInt32(1000000000 + 2082844800)) << "seconds since 1904";
            EXPECT_EQ(qm_testing::FileStatusCalls(), 1);
        }
    }
    EXPECT_EQ(QMIteratorFileDate(it, "file", nullptr), paramErr);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    UTCDateTime date = {};
    EXPECT_EQ(QMIteratorFileDate(it, "file", &date), errFSIteratorNotFound) << "closed";
}

// An open iterator's folder descriptor opens and looks at its entries by their names alone,
// and the file-call counters tell those from calls given a path, whose folders the system
// looks up again.
TEST_F(Listing, AnIteratorsFolderOpensItsEntriesByNameAndTheCountersTellPathsApart)
{
    MakeFolders(Path("f"));
    WriteFileBytes(Path("f/file"), "bytes");
    FSRef container = Ref("f");
    FSIterator it = nullptr;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    // The test does not close this descriptor itself; once the iterator is closed, asking for it
    // gives -1.
    const int folder = QMIteratorFolderDescriptor(it);
    ASSERT_GE(folder, 0);
    // Each row pairs a descriptor with a name. An absolute path makes the system ignore the
    // descriptor, so the two rows with AT_FDCWD are the ones expected to count as a lookup by
    // path.
    const struct {
        const char* what;
        int dirFd;
        std::string name;
        bool open;  // else a status call
        bool found;
        long byPath;
    } cases[] = {
        {"open by name", folder, "file", true, true, 0},
        {"status by name", folder, "file", false, true, 0},
        {"open by path", AT_FDCWD, Path("f/file"), true, true, 1},
        {"status by path", AT_FDCWD, Path("f/file"), false, true, 1},
        {"missing by name", folder, "gone", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qm_testing::ResetFileCallCounts();
        struct stat status;
        if (c.open) {
            const int fd = QMOpenRegularFileAt(c.dirFd, c.name.c_str(), O_RDONLY, &status);
            EXPECT_EQ(fd >= 0, c.found);
            if (fd >= 0)
                close(fd);
        } else {
            EXPECT_EQ(QMFileStatusAt(c.dirFd, c.name.c_str(), &status) == 0, c.found);
        }
        // The status is filled in only when the call succeeds, so it is read only then. The file
        // holds "bytes", hence 5.
        if (c.found)
            EXPECT_EQ(status.st_size, 5);
        // A call counts once under its own kind and not under the other. The missing name counts
        // as a status call too, although it finds nothing.
        EXPECT_EQ(qm_testing::FileOpenCalls(), c.open ? 1 : 0);
        EXPECT_EQ(qm_testing::FileStatusAtCalls(), c.open ? 0 : 1);
        EXPECT_EQ(qm_testing::FileLookupsByPath(), c.byPath);
    }
    EXPECT_EQ(FSCloseIterator(it), noErr);
    EXPECT_EQ(QMIteratorFolderDescriptor(it), -1) << "closed";
}
