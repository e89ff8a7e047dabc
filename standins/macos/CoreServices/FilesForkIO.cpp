// FilesForkIO.cpp — the fork calls with 64-bit positions and explicit position modes
// (FSReadFork, FSWriteFork, FSGetForkPosition, FSSetForkPosition, FSGetForkSize,
// FSSetForkSize), over the mark and length calls of the open-fork table.
#include <climits>

#include "CoreServices/Files.h"

namespace {

// Only the low two bits of a position mode say where to count from; the others are hints.
constexpr UInt16 kPositionModeBits = 0x0003;

// Moves the mark for an explicit position; fsAtMark leaves it.
OSErr Position(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    UInt16 mode = positionMode & kPositionModeBits;
    if (mode == fsAtMark)
        return noErr;
    return SetFPos(forkRefNum, static_cast<short>(mode), static_cast<long>(positionOffset));
}

long Clamped(ByteCount count)
{
    return count > static_cast<ByteCount>(LONG_MAX) ? LONG_MAX : static_cast<long>(count);
}

// A fork's mark or end of file as the classic call get answers it, widened into *value
// (paramErr without a place for it).
OSErr WideForkValue(FSIORefNum fork, OSErr (*get)(short, long*), SInt64* value)
{
    if (value == nullptr)
        return paramErr;
    long narrow = 0;
    OSErr err = get(fork, &narrow);
    *value = narrow;
    return err;
}

}  // namespace

OSErr FSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                 void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    OSErr err = Position(forkRefNum, positionMode, positionOffset);
    if (err != noErr && err != eofErr)
        return err;
    long count = Clamped(requestCount);
    OSErr readErr = FSRead(forkRefNum, &count, buffer);
    if (actualCount != nullptr)
        *actualCount = static_cast<ByteCount>(count);
    return readErr;
}

OSErr FSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset, ByteCount requestCount,
                  const void* buffer, ByteCount* actualCount)
{
    if (actualCount != nullptr)
        *actualCount = 0;
    OSErr err = Position(forkRefNum, positionMode, positionOffset);
    if (err == eofErr) {
        // Writing past the end grows the fork to the position first.
        UInt16 mode = positionMode & kPositionModeBits;
        long mark = 0, eof = 0;
        if (GetFPos(forkRefNum, &mark) != noErr || GetEOF(forkRefNum, &eof) != noErr)
            return err;
        long target = mode == fsFromStart ? static_cast<long>(positionOffset)
                    : mode == fsFromLEOF  ? eof + static_cast<long>(positionOffset)
                                          : mark + static_cast<long>(positionOffset);
        err = SetEOF(forkRefNum, target);
        if (err == noErr)
            err = SetFPos(forkRefNum, fsFromStart, target);
    }
    if (err != noErr)
        return err;
    long count = Clamped(requestCount);
    OSErr writeErr = FSWrite(forkRefNum, &count, buffer);
    if (actualCount != nullptr)
        *actualCount = static_cast<ByteCount>(count);
    return writeErr;
}

OSErr FSGetForkPosition(FSIORefNum forkRefNum, SInt64* position)
{
    return WideForkValue(forkRefNum, GetFPos, position);
}

OSErr FSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    return Position(forkRefNum, positionMode, positionOffset);
}

OSErr FSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize)
{
    return WideForkValue(forkRefNum, GetEOF, forkSize);
}

OSErr FSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset)
{
    long mark = 0, eof = 0;
    OSErr err = GetFPos(forkRefNum, &mark);
    if (err == noErr)
        err = GetEOF(forkRefNum, &eof);
    if (err != noErr)
        return err;
    long base;
    switch (positionMode & kPositionModeBits) {
    case fsAtMark: base = mark; positionOffset = 0; break;
    case fsFromStart: base = 0; break;
    case fsFromLEOF: base = eof; break;
    default: base = mark; break;
    }
    long target;
    if (__builtin_add_overflow(base, static_cast<long>(positionOffset), &target) || target < 0)
        return posErr;
    return SetEOF(forkRefNum, target);
}
