// IMAC_FileAccess.h — the file-access service (object identifier 35): the contents of one
// file bound to a clone of a file-system object; one fork open at a time, read and written
// at the object's mark.
#pragma once
#include "IOS_FileAccess.h"
#include "foundation/UZIM_Debug.h"

class IMAC_FileAccess : public IOS_FileAccess, public virtual CZIM_Debug {
public:
    IMAC_FileAccess() = default;
    // Closes a fork still open and releases the location.
    ~IMAC_FileAccess() override;

    IMAC_FileAccess(const IMAC_FileAccess&) = delete;
    IMAC_FileAccess& operator=(const IMAC_FileAccess&) = delete;

    // Deletes the object; an open fork is closed first, so no descriptor outlives it.
    void Release() override;
    // Binds to a clone of location (a fork still open is closed first); kZIMErr_FileNotFound when no clone
    // could be made.
    short Initalize(IOS_FileSystem* location) override;
    // An empty file named by the location's file name in its parent folder; the location
    // then designates the new file. The platform's error (dupFNErr when it exists).
    short CreateFile() override;
    // Opens the data fork (1) or the resource fork (any other value) with the permission
    // (1 read, 2 write, 3 both, 4 read with other writers kept out, else the platform's
    // default). A fork this object still holds open is closed first.
    short OpenFork(short fork, TFileAccessPermType permission) override;
    unsigned long long GetFPos() override;   // 0 when it cannot be read
    short SetFPos(unsigned long long position) override;
    unsigned long long GetSize() override;   // 0 when it cannot be read
    short SetSize(unsigned long long size) override;
    // Up to count bytes at the mark; count becomes the bytes really read, also when the end
    // of the fork cut the read short (kZIMErr_EndOfFile).
    short ReadBytes(void* buffer, unsigned long& count) override;
    // count bytes at the mark; count becomes the bytes really written, also on a failure.
    short WriteBytes(void* buffer, unsigned long& count) override;
    short FlushCache() override;
    short Close() override;

protected:
    IOS_FileSystem* mLocation = nullptr;   // owned
    short mFork = 0;                       // reference number of the open fork, 0 when none
};
