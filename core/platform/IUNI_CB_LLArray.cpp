// IUNI_CB_LLArray.cpp — the container service object: every slot works on the container it is
// given or on the object's own one, with the handle and text conversions of the interface.
#include "platform/IUNI_CB_LLArray.h"

#include <cstdint>
#include <cstring>
#include <new>
#include <typeinfo>

#include "IOS_Handle.h"
#include "IOS_String.h"
#include "IOS_WString.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_globale.h"
#include "platform/IUNI_Handle.h"

namespace {
const char* const kSourceFile = "zim3/Zim/Interfaces/IUNI_CB_LLArray";
}  // namespace

IUNI_CB_LLArray::IUNI_CB_LLArray() : mArray(new (std::nothrow) CB_LLArray())
{
    if (mArray == nullptr)
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
}

IUNI_CB_LLArray::~IUNI_CB_LLArray()
{
    if (mOwns)
        delete mArray;
}

void IUNI_CB_LLArray::Release()
{
    delete this;
}

void IUNI_CB_LLArray::SetCB_LLArrayPtr(CB_LLArray* array)
{
    if (mOwns)
        delete mArray;
    mArray = array;
    mOwns = 0;
}

void IUNI_CB_LLArray::FreeCB_LLArrayPtr()
{
    if (mOwns)
        delete mArray;
    mArray = nullptr;
}

// The caller's container, or the object's own one (null when it has none).
CB_LLArray* IUNI_CB_LLArray::Target(void* array)
{
    return array != nullptr ? static_cast<CB_LLArray*>(array) : mArray;
}

void* IUNI_CB_LLArray::InsArray(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->InsArray(id, 0) : nullptr;
}

void* IUNI_CB_LLArray::GetAsArray(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->GetAsArray(id) : nullptr;
}

void* IUNI_CB_LLArray::GetArray(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->GetArray(id) : nullptr;
}

long IUNI_CB_LLArray::GetValueInt32(void* array, long id, long defaultValue)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->GetValue<long>(id, defaultValue) : defaultValue;
}

short IUNI_CB_LLArray::SetValueInt32(void* array, long id, long value)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->SetWithInt32(id, value) : 0;
}

short IUNI_CB_LLArray::SetWithCWString(void* array, long id, unsigned short* text)
{
    CB_LLArray* a = Target(array);
    if (a == nullptr)
        return 0;
    // A text item of the ID that holds the same text only moves to where the set would move
    // it: a host that answers box after box into one answer writes most sizes unchanged.
    if (text != nullptr) {
        CX_LLTypeBase* old = a->GetItem(id);
        if (old != nullptr && old->GetType() == kZIMTag_CWString) {
            const unsigned short* held = static_cast<CX_LLCWString*>(old)->GetPayload()->Get()->Get();
            long i = 0;
            while (held != nullptr && held[i] == text[i] && text[i] != 0)
                ++i;
            if (held != nullptr && held[i] == text[i])
                return a->AddToTarget(old);
        }
    }
    return a->SetWithCWString(id, text);
}

short IUNI_CB_LLArray::GetAsCWString(void* array, long id, IOS_WString* out)
{
    if (out == nullptr)
        return 0;
    out->SetNil();
    CB_LLArray* a = Target(array);
    CWString* text = a != nullptr ? a->GetAsCWString(id) : nullptr;
    if (text == nullptr)
        return 0;
    out->Set(text->Get(), -1);
    return 1;
}

short IUNI_CB_LLArray::GetAsCString(void* array, long id, IOS_String* out)
{
    if (out == nullptr)
        return 0;
    out->SetNil();
    CB_LLArray* a = Target(array);
    CString* text = a != nullptr ? a->GetAsCString(id) : nullptr;
    if (text == nullptr)
        return 0;
    out->Set(text->Get());
    return 1;
}

