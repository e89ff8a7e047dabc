// ULayout.cpp — the layout model: building documents, hierarchy, geometry, owner pages,
// back-to-front order, deleting, grouping and ungrouping items.
#include "layouthost/LHLayout.h"

#include <algorithm>

#include "layouthost/LHTextFlow.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// PageIndex raises this once for each rebuild of its tables, so the value tells a cached answer
// from a fresh count.
long gPageIndexBuilds = 0;

bool IsSpreadClass(ClassID c) { return c == kSpreadClass || c == kMasterSpreadClass; }

// Takes out every occurrence of the UID and keeps the order of the rest; a UID that is not listed
// leaves the list as it was.
std::vector<UID>* RemoveFrom(std::vector<UID>& v, UID uid)
{
    v.erase(std::remove(v.begin(), v.end(), uid), v.end());
    return &v;
}

// An index outside 0 to size means the end. In a list of three, -1, 3 and 7 all append, while 0
// puts the UID first.
void InsertAt(std::vector<UID>& v, UID uid, long index)
{
    if (index < 0 || index > static_cast<long>(v.size()))
        index = static_cast<long>(v.size());
    v.insert(v.begin() + index, uid);
}

// The path from the spread layer down to the item, as child indices; used to sort.
std::vector<long> DrawingKey(const Database& db, UID uid)
{
    // Keys compare number by number. With one master spread, the item at index 3 on the first
    // spread layer of the second ordinary spread gets {2, 0, 3}, and the child at index 1 of that
    // item gets {2, 0, 3, 1}. A group therefore sorts just before its own members.
    std::vector<long> path;
    UID cur = uid;
    // The bound ends the climb even if the parent links should form a ring.
    for (int guard = 0; guard < 10000; ++guard) {
        const Object* o = db.Get(cur);
        if (o == nullptr || o->parent == kInvalidUID)
            break;
        path.push_back(IndexInParent(db, cur));
        if (o->cls == kSpreadLayerClass)
            break;
        cur = o->parent;
    }
    std::reverse(path.begin(), path.end());
    UID spread = GetSpread(db, uid);
    const DocumentRoot& r = db.Root();
    // Masters count first and ordinary spreads follow on. An item on no listed spread keeps -1 and
    // so sorts ahead of the others.
    long spreadKey = -1;
    auto m = std::find(r.masterSpreads.begin(), r.masterSpreads.end(), spread);
    auto s = std::find(r.spreads.begin(), r.spreads.end(), spread);
    if (m != r.masterSpreads.end())
        spreadKey = m - r.masterSpreads.begin();
    else if (s != r.spreads.end())
        spreadKey = static_cast<long>(r.masterSpreads.size()) + (s - r.spreads.begin());
    path.insert(path.begin(), spreadKey);
    return path;
}

// Goes by the layer the outermost item sits on, because members of a group carry no layer of their
// own. An item with no layer counts as not locked.
bool OnLockedLayer(const Database& db, UID item)
{
    const Object* layer = db.Get(ItemLayer(db, item));
    return layer != nullptr && layer->locked;
}

// Compares parents only, so an item is not its own ancestor.
bool IsAncestor(const Database& db, UID ancestor, UID item)
{
    const Object* o = db.Get(item);
    for (int guard = 0; o != nullptr && guard < 10000; ++guard) {
        if (o->parent == ancestor)
            return true;
        o = db.Get(o->parent);
    }
    return false;
}

}  // namespace

// Sets both sides of the link, the parent's list and the child's parent. It does not take the
// child out of an earlier parent's list: the caller has to do that first, or two lists would name
// the same child.
void AttachChild(Database& db, UID parent, UID child, long index)
{
    Object* p = db.Get(parent);
    Object* c = db.Get(child);
    if (p == nullptr || c == nullptr)
        return;
    InsertAt(p->children, child, index);
    c->parent = parent;
}

// The object stays in the database with its matrix and layer as they were. Whoever attaches it
// elsewhere must rewrite both for the new parent's space.
void DetachChild(Database& db, UID child)
{
    Object* c = db.Get(child);
    if (c == nullptr)
        return;
    if (Object* p = db.Get(c->parent))
        RemoveFrom(p->children, child);
    c->parent = kInvalidUID;
}

