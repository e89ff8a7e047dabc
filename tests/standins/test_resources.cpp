// test_resources.cpp — the Resource Manager stand-in: the file format against golden bytes,
// the chain of open files, changing and writing resources, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"

namespace {

// Type codes are written as numbers with the first character in the top byte: 'T' is 0x54, and
// 'STR ' ends in 0x20, the space that pads it to four characters.
constexpr ResType kTEST = 0x54455354;  // 'TEST'
constexpr ResType kSTR = 0x53545220;   // 'STR '
constexpr ResType kPICT = 0x50494354;  // 'PICT'
constexpr SInt8 kReadOnly = 1;
constexpr SInt8 kReadWrite = 3;

typedef std::vector<uint8_t> Bytes;

// Writes the most significant byte first, whatever the host's byte order: 256 becomes 00 00 01 00.
void Put32(Bytes& b, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(uint8_t(v >> shift));
}
void Put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Drops the top eight bits of v. It fills the three-byte data offset that shares four bytes with
// the attributes in a reference entry.
void Put24(Bytes& b, uint32_t v)
{
    b.push_back(uint8_t(v >> 16));
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
// Adds neither a length byte nor a terminator; where the format wants a length, the caller writes
// it first.
void PutText(Bytes& b, const char* text)
{
    b.insert(b.end(), text, text + strlen(text));
}

// A null handle becomes "<null>", so a failed lookup shows as a text mismatch instead of a crash.
std::string Text(Handle h)
{
    return h == nullptr ? "<null>" : std::string(*h, static_cast<size_t>(GetHandleSize(h)));
}

// The block holds the characters without a terminator, so "" gives a block of size 0. The test
// owns the handle until AddResource accepts it.
Handle HandleWith(const char* text)
{
    Handle h = NewHandle(static_cast<Size>(strlen(text)));
    memcpy(*h, text, strlen(text));
    return h;
}

// Each test gets a fresh folder and ends with every resource file closed and no block left.
class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qm_resources_", "/tmp"));
        mDir = mFolder.Path();
        // The leak check compares against this starting count, so handles that were already alive
        // do not matter.
        mLive = qm_testing::LiveHandleCount();
    }
    void TearDown() override
    {
        // Files are closed before the count, because resources still loaded in them would
        // otherwise be taken for leaks. Tests may therefore end with files open.
        qm_testing::CloseAllResFiles();
        // Cancels a simulated allocation failure that a test set up but did not use, so it cannot
        // hit the next test.
        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive);
        mFolder.Remove();
    }
    std::string PathOf(const char* name) { return mDir + "/" + name; }
    Bytes ReadFile(const std::string& path)
    {
        std::string bytes = qm_test::ReadFileBytes(path);
        return Bytes(bytes.begin(), bytes.end());
    }
    void WriteFile(const std::string& path, const Bytes& bytes)
    {
        qm_test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
    }
    // A new resource file holding the given (type, id, text) resources, closed again.
    std::string MakeFile(const char* name, std::vector<std::pair<ResType, std::pair<ResID, const char*>>> items)
    {
        std::string path = PathOf(name);
        EXPECT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
        short ref = QMOpenResFileAtPath(path.c_str(), kReadWrite);
        EXPECT_GT(ref, 0);
        // Each new handle passes to the open file, so nothing is disposed of here. The order of
        // the items is the order in which they are added.
        for (auto& item : items)
            AddResource(HandleWith(item.second.second), item.first, item.second.first, nullptr);
        // There is no separate update call: closing the file is what writes the added resources
        // out.
        CloseResFile(ref);
        EXPECT_EQ(ResError(), noErr);
        return path;
    }

    qm_test::TempFolder mFolder;
    std::string mDir;  // mFolder's path
    long mLive = 0;
};

// The 16-byte header: data offset, map offset, data length, map length.
void PutHeader(Bytes& b, uint32_t dataLen, uint32_t mapLen)
{
    // Data always starts at 256 and the map follows it directly. With 11 bytes of data the map
    // offset is 267.
    Put32(b, 256);
    Put32(b, 256 + dataLen);
    Put32(b, dataLen);
    Put32(b, mapLen);
}

