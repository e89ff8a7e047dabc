// QDOffscreen.cpp — offscreen worlds (32-bit xRGB pixels behind a port), copying pixels
// between them, and recording a port's clip, erases and copies as a version 2 picture;
// drawing such pictures back into a world.
#include "QD/QDOffscreen.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "CoreServices/MacMemory.h"
#include "HIToolbox/QMToolkit.h"
#include "QD/QDOffscreenInternal.h"

namespace {

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr long kMaxPixels = 16L * 1024 * 1024;
constexpr long kMaxRecordedWidth = 0x0FFF;  // 4 bytes a pixel must fit the 14-bit row length

struct World {
    OpaqueGrafPtr port;  // window null: no window draws here
    Rect bounds{};
    short depth = 32;
    std::vector<uint32_t> pixels;
    Rect clip{};
    PixMap pixMap{};
    PixMapPtr pixMapPtr = &pixMap;
    BitMap bitMap{};
    long width() const { return bounds.right - bounds.left; }
    long height() const { return bounds.bottom - bounds.top; }
};

std::vector<World*> sWorlds;

struct Recording {
    GrafPtr port = nullptr;
    PicHandle picture = nullptr;
    std::vector<uint8_t> bytes;
};
Recording* sRecording = nullptr;

World* WorldOfPort(GrafPtr port)
{
    for (World* w : sWorlds)
        if (&w->port == port)
            return w;
    return nullptr;
}

World* WorldOfBits(const BitMap* bits)
{
    for (World* w : sWorlds)
        if (&w->bitMap == bits)
            return w;
    return nullptr;
}

GrafPtr CurrentPort()
{
    GrafPtr port = nullptr;
    GetPort(&port);
    return port;
}

bool Recorded(GrafPtr port)
{
    return sRecording != nullptr && sRecording->port == port;
}

void Put16(std::vector<uint8_t>& out, long v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, static_cast<long>(v >> 16));
    Put16(out, static_cast<long>(v & 0xFFFF));
}

void PutRect(std::vector<uint8_t>& out, const Rect& r)
{
    Put16(out, r.top);
    Put16(out, r.left);
    Put16(out, r.bottom);
    Put16(out, r.right);
}

// Fills the part of r inside the world and its clip.
void Fill(World& w, const Rect& r, uint32_t colour)
{
    Rect inside{};
    if (!SectRect(&r, &w.bounds, &inside) || !SectRect(&inside, &w.clip, &inside))
        return;
    for (long y = inside.top; y < inside.bottom; ++y)
        for (long x = inside.left; x < inside.right; ++x)
            w.pixels[static_cast<size_t>((y - w.bounds.top) * w.width() + (x - w.bounds.left))] = colour;
}

// Sets the pixels of dst (a rectangle of the world) from a source of sw x sh pixels,
// scaled to it by the nearest pixel, clipped to the world and its clip.
template <class Source>
void Blit(World& w, const Rect& dst, long sw, long sh, Source pixelAt)
{
    long dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
        return;
    Rect inside{};
    if (!SectRect(&dst, &w.bounds, &inside) || !SectRect(&inside, &w.clip, &inside))
        return;
    for (long y = inside.top; y < inside.bottom; ++y) {
        long sy = (y - dst.top) * sh / dh;
        for (long x = inside.left; x < inside.right; ++x) {
            long sx = (x - dst.left) * sw / dw;
            w.pixels[static_cast<size_t>((y - w.bounds.top) * w.width() + (x - w.bounds.left))] = pixelAt(sx, sy);
        }
    }
}

// A rectangle of the picture's frame placed in dst.
Rect Map(const Rect& r, const Rect& frame, const Rect& dst)
{
    long fw = std::max<long>(frame.right - frame.left, 1), fh = std::max<long>(frame.bottom - frame.top, 1);
    long dw = dst.right - dst.left, dh = dst.bottom - dst.top;
    auto h = [&](long x) { return static_cast<short>(dst.left + (x - frame.left) * dw / fw); };
    auto v = [&](long y) { return static_cast<short>(dst.top + (y - frame.top) * dh / fh); };
    return Rect{v(r.top), h(r.left), v(r.bottom), h(r.right)};
}

