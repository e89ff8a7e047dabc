// Layout measures over the host's measure object: texts with a decimal point or comma, the
// setters, comparisons and arithmetic done by the host, the shared quotient, and a host that
// offers no measures.
#include <string>

#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "tracker_test_support.h"

using namespace tracker_test;
using host_sim::HostSim;

namespace {

// A null text comes back as "", because building a std::string from a null pointer is undefined.
std::string MM(CFixedValue& value)
{
    CString text;
    value.GetAsMM(text);
    return text.Get() != nullptr ? text.Get() : "";
}

class Measures : public TrackerTest {
protected:
    void SetUp() override
    {
        TrackerTest::SetUp();
        // A failed start ends the setup here, and the test body is then skipped.
        ASSERT_NE(Start(&mHost), nullptr);
    }
    void TearDown() override
    {
        // The body's local measures are already destroyed when this runs, so a count above zero
        // means a host value outlived its measure.
        EXPECT_EQ(mHost.mLive, 0) << "every measure released its host value";
        TrackerTest::TearDown();
    }
    HostSim mHost{kZIMHostInDesign};
};

}  // namespace

TEST_F(Measures, TextsAreReadWithAPointOrACommaAndWrittenByTheHost)
{
    struct Case {
        const char* in;
        const char* mm;
    };
    // A bare number is taken as millimetres and other units are converted, so "1 cm" gives "10
    // mm". Either decimal sign is accepted, but the text written back has a comma.
    const Case kCases[] = {
        {"12,5 mm", "12,5 mm"}, {"12.5 mm", "12,5 mm"}, {"0 mm", "0 mm"},
        {"-3,25mm", "-3,25 mm"}, {"1 cm", "10 mm"},     {"7", "7 mm"},
    };
    for (const Case& c : kCases) {
        CFixedValue value(T(c.in));
        EXPECT_EQ(MM(value), c.mm) << c.in;
        EXPECT_STREQ(value.GetDebugText(), c.mm) << c.in;
    }
    CFixedValue half(T("0,5 mm"));
    CString text;
    // The unit is only a suffix here: 0.5 reads "0,5%", not "50%".
    half.GetAsPERCENT(text);
    EXPECT_STREQ(text.Get(), "0,5%");
    half.GetAsANGLE(text);
    EXPECT_STREQ(text.Get(), "0,5 deg");
    half.GetAsNUMBER(text);
    EXPECT_STREQ(text.Get(), "0,5");
    // The fixed form counts 65536ths, so 0.5 is 32768, or 0x8000.
    EXPECT_EQ(half.GetDebugFixed(), 0x8000);
    EXPECT_DOUBLE_EQ(half.GetDebugDouble(), 0.5);
}

TEST_F(Measures, SettersGoThroughTheHostAndRefreshTheDebugCopy)
{
    CFixedValue v;
    // 0x18000 is 98304, and 98304 / 65536 = 1.5.
    v.SetWithFixed(0x18000);
    EXPECT_STREQ(v.GetDebugText(), "1,5 mm");
    v.SetWithDouble(2.75);
    EXPECT_STREQ(v.GetDebugText(), "2,75 mm");
    long whole = 0;
    // The fraction is dropped, giving 2 from 2.75, where Round below gives 3.
    v.GetAsInt32(whole);
    EXPECT_EQ(whole, 2);
    v.Round();
    EXPECT_STREQ(v.GetDebugText(), "3 mm");
    // Round has changed the measure itself to 3, so 2.75 must be set again for Truncate to have a
    // fraction to drop.
    v.SetWithDouble(2.75);
    v.Truncate();
    EXPECT_STREQ(v.GetDebugText(), "2 mm");
    v.SetWithInt32(9);
    EXPECT_STREQ(v.GetDebugText(), "9 mm");
    v.SetWithInteger(4);
    EXPECT_EQ(v.GetDebugFixed(), 4 * 65536);
    CFixedValue other(T("6,5 mm"));
    v.SetFixedValue(other.GetHostValue());
    EXPECT_EQ(MM(v), "6,5 mm");
}