// An empty map: header copy, next-map handle, file reference, attributes, type list
// offset 28, name list offset 30, type count minus one = 0xFFFF.
Bytes EmptyFileGolden()
{
    Bytes b;
    PutHeader(b, 0, 30);
    // Pads the 16 header bytes with zeros up to 256. As there is no data, the map begins right
    // there.
    b.resize(256, 0);
    PutHeader(b, 0, 30);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 28);
    // The map is 16 + 4 + 5 * 2 = 30 bytes long, so a name list at 30 starts at the map's end and
    // is empty.
    Put16(b, 30);
    // Counts are stored minus one, so zero types wraps round to 0xFFFF in 16 bits.
    Put16(b, 0xFFFF);
    return b;
}

}  // namespace

TEST_F(ResourcesTest, CreatedFileIsAnEmptyResourceFile)
{
    std::string path = PathOf("empty.rsrc");
    ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
    EXPECT_EQ(ReadFile(path), EmptyFileGolden());
    EXPECT_EQ(QMCreateResFileAtPath(path.c_str()), -48) << "an existing file is never overwritten";

    short ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(CurResFile(), ref);
    EXPECT_EQ(Count1Types(), 0);
}

TEST_F(ResourcesTest, WrittenFileMatchesTheFormatByteForByte)
{
    std::string path = PathOf("golden.rsrc");
    ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
    short ref = QMOpenResFileAtPath(path.c_str(), kReadWrite);
    ASSERT_GT(ref, 0);
    Handle test = HandleWith("abc");
    // The names are Pascal strings with the length in front. The \x02 escape ends at 'H' because
    // that is not a hex digit; a name starting with A to F would be swallowed by it.
    AddResource(test, kTEST, 128, (ConstStr255Param) "\x02Hi");
    ASSERT_EQ(ResError(), noErr);
    SetResAttrs(test, resPurgeable);
    // Covers the edge values in one resource: no data, a negative ID and an empty name, which must
    // be stored as "no name" and not as a name of length 0.
    AddResource(HandleWith(""), kSTR, -1, (ConstStr255Param) "");
    ASSERT_EQ(ResError(), noErr);
    // The file is compared while still open, so this call alone must bring the disk up to date.
    UpdateResFile(ref);
    ASSERT_EQ(ResError(), noErr);

    // Data area: each block is its 4-byte length and its bytes, 'TEST' first.
    Bytes data;
    // The data area comes to 4 + 3 + 4 = 11 bytes, the length given in both headers. The second
    // block starts at 4 + 3 = 7.
    Put32(data, 3);
    PutText(data, "abc");
    Put32(data, 0);
    // Map: 28-byte map header, type list, reference lists, name list.
    const uint32_t typeList = 2 + 2 * 8, nameListOffset = 28 + typeList + 2 * 12;
    // The type list takes 2 + 2 * 8 = 18 bytes and the two references 24, so names start at 28 +
    // 18 + 24 = 70. The one name adds 3 bytes, for a map of 73.
    Bytes map;
    PutHeader(map, 11, nameListOffset + 3);
    Put32(map, 0);               // next map
    Put16(map, 0);               // file reference
    Put16(map, 0);               // map attributes
    Put16(map, 28);              // type list offset
    Put16(map, nameListOffset);  // name list offset
    Put16(map, 1);               // two types, stored minus one
    Put32(map, kTEST);
    Put16(map, 0);               // one resource, minus one
    // Measured from the start of the type list, not of the map: 18 here, and 18 + 12 = 30 for the
    // second type.
    Put16(map, typeList);        // its reference list, from the type list
    Put32(map, kSTR);
    Put16(map, 0);
    Put16(map, typeList + 12);
    Put16(map, 128);             // 'TEST' 128
    Put16(map, 0);               // name at offset 0
    map.push_back(resPurgeable);
    Put24(map, 0);               // data at offset 0
    Put32(map, 0);
    Put16(map, 0xFFFF);          // 'STR ' -1
    Put16(map, 0xFFFF);          // no name
    map.push_back(0);
    Put24(map, 7);
    Put32(map, 0);
    map.push_back(2);
    PutText(map, "Hi");

    Bytes want;
    PutHeader(want, 11, static_cast<uint32_t>(map.size()));
    want.resize(256, 0);
    want.insert(want.end(), data.begin(), data.end());
    want.insert(want.end(), map.begin(), map.end());
    EXPECT_EQ(ReadFile(path), want);
}

