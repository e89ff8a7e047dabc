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

short CB_LLArray::ReadStream(CB_Stream& stream)
{
    if (!stream.BeginArrayRead())
        return 0;
    // The items read, and their texts, are cut from memory in the order they are read.
    struct SequentialSpan {
        SequentialSpan() { QMSmallSequentialBegin(); }
        ~SequentialSpan() { QMSmallSequentialEnd(); }
    } span;
    short result = 1;
    for (;;) {
        // The end of the medium ends the array, also without an end marker.
        if (stream.EOS() < 1)
            break;
        long tag = 0;
        if (!stream.ReadInt32(tag)) {
            result = 0;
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
        if (!item->ReadStream(stream)) {
            delete item;
            result = 0;
            break;
        }
    }
    stream.EndArrayRead();
    return result;
}
