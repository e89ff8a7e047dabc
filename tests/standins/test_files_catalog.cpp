// The File Manager stand-in's catalog: PBGetCatInfoSync for files and folders, and file
// references with FSGetCatalogInfo.
#include "files_test_support.h"

#include <sys/time.h>

#include <functional>

namespace {

using files_test::FilesTest;
using files_test::kTEXT;
using files_test::kZIM2;
using files_test::Pascal;
using qm_test::WriteFileBytes;

constexpr time_t k2001 = 978307200;   // 2001-01-01 00:00:00 UTC

void SetModified(const std::string& path, time_t when)
{
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

class Catalog : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        mkdir(Path("folder").c_str(), 0755);
        WriteFileBytes(Path("folder/one"), "12345");
        WriteFileBytes(Path("folder/two"), "");
        WriteFileBytes(Path("folder/._two"), "");   // a stray side file is not an entry
        SetModified(Path("folder/one"), k2001);
        SetModified(Path("folder"), k2001 + 60);
    }
};

TEST_F(Catalog, FilesReportKindLengthsDatesAndOpenForks)
{
    FSSpec spec = Spec(Path("folder/one"));
    FInfo info = {};
    info.fdType = kTEXT;
    info.fdCreator = kZIM2;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    SetModified(Path("folder/one"), k2001);
    short ref;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &ref), noErr);

    CInfoPBRec pb = {};
    pb.hFileInfo.ioNamePtr = spec.name;
    pb.hFileInfo.ioVRefNum = spec.vRefNum;
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioResult, noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDirMask, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribDataOpenMask, kioFlAttribDataOpenMask);
    EXPECT_EQ(pb.hFileInfo.ioFlAttrib & kioFlAttribResOpenMask, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlLgLen, 5);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 0);
    EXPECT_EQ(pb.hFileInfo.ioFlMdDat, QMMacLocalSecondsFromPosix(k2001));
    EXPECT_EQ(pb.hFileInfo.ioFlParID, spec.parID);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdType, kTEXT);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, kZIM2);
    EXPECT_GE(pb.hFileInfo.ioDirID, 16) << "the file's own number";
    FSClose(ref);

    CInfoPBRec missing = {};
    unsigned char name[] = "\7nothing";
    missing.hFileInfo.ioNamePtr = name;
    missing.hFileInfo.ioDirID = spec.parID;
    EXPECT_EQ(PBGetCatInfoSync(&missing), fnfErr);
    EXPECT_EQ(missing.hFileInfo.ioResult, fnfErr);
    CInfoPBRec indexed = {};
    indexed.hFileInfo.ioFDirIndex = 3;
    indexed.hFileInfo.ioDirID = spec.parID;
    EXPECT_EQ(PBGetCatInfoSync(&indexed), fnfErr) << "the folder holds two entries";
}

TEST_F(Catalog, FoldersReportTheirIdEntriesAndParent)
{
    FSSpec spec = Spec(Path("folder"));
    long rootId = DirIdOf(mRoot);
    CInfoPBRec pb = {};
    pb.dirInfo.ioNamePtr = spec.name;
    pb.dirInfo.ioDrDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask, kioFlAttribDirMask);
    long folderId = pb.dirInfo.ioDrDirID;
    EXPECT_EQ(folderId, DirIdOf(Path("folder")));
    EXPECT_EQ(pb.dirInfo.ioDrNmFls, 2);
    EXPECT_EQ(pb.dirInfo.ioDrParID, rootId);
    EXPECT_EQ(pb.dirInfo.ioDrMdDat, QMMacLocalSecondsFromPosix(k2001 + 60));
    EXPECT_EQ(pb.hFileInfo.ioFlMdDat, pb.dirInfo.ioDrMdDat) << "both views share the dates";

    // A negative index asks for the folder itself and returns its name.
    unsigned char name[64] = {};
    CInfoPBRec self = {};
    self.dirInfo.ioNamePtr = name;
    self.dirInfo.ioFDirIndex = -1;
    self.dirInfo.ioDrDirID = folderId;
    ASSERT_EQ(PBGetCatInfoSync(&self), noErr);
    EXPECT_EQ(Pascal(name), "folder");
    EXPECT_EQ(self.dirInfo.ioDrParID, rootId);
    CInfoPBRec root = {};
    root.dirInfo.ioFDirIndex = -1;
    root.dirInfo.ioDrDirID = fsRtDirID;
    ASSERT_EQ(PBGetCatInfoSync(&root), noErr);
    EXPECT_EQ(root.dirInfo.ioDrParID, fsRtParID);
}

