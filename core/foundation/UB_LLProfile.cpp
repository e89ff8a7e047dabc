// UB_LLProfile.cpp — CB_LLProfile: sections and entries of a profile kept in a container, and
// their text, wide-text and number forms.
#include "foundation/UB_LLProfile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_CString.h"
#include "QMExtensions.h"

namespace {

char gEmpty[] = "";

}  // namespace

CB_LLProfile::CB_LLProfile(CB_LLArray* array) : mArray(array) {}

CB_LLProfile::~CB_LLProfile() = default;

CB_LLArray* CB_LLProfile::GetSection(long section)
{
    if (mArray == nullptr)
        return nullptr;
    return mArray->InsArrayOnlyIfNotExist(section);
}

CString* CB_LLProfile::GetEntry(CB_LLArray* sectionArray, long entry)
{
    if (sectionArray == nullptr)
        return nullptr;
    CX_LLTypeBase* item = sectionArray->GetItem(entry);
    if (item == nullptr)
        return sectionArray->InsCString(entry, gEmpty);
    if (item->GetType() != kZIMTag_CString)
        return nullptr;
    return static_cast<CX_LLCString*>(item)->GetPayload()->Get();
}

CString* CB_LLProfile::FindEntry(long section, long entry)
{
    if (mArray == nullptr)
        return nullptr;
    CB_LLArray* sectionArray = mArray->GetAsArray(section);
    return sectionArray != nullptr ? sectionArray->GetAsCString(entry) : nullptr;
}

short CB_LLProfile::GetString(CString& out, long section, long entry, char* def)
{
    CString* text = FindEntry(section, entry);
    if (text == &out)
        return 1;
    if (text != nullptr)
        out.Set(text->Get());
    else
        out.Set(def != nullptr ? def : gEmpty);
    return 1;
}

short CB_LLProfile::GetWString(CWString& out, long section, long entry, unsigned short* def)
{
    CString* text = FindEntry(section, entry);
    if (text == nullptr) {
        if (def != nullptr)
            out.Set(def);
        else
            out.SetNil();
        return 1;
    }
    // SetWString stores the UTF-8 form; reading those bytes as Mac Roman would turn every
    // character beyond ASCII into two or three others. Texts stored by SetString are Mac
    // Roman, which is not UTF-8 as soon as it holds such a character.
    char* bytes = text->Get() != nullptr ? text->Get() : gEmpty;
    if (QMUTF8IsValid(reinterpret_cast<unsigned char*>(bytes), strlen(bytes)))
        out.SetUTF8(bytes);
    else
        out.Set(*text);
    return 1;
}

short CB_LLProfile::GetInt32(long& out, long section, long entry, long def)
{
    CString* text = FindEntry(section, entry);
    if (text != nullptr) {
        out = ZIM_StrToInt32(text->Get());
        return 1;
    }
    char number[24];
    snprintf(number, sizeof number, "%ld", def);
    out = ZIM_StrToInt32(number);
    return 1;
}

short CB_LLProfile::SetString(long section, long entry, char* text)
{
    CString* s = GetEntry(GetSection(section), entry);
    if (s == nullptr)
        return 0;
    return s->Set(text != nullptr ? text : gEmpty) == 0 ? 1 : 0;
}

short CB_LLProfile::SetInt32(long section, long entry, long value)
{
    char number[24];
    snprintf(number, sizeof number, "%ld", static_cast<long>(static_cast<int32_t>(value)));
    return SetString(section, entry, number);
}

short CB_LLProfile::SetWString(long section, long entry, CWString& value)
{
    return SetString(section, entry, value.GetUTF8());
}

short CB_LLProfile::DeleteSection(long section)
{
    if (mArray == nullptr)
        return 0;
    return mArray->DeleteItem(section);
}

short CB_LLProfile::DeleteEntry(long section, long entry)
{
    CB_LLArray* sectionArray = GetSection(section);
    if (sectionArray == nullptr)
        return 0;
    return sectionArray->DeleteItem(entry);
}
