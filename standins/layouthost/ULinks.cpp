// ULinks.cpp — the link manager, the link facade, frames and placing, and the import
// providers, with the commands that make the changes.
#include "layouthost/LHLinks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

#include "layouthost/LHImages.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHTextFlow.h"
#include "QMExtensions.h"
#include "layouthost/testing.h"

namespace lh {

namespace {

// How often a link's state was worked out from its file, and how often a path was looked up
// on disk, for the test face.
long gLinkRefreshes = 0;
long gFileLookups = 0;

// The list a link keeps of a picture's facts, or the values it is written from until a link
// takes it: a choice remembers the facts of every file it takes, and only those a relink
// reaches are written as texts.
class KeptFacts {
public:
    KeptFacts() = default;
    KeptFacts(FactList list) : mList(std::move(list)), mWritten(true) {}  // NOLINT: a list is kept as it is
    explicit KeptFacts(const KeptFactValues& values) : mValues(values) {}
    operator FactList() const& { return mWritten ? mList : FactListOf(mValues); }  // NOLINT
    operator FactList() && { return mWritten ? std::move(mList) : FactListOf(mValues); }  // NOLINT

private:
    FactList mList;
    KeptFactValues mValues;
    bool mWritten = false;
};

// What a link keeps of a picture file and the picture's size in points, as read from the
// file of this size and time.
struct ReadFacts {
    int64_t size = 0;
    int64_t mtime = 0;
    KeptFacts kept;
    PMReal width = 0, height = 0;
    int64_t readAt = 0;  // when the facts were read, on the monotonic clock (RememberFacts sets it)
};

// The same, read from the file's bytes.
ReadFacts FactsOfBytes(const std::vector<uint8_t>& bytes, int64_t mtime)
{
    ImageFacts facts = ProbeImageBytes(bytes.data(), bytes.size());
    return {static_cast<int64_t>(bytes.size()), mtime, FactListOf(facts), facts.WidthInPoints(), facts.HeightInPoints()};
}

// A table of ReadFacts by path, made for a job that remembers the facts of tens of thousands
// of files and takes each once, in much the order they came: a look-up reads one slot and one
// entry (and the path's bytes) rather than a bucket, a node and a string of their own, and a
// taken entry frees nothing. Slots are open, looked along from the hash's own slot, and
// hold the hash's low half, the entry's number and where its path lies, so that the path
// and the entry are read at once; the entries lie in the order they came, in blocks that
// never move, their paths in one block of text. A slot emptied is filled from
// the slots after it, so that no slot stays marked as once taken. Entries taken stay where
// they are until none is left, or until a new one would be added while they outnumber those
// left: then the others are moved together first. A job that takes all it put in (a relink
// pass) moves none.
class ReadFactsTable {
public:
    size_t size() const { return mLive; }
    void clear()
    {
        mSlots.clear();
        mBlocks.clear();
        mEntries = 0;
        mPaths.clear();
        mLive = 0;
    }
    // Keeps the facts of path, over any it kept before. The first slots are `room` of them.
    void Put(std::string_view path, ReadFacts read, size_t room)
    {
        const uint32_t low = static_cast<uint32_t>(Hash(path));
        const size_t found = SlotOf(path, low);
        if (found != kNoSlot) {
            EntryAt(mSlots[found].entry).read = std::move(read);
            return;
        }
        // Places in the text are 32 bits: a table whose paths would pass that starts over.
        if (mPaths.size() + path.size() > UINT32_MAX)
            clear();
        if (2 * (mLive + 1) > mSlots.size())
            Rebuild(std::max(room, 2 * mSlots.size()));
        else if (mEntries - mLive > std::max(mLive, kFewTaken))
            Rebuild(mSlots.size());
        const uint32_t entry = Append(path, low, std::move(read));
        PlaceSlot(low, entry, EntryAt(entry));
        ++mLive;
    }
    // Asks the processor for the slot a look-up of path starts at: a search keeps the facts of
    // each file it reads, and the table is too large to stay in the caches from file to file.
    void Prefetch(std::string_view path) const
    {
        if (!mSlots.empty())
            __builtin_prefetch(&mSlots[static_cast<uint32_t>(Hash(path)) & (mSlots.size() - 1)]);
    }
    // Moves the facts of path out into *read and keeps them no more; false when none are kept.
    bool Take(std::string_view path, ReadFacts* read)
    {
        size_t slot = SlotOf(path, static_cast<uint32_t>(Hash(path)));
        if (slot == kNoSlot)
            return false;
        Entry& entry = EntryAt(mSlots[slot].entry);
        *read = std::move(entry.read);
        entry.taken = true;
        --mLive;
        // Each slot after the emptied one, up to the next empty slot, moves up into it when its
        // own slot does not lie between them, so that a look along from there still finds it.
        const size_t mask = mSlots.size() - 1;
        for (size_t next = (slot + 1) & mask; mSlots[next].entry != 0; next = (next + 1) & mask) {
            const size_t home = mSlots[next].hashLow & mask;
            if (((next - home) & mask) >= ((next - slot) & mask)) {
                mSlots[slot] = mSlots[next];
                slot = next;
            }
        }
        mSlots[slot] = Slot();
        if (mLive == 0) {
            mBlocks.clear();
            mEntries = 0;
            mPaths.clear();
        }
        return true;
    }

private:
    struct Slot {
        uint32_t hashLow = 0;
        uint32_t entry = 0;  // the entry's number, counted from 1; 0: an empty slot
        uint32_t pathAt = 0;
        uint32_t pathLength = 0;
    };
    struct Entry {
        ReadFacts read;
        uint32_t pathAt = 0;
        uint32_t pathLength = 0;
        uint32_t hashLow = 0;
        bool taken = false;
    };
    static constexpr size_t kNoSlot = ~size_t{0};
    static constexpr size_t kBlockBits = 9;
    // Entries taken that stay where they are while the entries left outnumber them.
    static constexpr size_t kFewTaken = 4096;

