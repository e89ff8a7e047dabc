// test_file_tools.cpp — the file functions that look and read: kinds of paths (bundles
// included), open probes, the path probe, locks, sizes and types, whole files with type and
// creator, the profile (ini) and delimited-text readers, and profile files.
#include "file_tools_test_support.h"

#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_FileTools.h"
#include "foundation/ZIM_globale.h"

using namespace file_tools_test;

namespace {

// ---------------------------------------------------------------------------------------
// Kinds

struct KindCase {
    const char* item;
    short fileExist;
    // A bundle is a folder on disk, so it gives 1 here and 0 in fileExist.
    short isFolder;
    unsigned long kind;
    // 1 for a bundle, but also for a plain text file: the call does not test whether the file is a
    // program.
    short application;
};

TEST_F(FileToolsTest, KindsOfFilesFoldersBundlesAndNothing)
{
    File("plain.txt");
    Folder("folder");
    Bundle("Tool.app");
    Folder("NoInfo.app/Contents");   // a folder named like a bundle without an information dictionary
    Link("link-to-folder", Path("folder"));
    const KindCase cases[] = {
        {"plain.txt", 1, 0, kZIMKind_File, 1},
        {"folder", 0, 1, kZIMKind_Folder, 0},
        {"Tool.app", 0, 1, kZIMKind_Package, 1},
        {"NoInfo.app", 0, 1, kZIMKind_Folder, 0},
        {"missing", 0, 0, kZIMKind_None, 0},
        {"missing-folder/missing", 0, 0, kZIMKind_None, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZIM_FileExist(C(c.item)), c.fileExist) << c.item;
        EXPECT_EQ(ZIM_IsFolder(C(c.item)), c.isFolder) << c.item;
        EXPECT_EQ(OS_FileFolderType(C(c.item)), c.kind) << c.item;
        EXPECT_EQ(OS_ApplicationExist(C(c.item)), c.application) << c.item;
    }
}

TEST_F(FileToolsTest, KindTestsTranslateFrameworkPaths)
{
    Folder("temp");
    File("temp/probe.txt");
    // The file was made as temp/probe.txt in the test's folder, so it can be found here just if
    // :TEMP: is translated to that folder first.
    EXPECT_EQ(ZIM_FileExist(T(":TEMP:probe.txt")), 1);
    EXPECT_EQ(OS_FileFolderType(T(":TEMP:probe.txt")), kZIMKind_File);
    EXPECT_EQ(ZIM_IsFolder(T(":TEMP:")), 1);
}

TEST_F(FileToolsTest, OpenProbesCloseWhatTheyOpen)
{
    File("a.txt", "abc");
    File("locked.txt", "abc");
    ASSERT_EQ(OS_SetFileAttribut(C("locked.txt"), kZIMAttribut_Locked), 0);

    EXPECT_EQ(ZIM_FileCouldBeOpened(C("a.txt"), 1), 1);
    EXPECT_EQ(ZIM_FileCouldBeOpened(C("a.txt"), 0), 1);
    // The second argument is 1 for a probe that reads and 0 for one that needs to write. A locked
    // file therefore passes with 1 and fails with 0.
    EXPECT_EQ(ZIM_FileCouldBeOpened(C("locked.txt"), 1), 1);
    EXPECT_EQ(ZIM_FileCouldBeOpened(C("locked.txt"), 0), 0);
    EXPECT_EQ(ZIM_FileCouldBeOpened(C("missing"), 1), 0);

    EXPECT_EQ(ZIM_FileIsReadOnly(C("a.txt")), 0);
    EXPECT_EQ(ZIM_IsFileReadOnly(C("locked.txt")), 1);
    // A missing file counts as read-only, so the answer 1 does not prove that the file exists.
    EXPECT_EQ(ZIM_FileIsReadOnly(C("missing")), 1);

    EXPECT_EQ(ZIM_IsFileWriteAble(C("a.txt")), 1);
    CFile writer(C("a.txt"));
    // Being writable depends on more than the lock: the answer turns to 0 while this object holds
    // the file for writing, and back to 1 after its Close.
    ASSERT_EQ(writer.Open(kZIMPerm_Write), 0);
    EXPECT_EQ(ZIM_IsFileWriteAble(C("a.txt")), 0) << "another path writes the file";
    writer.Close();
    EXPECT_EQ(ZIM_IsFileWriteAble(C("a.txt")), 1);
    // The writer is closed by now, so a count above 0 would be a fork left open by one of the
    // probes.
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
    OS_SetFileAttribut(C("locked.txt"), 0);
}

TEST_F(FileToolsTest, ValidFilePathLeavesNoProbeAndNeverTouchesWhatIsThere)
{
    File("exists.txt", "keep");
    Folder("empty-folder");
    EXPECT_EQ(ZIM_ValidFilePath(C("exists.txt")), 1);
    EXPECT_EQ(Read("exists.txt"), "keep");

    // The answer for a free name is found by writing a probe file, which has to be removed again
    // before the call returns.
    EXPECT_EQ(ZIM_ValidFilePath(C("new.txt")), 1);
    EXPECT_FALSE(Has("new.txt")) << "the probe file stays behind";

    EXPECT_EQ(ZIM_ValidFilePath(C("no-such-folder/new.txt")), 0);

    // A folder is no file: the probe cannot be written there, and the folder stays.
    EXPECT_EQ(ZIM_ValidFilePath(C("empty-folder")), 0);
    EXPECT_TRUE(IsFolderOnDisk("empty-folder"));
}

TEST_F(FileToolsTest, LockAttributeRoundTrip)
{
    File("a.txt");
    EXPECT_EQ(OS_GetFileAttribut(C("a.txt")), 0);
    // The extra bit is dropped and the locked bit alone is stored. Passing 1 without the locked
    // bit, as below, therefore clears the lock.
    EXPECT_EQ(OS_SetFileAttribut(C("a.txt"), kZIMAttribut_Locked | 1), 0);
    EXPECT_EQ(OS_GetFileAttribut(C("a.txt")), kZIMAttribut_Locked);
    EXPECT_EQ(ZIM_IsFileReadOnly(C("a.txt")), 1);
    EXPECT_EQ(OS_SetFileAttribut(C("a.txt"), 1), 0);
    EXPECT_EQ(OS_GetFileAttribut(C("a.txt")), 0);

    // The attribute of a missing file reads as 0, the same as for an unlocked one. Setting it does
    // report fnfErr.
    EXPECT_EQ(OS_GetFileAttribut(C("missing")), 0);
    EXPECT_EQ(OS_SetFileAttribut(C("missing"), kZIMAttribut_Locked), fnfErr);
}

TEST_F(FileToolsTest, DataForkSizeAlsoOfALockedFileAndRecordsAMissingOne)
{
    File("a.bin", std::string(1234, 'z'));
    long size = 0;
    EXPECT_EQ(ZIM_FileDataForkSize(C("a.bin"), &size), 0);
    EXPECT_EQ(size, 1234);

    // A length needs no write access.
    ASSERT_EQ(OS_SetFileAttribut(C("a.bin"), kZIMAttribut_Locked), 0);
    // Set back to 0, or the size from the first call could hide a second call that wrote nothing.
    size = 0;
    EXPECT_EQ(ZIM_FileDataForkSize(C("a.bin"), &size), 0);
    EXPECT_EQ(size, 1234);
    OS_SetFileAttribut(C("a.bin"), 0);

    ZIM_ClearError();
    size = 5;
    EXPECT_EQ(ZIM_FileDataForkSize(C("missing"), &size), fnfErr);
    // On failure the size becomes -1, which no real length can be, and the code goes into the
    // last-error register as well as into the result.
    EXPECT_EQ(size, -1);
    EXPECT_EQ(ZIM_GetError(), fnfErr);
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
}

TEST_F(FileToolsTest, SuffixAndMacType)
{
    File("pic.tif");
    SetTypeCreator("pic.tif", kTIFF, k8BIM);
    File("noext");
    CString suffix(T("old"));
    CString type(T("old"));
    EXPECT_EQ(ZIM_FileGetSuffixAndMacType(C("pic.tif"), &suffix, &type), 0);
    EXPECT_STREQ(suffix.Get(), ".tif");
    EXPECT_STREQ(type.Get(), "TIFF");

    // With a null type the suffix is cut from the path text alone, so a path with no file behind
    // it still gives 0.
    EXPECT_EQ(ZIM_FileGetSuffixAndMacType(T("Disk:x.y:noext"), &suffix, nullptr), 0);
    EXPECT_STREQ(suffix.Get(), ".y:noext") << "the last dot of the whole path";

    EXPECT_EQ(ZIM_FileGetSuffixAndMacType(T("noext"), &suffix, nullptr), 0);
    EXPECT_STREQ(suffix.Get(), "");

    ZIM_ClearError();
    // Here the type is asked for, and it needs the file. The suffix still comes back, the type is
    // emptied instead of keeping its old value, and fnfErr is both returned and recorded.
    EXPECT_EQ(ZIM_FileGetSuffixAndMacType(C("gone.tif"), &suffix, &type), fnfErr);
    EXPECT_STREQ(suffix.Get(), ".tif");
    EXPECT_STREQ(type.Get(), "");
    EXPECT_EQ(ZIM_GetError(), fnfErr);
}

TEST_F(FileToolsTest, ModifyDateOfAPath)
{
    File("a.txt");
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}};   // 2001-09-09 01:46:40 UTC
    ASSERT_EQ(utimensat(AT_FDCWD, Path("a.txt").c_str(), times, 0), 0);
    unsigned long date = 0;
    EXPECT_EQ(ZIM_GetModifyDateAsUInt(C("a.txt"), &date), 0);
    EXPECT_EQ(date, 1000000000UL);
    CString text;
    EXPECT_EQ(ZIM_GetModifyDate(C("a.txt"), text), 0);
    // The wording of the date depends on the time zone of the machine, so the test asks merely for
    // some text.
    EXPECT_NE(text.Len(), 0);
    EXPECT_EQ(ZIM_GetModifyDateAsUInt(C("missing"), &date), fnfErr);
}

