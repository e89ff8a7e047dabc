// UTextModel.cpp — a story's text model: main text and hidden threads, owned items on their
// anchors, the host's text commands with the owned items' mementos, the clipboard of text.
#include "layouthost/LHTextModel.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "layouthost/LHStories.h"
#include "layouthost/LHTextPreProcess.h"

namespace lh {

namespace {

std::map<ClassID, OwnedItemClass>& OwnedClasses()
{
    static std::map<ClassID, OwnedItemClass> classes;
    return classes;
}

}  // namespace

// Story text between a copy and its pastes: a scrap database with one story that holds the
// text and copies of its owned items, so that every paste copies them again.
struct PasteData {
    std::unique_ptr<Database> scrap;
    UID story = kInvalidUID;
};

namespace {

std::shared_ptr<PasteData>& Clipboard()
{
    // The scrap leaves the handle registry when it ends: the registry is made first so that
    // it outlives the clipboard at exit.
    Database::FromHandle(0);
    static std::shared_ptr<PasteData> board;
    return board;
}

// The story, changeable, with its text index kept: every change of its main text here keeps
// the index up to date.
Object* StoryOf(Database& db, UID story)
{
    Object* s = db.GetKeepingTextIndex(story);
    return s != nullptr && s->cls == kStoryClass ? s : nullptr;
}

const Object* StoryOf(const Database& db, UID story)
{
    const Object* s = db.Get(story);
    return s != nullptr && s->cls == kStoryClass ? s : nullptr;
}

WideString JoinedText(const Object& s)
{
    WideString out;
    for (size_t p = 0; p < s.paragraphs.size(); ++p) {
        if (p > 0)
            out += kParagraphReturn;
        out += s.paragraphs[p].text;
    }
    return out;
}

// A paragraph's attributes (not its text) from another.
void TakeAttributes(Paragraph& to, const Paragraph& from)
{
    to.style = from.style;
    to.tabStops = from.tabStops;
}

// Where the owned items' first entries stand from `from` on. Before the entries from there
// change, ForgetEntriesFrom drops what the index knows of them; after, LearnEntriesFrom learns
// them again: an entry's item keeps its first entry before `from` where it has one.
void ForgetEntriesFrom(StoryTextIndex& x, const Object& s, size_t from)
{
    for (size_t n = from; n < s.ownedItems.size(); ++n) {
        auto it = x.firstEntry.find(s.ownedItems[n].uid);
        if (it != x.firstEntry.end() && it->second >= from)
            x.firstEntry.erase(it);
    }
}

void LearnEntriesFrom(StoryTextIndex& x, const Object& s, size_t from)
{
    for (size_t n = from; n < s.ownedItems.size(); ++n)
        if (s.ownedItems[n].uid != kInvalidUID)
            x.firstEntry.try_emplace(s.ownedItems[n].uid, static_cast<uint32_t>(n));
}

// The threads from `from` on changed places or came or went: their places are learnt again,
// and their lengths summed again unless one thread was only added at the end.
void ThreadsChangedFrom(StoryTextIndex& x, const Object& s, size_t from)
{
    for (size_t t = from; t < s.threads.size(); ++t)
        x.threadPlace[s.threads[t].dictionary] = static_cast<uint32_t>(t);
    if (x.threads.Count() == from && s.threads.size() == from + 1) {
        x.threads.Append(static_cast<int32_t>(s.threads[from].text.size()));
        return;
    }
    std::vector<int32_t> lengths;
    lengths.reserve(s.threads.size());
    for (const HiddenThread& t : s.threads)
        lengths.push_back(static_cast<int32_t>(t.text.size()));
    x.threads.Assign(lengths);
}

void SumParagraphs(StoryTextIndex& x, const Object& s)
{
    std::vector<int32_t> lengths;
    lengths.reserve(s.paragraphs.size());
    for (const Paragraph& p : s.paragraphs)
        lengths.push_back(static_cast<int32_t>(p.text.size()) + 1);
    x.paragraphs.Assign(lengths);
}

// The index of the story worked out from its text: the anchors' positions and the length of
// the main text (the paragraphs joined with one return each), where the paragraphs start,
// the items' first entries, the threads' places and lengths. Their order is left unknown.
StoryTextIndex ScanText(const Object& s)
{
    StoryTextIndex out;
    int32_t start = 0;
    for (size_t p = 0; p < s.paragraphs.size(); ++p) {
        const WideString& text = s.paragraphs[p].text;
        for (auto at = std::find(text.begin(), text.end(), kOwnedItemAnchor); at != text.end();
             at = std::find(at + 1, text.end(), kOwnedItemAnchor))
            out.anchors.push_back(start + static_cast<int32_t>(at - text.begin()));
        start += static_cast<int32_t>(text.size()) + 1;
    }
    out.mainLength = s.paragraphs.empty() ? 0 : start - 1;
    SumParagraphs(out, s);
    LearnEntriesFrom(out, s, 0);
    ThreadsChangedFrom(out, s, 0);
    return out;
}

// Whether the threads follow their items' order (StoryTextIndex::threadOrder), from the index.
StoryTextIndex::Order ThreadOrderOf(const Object& s, const StoryTextIndex& x)
{
    size_t entries = 0;
    for (const OwnedItem& item : s.ownedItems)
        entries += item.uid != kInvalidUID ? 1 : 0;
    if (entries != x.firstEntry.size())
        return StoryTextIndex::kOutOfOrder;  // an item with two entries
    const size_t anchored = std::min(x.anchors.size(), s.ownedItems.size());
    long last = -1;
    bool unanchoredSeen = false;
    for (const HiddenThread& t : s.threads) {
        auto it = x.firstEntry.find(t.dictionary);
        if (it == x.firstEntry.end() || it->second >= anchored) {
            unanchoredSeen = true;
            continue;
        }
        if (unanchoredSeen || static_cast<long>(it->second) <= last)
            return StoryTextIndex::kOutOfOrder;
        last = static_cast<long>(it->second);
    }
    return StoryTextIndex::kInOrder;
}

// Whether a kept index says what a fresh scan of the story says.
[[maybe_unused]] bool AgreesWithText(const StoryTextIndex& kept, const Object& s)
{
    const StoryTextIndex scan = ScanText(s);
    return kept.anchors == scan.anchors && kept.mainLength == scan.mainLength && kept.paragraphs == scan.paragraphs &&
           kept.firstEntry == scan.firstEntry && kept.threadPlace == scan.threadPlace && kept.threads == scan.threads &&
           (kept.threadOrder == StoryTextIndex::kUnknown || kept.threadOrder == ThreadOrderOf(s, scan));
}

// The story's kept index, made when it has none. A debug build checks it against the text.
const StoryTextIndex& IndexOf(const Object& s)
{
    if (s.textIndex.index == nullptr) {
        s.textIndex.index.reset(new (std::nothrow) StoryTextIndex(ScanText(s)));
        if (s.textIndex.index == nullptr) {
            static thread_local StoryTextIndex unkept;
            unkept = ScanText(s);
            return unkept;
        }
    }
    assert(AgreesWithText(*s.textIndex.index, s));
    return *s.textIndex.index;
}

// The index a change keeps up to date; null while the story has none (the next reader scans).
StoryTextIndex* KeptIndex(Object& s)
{
    return s.textIndex.index.get();
}

// The paragraph and offset of a main-text index; an index on a return goes to the end of the
// paragraph before it.
void Locate(const Object& s, int32_t index, size_t* para, int32_t* offset)
{
    *para = 0;
    *offset = index;
    if (s.paragraphs.empty())
        return;
    const RunningSums& sums = IndexOf(s).paragraphs;
    *para = std::min(sums.PlaceOf(index), s.paragraphs.size() - 1);
    *offset = index - sums.Before(*para);
}

// Keeps the index up to date after `text` went in at the main-text index, into paragraph
// `para`.
void IndexInserted(Object& s, int32_t index, const WideString& text, size_t para)
{
    StoryTextIndex* x = KeptIndex(s);
    if (x == nullptr)
        return;
    auto at = std::lower_bound(x->anchors.begin(), x->anchors.end(), index);
    const int32_t grown = static_cast<int32_t>(text.size());
    for (auto it = at; it != x->anchors.end(); ++it)
        *it += grown;
    std::vector<int32_t> added;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == kOwnedItemAnchor)
            added.push_back(index + static_cast<int32_t>(i));
    x->anchors.insert(at, added.begin(), added.end());
    x->mainLength += grown;
    if (text.find(kParagraphReturn) == WideString::npos && para < x->paragraphs.Count())
        x->paragraphs.Add(para, grown);
    else
        SumParagraphs(*x, s);
}

// Keeps the index up to date after [start, start + length) of the main text went, from
// paragraph `first` to paragraph `last`.
void IndexDeleted(Object& s, int32_t start, int32_t length, size_t first, size_t last)
{
    StoryTextIndex* x = KeptIndex(s);
    if (x == nullptr)
        return;
    auto from = std::lower_bound(x->anchors.begin(), x->anchors.end(), start);
    auto to = std::lower_bound(from, x->anchors.end(), start + length);
    for (auto it = to; it != x->anchors.end(); ++it)
        *it -= length;
    x->anchors.erase(from, to);
    x->mainLength -= length;
    if (first == last)
        x->paragraphs.Add(first, -length);
    else
        SumParagraphs(*x, s);
}

int32_t MainLength(const Object& s)
{
    return IndexOf(s).mainLength;
}

// Positions of the owned-item anchors in the main text; the entries follow them one to one.
const std::vector<int32_t>& AnchorPositions(const Object& s)
{
    return IndexOf(s).anchors;
}

size_t AnchorCount(const Object& s)
{
    return IndexOf(s).anchors.size();
}

// The number of anchors before the main-text index; *onAnchor (when given) tells whether an
// anchor stands at the index itself.
size_t AnchorsBefore(const Object& s, int32_t index, bool* onAnchor = nullptr)
{
    const std::vector<int32_t>& anchors = IndexOf(s).anchors;
    auto at = std::lower_bound(anchors.begin(), anchors.end(), index);
    if (onAnchor != nullptr)
        *onAnchor = at != anchors.end() && *at == index;
    return static_cast<size_t>(at - anchors.begin());
}

// The position of the n-th anchor (from 0); -1 when the text has fewer.
int32_t NthAnchor(const Object& s, size_t n)
{
    const std::vector<int32_t>& anchors = IndexOf(s).anchors;
    return n < anchors.size() ? anchors[n] : -1;
}

// The first entry of the item among the first `limit`; -1 when none is. Kept by the index.
long FirstEntryOf(const Object& s, UID item, size_t limit)
{
    const StoryTextIndex& x = IndexOf(s);
    auto it = item == kInvalidUID ? x.firstEntry.end() : x.firstEntry.find(item);
    return it == x.firstEntry.end() || it->second >= limit ? -1 : static_cast<long>(it->second);
}

// A story read from a file may carry anchors that no entry follows yet.
void SyncOwned(Object& s)
{
    const size_t anchors = AnchorCount(s);
    if (anchors == s.ownedItems.size())
        return;
    StoryTextIndex* x = KeptIndex(s);
    if (x != nullptr) {
        ForgetEntriesFrom(*x, s, anchors);
        x->threadOrder = StoryTextIndex::kUnknown;  // which items count as anchored changes
    }
    s.ownedItems.resize(anchors);
}

// Sets the entry n (below the entries' count) and keeps the items' first entries.
void SetEntry(Object& s, size_t n, const OwnedItem& item)
{
    const UID old = s.ownedItems[n].uid;
    StoryTextIndex* x = KeptIndex(s);
    s.ownedItems[n] = item;
    if (x == nullptr || old == item.uid)
        return;
    // The order of the threads may change when a thread's item moves or an item gets a
    // second entry.
    if (x->threadPlace.count(old) != 0 || x->threadPlace.count(item.uid) != 0 || x->firstEntry.count(item.uid) != 0)
        x->threadOrder = StoryTextIndex::kUnknown;
    if (auto it = x->firstEntry.find(old); it != x->firstEntry.end() && it->second == n) {
        x->firstEntry.erase(it);
        for (size_t m = n + 1; m < s.ownedItems.size(); ++m)
            if (s.ownedItems[m].uid == old) {
                x->firstEntry.emplace(old, static_cast<uint32_t>(m));
                break;
            }
    }
    if (item.uid != kInvalidUID) {
        auto [it, fresh] = x->firstEntry.try_emplace(item.uid, static_cast<uint32_t>(n));
        if (!fresh && it->second > n)
            it->second = static_cast<uint32_t>(n);
    }
}

// Whether the main-text range [start, start + length) holds the character (not a return).
bool RangeHolds(const Object& s, int32_t start, int32_t length, char16_t c)
{
    size_t first = 0;
    int32_t offset = 0;
    Locate(s, start, &first, &offset);
    int32_t begin = start - offset;
    for (size_t p = first; p < s.paragraphs.size() && begin < start + length; ++p) {
        const WideString& text = s.paragraphs[p].text;
        const int32_t end = begin + static_cast<int32_t>(text.size());
        const int32_t from = std::max(start, begin), to = std::min(start + length, end);
        if (from < to && std::find(text.begin() + (from - begin), text.begin() + (to - begin), c) != text.begin() + (to - begin))
            return true;
        begin = end + 1;
    }
    return false;
}

bool InMain(const Object& s, int32_t start, int32_t length)
{
    return start >= 0 && length >= 0 && start <= MainLength(s) - length;
}

// The thread that holds [start, start + length); -1 when none does.
long ThreadAt(const Object& s, int32_t start, int32_t length)
{
    const StoryTextIndex& x = IndexOf(s);
    const int32_t threadsStart = x.mainLength + 1;
    if (length <= 0 || start < threadsStart)
        return -1;
    // Only the thread whose text holds `start` can hold the range.
    const size_t t = x.threads.PlaceOf(start - threadsStart);
    if (t >= s.threads.size())
        return -1;
    const int32_t end = threadsStart + x.threads.Before(t) + static_cast<int32_t>(s.threads[t].text.size());
    return start + length <= end ? static_cast<long>(t) : -1;
}

// The place of the dictionary's thread; -1 when it has none.
long ThreadPlaceOf(const Object& s, UID dictionary)
{
    const StoryTextIndex& x = IndexOf(s);
    auto it = x.threadPlace.find(dictionary);
    return it == x.threadPlace.end() ? -1 : static_cast<long>(it->second);
}

// Where the threads of the model start, and where the thread at the place starts.
int32_t ThreadStart(const Object& s, size_t place)
{
    const StoryTextIndex& x = IndexOf(s);
    return x.mainLength + 1 + x.threads.Before(place);
}

// The text of thread t changed its length by `delta`.
void ThreadGrew(Object& s, size_t t, int32_t delta)
{
    if (StoryTextIndex* x = KeptIndex(s))
        x->threads.Add(t, delta);
}

bool HoldsInlineAnchor(const WideString& text)
{
    return text.find(kAnchorCharacter) != WideString::npos;
}

ErrorCode InsertMain(Object& s, int32_t index, const WideString& text)
{
    if (index < 0 || index > MainLength(s) || HoldsInlineAnchor(text))
        return kFailure;
    if (s.paragraphs.empty()) {
        s.paragraphs.push_back(Paragraph());
        if (StoryTextIndex* x = KeptIndex(s))
            x->paragraphs.Append(1);  // an empty paragraph and its return
    }
    SyncOwned(s);
    size_t at = AnchorsBefore(s, index);
    size_t para = 0;
    int32_t offset = 0;
    Locate(s, index, &para, &offset);
    const size_t firstPara = para;
    size_t added = 0;
    for (char16_t c : text)
        added += c == kOwnedItemAnchor ? 1 : 0;
    // The new entries stand empty; the ones behind them move back, keeping their order.
    StoryTextIndex* x = KeptIndex(s);
    if (x != nullptr && added > 0)
        ForgetEntriesFrom(*x, s, at);
    s.ownedItems.insert(s.ownedItems.begin() + static_cast<long>(at), added, OwnedItem());
    if (x != nullptr && added > 0)
        LearnEntriesFrom(*x, s, at + added);

    WideString tail = s.paragraphs[para].text.substr(static_cast<size_t>(offset));
    s.paragraphs[para].text.erase(static_cast<size_t>(offset));
    size_t from = 0;
    for (;;) {
        size_t cut = text.find(kParagraphReturn, from);
        s.paragraphs[para].text += text.substr(from, cut == WideString::npos ? WideString::npos : cut - from);
        if (cut == WideString::npos)
            break;
        Paragraph next;
        TakeAttributes(next, s.paragraphs[para]);
        s.paragraphs.insert(s.paragraphs.begin() + static_cast<long>(para) + 1, next);
        ++para;
        from = cut + 1;
    }
    s.paragraphs[para].text += tail;
    IndexInserted(s, index, text, firstPara);
    return kSuccess;
}

ErrorCode DeleteMain(Object& s, int32_t start, int32_t length)
{
    if (!InMain(s, start, length) || RangeHolds(s, start, length, kAnchorCharacter))
        return kFailure;
    if (length == 0)
        return kSuccess;
    SyncOwned(s);
    size_t first = AnchorsBefore(s, start);
    size_t last = AnchorsBefore(s, start + length);
    size_t ps = 0, pe = 0;
    int32_t os = 0, oe = 0;
    Locate(s, start, &ps, &os);
    Locate(s, start + length, &pe, &oe);
    StoryTextIndex* x = KeptIndex(s);
    if (x != nullptr && last > first) {
        // A thread whose item leaves is no longer anchored where its place says.
        for (size_t n = first; n < last; ++n)
            if (x->threadPlace.count(s.ownedItems[n].uid) != 0)
                x->threadOrder = StoryTextIndex::kUnknown;
        ForgetEntriesFrom(*x, s, first);
    }
    s.ownedItems.erase(s.ownedItems.begin() + static_cast<long>(first), s.ownedItems.begin() + static_cast<long>(last));
    if (x != nullptr && last > first)
        LearnEntriesFrom(*x, s, first);

    s.paragraphs[ps].text = s.paragraphs[ps].text.substr(0, static_cast<size_t>(os)) + s.paragraphs[pe].text.substr(static_cast<size_t>(oe));
    s.paragraphs.erase(s.paragraphs.begin() + static_cast<long>(ps) + 1, s.paragraphs.begin() + static_cast<long>(pe) + 1);
    IndexDeleted(s, start, length, ps, pe);
    return kSuccess;
}

// The registered owned items anchored in [start, start + length) of the main text, in text order.
struct FoundItem {
    int32_t index;
    OwnedItem item;
};
std::vector<FoundItem> ItemsIn(const Object& s, int32_t start, int32_t length)
{
    std::vector<FoundItem> out;
    const std::vector<int32_t>& anchors = AnchorPositions(s);
    for (size_t n = AnchorsBefore(s, start); n < anchors.size() && n < s.ownedItems.size() && anchors[n] < start + length; ++n)
        if (s.ownedItems[n].uid != kInvalidUID &&
            OwnedClasses().count(s.ownedItems[n].cls) != 0)
            out.push_back({anchors[n], s.ownedItems[n]});
    return out;
}

std::unique_ptr<OwnedItemMemento> MementoOf(Database& db, const OwnedItem& item)
{
    auto it = OwnedClasses().find(item.cls);
    if (it == OwnedClasses().end() || it->second.queryMemento == nullptr)
        return nullptr;
    return it->second.queryMemento({&db, item.uid});
}

// Asks the memento of every owned item of [start, start + length) of the main text, in text
// order; the first code that is not 0 ends the round.
template <class Ask>
ErrorCode AskMementos(Database& db, UID story, int32_t start, int32_t length, Ask ask)
{
    for (const FoundItem& found : ItemsIn(*StoryOf(db, story), start, length))
        if (std::unique_ptr<OwnedItemMemento> memento = MementoOf(db, found.item)) {
            ErrorCode err = ask(*memento);
            if (err != kSuccess)
                return err;
        }
    return kSuccess;
}

ErrorCode RunAll(std::vector<std::unique_ptr<Command>>& commands)
{
    for (std::unique_ptr<Command>& cmd : commands) {
        ErrorCode err = ProcessCommand(cmd.get());
        if (err != kSuccess)
            return err;
    }
    return kSuccess;
}

// A text command's story and range, checked against the main text.
class TextCommand : public Command {
public:
    using Command::Command;

protected:
    Database* Db() const { return GetItemList().GetDataBase(); }
    UID Story() const { return GetItemList().At(0); }
    bool Valid()
    {
        Database* db = Db();
        const Object* s = db == nullptr || GetItemList().Length() != 1 ? nullptr : StoryOf(*db, Story());
        return s != nullptr && InMain(*s, Data().start, Data().length);
    }
    // Asks the text pre-processors before the change ('i' insert, 'd' delete, 'r' replace
    // `text` for the range); a range they moved must still lie in the main text.
    ErrorCode PreProcess(char kind, const WideString& text)
    {
        UIDRef story{Db(), Story()};
        int32_t start = Data().start, end = Data().start + Data().length;
        ErrorCode err = kind == 'i'   ? PreProcessInsert(story, start, text)
                        : kind == 'd' ? PreProcessDelete(story, start, end)
                                      : PreProcessReplace(story, start, end, text);
        if (err != kSuccess)
            return err;
        if (kind == 'i')
            end = start;
        if (start == Data().start && end - start == Data().length)
            return kSuccess;
        Data().start = start;
        Data().length = end - start;
        return end >= start && Valid() ? kSuccess : kFailure;
    }
    // The checks every edit starts with: the range lies in the main text and the
    // pre-processors let the edit through.
    ErrorCode Begin(char kind, const WideString& text) { return Valid() ? PreProcess(kind, text) : kFailure; }
    // Lets the owned items of the range answer an edit (`ask` may add commands for after it),
    // makes the edit and then runs the items' commands.
    template <class Ask, class Edit>
    ErrorCode EditWithItems(Ask ask, Edit edit)
    {
        Database& db = *Db();
        std::vector<std::unique_ptr<Command>> commands;
        ErrorCode err = AskMementos(db, Story(), Data().start, Data().length, [&](OwnedItemMemento& memento) {
            return ask(memento, UIDRef{&db, Story()}, commands);
        });
        if (err == kSuccess)
            err = edit(db);
        return err != kSuccess ? err : RunAll(commands);
    }
};

class InsertTextCmd : public TextCommand {
public:
    InsertTextCmd() : TextCommand(kInsertTextCmdClass, "Insert Text") {}
    ErrorCode Do() override
    {
        ErrorCode err = Begin('i', Data().text.Text());
        return err != kSuccess ? err : InsertText(*Db(), Story(), Data().start, Data().text.Text());
    }
};

class DeleteTextCmd : public TextCommand {
public:
    DeleteTextCmd() : TextCommand(kDeleteTextCmdClass, "Delete Text") {}
    ErrorCode Do() override
    {
        if (ErrorCode err = Begin('d', WideString()); err != kSuccess)
            return err;
        return EditWithItems(
            [&](OwnedItemMemento& memento, UIDRef story, std::vector<std::unique_ptr<Command>>& commands) {
                return memento.OnDelete(story, Data().start, Data().length, commands);
            },
            [&](Database& db) { return DeleteText(db, Story(), Data().start, Data().length); });
    }
};

class ReplaceTextCmd : public TextCommand {
public:
    ReplaceTextCmd() : TextCommand(kReplaceTextCmdClass, "Replace Text") {}
    ErrorCode Do() override
    {
        if (ErrorCode err = Begin('r', Data().text.Text()); err != kSuccess)
            return err;
        int32_t newLength = static_cast<int32_t>(Data().text.Text().size());
        return EditWithItems(
            [&](OwnedItemMemento& memento, UIDRef story, std::vector<std::unique_ptr<Command>>& commands) {
                return memento.OnReplace(story, Data().start, Data().length, newLength, commands);
            },
            [&](Database& db) { return ReplaceText(db, Story(), Data().start, Data().length, Data().text.Text()); });
    }
};

// Hands the owned items of [start, start + length) of one story to the text just inserted at
// `at` of another: each item copies itself (and with `cut` takes its content out of the
// source), its copy is registered on the anchor that corresponds to its own, and the copy
// puts its content back in the target.
ErrorCode TransferItems(Database& from, UID fromStory, int32_t start, int32_t length, bool cut, Database& to, UID toStory,
                        int32_t at, std::vector<OwnedItem>* cutItems)
{
    const Object* s = StoryOf(from, fromStory);
    if (s == nullptr)
        return kFailure;
    std::vector<std::pair<UID, UID>> crossReferences;
    for (const FoundItem& found : ItemsIn(*s, start, length)) {
        std::unique_ptr<OwnedItemMemento> memento = MementoOf(from, found.item);
        if (memento == nullptr || memento->OnCopyRange() != kSuccess)
            continue;  // the anchor goes without its item
        if (cut) {
            ErrorCode err = memento->OnCut({&from, fromStory}, start, length);
            if (err != kSuccess)
                return err;
            cutItems->push_back(found.item);
        }
        memento->TransferTo({{&to, toStory}, &crossReferences});
        UID copy = memento->GetAssociatedUID();
        if (copy != kInvalidUID && to.Exists(copy) &&
            SetOwnedItem(to, toStory, at + found.index - start, found.item.cls, copy) == kSuccess)
            memento->OnPaste();
    }
    return kSuccess;
}

// A main-text range with copies of its owned items, as paste data.
ErrorCode Clip(Database& db, UID story, int32_t start, int32_t length, bool cut, std::vector<OwnedItem>* cutItems,
               std::shared_ptr<PasteData>* out)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr || !InMain(*s, start, length))
        return kFailure;
    auto data = std::make_shared<PasteData>();
    data->scrap = std::make_unique<Database>();
    data->story = data->scrap->NewUID(kStoryClass);
    WideString text = JoinedText(*s).substr(static_cast<size_t>(start), static_cast<size_t>(length));
    ErrorCode err = data->story == kInvalidUID ? kFailure : InsertText(*data->scrap, data->story, 0, text);
    if (err == kSuccess) {
        // The copied paragraphs keep their style and tab stops.
        size_t first = 0;
        int32_t offset = 0;
        Locate(*s, start, &first, &offset);
        std::vector<Paragraph>& copied = StoryOf(*data->scrap, data->story)->paragraphs;
        for (size_t k = 0; k < copied.size() && first + k < s->paragraphs.size(); ++k)
            TakeAttributes(copied[k], s->paragraphs[first + k]);
    }
    if (err == kSuccess)
        err = TransferItems(db, story, start, length, cut, *data->scrap, data->story, 0, cutItems);
    if (err == kSuccess)
        *out = std::move(data);
    return err;
}

