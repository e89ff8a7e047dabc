// UInDropCapture.cpp — the drop capture's plug-in-wide values, 0 at load.
#include "InDropCapture.h"

int32_t CInDropCapture::sAbortDropTask = 0;
int16_t CInDropCapture::sDropReceived = 0;
lh::PMPoint CInDropCapture::sMousePosition;
