// UOS_Picture.cpp — COS_Picture: ownership of the held picture, the framework's 'PICT'
// resources, picture files (resource fork first, else 512 header bytes and the data) and
// the picture's frame.
#include "platform/UOS_Picture.h"

#include <cstring>
#include <vector>

#include "foundation/UString.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "platform/OS_Drawing.h"
#include "platform/OS_Resources.h"

namespace {

// Keeps one picture in a handle together with a flag that says whether the object must dispose of
// it, and moves such pictures between resources, files and drawing ports. The loaders build a
// complete new handle first and pass it to Hold, which lets go of the old one, so a failed load
// leaves the earlier picture in place. Loading a file tries the resource fork and falls back to
// the data fork behind a fixed header, which is also the form that saving writes. Capturing
// replaces the held picture by a recording of part of itself.
const char kSourceFile[] = "UOS_Picture.cpp";
const OSType kPictType = 0x50494354;     // 'PICT'
const OSType kPictCreator = 0x74747874;  // 'ttxt'

// A count of 0 gives an empty handle, so null means only that the allocation failed. The caller
// owns the result.
PicHandle CopyOfBytes(const void* bytes, long count)
{
    Handle h = NewHandle(count);
    if (h == nullptr)
        return nullptr;
    if (count > 0)
        memcpy(*h, bytes, static_cast<size_t>(count));
    return reinterpret_cast<PicHandle>(h);
}

short SpecOfPath(char* path, FSSpec& spec)
{
    if (path == nullptr)
        return kZIMErr_ParamErr;
    CString text;
    text.Set(path);
    return text.GetFSSpec(spec);
}

// The whole fork, read from `offset`. eofErr when the fork is shorter than the offset.
short ReadFork(short ref, long offset, std::vector<char>& bytes)
{
    long size = 0;
    OSErr err = GetEOF(ref, &size);
    if (err != noErr)
        return err;
    // With an offset of 512, a fork of 300 bytes ends here with eofErr, while one of exactly 512
    // passes and gives no bytes.
    if (size < offset)
        return eofErr;
    bytes.resize(static_cast<size_t>(size - offset));
    if ((err = SetFPos(ref, fsFromStart, offset)) != noErr)
        return err;
    long count = size - offset;
    err = count > 0 ? FSRead(ref, &count, bytes.data()) : noErr;
    return err;
}

}  // namespace

COS_Picture::COS_Picture() = default;

COS_Picture::COS_Picture(COS_Picture& other) : mOwns(other.mOwns)
{
    if (other.mPicture != nullptr) {
        Handle copy = reinterpret_cast<Handle>(other.mPicture);
        // HandToHand puts a new handle with the same bytes into copy, so the two objects never
        // share one handle.
        if (HandToHand(&copy) == noErr)
            mPicture = reinterpret_cast<PicHandle>(copy);
    }
}

COS_Picture::COS_Picture(char* path)
{
    short err = SetPictDataFromFile(path);
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        ZIM_CONSTRUCT_FAILED(this);
    }
}

COS_Picture::COS_Picture(short resourceId)
{
    short err = SetPictDataFromResource(resourceId);
    if (err != 0) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        ZIM_CONSTRUCT_FAILED(this);
    }
}

// The object takes the handle over and disposes of it later; the caller must not do so too.
COS_Picture::COS_Picture(PicHandle picture) : mOwns(1), mPicture(picture) {}

COS_Picture::COS_Picture(GrafPtr, Rect&)
{
    ZIM_TraceErr(kZIMErr_NotImplemented, kSourceFile, __LINE__);
    ZIM_CONSTRUCT_FAILED(this);
}

COS_Picture::~COS_Picture()
{
    DisposePictData();
}

// Swaps the held picture. The old handle is disposed of only when it is owned and differs from the
// new one; handing in the same handle again just changes the ownership flag, where disposing would
// leave mPicture pointing at freed memory.
void COS_Picture::Hold(PicHandle picture, short owns)
{
    if (mPicture != nullptr && mOwns != 0 && mPicture != picture)
        DisposeHandle(reinterpret_cast<Handle>(mPicture));
    mPicture = picture;
    mOwns = owns;
}

short COS_Picture::SetPictData(PicHandle picture, short owns)
{
    Hold(picture, owns);
    return 0;
}

short COS_Picture::SetPictDataFromQXPicture(PicHandle picture)
{
    return SetPictData(picture, 1);
}

