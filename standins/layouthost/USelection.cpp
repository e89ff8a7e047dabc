// USelection.cpp — the selection, the clipboard of page items with the duplicate command,
// and hit testing.
#include "layouthost/LHInterface.h"

#include <algorithm>
#include <map>
#include <memory>

#include "layouthost/LHCommands.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"

namespace lh {

namespace {

// Keeps the one current selection and a clipboard of page items, and finds the item under a point.
// The select functions check their input and pass it to Choose, which stores it and tells the
// observers; CurrentSelection checks it again when read, because the document or its items may
// have gone since. Copying and pasting both run DuplicateItems, first into a database of the
// clipboard's own and later out of it, so a paste reads the clipboard's copies and not the source
// document.
struct SelectionState {
    Selection selection;
    int32_t handle = 0;  // of the selection's document, so a closed one is seen
    std::unique_ptr<Database> clipboard;
    std::vector<UID> clipped;  // top-level copies on the clipboard
};

SelectionState& State()
{
    // The clipboard holds a database, which leaves the handle registry when it ends: the
    // registry is made first so that it outlives this state at exit.
    Database::FromHandle(0);
    static SelectionState state;
    return state;
}

std::vector<SelectionObserver*>& Observers()
{
    static std::vector<SelectionObserver*> observers;
    return observers;
}

// The selection is stored before anyone is told, so an observer that asks for it gets the new one.
void Choose(const Selection& s)
{
    State().selection = s;
    State().handle = s.document != nullptr ? s.document->Handle() : 0;
    // An observer may detach itself (or another) while it is told.
    std::vector<SelectionObserver*> observers = Observers();
    // The loop walks a copy but checks the live list before each call: an observer detached
    // earlier in the round is not called, and one attached during it waits for the next change.
    for (SelectionObserver* o : observers)
        if (std::find(Observers().begin(), Observers().end(), o) != Observers().end())
            o->SelectionChanged();
}

// The text of a story as one run: paragraphs joined with one return each.
int32_t StoryLength(const Object& story)
{
    // Paragraphs of 3 and 2 characters give 4 + 3 - 1 = 6: the return between them counts, the one
    // after the last does not. No paragraphs give 0.
    size_t n = 0;
    for (const Paragraph& p : story.paragraphs)
        n += p.text.size() + 1;
    return static_cast<int32_t>(n == 0 ? 0 : n - 1);
}

// Copies one object and everything under it into `to`; answers the copy's UID.
UID CopyTree(const Database& from, UID uid, Database& to, std::map<UID, UID>& stories)
{
    // The object must exist. The stories map is shared by all items of one duplicate, so frames
    // that show the same story in the source share one copied story in the target.
    const Object* o = from.Get(uid);
    UID copy = to.NewUID(o->cls);
    if (copy == kInvalidUID)
        return copy;
    Object fresh = *o;
    // Children and parent are UIDs of the source database and mean nothing in the target, so they
    // are cleared and linked anew by AttachChild.
    fresh.children.clear();
    fresh.parent = kInvalidUID;
    if (o->story != kInvalidUID) {
        auto known = stories.find(o->story);
        if (known == stories.end()) {
            UID s = to.NewUID(kStoryClass);
            if (s == kInvalidUID)
                return kInvalidUID;
            *to.Get(s) = *from.Get(o->story);
            // Owned items stay with the story they belong to; the copy's anchors have none.
            Object* copied = to.Get(s);
            // The number of entries is kept and only their contents are emptied.
            copied->ownedItems.assign(copied->ownedItems.size(), OwnedItem());
            copied->threads.clear();
            to.Root().stories.push_back(s);
            known = stories.emplace(o->story, s).first;
        }
        fresh.story = known->second;
    }
    *to.Get(copy) = fresh;
    for (UID child : o->children) {
        // A failure deep in the tree goes straight up and leaves the objects made so far, which
        // the command's roll-back has to remove.
        UID c = CopyTree(from, child, to, stories);
        if (c == kInvalidUID)
            return kInvalidUID;
        AttachChild(to, copy, c);
    }
    return copy;
}

// Copies items from one database into another as a single command. The target data name the
// receiving database and parent, while `from` must be set separately before the command is
// processed.
class DuplicateCmd : public Command {
public:
    DuplicateCmd() : Command(kDuplicateCmdClass, "Duplicate") {}
    Database* from = nullptr;
    ErrorCode Do() override
    {
        Database* to = Data().target.db;
        UID parent = Data().target.uid;
        if (from == nullptr || to == nullptr || GetItemList().IsEmpty())
            return kFailure;
        ClassID pc = to->GetClass(parent);
        if (pc != kSpreadLayerClass && pc != kGroupClass)
            return kFailure;
        // Turns pasteboard positions into the parent's own. A spread layer needs no change; a
        // group's matrix is undone.
        PMMatrix parentFromPasteboard = pc == kGroupClass ? InnerToPasteboard(*to, parent).Inverse() : PMMatrix();
        std::map<UID, UID> stories;
        UIDList results(to);
        for (UID item : GetItemList().UIDs()) {
            if (!from->Exists(item) || !IsPageItem(*from, item))
                return kFailure;
            // Folds in the transforms of everything the item sits in, so the copy keeps its place
            // on the pasteboard apart from the offset. With plain shifts, an item at x 100 moved
            // by 10 into a group at x 30 gets x 80 within that group.
            PMMatrix place = InnerToPasteboard(*from, item).Then(PMMatrix::Translation(Data().point.x, Data().point.y));
            UID copy = CopyTree(*from, item, *to, stories);
            if (copy == kInvalidUID)
                return kFailure;
            Object* c = to->Get(copy);
            c->toParent = place.Then(parentFromPasteboard);
            // On a spread layer the copy takes that parent's layer, whatever its layer was in the
            // source; inside a group it names none.
            c->layer = pc == kSpreadLayerClass ? to->Get(parent)->layer : kInvalidUID;
            AttachChild(*to, parent, copy);
            // Results follow the order of the item list.
            results.Append(copy);
        }
        ResultList() = results;
        return kSuccess;
    }
};

// Each skip bit can rule an item out, while the kind bits widen the choice: an item passes if it
// matches one of them. Without kind bits, items of other classes than frames pass too.
bool PassesFilter(const Database& db, UID item, uint32_t filter)
{
    const Object* layer = db.Get(ItemLayer(db, item));
    if ((filter & kHitSkipLocked) != 0 && layer != nullptr && layer->locked)
        return false;
    if ((filter & kHitSkipHidden) != 0 && layer != nullptr && !layer->visible)
        return false;
    uint32_t kinds = filter & (kHitPictureFrames | kHitTextFrames | kHitEmptyFrames);
    if (kinds == 0)
        return true;
    const Object* o = db.Get(item);
    if (o->cls != kGraphicFrameClass)
        return false;
    bool picture = PictureOfFrame(db, item) != kInvalidUID;
    bool text = o->story != kInvalidUID;
    // Empty means no picture, no story and no children at all.
    return ((kinds & kHitPictureFrames) != 0 && picture) || ((kinds & kHitTextFrames) != 0 && text) ||
           ((kinds & kHitEmptyFrames) != 0 && !picture && !text && o->children.empty());
}

}  // namespace

Selection CurrentSelection()
{
    SelectionState& s = State();
    if (s.selection.kind == kNoSelection)
        return Selection();
    // The document is looked up by its handle before the stored pointer is followed, as that
    // pointer may belong to a closed database. The pointer must match as well, or the selection is
    // dropped for good.
    Database* db = Database::FromHandle(s.handle);
    if (db == nullptr || db != s.selection.document) {
        s.selection = Selection();
        return Selection();
    }
    Selection out = s.selection;
    // Items that are gone are left out of the answer only. The stored selection keeps them, so
    // they count again if they come back.
    out.items.erase(std::remove_if(out.items.begin(), out.items.end(), [db](UID uid) { return !IsPageItem(*db, uid); }),
                    out.items.end());
    if (out.kind == kLayoutSelection && out.items.empty())
        return Selection();
    if ((out.kind == kTextSelection && !db->Exists(out.story)) || (out.kind == kTableSelection && !db->Exists(out.table)))
        return Selection();
    return out;
}

ErrorCode SelectItems(Database* db, const std::vector<UID>& items)
{
    if (db == nullptr || items.empty())
        return kFailure;
    // One unsuitable item refuses the whole list; the old selection stays and no observer is told.
    for (UID uid : items)
        if (!IsPageItem(*db, uid))
            return kFailure;
    Selection s;
    s.kind = kLayoutSelection;
    s.document = db;
    s.items = items;
    Choose(s);
    return kSuccess;
}

ErrorCode SelectText(Database* db, UID textFrame, int32_t start, int32_t end)
{
    const Object* frame = db == nullptr ? nullptr : db->Get(textFrame);
    const Object* story = frame == nullptr ? nullptr : db->Get(frame->story);
    // Start and end may be equal, which is an insertion point, and end may reach the story's
    // length but not pass it.
    if (story == nullptr || start < 0 || end < start || end > StoryLength(*story))
        return kFailure;
    Selection s;
    s.kind = kTextSelection;
    s.document = db;
    s.story = frame->story;
    s.textFrame = textFrame;
    s.start = start;
    s.end = end;
    Choose(s);
    return kSuccess;
}

ErrorCode SelectCells(Database* db, UID table, const CellRange& cells)
{
    // First and last may be the same, so the smallest range is one cell.
    if (db == nullptr || !db->Exists(table) || cells.firstRow < 0 || cells.firstColumn < 0 || cells.lastRow < cells.firstRow ||
        cells.lastColumn < cells.firstColumn)
        return kFailure;
    Selection s;
    s.kind = kTableSelection;
    s.document = db;
    s.table = table;
    s.cells = cells;
    Choose(s);
    return kSuccess;
}

void DeselectAll()
{
    Choose(Selection());
}

void AttachSelectionObserver(SelectionObserver* observer)
{
    if (observer != nullptr && std::find(Observers().begin(), Observers().end(), observer) == Observers().end())
        Observers().push_back(observer);
}

// Detaching an observer that is not attached does nothing.
void DetachSelectionObserver(SelectionObserver* observer)
{
    Observers().erase(std::remove(Observers().begin(), Observers().end(), observer), Observers().end());
}

ErrorCode DuplicateItems(Database& from, const std::vector<UID>& items, Database& to, UID parent, PMPoint offset,
                         std::vector<UID>* copies)
{
    // The item list names the target database: that is the one the command changes (and
    // rolls back); the UIDs are those of `from`.
    DuplicateCmd cmd;
    cmd.from = &from;
    cmd.SetItemList(UIDList(&to, items));
    cmd.Data().target = {&to, parent};
    cmd.Data().point = offset;
    ErrorCode err = ProcessCommand(&cmd);
    if (err == kSuccess && copies != nullptr)
        *copies = cmd.GetResultList().UIDs();
    return err;
}

std::vector<UID> OutermostChosenItems(const Selection& s)
{
    std::vector<UID> items;
    if (s.kind != kLayoutSelection || s.document == nullptr)
        return items;
    // If a group and an item in it are both chosen, only the group is kept; otherwise the item
    // would be copied twice, once inside the group and once alone. The order of choice is kept.
    for (UID uid : s.items)  // an item inside another chosen one goes with it
        if (std::none_of(s.items.begin(), s.items.end(), [&](UID other) {
                for (UID up = s.document->Get(uid)->parent; up != kInvalidUID; up = s.document->Get(up)->parent)
                    if (up == other)
                        return true;
                return false;
            }))
            items.push_back(uid);
    return items;
}

ErrorCode CopySelection()
{
    Selection s = CurrentSelection();
    if (s.kind != kLayoutSelection)
        return kFailure;
    std::vector<UID> items = OutermostChosenItems(s);
    auto board = std::make_unique<Database>();
    InitNewDocument(*board);
    // Relies on the new document having a spread whose first child can take page items.
    UID layerOfBoard = board->Get(board->Root().spreads.front())->children.front();
    std::vector<UID> copies;
    if (DuplicateItems(*s.document, items, *board, layerOfBoard, {0, 0}, &copies) != kSuccess)
        return kFailure;
    // The clipboard is replaced only once the copy has succeeded, so a failed copy leaves the
    // earlier contents ready to paste.
    State().clipboard = std::move(board);
    State().clipped = copies;
    return kSuccess;
}

bool ClipboardHasItems()
{
    return State().clipboard != nullptr && !State().clipped.empty();
}

void ClearClipboard()
{
    State().clipboard.reset();
    State().clipped.clear();
}

ErrorCode PasteInto(Database* db, UID parent, PMPoint offset, std::vector<UID>* pasted)
{
    if (db == nullptr || !ClipboardHasItems())
        return kFailure;
    std::vector<UID> copies;
    // The clipboard is only read, so the same items can be pasted again and again.
    ErrorCode err = DuplicateItems(*State().clipboard, State().clipped, *db, parent, offset, &copies);
    if (err != kSuccess)
        return err;
    // The pasted copies become the selection, and the observers hear of it.
    SelectItems(db, copies);
    if (pasted != nullptr)
        *pasted = copies;
    return kSuccess;
}

UID HitTest(const Database& db, UID spread, PMPoint point, uint32_t filter)
{
    std::vector<UID> items = TopLevelItems(db, spread);
    // Goes from the last item to the first, so where items overlap the later one wins. Only
    // top-level items are tried: a point on an item in a group answers the group. The test is on
    // the bounds with the stroke, not on the exact shape.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (StrokeBoundsInPasteboard(db, *it).Contains(point) && PassesFilter(db, *it, filter))
            return *it;
    return kInvalidUID;
}

void ResetSelection()
{
    // A fresh host tells nobody: its observers are forgotten with the selection.
    Observers().clear();
    // Clears the selection through the usual path, which finds no observers left to tell.
    Choose(Selection());
    ClearClipboard();
}

}  // namespace lh