TEST_F(ResourcesTest, ReopenedFileGivesBackResourcesNamesAndAttributes)
{
    // The 'PICT' is added between the two 'TEST' resources, so the checks after reopening show
    // that resources are grouped by type.
    std::string path = MakeFile("round.rsrc", {{kTEST, {1, "one"}}, {kPICT, {5, "pict"}}, {kTEST, {2, "two"}}});
    short ref = QMOpenResFileAtPath(path.c_str(), kReadWrite);
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kTEST, 2);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(Text(h), "two");
    // Neither this nor the attribute change is followed by ChangedResource; the update is expected
    // to write both all the same. The name goes first because a protected resource refuses a new
    // name.
    SetResInfo(h, 2, (ConstStr255Param) "\x05Named");
    SetResAttrs(h, resProtected);
    UpdateResFile(ref);
    CloseResFile(ref);

    ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    ASSERT_GT(ref, 0);
    EXPECT_EQ(Count1Types(), 2);
    EXPECT_EQ(Count1Resources(kTEST), 2);
    ResType second = 0;
    // Indexes start at 1, so 2 asks for the second type. 'PICT' comes there because 'TEST' was
    // added first.
    Get1IndType(&second, 2);
    EXPECT_EQ(second, kPICT);
    h = Get1Resource(kTEST, 2);
    ASSERT_NE(h, nullptr);
    Str255 name;
    ResID id = 0;
    ResType type = 0;
    GetResInfo(h, &id, &type, name);
    EXPECT_EQ(id, 2);
    EXPECT_EQ(type, kTEST);
    // name[0] is the length and the characters start at name + 1, without a terminator to rely on.
    EXPECT_EQ(std::string((char*)name + 1, name[0]), "Named");
    EXPECT_EQ(GetResAttrs(h), resProtected);
    EXPECT_EQ(Text(Get1IndResource(kTEST, 1)), "one");
    EXPECT_EQ(Text(Get1Resource(kPICT, 5)), "pict");
    EXPECT_EQ(Get1Resource(kPICT, 6), nullptr);
    EXPECT_EQ(ResError(), resNotFound);
}

TEST_F(ResourcesTest, OneFileLookupStaysInTheCurrentFileAndTheChainSearchGoesDown)
{
    // ID 1 is in both files, 9 just in the low one and 7 just in the high one, so the text found
    // tells which file answered.
    std::string lowPath = MakeFile("low.rsrc", {{kTEST, {1, "low"}}, {kTEST, {9, "only low"}}});
    std::string highPath = MakeFile("high.rsrc", {{kTEST, {1, "high"}}, {kTEST, {7, "only high"}}});
    short low = QMOpenResFileAtPath(lowPath.c_str(), kReadOnly);
    short high = QMOpenResFileAtPath(highPath.c_str(), kReadOnly);
    ASSERT_GT(low, 0);
    ASSERT_GT(high, 0);
    // Opening a file that is already open makes it current again but does not move it: high stays
    // above it in the chain, as the searches below show.
    EXPECT_EQ(QMOpenResFileAtPath(lowPath.c_str(), kReadOnly), low) << "an open file keeps its number";
    EXPECT_EQ(CurResFile(), low);

    UseResFile(high);
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "high");
    EXPECT_EQ(Get1Resource(kTEST, 9), nullptr) << "the one-file lookup never leaves the current file";
    EXPECT_EQ(ResError(), resNotFound);
    // The search starts at the current file, high, misses there and goes on down to low.
    EXPECT_EQ(Text(GetResource(kTEST, 9)), "only low");

    UseResFile(low);
    EXPECT_EQ(Text(GetResource(kTEST, 1)), "low");
    EXPECT_EQ(GetResource(kTEST, 7), nullptr) << "files opened later are above, not searched";

    // A number that belongs to no open file sets the error and leaves the current file as it was.
    UseResFile(12345);
    EXPECT_EQ(ResError(), resFNotFound);
    EXPECT_EQ(CurResFile(), low);

    UseResFile(high);
    CloseResFile(high);
    EXPECT_EQ(CurResFile(), low) << "closing the current file makes the one below current";
    // low was opened twice yet counts once, so a repeated open adds no second entry.
    EXPECT_EQ(qm_testing::OpenResFileCount(), 1);
}

