// test_file_tools_wide.cpp — the wide-path file functions over the real file-system,
// file-access and date-time services handed out through the object factory: existence and
// time-out forms, kinds, whole files, copies, dates and the wide path strings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UString.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "platform/IMAC_FileSystem.h"
#include "platform/ZIM_FileServiceObjects.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_FileToolsW.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "foundation/UOS_FileSystem.h"
#include "ZIM_ObjectIds.h"
#include "qm_test_support.h"
#include "QMExtensions.h"

namespace {

// Counts the service objects the factory really handed out. SetUp zeroes it, and tests zero it
// again right before a call to see whether that one call made an object.
long gObjectsMade = 0;

// The factory as the application object answers these identifiers: the services' own
// creation functions.
void* FileServices(long id, void*)
{
    // Stays null for an identifier that is not one of the three services, so the caller sees a
    // failed creation.
    void* made = nullptr;
    switch (id) {
    case kZIMObjFileSystem: made = ZIM_NewFileSystemObject(); break;
    case kZIMObjFileAccess: made = ZIM_NewFileAccessObject(); break;
    case kZIMObjDateTime: made = ZIM_NewDateTimeObject(); break;
    default: break;
    }
    // A refused request is not counted, so a count of 0 means no object was made, not that nobody
    // asked.
    if (made != nullptr)
        ++gObjectsMade;
    return made;
}

// Stands in for FileServices where a test wants each object creation to fail. It leaves
// gObjectsMade alone.
void* NoServices(long, void*)
{
    return nullptr;
}

// Gives each test its own temporary folder and a working object factory, and checks afterwards
// that the test closed the forks it opened. Tests name their items relative to that folder and
// turn them into slash or colon paths with the helpers below.
class WideFileToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qm_testing::ResetFiles();
        gObjectsMade = 0;
        ZIM_SetCreateObjectHook(FileServices);
        // A fatal failure here makes gtest skip the test body, though TearDown still runs. Without
        // that stop mRoot would be empty and Path("a.txt") would become "/a.txt", outside any test
        // folder.
        ASSERT_TRUE(mFolder.Make("qmwide-", "/tmp"));
        mRoot = mFolder.Path();
    }
    void TearDown() override
    {
        // Also removes the NoServices hook that one test puts in place of the usual one, so no
        // hook outlives its test.
        ZIM_SetCreateObjectHook(nullptr);
        // Read before the files are reset, so that the count still shows what the test itself left
        // behind.
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "a fork was left open";
        qm_testing::ResetFiles();
        mFolder.Remove();
    }

    // An empty argument gives the folder with a trailing slash. Colon("") builds on this to get
    // the folder's colon form with its closing ":".
    std::string Path(const std::string& relative) const { return mRoot + "/" + relative; }
    // The slash path of a test item as a wide string.
    CWString W(const std::string& relative) { return CWString(T(Path(relative).c_str())); }
    std::string Colon(const std::string& relative) const
    {
        char out[4096];
        // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
        // functions returning void.
        EXPECT_EQ(QMPosixToColonPath(Path(relative).c_str(), out, sizeof out), noErr);
        return out;
    }
    void File(const std::string& relative, const std::string& bytes = "x")
    {
        qm_test::WriteFileBytes(Path(relative), bytes);
    }
    // mkdir makes one level only, so parents must be made first, as with "Tool.app" before
    // "Tool.app/Contents". The ASSERT leaves just this helper; the calling test goes on.
    void Folder(const std::string& relative) { ASSERT_EQ(mkdir(Path(relative).c_str(), 0755), 0) << relative; }
    // The "<missing>" text keeps an absent file apart from an empty one, which reads as "".
    std::string Read(const std::string& relative) const { return qm_test::ReadFileBytes(Path(relative), "<missing>"); }
    bool Has(const std::string& relative) const { return qm_test::Exists(Path(relative)); }

    qm_test::TempFolder mFolder;
    std::string mRoot;  // mFolder's path
};

// ---------------------------------------------------------------------------------------
// Existence and kind