// ---------------------------------------------------------------------------------------
// Whole files

TEST_F(FileToolsTest, WriteCreatesTextWithTheCreatorAndReplacesTheContent)
{
    CString text(T("first line\rsecond"));
    EXPECT_EQ(ZIM_FileWrite(C("new.txt"), text, T("ttxt")), 0);
    EXPECT_EQ(Read("new.txt"), "first line\rsecond") << "no terminator is written";
    FInfo info = FinderInfo("new.txt");
    EXPECT_EQ(info.fdType, kTEXT);
    EXPECT_EQ(info.fdCreator, 0x74747874u);

    // Shorter than the old content, so a file that was not cut to the new length would still show
    // the rest of the first text.
    CString shorter(T("ab"));
    EXPECT_EQ(ZIM_FileWrite(C("new.txt"), shorter, T("CWIE")), 0);
    EXPECT_EQ(Read("new.txt"), "ab");
    EXPECT_EQ(FinderInfo("new.txt").fdCreator, 0x74747874u) << "an existing file keeps its creator";

    CString back(T("stale"));
    EXPECT_EQ(ZIM_FileRead(C("new.txt"), back), 0);
    EXPECT_STREQ(back.Get(), "ab");

    EXPECT_EQ(ZIM_FileWrite(C("no-folder/x.txt"), text, T("CWIE")), dirNFErr);
    EXPECT_EQ(ZIM_FileRead(C("missing"), back), fnfErr);
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
}

