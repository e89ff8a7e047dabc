// The File Manager stand-in's folder listings: catalog iterators and their bulk reads, and
// PBGetCatInfoSync by index — bytewise order, side files hidden, links never followed.
#include "files_test_support.h"

namespace {

using files_test::FilesTest;
using files_test::MakeFolders;
using files_test::Pascal;
using files_test::WriteBytes;

class Listing : public FilesTest {
protected:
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
        std::vector<std::string> seen;
        FSRef container = Ref(folder);
        FSIterator it = nullptr;
        EXPECT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
        std::vector<FSCatalogInfo> infos(batch);
        std::vector<FSRef> refs(batch);
        std::vector<HFSUniStr255> names(batch);
        for (int guard = 0; guard < 10000; ++guard) {
            ItemCount count = 99;
            OSErr err = FSGetCatalogInfoBulk(it, batch, &count, nullptr, kFSCatInfoNodeFlags, infos.data(), refs.data(),
                                             nullptr, names.data());
            EXPECT_TRUE(err == noErr || err == errFSNoMoreItems) << err;
            EXPECT_LE(count, batch);
            for (ItemCount i = 0; i < count; ++i) {
                std::string name;
                for (UInt16 k = 0; k < names[i].length; ++k)
                    name.push_back(static_cast<char>(names[i].unicode[k]));
                EXPECT_EQ(PathOf(refs[i]), Path(folder) + "/" + LastOf(PathOf(refs[i])));
                seen.push_back(name + ((infos[i].nodeFlags & kFSNodeIsDirectoryMask) ? " dir" : " file"));
            }
            if (err != noErr)
                break;
        }
        EXPECT_EQ(FSCloseIterator(it), noErr);
        return seen;
    }

    static std::string LastOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }
};

TEST_F(Listing, EntriesComeBytewiseWithSideFilesHiddenInAnyBatchSize)
{
    MakeFolders(Path("f/Sub"));
    for (const char* name : {"b", "B", "a", "a.tif", "Z", "._a", "\xC3\xA9t\xC3\xA9"})
        WriteBytes(Path(std::string("f/") + name), "x");
    const std::vector<std::string> want = {"B file", "Sub dir", "Z file", "a file", "a.tif file", "b file",
                                           "\xE9t\xE9 file"};
    for (ItemCount batch : {1UL, 2UL, 3UL, 400UL}) {
        // Names come as UTF-16; each unit is kept as one byte here, so "été" reads E9 74 E9.
        EXPECT_EQ(ListAll("f", batch), want) << "batch " << batch;
    }
}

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
    WriteBytes(Path("f/locked"), "x");
    WriteBytes(Path("f/open"), "x");
    WriteBytes(Path("f/twice"), "x");
    ASSERT_EQ(link(Path("f/twice").c_str(), Path("f/twice2").c_str()), 0);
    chmod(Path("f/locked").c_str(), 0444);
    FSRef open = Ref("f/open");
    FSIORefNum fork;
    ASSERT_EQ(FSOpenFork(&open, 0, nullptr, fsRdPerm, &fork), noErr);

    FSRef container = Ref("f");
    FSIterator it;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    FSCatalogInfo infos[8];
    FSRef refs[8];
    ItemCount count = 0;
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 8, &count, nullptr, kFSCatInfoNodeFlags, infos, refs, nullptr, nullptr),
              errFSNoMoreItems);
    ASSERT_EQ(count, 4u);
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

    FSCatalogInfo single;
    FSRef twice = Ref("f/twice");
    ASSERT_EQ(FSGetCatalogInfo(&twice, kFSCatInfoNodeFlags, &single, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(single.nodeFlags & kFSNodeHardLinkMask, kFSNodeHardLinkMask);
}

TEST_F(Listing, IteratorsRefuseWhatTheyCannotList)
{
    WriteBytes(Path("file"), "x");
    FSRef file = Ref("file");
    FSIterator it = reinterpret_cast<FSIterator>(1);
    EXPECT_EQ(FSOpenIterator(&file, kFSIterateFlat, &it), errFSNotAFolder);
    EXPECT_EQ(it, nullptr);
    FSRef root = Ref(".");
    EXPECT_EQ(FSOpenIterator(&root, kFSIterateSubtree, &it), errFSBadIteratorFlags);
    ASSERT_EQ(FSOpenIterator(&root, kFSIterateFlat, &it), noErr);
    ItemCount count;
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 0, &count, nullptr, 0, nullptr, nullptr, nullptr, nullptr), errFSBadItemCount);
    EXPECT_EQ(FSCloseIterator(it), noErr);
    EXPECT_EQ(FSCloseIterator(it), errFSIteratorNotFound) << "closed twice";
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 1, &count, nullptr, 0, nullptr, nullptr, nullptr, nullptr),
              errFSIteratorNotFound);
}

TEST_F(Listing, AnEntryGoneAfterOpeningIsLeftOut)
{
    MakeFolders(Path("f"));
    for (const char* name : {"a", "b", "c"})
        WriteBytes(Path(std::string("f/") + name), "x");
    FSRef container = Ref("f");
    FSIterator it;
    ASSERT_EQ(FSOpenIterator(&container, kFSIterateFlat, &it), noErr);
    unlink(Path("f/b").c_str());
    FSRef refs[4];
    ItemCount count = 0;
    EXPECT_EQ(FSGetCatalogInfoBulk(it, 4, &count, nullptr, 0, nullptr, refs, nullptr, nullptr), errFSNoMoreItems);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(PathOf(refs[1]), Path("f/c"));
    FSCloseIterator(it);
}

TEST_F(Listing, CatalogByIndexWalksTheSameOrderAndEndsWithFileNotFound)
{
    MakeFolders(Path("f/sub"));
    WriteBytes(Path("f/b"), "12");
    WriteBytes(Path("f/a"), "1");
    ASSERT_EQ(symlink(Path("f/sub").c_str(), Path("f/link").c_str()), 0);
    long folder = DirIdOf(Path("f"));
    struct Want {
        const char* name;
        bool isFolder;
    };
    const Want want[] = {{"a", false}, {"b", false}, {"link", false}, {"sub", true}};
    short index = 1;
    for (const Want& w : want) {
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
    WriteBytes(Path("f/0first"), "");
    unsigned char name[64] = {};
    CInfoPBRec first = {};
    first.hFileInfo.ioNamePtr = name;
    first.hFileInfo.ioDirID = folder;
    first.hFileInfo.ioFDirIndex = 1;
    ASSERT_EQ(PBGetCatInfoSync(&first), noErr);
    EXPECT_EQ(Pascal(name), "0first");
}

}  // namespace
