// LHLayout.h — the layout model over a document's database: layers, spreads and master
// spreads with their pages and spread layers, page items in a hierarchy (z-order back to
// front), geometry in inner and pasteboard coordinates, owner pages, grouping.
//
// Coordinates: each spread has its own pasteboard space; its pages lie side by side from
// x = 0 with their tops at y = 0. A page item keeps its path bounds in inner coordinates
// and a matrix to its parent (a spread layer, whose space is the pasteboard, or a group).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "layouthost/LHDatabase.h"

namespace lh {

// --- building documents ---
// What a new document's page looks like.
struct PageSetupPrefs {
    PMReal width = 595, height = 842;
    Margins margins;
    long pages = 1;
    bool facingPages = false;
    bool operator==(const PageSetupPrefs&) const = default;
};
// A new document's content: one layer "Layer 1", a master spread "A-Master" with one
// page, and one spread with one page (595 x 842 pt) based on it.
void InitNewDocument(Database& db);
// The same with the pages of a page set-up (defaults give the content above).
void InitNewDocument(Database& db, const PageSetupPrefs& setup);
UID NewDocumentLayer(Database& db, const std::string& name, long index = -1);  // spread layers follow
UID NewSpread(Database& db, bool master, const std::string& name = "", long index = -1);
UID AddPage(Database& db, UID spread, PMReal width, PMReal height, long index = -1);
// A frame on `layer` of the spread, or inside a group (layer taken from the group), with
// pasteboard bounds and a rotation about its centre.
UID NewFrame(Database& db, UID spreadOrGroup, UID layer, const PMRect& bounds, PMReal rotation = 0);
// Makes `uid` the last (frontmost) child of `parent`.
void AttachChild(Database& db, UID parent, UID child, long index = -1);
void DetachChild(Database& db, UID child);

// --- hierarchy ---
bool IsPageItem(const Database& db, UID uid);  // a frame or a group
UID GetSpread(const Database& db, UID uid);    // the spread or master spread an item or page is in
UID SpreadLayerOf(const Database& db, UID spread, UID documentLayer);
UID ItemLayer(const Database& db, UID item);   // the document layer of an item's top-level ancestor
UID TopLevelAncestor(const Database& db, UID item);
long IndexInParent(const Database& db, UID uid);  // -1 without parent
std::vector<UID> TopLevelItems(const Database& db, UID spread);  // back to front, all layers
std::vector<UID> AllPages(const Database& db, bool masters = false);  // in spread order
long PageNumber(const Database& db, UID page);  // from 1 in document (or master) order; 0 when none
// The page's place from 0 among the document's (or the masters') pages in spread order; -1 when
// it is none of them. Walks the spreads only up to the page's own.
long PageIndex(const Database& db, UID page, bool masters = false);
UID MasterSpreadByName(const Database& db, const std::string& name);
UID LayerByName(const Database& db, std::string_view name);

// --- geometry ---
PMMatrix InnerToPasteboard(const Database& db, UID uid);
PMRect InnerBounds(const Database& db, UID uid);          // groups: the union of their children
PMRect PathBoundsInPasteboard(const Database& db, UID uid);
PMRect StrokeBoundsInPasteboard(const Database& db, UID uid);  // path bounds grown by half the stroke
PMRect InnerToParent(const Database& db, UID uid, const PMRect& r);
PMRect PageBounds(const Database& db, UID page);            // in its spread's pasteboard
PMRect PasteboardBounds(const Database& db, UID spread);     // pages grown by a margin
// Moves a page item, or a picture inside its frame, by a delta in pasteboard coordinates.
ErrorCode MoveItemBy(Database& db, UID item, PMPoint delta);

// --- pages and items ---
// The page whose bounds hold the centre of the item's top-level ancestor, else its spread.
UID OwnerPage(const Database& db, UID item);
// Top-level items of a spread's page, back to front: with `includePasteboard` also the
// items on no page; without `excludePages` the page itself comes first.
std::vector<UID> ItemsOnPage(const Database& db, UID spread, long pageIndex, bool excludePages, bool includePasteboard);
// Orders items as they are drawn: spread order, layer order, then the hierarchy.
void SortBackToFront(const Database& db, UIDList& items);

// --- changes (the commands use these) ---
// Deletes an item with everything under it; a story no frame shows any more goes too, with
// its inline frames.
ErrorCode DeleteItem(Database& db, UID item);
// Items can be grouped when there are two or more, all page items of one spread, none
// inside another, none on a locked layer.
bool CanGroup(const Database& db, const UIDList& items);
// Groups the items where the frontmost of them stood, on its layer; they keep their
// pasteboard positions. kInvalidUID when they cannot be grouped.
UID GroupItems(Database& db, const UIDList& items);
bool CanUngroup(const Database& db, const UIDList& items);  // at least one group, nothing locked
// Puts a group's children in its place, keeping their positions, and deletes it;
// `freed` receives the children back to front.
ErrorCode UngroupItem(Database& db, UID group, std::vector<UID>* freed);

}  // namespace lh
