// test_file.cpp — the file object CFile: create with type and creator, open in each mode,
// read, lines, write, positions and length, copies, delete, existence and dates.
#include "paths_test_support.h"

#include <sys/time.h>

#include <ctime>

#include "foundation/UFile.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"

using namespace paths_test;

namespace {

// Drives CFile through real files: a test puts bytes on disk, opens a CFile on the colon path of
// the same file, and compares result codes, positions and the bytes left behind. A CFile holds a
// path and at most one open fork, so reading, writing and positioning need an Open or OpenRF
// first, and opening again closes the earlier fork. FinderInfoOf goes round CFile to see the
// stored type and creator, while ReadAll works on the fork that is open. The switches and counters
// in qm_testing (AppleDouble, open forks, beeps, failing allocations) are shared state, so tests
// that change a switch set it back.
constexpr OSType kTEXT = 0x54455854;
constexpr OSType kZIM2 = 0x5A494D32;
constexpr OSType kXRES = 0x58524553;

class FileTest : public PathsTest {
protected:
    // A CFile over the colon path of a file in the test's folder.
    std::string FileColon(const std::string& name) const { return ColonOf(name); }

    // Resolves the colon path to an FSSpec and asks the file system itself, so the answer does not
    // depend on the CFile under test.
    FInfo FinderInfoOf(const std::string& name)
    {
        FInfo info = {};
        FSSpec spec = {};
        std::string colon = FileColon(name);
        EXPECT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        return info;
    }

    // Needs a fork open for reading. It rewinds first because the position may be anywhere, and -1
    // then reads up to the end, where the position stays. The result is built from a C string, so
    // content with a zero byte would come back cut short.
    std::string ReadAll(CFile& file)
    {
        CString text;
        EXPECT_EQ(file.SetFPos(0), 0);
        EXPECT_EQ(file.Read(text, -1), 0);
        return text.Get();
    }
};

TEST_F(FileTest, CreateStoresTypeAndCreatorEitherWay)
{
    for (bool appleDouble : {false, true}) {
        qm_testing::ForceAppleDouble(appleDouble);
        // The two rounds need different names: with one name, the second create would meet the
        // file of the first and give dupFNErr.
        std::string name = appleDouble ? "double.xres" : "attr.xres";
        CFile file(T(FileColon(name).c_str()));
        ASSERT_FALSE(file.IsConstructFailed());
        // The creator comes first and the type second: ZIM2 ends up in fdCreator and XRES in
        // fdType.
        EXPECT_EQ(file.Create(T("ZIM2"), T("XRES")), 0) << name;
        FInfo info = FinderInfoOf(name);
        EXPECT_EQ(info.fdType, kXRES) << name;
        EXPECT_EQ(info.fdCreator, kZIM2) << name;
        // A second create names the file that is there; it can still be opened.
        EXPECT_EQ(file.Create(T("ZIM2"), T("TEXT")), dupFNErr) << name;
        // The refused create asked for TEXT, so a type that is still XRES shows that the existing
        // file was not changed.
        EXPECT_EQ(FinderInfoOf(name).fdType, kXRES) << name;
        EXPECT_EQ(file.Open(kZIMPerm_Read), 0) << name;
        EXPECT_EQ(file.Close(), 0) << name;
    }
    qm_testing::ForceAppleDouble(false);

    CFile plain(T(FileColon("plain").c_str()));
    EXPECT_EQ(plain.Create(T(""), T("")), 0);
    EXPECT_EQ(FinderInfoOf("plain").fdType, 0u);
}

TEST_F(FileTest, CreateRefusesAMissingFolder)
{
    CFile file(T(FileColon("nofolder/x.txt").c_str()));
    // Create does not make missing folders on the way; it gives dirNFErr and the disk stays as it
    // was.
    EXPECT_EQ(file.Create(T("ZIM2"), T("TEXT")), dirNFErr);
    EXPECT_FALSE(Exists(Path("nofolder")));
}

TEST_F(FileTest, FrameworkPathIsTranslatedWhenStored)
{
    CFile file(T(":TEMP:log.txt"));
    ASSERT_FALSE(file.IsConstructFailed());
    // The :TEMP: prefix is replaced when the path is stored, so GetPath already returns the full
    // colon path. SetPath below translates :PREF: in the same way.
    EXPECT_EQ(std::string(file.GetPath()), Colon(Path("temp")) + ":log.txt");
    EXPECT_EQ(file.Create(T("ZIM2"), T("TEXT")), 0);
    EXPECT_TRUE(Exists(Path("temp/log.txt")));

    CString copied;
    // Here 1 is the good result, unlike the error codes around it, where 0 is.
    EXPECT_EQ(file.CopyPath(copied), 1);
    EXPECT_STREQ(copied.Get(), file.GetPath());

    file.SetPath(T(":PREF:x.prf"));
    EXPECT_EQ(std::string(file.GetPath()), Colon(Path("prefs")) + ":x.prf");

    ZIM_ClearError();
    // A constructor has no result, so a path that cannot be stored shows in the flag and in the
    // last-error register. The register is cleared first, or an older code could satisfy the
    // check.
    CFile broken(T(".."));
    EXPECT_TRUE(broken.IsConstructFailed());
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ConstructFailed);
}