TEST_F(ResourcesTest, OnlyChangedResourcesAreWritten)
{
    std::string path = MakeFile("edit.rsrc", {{kTEST, {1, "one"}}, {kTEST, {2, "two"}}, {kTEST, {3, "three"}}});
    short ref = QMOpenResFileAtPath(path.c_str(), kReadWrite);
    Handle one = Get1Resource(kTEST, 1);
    Handle two = Get1Resource(kTEST, 2);
    Handle three = Get1Resource(kTEST, 3);
    ASSERT_TRUE(one && two && three);

    memcpy(*one, "ONE", 3);  // not marked changed: stays as it is on disk
    // The block grows from 3 to 6 bytes before the copy. Resizing may move it, so *two is read
    // again afterwards and no earlier pointer is kept.
    SetHandleSize(two, 6);
    memcpy(*two, "longer", 6);
    ChangedResource(two);
    WriteResource(two);
    ASSERT_EQ(ResError(), noErr);
    RemoveResource(three);
    ASSERT_EQ(ResError(), noErr);
    EXPECT_EQ(Text(three), "three") << "a removed resource's block stays with the caller";
    // After the removal the file no longer disposes of this block. Without this call the count in
    // TearDown would be one too high.
    DisposeHandle(three);
    CloseResFile(ref);

    ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "one");
    EXPECT_EQ(Text(Get1Resource(kTEST, 2)), "longer");
    EXPECT_EQ(Get1Resource(kTEST, 3), nullptr);
}

TEST_F(ResourcesTest, ReleasedChangesAreKeptAndDetachedBlocksBelongToTheCaller)
{
    std::string path = MakeFile("release.rsrc", {{kTEST, {1, "one"}}, {kTEST, {2, "two"}}});
    short ref = QMOpenResFileAtPath(path.c_str(), kReadWrite);
    Handle one = Get1Resource(kTEST, 1);
    memcpy(*one, "uno", 3);
    ChangedResource(one);
    DetachResource(one);
    EXPECT_EQ(ResError(), resAttrErr) << "a changed resource cannot be detached";
    // Releasing gives up the block but not the change: "uno" must still reach the disk, as the
    // last check of this test shows.
    ReleaseResource(one);
    EXPECT_EQ(ResError(), noErr);
    // The handle no longer stands for a resource after the first release, so a second one is
    // refused with resNotFound.
    ReleaseResource(one);
    EXPECT_EQ(ResError(), resNotFound);

    Handle two = Get1Resource(kTEST, 2);
    DetachResource(two);
    EXPECT_EQ(ResError(), noErr);
    // The resource is still in the file, so asking again loads a new block. That one belongs to
    // the file; just the detached one is disposed of here.
    Handle again = Get1Resource(kTEST, 2);
    EXPECT_NE(again, two) << "a detached block is no longer the resource";
    DisposeHandle(two);
    UpdateResFile(ref);
    CloseResFile(ref);

    ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "uno");
}

TEST_F(ResourcesTest, ReadOnlyFilesRefuseChanges)
{
    std::string path = MakeFile("ro.rsrc", {{kTEST, {1, "one"}}});
    // Kept to show that neither the refused calls nor closing the file alters a single byte on
    // disk.
    Bytes before = ReadFile(path);
    short ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    Handle h = Get1Resource(kTEST, 1);
    ChangedResource(h);
    EXPECT_EQ(ResError(), resAttrErr);
    RemoveResource(h);
    EXPECT_EQ(ResError(), rmvResFailed);
    Handle added = HandleWith("x");
    AddResource(added, kTEST, 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    // A refused AddResource does not take the handle over, so the test has to dispose of it, here
    // and for the system file below.
    DisposeHandle(added);
    CloseResFile(ref);
    EXPECT_EQ(ReadFile(path), before);

    // The system file at the bottom of the chain takes nothing either.
    UseResFile(kSystemResFile);
    added = HandleWith("x");
    AddResource(added, kTEST, 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
    DisposeHandle(added);
}

// A file opened read-only is not read whole: its map comes first, each resource's bytes
// when the resource is loaded, and a file cut short by someone else meanwhile gives an error
// rather than a crash or bytes that are not there.
TEST_F(ResourcesTest, ReadOnlyFileReadsEachResourceWhenItIsLoaded)
{
    // At 307200 bytes, one picture is far over the 65536 allowed below, so loading one too early
    // breaks the limit. The different first and last characters reveal bytes that are shifted or
    // cut off.
    std::string big(300 * 1024, 'p');
    big.front() = '<';
    big.back() = '>';
    std::string path = MakeFile("lazy.rsrc", {{kTEST, {1, "one"}}, {kPICT, {1, big.c_str()}},
                                              {kPICT, {2, big.c_str()}}, {kSTR, {5, "five"}}});
    // The counter is a running total, so the test works with differences from this value.
    unsigned long long start = qm_testing::ResourceFileBytesRead();
    short ref = QMOpenResFileAtPath(path.c_str(), kReadOnly);
    ASSERT_GT(ref, 0);
    EXPECT_LT(qm_testing::ResourceFileBytesRead() - start, 64u * 1024) << "opening reads the map only";
    EXPECT_EQ(Count1Resources(kPICT), 2);
    // This resource was added after both pictures, so reading the file from the front up to it
    // would break the limit.
    EXPECT_EQ(Text(Get1Resource(kSTR, 5)), "five");
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "one");
    EXPECT_LT(qm_testing::ResourceFileBytesRead() - start, 64u * 1024) << "small resources read alone";
    EXPECT_EQ(Text(Get1Resource(kPICT, 1)), big);
    EXPECT_EQ(ResError(), noErr);

    // Cut the file short behind the open file's back: the picture not yet loaded is gone,
    // the loaded ones stay, and closing works.
    Bytes bytes = ReadFile(path);
    // The file has 614781 bytes, so 307390 remain. With the data in the order it was added, the
    // second picture starts at 256 + 7 + 307204 = 307467, beyond the cut.
    bytes.resize(bytes.size() / 2);
    WriteFile(path, bytes);
    EXPECT_EQ(Get1Resource(kPICT, 2), nullptr);
    // The error is not resNotFound: the map, read at opening, still lists the picture, but its
    // bytes can no longer be read.
    EXPECT_EQ(ResError(), -39);
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "one");
    CloseResFile(ref);
    EXPECT_EQ(ResError(), noErr);
    EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
}