void InitNewDocument(Database& db)
{
    InitNewDocument(db, PageSetupPrefs());
}

void InitNewDocument(Database& db, const PageSetupPrefs& setup)
{
    // The layer is made before the spreads, so that each NewSpread call below finds it in the root
    // and gives its spread a spread layer for it. The master likewise precedes the pages that
    // point to it.
    NewDocumentLayer(db, "Layer 1");
    UID master = NewSpread(db, true, "A-Master");
    UID masterPage = AddPage(db, master, setup.width, setup.height);
    if (Object* m = db.Get(masterPage))
        m->margins = setup.margins;
    db.Root().facingPages = setup.facingPages;
    // The page count is held to 1 through 9999, so a setup of 0 pages still gives one. Each page
    // gets a spread of its own, whatever facingPages says.
    for (long k = 0; k < std::clamp(setup.pages, 1L, 9999L); ++k) {
        UID spread = NewSpread(db, false);
        UID page = AddPage(db, spread, setup.width, setup.height);
        if (Object* p = db.Get(page)) {
            p->master = master;
            p->margins = setup.margins;
        }
    }
    // The steps above have each marked the document as changed; a new document starts out
    // unchanged.
    db.SetDirty(false);
}

// Keeps the rule that each spread, master or not, has one spread layer per document layer, in the
// same order as the root's layer list. SpreadLayerOf and the drawing order depend on it.
UID NewDocumentLayer(Database& db, const std::string& name, long index)
{
    UID layer = db.NewUID(kDocumentLayerClass);
    if (layer == kInvalidUID)
        return layer;
    db.Get(layer)->name = name;
    std::vector<UID>& layers = db.Root().layers;
    InsertAt(layers, layer, index);
    // The place is looked up after the insertion because InsertAt may have turned the index into
    // the end: with two layers present, -1 becomes 2. The same place then serves in the children
    // of every spread.
    long at = std::find(layers.begin(), layers.end(), layer) - layers.begin();
    std::vector<UID> spreads = db.Root().masterSpreads;
    spreads.insert(spreads.end(), db.Root().spreads.begin(), db.Root().spreads.end());
    for (UID s : spreads) {
        UID sl = db.NewUID(kSpreadLayerClass);
        db.Get(sl)->layer = layer;
        AttachChild(db, s, sl, at);
    }
    db.SetDirty(true);
    return layer;
}

UID NewSpread(Database& db, bool master, const std::string& name, long index)
{
    UID spread = db.NewUID(master ? kMasterSpreadClass : kSpreadClass);
    if (spread == kInvalidUID)
        return spread;
    db.Get(spread)->name = name;
    InsertAt(master ? db.Root().masterSpreads : db.Root().spreads, spread, index);
    // Spread layers are appended in the root's layer order, which keeps a new spread's children in
    // step with the document layers.
    for (UID layer : db.Root().layers) {
        UID sl = db.NewUID(kSpreadLayerClass);
        db.Get(sl)->layer = layer;
        AttachChild(db, spread, sl);
    }
    db.SetDirty(true);
    return spread;
}

UID AddPage(Database& db, UID spread, PMReal width, PMReal height, long index)
{
    // Checked before a UID is taken, so that a refused call leaves no stray page behind.
    if (!IsSpreadClass(db.GetClass(spread)))
        return kInvalidUID;
    UID page = db.NewUID(kPageClass);
    if (page == kInvalidUID)
        return page;
    Object* p = db.Get(page);
    p->width = width;
    p->height = height;
    p->parent = spread;
    // A page is listed in the spread's pages and not among its children, though its parent is the
    // spread. GetSpread therefore works for a page, while IndexInParent gives -1.
    InsertAt(db.Get(spread)->pages, page, index);
    db.SetDirty(true);
    return page;
}