TEST_F(FileTest, OpenInEachModeAndReadWriteWhatItAllows)
{
    WriteFileBytes(Path("f.txt"), "hello");
    std::string colon = FileColon("f.txt");
    char buffer[16] = {};

    CFile reader(T(colon.c_str()));
    ASSERT_EQ(reader.Open(kZIMPerm_Read), 0);
    // The count goes in as the number of bytes wanted and comes back as the number moved, so it is
    // set again before the next call.
    long count = 5;
    EXPECT_EQ(reader.Read(count, buffer), 0);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    count = 1;
    EXPECT_EQ(reader.Write(count, T("x")), wrPermErr);   // a failed write is reported
    EXPECT_EQ(reader.Close(), 0);

    CFile writer(T(colon.c_str()));
    ASSERT_EQ(writer.Open(kZIMPerm_Write), 0);
    count = 3;
    EXPECT_EQ(writer.Write(count, T("HEL")), 0);
    EXPECT_EQ(count, 3);
    count = 1;
    EXPECT_EQ(writer.Read(count, buffer), permErr);
    EXPECT_EQ(writer.Close(), 0);
    // Opening for writing does not shorten the file: three bytes replace the start of "hello" and
    // the "lo" behind them stays.
    EXPECT_EQ(ReadFileBytes(Path("f.txt")), "HELlo");

    CFile both(T(colon.c_str()));
    ASSERT_EQ(both.Open(kZIMPerm_ReadWrite), 0);
    // Position 3 in "HELlo" is the second "l". Writing "LO!" from there replaces two bytes and
    // adds one, which makes "HELLO!".
    EXPECT_EQ(both.SetFPos(3), 0);
    CString tail(T("LO!"));
    EXPECT_EQ(both.Write(tail), 0);
    EXPECT_EQ(ReadAll(both), "HELLO!");
    EXPECT_EQ(both.Close(), 0);
}