    static uint64_t Hash(std::string_view path) { return std::hash<std::string_view>()(path); }
    Entry& EntryAt(uint32_t number) const
    {
        const size_t k = number - 1;
        return mBlocks[k >> kBlockBits][k & ((size_t{1} << kBlockBits) - 1)];
    }
    size_t SlotOf(std::string_view path, uint32_t low) const
    {
        if (mSlots.empty())
            return kNoSlot;
        const size_t mask = mSlots.size() - 1;
        for (size_t slot = low & mask; mSlots[slot].entry != 0; slot = (slot + 1) & mask) {
            const Slot& at = mSlots[slot];
            if (at.hashLow == low && std::string_view(mPaths.data() + at.pathAt, at.pathLength) == path)
                return slot;
        }
        return kNoSlot;
    }
    // A new entry at the end; its number.
    uint32_t Append(std::string_view path, uint32_t low, ReadFacts read)
    {
        if ((mEntries >> kBlockBits) == mBlocks.size())
            mBlocks.push_back(std::make_unique<Entry[]>(size_t{1} << kBlockBits));
        Entry& entry = mBlocks[mEntries >> kBlockBits][mEntries & ((size_t{1} << kBlockBits) - 1)];
        entry.read = std::move(read);
        entry.pathAt = static_cast<uint32_t>(mPaths.size());
        entry.pathLength = static_cast<uint32_t>(path.size());
        entry.hashLow = low;
        entry.taken = false;
        mPaths.append(path);
        return static_cast<uint32_t>(++mEntries);
    }
    void PlaceSlot(uint32_t low, uint32_t number, const Entry& entry)
    {
        const size_t mask = mSlots.size() - 1;
        size_t slot = low & mask;
        while (mSlots[slot].entry != 0)
            slot = (slot + 1) & mask;
        mSlots[slot] = {low, number, entry.pathAt, entry.pathLength};
    }
    // `slots` slots (a power of two) for the entries left, which move together in their order.
    void Rebuild(size_t slots)
    {
        std::vector<std::unique_ptr<Entry[]>> blocks;
        blocks.swap(mBlocks);
        std::string paths;
        paths.swap(mPaths);
        mPaths.reserve(paths.size());
        const size_t entries = mEntries;
        mEntries = 0;
        mSlots.assign(slots, Slot());
        for (size_t k = 0; k < entries; ++k) {
            Entry& entry = blocks[k >> kBlockBits][k & ((size_t{1} << kBlockBits) - 1)];
            if (entry.taken)
                continue;
            const uint32_t number =
                Append(std::string_view(paths.data() + entry.pathAt, entry.pathLength), entry.hashLow, std::move(entry.read));
            PlaceSlot(entry.hashLow, number, EntryAt(number));
        }
    }

