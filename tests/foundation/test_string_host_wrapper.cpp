// The QuarkXPress forwarding operations of CString (and OS_Make_O_IGNORED): each asks the
// factory for the host wrapper, hands it the string and its own arguments in the wrapper's
// slot, answers the wrapper's answer and releases it; without a wrapper the answer is 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IOS_QXP_Wrapper.h"
#include "ZIM_ObjectIds.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UString.h"
#include "foundation/ZIM_ObjectFactory.h"
#include "qm_test_support.h"

namespace {

// What the wrapper saw: the operation's slot, the string it was handed and the arguments.
struct Seen {
    // 0 means that no operation reached a wrapper since the last reset, because Note stores
    // numbers from 1 upwards.
    int slot = 0;
    IOS_String* text = nullptr;
    // Short arguments such as the mode are widened to long, so one list type can hold the
    // arguments of every slot.
    std::vector<long> args;
    std::string tag;
    // Note does not fill this one. The two operations that take an output string set it themselves
    // before they call Note.
    IOS_String* out = nullptr;
};

std::vector<long> gAsked;  // identifiers the factory was asked for
Seen gSeen;
int gReleases = 0;
bool gAnswer = true;       // whether the factory has a wrapper

class RecordingWrapper final : public IOS_QXP_Wrapper {
public:
    // The destructor is private, so a wrapper must come from new and can end only here. The
    // counter is global because the object is gone once the call returns.
    void Release() override
    {
        ++gReleases;
        delete this;
    }
    long XP_ToFixed(IOS_String* text) override { return Note(1, text, {}); }
    long XP_SetCellWithFixed(IOS_String* text, long value, short mode) override
    {
        return Note(2, text, {value, mode});
    }
    long XP_GetCellAsFixed(IOS_String* text, long col, long row) override { return Note(3, text, {col, row}); }
    long XP_SetCellWithFixed(IOS_String* text, long value, short mode, long col, long row) override
    {
        return Note(4, text, {value, mode, col, row});
    }
    long XP_MakeHiddenText(IOS_String* text, long value, IOS_String* out) override
    {
        gSeen.out = out;
        return Note(5, text, {value});
    }
    long XP_MakeHiddenTextBegin(IOS_String* text, char* tag, IOS_String* out) override
    {
        gSeen.out = out;
        // The tag is copied as text and later compared by content, while the two strings are
        // recorded and compared by address.
        gSeen.tag = tag;
        return Note(6, text, {});
    }
    long XP_MakeHiddenTextEnd(IOS_String* text, char* tag) override
    {
        gSeen.tag = tag;
        return Note(7, text, {});
    }
    // There is no string to record here, so the text stays null. The answer is 100 + 11 = 111.
    long Make_O_IGNORED(long value) override { return Note(11, nullptr, {value}); }

private:
    ~RecordingWrapper() = default;
    static long Note(int slot, IOS_String* text, std::vector<long> args)
    {
        gSeen.slot = slot;
        gSeen.text = text;
        gSeen.args = std::move(args);
        // The answer is nonzero for each slot, so it can't be confused with the 0 that stands for
        // a missing wrapper. Slot 3, for example, answers 103.
        return 100 + slot;  // each operation answers its own value
    }
};

void* Factory(long id, void*)
{
    // The identifier is noted before the decision, so a request that gets no wrapper is counted
    // too.
    gAsked.push_back(id);
    // The cast to the interface comes before the conversion to void*, because whoever receives the
    // untyped pointer can only turn it back into the type it was made from. The caller must
    // release the object.
    return gAnswer && id == kZIMObjQXPWrapper ? static_cast<IOS_QXP_Wrapper*>(new RecordingWrapper) : nullptr;
}

class HostWrapper : public ::testing::Test {
protected:
    // The recorders are globals that outlive a test, so each test starts by clearing them and then
    // installs the hook.
    void SetUp() override
    {
        gAsked.clear();
        gSeen = Seen{};
        gReleases = 0;
        gAnswer = true;
        ZIM_SetCreateObjectHook(Factory);
    }
    // The hook is taken out again so that later tests in the same program don't reach this
    // factory.
    void TearDown() override { ZIM_SetCreateObjectHook(nullptr); }
};

}  // namespace