TEST_F(FileTest, ReadWithWritersDeniedKeepsOtherWritersOut)
{
    WriteFileBytes(Path("f.txt"), "data");
    std::string colon = FileColon("f.txt");
    CFile guard(T(colon.c_str()));
    ASSERT_EQ(guard.Open(kZIMPerm_ReadDenyWriters), 0);
    EXPECT_EQ(ReadAll(guard), "data");

    CFile other(T(colon.c_str()));
    // The denial also holds against another CFile in the same process. Both modes that write are
    // refused, while plain reading is still allowed.
    EXPECT_EQ(other.Open(kZIMPerm_Write), permErr);
    EXPECT_EQ(other.Open(kZIMPerm_ReadWrite), permErr);
    EXPECT_EQ(other.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(other.Close(), 0);

    EXPECT_EQ(guard.Close(), 0);
    // The denial lasts as long as the guard's fork is open; after its Close the same request
    // succeeds.
    EXPECT_EQ(other.Open(kZIMPerm_Write), 0);
    EXPECT_EQ(other.Close(), 0);
}

TEST_F(FileTest, PathsAreMacRomanAndNamesOnDiskUtf8)
{
    // The literals are split because a hex escape swallows all hex digits that follow: joined to
    // "bersicht", the "b" and "e" would become part of the escape.
    WriteFileBytes(Path("\xC3\x9C" "bersicht.txt"), "u");   // "Übersicht.txt" as the platform names it
    std::string colon = Colon(mRoot) + ":\x86" "bersicht.txt";   // the same in Mac Roman
    CFile file(T(colon.c_str()));
    EXPECT_EQ(file.Exist(), 1);
    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(ReadAll(file), "u");
    EXPECT_EQ(file.Close(), 0);
}

TEST_F(FileTest, OpenRefusesModesOutsideOneToFour)
{
    WriteFileBytes(Path("f.txt"), "data");
    CFile file(T(FileColon("f.txt").c_str()));
    // These are the neighbours of the valid range, a negative value, and 0x21, whose low four bits
    // alone would look like a valid 1. The mode therefore has to be checked as a whole, not masked
    // first.
    for (ZIM_OpenPermType mode : {0, 5, -1, 0x21}) {
        ZIM_ClearError();
        EXPECT_EQ(file.Open(mode), kZIMErr_ParamErr) << mode;
        EXPECT_EQ(ZIM_GetError(), kZIMErr_ParamErr) << mode;
        EXPECT_EQ(qm_testing::OpenForkCount(), 0) << mode;
    }
    // A refused mode leaves an open fork as it was.
    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(file.Open(7), kZIMErr_ParamErr);
    EXPECT_EQ(ReadAll(file), "data");
    EXPECT_EQ(file.Close(), 0);
}

TEST_F(FileTest, OpenReportsMissingItems)
{
    CFile missing(T(FileColon("none.txt").c_str()));
    // The code tells what is missing: fnfErr for the file itself, dirNFErr for its folder, and
    // notAFileErr when the path leads to a folder. The folder bin is expected to be there from the
    // fixture.
    EXPECT_EQ(missing.Open(kZIMPerm_Read), fnfErr);
    EXPECT_EQ(missing.OpenRF(), fnfErr);
    CFile noFolder(T(FileColon("none/x.txt").c_str()));
    EXPECT_EQ(noFolder.Open(kZIMPerm_Read), dirNFErr);
    CFile folder(T(FileColon("bin").c_str()));
    EXPECT_EQ(folder.Open(kZIMPerm_Read), notAFileErr);
}

TEST_F(FileTest, CopiesNeverShareAFork)
{
    WriteFileBytes(Path("f.txt"), "abc");
    CFile original(T(FileColon("f.txt").c_str()));
    ASSERT_EQ(original.Open(kZIMPerm_Read), 0);
    {
        CFile copy(original);
        EXPECT_STREQ(copy.GetPath(), original.GetPath());
        char c = 0;
        long one = 1;
        EXPECT_EQ(copy.Read(one, &c), rfNumErr);   // the copy starts closed
        ASSERT_EQ(copy.Open(kZIMPerm_Read), 0);
        EXPECT_EQ(qm_testing::OpenForkCount(), 2);
        // Moves the copy alone. The original still reports 0 further down, so the two forks have
        // separate positions.
        EXPECT_EQ(copy.SetFPos(2), 0);
    }
    // The copy closed its own fork when it ended; the original's is untouched.
    EXPECT_EQ(qm_testing::OpenForkCount(), 1);
    EXPECT_EQ(original.GetFPos(), 0);
    EXPECT_EQ(ReadAll(original), "abc");
    EXPECT_EQ(original.Close(), 0);
    EXPECT_EQ(original.Close(), rfNumErr);   // closing twice closes nothing else
}

TEST_F(FileTest, EndingOrReopeningLeaksNoFork)
{
    WriteFileBytes(Path("f.txt"), "abc");
    {
        CFile file(T(FileColon("f.txt").c_str()));
        ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
        ASSERT_EQ(file.Open(kZIMPerm_ReadWrite), 0);   // the first fork is closed first
        EXPECT_EQ(qm_testing::OpenForkCount(), 1);
        // Opening the resource fork gives up the data fork as well, so the count stays at 1.
        ASSERT_EQ(file.OpenRF(), 0);
        EXPECT_EQ(qm_testing::OpenForkCount(), 1);
    }
    // The object ended without a call of Close, so its destructor has to release the fork.
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
}

TEST_F(FileTest, ReadTextAndHandles)
{
    WriteFileBytes(Path("f.txt"), "12345");
    CFile file(T(FileColon("f.txt").c_str()));
    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);

    CString text(T("much longer text than the file"));
    // The text is replaced, not appended to or overwritten in part: nothing of the longer old
    // content is left.
    EXPECT_EQ(file.Read(text, -1), 0);
    EXPECT_STREQ(text.Get(), "12345");

    EXPECT_EQ(file.SetFPos(1), 0);
    EXPECT_EQ(file.Read(text, 3), 0);
    EXPECT_STREQ(text.Get(), "234");
    // The position is 4 in a file of 5 bytes, so one of the three bytes can be read. It is
    // delivered together with eofErr, which means that a caller must look at the text even when
    // this error comes back.
    EXPECT_EQ(file.Read(text, 3), eofErr);   // one byte was left
    EXPECT_STREQ(text.Get(), "5");

    // The last read left the position at the end, so it has to go back before the whole file is
    // read into a handle.
    EXPECT_EQ(file.SetFPos(0), 0);
    COS_Handle handle;
    EXPECT_EQ(file.Read(handle), 0);
    ASSERT_EQ(handle.GetSize(), 5);
    EXPECT_EQ(std::string(handle.Lock(), 5), "12345");
    handle.Unlock();
    EXPECT_FALSE(handle.IsLocked());
    EXPECT_EQ(file.Close(), 0);

    CFile copy(T(FileColon("g.bin").c_str()));
    ASSERT_EQ(copy.Create(T("ttxt"), T("PICT")), 0);
    ASSERT_EQ(copy.Open(kZIMPerm_ReadWrite), 0);
    EXPECT_EQ(copy.Write(handle), 0);
    // Write must leave the handle unlocked, as it was before the call.
    EXPECT_FALSE(handle.IsLocked());
    EXPECT_EQ(copy.Close(), 0);
    EXPECT_EQ(ReadFileBytes(Path("g.bin")), "12345");
    handle.Free();
}