TEST_F(Measures, ComparisonsAreTheHosts)
{
    CFixedValue small(T("1 mm"));
    CFixedValue large(T("2 mm"));
    // Spelt differently from small but equal in value, so Equal has to compare numbers, not texts.
    CFixedValue same(T("1,0 mm"));
    EXPECT_TRUE(small < large);
    EXPECT_FALSE(large < small);
    EXPECT_TRUE(large > small);
    EXPECT_TRUE(small.Equal(same));
    EXPECT_FALSE(small.Equal(large));
    EXPECT_TRUE(small <= same);
    EXPECT_TRUE(small <= large);
    EXPECT_FALSE(large <= small);
    EXPECT_TRUE(small >= same);
    EXPECT_TRUE(large >= small);
    EXPECT_FALSE(small >= large);
}

TEST_F(Measures, SumsAndDifferencesLeaveTheirOperands)
{
    CFixedValue a(T("10,5 mm"));
    CFixedValue b(T("2,25 mm"));
    CFixedValue sum = a + b;
    EXPECT_EQ(MM(sum), "12,75 mm");
    EXPECT_EQ(MM(a), "10,5 mm");
    EXPECT_EQ(MM(b), "2,25 mm");
    // 12.75 - 2.25 = 10.5, and these quarters and halves are exact in binary, so an exact
    // comparison holds.
    CFixedValue back = sum - b;
    EXPECT_TRUE(back.Equal(a));
    EXPECT_EQ(MM(sum), "12,75 mm");
    // The test does not delete the result, yet TearDown still expects no live host values.
    CFixedValue* result = a.CreateResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(MM(*result), "10,5 mm") << "the result measure starts as a copy";
}

TEST_F(Measures, AQuotientIsSharedByTheNextDivisionOfTheSameMeasure)
{
    CFixedValue a(T("12 mm"));
    CFixedValue two(T("2 mm"));
    CFixedValue three(T("3 mm"));
    CFixedValue& first = a / two;
    EXPECT_EQ(MM(first), "6 mm");
    CFixedValue kept(first);  // a caller that keeps a quotient copies it
    // This overwrites the 6 that first refers to with 12 / 3 = 4; only the copy in kept still
    // holds 6.
    CFixedValue& second = a / three;
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(MM(first), "4 mm");
    EXPECT_EQ(MM(kept), "6 mm");
    EXPECT_EQ(MM(a), "12 mm");
}

TEST_F(Measures, WithoutHostMeasuresNothingIsComputed)
{
    // This must come before the measures are constructed, so that they start without a host value.
    mHost.mAnswers.erase(kZIMObjFixedValue);
    CFixedValue a(T("5 mm"));
    CFixedValue b(T("1 mm"));
    EXPECT_EQ(a.GetHostValue(), nullptr);
    EXPECT_STREQ(a.GetDebugText(), "not valid");
    a.SetWithDouble(3.0);
    a.Round();
    EXPECT_STREQ(a.GetDebugText(), "not valid");
    // Starting at 7 shows that the call writes 0 rather than leaving the variable alone.
    long whole = 7;
    a.GetAsInt32(whole);
    EXPECT_EQ(whole, 0);
    EXPECT_FALSE(a < b);
    // With host values 5 > 1 would be true, so false here is the answer for missing values.
    EXPECT_FALSE(a > b);
    EXPECT_FALSE(a.Equal(b));
    EXPECT_FALSE(a <= b);
    CFixedValue sum = a + b;
    EXPECT_STREQ(sum.GetDebugText(), "not valid");
    CFixedValue& quotient = a / b;
    EXPECT_STREQ(quotient.GetDebugText(), "not valid");
    // Unlike GetAsInt32, which writes 0, GetAsMM leaves its output untouched, so the earlier text
    // must survive.
    CString text(T("kept"));
    sum.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "kept");
}
