// LHDrawEvents.h — drawing with draw-event handlers, headless: the dispatcher with which
// handlers register for draw messages, and the drawing of a spread on a recording graphics port
// that sends the end-shape message after each item it draws.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHGraphicsPort.h"

namespace lh {

// Sent after each shape (page item, picture) is drawn.
enum : ClassID { kEndShapeMessage = 10520 };

// What a draw message carries.
struct DrawEventData {
    uint32_t flags = 0;      // the drawing's flags
    UIDRef item;             // the item drawn
    GraphicsPort* port = nullptr;
};

class DrwEvtDispatcher;

// A plug-in's draw-event handler; HandleEvent answers non-zero when it handled the drawing
// itself (no later handler is asked).
class DrwEvtHandler {
public:
    virtual ~DrwEvtHandler() = default;
    virtual void Register(DrwEvtDispatcher* dispatcher) = 0;
    virtual void UnRegister(DrwEvtDispatcher* dispatcher) = 0;
    virtual int16_t HandleEvent(ClassID message, void* drawEventData) = 0;
};

class DrwEvtDispatcher {
public:
    // The host's one dispatcher.
    static DrwEvtDispatcher& Get();
    // Handlers of a message are asked by priority, highest first, then in the order registered.
    void RegisterHandler(ClassID message, DrwEvtHandler* handler, int32_t priority);
    void UnRegisterHandler(ClassID message, DrwEvtHandler* handler);
    // Asks the message's handlers until one answers non-zero; answers that (0 when none did).
    int16_t DispatchDrawEvent(ClassID message, DrawEventData* data);
    long HandlerCount(ClassID message) const;
    void Reset();

private:
    struct Entry {
        ClassID message;
        DrwEvtHandler* handler;
        int32_t priority;
    };
    std::vector<Entry> mEntries;
};

// A handler service joins the host (its Register runs with the dispatcher) and leaves it.
void AddDrawEventService(DrwEvtHandler* handler);
void RemoveDrawEventService(DrwEvtHandler* handler);

// Draws the spread's items back to front (the children of groups and frames before their
// parent is finished) into the port: after each item the end-shape message goes out with the
// item, the flags and the port, the port's transformation set to the item's.
void DrawSpread(Database& db, UID spread, GraphicsPort& port, uint32_t flags = 0);

// Forgets every handler (a fresh host).
void ResetDrawEvents();

}  // namespace lh