TEST_F(FileTest, ReadTextRefusesASizeTheStringCannotTake)
{
    WriteFileBytes(Path("f.txt"), "abc");
    CFile file(T(FileColon("f.txt").c_str()));
    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    CString text(T("kept"));
    // LONG_MAX bytes plus a terminator would not fit in a long, so this size must be refused
    // before memory is requested or the position moves.
    EXPECT_EQ(file.Read(text, LONG_MAX), kZIMErr_OutOfMemory);
    // Makes the next allocation fail. The request is far larger than the text already held, so new
    // memory is needed. The switch goes back to 0 right afterwards, because later calls allocate
    // too.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(file.Read(text, 100000), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(file.GetFPos(), 0);   // nothing was read

    COS_Handle handle;
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(file.Read(handle), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(file.GetFPos(), 0);
    EXPECT_EQ(file.Close(), 0);
}

struct LineStep {
    const char* line;
    // 1 when the line ended at a carriage return; 0 for a last line without one and at the end of
    // the file.
    unsigned char endedWithCR;
    short result;
    long position;   // after the call
};

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<LineStep> steps;
};

TEST_F(FileTest, ReadLineSkipsLineFeedsAndKeepsCarriageReturns)
{
    // Traced for "CR LF", four bytes: the first call stops behind the CR at 2 and leaves the LF;
    // the second skips that LF, takes "b" and ends at 4; the third finds nothing and gives eofErr.
    // In "only LF" the first call does read bytes, so it succeeds with an empty line at position
    // 3, and eofErr comes with the next call.
    const LineCase cases[] = {
        {"CR LF", std::string("a\r\nb"), {{"a\r", 1, 0, 2}, {"b", 0, 0, 4}, {"", 0, eofErr, 4}}},
        {"only LF", std::string("\n\n\n"), {{"", 0, 0, 3}, {"", 0, eofErr, 3}}},
        {"CR CR", std::string("x\r\ry"), {{"x\r", 1, 0, 2}, {"\r", 1, 0, 3}, {"y", 0, 0, 4}}},
        {"LF inside", std::string("ab\ncd\r"), {{"abcd\r", 1, 0, 6}, {"", 0, eofErr, 6}}},
        {"empty", std::string(), {{"", 0, eofErr, 0}}},
    };
    for (const auto& c : cases) {
        WriteFileBytes(Path("lines.txt"), c.bytes);
        CFile file(T(FileColon("lines.txt").c_str()));
        ASSERT_EQ(file.Open(kZIMPerm_Read), 0) << c.name;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Both start values are wrong on purpose for the checks: the text must be replaced and
            // the flag written even when the call gives eofErr.
            CString line(T("left over"));
            unsigned char endedWithCR = 7;
            EXPECT_EQ(file.ReadLine(line, endedWithCR), c.steps[i].result) << c.name << " line " << i;
            EXPECT_STREQ(line.Get(), c.steps[i].line) << c.name << " line " << i;
            EXPECT_EQ(endedWithCR, c.steps[i].endedWithCR) << c.name << " line " << i;
            EXPECT_EQ(file.GetFPos(), c.steps[i].position) << c.name << " line " << i;
        }
        EXPECT_EQ(file.Close(), 0);
    }
}

