// UTextFlow.cpp — line composition on fixed metrics, overset text, fitting text frames,
// threading stories and anchoring page items inline.
#include "layouthost/LHTextFlow.h"

#include <algorithm>
#include <cmath>

#include "layouthost/LHLayout.h"
#include "layouthost/LHStories.h"
#include "layouthost/LHTables.h"
#include "layouthost/LHTextFrames.h"
#include "layouthost/LHTextModel.h"

namespace lh {

namespace {

// A little room for sums of line heights that should equal a column's height.
constexpr PMReal kHeightSlack = 1e-6;

// Null stands both for an unknown UID and for an object of another class, so callers need only one
// test before they read paragraphs.
const Object* StoryObject(const Database& db, UID story)
{
    const Object* s = db.Get(story);
    return s != nullptr && s->cls == kStoryClass ? s : nullptr;
}

// The paragraph that holds the text index (an index on a return: the paragraph it ends).
const Paragraph* ParagraphAt(const Object& story, int32_t index)
{
    int32_t at = 0;
    for (const Paragraph& p : story.paragraphs) {
        int32_t end = at + static_cast<int32_t>(p.text.size());
        // With paragraphs "ab" and "cd" the first return has index 2: index 2 still gives "ab",
        // and index 3 gives "cd".
        if (index <= end)
            return &p;
        // The extra one steps over the return between two paragraphs, which is not stored in
        // either text.
        at = end + 1;
    }
    // An index past the end falls back to the last paragraph; null comes back only for a story
    // without paragraphs.
    return story.paragraphs.empty() ? nullptr : &story.paragraphs.back();
}

// A style's own leading wins only when it is positive. A null paragraph, an unlisted style or a
// zero entry falls back to the session's leading.
PMReal LeadingOf(const Paragraph* p)
{
    const TextMetrics& m = SessionTextMetrics();
    if (p != nullptr) {
        auto found = m.styleLeading.find(p->style);
        if (found != m.styleLeading.end() && found->second > 0)
            return found->second;
    }
    return m.leading;
}

// Returns at least 1, so that ComposeLines moves forward on every line even in a column narrower
// than one character. A width of 50 with characters 10 wide gives 5.
int32_t CharsPerLine(PMReal width)
{
    PMReal cw = SessionTextMetrics().charWidth;
    // The negated comparisons also catch NaN, which a plain `<= 0` test would let through to the
    // division.
    if (!(cw > 0) || !(width > 0) || !std::isfinite(width))
        return 1;
    // The slack keeps a quotient such as 4.9999999, left by rounding, from losing a whole
    // character. The cap below applies before the cast, since converting an out-of-range floating
    // value to int32_t is undefined.
    PMReal n = std::floor(width / cw + kHeightSlack);
    return n < 1 ? 1 : n > 1e6 ? 1000000 : static_cast<int32_t>(n);
}

bool IsStory(const Database& db, UID uid)
{
    return StoryObject(db, uid) != nullptr;
}

// Two stories: every frame of the second continues the thread of the first.
class ThreadTextCmd : public Command {
public:
    ThreadTextCmd() : Command(kThreadTextCmdClass, "Thread Text Frames") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || GetItemList().Length() != 2)
            return kFailure;
        UID first = GetItemList().At(0), second = GetItemList().At(1);
        // The second story is deleted at the end, so it must hold no text, owned items or inline
        // objects that would be lost with it.
        if (first == second || !IsStory(*db, first) || !IsStory(*db, second) || StoryTextLength(*db, second) > 0 ||
            !db->Get(second)->ownedItems.empty() || !db->Get(second)->children.empty())
            return kFailure;
        // The frames are collected before any of them changes its story, so the loop below walks a
        // fixed list.
        std::vector<UID> frames = StoryThread(*db, second);
        if (frames.empty() || StoryThread(*db, first).empty())
            return kFailure;
        for (UID frame : frames)
            db->Get(frame)->story = first;
        // The story leaves the root's list before its object is deleted, so the list doesn't keep
        // a dead UID.
        std::vector<UID>& stories = db->Root().stories;
        stories.erase(std::remove(stories.begin(), stories.end(), second), stories.end());
        db->SetDirty(true);
        ResultList() = UIDList(db, {first});
        return db->Delete(second);
    }
};

