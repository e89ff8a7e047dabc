// UB_LLArrayConvert.cpp — reading a container item as another kind: GetValue (a number from a
// numeric or text item) and Convert2Str/Convert2WStr (decimal text, or a copy of the text).
#include "foundation/UB_LLArray.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "foundation/ZIM_globale.h"

namespace {
const char* const kSourceFile = "zim3/Zim/ZIMLinkedList/UB_LLArray";

// A text of decimal digits only; the empty text counts as the number 0. A sign or any other
// character makes it no number.
template <class Unit>
bool IsDigitText(const Unit* text)
{
    if (text == nullptr)
        return true;
    for (const Unit* p = text; *p != 0; ++p) {
        if (*p < '0' || *p > '9')
            return false;
    }
    return true;
}

// The value of a text of digits as a 32-bit number, saturated at its largest value.
template <class Unit>
int32_t DigitValue(const Unit* text)
{
    if (text == nullptr)
        return 0;
    int64_t value = 0;
    for (const Unit* p = text; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(value);
}

// A number of the item's width converted to T: 16-bit values widen by their own signedness,
// 32-bit values are taken as the 32-bit numbers they are, and a narrower T keeps the low bits.
template <class T>
T Narrow(int64_t value)
{
    if constexpr (std::is_same_v<T, short>)
        return static_cast<short>(static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF)));
    else
        return static_cast<T>(static_cast<int32_t>(static_cast<uint32_t>(value & 0xFFFFFFFF)));
}
}  // namespace

template <class T>
T CB_LLArray::GetValue(long id, T deflt)
{
    return ValueOf(FindItem(id), deflt);
}

template <class T>
T CB_LLArray::ValueOf(CX_LLTypeBase* item, T deflt)
{
    if (item != nullptr) {
        switch (item->GetType()) {
        case kZIMTag_Int16:
            return Narrow<T>(static_cast<CX_LLInt16*>(item)->GetPayload()->Get()->Get());
        case kZIMTag_Uint16:
            return Narrow<T>(static_cast<CX_LLUint16*>(item)->GetPayload()->Get()->Get());
        case kZIMTag_Int32:
            return Narrow<T>(static_cast<CX_LLInt32*>(item)->GetPayload()->Get()->Get());
        case kZIMTag_Uint32:
            return Narrow<T>(static_cast<int64_t>(static_cast<CX_LLUint32*>(item)->GetPayload()->Get()->Get()));
        case kZIMTag_CString: {
            char* text = static_cast<CX_LLCString*>(item)->GetPayload()->Get()->Get();
            if (IsDigitText(text))
                return Narrow<T>(DigitValue(text));
            break;
        }
        case kZIMTag_CWString: {
            unsigned short* text = static_cast<CX_LLCWString*>(item)->GetPayload()->Get()->Get();
            if (IsDigitText(text))
                return Narrow<T>(DigitValue(text));
            break;
        }
        default:
            ZIM_TraceInfo("wrong datatype!", kSourceFile, __LINE__);
            break;
        }
    }
    ZIM_TraceInfo("fName does not exist!", kSourceFile, __LINE__);
    return deflt;
}

template long CB_LLArray::GetValue<long>(long, long);
template short CB_LLArray::GetValue<short>(long, short);
template long CB_LLArray::ValueOf<long>(CX_LLTypeBase*, long);
template short CB_LLArray::ValueOf<short>(CX_LLTypeBase*, short);

namespace {
// The decimal text of a numeric item ("%d", "%u", "%ld", "%lu" of its stored width); false
// for the other kinds.
bool NumberText(CX_LLTypeBase* item, char* out, size_t size)
{
    switch (item->GetType()) {
    case kZIMTag_Int16:
        snprintf(out, size, "%d", static_cast<CX_LLInt16*>(item)->GetPayload()->Get()->Get());
        return true;
    case kZIMTag_Uint16:
        snprintf(out, size, "%u", static_cast<CX_LLUint16*>(item)->GetPayload()->Get()->Get());
        return true;
    case kZIMTag_Int32:
        snprintf(out, size, "%ld",
                 static_cast<long>(static_cast<int32_t>(static_cast<CX_LLInt32*>(item)->GetPayload()->Get()->Get())));
        return true;
    case kZIMTag_Uint32:
        snprintf(out, size, "%lu",
                 static_cast<unsigned long>(
                     static_cast<uint32_t>(static_cast<CX_LLUint32*>(item)->GetPayload()->Get()->Get())));
        return true;
    default:
        return false;
    }
}
}  // namespace

short CB_LLArray::Convert2Str(long id, CString& out)
{
    CX_LLTypeBase* item = FindItem(id);
    if (item == nullptr)
        return 0;
    if (item->GetType() == kZIMTag_CString && static_cast<CX_LLCString*>(item)->GetPayload()->Get() == &out)
        return 1;  // the item's own text
    out.SetNil();
    char number[32];
    if (NumberText(item, number, sizeof number))
        return out.Set(number) == 0 ? 1 : 0;
    switch (item->GetType()) {
    case kZIMTag_CString:
        return out.Set(static_cast<CX_LLCString*>(item)->GetPayload()->Get()->Get()) == 0 ? 1 : 0;
    case kZIMTag_CWString: {
        CWString* text = static_cast<CX_LLCWString*>(item)->GetPayload()->Get();
        return out.Set(text->GetASCII()) == 0 ? 1 : 0;
    }
    default:
        return 0;
    }
}

short CB_LLArray::Convert2WStr(long id, CWString& out)
{
    CX_LLTypeBase* item = FindItem(id);
    if (item == nullptr)
        return 0;
    if (item->GetType() == kZIMTag_CWString && static_cast<CX_LLCWString*>(item)->GetPayload()->Get() == &out)
        return 1;  // the item's own text
    out.SetNil();
    char number[32];
    if (NumberText(item, number, sizeof number))
        return out.Set(number, -1) == 0 ? 1 : 0;  // digits and sign are the same in UTF-16
    switch (item->GetType()) {
    case kZIMTag_CString: {
        CString* text = static_cast<CX_LLCString*>(item)->GetPayload()->Get();
        return out.Set(*text) == 0 ? 1 : 0;  // the bytes read as Mac Roman
    }
    case kZIMTag_CWString:
        return out.Set(*static_cast<CX_LLCWString*>(item)->GetPayload()->Get()) == 0 ? 1 : 0;
    default:
        return 0;
    }
}
