// test_framework_paths.cpp — the framework path translator (every form of the notation, the
// relative forms that must end, the default folders) and the special-folder finder.
#include "paths_test_support.h"

#include <string>

#include "foundation/UOS_FileSystem.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"

using namespace paths_test;

namespace {

struct TranslateCase {
    const char* path;
    const char* want;
};

// With preferences "Disk:Prefs", temporary "Disk:Tmp" and application folder "Disk:A:B".
const TranslateCase kTranslate[] = {
    {":PREF:LOGGING.config", "Disk:Prefs:LOGGING.config"},
    {":PREFERENCES", "Disk:PrefsERENCES"},                       // five characters, no ':' needed
    {":pref:LOGGING.config", "Disk:A:B:pref:LOGGING.config"},     // case-sensitive
    {":TEMP:TmpSortDb.xidb", "Disk:Tmp:TmpSortDb.xidb"},
    {":TEMP", "Disk:Tmp"},
    {":Plug-Ins:x.xdll", "Disk:A:B:Plug-Ins:x.xdll"},
    {":", "Disk:A:B:"},
    {"Disk:Folder:File", "Disk:Folder:File"},
    {"\\Folder\\File", "Disk:A:B:Folder:File"},
    {"\\PREF\\x", "Disk:Prefs:x"},                                // backslashes first, then the prefix
    {"..:x", "Disk:A:x"},
    {"..:..:x", "Disk:x"},
    {"..\\..\\x", "Disk:x"},
    {"..:..:C:d:", "Disk:C:d:"},
    {"..:", "Disk:A:"},
    {"..:.hidden", "Disk:A:.hidden"},
    {"", ""},
};

TEST_F(PathsTest, TranslateResolvesEveryFormOfTheNotation)
{
    UseFixedFolders();
    for (const auto& c : kTranslate) {
        CString path(T(c.path));
        COS_FileSystem translator(&path);
        EXPECT_FALSE(translator.IsConstructFailed()) << c.path;
        EXPECT_STREQ(path.Get(), c.want) << c.path;
        EXPECT_EQ(translator.GetPath(), &path) << c.path;
    }
}

struct RefusedCase {
    const char* path;
    short code;
    const char* left;   // the text afterwards
};

// Relative texts whose dots are not "..:" levels must end (they used to count levels for
// ever); a climb above the volume reports 29022 and leaves the path where it stopped.
const RefusedCase kRefused[] = {
    {"..", kZIMErr_PathFormUnsupported, ".."},
    {"..x", kZIMErr_PathFormUnsupported, "..x"},
    {"...", kZIMErr_PathFormUnsupported, "..."},
    {"..:..", kZIMErr_PathFormUnsupported, "..:.."},
    {"..:...:x", kZIMErr_PathFormUnsupported, "..:...:x"},
    {"..:..:..:x", kZIMErr_PathAboveRoot, "Disk"},
    {"..\\..\\..\\..\\x", kZIMErr_PathAboveRoot, "Disk"},
};

TEST_F(PathsTest, TranslateEndsAndReportsRelativePathsItCannotResolve)
{
    UseFixedFolders();
    for (const auto& c : kRefused) {
        ZIM_ClearError();
        CString path(T(c.path));
        COS_FileSystem translator(&path);
        EXPECT_TRUE(translator.IsConstructFailed()) << c.path;
        EXPECT_EQ(ZIM_GetError(), c.code) << c.path;
        EXPECT_STREQ(path.Get(), c.left) << c.path;
    }
}

TEST_F(PathsTest, TranslatorOfATextWorksOnItsOwnCopy)
{
    UseFixedFolders();
    char text[] = ":TEMP:a.txt";
    COS_FileSystem translator(text);
    ASSERT_FALSE(translator.IsConstructFailed());
    EXPECT_STREQ(translator.GetPath()->Get(), "Disk:Tmp:a.txt");
    EXPECT_STREQ(text, ":TEMP:a.txt");
    EXPECT_GE(translator.GetPath()->GetSize(), 1024);
}

TEST_F(PathsTest, TranslatorGivesACallersStringRoomAndNeverCutsIt)
{
    UseFixedFolders();
    CString small(T("Disk:x"));
    COS_FileSystem grown(&small);
    EXPECT_GE(small.GetSize(), 4096);

    std::string longPath = "Disk:" + std::string(5000, 'n');
    CString large(T(longPath.c_str()));
    COS_FileSystem kept(&large);
    EXPECT_EQ(std::string(large.Get()), longPath);

    // A caller that only reads the path asks for no room: the text still grows as far as the
    // translation takes it, and no further.
    std::string rest(5000, 'r');
    CString asNeeded(T((":TEMP:" + rest).c_str()));
    COS_FileSystem grownAsNeeded(&asNeeded, 0);
    ASSERT_FALSE(grownAsNeeded.IsConstructFailed());
    EXPECT_EQ(std::string(asNeeded.Get()), "Disk:Tmp:" + rest);
    CString shortOne(T(":PREF:a.prf"));
    COS_FileSystem translatedShort(&shortOne, 0);
    EXPECT_EQ(std::string(shortOne.Get()), "Disk:Prefs:a.prf");
    EXPECT_LT(shortOne.GetSize(), 1024);
}

TEST_F(PathsTest, DefaultFoldersComeFromTheSpecialFoldersAndTheProgram)
{
    // Preferences and temporary folder: the Folder Manager's, made when missing.
    CString prefs(T(":PREF:LOGGING.config"));
    COS_FileSystem translatePrefs(&prefs);
    EXPECT_EQ(std::string(prefs.Get()), Colon(Path("prefs")) + ":LOGGING.config");
    EXPECT_TRUE(Exists(Path("prefs")));

    CString temp(T(":TEMP:TmpSortDb.xidb"));
    COS_FileSystem translateTemp(&temp);
    EXPECT_EQ(std::string(temp.Get()), Colon(Path("temp")) + ":TmpSortDb.xidb");

    // A plain program: its own folder is the application folder.
    CString plain(T(":Plug-Ins:a"));
    COS_FileSystem translatePlain(&plain);
    EXPECT_EQ(std::string(plain.Get()), Colon(Path("bin")) + ":Plug-Ins:a");

    // A program inside a bundle: the folder holding the bundle, also for relative paths.
    MakeFolders(Path("Apps/Host.app/Contents/MacOS"));
    qm_testing::SetProgramFolder(Path("Apps/Host.app/Contents/MacOS").c_str());
    CString bundled(T(":Plug-Ins:a"));
    COS_FileSystem translateBundled(&bundled);
    EXPECT_EQ(std::string(bundled.Get()), Colon(Path("Apps")) + ":Plug-Ins:a");
    CString relative(T("..:Shared:b"));
    COS_FileSystem translateRelative(&relative);
    EXPECT_EQ(std::string(relative.Get()), Colon(mRoot) + ":Shared:b");
}

long QuarkXPressHost()
{
    return 2;
}
long NoHost()
{
    return 0;
}

TEST_F(PathsTest, DefaultSpecificationFollowsTheHostKind)
{
    MakeFolders(Path("Apps/Host.app/Contents/MacOS"));
    qm_testing::SetProgramFolder(Path("Apps/Host.app/Contents/MacOS").c_str());
    RecordErrors();

    COS_FSSpec standAlone;
    EXPECT_EQ(std::string(standAlone.GetPath().Get()), Colon(Path("Apps")) + ":");
    EXPECT_EQ(standAlone.GetReferenceFolder(), nullptr);
    EXPECT_TRUE(RecordedErrors().empty());

    // A QuarkXPress host keeps the program's folder.
    ZIM_FrameworkFolders quark = {nullptr, nullptr, nullptr, nullptr, QuarkXPressHost};
    ZIM_SetFrameworkFolders(&quark);
    COS_FSSpec inQuark;
    EXPECT_EQ(std::string(inQuark.GetPath().Get()), Colon(Path("Apps/Host.app/Contents/MacOS")) + ":");

    // Without a host there is no default folder, and the error log says so.
    ZIM_FrameworkFolders none = {nullptr, nullptr, nullptr, nullptr, NoHost};
    ZIM_SetFrameworkFolders(&none);
    COS_FSSpec withoutHost;
    EXPECT_STREQ(withoutHost.GetPath().Get(), "");
    ASSERT_EQ(RecordedErrors().size(), 1u);
    EXPECT_EQ(RecordedErrors()[0].kind, kZIMErrorKind_Error);
    EXPECT_EQ(RecordedErrors()[0].line, 124);
    EXPECT_EQ(RecordedErrors()[0].zimErr, kZIMErr_NoDefaultFolder);
}

TEST_F(PathsTest, DefaultSpecificationFailsCleanlyWhenTheProgramFolderIsGone)
{
    qm_testing::SetProgramFolder(Path("missing").c_str());
    RecordErrors();
    COS_FSSpec spec;
    EXPECT_STREQ(spec.GetPath().Get(), "");
    ASSERT_EQ(RecordedErrors().size(), 1u);
    EXPECT_EQ(RecordedErrors()[0].osErr, kZIMErr_NoDefaultFolder);
    EXPECT_EQ(RecordedErrors()[0].zimErr, kZIMErr_NoDefaultFolder);
}

// --- Special folders ---

TEST_F(PathsTest, FindFolderResolvesEachPlaceholder)
{
    struct Case {
        const char* placeholder;
        std::string want;
    };
    const Case cases[] = {
        {"%SysPreferences%", Colon(Path("sysprefs"))},
        {"%SysUserPreferences%", Colon(Path("prefs"))},
        {"%SysTemporary%", Colon(Path("temp"))},
        {"%SysApplication%", Colon(Path("apps"))},
        {"%System%", Volume()},
        {"%SysVolume%", Volume()},
    };
    for (const auto& c : cases) {
        CString path(T("left over"));
        EXPECT_EQ(OS_FindFolder(&path, T(c.placeholder)), 0) << c.placeholder;
        EXPECT_EQ(std::string(path.Get()), c.want) << c.placeholder;
    }
    // Made when missing.
    EXPECT_TRUE(Exists(Path("prefs")));
    EXPECT_TRUE(Exists(Path("temp")));
    EXPECT_TRUE(Exists(Path("apps")));
}

TEST_F(PathsTest, FindFolderRefusesUnknownPlaceholdersWithAnEmptyPath)
{
    for (const char* placeholder : {"%systemporary%", "SysTemporary", "%SysTemporary", "", "%Desktop%"}) {
        CString path(T("left over"));
        EXPECT_EQ(OS_FindFolder(&path, T(placeholder)), kZIMErr_FileNotFound) << placeholder;
        EXPECT_STREQ(path.Get(), "") << placeholder;
    }
}

TEST_F(PathsTest, FindFolderPassesOnThePlatformsFailure)
{
    // Something other than a folder stands where the temporary folder should be.
    WriteFileBytes(Path("temp"), "not a folder");
    CString path(T("left over"));
    EXPECT_EQ(OS_FindFolder(&path, T("%SysTemporary%")), dirNFErr);
    EXPECT_STREQ(path.Get(), "");
}

TEST_F(PathsTest, SpecialFolderPathsAreMacRomanText)
{
    // The platform names files in UTF-8; the framework's colon paths are Mac Roman.
    mSettings.emplace_back(new ScopedEnv("QM_TEMP_DIR", Path("T\xC3\xA9mp").c_str()));
    CString path;
    ASSERT_EQ(OS_FindFolder(&path, T("%SysTemporary%")), 0);
    EXPECT_EQ(std::string(path.Get()), Colon(mRoot) + ":T\x8Emp");
    CString translated(T(":TEMP:x"));
    COS_FileSystem translator(&translated);
    EXPECT_EQ(std::string(translated.Get()), Colon(mRoot) + ":T\x8Emp:x");
}

std::u16string Utf16(const std::string& ascii)
{
    return std::u16string(ascii.begin(), ascii.end());
}

unsigned short* Units(std::u16string& text)
{
    return reinterpret_cast<unsigned short*>(text.data());
}

TEST_F(PathsTest, WideFindFolderNeedsTheFileSystemService)
{
    // The path comes from the file-system service; without one there is no answer.
    CWString path(T("left over"));
    std::u16string placeholder = Utf16("%SysTemporary%");
    EXPECT_EQ(OS_FindFolderW(&path, Units(placeholder)), kZIMErr_WrongObject);
    EXPECT_EQ(path.Len(), 0);
    std::u16string unknown = Utf16("%SysTemp%");
    EXPECT_EQ(OS_FindFolderW(&path, Units(unknown)), kZIMErr_FileNotFound);
    EXPECT_EQ(path.Len(), 0);
}

}  // namespace