TEST_F(WideFileToolsTest, ExistenceCountsFoldersUnlikeTheNarrowTest)
{
    File("a.txt");
    Folder("folder");
    CWString file = W("a.txt");
    CWString folder = W("folder");
    CWString missing = W("missing");
    EXPECT_EQ(ZIM_FileExistW(file), 1);
    EXPECT_EQ(ZIM_FileExistW(folder), 1);
    // The narrow function takes a colon path through a non-const pointer, hence a named string
    // that lives through the call and not a temporary.
    std::string colon = Colon("folder");
    EXPECT_EQ(ZIM_FileExist(colon.data()), 0) << "the narrow twin answers for files only";
    EXPECT_EQ(ZIM_FileExistW(missing), 0);
    EXPECT_EQ(ZIM_IsFolderW(folder), 1);
    EXPECT_EQ(ZIM_IsFolderW(file), 0);
    EXPECT_EQ(ZIM_IsFolderW(missing), 0);

    CWString colonForm(T(Colon("a.txt").c_str()));
    EXPECT_EQ(ZIM_FileExistW(colonForm), 1) << "the services take colon paths too";
    // Shows that the answers above came from objects made by the factory hook.
    EXPECT_GT(gObjectsMade, 0);
}

TEST_F(WideFileToolsTest, TheKindOfAPathAgreesWithTheFileSystemObjectWithoutMakingOne)
{
    File("a.txt");
    Folder("folder");
    // A ":" inside a slash-path name turns into "/" in the colon form, so this name reads
    // "b/c.txt" there. It catches a conversion that takes the character for a separator.
    File("folder/b:c.txt");
    ASSERT_EQ(symlink(Path("a.txt").c_str(), Path("to-file").c_str()), 0);
    ASSERT_EQ(symlink(Path("folder").c_str(), Path("to-folder").c_str()), 0);
    // The target does not exist, which gives the list below a dangling link.
    ASSERT_EQ(symlink(Path("none").c_str(), Path("to-nothing").c_str()), 0);
    const char* kPaths[] = {"a.txt", "folder", "folder/b:c.txt", "to-file", "to-folder", "to-nothing",
                            "to-folder/b:c.txt", "missing", "a.txt/under-a-file", "folder/../a.txt", "folder/"};
    for (const char* relative : kPaths) {
        char colonText[4096];
        // A path that cannot be converted is tested in its slash form only.
        const bool hasColonForm = QMPosixToColonPath(Path(relative).c_str(), colonText, sizeof colonText) == noErr;
        for (bool colon : {false, true}) {
            if (colon && !hasColonForm)
                continue;
            CWString path(T(colon ? colonText : Path(relative).c_str()));
            short there = ZIM_FileExistW(path);
            short folder = ZIM_IsFolderW(path);
            // The expected kind is built from the two service-based answers, so this checks
            // agreement between both ways rather than a fixed table. For "folder" both answers are
            // 1, giving kIMAC_PathFolder; for "a.txt" they are 1 and 0, giving kIMAC_PathFile;
            // when the first is 0 the second no longer matters.
            IMAC_PathKind want = there == 0 ? kIMAC_PathNothing : folder != 0 ? kIMAC_PathFolder : kIMAC_PathFile;
            // The two reference calls above use service objects themselves, so the count must
            // restart here to cover IMAC_KindOfPath alone.
            gObjectsMade = 0;
            EXPECT_EQ(IMAC_KindOfPath(path.GetIOS_WString()), want) << relative << (colon ? " (colon form)" : "");
            EXPECT_EQ(gObjectsMade, 0);
        }
    }
    CWString empty;
    EXPECT_EQ(IMAC_KindOfPath(empty.GetIOS_WString()), kIMAC_PathNothing);
    EXPECT_EQ(IMAC_KindOfPath(nullptr), kIMAC_PathNothing);
}

