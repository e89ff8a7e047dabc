// The Folder Manager stand-in: where each special folder lies, its settings and XDG places,
// making missing folders, and the private temporary folder.
#include "files_test_support.h"

namespace {

using files_test::FilesTest;
using qm_test::ScopedEnv;

class Folders : public FilesTest {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        mOldMask = umask(022);
    }
    void TearDown() override
    {
        umask(mOldMask);
        FilesTest::TearDown();
    }

    // The POSIX path of the folder FindFolder answers, or the error.
    std::string Found(OSType type, Boolean create, OSErr* err)
    {
        short vRefNum = 0;
        long dirID = 0;
        *err = FindFolder(kOnSystemDisk, type, create, &vRefNum, &dirID);
        if (*err != noErr)
            return "";
        FSSpec spec = {};
        EXPECT_EQ(FSMakeFSSpec(vRefNum, dirID, nullptr, &spec), noErr);
        return PosixOf(spec);
    }

    static mode_t ModeOf(const std::string& path)
    {
        struct stat st = {};
        lstat(path.c_str(), &st);
        return st.st_mode & 07777;
    }

    mode_t mOldMask = 0;
};

TEST_F(Folders, SettingsPlaceTheFoldersAndMissingOnesAreMade)
{
    ScopedEnv prefs("QM_PREFS_DIR", Path("p/prefs").c_str());
    ScopedEnv temp("QM_TEMP_DIR", Path("t").c_str());
    ScopedEnv apps("QM_APPS_DIR", Path("apps/").c_str());
    struct Case {
        OSType type;
        std::string where;
    };
    const Case cases[] = {
        {kPreferencesFolderType, Path("p/prefs")},
        {kTemporaryFolderType, Path("t")},
        {kApplicationsFolderType, Path("apps")},
    };
    for (const Case& c : cases) {
        OSErr err;
        EXPECT_EQ(Found(c.type, kDontCreateFolder, &err), "");
        EXPECT_EQ(err, fnfErr) << c.where;
        EXPECT_FALSE(qm_test::Exists(c.where)) << "not made unless asked";
        EXPECT_EQ(Found(c.type, kCreateFolder, &err), c.where);
        EXPECT_EQ(err, noErr);
        EXPECT_EQ(ModeOf(c.where), 0755u) << c.where;
        EXPECT_EQ(Found(c.type, kDontCreateFolder, &err), c.where) << "found the second time";
    }
    EXPECT_EQ(ModeOf(Path("p")), 0755u) << "folders above are made too";
}

TEST_F(Folders, WithoutSettingsTheXdgPlacesServe)
{
    ScopedEnv prefs("QM_PREFS_DIR", nullptr);
    ScopedEnv apps("QM_APPS_DIR", nullptr);
    OSErr err;
    {
        ScopedEnv config("XDG_CONFIG_HOME", Path("config").c_str());
        EXPECT_EQ(Found(kPreferencesFolderType, kCreateFolder, &err), Path("config"));
    }
    {
        ScopedEnv config("XDG_CONFIG_HOME", "relative/ignored");
        ScopedEnv home("HOME", Path("home").c_str());
        EXPECT_EQ(Found(kPreferencesFolderType, kCreateFolder, &err), Path("home/.config"));
    }
    {
        qm_test::MakeFolders(Path("sys"));
        ScopedEnv dirs("XDG_CONFIG_DIRS", (Path("sys") + ":/etc/xdg").c_str());
        EXPECT_EQ(Found(kSystemPreferencesFolderType, kDontCreateFolder, &err), Path("sys"));
    }
    EXPECT_EQ(Found(kApplicationsFolderType, kDontCreateFolder, &err), "/opt");
    EXPECT_EQ(Found(kRootFolderType, kDontCreateFolder, &err), "/");
    long dirID = 0;
    short vRefNum = 0;
    EXPECT_EQ(FindFolder(kUserDomain, kRootFolderType, kDontCreateFolder, &vRefNum, &dirID), noErr);
    EXPECT_EQ(dirID, fsRtDirID);
}

TEST_F(Folders, TheDefaultTemporaryFolderIsPrivateAndMustBeOurs)
{
    ScopedEnv temp("QM_TEMP_DIR", nullptr);
    ScopedEnv shared("TMPDIR", mRoot.c_str());
    std::string own = Path("Quillmoor-" + std::to_string(getuid()));
    OSErr err;
    EXPECT_EQ(Found(kTemporaryFolderType, kCreateFolder, &err), own);
    EXPECT_EQ(ModeOf(own), 0700u);
    chmod(own.c_str(), 0777);
    EXPECT_EQ(Found(kTemporaryFolderType, kCreateFolder, &err), own);
    EXPECT_EQ(ModeOf(own), 0700u) << "opened up by someone: closed again";
    rmdir(own.c_str());
    // Someone else put a link there first: refused, and the link's target untouched.
    qm_test::MakeFolders(Path("elsewhere"));
    ASSERT_EQ(symlink(Path("elsewhere").c_str(), own.c_str()), 0);
    EXPECT_EQ(Found(kTemporaryFolderType, kCreateFolder, &err), "");
    EXPECT_EQ(err, permErr);
    EXPECT_EQ(ModeOf(Path("elsewhere")), 0755u);
}

TEST_F(Folders, UnknownTypesDisksAndNonFoldersAreRefused)
{
    short vRefNum;
    long dirID;
    EXPECT_EQ(FindFolder(kOnSystemDisk, 0x78787878, kCreateFolder, &vRefNum, &dirID), fnfErr);
    EXPECT_EQ(FindFolder(7, kRootFolderType, kDontCreateFolder, &vRefNum, &dirID), nsvErr);
    qm_test::WriteFileBytes(Path("file"), "x");
    ScopedEnv apps("QM_APPS_DIR", Path("file").c_str());
    EXPECT_EQ(FindFolder(kOnSystemDisk, kApplicationsFolderType, kCreateFolder, &vRefNum, &dirID), dirNFErr);
}

TEST_F(Folders, TheReferenceVariantNamesTheSameFolder)
{
    ScopedEnv prefs("QM_PREFS_DIR", Path("prefs").c_str());
    FSRef ref;
    ASSERT_EQ(FSFindFolder(kOnSystemDisk, kPreferencesFolderType, kCreateFolder, &ref), noErr);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_STREQ(reinterpret_cast<char*>(path), Path("prefs").c_str());
    ScopedEnv missing("QM_TEMP_DIR", Path("not/there").c_str());
    EXPECT_EQ(FSFindFolder(kOnSystemDisk, kTemporaryFolderType, kDontCreateFolder, &ref), fnfErr);
}

}  // namespace
