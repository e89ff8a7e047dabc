// UFixedValue.h — CFixedValue, a layout measure (a length, percentage, angle or number) that
// owns one host measure object (IOS_FixedValue) and does every conversion through it, so that
// units, precision and rounding are the host's. It keeps a readable copy of its value for
// debugging. The string class makes measures from texts; formatting prints them.
#pragma once
#include "IOS_FixedValue.h"

class CString;

// Source of host measure objects. The object factory (identifier 11) answers this once it
// exists; until then the application, or a test, installs a creator. Without one a measure
// has no host value: setting changes only the debug copy and reading leaves texts alone.
typedef IOS_FixedValue* (*CFixedValueCreator)();

class CFixedValue {
public:
    CFixedValue();                          // obtains the host value
    explicit CFixedValue(char* text);       // then SetWithChar(text)
    CFixedValue(const CFixedValue& other);  // its own host value, set from the other's
    virtual ~CFixedValue();                 // releases the host value
    CFixedValue& operator=(const CFixedValue& other);

    // Sets the value from a measure text with its unit, such as "0 mm".
    void SetWithChar(char* text);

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

private:
    void ConvertToText(CString& text, long unit);

    char mDebugText[33] = {};  // 32 bytes of text and a terminator
    long mDebugFixed = 0;
    double mDebugDouble = 0.0;
    IOS_FixedValue* mValue = nullptr;  // owned; null when the host offers no measures
};