TEST_F(FileTest, ReadLineLongerThanItsReadAheadKeepsEveryByte)
{
    std::string first(1300, 'a');
    std::string second(700, 'b');
    // Bytes read ahead beyond a line's end must not be lost, so the second line and the tail have
    // to arrive complete.
    WriteFileBytes(Path("lines.txt"), first + "\r\n" + second + "\r" + "tail");
    CFile file(T(FileColon("lines.txt").c_str()));
    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    CString line;
    unsigned char endedWithCR = 0;
    EXPECT_EQ(file.ReadLine(line, endedWithCR), 0);
    EXPECT_EQ(std::string(line.Get()), first + "\r");
    EXPECT_EQ(file.ReadLine(line, endedWithCR), 0);
    EXPECT_EQ(std::string(line.Get()), second + "\r");
    // 1300 bytes, CR and LF, 700 bytes and a CR make 2003. The position is that of the last byte
    // delivered, not of the last byte read ahead.
    EXPECT_EQ(file.GetFPos(), 1300 + 2 + 700 + 1);
    EXPECT_EQ(file.ReadLine(line, endedWithCR), 0);
    EXPECT_STREQ(line.Get(), "tail");
    EXPECT_EQ(endedWithCR, 0);
    EXPECT_EQ(file.Close(), 0);
}

