// Where the File Manager stand-in keeps type, creator and resource fork: extended attributes,
// and AppleDouble side files where the file system refuses them. Stored bytes are checked
// against the formats' own tables; the side-file reader against damaged input.
#include "files_test_support.h"

#include "CoreServices/AppleDouble.h"
#include "fifo_guard.h"

namespace {

using files_test::Attribute;
using files_test::FilesTest;
using files_test::kXRES;
using files_test::kZIM2;
using qm_test::ReadFileBytes;
using qm_test::WriteFileBytes;

// Linux lets ordinary programs set extended attributes on their own files under the "user."
// prefix, so the names Mac OS X uses, com.apple.FinderInfo and com.apple.ResourceFork, carry it
// here.
const char kFinderInfoAttr[] = "user.com.apple.FinderInfo";
const char kResourceForkAttr[] = "user.com.apple.ResourceFork";

// Writes the most significant byte first whatever the host's byte order: Be32(0x00051607) gives 00
// 05 16 07. The braces list four characters, so zero bytes stay in the string instead of ending
// it.
std::string Be32(uint32_t v)
{
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// An AppleDouble file as its format describes it: header, the two entries (Finder
// information 32 bytes at 50, resource fork at 82), then their bytes.
std::string GoldenSideFile(const std::string& finderInfo32, const std::string& fork)
{
    // Magic, version, 16 filler bytes and a two-byte entry count make 26 bytes. The count is built
    // with an explicit length because its first byte is zero and would otherwise end the literal.
    std::string b = Be32(0x00051607) + Be32(0x00020000) + std::string(16, '\0') + std::string("\0\2", 2);
    // Each entry is id, offset and length, 12 bytes in all, so two of them after the 26-byte
    // header end at 26 + 24 = 50, where the Finder information starts. The fork follows at 50 + 32
    // = 82.
    b += Be32(9) + Be32(50) + Be32(32);
    b += Be32(2) + Be32(82) + Be32(uint32_t(fork.size()));
    return b + finderInfo32 + fork;
}

// The type comes before the creator, then 24 zero bytes fill the record up to the 32 that
// GoldenSideFile declares for it.
const std::string kXresZim2 = "XRESZIM2" + std::string(24, '\0');

// Every case runs once over extended attributes and once over side files.
class Storage : public FilesTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        FilesTest::SetUp();
        if (!SideFiles())
            SKIP_WITHOUT_ATTRIBUTES();
        // Called with false as well as true, so a run over attributes does not depend on what was
        // forced before it.
        qm_testing::ForceAppleDouble(SideFiles());
    }
    bool SideFiles() const { return GetParam(); }
    std::string SideFileOf(const std::string& name) const { return Path("._" + name); }

    // Replaces the whole fork, not just its beginning. A failed open ends only this helper; the
    // calling test goes on and then fails in its own comparisons.
    void WriteFork(const FSSpec& spec, const std::string& bytes)
    {
        short ref;
        ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr);
        long count = long(bytes.size());
        EXPECT_EQ(FSWrite(ref, &count, bytes.data()), noErr);
        // FSWrite leaves the number of bytes written in count, and the fork is cut there. Without
        // this, writing "new" over a 17-byte fork would leave 14 old bytes behind it.
        EXPECT_EQ(SetEOF(ref, count), noErr);
        EXPECT_EQ(FSClose(ref), noErr);
    }
    // Returns a marker when the fork cannot be opened, so that a failure differs from an empty
    // fork, which gives "". The string has the length GetEOF reports, so a short read would show
    // as trailing zero bytes in a comparison.
    std::string ReadFork(const FSSpec& spec)
    {
        short ref;
        if (FSpOpenRF(&spec, fsRdPerm, &ref) != noErr)
            return "<cannot open>";
        long eof = 0;
        GetEOF(ref, &eof);
        std::string bytes(size_t(eof), '\0');
        FSRead(ref, &eof, bytes.data());
        FSClose(ref);
        return bytes;
    }
};

