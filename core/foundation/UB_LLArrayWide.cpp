// UB_LLArrayWide.cpp — the container's UTF-16 text items (tag 7): adding, replacing and reading.
#include "foundation/UB_LLArray.h"

#include <new>

#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

unsigned short gEmptyWideText[1] = {0};
}  // namespace

CWString* CB_LLArray::InsCWString(long id, unsigned short* text)
{
    CX_LLCWString* item = new (std::nothrow) CX_LLCWString(mTarget, id);
    if (item == nullptr) {
        ZIM_TraceNewFailed(kSourceFile, __LINE__);
        return nullptr;
    }
    CWString* s = item->GetPayload()->Get();
    if (s->IsConstructFailed() || (text != nullptr && s->Set(text, -1) != 0)) {
        delete item;
        return nullptr;
    }
    return s;
}

short CB_LLArray::SetWithCWString(long id, CWString& text)
{
    // The text may belong to the item about to be deleted: copy it first.
    CWString copy(text);
    if (copy.IsConstructFailed())
        return 0;
    DeleteItem(id);
    return InsCWString(id, copy.Get()) != nullptr ? 1 : 0;
}

short CB_LLArray::SetWithCWString(long id, unsigned short* text)
{
    CWString copy(text);
    if (copy.IsConstructFailed())
        return 0;
    DeleteItem(id);
    return InsCWString(id, copy.Get()) != nullptr ? 1 : 0;
}

CX_SCWString* CB_LLArray::GetAsSCWString(long id)
{
    return FindPayload<CX_SCWString>(id);
}

CWString* CB_LLArray::GetAsCWString(long id)
{
    CX_SCWString* payload = FindPayload<CX_SCWString>(id);
    return payload != nullptr ? payload->Get() : nullptr;
}

short CB_LLArray::GetAsCWString(long id, CWString& out)
{
    CWString* s = GetAsCWString(id);
    if (s == nullptr)
        return 0;
    if (s == &out)
        return 1;
    return out.Set(*s) == 0 ? 1 : 0;
}

unsigned short* CB_LLArray::GetAsWChar(long id)
{
    CWString* s = GetAsCWString(id);
    if (s == nullptr || s->Get() == nullptr) {
        gEmptyWideText[0] = 0;  // a caller may have written into it
        return gEmptyWideText;
    }
    return s->Get();
}