class CutTextCmd : public TextCommand {
public:
    CutTextCmd() : TextCommand(kCutTextCmdClass, "Cut Text") {}
    ErrorCode Do() override
    {
        if (ErrorCode err = Begin('d', WideString()); err != kSuccess)
            return err;
        Database& db = *Db();
        std::vector<OwnedItem> cutItems;
        ErrorCode err = Clip(db, Story(), Data().start, Data().length, true, &cutItems, &Clipboard());
        if (err == kSuccess)
            err = DeleteText(db, Story(), Data().start, Data().length);
        // The items that left with the text are removed from the document; the clipboard's
        // mementos hold what a paste needs.
        std::vector<std::unique_ptr<Command>> removals;
        for (const OwnedItem& item : cutItems) {
            auto it = OwnedClasses().find(item.cls);
            if (it != OwnedClasses().end() && it->second.queryRemoveCmd != nullptr)
                if (std::unique_ptr<Command> cmd = it->second.queryRemoveCmd({&db, item.uid}))
                    removals.push_back(std::move(cmd));
        }
        return err != kSuccess ? err : RunAll(removals);
    }
};

class PasteTextCmd : public TextCommand {
public:
    explicit PasteTextCmd(std::shared_ptr<PasteData> data = nullptr)
        : TextCommand(kPasteTextCmdClass, "Paste Text"), mData(std::move(data))
    {
    }
    ErrorCode Do() override
    {
        std::shared_ptr<PasteData> data = mData != nullptr ? mData : Clipboard();
        if (!Valid() || data == nullptr)
            return kFailure;
        Database& db = *Db();
        int32_t length = MainThreadSpan(*data->scrap, data->story) - 1;
        WideString text = ReadText(*data->scrap, data->story, 0, length);
        if (ErrorCode err = PreProcess('i', text); err != kSuccess)
            return err;
        size_t para = 0;
        int32_t offset = 0;
        Locate(*StoryOf(db, Story()), Data().start, &para, &offset);
        ErrorCode err = InsertText(db, Story(), Data().start, text);
        if (err == kSuccess) {
            // Each pasted return brings the attributes of the paragraph it ended; the text
            // after the last one joins the paragraph it was pasted into, which keeps its own.
            const std::vector<Paragraph>& from = StoryOf(*data->scrap, data->story)->paragraphs;
            std::vector<Paragraph>& to = StoryOf(db, Story())->paragraphs;
            for (size_t k = 0; k + 1 < from.size() && para + k < to.size(); ++k)
                TakeAttributes(to[para + k], from[k]);
            err = TransferItems(*data->scrap, data->story, 0, length, false, db, Story(), Data().start, nullptr);
        }
        return err;
    }

private:
    std::shared_ptr<PasteData> mData;
};

