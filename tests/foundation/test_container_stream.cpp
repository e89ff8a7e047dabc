// test_container_stream.cpp — the container stream form byte by byte (golden bytes written
// out from the format's tables, read and written), the header and its flags, the Windows
// table, the content transform, the process-wide flags, the memory medium, the handle form,
// and hostile or truncated input that must stop with an error code.
#include <gtest/gtest.h>

#include "qm_test_support.h"

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLResArray.h"
#include "foundation/UStreamHandle.h"
#include "foundation/ZIM_globale.h"

namespace {

using qm_test::U;
using qm_test::FromUnits;

using Bytes = std::vector<unsigned char>;

char gNoPath[] = "";

Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes Be32(uint32_t v)
{
    return {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
            static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
}

// The bytes a memory stream holds.
Bytes BytesOf(CStreamHandle& stream)
{
    long size = stream.GetSize();
    char* p = stream.Lock();
    Bytes out(p, p + size);
    stream.Unlock();
    return out;
}

// The container written by a fresh memory stream with these flags.
Bytes Write(CB_LLArray& a, long flags = 0)
{
    CStreamHandle stream(flags);
    EXPECT_EQ(stream.OpenWrite(gNoPath), 1);
    EXPECT_EQ(a.WriteStream(stream), 1);
    return BytesOf(stream);
}

// A memory stream that can keep its bytes from the container reader, as a file does: the
// reader then takes every item through the stream's reads.
class LendingHandle : public CStreamHandle {
public:
    const unsigned char* UnreadBytes(long& count) override
    {
        if (lends)
            return CStreamHandle::UnreadBytes(count);
        count = 0;
        return nullptr;
    }
    bool lends = true;
};

// A memory stream holding the bytes, opened for reading; open is the header's result. With
// lends false the reader cannot take the bytes straight from memory.
struct ReadingStream {
    explicit ReadingStream(const Bytes& bytes, bool lends = true)
    {
        stream.lends = lends;
        CTmpHandle block(const_cast<unsigned char*>(bytes.data()), static_cast<long>(bytes.size()));
        EXPECT_EQ(stream.Set(block), 1);
        open = stream.doOpenRead(gNoPath);
    }
    LendingHandle stream;
    short open = 0;
};

// Both ways a container reader takes items: from the medium's bytes and through its reads.
const bool kBothReads[] = {true, false};

// --- The format's tables, written out ---------------------------------------------------------
const Bytes kHeader = {0, 0, 0, 1, 0, 0, 0, 1};
const Bytes kEnd = {0, 0, 0x03, 0xE9};

// One item of every kind, each followed by its expectation below.
const Bytes kInt16 = {0, 0, 0, 1, 0xFF, 0xFE, 0, 0, 0, 1};                     // id 1, -2
const Bytes kUint16 = {0, 0, 0, 2, 0xAB, 0xCD, 0, 0, 0, 2};                    // id 2, 0xABCD
const Bytes kInt32 = {0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 3};         // id 3, -2
const Bytes kUint32 = {0, 0, 0, 4, 0x89, 0xAB, 0xCD, 0xEF, 0, 0, 0, 4};        // id 4
const Bytes kText = {0, 0, 0, 5, 0, 0, 0, 3, 'a', 'b', 0, 0, 0, 0, 5};         // id 5, "ab"
const Bytes kWide = {0, 0, 0, 7, 0, 0, 0, 3, 0xC3, 0xA9, 0, 0, 0, 0, 7};       // id 7, e acute
const Bytes kResArray = {0,    0,    1,    0xF4,                                // tag 500
                         0,    0,    0,    1,    0, 1, 0, 0, 0, 9,              // int16 id 9 = 1
                         0,    0,    0x03, 0xE9,                                // end of its items
                         0,    0,    0,    2,    'n', 0,                        // name "n"
                         0,    0,    0,    0x10,                                // type 16
                         0xFF, 0xFF, 0xFF, 0xFF};                               // id -1
const Bytes kArray = {0, 0, 0x03, 0xE8,                                         // tag 1000
                      0, 0, 0,    3,    0, 0, 1, 2, 0, 0, 0, 11,                // int32 id 11 = 258
                      0, 0, 0x03, 0xE9,                                         // end of its items
                      0, 0, 0,    10};                                          // id 10
const Bytes kBlob = {0, 0, 0x05, 0xDC, 0, 0, 0, 3, 0xDE, 0xAD, 0xBE, 0, 0, 0, 12};
const Bytes kRect32 = {0, 0, 0x05, 0xDD, 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF,
                       0, 0, 0,    2,    0xFF, 0xFF, 0xFF, 0xFE, 0, 0, 0, 13};
const Bytes kRectFix = {0, 0, 0x05, 0xDE, 0, 1, 0, 0, 0, 0, 0, 0,
                        0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 14};

const std::vector<Bytes> kEveryKind = {kInt16, kUint16, kInt32, kUint32, kText, kWide,
                                       kResArray, kArray, kBlob, kRect32, kRectFix};

// The same container built through the API.
void BuildEveryKind(CB_LLArray& a)
{
    a.AddInt16(1, -2);
    a.AddUint16(2, 0xABCD);
    a.AddInt32(3, -2);
    a.AddUint32(4, 0x89ABCDEFUL);
    a.InsCString(5, T("ab"));
    std::vector<unsigned short> wide = U(u"\u00E9");
    a.InsCWString(7, wide.data());
    a.InsResArray(-1, 16, T("n"));
    a.AddInt16(9, 1);
    a.AddEndArray();
    a.InsArray(10, 1);
    a.AddInt32(11, 258);
    a.AddEndArray();
    unsigned char blob[] = {0xDE, 0xAD, 0xBE};
    CTmpHandle bytes(blob, 3);
    a.AddCOS_Handle(12, bytes);
    a.InsXRect32(13, 1, -1, 2, -2);
    a.InsXRectFix(14, 0x10000, 0, 0, 0);
}

// The values of BuildEveryKind, checked on a container read from bytes.
void ExpectEveryKind(CB_LLArray& a)
{
    EXPECT_EQ(a.Count(), 11);
    EXPECT_EQ(a.GetAsSInt16(1)->Get()->Get(), -2);
    EXPECT_EQ(a.GetAsUint16(2)->Get()->Get(), 0xABCD);
    EXPECT_EQ(a.GetAsInt32(3)->Get()->Get(), -2);
    EXPECT_EQ(a.GetAsUint32(4)->Get()->Get(), 0x89ABCDEFUL);
    EXPECT_STREQ(a.GetAsChar(5), "ab");
    EXPECT_EQ(FromUnits(a.GetAsWChar(7)), u"\u00E9");
    ASSERT_NE(a.GetAsResArray(-1), nullptr);
    CB_LLResArray* named = a.GetAsResArray(-1)->Get();
    EXPECT_STREQ(named->GetName().Get(), "n");
    EXPECT_EQ(named->GetResType(), 16);
    EXPECT_EQ(named->GetValue<long>(9, 0L), 1);
    ASSERT_NE(a.GetAsArray(10), nullptr);
    EXPECT_EQ(a.GetAsArray(10)->GetValue<long>(11, 0L), 258);
    CTmpHandle blob;
    EXPECT_EQ(a.GetAsCOS_Handle(12, blob), 1);
    ASSERT_EQ(blob.GetSize(), 3);
    EXPECT_EQ(static_cast<unsigned char>(blob.Lock()[2]), 0xBE);
    long t = 0, l = 0, b = 0, r = 0;
    EXPECT_EQ(a.GetXRect32(13, t, l, b, r), 1);
    EXPECT_EQ(std::vector<long>({t, l, b, r}), std::vector<long>({1, -1, 2, -2}));
    EXPECT_EQ(a.GetAsXRectFix(14)->Get()->top, 0x10000);
}

class ContainerStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZIM_ClearError();
        gZIM_StreamFlags = 0;
        gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
        gZIM_LastStreamHeaderNeedPassword = 0;
    }
    void TearDown() override
    {
        gZIM_StreamFlags = 0;
        gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
    }
};

}  // namespace

