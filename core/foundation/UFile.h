// UFile.h — CFile, the framework's file object: one file named by a full colon path (framework
// paths translated when the path is stored), its data or resource fork opened, read, written,
// positioned, sized and closed through the File Manager; type, creator and dates.
#pragma once
#include <cstdarg>

#include <CoreServices/Files.h>

#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class COS_Handle;

// Open modes of CFile::Open.
typedef short ZIM_OpenPermType;
enum : ZIM_OpenPermType {
    kZIMPerm_Read = 1,
    kZIMPerm_Write = 2,
    kZIMPerm_ReadWrite = 3,
    kZIMPerm_ReadDenyWriters = 4,   // read, while no other path may open the file for writing
};

// Every result is 0 or the platform's error: kZIMErr_FileNotFound not found, kZIMErr_EndOfFile end of file, dupFNErr name in use,
// opWrErr already open for writing, permErr permission denied, kZIMErr_OutOfMemory out of memory, ...
class CFile : public virtual CZIM_Debug {
public:
    CFile();
    // Stores and translates path; a path that cannot be stored or translated fails the
    // construction (kZIMErr_ConstructFailed in the error register).
    explicit CFile(char* path);
    // The same path; the copy starts closed and opens its own fork when asked, so the two
    // objects never share (or twice close) one fork.
    CFile(CFile& other);
    // Closes the fork this object still has open.
    ~CFile() override;

    CFile& operator=(const CFile&) = delete;

    void SetPath(char* path);   // as the constructor; translation errors are not reported
    char* GetPath();
    short CopyPath(CString& out);   // 1

    // Creates the file with two four-character codes taken from the texts (creator first;
    // an empty text sets none). dupFNErr when it exists.
    short Create(char* creator, char* type);
    // Opens the data fork in mode 1-4; another mode is refused with kZIMErr_ParamErr (error register
    // too). A fork this object has open is closed first.
    short Open(ZIM_OpenPermType mode);
    short OpenRF();   // the resource fork, with the widest access the platform allows
    short Close();

    short Read(long& count, char* buffer);   // count in: wanted; out: read
    // Reads count bytes (negative: the file's length) into the string's storage and ends
    // the text behind them; kZIMErr_OutOfMemory when the storage cannot be sized.
    short Read(CString& text, long count);
    // Sizes the handle to the file's length and reads that much from the position.
    short Read(COS_Handle& handle);
    // One line: line feeds are skipped, a carriage return is kept and ends the line.
    // endedWithCR 1 when it did. 0 when a byte was read, else the read's error (kZIMErr_EndOfFile at the
    // end). A line of 10000 bytes or more sounds the system beep once.
    short ReadLine(CString& line, unsigned char& endedWithCR);

    short Write(long& count, char* buffer);   // count in: to write; out: written
    short Write(COS_Handle& handle);
    short Write(CString& text);               // its length, without the terminator
    // Formats with the framework's dialect and writes the text; the write's result.
    // The format is the caller's own literal, never text from outside.
    short Write(char* format, ...);
    short Writef(char* format, ...);

    long GetFPos();   // 0 when the platform cannot say
    short SetFPos(long position);   // from the start of the fork
    long GetEOF();    // the fork's length; 0 when the platform cannot say
    short SetEOF(long length);
    short Flush();    // flushes the volume of the open fork
    short Delete();
    // Swaps the contents of this file and the other one (both closed, of one volume) in one
    // step: each path then holds what the other held. The platform's error.
    short ExchangeWith(CFile& other);
    short Exist();            // 1 when a file (not a folder) is there
    short IsFileReadOnly();   // 1 when the file cannot be opened for writing
    short GetFSSpec(FSSpec& spec);   // kZIMErr_FileNotFound with a usable spec when only the file is missing
    // date := 0, then the modification date of the file spec names, in the platform's
    // seconds since 1904, local time.
    short FspGetLastModification(FSSpec* spec, long* date);
    short GetModifyDate(CString& text);   // as the C library's date text
    short GetModifyDateAsUInt(unsigned long& date);   // seconds since 1970

protected:
    short OpenFork(short resourceFork, SInt8 permission);
    short VWrite(char* format, va_list args);

    CString mPath;
    short mRefNum = 0;   // the open fork, 0 while none is open
};
