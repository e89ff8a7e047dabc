// QDOffscreen.h — offscreen graphics worlds and picture recording, as far as the core's
// picture holder needs them: a world is a port with pixels; EraseRect, DrawPicture and
// CopyBits draw into the current world; OpenPicture ... ClosePicture records the clip, the
// erases and the copied pixels of the current port as a version 2 picture. While a picture is
// open the pen is hidden: erases are recorded only, copies are drawn and recorded.
//
// Pixels are kept as 32-bit xRGB whatever depth a world was asked for (1, 2, 4, 8, 16 or 32
// bits are accepted), so colours are never reduced to a smaller palette. DrawPicture reads
// the version 2 pictures this stand-in writes (erased rectangles and 32-bit direct pixels,
// rows unpacked); drawing stops at the first operation it does not know, and a picture that
// claims more bytes than it has draws nothing beyond its end.
#pragma once
#include "QD/Quickdraw.h"

typedef struct OpaqueGDevice* GDHandle;
typedef struct OpaqueGrafPtr* GWorldPtr;
typedef struct ColorTable** CTabHandle;
typedef unsigned long GWorldFlags;
typedef short QDErr;

struct BitMap {
    Ptr baseAddr;
    short rowBytes;
    Rect bounds;
};

struct PixMap {
    Ptr baseAddr;
    short rowBytes;  // with the pixel-map bit 0x8000
    Rect bounds;
    short pixelSize;  // the depth the world was asked for
};
typedef PixMap* PixMapPtr;
typedef PixMapPtr* PixMapHandle;

enum : short { srcCopy = 0 };

// A new world of the bounds, its pixels white. paramErr for a bad depth or empty bounds,
// memFullErr when the pixels cannot be had (more than 16 million pixels are refused).
QDErr NewGWorld(GWorldPtr* offscreenGWorld, short pixelDepth, const Rect* boundsRect, CTabHandle cTable,
                GDHandle aGDevice, GWorldFlags flags);
void DisposeGWorld(GWorldPtr offscreenWorld);   // the current port again null when it was the world
void GetGWorld(CGrafPtr* port, GDHandle* gdh);  // the current port and the main device
void SetGWorld(CGrafPtr port, GDHandle gdh);    // the port becomes current; the device is kept
PixMapHandle GetGWorldPixMap(GWorldPtr offscreenGWorld);
Boolean LockPixels(PixMapHandle pm);            // true for a world's pixel map
void UnlockPixels(PixMapHandle pm);
const BitMap* GetPortBitMapForCopyBits(CGrafPtr port);   // null for a port that is no world

// Copies the pixels of srcRect onto dstRect (scaled to it when the sizes differ), clipped to
// the destination's bounds and, when the destination is the current port, to its clip; the
// copy is recorded when a picture is open on the current port and it is the destination.
void CopyBits(const BitMap* srcBits, const BitMap* dstBits, const Rect* srcRect, const Rect* dstRect, short mode,
              RgnHandle maskRgn);
void ClipRect(const Rect* r);   // the current port's clip; recorded while a picture is open

// Starts recording the current port's drawing into a new picture of the frame; null when no
// port is current, the frame is empty or a picture is already open. ClosePicture ends it.
PicHandle OpenPicture(const Rect* picFrame);
void ClosePicture();
void KillPicture(PicHandle myPicture);
