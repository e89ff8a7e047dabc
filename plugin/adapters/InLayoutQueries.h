// InLayoutQueries.h — the front document and view, box numbers and references, and the kind
// of a page item, as the adapters ask the layout host for them. They keep no state.
#pragma once
#include <cstdint>

#include "layouthost/LHDatabase.h"
#include "layouthost/LHSession.h"

class IZMData;

// The front document (its database), or null when no document is open.
lh::Database* inGetFrontDocument();
lh::Database* inGetFrontDataBase();
// The front document's layout view, or null.
lh::LayoutView* inQueryFrontLayoutData();

// A document by its 32-bit handle: -1 is the front document; a handle of a document that is
// no longer open gives null.
lh::Database* inGetDocumentByHandle(long handle);
// The handle of a document, -1 for null.
long inGetDocumentHandle(const lh::Database* db);

// The reference of a box of the front document (null when there is no document).
lh::UIDRef inGetRefFromBox(long box);
long inGetBoxID(const lh::UIDRef& ref);

// Kinds of page items: a graphic frame that shows a story is a text frame; a table is the
// table object anchored in a story; a picture frame is any other graphic frame, empty or not.
bool inIsGraphicFrame(const lh::Database& db, lh::UID item);
bool inIsTextBox(const lh::Database& db, lh::UID item);
bool inIsTableBox(const lh::Database& db, lh::UID item);
bool inIsPictureBox(const lh::Database& db, lh::UID item);
bool inIsGroup(const lh::Database& db, lh::UID item);
// The first table of the story a text frame shows, or kInvalidUID.
lh::UID inGetTableInTextFrame(const lh::Database& db, lh::UID frame);
// The table's slot store holds link information (a slot with the default id).
bool inIsTableLinked(const lh::Database& db, lh::UID table);
// A store carries link information when it holds slots, one of them the default link slot.
bool inCarriesLinkInfo(IZMData* store);
// The story a text frame shows, or kInvalidUID.
lh::UID inGetTextModelRef(const lh::Database& db, lh::UID frame);
// The frame is the first of the frames that show its story.
bool isFirstThreadedTextFrame(const lh::Database& db, lh::UID frame);