TEST_F(ContainerStreamTest, SmallContainersHaveTheDocumentedBytes)
{
    CB_LLArray empty;
    EXPECT_EQ(Write(empty), Cat({kHeader, kEnd}));

    CB_LLArray one;
    one.AddInt32(7, 258);
    EXPECT_EQ(Write(one), (Bytes{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 1, 2, 0, 0, 0, 7, 0, 0, 3, 0xE9}));

    CB_LLArray emptyText;
    emptyText.InsCString(1, T(""));
    EXPECT_EQ(Write(emptyText), Cat({kHeader, {0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kEnd}));

    CB_LLArray emptyWide;
    emptyWide.InsCWString(1, nullptr);
    EXPECT_EQ(Write(emptyWide), Cat({kHeader, {0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0, 0, 1}, kEnd}));
}

TEST_F(ContainerStreamTest, EveryItemKindWritesAndReadsItsDocumentedBytes)
{
    Bytes golden = Cat({kHeader, Cat({kInt16, kUint16, kInt32, kUint32, kText, kWide, kResArray, kArray, kBlob,
                                      kRect32, kRectFix}),
                        kEnd});
    CB_LLArray built;
    BuildEveryKind(built);
    EXPECT_EQ(Write(built), golden);

    for (bool lends : kBothReads) {
        SCOPED_TRACE(lends ? "from the bytes" : "through the reads");
        ReadingStream in(golden, lends);
        ASSERT_EQ(in.open, 1);
        CB_LLArray read;
        EXPECT_EQ(read.ReadStream(in.stream), 1);
        ExpectEveryKind(read);
        EXPECT_EQ(in.stream.EOS(), 0);
    }

    // What follows a container on the stream is read from where the container ended.
    Bytes twice = Cat({golden, Cat({kInt32, kText}), kEnd});
    for (bool lends : kBothReads) {
        SCOPED_TRACE(lends ? "from the bytes" : "through the reads");
        ReadingStream in(twice, lends);
        CB_LLArray first, second;
        EXPECT_EQ(first.ReadStream(in.stream), 1);
        EXPECT_EQ(second.ReadStream(in.stream), 1);
        ExpectEveryKind(first);
        EXPECT_EQ(second.Count(), 2);
        EXPECT_EQ(second.GetValue<long>(3, 0L), -2);
        EXPECT_STREQ(second.GetAsChar(5), "ab");
    }
}

TEST_F(ContainerStreamTest, ThePasswordVersionIsOneShot)
{
    gZIM_WriteStreamHeaderNeedPasswordVersion = 1;
    CB_LLArray empty;
    EXPECT_EQ(Write(empty), Cat({{0, 0, 0x40, 0x01, 0, 0, 0, 1}, kEnd}));
    EXPECT_EQ(gZIM_WriteStreamHeaderNeedPasswordVersion, 0);
    EXPECT_EQ(Write(empty), Cat({kHeader, kEnd})) << "the next stream has version 1 again";

    ReadingStream marked(Cat({{0, 0, 0x40, 0x01, 0, 0, 0, 1}, kInt32, kEnd}));
    EXPECT_EQ(marked.open, 1);
    EXPECT_EQ(gZIM_LastStreamHeaderNeedPassword, 1);
    EXPECT_EQ(marked.stream.GetVersion(), 1) << "the mark is not part of the version read";
    CB_LLArray a;
    EXPECT_EQ(a.ReadStream(marked.stream), 1);
    EXPECT_EQ(a.GetValue<long>(3, 0L), -2);

    ReadingStream plain(Cat({kHeader, kEnd}));
    EXPECT_EQ(plain.open, 1);
    EXPECT_EQ(gZIM_LastStreamHeaderNeedPassword, 0);
}

TEST_F(ContainerStreamTest, TheHeaderRecordsTheFlagsAndTheStreamGoesOnAsMac)
{
    struct Case {
        long flags;
        uint32_t recorded;
        long after;
    };
    const Case cases[] = {{0, 1, 1}, {2, 3, 1}, {4, 5, 5}, {8, 9, 9}, {6, 7, 5}};
    for (const Case& c : cases) {
        CStreamHandle stream(c.flags);
        EXPECT_EQ(stream.GetFlags(), c.flags | 1);
        ASSERT_EQ(stream.OpenWrite(gNoPath), 1);
        EXPECT_EQ(BytesOf(stream), Cat({{0, 0, 0, 1}, Be32(c.recorded)})) << "flags " << c.flags;
        EXPECT_EQ(stream.GetFlags(), c.after) << "flags " << c.flags;
    }
}

TEST_F(ContainerStreamTest, WindowsTextIsReadThroughTheTable)
{
    const Bytes text = {0, 0, 0, 5, 0, 0, 0, 10, 0xE4, 0xC4, 0xF6, 0xD6, 0xFC, 0xDC, 0xDF, 'A', 0xE9, 0, 0, 0, 0, 1};
    const Bytes named = {0, 0, 1, 0xF4, 0, 0, 3, 0xE9, 0, 0, 0, 2, 0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 2};
    Bytes windows = Cat({{0, 0, 0, 1, 0, 0, 0, 2}, text, named, kWide, kEnd});

    ReadingStream in(windows);
    ASSERT_EQ(in.open, 1);
    EXPECT_EQ(in.stream.GetFlags(), 2);
    CB_LLArray a;
    EXPECT_EQ(a.ReadStream(in.stream), 1);
    EXPECT_STREQ(a.GetAsChar(1), "\x8A\x80\x9A\x85\x9F\x86\xA7" "A\xE9") << "other bytes stay";
    EXPECT_STREQ(a.GetAsResArray(2)->Get()->GetName().Get(), "\x8A");
    EXPECT_EQ(FromUnits(a.GetAsWChar(7)), u"\u00E9") << "UTF-8 text is not Windows text";

    // Writing never converts.
    CB_LLArray out;
    out.InsCString(1, T("\xE4"));
    EXPECT_EQ(Write(out, 2), Cat({{0, 0, 0, 1, 0, 0, 0, 3}, {0, 0, 0, 5, 0, 0, 0, 2, 0xE4, 0, 0, 0, 0, 1}, kEnd}));
}

TEST_F(ContainerStreamTest, TheRouterFlagReadsTheNextHeaderAsMacOnce)
{
    Bytes windows = Cat({{0, 0, 0, 1, 0, 0, 0, 2}, {0, 0, 0, 5, 0, 0, 0, 2, 0xE4, 0, 0, 0, 0, 1}, kEnd});

    // The router client sets the flag before it sends its command and again before it reads
    // the answer; writing the command leaves it set.
    gZIM_StreamFlags = 1;
    CB_LLArray command;
    command.AddInt32(1, 1);
    Write(command);
    EXPECT_EQ(gZIM_StreamFlags, 1);
    gZIM_StreamFlags = 1;
    ReadingStream answer(windows);
    ASSERT_EQ(answer.open, 1);
    EXPECT_EQ(answer.stream.GetFlags(), 1);
    EXPECT_EQ(gZIM_StreamFlags, 0);
    CB_LLArray a;
    a.ReadStream(answer.stream);
    EXPECT_STREQ(a.GetAsChar(1), "\xE4") << "read as Mac text: not converted";

    // One-shot: the next Windows stream is converted again.
    ReadingStream next(windows);
    EXPECT_EQ(next.stream.GetFlags(), 2);

    // Only a valid header uses it; the transform bit is kept.
    gZIM_StreamFlags = 1;
    ReadingStream refused(Cat({{0, 0, 0, 1, 0, 0, 0, 3}, kEnd}));
    EXPECT_EQ(refused.stream.GetFlags(), 3);
    EXPECT_EQ(gZIM_StreamFlags, 1);
    ReadingStream transformed(Cat({{0, 0, 0, 1, 0, 0, 0, 6}, kEnd}));
    EXPECT_EQ(transformed.stream.GetFlags(), 5);
    EXPECT_EQ(gZIM_StreamFlags, 0);
}

TEST_F(ContainerStreamTest, TheTransformLeavesTheHeaderPlainAndReadsBack)
{
    CB_LLArray a;
    a.AddInt32(7, 258);
    // Items and end marker through the transform (each byte rotated left by 3, then XOR A7).
    Bytes golden = {0, 0, 0, 1, 0, 0, 0, 5, 0xA7, 0xA7, 0xA7, 0xBF, 0xA7, 0xA7, 0xAF, 0xB7,
                    0xA7, 0xA7, 0xA7, 0x9F, 0xA7, 0xA7, 0xBF, 0xE8};
    EXPECT_EQ(Write(a, 4), golden);

    ReadingStream in(golden);
    ASSERT_EQ(in.open, 1);
    EXPECT_EQ(in.stream.GetFlags(), 5);
    CB_LLArray back;
    EXPECT_EQ(back.ReadStream(in.stream), 1);
    EXPECT_EQ(back.GetValue<long>(7, 0L), 258);

    // Every kind survives the transform, and a stream made with flag 4 reads its own header.
    CB_LLArray every;
    BuildEveryKind(every);
    CStreamHandle stream(4);
    ASSERT_EQ(stream.OpenWrite(gNoPath), 1);
    ASSERT_EQ(every.WriteStream(stream), 1);
    ASSERT_EQ(stream.doOpenRead(gNoPath), 1);
    CB_LLArray again;
    EXPECT_EQ(again.ReadStream(stream), 1);
    ExpectEveryKind(again);

    // The caller's bytes come back unchanged after a transformed write.
    unsigned char mine[] = {1, 2, 3};
    EXPECT_EQ(stream.StreamWrite(mine, 3), 1);
    EXPECT_EQ(Bytes(mine, mine + 3), (Bytes{1, 2, 3}));
    for (int b = 0; b < 256; ++b) {
        unsigned char one = static_cast<unsigned char>(b);
        CB_Stream::Encode(&one, 1);
        CB_Stream::Decode(&one, 1);
        ASSERT_EQ(one, b);
    }
}

TEST_F(ContainerStreamTest, RefusedHeadersAreRecordedAndTheReadingGoesOn)
{
    // Another version: its 4 bytes are all the header takes, the flags are not read and the
    // stream keeps its own. Refused flags: they become the stream's flags all the same.
    const Bytes windowsText = {0, 0, 0, 5, 0, 0, 0, 2, 0xE4, 0, 0, 0, 0, 5};
    struct Case {
        const char* name;
        Bytes bytes;
        long flagsAfter;
        short read;
        long items;
    };
    const Case cases[] = {
        {"version 2", Cat({{0, 0, 0, 2}, kInt32, kEnd}), 1, 1, 1},
        {"version 0", Cat({{0, 0, 0, 0}, kInt32, kEnd}), 1, 1, 1},
        {"Mac and Windows at once", Cat({{0, 0, 0, 1, 0, 0, 0, 3}, windowsText, kEnd}), 3, 1, 1},
        {"flags beyond 7 (append)", Cat({{0, 0, 0, 1, 0, 0, 0, 9}, kInt32, kEnd}), 9, 1, 1},
        // Bit 4 is among the flags: the plain items that follow are undone into no tag.
        {"negative flags", Cat({{0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF}, kInt32, kEnd}), -1, 0, 0},
    };
    for (const Case& c : cases) {
        ZIM_ClearError();
        ReadingStream in(c.bytes);
        EXPECT_EQ(in.open, 1) << c.name;
        EXPECT_EQ(ZIM_GetError(), kZIMErr_BadStream) << c.name;
        EXPECT_EQ(in.stream.GetFlags(), c.flagsAfter) << c.name;
        CB_LLArray a;
        EXPECT_EQ(a.ReadStream(in.stream), c.read) << c.name;
        EXPECT_EQ(a.Count(), c.items) << c.name;
    }

    // Flags 3 are refused, yet the texts behind them go through the Windows table.
    ReadingStream both(cases[2].bytes);
    CB_LLArray text;
    EXPECT_EQ(text.ReadStream(both.stream), 1);
    EXPECT_STREQ(text.GetAsChar(5), "\x8A");

    // Headers cut short are no refused headers: the medium holds nothing to read on from, and
    // opening fails (a file still being written must not read as an empty container).
    for (size_t n = 0; n < kHeader.size(); ++n) {
        ReadingStream in(Bytes(kHeader.begin(), kHeader.begin() + static_cast<long>(n)));
        EXPECT_EQ(in.open, 0) << n << " header bytes";
        CB_LLArray a;
        a.ReadStream(in.stream);
        EXPECT_EQ(a.Count(), 0) << n << " header bytes";
    }
}

TEST_F(ContainerStreamTest, TruncatedStreamsKeepTheWholeItemsReadBeforeTheCut)
{
    Bytes golden = kHeader;
    std::vector<size_t> ends = {golden.size()};
    for (const Bytes& item : kEveryKind) {
        golden.insert(golden.end(), item.begin(), item.end());
        ends.push_back(golden.size());
    }
    golden.insert(golden.end(), kEnd.begin(), kEnd.end());

    for (bool lends : kBothReads) {
        SCOPED_TRACE(lends ? "from the bytes" : "through the reads");
        for (size_t cut = kHeader.size(); cut < golden.size(); ++cut) {
            ZIM_ClearError();
            ReadingStream in(Bytes(golden.begin(), golden.begin() + static_cast<long>(cut)), lends);
            ASSERT_EQ(in.open, 1);
            CB_LLArray a;
            short result = a.ReadStream(in.stream);
            long whole = 0;
            bool atBoundary = false;
            for (size_t i = 1; i < ends.size(); ++i)
                if (ends[i] <= cut)
                    whole = static_cast<long>(i);
            for (size_t end : ends)
                atBoundary = atBoundary || end == cut;
            // The end of the medium ends the list between items; inside an item it is an error.
            EXPECT_EQ(result, atBoundary ? 1 : 0) << "cut at " << cut;
            EXPECT_EQ(a.Count(), whole) << "cut at " << cut;
            if (!atBoundary) {
                EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd) << "cut at " << cut;
            }
        }
    }
}