short IUNI_CB_LLArray::SetIOS_Handle(void* array, long id, IOS_Handle* data)
{
    CB_LLArray* a = Target(array);
    if (a == nullptr)
        return 0;
    // The framework's own handle object goes straight into the new item, one copy of its
    // bytes: its block is never one of the container's, so the old item may go first. (Every
    // preview of the main window's pictures comes this way.) Its block is read as any
    // handle's is, which leaves it locked.
    if (data != nullptr && typeid(*data) == typeid(IUNI_Handle)) {
        auto* own = static_cast<IUNI_Handle*>(data);
        if (own->Get_OS_Ptr() == nullptr || own->GetSize() < 0)
            return 0;
        // An item of the ID that holds bytes takes the new ones in its own block and moves to
        // where a new item would stand: the list ends as after the delete and the insert,
        // without an item made (a host that answers box after box into one answer sets each
        // preview over the last). When its block cannot take them it goes as before.
        CX_LLTypeBase* old = a->GetItem(id);
        if (old != nullptr && old->GetType() == CX_SStreamHandle::kTag &&
            static_cast<CX_LLType<CX_SStreamHandle>*>(old)->GetPayload()->Get()->Set(own->GetHandle()) != 0)
            return a->AddToTarget(old);
        a->DeleteItem(id);
        return a->InsCStreamHandle(id, own->GetHandle()) != nullptr ? 1 : 0;
    }
    // Any other handle object: the bytes where its slots show them, copied into the blob of
    // the ID in place as above when they do not lie in its block, else into a new blob.
    char* bytes = data != nullptr ? data->Get_OS_Ptr() : nullptr;
    const long size = bytes != nullptr ? data->GetSize() : -1;
    if (bytes == nullptr || size < 0)
        return 0;
    CX_LLTypeBase* old = a->GetItem(id);
    if (old != nullptr && old->GetType() == CX_SStreamHandle::kTag) {
        CStreamHandle* blob = static_cast<CX_LLType<CX_SStreamHandle>*>(old)->GetPayload()->Get();
        char** block = blob->Get_OS_Handle();  // without a reserve behind the bytes
        const uintptr_t at = reinterpret_cast<uintptr_t>(bytes);
        const bool within = block != nullptr && *block != nullptr && at >= reinterpret_cast<uintptr_t>(*block) &&
                            at < reinterpret_cast<uintptr_t>(*block) + static_cast<uintptr_t>(blob->GetSize());
        // Bytes the blob holds already are not copied again (a host that answers box after
        // box writes the same preview over and over); the blob ends locked as a copy leaves it.
        const bool same = !within && block != nullptr && *block != nullptr && blob->GetSize() == size &&
                          memcmp(*block, bytes, static_cast<size_t>(size)) == 0 && blob->COS_Handle::Lock() != nullptr;
        if (same || (!within && blob->COS_Handle::SetBytes(bytes, size, 0) != 0)) {
            blob->doSetPos(0);
            return a->AddToTarget(old);
        }
    }
    // Without an item of the ID no item goes that could hold the bytes: the new blob takes
    // them straight, as it would take a copy of them (every found file's preview comes into a
    // fresh answer this way). No bytes go as before, through a copy that has no block.
    if (old == nullptr && size > 0) {
        CTmpHandle none;
        CStreamHandle* blob = a->InsCStreamHandle(id, none);
        if (blob == nullptr)
            return 0;
        if (blob->COS_Handle::SetBytes(bytes, size, 0) == 0) {
            a->DeleteItem(id);
            return 0;
        }
        return 1;
    }
    // The bytes may lie in the blob that goes: they are copied first.
    CTmpHandle copy;
    if (copy.SetBytes(bytes, size, 0) == 0)
        return 0;
    a->DeleteItem(id);
    return a->InsCStreamHandle(id, copy) != nullptr ? 1 : 0;
}

short IUNI_CB_LLArray::GetAsIOS_Handle(void* array, long id, IOS_Handle* out)
{
    CB_LLArray* a = Target(array);
    if (out == nullptr || a == nullptr)
        return 0;
    out->Free();
    CTmpHandle bytes;
    if (!a->GetAsCOS_Handle(id, bytes))
        return 0;
    long size = bytes.Get_OS_Handle() != nullptr ? bytes.GetSize() : 0;
    if (size == 0)
        return 1;  // an empty blob: nothing to append
    return out->AddBytes(bytes.Get_OS_Ptr(), size, 0);
}

void IUNI_CB_LLArray::SetupNextItem(void* array)
{
    if (CB_LLArray* a = Target(array))
        a->SetupNextItem();
}

void* IUNI_CB_LLArray::NextCB_LLArray(void* array, long id, long* foundId)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->NextCB_LLArray(id, foundId) : nullptr;
}

short IUNI_CB_LLArray::Exist(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr && a->GetItem(id) != nullptr ? 1 : 0;
}

short IUNI_CB_LLArray::DumpToFile(void* array, char* path)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->DumpToFile(path) : 0;
}

short IUNI_CB_LLArray::DeleteItem(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->DeleteItem(id) : 0;
}

short IUNI_CB_LLArray::DeleteAllItems(void* array, long id)
{
    CB_LLArray* a = Target(array);
    return a != nullptr ? a->DeleteAllItems(id) : 0;
}

short IUNI_CB_LLArray::ImportXml(void* array, IOS_String* xml)
{
    CB_LLArray* a = Target(array);
    if (a == nullptr || xml == nullptr)
        return kZIMErr_Missing;
    CString text(xml->Get());
    return a->ImportXml(text);
}

short IUNI_CB_LLArray::ExportXml(void* array, IOS_String* out)
{
    CB_LLArray* a = Target(array);
    if (a == nullptr || out == nullptr)
        return kZIMErr_Missing;
    CString text;
    short result = a->ExportXml(text);
    if (result == 0)
        out->Set(text.Get());
    return result;
}

short IUNI_CB_LLArray::ImportHandle(void*, IOS_Handle* data)
{
    if (mOwns)
        delete mArray;
    mArray = nullptr;
    mOwns = 1;

    short result = 0;
    CTmpHandle bytes;
    if (data == nullptr) {
        result = kZIMErr_Missing;
    } else if (bytes.Set_IOS_Handle(data) != 0) {
        result = kZIMErr_NotFound;
    } else {
        mArray = bytes.GetBytesAs_CB_LLArray();
        if (mArray == nullptr)
            result = kZIMErr_BadStream;
    }
    // Bytes that are no container leave a usable, empty container: the slots that work on
    // the object's own container must still find one.
    if (mArray == nullptr) {
        mArray = new (std::nothrow) CB_LLArray();
        if (mArray == nullptr) {
            ZIM_TraceNewFailed(kSourceFile, __LINE__);
            return kZIMErr_OutOfMemory;
        }
    }
    return ZIM_Fail(result);
}

short IUNI_CB_LLArray::ExportHandle(void* array, IOS_Handle* out)
{
    CB_LLArray* a = Target(array);
    if (out == nullptr || a == nullptr)
        return kZIMErr_Missing;
    CTmpHandle bytes;
    if (!bytes.SetBytesFrom_CB_LLArray(a))
        return kZIMErr_OutOfMemory;
    out->Free();
    if (!out->AddBytes(bytes.Get_OS_Ptr(), bytes.GetSize(), 0))
        return kZIMErr_OutOfMemory;
    return 0;
}