    std::vector<Slot> mSlots;  // a power of two of them, at most half of them used
    std::vector<std::unique_ptr<Entry[]>> mBlocks;
    size_t mEntries = 0;  // entries made, taken or not
    std::string mPaths;
    size_t mLive = 0;
};

// The facts of files the host placed lately, by path. A plug-in places each file it finds
// to learn its facts and relinks a box to it later: that relink takes them instead of
// opening and probing the file again, and the link keeps them from then on. A file whose
// time is not well before the moment it was read is not kept: rewritten within the file
// system's time granularity it could keep its size and time with other bytes. A time in
// whole seconds may come from a file system that keeps no finer times (some keep two
// seconds); finer times come with a clock that moves on in a few milliseconds.
ReadFactsTable gReadFacts;
// Room for the choices of a job of a hundred thousand boxes, so that its relinks find every
// file they go to; past it the table starts over and the older files are read again.
constexpr size_t kMaxReadFacts = size_t{1} << 17;
// The room the table takes at once, for a job of tens of thousands of boxes; a larger job's
// table grows from there.
constexpr size_t kReservedReadFacts = size_t{1} << 15;
constexpr int64_t kSettledWholeSeconds = 2'000'000'000;
constexpr int64_t kSettledNanoseconds = 50'000'000;
// A relink within this time of the read takes the facts without a status call: the link
// keeps the size and time of the bytes that were read, so a file rewritten or removed since
// shows as modified or missing at the link's next state check, as one changed just after
// any relink does. Five seconds hold a job's assignment and relink of tens of thousands of
// boxes (well under a second of work) with room for a busy machine; facts kept longer (a
// relink the user starts after looking at the list) are checked with a status call first.
constexpr int64_t kTrustReadFactsNanoseconds = 5'000'000'000;
// How far the test face moved the monotonic clock on, and the moment it holds the clock at
// (0: the clock runs).
int64_t gReadFactsClockAhead = 0;
int64_t gReadFactsClockHeld = 0;

int64_t NanosecondsOf(const struct timespec& t)
{
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The monotonic clock in nanoseconds (the test face may have moved it on); 0 when it
// cannot be read, which no fact read at a known moment is trusted at.
int64_t MonotonicNow()
{
    if (gReadFactsClockHeld != 0)
        return gReadFactsClockHeld + gReadFactsClockAhead;
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &now) != 0)
        return 0;
    return NanosecondsOf(now) + gReadFactsClockAhead;
}

void RememberFacts(const std::string& path, ReadFacts read)
{
    struct timespec now;
    int64_t settled = read.mtime % 1000000000 == 0 ? kSettledWholeSeconds : kSettledNanoseconds;
    if (read.size == 0 || clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0 || read.mtime > NanosecondsOf(now) - settled)
        return;
    read.readAt = MonotonicNow();
    if (gReadFacts.size() >= kMaxReadFacts)
        gReadFacts.clear();
    // The table takes its room at once: a search places thousands of files one after the
    // other, and each growth of the table would move all the facts kept so far.
    gReadFacts.Put(path, std::move(read), kReservedReadFacts);
}

enum class Remembered { kNone, kGone, kFacts };

// Takes what is remembered of the file at path: without a status call while the facts are
// fresh (kTrustReadFactsNanoseconds), else when one status call shows the file the same size
// and time; kGone when that call finds no regular file, kNone without a status call when
// nothing is remembered of the path. Either way it is remembered no more.
Remembered TakeRememberedFacts(const std::string& path, ReadFacts* read)
{
    ReadFacts kept;
    if (!gReadFacts.Take(path, &kept))
        return Remembered::kNone;
    const int64_t now = MonotonicNow();
    if (kept.readAt != 0 && now != 0 && now >= kept.readAt && now - kept.readAt <= kTrustReadFactsNanoseconds) {
        *read = std::move(kept);
        return Remembered::kFacts;
    }
    CountFileLookup();
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return Remembered::kGone;
    if (st.st_size != kept.size || NanosecondsOf(st.st_mtim) != kept.mtime)
        return Remembered::kNone;
    *read = std::move(kept);
    return Remembered::kFacts;
}

// The one look of a relink at its file: what is remembered of it after a status call, else
// one open for whether it is there, its time and the bytes of its facts. A file that is there
// but does not open is linked all the same, without facts. False when no regular file is
// there.
bool LookAtRelinkFile(const std::string& path, ReadFacts* read)
{
    Remembered remembered = TakeRememberedFacts(path, read);
    if (remembered != Remembered::kNone)
        return remembered == Remembered::kFacts;
    std::vector<uint8_t> bytes;
    int64_t mtime = 0;
    if (!ReadFileWithTime(path, kMaxProbeBytes, bytes, &mtime) && !FileModificationTime(path, &mtime))
        return false;
    *read = FactsOfBytes(bytes, mtime);
    return true;
}

// A look at a file made for the relink command about to run, which takes it instead of
// looking again (RelinkLinkIfThere).
struct HandedLook {
    const std::string* path = nullptr;
    ReadFacts* read = nullptr;
};
HandedLook gHandedLook;

// The UTF-8 path RelinkLink or PlaceFileInFrame filled into the data of the command it runs,
// which that command takes instead of converting its text back.
struct HandedPath {
    const CommandData* data = nullptr;
    const std::string* path = nullptr;
};
HandedPath gHandedPath;

bool IsFrame(const Database& db, UID uid)
{
    return db.GetClass(uid) == kGraphicFrameClass;
}

// A spread layer or group to put a new frame in, not on a locked layer.
bool UsableParent(const Database& db, UID parent)
{
    ClassID cls = db.GetClass(parent);
    if (cls != kSpreadLayerClass && cls != kGroupClass)
        return false;
    UID layer = cls == kSpreadLayerClass ? db.Get(parent)->layer : ItemLayer(db, parent);
    const Object* l = db.Get(layer);
    return l == nullptr || !l->locked;
}

UID NewFrameUnder(Database& db, UID parent, const PMRect& bounds)
{
    if (!UsableParent(db, parent) || bounds.IsEmpty())
        return kInvalidUID;
    if (db.GetClass(parent) == kGroupClass)
        return NewFrame(db, parent, kInvalidUID, bounds);
    return NewFrame(db, GetSpread(db, parent), db.Get(parent)->layer, bounds);
}

// Lays the picture at the frame's top-left (inner coordinates) at its size in points; a
// picture of no known size fills the frame.
void FitPictureSize(Database& db, UID frame, UID image, PMReal w, PMReal h)
{
    // The frame is only read: asked for as changeable it would join the undo journal.
    const Object* f = static_cast<const Database&>(db).Get(frame);
    Object* o = db.Get(image);
    if (!(w > 0) || !(h > 0)) {
        w = f->inner.Width();
        h = f->inner.Height();
    }
    o->inner = {0, 0, w, h};
    o->toParent = PMMatrix::Translation(f->inner.left, f->inner.top);
}

void FitPictureSize(Database& db, UID frame, UID image, const ImageFacts& facts)
{
    FitPictureSize(db, frame, image, facts.WidthInPoints(), facts.HeightInPoints());
}

UID NewLinkUnder(Database& db, UID image, const std::string& path, int64_t mtime)
{
    UID link = db.NewUID(kLinkClass);
    if (link == kInvalidUID)
        return link;
    Object* l = db.Get(link);
    l->path = path;
    l->mtime = mtime;
    AttachChild(db, image, link);
    return link;
}

class CreateFrameCmd : public Command {
public:
    CreateFrameCmd() : Command(kCreateFrameCmdClass, "Create Frame") {}
    ErrorCode Do() override
    {
        Database* db = Data().target.db;
        if (db == nullptr)
            return kFailure;
        UID frame = NewFrameUnder(*db, Data().target.uid, Data().rect);
        if (frame == kInvalidUID)
            return kFailure;
        if (Data().mode == 1) {
            UID story = db->NewUID(kStoryClass);
            if (story == kInvalidUID)
                return kFailure;
            db->Get(story)->paragraphs.push_back(Paragraph());
            db->Root().stories.push_back(story);
            db->Get(frame)->story = story;
        }
        ResultList() = UIDList(db, {frame});
        return kSuccess;
    }
};

// The paragraphs of a plain text file: UTF-8 when its bytes are that (a leading byte-order
// mark is dropped), else Mac Roman; returns, line feeds and both together end paragraphs.
// False for a file that cannot be read or holds a zero byte (no text).
bool ReadTextFile(const std::string& path, std::vector<Paragraph>* paragraphs)
{
    FILE* f = QMOpenRegularFileToRead(path.c_str());
    if (f == nullptr)
        return false;
    std::string bytes;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
        bytes.append(buffer, n);
    bool failed = ferror(f) != 0;
    fclose(f);
    if (failed || bytes.find('\0') != std::string::npos)
        return false;
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        bytes.erase(0, 3);
    bool utf8 = true;
    uint32_t code = 0;
    for (size_t i = 0; i < bytes.size() && utf8;)
        utf8 = DecodeUTF8At(bytes, i, &code);
    WideString text = utf8 ? UTF8ToWide(bytes) : HostString::FromSystem(bytes.data(), static_cast<long>(bytes.size())).Text();
    paragraphs->assign(1, Paragraph());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            paragraphs->push_back(Paragraph());
        } else {
            paragraphs->back().text.push_back(text[i]);
        }
    }
    return true;
}

