// UB_LLArray.cpp — the typed, keyed container: construction, the current-target stack, adding,
// replacing, typed getters and deleting. Wide text is in UB_LLArrayWide.cpp, GetValue and the
// text conversions in UB_LLArrayConvert.cpp, streams and files in UB_LLArrayStream.cpp and
// UB_LLArrayFile.cpp.
#include "foundation/UB_LLArray.h"

#include <algorithm>
#include <new>

#include "foundation/UB_LLResArray.h"
#include "foundation/UStack.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

// Record type of the saved targets on the sub-list stack.
constexpr unsigned long kTargetRecordType = 0;

char gEmptyText[1] = {0};

// The array an item holds, or null for the other kinds.
CB_LLArray* ArrayOf(CX_LLTypeBase* item)
{
    if (item->GetType() == kZIMTag_Array)
        return static_cast<CX_LLArray*>(item)->GetValue<CB_LLArray*>();
    if (item->GetType() == kZIMTag_ResArray)
        return static_cast<CX_LLResArray*>(item)->GetValue<CB_LLResArray*>();
    return nullptr;
}

// True when a is root or one of the arrays nested (at any depth) in root's items.
bool HoldsArray(CB_LLArray* root, CB_LLArray* a)
{
    if (root == a)
        return true;
    for (CB_LLItem* item = root->GetFirst(); item != nullptr; item = item->GetNext()) {
        CB_LLArray* nested = ArrayOf(static_cast<CX_LLTypeBase*>(item));
        if (nested != nullptr && HoldsArray(nested, a))
            return true;
    }
    return false;
}

}  // namespace

CB_LLArray::CB_LLArray() = default;

CB_LLArray::CB_LLArray(long) {}

CB_LLArray::CB_LLArray(CB_Stream& stream)
{
    ReadStream(stream);
}

CB_LLArray::~CB_LLArray()
{
    if (mSubLists != nullptr) {
        mSubLists->Free();  // a CStack leaves its block alive when it ends
        delete mSubLists;
        mSubLists = nullptr;
    }
    mTarget = this;
    // The items hold values, texts, blocks and arrays of their own, none of which looks at
    // this array as it goes.
    DeleteUnwatchedElements();
}

// --- Current target --------------------------------------------------------------------------

short CB_LLArray::PushSubList(CB_LLArray* a)
{
    if (a == nullptr)
        return 0;
    if (mSubLists == nullptr) {
        short ok = 0;
        // One record per saved target, pointer-sized on every machine.
        mSubLists = new (std::nothrow) CStack(kTargetRecordType, static_cast<long>(sizeof(CB_LLArray*)), ok);
        if (mSubLists == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            return 0;
        }
        if (!ok) {
            delete mSubLists;
            mSubLists = nullptr;
            return 0;
        }
    }
    CB_LLArray* saved = mTarget;
    short ok = 0;
    mSubLists->Push(&saved, static_cast<long>(sizeof saved), kTargetRecordType, ok);
    if (!ok)
        return 0;
    mTarget = a;
    return 1;
}

short CB_LLArray::PopSubList()
{
    if (mSubLists == nullptr || mSubLists->StackEmpty()) {
        mTarget = this;
        return 0;
    }
    CB_LLArray* saved = this;
    unsigned long type = 0;
    short found = 0;
    mSubLists->Pop(&saved, type, found);
    mTarget = found ? saved : this;
    return found ? 1 : 0;
}

short CB_LLArray::AddEndArray()
{
    return PopSubList();
}

void CB_LLArray::ForgetTargetsIn(CX_LLTypeBase* item)
{
    // Deleting an array that is the current target, or that a saved target lies in, would
    // leave the stack pointing at freed arrays: the next add would write into freed memory.
    // The container then falls back to itself as the target, with an empty stack.
    if (mTarget == this && (mSubLists == nullptr || mSubLists->StackEmpty()))
        return;
    CB_LLArray* nested = ArrayOf(item);
    if (nested == nullptr)
        return;
    bool hit = HoldsArray(nested, mTarget);
    if (!hit && mSubLists != nullptr) {
        unsigned long type = 0;
        short restart = 1;
        CB_LLArray* saved = nullptr;
        while (!hit && mSubLists->ReadNext(&saved, type, static_cast<long>(sizeof saved), restart))
            hit = saved != nullptr && HoldsArray(nested, saved);
    }
    if (!hit)
        return;
    while (PopSubList() != 0) {
    }
    mTarget = this;
}