// For a spread, the frame goes on the spread layer belonging to the given document layer; for a
// group, the layer argument is not used. Any other parent, or a layer the spread does not have,
// gives kInvalidUID before anything is created.
UID NewFrame(Database& db, UID spreadOrGroup, UID layer, const PMRect& bounds, PMReal rotation)
{
    UID parent = spreadOrGroup;
    if (IsSpreadClass(db.GetClass(spreadOrGroup)))
        parent = SpreadLayerOf(db, spreadOrGroup, layer);
    else if (db.GetClass(spreadOrGroup) != kGroupClass)
        parent = kInvalidUID;
    if (parent == kInvalidUID)
        return kInvalidUID;
    UID frame = db.NewUID(kGraphicFrameClass);
    if (frame == kInvalidUID)
        return frame;
    Object* f = db.Get(frame);
    PMReal w = bounds.Width(), h = bounds.Height();
    // The frame's own space has its origin at the centre, so a rotation turns it about its middle.
    // Bounds of 100, 50, 300, 150 give an inner rectangle of -100, -50, 100, 50 and a translation
    // by (200, 100).
    f->inner = {-w / 2, -h / 2, w / 2, h / 2};
    PMPoint c = bounds.Center();
    // The parent's space is the pasteboard for a spread layer; for a group, the bounds are
    // given in the pasteboard and mapped into the group.
    // A frame without a rotation, as most are, is placed by the translation alone: what a
    // turn of 0 degrees followed by it gives, signed zeros included, with no trigonometry.
    PMMatrix place = rotation == 0 ? PMMatrix::Translation(0.0 + c.x, 0.0 + c.y)
                                   : PMMatrix::Rotation(rotation).Then(PMMatrix::Translation(c.x, c.y));
    if (db.GetClass(parent) == kGroupClass)
        place = place.Then(InnerToPasteboard(db, parent).Inverse());
    f->toParent = place;
    // Only a frame directly on a spread layer records its layer; a frame in a group gets it
    // through ItemLayer.
    f->layer = db.GetClass(parent) == kSpreadLayerClass ? layer : kInvalidUID;
    AttachChild(db, parent, frame);
    db.SetDirty(true);
    return frame;
}

// Pictures do not count as page items, so code that accepts them has to test for kImageClass as
// well.
bool IsPageItem(const Database& db, UID uid)
{
    ClassID c = db.GetClass(uid);
    return c == kGraphicFrameClass || c == kGroupClass;
}

// Climbs the parents and tests the object itself first, so a spread is its own answer. An unknown
// UID or an unattached item gives kInvalidUID.
UID GetSpread(const Database& db, UID uid)
{
    const Object* o = db.Get(uid);
    for (int guard = 0; o != nullptr && guard < 10000; ++guard) {
        if (IsSpreadClass(o->cls))
            return uid;
        uid = o->parent;
        o = db.Get(uid);
    }
    return kInvalidUID;
}

UID SpreadLayerOf(const Database& db, UID spread, UID documentLayer)
{
    const Object* s = db.Get(spread);
    if (s == nullptr)
        return kInvalidUID;
    for (UID sl : s->children) {
        const Object* o = db.Get(sl);
        if (o != nullptr && o->cls == kSpreadLayerClass && o->layer == documentLayer)
            return sl;
    }
    return kInvalidUID;
}

// An item directly on a spread layer is its own answer, and a picture in a frame or a member of a
// group yields the outermost item around it. A page or a spread has no spread layer above it and
// gives kInvalidUID.
UID TopLevelAncestor(const Database& db, UID item)
{
    const Object* o = db.Get(item);
    for (int guard = 0; o != nullptr && guard < 10000; ++guard) {
        if (db.GetClass(o->parent) == kSpreadLayerClass)
            return item;
        item = o->parent;
        o = db.Get(item);
    }
    return kInvalidUID;
}

// Reads the layer from the spread layer above the outermost item, not from the item's own field,
// which is kInvalidUID inside a group.
UID ItemLayer(const Database& db, UID item)
{
    const Object* top = db.Get(TopLevelAncestor(db, item));
    if (top == nullptr)
        return kInvalidUID;
    const Object* sl = db.Get(top->parent);
    return sl == nullptr ? kInvalidUID : sl->layer;
}