// The host's own providers judge a file by the facts its bytes give, so a caller that has
// probed the bytes already has them answer from those facts instead of probing again.
class FactsProvider : public ImportProvider {
public:
    virtual bool TakesFacts(const ImageFacts& facts) const = 0;
    int32_t CanImportThisStream(const uint8_t* bytes, size_t length) const override
    {
        return TakesFacts(ProbeImageBytes(bytes, length)) ? kImportCan : kImportCannot;
    }
};

// Whether an import provider takes a file that begins with these bytes; probed holds the
// facts of the same bytes.
bool CanImportBytes(const std::vector<uint8_t>& bytes, const ImageFacts& probed)
{
    for (ImportProvider* p : ImportProviders()) {
        auto* own = dynamic_cast<const FactsProvider*>(p);
        if (own != nullptr ? own->TakesFacts(probed) : p->CanImportThisStream(bytes.data(), bytes.size()) == kImportCan)
            return true;
    }
    return false;
}

class PlaceFileCmd : public Command {
public:
    PlaceFileCmd() : Command(kPlaceFileCmdClass, "Place") {}
    ErrorCode Do() override
    {
        Database* db = Data().target.db;
        if (db == nullptr)
            return kFailure;
        const HandedPath given = std::exchange(gHandedPath, HandedPath());
        std::string converted;
        const std::string& path = given.data == &Data() ? *given.path : (converted = Data().text.GetUTF8());
        // The file's bytes and time from one open: the bytes decide the import and give the
        // facts. A file that cannot be read so (one too large to probe) may still be text.
        // Bytes handed over are used where they lie.
        int64_t mtime = 0;
        std::vector<uint8_t> ownBytes;
        const std::vector<uint8_t>* handedBytes = HandedBytes(path, kMaxProbeBytes, &mtime);
        bool read = handedBytes != nullptr || ReadFileWithTime(path, kMaxProbeBytes, ownBytes, &mtime);
        const std::vector<uint8_t>& bytes = handedBytes != nullptr ? *handedBytes : ownBytes;
        if (!read && !FileModificationTime(path, &mtime))
            return kFailure;
        // A new image declares nothing and its link is not embedded: its facts are the
        // file's, for the import, for the link to keep and for the size.
        // Bytes handed over with their facts are not probed again.
        const ImageFacts* handed = read ? HandedFacts(path, kMaxProbeBytes) : nullptr;
        ImageFacts probed;
        if (handed == nullptr && read)
            probed = ProbeImageBytes(bytes.data(), bytes.size());
        const ImageFacts& facts = handed != nullptr ? *handed : probed;
        if (!read || !CanImportBytes(bytes, facts))
            return PlaceText(*db, path);
        UID frame = NewFrameUnder(*db, Data().target.uid, Data().rect);
        UID image = frame == kInvalidUID ? kInvalidUID : db->NewUID(kImageClass);
        if (image == kInvalidUID)
            return kFailure;
        AttachChild(*db, frame, image);
        UID link = NewLinkUnder(*db, image, path, mtime);
        if (link == kInvalidUID)
            return kFailure;
        // The facts' texts and the size in points are worked out once, for the link, the
        // picture and the facts remembered of the file.
        ReadFacts placed{static_cast<int64_t>(bytes.size()), mtime, FactListOf(facts), facts.WidthInPoints(),
                         facts.HeightInPoints()};
        db->Get(link)->keptFacts = placed.kept;
        FitPictureSize(*db, frame, image, placed.width, placed.height);
        RememberFacts(path, std::move(placed));
        ResultList() = UIDList(db, {frame});
        return kSuccess;
    }

private:
    // A text file becomes a new text frame whose story holds the file's text.
    ErrorCode PlaceText(Database& db, const std::string& path)
    {
        std::vector<Paragraph> paragraphs;
        if (!ReadTextFile(path, &paragraphs))
            return kFailure;
        UID frame = NewFrameUnder(db, Data().target.uid, Data().rect);
        UID story = frame == kInvalidUID ? kInvalidUID : db.NewUID(kStoryClass);
        if (story == kInvalidUID)
            return kFailure;
        db.Get(story)->paragraphs = std::move(paragraphs);
        db.Root().stories.push_back(story);
        db.Get(frame)->story = story;
        ResultList() = UIDList(&db, {frame});
        return kSuccess;
    }
};