// --- Finding ---------------------------------------------------------------------------------

CX_LLTypeBase* CB_LLArray::FindItem(long id)
{
    // A plain walk over the links: the list's cursor, and any iteration in progress, stay.
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (typed->KeyID() == id)
            return typed;
    }
    return nullptr;
}

void CB_LLArray::FindFirstItemsOf(const long* ids, long count, CX_LLTypeBase** found)
{
    if (ids == nullptr || found == nullptr || count <= 0)
        return;
    std::fill(found, found + count, nullptr);
    long left = count;   // IDs still without their first item
    for (CB_LLItem* item = GetFirst(); item != nullptr && left > 0; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        const long* at = std::lower_bound(ids, ids + count, typed->KeyID());
        if (at != ids + count && *at == typed->KeyID() && found[at - ids] == nullptr) {
            found[at - ids] = typed;
            --left;
        }
    }
}

CX_LLTypeBase* CB_LLArray::GetItem(long id)
{
    return FindItem(id);
}

CX_LLTypeBase* CB_LLArray::GetItem(long id, long tag)
{
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (typed->KeyID() == id && typed->GetType() == tag)
            return typed;
    }
    return nullptr;
}

// --- Adding ----------------------------------------------------------------------------------

template <class Item>
Item* CB_LLArray::NewTargetItem(long id)
{
    Item* item = new (std::nothrow) Item(mTarget, id);
    if (item == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return item;
}

short CB_LLArray::AddInt16(long id, short value)
{
    CX_LLInt16* item = NewTargetItem<CX_LLInt16>(id);
    if (item == nullptr)
        return 0;
    item->GetPayload()->Get()->Set(value);
    return 1;
}

short CB_LLArray::AddUint16(long id, unsigned short value)
{
    CX_LLUint16* item = NewTargetItem<CX_LLUint16>(id);
    if (item == nullptr)
        return 0;
    item->GetPayload()->Get()->Set(value);
    return 1;
}

short CB_LLArray::AddInt32(long id, long value)
{
    CX_LLInt32* item = NewTargetItem<CX_LLInt32>(id);
    if (item == nullptr)
        return 0;
    item->GetPayload()->Get()->Set(value);
    return 1;
}

short CB_LLArray::AddUint32(long id, unsigned long value)
{
    CX_LLUint32* item = NewTargetItem<CX_LLUint32>(id);
    if (item == nullptr)
        return 0;
    item->GetPayload()->Get()->Set(value);
    return 1;
}

CString* CB_LLArray::InsCString(long id, char* text)
{
    CX_LLCString* item = NewTargetItem<CX_LLCString>(id);
    if (item == nullptr)
        return nullptr;
    CString* s = item->GetPayload()->Get();
    if (s->IsConstructFailed() || (text != nullptr && s->Set(text) != 0)) {
        delete item;
        return nullptr;
    }
    return s;
}

CStreamHandle* CB_LLArray::InsCStreamHandle(long id, COS_Handle& bytes)
{
    CX_LLStreamHandle* item = NewTargetItem<CX_LLStreamHandle>(id);
    if (item == nullptr)
        return nullptr;
    CStreamHandle* blob = item->GetPayload()->Get();
    if (!blob->Set(bytes)) {
        delete item;
        return nullptr;
    }
    return blob;
}

COS_Handle* CB_LLArray::AddCOS_Handle(long id, COS_Handle& bytes)
{
    CStreamHandle* blob = InsCStreamHandle(id, bytes);
    return blob != nullptr ? static_cast<COS_Handle*>(blob) : nullptr;
}

CX_Rect<long>* CB_LLArray::InsXRect32(long id, long top, long left, long bottom, long right)
{
    CX_LLXRect32* item = NewTargetItem<CX_LLXRect32>(id);
    if (item == nullptr)
        return nullptr;
    CX_Rect<long>* r = item->GetPayload()->Get();
    r->Set(top, left, bottom, right);
    return r;
}

CX_Rect<long>* CB_LLArray::InsXRectFix(long id, long top, long left, long bottom, long right)
{
    CX_LLXRectFix* item = NewTargetItem<CX_LLXRectFix>(id);
    if (item == nullptr)
        return nullptr;
    CX_Rect<long>* r = item->GetPayload()->Get();
    r->Set(top, left, bottom, right);
    return r;
}

CB_LLArray* CB_LLArray::InsArray(long id, short push)
{
    CX_LLArray* item = NewTargetItem<CX_LLArray>(id);
    if (item == nullptr)
        return nullptr;
    CB_LLArray* a = item->GetValue<CB_LLArray*>();
    if (push != 0 && !PushSubList(a)) {
        // A push that cannot be made would send the caller's next items to the wrong list.
        delete item;
        return nullptr;
    }
    return a;
}

CB_LLResArray* CB_LLArray::InsResArray(long id, long type, char* name)
{
    CX_LLResArray* item = NewTargetItem<CX_LLResArray>(id);
    if (item == nullptr)
        return nullptr;
    CB_LLResArray* a = item->GetValue<CB_LLResArray*>();
    a->SetResType(type);
    if (a->GetName().IsConstructFailed() || (name != nullptr && a->GetName().Set(name) != 0) || !PushSubList(a)) {
        delete item;
        return nullptr;
    }
    return a;
}

// The first nested array with the ID, passing over items of other kinds that share it (a
// damaged file can hold a number where an array belongs).
CB_LLArray* CB_LLArray::FindArray(long id)
{
    CX_LLTypeBase* item = GetItem(id, CX_SArray::kTag);
    return item != nullptr ? static_cast<CX_LLType<CX_SArray>*>(item)->GetPayload()->Get() : nullptr;
}

CB_LLArray* CB_LLArray::InsArrayOnlyIfNotExist(long id)
{
    // An array behind another item of the ID is the one asked for: adding one more for every
    // call would grow the list without end and hide what the array holds.
    if (CB_LLArray* array = FindArray(id))
        return array;
    return InsArray(id, 0);
}

CB_LLArray* CB_LLArray::GetArray(long id)
{
    return InsArrayOnlyIfNotExist(id);
}

CX_LLArray* CB_LLArray::NewArrayItem(long id)
{
    CX_LLArray* item = new (std::nothrow) CX_LLArray(id);
    if (item == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
    return item;
}

short CB_LLArray::AddToArray(CX_LLTypeBase* item)
{
    if (item == nullptr)
        return 0;
    item->AddThisAsLastItem(this);
    return 1;
}

short CB_LLArray::AddToArray(CX_LLTypeBase* item, long id)
{
    if (item == nullptr)
        return 0;
    item->SetID(id);
    return AddToArray(item);
}

// --- Replacing -------------------------------------------------------------------------------

short CB_LLArray::SetWithInt32(long id, long value)
{
    // While a nested array is pushed the old item goes from this list and the new one into
    // the pushed array: callers rely on this move.
    CX_LLTypeBase* old = FindItem(id);
    if (old != nullptr && old->GetType() == kZIMTag_Int32) {
        // A number takes the new value and moves to where a new item would stand: the list
        // ends as after deleting it and adding another, without making one.
        static_cast<CX_LLInt32*>(old)->GetPayload()->Get()->Set(value);
        return AddToTarget(old);
    }
    if (old != nullptr)
        DeleteOwnItem(old);
    return AddInt32(id, value);
}

short CB_LLArray::SetWithCString(long id, CString& text)
{
    return SetWithCString(id, text.Get());
}

short CB_LLArray::SetWithCString(long id, char* text)
{
    if (text == nullptr)
        text = gEmptyText;
    CX_LLTypeBase* old = FindItem(id);
    if (old != nullptr && old->GetType() == kZIMTag_CString) {
        // A text takes the new text in its own storage and moves to where a new item would
        // stand, as SetWithInt32 does: no item, copy or storage is made when the text fits.
        // Setting handles a text that is, or lies in, the item's own. When the storage cannot
        // grow the item keeps its old text.
        if (static_cast<CX_LLCString*>(old)->GetPayload()->Get()->Set(text) != 0)
            return 0;
        return AddToTarget(old);
    }
    if (old == nullptr)
        return InsCString(id, text) != nullptr ? 1 : 0;
    // The text may lie in the item to be deleted: that item goes only after the new one
    // has taken the text, which saves a copy. The target stack lets go of it first, so the
    // new item never lands inside it.
    ForgetTargetsIn(old);
    const bool made = InsCString(id, text) != nullptr;
    DeleteOwnItem(old);
    return made ? 1 : 0;
}

short CB_LLArray::SetCOS_Handle(long id, COS_Handle& bytes)
{
    // The bytes may be the blob about to be deleted: copy them first.
    CTmpHandle copy;
    if (bytes.Get_OS_Handle() != nullptr && !copy.SetBytes(bytes))
        return 0;
    DeleteItem(id);
    return InsCStreamHandle(id, copy) != nullptr ? 1 : 0;
}

short CB_LLArray::SetXRect32(long id, long top, long left, long bottom, long right)
{
    DeleteItem(id);
    return InsXRect32(id, top, left, bottom, right) != nullptr ? 1 : 0;
}

CX_LLTypeBase* CB_LLArray::ReplaceItem(long id, CX_LLTypeBase* item, short deleteOld)
{
    if (item == nullptr)
        return nullptr;
    CX_LLTypeBase* old = FindItem(id);
    if (old == nullptr || old == item) {
        if (old == nullptr)
            AddToArray(item);
        return nullptr;
    }
    // item may still stand in a list; it leaves it first, so the swap leaves old unlinked.
    item->RemoveFromLinkedList();
    old->Swap(item);
    if (deleteOld == 0)
        return old;
    ForgetTargetsIn(old);
    delete old;
    return nullptr;
}

// --- Reading ---------------------------------------------------------------------------------

CX_SInt16* CB_LLArray::GetAsSInt16(long id)
{
    return FindPayload<CX_SInt16>(id);
}

CX_SUint16* CB_LLArray::GetAsUint16(long id)
{
    return FindPayload<CX_SUint16>(id);
}

CX_SInt32* CB_LLArray::GetAsInt32(long id)
{
    return FindPayload<CX_SInt32>(id);
}

CX_SUint32* CB_LLArray::GetAsUint32(long id)
{
    return FindPayload<CX_SUint32>(id);
}

short CB_LLArray::GetAsInt16(long id, short& out)
{
    // A missing item answers 0: callers test the result, and 1 would let them take the
    // untouched out value for a stored one.
    CX_SInt16* payload = FindPayload<CX_SInt16>(id);
    if (payload == nullptr)
        return 0;
    out = payload->Get()->Get();
    return 1;
}

CX_SCString* CB_LLArray::GetAsSCString(long id)
{
    return FindPayload<CX_SCString>(id);
}

CString* CB_LLArray::GetAsCString(long id)
{
    CX_SCString* payload = FindPayload<CX_SCString>(id);
    return payload != nullptr ? payload->Get() : nullptr;
}

short CB_LLArray::GetAsCString(long id, CString& out)
{
    CString* s = GetAsCString(id);
    if (s == nullptr)
        return 0;
    if (s == &out)
        return 1;
    return out.Set(s->Get()) == 0 ? 1 : 0;
}

char* CB_LLArray::GetAsChar(long id)
{
    CString* s = GetAsCString(id);
    if (s == nullptr || s->Get() == nullptr) {
        gEmptyText[0] = 0;  // a caller may have written into it
        return gEmptyText;
    }
    return s->Get();
}

CX_SStreamHandle* CB_LLArray::GetAsCStreamHandle(long id)
{
    return FindPayload<CX_SStreamHandle>(id);
}

short CB_LLArray::GetAsCOS_Handle(long id, COS_Handle& out)
{
    CX_SStreamHandle* payload = FindPayload<CX_SStreamHandle>(id);
    if (payload == nullptr)
        return 0;
    CStreamHandle* blob = payload->Get();
    if (static_cast<COS_Handle*>(blob) == &out)
        return 1;
    long size = blob->Get_OS_Handle() != nullptr ? blob->GetSize() : 0;
    if (size == 0)
        return out.SetBytes(nullptr, 0, 0);  // an empty blob copies as an empty block
    short wasLocked = blob->IsLocked();
    char* p = blob->Lock();
    short ok = p != nullptr ? out.SetBytes(p, size, 0) : 0;
    if (!wasLocked)
        blob->Unlock();
    return ok;
}

CX_SXRect32* CB_LLArray::GetAsXRect32(long id)
{
    return FindPayload<CX_SXRect32>(id);
}

CX_SXRectFix* CB_LLArray::GetAsXRectFix(long id)
{
    return FindPayload<CX_SXRectFix>(id);
}

short CB_LLArray::GetXRect32(long id, long& top, long& left, long& bottom, long& right)
{
    CX_SXRect32* payload = FindPayload<CX_SXRect32>(id);
    if (payload == nullptr)
        return 0;
    payload->Get()->Get(top, left, bottom, right);
    return 1;
}

CX_SArray* CB_LLArray::GetSAsArray(long id)
{
    return FindPayload<CX_SArray>(id);
}

CB_LLArray* CB_LLArray::GetAsArray(long id)
{
    return FindArray(id);
}

CX_SResArray* CB_LLArray::GetAsResArray(long id)
{
    return FindPayload<CX_SResArray>(id);
}

short CB_LLArray::GetAndPushArray(long id)
{
    CB_LLArray* a = GetAsArray(id);
    if (a == nullptr)
        return 0;
    return PushSubList(a);
}

// --- Deleting --------------------------------------------------------------------------------

void CB_LLArray::DeleteOwnItem(CX_LLTypeBase* item)
{
    ForgetTargetsIn(item);
    delete item;  // unlinks itself; a cursor on it moves on to its successor
}

short CB_LLArray::DeleteItem(long id)
{
    CX_LLTypeBase* item = FindItem(id);
    if (item == nullptr)
        return 0;
    DeleteOwnItem(item);
    return 1;
}

short CB_LLArray::DeleteItem(long id, long tag)
{
    CX_LLTypeBase* item = GetItem(id, tag);
    if (item == nullptr)
        return 0;
    DeleteOwnItem(item);
    return 1;
}

short CB_LLArray::DeleteAllItems(long id)
{
    return DeleteAllItemsOf(&id, 1);
}

void CB_LLArray::TakeAllItemsOf(const long* ids, long count, CX_LLTypeBase** firsts)
{
    if (ids == nullptr || firsts == nullptr || count <= 0)
        return;
    std::fill(firsts, firsts + count, nullptr);
    for (CB_LLItem* item = GetFirst(); item != nullptr;) {
        CB_LLItem* next = item->GetNext();
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        const long* at = std::lower_bound(ids, ids + count, typed->GetID());
        if (at != ids + count && *at == typed->GetID()) {
            if (firsts[at - ids] == nullptr) {
                ForgetTargetsIn(typed);  // it leaves the list as a deleted item would
                typed->RemoveFromLinkedList();
                firsts[at - ids] = typed;
            } else {
                DeleteOwnItem(typed);
            }
        }
        item = next;
    }
}

short CB_LLArray::AddToTarget(CX_LLTypeBase* item)
{
    if (item == nullptr)
        return 0;
    item->AddThisAsLastItem(mTarget);
    return 1;
}

short CB_LLArray::DeleteAllItemsOf(const long* ids, long count)
{
    if (ids == nullptr || count <= 0)
        return 1;
    // One walk over the list, the successor taken before an item goes: starting again from
    // the first item after each deletion made a long list cost its length once per match,
    // and a walk for each ID its length once per ID.
    for (CB_LLItem* item = GetFirst(); item != nullptr;) {
        CB_LLItem* next = item->GetNext();
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        if (std::binary_search(ids, ids + count, typed->GetID()))
            DeleteOwnItem(typed);
        item = next;
    }
    return 1;
}