TEST_F(WideFileToolsTest, TimeOutFormsAnswerAtOnceWithTheirErrorCode)
{
    File("a.txt");
    Folder("folder");
    CWString file = W("a.txt");
    CWString folder = W("folder");
    CWString missing = W("missing");
    short err = 1;
    EXPECT_EQ(ZIM_FileExistTimeoutW(missing, 1000, &err), 0);
    EXPECT_EQ(err, kZIMErr_FileNotFound);
    EXPECT_EQ(ZIM_FileExistTimeoutW(folder, 1000, &err), 1);
    EXPECT_EQ(err, 0);
    // The error pointer is optional, and a time-out of 0 still gets the full answer.
    EXPECT_EQ(ZIM_FileExistTimeoutW(file, 0, nullptr), 1);

    // err holds 0 from the call before, so it is set to another value to prove that the next 0 is
    // really written.
    err = 1;
    EXPECT_EQ(ZIM_IsFolderTimeoutW(folder, 1000, &err), 1);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(ZIM_IsFolderTimeoutW(file, 1000, &err), 0);
    // The file exists, yet the code is "not found": the folder form reports that no folder was
    // found at the path.
    EXPECT_EQ(err, kZIMErr_FileNotFound);
    EXPECT_EQ(ZIM_IsFolderTimeoutW(missing, 1000, nullptr), 0);

    // The thread-entry forms fill their request records.
    FileExistThreadW(nullptr);
    // A null request must be ignored without a crash. The thread entries are called directly on
    // this thread, so their results can be read straight after the call.
    ZIM_IsFolderThreadW(nullptr);
    // The result starts at 7, so that a 0 afterwards can only have been stored by the call.
    ZIM_FileExistRecord request = {file.Get(), 7};
    FileExistThreadW(&request);
    EXPECT_EQ(request.result, 0);
    request = {missing.Get(), 7};
    FileExistThreadW(&request);
    EXPECT_EQ(request.result, kZIMErr_FileNotFound);
    request = {folder.Get(), 7};
    ZIM_IsFolderThreadW(&request);
    EXPECT_EQ(request.result, 0);
    request = {file.Get(), 7};
    ZIM_IsFolderThreadW(&request);
    EXPECT_EQ(request.result, kZIMErr_FileNotFound);
}

TEST_F(WideFileToolsTest, KindsAndLocksFromTheInformationBits)
{
    File("a.txt");
    Folder("Tool.app");
    Folder("Tool.app/Contents");
    // The bundle's property list declares the package type APPL, so that the folder is a complete
    // application bundle for the check of its kind bits.
    File("Tool.app/Contents/Info.plist",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundlePackageType</key>"
         "<string>APPL</string></dict></plist>");
    CWString file = W("a.txt");
    CWString bundle = W("Tool.app");
    CWString missing = W("missing");
    // The mask covers two bits and the comparison wants only the lower one: 1 passes, while 3 or 2
    // would fail.
    EXPECT_EQ(OS_FileFolderTypeW(file) & 3, 1);
    // Both bits of the mask have to be set. A value with only 2 or only 4 would pass a non-zero
    // test but fails this one.
    EXPECT_EQ(OS_FileFolderTypeW(bundle) & 6, 6);
    EXPECT_EQ(OS_FileFolderTypeW(missing), 0);
    EXPECT_EQ(OS_GetFileAttributW(missing), 0);

    EXPECT_EQ(ZIM_IsFileReadOnlyW(file), 0);
    std::string colon = Colon("a.txt");
    // The lock is set through the narrow function with a colon path and read back through the wide
    // ones with a slash path, so both must reach the same file.
    ASSERT_EQ(OS_SetFileAttribut(colon.data(), kZIMAttribut_Locked), 0);
    EXPECT_EQ(ZIM_IsFileReadOnlyW(file), 1);
    EXPECT_EQ(ZIM_FileIsReadOnlyW(file), 1);
    // Only the one bit is looked at, since other attribute bits may be set along with it.
    EXPECT_NE(OS_GetFileAttributW(file) & 8, 0);
    // Clearing the attributes shows that the read-only answer follows the file's present state.
    ASSERT_EQ(OS_SetFileAttribut(colon.data(), 0), 0);
    EXPECT_EQ(ZIM_FileIsReadOnlyW(file), 0);
}

TEST_F(WideFileToolsTest, WriteAbleWhileNobodyWritesTheFile)
{
    File("a.txt");
    Folder("folder");
    CWString file = W("a.txt");
    EXPECT_EQ(ZIM_IsFileWriteAbleW(file), 1);
    std::string colon = Colon("a.txt");
    CFile writer(colon.data());
    // Fatal on failure, because the next check means nothing unless the file is really open for
    // writing.
    ASSERT_EQ(writer.Open(kZIMPerm_Write), 0);
    EXPECT_EQ(ZIM_IsFileWriteAbleW(file), 0);
    // Has to happen before the test ends, as TearDown expects no open fork.
    writer.Close();
    CWString folder = W("folder");
    CWString missing = W("missing");
    // Folders and missing paths answer 0 as well, so a 0 alone does not tell that somebody is
    // writing the file.
    EXPECT_EQ(ZIM_IsFileWriteAbleW(folder), 0);
    EXPECT_EQ(ZIM_IsFileWriteAbleW(missing), 0);
}

