// Tests of the picture holder: ownership, picture files (512 zero bytes, then the picture)
// written and read back byte for byte, the resource fork's precedence, resources, the frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <CoreServices/CoreServices.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_services_test_support.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UString.h"
#include "platform/OS_Resources.h"
#include "platform/UOS_Picture.h"

namespace {

// A small picture: size word, frame (top 10, left 20, bottom 110, right 220), then opcodes.
std::string PictureBytes()
{
    // The bytes from 0x80 up need the cast because narrowing them to a signed char inside braces
    // does not compile. These 13 bytes and the 8 added next make a picture of 21 bytes.
    std::string b = {0, 0x20, 0, 10, 0, 20, 0, 110, 0, static_cast<char>(220), 0x11, 0x01, static_cast<char>(0xFF)};
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and nothing would be added. The values 0x00, 0x7F, 0x80 and 0xFF show up any step
    // that treats the picture as text or as signed bytes.
    b += std::string("\0\xFF\x7F\x80 end", 8);
    return b;
}

PicHandle NewPicture(const std::string& bytes)
{
    // The handle is exactly as long as the bytes, since Bytes() takes the handle's size as the
    // picture's length. The caller gets the handle and must pass it to a holder that owns it or
    // dispose of it.
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    memcpy(*h, bytes.data(), bytes.size());
    return reinterpret_cast<PicHandle>(h);
}

std::string Bytes(PicHandle p)
{
    // The size comes from the handle and not from the picture's size word or a closing zero, so
    // zero bytes inside are kept. The picture must not be null.
    Handle h = reinterpret_cast<Handle>(p);
    return std::string(*h, static_cast<size_t>(GetHandleSize(h)));
}

void SetType(const std::string& colon, OSType type)
{
    // A failed ASSERT ends only this helper, not the test that called it, so the later
    // expectations still run.
    FSSpec spec;
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.c_str(), &spec), noErr);
    // The Finder info is read first and written back with one field changed, so that the creator
    // and flags stay as they were.
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    info.fdType = type;
    ASSERT_EQ(FSpSetFInfo(&spec, &info), noErr);
}

// Gives the file a resource fork holding one 'PICT' resource with the bytes (or, with an
// empty text, a resource fork with another resource only). The resource file is made apart
// and its bytes are written into the fork.
void AddResourceFork(const std::string& posix, const std::string& colon, const std::string& pictBytes)
{
    std::string made = posix + ".rsrc";
    // Opening a resource file makes it the current one, so the caller's current file is noted here
    // and set again once this one is closed.
    short saved = CurResFile();
    ASSERT_EQ(QMCreateResFileAtPath(made.c_str()), noErr);
    short ref = QMOpenResFileAtPath(made.c_str(), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    std::string bytes = pictBytes.empty() ? std::string("abcd") : pictBytes;
    // AddResource gives the handle to the open resource file, and CloseResFile releases it, so it
    // is not disposed of here.
    Handle h = NewHandle(static_cast<Size>(bytes.size()));
    memcpy(*h, bytes.data(), bytes.size());
    AddResource(h, pictBytes.empty() ? 0x54455854 : 0x50494354, 128, nullptr);
    // Closing writes the resource and the map out to the file. It has to come before the bytes are
    // read below, or the fork would get an incomplete copy.
    CloseResFile(ref);
    UseResFile(saved);
    std::string fork = qm_test::ReadFileBytes(made);
    unlink(made.c_str());
    FSSpec spec;
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.c_str(), &spec), noErr);
    short rf = 0;
    // FSpOpenRF opens the fork as a plain run of bytes, so the finished resource file can be
    // copied in whole, map included. The target file must already exist.
    ASSERT_EQ(FSpOpenRF(&spec, fsRdWrPerm, &rf), noErr);
    long count = static_cast<long>(fork.size());
    EXPECT_EQ(FSWrite(rf, &count, fork.data()), noErr);
    FSClose(rf);
}

const OSType kPict = 0x50494354;

}  // namespace