class ReplaceCmd : public Command {
public:
    ReplaceCmd() : Command(kReplaceCmdClass, "Replace") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        UID target = Data().target.uid, source = GetItemList().At(0);
        if (db == nullptr || Data().target.db != db || !IsFrame(*db, target) || !IsFrame(*db, source) || target == source)
            return kFailure;
        for (UID old : std::vector<UID>(db->Get(target)->children))
            DeleteItem(*db, old);
        // A text frame that takes other content shows its text no more; a placed text frame
        // hands its story on.
        UID story = db->Get(source)->story;
        if (!db->Get(source)->children.empty() || story != kInvalidUID)
            ReleaseStoryOfFrame(*db, target);
        if (story != kInvalidUID) {
            db->Get(source)->story = kInvalidUID;
            db->Get(target)->story = story;
        }
        for (UID moved : std::vector<UID>(db->Get(source)->children)) {
            DetachChild(*db, moved);
            AttachChild(*db, target, moved);
            if (db->GetClass(moved) == kImageClass) {
                ImageFacts facts = FactsOfImage(*db, moved);
                FitPictureSize(*db, target, moved, facts);
            }
        }
        DeleteItem(*db, source);
        ResultList() = UIDList(db, {target});
        return kSuccess;
    }
};

class RelinkCmd : public Command {
public:
    RelinkCmd() : Command(kRelinkCmdClass, "Relink") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        UID link = GetItemList().At(0);
        if (db == nullptr || db->GetClass(link) != kLinkClass)
            return kFailure;
        const HandedPath given = std::exchange(gHandedPath, HandedPath());
        std::string converted;
        const std::string& path = given.data == &Data() ? *given.path : (converted = Data().text.GetUTF8());
        // A look handed over is used where it lies.
        ReadFacts own;
        ReadFacts* read = &own;
        HandedLook handed = std::exchange(gHandedLook, HandedLook());
        if (handed.path != nullptr && *handed.path == path)
            read = handed.read;
        else if (!LookAtRelinkFile(path, &own))
            return kFailure;
        // The old link and the picture are only read here: the link is deleted below, and a
        // journal keeps the link itself as it goes rather than a copy.
        const Database& before = *db;
        UID image = before.Get(link)->parent;
        // The picture's place: its matrix and its top-left corner, which need not be its own
        // origin (a picture that fills its frame has the frame's inner bounds).
        const Object* old = before.Get(image);
        const PMMatrix place = old->toParent;
        const PMPoint corner{old->inner.left, old->inner.top};
        DeleteItem(*db, link);
        UID fresh = db->NewUID(kLinkClass);
        if (fresh == kInvalidUID)
            return kFailure;
        // Objects stay where they are while they exist: the new link and the picture are
        // asked for once, changeable, and changed through those pointers.
        Object* l = db->Get(fresh);
        Object* picture = db->Get(image);
        l->path = path;
        l->mtime = read->mtime;
        // What was declared described the old file: the image's facts are now the new
        // file's alone, read once for the link and the size.
        l->keptFacts = std::move(read->kept);
        if (picture != nullptr) {
            picture->children.push_back(fresh);
            l->parent = image;
            picture->facts.clear();
            // The new picture, at the new file's size (a picture of no known size fills its
            // frame), keeps the old one's place.
            PMReal w = picture->inner.Width(), h = picture->inner.Height();
            if (IsFrame(before, picture->parent)) {
                w = read->width;
                h = read->height;
                if (!(w > 0) || !(h > 0)) {
                    const Object* f = before.Get(picture->parent);
                    w = f->inner.Width();
                    h = f->inner.Height();
                }
            }
            picture->inner = {corner.x, corner.y, corner.x + w, corner.y + h};
            picture->toParent = place;
        }
        ResultList() = UIDList(db, {fresh});
        return kSuccess;
    }
};