TEST_F(HostWrapper, EachOperationGoesToItsSlotWithTheStringAndItsArguments)
{
    CString text(T("12,5 mm"));
    CString out;
    char tag[] = "tag";
    struct Case {
        const char* name;
        // All the lambdas share this signature and capture nothing, so they convert to a plain
        // function pointer. Operations without an output string or a tag ignore those parameters.
        long (*call)(CString& text, CString& out, char* tag);
        int slot;
        std::vector<long> args;
        bool withOut;
        bool withTag;
    };
    const Case cases[] = {
        {"XP_ToFixed", [](CString& s, CString&, char*) { return s.XP_ToFixed(); }, 1, {}, false, false},
        {"XP_SetCellWithFixed", [](CString& s, CString&, char*) { return s.XP_SetCellWithFixed(7, 2); }, 2, {7, 2},
         false, false},
        {"XP_GetCellAsFixed", [](CString& s, CString&, char*) { return s.XP_GetCellAsFixed(3, 4); }, 3, {3, 4},
         false, false},
        {"XP_SetCellWithFixed in a cell",
         [](CString& s, CString&, char*) { return s.XP_SetCellWithFixed(7, 2, 3, 4); }, 4, {7, 2, 3, 4}, false,
         false},
        {"XP_MakeHiddenText", [](CString& s, CString& o, char*) { return s.XP_MakeHiddenText(9, o); }, 5, {9}, true,
         false},
        {"XP_MakeHiddenTextBegin", [](CString& s, CString& o, char* t) { return s.XP_MakeHiddenTextBegin(t, o); }, 6,
         {}, true, true},
        {"XP_MakeHiddenTextEnd", [](CString& s, CString&, char* t) { return s.XP_MakeHiddenTextEnd(t); }, 7, {},
         false, true},
    };
    for (const Case& c : cases) {
        // Clearing the record for each case keeps an output string or tag left by an earlier case
        // from passing as this one's.
        gSeen = Seen{};
        gAsked.clear();
        int released = gReleases;
        EXPECT_EQ(c.call(text, out, tag), 100 + c.slot) << c.name;
        // Comparing the whole list proves both the identifier and that the factory was asked
        // exactly once for the call.
        EXPECT_EQ(gAsked, std::vector<long>{kZIMObjQXPWrapper}) << c.name;
        EXPECT_EQ(gSeen.slot, c.slot) << c.name;
        EXPECT_EQ(gSeen.text, static_cast<IOS_String*>(&text)) << c.name;
        EXPECT_EQ(gSeen.args, c.args) << c.name;
        EXPECT_EQ(gSeen.out, c.withOut ? static_cast<IOS_String*>(&out) : nullptr) << c.name;
        EXPECT_EQ(gSeen.tag, c.withTag ? "tag" : "") << c.name;
        EXPECT_EQ(gReleases, released + 1) << c.name << ": the wrapper is released after the call";
    }

    EXPECT_EQ(OS_Make_O_IGNORED(5), 111);
    EXPECT_EQ(gSeen.args, std::vector<long>{5});
}

TEST_F(HostWrapper, WithoutAWrapperNothingHappensAndTheAnswerIs0)
{
    gAnswer = false;
    CString text(T("1 mm"));
    // The output string starts with text, so a call that emptied it or wrote to it without a
    // wrapper would show at the end.
    CString out(T("kept"));
    EXPECT_EQ(text.XP_ToFixed(), 0);
    EXPECT_EQ(text.XP_SetCellWithFixed(1, 1), 0);
    EXPECT_EQ(text.XP_GetCellAsFixed(1, 1), 0);
    EXPECT_EQ(text.XP_SetCellWithFixed(1, 1, 1, 1), 0);
    EXPECT_EQ(text.XP_MakeHiddenText(1, out), 0);
    EXPECT_EQ(text.XP_MakeHiddenTextBegin(T("t"), out), 0);
    EXPECT_EQ(text.XP_MakeHiddenTextEnd(T("t")), 0);
    EXPECT_EQ(OS_Make_O_IGNORED(5), 0);
    // Seven string operations and OS_Make_O_IGNORED make eight requests, so a missing wrapper is
    // looked for anew on each call and not remembered.
    EXPECT_EQ(gAsked.size(), 8u) << "every call asked the factory";
    EXPECT_STREQ(text.Get(), "1 mm");
    EXPECT_STREQ(out.Get(), "kept");

    // Without an application object nobody is asked at all.
    ZIM_SetCreateObjectHook(nullptr);
    EXPECT_EQ(text.XP_ToFixed(), 0);
}