TEST(PictureHolder, FileWrittenAndReadBackByteForByte)
{
    qm_test::TempFolder folder("pict");
    std::string colon = fs_test::ColonOf(folder.Path()) + ":picture.pict";
    COS_Picture picture(NewPicture(PictureBytes()));
    ASSERT_EQ(picture.SetPictDataToFile(colon.data()), 0);

    std::string file = qm_test::ReadFileBytes(folder.Path() + "/picture.pict");
    // The file should be 512 + 21 = 533 bytes, with the handle's bytes unchanged after the zeros.
    EXPECT_EQ(file, std::string(512, '\0') + PictureBytes());
    FSSpec spec;
    ASSERT_EQ(FSpLocationFromFullPath(static_cast<short>(colon.size()), colon.c_str(), &spec), noErr);
    FInfo info;
    ASSERT_EQ(FSpGetFInfo(&spec, &info), noErr);
    EXPECT_EQ(info.fdType, kPict);
    EXPECT_EQ(info.fdCreator, 0x74747874u);

    // Read back from a read-only file.
    chmod((folder.Path() + "/picture.pict").c_str(), 0444);
    COS_Picture read(colon.data());
    ASSERT_EQ(read.IsConstructFailed(), 0);
    EXPECT_EQ(Bytes(read.GetPictData()), PictureBytes());
    Rect r;
    read.GetXRect(r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 110);
    // The right edge is stored as the bytes 0 and 220. Read as a signed char, 220 would be -36, so
    // this edge checks that the frame's bytes are joined as unsigned ones.
    EXPECT_EQ(r.right, 220);

    // An existing file is written over, cut to the new picture.
    chmod((folder.Path() + "/picture.pict").c_str(), 0644);
    COS_Picture other(NewPicture("other"));
    EXPECT_EQ(other.SetPictDataToFile(colon.data()), 0);
    // The new file is 512 + 5 = 517 bytes where the old one had 533. Without the cut, the last 16
    // bytes of the first picture would still follow.
    EXPECT_EQ(qm_test::ReadFileBytes(folder.Path() + "/picture.pict"), std::string(512, '\0') + "other");

    // The JPEG form writes nothing and answers 0.
    std::string jpeg = fs_test::ColonOf(folder.Path()) + ":picture.jpg";
    EXPECT_EQ(other.SetPictDataToJpegFile(jpeg.data()), 0);
    EXPECT_FALSE(qm_test::Exists(folder.Path() + "/picture.jpg"));
}

TEST(PictureHolder, ResourceForkPrecedence)
{
    qm_test::TempFolder folder("pictfork");
    std::string dataPicture = std::string(512, '\0') + PictureBytes();
    // The fork's picture differs from the data fork's, so the bytes that come back tell which fork
    // was read.
    std::string forkPicture = "fork picture bytes";
    struct Case {
        const char* name;
        bool pictType;
        int fork;  // 0 none, 1 with 'PICT', 2 without 'PICT'
        // The -192 below is the Resource Manager's resNotFound, passed on to the caller as it is.
        short result;
        std::string expected;
    } cases[] = {
        {"typed", true, 1, 0, PictureBytes()},    // a 'PICT' file is read from its data fork
        {"forked", false, 1, 0, forkPicture},     // else the resource fork's picture
        {"noPict", false, 2, -192, ""},           // a fork without 'PICT': the data fork is not read
        {"plain", false, 0, 0, PictureBytes()},   // no resource fork: the data fork
    };
    for (const Case& c : cases) {
        std::string posix = folder.Path() + "/" + c.name;
        qm_test::WriteFileBytes(posix, dataPicture);
        std::string colon = fs_test::ColonOf(posix);
        if (c.fork != 0)
            AddResourceFork(posix, colon, c.fork == 1 ? forkPicture : std::string());
        // The type is set in every case, so the choice of fork never hangs on whatever type a
        // newly written file happens to have.
        SetType(colon, c.pictType ? kPict : 0x54455854);
        COS_Picture picture;
        EXPECT_EQ(picture.SetPictDataFromFile(colon.data()), c.result) << c.name;
        if (c.result == 0)
            EXPECT_EQ(Bytes(picture.GetPictData()), c.expected) << c.name;
        else
            EXPECT_EQ(picture.GetPictData(), nullptr);
    }
    std::string missing = fs_test::ColonOf(folder.Path()) + ":missing";
    // A constructor has no result to return, so a failed read shows in IsConstructFailed() and in
    // the null picture.
    COS_Picture failed(missing.data());
    EXPECT_EQ(failed.IsConstructFailed(), 1);
    EXPECT_EQ(failed.GetPictData(), nullptr);
}

