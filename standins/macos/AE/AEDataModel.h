// AEDataModel.h — Apple Event descriptors as far as callers need them: typed values, lists
// of them (the chooser replies hand over their chosen items as a list of file references),
// records of keyed values, and the one coercion the core asks for: a record of a text and its
// styles to styled text.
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
typedef AEDesc AppleEvent;

enum : DescType {
    typeNull = 0x6E756C6C,       // 'null'
    typeAEList = 0x6C697374,     // 'list'
    typeAERecord = 0x7265636F,   // 'reco'
    typeChar = 0x54455854,       // 'TEXT'
    typeStyledText = 0x53545854, // 'STXT'
    typeScrapStyles = 0x7374796C, // 'styl'
    typeFSRef = 0x66737266,      // 'fsrf'
    typeFSS = 0x66737320,        // 'fss '
    typeWildCard = 0x2A2A2A2A,   // '****'
};

enum : AEKeyword {
    keyAEText = 0x6B747874,      // 'ktxt'
    keyAEStyles = 0x6B737479,    // 'ksty'
};

enum : OSErr {
    errAECoercionFail = -1700,   // the value is not of the desired type
    errAEWrongDataType = -1703,  // not a list
    errAEIllegalIndex = -1719,   // no item at that index
    errAEDescNotFound = -1701,   // no item with that keyword
};

// A null descriptor (typeNull, no data).
void AEInitializeDesc(AEDesc* desc);
// A descriptor holding a copy of one value's bytes.
OSErr AECreateDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
// The bytes of a one-value descriptor: the size, and a copy of at most maximumSize bytes.
Size AEGetDescDataSize(const AEDesc* theAEDesc);
OSErr AEGetDescData(const AEDesc* theAEDesc, void* dataPtr, Size maximumSize);
// A new empty list, or with isRecord an empty record (typeAERecord); factoring is not
// provided (paramErr). Records answer the list calls too, their items in the order put.
OSErr AECreateList(const void* factoringPtr, Size factoredSize, Boolean isRecord, AEDescList* resultList);
// Puts a copy of the bytes under the keyword into a record (replacing an item with it).
OSErr AEPutKeyPtr(AEDescList* theAERecord, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                  Size dataSize);
// Copies the item under the keyword, as AEGetNthPtr does; errAEDescNotFound without one.
OSErr AEGetKeyPtr(const AEDescList* theAERecord, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                  void* dataPtr, Size maximumSize, Size* actualSize);
// A new descriptor of the type: a copy when it is the descriptor's own type; a record holding
// a text (keyAEText, typeChar) and a style entry (keyAEStyles, typeScrapStyles) becomes styled
// text holding the text's bytes. Anything else: errAECoercionFail.
OSErr AECoerceDesc(const AEDesc* theAEDesc, DescType toType, AEDesc* result);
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