// Gives -1 for an unknown UID, for an object without a parent and for one its parent does not list
// as a child.
long IndexInParent(const Database& db, UID uid)
{
    const Object* o = db.Get(uid);
    const Object* p = o == nullptr ? nullptr : db.Get(o->parent);
    if (p == nullptr)
        return -1;
    auto it = std::find(p->children.begin(), p->children.end(), uid);
    return it == p->children.end() ? -1 : static_cast<long>(it - p->children.begin());
}

// Runs through the spread layers in order and through each one's children in order, which is the
// order SortBackToFront gives. A group appears as one item, without its members.
std::vector<UID> TopLevelItems(const Database& db, UID spread)
{
    std::vector<UID> out;
    const Object* s = db.Get(spread);
    if (s == nullptr)
        return out;
    for (UID sl : s->children)
        if (const Object* l = db.Get(sl))
            out.insert(out.end(), l->children.begin(), l->children.end());
    return out;
}

std::vector<UID> AllPages(const Database& db, bool masters)
{
    std::vector<UID> out;
    for (UID s : masters ? db.Root().masterSpreads : db.Root().spreads)
        if (const Object* o = db.Get(s))
            out.insert(out.end(), o->pages.begin(), o->pages.end());
    return out;
}

// Counts from 0 through all spreads of the chosen kind: with spreads of 2 and 3 pages, the first
// page of the second spread is 2 and the last is 4. A page that is not on that kind of spread
// gives -1.
long PageIndex(const Database& db, UID page, bool masters)
{
    // Worked out for every page at once, and again only once the document's spreads or
    // pages may have changed: a page number is asked of every picture box in turn.
    Database::PageIndexes& cache = db.PageIndexCache();
    // One stamp covers both tables, so both are refilled whichever was asked for. It is set only
    // after the two are complete.
    if (cache.at != db.StructureChanges()) {
        ++gPageIndexBuilds;
        for (bool m : {false, true}) {
            std::unordered_map<UID, long>& index = m ? cache.masterPages : cache.pages;
            index.clear();
            // The count moves on for a repeated page too: P, P, Q gives P 0 and Q 2.
            long next = 0;
            for (UID s : m ? db.Root().masterSpreads : db.Root().spreads)
                if (const Object* o = db.Get(s))
                    for (UID p : o->pages)
                        index.emplace(p, next++);  // a page listed twice counts where it comes first
        }
        cache.at = db.StructureChanges();
    }
    const std::unordered_map<UID, long>& index = masters ? cache.masterPages : cache.pages;
    auto it = index.find(page);
    return it == index.end() ? -1 : it->second;
}

// Masters and ordinary pages are numbered separately, each from 1. A page that is not listed gives
// 0, from the -1 of PageIndex.
long PageNumber(const Database& db, UID page)
{
    bool master = db.GetClass(GetSpread(db, page)) == kMasterSpreadClass;
    return PageIndex(db, page, master) + 1;
}

// Names are not kept unique, so the first match in list order wins; LayerByName works the same
// way.
UID MasterSpreadByName(const Database& db, const std::string& name)
{
    for (UID m : db.Root().masterSpreads)
        if (const Object* o = db.Get(m); o != nullptr && o->name == name)
            return m;
    return kInvalidUID;
}

UID LayerByName(const Database& db, std::string_view name)
{
    for (UID l : db.Root().layers)
        if (const Object* o = db.Get(l); o != nullptr && o->name == name)
            return l;
    return kInvalidUID;
}

// Applies the innermost matrix first and works outwards, stopping at the spread layer, whose space
// is the pasteboard itself. For a spread layer the result is therefore the starting matrix, which
// lets callers pass any item's parent.
PMMatrix InnerToPasteboard(const Database& db, UID uid)
{
    PMMatrix m;
    const Object* o = db.Get(uid);
    // Page items and the pictures inside frames map into their parents.
    for (int guard = 0; o != nullptr && (IsPageItem(db, uid) || o->cls == kImageClass) && guard < 10000; ++guard) {
        m = m.Then(o->toParent);
        uid = o->parent;
        o = db.Get(uid);
    }
    return m;
}