TEST(PictureHolder, OwnershipAndResources)
{
    PicHandle borrowed = NewPicture(PictureBytes());
    {
        COS_Picture holder;
        // The 0 says that the holder does not own the picture, so the test still has to dispose of
        // it.
        holder.SetPictData(borrowed, 0);
        COS_Picture copy(holder);
        // The copy has the same bytes in another handle, yet its ownership answer stays 0 like
        // that of the holder it was made from.
        EXPECT_NE(copy.GetPictData(), borrowed);
        EXPECT_EQ(Bytes(copy.GetPictData()), PictureBytes());
        EXPECT_EQ(copy.OwnsPictData(), 0);
        copy.SetPictDataFromQXPicture(copy.GetPictData());  // the copy is its own: owned now
    }
    // Both holders are gone by now. Had the one that borrowed the handle disposed of it, this read
    // and the DisposeHandle after it would use released memory.
    EXPECT_EQ(Bytes(borrowed), PictureBytes());  // still alive
    DisposeHandle(reinterpret_cast<Handle>(borrowed));

    short saved = CurResFile();
    COS_Picture none(static_cast<short>(31999));
    EXPECT_EQ(none.IsConstructFailed(), 1);
    COS_Picture holder;
    holder.SetPictData(NewPicture("keep"), 1);
    // A resource that is not found must leave the held picture in place, so a caller may go on
    // using the old one after an error.
    EXPECT_EQ(holder.SetPictDataFromResource(31999), 29002);
    EXPECT_EQ(Bytes(holder.GetPictData()), "keep");
    UseResFile(saved);
    Rect area = {0, 0, 1, 1};
    COS_Picture window(nullptr, area);
    EXPECT_EQ(window.IsConstructFailed(), 1);
    EXPECT_EQ(holder.CaptureAreaFromWindow(nullptr, area), 29015);
}

TEST(OSResources, PicturesDataAndTextsOfTheResourceChain)
{
    qm_test::TempFolder folder("res");
    std::string path = folder.Path() + "/framework.rsrc";
    short saved = CurResFile();
    ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
    short ref = QMOpenResFileAtPath(path.c_str(), fsRdWrPerm);
    ASSERT_NE(ref, -1);
    // The bytes go into the resource file opened last, which is the current one. From then on the
    // handles belong to that file, so they are not disposed of one by one.
    auto add = [](ResType type, short id, const std::string& bytes) {
        Handle h = NewHandle(static_cast<Size>(bytes.size()));
        memcpy(*h, bytes.data(), bytes.size());
        AddResource(h, type, id, nullptr);
    };
    add(kPict, 700, PictureBytes());
    add(0x7A696D54, 701, std::string("hello\0tail", 10));
    // The identifier includes the language number. The calls below that pass 702 with a last
    // argument of 1 find it, so that argument has the language added; with 0 the identifier is
    // used as given.
    add(0x58585858, 702 + ZIM_GetCurrentLanguage(), "lang");

    // The result is disposed of by the test while the resource file stays open, so it has to be a
    // separate copy and not the resource's own handle.
    Handle copy = OS_GetResource(700, kPict, 3, 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::string(*copy, static_cast<size_t>(GetHandleSize(copy))), PictureBytes());
    DisposeHandle(copy);
    EXPECT_EQ(OS_GetResource(701, 0x7A696D54, 3, 1), nullptr);  // only pictures

    COS_Picture picture(static_cast<short>(700));
    EXPECT_EQ(picture.IsConstructFailed(), 0);
    EXPECT_EQ(Bytes(picture.GetPictData()), PictureBytes());

    CString text;
    EXPECT_EQ(OS_Res_GetString(&text, 701, 0, 0), 0);
    EXPECT_STREQ(text.Get(), "hello");
    COS_Handle data(0L);
    // Success is 1 here, whereas OS_Res_GetString above answers 0 for it.
    EXPECT_EQ(OS_Res_GetData(data, 702, 0x58585858, 1), 1);
    EXPECT_EQ(data.GetSize(), 4);
    EXPECT_EQ(OS_Res_Exist(702, 0x58585858, 1), 1);
    EXPECT_EQ(OS_Res_Exist(703 + ZIM_GetCurrentLanguage(), 0x58585858, 0), 0);
    data.Free();
    CloseResFile(ref);
    UseResFile(saved);
}