// Reads big-endian values from the picture's bytes; every read checks the end.
struct Reader {
    const uint8_t* p;
    size_t size;
    size_t at = 0;
    bool Has(size_t n) const { return n <= size && at <= size - n; }
    bool Skip(size_t n)
    {
        if (!Has(n))
            return false;
        at += n;
        return true;
    }
    bool U16(long& v)
    {
        if (!Has(2))
            return false;
        v = (p[at] << 8) | p[at + 1];
        at += 2;
        return true;
    }
    bool S16(short& v)
    {
        long u = 0;
        if (!U16(u))
            return false;
        v = static_cast<short>(u);
        return true;
    }
    bool RectAt(Rect& r) { return S16(r.top) && S16(r.left) && S16(r.bottom) && S16(r.right); }
};

// A DirectBitsRect of 32-bit unpacked rows: drawn into dst of the world. False when the
// operation is not of that form or its bytes run out.
bool DrawDirectBits(Reader& in, World& w, const Rect& frame, const Rect& dst)
{
    long rowBytes = 0, packType = 0, pixelSize = 0, mode = 0;
    Rect bounds{}, srcRect{}, dstRect{};
    if (!in.Skip(4) || !in.U16(rowBytes) || !in.RectAt(bounds) || !in.Skip(2) || !in.U16(packType) ||
        !in.Skip(4 + 4 + 4 + 2) || !in.U16(pixelSize) || !in.Skip(2 + 2 + 4 + 4 + 4) || !in.RectAt(srcRect) ||
        !in.RectAt(dstRect) || !in.U16(mode))
        return false;
    rowBytes &= 0x3FFF;
    long width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (pixelSize != 32 || (packType != 1 && rowBytes >= 8) || width <= 0 || height <= 0 || rowBytes < width * 4)
        return false;
    size_t total = static_cast<size_t>(rowBytes) * static_cast<size_t>(height);
    if (!in.Has(total))
        return false;
    const uint8_t* rows = in.p + in.at;
    in.at += total + (total & 1);
    Rect placed = Map(dstRect, frame, dst);
    long sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
    Blit(w, placed, sw, sh, [&](long sx, long sy) -> uint32_t {
        long x = srcRect.left - bounds.left + sx, y = srcRect.top - bounds.top + sy;
        if (x < 0 || y < 0 || x >= width || y >= height)
            return kWhite;
        const uint8_t* px = rows + static_cast<size_t>(y) * static_cast<size_t>(rowBytes) + static_cast<size_t>(x) * 4;
        return (uint32_t(px[1]) << 16) | (uint32_t(px[2]) << 8) | px[3];
    });
    return true;
}

void DrawPictureInto(World& w, const uint8_t* bytes, size_t size, const Rect& dst)
{
    Reader in{bytes, size};
    Rect frame{};
    if (!in.Skip(2) || !in.RectAt(frame))
        return;
    long op = 0;
    while (in.U16(op)) {
        switch (op) {
        case 0x0000:  // nothing
        case 0x001E:  // default highlight
            break;
        case 0x0011:  // version
            if (!in.Skip(2))
                return;
            break;
        case 0x0C00:  // header
            if (!in.Skip(24))
                return;
            break;
        case 0x0001: {  // clip region: its own size word counts itself
            long n = 0;
            if (!in.U16(n) || n < 2 || !in.Skip(static_cast<size_t>(n - 2) + ((n & 1) != 0 ? 1 : 0)))
                return;
            break;
        }
        case 0x0032: {  // erase a rectangle
            Rect r{};
            if (!in.RectAt(r))
                return;
            Fill(w, Map(r, frame, dst), kWhite);
            break;
        }
        case 0x009A:
            if (!DrawDirectBits(in, w, frame, dst))
                return;
            break;
        default:  // the end, or an operation this stand-in does not draw
            return;
        }
    }
}

}  // namespace