short COS_Picture::SetPictDataFromQXPicture24BIT(PicHandle picture)
{
    return SetPictData(picture, 1);
}

short COS_Picture::DisposePictData()
{
    Hold(nullptr, 0);
    return 0;
}

short COS_Picture::SetPictDataFromResource(short id)
{
    Handle copy = OS_GetResource(id, kPictType, 3, 1);
    if (copy == nullptr)
        return ZIM_Fail(kZIMErr_Missing);
    Hold(reinterpret_cast<PicHandle>(copy), 1);
    return 0;
}

short COS_Picture::MAC_SetPictDataFromResFile(char* path, short& pictFile)
{
    pictFile = 0;
    FSSpec spec{};
    short err = SpecOfPath(path, spec);
    if (err != 0)
        return err;
    FInfo info{};
    err = FSpGetFInfo(&spec, &info);
    // A file of this type has its picture in the data fork, so the resource fork is not opened and
    // pictFile sends the caller there.
    if (err == noErr && info.fdType == kPictType) {
        pictFile = 1;
        return 0;
    }
    short ref = 0;
    if ((err = FSpOpenRF(&spec, fsRdPerm, &ref)) != noErr)
        return err;
    std::vector<char> fork;
    err = ReadFork(ref, 0, fork);
    FSClose(ref);
    if (err != noErr)
        return err;
    if (fork.empty())
        return eofErr;  // no resource fork
    // Get1IndResource searches the current resource file only. The file that was current is
    // remembered here and put back on both the failing and the normal path, so the caller's
    // resource lookups are not disturbed.
    short saved = CurResFile();
    short file = QMOpenResFileFromBytes(fork.data(), static_cast<long>(fork.size()));
    if (file == -1) {
        err = ResError();
        UseResFile(saved);
        return err != 0 ? err : static_cast<short>(resNotFound);
    }
    Handle resource = Get1IndResource(kPictType, 1);
    // The bytes are copied before CloseResFile, which releases the handles of the resources that
    // belong to the file.
    PicHandle copy = resource != nullptr ? CopyOfBytes(*resource, GetHandleSize(resource)) : nullptr;
    err = resource == nullptr ? static_cast<short>(resNotFound) : copy == nullptr ? kZIMErr_OutOfMemory : 0;
    CloseResFile(file);
    UseResFile(saved);
    if (err == 0)
        Hold(copy, 1);
    return err;
}

short COS_Picture::SetPictDataFromFile(char* path)
{
    short pictFile = 0;
    short err = MAC_SetPictDataFromResFile(path, pictFile);
    // Three ways lead on from here: 0 with pictFile 0 means the picture is already held; pictFile
    // 1 or eofErr (an empty resource fork, for one) goes on to the data fork; any other error is
    // reported as resNotFound.
    if (err == 0 && pictFile == 0)
        return 0;
    if (err != 0 && err != eofErr && pictFile == 0)
        return ZIM_Fail(resNotFound);
    FSSpec spec{};
    if ((err = SpecOfPath(path, spec)) != 0)
        return ZIM_Fail(err);
    // Reading needs read access only: a read-only picture file opens as well.
    short ref = 0;
    if ((err = FSpOpenDF(&spec, fsRdPerm, &ref)) != noErr) {
        return ZIM_TRACE_FAIL(err);
    }
    std::vector<char> bytes;
    // The header is skipped without being checked: a data fork of 612 bytes gives a picture of
    // 100.
    err = ReadFork(ref, kPictFileHeader, bytes);
    FSClose(ref);
    if (err != noErr) {
        return ZIM_TRACE_FAIL(err);
    }
    PicHandle picture = CopyOfBytes(bytes.data(), static_cast<long>(bytes.size()));
    if (picture == nullptr)
        return ZIM_Fail(kZIMErr_OutOfMemory);
    Hold(picture, 1);
    return 0;
}

