// InFixedValue.h — CInFixedValue, one layout measure (object identifier 11): a real number in
// points with arithmetic, comparisons and texts in the host's units.
#pragma once
#include <cstdint>

#include "IOS_FixedValue.h"
#include "layouthost/LHTypes.h"

class CInFixedValue final : public IOS_FixedValue {
public:
    CInFixedValue() = default;
    explicit CInFixedValue(lh::PMReal value) : mValue(value) {}
    void Release() override { delete this; }
    short Set(IOS_FixedValue* other) override;
    short Add(IOS_FixedValue* other) override;
    short Sub(IOS_FixedValue* other) override;
    short Div(IOS_FixedValue* other) override;
    short Mult(IOS_FixedValue* other) override;
    short Equal(IOS_FixedValue* other) override;
    short NotEqual(IOS_FixedValue* other) override;
    short LessThan(IOS_FixedValue* other) override;
    short GreaterThan(IOS_FixedValue* other) override;
    short SetWithChar(char* text) override;
    short ConvertToChar(IOS_String* out, long kind) override;
    short SetWithFixed(long) override { return 0; }
    long GetAsFixed() override { return 0; }
    short SetWithDouble(double value) override;
    double GetAsDouble() override { return mValue; }
    short SetWithInt32(long value) override;
    long GetAsInt32() override;
    short Round() override;
    long Truncate() override;

    // Asks the millimetre unit whether it reads "10,7 mm" and keeps the answer in
    // sUseCommaDelimiter; 1 when the measurement system and the unit are there.
    static short Initialize();
    // 1 when the host writes decimal numbers with a comma; rewritten by every text parse.
    static int16_t sUseCommaDelimiter;

private:
    lh::PMReal mValue = 0;
};