TEST_F(ContainerStreamTest, HostileLengthsAndTagsAreRefused)
{
    struct Case {
        const char* name;
        Bytes item;
        long error;
    };
    const Case cases[] = {
        {"text longer than the stream", {0, 0, 0, 5, 0x7F, 0xFF, 0xFF, 0xFF, 'a', 0}, kZIMErr_ReadBeyondEnd},
        {"text with a negative length", {0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0}, kZIMErr_BadStream},
        {"wide text longer than the stream", {0, 0, 0, 7, 0x7F, 0xFF, 0xFF, 0xFF, 'a', 0}, kZIMErr_ReadBeyondEnd},
        {"name longer than the stream", {0, 0, 1, 0xF4, 0, 0, 3, 0xE9, 0x10, 0, 0, 0, 'n', 0}, kZIMErr_ReadBeyondEnd},
        {"blob longer than the stream", {0, 0, 5, 0xDC, 0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3}, kZIMErr_ReadBeyondEnd},
        {"blob with a negative length", {0, 0, 5, 0xDC, 0x80, 0, 0, 0, 1, 2, 3}, kZIMErr_BadStream},
        {"tag 6", {0, 0, 0, 6, 0, 0, 0, 0}, kZIMErr_BadStream},
        {"tag 0", {0, 0, 0, 0, 0, 0, 0, 0}, kZIMErr_BadStream},
        {"tag -1", {0xFF, 0xFF, 0xFF, 0xFF}, kZIMErr_BadStream},
        {"unknown tag inside an array", {0, 0, 3, 0xE8, 0, 0, 0x07, 0xD0}, kZIMErr_BadStream},
    };
    for (const Case& c : cases) {
        for (bool lends : kBothReads) {
            SCOPED_TRACE(lends ? "from the bytes" : "through the reads");
            ZIM_ClearError();
            long live = qm_testing::LiveHandleCount();
            {
                ReadingStream in(Cat({kHeader, kInt32, c.item, kEnd}), lends);
                CB_LLArray a;
                EXPECT_EQ(a.ReadStream(in.stream), 0) << c.name;
                EXPECT_EQ(ZIM_GetError(), c.error) << c.name;
                EXPECT_EQ(a.Count(), 1) << c.name << ": the item before stays, the bad one is not kept";
                EXPECT_EQ(a.GetValue<long>(3, 0L), -2) << c.name;
            }
            EXPECT_EQ(qm_testing::LiveHandleCount(), live) << c.name;
        }
    }
}