// ---------------------------------------------------------------------------------------
// Whole files

TEST_F(WideFileToolsTest, TextAndDataRoundTrips)
{
    CWString path = W("t.txt");
    // The text holds a carriage return, which must come back unchanged: neither writing nor
    // reading may translate line ends.
    CString text(T("line one\rline two"));
    EXPECT_EQ(ZIM_FileWriteW(path, text), 0);
    EXPECT_EQ(Read("t.txt"), "line one\rline two");
    CString back;
    EXPECT_EQ(ZIM_FileReadW(path, back), 0);
    EXPECT_STREQ(back.Get(), "line one\rline two");

    // Writing data over an existing file replaces its content.
    COS_Handle shorter(T("ab"), 2, 0);
    // Two bytes go over a 17-byte file. If the old length were kept, the file would read "abne
    // one\rline two".
    EXPECT_EQ(ZIM_FileWriteDataW(path, shorter), 0);
    EXPECT_EQ(Read("t.txt"), "ab");
    CTmpHandle bytes;
    EXPECT_EQ(ZIM_FileReadDataW(path, bytes), 0);
    ASSERT_EQ(bytes.GetSize(), 2);
    // Built with an explicit length, so the check does not depend on a zero byte after the data.
    EXPECT_EQ(std::string(bytes.Lock(), 2), "ab");
    bytes.Unlock();
    shorter.Free();
    // A longer text over a shorter one, and nothing over something.
    EXPECT_EQ(ZIM_FileWriteW(path, text), 0);
    EXPECT_EQ(Read("t.txt"), "line one\rline two");
    // A handle without content still counts as a successful write: the file stays but becomes
    // empty, which Read shows as "" and not "<missing>".
    COS_Handle none;
    EXPECT_EQ(ZIM_FileWriteDataW(path, none), 0);
    EXPECT_EQ(Read("t.txt"), "");

    CWString missing = W("missing");
    EXPECT_EQ(ZIM_FileReadW(missing, back), fnfErr);
    CWString noFolder = W("no/x.txt");
    // The parent folder does not exist. Only failure is required here, not a particular code.
    EXPECT_NE(ZIM_FileWriteW(noFolder, text), 0);
}

TEST_F(WideFileToolsTest, ReadingAnEmptyFileIsAFailure)
{
    File("empty", "");
    CWString path = W("empty");
    CString text;
    // The text reader answers a zero-length file with this code, so callers cannot take it to mean
    // only a lack of memory.
    EXPECT_EQ(ZIM_FileReadW(path, text), kZIMErr_OutOfMemory);
    CTmpHandle bytes;
    EXPECT_EQ(ZIM_FileReadDataW(path, bytes), 0) << "the data reader takes empty files";
    EXPECT_EQ(bytes.GetSize(), 0);
}

TEST_F(WideFileToolsTest, ValidFilePathLeavesNoProbe)
{
    // The known content would reveal a validity check that truncates or rewrites an existing file.
    File("there", "keep");
    Folder("folder");
    CWString there = W("there");
    CWString folder = W("folder");
    CWString fresh = W("fresh");
    CWString nowhere = W("no/fresh");
    EXPECT_EQ(ZIM_ValidFilePathW(there), 1);
    EXPECT_EQ(Read("there"), "keep");
    EXPECT_EQ(ZIM_ValidFilePathW(folder), 1);
    EXPECT_EQ(ZIM_ValidFilePathW(fresh), 1);
    // A path that could be created is valid, but checking it must not leave a new file behind.
    EXPECT_FALSE(Has("fresh"));
    EXPECT_EQ(ZIM_ValidFilePathW(nowhere), 0);
}

// ---------------------------------------------------------------------------------------
// Changes and copies