// A change to each paragraph that holds part of [start, start + length] of the main text.
class ParagraphRangeCmd : public TextCommand {
public:
    using TextCommand::TextCommand;
    ErrorCode Do() override
    {
        if (!Valid())
            return kFailure;
        Object& s = *StoryOf(*Db(), Story());
        if (s.paragraphs.empty())
            return kFailure;
        size_t first = 0, last = 0;
        int32_t offset = 0;
        Locate(s, Data().start, &first, &offset);
        Locate(s, Data().start + Data().length, &last, &offset);
        for (size_t p = first; p <= last; ++p)
            Apply(s.paragraphs[p]);
        return kSuccess;
    }

protected:
    virtual void Apply(Paragraph& paragraph) = 0;
};

// Gives the paragraphs of the range the style in Data().text.
class ApplyParagraphStyleCmd : public ParagraphRangeCmd {
public:
    ApplyParagraphStyleCmd() : ParagraphRangeCmd(kApplyParagraphStyleCmdClass, "Apply Paragraph Style") {}

protected:
    void Apply(Paragraph& paragraph) override { paragraph.style = Data().text.GetUTF8(); }
};

// Gives the paragraphs of the range the tab stops in Data().values.
class ApplyTabStopsCmd : public ParagraphRangeCmd {
public:
    ApplyTabStopsCmd() : ParagraphRangeCmd(kApplyTabStopsCmdClass, "Apply Tab Stops") {}

protected:
    void Apply(Paragraph& paragraph) override { paragraph.tabStops = Data().values; }
};

