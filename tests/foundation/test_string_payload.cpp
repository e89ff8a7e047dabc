// CString's stream payload: the golden bytes, reading back, and truncated or hostile counts
// that must give an error code without a large allocation or a read past the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UString.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "qm_test_support.h"

namespace {

// PayloadSize has to be exact: the buffer gets just that many bytes and WritePayload must report
// having filled them. For "ab" that is 4 bytes of count, 2 of text and 1 terminator, 7 in all.
std::vector<unsigned char> Payload(CString& s)
{
    std::vector<unsigned char> out(static_cast<size_t>(s.PayloadSize()));
    long written = 0;
    EXPECT_EQ(s.WritePayload(out.data(), static_cast<long>(out.size()), written), 0);
    EXPECT_EQ(written, static_cast<long>(out.size()));
    return out;
}

}  // namespace

TEST(StringPayload, WritesABigEndianCountThatIncludesTheTerminator)
{
    CString ab(T("ab"));
    EXPECT_EQ(Payload(ab), (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x00}));
    // An empty string still writes its terminator, so its count is 1 and its payload 5 bytes long.
    CString empty;
    EXPECT_EQ(Payload(empty), (std::vector<unsigned char>{0x00, 0x00, 0x00, 0x01, 0x00}));

    // 300 characters and the terminator need a second count byte: 0x01 * 256 + 0x2D = 301. A wrong
    // byte order would show here.
    std::string text(300, 'q');
    CString big(text.data());
    std::vector<unsigned char> bytes = Payload(big);
    EXPECT_EQ(bytes[2], 0x01);
    EXPECT_EQ(bytes[3], 0x2D) << "301 = 0x12D";

    // One byte less than the 7 that "ab" needs. The 99 shows that written is reset on failure.
    unsigned char small[6];
    long written = 99;
    EXPECT_EQ(ab.WritePayload(small, sizeof small, written), kZIMErr_ParamErr);
    EXPECT_EQ(written, 0);
}

TEST(StringPayload, ReadsBackWhatWasWrittenAndReportsTheBytesUsed)
{
    // The two 0xEE bytes belong to whatever follows in the stream. consumed stops at 4 + 3 = 7, so
    // a reader can go on from there.
    const unsigned char in[] = {0x00, 0x00, 0x00, 0x03, 0x61, 0x62, 0x00, 0xEE, 0xEE};
    CString s(T("previous"));
    long consumed = 0;
    EXPECT_EQ(s.ReadPayload(in, sizeof in, consumed, 0), 0);
    EXPECT_STREQ(s.Get(), "ab");
    EXPECT_EQ(consumed, 7);

    // The last argument 1 asks for the conversion from Windows: 0xE4 becomes 0x8A, 0xDF becomes
    // 0xA7, and the ASCII 'x' stays.
    const unsigned char windows[] = {0x00, 0x00, 0x00, 0x04, 0xE4, 'x', 0xDF, 0x00};
    EXPECT_EQ(s.ReadPayload(windows, sizeof windows, consumed, 1), 0);
    EXPECT_STREQ(s.Get(), "\x8Ax\xA7") << "German letters written on Windows become Mac Roman";

    // The count covers the two letters alone, so the terminator has to come from the string. A
    // count of 0 is accepted as well and uses up just the 4 count bytes.
    const unsigned char unterminated[] = {0x00, 0x00, 0x00, 0x02, 'o', 'k'};
    EXPECT_EQ(s.ReadPayload(unterminated, sizeof unterminated, consumed, 0), 0);
    EXPECT_STREQ(s.Get(), "ok");
    const unsigned char zero[] = {0x00, 0x00, 0x00, 0x00};
    EXPECT_EQ(s.ReadPayload(zero, sizeof zero, consumed, 0), 0);
    EXPECT_STREQ(s.Get(), "");
    EXPECT_EQ(consumed, 4);
}

TEST(StringPayload, TruncatedOrHostileCountsAreRefusedAndChangeNothing)
{
    struct HostileCase {
        const char* name;
        std::vector<unsigned char> bytes;
        short want;
    };
    // A count with the top bit set is a bad stream whatever follows. A count up to 0x7FFFFFFF is
    // compared with the bytes that are left, so two gigabytes is merely too long for its input.
    const HostileCase cases[] = {
        {"no count", {}, kZIMErr_ReadBeyondEnd},
        {"half a count", {0x00, 0x00}, kZIMErr_ReadBeyondEnd},
        {"count past the end", {0x00, 0x00, 0x00, 0x05, 'a', 'b'}, kZIMErr_ReadBeyondEnd},
        {"two gigabytes", {0x7F, 0xFF, 0xFF, 0xFF, 'a'}, kZIMErr_ReadBeyondEnd},
        {"negative as 32 bits", {0x80, 0x00, 0x00, 0x01, 'a'}, kZIMErr_BadStream},
        {"all ones", {0xFF, 0xFF, 0xFF, 0xFF}, kZIMErr_BadStream},
    };
    // Taken before the loop. The string of a case is destroyed at the end of its round, so the
    // number must be the same again afterwards.
    long handles = qm_testing::LiveHandleCount();
    for (const auto& c : cases) {
        CString s(T("kept"));
        long consumed = 99;
        EXPECT_EQ(s.ReadPayload(c.bytes.data(), static_cast<long>(c.bytes.size()), consumed, 0), c.want) << c.name;
        EXPECT_EQ(consumed, 0) << c.name;
        EXPECT_STREQ(s.Get(), "kept") << c.name;
        // The 4 letters of "kept" and the terminator.
        EXPECT_EQ(s.GetSize(), 5) << c.name << ": no storage was grown";
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);

    long count = 0;
    // The count is 0x1000 = 4096. The second argument is the number of bytes behind the count, so
    // 4095 is one too few and 4096 just fits.
    const unsigned char header[] = {0x00, 0x00, 0x10, 0x00};
    EXPECT_EQ(CString::ReadPayloadCount(header, 4095, count), kZIMErr_ReadBeyondEnd);
    EXPECT_EQ(CString::ReadPayloadCount(header, 4096, count), 0);
    EXPECT_EQ(count, 4096);
}

TEST(StringPayload, AFailedAllocationLeavesTheTextAsItWas)
{
    // The count 0x100 asks for 256 bytes, far more than "kept" occupies, so reading has to
    // allocate.
    std::vector<unsigned char> in = {0x00, 0x00, 0x01, 0x00};
    in.resize(4 + 256, 'z');
    CString s(T("kept"));
    long consumed = 0;
    // Set after s is built, so that the failure hits the growth inside ReadPayload and not the
    // constructor.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(s.ReadPayload(in.data(), static_cast<long>(in.size()), consumed, 0), kZIMErr_OutOfMemory);
    qm_testing::FailNextAllocations(0);
    EXPECT_STREQ(s.Get(), "kept");
}
