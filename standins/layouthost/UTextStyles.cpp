// UTextStyles.cpp — the paragraph-attribute strand of a story and the thread at an index.
#include "layouthost/LHTextStyles.h"

#include <vector>

#include "layouthost/LHTextModel.h"

namespace lh {

namespace {

// Treats a story's text as one range of indexes, main text first and hidden threads after it, and
// finds the style run or thread holding an index. Style lookups rebuild a flat segment list on
// each call; thread lookups walk the lengths directly. Both return false, outputs untouched, for a
// missing story, a negative index or one past the end.
struct Segment {
    int32_t length;
    std::string style;
};

// The model's text in order: each main-text paragraph with its return, then each non-empty
// hidden thread.
std::vector<Segment> StyleSegments(const Object& story)
{
    std::vector<Segment> segments;
    for (const Paragraph& p : story.paragraphs)
        segments.push_back({static_cast<int32_t>(p.text.size()) + 1, p.style.empty() ? kNoParagraphStyle : p.style});
    if (story.paragraphs.empty())
        segments.push_back({1, kNoParagraphStyle});  // the final return of an empty story
    for (const HiddenThread& t : story.threads)
        if (!t.text.empty())
            segments.push_back({static_cast<int32_t>(t.text.size()), kNoParagraphStyle});
    return segments;
}

const Object* StoryObject(const Database& db, UID story)
{
    const Object* s = db.Get(story);
    return s != nullptr && s->cls == kStoryClass ? s : nullptr;
}

}  // namespace

bool ParagraphStyleRunAt(const Database& db, UID story, int32_t index, std::string* style, int32_t* count)
{
    const Object* s = StoryObject(db, story);
    if (s == nullptr || index < 0)
        return false;
    std::vector<Segment> segments = StyleSegments(*s);
    int32_t at = 0;
    size_t k = 0;
    // With lengths 4 and 3, index 3 stays in the first segment and index 4 moves to the second.
    while (k < segments.size() && at + segments[k].length <= index)
        at += segments[k++].length;
    if (k == segments.size())
        return false;
    int32_t end = at + segments[k].length;
    for (size_t next = k + 1; next < segments.size() && segments[next].style == segments[k].style; ++next)
        end += segments[next].length;
    if (style != nullptr)
        *style = segments[k].style;
    // Counts from the index, not from the run's start: index 5 in a run ending at 7 gives 2.
    if (count != nullptr)
        *count = end - index;
    return true;
}

bool StoryThreadAt(const Database& db, UID story, int32_t index, int32_t* start, int32_t* span)
{
    const Object* s = StoryObject(db, story);
    if (s == nullptr || index < 0)
        return false;
    int32_t at = 0;
    int32_t length = MainThreadSpan(db, story);
    // On pass t, length belongs to the main text for 0 and to threads[t - 1] after that, so the
    // size test must come before threads[t] is read.
    for (size_t t = 0;; ++t) {
        if (index < at + length) {
            if (start != nullptr)
                *start = at;
            if (span != nullptr)
                *span = length;
            return true;
        }
        if (t == s->threads.size())
            return false;
        at += length;
        length = static_cast<int32_t>(s->threads[t].text.size());
    }
}

}  // namespace lh