// Removes a story that no frame shows, with its owned items.
class DeleteStoryCmd : public TextCommand {
public:
    DeleteStoryCmd() : TextCommand(kDeleteStoryCmdClass, "Delete Story") {}
    ErrorCode Do() override
    {
        Database* db = Db();
        if (db == nullptr || GetItemList().Length() != 1 || StoryOf(*db, Story()) == nullptr || !StoryThread(*db, Story()).empty())
            return kFailure;
        for (const OwnedItem& item : StoryOf(*db, Story())->ownedItems)
            if (item.uid != kInvalidUID)
                db->Delete(item.uid);
        std::vector<UID>& stories = db->Root().stories;
        stories.erase(std::remove(stories.begin(), stories.end(), Story()), stories.end());
        return db->Delete(Story());
    }
};

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

ErrorCode ProcessText(ClassID cls, Database& db, UID story, int32_t start, int32_t length, const WideString& text)
{
    std::unique_ptr<Command> cmd = CreateCommand(cls);
    if (cmd == nullptr)
        return kFailure;
    cmd->SetItemList(UIDList(&db, {story}));
    cmd->Data().start = start;
    cmd->Data().length = length;
    cmd->Data().text = HostString(text);
    return ProcessCommand(cmd.get());
}

}  // namespace

int32_t MainThreadSpan(const Database& db, UID story)
{
    const Object* s = StoryOf(db, story);
    return s == nullptr ? 0 : MainLength(*s) + 1;
}