TEST_F(WideFileToolsTest, CreateRenameTouchDelete)
{
    CWString folder = W("made");
    EXPECT_EQ(ZIM_CreateFolderW(folder), 0);
    EXPECT_EQ(ZIM_IsFolderW(folder), 1);

    File("made/a.txt", "content");
    CWString file = W("made/a.txt");
    // A bare name, not a path: the renamed file stays in its folder, so "made/a.txt" becomes
    // "made/b.txt".
    CWString newName(T("b.txt"));
    EXPECT_EQ(ZIM_FileRenameW(newName, file), 0);
    EXPECT_EQ(Read("made/b.txt"), "content");

    CWString renamed = W("made/b.txt");
    // Sets access and modification time far into the past. st_mtime counts whole seconds, so
    // touching a file made a moment ago might show no difference.
    struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("made/b.txt").c_str(), old, 0), 0);
    EXPECT_EQ(ZIM_FileTouchW(renamed), 1);
    struct stat st;
    ASSERT_EQ(stat(Path("made/b.txt").c_str(), &st), 0);
    EXPECT_GT(st.st_mtime, 1000000000);

    // Delete and touch answer 1 for done and 0 for not done, the reverse of the functions here
    // that return an error code. The folder can go only after the file inside it.
    EXPECT_EQ(ZIM_FileDeleteW(folder), 0) << "a folder that holds something stays";
    EXPECT_EQ(ZIM_FileDeleteW(renamed), 1);
    EXPECT_EQ(ZIM_FileDeleteW(folder), 1);
    EXPECT_FALSE(Has("made"));
    CWString missing = W("missing");
    EXPECT_EQ(ZIM_FileTouchW(missing), 0);
    EXPECT_EQ(ZIM_FileDeleteW(missing), 0);
}

TEST_F(WideFileToolsTest, CopiesIntoTheDestinationsFolder)
{
    File("src.txt", "source");
    File("old.txt", "old");
    Folder("dst");
    CWString source = W("src.txt");
    CWString existing = W("old.txt");
    // The destination comes first. With 1 as the last argument an existing destination is refused
    // and left as it was; with 0 it is replaced.
    EXPECT_EQ(ZIM_FileCopyW(existing, source, 1), kZIMErr_NotSupported);
    EXPECT_EQ(Read("old.txt"), "old");
    EXPECT_EQ(ZIM_FileCopyW(existing, source, 0), 0);
    EXPECT_EQ(Read("old.txt"), "source");

    CWString renamed = W("dst/renamed.txt");
    // The destination path names the copy itself, so the result may have another name than the
    // source.
    EXPECT_EQ(ZIM_FileCopyW(renamed, source, 1), 0);
    EXPECT_EQ(Read("dst/renamed.txt"), "source");

    Folder("tree");
    File("tree/inner", "i");
    CWString tree = W("tree");
    CWString dst = W("dst");
    // Unlike the file copy, this takes the folder to copy into: "tree" keeps its name and arrives
    // as "dst/tree".
    EXPECT_EQ(ZIM_FolderCopyW(dst, tree), 0);
    EXPECT_EQ(Read("dst/tree/inner"), "i");
}

TEST_F(WideFileToolsTest, ModificationDates)
{
    File("a.txt");
    struct timespec when[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("a.txt").c_str(), when, 0), 0);
    CWString file = W("a.txt");
    unsigned long seconds = 0;
    EXPECT_EQ(ZIM_GetModifyDateAsUIntW(file, &seconds), 0);
    // 2082844800 is the number of seconds from 1904 to 1970, so the sum is 3082844800. That is
    // beyond a signed 32-bit number but fits an unsigned one. The value is in local time, so the
    // expectation holds where the time zone is UTC.
    EXPECT_EQ(seconds, 1000000000UL + 2082844800UL) << "seconds since 1904 in local time (UTC here)";
    CWString text;
    EXPECT_EQ(ZIM_GetModifyDateW(file, text), 0);
    // The date's wording is left open; only some text has to arrive.
    EXPECT_GT(text.Len(), 0);
    CWString missing = W("missing");
    EXPECT_EQ(ZIM_GetModifyDateAsUIntW(missing, &seconds), fnfErr);
}

// ---------------------------------------------------------------------------------------
// Path strings

struct UniNameCase {
    const char* path;
    // Handed on as the last argument: 1 for the rows split at "/", 0 for those split at a
    // backslash.
    short posix;
    // 1 when a name was split off, 0 when the path has no separator to split at.
    short result;
    const char* name;
    // Keeps its closing separator, and is the whole path when no name could be cut from the end.
    const char* folder;
};

// A trailing separator does not hide the name: "/Users/x/folder/" gives "folder". Its folder part
// is still the whole path, because the text does not end in that name. The drive path holds a ":"
// but is split at its backslashes.
const UniNameCase kUniNames[] = {
    {"/Users/x/pic.tif", 1, 1, "pic.tif", "/Users/x/"},
    {"/Users/x/folder/", 1, 1, "folder", "/Users/x/folder/"},
    {"pic.tif", 1, 0, "", "pic.tif"},
    {"C:\\dir\\file.txt", 0, 1, "file.txt", "C:\\dir\\"},
    {"\\\\server\\share\\a.tif", 0, 1, "a.tif", "\\\\server\\share\\"},
    {"\\rooted\\b", 0, 1, "b", "\\rooted\\"},
};