TEST_P(Storage, TypeAndCreatorAreStoredFirstCharacterMostSignificant)
{
    FSSpec spec = Spec(Path("doc"));
    // FSpCreate takes the creator before the type, the reverse of their order in FInfo and in the
    // stored bytes.
    ASSERT_EQ(FSpCreate(&spec, kZIM2, kXRES, smSystemScript), noErr);
    FInfo info = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kXRES);
    EXPECT_EQ(info.fdCreator, kZIM2);
    if (SideFiles()) {
        EXPECT_EQ(Attribute(Path("doc"), kFinderInfoAttr), "<none>");
        // Creating the file is enough to write the side file: it already has a resource fork
        // entry, with length 0 at offset 82, and is 82 bytes long.
        EXPECT_EQ(ReadFileBytes(SideFileOf("doc")), GoldenSideFile(kXresZim2, ""));
    } else {
        EXPECT_EQ(Attribute(Path("doc"), kFinderInfoAttr), kXresZim2);
        EXPECT_FALSE(qm_test::Exists(SideFileOf("doc")));
    }
    info.fdFlags = 0x0100;
    info.fdType = 0x54455854;   // TEXT
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    FInfo back = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &back), noErr);
    EXPECT_EQ(back.fdType, 0x54455854u);
    EXPECT_EQ(back.fdCreator, kZIM2);
    EXPECT_EQ(back.fdFlags, 0x0100);
}

TEST_P(Storage, ResourceForkAndFinderInformationLiveTogether)
{
    FSSpec spec = Spec(Path("both"));
    ASSERT_EQ(FSpCreate(&spec, kZIM2, kXRES, smSystemScript), noErr);
    // The length is given because the data starts with a zero byte: 4 bytes, 12 characters of text
    // with their spaces, and a final 0xFF make 17.
    std::string fork("\x00\x00\x01\x00 fork bytes \xFF", 17);
    WriteFork(spec, fork);
    EXPECT_EQ(ReadFork(spec), fork);
    if (SideFiles()) {
        EXPECT_EQ(ReadFileBytes(SideFileOf("both")), GoldenSideFile(kXresZim2, fork));
        EXPECT_EQ(Attribute(Path("both"), kResourceForkAttr), "<none>");
    } else {
        EXPECT_EQ(Attribute(Path("both"), kResourceForkAttr), fork);
    }
    // Changing one keeps the other.
    FInfo info = {};
    // The information is read first so that only the creator changes; the type must still be XRES
    // after both later writes.
    FSpGetFInfo(&spec, &info);
    info.fdCreator = 0x74747874;   // ttxt
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    EXPECT_EQ(ReadFork(spec), fork);
    // Shorter than the fork it replaces, so this also shows that old bytes do not survive behind
    // the new ones.
    WriteFork(spec, "new");
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdCreator, 0x74747874u);
    EXPECT_EQ(info.fdType, kXRES);
    EXPECT_EQ(ReadFork(spec), "new");
    // The catalog counts both forks and hides the side file.
    CInfoPBRec pb = {};
    pb.hFileInfo.ioNamePtr = spec.name;
    pb.hFileInfo.ioDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&pb), noErr);
    EXPECT_EQ(pb.hFileInfo.ioFlRLgLen, 3);
    EXPECT_EQ(pb.hFileInfo.ioFlFndrInfo.fdCreator, 0x74747874u);
    CInfoPBRec folder = {};
    // An index of -1 asks for the folder named by ioDrDirID itself, without looking at a name.
    // Over side files the folder holds both "both" and "._both" on disk, yet the count must be 1.
    folder.dirInfo.ioFDirIndex = -1;
    folder.dirInfo.ioDrDirID = spec.parID;
    ASSERT_EQ(PBGetCatInfoSync(&folder), noErr);
    EXPECT_EQ(folder.dirInfo.ioDrNmFls, 1) << "side files are not entries";
    // Deleting the file takes its side file along.
    ASSERT_EQ(FSpDelete(&spec), noErr);
    EXPECT_FALSE(qm_test::Exists(SideFileOf("both")));
}

TEST_P(Storage, AFileWithoutAnythingStoredHasEmptyInformation)
{
    WriteFileBytes(Path("plain"), "x");
    FSSpec spec = Spec(Path("plain"));
    FInfo info;
    // Filled with a pattern so that the zeros checked below must come from the call and not from
    // an initializer.
    memset(&info, 0xAB, sizeof info);
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, 0u);
    EXPECT_EQ(info.fdCreator, 0u);
    // A file that never had a resource fork still opens for reading, as an empty one; a failed
    // open would give "<cannot open>" here.
    EXPECT_EQ(ReadFork(spec), "");
    FInfo zero = {};
    ASSERT_EQ(FSpSetFInfo(&spec, &zero), noErr);
    EXPECT_EQ(Attribute(Path("plain"), kFinderInfoAttr), "<none>") << "nothing to keep, nothing written";
    EXPECT_FALSE(qm_test::Exists(SideFileOf("plain")));
    mkdir(Path("dir").c_str(), 0755);
    FSSpec folder = Spec(Path("dir"));
    EXPECT_EQ(FSpGetFInfo(&folder, &info), fnfErr) << "Finder information of files only";
}

