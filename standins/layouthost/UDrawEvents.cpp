// UDrawEvents.cpp — the draw-event dispatcher and the drawing of a spread's items with their
// end-shape messages.
#include "layouthost/LHDrawEvents.h"

#include <algorithm>

#include "layouthost/LHLayout.h"

namespace lh {

namespace {

// Sends draw-event messages to registered handlers while a spread's items are walked. A service is
// listed once and then registers itself with the one shared dispatcher, which keeps its entries
// from high priority to low. Drawing sets the port to an item's own space and dispatches an
// end-shape message for it, children ahead of their parent. Handlers are held as plain pointers
// and not deleted here.
std::vector<DrwEvtHandler*>& Services()
{
    static std::vector<DrwEvtHandler*> list;
    return list;
}

void DrawItem(Database& db, UID item, GraphicsPort& port, uint32_t flags)
{
    const Object* o = db.Get(item);
    if (o == nullptr)
        return;
    // The list is copied because a handler reached through a child gets the database writable and
    // could change it. The item's transform is set afterwards, since drawing a child leaves the
    // child's own on the port.
    for (UID child : std::vector<UID>(o->children))
        DrawItem(db, child, port, flags);
    port.SetTransform(InnerToPasteboard(db, item));
    DrawEventData data{flags, {&db, item}, &port};
    DrwEvtDispatcher::Get().DispatchDrawEvent(kEndShapeMessage, &data);
}

}  // namespace

// --- DrwEvtDispatcher

DrwEvtDispatcher& DrwEvtDispatcher::Get()
{
    static DrwEvtDispatcher dispatcher;
    return dispatcher;
}

void DrwEvtDispatcher::RegisterHandler(ClassID message, DrwEvtHandler* handler, int32_t priority)
{
    if (handler == nullptr)
        return;
    UnRegisterHandler(message, handler);
    // Inserting before the first lower priority keeps equal ones in registration order: with 5, 3,
    // 3, a new 3 goes last and a new 4 after the 5.
    auto at = std::find_if(mEntries.begin(), mEntries.end(), [priority](const Entry& e) { return e.priority < priority; });
    mEntries.insert(at, {message, handler, priority});
}

void DrwEvtDispatcher::UnRegisterHandler(ClassID message, DrwEvtHandler* handler)
{
    mEntries.erase(std::remove_if(mEntries.begin(), mEntries.end(),
                                  [&](const Entry& e) { return e.message == message && e.handler == handler; }),
                   mEntries.end());
}

int16_t DrwEvtDispatcher::DispatchDrawEvent(ClassID message, DrawEventData* data)
{
    // One unregistered midway stays in this copy and may still be called, so its object must
    // outlive the dispatch.
    std::vector<Entry> entries = mEntries;  // a handler may unregister while it is asked
    for (const Entry& e : entries)
        if (e.message == message)
            if (int16_t handled = e.handler->HandleEvent(message, data); handled != 0)
                return handled;
    return 0;
}

long DrwEvtDispatcher::HandlerCount(ClassID message) const
{
    return std::count_if(mEntries.begin(), mEntries.end(), [message](const Entry& e) { return e.message == message; });
}

void DrwEvtDispatcher::Reset()
{
    mEntries.clear();
}

// --- services and drawing

void AddDrawEventService(DrwEvtHandler* handler)
{
    if (handler == nullptr || std::find(Services().begin(), Services().end(), handler) != Services().end())
        return;
    Services().push_back(handler);
    handler->Register(&DrwEvtDispatcher::Get());
}

void RemoveDrawEventService(DrwEvtHandler* handler)
{
    auto at = std::find(Services().begin(), Services().end(), handler);
    if (at == Services().end())
        return;
    Services().erase(at);
    handler->UnRegister(&DrwEvtDispatcher::Get());
}

void DrawSpread(Database& db, UID spread, GraphicsPort& port, uint32_t flags)
{
    for (UID item : TopLevelItems(db, spread))
        DrawItem(db, item, port, flags);
}

void ResetDrawEvents()
{
    // Handlers are dropped without their UnRegister being called.
    Services().clear();
    DrwEvtDispatcher::Get().Reset();
}

}  // namespace lh
