// UFolderScanBuffered.h — CFolderScanBuffered: a folder scan with a stack in front of it.
// Each fill takes the consecutive entries of one folder (and the first entry of the next)
// from the scanner; they are then handed out last first.
#pragma once

#include "foundation/UStack.h"
#include "foundation/UString.h"
#include "foundation/UZIM_Debug.h"

class CFolderScan;

class CFolderScanBuffered : public virtual CZIM_Debug {
public:
    // Makes its scanner with these arguments (see CFolderScan).
    CFolderScanBuffered(char* folder, char* pattern, short recursive);
    ~CFolderScanBuffered() override;   // deletes the scanner and frees the stack

    CFolderScanBuffered(const CFolderScanBuffered&) = delete;
    CFolderScanBuffered& operator=(const CFolderScanBuffered&) = delete;

    // The next path from the stack, refilled when empty: 1, or 0 when the scan has ended.
    short NextEntry();
    // The last element of the current path: ZIM_ExtractFileName's result.
    short GetFileName(CString& name);
    void GetFullFileName(CString& path);
    // Pushes the scanner's entries while they lie in the folder of the first one (the first
    // entry of another folder is pushed too, and ends the fill). The scanner's last result.
    short ReadAllFilesFromFolder();

protected:
    CFolderScan* mScan = nullptr;   // owned
    CStack mStack;                  // full paths, records of type 'file'
    CString mCurrent;               // the path handed out last
};