TEST_F(FileToolsTest, ReadOfAnEmptyFileGivesAnEmptyText)
{
    File("empty.txt", "");
    CString text(T("stale"));
    EXPECT_EQ(ZIM_FileRead(C("empty.txt"), text), 0);
    EXPECT_STREQ(text.Get(), "");
}

TEST_F(FileToolsTest, DataRoundTripKeepsEveryByte)
{
    // The length is given because the second byte is zero. With the 0xFF, CR and LF behind it, the
    // six bytes would expose a cut at the zero or a translation of line ends.
    std::string bytes("a\0b\xff\r\n", 6);
    COS_Handle out(const_cast<char*>(bytes.data()), static_cast<long>(bytes.size()), 0);
    EXPECT_EQ(ZIM_FileWriteData(C("blob"), out, T("ZIM2")), 0);
    EXPECT_EQ(Read("blob"), bytes);
    // The type is TEXT even for binary data; the caller chooses the creator alone.
    EXPECT_EQ(FinderInfo("blob").fdType, kTEXT);

    CTmpHandle in;
    EXPECT_EQ(ZIM_FileReadData(C("blob"), in), 0);
    ASSERT_EQ(in.GetSize(), 6);
    EXPECT_EQ(std::string(in.Lock(), 6), bytes);
    in.Unlock();
    EXPECT_EQ(ZIM_FileReadData(C("missing"), in), fnfErr);
    out.Free();
}

