// LHPages.h — changes to a document's pages and to where page items belong: inserting, moving
// and deleting pages, re-spreading them, showing a page, overriding master items onto a page,
// moving items to another layer, resizing an item, sections by command, and the observers'
// notification log. Page items stay with their pages: when a page moves, so do the items whose
// owner page it is.
#pragma once
#include <map>
#include <vector>

#include "layouthost/LHCommands.h"
#include "layouthost/LHDatabase.h"

namespace lh {

// Commands of these changes; items and data as noted.
enum : ClassID {
    kMoveToLayerCmdClass = 778,       // items: page items; data.target: the document layer
    kNewPageCmdClass = 1288,          // items: the spread; data.mode: index in it; data.target: master (may be null)
    kDeletePageCmdClass = 1289,       // items: the pages
    kMovePageCmdClass = 1290,         // items: the page; data.target: the spread; data.mode: index in it
    kShuffleCmdClass = 1329,          // items: the spreads concerned (any of the document); re-spreads all pages
    kSetPageCmdClass = 1338,          // items: the spread; data.target: the page to show in the document's view
    kOverrideMasterCmdClass = 5126,   // items: master items; data.target: the document page
    kRecomposeCmdClass = 11306,       // items: stories; lays their text out again (nothing to change here)
    kResizeCmdClass = 0x7030,         // items: page items; data.point: new path width (x) and height (y)
    kNewSectionCmdClass = 19458,      // items: the start page; data.mode: start number; data.real: style;
    kModifySectionCmdClass = 19460,   //   data.text: the prefix, data.text2: the marker (modify needs a section starting there)
};

// Change class and protocol of the observers' notification for a moved item.
enum : ClassID { kItemChangedClass = 11471, kGeometryProtocol = 11295 };

// Pages each spread holds: facing pages have the first page alone, then pairs; else one.
long PagesForSpread(const Database& db, long spreadIndex);

// A new page in the spread at `index` (clamped), sized like the master's first page (else
// like the spread's first page, else the default size), with the master applied; later pages
// keep their items. kInvalidUID on failure.
UID InsertPage(Database& db, UID spread, long index, UID master);
// Moves a document page into a spread at `index`, its items with it.
ErrorCode MovePage(Database& db, UID page, UID spread, long index);
// Deletes document pages with the items they own; never every page of the document.
ErrorCode DeletePages(Database& db, const std::vector<UID>& pages);
// Puts the document pages, in their order, into spreads of PagesForSpread pages; spreads
// left empty go with the items on their pasteboard.
ErrorCode ShufflePages(Database& db);

// True when `item` is a top-level item of the master page applied to `page` and not yet
// overridden there.
bool CanOverrideMasterItem(const Database& db, UID item, UID page);
// A local copy of the master item on the page's spread, at the same place on the page and on
// the same layer, remembered as the override of that item.
ErrorCode OverrideMasterItem(Database& db, UID item, UID page, UID* copy = nullptr);

// Moves top-level page items to the spread layer of `layer` in their spread.
ErrorCode MoveItemsToLayer(Database& db, const std::vector<UID>& items, UID layer);
// Gives a frame a new path size, its top-left corner staying; groups are refused.
ErrorCode ResizePath(Database& db, UID item, PMReal width, PMReal height);

// The observers' notification of a change: noted in the transcript as
// "notify <change class> <protocol> <command class> <items>", then handed to the current
// selection's extensions (LHSelectionSuites.h).
void NotifyObservers(const Command& source, ClassID changeClass, ClassID protocol);

// Inside the host: the commands above join the registry.
void RegisterPageCommands(CommandTable& registry);

}  // namespace lh
