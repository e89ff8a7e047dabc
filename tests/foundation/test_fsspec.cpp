// test_fsspec.cpp — the file specification COS_FSSpec (full paths from a reference folder,
// folder steps, names, comparison, relative paths) and the path string COS_FilePath.
#include "paths_test_support.h"

#include "foundation/UOS_FilePath.h"
#include "foundation/ZIM_ErrorCodes.h"

using namespace paths_test;

namespace {

// One text for SetFullPath, the code returned and the path afterwards. The path matters after a
// failure too: an unsupported form leaves the earlier "Keep:", while a climb above the volume
// leaves what was reached by then.
struct FullPathCase {
    const char* path;
    short result;
    const char* want;
};

// Reference folder Disk:A:B:; the file specification held "Keep:" before.
const FullPathCase kFullPath[] = {
    {"..:..:x", 0, "Disk:x"},
    {"..:x", 0, "Disk:A:x"},
    {"..\\x", 0, "Disk:A:x"},
    {"..:", 0, "Disk:A:"},
    {":y", 0, "Disk:A:B:y"},
    {":", 0, "Disk:A:B:"},
    {"\\y\\z", 0, "Disk:A:B:y:z"},
    {"Other:z", 0, "Other:z"},
    {"", 0, ""},
    {"\\\\server\\share", kZIMErr_PathFormUnsupported, "Keep:"},
    {"..", kZIMErr_PathFormUnsupported, "Keep:"},
    {"..z", kZIMErr_PathFormUnsupported, "Keep:"},
    {"..:...", kZIMErr_PathFormUnsupported, "Keep:"},
    {"..:..:..:x", kZIMErr_PathAboveRoot, "Disk"},
};

TEST_F(PathsTest, SetFullPathStartsRelativePathsFromTheReferenceFolder)
{
    // Declared outside the loop because the specifications keep its address and must not outlive
    // it. From Disk:A:B: the text "..:..:x" takes away B, then A, and gives Disk:x; a third "..:"
    // would have to take away the volume.
    COS_FSSpec reference(T("Disk:A:B:"), nullptr);
    for (const auto& c : kFullPath) {
        COS_FSSpec spec(T("Keep:"), &reference);
        ASSERT_EQ(spec.GetReferenceFolder(), &reference);
        EXPECT_EQ(spec.SetFullPath(T(c.path)), c.result) << c.path;
        EXPECT_STREQ(spec.GetPath().Get(), c.want) << c.path;
    }
}

TEST_F(PathsTest, SpecificationWithoutReferenceUsesTheApplicationFolder)
{
    UseFixedFolders();
    // With no reference passed, a relative text is completed from the application folder, which
    // the specification then reports as its reference.
    COS_FSSpec spec(T(":Plug-Ins:"), nullptr);
    EXPECT_STREQ(spec.GetPath().Get(), "Disk:A:B:Plug-Ins:");
    EXPECT_EQ(spec.GetReferenceFolder(), FixedFolders::Spec());

    COS_FSSpec copy(spec);
    EXPECT_STREQ(copy.GetPath().Get(), "Disk:A:B:Plug-Ins:");
    EXPECT_EQ(copy.GetReferenceFolder(), FixedFolders::Spec());
}

TEST_F(PathsTest, SpecificationRecordsAPathItCannotSet)
{
    UseFixedFolders();
    // Recording has to start before the object is built: a constructor returns no code, so the
    // refusal shows only in the error record.
    RecordErrors();
    COS_FSSpec spec(T("\\\\server\\x"), nullptr);
    ASSERT_EQ(RecordedErrors().size(), 1u);
    EXPECT_EQ(RecordedErrors()[0].kind, kZIMErrorKind_Error);
    // The reported line is compared with a fixed number, so a change of that number fails the test
    // even when the error stays the same.
    EXPECT_EQ(RecordedErrors()[0].line, 146);
    EXPECT_EQ(RecordedErrors()[0].osErr, 0);
    EXPECT_EQ(RecordedErrors()[0].zimErr, kZIMErr_PathFormUnsupported);
}

TEST_F(PathsTest, SetFullPathOfAPlatformSpecification)
{
    MakeFolders(Path("sub"));
    FSSpec folder = {};
    std::string colon = Colon(Path("sub"));
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &folder), noErr);
    COS_FSSpec spec(T("Keep:"), nullptr);
    EXPECT_EQ(spec.SetFullPath(folder), 0);
    EXPECT_EQ(std::string(spec.GetPath().Get()), colon + ":");

    FSSpec nowhere = {};
    // A volume number the test expects to match no volume. This failure empties the path, whereas
    // the text form of SetFullPath keeps the old path when it refuses a form.
    nowhere.vRefNum = -99;
    EXPECT_EQ(spec.SetFullPath(nowhere), kZIMErr_NoFullPath);
    EXPECT_STREQ(spec.GetPath().Get(), "");
}