TEST_F(WideFileToolsTest, UniNamesSplitAtTheirSeparator)
{
    for (const auto& c : kUniNames) {
        CWString path(T(c.path));
        // Starts empty, so the row with result 0 passes whether the call clears the output or
        // leaves it alone.
        CWString name(T(""));
        EXPECT_EQ(ZIM_ExtractUniFileNameW(path, &name, c.posix), c.result) << c.path;
        EXPECT_STREQ(name.GetASCII(), c.name) << c.path;
        CWString folder;
        ZIM_ExtractUniPathW(path, &folder, c.posix);
        EXPECT_STREQ(folder.GetASCII(), c.folder) << c.path;
        EXPECT_STREQ(path.GetASCII(), c.path) << "the source stays: " << c.path;
    }
    CWString inPlace(T("/a/b/c.txt"));
    // Without an output string the result replaces the path itself.
    EXPECT_EQ(ZIM_ExtractUniFileNameW(inPlace, nullptr, 1), 1);
    EXPECT_STREQ(inPlace.GetASCII(), "c.txt");
}

TEST_F(WideFileToolsTest, AColonPathsNameNeedsNoServiceObjectASlashPathsDoes)
{
    struct Case {
        std::string path;
        short result;
        const char* name;
        // Whether the split needs an object from the factory. It is expected only for the slash
        // path, whose name the service has to find.
        bool serviceAsked;
        std::string folder;  // the path's folder part: the whole path when the name does not end it
    };
    // None of these items is created, so the splits cannot rely on the files existing. In
    // "Vol:a:a" the name also occurs earlier, and only the one at the end may be cut, leaving
    // "Vol:a:". "Vol::" counts as having a name, though an empty one.
    const Case kCases[] = {
        {Colon("pic.tif"), 1, "pic.tif", false, Colon("")},
        {Colon("folder") + ":", 1, "folder", false, Colon("folder") + ":"},
        {"Elsewhere:pictures:a/b.tif", 1, "a/b.tif", false, "Elsewhere:pictures:"},
        {"alone.tif", 0, "", false, "alone.tif"},
        {"Vol:a:a", 1, "a", false, "Vol:a:"},
        {"Vol::", 1, "", false, "Vol::"},
        // A slash path: the service names it in colon form, which its own text does not end in.
        {Path("x:y.tif"), 1, "x/y.tif", true, Path("x:y.tif")},
    };
    for (const Case& c : kCases) {
        CWString path(T(c.path.c_str()));
        CWString name(T(""));
        gObjectsMade = 0;
        EXPECT_EQ(ZIM_ExtractUniFileNameW(path, &name, 0), c.result) << c.path;
        EXPECT_STREQ(name.GetASCII(), c.name) << c.path;
        EXPECT_EQ(gObjectsMade > 0, c.serviceAsked) << c.path;
        // The folder part asks the service as the name does; in place it replaces the path.
        gObjectsMade = 0;
        // The old content must be overwritten, also where the folder part is the whole path.
        CWString folder(T("old"));
        ZIM_ExtractUniPathW(path, &folder, 0);
        EXPECT_EQ(std::string(folder.GetUTF8()), c.folder) << c.path;
        EXPECT_EQ(gObjectsMade > 0, c.serviceAsked) << c.path;
        // Comes last for each case because it overwrites path, which the calls before still need.
        ZIM_ExtractUniPathW(path, nullptr, 0);
        EXPECT_EQ(std::string(path.GetUTF8()), c.folder) << c.path;
    }
}