TEST_F(ContainerStreamTest, NestingIsBoundedAt64Levels)
{
    auto nested = [](long levels) {
        Bytes out = kHeader;
        for (long i = 0; i < levels; ++i)
            out.insert(out.end(), {0, 0, 0x03, 0xE8});
        out.insert(out.end(), {0, 0, 0, 3, 0, 0, 0, 42, 0, 0, 0, 1});  // the innermost int32 1 = 42
        for (long i = 0; i < levels; ++i)
            out.insert(out.end(), {0, 0, 0x03, 0xE9, 0, 0, 0, 2});
        out.insert(out.end(), kEnd.begin(), kEnd.end());
        return out;
    };

    ReadingStream deepest(nested(kZIMStream_MaxNesting));
    CB_LLArray a;
    EXPECT_EQ(a.ReadStream(deepest.stream), 1);
    CB_LLArray* level = &a;
    for (long i = 0; i < kZIMStream_MaxNesting && level != nullptr; ++i)
        level = level->GetAsArray(2);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->GetValue<long>(1, 0L), 42);

    ZIM_ClearError();
    ReadingStream deeper(nested(kZIMStream_MaxNesting + 1));
    CB_LLArray b;
    EXPECT_EQ(b.ReadStream(deeper.stream), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_BadStream);
    EXPECT_EQ(b.Count(), 0);

    // A stream of nothing but array tags ends at the bound, not at the stack's end.
    Bytes flood = kHeader;
    for (int i = 0; i < 100000; ++i)
        flood.insert(flood.end(), {0, 0, 0x03, 0xE8});
    ReadingStream hostile(flood);
    CB_LLArray c;
    EXPECT_EQ(c.ReadStream(hostile.stream), 0);
    EXPECT_EQ(c.Count(), 0);

    // The reader can be used again afterwards: its depth count is back at the top.
    ReadingStream fine(nested(3));
    CB_LLArray d;
    EXPECT_EQ(d.ReadStream(fine.stream), 1);
}

