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
    return SetWithCWString(id, text.Get());
}

short CB_LLArray::SetWithCWString(long id, unsigned short* text)
{
    if (text == nullptr)
        text = gEmptyWideText;
    CX_LLTypeBase* old = FindItem(id);
    if (old != nullptr && old->GetType() == kZIMTag_CWString) {
        // As for 8-bit texts: the item takes the new text in its own storage (setting handles
        // a text that lies in it) and moves to the end of the target; it keeps its old text
        // when the storage cannot grow.
        if (static_cast<CX_LLCWString*>(old)->GetPayload()->Get()->Set(text, -1) != 0)
            return 0;
        return AddToTarget(old);
    }
    if (old == nullptr)
        return InsCWString(id, text) != nullptr ? 1 : 0;
    // The text may lie in the item to be deleted: that item goes only after the new one
    // has taken the text, which saves a copy. The target stack lets go of it first, so the
    // new item never lands inside it.
    ForgetTargetsIn(old);
    const bool made = InsCWString(id, text) != nullptr;
    DeleteOwnItem(old);
    return made ? 1 : 0;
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
