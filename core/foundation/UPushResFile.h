// UPushResFile.h — CPushResFile: makes a resource file current for the length of a scope and
// makes the previous one current again at the end.
#pragma once

class CPushResFile {
public:
    CPushResFile();
    explicit CPushResFile(short refNum);
    virtual ~CPushResFile();

    CPushResFile(const CPushResFile&) = delete;
    CPushResFile& operator=(const CPushResFile&) = delete;

private:
    short mSavedResFile;
};