TEST_F(ResourcesTest, AddResourceTakesOnlyPlainHandles)
{
    std::string path = MakeFile("add.rsrc", {{kTEST, {1, "one"}}});
    // Opening makes the file current, so the one-file lookup below needs no reference number.
    // TearDown closes it.
    QMOpenResFileAtPath(path.c_str(), kReadWrite);
    Handle h = Get1Resource(kTEST, 1);
    AddResource(h, kTEST, 2, nullptr);
    EXPECT_EQ(ResError(), addResFailed) << "already a resource";
    AddResource(nullptr, kTEST, 3, nullptr);
    EXPECT_EQ(ResError(), addResFailed);
}

TEST_F(ResourcesTest, MissingEmptyAndDamagedFilesDoNotOpen)
{
    EXPECT_EQ(QMOpenResFileAtPath((mDir + "/absent").c_str(), kReadOnly), -1);
    EXPECT_EQ(ResError(), -43);
    std::string empty = PathOf("zero");
    WriteFile(empty, Bytes());
    EXPECT_EQ(QMOpenResFileAtPath(empty.c_str(), kReadOnly), -1);
    EXPECT_EQ(ResError(), -39);
    std::string junk = PathOf("junk");
    // 64 bytes are enough for a whole header, so the file fails for what the header says and not
    // for being too short as the empty one does.
    WriteFile(junk, Bytes(64, 0xFF));
    EXPECT_EQ(QMOpenResFileAtPath(junk.c_str(), kReadOnly), -1);
    EXPECT_EQ(ResError(), mapReadErr);
    EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
}

namespace {

// A valid file image with one 'TEST' 1 resource named "n" holding "abc", assembled here so
// that single fields can be broken below.
Bytes OneResourceImage()
{
    Bytes b;
    // The data is 4 + 3 = 7 bytes and the map 52: header 28, type count 2, one type 8, one
    // reference 12, name 2. The whole image is 256 + 7 + 52 = 315 bytes.
    PutHeader(b, 7, 28 + 2 + 8 + 12 + 2);
    b.resize(256, 0);
    Put32(b, 3);
    PutText(b, "abc");
    PutHeader(b, 7, 52);
    Put32(b, 0);
    Put16(b, 0);
    Put16(b, 0);
    Put16(b, 28);
    // 28 + 10 + 12 = 50, the place of the name's length byte within the map.
    Put16(b, 50);
    Put16(b, 0);
    Put32(b, kTEST);
    Put16(b, 0);
    // The reference list follows the 2-byte count and the one 8-byte type entry, so it starts 10
    // bytes into the type list.
    Put16(b, 10);
    Put16(b, 1);
    Put16(b, 0);
    b.push_back(0);
    Put24(b, 0);
    Put32(b, 0);
    b.push_back(1);
    b.push_back('n');
    return b;
}

// Overwrites bytes in place, so the image keeps its size and its other fields. All four bytes from
// at onwards must lie inside it.
void Poke32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = uint8_t(v >> (24 - 8 * i));
}
void Poke16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}