TEST_F(FileToolsTest, BinaryRecordWriterReportsEachFailingStep)
{
    // A null path has an error code of its own. With a path but nothing found for 31999, the call
    // must end before it has created the output file.
    EXPECT_EQ(ZIM_WriteBinaryRessource(nullptr, 1), kZIMErr_NotSupported);
    EXPECT_EQ(ZIM_WriteBinaryRessource(C("out.bin"), 31999), kZIMErr_NotFound);
    EXPECT_FALSE(Has("out.bin"));
}

// ---------------------------------------------------------------------------------------
// The profile reader

struct IniCase {
    const char* file;
    const char* want;
};

const IniCase kIni[] = {
    // Comment lines go; a comment behind a value is cut with its carriage return, which comes back.
    {"//x\rkey=1 // note\ra=2\r", "key=1\ra=2\r"},
    // The line is cut at its last "//", also right behind the value.
    {"key=1// note\r", "key=1\r"},
    {"path=a//b\r", "path=a\r"},
    {"a=x//y//z\r", "a=x//y\r"},
    {"a=1 // note // more\r", "a=1 // note\r"},
    // Except the slashes right after a ":": a URL's scheme, which reads back whole.
    {"url=http://host/a\r", "url=http://host/a\r"},
    {"url=file:///Users/a\r", "url=file:///Users/a\r"},
    {"url=http://host // the server\r", "url=http://host\r"},
    {"url=http://host// the server\r", "url=http://host\r"},
    {"key=1 // see http://host\r", "key=1\r"},
    {"url=http://host/a//b\r", "url=http://host/a\r"},
    // Blanks and tabs go from both ends; before a carriage return they stay.
    {"  \tk=v \r", "k=v \r"},
    {"\tk=v\t", "k=v"},
    // CR, LF and CR LF all end a line; every line ends with a carriage return in the text.
    {"a=1\r\nb=2\r\n", "a=1\rb=2\r"},
    {"a=1\nb=2 // c\n//x\nc=3", "a=1\rb=2\rc=3"},
    {"a=1\r\n\nb=2\n\rc=3\r", "a=1\r\rb=2\r\rc=3\r"},
    // Only a "//" at the start of the line drops it; after blanks the comment is cut instead.
    {"  // indented\rz=3\r", "\rz=3\r"},
    {"", ""},
};