short COS_Picture::SetPictDataToFile(char* path)
{
    CZIM_DebugLog trace("COS_Picture::SetPictDataToFile", nullptr, nullptr, kSourceFile, __LINE__);
    if (mPicture == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    FSSpec spec{};
    short err = SpecOfPath(path, spec);
    // fnfErr is no obstacle, as the file may still have to be created from this spec.
    if (err != 0 && err != fnfErr)
        return ZIM_Fail(err);
    // A file that is there already (the creation fails) is written over: the failure is
    // only logged.
    if ((err = FSpCreate(&spec, kPictCreator, kPictType, 0)) != noErr)
        ZIM_TraceErr(err, kSourceFile, __LINE__);
    short ref = 0;
    if ((err = FSpOpenDF(&spec, fsRdWrPerm, &ref)) != noErr) {
        ZIM_TraceErr(err, kSourceFile, __LINE__);
        return ZIM_Fail(err);
    }
    // Emptying the fork first keeps the tail of a longer earlier picture from staying behind the
    // new one.
    short result = SetEOF(ref, 0);
    std::vector<char> header(kPictFileHeader, 0);
    long count = kPictFileHeader;
    if (result == noErr)
        result = FSWrite(ref, &count, header.data());
    Handle h = reinterpret_cast<Handle>(mPicture);
    // Locked because FSWrite gets the bare pointer *h, which must not move during the write.
    HLock(h);
    count = GetHandleSize(h);
    if (result == noErr && count > 0)
        result = FSWrite(ref, &count, *h);
    HUnlock(h);
    short closed = FSClose(ref);
    // A failed write is not hidden behind a successful close.
    if (result != 0) {
        ZIM_TraceErr(result, kSourceFile, __LINE__);
        return ZIM_Fail(result);
    }
    return ZIM_Fail(closed);
}

short COS_Picture::SetPictDataToJpegFile(char*)
{
    return 0;  // writes nothing
}

short COS_Picture::COS_DrawPicture(GrafPtr port, Rect& r, short position)
{
    GrafPtr saved = nullptr;
    GetPort(&saved);
    if (port != nullptr)
        SetPort(port);
    // With a null port the drawing goes to whichever port is current; the saved port is set again
    // afterwards in either case.
    short result = OS_DrawPicture(this, 0, r, position);
    SetPort(saved);
    return result;
}

// Reads the frame from the picture's first ten bytes: bytes 0 and 1 are passed over, then come
// top, left, bottom and right as 16-bit words, high byte first. Bytes FF F6 give -10, for example.
// With no picture, or fewer than ten bytes, r is left all zero.
void COS_Picture::GetXRect(Rect& r)
{
    r = Rect{};
    if (mPicture == nullptr || GetHandleSize(reinterpret_cast<Handle>(mPicture)) < 10)
        return;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(*mPicture);
    auto word = [b](int at) { return static_cast<short>(b[at] << 8 | b[at + 1]); };
    r.top = word(2);
    r.left = word(4);
    r.bottom = word(6);
    r.right = word(8);
}

short COS_Picture::CaptureAreaFromPicture(Rect& area)
{
    if (mPicture == nullptr)
        return ZIM_Fail(kZIMErr_ParamErr);
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    Rect frame;
    GetXRect(frame);
    GWorldPtr world = nullptr;
    // The world's bounds are the picture's own frame, so the area is given in picture coordinates
    // and needs no shifting.
    QDErr err = NewGWorld(&world, 8, &frame, nullptr, savedDevice, 0);
    if (err != noErr) {
        SetGWorld(savedPort, savedDevice);
        return ZIM_Fail(err);
    }
    PixMapHandle pixels = GetGWorldPixMap(world);
    LockPixels(pixels);
    SetGWorld(world, nullptr);
    EraseRect(&frame);
    DrawPicture(mPicture, &frame);

    // Copying the area onto itself while recording puts its pixels into the new picture.
    short result = 0;
    PicHandle captured = OpenPicture(&area);
    if (captured == nullptr) {
        result = kZIMErr_OutOfMemory;
    } else {
        ClipRect(&area);
        EraseRect(&area);
        const BitMap* bits = GetPortBitMapForCopyBits(world);
        CopyBits(bits, bits, &area, &area, srcCopy, nullptr);
        ClosePicture();
        // Only now may the old picture go: it was drawn into the world above, and when OpenPicture
        // fails it has to stay held.
        Hold(captured, 1);
    }
    UnlockPixels(pixels);
    DisposeGWorld(world);
    SetGWorld(savedPort, savedDevice);
    return result == 0 ? 0 : ZIM_Fail(result);
}

short COS_Picture::CaptureAreaFromWindow(GrafPtr, Rect&)
{
    return ZIM_Fail(kZIMErr_NotImplemented);
}
