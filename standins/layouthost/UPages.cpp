// UPages.cpp — page changes that keep items with their pages, master-item overrides, moving
// items between layers, resizing, and the commands behind them.
#include "layouthost/LHPages.h"

#include <algorithm>
#include <string>

#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHSelectionSuites.h"
#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Where a top-level item of a document spread stood: its owner page (or its spread, for
// the pasteboard) and that page's top-left corner.
struct Placement {
    UID item;
    UID page;
    // Left at zero for pasteboard items, which RestorePlacements does not move.
    PMPoint corner;
    // The document layer, needed to find the matching spread layer when the page has gone to
    // another spread.
    UID layer;
};

// Call this before pages are added, detached or deleted: it records owners and corners that can no
// longer be worked out afterwards. RestorePlacements is the other half.
std::vector<Placement> CapturePlacements(const Database& db)
{
    std::vector<Placement> out;
    for (UID spread : db.Root().spreads)
        for (UID item : TopLevelItems(db, spread)) {
            UID owner = OwnerPage(db, item);
            PMRect bounds = db.GetClass(owner) == kPageClass ? PageBounds(db, owner) : PMRect();
            out.push_back({item, owner, {bounds.left, bounds.top}, ItemLayer(db, item)});
        }
    return out;
}

// Puts every item back on its page after the pages moved: into the page's spread, moved by
// as much as the page's corner moved. Items whose page is gone go too.
void RestorePlacements(Database& db, const std::vector<Placement>& before)
{
    for (const Placement& p : before) {
        // An item may have gone since the capture; there is nothing left to place.
        if (!db.Exists(p.item))
            continue;
        // For a pasteboard item `page` holds its spread, so emptied spreads must still exist when
        // this runs. That is why callers delete them afterwards.
        if (!db.Exists(p.page)) {
            DeleteItem(db, p.item);
            continue;
        }
        if (db.GetClass(p.page) != kPageClass)
            continue;  // pasteboard items stay with their spread
        UID spread = GetSpread(db, p.page);
        // Only items whose page changed spread are attached anew; the others just follow their
        // page's corner.
        if (GetSpread(db, p.item) != spread) {
            UID target = SpreadLayerOf(db, spread, p.layer);
            if (target == kInvalidUID) {
                DeleteItem(db, p.item);
                continue;
            }
            // Every spread layer's space is its spread's pasteboard: the matrix carries over.
            DetachChild(db, p.item);
            AttachChild(db, target, p.item);
        }
        PMRect now = PageBounds(db, p.page);
        // If the page's corner went from (0, 0) to (600, 0), the item moves by (600, 0) and keeps
        // its place on the page.
        MoveItemBy(db, p.item, {now.left - p.corner.x, now.top - p.corner.y});
    }
}

// Deletes document spreads without pages, with their spread layers and what is on them.
void DeleteEmptySpreads(Database& db)
{
    // Loops over a copy, since spreads are erased from the root's list on the way.
    std::vector<UID> spreads = db.Root().spreads;
    for (UID spread : spreads) {
        const Object* s = db.Get(spread);
        if (s == nullptr || !s->pages.empty())
            continue;
        // Items go first, while the spread and its layers are still there to find them through.
        for (UID item : TopLevelItems(db, spread))
            DeleteItem(db, item);
        // The child list is copied so that the loop does not depend on what Delete does to it.
        for (UID layer : std::vector<UID>(s->children))
            db.Delete(layer);
        db.Delete(spread);
        std::erase(db.Root().spreads, spread);
    }
}

// A view showing a page that is gone shows the first page.
void MendViews(Database& db)
{
    LayoutView* view = Application::Get().ViewOf(&db);
    // A view whose page still exists is left alone.
    if (view == nullptr || db.GetClass(view->page) == kPageClass)
        return;
    std::vector<UID> pages = AllPages(db);
    view->page = pages.empty() ? kInvalidUID : pages.front();
    view->spread = GetSpread(db, view->page);
}

// Also asks for the spread's class, so pages of master spreads are refused.
bool IsDocumentPage(const Database& db, UID page)
{
    return db.GetClass(page) == kPageClass && db.GetClass(GetSpread(db, page)) == kSpreadClass;
}