// The span of a path's name found from its units alone agrees with the name the service-free
// split gives, and says "ask the service" (false) exactly where that split would: a colon path
// with a "/" before its first ":" or with a surrogate unit anywhere, wherever the unit lies
// among the units looked at together.
TEST_F(WideFileToolsTest, TheNamesSpanFromUnitsAgreesWithTheSplitOfThePath)
{
    // Widens each character to one 16-bit unit, which is right for ASCII text only.
    auto units = [](const std::string& ascii) { return std::vector<unsigned short>(ascii.begin(), ascii.end()); };
    struct Case {
        std::vector<unsigned short> path;
        bool found;
        std::vector<unsigned short> name;   // the span's units, when found
    };
    // "alone.tif" is found here with the whole path as its name, whereas ZIM_ExtractUniFileNameW
    // answers 0 for the same text.
    std::vector<Case> cases = {
        {units("Vol:pictures:deep:pic0001.png"), true, units("pic0001.png")},
        {units("Vol:pictures:folder:"), true, units("folder")},
        {units("Elsewhere:pictures:a/b.tif"), true, units("a/b.tif")},
        {units("alone.tif"), true, units("alone.tif")},
        {units(""), true, units("")},
        {units("/Users/x:pic.tif"), false, {}},
        {units("\\\\server\\share\\a.tif"), true, units("a.tif")},
        {units("C:\\dir\\file.txt"), true, units("file.txt")},
    };
    // A surrogate at every place of a path longer than two groups of four units.
    const std::vector<unsigned short> base = units("Vol:folder:pic.tif");
    // The path has 18 units: four full groups of four and two left over. Trying the first and last
    // surrogate value at each place covers group borders, the remainder and the two ":"
    // themselves, 36 cases in all.
    for (size_t at = 0; at < base.size(); ++at)
        for (unsigned short unit : {static_cast<unsigned short>(0xD800), static_cast<unsigned short>(0xDFFF)}) {
            std::vector<unsigned short> path = base;
            path[at] = unit;
            cases.push_back({path, false, {}});
        }
    // Units next to the surrogates' range are no surrogates.
    std::vector<unsigned short> near = base;
    // 0xD7FF lies just below the surrogates and lands in the folder part; 0xE000 at index 14 lies
    // just above and replaces the "." of the name, so it must show up in the expected span.
    near[5] = 0xD7FF;
    near[14] = 0xE000;
    cases.push_back({near, true, {'p', 'i', 'c', 0xE000, 't', 'i', 'f'}});

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // No valid span has -1, so the later comparisons also prove that both values were written.
        long start = -1, length = -1;
        const bool found =
            ZIM_UniFileNameSpanOfUnits(c.path.data(), static_cast<long>(c.path.size()), &start, &length);
        ASSERT_EQ(found, c.found) << "case " << i;
        // The wide string gets a zero-terminated copy, with the zero left out of the length. For
        // the empty path this also ensures a real pointer, since an empty vector's data() may be
        // null.
        std::vector<unsigned short> terminated = c.path;
        terminated.push_back(0);
        CWString wide;
        wide.Set(terminated.data(), static_cast<long>(c.path.size()));
        long wideStart = -1, wideLength = -1;
        EXPECT_EQ(ZIM_UniFileNameSpanW(wide, &wideStart, &wideLength), found) << "case " << i;
        // Start and length are compared only when a span was found.
        if (!found)
            continue;
        EXPECT_EQ(wideStart, start) << "case " << i;
        EXPECT_EQ(wideLength, length) << "case " << i;
        // For "Vol:pictures:folder:" the span is start 13, length 6, so the closing ":" stays
        // outside the name.
        EXPECT_EQ(std::vector<unsigned short>(c.path.begin() + start, c.path.begin() + start + length), c.name)
            << "case " << i;
    }
    long start = -1, length = -1;
    // The null pointer outweighs the count of 5: no unit may be read, and the empty span counts as
    // found.
    EXPECT_TRUE(ZIM_UniFileNameSpanOfUnits(nullptr, 5, &start, &length)) << "no units: an empty path";
    EXPECT_EQ(start, 0);
    EXPECT_EQ(length, 0);
}

TEST_F(WideFileToolsTest, ColonNamesGoThroughTheServicesFullPath)
{
    File("pic.tif");
    std::string colon = Colon("pic.tif");
    CWString path(T(colon.c_str()));
    CWString name;
    EXPECT_EQ(ZIM_ExtractUniFileNameW(path, &name, 0), 1);
    EXPECT_STREQ(name.GetASCII(), "pic.tif");
    CWString folder;
    ZIM_ExtractUniPathW(path, &folder, 0);
    EXPECT_STREQ(folder.GetASCII(), Colon("").c_str());

    // The service's own answers: the last element, and the folder part in colon form.
    CWString serviceName;
    CWString slash = W("pic.tif");
    EXPECT_EQ(ZIM_ExtractFileNameW(slash, &serviceName), 1);
    EXPECT_STREQ(serviceName.GetASCII(), "pic.tif");
    CWString serviceFolder;
    ZIM_ExtractPathW(slash, &serviceFolder);
    std::string folderColon = serviceFolder.GetASCII();
    // The last character of Colon("") is its closing ":", dropped so that the service may answer
    // with or without it. rfind from position 0 tests that the text starts with the rest.
    EXPECT_EQ(folderColon.rfind(Colon("").substr(0, Colon("").size() - 1), 0), 0u) << folderColon;
    EXPECT_EQ(folderColon.find("pic.tif"), std::string::npos) << folderColon;
}