// A group has no stored size that counts: its bounds are the union of its members' bounds, each
// mapped into the group's space, and nested groups are worked out the same way. A group without
// page items gives an empty rectangle.
PMRect InnerBounds(const Database& db, UID uid)
{
    const Object* o = db.Get(uid);
    if (o == nullptr)
        return {};
    if (o->cls != kGroupClass)
        return o->inner;
    // The flag keeps the default rectangle out of the union, which would otherwise stretch the
    // bounds to take it in.
    bool first = true;
    PMRect out;
    for (UID child : o->children) {
        const Object* c = db.Get(child);
        if (c == nullptr || !IsPageItem(db, child))
            continue;
        PMRect r = c->toParent.ApplyToBounds(InnerBounds(db, child));
        out = first ? r : out.Union(r);
        first = false;
    }
    return out;
}

PMRect PathBoundsInPasteboard(const Database& db, UID uid)
{
    return InnerToPasteboard(db, uid).ApplyToBounds(InnerBounds(db, uid));
}

// Half the stroke lies outside the path, so a weight of 4 moves each side out by 2. The negative
// inset is what makes the rectangle grow.
PMRect StrokeBoundsInPasteboard(const Database& db, UID uid)
{
    const Object* o = db.Get(uid);
    PMReal half = o == nullptr ? 0 : o->strokeWeight / 2;
    return PathBoundsInPasteboard(db, uid).Inset(-half, -half);
}

PMRect InnerToParent(const Database& db, UID uid, const PMRect& r)
{
    const Object* o = db.Get(uid);
    return o == nullptr ? r : o->toParent.ApplyToBounds(r);
}

// Pages stand side by side from x = 0 with their tops at y = 0, in list order. Of three pages 612
// wide, the last runs from 1224 to 1836. Nothing stores a page's position, so changing a page's
// width shifts the pages after it.
PMRect PageBounds(const Database& db, UID page)
{
    const Object* p = db.Get(page);
    const Object* s = p == nullptr ? nullptr : db.Get(p->parent);
    if (s == nullptr)
        return {};
    PMReal x = 0;
    for (UID other : s->pages) {
        const Object* q = db.Get(other);
        if (q == nullptr)
            continue;
        if (other == page)
            return {x, 0, x + q->width, q->height};
        x += q->width;
    }
    return {};
}

PMRect PasteboardBounds(const Database& db, UID spread)
{
    const Object* s = db.Get(spread);
    if (s == nullptr || s->pages.empty())
        return {};
    // Two pages of 612 by 792 unite to 0, 0, 1224, 792; with the margins added the result is -612,
    // -72, 1836, 864.
    PMRect all = PageBounds(db, s->pages.front());
    PMReal widest = 0;
    for (UID page : s->pages) {
        all = all.Union(PageBounds(db, page));
        if (const Object* p = db.Get(page))
            widest = std::max(widest, p->width);
    }
    // A page's width of room on either side, an inch above and below.
    return all.Inset(-widest, -72);
}

ErrorCode MoveItemBy(Database& db, UID item, PMPoint delta)
{
    Object* o = db.Get(item);
    // Besides page items, a picture may be moved when it sits in a frame; its matrix then changes
    // and the frame stays put.
    if (o == nullptr || !(IsPageItem(db, item) || (o->cls == kImageClass && db.GetClass(o->parent) == kGraphicFrameClass)))
        return kFailure;
    // The delta is in pasteboard space; the item's matrix maps into its parent's space.
    PMMatrix parentToPb = InnerToPasteboard(db, o->parent);
    PMMatrix inv = parentToPb.Inverse();
    // A delta is a direction and not a place, so the parent's translation must not enter it;
    // subtracting the mapped origin takes it out again. In a group scaled by 2, a delta of (10, 0)
    // adds 5 to tx.
    PMPoint d0 = inv.Apply({0, 0}), d1 = inv.Apply(delta);
    o->toParent.tx += d1.x - d0.x;
    o->toParent.ty += d1.y - d0.y;
    db.SetDirty(true);
    return kSuccess;
}