TEST_F(ContainerStreamTest, MemoryReadsPastTheEndDeliverNothing)
{
    unsigned char three[] = {1, 2, 3};
    CTmpHandle block(three, 3);
    CStreamHandle stream(0);
    ASSERT_EQ(stream.Set(block), 1);
    unsigned char buffer[4] = {9, 9, 9, 9};
    EXPECT_EQ(stream.doRead(buffer, 4), 0);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ReadBeyondEnd);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{9, 9, 9, 9}));
    EXPECT_EQ(stream.GetPos(), 0);
    EXPECT_EQ(stream.doRead(buffer, 3), 1);
    EXPECT_EQ(stream.EOS(), 0);
    EXPECT_EQ(stream.doRead(buffer, 1), 0);
    EXPECT_EQ(stream.doRead(buffer, -1), 0);
    EXPECT_EQ(stream.doRead(buffer, 0), 1);

    // An unlinked item read from a cut stream reports the failure.
    ReadingStream cut(Cat({kHeader, {0, 0, 1}}));
    CX_LLInt32 item(cut.stream);
    EXPECT_EQ(item.IsReadFailed(), 1);
    EXPECT_EQ(item.GetOwner(), nullptr);
}

TEST_F(ContainerStreamTest, TheMemoryMediumAppendsAndRereads)
{
    CB_LLArray a;
    a.AddInt32(7, 258);
    const Bytes items = {0, 0, 0, 3, 0, 0, 1, 2, 0, 0, 0, 7};
    CStreamHandle stream(0);
    ASSERT_EQ(stream.OpenWrite(gNoPath), 1);
    EXPECT_EQ(a.WriteStream(stream), 1);
    EXPECT_EQ(stream.SetPos(0), 1);
    EXPECT_EQ(a.WriteStream(stream), 1) << "writes append whatever the position";
    EXPECT_EQ(BytesOf(stream), Cat({kHeader, items, kEnd, items, kEnd}));

    // Reopened for reading it rereads its own bytes from the start; reading appends.
    ASSERT_EQ(stream.doOpenRead(gNoPath), 1);
    CB_LLArray b;
    b.AddInt16(1, 1);
    EXPECT_EQ(b.ReadStream(stream), 1);
    EXPECT_EQ(b.ReadStream(stream), 1);
    EXPECT_EQ(b.Count(), 3);
    EXPECT_EQ(b.GetItem(1)->GetType(), kZIMTag_Int16);

    // A copy takes bytes and position; closing frees the bytes.
    ASSERT_EQ(stream.doOpenRead(gNoPath), 1);
    CStreamHandle copy(stream);
    EXPECT_EQ(copy.GetPos(), 8);
    EXPECT_EQ(BytesOf(copy), BytesOf(stream));
    CB_LLArray c(copy);
    EXPECT_EQ(c.GetValue<long>(7, 0L), 258);
    EXPECT_EQ(stream.StreamClose(), 1);
    EXPECT_EQ(stream.Get_OS_Handle(), nullptr);
    EXPECT_EQ(stream.EOS(), 0);
}

