// UInDrawEventService.cpp — InDrawEventService: the red cross over linked frames while the
// core shows connections.
#include "InDrawEventService.h"

#include <memory>

#include "InDrawEventServiceData.h"
#include "InLayoutQueries.h"
#include "ZMData.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHTables.h"

namespace {

// The drawing flag under which nothing is marked.
constexpr uint32_t kNoMarkingDrawFlag = 0x200;

// The table models a story holds, in text order.
std::vector<lh::UID> StoryTableList(const lh::UIDRef& story)
{
    return lh::TablesInStory(*story.db, story.uid);
}

}  // namespace

// Register and UnRegister both walk this list, so a message added here is hooked and unhooked in
// step. HandleEvent tests for kEndShapeMessage itself and would need a case of its own for a new
// one.
const std::vector<std::pair<lh::ClassID, const char*>>& InDrawEventService::Messages()
{
    static const std::vector<std::pair<lh::ClassID, const char*>> messages = {{lh::kEndShapeMessage, "kEndShapeMessage"}};
    return messages;
}

void InDrawEventService::Register(lh::DrwEvtDispatcher* dispatcher)
{
    if (dispatcher == nullptr)
        return;
    for (const auto& [message, name] : Messages())
        dispatcher->RegisterHandler(message, this, 1);
}

void InDrawEventService::UnRegister(lh::DrwEvtDispatcher* dispatcher)
{
    if (dispatcher == nullptr)
        return;
    for (const auto& [message, name] : Messages())
        dispatcher->UnRegisterHandler(message, this);
}

// Returns 0 whether or not it draws. The flag and class tests come before the story and its data
// stores are looked up, so unmarked shapes cost little.
int16_t InDrawEventService::HandleEvent(lh::ClassID message, void* drawEventData)
{
    if (CInDrawEventServiceData::sShowConnections == 0 || message != lh::kEndShapeMessage || drawEventData == nullptr)
        return 0;
    const lh::DrawEventData& data = *static_cast<const lh::DrawEventData*>(drawEventData);
    if ((data.flags & kNoMarkingDrawFlag) != 0)
        return 0;
    const lh::UIDRef& frame = data.item;
    if (frame.IsNull() || frame.db->GetClass(frame.uid) != lh::kGraphicFrameClass)
        return 0;
    lh::UIDRef story{frame.db, inGetTextModelRef(*frame.db, frame.uid)};
    // Link info on a table is enough for the cross; the frame's own store is read only when the
    // tables give none.
    if (FindTableWithSlug(story) == 0) {
        std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom(frame);
        if (!inCarriesLinkInfo(store.get()))
            return 0;
    }
    lh::GraphicsPort* port = data.port;
    if (port == nullptr)
        return 0;
    lh::PMRect bounds = lh::InnerBounds(*frame.db, frame.uid);
    port->StrokePendingPath();
    // Colour, line width and miter limit are changed for the cross alone and put back by grestore,
    // so nothing may return between the two calls.
    port->gsave();
    port->setrgbcolor(1, 0, 0);
    port->setlinewidth(1.0);
    port->setmiterlimit(2.0);
    // Both diagonals go into one path, drawn by a single stroke.
    port->moveto(bounds.left, bounds.top);
    port->lineto(bounds.right, bounds.bottom);
    port->moveto(bounds.left, bounds.bottom);
    port->lineto(bounds.right, bounds.top);
    port->stroke();
    port->grestore();
    return 0;
}

// The first table that has a data store gives the answer; tables without a store are passed over,
// and a null story counts as having none.
int16_t InDrawEventService::FindTableWithSlug(const lh::UIDRef& story)
{
    if (story.IsNull())
        return 0;
    for (lh::UID table : StoryTableList(story))
        if (std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({story.db, table}))
            return inCarriesLinkInfo(store.get()) ? 1 : 0;
    return 0;
}