// The result is 1 when a folder was taken away and 0 when there was none to take. A 0 does not
// promise an unchanged path: "Disk:" still loses its ':'.
struct StepCase {
    const char* path;
    short result;
    const char* want;
};

const StepCase kFolderUp[] = {
    {"Disk:A:B:", 1, "Disk:A:"},
    {"Disk:A:", 1, "Disk:"},
    {"Disk:", 0, "Disk"},           // the volume: left without its ':'
    {"Disk:A:B:file", 1, "Disk:A:file"},   // a file loses the folder that holds it
    {"Disk:file", 0, "Disk:file"},
    {"Disk", 0, "Disk"},
    {"", 0, ""},
};

TEST_F(PathsTest, FolderUpClimbsOneFolder)
{
    for (const auto& c : kFolderUp) {
        COS_FSSpec spec(T(c.path), nullptr);
        EXPECT_EQ(spec.FolderUp(), c.result) << c.path;
        EXPECT_STREQ(spec.GetPath().Get(), c.want) << c.path;
    }
}

struct EditCase {
    const char* path;
    const char* addName;      // AddFileName("n")
    const char* noSuffix;     // RemoveSuffix()
    const char* noFilename;   // RemoveFilename()
    const char* name;         // GetFileOrFolderName, "<unchanged>" when there is no separator
    short isFile;
};

// AddFileName puts in a ':' unless the path already ends in one. RemoveFilename counts a closing
// ':' as part of the last element, so "Disk:A:B:" loses all of "B:" and gives "Disk:A:". The dot
// that starts ".profile" begins no suffix.
const EditCase kEdits[] = {
    {"Disk:A:f.txt", "Disk:A:f.txt:n", "Disk:A:f", "Disk:A:", "f.txt", 1},
    {"Disk:A:B:", "Disk:A:B:n", "Disk:A:B:", "Disk:A:", "B", 0},
    {"Disk:A.d:f", "Disk:A.d:f:n", "Disk:A", "Disk:A.d:", "f", 1},
    {".profile", ".profile:n", ".profile", ".profile", "<unchanged>", 1},
    {"Disk:", "Disk:n", "Disk:", "Disk", "<unchanged>", 0},
};

TEST_F(PathsTest, PathEditsOfSpecificationAndPathString)
{
    for (const auto& c : kEdits) {
        COS_FSSpec added(T(c.path), nullptr), trimmed(T(c.path), nullptr), cut(T(c.path), nullptr);
        added.AddFileName(T("n"));
        trimmed.RemoveSuffix();
        cut.RemoveFilename();
        EXPECT_STREQ(added.GetPath().Get(), c.addName) << c.path;
        EXPECT_STREQ(trimmed.GetPath().Get(), c.noSuffix) << c.path;
        EXPECT_STREQ(cut.GetPath().Get(), c.noFilename) << c.path;
        COS_FSSpec whole(T(c.path), nullptr);
        // A marker text shows whether the output was written; for "Disk:" and ".profile" the
        // caller's string has to stay as it was.
        CString wholeName(T("<unchanged>"));
        whole.GetFileOrFolderName(wholeName);
        EXPECT_STREQ(wholeName.Get(), c.name) << c.path;
        EXPECT_EQ(whole.IsFile(), c.isFile) << c.path;

        // The path string runs through the same table, so an edit changed in one class has to be
        // matched in the other.
        COS_FilePath pathAdded(T(c.path)), pathTrimmed(T(c.path)), pathCut(T(c.path)), pathWhole(T(c.path));
        pathAdded.AddFileName(T("n"));
        pathTrimmed.RemoveSuffix();
        pathCut.RemoveFilename();
        CString pathName(T("<unchanged>"));
        pathWhole.GetFileOrFolderName(pathName);
        EXPECT_STREQ(pathAdded.Get(), c.addName) << c.path;
        EXPECT_STREQ(pathTrimmed.Get(), c.noSuffix) << c.path;
        EXPECT_STREQ(pathCut.Get(), c.noFilename) << c.path;
        EXPECT_STREQ(pathName.Get(), c.name) << c.path;
    }
}

TEST_F(PathsTest, LastElementOfBackslashPaths)
{
    COS_FilePath drive(T("C:\\dir\\file.txt"));
    CString name;
    drive.GetFileOrFolderName(name);
    EXPECT_STREQ(name.Get(), "file.txt");
    // The closing separator is skipped, so the last element is "share" and not an empty name.
    COS_FilePath network(T("\\\\server\\share\\"));
    network.GetFileOrFolderName(name);
    EXPECT_STREQ(name.Get(), "share");
}