int32_t TextModelLength(const Database& db, UID story)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr)
        return 0;
    return ThreadStart(*s, s->threads.size());
}

WideString ReadText(const Database& db, UID story, int32_t start, int32_t length)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr || start < 0 || length <= 0 || start > TextModelLength(db, story) - length)
        return WideString();
    WideString all = JoinedText(*s);
    all += kParagraphReturn;
    for (const HiddenThread& t : s->threads)
        all += t.text;
    return all.substr(static_cast<size_t>(start), static_cast<size_t>(length));
}

std::string ParagraphStyleAt(const Database& db, UID story, int32_t index)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr || s->paragraphs.empty() || index < 0 || index > MainLength(*s))
        return std::string();
    size_t para = 0;
    int32_t offset = 0;
    Locate(*s, index, &para, &offset);
    return s->paragraphs[para].style;
}

std::vector<PMReal> TabStopsAt(const Database& db, UID story, int32_t index)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr || s->paragraphs.empty() || index < 0 || index > MainLength(*s))
        return {};
    size_t para = 0;
    int32_t offset = 0;
    Locate(*s, index, &para, &offset);
    return s->paragraphs[para].tabStops;
}

ErrorCode InsertText(Database& db, UID story, int32_t index, const WideString& text)
{
    Object* s = StoryOf(db, story);
    if (s == nullptr)
        return kFailure;
    ErrorCode err = InsertMain(*s, index, text);
    if (err == kSuccess)
        db.SetDirty(true);
    return err;
}

