// InItemHelpers.h — helpers the adapters and the shell share for the page items of a document:
// the front document's reference, invalidating its views, bounds and rotation, the selection,
// processing a command, deleting, grouping and ungrouping, text wrap, and box lists to and
// from the core's integer arrays. Bounds are in pasteboard coordinates. They keep no state.
#pragma once
#include "IOS_IntArray.h"
#include "layouthost/LHTypes.h"

// The front document's root, the null reference without document.
lh::UIDRef inGetFrontDocUIDRef();
// Marks the front document's views for drawing again; nothing without document.
void inInvalidate();

// The path bounds of the items together; empty for no items.
lh::PMRect inGetItemsBounds(const lh::UIDList& items);
// The item's angle to the pasteboard in degrees (counter-clockwise); 0 for anything else.
lh::PMReal inGetItemRotationAngle(const lh::UIDRef& item);
// Turns the items to `angle` as the core counts it (clockwise) about their reference point:
// an angle above 180 turns to 360 - angle, any other to -angle on the host. 0, or -1 when the
// host refuses.
short inRotateTo(const lh::UIDList& items, lh::PMReal angle);

// How the items are chosen: 0 with the view brought to them, anything else leaves the view.
typedef long inHelperSelectInfo;
// Deselects everything.
void inLayoutDeselectAll();
// Deselects everything, then chooses the items. 0, or -1 without document (the list's
// database is not an open document) or when the host refuses the items.
short inLayoutSelection(const lh::UIDList& items, inHelperSelectInfo info);
// Chooses one box of the front document: the selection's answer, -1 without document.
short inSelectBox(long box);

// Makes the command of the class on the items and processes it; on success its resulting
// items go to `out` (when given). The command's code; 1 for the invalid class or when the
// command cannot be made.
lh::ErrorCode InProcessSimpleCommand(lh::ClassID cls, const lh::UIDList& items, lh::UIDList* out = nullptr);
// The host's delete command on the items: 0 or -1.
short inDeleteBoxes(const lh::UIDList& items);
// Groups the items and chooses the new group: 0; 1 when they cannot be grouped, the group
// is not made or cannot be chosen; the command's code when it fails.
lh::ErrorCode inGroupItems(const lh::UIDList& items);
// Ungroups the groups of the list and chooses what they held (each group's children front to
// back, also handed to `out`): 0; 1 for an empty list, a list the host cannot ungroup or a
// choice that fails; the command's code when it fails.
lh::ErrorCode inUnGroupItems(const lh::UIDList& items, lh::UIDList* out);
// Gives the item the text-wrap mode when it has another: the command's code; 1 when the mode
// is set already or the item has no text wrap.
lh::ErrorCode inChangeTextWrapMode(const lh::UIDRef& item, int32_t mode);

// Clears the list and appends each number of the core's array in its order (a number beyond
// 32 bits names no box: kInvalidUID); nothing for a null array.
void inIntArrayToUIDList(IOS_IntArray* array, lh::UIDList& list);
// Empties the core's array and adds every UID of the list in order; nothing for a null array.
void inUIDListToIntArray(const lh::UIDList& list, IOS_IntArray* array);