// A page item anchored inline on a new U+FFFC of the story.
class PlaceInlineCmd : public Command {
public:
    PlaceInlineCmd() : Command(kPlaceInlineCmdClass, "Place Inline") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        UID story = GetItemList().At(0);
        UID item = Data().target.uid;
        if (db == nullptr || Data().target.db != db || GetItemList().Length() != 1 || !IsStory(*db, story) ||
            !IsPageItem(*db, item) || db->GetClass(db->Get(item)->parent) == kInlineClass)
            return kFailure;
        // A frame that shows this story cannot stand inside it.
        if (db->Get(item)->story == story)
            return kFailure;
        // Copied by value, because the insertion and deletion that follow change the database.
        PMRect inner = db->Get(item)->inner;
        // NewInlineFrame supplies the inline object on its anchor; its frame only holds the place
        // until the item takes over. Sizes are raised to at least 1, so a line with no width or
        // height can be placed too.
        UID placeholder = NewInlineFrame(*db, story, Data().start, std::max<PMReal>(inner.Width(), 1),
                                         std::max<PMReal>(inner.Height(), 1));
        if (placeholder == kInvalidUID)
            return kFailure;
        UID inlineObject = db->Get(placeholder)->parent;
        // The inline object lets go of its child before the placeholder is deleted, leaving it
        // empty for the item.
        db->Get(inlineObject)->children.clear();
        db->Delete(placeholder);
        // This has to come before the parent is overwritten below, while the item still names the
        // parent it is leaving.
        DetachChild(*db, item);
        Object* o = db->Get(item);
        o->parent = inlineObject;
        o->layer = kInvalidUID;
        // Moves the item's top left corner to the inline object's origin: an inner box starting at
        // (30, 40) gets the translation (-30, -40). The former matrix is replaced, so any rotation
        // or scaling in it goes.
        o->toParent = PMMatrix::Translation(-inner.left, -inner.top);
        db->Get(inlineObject)->children.push_back(item);
        db->SetDirty(true);
        ResultList() = UIDList(db, {inlineObject});
        return kSuccess;
    }
};

// Sets the vertical offset of inline objects outright instead of adding to it, so repeating the
// command changes nothing more. InlineVerticalOffset reads the same value back.
class InlineOffsetCmd : public Command {
public:
    InlineOffsetCmd() : Command(kInlineOffsetCmdClass, "Anchored Object Offset") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || GetItemList().IsEmpty() || !std::isfinite(Data().real))
            return kFailure;
        // The whole list is checked before the first change, so one UID of another class leaves
        // all the objects as they were.
        for (UID uid : GetItemList().UIDs())
            if (db->GetClass(uid) != kInlineClass)
                return kFailure;
        for (UID uid : GetItemList().UIDs())
            db->Get(uid)->toParent = PMMatrix::Translation(0, Data().real);
        db->SetDirty(true);
        ResultList() = GetItemList();
        return kSuccess;
    }
};

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

}  // namespace

// One mutable set of metrics serves the whole process. Composition reads it afresh on each call,
// so a change affects later results without any notification.
TextMetrics& SessionTextMetrics()
{
    static TextMetrics metrics;
    return metrics;
}

// Assigns into the existing object, so references obtained earlier stay valid and see the
// defaults.
void ResetTextMetrics()
{
    SessionTextMetrics() = TextMetrics();
}