namespace qm_offscreen {

bool EraseInCurrentWorld(const Rect* r)
{
    World* w = WorldOfPort(CurrentPort());
    if (w == nullptr)
        return false;
    if (r == nullptr)
        return true;
    // An open picture hides the pen: the erase is recorded, not drawn.
    if (Recorded(&w->port)) {
        Put16(sRecording->bytes, 0x0032);
        PutRect(sRecording->bytes, *r);
        return true;
    }
    Fill(*w, *r, kWhite);
    return true;
}

bool DrawPictureInCurrentWorld(PicHandle picture, const Rect* dstRect)
{
    World* w = WorldOfPort(CurrentPort());
    if (w == nullptr)
        return false;
    if (picture == nullptr || *picture == nullptr || dstRect == nullptr)
        return true;
    Handle h = reinterpret_cast<Handle>(picture);
    DrawPictureInto(*w, reinterpret_cast<const uint8_t*>(*h), static_cast<size_t>(GetHandleSize(h)), *dstRect);
    return true;
}

}  // namespace qm_offscreen

QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle, GDHandle,
                GWorldFlags)
{
    if (offscreenGWorld == nullptr)
        return paramErr;
    *offscreenGWorld = nullptr;
    const short depths[] = {1, 2, 4, 8, 16, 32};
    if (boundsRect == nullptr || EmptyRect(boundsRect) || std::find(std::begin(depths), std::end(depths), pixelDepth) == std::end(depths))
        return paramErr;
    long width = boundsRect->right - boundsRect->left, height = boundsRect->bottom - boundsRect->top;
    if (width > kMaxPixels / height)
        return memFullErr;
    World* w = new (std::nothrow) World;
    if (w == nullptr)
        return memFullErr;
    w->bounds = *boundsRect;
    w->clip = *boundsRect;
    w->depth = pixelDepth;
    w->pixels.assign(static_cast<size_t>(width * height), kWhite);
    w->pixMap.baseAddr = reinterpret_cast<Ptr>(w->pixels.data());
    w->pixMap.rowBytes = static_cast<short>(0x8000 | std::min<long>(width * 4, 0x3FFF));
    w->pixMap.bounds = *boundsRect;
    w->pixMap.pixelSize = pixelDepth;
    w->bitMap.baseAddr = w->pixMap.baseAddr;
    w->bitMap.rowBytes = w->pixMap.rowBytes;
    w->bitMap.bounds = *boundsRect;
    sWorlds.push_back(w);
    *offscreenGWorld = &w->port;
    return noErr;
}

void DisposeGWorld(GWorldPtr offscreenWorld)
{
    World* w = WorldOfPort(offscreenWorld);
    if (w == nullptr)
        return;
    if (CurrentPort() == offscreenWorld)
        SetPort(nullptr);
    if (Recorded(offscreenWorld))
        sRecording->port = nullptr;  // nothing more is recorded for it
    sWorlds.erase(std::find(sWorlds.begin(), sWorlds.end(), w));
    delete w;
}

void GetGWorld(CGrafPtr* port, GDHandle* gdh)
{
    GetPort(port);
    if (gdh != nullptr)
        *gdh = GetMainDevice();
}

void SetGWorld(CGrafPtr port, GDHandle)
{
    SetPort(port);
}

PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld)
{
    World* w = WorldOfPort(offscreenGWorld);
    return w != nullptr ? &w->pixMapPtr : nullptr;
}

Boolean LockPixels(PixMapHandle pm)
{
    for (World* w : sWorlds)
        if (&w->pixMapPtr == pm)
            return true;
    return false;
}

void UnlockPixels(PixMapHandle) {}

const BitMap* GetPortBitMapForCopyBits(CGrafPtr port)
{
    World* w = WorldOfPort(port);
    return w != nullptr ? &w->bitMap : nullptr;
}

