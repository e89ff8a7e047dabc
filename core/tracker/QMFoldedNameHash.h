// QMFoldedNameHash.h — a hash of a name's bytes folded through a case table, read eight bytes
// at a time, for the tables that look up record names by the hundred thousand (the scan's
// container, the search's name set). Names that the fold makes equal hash alike.
#pragma once
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The fold a table of names uses: each byte through the C library's tolower, as the named
// array compares without case. A table that folds ASCII as plain A-Z to a-z (the usual case)
// lets the hash fold eight bytes at once.
struct QMNameFold {
    unsigned char byte[256] = {};
    bool plainAscii = false;  // bytes below 0x80 fold exactly as A-Z to a-z

    // Reads the fold from tolower as the current locale has it.
    void Load()
    {
        plainAscii = true;
        for (int c = 0; c < 256; ++c) {
            byte[c] = static_cast<unsigned char>(tolower(c));
            if (c < 0x80 && byte[c] != ((c >= 'A' && c <= 'Z') ? c + 32 : c))
                plainAscii = false;
        }
    }
};

namespace qm_name_hash {

constexpr uint64_t kOnes = 0x0101010101010101ULL;
constexpr uint64_t kHighs = 0x8080808080808080ULL;
constexpr uint64_t kMix = 0x9E3779B97F4A7C15ULL;

// The bytes of a word that are all below 0x80 with A-Z made a-z.
inline uint64_t LowerAsciiWord(uint64_t w)
{
    const uint64_t fromA = w + (0x80 - 'A') * kOnes;      // high bit: byte >= 'A'
    const uint64_t pastZ = w + (0x80 - 'Z' - 1) * kOnes;  // high bit: byte > 'Z'
    return w | (((fromA ^ pastZ) & kHighs) >> 2);         // + 0x20 where 'A' <= byte <= 'Z'
}

// Each byte of the word through the fold table.
inline uint64_t FoldWordByTable(uint64_t w, const QMNameFold& fold)
{
    unsigned char b[8];
    memcpy(b, &w, 8);
    for (unsigned char& c : b)
        c = fold.byte[c];
    memcpy(&w, b, 8);
    return w;
}

inline uint64_t FoldWord(uint64_t w, const QMNameFold& fold)
{
    if (fold.plainAscii && (w & kHighs) == 0)
        return LowerAsciiWord(w);
    return FoldWordByTable(w, fold);
}

// Whether a byte of the word is zero.
inline bool HasZeroByte(uint64_t w)
{
    return ((w - kOnes) & ~w & kHighs) != 0;
}

inline uint64_t Step(uint64_t h, uint64_t w)
{
    h = (h ^ w) * kMix;
    return h ^ (h >> 32);
}

inline uint64_t Load4(const char* at)
{
    uint32_t w;
    memcpy(&w, at, 4);
    return w;
}

// The count bytes from at (at most 8) in a word, the first in the lowest byte, zeros after
// the last. Short counts are read as two loads that may overlap (the bytes they share are the
// same bytes), so that no byte past the last is read and no copy of variable length is made.
inline uint64_t LoadWord(const char* at, size_t count)
{
    if (count == 8) {
        uint64_t w;
        memcpy(&w, at, 8);
        return w;
    }
    if (count >= 4)
        return Load4(at) | (Load4(at + count - 4) << (8 * (count - 4)));
    if (count == 0)
        return 0;
    const auto byte = [at](size_t i) { return static_cast<uint64_t>(static_cast<unsigned char>(at[i])); };
    return byte(0) | (byte(count / 2) << (8 * (count / 2))) | (byte(count - 1) << (8 * (count - 1)));
}

inline uint64_t Finish(uint64_t h, size_t length)
{
    h = (h ^ static_cast<uint64_t>(length)) * kMix;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    return h ^ (h >> 32);
}

}  // namespace qm_name_hash

// The hash of the name's length bytes folded through fold.
inline uint64_t QMFoldedNameHash(const char* name, size_t length, const QMNameFold& fold)
{
    using namespace qm_name_hash;
    uint64_t h = 0x243F6A8885A308D3ULL;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = Step(h, FoldWord(LoadWord(name + i, 8), fold));
    if (i < length)
        h = Step(h, FoldWord(LoadWord(name + i, length - i), fold));
    return Finish(h, length);
}

// The hash of the name's bytes taken as they are.
inline uint64_t QMNameHash(const char* name, size_t length)
{
    using namespace qm_name_hash;
    uint64_t h = 0x243F6A8885A308D3ULL;
    size_t i = 0;
    for (; i + 8 <= length; i += 8)
        h = Step(h, LoadWord(name + i, 8));
    if (i < length)
        h = Step(h, LoadWord(name + i, length - i));
    return Finish(h, length);
}

// QMFoldedNameHash of a name all in ASCII without ':' (the bytes a record name keeps as they
// are): false, *hash not set, when the name holds another byte.
inline bool QMPlainNameHash(const char* name, size_t length, const QMNameFold& fold, uint64_t* hash)
{
    using namespace qm_name_hash;
    constexpr uint64_t kColons = ':' * kOnes;
    uint64_t h = 0x243F6A8885A308D3ULL;
    for (size_t i = 0; i < length; i += 8) {
        const size_t count = length - i < 8 ? length - i : 8;
        const uint64_t w = LoadWord(name + i, count);
        // The zeros after a short word's end are no ':' (w ^ kColons leaves them 0x3A).
        if ((w & kHighs) != 0 || HasZeroByte(w ^ kColons))
            return false;
        h = Step(h, fold.plainAscii ? LowerAsciiWord(w) : FoldWordByTable(w, fold));
    }
    *hash = Finish(h, length);
    return true;
}
