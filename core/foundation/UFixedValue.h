// UFixedValue.h — CFixedValue, a layout measure (a length, percentage, angle or number) that
// owns one host measure object (IOS_FixedValue) and does every conversion, comparison and
// piece of arithmetic through it, so that units, precision and rounding are the host's. It
// keeps a readable copy of its value for debugging. The string class makes measures from
// texts; formatting prints them.
#pragma once
#include <memory>

#include "IOS_FixedValue.h"

class CString;

// Source of host measure objects. Without an installed creator a measure asks the object
// factory for identifier 11, which the layout host answers; a test may install a creator of
// its own. Without a host value setting changes only the debug copy, reading leaves texts
// alone, comparisons answer false and arithmetic leaves its result as it was.
typedef IOS_FixedValue* (*CFixedValueCreator)();

class CFixedValue {
public:
    CFixedValue();                          // obtains the host value
    explicit CFixedValue(char* text);       // then SetWithChar(text)
    CFixedValue(const CFixedValue& other);  // its own host value, set from the other's
    virtual ~CFixedValue();                 // releases the host value
    CFixedValue& operator=(const CFixedValue& other);

    // Setting: each asks the host value and then refreshes the debug copy.
    void SetWithChar(char* text);  // a measure text with its unit, such as "0 mm"
    void SetWithInt32(long value);
    void SetWithInteger(long value);  // the same as SetWithInt32
    void SetWithFixed(long value);    // 16.16 fixed point
    void SetWithDouble(double value);
    void SetFixedValue(IOS_FixedValue* value);  // a host value of the same host
    void Round();                     // whole host units
    void Truncate();

    // The host's integer value; 0 without a host value.
    void GetAsInt32(long& value);

    // Comparisons through the host: non-zero for true; 0 when either side has no host value.
    short Equal(const CFixedValue& other) const;
    short LessThan(const CFixedValue& other) const;
    short GreaterThan(const CFixedValue& other) const;
    short operator<(const CFixedValue& other) const { return LessThan(other); }
    short operator>(const CFixedValue& other) const { return GreaterThan(other); }

    // The result measure of the arithmetic operators: made on first use with its own host
    // value, reused afterwards; it receives a copy of this measure. Null only when it
    // cannot be made.
    CFixedValue* CreateResult() const;
    // This measure divided by divisor. The answer is this measure's result measure itself:
    // the next operator on the same left operand overwrites it, so a caller that keeps a
    // quotient copies it first.
    CFixedValue& operator/(const CFixedValue& divisor) const;

    // The value as text in millimetres, percent, as an angle, as a plain number. Without a
    // host value the text keeps what it held.
    void GetAsMM(CString& text);
    void GetAsPERCENT(CString& text);
    void GetAsANGLE(CString& text);
    void GetAsNUMBER(CString& text);

    // Refreshes the debug copy: the text in millimetres (at most 32 bytes), the 16.16 value and
    // the double; without a host value the text reads "not valid" and the numbers stay.
    void SetDebugValues();

    const char* GetDebugText() const { return mDebugText; }
    long GetDebugFixed() const { return mDebugFixed; }
    double GetDebugDouble() const { return mDebugDouble; }
    IOS_FixedValue* GetHostValue() const { return mValue; }

    // Installs the creator of host values and returns the one it replaces (null: none).
    static CFixedValueCreator SetHostValueCreator(CFixedValueCreator creator);

    // a + b and a - b as new measures; both operands keep their values. The work is done
    // in a's result measure.
    friend CFixedValue operator+(const CFixedValue& a, const CFixedValue& b);
    friend CFixedValue operator-(const CFixedValue& a, const CFixedValue& b);

private:
    void ConvertToText(CString& text, long unit);
    // The host operation on both host values; 0 when either is missing.
    short Compare(const CFixedValue& other, short (IOS_FixedValue::*test)(IOS_FixedValue*)) const;
    // result = this op other in the result measure; null when it cannot be made.
    CFixedValue* Compute(const CFixedValue& other, short (IOS_FixedValue::*op)(IOS_FixedValue*)) const;

    char mDebugText[33] = {};  // 32 bytes of text and a terminator
    long mDebugFixed = 0;
    double mDebugDouble = 0.0;
    IOS_FixedValue* mValue = nullptr;  // owned; null when the host offers no measures
    mutable std::unique_ptr<CFixedValue> mResult;  // made by the first arithmetic operator
};

short operator<=(const CFixedValue& a, const CFixedValue& b);
short operator>=(const CFixedValue& a, const CFixedValue& b);
