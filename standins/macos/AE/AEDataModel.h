// AEDataModel.h — Apple Event descriptors as far as callers need them: typed values and
// lists of them (the chooser replies hand over their chosen items as a list of file
// references).
#pragma once
#include "MacTypes.h"

typedef FourCharCode DescType;
typedef FourCharCode AEKeyword;

struct QMAEData;
struct AEDesc {
    DescType descriptorType;
    QMAEData* dataHandle;
};
typedef AEDesc AEDescList;

enum : DescType {
    typeNull = 0x6E756C6C,       // 'null'
    typeAEList = 0x6C697374,     // 'list'
    typeFSRef = 0x66737266,      // 'fsrf'
    typeFSS = 0x66737320,        // 'fss '
    typeWildCard = 0x2A2A2A2A,   // '****'
};

enum : OSErr {
    errAECoercionFail = -1700,   // the value is not of the desired type
    errAEWrongDataType = -1703,  // not a list
    errAEIllegalIndex = -1719,   // no item at that index
};

// A null descriptor (typeNull, no data).
void AEInitializeDesc(AEDesc* desc);
// A descriptor holding a copy of one value's bytes.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// The bytes of a one-value descriptor: the size, and a copy of at most maximumSize bytes.
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
// A new empty list; factoring and records are not provided (paramErr).
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// Puts a copy of the bytes at index (from 1; 0 or count + 1 appends).
OSErr AEPutPtr(AEDescList* theAEDescList, long index, DescType typeCode, const void* dataPtr, Size dataSize);
OSErr AECountItems(const AEDescList* theAEDescList, long* theCount);
// Copies the item at index (from 1) into dataPtr, at most maximumSize bytes; actualSize is
// its whole size. desiredType must be the item's own type or typeWildCard: nothing is
// converted here.
OSErr AEGetNthPtr(const AEDescList* theAEDescList, long index, DescType desiredType, AEKeyword* theAEKeyword,
                  DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
// Frees what the descriptor holds and leaves it null.
OSErr AEDisposeDesc(AEDesc* theAEDesc);