// From the 10,000th byte of one line on, every further byte beeps once and is still taken;
// line feeds count as bytes read, and each line counts from its own start.
TEST_F(FileTest, ReadLineBeepsForEveryByteFromTheTenThousandthOfALine)
{
    struct Case {
        const char* name;
        std::string bytes;
        long lineLen;  // the first line as read
        long beeps;
    };
    // The beeps are the bytes read for the line minus 9,999, or 0 if that is negative. 10,006
    // bytes give 7. In "line feeds count" the line is 3 long, but 9,999 line feeds were passed
    // too, so 10,002 bytes give 3. The binary case reads 30,001 bytes and gives 20,002.
    const Case cases[] = {
        {"9,999 bytes with the CR", std::string(9998, 'x') + "\r", 9999, 0},
        {"10,000 bytes with the CR", std::string(9999, 'x') + "\r", 10000, 1},
        {"10,006 bytes", std::string(10006, 'x'), 10006, 7},
        {"line feeds count", std::string(9999, '\n') + "ab\r", 3, 3},
        {"binary, 30,000 bytes and the CR", std::string(30000, '\x01') + "\r" + "next\r", 30001, 20002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(Path("lines.dat"), c.bytes);
        CFile file(T(FileColon("lines.dat").c_str()));
        ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
        qm_testing::ResetBeepCount();
        CString line;
        unsigned char endedWithCR = 0;
        EXPECT_EQ(file.ReadLine(line, endedWithCR), 0);
        EXPECT_EQ(line.Len(), c.lineLen);
        EXPECT_EQ(qm_testing::BeepCount(), c.beeps);
        // The length picks out the binary case, which has a second line. The counter is not reset
        // in between, so an unchanged total means that "next" caused no beep.
        if (c.lineLen == 30001) {
            EXPECT_EQ(file.ReadLine(line, endedWithCR), 0);
            EXPECT_STREQ(line.Get(), "next\r");
            EXPECT_EQ(qm_testing::BeepCount(), c.beeps) << "the next line counts from its own start";
        }
        EXPECT_EQ(file.Close(), 0);
    }
}

TEST_F(FileTest, ReadLineOnAWriteOnlyFileGivesTheReadError)
{
    WriteFileBytes(Path("f.txt"), "a\r");
    CFile file(T(FileColon("f.txt").c_str()));
    ASSERT_EQ(file.Open(kZIMPerm_Write), 0);
    CString line;
    unsigned char endedWithCR = 0;
    // The error of the underlying read has to come through as it is and must not be taken for the
    // end of the file.
    EXPECT_EQ(file.ReadLine(line, endedWithCR), permErr);
    EXPECT_EQ(file.Close(), 0);
}

TEST_F(FileTest, FormattedWritesReportTheirResult)
{
    CFile file(T(FileColon("log.txt").c_str()));
    ASSERT_EQ(file.Create(T("ZIM2"), T("TEXT")), 0);
    EXPECT_EQ(FinderInfoOf("log.txt").fdType, kTEXT);
    ASSERT_EQ(file.Open(kZIMPerm_ReadWrite), 0);
    // %LF is written as a carriage return, so the line becomes "42-x" and a CR. The Write below
    // formats its arguments as well and goes on at the current position.
    EXPECT_EQ(file.Writef(T("%ld-%s%LF"), 42L, "x"), 0);
    EXPECT_EQ(file.Write(T("%s"), "y"), 0);
    EXPECT_EQ(ReadAll(file), "42-x\ry");
    EXPECT_EQ(file.Close(), 0);

    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(file.Writef(T("%s"), "z"), wrPermErr);
    EXPECT_EQ(file.Write(T("%s"), "z"), wrPermErr);
    CString text(T("z"));
    EXPECT_EQ(file.Write(text), wrPermErr);
    EXPECT_EQ(file.Close(), 0);
    // A copy starts without a fork, and this gives rfNumErr. The wrPermErr above means something
    // else: a fork is open but does not allow writing.
    CFile closed(file);
    EXPECT_EQ(closed.Writef(T("%s"), "z"), rfNumErr);
    EXPECT_EQ(ReadFileBytes(Path("log.txt")), "42-x\ry");
}

TEST_F(FileTest, PositionsAndLength)
{
    WriteFileBytes(Path("f.txt"), "0123456789");
    CFile file(T(FileColon("f.txt").c_str()));
    EXPECT_EQ(file.GetEOF(), 0);    // nothing open: 0
    EXPECT_EQ(file.GetFPos(), 0);
    ASSERT_EQ(file.Open(kZIMPerm_ReadWrite), 0);
    EXPECT_EQ(file.GetEOF(), 10);
    EXPECT_EQ(file.SetFPos(4), 0);
    EXPECT_EQ(file.GetFPos(), 4);
    // A move beyond the end is reported, yet it still goes as far as it can: 11 in a file of 10
    // bytes leaves the position at 10.
    EXPECT_EQ(file.SetFPos(11), eofErr);
    EXPECT_EQ(file.GetFPos(), 10);
    EXPECT_EQ(file.SetFPos(-1), posErr);

    EXPECT_EQ(file.SetEOF(4), 0);
    EXPECT_EQ(file.GetEOF(), 4);
    // Growing from 4 to 6 adds zero bytes; the "45" that was cut off before does not come back.
    EXPECT_EQ(file.SetEOF(6), 0);
    EXPECT_EQ(file.GetEOF(), 6);
    EXPECT_EQ(file.Flush(), 0);
    // The length is passed because the literal contains zero bytes, at which the one-argument
    // constructor would stop.
    EXPECT_EQ(ReadFileBytes(Path("f.txt")), std::string("0123\0\0", 6));

    EXPECT_EQ(file.SetFPos(6), 0);
    char buffer[4];
    long count = 4;
    EXPECT_EQ(file.Read(count, buffer), eofErr);
    // At the end of the file no byte is moved, and the count has to say so along with the error.
    EXPECT_EQ(count, 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Flush(), rfNumErr);
}

TEST_F(FileTest, ResourceFork)
{
    WriteFileBytes(Path("f.txt"), "data");
    CFile file(T(FileColon("f.txt").c_str()));
    // The plain file has no resource data yet, so this fork starts at length 0. What is written to
    // it must be there after reopening and must leave the data fork unchanged.
    ASSERT_EQ(file.OpenRF(), 0);
    EXPECT_EQ(file.GetEOF(), 0);
    long count = 3;
    EXPECT_EQ(file.Write(count, T("res")), 0);
    EXPECT_EQ(file.Close(), 0);
    ASSERT_EQ(file.OpenRF(), 0);
    EXPECT_EQ(ReadAll(file), "res");
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(ReadFileBytes(Path("f.txt")), "data");
}

TEST_F(FileTest, DeleteExistAndSpecification)
{
    WriteFileBytes(Path("f.txt"), "x");
    CFile file(T(FileColon("f.txt").c_str()));
    EXPECT_EQ(file.Exist(), 1);
    FSSpec spec = {};
    EXPECT_EQ(file.GetFSSpec(spec), 0);

    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(file.Delete(), fBsyErr);   // not while open
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.Delete(), 0);
    EXPECT_FALSE(Exists(Path("f.txt")));
    EXPECT_EQ(file.Exist(), 0);
    EXPECT_EQ(file.Delete(), fnfErr);

    // A missing file still has a usable specification.
    EXPECT_EQ(file.GetFSSpec(spec), fnfErr);
    EXPECT_EQ(Pascal(spec.name), "f.txt");
    CFile folder(T(FileColon("bin").c_str()));
    EXPECT_EQ(folder.Exist(), 0);   // files only
}

