// IOS_FixedValue.h — the interface form of one layout measure (object identifier 11), held by
// the host in its own unit and precision. Core and plug-in include this one header, so the
// 20 operations below and the destructor after them keep one order: never reorder. Binary
// operations take the other operand as a measure of the same host and change this object;
// comparisons answer non-zero for true.
#pragma once

class IOS_String;

// A pure interface with Release in slot 0: no base class and no virtual destructor ahead of
// it. The object ends itself in Release; it is never deleted through this type.
class IOS_FixedValue {
public:
    virtual void Release() = 0;                                  // slot 0: deletes the object
    virtual short Set(IOS_FixedValue* other) = 0;                // slot 1: this = other
    virtual short Add(IOS_FixedValue* other) = 0;                // slot 2: this = this + other
    virtual short Sub(IOS_FixedValue* other) = 0;                // slot 3: this = this - other
    virtual short Div(IOS_FixedValue* other) = 0;                // slot 4: this = this / other
    virtual short Mult(IOS_FixedValue* other) = 0;               // slot 5: not called by the core
    virtual short Equal(IOS_FixedValue* other) = 0;              // slot 6
    virtual short NotEqual(IOS_FixedValue* other) = 0;           // slot 7: not called by the core
    virtual short LessThan(IOS_FixedValue* other) = 0;           // slot 8
    virtual short GreaterThan(IOS_FixedValue* other) = 0;        // slot 9
    virtual short SetWithChar(char* text) = 0;                   // slot 10: a text with its unit, "0 mm"
    virtual short ConvertToChar(IOS_String* text, long unit) = 0;  // slot 11: units below
    virtual short SetWithFixed(long value) = 0;                  // slot 12: 16.16 fixed point
    virtual long GetAsFixed() = 0;                               // slot 13: 16.16 fixed point
    virtual short SetWithDouble(double value) = 0;               // slot 14
    virtual double GetAsDouble() = 0;                            // slot 15
    virtual short SetWithInt32(long value) = 0;                  // slot 16
    virtual long GetAsInt32() = 0;                               // slot 17
    virtual short Round() = 0;                                   // slot 18: whole host units
    virtual long Truncate() = 0;                                 // slot 19: the value cut toward zero; the value stays

protected:
    virtual ~IOS_FixedValue() = default;                                              // slots 20, 21
};

// Units of ConvertToChar.
enum : long {
    kFixedValueUnit_MM = 0,
    kFixedValueUnit_Percent = 1,
    kFixedValueUnit_Angle = 2,
    kFixedValueUnit_Number = 3,
};
