// UDatabase.cpp — Database: the object table, UIDs, extension data and the handle registry.
#include "layouthost/LHDatabase.h"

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

}  // namespace

Database::Database()
{
    mContent.objects[kRootUID].cls = kDocumentClass;
    mHandle = NextHandle();
    HandleRegistry()[mHandle] = this;
}

Database::~Database()
{
    HandleRegistry().erase(mHandle);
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
    while (mContent.objects.count(mContent.nextUID) != 0) {
        if (mContent.nextUID == INT32_MAX)
            return kInvalidUID;
        ++mContent.nextUID;
    }
    UID uid = mContent.nextUID;
    if (uid < INT32_MAX)
        ++mContent.nextUID;
    Touch(uid);
    mContent.objects[uid].cls = cls;
    return uid;
}

ErrorCode Database::NewUIDAt(UID uid, ClassID cls)
{
    if (uid <= 0 || Exists(uid) || ObjectCount() >= kMaxObjects)
        return kFailure;
    Touch(uid);
    mContent.objects[uid].cls = cls;
    if (uid >= mContent.nextUID && uid < INT32_MAX)
        mContent.nextUID = uid + 1;
    return kSuccess;
}

void Database::SetNextUID(UID uid)
{
    UID highest = mContent.objects.empty() ? 0 : mContent.objects.rbegin()->first;
    if (highest < INT32_MAX && uid <= highest)
        uid = highest + 1;
    mContent.nextUID = uid;
}

bool Database::Exists(UID uid) const
{
    return uid != kInvalidUID && mContent.objects.count(uid) != 0;
}

ClassID Database::GetClass(UID uid) const
{
    const Object* o = Get(uid);
    return o == nullptr ? kInvalidClass : o->cls;
}

ErrorCode Database::Delete(UID uid)
{
    if (uid == kRootUID || !Exists(uid))
        return kFailure;
    Touch(uid);
    mContent.objects.erase(uid);
    mContent.dirty = true;
    return kSuccess;
}

Object* Database::Get(UID uid)
{
    auto it = mContent.objects.find(uid);
    if (it == mContent.objects.end())
        return nullptr;
    // Whoever asks for a changeable object may change it.
    Touch(uid);
    return &it->second;
}

void Database::Touch(UID uid)
{
    if (mJournals.empty())
        return;
    Journal& top = mJournals.back();
    if (top.before.count(uid) != 0)
        return;
    auto it = mContent.objects.find(uid);
    top.before.emplace(uid, it == mContent.objects.end() ? std::nullopt : std::optional<Object>(it->second));
}

void Database::BeginJournal()
{
    Journal journal;
    journal.root = mContent.root;
    journal.nextUID = mContent.nextUID;
    journal.dirty = mContent.dirty;
    mJournals.push_back(std::move(journal));
}

void Database::EndJournal()
{
    if (mJournals.empty())
        return;
    Journal done = std::move(mJournals.back());
    mJournals.pop_back();
    if (mJournals.empty()) {
        // The outermost journal is one step of the undo history.
        UndoStep step;
        for (auto& [uid, object] : done.before) {
            auto now = mContent.objects.find(uid);
            std::optional<Object> after = now == mContent.objects.end() ? std::nullopt : std::optional<Object>(now->second);
            if (after == object)
                continue;  // asked for, never changed
            step.after.emplace(uid, std::move(after));
            step.before.emplace(uid, std::move(object));
        }
        if (step.before.empty() && done.root == mContent.root)
            return;
        step.rootBefore = std::move(done.root);
        step.rootAfter = mContent.root;
        step.nextBefore = done.nextUID;
        step.nextAfter = mContent.nextUID;
        mUndo.push_back(std::move(step));
        if (static_cast<long>(mUndo.size()) > kMaxUndoSteps)
            mUndo.pop_front();
        mRedo.clear();
        return;
    }
    // The journal around it keeps the older state where it has none of its own.
    for (auto& [uid, object] : done.before)
        mJournals.back().before.emplace(uid, std::move(object));
}

void Database::RollBackJournal()
{
    if (mJournals.empty())
        return;
    Journal journal = std::move(mJournals.back());
    mJournals.pop_back();
    for (auto& [uid, object] : journal.before) {
        if (object)
            mContent.objects[uid] = std::move(*object);
        else
            mContent.objects.erase(uid);
    }
    mContent.root = std::move(journal.root);
    mContent.nextUID = journal.nextUID;
    mContent.dirty = journal.dirty;
}

void Database::Apply(const std::map<UID, std::optional<Object>>& objects, const DocumentRoot& root, UID next)
{
    for (const auto& [uid, object] : objects) {
        if (object)
            mContent.objects[uid] = *object;
        else
            mContent.objects.erase(uid);
    }
    mContent.root = root;
    mContent.nextUID = next;
    mContent.dirty = true;
}

ErrorCode Database::TakeStep(std::deque<UndoStep>& from, std::deque<UndoStep>& to, bool undo)
{
    if (from.empty() || !mJournals.empty())
        return kFailure;
    UndoStep step = std::move(from.back());
    from.pop_back();
    if (undo)
        Apply(step.before, step.rootBefore, step.nextBefore);
    else
        Apply(step.after, step.rootAfter, step.nextAfter);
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

const Object* Database::Get(UID uid) const
{
    auto it = mContent.objects.find(uid);
    return it == mContent.objects.end() ? nullptr : &it->second;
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
