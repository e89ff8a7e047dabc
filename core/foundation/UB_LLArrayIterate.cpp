// UB_LLArrayIterate.cpp — walking a container: the cursor-based iteration over items, nested
// arrays and named sub-arrays, counting a tree, finding and deleting the item of a nested
// array, and finding a nested array by one of its texts.
#include "foundation/UB_LLArray.h"

#include <cstring>

#include "foundation/UB_LLResArray.h"

namespace {

CX_LLTypeBase* Typed(CB_LLItem* item)
{
    return static_cast<CX_LLTypeBase*>(item);
}

CB_LLArray* NestedArrayOf(CX_LLTypeBase* item)
{
    return static_cast<CX_LLArray*>(item)->GetValue<CB_LLArray*>();
}

}  // namespace

short CB_LLArray::NextName(long& id, long* tag)
{
    CB_LLItem* item = NextItem();
    if (item == nullptr)
        return 0;
    id = Typed(item)->GetID();
    if (tag != nullptr)
        *tag = Typed(item)->GetType();
    return 1;
}

CX_LLArray* CB_LLArray::NextArray(long id, long* found)
{
    for (CB_LLItem* item = NextItem(); item != nullptr; item = NextItem()) {
        CX_LLTypeBase* typed = Typed(item);
        if (typed->GetType() != kZIMTag_Array || (id != 0 && typed->GetID() != id))
            continue;
        if (found != nullptr)
            *found = typed->GetID();
        return static_cast<CX_LLArray*>(typed);
    }
    return nullptr;
}

CB_LLArray* CB_LLArray::NextCB_LLArray(long id, long* found)
{
    CX_LLArray* item = NextArray(id, found);
    return item != nullptr ? item->GetValue<CB_LLArray*>() : nullptr;
}

CX_LLResArray* CB_LLArray::NextResArray()
{
    for (CB_LLItem* item = NextItem(); item != nullptr; item = NextItem()) {
        if (Typed(item)->GetType() == kZIMTag_ResArray)
            return static_cast<CX_LLResArray*>(item);
    }
    return nullptr;
}

// The searches below walk the links themselves instead of the list cursor, so an iteration
// the caller has in progress is not disturbed.

long CB_LLArray::CountItems()
{
    long count = 0;
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        ++count;
        if (Typed(item)->GetType() == kZIMTag_Array)
            count += NestedArrayOf(Typed(item))->CountItems();
    }
    return count;
}

CX_LLArray* CB_LLArray::FindCX_LLTypeToArray(CB_LLArray* a)
{
    if (a == nullptr)
        return nullptr;
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        if (Typed(item)->GetType() == kZIMTag_Array && NestedArrayOf(Typed(item)) == a)
            return static_cast<CX_LLArray*>(item);
    }
    return nullptr;
}

short CB_LLArray::DeleteCB_LLArray(CB_LLArray* a)
{
    // An array object belongs to one item only, so there is at most one to delete.
    CX_LLArray* item = FindCX_LLTypeToArray(a);
    if (item != nullptr)
        DeleteOwnItem(item);  // keeps the target stack off the array that ends
    return 0;
}

CB_LLArray* FindArrayWithString(long key, char* text, CB_LLArray* list, long id)
{
    if (list == nullptr || text == nullptr)
        return nullptr;
    list->SetupNextItem();
    for (CB_LLArray* a = list->NextCB_LLArray(id, nullptr); a != nullptr; a = list->NextCB_LLArray(id, nullptr)) {
        CString* s = a->GetAsCString(key);
        if (s != nullptr && s->Get() != nullptr && strcmp(s->Get(), text) == 0)
            return a;
    }
    return nullptr;
}