// Breaks text purely by character count, without regard to words, and stops at the first line that
// doesn't fit. A negative height means no limit. Lines are half-open ranges that include their
// return: with 5 characters per line, "abcdefg", a return and "hi" give 0-5, 5-8 and 8-10.
std::vector<ComposedLine> ComposeLines(const Database& db, UID story, int32_t from, PMReal width, PMReal height)
{
    std::vector<ComposedLine> lines;
    const Object* s = StoryObject(db, story);
    if (s == nullptr)
        return lines;
    int32_t length = StoryTextLength(db, story);
    WideString text = ReadText(db, story, 0, length);
    int32_t perLine = CharsPerLine(width);
    PMReal used = 0;
    int32_t at = std::max(from, 0);
    // An empty story still has its one empty line.
    if (length == 0 && at == 0) {
        PMReal h = LeadingOf(ParagraphAt(*s, 0));
        if (height < 0 || h <= height + kHeightSlack)
            lines.push_back({0, 0, h});
        return lines;
    }
    while (at < length) {
        int32_t end = at;
        while (end < length && end - at < perLine) {
            char16_t c = text[static_cast<size_t>(end)];
            ++end;
            if (c == kParagraphReturn)
                break;
        }
        // A return that would open the next line alone still belongs to this one.
        if (end < length && end - at == perLine && text[static_cast<size_t>(end)] == kParagraphReturn)
            ++end;
        // The paragraph at the line's start sets its height. A line doesn't run past a return, so
        // one paragraph is enough.
        PMReal h = LeadingOf(ParagraphAt(*s, at));
        if (height >= 0 && used + h > height + kHeightSlack)
            break;
        used += h;
        lines.push_back({at, end, h});
        at = end;
    }
    return lines;
}

// Gives the index where the next column starts. A negative height is raised to 0 here, because
// ComposeLines would take it as unlimited. When no line fits, the result is `from`: the column is
// empty and the text moves on whole.
int32_t ComposeColumnEnd(const Database& db, UID story, int32_t from, PMReal width, PMReal height)
{
    std::vector<ComposedLine> lines = ComposeLines(db, story, from, width, std::max<PMReal>(height, 0));
    return lines.empty() ? from : std::max(from, lines.back().end);
}

// Returns -1 both when all the text fits and when no frame shows the story, so an unplaced story
// doesn't count as overset.
int32_t FirstOversetIndex(const Database& db, UID story)
{
    std::vector<TextColumn> list = StoryFrameList(db, story);
    if (list.empty())
        return -1;
    int32_t end = list.back().end;
    return end < StoryTextLength(db, story) ? end : -1;
}

bool IsStoryOverset(const Database& db, UID story)
{
    return FirstOversetIndex(db, story) >= 0;
}

PMReal PointSizeAt(const Database& db, UID story, int32_t index)
{
    const TextMetrics& m = SessionTextMetrics();
    const Object* s = StoryObject(db, story);
    const Paragraph* p = s == nullptr ? nullptr : ParagraphAt(*s, index);
    if (p != nullptr) {
        auto found = m.stylePointSize.find(p->style);
        if (found != m.stylePointSize.end() && found->second > 0)
            return found->second;
    }
    return m.pointSize;
}

// Scales the session's ascent to the size at the index: an ascent of 9 at size 12 becomes 18 for a
// style of size 24. A session size that is not positive gives 0 instead of a division by it.
PMReal AscentAt(const Database& db, UID story, int32_t index)
{
    const TextMetrics& m = SessionTextMetrics();
    return m.pointSize > 0 ? m.ascent * PointSizeAt(db, story, index) / m.pointSize : 0;
}