class EmbedLinkCmd : public Command {
public:
    EmbedLinkCmd() : Command(kEmbedLinkCmdClass, "Embed") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || GetItemList().IsEmpty())
            return kFailure;
        for (UID link : GetItemList().UIDs()) {
            if (!CanEmbedLink(*db, link))
                return kFailure;
            Object* l = db->Get(link);
            if (!ReadFileBytes(l->path, kMaxEmbedBytes, l->data))
                return kFailure;
            l->embedded = true;
            l->linkState = kLinkNormal;
        }
        return kSuccess;
    }
};

class ClearPictureCmd : public Command {
public:
    ClearPictureCmd() : Command(kClearPictureCmdClass, "ClearPicture") {}
    ErrorCode Do() override
    {
        Database* db = GetItemList().GetDataBase();
        if (db == nullptr || GetItemList().IsEmpty())
            return kFailure;
        for (UID picture : GetItemList().UIDs()) {
            const Object* o = db->Get(picture);
            if (o == nullptr || o->cls != kImageClass || !IsFrame(*db, o->parent))
                return kFailure;
            DeleteItem(*db, picture);
        }
        return kSuccess;
    }
};

template <class T>
std::unique_ptr<Command> Make()
{
    return std::make_unique<T>();
}

// Runs a command of the class with the data filled by `fill` and answers its first result.
template <class Fill>
UID RunForResult(ClassID cls, Database& db, std::vector<UID> items, Fill fill, ErrorCode* code = nullptr)
{
    std::unique_ptr<Command> cmd = CreateCommand(cls);
    if (cmd == nullptr)
        return kInvalidUID;
    cmd->SetItemList(UIDList(&db, std::move(items)));
    fill(cmd->Data());
    ErrorCode err = ProcessCommand(cmd.get());
    if (code != nullptr)
        *code = err;
    return err == kSuccess ? cmd->GetResultList().At(0) : kInvalidUID;
}

// --- import providers of the host

bool StartsWith(const uint8_t* bytes, size_t length, const char* text)
{
    size_t n = strlen(text);
    return length >= n && memcmp(bytes, text, n) == 0;
}

class RasterProvider : public FactsProvider {
public:
    std::vector<std::string> FormatNames() const override { return {"PNG", "JPEG", "TIFF", "GIF", "BMP", "Photoshop"}; }
    bool TakesFacts(const ImageFacts& facts) const override { return facts.known && facts.formatClass != 0; }
};

class EPSProvider : public FactsProvider {
public:
    std::vector<std::string> FormatNames() const override { return {"EPS"}; }
    bool TakesFacts(const ImageFacts& facts) const override { return facts.eps; }
};

class PDFProvider : public ImportProvider {
public:
    std::vector<std::string> FormatNames() const override { return {"Adobe PDF"}; }
    int32_t CanImportThisStream(const uint8_t* bytes, size_t length) const override
    {
        return StartsWith(bytes, length, "%PDF-") ? kImportCan : kImportCannot;
    }
};

std::vector<ImportProvider*> HostProviders()
{
    static RasterProvider raster;
    static EPSProvider eps;
    static PDFProvider pdf;
    return {&raster, &eps, &pdf};
}

std::vector<ImportProvider*>& Providers()
{
    static std::vector<ImportProvider*> providers = HostProviders();
    return providers;
}

}  // namespace

