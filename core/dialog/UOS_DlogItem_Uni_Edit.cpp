// UOS_DlogItem_Uni_Edit.cpp — COS_DlogItem_Uni_Edit: text from the description and from
// containers, change tracking, the selection and the placeholders.
#include "dialog/UOS_DlogItem_Uni_Edit.h"

#include <cstdarg>
#include <cstring>

#include "dialog/UOS_Dlog.h"
#include "foundation/UB_LLArray.h"
#include "foundation/UWString.h"
#include "foundation/ZIM_Format.h"

namespace {
// Moves an edit field's text between the description, containers and the platform control in two
// parallel routes, one in the system's encoding and one in UTF-8. The text is not kept here:
// length, number and dirty checks each fetch it again through GetTextOW. Only the cached text for
// IsDirty and the last selection are stored. CacheDirty has to run after loading, or the loaded
// text itself counts as a change.
constexpr const char* kUnit = "UOS_DlogItem_Uni_Edit";
}

short COS_DlogItem_Uni_Edit::GetTextOW(CWString& text)
{
    text.SetNil();
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::SetTextOW(CWString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::GetTextOW(CString& text)
{
    text.SetNil();
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::SetTextOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::AddTextOW(CWString&)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::AddTextOW(char*)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::GetSelectionOW(long& start, long& end)
{
    start = 0;
    end = 0;
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::SetSelectionOW(long, long)
{
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::GetTextUtf8OW(CString& text)
{
    text.SetNil();
    return NotImplemented(kUnit, __LINE__);
}

short COS_DlogItem_Uni_Edit::SetTextUtf8OW(CString&)
{
    return NotImplemented(kUnit, __LINE__);
}

void COS_DlogItem_Uni_Edit::CacheDirty()
{
    GetTextOW(mCachedText);
}

short COS_DlogItem_Uni_Edit::IsDirty()
{
    CString current;
    GetTextOW(current);
    long length = current.Len();
    // Comparing lengths first keeps memcmp inside both buffers; two empty texts skip it and count
    // as unchanged.
    if (length != mCachedText.Len())
        return 1;
    return length > 0 && std::memcmp(current.Get(), mCachedText.Get(), static_cast<size_t>(length)) != 0 ? 1 : 0;
}

short COS_DlogItem_Uni_Edit::WAPLoadItemDataOW()
{
    CString title;
    short err = ReadTitle(title);
    // The text is set even after a failed read, and the read's code is what the caller gets.
    SetText(title);
    return err;
}

short COS_DlogItem_Uni_Edit::WAPUserActionOW(long, short&)
{
    // The selection is copied into the item, so GetSelStart and GetSelEnd answer from the last
    // user action without asking the control. A selection of -1..5 is kept as 0..5.
    long start = 0, end = 0;
    GetSelectionOW(start, end);
    mSelStart = start < 0 ? 0 : start;
    mSelEnd = end < 0 ? 0 : end;
    return 0;
}

short COS_DlogItem_Uni_Edit::LoadItemDataFromArrayOW(CB_LLArray* array, long id, char* dflt)
{
    CString text;
    // A zero from Convert2Str means no usable item, so the default is taken. A null default
    // empties the field instead of leaving the old text.
    if (array != nullptr && array->Convert2Str(id, text) != 0)
        SetText(text);
    else
        SetTextOW(dflt != nullptr ? dflt : const_cast<char*>(""));
    return 1;
}

short COS_DlogItem_Uni_Edit::LoadItemDataFromArrayUTF8OW(CB_LLArray* array, long id, char* dflt)
{
    CString text;
    if (array != nullptr && array->Convert2Str(id, text) != 0)
        SetTextUtf8OW(text);
    else
        SetTextUTF8(dflt);
    return 1;
}

// Calling through the member pointer still dispatches virtually, so the platform's override
// supplies the text. The getter's own code is ignored: after a failure, whatever it left in the
// string is stored.
short COS_DlogItem_Uni_Edit::WriteTextToArray(CB_LLArray* array, long id,
                                               short (COS_DlogItem_Uni_Edit::*getText)(CString&))
{
    if (array == nullptr)
        return 0;
    CString text;
    (this->*getText)(text);
    return array->SetWithCString(id, text);
}

short COS_DlogItem_Uni_Edit::WriteItemDataToArrayOW(CB_LLArray* array, long id)
{
    // The parameter type of getText picks the CString overload of GetTextOW, not the wide one.
    return WriteTextToArray(array, id, &COS_DlogItem_Uni_Edit::GetTextOW);
}

short COS_DlogItem_Uni_Edit::WriteItemDataToArrayUTF8OW(CB_LLArray* array, long id)
{
    return WriteTextToArray(array, id, &COS_DlogItem_Uni_Edit::GetTextUtf8OW);
}

short COS_DlogItem_Uni_Edit::WriteItemAsInt32DataToArrayOW(CB_LLArray* array, long id)
{
    // An empty field is stored as the number 0, so it cannot be told apart from a typed 0 later.
    return array != nullptr ? array->SetWithInt32(id, GetAsInteger()) : 0;
}

long COS_DlogItem_Uni_Edit::GetBaseLine()
{
    return mDlog != nullptr && mDlog->IsSmallFont() ? 11 : 13;
}

short COS_DlogItem_Uni_Edit::SetText(CString& text)
{
    return SetTextOW(text.Get());
}

void COS_DlogItem_Uni_Edit::SetTextUTF8(char* text)
{
    CString utf8(text != nullptr ? text : const_cast<char*>(""));
    SetTextUtf8OW(utf8);
}

void COS_DlogItem_Uni_Edit::SetSprintf(char* format, ...)
{
    CString text;
    va_list args;
    va_start(args, format);
    ZIM_Vsprintf(text, format, args);
    va_end(args);
    // The text is complete before the control is touched, so the field changes once, in a single
    // SetTextOW call.
    SetText(text);
}

long COS_DlogItem_Uni_Edit::GetAsInteger()
{
    CString text;
    text.SetSize(256);
    GetTextOW(text);
    return text.Len() > 0 ? text.ToLong() : 0;
}

short COS_DlogItem_Uni_Edit::ExistText()
{
    return GetLen() > 0 ? 1 : 0;
}

long COS_DlogItem_Uni_Edit::GetLen()
{
    CString text;
    GetTextOW(text);
    // Each call copies the whole text out of the control, and the result counts bytes: a character
    // encoded in two bytes adds 2.
    return text.Len();
}