INSTANTIATE_TEST_SUITE_P(Files, Storage, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             // The text becomes the last part of each test's name, where
                             // GoogleTest accepts only letters, digits and underscores.
                             return p.param ? "AppleDouble" : "ExtendedAttributes";
                         });

// Unlike Storage, these tests run once, and each sets up the kind of storage it needs.
class SideFiles : public FilesTest {};

TEST_F(SideFiles, AForkTooLargeForAnAttributeMovesEverythingBeside)
{
    SKIP_WITHOUT_ATTRIBUTES();
    FSSpec spec = Spec(Path("big"));
    ASSERT_EQ(FSpCreate(&spec, kZIM2, kXRES, smSystemScript), noErr);
    // The information has to start out in an attribute, or the test would not show it being moved.
    ASSERT_EQ(Attribute(Path("big"), kFinderInfoAttr), kXresZim2);
    // Linux limits the value of one attribute to 65536 bytes, so 100000 cannot fit on any file
    // system.
    std::string fork(100000, '\0');
    // The low byte of i * 7 runs through all 256 values before it repeats, since 7 is odd. A block
    // written at the wrong place shows up unless it is off by a multiple of 256.
    for (size_t i = 0; i < fork.size(); ++i)
        fork[i] = char(i * 7);
    short ref;
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &ref), noErr);
    long count = long(fork.size());
    ASSERT_EQ(FSWrite(ref, &count, fork.data()), noErr);
    ASSERT_EQ(FSClose(ref), noErr);
    EXPECT_EQ(ReadFileBytes(Path("._big")), GoldenSideFile(kXresZim2, fork));
    EXPECT_EQ(Attribute(Path("big"), kFinderInfoAttr), "<none>");
    EXPECT_EQ(Attribute(Path("big"), kResourceForkAttr), "<none>");
    FInfo info = {};
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kXRES);
    // From now on the side file holds both, also for small changes.
    info.fdType = 0x50494354;   // PICT
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
    EXPECT_EQ(Attribute(Path("big"), kFinderInfoAttr), "<none>");
    // Offset 50 is where the Finder information begins, and the type is its first four bytes.
    EXPECT_EQ(ReadFileBytes(Path("._big")).substr(50, 4), "PICT");
}

TEST_F(SideFiles, ADamagedSideFileIsReportedAndLeftAlone)
{
    qm_testing::ForceAppleDouble(true);
    WriteFileBytes(Path("f"), "x");
    // The whole side file would be 86 bytes. Cut to 60, it keeps its header and both entries
    // intact but only 10 of the 32 Finder information bytes, so the damage shows only when entries
    // are checked against the file's size.
    std::string damaged = GoldenSideFile(kXresZim2, "fork").substr(0, 60);
    WriteFileBytes(Path("._f"), damaged);
    FSSpec spec = Spec(Path("f"));
    FInfo info = {};
    EXPECT_EQ(FSpGetFInfo(&spec, &info), ioErr);
    // Setting must fail as well: writing a new side file over one that cannot be read would lose
    // the fork in it.
    EXPECT_EQ(FSpSetFInfo(&spec, &info), ioErr);
    short ref;
    EXPECT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), ioErr);
    EXPECT_EQ(ReadFileBytes(Path("._f")), damaged);
    short data;
    ASSERT_EQ(FSpOpenDF(&spec, fsRdPerm, &data), noErr) << "the data fork does not depend on it";
    FSClose(data);
}

TEST_F(SideFiles, ALinkInPlaceOfASideFileIsNotFollowed)
{
    qm_testing::ForceAppleDouble(true);
    WriteFileBytes(Path("target"), "must stay");
    WriteFileBytes(Path("f"), "x");
    ASSERT_EQ(symlink(Path("target").c_str(), Path("._f").c_str()), 0);
    FSSpec spec = Spec(Path("f"));
    FInfo info = {};
    // A type that is not zero gives the call something to store. Empty information on a file
    // without any writes nothing, so it would not put the link to the test.
    info.fdType = kXRES;
    EXPECT_NE(FSpSetFInfo(&spec, &info), noErr);
    EXPECT_EQ(ReadFileBytes(Path("target")), "must stay");
}