void RegisterPictureCommands(CommandTable& registry)
{
    registry.Add(kCreateFrameCmdClass, &Make<CreateFrameCmd>);
    registry.Add(kPlaceFileCmdClass, &Make<PlaceFileCmd>);
    registry.Add(kReplaceCmdClass, &Make<ReplaceCmd>);
    registry.Add(kRelinkCmdClass, &Make<RelinkCmd>);
    registry.Add(kEmbedLinkCmdClass, &Make<EmbedLinkCmd>);
    registry.Add(kClearPictureCmdClass, &Make<ClearPictureCmd>);
}

std::vector<UID> LinksOfObject(const Database& db, UID object)
{
    std::vector<UID> links;
    if (const Object* o = db.Get(object))
        for (UID child : o->children)
            if (db.GetClass(child) == kLinkClass)
                links.push_back(child);
    return links;
}

UID PictureOfFrame(const Database& db, UID frame)
{
    const Object* f = db.Get(frame);
    if (f == nullptr || f->cls != kGraphicFrameClass || f->children.empty())
        return kInvalidUID;
    return db.GetClass(f->children.front()) == kImageClass ? f->children.front() : kInvalidUID;
}

UID LinkOfPicture(const Database& db, UID picture)
{
    // The first link child, found without listing them all: every box of a scan asks this.
    if (const Object* o = db.Get(picture))
        for (UID child : o->children)
            if (db.GetClass(child) == kLinkClass)
                return child;
    return kInvalidUID;
}

int32_t GetLinkState(const Database& db, UID link)
{
    const Object* l = db.Get(link);
    return l == nullptr || l->cls != kLinkClass ? -1 : l->linkState;
}

int32_t GetStoredState(const Database& db, UID link)
{
    const Object* l = db.Get(link);
    return l == nullptr || l->cls != kLinkClass ? -1 : l->embedded ? kStoredEmbedded : kStoredLinked;
}

