// InLayoutQueries.cpp — front document and view, box references and item kinds.
#include "InLayoutQueries.h"

#include <memory>

#include "ZMData.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"

lh::Database* inGetFrontDocument()
{
    return lh::Application::Get().FrontDocument();
}

lh::Database* inGetFrontDataBase()
{
    return inGetFrontDocument();
}

lh::LayoutView* inQueryFrontLayoutData()
{
    return lh::Application::Get().FrontView();
}

// Handles are compared against the open documents one by one, so the cost grows with their number
// and a closed document's handle falls through to null.
lh::Database* inGetDocumentByHandle(long handle)
{
    lh::Application& app = lh::Application::Get();
    // Tested before the search, so the -1 that inGetDocumentHandle gives for null comes back here
    // as the front document, not as null.
    if (handle == -1)
        return app.FrontDocument();
    // Where long has 64 bits, the cast below would drop the high bits: 4294967297 would become 1
    // and match the document with handle 1.
    if (handle < INT32_MIN || handle > INT32_MAX)
        return nullptr;
    // Only a document the application has open: the registry also knows databases of others.
    // An open document answers to its own handle, which no other database has, so the open
    // ones are asked for it directly: every box of a scan and a relink looks its document up.
    const int32_t wanted = static_cast<int32_t>(handle);
    const long count = app.DocumentCount();
    for (long i = 0; i < count; ++i) {
        lh::Database* db = app.DocumentAt(i);
        if (db != nullptr && db->Handle() == wanted)
            return db;
    }
    return nullptr;
}

long inGetDocumentHandle(const lh::Database* db)
{
    return db == nullptr ? -1 : db->Handle();
}

lh::UIDRef inGetRefFromBox(long box)
{
    lh::Database* db = inGetFrontDataBase();
    // Only the number's range is checked. The reference does not prove that the document holds an
    // item with that UID.
    if (db == nullptr || box <= 0 || box > INT32_MAX)
        return lh::UIDRef();
    return {db, static_cast<lh::UID>(box)};
}

long inGetBoxID(const lh::UIDRef& ref)
{
    return ref.uid;
}

bool inIsGraphicFrame(const lh::Database& db, lh::UID item)
{
    return db.GetClass(item) == lh::kGraphicFrameClass;
}

// The story field alone decides between text and picture: a graphic frame with kInvalidUID there
// counts as a picture frame.
bool inIsTextBox(const lh::Database& db, lh::UID item)
{
    const lh::Object* o = db.Get(item);
    return o != nullptr && o->cls == lh::kGraphicFrameClass && o->story != lh::kInvalidUID;
}

bool inIsTableBox(const lh::Database& db, lh::UID item)
{
    return db.GetClass(item) == lh::kTableClass;
}

lh::UID inGetTableInTextFrame(const lh::Database& db, lh::UID frame)
{
    if (!inIsTextBox(db, frame))
        return lh::kInvalidUID;
    // Get cannot give null here, since inIsTextBox has just found the object.
    std::vector<lh::UID> tables = lh::TablesInStory(db, db.Get(frame)->story);
    return tables.empty() ? lh::kInvalidUID : tables.front();
}

bool inIsTableLinked(const lh::Database& db, lh::UID table)
{
    // The cast only lets the reference hold the database; the store is just queried here. A null
    // store is left to inCarriesLinkInfo.
    std::unique_ptr<ZMDataPersist> store = ZMDataPersist::QueryFrom({const_cast<lh::Database*>(&db), table});
    return db.GetClass(table) == lh::kTableClass && inCarriesLinkInfo(store.get());
}

bool inCarriesLinkInfo(IZMData* store)
{
    return store != nullptr && store->GetSlugCount() > 0 && store->Exist(kDefaultSlotID) != 0;
}

bool inIsPictureBox(const lh::Database& db, lh::UID item)
{
    return inIsGraphicFrame(db, item) && !inIsTextBox(db, item) && !inIsTableBox(db, item);
}

bool inIsGroup(const lh::Database& db, lh::UID item)
{
    return db.GetClass(item) == lh::kGroupClass;
}

// Stricter than inIsTextBox: the story's UID must also name an object of the story class.
lh::UID inGetTextModelRef(const lh::Database& db, lh::UID frame)
{
    const lh::Object* o = db.Get(frame);
    if (o == nullptr || o->cls != lh::kGraphicFrameClass || db.GetClass(o->story) != lh::kStoryClass)
        return lh::kInvalidUID;
    return o->story;
}

bool isFirstThreadedTextFrame(const lh::Database& db, lh::UID frame)
{
    lh::UID story = inGetTextModelRef(db, frame);
    if (story == lh::kInvalidUID)
        return false;
    std::vector<lh::UID> thread = lh::StoryThread(db, story);
    // With a thread of frames 12 and 15, 12 gives true and 15 false. The empty test must precede
    // front().
    return !thread.empty() && thread.front() == frame;
}
