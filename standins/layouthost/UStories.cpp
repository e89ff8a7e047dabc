// UStories.cpp — inline frames anchored in stories, owned items of a text range, threads.
#include "layouthost/LHStories.h"

#include "layouthost/LHLayout.h"

namespace lh {

namespace {

// Positions of the anchor characters in the story's joined text.
std::vector<int32_t> AnchorPositions(const Object& story)
{
    std::vector<int32_t> out;
    int32_t at = 0;
    // Paragraphs "ab" and "Xc", with X as the anchor, give position 3: a is 0, b is 1 and the
    // return is 2. Units are UTF-16 code units.
    for (size_t p = 0; p < story.paragraphs.size(); ++p) {
        if (p > 0)
            ++at;  // the return between paragraphs
        for (char16_t c : story.paragraphs[p].text) {
            if (c == kAnchorCharacter)
                out.push_back(at);
            ++at;
        }
    }
    return out;
}

// Frames showing the story under `uid`, in child order, appended to `out`.
void CollectShowing(const Database& db, UID uid, UID story, std::vector<UID>& out, int depth)
{
    const Object* o = db.Get(uid);
    // The depth limit ends the walk should children ever lead back to their parent.
    if (o == nullptr || depth > 1000)
        return;
    // A frame comes before the frames inside it.
    if (o->cls == kGraphicFrameClass && o->story == story)
        out.push_back(uid);
    if (o->cls == kGraphicFrameClass || o->cls == kGroupClass)
        for (UID child : o->children)
            CollectShowing(db, child, story, out, depth + 1);
}

}  // namespace

// Counts one return between paragraphs and none after the last: lengths 3 and 2 give 6. What is
// not a story gives 0.
int32_t StoryTextLength(const Database& db, UID story)
{
    const Object* s = db.Get(story);
    if (s == nullptr || s->cls != kStoryClass)
        return 0;
    int32_t length = 0;
    for (size_t p = 0; p < s->paragraphs.size(); ++p)
        length += static_cast<int32_t>(s->paragraphs[p].text.size()) + (p > 0 ? 1 : 0);
    return length;
}

UID NewInlineFrame(Database& db, UID story, int32_t textIndex, PMReal width, PMReal height)
{
    Object* s = db.Get(story);
    // Written as a negation so that a width or height that is not a number is refused too.
    if (s == nullptr || s->cls != kStoryClass || textIndex < 0 || textIndex > StoryTextLength(db, story) ||
        !(width > 0) || !(height > 0))
        return kInvalidUID;
    // Gives index 0 of an empty story a paragraph to go into.
    if (s->paragraphs.empty())
        s->paragraphs.push_back(Paragraph());
    // The paragraph and offset of the index; an index on a return goes to the end of the
    // paragraph before it.
    size_t para = 0;
    int32_t offset = textIndex;
    // With lengths 3 and 4, index 3 stays at the end of the first paragraph, while index 4 becomes
    // 4 - 3 - 1 = 0, the start of the second.
    while (para + 1 < s->paragraphs.size() && offset > static_cast<int32_t>(s->paragraphs[para].text.size())) {
        offset -= static_cast<int32_t>(s->paragraphs[para].text.size()) + 1;
        ++para;
    }
    // The story's children stand in the order of its anchors, and OwnedItems relies on that. The
    // number of anchors before the index is therefore the new child's place; an anchor exactly at
    // the index moves to the right of it.
    long before = 0;
    for (int32_t pos : AnchorPositions(*s))
        if (pos < textIndex)
            ++before;
    // Both objects are made before the anchor goes in, so running out of UIDs leaves no anchor
    // without its object.
    UID inlineObject = db.NewUID(kInlineClass);
    UID frame = inlineObject == kInvalidUID ? kInvalidUID : db.NewUID(kGraphicFrameClass);
    if (frame == kInvalidUID) {
        if (inlineObject != kInvalidUID)
            db.Delete(inlineObject);
        return kInvalidUID;
    }
    s = db.Get(story);  // the table may have grown
    s->paragraphs[para].text.insert(static_cast<size_t>(offset), 1, kAnchorCharacter);
    s->children.insert(s->children.begin() + before, inlineObject);
    Object* in = db.Get(inlineObject);
    in->parent = story;
    // The chain runs from story to inline object to frame, with parents set to match.
    in->children.push_back(frame);
    Object* f = db.Get(frame);
    f->parent = inlineObject;
    f->inner = {0, 0, width, height};
    db.SetDirty(true);
    return frame;
}

// The range includes start and excludes end: 2 to 5 takes anchors at 2 and 4 but not at 5.
std::vector<UID> OwnedItems(const Database& db, UID story, int32_t start, int32_t end)
{
    std::vector<UID> out;
    const Object* s = db.Get(story);
    if (s == nullptr || s->cls != kStoryClass)
        return out;
    std::vector<int32_t> anchors = AnchorPositions(*s);
    // The i-th anchor belongs to the i-th child; the loop stops at the shorter of the two lists.
    for (size_t i = 0; i < anchors.size() && i < s->children.size(); ++i)
        if (anchors[i] >= start && anchors[i] < end && db.GetClass(s->children[i]) == kInlineClass)
            out.push_back(s->children[i]);
    return out;
}

UID InlineFrame(const Database& db, UID inlineObject)
{
    const Object* o = db.Get(inlineObject);
    if (o == nullptr || o->cls != kInlineClass || o->children.empty())
        return kInvalidUID;
    return o->children.front();
}

std::vector<UID> StoryThread(const Database& db, UID story)
{
    std::vector<UID> out;
    if (db.GetClass(story) != kStoryClass)
        return out;
    // Frames on ordinary spreads come before those on master spreads, each in item order.
    for (const std::vector<UID>* list : {&db.Root().spreads, &db.Root().masterSpreads})
        for (UID spread : *list)
            for (UID item : TopLevelItems(db, spread))
                CollectShowing(db, item, story, out, 0);
    return out;
}

}  // namespace lh
