// UB_LLArrayCopy.cpp — deep copies of containers and items, all made through the stream form
// in a memory stream: the copy constructor, Set and the assignments, the copied array items,
// the copying adders, Clone and CloneLinkedElement.
#include "foundation/UB_LLArray.h"

#include <new>

#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

// The three process-wide stream flags belong to the streams that callers are about to make
// or read (the database router client sets them just before its exchange). A copy is our
// own business: while it runs its memory stream sees the flags cleared, and afterwards they
// are exactly as the caller left them.
class StreamFlagsKept {
public:
    StreamFlagsKept()
        : mPasswordVersion(gZIM_WriteStreamHeaderNeedPasswordVersion),
          mLastPassword(gZIM_LastStreamHeaderNeedPassword),
          mFlags(gZIM_StreamFlags)
    {
        gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
        gZIM_StreamFlags = 0;
    }
    ~StreamFlagsKept()
    {
        gZIM_WriteStreamHeaderNeedPasswordVersion = mPasswordVersion;
        gZIM_LastStreamHeaderNeedPassword = mLastPassword;
        gZIM_StreamFlags = mFlags;
    }
    StreamFlagsKept(const StreamFlagsKept&) = delete;
    StreamFlagsKept& operator=(const StreamFlagsKept&) = delete;

private:
    short mPasswordVersion;
    short mLastPassword;
    int32_t mFlags;
};

// src written into a memory stream: header, items, end marker. The snapshot is taken before
// the destination changes, so src may lie inside the destination (or be it).
class Snapshot {
public:
    explicit Snapshot(CB_LLArray* src)
    {
        if (src == nullptr || mStream.IsConstructFailed())
            return;
        mWritten = mStream.OpenWrite(nullptr) && src->WriteStream(mStream);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    bool Written() const { return mWritten; }

    // Appends the snapshot's items to the own list of dst: all of them, or none. A reader
    // that stops early (a nesting deeper than the reader follows, memory running out)
    // leaves its partial items in a scratch container, which is thrown away.
    bool ReadInto(CB_LLArray* dst)
    {
        if (!mWritten || dst == nullptr)
            return false;
        CB_LLArray scratch;
        if (!mStream.doOpenRead(nullptr) || !scratch.ReadStream(mStream))
            return false;
        while (CB_LLItem* item = scratch.GetFirst())
            item->AddThisAsLastItem(dst);
        return true;
    }

private:
    StreamFlagsKept mKept;  // made first: the stream below must not take the password version
    CStreamHandle mStream{0};
    bool mWritten = false;
};

// The memory stream of an item copy: the item's tag, value and ID, then a new unlinked
// item of the same kind read back from it.
template <class Item>
CX_LLTypeBase* CopyThroughStream(Item* item)
{
    StreamFlagsKept kept;
    CStreamHandle stream(0);
    if (stream.IsConstructFailed() || !stream.OpenWrite(nullptr) || !item->WriteStream(stream))
        return nullptr;
    long tag = 0;
    if (!stream.doOpenRead(nullptr) || !stream.ReadInt32(tag) || tag != item->GetType())
        return nullptr;
    Item* copy = new (std::nothrow) Item(stream);
    if (copy == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    if (copy->IsReadFailed()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

}  // namespace

CB_LLArray::CB_LLArray(CB_LLArray& src)
{
    Snapshot snapshot(&src);
    if (!snapshot.ReadInto(this))
        ZIM_FLAG_CONSTRUCT_FAILED(this);
}

void CB_LLArray::Set(CB_LLArray* src)
{
    // Copying a container onto itself would first delete what it is to copy.
    if (src == nullptr || src == this)
        return;
    Snapshot snapshot(src);
    CB_LLArray copy;
    if (!snapshot.ReadInto(&copy)) {
        ZIM_TraceFileLine(kSourceFile, __LINE__);
        return;  // a copy that cannot be made leaves the container as it was
    }
    while (CB_LLItem* item = GetFirst())
        DeleteOwnItem(static_cast<CX_LLTypeBase*>(item));
    while (CB_LLItem* item = copy.GetFirst())
        item->AddThisAsLastItem(this);
}

CB_LLArray& CB_LLArray::operator=(CB_LLArray& src)
{
    Set(&src);
    return *this;
}

CB_LLArray& CB_LLArray::operator=(CB_LLArray* src)
{
    Set(src);
    return *this;
}

CX_LLArray* CB_LLArray::GetCopyFromThis(CB_LLArray* src)
{
    Snapshot snapshot(src != nullptr ? src : this);
    if (!snapshot.Written())
        return nullptr;
    CX_LLArray* item = NewArrayItem(-1);
    if (item == nullptr)
        return nullptr;
    if (!snapshot.ReadInto(item->GetValue<CB_LLArray*>())) {
        delete item;
        return nullptr;
    }
    return item;
}

CX_LLArray* CB_LLArray::GetCopyFromThis(CX_LLArray* item)
{
    if (item == nullptr)
        return nullptr;
    CX_LLArray* copy = GetCopyFromThis(item->GetValue<CB_LLArray*>());
    if (copy != nullptr)
        copy->SetID(item->GetID());
    return copy;
}

CX_LLArray* CB_LLArray::GetCopyFromArray(long id, short create)
{
    CX_LLTypeBase* item = FindItem(id);
    if (item == nullptr)
        return create != 0 ? NewArrayItem(id) : nullptr;
    if (item->GetType() != kZIMTag_Array)
        return nullptr;
    return GetCopyFromThis(static_cast<CX_LLArray*>(item));
}

short CB_LLArray::AddThisArray(long id, CB_LLArray* src)
{
    if (src == nullptr)
        return 0;
    // The snapshot comes first: src may be the current target that the new array joins.
    Snapshot snapshot(src);
    CB_LLArray* nested = InsArray(id, 0);
    if (nested == nullptr)
        return 0;
    return snapshot.ReadInto(nested) ? 1 : 0;
}

short CB_LLArray::SetAsArray(long id, CB_LLArray* src)
{
    if (src == nullptr)
        return 0;
    // The snapshot comes first: src may be the very array that the deletion below ends.
    Snapshot snapshot(src);
    DeleteItem(id);
    CB_LLArray* nested = InsArray(id, 1);
    if (nested == nullptr)
        return 0;
    return snapshot.ReadInto(nested) ? 1 : 0;
}

CX_LLArray* Clone(CX_LLTypeBase* item)
{
    if (item == nullptr || item->GetType() != kZIMTag_Array)
        return nullptr;
    CX_LLArray* arrayItem = static_cast<CX_LLArray*>(item);
    CB_LLArray* nested = arrayItem->GetValue<CB_LLArray*>();
    return nested->GetCopyFromThis(arrayItem);
}

CX_LLTypeBase* CloneLinkedElement(CX_LLTypeBase* item)
{
    if (item == nullptr)
        return nullptr;
    switch (item->GetType()) {
    case kZIMTag_Array:
        return Clone(item);
    case kZIMTag_Int32:
        return CopyThroughStream(static_cast<CX_LLInt32*>(item));
    case kZIMTag_Uint32:
        return CopyThroughStream(static_cast<CX_LLUint32*>(item));
    case kZIMTag_CString:
        return CopyThroughStream(static_cast<CX_LLCString*>(item));
    case kZIMTag_CWString:
        return CopyThroughStream(static_cast<CX_LLCWString*>(item));
    case kZIMTag_Blob:
        return CopyThroughStream(static_cast<CX_LLStreamHandle*>(item));
    default:
        // int16, uint16, named sub-arrays and rectangles have no such copy.
        return nullptr;
    }
}