TEST_F(FileToolsTest, IniReaderCutsCommentsAtTheLastDoubleSlashButKeepsUrlSchemes)
{
    for (const auto& c : kIni) {
        File("p.ini", c.file);
        // Declared inside the loop because the reader appends; a text shared by the cases would
        // collect the earlier results.
        CString text;
        EXPECT_EQ(ZIM_FileReadIni(C("p.ini"), text), 0) << c.file;
        EXPECT_STREQ(text.Get(), c.want) << c.file;
    }
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
}

TEST_F(FileToolsTest, IniReaderAppendsAndReportsAnOpenFailure)
{
    File("p.ini", "b=2\r");
    CString text(T("a=1\r"));
    // The lines are added behind what the text already holds, so a caller who wants the file alone
    // must pass an empty text.
    EXPECT_EQ(ZIM_FileReadIni(C("p.ini"), text), 0);
    EXPECT_STREQ(text.Get(), "a=1\rb=2\r");
    EXPECT_EQ(ZIM_FileReadIni(C("missing.ini"), text), fnfErr);
    // A file that cannot be opened leaves the text as it was, whereas ZIM_FileReadCvs empties it.
    EXPECT_STREQ(text.Get(), "a=1\rb=2\r");
}

// ---------------------------------------------------------------------------------------
// The delimited-text reader

struct CvsCase {
    const char* file;
    // The number of columns wanted, which decides the separator: "a;b;c" gives 3 with ";" and is
    // accepted for 3. For 5 no separator fits, so the result is kZIMErr_NotFound and the text is
    // emptied.
    long columns;
    short result;
    const char* text;
    char separator;   // column separator left set (unchecked when the text is emptied)
};

// Traced for "a,b.c" with 2 columns: both "," and "." would split it in two, and the comma wins
// because it is tried earlier, so the columns are "a" and "b.c".
const CvsCase kCvs[] = {
    {"a;b;c\r1;2;3", 3, 0, "a;b;c\r1;2;3", ';'},
    {"a;b;c\r1;2;3", 5, kZIMErr_NotFound, "", 0},
    // The text's own separators (TAB, CR) come first.
    {"a\tb\r1\t2", 2, 0, "a\tb\r1\t2", '\t'},
    // The order ; TAB , . : # | decides when several fit.
    {"a,b.c", 2, 0, "a,b.c", ','},
    {"a.b:c", 2, 0, "a.b:c", '.'},
    {"a:b#c", 2, 0, "a:b#c", ':'},
    {"a#b|c", 2, 0, "a#b|c", '#'},
    {"a|b|c", 3, 0, "a|b|c", '|'},
    // Line feeds become carriage returns, empty lines and trailing row ends go.
    {"a;b\n\n\r\n1;2\r\n\r\n", 2, 0, "a;b\r1;2", ';'},
    // Only the first row is measured.
    {"a;b\r1;2;3;4", 2, 0, "a;b\r1;2;3;4", ';'},
};

TEST_F(FileToolsTest, DelimitedReaderFindsTheSeparatorInItsOrder)
{
    for (const auto& c : kCvs) {
        File("t.csv", c.file);
        CString text;
        EXPECT_EQ(ZIM_FileReadCvs(C("t.csv"), c.columns, text), c.result) << c.file;
        EXPECT_STREQ(text.Get(), c.text) << c.file;
        if (c.separator != 0) {
            char col[2] = {};
            char row[2] = {};
            // The reader leaves the separator it found set in the text, with CR for the rows, so
            // that later access by column splits the way the file does.
            text.GetSeperators(col, row);
            EXPECT_EQ(col[0], c.separator) << c.file;
            EXPECT_EQ(row[0], '\r') << c.file;
        }
    }
}

TEST_F(FileToolsTest, DelimitedReaderEmptiesTheTextWhenTheFileCannotBeRead)
{
    CString text(T("stale"));
    EXPECT_EQ(ZIM_FileReadCvs(C("missing.csv"), 2, text), fnfErr);
    EXPECT_STREQ(text.Get(), "");
}