// ---------------------------------------------------------------------------------------
// Without services

TEST_F(WideFileToolsTest, WithoutServiceObjectsNothingIsDoneAndNothingCrashes)
{
    File("a.txt", "keep");
    // Replaces the hook set in SetUp, so that from here on no service object can be made.
    ZIM_SetCreateObjectHook(NoServices);
    CWString file = W("a.txt");
    short err = 1;
    EXPECT_EQ(ZIM_FileExistW(file), 0);
    EXPECT_EQ(ZIM_FileExistTimeoutW(file, 10, &err), 0);
    // The file exists, but without a service the answer is the same as for a missing one.
    EXPECT_EQ(err, kZIMErr_FileNotFound);
    EXPECT_EQ(OS_FileFolderTypeW(file), 0);
    EXPECT_EQ(ZIM_IsFileWriteAbleW(file), 0);
    EXPECT_EQ(ZIM_FileDeleteW(file), 0);
    CString text;
    // Functions that return an error code report the absent service as kZIMErr_WrongObject, while
    // the yes/no functions above can only answer 0.
    EXPECT_EQ(ZIM_FileReadW(file, text), kZIMErr_WrongObject);
    // text is still empty here, so a write that went through would wipe the content checked at the
    // end.
    EXPECT_EQ(ZIM_FileWriteW(file, text), kZIMErr_WrongObject);
    EXPECT_EQ(ZIM_CreateFolderW(file), kZIMErr_WrongObject);
    EXPECT_EQ(ZIM_FileCopyW(file, file, 0), kZIMErr_WrongObject);
    unsigned long seconds = 0;
    EXPECT_EQ(ZIM_GetModifyDateAsUIntW(file, &seconds), kZIMErr_WrongObject);
    CWString name(T("stale"));
    EXPECT_EQ(ZIM_ExtractFileNameW(file, &name), 0);
    // On failure the output keeps its old text, so callers must look at the result before using
    // the name.
    EXPECT_STREQ(name.GetASCII(), "stale");
    CWString folder;
    ZIM_ExtractPathW(file, &folder);
    // The folder function returns no result to check; without a service it hands back the whole
    // path, file name included.
    EXPECT_STREQ(folder.GetASCII(), Path("a.txt").c_str());
    EXPECT_EQ(Read("a.txt"), "keep");
}

TEST_F(WideFileToolsTest, FindFolderAnswersTheServicesSlashPath)
{
    // Only "prefs" is made beforehand; "temp" is left out so that the lookup has to create it.
    qm_test::MakeFolders(Path("prefs"));
    // The environment variables point the lookups into the test folder, away from the user's real
    // folders.
    qm_test::ScopedEnv prefs("QM_PREFS_DIR", Path("prefs").c_str());
    qm_test::ScopedEnv temp("QM_TEMP_DIR", Path("temp").c_str());
    struct Case {
        const char* placeholder;
        std::string want;
    };
    const Case cases[] = {
        {"%SysUserPreferences%", Path("prefs")},
        {"%SysTemporary%", Path("temp")},   // made when missing
        {"%System%", "/"},
        {"%SysVolume%", "/:"},   // its first ':' removed (there is none), one ':' added
    };
    for (const Case& c : cases) {
        CWString path(T("left over"));
        CWString placeholder(T(c.placeholder));
        gObjectsMade = 0;
        EXPECT_EQ(OS_FindFolderW(&path, placeholder.Get()), 0) << c.placeholder;
        EXPECT_EQ(std::string(path.GetUTF8()), c.want) << c.placeholder;
        // Exactly one object for each lookup, a stricter check than the "more than 0" used for the
        // path splits.
        EXPECT_EQ(gObjectsMade, 1) << c.placeholder;
    }
    EXPECT_TRUE(Has("temp"));
}

}  // namespace
