// UDatabase.cpp — Database: the object table, UIDs, extension data and the handle registry.
#include "layouthost/LHDatabase.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "QMExtensions.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// Handles count up from 1 and skip 0 and -1 when they wrap; a number still in use is
// never handed out twice.
std::map<int32_t, Database*>& HandleRegistry()
{
    static std::map<int32_t, Database*> registry;
    return registry;
}

int32_t NextHandle()
{
    static uint32_t counter = 0;
    auto& reg = HandleRegistry();
    for (;;) {
        int32_t h = static_cast<int32_t>(++counter);
        if (h != 0 && h != -1 && reg.find(h) == reg.end())
            return h;
    }
}

// The classes whose objects hold the order of the pages: spreads list their pages, a page
// names its spread.
bool IsStructureClass(ClassID cls)
{
    return cls == kSpreadClass || cls == kMasterSpreadClass || cls == kPageClass;
}

long gUndoStepsKept = 0;  // for the test face
long gJournalRecords = 0;  // likewise

// The blocks of an object that a copy over it or its end reads or writes besides its own
// bytes: its children, its path and its facts.
void PrefetchObjectBlocks(const Object& o)
{
    if (!o.children.empty())
        QMPrefetchBytes(o.children.data(), o.children.size() * sizeof(UID));
    QMPrefetchBytes(o.path.data(), o.path.size());
    o.facts.PrefetchBlock();
    o.keptFacts.PrefetchBlock();
}

// A full history hands its oldest step's storage to each new step, which writes the objects
// after over that step's and ends its objects before: memory a hundred steps old, long gone
// cold. The steps next to leave are asked for ahead, a link of their chain at a time (the
// step, its records and objects, the objects' blocks), so that all has arrived when each
// leaves: the commands between two steps (a relink of a box each) take time enough.
template <class Steps>
void PrefetchLeavingSteps(const Steps& steps)
{
    if (steps.size() > 2)
        QMPrefetchBytes(&steps[2], sizeof(steps[2]));
    if (steps.size() > 1) {
        const auto& next = steps[1];
        if (next.before.size() != 0)
            QMPrefetchBytes(&*next.before.begin(), next.before.size() * sizeof(*next.before.begin()));
        QMPrefetchBytes(next.after.data(), next.after.size() * sizeof(next.after[0]));
    }
    if (steps.empty())
        return;
    for (const auto& entry : steps[0].before)
        if (entry.object)
            PrefetchObjectBlocks(*entry.object);
    for (const auto& object : steps[0].after)
        if (object)
            PrefetchObjectBlocks(*object);
}

}  // namespace

// --- FactList: [uint32 used][len name len value]... with each length one to five bytes ---

namespace {

// Bytes PutLength writes for n.
size_t LengthBytes(size_t n)
{
    size_t bytes = 1;
    for (; n >= 0x80; n >>= 7)
        ++bytes;
    return bytes;
}

char* PutLength(char* out, size_t n)
{
    while (n >= 0x80) {
        *out++ = static_cast<char>((n & 0x7F) | 0x80);
        n >>= 7;
    }
    *out++ = static_cast<char>(n);
    return out;
}

size_t TakeLength(const char*& at)
{
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        unsigned char c = static_cast<unsigned char>(*at++);
        n |= static_cast<size_t>(c & 0x7F) << shift;
        if ((c & 0x80) == 0)
            return n;
    }
}

std::string TakeString(const char*& at)
{
    size_t n = TakeLength(at);
    std::string s(at, n);
    at += n;
    return s;
}

// The block of `before` (bytes already encoded, may be null) followed by the pairs (of
// strings or of views), written straight into one allocation of the size it needs; null
// when there is nothing to hold.
template <typename PairType>
std::unique_ptr<char[]> MakeBlock(const char* before, size_t beforeBytes, const PairType* pairs, size_t count)
{
    size_t bytes = beforeBytes;
    for (size_t k = 0; k < count; ++k)
        bytes += LengthBytes(pairs[k].first.size()) + pairs[k].first.size() + LengthBytes(pairs[k].second.size()) +
                 pairs[k].second.size();
    if (bytes == 0)
        return nullptr;
    auto block = std::make_unique<char[]>(sizeof(uint32_t) + bytes);
    uint32_t used = static_cast<uint32_t>(bytes);
    memcpy(block.get(), &used, sizeof used);
    char* out = block.get() + sizeof used;
    if (beforeBytes != 0)
        memcpy(out, before, beforeBytes);
    out += beforeBytes;
    for (size_t k = 0; k < count; ++k)
        for (std::string_view text : {std::string_view(pairs[k].first), std::string_view(pairs[k].second)}) {
            out = PutLength(out, text.size());
            if (!text.empty())
                memcpy(out, text.data(), text.size());
            out += text.size();
        }
    return block;
}

}  // namespace

