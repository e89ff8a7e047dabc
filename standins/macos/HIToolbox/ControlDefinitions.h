// ControlDefinitions.h — control definition procedures of the application: registered under a
// resource id with the conversion of a 'CNTL' template into a collection, and the messages a
// definition answers.
#pragma once
#include "CoreServices/Collections.h"
#include "HIToolbox/Controls.h"

#include <cstdint>

typedef SInt16 ControlDefProcMessage;
enum : ControlDefProcMessage {
    drawCntl = 0,
    testCntl = 1,
    calcCRgns = 2,
    initCntl = 3,
    dispCntl = 4,
    kControlMsgCalcValueFromPos = 26,
    calcCntlRgn = 10,
    kControlMsgGetFeatures = 19,
    kControlMsgTestNewMsgSupport = 27,
};
// A definition that knows the newer messages answers this to kControlMsgTestNewMsgSupport.
enum : SInt32 { kControlSupportsNewMessages = 0x206F6B20 };  // ' ok '

// The parameter is pointer-sized: some messages pass a region or a structure through it.
typedef SInt32 (*ControlDefProcPtr)(SInt16 varCode, ControlRef theControl, ControlDefProcMessage message,
                                    intptr_t param);
typedef ControlDefProcPtr ControlDefUPP;
inline ControlDefUPP NewControlDefUPP(ControlDefProcPtr proc)
{
    return proc;
}
typedef OSStatus (*ControlCNTLToCollectionProcPtr)(const Rect* bounds, SInt16 value, Boolean visible, SInt16 max,
                                                   SInt16 min, SInt16 procID, SInt32 refCon, ConstStr255Param title,
                                                   Collection collection);
typedef ControlCNTLToCollectionProcPtr ControlCNTLToCollectionUPP;
inline ControlCNTLToCollectionUPP NewControlCNTLToCollectionUPP(ControlCNTLToCollectionProcPtr proc)
{
    return proc;
}

// Tags of a control collection.
enum : OSType {
    kControlCollectionTagBounds = 0x626F756E,     // 'boun'
    kControlCollectionTagValue = 0x76616C75,      // 'valu'
    kControlCollectionTagMinimum = 0x6D696E20,    // 'min '
    kControlCollectionTagMaximum = 0x6D617820,    // 'max '
    kControlCollectionTagVisibility = 0x76697369, // 'visi'
    kControlCollectionTagRefCon = 0x72656663,     // 'refc'
    kControlCollectionTagTitle = 0x7469746C,      // 'titl'
};

// Registers the definition for the resource id (a later one replaces it); paramErr for a
// null definition.
OSStatus RegisterControlDefinition(SInt16 inCDEFResID, const ControlDefSpec* inControlDef,
                                   ControlCNTLToCollectionUPP inConversionProc);
// The definition registered for the id, null without one (what a 'CNTL' of that id uses).
ControlDefUPP QMControlDefinition(SInt16 inCDEFResID);
ControlCNTLToCollectionUPP QMControlConversion(SInt16 inCDEFResID);
