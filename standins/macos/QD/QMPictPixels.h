// QMPictPixels.h — the pixels of a picture: a version 2 picture whose content is direct
// pixels (32-bit DirectBitsRect opcodes, rows stored unpacked, without alpha or packed by
// component), the form the system's pictures and the image destination's PICT files take.
// Private to the stand-in.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct QMPictPixels {
    long width = 0, height = 0;        // the picture frame's size
    std::vector<uint32_t> argb;        // 0xAARRGGBB, not premultiplied; transparent where nothing was drawn
};

// Reads a picture, with or without the 512-byte header of a picture file in front. Opcodes
// that do not draw are skipped; reading stops at the end opcode or at one it does not know
// (what was drawn so far stays). False for anything but a version 2 picture with a frame of
// 1 to 4096 pixels either way, or when no pixels were drawn. Bounded: a cut or hostile
// picture gives false or a partial image, never a read past the bytes.
bool QMReadPictPixels(const uint8_t* bytes, size_t size, QMPictPixels& out);