// Takes the page off its spread's list but leaves its parent as it was. Follow with AttachPage,
// which sets the new parent, or with deletion of the page.
void DetachPage(Database& db, UID page)
{
    Object* p = db.Get(page);
    if (Object* s = p == nullptr ? nullptr : db.Get(p->parent))
        s->pages.erase(std::remove(s->pages.begin(), s->pages.end(), page), s->pages.end());
}

void AttachPage(Database& db, UID page, UID spread, long index)
{
    Object* s = db.Get(spread);
    // An index outside the list is pulled to the nearest end: negative goes first, too large goes
    // last.
    index = std::clamp(index, 0L, static_cast<long>(s->pages.size()));
    s->pages.insert(s->pages.begin() + index, page);
    db.Get(page)->parent = spread;
}

}  // namespace

// With facing pages the first spread holds one page and later ones two; otherwise each holds one.
long PagesForSpread(const Database& db, long spreadIndex)
{
    return db.Root().facingPages && spreadIndex > 0 ? 2 : 1;
}

// Adds a page that takes its size and margins from the master's first page, else from the first
// page already in the spread, else from the defaults. An invalid `master` UID means no master,
// while a UID of some other class is refused.
UID InsertPage(Database& db, UID spread, long index, UID master)
{
    const Object* s = db.Get(spread);
    if (s == nullptr || s->cls != kSpreadClass || (master != kInvalidUID && db.GetClass(master) != kMasterSpreadClass))
        return kInvalidUID;
    PageSetupPrefs defaults;
    PMReal width = defaults.width, height = defaults.height;
    Margins margins;
    const Object* model = nullptr;
    if (const Object* m = db.Get(master); m != nullptr && !m->pages.empty())
        model = db.Get(m->pages.front());
    else if (!s->pages.empty())
        model = db.Get(s->pages.front());
    if (model != nullptr) {
        width = model->width;
        height = model->height;
        margins = model->margins;
    }
    // The new page can shift its neighbours, so the items' places are taken down before AddPage
    // and restored once the page is in.
    std::vector<Placement> before = CapturePlacements(db);
    index = std::clamp(index, 0L, static_cast<long>(s->pages.size()));
    UID page = AddPage(db, spread, width, height, index);
    if (page == kInvalidUID)
        return page;
    Object* p = db.Get(page);
    p->master = master;
    // The page follows the first page of its master, the same one the size was read from.
    p->masterIndex = 0;
    p->margins = margins;
    RestorePlacements(db, before);
    return page;
}