TEST_F(FileTest, ReadOnlyProbeLeavesForksAsTheyWere)
{
    WriteFileBytes(Path("f.txt"), "x");
    CFile file(T(FileColon("f.txt").c_str()));
    EXPECT_EQ(file.IsFileReadOnly(), 0);
    // No fork was open before the probe, so a count above 0 would be one that it left behind.
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);

    ASSERT_EQ(file.Open(kZIMPerm_Read), 0);
    EXPECT_EQ(file.IsFileReadOnly(), 0);
    EXPECT_EQ(ReadAll(file), "x");   // its own fork is still open
    EXPECT_EQ(file.Close(), 0);

    FSSpec spec = {};
    ASSERT_EQ(file.GetFSSpec(spec), 0);
    // The lock is set through the file system and not through the CFile, which has to notice it
    // all the same.
    ASSERT_EQ(FSpSetFLock(&spec), noErr);
    EXPECT_EQ(file.IsFileReadOnly(), 1);
    EXPECT_EQ(FSpRstFLock(&spec), noErr);
    CFile missing(T(FileColon("none").c_str()));
    // A missing file also answers 1, so this result alone does not show that a file exists.
    EXPECT_EQ(missing.IsFileReadOnly(), 1);
}

TEST_F(FileTest, ModificationDateIsTheFilesOwnInstant)
{
    // A summer date read in winter under a zone with daylight saving time: the date is that
    // instant, not shifted by the offset that holds today.
    WriteFileBytes(Path("f.txt"), "x");
    const time_t summer = 1625140800;   // 2021-07-01 12:00:00 UTC
    struct timeval times[2] = {{summer, 0}, {summer, 0}};
    ASSERT_EQ(utimes(Path("f.txt").c_str(), times), 0);
    CFile file(T(FileColon("f.txt").c_str()));
    {
        // In this zone string CET-1 means one hour ahead of UTC. Summer time runs from the last
        // Sunday in March to the last Sunday in October, so the July date is at UTC+2 whatever the
        // season of the test run.
        ScopedZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        unsigned long date = 0;
        EXPECT_EQ(file.GetModifyDateAsUInt(date), 0);
        EXPECT_EQ(date, static_cast<unsigned long>(summer));

        FSSpec spec = {};
        ASSERT_EQ(file.GetFSSpec(spec), 0);
        long local = -1;
        EXPECT_EQ(file.FspGetLastModification(&spec, &local), 0);
        EXPECT_EQ(local, static_cast<long>(QMMacLocalSecondsFromPosix(summer)));
        // Mac dates count local seconds from 1904, and 2082844800 seconds lie between that start
        // and 1970. The sum is 1625140800 + 2082844800 + 7200 = 3707992800, worked out here
        // without the conversion helper used above.
        EXPECT_EQ(local, static_cast<long>(summer + 2082844800 + 7200));   // summer time: UTC+2
    }
    {
        ScopedZone zone("UTC0");
        CString text;
        EXPECT_EQ(file.GetModifyDate(text), 0);
        // The day is padded to two places, hence the two blanks before the 1, and no line feed
        // follows the year.
        EXPECT_STREQ(text.Get(), "Thu Jul  1 12:00:00 2021");
    }

    CFile missing(T(FileColon("none").c_str()));
    // Starts at 1, so the 0 checked below proves that a failing call still writes its output.
    unsigned long date = 1;
    EXPECT_EQ(missing.GetModifyDateAsUInt(date), fnfErr);
    EXPECT_EQ(date, 0u);
    FSSpec none = {};
    // The result is fnfErr, but the specification is filled in, and the next call needs it.
    missing.GetFSSpec(none);
    long local = 1;
    EXPECT_EQ(missing.FspGetLastModification(&none, &local), fnfErr);
    EXPECT_EQ(local, 0);
}

TEST_F(FileTest, ModificationDateOfAFreshFileIsNow)
{
    CFile file(T(FileColon("new.txt").c_str()));
    ASSERT_EQ(file.Create(T("ZIM2"), T("TEXT")), 0);
    ASSERT_EQ(file.Open(kZIMPerm_Write), 0);
    CString text(T("now"));
    EXPECT_EQ(file.Write(text), 0);
    EXPECT_EQ(file.Close(), 0);
    unsigned long date = 0;
    EXPECT_EQ(file.GetModifyDateAsUInt(date), 0);
    // The subtraction is done on signed values, as the file's date may lie on either side of the
    // clock; unsigned it would wrap round. Five seconds of difference are allowed.
    long difference = static_cast<long>(date) - static_cast<long>(time(nullptr));
    EXPECT_LE(difference < 0 ? -difference : difference, 5);
}

}  // namespace
