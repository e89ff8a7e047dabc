// AppleEvents.cpp — the application's Apple-event handlers, the events the scripted user posts
// and their dispatch from the classic event loop.
#include "AE/AppleEvents.h"

#include <deque>
#include <map>
#include <utility>

#include "AE/testing_ae.h"
#include "CoreServices/Files.h"
#include "HIToolbox/Events.h"
#include "HIToolbox/testing_classic.h"

namespace {

struct Handler {
    AEEventHandlerUPP proc;
    long refcon;
};

std::map<std::pair<AEEventClass, AEEventID>, Handler>& Handlers()
{
    static std::map<std::pair<AEEventClass, AEEventID>, Handler> handlers;
    return handlers;
}

// An event waiting for its dispatch: class, id, parameters and attributes.
struct Pending {
    AEEventClass eventClass;
    AEEventID eventID;
    AppleEvent event;
    AEDescList attributes;
};

std::deque<Pending>& PendingEvents()
{
    static std::deque<Pending> events;
    return events;
}

// The attributes each event keeps beside its parameters.
std::map<const QMAEData*, AEDescList>& Attributes()
{
    static std::map<const QMAEData*, AEDescList> attributes;
    return attributes;
}

void Dispose(Pending& p)
{
    Attributes().erase(p.event.dataHandle);
    AEDisposeDesc(&p.event);
    AEDisposeDesc(&p.attributes);
}

}  // namespace

OSErr AEInstallEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler,
                            long handlerRefcon, Boolean)
{
    if (handler == nullptr)
        return paramErr;
    Handlers()[{theAEEventClass, theAEEventID}] = Handler{handler, handlerRefcon};
    return noErr;
}

OSErr AERemoveEventHandler(AEEventClass theAEEventClass, AEEventID theAEEventID, AEEventHandlerUPP handler, Boolean)
{
    auto it = Handlers().find({theAEEventClass, theAEEventID});
    if (it == Handlers().end() || (handler != nullptr && it->second.proc != handler))
        return errAEEventNotHandled;
    Handlers().erase(it);
    return noErr;
}

OSErr AEProcessAppleEvent(const EventRecord* theEventRecord)
{
    if (theEventRecord == nullptr || theEventRecord->what != kHighLevelEvent)
        return paramErr;
    AEEventClass eventClass = theEventRecord->message;
    AEEventID eventID = (static_cast<UInt32>(static_cast<UInt16>(theEventRecord->where.v)) << 16) |
                        static_cast<UInt16>(theEventRecord->where.h);
    auto& pending = PendingEvents();
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (it->eventClass != eventClass || it->eventID != eventID)
            continue;
        Pending p = *it;
        pending.erase(it);
        auto handler = Handlers().find({eventClass, eventID});
        OSErr result = errAEEventNotHandled;
        if (handler != Handlers().end()) {
            AppleEvent reply;
            AECreateList(nullptr, 0, true, &reply);
            result = handler->second.proc(&p.event, &reply, handler->second.refcon);
            AEDisposeDesc(&reply);
        }
        Dispose(p);
        return result;
    }
    return errAEEventNotHandled;
}

OSErr AEGetAttributePtr(const AppleEvent* theAppleEvent, AEKeyword theAEKeyword, DescType desiredType,
                        DescType* typeCode, void* dataPtr, Size maximumSize, Size* actualSize)
{
    if (theAppleEvent == nullptr)
        return paramErr;
    auto it = Attributes().find(theAppleEvent->dataHandle);
    if (it == Attributes().end())
        return errAEDescNotFound;
    return AEGetKeyPtr(&it->second, theAEKeyword, desiredType, typeCode, dataPtr, maximumSize, actualSize);
}

namespace qm_testing {

void PostAppleEvent(AEEventClass eventClass, AEEventID eventID, const std::vector<std::string>& posixFiles,
                    bool missedKeyword)
{
    Pending p{eventClass, eventID, {}, {}};
    AECreateList(nullptr, 0, true, &p.event);
    AECreateList(nullptr, 0, true, &p.attributes);
    if (!posixFiles.empty()) {
        AEDescList files;
        AECreateList(nullptr, 0, false, &files);
        for (const std::string& path : posixFiles) {
            FSRef ref{};
            FSSpec spec{};
            if (FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr) == noErr &&
                FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) == noErr)
                AEPutPtr(&files, 0, typeFSS, &spec, sizeof spec);
        }
        AEPutParamDesc(&p.event, keyDirectObject, &files);
        AEDisposeDesc(&files);
    }
    if (missedKeyword) {
        AEKeyword missed = keyDirectObject;
        AEPutKeyPtr(&p.attributes, keyMissedKeywordAttr, typeWildCard, &missed, sizeof missed);
    }
    Attributes()[p.event.dataHandle] = p.attributes;
    PendingEvents().push_back(p);
    EventRecord record{kHighLevelEvent, eventClass, 0,
                       Point{static_cast<short>(eventID >> 16), static_cast<short>(eventID & 0xFFFF)}, 0};
    PostClassicEvent(record);
}

void ResetAppleEvents()
{
    Handlers().clear();
    for (Pending& p : PendingEvents())
        Dispose(p);
    PendingEvents().clear();
}

}  // namespace qm_testing