ErrorCode MovePage(Database& db, UID page, UID spread, long index)
{
    if (!IsDocumentPage(db, page) || db.GetClass(spread) != kSpreadClass)
        return kFailure;
    std::vector<Placement> before = CapturePlacements(db);
    // The page is taken out before the index is applied, so the index counts the remaining pages:
    // moving A to index 1 in A, B, C gives B, A, C. A spread emptied by the move is kept.
    DetachPage(db, page);
    AttachPage(db, page, spread, index);
    RestorePlacements(db, before);
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode DeletePages(Database& db, const std::vector<UID>& pages)
{
    // Doubles are dropped so that the count compares rightly with the number of pages and no page
    // is deleted twice.
    std::vector<UID> unique = pages;
    std::sort(unique.begin(), unique.end());
    unique.erase(std::unique(unique.begin(), unique.end()), unique.end());
    // At least one page must remain in the document.
    if (unique.empty() || unique.size() >= AllPages(db).size())
        return kFailure;
    // The whole list is checked before the first change, so a bad entry leaves the document as it
    // was.
    for (UID page : unique)
        if (!IsDocumentPage(db, page))
            return kFailure;
    std::vector<Placement> before = CapturePlacements(db);
    for (UID page : unique) {
        DetachPage(db, page);
        db.Delete(page);
        // A section cannot outlive the page it starts on.
        std::erase_if(db.Root().sections, [&](const Section& s) { return s.startPage == page; });
    }
    // The order matters: this deletes the items of the deleted pages and needs the old spreads,
    // then the emptied spreads go, and last the view is moved off a deleted page.
    RestorePlacements(db, before);
    DeleteEmptySpreads(db);
    MendViews(db);
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode ShufflePages(Database& db)
{
    // Holds the reading order, which cannot be recovered from the spreads once the pages are
    // detached below.
    std::vector<UID> pages = AllPages(db);
    if (pages.empty())
        return kSuccess;
    std::vector<Placement> before = CapturePlacements(db);
    // Spreads are emptied first, so that each page lands at its index `n` without old pages in
    // between.
    for (UID page : pages)
        DetachPage(db, page);
    size_t next = 0;
    // Fills the spreads in order and makes new ones when they run out. Five facing pages are dealt
    // out as 1, 2 and 2; spreads left over stay empty and are deleted below.
    for (long k = 0; next < pages.size(); ++k) {
        UID spread = k < static_cast<long>(db.Root().spreads.size()) ? db.Root().spreads[k] : NewSpread(db, false);
        if (spread == kInvalidUID)
            return kFailure;
        for (long n = 0; n < PagesForSpread(db, k) && next < pages.size(); ++n)
            AttachPage(db, pages[next++], spread, n);
    }
    RestorePlacements(db, before);
    DeleteEmptySpreads(db);
    MendViews(db);
    db.SetDirty(true);
    return kSuccess;
}

bool CanOverrideMasterItem(const Database& db, UID item, UID page)
{
    const Object* p = db.Get(page);
    // IsDocumentPage comes first because it shows that `p` can be read. The item must be
    // top-level, so a nested item cannot be overridden alone.
    if (!IsDocumentPage(db, page) || p->master == kInvalidUID || TopLevelAncestor(db, item) != item)
        return false;
    const Object* m = db.Get(p->master);
    // The item must stand on the very master page that this page follows. Items on the master's
    // pasteboard are refused, as their owner is not that page.
    if (m == nullptr || p->masterIndex < 0 || p->masterIndex >= static_cast<int32_t>(m->pages.size()) ||
        GetSpread(db, item) != p->master || OwnerPage(db, item) != m->pages[static_cast<size_t>(p->masterIndex)])
        return false;
    // An item has at most one override on a page; a copy that now stands on another page does not
    // count.
    for (UID local : TopLevelItems(db, GetSpread(db, page))) {
        const Object* o = db.Get(local);
        if (o != nullptr && o->overrides == item && OwnerPage(db, local) == page)
            return false;
    }
    return true;
}

ErrorCode OverrideMasterItem(Database& db, UID item, UID page, UID* copy)
{
    if (!CanOverrideMasterItem(db, item, page))
        return kFailure;
    const Object* p = db.Get(page);
    const Object* m = db.Get(p->master);
    // The copy is shifted by the distance between the two page corners, so it stands on the page
    // where the original stands on the master page.
    PMRect from = PageBounds(db, m->pages[static_cast<size_t>(p->masterIndex)]);
    PMRect to = PageBounds(db, page);
    UID target = SpreadLayerOf(db, GetSpread(db, page), ItemLayer(db, item));
    std::vector<UID> copies;
    ErrorCode err = DuplicateItems(db, {item}, db, target, {to.left - from.left, to.top - from.top}, &copies);
    if (err != kSuccess || copies.size() != 1)
        return err != kSuccess ? err : kFailure;
    // This link is what CanOverrideMasterItem looks for, so a second override on the same page is
    // refused.
    db.Get(copies.front())->overrides = item;
    if (copy != nullptr)
        *copy = copies.front();
    return kSuccess;
}

// Refuses a locked destination, but does not look at the layer the items come from; MoveToLayerCmd
// checks that before it calls here.
ErrorCode MoveItemsToLayer(Database& db, const std::vector<UID>& items, UID layer)
{
    const Object* l = db.Get(layer);
    if (l == nullptr || l->cls != kDocumentLayerClass || l->locked || items.empty())
        return kFailure;
    // All items are checked before the first one moves. Nested items are refused, since they
    // belong to their parent and not to a spread layer.
    for (UID item : items)
        if (!IsPageItem(db, item) || TopLevelAncestor(db, item) != item)
            return kFailure;
    for (UID item : items) {
        UID target = SpreadLayerOf(db, GetSpread(db, item), layer);
        if (target == kInvalidUID)
            return kFailure;
        DetachChild(db, item);
        AttachChild(db, target, item);
        // The item stays in its own spread, so its matrix is kept; the layer recorded on the item
        // must change along with its parent.
        db.Get(item)->layer = layer;
    }
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode ResizePath(Database& db, UID item, PMReal width, PMReal height)
{
    Object* o = db.Get(item);
    // The negated comparisons also refuse a NaN width or height.
    if (o == nullptr || o->cls != kGraphicFrameClass || !(width > 0) || !(height > 0))
        return kFailure;
    PMMatrix toPb = InnerToPasteboard(db, item);
    PMReal sx = toPb.XScale(), sy = toPb.YScale();
    if (!(sx > 0) || !(sy > 0))
        return kFailure;
    PMRect before = PathBoundsInPasteboard(db, item);
    // The size is wanted in pasteboard units while `inner` is in the item's own: at a scale of 2,
    // a width of 100 needs an inner width of 50.
    o->inner.right = o->inner.left + width / sx;
    o->inner.bottom = o->inner.top + height / sy;
    PMRect after = PathBoundsInPasteboard(db, item);
    // Growing the inner box can shift the outer bounds, for example when the item is rotated.
    // Moving back by the difference keeps their top-left corner in place.
    MoveItemBy(db, item, {before.left - after.left, before.top - after.top});
    db.SetDirty(true);
    return kSuccess;
}

// Writes a line with the change class, protocol, command class and item UIDs to the application's
// notes, and then tells the selection.
void NotifyObservers(const Command& source, ClassID changeClass, ClassID protocol)
{
    std::string line = "notify " + std::to_string(changeClass) + " " + std::to_string(protocol) + " " +
                       std::to_string(source.GetClass());
    for (UID uid : source.GetItemList().UIDs())
        line += " " + std::to_string(uid);
    Application::Get().Note(line);
    BroadcastToSelection(source, protocol);
}

namespace {

// Null stands for an empty item list, which the commands below treat as a failure.
Database* ListDatabase(const Command& cmd)
{
    return cmd.GetItemList().IsEmpty() ? nullptr : cmd.GetItemList().GetDataBase();
}

class SetPageCmd : public Command {
public:
    SetPageCmd() : Command(kSetPageCmdClass, "Set Page") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        LayoutView* view = db == nullptr ? nullptr : Application::Get().ViewOf(db);
        UID spread = GetItemList().At(0);
        UID page = Data().target.uid;
        // The item list names the spread and the target names the page; the two must agree, or the
        // view would show a page from another spread.
        if (view == nullptr || Data().target.db != db || GetSpread(*db, page) != spread || db->GetClass(page) != kPageClass)
            return kFailure;
        view->spread = spread;
        view->page = page;
        return kSuccess;
    }
    // Do writes just two fields of a view that already exists.
    bool LowMemIsOK() const override { return true; }
};

class NewPageCmd : public Command {
public:
    NewPageCmd() : Command(kNewPageCmdClass, "New Page") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr)
            return kFailure;
        // The item list holds the spread, `mode` the index and the target the master.
        UID page = InsertPage(*db, GetItemList().At(0), Data().mode, Data().target.uid);
        if (page == kInvalidUID)
            return kFailure;
        ResultList() = UIDList(db, {page});
        return kSuccess;
    }
};

class MovePageCmd : public Command {
public:
    MovePageCmd() : Command(kMovePageCmdClass, "Move Page") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        // Here the item is the page to move, the target is the new spread and `mode` the index
        // there.
        return db == nullptr ? kFailure : MovePage(*db, GetItemList().At(0), Data().target.uid, Data().mode);
    }
};