void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle)
{
    World* src = WorldOfBits(srcBits);
    World* dst = WorldOfBits(dstBits);
    if (src == nullptr || dst == nullptr || srcRect == nullptr || dstRect == nullptr || EmptyRect(srcRect))
        return;
    // The source pixels first: source and destination may be one world.
    long sw = srcRect->right - srcRect->left, sh = srcRect->bottom - srcRect->top;
    if (sw > kMaxPixels / sh)
        return;
    std::vector<uint32_t> copied(static_cast<size_t>(sw * sh), kWhite);
    for (long y = 0; y < sh; ++y)
        for (long x = 0; x < sw; ++x) {
            long wx = srcRect->left + x - src->bounds.left, wy = srcRect->top + y - src->bounds.top;
            if (wx >= 0 && wy >= 0 && wx < src->width() && wy < src->height())
                copied[static_cast<size_t>(y * sw + x)] = src->pixels[static_cast<size_t>(wy * src->width() + wx)];
        }
    Rect clipSaved = dst->clip;
    if (&dst->port != CurrentPort())
        dst->clip = dst->bounds;
    Blit(*dst, *dstRect, sw, sh, [&](long sx, long sy) { return copied[static_cast<size_t>(sy * sw + sx)]; });
    dst->clip = clipSaved;

    if (!Recorded(&dst->port) || &dst->port != CurrentPort() || sw > kMaxRecordedWidth)
        return;
    std::vector<uint8_t>& out = sRecording->bytes;
    Put16(out, 0x009A);
    Put32(out, 0x000000FF);
    Put16(out, 0x8000 | (sw * 4));
    PutRect(out, *srcRect);
    Put16(out, 0);           // version
    Put16(out, 1);           // rows unpacked
    Put32(out, 0);           // pack size
    Put32(out, 0x00480000);  // 72 dpi
    Put32(out, 0x00480000);
    Put16(out, 16);  // direct pixels
    Put16(out, 32);
    Put16(out, 3);
    Put16(out, 8);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    PutRect(out, *srcRect);
    PutRect(out, *dstRect);
    Put16(out, mode);
    for (uint32_t px : copied)
        Put32(out, px & 0x00FFFFFF);
}

void ClipRect(const Rect* r)
{
    if (r == nullptr)
        return;
    GrafPtr port = CurrentPort();
    if (World* w = WorldOfPort(port))
        w->clip = *r;
    if (Recorded(port)) {
        Put16(sRecording->bytes, 0x0001);
        Put16(sRecording->bytes, 10);
        PutRect(sRecording->bytes, *r);
    }
}

PicHandle OpenPicture(const Rect* picFrame)
{
    GrafPtr port = CurrentPort();
    if (port == nullptr || picFrame == nullptr || EmptyRect(picFrame) || sRecording != nullptr)
        return nullptr;
    Handle h = NewHandle(static_cast<Size>(sizeof(Picture)));
    if (h == nullptr)
        return nullptr;
    sRecording = new (std::nothrow) Recording;
    if (sRecording == nullptr) {
        DisposeHandle(h);
        return nullptr;
    }
    sRecording->port = port;
    sRecording->picture = reinterpret_cast<PicHandle>(h);
    std::vector<uint8_t>& out = sRecording->bytes;
    Put16(out, 0);  // the size, set when the picture is closed
    PutRect(out, *picFrame);
    Put16(out, 0x0011);
    Put16(out, 0x02FF);
    Put16(out, 0x0C00);
    Put16(out, 0xFFFE);
    Put16(out, 0);
    Put32(out, 0x00480000);
    Put32(out, 0x00480000);
    PutRect(out, *picFrame);
    Put32(out, 0);
    return sRecording->picture;
}

void ClosePicture()
{
    if (sRecording == nullptr)
        return;
    std::vector<uint8_t>& out = sRecording->bytes;
    Put16(out, 0x00FF);
    out[0] = static_cast<uint8_t>(out.size() >> 8);  // the size word keeps the low 16 bits
    out[1] = static_cast<uint8_t>(out.size());
    Handle h = reinterpret_cast<Handle>(sRecording->picture);
    SetHandleSize(h, static_cast<Size>(out.size()));
    if (GetHandleSize(h) == static_cast<Size>(out.size()))
        memcpy(*h, out.data(), out.size());
    delete sRecording;
    sRecording = nullptr;
}

void KillPicture(PicHandle myPicture)
{
    if (myPicture != nullptr)
        DisposeHandle(reinterpret_cast<Handle>(myPicture));
}