// ---------------------------------------------------------------------------------------
// Profile files

TEST_F(FileToolsTest, ProfileFileWrittenKeyIsReadBackAndCommentsStay)
{
    EXPECT_EQ(ZIM_FileSetProfileString2(T("Main"), T("Count"), T("12"), C("p.ini")), 0);
    // The first write has to create the file, and it chooses the creator and type itself, since
    // the caller passes neither.
    EXPECT_EQ(FinderInfo("p.ini").fdCreator, kCWIE);
    EXPECT_EQ(FinderInfo("p.ini").fdType, kTEXT);

    File("p.ini", "// settings\r[Main]\rName=old\rUrl=http://host\r");
    // The comment line has to survive, though ZIM_FileReadIni would drop it. The writer must
    // therefore change the file's full text and not what that reader returns.
    EXPECT_EQ(ZIM_FileSetProfileString2(T("Main"), T("Name"), T("new"), C("p.ini")), 0);
    EXPECT_EQ(Read("p.ini"), "// settings\r[Main]\rName=new\rUrl=http://host\r") << "comments are kept";

    CString value;
    EXPECT_EQ(ZIM_FileGetProfileString2(T("Main"), T("Name"), T("dflt"), value, C("p.ini")), 0);
    EXPECT_STREQ(value.Get(), "new");
    EXPECT_EQ(ZIM_FileGetProfileString2(T("Main"), T("Url"), T("dflt"), value, C("p.ini")), 0);
    EXPECT_STREQ(value.Get(), "http://host");
    // A missing key is no error: the result is 0 and the value becomes the default.
    EXPECT_EQ(ZIM_FileGetProfileString2(T("Main"), T("Absent"), T("dflt"), value, C("p.ini")), 0);
    EXPECT_STREQ(value.Get(), "dflt");

    EXPECT_EQ(ZIM_FileSetProfileString2(T("Main"), T("Count"), T("42"), C("p.ini")), 0);
    CFile file(C("p.ini"));
    long number = 0;
    // The number is converted from the stored "42". The 7 is the default, which the next call
    // returns because its section does not exist.
    EXPECT_EQ(ZIM_FileGetProfileValue(T("Main"), T("Count"), 7, &number, &file), 0);
    EXPECT_EQ(number, 42);
    EXPECT_EQ(ZIM_FileGetProfileValue(T("Other"), T("Count"), 7, &number, &file), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(ZIM_FileGetProfileString(T("Main"), T("Name"), T(""), value, &file), 0);
    EXPECT_STREQ(value.Get(), "new");
}

TEST_F(FileToolsTest, ProfileFileFailuresAreReportedAndNothingIsReplaced)
{
    CString value(T("keep"));
    // Unlike a missing key, a missing file is an error, and the default is not delivered: the
    // value keeps what it held.
    EXPECT_EQ(ZIM_FileGetProfileString2(T("S"), T("K"), T("d"), value, C("missing.ini")), fnfErr);
    EXPECT_STREQ(value.Get(), "keep");

    // Writing into a folder that is not there fails, and says so.
    EXPECT_EQ(ZIM_FileSetProfileString2(T("S"), T("K"), T("v"), C("no-folder/p.ini")), dirNFErr);

    // An item that cannot be read as a file is never overwritten with the single key.
    Folder("p.ini");
    // A file inside the folder makes it visible if the folder were replaced or emptied by the
    // write.
    File("p.ini/inside", "data");
    // Any error will do here; the test does not settle which code is returned.
    EXPECT_NE(ZIM_FileSetProfileString2(T("S"), T("K"), T("v"), C("p.ini")), 0);
    EXPECT_TRUE(IsFolderOnDisk("p.ini"));
    EXPECT_EQ(Read("p.ini/inside"), "data");
}

}  // namespace