class DeletePageCmd : public Command {
public:
    DeletePageCmd() : Command(kDeletePageCmdClass, "Delete Pages") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        return db == nullptr ? kFailure : DeletePages(*db, GetItemList().UIDs());
    }
};

class ShuffleCmd : public Command {
public:
    ShuffleCmd() : Command(kShuffleCmdClass, "Shuffle Pages") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        // The item list serves only to name the database; which items it holds makes no
        // difference.
        return db == nullptr ? kFailure : ShufflePages(*db);
    }
};

class OverrideMasterCmd : public Command {
public:
    OverrideMasterCmd() : Command(kOverrideMasterCmdClass, "Override Master Items") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr || Data().target.db != db)
            return kFailure;
        // Starts from an empty result, then collects the copies in the order of the items. An item
        // listed twice fails the second time, as it is overridden by then.
        ResultList() = UIDList(db);
        for (UID item : GetItemList().UIDs()) {
            UID copy = kInvalidUID;
            if (ErrorCode err = OverrideMasterItem(*db, item, Data().target.uid, &copy); err != kSuccess)
                return err;
            ResultList().Append(copy);
        }
        return kSuccess;
    }
};

class MoveToLayerCmd : public Command {
public:
    MoveToLayerCmd() : Command(kMoveToLayerCmdClass, "Move to Layer") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr || Data().target.db != db)
            return kFailure;
        // The source layers are checked for the whole list before the move, so one locked layer
        // stops it with nothing moved.
        for (UID item : GetItemList().UIDs()) {
            const Object* from = db->Get(ItemLayer(*db, item));
            if (from != nullptr && from->locked)
                return kFailure;
        }
        return MoveItemsToLayer(*db, GetItemList().UIDs(), Data().target.uid);
    }
};