TEST_F(ContainerStreamTest, TheHandleFormHoldsTheWholeStream)
{
    CB_LLArray a;
    BuildEveryKind(a);
    COS_Handle block;
    EXPECT_EQ(block.SetBytesFrom_CB_LLArray(&a), 1);
    Bytes golden = Cat({kHeader, Cat({kInt16, kUint16, kInt32, kUint32, kText, kWide, kResArray, kArray, kBlob,
                                      kRect32, kRectFix}),
                        kEnd});
    ASSERT_EQ(block.GetSize(), static_cast<long>(golden.size()));
    EXPECT_EQ(memcmp(block.Lock(), golden.data(), golden.size()), 0);

    CB_LLArray* back = block.GetBytesAs_CB_LLArray();
    ASSERT_NE(back, nullptr);
    ExpectEveryKind(*back);
    delete back;
    block.Free();

    EXPECT_EQ(block.SetBytesFrom_CB_LLArray(nullptr), 0);

    struct Case {
        const char* name;
        Bytes bytes;
    };
    const Case refused[] = {
        {"a cut item", Cat({kHeader, {0, 0, 0, 3, 0, 0}})},
        {"an unknown tag", Cat({kHeader, {0, 0, 0, 6}})},
    };
    for (const Case& c : refused) {
        CTmpHandle bad(const_cast<unsigned char*>(c.bytes.data()), static_cast<long>(c.bytes.size()));
        EXPECT_EQ(bad.GetBytesAs_CB_LLArray(), nullptr) << c.name;
    }

    // Neither an empty block nor a refused header is a refused block: what follows is read.
    CTmpHandle empty;
    std::unique_ptr<CB_LLArray> none(empty.GetBytesAs_CB_LLArray());
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->Count(), 0);
    Bytes otherVersion = Cat({{0, 0, 0, 9}, kInt32, kEnd});
    CTmpHandle other(otherVersion.data(), static_cast<long>(otherVersion.size()));
    std::unique_ptr<CB_LLArray> read(other.GetBytesAs_CB_LLArray());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetValue<long>(3, 0L), -2);
}

