// IOS_FileAccess.h — the interface of the file-access service (object identifier 35): the
// contents of one file, bound to a location given as a file-system object: create it, open
// its data or resource fork, read, write, position, size, flush and close. Core, plug-in
// and installer include this one header, so the 12 slots keep one order. Never reorder.
#pragma once

class IOS_FileSystem;

class IOS_FileAccess {
public:
    // Permission kinds of OpenFork; any other value opens with the platform's default.
    enum TFileAccessPermType : short {
        kFileAccessCurrent = 0,
        kFileAccessRead = 1,
        kFileAccessWrite = 2,
        kFileAccessReadWrite = 3,
        kFileAccessSharedRead = 4,   // read while other writers are kept out
    };
    // Fork kinds of OpenFork: 1 the data fork, any other value the resource fork.
    enum : short { kFileAccessDataFork = 1, kFileAccessResourceFork = 0 };

    virtual void Release() = 0;                                                  // slot 0
    virtual short Initalize(IOS_FileSystem* location) = 0;                       // slot 1
    virtual short CreateFile() = 0;                                              // slot 2
    virtual short OpenFork(short fork, TFileAccessPermType permission) = 0;      // slot 3
    virtual unsigned long long GetFPos() = 0;                                    // slot 4
    virtual short SetFPos(unsigned long long position) = 0;                      // slot 5
    virtual unsigned long long GetSize() = 0;                                    // slot 6
    virtual short SetSize(unsigned long long size) = 0;                          // slot 7
    virtual short ReadBytes(void* buffer, unsigned long& count) = 0;             // slot 8
    virtual short WriteBytes(void* buffer, unsigned long& count) = 0;            // slot 9
    virtual short FlushCache() = 0;                                              // slot 10
    virtual short Close() = 0;                                                   // slot 11

protected:
    ~IOS_FileAccess() = default;
};