class RecomposeCmd : public Command {
public:
    RecomposeCmd() : Command(kRecomposeCmdClass, "Recompose") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr)
            return kFailure;
        // One UID that is not a story fails the command.
        for (UID story : GetItemList().UIDs())
            if (db->GetClass(story) != kStoryClass)
                return kFailure;
        return kSuccess;
    }
};

class ResizeCmd : public Command {
public:
    ResizeCmd() : Command(kResizeCmdClass, "Resize") {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr)
            return kFailure;
        for (UID item : GetItemList().UIDs()) {
            const Object* layer = db->Get(ItemLayer(*db, item));
            if (layer != nullptr && layer->locked)
                return kFailure;
            // Each item gets the same size: `point.x` is the width and `point.y` the height, in
            // pasteboard units.
            if (ErrorCode err = ResizePath(*db, item, Data().point.x, Data().point.y); err != kSuccess)
                return err;
        }
        return kSuccess;
    }
};

class SectionCmd : public Command {
public:
    explicit SectionCmd(bool modify) : Command(modify ? kModifySectionCmdClass : kNewSectionCmdClass, "Section"), mModify(modify) {}
    ErrorCode Do() override
    {
        Database* db = ListDatabase(*this);
        if (db == nullptr)
            return kFailure;
        Section section;
        section.startPage = GetItemList().At(0);
        bool exists = std::any_of(db->Root().sections.begin(), db->Root().sections.end(),
                                  [&](const Section& s) { return s.startPage == section.startPage; });
        // A new section needs a page that starts none yet, and a change needs one that does.
        // SetSection itself makes no such difference and would replace silently.
        if (mModify != exists)
            return kFailure;
        section.startNumber = Data().mode;
        // The style travels in the real-number field and the cast drops a fraction; SetSection
        // then checks its range.
        section.style = static_cast<int32_t>(Data().real);
        section.prefix = Data().text.GetUTF8();
        // There is no separate switch for the prefix: it is shown whenever it is not empty.
        section.showPrefix = !section.prefix.empty();
        section.marker = Data().text2.GetUTF8();
        return SetSection(*db, section);
    }

private:
    bool mModify;
};

// Gives each command class a plain function that the table can call to make a fresh command. The
// class needs a constructor without arguments.
template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

}  // namespace

void RegisterPageCommands(CommandTable& registry)
{
    registry.Add(kSetPageCmdClass, &Make<SetPageCmd>);
    registry.Add(kNewPageCmdClass, &Make<NewPageCmd>);
    registry.Add(kMovePageCmdClass, &Make<MovePageCmd>);
    registry.Add(kDeletePageCmdClass, &Make<DeletePageCmd>);
    registry.Add(kShuffleCmdClass, &Make<ShuffleCmd>);
    registry.Add(kOverrideMasterCmdClass, &Make<OverrideMasterCmd>);
    registry.Add(kMoveToLayerCmdClass, &Make<MoveToLayerCmd>);
    registry.Add(kRecomposeCmdClass, &Make<RecomposeCmd>);
    registry.Add(kResizeCmdClass, &Make<ResizeCmd>);
    // SectionCmd takes an argument, so Make cannot build it; the two lambdas fix whether it adds
    // or modifies.
    registry.Add(kNewSectionCmdClass, []() -> std::unique_ptr<Command> { return std::make_unique<SectionCmd>(false); });
    registry.Add(kModifySectionCmdClass, []() -> std::unique_ptr<Command> { return std::make_unique<SectionCmd>(true); });
}

}  // namespace lh