// The centre of the outermost item decides, so all members of a group share one page. Where pages
// meet, the first one in list order that contains the centre wins. An item over no page belongs to
// the spread, and the spread's UID is returned.
UID OwnerPage(const Database& db, UID item)
{
    UID top = TopLevelAncestor(db, item);
    UID spread = GetSpread(db, item);
    if (top == kInvalidUID)
        return spread;
    PMPoint centre = PathBoundsInPasteboard(db, top).Center();
    if (const Object* s = db.Get(spread))
        for (UID page : s->pages)
            if (PageBounds(db, page).Contains(centre))
                return page;
    return spread;
}

// The index counts within this spread, and one out of range gives an empty list. The page itself
// comes first unless excludePages is set; includePasteboard adds the items whose owner is the
// spread.
std::vector<UID> ItemsOnPage(const Database& db, UID spread, long pageIndex, bool excludePages, bool includePasteboard)
{
    std::vector<UID> out;
    const Object* s = db.Get(spread);
    if (s == nullptr || pageIndex < 0 || pageIndex >= static_cast<long>(s->pages.size()))
        return out;
    UID page = s->pages[pageIndex];
    if (!excludePages)
        out.push_back(page);
    for (UID item : TopLevelItems(db, spread)) {
        UID owner = OwnerPage(db, item);
        if (owner == page || (includePasteboard && owner == spread))
            out.push_back(item);
    }
    return out;
}

void SortBackToFront(const Database& db, UIDList& items)
{
    std::vector<std::pair<std::vector<long>, UID>> keyed;
    for (UID uid : items.UIDs())
        keyed.push_back({DrawingKey(db, uid), uid});
    // Keys are worked out once per item before sorting, since each needs a climb through the
    // parents. The sort is stable, so entries with equal keys keep the order they came in.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    items.Clear();
    for (const auto& k : keyed)
        items.Append(k.second);
}

ErrorCode DeleteItem(Database& db, UID item)
{
    // The items that go are only read before they are deleted: a journal then keeps each as
    // it is deleted instead of a copy made on its first change.
    const Database& read = db;
    const Object* o = read.Get(item);
    if (o == nullptr || !(IsPageItem(db, item) || o->cls == kImageClass || o->cls == kLinkClass))
        return kFailure;
    if (Object* p = db.Get(o->parent))
        RemoveFrom(p->children, item);
    // An item that holds nothing and shows no story (a link, most pictures) goes alone.
    if (o->children.empty() && o->story == kInvalidUID) {
        db.Delete(item);
        db.SetDirty(true);
        return kSuccess;
    }
    // Everything beneath the item goes too. Only the topmost item was unlinked from its parent
    // above; the lists further down disappear with their owners.
    std::vector<UID> stack{item};
    std::vector<UID> stories;
    while (!stack.empty()) {
        UID uid = stack.back();
        stack.pop_back();
        const Object* cur = read.Get(uid);
        if (cur == nullptr)
            continue;
        // The children and the story are noted before the object is deleted, because cur points
        // into it.
        stack.insert(stack.end(), cur->children.begin(), cur->children.end());
        if (cur->story != kInvalidUID)
            stories.push_back(cur->story);
        db.Delete(uid);
    }
    // Stories are looked at only after all the frames are gone, so two deleted frames showing one
    // story do not keep each other's text alive. A story that a remaining frame shows is kept.
    for (UID story : stories) {
        bool shown = false;
        for (const auto& [uid, obj] : db.Content().objects)
            shown = shown || (obj.cls == kGraphicFrameClass && obj.story == story);
        // The same story may be in the list twice; by the second time it no longer exists and is
        // passed over.
        if (!shown && db.Exists(story))
            DeleteStoryWithItems(db, story);
    }
    db.SetDirty(true);
    return kSuccess;
}

