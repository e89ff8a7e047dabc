// UStreamHandle.h — CStreamHandle, the stream on a memory handle that it owns: writes append,
// reads take bytes from its position. It is also the value of a container's blob item.
#pragma once
#include <cstdint>

#include "foundation/UB_Stream.h"
#include "foundation/UOS_Handle.h"

class CStreamHandle : public CB_Stream, public CTmpHandle {
public:
    // An empty handle at position 0.
    explicit CStreamHandle(long flags = 0);
    // A copy of the other's bytes and its position (version and flags too).
    CStreamHandle(CStreamHandle& other);
    ~CStreamHandle() override;  // frees the bytes

    CStreamHandle& operator=(const CStreamHandle&) = delete;

    // The bytes become a copy of the handle's bytes (none when it has no block); position 0.
    // 1, or 0 with the bytes unchanged when memory runs out.
    short Set(COS_Handle& source);

    // The blob payload of a container stream: 32-bit count, then the bytes. Reading refuses a
    // negative count (kZIMErr_BadStream) and one beyond the bytes the stream has left (kZIMErr_ReadBeyondEnd), and keeps
    // the bytes unchanged on any failure. 1 or 0.
    short ReadStream(CB_Stream& stream);
    short WriteStream(CB_Stream& stream);

    // --- The medium.
    // Position 0, then the header; 1, or 0 when the bytes end before the header does
    // (a refused header still opens, and the reading goes on behind it).
    short doOpenRead(char* path) override;
    short doOpenWrite(char* path) override;  // empties the bytes and writes the header
    short doClose() override;                // frees the bytes
    // Copies count bytes from the position and moves on. Bytes the handle does not hold are
    // never delivered: such a read copies nothing, fails and records 29011.
    short doRead(void* buffer, long count) override;
    short doWrite(void* buffer, long count) override;  // appends, whatever the position
    long doEOS() override;                             // bytes from the position to the end
    // The bytes from the position to the end while no content transform applies; null at a
    // negative position or with the transform.
    const unsigned char* UnreadBytes(long& count) override;
    short doSetPos(long position) override;
    long doGetPos() override;

    // The held bytes. Writing keeps room in reserve behind them, so that appending is linear;
    // these give the block cut to exactly the bytes written.
    long GetSize();
    char**& Get_OS_Handle();
    char* Get_OS_Ptr();
    char* Lock();

private:
    long ContentSize();
    // Gives the reserve back, so the block holds exactly the bytes written.
    void Trim();

    int32_t mPosition = 0;
    long mReserve = 0;  // bytes at the block's end that belong to no write yet
};