// The damage is a plain function pointer, which a lambda can become as long as it captures
// nothing.
struct DamageCase {
    const char* what;
    void (*damage)(Bytes&);
};
constexpr size_t kMap = 263;  // map offset in OneResourceImage
// Several cases go just one step too far: a map length of 53 for 52, a data length of 4 with 3
// bytes there, and name offset 2, which is 50 + 2 = 52, the map's end. In the map, the type count
// is at 28, the type entry at 30, the reference at 38 and the name at 50. The 5 at 43 is the top
// byte of the data offset, making it 0x050000.
const DamageCase kDamages[] = {
    {"map beyond the end", [](Bytes& b) { Poke32(b, 4, 0xFFFFFF00); }},
    {"map length beyond the end", [](Bytes& b) { Poke32(b, 12, 53); }},
    {"data length beyond the end", [](Bytes& b) { Poke32(b, 8, 0x7FFFFFFF); }},
    {"map too short for its header", [](Bytes& b) { Poke32(b, 12, 20); }},
    {"type list outside the map", [](Bytes& b) { Poke16(b, kMap + 24, 60); }},
    {"too many types", [](Bytes& b) { Poke16(b, kMap + 28, 200); }},
    {"too many references", [](Bytes& b) { Poke16(b, kMap + 34, 0xFFFE); }},
    {"reference list outside the map", [](Bytes& b) { Poke16(b, kMap + 36, 0xFFF0); }},
    {"data offset outside the data", [](Bytes& b) { b[kMap + 43] = 5; }},
    {"data length outside the data", [](Bytes& b) { Poke32(b, 256, 4); }},
    {"name outside the map", [](Bytes& b) { Poke16(b, kMap + 40, 2); }},
    {"name length outside the map", [](Bytes& b) { b[kMap + 50] = 9; }},
};

}  // namespace

TEST_F(ResourcesTest, DamagedMapsAreRefusedWithMapReadErr)
{
    // The undamaged image has to open first; otherwise the refusals below could come from a
    // mistake in the image itself.
    Bytes good = OneResourceImage();
    short ref = QMOpenResFileFromBytes(good.data(), static_cast<long>(good.size()));
    ASSERT_GT(ref, 0);
    Handle h = Get1Resource(kTEST, 1);
    EXPECT_EQ(Text(h), "abc");
    Str255 name;
    // Null may be passed for the parts that are not wanted, here the ID and the type.
    GetResInfo(h, nullptr, nullptr, name);
    EXPECT_EQ(std::string((char*)name + 1, name[0]), "n");
    CloseResFile(ref);

    for (const auto& c : kDamages) {
        // A fresh copy for each case, so exactly one field is broken at a time.
        Bytes bad = good;
        c.damage(bad);
        EXPECT_EQ(QMOpenResFileFromBytes(bad.data(), static_cast<long>(bad.size())), -1) << c.what;
        EXPECT_EQ(ResError(), mapReadErr) << c.what;
    }
    EXPECT_EQ(qm_testing::OpenResFileCount(), 0);
}

TEST_F(ResourcesTest, EveryTruncationIsRefused)
{
    Bytes good = OneResourceImage();
    // Runs from 0 to 314 bytes; the full 315 is left out because that image is valid.
    for (size_t n = 0; n < good.size(); ++n) {
        EXPECT_EQ(QMOpenResFileFromBytes(good.data(), static_cast<long>(n)), -1) << n << " bytes";
        // Below 16 bytes the header itself is incomplete. From 16 on it can be read, but the map
        // it describes ends at 263 + 52 = 315, which is past the end of any shortened image.
        EXPECT_EQ(ResError(), n < 16 ? -39 : mapReadErr) << n << " bytes";
    }
}

TEST_F(ResourcesTest, FailedLoadGivesMemFullAndLeaksNothing)
{
    Bytes good = OneResourceImage();
    QMOpenResFileFromBytes(good.data(), static_cast<long>(good.size()));
    // Set after the file is open, so the failure hits the loading of the resource and not the
    // opening.
    qm_testing::FailNextAllocations(1);
    EXPECT_EQ(Get1Resource(kTEST, 1), nullptr);
    EXPECT_EQ(ResError(), memFullErr);
    // The single failure is used up, and the failed load must have left the resource loadable.
    // TearDown's handle count covers the leak.
    EXPECT_EQ(Text(Get1Resource(kTEST, 1)), "abc");
}