FactList::FactList(const std::vector<Pair>& pairs) : mBlock(MakeBlock(nullptr, 0, pairs.data(), pairs.size())) {}

FactList::FactList(const ViewPair* pairs, size_t count) : mBlock(MakeBlock(nullptr, 0, pairs, count)) {}

FactList::FactList(std::initializer_list<Pair> pairs) : mBlock(MakeBlock(nullptr, 0, pairs.begin(), pairs.size())) {}

FactList FactList::OfWrittenPairs(const char* bytes, size_t count)
{
    FactList list;
    if (bytes == nullptr || count == 0)
        return list;
    list.mBlock = std::make_unique<char[]>(sizeof(uint32_t) + count);
    const uint32_t used = static_cast<uint32_t>(count);
    memcpy(list.mBlock.get(), &used, sizeof used);
    memcpy(list.mBlock.get() + sizeof used, bytes, count);
    return list;
}

FactList::FactList(const FactList& other)
{
    if (other.mBlock != nullptr) {
        size_t bytes = sizeof(uint32_t) + other.Used();
        mBlock = std::make_unique<char[]>(bytes);
        memcpy(mBlock.get(), other.mBlock.get(), bytes);
    }
}

FactList& FactList::operator=(const FactList& other)
{
    if (this == &other)
        return *this;
    if (mBlock != nullptr && other.mBlock != nullptr && Used() == other.Used())
        memcpy(mBlock.get(), other.mBlock.get(), sizeof(uint32_t) + Used());  // a block of the same size is reused
    else
        *this = FactList(other);
    return *this;
}

uint32_t FactList::Used() const
{
    uint32_t used = 0;
    if (mBlock != nullptr)
        memcpy(&used, mBlock.get(), sizeof used);
    return used;
}

FactList::operator std::vector<Pair>() const
{
    return std::vector<Pair>(begin(), end());
}

void FactList::push_back(const Pair& pair)
{
    mBlock = MakeBlock(mBlock == nullptr ? nullptr : mBlock.get() + sizeof(uint32_t), Used(), &pair, 1);
}

size_t FactList::size() const
{
    size_t n = 0;
    for (auto it = begin(); it != end(); ++it)
        ++n;
    return n;
}

FactList::const_iterator FactList::begin() const
{
    return const_iterator(mBlock == nullptr ? nullptr : mBlock.get() + sizeof(uint32_t));
}

FactList::const_iterator FactList::end() const
{
    return const_iterator(mBlock == nullptr ? nullptr : mBlock.get() + sizeof(uint32_t) + Used());
}

FactList::Pair FactList::const_iterator::operator*() const
{
    const char* at = mAt;
    std::string name = TakeString(at);
    return {std::move(name), TakeString(at)};
}

FactList::ViewPair FactList::const_iterator::View() const
{
    const char* at = mAt;
    size_t n = TakeLength(at);
    std::string_view name(at, n);
    at += n;
    n = TakeLength(at);
    return {name, std::string_view(at, n)};
}

FactList::const_iterator& FactList::const_iterator::operator++()
{
    mAt += TakeLength(mAt);
    mAt += TakeLength(mAt);
    return *this;
}

bool FactList::operator==(const FactList& other) const
{
    return Used() == other.Used() && (mBlock == nullptr || memcmp(mBlock.get(), other.mBlock.get(), sizeof(uint32_t) + Used()) == 0);
}

std::atomic<long>& ExtensionMap::MapsLiving()
{
    static std::atomic<long> living{0};
    return living;
}

ObjectTable::ObjectTable(const ObjectTable& other) : mSparse(other.mSparse), mCount(other.mCount)
{
    mBlocks.reserve(other.mBlocks.size());
    for (const auto& block : other.mBlocks)
        mBlocks.push_back(block == nullptr ? nullptr : std::make_unique<Block>(*block));
}