TEST_F(Catalog, ReferencesNameExistingItemsAndAnswerCatalogQuestions)
{
    FSRef ref;
    const std::string one = Path("folder/one");
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("folder/none").c_str()), &ref, nullptr), fnfErr);
    EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("none/one").c_str()), &ref, nullptr), fnfErr);
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((Path("folder") + "/./one").c_str()), &ref, nullptr), noErr);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_STREQ(reinterpret_cast<char*>(path), one.c_str());
    EXPECT_EQ(FSRefMakePath(&ref, path, 5), paramErr);
    FSRef garbage;
    memset(&garbage, 0x5A, sizeof garbage);
    EXPECT_EQ(FSRefMakePath(&garbage, path, sizeof path), paramErr);

    FSCatalogInfo info = {};
    HFSUniStr255 name = {};
    FSSpec spec = {};
    FSRef parent;
    ASSERT_EQ(FSGetCatalogInfo(&ref,
                               kFSCatInfoNodeFlags | kFSCatInfoNodeID | kFSCatInfoParentDirID | kFSCatInfoContentMod |
                                   kFSCatInfoDataSizes | kFSCatInfoRsrcSizes | kFSCatInfoVolume,
                               &info, &name, &spec, &parent),
              noErr);
    EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    EXPECT_EQ(info.dataLogicalSize, 5u);
    EXPECT_EQ(info.rsrcLogicalSize, 0u);
    EXPECT_EQ(info.parentDirID, UInt32(DirIdOf(Path("folder"))));
    EXPECT_EQ(info.volume, spec.vRefNum);
    // UTC seconds since 1904.
    EXPECT_EQ(info.contentModDate.highSeconds, 0);
    EXPECT_EQ(info.contentModDate.lowSeconds, UInt32(k2001 + 2082844800));
    ASSERT_EQ(name.length, 3);
    EXPECT_EQ(name.unicode[0], 'o');
    FSSpec direct = Spec(one);
    EXPECT_EQ(spec.parID, direct.parID);
    EXPECT_EQ(Pascal(spec.name), "one");
    ASSERT_EQ(FSRefMakePath(&parent, path, sizeof path), noErr);
    EXPECT_STREQ(reinterpret_cast<char*>(path), Path("folder").c_str());

    FSRef fromSpec;
    ASSERT_EQ(FSpMakeFSRef(&direct, &fromSpec), noErr);
    EXPECT_EQ(memcmp(&fromSpec, &ref, sizeof ref), 0);
    FSSpec absent = Spec(Path("folder/absent"));
    EXPECT_EQ(FSpMakeFSRef(&absent, &fromSpec), fnfErr);
    unlink(one.c_str());
    EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), fnfErr);
}

TEST_F(Catalog, OnlyAQuestionForIdsRegistersTheItem)
{
    // Dates, kinds and sizes of many files (a search reads one date per match) leave the
    // node registry as it was; asking for the ids registers the item and its folder.
    FSRef file, folder;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("folder/one").c_str()), &file, nullptr), noErr);
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("folder").c_str()), &folder, nullptr), noErr);
    const long before = qm_testing::RegisteredNodeCount();
    FSCatalogInfo info = {};
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNodeFlags | kFSCatInfoContentMod | kFSCatInfoDataSizes, &info, nullptr,
                               nullptr, nullptr),
              noErr);
    EXPECT_EQ(info.dataLogicalSize, 5u);
    EXPECT_EQ(info.contentModDate.lowSeconds, UInt32(k2001 + 2082844800));
    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_NE(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
    EXPECT_EQ(qm_testing::RegisteredNodeCount(), before);

    ASSERT_EQ(FSGetCatalogInfo(&folder, kFSCatInfoValence, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_EQ(info.valence, 2u) << "asked for, the entries are counted";
    ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNodeID, &info, nullptr, nullptr, nullptr), noErr);
    EXPECT_GE(qm_testing::RegisteredNodeCount(), before + 2) << "the file and its folder (and the root, the first time)";
}