bool CanGroup(const Database& db, const UIDList& items)
{
    if (items.Length() < 2)
        return false;
    UID spread = GetSpread(db, items.At(0));
    for (UID uid : items.UIDs()) {
        if (!IsPageItem(db, uid) || GetSpread(db, uid) != spread || OnLockedLayer(db, uid))
            return false;
        // A UID given twice would otherwise count as two items towards the minimum.
        if (std::count(items.UIDs().begin(), items.UIDs().end(), uid) != 1)
            return false;
        // An item and something inside it cannot both become direct members of the new group.
        for (UID other : items.UIDs())
            if (other != uid && IsAncestor(db, other, uid))
                return false;
    }
    return spread != kInvalidUID;
}

UID GroupItems(Database& db, const UIDList& items)
{
    if (!CanGroup(db, items))
        return kInvalidUID;
    UIDList sorted = items;
    SortBackToFront(db, sorted);
    UID front = sorted.At(sorted.Length() - 1);
    UID parent = db.Get(front)->parent;
    // The group goes in one place in front of the frontmost item, and the members leave
    // afterwards. Grouping A and C out of A, B, C, D gives at = 2, then A, B, C, group, D, and
    // finally B, group, D.
    long at = IndexInParent(db, front);
    UID group = db.NewUID(kGroupClass);
    if (group == kInvalidUID)
        return group;
    PMMatrix parentToPb = InnerToPasteboard(db, parent);
    db.Get(group)->layer = db.GetClass(parent) == kSpreadLayerClass ? db.Get(parent)->layer : kInvalidUID;
    // The group sits where the frontmost item was, with the parent's own space.
    AttachChild(db, parent, group, at + 1);
    for (UID uid : sorted.UIDs()) {
        // Must be read while the item is still attached: once detached, the climb would end at the
        // item and leave out its old parents.
        PMMatrix toPb = InnerToPasteboard(db, uid);
        DetachChild(db, uid);
        Object* o = db.Get(uid);
        // The item keeps its place on the pasteboard even when it comes from another layer or
        // group: its full matrix is taken back into the space of the new group's parent.
        o->toParent = toPb.Then(parentToPb.Inverse());
        o->layer = kInvalidUID;
        AttachChild(db, group, uid);
    }
    db.SetDirty(true);
    return group;
}

// One group among the items is enough, but a single item on a locked layer refuses the whole
// selection. An empty list gives false.
bool CanUngroup(const Database& db, const UIDList& items)
{
    bool anyGroup = false;
    for (UID uid : items.UIDs()) {
        if (OnLockedLayer(db, uid))
            return false;
        anyGroup = anyGroup || db.GetClass(uid) == kGroupClass;
    }
    return anyGroup;
}

ErrorCode UngroupItem(Database& db, UID group, std::vector<UID>* freed)
{
    Object* g = db.Get(group);
    if (g == nullptr || g->cls != kGroupClass)
        return kFailure;
    // Parent, place, matrix and children are all copied before the group is detached, since
    // detaching clears its parent and its index.
    UID parent = g->parent;
    long at = IndexInParent(db, group);
    UID layer = db.GetClass(parent) == kSpreadLayerClass ? db.Get(parent)->layer : kInvalidUID;
    PMMatrix groupToParent = g->toParent;
    std::vector<UID> children = g->children;
    DetachChild(db, group);
    // The members take the group's place in their old order: with A, group, B and members C and D,
    // the result is A, C, D, B. Joining the group's matrix to each member's keeps it where it was
    // on the pasteboard.
    for (UID child : children) {
        Object* c = db.Get(child);
        c->toParent = c->toParent.Then(groupToParent);
        c->parent = kInvalidUID;
        c->layer = layer;
        AttachChild(db, parent, child, at++);
        if (freed != nullptr)
            freed->push_back(child);
    }
    // The members already belong to the new parent, so the group drops its list and is deleted
    // holding nothing.
    db.Get(group)->children.clear();
    db.Delete(group);
    db.SetDirty(true);
    return kSuccess;
}

}  // namespace lh

long lh_testing::PageIndexBuilds()
{
    return lh::gPageIndexBuilds;
}
