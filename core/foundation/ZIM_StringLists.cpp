// ZIM_StringLists.cpp — reading texts from the framework's string lists: GetXSTRItem, its
// C-string forms, and CString's Set(list, index), through which the string classes and the
// %STR directive of the formatting dialect read their list texts.
#include "foundation/ZIM_StringLists.h"

#include <cstdint>
#include <map>
#include <memory>
#include <new>
#include <utility>

#include "foundation/UOS_Handle.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/UString.h"
#include "foundation/ZIM_CString.h"
#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMBasic/ZIM_CString";

ZIM_ResourceTxtReplaceHook gResourceTxtReplace = nullptr;

// The lists read while a CZIM_StringListScope lives, by framework file and list number.
struct StringListCopies {
    long scopes = 0;
    std::map<std::pair<short, short>, std::unique_ptr<COS_StringResource>> lists;
};

StringListCopies& Copies()
{
    static StringListCopies copies;
    return copies;
}

// Reads the list into strings; 0 or the error, traced.
short LoadList(COS_StringResource& strings, short list)
{
    if (strings.IsConstructFailed())
        return kZIMErr_ConstructFailed;
    return strings.LoadFromResource(list);
}

// The item's text from the scope's copy of the list, read first when there is none.
short ItemOfKeptList(short list, long index, CString& out)
{
    StringListCopies& copies = Copies();
    const std::pair<short, short> key(gResNum, list);
    auto kept = copies.lists.find(key);
    if (kept == copies.lists.end()) {
        std::unique_ptr<COS_StringResource> strings(new (std::nothrow) COS_StringResource());
        if (strings == nullptr)
            return kZIMErr_NewFailed;
        short err = LoadList(*strings, list);
        if (err != 0)
            return err;
        kept = copies.lists.emplace(key, std::move(strings)).first;
    }
    return kept->second->GetText(index, out, 1);
}

}  // namespace

CZIM_StringListScope::CZIM_StringListScope()
{
    ++Copies().scopes;
}

CZIM_StringListScope::~CZIM_StringListScope()
{
    StringListCopies& copies = Copies();
    if (--copies.scopes == 0)
        copies.lists.clear();
}

void ZIM_SetResourceTxtReplaceHook(ZIM_ResourceTxtReplaceHook hook)
{
    gResourceTxtReplace = hook;
}

short GetXSTRItem(CString& out, long list, long index)
{
    COSErr err;
    out.SetNil();
    // List numbers are resource ids of 16 bits: a wider number names no list, and cutting
    // it down would read another one.
    if (list < INT16_MIN || list > INT16_MAX) {
        err = kZIMErr_NotFound;
        return ZIM_TRACE_FAIL(err);
    }
    if (Copies().scopes > 0) {
        err = ItemOfKeptList(static_cast<short>(list), index, out);
    } else {
        COS_StringResource strings;
        err = LoadList(strings, static_cast<short>(list));
        if (err == 0)
            err = strings.GetText(index, out, 1);
    }
    if (err != 0)
        return err;
    if (gResourceTxtReplace != nullptr)
        gResourceTxtReplace(out);
    return err;
}

short ZIM_GetCSTRItem(CString& out, long list, long index)
{
    return GetXSTRItem(out, list, index) == 0 ? 1 : 0;
}

short ZIM_GetCSTRItemTxtMax(char* buf, long size, long list, long index)
{
    if (buf == nullptr || size < 1)
        return 0;
    buf[0] = 0;
    CString text;
    if (text.IsConstructFailed() || !ZIM_GetCSTRItem(text, list, index))
        return 0;
    // The caller's buffer, not the text, sets the bound: a longer text is cut.
    ZIM_StrCpyMax(buf, text.Get(), size - 1);
    return 1;
}

short ZIM_GetCSTRItemTxt(char* buf, long list, long index)
{
    // This form has no size argument; it used to copy the whole text, however long. It now
    // writes at most kZIM_CSTRItemTxtSize bytes, which its callers' buffers must hold.
    return ZIM_GetCSTRItemTxtMax(buf, kZIM_CSTRItemTxtSize, list, index);
}

short CString::Set(long list, long index)
{
    return ZIM_GetCSTRItem(*this, list, index);
}