TEST_F(ContainerStreamTest, TextPayloadsOfTheStream)
{
    CStreamHandle stream(0);
    ASSERT_EQ(stream.OpenWrite(gNoPath), 1);
    EXPECT_EQ(stream.WriteCString(T("hi")), 1);
    CString s(T(""));
    EXPECT_EQ(stream.WriteCString(s), 1);
    EXPECT_EQ(stream.WriteInt32(-2), 1);
    EXPECT_EQ(stream.Fprintf(T("%ld-%s"), 5L, "x"), 1);
    EXPECT_EQ(BytesOf(stream), Cat({kHeader, {0, 0, 0, 3, 'h', 'i', 0}, {0, 0, 0, 1, 0}, {0xFF, 0xFF, 0xFF, 0xFE},
                                    {0, 0, 0, 4, '5', '-', 'x', 0}}));

    ASSERT_EQ(stream.doOpenRead(gNoPath), 1);
    CString text;
    long n = 0;
    EXPECT_EQ(stream.ReadCString(text), 1);
    EXPECT_STREQ(text.Get(), "hi");
    EXPECT_EQ(stream.ReadCString(text), 1);
    EXPECT_STREQ(text.Get(), "");
    EXPECT_EQ(stream.ReadInt32(n), 1);
    EXPECT_EQ(n, -2);
    EXPECT_EQ(stream.ReadCString(text), 1);
    EXPECT_STREQ(text.Get(), "5-x");
    text.Set(T("kept"));
    EXPECT_EQ(stream.ReadCString(text), 0) << "nothing left";
    EXPECT_STREQ(text.Get(), "kept");
}

