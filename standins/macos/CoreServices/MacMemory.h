// MacMemory.h — the Memory Manager: relocatable blocks reached through a master pointer.
// A block's data address is stable only while it is locked; resizing a locked block is
// refused (memLockedErr), and a test switch makes every resize move the block so that a
// caller that kept a stale address is caught.
#pragma once
#include "MacTypes.h"

Handle NewHandle(Size byteCount);
Handle NewHandleClear(Size byteCount);
void DisposeHandle(Handle h);
Size GetHandleSize(Handle h);
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HLockHi(Handle h);
void HUnlock(Handle h);
SInt8 HGetState(Handle h);
void HSetState(Handle h, SInt8 flags);
OSErr MemError();
OSErr HandToHand(Handle* theHndl);
OSErr PtrToHand(const void* srcPtr, Handle* dstHndl, long size);
OSErr PtrAndHand(const void* ptr1, Handle hand2, long size);
OSErr HandAndHand(Handle hand1, Handle hand2);
Ptr NewPtr(Size byteCount);
Ptr NewPtrClear(Size byteCount);
void DisposePtr(Ptr p);
void BlockMove(const void* srcPtr, void* destPtr, Size byteCount);
void BlockMoveData(const void* srcPtr, void* destPtr, Size byteCount);
long FreeMem();
long MaxBlock();
long PurgeSpace();

// State flag bits returned by HGetState.
enum { kHandleLockedBit = 7 };