ObjectTable& ObjectTable::operator=(const ObjectTable& other)
{
    if (this != &other) {
        ObjectTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

ObjectTable::Block::Block(const Block& other)
{
    for (uint64_t rest = other.used; rest != 0; rest &= rest - 1) {
        const size_t k = static_cast<size_t>(std::countr_zero(rest));
        ::new (static_cast<void*>(At(k))) Object(*other.At(k));
        used |= uint64_t(1) << k;
    }
}

ObjectTable::Block::~Block()
{
    for (uint64_t rest = used; rest != 0; rest &= rest - 1)
        At(static_cast<size_t>(std::countr_zero(rest)))->~Object();
    used = 0;
}

const Object* ObjectTable::FindSparse(UID uid) const
{
    auto it = mSparse.find(uid);
    return it == mSparse.end() ? nullptr : &it->second;
}

bool ObjectTable::CanGrowTo(UID uid) const
{
    // The index costs a pointer for each block of UIDs, used or not: it takes any UID below
    // a million, and beyond that grows at most to twice its size, so that one far UID
    // cannot make it large.
    size_t want = (static_cast<size_t>(uid) >> kBlockBits) + 1;
    return want <= kFreeBlocks || want <= 2 * mBlocks.size();
}

Object& ObjectTable::operator[](UID uid)
{
    if (Object* o = Find(uid))
        return *o;
    size_t slot = static_cast<size_t>(uid);
    if (uid >= 0 && (slot < DenseEnd() || CanGrowTo(uid))) {
        if (slot >= DenseEnd())
            mBlocks.resize((slot >> kBlockBits) + 1);
        auto& block = mBlocks[slot >> kBlockBits];
        if (block == nullptr)
            block = std::make_unique<Block>();
        const size_t k = slot & (kBlockSize - 1);
        // Made by its members' own initializers: every member has one, so the object's bytes
        // need no clearing first.
        Object* o = ::new (static_cast<void*>(block->At(k))) Object;
        block->used |= uint64_t(1) << k;
        ++mCount;
        return *o;
    }
    ++mCount;
    return mSparse[uid];
}

bool ObjectTable::Erase(UID uid)
{
    size_t slot = static_cast<size_t>(uid);
    std::unique_ptr<Block>* block = uid >= 0 && slot < DenseEnd() ? &mBlocks[slot >> kBlockBits] : nullptr;
    const size_t k = slot & (kBlockSize - 1);
    if (block == nullptr || *block == nullptr || !(*block)->Has(k)) {
        if (mSparse.erase(uid) == 0)
            return false;
        --mCount;
        return true;
    }
    (*block)->At(k)->~Object();
    (*block)->used &= ~(uint64_t(1) << k);
    --mCount;
    if ((*block)->used == 0)
        block->reset();
    return true;
}

UID ObjectTable::Highest() const
{
    UID highest = mSparse.empty() ? 0 : mSparse.rbegin()->first;
    for (size_t b = mBlocks.size(); b-- > 0;) {
        if (mBlocks[b] == nullptr || mBlocks[b]->used == 0)
            continue;
        const size_t k = 63 - static_cast<size_t>(std::countl_zero(mBlocks[b]->used));
        return std::max(highest, static_cast<UID>((b << kBlockBits) + k));
    }
    return highest;
}

ObjectTable::const_iterator ObjectTable::begin() const
{
    const_iterator it;
    it.mTable = this;
    it.mDense = 0;
    it.mSparse = mSparse.begin();
    it.SkipEmpty();
    return it;
}

ObjectTable::const_iterator ObjectTable::end() const
{
    const_iterator it;
    it.mTable = this;
    it.mDense = DenseEnd();
    it.mSparse = mSparse.end();
    return it;
}

void ObjectTable::const_iterator::SkipEmpty()
{
    const size_t end = mTable->DenseEnd();
    while (mDense < end) {
        const Block* block = mTable->mBlocks[mDense >> kBlockBits].get();
        // The used slots of the block from this one on.
        const uint64_t rest = block == nullptr ? 0 : block->used >> (mDense & (kBlockSize - 1));
        if (rest != 0) {
            mDense += static_cast<size_t>(std::countr_zero(rest));
            return;
        }
        mDense = ((mDense >> kBlockBits) + 1) << kBlockBits;
    }
    mDense = end;
}

bool ObjectTable::const_iterator::AtDense() const
{
    // The two parts interleave in UID order.
    return mDense < mTable->DenseEnd() && (mSparse == mTable->mSparse.end() ||
                                           (mSparse->first >= 0 && mDense < static_cast<size_t>(mSparse->first)));
}

ObjectTable::const_iterator::value_type ObjectTable::const_iterator::operator*() const
{
    if (AtDense())
        return {static_cast<UID>(mDense), *mTable->mBlocks[mDense >> kBlockBits]->At(mDense & (kBlockSize - 1))};
    return {mSparse->first, mSparse->second};
}

ObjectTable::const_iterator& ObjectTable::const_iterator::operator++()
{
    if (AtDense()) {
        ++mDense;
        SkipEmpty();
    } else {
        ++mSparse;
    }
    return *this;
}

bool ObjectTable::operator==(const ObjectTable& other) const
{
    if (mCount != other.mCount)
        return false;
    for (auto a = begin(), b = other.begin(); a != end(); ++a, ++b)
        if ((*a).first != (*b).first || !((*a).second == (*b).second))
            return false;
    return true;
}

Database::Database()
{
    mContent.objects[kRootUID].cls = kDocumentClass;
    mHandle = NextHandle();
    HandleRegistry()[mHandle] = this;
}

Database::~Database()
{
    ForgetHandle();
}

void Database::ForgetHandle()
{
    auto& reg = HandleRegistry();
    auto it = reg.find(mHandle);
    if (it != reg.end() && it->second == this)
        reg.erase(it);
}

Database* Database::FromHandle(int32_t handle)
{
    auto& reg = HandleRegistry();
    auto it = reg.find(handle);
    return it == reg.end() ? nullptr : it->second;
}

UID Database::NewUID(ClassID cls)
{
    if (ObjectCount() >= kMaxObjects || mContent.nextUID <= 0)
        return kInvalidUID;
    // UIDs count up and never wrap: at the top of the range the table is full.
    while (mContent.objects.Find(mContent.nextUID) != nullptr) {
        if (mContent.nextUID == INT32_MAX)
            return kInvalidUID;
        ++mContent.nextUID;
    }
    UID uid = mContent.nextUID;
    if (uid < INT32_MAX)
        ++mContent.nextUID;
    Touch(uid);
    mContent.objects[uid].cls = cls;
    if (IsStructureClass(cls))
        ++mStructureChanges;
    return uid;
}

ErrorCode Database::NewUIDAt(UID uid, ClassID cls)
{
    if (uid <= 0 || Exists(uid) || ObjectCount() >= kMaxObjects)
        return kFailure;
    Touch(uid);
    mContent.objects[uid].cls = cls;
    if (IsStructureClass(cls))
        ++mStructureChanges;
    if (uid >= mContent.nextUID && uid < INT32_MAX)
        mContent.nextUID = uid + 1;
    return kSuccess;
}

void Database::SetNextUID(UID uid)
{
    UID highest = mContent.objects.Highest();
    if (highest < INT32_MAX && uid <= highest)
        uid = highest + 1;
    mContent.nextUID = uid;
}

ErrorCode Database::Delete(UID uid)
{
    Object* o = uid == kRootUID ? nullptr : mContent.objects.Find(uid);
    if (o == nullptr)
        return kFailure;
    if (IsStructureClass(o->cls))
        ++mStructureChanges;
    // The object goes: a journal that has not kept its state yet takes the object itself
    // rather than a copy of it.
    o->textIndex.index.reset();
    TouchTaking(uid, o);
    mContent.objects.Erase(uid);
    mContent.dirty = true;
    return kSuccess;
}

Object* Database::Get(UID uid)
{
    Object* o = GetKeepingTextIndex(uid);
    if (o != nullptr)
        o->textIndex.index.reset();  // its text may change
    return o;
}

Object* Database::GetKeepingTextIndex(UID uid)
{
    Object* o = mContent.objects.Find(uid);
    if (o == nullptr)
        return nullptr;
    // Whoever asks for a changeable object may change it.
    Touch(uid);
    if (IsStructureClass(o->cls))
        ++mStructureChanges;
    return o;
}

void Database::Touch(UID uid)
{
    TouchTaking(uid, nullptr);
}

// With o null (Touch), the journal keeps a copy of the object as it stands, or its absence.
void Database::TouchTaking(UID uid, Object* o)
{
    if (mJournals.empty())
        return;
    Journal& top = mJournals.back();
    if (top.byRange && uid >= top.nextUID)
        return;  // made under the journal: the range holds it
    if (top.before.Find(uid) != nullptr)
        return;
    ObjectRecords::Entry& entry = top.before.Add(uid);
    if (o != nullptr)
        entry.object.emplace(std::move(*o));
    else if (const Object* now = mContent.objects.Find(uid))
        entry.object.emplace(*now);
    ++gJournalRecords;
}

Database::ObjectRecords::Entry& Database::ObjectRecords::Add(UID uid)
{
    if (mEntries.capacity() == 0)
        mEntries.reserve(4);
    Entry& entry = mEntries.emplace_back();
    entry.uid = uid;
    if (mIndex != nullptr) {
        mIndex->emplace(uid, static_cast<uint32_t>(mEntries.size() - 1));
    } else if (mEntries.size() > kLinearEntries) {
        mIndex = std::make_unique<std::unordered_map<UID, uint32_t>>();
        mIndex->reserve(mEntries.size() * 2);
        for (size_t k = 0; k < mEntries.size(); ++k)
            mIndex->emplace(mEntries[k].uid, static_cast<uint32_t>(k));
    }
    return entry;
}

void Database::RecordRangeOf(Journal& journal)
{
    if (!journal.byRange)
        return;
    journal.byRange = false;
    // Everything from the journal's next UID on was made under it: its state before is none,
    // whatever an inner journal recorded of it.
    for (ObjectRecords::Entry& entry : journal.before)
        if (entry.uid >= journal.nextUID)
            entry.object.reset();
    const UID last = mContent.objects.Highest();
    for (UID uid = std::max<UID>(journal.nextUID, 1); uid <= last; ++uid) {
        if (mContent.objects.Find(uid) != nullptr && journal.before.Find(uid) == nullptr)
            journal.before.Add(uid);
        if (uid == last)
            break;
    }
}

void Database::TouchRoot()
{
    if (mJournals.empty() || mJournals.back().root)
        return;
    mJournals.back().root = mContent.root;
}

void Database::BeginJournal()
{
    Journal journal;
    // The records take the room the last journal's left.
    journal.before.swap(mSpareRecords);
    journal.nextUID = mContent.nextUID;
    journal.dirty = mContent.dirty;
    // By range only while every object lies below the next UID, so that the range holds
    // nothing that was there before.
    journal.byRange = mNewObjectsByRange && mContent.objects.Highest() < mContent.nextUID;
    mJournals.push_back(std::move(journal));
}

void Database::EndJournal()
{
    if (mJournals.empty())
        return;
    Journal done = std::move(mJournals.back());
    mJournals.pop_back();
    // The journal around takes this one's range as its own when its own range holds it;
    // otherwise the objects made are recorded one by one.
    if (mJournals.empty() || !mJournals.back().byRange || mJournals.back().nextUID > done.nextUID)
        RecordRangeOf(done);
    if (mJournals.empty()) {
        KeepStep(done);
        return;
    }
    // The journal around it keeps the older state where it has none of its own. One that has
    // kept nothing yet, as one begun for a single command has not, takes the whole record as
    // it is.
    Journal& outer = mJournals.back();
    if (outer.before.empty()) {
        outer.before.swap(done.before);
    } else {
        for (ObjectRecords::Entry& entry : done.before)
            if (outer.before.Find(entry.uid) == nullptr)
                outer.before.Add(entry.uid).object = std::move(entry.object);
    }
    if (done.root && !outer.root)
        outer.root = std::move(done.root);
}

void Database::KeepStep(Journal& done)
{
    // The objects asked for and never changed leave the records, compared before any copy is
    // made; the others stay where they are.
    ObjectRecords& records = done.before;
    size_t kept = 0;
    for (size_t k = 0; k < records.size(); ++k) {
        ObjectRecords::Entry& entry = records[k];
        const Object* now = mContent.objects.Find(entry.uid);
        if (now == nullptr ? !entry.object.has_value() : entry.object.has_value() && *entry.object == *now)
            continue;
        if (kept != k)
            records[kept] = std::move(entry);
        ++kept;
    }
    const bool rootChanged = done.root && *done.root != mContent.root;
    if (kept == 0 && !rootChanged) {
        records.clear();
        mSpareRecords.swap(records);
        return;
    }
    records.Truncate(kept);
    // The outermost journal is one step of the undo history: its records are the step's side
    // before as they are, and the objects as they are now its side after. A step goes into a
    // full history only as its oldest step leaves it: this one takes that step's copies to
    // assign the objects after over, and the next journal takes its records' room, so that a
    // long run of commands reuses storage it has already rather than freeing one step's
    // objects and allocating the next one's. The step is made in its place at the end of the
    // history.
    const bool full = static_cast<long>(mUndo.size()) >= kMaxUndoSteps;
    UndoStep& step = mUndo.emplace_back();
    if (full) {
        UndoStep& leaving = mUndo.front();
        step.after.swap(leaving.after);
        mSpareRecords.swap(leaving.before);
        mSpareRecords.clear();
    }
    for (size_t k = 0; k < kept; ++k) {
        const Object* now = mContent.objects.Find(records[k].uid);
        if (k < step.after.size()) {
            if (now == nullptr)
                step.after[k].reset();
            else
                step.after[k] = *now;
        } else if (now == nullptr) {
            step.after.emplace_back();
        } else {
            step.after.emplace_back(*now);
        }
    }
    step.after.erase(step.after.begin() + static_cast<std::ptrdiff_t>(kept), step.after.end());
    step.before.swap(records);
    if (rootChanged) {
        step.rootBefore = std::make_unique<DocumentRoot>(std::move(*done.root));
        step.rootAfter = std::make_unique<DocumentRoot>(mContent.root);
    }
    step.nextBefore = done.nextUID;
    step.nextAfter = mContent.nextUID;
    ++gUndoStepsKept;
    if (static_cast<long>(mUndo.size()) > kMaxUndoSteps) {
        mUndo.pop_front();
        PrefetchLeavingSteps(mUndo);
    }
    mRedo.clear();
}

void Database::RollBackJournal()
{
    if (mJournals.empty())
        return;
    Journal journal = std::move(mJournals.back());
    mJournals.pop_back();
    for (ObjectRecords::Entry& entry : journal.before) {
        if (entry.object)
            mContent.objects[entry.uid] = std::move(*entry.object);
        else
            mContent.objects.Erase(entry.uid);
    }
    if (journal.root)
        mContent.root = std::move(*journal.root);
    if (journal.byRange) {
        const UID last = mContent.objects.Highest();
        for (UID uid = std::max<UID>(journal.nextUID, 1); uid <= last; ++uid) {
            mContent.objects.Erase(uid);
            if (uid == last)
                break;
        }
    }
    ++mStructureChanges;
    mContent.nextUID = journal.nextUID;
    mContent.dirty = journal.dirty;
    journal.before.clear();
    mSpareRecords.swap(journal.before);
}

void Database::Apply(const UndoStep& step, bool before)
{
    for (size_t k = 0; k < step.before.size(); ++k) {
        const UID uid = step.before[k].uid;
        const std::optional<Object>& object = before ? step.before[k].object : step.after[k];
        if (object)
            mContent.objects[uid] = *object;
        else
            mContent.objects.Erase(uid);
    }
    if (const std::unique_ptr<DocumentRoot>& root = before ? step.rootBefore : step.rootAfter)
        mContent.root = *root;
    ++mStructureChanges;
    mContent.nextUID = before ? step.nextBefore : step.nextAfter;
    mContent.dirty = true;
}

ErrorCode Database::TakeStep(std::deque<UndoStep>& from, std::deque<UndoStep>& to, bool undo)
{
    if (from.empty() || !mJournals.empty())
        return kFailure;
    UndoStep step = std::move(from.back());
    from.pop_back();
    Apply(step, undo);
    to.push_back(std::move(step));
    return kSuccess;
}

ErrorCode Database::Undo()
{
    return TakeStep(mUndo, mRedo, true);
}

ErrorCode Database::Redo()
{
    return TakeStep(mRedo, mUndo, false);
}

ErrorCode Database::SetExtension(UID owner, uint32_t implID, const std::vector<uint8_t>& bytes)
{
    Object* o = Get(owner);
    if (o == nullptr)
        return kFailure;
    o->extensions[implID] = bytes;
    mContent.dirty = true;
    return kSuccess;
}

const std::vector<uint8_t>* Database::GetExtension(UID owner, uint32_t implID) const
{
    const Object* o = Get(owner);
    if (o == nullptr)
        return nullptr;
    auto it = o->extensions.find(implID);
    return it == o->extensions.end() ? nullptr : &it->second;
}

ErrorCode Database::RemoveExtension(UID owner, uint32_t implID)
{
    Object* o = Get(owner);
    if (o == nullptr || o->extensions.erase(implID) == 0)
        return kFailure;
    mContent.dirty = true;
    return kSuccess;
}

}  // namespace lh

long lh_testing::UndoStepsKept()
{
    return lh::gUndoStepsKept;
}

long lh_testing::JournalRecords()
{
    return lh::gJournalRecords;
}
