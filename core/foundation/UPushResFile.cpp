// UPushResFile.cpp — CPushResFile: the scoped current resource file.
#include "foundation/UPushResFile.h"

#include <Carbon/Carbon.h>

CPushResFile::CPushResFile() : mSavedResFile(CurResFile()) {}

CPushResFile::CPushResFile(short refNum) : mSavedResFile(CurResFile())
{
    UseResFile(refNum);
}

CPushResFile::~CPushResFile()
{
    UseResFile(mSavedResFile);
}