// Items read from a stream share their memory with the rest of what was read; each must
// still live on its own: moved to another container, outliving the one it was read into,
// and deleted on another thread.
TEST_F(ContainerStreamTest, ItemsReadTogetherLiveAndDieOneByOne)
{
    CB_LLArray source;
    std::vector<unsigned short> wide = U(u"wide \u00E9");
    for (long i = 0; i < 3000; ++i) {
        source.AddInt32(i * 10, i);
        source.InsCString(i * 10 + 1, T("text of an item"));
        source.InsCWString(i * 10 + 2, wide.data());
    }
    Bytes bytes = Write(source);

    CB_LLArray kept;
    {
        ReadingStream in(bytes);
        ASSERT_EQ(in.open, 1);
        auto* read = new CB_LLArray;
        ASSERT_EQ(read->ReadStream(in.stream), 1);
        // Every third item moves to another container before the one read into is dropped.
        long moved = 0;
        for (CB_LLItem* item = read->GetFirst(); item != nullptr;) {
            CB_LLItem* next = item->GetNext();
            if (static_cast<CX_LLTypeBase*>(item)->GetID() % 10 == 1) {
                item->AddThisAsLastItem(&kept);
                ++moved;
            }
            item = next;
        }
        EXPECT_EQ(moved, 3000);
        delete read;
    }
    // New items made after the read do not disturb the moved ones.
    CB_LLArray later;
    for (long i = 0; i < 3000; ++i)
        later.InsCString(i, T("a later text of the same size"));
    long count = 0;
    for (CB_LLItem* item = kept.GetFirst(); item != nullptr; item = item->GetNext(), ++count) {
        auto* text = static_cast<CX_LLCString*>(item);
        ASSERT_STREQ(text->GetPayload()->Get()->Get(), "text of an item");
    }
    EXPECT_EQ(count, 3000);

    // A container read on this thread and dropped on another.
    ReadingStream again(bytes);
    ASSERT_EQ(again.open, 1);
    auto* read = new CB_LLArray;
    ASSERT_EQ(read->ReadStream(again.stream), 1);
    std::thread([read] { delete read; }).join();
    EXPECT_STREQ(kept.GetAsChar(1), "text of an item");
}