bool FileModificationTime(const std::string& path, int64_t* nanoseconds)
{
    CountFileLookup();
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *nanoseconds = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

bool IsRegularFile(const std::string& path)
{
    CountFileLookup();
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void CountFileLookup()
{
    ++gFileLookups;
}

long RefreshLinks(Database& db)
{
    long changed = 0;
    std::vector<std::pair<UID, int32_t>> links;
    for (const auto& [uid, o] : db.Content().objects)
        if (o.cls == kLinkClass)
            links.push_back({uid, o.linkState});
    for (const auto& [uid, before] : links)
        if (RefreshLink(db, uid) != before)
            ++changed;
    return changed;
}

namespace {

// The link taken changeable (so that an open journal keeps it) for a refresh, which it counts;
// null for no link.
Object* LinkToRefresh(Database& db, UID link)
{
    Object* o = db.Get(link);
    if (o == nullptr || o->cls != kLinkClass)
        return nullptr;
    ++gLinkRefreshes;
    return o;
}

// The state of a linked file from a look at it, kept on the link.
int32_t KeepLookedState(Object& link, bool found, int64_t mtime)
{
    link.linkState = !found ? kLinkMissing : mtime != link.mtime ? kLinkModified : kLinkNormal;
    return link.linkState;
}

}  // namespace

int32_t RefreshLink(Database& db, UID link, LinkFolders* folders)
{
    // The link is taken before its file is looked at, and only its state is written after: a
    // status call leaves the process's address translations cold, and a scan asks this of
    // every link, so the object is not looked up again past the call. The look changes
    // nothing of the object.
    Object* o = LinkToRefresh(db, link);
    if (o == nullptr)
        return -1;
    if (o->embedded)
        return o->linkState;
    if (folders != nullptr && folders->FolderMissing(o->path))
        return KeepLookedState(*o, false, 0);
    int64_t mtime = 0;
    errno = 0;
    const bool found = FileModificationTime(o->path, &mtime);
    // A missing file has its folder looked at once for the run: only a folder that is not
    // there makes the folder's other files missing.
    if (!found && folders != nullptr && (errno == ENOENT || errno == ENOTDIR) && folders->KeepFolderOf(o->path))
        CountFileLookup();
    return KeepLookedState(*o, found, mtime);
}

int32_t RefreshLinkFromLook(Database& db, UID link, bool found, int64_t mtime)
{
    Object* o = LinkToRefresh(db, link);
    if (o == nullptr)
        return -1;
    return o->embedded ? o->linkState : KeepLookedState(*o, found, mtime);
}

ErrorCode RelinkLink(Database& db, UID link, const std::string& path, UID* newLink)
{
    ErrorCode err = kFailure;
    // The command takes the UTF-8 path handed to it: its text, which a relink made elsewhere
    // gives the path in, is not filled in (a relink pass relinks every box it finds).
    UID fresh = RunForResult(kRelinkCmdClass, db, {link}, [&](CommandData& d) { gHandedPath = {&d, &path}; }, &err);
    gHandedPath = HandedPath();
    if (newLink != nullptr)
        *newLink = fresh;
    return err;
}

ErrorCode RelinkLinkIfThere(Database& db, UID link, const std::string& path, UID* newLink, bool* notThere)
{
    if (notThere != nullptr)
        *notThere = false;
    if (db.GetClass(link) != kLinkClass)
        return RelinkLink(db, link, path, newLink);  // the command refuses it
    ReadFacts read;
    bool there = LookAtRelinkFile(path, &read);
    if (notThere != nullptr)
        *notThere = !there;
    if (!there) {
        if (newLink != nullptr)
            *newLink = kInvalidUID;
        return kFailure;
    }
    gHandedLook = {&path, &read};
    ErrorCode err = RelinkLink(db, link, path, newLink);
    gHandedLook = HandedLook();
    return err;
}

bool CanEmbedLink(const Database& db, UID link)
{
    const Object* l = db.Get(link);
    struct stat st;
    if (l != nullptr)
        CountFileLookup();
    return l != nullptr && l->cls == kLinkClass && !l->embedded && stat(l->path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           static_cast<uint64_t>(st.st_size) <= kMaxEmbedBytes;
}

ErrorCode EmbedLinks(Database& db, const std::vector<UID>& links)
{
    ErrorCode err = kFailure;
    RunForResult(kEmbedLinkCmdClass, db, links, [](CommandData&) {}, &err);
    return err;
}

UID CreateRectangleFrame(Database& db, UID parent, const PMRect& bounds)
{
    return RunForResult(kCreateFrameCmdClass, db, {}, [&](CommandData& d) {
        d.target = {&db, parent};
        d.rect = bounds;
    });
}

UID CreateTextFrame(Database& db, UID parent, const PMRect& bounds)
{
    return RunForResult(kCreateFrameCmdClass, db, {}, [&](CommandData& d) {
        d.target = {&db, parent};
        d.rect = bounds;
        d.mode = 1;
    });
}

UID PlaceFileInFrame(Database& db, const std::string& path, UID parent, const PMRect& bounds)
{
    // The command takes the UTF-8 path handed to it: its text, which a place made elsewhere
    // gives the path in, is not filled in (a disk search places every file it finds).
    const UID placed = RunForResult(kPlaceFileCmdClass, db, {}, [&](CommandData& d) {
        d.target = {&db, parent};
        d.rect = bounds;
        gHandedPath = {&d, &path};
    });
    gHandedPath = HandedPath();
    return placed;
}

ErrorCode ReplaceFrameContent(Database& db, UID target, UID source)
{
    ErrorCode err = kFailure;
    RunForResult(kReplaceCmdClass, db, {source}, [&](CommandData& d) { d.target = {&db, target}; }, &err);
    return err;
}

ErrorCode ClearPicture(Database& db, UID frame)
{
    if (!IsFrame(db, frame))
        return kFailure;
    UID picture = PictureOfFrame(db, frame);
    if (picture == kInvalidUID)
        return kSuccess;
    ErrorCode err = kFailure;
    RunForResult(kClearPictureCmdClass, db, {picture}, [](CommandData&) {}, &err);
    return err;
}

void PrefetchFileFacts(const std::string& path)
{
    gReadFacts.Prefetch(path);
}

void RememberFileFacts(const std::string& path, int64_t size, int64_t mtime, const ImageFacts& facts)
{
    RememberFacts(path, {size, mtime, KeptFacts(KeptFactValuesOf(facts)), facts.WidthInPoints(), facts.HeightInPoints()});
}

const std::vector<ImportProvider*>& ImportProviders()
{
    return Providers();
}

void AddImportProvider(ImportProvider* provider)
{
    if (provider != nullptr && std::find(Providers().begin(), Providers().end(), provider) == Providers().end())
        Providers().push_back(provider);
}

void RemoveImportProvider(ImportProvider* provider)
{
    auto& p = Providers();
    p.erase(std::remove(p.begin(), p.end(), provider), p.end());
}

void ResetImportProviders()
{
    Providers() = HostProviders();
}

bool HasImageReadFormat(const uint8_t* bytes, size_t length)
{
    ImageFacts f = ProbeImageBytes(bytes, length);
    return f.known && f.formatClass != 0;
}

bool CanImportFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    return ReadFileBytes(path, kMaxProbeBytes, bytes) && CanImportBytes(bytes, ProbeImageBytes(bytes.data(), bytes.size()));
}

}  // namespace lh

namespace lh_testing {

long LinkRefreshes()
{
    return lh::gLinkRefreshes;
}

void ResetLinkRefreshes()
{
    lh::gLinkRefreshes = 0;
}

void ForgetReadFacts()
{
    lh::gReadFacts.clear();
    lh::gReadFactsClockAhead = 0;
    lh::gReadFactsClockHeld = 0;
}

void HoldReadFactsClock()
{
    lh::gReadFactsClockHeld = 0;
    lh::gReadFactsClockHeld = lh::MonotonicNow() - lh::gReadFactsClockAhead;
}

void MoveReadFactsClockOn(long milliseconds)
{
    lh::gReadFactsClockAhead += static_cast<int64_t>(milliseconds) * 1000000;
}

long FileLookups()
{
    return lh::gFileLookups;
}

void ResetFileLookups()
{
    lh::gFileLookups = 0;
}

}  // namespace lh_testing
