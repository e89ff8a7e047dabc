// CFixedValue over a measure-object double that keeps millimetres and writes fixed texts,
// and the string operations that make measures from texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "IOS_String.h"
#include "foundation/UFixedValue.h"
#include "foundation/UString.h"
#include "qm_test_support.h"

namespace {

// The host's measure object: a number of millimetres read from the leading number of a text.
class MeasureDouble final : public IOS_FixedValue {
public:
    // Construction and Release are the two ends of the live count, so sLive tells how many host
    // values are still owned at any moment.
    MeasureDouble() { ++sLive; }
    void Release() override
    {
        --sLive;
        // The object must free itself here: the destructor is private, so a holder can end a host
        // value only through Release.
        delete this;
    }
    short Set(IOS_FixedValue* other) override
    {
        // The cast is unchecked and relies on both values coming from NewMeasureDouble.
        mMM = static_cast<MeasureDouble*>(other)->mMM;
        return 0;
    }
    // The arithmetic, comparison and rounding members satisfy the interface only; they report 0
    // and leave mMM as it was.
    short Add(IOS_FixedValue*) override { return 0; }
    short Sub(IOS_FixedValue*) override { return 0; }
    short Div(IOS_FixedValue*) override { return 0; }
    short Mult(IOS_FixedValue*) override { return 0; }
    short Equal(IOS_FixedValue*) override { return 0; }
    short NotEqual(IOS_FixedValue*) override { return 0; }
    short LessThan(IOS_FixedValue*) override { return 0; }
    short GreaterThan(IOS_FixedValue*) override { return 0; }
    short SetWithChar(char* text) override
    {
        sLastText = text != nullptr ? text : "(null)";
        // atof stops at the first character that is no part of a number, so "12.5 mm" gives 12.5
        // and the unit in the text has no effect.
        mMM = atof(text);
        return 0;
    }
    short ConvertToChar(IOS_String* text, long unit) override
    {
        // The unit code is the index: 0 is millimetres, 1 per cent, 2 degrees, 3 a plain number.
        // The format writes its space even before the empty name, hence "12.5 " for a number.
        static const char* const kUnits[] = {"mm", "%", "deg", ""};
        char buf[128];
        const char* name = unit >= 0 && unit <= 3 ? kUnits[unit] : "?";
        // Large values in all their digits, so that a text longer than the debug copy shows.
        snprintf(buf, sizeof buf, mMM >= 1e6 ? "%.0f %s" : "%g %s", mMM, name);
        text->Set(buf);
        return 0;
    }
    short SetWithFixed(long) override { return 0; }
    // Fixed point with 16 fraction bits: 2 mm gives 2 * 65536 = 131072, the figure the debug-copy
    // test compares.
    long GetAsFixed() override { return static_cast<long>(mMM * 65536.0); }
    short SetWithDouble(double) override { return 0; }
    double GetAsDouble() override { return mMM; }
    short SetWithInt32(long) override { return 0; }
    long GetAsInt32() override { return static_cast<long>(mMM); }
    short Round() override { return 0; }
    long Truncate() override { return 0; }

    // Static because the tests reach host values only through CFixedValue; the fixture sets it
    // back to 0 before each test.
    static long sLive;
    // Keeps the text of the latest SetWithChar, so a test can see which characters a string
    // operation cut out before they became a number.
    static std::string sLastText;

private:
    ~MeasureDouble() = default;
    double mMM = 0;
};
long MeasureDouble::sLive = 0;
std::string MeasureDouble::sLastText;

IOS_FixedValue* NewMeasureDouble()
{
    return new MeasureDouble;
}

class WithMeasureHost : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Setting a creator hands back the one it replaces, which TearDown needs to reinstall.
        mPrevious = CFixedValue::SetHostValueCreator(NewMeasureDouble);
        MeasureDouble::sLive = 0;
    }
    void TearDown() override
    {
        CFixedValue::SetHostValueCreator(mPrevious);
        // The test body's locals have ended by now, so a count above 0 means that some CFixedValue
        // did not release its host value.
        EXPECT_EQ(MeasureDouble::sLive, 0) << "every host value is released";
    }
    CFixedValueCreator mPrevious = nullptr;
};

}  // namespace

TEST_F(WithMeasureHost, TextsComeFromTheHostInEachUnit)
{
    CFixedValue zero(T("0 mm"));
    // The starting text differs from every expected one, so a getter that wrote nothing would
    // show.
    CString text(T("unchanged"));
    zero.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "0 mm");

    CFixedValue v(T("12.5 mm"));
    // The number stays 12.5 in each unit: the getters choose the unit code and convert nothing.
    v.GetAsPERCENT(text);
    EXPECT_STREQ(text.Get(), "12.5 %");
    v.GetAsANGLE(text);
    EXPECT_STREQ(text.Get(), "12.5 deg");
    v.GetAsNUMBER(text);
    EXPECT_STREQ(text.Get(), "12.5 ");
}

