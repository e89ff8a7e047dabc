// test_container_file.cpp — container files: the file stream's type and creator, writing and
// reading with their result codes, appending to a container, the transformed form on disk,
// the append flag, and a stream that closes its file when it ends.
#include "paths_test_support.h"

#include <algorithm>
#include <list>

#include "foundation/UB_LLArray.h"
#include "foundation/UStreamFile.h"
#include "foundation/ZIM_ErrorCodes.h"

using namespace paths_test;

namespace {

constexpr OSType kZIM2 = 0x5A494D32;
constexpr OSType kXRES = 0x58524553;

const std::string kHeader("\0\0\0\1\0\0\0\1", 8);
const std::string kEnd("\0\0\x03\xE9", 4);
const std::string kInt32Item7("\0\0\0\3\0\0\1\2\0\0\0\7", 12);  // int32 id 7 = 258

class ContainerFileTest : public PathsTest {
protected:
    std::string File(const std::string& name) const { return ColonOf(name); }
    char* P(const std::string& colon)
    {
        mPaths.push_back(colon);
        return T(mPaths.back().c_str());
    }
    FInfo FinderInfoOf(const std::string& name)
    {
        FInfo info = {};
        FSSpec spec = {};
        std::string colon = File(name);
        EXPECT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.data(), &spec), noErr);
        EXPECT_EQ(FSpGetFInfo(&spec, &info), noErr);
        return info;
    }
    std::list<std::string> mPaths;  // stable addresses for the char* paths handed out
};

}  // namespace

TEST_F(ContainerFileTest, WriteToFileMakesAnXresFileThatReadsBack)
{
    CB_LLArray a;
    a.AddInt32(7, 258);
    EXPECT_EQ(a.WriteToFile(P(File("c.xres")), 0), 0);
    EXPECT_EQ(ReadFileBytes(Path("c.xres")), kHeader + kInt32Item7 + kEnd);
    FInfo info = FinderInfoOf("c.xres");
    EXPECT_EQ(info.fdType, kXRES);
    EXPECT_EQ(info.fdCreator, kZIM2);

    // Written again, the file is cut to the new content.
    CB_LLArray empty;
    EXPECT_EQ(empty.WriteToFile(P(File("c.xres")), 0), 0);
    EXPECT_EQ(ReadFileBytes(Path("c.xres")), kHeader + kEnd);

    CB_LLArray fromPath(P(File("missing.xres")));
    EXPECT_FALSE(fromPath.IsConstructFailed()) << "a missing file is an empty container";
    EXPECT_EQ(fromPath.Count(), 0);

    EXPECT_EQ(a.WriteToFile(P(File("c.xres")), 0), 0);
    CString path(P(File("c.xres")));
    CB_LLArray b(path);
    EXPECT_FALSE(b.IsConstructFailed());
    EXPECT_EQ(b.GetValue<long>(7, 0L), 258);
}

