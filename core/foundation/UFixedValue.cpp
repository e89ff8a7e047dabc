// UFixedValue.cpp — CFixedValue: a layout measure over one host measure object, its text
// forms and its debug copy.
#include "foundation/UFixedValue.h"

#include <cstring>

#include "foundation/UString.h"

namespace {

CFixedValueCreator gHostValueCreator = nullptr;

IOS_FixedValue* NewHostValue()
{
    return gHostValueCreator != nullptr ? gHostValueCreator() : nullptr;
}

const char kNotValid[] = "not valid";

}  // namespace

CFixedValueCreator CFixedValue::SetHostValueCreator(CFixedValueCreator creator)
{
    CFixedValueCreator previous = gHostValueCreator;
    gHostValueCreator = creator;
    return previous;
}

CFixedValue::CFixedValue() : mValue(NewHostValue())
{
}

CFixedValue::CFixedValue(char* text) : CFixedValue()
{
    SetWithChar(text);
}

CFixedValue::CFixedValue(const CFixedValue& other) : CFixedValue()
{
    if (mValue != nullptr && other.mValue != nullptr)
        mValue->Set(other.mValue);
    SetDebugValues();
}

CFixedValue::~CFixedValue()
{
    if (mValue != nullptr)
        mValue->Release();
    mValue = nullptr;
}

CFixedValue& CFixedValue::operator=(const CFixedValue& other)
{
    if (this != &other && mValue != nullptr && other.mValue != nullptr)
        mValue->Set(other.mValue);
    SetDebugValues();
    return *this;
}

void CFixedValue::SetWithChar(char* text)
{
    if (mValue != nullptr)
        mValue->SetWithChar(text);
    SetDebugValues();
}

void CFixedValue::ConvertToText(CString& text, long unit)
{
    if (mValue != nullptr)
        mValue->ConvertToChar(&text, unit);
}

void CFixedValue::GetAsMM(CString& text)
{
    ConvertToText(text, kFixedValueUnit_MM);
}

void CFixedValue::GetAsPERCENT(CString& text)
{
    ConvertToText(text, kFixedValueUnit_Percent);
}

void CFixedValue::GetAsANGLE(CString& text)
{
    ConvertToText(text, kFixedValueUnit_Angle);
}

void CFixedValue::GetAsNUMBER(CString& text)
{
    ConvertToText(text, kFixedValueUnit_Number);
}

void CFixedValue::SetDebugValues()
{
    if (mValue == nullptr) {
        memcpy(mDebugText, kNotValid, sizeof kNotValid);
        return;
    }
    CString text;
    mValue->ConvertToChar(&text, kFixedValueUnit_MM);
    const char* s = text.Get() != nullptr ? text.Get() : "";
    size_t n = strnlen(s, sizeof mDebugText - 1);
    memcpy(mDebugText, s, n);
    mDebugText[n] = 0;
    mDebugFixed = mValue->GetAsFixed();
    mDebugDouble = mValue->GetAsDouble();
}
