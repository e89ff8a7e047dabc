// The resource compiler: the text form's kinds, escapes and errors (file, line, what was
// expected), and the compiled resource file read back by the framework's own record classes.
#include <sys/wait.h>

#include <Carbon/Carbon.h>
#include <fcntl.h>
#include <spawn.h>
#include <memory>
#include <string>
#include <vector>

#include "URescText.h"
#include "dialog/UOS_DlogResource.h"
#include "dialog/UOS_PictureResource.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_BinaryResource.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UOS_VersResource.h"
#include "foundation/UString.h"
#include "framework_test_support.h"
#include "qm_test_support.h"

// RunCompiler hands this to posix_spawn, so the compiler it starts runs with the environment of
// the test process.
extern char** environ;

namespace {

// Parses the text under the fixed source name src/x.qres, which is why the expected messages begin
// with it. The false argument refuses "blob file" items, so a test that needs them has to call
// QM_ReadResText itself.
bool Read(const std::string& text, QM_ResSource& out, std::string& error)
{
    return QM_ReadResText(text.data(), text.size(), "src/x.qres", false, out, error);
}

TEST(ResourceText, KindsEscapesAndNesting)
{
    QM_ResSource s;
    std::string error;
    // The header line ends in CR LF and the others in LF, so both endings have to parse. Number 8
    // is used twice, first by an array and then by an empty text, and the array lookup below must
    // still find the array.
    ASSERT_TRUE(Read("# comment\n\nresource XDLG -5 \"kName\"\r\n"
                     "1 int -2147483648\n2 uint 4294967295\n3 short -32768\n"
                     "4 text \"a\\tb\\\"c\\\\ \\x41\"  # trailing comment\n"
                     "5 wtext \"\xc3\xa9t\xc3\xa9\"\n6 rect 1 2 3 4\n7 blob hex \"00ff\"\n"
                     "8 array {\n  9 array {\n  }\n}\n8 text \"\"\n",
                     s, error))
        << error;
    EXPECT_EQ(s.kind, QM_ResSource::kResource);
    // The four characters are packed with the first in the high byte: X is 58, D is 44, L is 4C
    // and G is 47.
    EXPECT_EQ(s.type, 0x58444C47u);
    EXPECT_EQ(s.id, -5);
    EXPECT_EQ(s.name, "kName");
    EXPECT_EQ(s.tree->GetValue<long>(1, 0), INT32_MIN);
    EXPECT_STREQ(s.tree->GetAsChar(4), "a\tb\"c\\ A");
    // The source holds five UTF-8 bytes, because each accented letter takes two, but the wide
    // string counts three characters.
    EXPECT_EQ(s.tree->GetAsCWString(5)->Len(), 3);
    long t = 0, l = 0, b = 0, r = 0;
    EXPECT_TRUE(s.tree->GetXRect32(6, t, l, b, r));
    // Folding the four sides into one number checks values and order at once: 1000 + 200 + 30 + 4
    // is 1234, and swapping two of the sides would change the sum.
    EXPECT_EQ(t * 1000 + l * 100 + b * 10 + r, 1234);
    CTmpHandle blob;
    ASSERT_TRUE(s.tree->GetAsCOS_Handle(7, blob));
    EXPECT_EQ(blob.GetSize(), 2);
    ASSERT_NE(s.tree->GetAsArray(8), nullptr);
    EXPECT_NE(s.tree->GetAsArray(8)->GetAsArray(9), nullptr);

    QM_ResSource raw;
    ASSERT_TRUE(Read("resource DLOG 7\n# a template\nraw hex \"00ff10\"\n", raw, error)) << error;
    EXPECT_TRUE(raw.raw);
    // The length is given because the first byte is NUL; built from the bare literal, the expected
    // string would be empty.
    EXPECT_EQ(raw.bytes, std::string("\x00\xff\x10", 3));

    QM_ResSource f;
    ASSERT_TRUE(Read("file PictureResources 12\n1 int 12\n", f, error)) << error;
    EXPECT_EQ(f.kind, QM_ResSource::kFile);
    EXPECT_EQ(f.folder, "PictureResources");
}

TEST(ResourceText, ErrorsNameTheFileLineAndWhatWasExpected)
{
    struct Case {
        const char* text;
        // Only the start of the message, so an entry may leave out the tail that quotes what was
        // found.
        const char* error;
    } cases[] = {
        {"", "src/x.qres:0: expected a header line"},
        {"resource XDL 1\n", "src/x.qres:1: expected a four-character resource type"},
        {"resource XDLG 40000\n", "src/x.qres:1: expected a resource id (-32768 to 32767), found \"40000\""},
        {"library XDLG 1\n", "src/x.qres:1: expected \"resource\" or \"file\", found \"library\""},
        {"file ../up 1\n", "src/x.qres:1: expected a folder name of letters"},
        {"resource XDLG 1\n\n1 int x\n", "src/x.qres:3: expected a 32-bit number, found \"x\""},
        {"resource XDLG 1\n1 short 40000\n", "src/x.qres:2: expected a 16-bit number"},
        {"resource XDLG 1\n1 float 1.5\n", "src/x.qres:2: expected an item kind (int, uint, short, text, wtext, rect, blob, array), found \"float\""},
        {"resource XDLG 1\n1 text \"open\n", "src/x.qres:2: expected the closing double quote"},
        {"resource XDLG 1\n1 text \"\\q\"\n", "src/x.qres:2: unknown escape \\q"},
        {"resource XDLG 1\n1 text \"\\x4\"\n", "src/x.qres:2: expected two hexadecimal digits after \\x"},
        {"resource XDLG 1\n1 text \"a\\x00b\"\n", "src/x.qres:2: expected a text without NUL bytes"},
        {"resource XDLG 1\n1 text \"\xe2\x82\xac\xe2\x98\x83\"\n", "src/x.qres:2: expected a text that Mac Roman can hold"},
        {"resource XDLG 1\n1 int 2 3\n", "src/x.qres:2: expected the end of the line, found \"3\""},
        {"resource XDLG 1\n1 array\n", "src/x.qres:2: expected \"{\" after array"},
        {"resource XDLG 1\n1 array {\n2 int 1\n", "src/x.qres:3: expected \"}\" to close an array"},
        {"resource XDLG 1\n}\n", "src/x.qres:2: \"}\" without an open array"},
        {"resource XDLG 1\n1 blob hex \"abc\"\n", "src/x.qres:2: expected an even number of hexadecimal digits"},
        {"resource XDLG 1\n1 blob file \"x.bin\"\n", "src/x.qres:2: blob files are not allowed here"},
        {"resource XDLG 1\n1 rect 1 2 3\n", "src/x.qres:2: expected four 32-bit numbers"},
        {"resource DLOG 1\nraw file \"x\"\n", "src/x.qres:2: expected \"hex\" after raw"},
        {"resource DLOG 1\nraw hex \"0g\"\n", "src/x.qres:2: expected hexadecimal digits"},
        {"resource DLOG 1\nraw hex \"00\"\n1 int 2\n", "src/x.qres:3: expected nothing after the raw bytes"},
    };
    for (const Case& c : cases) {
        QM_ResSource s;
        std::string error;
        EXPECT_FALSE(Read(c.text, s, error)) << c.text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "got: " << error;
        // A failed read must leave no tree behind, even when the error comes after good items, as
        // with the array that is never closed.
        EXPECT_EQ(s.tree, nullptr);
    }

    std::string deep = "resource XDLG 1\n";
    // None of the 70 arrays is closed either, so the depth check has to fire before the end of the
    // text is reached; otherwise the message would be about the missing brace.
    for (int i = 0; i < 70; ++i)
        deep += "1 array {\n";
    QM_ResSource s;
    std::string error;
    EXPECT_FALSE(Read(deep, s, error));
    EXPECT_NE(error.find("arrays nested too deeply"), std::string::npos) << error;

    // Blob files stay beside the source.
    for (const char* name : {"/etc/passwd", "../x", "a/../../x", ".."}) {
        std::string text = std::string("resource XBIN 1\n3 blob file \"") + name + "\"\n";
        // Blob files are allowed in this call, so the refusal must come from the name itself: an
        // absolute path, a leading "..", one in the middle, or ".." alone.
        EXPECT_FALSE(QM_ReadResText(text.data(), text.size(), "src/x.qres", true, s, error)) << name;
        EXPECT_NE(error.find("beside the source"), std::string::npos) << error;
    }
}

// Runs the program named by the first argument and waits for it. The result is its exit code, or
// -1 when it could not be started or was ended by a signal. That first argument must be a path,
// since posix_spawn does not search PATH.
int RunCompiler(const std::vector<std::string>& args, std::string* errors = nullptr)
{
    // These pointers borrow the strings in args, which must stay unchanged until the spawn call
    // returns. The list has to end with a null pointer.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    qm_test::TempFolder folder("qmrescomp-err-");
    std::string errPath = folder.Path() + "/stderr";
    // Descriptor 2 of the child goes to a file, not a pipe: the parent only waits, so a child that
    // filled a pipe would block for good.
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    // If the spawn fails, this -1 stays in place. It does not count as a normal exit, so the
    // function returns -1.
    int status = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // Read only after waitpid has returned, when the child has written everything, and while the
    // folder object is still in scope.
    if (errors != nullptr)
        *errors = qm_test::ReadFileBytes(errPath);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ResourceCompiler, CompiledRecordsReadBackThroughTheFramework)
{
    qm_test::TempFolder out("qmrescomp-");
    const std::string fixtures = std::string(QM_TEST_FIXTURES) + "/resources/";
    const std::string rsrc = out.Path() + "/Test.rsrc";
    // One run writes to two places: resource records go into the --output file, and records with a
    // "file" header go below the --files folder.
    ASSERT_EQ(RunCompiler({QM_RESCOMP, "--output", rsrc, "--files", out.Path(), fixtures + "dialog.qres",
                   fixtures + "strings.qres", fixtures + "binary.qres", fixtures + "version.qres",
                   fixtures + "picture.qres"}),
              0);
    // Held by pointer so that the scope can be ended partway through the test, before the picture
    // is loaded from its own file.
    auto resources = std::make_unique<qm_test::FrameworkResourceScope>(rsrc, std::vector<qm_test::ResourceBytes>{});
    COS_DlogResource dialog;
    ASSERT_EQ(dialog.LoadFromResource(600), 0);
    long width = 0;
    dialog.Get_DLOG_Width(width);
    EXPECT_EQ(width, 240);
    CString text;
    dialog.Get_DLOG_Title(text, 2);
    EXPECT_STREQ(text.Get(), "Sample");
    dialog.Get_Item_Title(1, text, 2);
    EXPECT_STREQ(text.Get(), "OK") << "the fallback text";
    EXPECT_EQ(dialog.GetNextItemNo(), 3);

    COS_StringResource strings;
    ASSERT_EQ(strings.LoadFromResource(600), 0);
    CString one, three;
    ASSERT_EQ(strings.GetText(0, one, 1), 0);  // the current language (none yet): the fallback
    ASSERT_EQ(strings.GetText(0, three, 3), 0);
    // In Mac Roman 9F is u with umlaut and A7 is sharp s. The literal is split because the letter
    // e is a hexadecimal digit and would otherwise be read as part of the escape.
    EXPECT_STREQ(one.Get(), "Gr\x9f\xa7" "e");
    EXPECT_STREQ(three.Get(), one.Get()) << "UTF-8 in the source is Mac Roman in the record";
    strings.GetText(0, text, 2);
    EXPECT_STREQ(text.Get(), "Hello\tthere");
    strings.GetTextEnum(0, text);
    EXPECT_STREQ(text.Get(), "kGreeting");

    COS_BinaryResource binary;
    ASSERT_EQ(binary.LoadFromResource(600), 0);
    CTmpHandle data;
    ASSERT_EQ(binary.GetBinaryData(data), 0);
    ASSERT_EQ(data.GetSize(), 8);
    // Compares all eight bytes, since a string comparison would stop at the NUL after "PAY". The
    // size assertion above keeps memcmp within the data.
    EXPECT_EQ(memcmp(*data.Get_OS_Handle(), "PAY\0LOAD", 8), 0);
    binary.GetResEnum(text);
    EXPECT_STREQ(text.Get(), "Unnamed (600)");

    COS_VersResource version;
    ASSERT_EQ(version.LoadFromResource(600), 0);
    version.Get_VERS_Productname(text);
    EXPECT_STREQ(text.Get(), "Sample");
    version.GetSubVersionInfoTag(text);
    EXPECT_STREQ(text.Get(), "<ZIM_SUBVERSION_INFO>r42</ZIM_SUBVERSION_INFO>");
    resources.reset();

    // The picture record went to its container file beside the resource file.
    qm_test::ApplicationFolderScope appFolder(out.Path());
    COS_PictureResource picture;
    EXPECT_EQ(picture.LoadFromFile(7), 0);
    ASSERT_EQ(picture.GetPictureDataMac(data), 0);
    // The handle still held the eight-byte binary data before this call, so a size of 4 also shows
    // that it was replaced.
    EXPECT_EQ(data.GetSize(), 4);
}

TEST(ResourceCompiler, ErrorsStopTheBuildWithTheirPlace)
{
    qm_test::TempFolder out("qmrescomp-");
    std::string bad = out.Path() + "/bad.qres";
    qm_test::WriteFileBytes(bad, "resource XSTR 1\n1 int one\n");
    std::string errors;
    EXPECT_EQ(RunCompiler({QM_RESCOMP, "--output", out.Path() + "/x.rsrc", bad}, &errors), 1);
    // The whole of stderr is compared, so a bad source must print exactly this one line, with the
    // path as it was given on the command line.
    EXPECT_EQ(errors, bad + ":2: expected a 32-bit number, found \"one\"\n");

    std::string twice = out.Path() + "/twice.qres";
    qm_test::WriteFileBytes(twice, "resource XSTR 1\n");
    std::string again = out.Path() + "/again.qres";
    qm_test::WriteFileBytes(again, "resource XSTR 1\n");
    // The two sources have the same header, type and id alike, so the clash shows only when both
    // are given to one run.
    EXPECT_EQ(RunCompiler({QM_RESCOMP, "--output", out.Path() + "/x.rsrc", twice, again}, &errors), 1);
    EXPECT_NE(errors.find("two sources for resource 1"), std::string::npos) << errors;
}

TEST(ResourceCompiler, TheBundleCarriesTheCoresResources)
{
    qm_test::FrameworkResourceScope resources(QM_CORE_RESOURCES, {});
    COS_VersResource version;
    EXPECT_EQ(version.LoadFromResource(1), 0);
    CString name;
    version.Get_VERS_Productname(name);
    EXPECT_STREQ(name.Get(), "Quillmoor");
    // The dialog window templates, as the toolkit reads them.
    for (short id : {31500, 31505, 31510}) {
        // GetNewDialog finds the template by id in the open resource files, so the resource scope
        // must outlive this loop. With no storage given, the toolkit allocates the dialog, and
        // DisposeDialog has to release it on each pass.
        DialogRef dialog = GetNewDialog(id, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr) << id;
        WindowAttributes attributes = 0;
        GetWindowAttributes(GetDialogWindow(dialog), &attributes);
        // Compares two truth values, so it checks both ways: 31510 must be resizable, and 31500
        // and 31505 must not be.
        EXPECT_EQ((attributes & kWindowResizableAttribute) != 0, id == 31510) << id;
        EXPECT_NE(attributes & kWindowCloseBoxAttribute, 0u) << id;
        DisposeDialog(dialog);
    }
}

// The automation page's resolution field (item 7) and its unit (item 11, "dpi"): the unit
// sits on the field's line, just right of it, clear of the operator popup (item 6) left of
// the field.
TEST(ResourceCompiler, TheAutomationPagesUnitSitsBesideItsField)
{
    qm_test::FrameworkResourceScope resources(QM_CORE_RESOURCES, {});
    COS_DlogResource page;
    ASSERT_EQ(page.LoadFromResource(20005), 0);
    // Collects the four sides of an item into a Rect, whose fields run top, left, bottom, right.
    // The casts are needed because brace initialisation rejects narrowing a long to a short.
    auto frame = [&](long item) {
        long top = 0, left = 0, bottom = 0, right = 0;
        page.Get_Item_Top(item, top, 0);
        page.Get_Item_Left(item, left, 0);
        page.Get_Item_Bottom(item, bottom, 0);
        page.Get_Item_Right(item, right, 0);
        return Rect{static_cast<short>(top), static_cast<short>(left), static_cast<short>(bottom), static_cast<short>(right)};
    };
    const Rect field = frame(7), unit = frame(11), operators = frame(6);
    CString text;
    page.Get_Item_Title(11, text, 2);
    EXPECT_STREQ(text.Get(), "dpi");
    // Together with the next check this means the two vertical ranges overlap. With a field from
    // 100 to 116, a unit from 102 to 118 passes both, while one from 120 to 136 fails here.
    EXPECT_LT(unit.top, field.bottom) << "the unit is on the field's line";
    EXPECT_GT(unit.bottom, field.top) << "the unit is on the field's line";
    EXPECT_GE(unit.left, field.right) << "right of the field";
    // With a field ending at 200, the unit may start anywhere from 200 to 212.
    EXPECT_LE(unit.left - field.right, 12) << "just right of it";
    EXPECT_GE(field.left, operators.right) << "the field is clear of the operator popup";
    EXPECT_LE(unit.right, 500) << "inside the page";
}

// The settings window's tab buttons show their tab's name in the picture: each of the four
// buttons has a face for its tab shown and one for it not shown, each its own.
TEST(ResourceCompiler, TheTabButtonsHaveAFaceForEachTabAndState)
{
    qm_test::FrameworkResourceScope resources(QM_CORE_RESOURCES, {});
    std::vector<std::string> faces;
    // Eight consecutive ids: four buttons with two states each.
    for (short id = 20033; id <= 20040; ++id) {
        // Get1Resource searches only the current resource file, so a picture with the same id in
        // another open file cannot stand in for a missing one.
        Handle picture = Get1Resource(QMFourChar("PICT"), id);
        ASSERT_NE(picture, nullptr) << id;
        // The bytes are copied with an explicit length because picture data can contain NULs. The
        // handle still belongs to the resource file, so it is not disposed here.
        faces.emplace_back(*picture, static_cast<size_t>(GetHandleSize(picture)));
    }
    // Starting b just past a compares each pair once, 28 comparisons for eight faces. Adding an
    // index to 20033 gives back the id, so index 2 is picture 20035.
    for (size_t a = 0; a < faces.size(); ++a)
        for (size_t b = a + 1; b < faces.size(); ++b)
            EXPECT_NE(faces[a], faces[b]) << "pictures " << 20033 + a << " and " << 20033 + b << " are alike";
}

}  // namespace
