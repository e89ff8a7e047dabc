// UStreamFile.h — CStreamFile, the container stream on a file's data fork: container files are
// created with type 'XRES' and creator 'ZIM2'; flag 8 appends behind the file's old content.
// A container is a long run of small fields, so the stream gathers what it writes and reads
// ahead in blocks instead of asking the file for each field.
#pragma once

#include <string>

#include "foundation/UB_Stream.h"
#include "foundation/UFile.h"

class CStreamFile : public CB_Stream, public CFile {
public:
    CStreamFile();
    // The same path, version and flags; the copy starts closed.
    CStreamFile(CStreamFile& other);
    CStreamFile(char* path, long flags);
    // Closes the file when it is still open.
    ~CStreamFile() override;

    CStreamFile& operator=(const CStreamFile&) = delete;

    // --- The medium. A non-empty path replaces the stored one.
    // Opens for reading at position 0 and reads the header; 0 when the file cannot be opened
    // (its code in the error register), cannot be moved to position 0, or ends before the
    // header does (nothing recorded; the file stays open until doClose). A refused header
    // records kZIMErr_BadStream and the reading goes on behind it.
    short doOpenRead(char* path) override;
    // Creates the file when missing, opens it for reading and writing, then: without flag 8
    // cuts it to 0 bytes and writes the header; with flag 8 writes the header over the old
    // one and moves to the end, so new bytes follow the old content.
    short doOpenWrite(char* path) override;
    short doClose() override;
    short doRead(void* buffer, long count) override;   // fails when fewer bytes come
    short doWrite(void* buffer, long count) override;  // fails when fewer bytes go
    long doEOS() override;                             // file length minus position
    short doSetPos(long position) override;
    long doGetPos() override;

    // Hands the gathered bytes to the file, then flushes its volume as CFile::Flush does;
    // the first error. Call this one, not the file's, on a stream being written.
    short Flush();

private:
    void TakePath(char* path);
    // Hands gathered bytes to the file at its position; 0 or the file's error. Either way
    // nothing is left gathered.
    short WritePending();
    // Forgets what was read ahead, putting the file's position back where the reader is.
    short DropReadAhead();
    // Reads ahead from the file's position: count bytes, fewer where the file ends first.
    bool FillReadAhead(long count);

    short mOpen = 0;
    // Bytes written and not yet handed to the file (they go at the file's position), or
    // bytes read ahead of the reader (the file's position is at their end). One or neither.
    std::string mBuffer;
    bool mWriting = false;
    size_t mAheadUsed = 0;   // read ahead: bytes of mBuffer already given to the reader
    long mAheadEOF = 0;      // read ahead: the file's length when the block was read
};