// A write that fails part way (here: a full disk) leaves the old file whole and nothing
// else behind, also where the whole container fits the stream's buffer and its only write
// is the last flush; a file kept for its owner alone stays so when it is replaced.
TEST_F(ContainerFileTest, AFailedWriteLeavesTheOldFileWhole)
{
    qm_test::MakeFolders(Path("w"));
    CB_LLArray old;
    old.AddInt32(7, 258);
    ASSERT_EQ(old.WriteToFile(P(File("w/c.xres")), 0), 0);
    chmod(Path("w/c.xres").c_str(), 0600);
    const std::string before = ReadFileBytes(Path("w/c.xres"));
    CB_LLArray big, small;
    std::string text(4000, 'x');
    for (long id = 1; id <= 20; ++id)
        big.InsCString(id, T(text.c_str()));
    std::string few(700, 'y');
    for (long id = 1; id <= 2; ++id)
        small.InsCString(id, T(few.c_str()));
    for (CB_LLArray* container : {&big, &small}) {
        for (short scramble : {0, 1}) {
            SCOPED_TRACE(container == &big ? "written while streamed" : "written at the last flush");
            {
                qm_test::FileSizeLimit full(1000);
                EXPECT_NE(container->WriteToFile(P(File("w/c.xres")), scramble), 0) << scramble;
            }
            EXPECT_EQ(ReadFileBytes(Path("w/c.xres")), before) << scramble;
            EXPECT_EQ(qm_test::FolderNames(Path("w")), std::vector<std::string>{"c.xres"}) << scramble;
        }
    }
    ASSERT_EQ(big.WriteToFile(P(File("w/c.xres")), 1), 0);
    CB_LLArray back(P(File("w/c.xres")));
    EXPECT_FALSE(back.IsConstructFailed());
    EXPECT_EQ(back.Count(), 20);
    struct stat st;
    ASSERT_EQ(stat(Path("w/c.xres").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FinderInfoOf("w/c.xres").fdType, kXRES);
    EXPECT_EQ(qm_test::FolderNames(Path("w")), std::vector<std::string>{"c.xres"});
}

// The new file is synced to the disk before it takes the old one's place: when that sync
// fails, the save reports it, the old file stays whole and the new one is gone.
TEST_F(ContainerFileTest, ASyncThatFailsKeepsTheOldFile)
{
    qm_test::MakeFolders(Path("s"));
    CB_LLArray old;
    old.AddInt32(7, 258);
    ASSERT_EQ(old.WriteToFile(P(File("s/c.xres")), 0), 0);
    CB_LLArray changed;
    changed.AddInt32(7, 999);
    for (short scramble : {0, 1}) {
        SCOPED_TRACE(scramble);
        qm_testing::FailNextDiskSyncs(1);
        EXPECT_EQ(changed.WriteToFile(P(File("s/c.xres")), scramble), kZIMErr_EndOfFile);
        EXPECT_EQ(ReadFileBytes(Path("s/c.xres")), kHeader + kInt32Item7 + kEnd);
        EXPECT_EQ(qm_test::FolderNames(Path("s")), std::vector<std::string>{"c.xres"});
    }
    qm_testing::FailNextDiskSyncs(0);
    EXPECT_EQ(changed.WriteToFile(P(File("s/c.xres")), 0), 0);
    CB_LLArray back(P(File("s/c.xres")));
    EXPECT_EQ(back.GetValue<long>(7, 0L), 999);
}

// A file reached through a link (one kept elsewhere and linked into place) is replaced where
// it lies: the link stays a link and leads to the new content.
TEST_F(ContainerFileTest, AFileBehindALinkIsReplacedWhereItLies)
{
    qm_test::MakeFolders(Path("real"));
    qm_test::MakeFolders(Path("w"));
    CB_LLArray old;
    old.AddInt32(7, 1);
    ASSERT_EQ(old.WriteToFile(P(File("real/c.xres")), 0), 0);
    ASSERT_EQ(symlink(Path("real/c.xres").c_str(), Path("w/c.xres").c_str()), 0);
    CB_LLArray fresh;
    fresh.AddInt32(7, 258);
    EXPECT_EQ(fresh.WriteToFile(P(File("w/c.xres")), 0), 0);
    struct stat st;
    ASSERT_EQ(lstat(Path("w/c.xres").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadFileBytes(Path("real/c.xres")), kHeader + kInt32Item7 + kEnd);
    EXPECT_EQ(qm_test::FolderNames(Path("real")), std::vector<std::string>{"c.xres"});
    EXPECT_EQ(qm_test::FolderNames(Path("w")), std::vector<std::string>{"c.xres"});
}

TEST_F(ContainerFileTest, ReadFromFileAppendsAndReportsEachFailure)
{
    WriteFileBytes(Path("good.xres"), kHeader + kInt32Item7 + kEnd);
    CB_LLArray a;
    a.AddInt16(1, 1);
    EXPECT_EQ(a.ReadFromFile(P(File("good.xres"))), 0);
    EXPECT_EQ(a.ReadFromFile(P(File("good.xres"))), 0);
    EXPECT_EQ(a.Count(), 3);
    EXPECT_EQ(a.GetItem(1)->GetType(), 1) << "the old item stays first";

    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        short want;
        long items;
    };
    const Case cases[] = {
        {"no file", "", kZIMErr_BadStream, 0},
        // A refused header is recorded and the reading goes on behind the bytes it took.
        {"another version", std::string("\0\0\0\2", 4) + kInt32Item7 + kEnd, 0, 1},
        {"refused flags", std::string("\0\0\0\1\0\0\0\x0B", 8) + kInt32Item7 + kEnd, 0, 1},
        {"cut inside an item", kHeader + kInt32Item7 + kInt32Item7.substr(0, 6), kZIMErr_EndOfFile, 1},
        {"unknown tag", kHeader + kInt32Item7 + std::string("\0\0\0\6", 4), kZIMErr_EndOfFile, 1},
        {"no end marker", kHeader + kInt32Item7, 0, 1},
    };
    for (const Case& c : cases) {
        std::string name = std::string("case") + std::to_string(&c - cases) + ".xres";
        if (!c.bytes.empty())
            WriteFileBytes(Path(name), c.bytes);
        CB_LLArray b;
        EXPECT_EQ(b.ReadFromFile(P(File(name))), c.want) << c.name;
        EXPECT_EQ(b.Count(), c.items) << c.name;

        // Built from a path, a file that is there but cannot be read fails the construction.
        ZIM_ClearError();
        CB_LLArray fromPath(P(File(name)));
        bool failed = !c.bytes.empty() && c.want != 0;
        EXPECT_EQ(fromPath.IsConstructFailed() != 0, failed) << c.name;
        if (failed) {
            EXPECT_EQ(ZIM_GetError(), c.want) << c.name;
        }
    }
}

TEST_F(ContainerFileTest, AScrambledFileHasAPlainHeaderAndReadsBack)
{
    CB_LLArray a;
    a.AddInt32(7, 258);
    a.InsCString(8, T("secret"));
    EXPECT_EQ(a.WriteToFile(P(File("s.xres")), 1), 0);
    std::string bytes = ReadFileBytes(Path("s.xres"));
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\0\0\0\1\0\0\0\5", 8));
    EXPECT_EQ(bytes.substr(8, 4), std::string("\xA7\xA7\xA7\xBF", 4)) << "the first tag, transformed";
    EXPECT_EQ(bytes.find("secret"), std::string::npos);

    CB_LLArray b;
    EXPECT_EQ(b.ReadFromFile(P(File("s.xres"))), 0);
    EXPECT_EQ(b.GetValue<long>(7, 0L), 258);
    EXPECT_STREQ(b.GetAsChar(8), "secret");
}

TEST_F(ContainerFileTest, TheAppendFlagWritesTheHeaderOverTheOldOneAndGoesOnAtTheEnd)
{
    WriteFileBytes(Path("log.xres"), kHeader + kInt32Item7 + kEnd);
    CStreamFile stream(P(File("log.xres")), kZIMStream_Append);
    ASSERT_EQ(stream.OpenWrite(nullptr), 1);
    EXPECT_EQ(stream.WriteCString(T("x")), 1);
    EXPECT_EQ(stream.StreamClose(), 1);
    EXPECT_EQ(ReadFileBytes(Path("log.xres")),
              std::string("\0\0\0\1\0\0\0\x09", 8) + kInt32Item7 + kEnd + std::string("\0\0\0\2x\0", 6));

    // The recorded flags 9 are refused, but the file still reads back.
    ZIM_ClearError();
    CB_LLArray back;
    EXPECT_EQ(back.ReadFromFile(P(File("log.xres"))), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_BadStream);
    EXPECT_EQ(back.GetValue<long>(7, 0L), 258);
}

TEST_F(ContainerFileTest, TheFileMediumReadsBoundedAndClosesWhenItEnds)
{
    WriteFileBytes(Path("f.xres"), kHeader + kInt32Item7 + kEnd);
    {
        CStreamFile stream(P(File("f.xres")), 0);
        ASSERT_EQ(stream.doOpenRead(nullptr), 1);
        EXPECT_EQ(stream.GetPos(), 8);
        EXPECT_EQ(stream.EOS(), 16);
        EXPECT_EQ(qm_testing::OpenForkCount(), 1);
        unsigned char buffer[32];
        EXPECT_EQ(stream.StreamRead(buffer, 32), 0) << "fewer bytes than asked for";
        EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd);
    }
    EXPECT_EQ(qm_testing::OpenForkCount(), 0) << "the stream closed its file when it ended";

    {
        CStreamFile stream(P(File("w.xres")), 0);
        ASSERT_EQ(stream.OpenWrite(nullptr), 1);
        EXPECT_EQ(stream.WriteInt32(5), 1);
    }
    EXPECT_EQ(qm_testing::OpenForkCount(), 0);
    EXPECT_EQ(ReadFileBytes(Path("w.xres")), kHeader + std::string("\0\0\0\5", 4));

    // A folder that does not exist cannot be opened for writing.
    CB_LLArray a;
    EXPECT_EQ(a.WriteToFile(P(File("nofolder/x.xres")), 0), -47);
}