TEST_F(PathsTest, CompareIgnoresColonsAndCase)
{
    UseFixedFolders();
    COS_FSSpec spec(T("Disk:A:B:f.txt"), nullptr);
    // Compare answers 1 for equal and 0 for different, unlike strcmp.
    EXPECT_EQ(spec.Compare(T("disk:a:b:F.TXT")), 1);
    EXPECT_EQ(spec.Compare(T(":f.txt")), 1);   // made full from the application's folder
    EXPECT_EQ(spec.Compare(T("Disk:A:B:g.txt")), 0);
    EXPECT_EQ(spec.Compare(T("Disk:A:B:f.tx")), 0);

    COS_FilePath path(T("Disk:A:"));
    // Without colons "Disk:A:" reads "DiskA", which equals "DISKA" once case is ignored;
    // "Disk:A:B" has a letter more and differs.
    EXPECT_EQ(path.Compare(T("DISKA")), 1);
    EXPECT_EQ(path.Compare(T("Disk:A:B")), 0);
    CString& asString = path;   // the comparison stands in for the string's own
    EXPECT_EQ(asString.Compare(T("disk:a")), 1);
}

struct RelativeCase {
    const char* path;
    short result;
    const char* want;   // null: out unchanged
};

// Base Disk:A:B:.
const RelativeCase kRelative[] = {
    {"Disk:A:B:sub:f", 0, ":sub:f"},   // inside the base: no "..:" in front
    {"Disk:A:B:f", 0, ":f"},
    {"Disk:A:B:", 0, ":"},
    {"Disk:A:C:f", 0, "..:C:f"},
    {"Disk:X:f", 0, "..:..:X:f"},
    {"Disk:A:Bx:f", 0, "..:Bx:f"},
    {"Other:f", kZIMErr_NoCommonFolder, nullptr},
    {"Pre:Disk:A:B:f", 0, ":Disk:A:B:f"},   // the base further in: from the character before it
};

// The result climbs from the base to the last folder both paths share, then goes down. For
// Disk:A:C:f that folder is Disk:A:, so one "..:" leaves B and "C:f" follows. Folder names have to
// match whole: "Bx" does not lie inside "B".
TEST_F(PathsTest, RelativePathAgainstABase)
{
    COS_FSSpec base(T("Disk:A:B:"), nullptr);
    for (const auto& c : kRelative) {
        COS_FSSpec spec(T(c.path), nullptr);
        CString out(T("unchanged"));
        EXPECT_EQ(spec.GetRelativePath(out, &base), c.result) << c.path;
        EXPECT_STREQ(out.Get(), c.want != nullptr ? c.want : "unchanged") << c.path;
        EXPECT_STREQ(base.GetPath().Get(), "Disk:A:B:") << "the base itself stays";
    }
}

// GetRelativePath and the constructor have to undo each other: Disk:X:f becomes "..:..:X:f", which
// read from the same base is Disk:X:f again.
TEST_F(PathsTest, RelativePathReadsBackToTheSamePath)
{
    COS_FSSpec base(T("Disk:A:B:"), nullptr);
    for (const char* path : {"Disk:A:B:sub:f", "Disk:A:B:", "Disk:A:C:f", "Disk:X:f", "Disk:A:"}) {
        COS_FSSpec spec(T(path), &base);
        CString relative;
        ASSERT_EQ(spec.GetRelativePath(relative), 0) << path;   // the reference folder by default
        COS_FSSpec back(relative.Get(), &base);
        EXPECT_STREQ(back.GetPath().Get(), path) << relative.Get();
    }
}

TEST_F(PathsTest, FileReferenceOfASpecification)
{
    // The file is written first because an FSRef can only name something that exists. Turning it
    // back into a POSIX path shows which file it names.
    WriteFileBytes(Path("f.txt"), "x");
    COS_FSSpec spec(T(Colon(Path("f.txt")).c_str()), nullptr);
    FSRef ref;
    EXPECT_EQ(spec.GetFSRef(&ref), &ref);
    char posix[4096];
    ASSERT_EQ(FSRefMakePath(&ref, reinterpret_cast<UInt8*>(posix), sizeof posix), noErr);
    EXPECT_EQ(std::string(posix), Path("f.txt"));
    // The return value is the caller's own pointer, so null in gives null out.
    EXPECT_EQ(spec.GetFSRef(nullptr), nullptr);
}

}  // namespace