namespace {

void Put16(std::string& out, long v)
{
    // The high byte goes first, as pictures are big-endian, and bits above the low 16 are dropped:
    // 0x02FF becomes 02 FF.
    out.push_back(static_cast<char>(v >> 8));
    out.push_back(static_cast<char>(v));
}

// A version 2 picture of width x height 32-bit pixels (frame at the origin), one
// DirectBitsRect with unpacked rows.
std::string DirectPicture(short width, short height, const std::vector<uint32_t>& pixels)
{
    std::string b;
    auto rect = [&b](long top, long left, long bottom, long right) {
        Put16(b, top);
        Put16(b, left);
        Put16(b, bottom);
        Put16(b, right);
    };
    Put16(b, 0);
    rect(0, 0, height, width);
    Put16(b, 0x0011);
    Put16(b, 0x02FF);
    Put16(b, 0x0C00);
    b.append(24, '\0');
    Put16(b, 0x009A);
    b.append("\0\0\0\xFF", 4);
    // The high bit marks a pixel map, and the rest is the row length: 4 pixels give 16 bytes, so
    // 0x8010. A width of 8192 would already run into that bit. Rows have no padding, so the vector
    // must hold exactly width * height pixels.
    Put16(b, 0x8000 | (width * 4));
    rect(0, 0, height, width);
    Put16(b, 0);
    Put16(b, 1);                 // rows unpacked
    b.append(4 + 4 + 4, '\0');   // pack size, resolutions
    Put16(b, 16);
    Put16(b, 32);
    Put16(b, 3);
    Put16(b, 8);
    b.append(12, '\0');
    rect(0, 0, height, width);
    rect(0, 0, height, width);
    Put16(b, 0);
    for (uint32_t px : pixels) {
        // The high half goes first, so 0xFF0000 is written as 00 FF 00 00: an unused byte, then
        // red, green and blue.
        Put16(b, px >> 16);
        Put16(b, px & 0xFFFF);
    }
    Put16(b, 0x00FF);
    return b;
}

// The pixels the picture draws into a world of its frame, row by row (0x00RRGGBB).
std::vector<uint32_t> Drawn(PicHandle picture)
{
    Handle h = reinterpret_cast<Handle>(picture);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(*h);
    // The bytes are read as unsigned, so a low byte of 0x80 or more does not spread its sign into
    // the high one. The pointer is used only for the frame, before the calls that may allocate and
    // move the handle's block.
    auto word = [b](int at) { return static_cast<short>(b[at] << 8 | b[at + 1]); };
    Rect frame{word(2), word(4), word(6), word(8)};
    GWorldPtr world = nullptr;
    EXPECT_EQ(NewGWorld(&world, 32, &frame, nullptr, nullptr, 0), noErr);
    CGrafPtr saved = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&saved, &device);
    SetGWorld(world, nullptr);
    DrawPicture(picture, &frame);
    SetGWorld(saved, device);
    PixMapHandle pm = GetGWorldPixMap(world);
    const uint32_t* px = reinterpret_cast<const uint32_t*>((*pm)->baseAddr);
    // The pixels are copied out before the world is disposed of. The copy takes the rows as lying
    // back to back, each the frame's width times 4 bytes long.
    std::vector<uint32_t> out(px, px + (frame.bottom - frame.top) * (frame.right - frame.left));
    DisposeGWorld(world);
    return out;
}

}  // namespace

TEST(PictureHolder, CapturingAnAreaKeepsItsPixelsInANewPicture)
{
    const std::vector<uint32_t> pixels = {0xFF0000, 0x00FF00, 0x0000FF, 0x101010,
                                          0x202020, 0x303030, 0x404040, 0x505050};
    PicHandle original = NewPicture(DirectPicture(4, 2, pixels));
    ASSERT_EQ(Drawn(original), pixels) << "the stand-in draws the picture it is given";
    COS_Picture picture(original);

    GrafPtr before = nullptr;
    GetPort(&before);
    // Columns 1 and 2 of both rows, which are entries 1, 2, 5 and 6 of the pixels.
    Rect area{0, 1, 2, 3};
    ASSERT_EQ(picture.CaptureAreaFromPicture(area), 0);
    GrafPtr after = nullptr;
    GetPort(&after);
    EXPECT_EQ(after, before) << "the port is restored";
    // The old handle is compared only as an address, as its picture may be gone by now.
    EXPECT_NE(picture.GetPictData(), original);
    EXPECT_EQ(picture.OwnsPictData(), 1);
    Rect r;
    picture.GetXRect(r);
    // The new frame keeps the area's own coordinates and is not moved to the origin, so Drawn()
    // makes a world of 2 by 2 pixels starting at column 1.
    EXPECT_TRUE(r.top == 0 && r.left == 1 && r.bottom == 2 && r.right == 3);
    EXPECT_EQ(Drawn(picture.GetPictData()), (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0x303030, 0x404040}));

    // A recording that cannot start (one is open already) leaves the held picture.
    GWorldPtr other = nullptr;
    ASSERT_EQ(NewGWorld(&other, 8, &area, nullptr, nullptr, 0), noErr);
    // OpenPicture records in the current port, so the world has to be set first, and it is still
    // current when ClosePicture ends the recording.
    SetGWorld(other, nullptr);
    PicHandle open = OpenPicture(&area);
    ASSERT_NE(open, nullptr);
    PicHandle held = picture.GetPictData();
    // -108 is the Memory Manager's memFullErr.
    EXPECT_EQ(picture.CaptureAreaFromPicture(area), -108);
    EXPECT_EQ(picture.GetPictData(), held);
    ClosePicture();
    KillPicture(open);
    DisposeGWorld(other);
    SetPort(before);

    COS_Picture empty;
    // With no picture held there is nothing to draw, and the call must answer an error instead of
    // making a blank picture.
    EXPECT_NE(empty.CaptureAreaFromPicture(area), 0);
}