namespace {

// The text of hidden thread t of the story, and where in it the model index `start` falls.
WideString& ThreadTextAt(Object& s, long t, int32_t start, size_t* offset)
{
    *offset = static_cast<size_t>(start - ThreadStart(s, static_cast<size_t>(t)));
    return s.threads[static_cast<size_t>(t)].text;
}

}  // namespace

ErrorCode DeleteText(Database& db, UID story, int32_t start, int32_t length)
{
    Object* s = StoryOf(db, story);
    if (s == nullptr)
        return kFailure;
    ErrorCode err = kFailure;
    if (InMain(*s, start, length)) {
        err = DeleteMain(*s, start, length);
    } else if (long t = ThreadAt(*s, start, length); t >= 0) {
        size_t offset = 0;
        ThreadTextAt(*s, t, start, &offset).erase(offset, static_cast<size_t>(length));
        ThreadGrew(*s, static_cast<size_t>(t), -length);
        err = kSuccess;
    }
    if (err == kSuccess)
        db.SetDirty(true);
    return err;
}

ErrorCode ReplaceText(Database& db, UID story, int32_t start, int32_t length, const WideString& text)
{
    Object* s = StoryOf(db, story);
    if (s == nullptr)
        return kFailure;
    if (InMain(*s, start, length)) {
        if (HoldsInlineAnchor(text))
            return kFailure;
        ErrorCode err = DeleteMain(*s, start, length);
        if (err == kSuccess)
            err = InsertMain(*s, start, text);
        if (err == kSuccess)
            db.SetDirty(true);
        return err;
    }
    long t = ThreadAt(*s, start, length);
    if (t < 0)
        return kFailure;
    size_t offset = 0;
    ThreadTextAt(*s, t, start, &offset).replace(offset, static_cast<size_t>(length), text);
    ThreadGrew(*s, static_cast<size_t>(t), static_cast<int32_t>(text.size()) - length);
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode InsertThreadText(Database& db, UID story, UID dictionary, int32_t index, const WideString& text)
{
    Object* s = StoryOf(db, story);
    const long t = s == nullptr ? -1 : ThreadPlaceOf(*s, dictionary);
    if (t < 0)
        return kFailure;
    HiddenThread& thread = s->threads[static_cast<size_t>(t)];
    const int32_t start = ThreadStart(*s, static_cast<size_t>(t));
    if (index < start || index > start + static_cast<int32_t>(thread.text.size()))
        return kFailure;
    thread.text.insert(static_cast<size_t>(index - start), text);
    ThreadGrew(*s, static_cast<size_t>(t), static_cast<int32_t>(text.size()));
    db.SetDirty(true);
    return kSuccess;
}

UID OwnedItemAt(const Database& db, UID story, int32_t index, ClassID cls)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr)
        return kInvalidUID;
    bool onAnchor = false;
    size_t n = AnchorsBefore(*s, index, &onAnchor);
    if (!onAnchor || n >= s->ownedItems.size() || s->ownedItems[n].cls != cls)
        return kInvalidUID;
    return s->ownedItems[n].uid;
}

