// QMTextKit.h — the system's one UTF-8 reader (decoder and validator) and its UTF-16 and
// UTF-8 writers, header-only and free of any other project header.
//
// It sits at the bottom of the stand-in because every layer needs it: the stand-in's string
// object and file names use it directly, and the core reaches it through QMExtensions.h (the
// stand-in is below the foundation, so a kit in the foundation could not serve the stand-in).
#pragma once

#include <cstddef>
#include <cstdint>

// One UTF-8 sequence as read from a byte run.
struct QMUTF8Unit {
    uint32_t cp = 0;        // the code point (meaningful when valid)
    size_t length = 1;      // bytes the sequence takes; 1 where the bytes form no sequence
    bool complete = false;  // the lead byte announces a sequence and all its continuation bytes follow
    bool valid = false;     // complete, in its shortest form, no surrogate, at most U+10FFFF
};

// Reads the sequence at p (n bytes left, n >= 1). A lead byte that announces no sequence, or
// a sequence cut short or broken by a byte that is no continuation byte, gives length 1 and
// complete false. A complete sequence that is overlong, a surrogate or above U+10FFFF keeps
// its length and gives valid false, so a lenient reader can replace it by one U+FFFD.
inline QMUTF8Unit QMUTF8Read(const unsigned char* p, size_t n)
{
    QMUTF8Unit u;
    unsigned char c = p[0];
    if (c < 0x80) {
        u.cp = c;
        u.complete = u.valid = true;
        return u;
    }
    size_t len = (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || len > n)
        return u;
    uint32_t cp = len == 2 ? (c & 0x1Fu) : len == 3 ? (c & 0x0Fu) : (c & 0x07u);
    for (size_t k = 1; k < len; ++k) {
        if ((p[k] & 0xC0) != 0x80)
            return u;
        cp = (cp << 6) | (p[k] & 0x3Fu);
    }
    bool overlong = (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    u.cp = cp;
    u.length = len;
    u.complete = true;
    u.valid = !overlong && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    return u;
}

// True when all n bytes are well-formed UTF-8.
inline bool QMUTF8IsValid(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n;) {
        QMUTF8Unit u = QMUTF8Read(p + i, n - i);
        if (!u.valid)
            return false;
        i += u.length;
    }
    return true;
}

// Writes a code point (at most U+10FFFF) as one UTF-16 unit or a surrogate pair; returns
// the number of units written (1 or 2).
inline size_t QMUTF16Put(uint32_t cp, uint16_t* out)
{
    if (cp < 0x10000) {
        out[0] = static_cast<uint16_t>(cp);
        return 1;
    }
    cp -= 0x10000;
    out[0] = static_cast<uint16_t>(0xD800 + (cp >> 10));
    out[1] = static_cast<uint16_t>(0xDC00 + (cp & 0x3FF));
    return 2;
}

// Writes a code point (at most U+10FFFF) as UTF-8; returns the number of bytes (1 to 4).
inline size_t QMUTF8Put(uint32_t cp, unsigned char* out)
{
    if (cp < 0x80) {
        out[0] = static_cast<unsigned char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
        out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
        out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 4;
}

// The code point of a UTF-16 text at u[i] (n units): a surrogate pair is joined and
// *units set to 2; a lone surrogate gives U+FFFD with *units 1.
inline uint32_t QMUTF16Read(const uint16_t* u, size_t i, size_t n, size_t* units)
{
    uint32_t c = u[i];
    *units = 1;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] <= 0xDFFF) {
        *units = 2;
        return 0x10000 + ((c - 0xD800) << 10) + (u[i + 1] - 0xDC00u);
    }
    if (c >= 0xD800 && c <= 0xDFFF)
        return 0xFFFD;
    return c;
}
