// UB_Stream.h — CB_Stream, the abstract serialisation stream of containers and strings: the
// header (version and flags), the content transform of flag 4, big-endian 32-bit numbers, text
// payloads, and the three process-wide stream flags. Media: CStreamFile and CStreamHandle.
#pragma once
#include <cstdint>

#include "foundation/UZIM_Debug.h"

class CString;

// Flags of a stream, as its header records them.
enum : long {
    kZIMStream_Mac = 1,          // text in Mac Roman
    kZIMStream_Windows = 2,      // text written on Windows: read through the Windows table
    kZIMStream_Transformed = 4,  // content bytes transformed (obfuscation, not protection)
    kZIMStream_Append = 8,       // files: new items follow the file's old content
};

// Header versions: 1, and 1 with the password mark.
enum : long {
    kZIMStream_Version = 1,
    kZIMStream_PasswordMark = 0x4000,
};

// Tag that ends an array in the stream form.
enum : long { kZIMStream_EndOfArray = 1001 };

// Nested arrays a reader follows below the top-level list. The form itself has no limit, but
// every nesting level costs the reader stack, and streams arrive from files and the network:
// a deeper stream is refused (kZIMErr_BadStream) instead of exhausting the stack.
enum : long { kZIMStream_MaxNesting = 64 };

// When set, the next stream constructed takes the version with the password mark and clears
// this flag.
extern short gZIM_WriteStreamHeaderNeedPasswordVersion;
// Set by every header read: 1 when its version carried the password mark, else 0.
extern short gZIM_LastStreamHeaderNeedPassword;
// When bit 1 is set, the next valid header read replaces the Mac and Windows bits of the
// stream's flags by the Mac bit alone and clears this variable. The database router client
// sets it before it sends a command and again before it receives the answer.
extern int32_t gZIM_StreamFlags;

class CB_Stream : public virtual CZIM_Debug {
public:
    // Version 1 (or the password version, see above); flags = the argument with the Mac bit.
    explicit CB_Stream(long flags);
    CB_Stream(CB_Stream& other);  // version and flags
    ~CB_Stream() override;

    CB_Stream& operator=(const CB_Stream&) = delete;

    // --- The medium: non-zero on success, except doEOS (bytes left, 0 or less at the end)
    // and doGetPos (the position).
    virtual short doOpenRead(char* path) = 0;
    virtual short doOpenWrite(char* path) = 0;
    virtual short doClose() = 0;
    virtual short doRead(void* buffer, long count) = 0;
    virtual short doWrite(void* buffer, long count) = 0;
    virtual long doEOS() = 0;
    virtual short doSetPos(long position) = 0;
    virtual long doGetPos() = 0;

    virtual short OpenWrite(char* path);
    virtual short StreamClose();
    // doRead, then the content transform undone in place when flag 4 is set. Reads go on
    // behind a refused header as behind any other.
    virtual short StreamRead(void* buffer, long count);
    // With flag 4 the caller's bytes are transformed in place, written, and restored.
    virtual short StreamWrite(void* buffer, long count);
    virtual long EOS();
    virtual short SetPos(long position);
    virtual long GetPos();
    // The bytes from the position to the end, as a read would deliver them, when the medium
    // holds them in memory and a read takes them unchanged; count is how many. Null (count 0)
    // otherwise: reads then go through StreamRead. The bytes stay valid until the stream is
    // written, resized or closed; taking them does not move the position.
    virtual const unsigned char* UnreadBytes(long& count);

    // One big-endian 32-bit number; 1 or 0. The value read is sign-extended.
    short ReadInt32(long& value);
    short WriteInt32(long value);
    // One text payload: 32-bit count (length + 1), the text and a zero byte. The reader
    // applies the Windows table when the stream's flags say so. 1 or 0.
    short ReadCString(CString& text);
    short WriteCString(CString& text);
    short WriteCString(char* text);
    // Formats with the framework's dialect and writes the result as one text payload.
    // The format is the caller's own literal, never text from outside.
    short Fprintf(char* format, ...);

    // The header: two big-endian 32-bit numbers, version and flags, never transformed. 1 or 0;
    // a refused header (another version, flags 3 or outside 0-7) records kZIMErr_BadStream.
    // A read that ends before the version, or before the flags after version 1, answers 0
    // without recording anything and marks the header cut (mHeaderCut): the media then
    // refuse to open. Behind a refused header the reading goes on.
    short WriteHeader();
    short ReadHeader();

    long GetVersion() const { return mVersion; }
    long GetFlags() const { return mFlags; }

    // Nesting bookkeeping of the container reader: BeginArrayRead answers 0 (and records
    // kZIMErr_BadStream) when one more nested array would pass kZIMStream_MaxNesting.
    short BeginArrayRead();
    void EndArrayRead();

    // The content transform of flag 4: a fixed byte-for-byte mapping, in place, length kept;
    // Decode undoes Encode. It hides text from a casual look; it is no protection.
    static void Encode(void* buffer, long count);
    static void Decode(void* buffer, long count);

protected:
    int32_t mVersion = kZIMStream_Version;
    int32_t mFlags = kZIMStream_Mac;
    long mReadDepth = 0;       // arrays being read at this moment, the top-level list included
    short mHeaderCut = 0;      // the last header read ended before its eight bytes
};