// Sets the height to that of the frame's tallest column, counting only the text the columns hold
// now; overset text is not drawn in. Fails when the frame is missing, is no graphic frame or has
// no column in its story's list.
ErrorCode FitTextFrameToContent(Database& db, UID frame)
{
    const Object* f = db.Get(frame);
    if (f == nullptr || f->cls != kGraphicFrameClass || f->story == kInvalidUID)
        return kFailure;
    PMReal tallest = 0;
    bool any = false;
    for (const TextColumn& c : StoryFrameList(db, f->story)) {
        if (c.frame != frame)
            continue;
        PMReal width = PathBoundsInPasteboard(db, frame).Width() / std::max(f->columns, 1);
        PMReal h = 0;
        // Composed without a height limit, then cut at the column's end, so the present height of
        // the frame doesn't limit the sum.
        for (const ComposedLine& line : ComposeLines(db, f->story, c.start, width, -1)) {
            if (line.start >= c.end)
                break;
            h += line.height;
        }
        any = true;
        tallest = std::max(tallest, h);
    }
    if (!any)
        return kFailure;
    // A table stands at the top of the first frame of its story: that frame holds all of it.
    for (UID table : TablesInStory(db, f->story)) {
        TableGrid grid;
        if (TableFrame(db, table) == frame && ReadTableGrid(db, table, &grid))
            tallest = std::max(tallest, TableHeight(grid));
    }
    // Empty columns add up to 0, so the frame keeps room for one line. The story exists here,
    // since a column was found in its list.
    if (!(tallest > 0))
        tallest = LeadingOf(ParagraphAt(*StoryObject(db, f->story), 0));
    Object* o = db.Get(frame);
    // Only the bottom edge moves; the top stays where it was.
    o->inner.bottom = o->inner.top + tallest;
    db.SetDirty(true);
    return kSuccess;
}

// Maps the origin through the object's matrix, which yields the y that InlineOffsetCmd stored. A
// missing object or one of another class gives 0.
PMReal InlineVerticalOffset(const Database& db, UID inlineObject)
{
    const Object* o = db.Get(inlineObject);
    return o == nullptr || o->cls != kInlineClass ? 0 : o->toParent.Apply({0, 0}).y;
}

void ReleaseStoryOfFrame(Database& db, UID frame)
{
    Object* f = db.Get(frame);
    if (f == nullptr || f->story == kInvalidUID)
        return;
    UID story = f->story;
    // Cleared before the thread is asked for, so this frame no longer refers to the story when the
    // check below decides whether any frame is left.
    f->story = kInvalidUID;
    db.SetDirty(true);
    if (IsStory(db, story) && StoryThread(db, story).empty())
        DeleteStoryWithItems(db, story);
}

void DeleteStoryWithItems(Database& db, UID story)
{
    if (!IsStory(db, story))
        return;
    // The story's inline objects and their frames go with it, and its owned items; a table
    // takes its cells' stories along.
    std::vector<UID> inlines = db.Get(story)->children;
    const std::vector<OwnedItem> owned = db.Get(story)->ownedItems;
    for (const OwnedItem& item : owned) {
        if (item.uid == kInvalidUID)
            continue;
        TableGrid grid;
        // The grid must be read while the table still exists. Each cell's story goes through this
        // same method, so tables nested in cells are cleared too.
        if (db.GetClass(item.uid) == kTableClass && ReadTableGrid(db, item.uid, &grid))
            for (const TableCell& cell : grid.cells)
                if (cell.story != kInvalidUID)
                    DeleteStoryWithItems(db, cell.story);
        db.Delete(item.uid);
    }
    std::vector<UID>& stories = db.Root().stories;
    stories.erase(std::remove(stories.begin(), stories.end(), story), stories.end());
    db.Delete(story);
    for (UID in : inlines) {
        const Object* holder = db.Get(in);
        // A copy again, since deleting the frames may change the holder's own list during the
        // loop.
        std::vector<UID> frames = holder == nullptr ? std::vector<UID>() : holder->children;
        for (UID inner : frames)
            DeleteItem(db, inner);
        db.Delete(in);
    }
}

void RegisterTextFlowCommands(CommandTable& registry)
{
    registry.Add(kThreadTextCmdClass, &Make<ThreadTextCmd>);
    registry.Add(kPlaceInlineCmdClass, &Make<PlaceInlineCmd>);
    registry.Add(kInlineOffsetCmdClass, &Make<InlineOffsetCmd>);
}

}  // namespace lh