TEST_F(SideFiles, AFifoInPlaceOfASideFileIsNotWaitedOn)
{
    qm_testing::ForceAppleDouble(true);
    WriteFileBytes(Path("f"), "x");
    // Opening a FIFO for reading normally blocks until someone opens it for writing, so a reader
    // that took it for an ordinary file would hang here. Both the information and the fork must
    // report ioErr instead.
    qm_test::FifoGuard fifo(Path("._f"));
    ASSERT_TRUE(fifo.Made());
    FSSpec spec = Spec(Path("f"));
    FInfo info = {};
    EXPECT_EQ(FSpGetFInfo(&spec, &info), ioErr);
    short ref;
    EXPECT_EQ(FSpOpenRF(&spec, fsRdPerm, &ref), ioErr);
    EXPECT_FALSE(fifo.Fired()) << "the side file's reader waited on the FIFO";
}

// One input for the parser and whether it must accept it; what labels a failure. The bytes are a
// std::string because they contain zeros and need their own length.
struct ParseCase {
    const char* what;
    std::string bytes;
    bool ok;
};

TEST(AppleDoubleFormat, ReadsWhatItShouldAndRefusesDamagedInput)
{
    std::string good = GoldenSideFile(kXresZim2, "fork");
    // A header as other systems write it: a long Finder information entry, an unknown entry,
    // the version 1 mark.
    std::string foreign = Be32(0x00051607) + Be32(0x00010000) + std::string(16, '\0') + std::string("\0\3", 2);
    // Three entries end the header at 26 + 36 = 62. From there 40 bytes of Finder information
    // reach 102, the unknown entry's 2 bytes reach 104, and the fork's 3 bytes end the file at
    // 107.
    foreign += Be32(9) + Be32(62) + Be32(40);
    foreign += Be32(7) + Be32(102) + Be32(2);
    foreign += Be32(2) + Be32(104) + Be32(3);
    foreign += std::string("TEXTttxt") + std::string(32, '\x11') + "??" + "abc";

    std::string countTooBig = good;
    // Byte 25 is the low byte of the entry count. Forty entries would need 26 + 480 = 506 bytes,
    // and the file has 86.
    countTooBig[25] = 40;
    std::string pastEnd = good;
    // The second entry starts at 26 + 12 = 38, which puts its offset field at 42 and its length
    // field at 46. The fork would now end at 82 + 5000 = 5082.
    pastEnd.replace(46, 4, Be32(5000));   // resource fork length
    std::string wrapping = good;
    wrapping.replace(42, 4, Be32(0xFFFFFFF0));   // resource fork offset
    std::string badMagic = good;
    badMagic[3] = 0x08;
    std::string badVersion = good;
    // Turns version 0x00020000 into 0x00030000. The good and foreign inputs show that 0x00020000
    // and 0x00010000 are both accepted.
    badVersion[5] = 3;

    // Two cases miss by a single byte: 25 bytes cut the entry count in half, and 85 bytes leave
    // the fork one short of its declared end at 86.
    const ParseCase cases[] = {
        {"good", good, true},
        {"foreign", foreign, true},
        {"empty", "", false},
        {"short header", good.substr(0, 25), false},
        {"entry count past the end", countTooBig, false},
        {"entry past the end", pastEnd, false},
        {"offset near the top of 32 bits", wrapping, false},
        {"truncated data", good.substr(0, good.size() - 1), false},
        {"magic", badMagic, false},
        {"version", badVersion, false},
    };
    for (const ParseCase& c : cases) {
        // A new object for each case, so nothing parsed from one input can carry over to the next.
        qm_files::SideFileContents out;
        bool ok = qm_files::ParseAppleDouble(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &out);
        EXPECT_EQ(ok, c.ok) << c.what;
    }
    qm_files::SideFileContents out;
    ASSERT_TRUE(qm_files::ParseAppleDouble(reinterpret_cast<const uint8_t*>(foreign.data()), foreign.size(), &out));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.finderInfo), 8), "TEXTttxt");
    EXPECT_EQ(out.finderInfo[31], 0x11) << "the first 32 bytes of a longer entry";
    EXPECT_EQ(out.resourceFork, "abc");
    // Writing back gives the two-entry version 2 form, not the bytes that were read: the unknown
    // entry is gone and the 40-byte Finder information is cut to 32, the 8 characters and 24 of
    // the 0x11 bytes.
    EXPECT_EQ(qm_files::MakeAppleDouble(out), GoldenSideFile(std::string("TEXTttxt") + std::string(24, '\x11'), "abc"));
}

}  // namespace
