// LHArrange.h — arranging page items: the reference point a group of items turns about,
// rotation to an angle through the rotate command, the text-wrap mode of an item through the
// text-wrap command, and the views' invalidation.
#pragma once
#include <map>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

enum : ClassID {
    kRotateItemsCmdClass = 0x7020,  // items; real: the angle each item turns to; point: the centre (pasteboard)
    kTextWrapCmdClass = 0x7021,     // items; mode: the text-wrap mode
};

// Text-wrap modes of a page item.
enum TextWrapMode : int32_t {
    kNoTextWrap = 0,
    kWrapAroundBounds = 1,
    kWrapAroundContour = 2,
    kJumpObject = 3,
    kNextColumn = 4,
};

// The point items turn and resize about: the top-left of their outer stroke bounds together
// (pasteboard coordinates); the origin for no items.
PMPoint ReferencePoint(const Database& db, const UIDList& items);

// Turns each item about `centre` (pasteboard coordinates) so that its angle to the pasteboard
// becomes `degrees` (counter-clockwise). kFailure for anything that is not a page item.
ErrorCode RotateItemTo(Database& db, UID item, PMReal degrees, PMPoint centre);

// The item's text-wrap mode; kNoTextWrap for anything that is not a page item.
int32_t GetTextWrapMode(const Database& db, UID item);
ErrorCode SetTextWrapMode(Database& db, UID item, int32_t mode);  // modes 0..4 only

// Marks the document's views for drawing again; each call counts in its view.
void InvalidateViews(Database* db);

// Inside the host: the commands join the registry.
void RegisterArrangeCommands(CommandTable& registry);

}  // namespace lh
