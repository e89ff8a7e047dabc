// test_measure_adapter.cpp — the measure adapter: arithmetic and comparisons with their
// tolerance, rounding, texts with units read with a decimal point or comma (and percent),
// and the millimetre and percent texts it writes.
#include <cmath>
#include <string>

#include "InFixedValue.h"
#include "layouthost/LHInterface.h"
#include "plugin_test_support.h"
#include "test_string.h"

namespace {

using plugin_test::TestString;

// An inch is 72 points or 25.4 mm, so 12.7 mm is 36 points.
constexpr double kPointsPerMM = 72.0 / 25.4;

class Measure : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // Tests change the host's decimal separator. Resetting before and after keeps one test's
        // comma out of the next.
        lh::ResetInterface();
    }
    void TearDown() override
    {
        lh::ResetInterface();
        FreshHost::TearDown();
    }
    // The start value of 99 makes a parse that leaves the measure alone visible, since an
    // unreadable text is expected to give 0.
    static double Read(const char* text, double start = 99)
    {
        CInFixedValue v(start);
        std::string copy = text;
        v.SetWithChar(copy.data());
        return v.GetAsDouble();
    }
};

TEST_F(Measure, ArithmeticComparisonsAndRounding)
{
    CInFixedValue a(10), b(4), zero(0);
    a.Add(&b);
    EXPECT_EQ(a.GetAsDouble(), 14);
    a.Sub(&b);
    a.Mult(&b);
    EXPECT_EQ(a.GetAsDouble(), 40);
    a.Div(&b);
    EXPECT_EQ(a.GetAsDouble(), 10);
    EXPECT_EQ(a.Div(&zero), -1) << "a zero divisor is refused";
    EXPECT_EQ(a.GetAsDouble(), 10);
    EXPECT_EQ(a.Set(&b), 0);
    EXPECT_EQ(a.GetAsDouble(), 4);

    // A difference of 1e-9 counts as equal and one of 1e-4 does not. The ordering comparisons
    // share this tolerance, so values that are equal within it are neither less nor greater.
    CInFixedValue one(1.0), near(1.000000001), far(1.0001);
    EXPECT_EQ(one.Equal(&near), 1);
    EXPECT_EQ(one.NotEqual(&near), 0);
    EXPECT_EQ(one.LessThan(&near), 0);
    EXPECT_EQ(near.GreaterThan(&one), 0);
    EXPECT_EQ(one.LessThan(&far), 1);
    EXPECT_EQ(far.GreaterThan(&one), 1);
    EXPECT_EQ(one.Equal(nullptr), 0);

    // The expected roundings follow from adding 0.5 and cutting toward zero: 2.5 becomes 3.0 and
    // gives 3, -1.7 becomes -1.2 and gives -1. The values around 40000 lie beyond the 16-bit limit
    // of 32767, so a narrower result would show.
    struct Case {
        double value, rounded;
        long truncated;
    } cases[] = {{2.5, 3, 2}, {-1.7, -1, -1}, {-0.4, 0, 0}, {7.49, 7, 7},
                 {40000.7, 40001, 40000}, {-40000.7, -40000, -40000}};
    for (const Case& c : cases) {
        CInFixedValue v(c.value);
        EXPECT_EQ(v.GetAsInt32(), c.truncated) << c.value;
        // The core asks through the interface: the answer is a long.
        EXPECT_EQ(static_cast<IOS_FixedValue&>(v).Truncate(), c.truncated) << c.value;
        EXPECT_EQ(v.GetAsDouble(), c.value) << "Truncate leaves the value";
        v.Round();
        EXPECT_EQ(v.GetAsDouble(), c.rounded) << c.value;
    }
    CInFixedValue f;
    f.SetWithInt32(-3);
    EXPECT_EQ(f.GetAsDouble(), -3);
    // A fixed-point value is not taken over: the measure keeps the -3 set before, and reading it
    // as fixed gives 0.
    f.SetWithFixed(0x10000);
    EXPECT_EQ(f.GetAsFixed(), 0);
    EXPECT_EQ(f.GetAsDouble(), -3);
}

TEST_F(Measure, TextsAreReadInTheHostsDecimalSeparator)
{
    // Both separators are accepted under either host setting. "1p6" is one pica and six points, 12
    // + 6 = 18, and a percent text is stored as a fraction, so "12,5%" gives 0.125.
    struct Case {
        char decimal;
        const char* text;
        double points;
    } cases[] = {
        {'.', "12,5 mm", 12.5 * kPointsPerMM},
        {'.', "12.5 mm", 12.5 * kPointsPerMM},
        {',', "12.5 mm", 12.5 * kPointsPerMM},
        {',', "12,5 mm", 12.5 * kPointsPerMM},
        {'.', "10 pt", 10},
        {'.', "1p6", 18},
        {'.', "50%", 0.5},
        {',', "12,5%", 0.125},
        {'.', "1.234.5 mm", 0},  // only the first separator is exchanged: nothing reads it
        {'.', "abc", 0},         // nothing reads it: 0, not a value left from a failed attempt
    };
    for (const Case& c : cases) {
        // The separator is changed before each parse and not reset in between, so the flag checked
        // below must follow it in both directions.
        lh::Measurement().decimal = c.decimal;
        EXPECT_NEAR(Read(c.text), c.points, 1e-9) << c.decimal << " " << c.text;
        EXPECT_EQ(CInFixedValue::sUseCommaDelimiter, c.decimal == ',' ? 1 : 0) << "the probe runs with every parse";
    }
}

TEST_F(Measure, MillimetreAndPercentTexts)
{
    CInFixedValue v(36);  // 12.7 mm
    TestString out("untouched");
    EXPECT_EQ(v.ConvertToChar(&out, kFixedValueUnit_MM), 0);
    EXPECT_EQ(out.Text(), "12.7 mm");
    lh::Measurement().decimal = ',';
    v.ConvertToChar(&out, kFixedValueUnit_MM);
    EXPECT_EQ(out.Text(), "12,7 mm");

    CInFixedValue half(0.5);
    // The host's separator is still the comma here, yet the percent text is written with a point,
    // unlike the millimetre text above.
    EXPECT_EQ(half.ConvertToChar(&out, kFixedValueUnit_Percent), 0);
    EXPECT_EQ(out.Text(), "50.0%");
    // For these kinds no text is written, so the string keeps what it held before the call.
    for (long kind : {kFixedValueUnit_Angle, kFixedValueUnit_Number}) {
        TestString kept("kept");
        half.ConvertToChar(&kept, kind);
        EXPECT_EQ(kept.Text(), "kept") << kind;
    }
    EXPECT_EQ(half.ConvertToChar(nullptr, kFixedValueUnit_MM), -1);
}

}  // namespace
