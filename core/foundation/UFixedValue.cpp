// UFixedValue.cpp — CFixedValue: a layout measure over one host measure object, its text
// forms, setters, comparisons and arithmetic, and its debug copy.
#include "foundation/UFixedValue.h"

#include <cstring>
#include <new>

#include "ZIM_ObjectIds.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"

namespace {

CFixedValueCreator gHostValueCreator = nullptr;

IOS_FixedValue* NewHostValue()
{
    if (gHostValueCreator != nullptr)
        return gHostValueCreator();
    return static_cast<IOS_FixedValue*>(ZIM_CreateObject(kZIMObjFixedValue, nullptr));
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

void CFixedValue::SetWithInt32(long value)
{
    if (mValue != nullptr)
        mValue->SetWithInt32(value);
    SetDebugValues();
}

void CFixedValue::SetWithInteger(long value)
{
    SetWithInt32(value);
}

void CFixedValue::SetWithFixed(long value)
{
    if (mValue != nullptr)
        mValue->SetWithFixed(value);
    SetDebugValues();
}

void CFixedValue::SetWithDouble(double value)
{
    if (mValue != nullptr)
        mValue->SetWithDouble(value);
    SetDebugValues();
}

void CFixedValue::SetFixedValue(IOS_FixedValue* value)
{
    if (mValue != nullptr && value != nullptr)
        mValue->Set(value);
    SetDebugValues();
}

void CFixedValue::Round()
{
    if (mValue != nullptr)
        mValue->Round();
    SetDebugValues();
}

void CFixedValue::Truncate()
{
    if (mValue != nullptr)
        mValue->Truncate();
    SetDebugValues();
}

void CFixedValue::GetAsInt32(long& value)
{
    value = mValue != nullptr ? mValue->GetAsInt32() : 0;
}

short CFixedValue::Compare(const CFixedValue& other, short (IOS_FixedValue::*test)(IOS_FixedValue*)) const
{
    if (mValue == nullptr || other.mValue == nullptr)
        return 0;
    return (mValue->*test)(other.mValue);
}

short CFixedValue::Equal(const CFixedValue& other) const
{
    return Compare(other, &IOS_FixedValue::Equal);
}

short CFixedValue::LessThan(const CFixedValue& other) const
{
    return Compare(other, &IOS_FixedValue::LessThan);
}

short CFixedValue::GreaterThan(const CFixedValue& other) const
{
    return Compare(other, &IOS_FixedValue::GreaterThan);
}

short operator<=(const CFixedValue& a, const CFixedValue& b)
{
    return a.LessThan(b) || a.Equal(b) ? 1 : 0;
}

short operator>=(const CFixedValue& a, const CFixedValue& b)
{
    return a.GreaterThan(b) || a.Equal(b) ? 1 : 0;
}

CFixedValue* CFixedValue::CreateResult() const
{
    if (!mResult)
        mResult.reset(new (std::nothrow) CFixedValue());
    if (!mResult)
        return nullptr;
    *mResult = *this;
    return mResult.get();
}

CFixedValue* CFixedValue::Compute(const CFixedValue& other, short (IOS_FixedValue::*op)(IOS_FixedValue*)) const
{
    CFixedValue* result = CreateResult();
    if (result == nullptr)
        return nullptr;
    if (result->mValue != nullptr && other.mValue != nullptr) {
        (result->mValue->*op)(other.mValue);
        result->SetDebugValues();
    }
    return result;
}

CFixedValue operator+(const CFixedValue& a, const CFixedValue& b)
{
    const CFixedValue* sum = a.Compute(b, &IOS_FixedValue::Add);
    return CFixedValue(sum != nullptr ? *sum : a);
}

CFixedValue operator-(const CFixedValue& a, const CFixedValue& b)
{
    const CFixedValue* difference = a.Compute(b, &IOS_FixedValue::Sub);
    return CFixedValue(difference != nullptr ? *difference : a);
}

CFixedValue& CFixedValue::operator/(const CFixedValue& divisor) const
{
    CFixedValue* quotient = Compute(divisor, &IOS_FixedValue::Div);
    // Without memory for a result measure the dividend itself is answered, unchanged, so
    // that a caller always has a measure to read.
    return quotient != nullptr ? *quotient : const_cast<CFixedValue&>(*this);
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
