// UB_LLArrayStream.cpp — the container's stream form: items written in list order with the end
// marker, and the bounded reader that rebuilds them.
#include "foundation/UB_LLArray.h"

#include <new>

#include "foundation/UB_LLResArray.h"
#include "foundation/ZIM_globale.h"

#include "QMExtensions.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

// A new item of the tag's kind at the end of owner, or null for a tag that is no item kind.
CX_LLTypeBase* NewItemForTag(CB_LLArray* owner, long tag)
{
    switch (tag) {
    case kZIMTag_Int16:
        return new (std::nothrow) CX_LLInt16(owner, 0L);
    case kZIMTag_Uint16:
        return new (std::nothrow) CX_LLUint16(owner, 0L);
    case kZIMTag_Int32:
        return new (std::nothrow) CX_LLInt32(owner, 0L);
    case kZIMTag_Uint32:
        return new (std::nothrow) CX_LLUint32(owner, 0L);
    case kZIMTag_CString:
        return new (std::nothrow) CX_LLCString(owner, 0L);
    case kZIMTag_CWString:
        return new (std::nothrow) CX_LLCWString(owner, 0L);
    case kZIMTag_ResArray:
        return new (std::nothrow) CX_LLResArray(owner, 0L);
    case kZIMTag_Array:
        return new (std::nothrow) CX_LLArray(owner, 0L);
    case kZIMTag_Blob:
        return new (std::nothrow) CX_LLStreamHandle(owner, 0L);
    case kZIMTag_XRect32:
        return new (std::nothrow) CX_LLXRect32(owner, 0L);
    case kZIMTag_XRectFix:
        return new (std::nothrow) CX_LLXRectFix(owner, 0L);
    default:
        return nullptr;
    }
}

bool IsItemTag(long tag)
{
    switch (tag) {
    case kZIMTag_Int16:
    case kZIMTag_Uint16:
    case kZIMTag_Int32:
    case kZIMTag_Uint32:
    case kZIMTag_CString:
    case kZIMTag_CWString:
    case kZIMTag_ResArray:
    case kZIMTag_Array:
    case kZIMTag_Blob:
    case kZIMTag_XRect32:
    case kZIMTag_XRectFix:
        return true;
    default:
        return false;
    }
}
}  // namespace

short CB_LLArray::WriteStream(CB_Stream& stream)
{
    for (CB_LLItem* item = GetFirst(); item != nullptr; item = item->GetNext()) {
        if (!static_cast<CX_LLTypeBase*>(item)->WriteStream(stream))
            return 0;
    }
    // The end marker's own result is not looked at: readers end at the end of the medium too.
    stream.WriteInt32(kZIMStream_EndOfArray);
    return 1;
}

namespace {

// The stream's unread bytes, read through without a call to the stream for each item; the
// stream's position follows them only where the stream reads on itself (nested arrays,
// blobs) and at the end.
struct UnreadWindow {
    explicit UnreadWindow(CB_Stream& s) : stream(s) { Take(); }
    void Take()
    {
        bytes = stream.UnreadBytes(count);
        start = stream.GetPos();
        used = 0;
    }
    // Moves the stream's position past the bytes read so far.
    void Settle()
    {
        if (used != 0)
            stream.SetPos(start + used);
        used = 0;
        start = stream.GetPos();
    }
    CB_Stream& stream;
    const unsigned char* bytes = nullptr;
    long count = 0;
    long start = 0;
    long used = 0;
};

// The next tag: 1 and the tag; 0 at the end of the medium (not an error: it ends the array);
// -1 when the medium ends inside the tag or the read fails (error register set).
short NextTag(UnreadWindow& window, long& tag)
{
    if (window.bytes == nullptr) {
        if (window.stream.EOS() < 1)
            return 0;
        return window.stream.ReadInt32(tag) ? 1 : -1;
    }
    const long left = window.count - window.used;
    if (left < 1)
        return 0;
    if (left < 4) {
        ZIM_SetError(kZIMErr_ReadBeyondEnd);
        return -1;
    }
    const unsigned char* p = window.bytes + window.used;
    tag = static_cast<long>(static_cast<int32_t>((static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
                                                 (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3])));
    window.used += 4;
    return 1;
}

// The item's value and identifier, from the window where the kind allows, else from the stream.
short ReadItem(UnreadWindow& window, CX_LLTypeBase* item)
{
    if (window.bytes != nullptr) {
        long taken = 0;
        const short read =
            item->ReadBytes(window.bytes + window.used, window.count - window.used, window.stream.GetFlags(), taken);
        window.used += taken;
        if (read != CX_LLTypeBase::kReadOnlyFromStream)
            return read;
        window.Settle();
        const short fromStream = item->ReadStream(window.stream);
        window.Take();
        return fromStream;
    }
    return item->ReadStream(window.stream);
}
}  // namespace

short CB_LLArray::ReadStream(CB_Stream& stream)
{
    if (!stream.BeginArrayRead())
        return 0;
    // The items read, and their texts, are cut from memory in the order they are read.
    const QMSmallSequentialSpan span;
    UnreadWindow window(stream);
    short result = 1;
    for (;;) {
        // The end of the medium ends the array, also without an end marker.
        long tag = 0;
        const short next = NextTag(window, tag);
        if (next <= 0) {
            result = next == 0 ? 1 : 0;
            break;
        }
        if (tag == kZIMStream_EndOfArray)
            break;
        if (!IsItemTag(tag)) {
            ZIM_SetError(kZIMErr_BadStream);
            result = 0;
            break;
        }
        CX_LLTypeBase* item = NewItemForTag(this, tag);
        if (item == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            result = 0;
            break;
        }
        // An item whose payload or identifier cannot be read completely is not kept: the
        // container holds only what the stream really carried.
        if (!ReadItem(window, item)) {
            delete item;
            result = 0;
            break;
        }
    }
    window.Settle();
    stream.EndArrayRead();
    return result;
}