TEST_F(WithMeasureHost, TheDebugCopyFollowsEveryChange)
{
    CFixedValue v;
    v.SetWithChar(T("2 mm"));
    EXPECT_STREQ(v.GetDebugText(), "2 mm");
    EXPECT_EQ(v.GetDebugFixed(), 2L * 65536);
    EXPECT_DOUBLE_EQ(v.GetDebugDouble(), 2.0);

    v.SetWithChar(T("1e40 mm"));
    // 1e40 prints as 41 digits plus " mm", 44 characters in all, so the debug copy has to cut it.
    EXPECT_EQ(std::string(v.GetDebugText()).size(), 32u) << "the debug text keeps at most 32 bytes";
}

TEST_F(WithMeasureHost, CopiesOwnTheirHostValue)
{
    CFixedValue a(T("7 mm"));
    {
        CFixedValue b(a);
        // One value for a and one for b; a shared pointer would leave the count at 1 and be
        // released twice.
        EXPECT_EQ(MeasureDouble::sLive, 2);
        EXPECT_NE(b.GetHostValue(), a.GetHostValue());
        EXPECT_STREQ(b.GetDebugText(), "7 mm");
        CFixedValue c;
        // c already owns a host value when it is assigned to, so this covers taking over a number
        // without losing track of either object.
        c = a;
        EXPECT_STREQ(c.GetDebugText(), "7 mm");
    }
    EXPECT_EQ(MeasureDouble::sLive, 1);
    CString text;
    a.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "7 mm") << "the copies' ends leave the original intact";
}

TEST_F(WithMeasureHost, AStringMakesAMeasureFromItsText)
{
    CString s(T("3.5 mm"));
    CFixedValue v = s.InXP_ToFixed();
    EXPECT_EQ(MeasureDouble::sLastText, "3.5 mm");
    CString text;
    v.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "3.5 mm");

    // Tabs separate cells and carriage returns separate rows. Both indices count from 1, so (2, 2)
    // is the last cell, "9 mm".
    CString table(T("width\t4 mm\rheight\t9 mm"));
    CFixedValue cell = table.InXP_GetCellAsFixed(2, 2);
    EXPECT_EQ(MeasureDouble::sLastText, "9 mm");
    cell.GetAsMM(text);
    EXPECT_STREQ(text.Get(), "9 mm");
}

TEST(FixedValue, WithoutAHostMeasureNothingChanges)
{
    // With no creator there is no host value to make. This test has no fixture, so it saves the
    // previous creator and reinstalls it at its end.
    CFixedValueCreator previous = CFixedValue::SetHostValueCreator(nullptr);
    CFixedValue v(T("5 mm"));
    EXPECT_EQ(v.GetHostValue(), nullptr);
    EXPECT_STREQ(v.GetDebugText(), "not valid");
    CString text(T("kept"));
    v.GetAsMM(text);
    v.GetAsANGLE(text);
    v.GetAsPERCENT(text);
    v.GetAsNUMBER(text);
    // One check covers all four getters: without a host value they leave the caller's text alone
    // instead of emptying it.
    EXPECT_STREQ(text.Get(), "kept");
    CFixedValue copy(v);
    EXPECT_STREQ(copy.GetDebugText(), "not valid");

    CString s(T("1 mm"));
    CFixedValue fromText = s.InXP_ToFixed();
    EXPECT_STREQ(fromText.GetDebugText(), "not valid");
    CFixedValue::SetHostValueCreator(previous);
}

TEST(StringQuarkXPress, ForwardingWithoutAWrapperAnswersZero)
{
    CString s(T("12 mm"));
    CString other;
    // Each forwarding call answers 0 here, and the final check shows that none of them altered the
    // string.
    EXPECT_EQ(s.XP_ToFixed(), 0);
    EXPECT_EQ(s.XP_SetCellWithFixed(1, 2), 0);
    EXPECT_EQ(s.XP_GetCellAsFixed(1, 1), 0);
    EXPECT_EQ(s.XP_SetCellWithFixed(1, 2, 3, 4), 0);
    EXPECT_EQ(s.XP_MakeHiddenText(1, other), 0);
    EXPECT_EQ(s.XP_MakeHiddenTextBegin(T("tag"), other), 0);
    EXPECT_EQ(s.XP_MakeHiddenTextEnd(T("tag")), 0);
    EXPECT_STREQ(s.Get(), "12 mm");
}