TEST_F(Catalog, ReferencesResolveFoldersButKeepALinkAtTheEnd)
{
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("via").c_str()), 0);
    ASSERT_EQ(symlink(Path("folder/one").c_str(), Path("link").c_str()), 0);
    FSRef ref;
    UInt8 path[4096];
    Boolean isDirectory = false;
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("via/one").c_str()), &ref, nullptr), noErr);
    FSRefMakePath(&ref, path, sizeof path);
    EXPECT_STREQ(reinterpret_cast<char*>(path), Path("folder/one").c_str());
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("link").c_str()), &ref, &isDirectory), noErr);
    FSRefMakePath(&ref, path, sizeof path);
    EXPECT_STREQ(reinterpret_cast<char*>(path), Path("link").c_str());
    ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Path("via").c_str()), &ref, &isDirectory), noErr);
    EXPECT_TRUE(isDirectory);
    // Deleting a link removes the link, not what it leads to.
    FSSpec link = Spec(Path("link"));
    ASSERT_EQ(FSpDelete(&link), noErr);
    EXPECT_FALSE(qm_test::Exists(Path("link")));
    EXPECT_TRUE(qm_test::Exists(Path("folder/one")));
}

// References through a link to a folder follow the link as it is when each is made, however
// often the same folder path was resolved before.
TEST_F(Catalog, ReferencesFollowAFolderLinkAsItIsNow)
{
    auto refPath = [this](const std::string& given) {
        FSRef ref;
        UInt8 path[4096];
        if (FSPathMakeRef(reinterpret_cast<const UInt8*>(Path(given).c_str()), &ref, nullptr) != noErr)
            return std::string("<none>");
        FSRefMakePath(&ref, path, sizeof path);
        return std::string(reinterpret_cast<char*>(path));
    };
    auto relink = [this](const std::string& to) {
        ASSERT_EQ(unlink(Path("via").c_str()), 0);
        ASSERT_EQ(symlink(Path(to).c_str(), Path("via").c_str()), 0);
    };
    qm_test::MakeFolders(Path("second"));
    WriteFileBytes(Path("second/one"), "2");
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("via").c_str()), 0);
    const struct {
        const char* what;
        std::function<void()> change;
        std::string want;  // where via/one leads afterwards
    } changes[] = {
        {"nothing changed", [] {}, "folder/one"},
        {"the link led elsewhere", [&] { relink("second"); }, "second/one"},
        {"its folder moved and the link led after it",
         [&] {
             ASSERT_EQ(rename(Path("second").c_str(), Path("third").c_str()), 0);
             relink("third");
         },
         "third/one"},
        {"the link replaced by a folder",
         [&] {
             ASSERT_EQ(unlink(Path("via").c_str()), 0);
             qm_test::MakeFolders(Path("via"));
             WriteFileBytes(Path("via/one"), "4");
         },
         "via/one"},
        {"that folder gone", [&] { qm_test::RemoveTree(Path("via")); }, "<none>"},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::string want = c.want == "<none>" ? c.want : Path(c.want);
        EXPECT_EQ(refPath("via/one"), want);
        EXPECT_EQ(refPath("via/one"), want) << "made again";
    }
}

TEST_F(Catalog, RelativePosixPathsStartAtTheWorkingFolder)
{
    char old[PATH_MAX];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(Path("folder").c_str()), 0);
    FSRef ref;
    OSErr err = FSPathMakeRef(reinterpret_cast<const UInt8*>("one"), &ref, nullptr);
    ASSERT_EQ(chdir(old), 0);
    ASSERT_EQ(err, noErr);
    UInt8 path[4096];
    FSRefMakePath(&ref, path, sizeof path);
    EXPECT_STREQ(reinterpret_cast<char*>(path), Path("folder/one").c_str());
}

}  // namespace
