// AppleEvents.h — Apple events to the process: the handlers an application installs by event
// class and id, and the dispatch of a high-level event that the classic event loop received.
// Events come from the scripted user (testing_ae.h PostAppleEvent), who posts them as
// high-level events; each carries its parameters as a record (AEDataModel.h).
#pragma once
#include "AE/AEDataModel.h"

struct EventRecord;

typedef FourCharCode AEEventClass;
typedef FourCharCode AEEventID;
typedef OSErr (*AEEventHandlerProcPtr)(const AppleEvent* theAppleEvent, AppleEvent* reply, long handlerRefcon);
typedef AEEventHandlerProcPtr AEEventHandlerUPP;

inline AEEventHandlerUPP NewAEEventHandlerUPP(AEEventHandlerProcPtr proc)
{
    return proc;
}
inline void DisposeAEEventHandlerUPP(AEEventHandlerUPP) {}

enum : AEEventClass { kCoreEventClass = 0x61657674 };  // 'aevt'
enum : AEEventID {
    kAEOpenApplication = 0x6F617070,  // 'oapp'
    kAEOpenDocuments = 0x6F646F63,    // 'odoc'
    kAEPrintDocuments = 0x70646F63,   // 'pdoc'
    kAEQuitApplication = 0x71756974,  // 'quit'
};
enum : AEKeyword {
    keyDirectObject = 0x2D2D2D2D,        // '----'
    keyMissedKeywordAttr = 0x6D697373,   // 'miss'
};
enum : OSErr {
    errAEEventNotHandled = -1708,  // no handler for the event
    errAEParamMissed = -1715,      // a required parameter was not read
};

// --- Parameters (an Apple event is a record of its parameters) ---
// A whole descriptor (a list of files, say) as the parameter, and a new copy of it back.
OSErr AEPutParamDesc(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, const AEDesc* theAEDesc);
OSErr AEGetParamDesc(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, AEDesc* result);
OSErr AEPutParamPtr(AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType typeCode, const void* dataPtr,
                    Size dataSize);
OSErr AEGetParamPtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType, DescType* typeCode,
                    void* dataPtr, Size maximumSize, Size* actualSize);

// One handler per event class and id (a later one replaces it); isSysHandler is not kept apart.
OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            long handlerRefcon, Boolean isSysHandler);
OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                           Boolean isSysHandler);
// Runs the handler of the Apple event the high-level event announces (its message is the event
// class, its where the event id); errAEEventNotHandled without a handler or without such an
// event; the handler's result otherwise.
OSErr AEProcessAppleEvent(const EventRecord* theEventRecord);
// An attribute of the event (the missed-keyword attribute is what the sender did not want read);
// errAEDescNotFound when the event has none.
OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize);
