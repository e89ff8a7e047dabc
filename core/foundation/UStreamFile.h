// UStreamFile.h — CStreamFile, the container stream on a file's data fork: container files are
// created with type 'XRES' and creator 'ZIM2'; flag 8 appends behind the file's old content.
#pragma once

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
    // Opens for reading at position 0 and reads the header; 0 only when the file cannot be
    // opened (its code in the error register). A refused header records kZIMErr_BadStream
    // and the reading goes on behind it.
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

private:
    void TakePath(char* path);

    short mOpen = 0;
};