// The file medium gathers small writes and reads ahead in blocks: whatever the mix of reads,
// writes, moves and flushes, the reader sees the file's bytes at the stream's position, and
// the file holds every byte written once it is flushed, also across block boundaries.
TEST_F(ContainerFileTest, TheFileMediumKeepsPositionsAndBytesAcrossItsBlocks)
{
    std::string pattern(150000, '\0');
    for (size_t i = 0; i < pattern.size(); ++i)
        pattern[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    CStreamFile stream(P(File("big.xres")), 0);
    ASSERT_EQ(stream.OpenWrite(nullptr), 1);
    bool wroteBlock = false;
    for (size_t at = 0, step = 1; at < pattern.size(); at += step, step = step % 97 + 1) {
        if (at >= 1000 && !wroteBlock) {
            step = 70000;   // more than a block at once, between small pieces
            wroteBlock = true;
        }
        step = std::min(step, pattern.size() - at);
        ASSERT_EQ(stream.StreamWrite(&pattern[at], static_cast<long>(step)), 1) << at;
        ASSERT_EQ(stream.GetPos(), static_cast<long>(8 + at + step));
    }
    EXPECT_EQ(stream.Flush(), 0);
    EXPECT_EQ(ReadFileBytes(Path("big.xres")), kHeader + pattern) << "flushed: every byte in the file";

    // Read back on the same stream, then write over a stretch across a block's end.
    char got[300];
    struct Move {
        long offset;   // in the pattern
        long count;
    };
    const Move moves[] = {{70000, 100}, {69999, 10}, {10, 5}, {65530, 20}, {0, 300}, {149990, 10}};
    for (const Move& m : moves) {
        ASSERT_EQ(stream.SetPos(8 + m.offset), 1);
        ASSERT_EQ(stream.StreamRead(got, m.count), 1) << m.offset;
        EXPECT_EQ(std::string(got, size_t(m.count)), pattern.substr(size_t(m.offset), size_t(m.count))) << m.offset;
        EXPECT_EQ(stream.GetPos(), 8 + m.offset + m.count);
        EXPECT_EQ(stream.EOS(), static_cast<long>(pattern.size()) - m.offset - m.count);
    }
    ASSERT_EQ(stream.SetPos(8 + 65530), 1);
    ASSERT_EQ(stream.StreamRead(got, 2), 1);
    ASSERT_EQ(stream.StreamWrite(const_cast<char*>("ZZZZZZZZZZ"), 10), 1) << "a write right after a read";
    pattern.replace(65532, 10, "ZZZZZZZZZZ");
    EXPECT_EQ(stream.GetPos(), 8 + 65542);
    ASSERT_EQ(stream.StreamRead(got, 4), 1) << "a read right after a write";
    EXPECT_EQ(std::string(got, 4), pattern.substr(65542, 4));
    EXPECT_EQ(stream.StreamClose(), 1);
    ASSERT_EQ(ReadFileBytes(Path("big.xres")), kHeader + pattern);

    // Reading from the start in uneven pieces, then past the end.
    CStreamFile reader(P(File("big.xres")), 0);
    ASSERT_EQ(reader.doOpenRead(nullptr), 1);
    std::string back;
    for (size_t step = 1; back.size() < pattern.size(); step = step % 89 + 1) {
        step = std::min(step, pattern.size() - back.size());
        ASSERT_EQ(reader.StreamRead(got, static_cast<long>(step)), 1) << back.size();
        back.append(got, step);
        ASSERT_EQ(reader.GetPos(), static_cast<long>(8 + back.size()));
    }
    EXPECT_EQ(back, pattern);
    EXPECT_EQ(reader.EOS(), 0);
    ZIM_ClearError();
    EXPECT_EQ(reader.StreamRead(got, 1), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd);
    ASSERT_EQ(reader.SetPos(8 + 149998), 1);
    EXPECT_EQ(reader.StreamRead(got, 4), 0) << "the file ends inside the field";
    EXPECT_EQ(reader.EOS(), 0);
}