ErrorCode SetOwnedItem(Database& db, UID story, int32_t index, ClassID cls, UID item)
{
    Object* s = StoryOf(db, story);
    if (s == nullptr)
        return kFailure;
    bool onAnchor = false;
    size_t n = AnchorsBefore(*s, index, &onAnchor);
    if (!onAnchor)
        return kFailure;
    SyncOwned(*s);
    SetEntry(*s, n, item == kInvalidUID ? OwnedItem() : OwnedItem{cls, item});
    if (Object* o = item == kInvalidUID ? nullptr : db.Get(item))
        o->parent = story;
    db.SetDirty(true);
    return kSuccess;
}

int32_t OwnedItemIndex(const Database& db, UID story, UID item)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr)
        return -1;
    long n = FirstEntryOf(*s, item, s->ownedItems.size());
    return n < 0 ? -1 : NthAnchor(*s, static_cast<size_t>(n));
}

std::vector<int32_t> OwnedItemAnchors(const Database& db, UID story)
{
    const Object* s = StoryOf(db, story);
    return s == nullptr ? std::vector<int32_t>() : AnchorPositions(*s);
}

namespace {

// The index of the first owned item that is `item` in [from, limit); -1 when none is.
long FirstOwnedIndex(const Object& s, UID item, size_t from, size_t limit)
{
    if (item == kInvalidUID)
        return -1;
    for (size_t n = from; n < limit && n < s.ownedItems.size(); ++n)
        if (s.ownedItems[n].uid == item)
            return static_cast<long>(n);
    return -1;
}

// Where the thread of the item at entry `mine` goes among threads that may be out of their
// items' order: before the first thread whose dictionary is not anchored or is anchored at or
// behind its own. Threads usually follow their items' order, so the items are walked once
// alongside the threads, looking back only for a thread that is out of that order.
size_t PlaceAmongUnordered(const Object& s, size_t mine)
{
    size_t at = 0;
    size_t cursor = 0;
    for (; at < s.threads.size(); ++at) {
        const UID other = s.threads[at].dictionary;
        long n = FirstOwnedIndex(s, other, cursor, mine);
        if (n >= 0) {
            cursor = static_cast<size_t>(n) + 1;
            continue;
        }
        if (FirstOwnedIndex(s, other, 0, cursor) < 0)
            break;
    }
    return at;
}

// The same place among threads that follow their items' order (anchored ones first, by
// entry): the first thread that is not anchored before `mine`, found by halving.
size_t PlaceAmongOrdered(const Object& s, size_t mine, size_t anchored)
{
    size_t low = 0, high = s.threads.size();
    while (low < high) {
        const size_t mid = low + (high - low) / 2;
        const long n = FirstEntryOf(s, s.threads[mid].dictionary, anchored);
        if (n >= 0 && static_cast<size_t>(n) < mine)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

}  // namespace

// A new dictionary's thread goes before the first thread whose dictionary is not anchored or
// is anchored at or behind its own; an unanchored one goes last. The n-th owned item stands on
// the n-th anchor, so item indexes order the anchors as their positions do: comparing them
// needs no position. The index knows each item's entry and whether the threads follow their
// items' order; where they do, the place is found by halving.
ErrorCode AddThreadDictionary(Database& db, UID story, UID dictionary)
{
    if (StoryOf(db, story) == nullptr || dictionary == kInvalidUID || HasThreadDictionary(db, story, dictionary))
        return kFailure;
    Object* s = StoryOf(db, story);
    const size_t anchored = std::min(AnchorCount(*s), s->ownedItems.size());
    const long mine = FirstEntryOf(*s, dictionary, anchored);
    StoryTextIndex* x = KeptIndex(*s);
    if (x != nullptr && x->threadOrder == StoryTextIndex::kUnknown)
        x->threadOrder = ThreadOrderOf(*s, *x);
    const bool ordered = x != nullptr && x->threadOrder == StoryTextIndex::kInOrder;
    size_t at = s->threads.size();
    if (mine >= 0)
        at = ordered ? PlaceAmongOrdered(*s, static_cast<size_t>(mine), anchored) : PlaceAmongUnordered(*s, static_cast<size_t>(mine));
    s->threads.insert(s->threads.begin() + static_cast<long>(at), HiddenThread{dictionary, WideString()});
    if (x != nullptr)
        ThreadsChangedFrom(*x, *s, at);  // threads in order stay in order: the new one fits
    db.SetDirty(true);
    return kSuccess;
}

ErrorCode RemoveThreadDictionary(Database& db, UID story, UID dictionary)
{
    Object* s = StoryOf(db, story);
    const long t = s == nullptr ? -1 : ThreadPlaceOf(*s, dictionary);
    if (t < 0)
        return kFailure;
    s->threads.erase(s->threads.begin() + t);
    if (StoryTextIndex* x = KeptIndex(*s)) {
        x->threadPlace.erase(dictionary);
        ThreadsChangedFrom(*x, *s, static_cast<size_t>(t));
        if (x->threadOrder == StoryTextIndex::kOutOfOrder)
            x->threadOrder = StoryTextIndex::kUnknown;  // the thread out of order may have gone
    }
    db.SetDirty(true);
    return kSuccess;
}

bool HasThreadDictionary(const Database& db, UID story, UID dictionary)
{
    const Object* s = StoryOf(db, story);
    return s != nullptr && ThreadPlaceOf(*s, dictionary) >= 0;
}

bool ThreadBlockRange(const Database& db, UID story, UID dictionary, int32_t* start, int32_t* span)
{
    const Object* s = StoryOf(db, story);
    if (s == nullptr)
        return false;
    const long t = ThreadPlaceOf(*s, dictionary);
    const size_t place = t < 0 ? s->threads.size() : static_cast<size_t>(t);
    if (start != nullptr)
        *start = ThreadStart(*s, place);
    if (span != nullptr)
        *span = t < 0 ? 0 : static_cast<int32_t>(s->threads[place].text.size());
    return true;
}

void RegisterOwnedItemClass(ClassID cls, const OwnedItemClass& behaviour)
{
    if (cls != kInvalidClass)
        OwnedClasses()[cls] = behaviour;
}

void UnregisterOwnedItemClass(ClassID cls)
{
    OwnedClasses().erase(cls);
}

ErrorCode ProcessInsertText(Database& db, UID story, int32_t index, const WideString& text)
{
    return ProcessText(kInsertTextCmdClass, db, story, index, 0, text);
}

ErrorCode ProcessDeleteText(Database& db, UID story, int32_t start, int32_t length)
{
    return ProcessText(kDeleteTextCmdClass, db, story, start, length, WideString());
}

ErrorCode ProcessReplaceText(Database& db, UID story, int32_t start, int32_t length, const WideString& text)
{
    return ProcessText(kReplaceTextCmdClass, db, story, start, length, text);
}

ErrorCode CopyText(Database& db, UID story, int32_t start, int32_t length)
{
    return Clip(db, story, start, length, false, nullptr, &Clipboard());
}

std::shared_ptr<PasteData> CopyRange(Database& db, UID story, int32_t start, int32_t length)
{
    std::shared_ptr<PasteData> data;
    return Clip(db, story, start, length, false, nullptr, &data) == kSuccess ? data : nullptr;
}

ErrorCode ProcessPasteData(Database& db, UID story, int32_t index, const std::shared_ptr<PasteData>& data)
{
    if (data == nullptr)
        return kFailure;
    PasteTextCmd cmd(data);
    cmd.SetItemList(UIDList(&db, {story}));
    cmd.Data().start = index;
    return ProcessCommand(&cmd);
}

ErrorCode ProcessApplyParagraphStyle(Database& db, UID story, int32_t start, int32_t length, const std::string& style)
{
    return ProcessText(kApplyParagraphStyleCmdClass, db, story, start, length, HostString::FromUTF8(style).Text());
}

ErrorCode ProcessApplyTabStops(Database& db, UID story, int32_t start, int32_t length, const std::vector<PMReal>& tabs)
{
    std::unique_ptr<Command> cmd = CreateCommand(kApplyTabStopsCmdClass);
    if (cmd == nullptr)
        return kFailure;
    cmd->SetItemList(UIDList(&db, {story}));
    cmd->Data().start = start;
    cmd->Data().length = length;
    cmd->Data().values = tabs;
    return ProcessCommand(cmd.get());
}

ErrorCode ProcessDeleteStory(Database& db, UID story)
{
    return ProcessSimpleCommand(kDeleteStoryCmdClass, UIDList(&db, {story}));
}

ErrorCode ProcessCutText(Database& db, UID story, int32_t start, int32_t length)
{
    return ProcessText(kCutTextCmdClass, db, story, start, length, WideString());
}

ErrorCode ProcessPasteText(Database& db, UID story, int32_t index)
{
    return ProcessText(kPasteTextCmdClass, db, story, index, 0, WideString());
}

bool ClipboardHasText()
{
    return Clipboard() != nullptr;
}

void ClearTextClipboard()
{
    Clipboard().reset();
}

void RegisterTextCommands(CommandTable& registry)
{
    registry.Add(kInsertTextCmdClass, &Make<InsertTextCmd>);
    registry.Add(kDeleteTextCmdClass, &Make<DeleteTextCmd>);
    registry.Add(kReplaceTextCmdClass, &Make<ReplaceTextCmd>);
    registry.Add(kCutTextCmdClass, &Make<CutTextCmd>);
    registry.Add(kPasteTextCmdClass, &Make<PasteTextCmd>);
    registry.Add(kApplyParagraphStyleCmdClass, &Make<ApplyParagraphStyleCmd>);
    registry.Add(kDeleteStoryCmdClass, &Make<DeleteStoryCmd>);
    registry.Add(kApplyTabStopsCmdClass, &Make<ApplyTabStopsCmd>);
}

}  // namespace lh
