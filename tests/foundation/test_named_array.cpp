// The named array: name order with and without case, the entry kinds and their freeing,
// getters that answer only their own kind, renaming, the keep-data flag, names that are too
// long, and the $NAME$ substitution with literal dollars, 0xA7 bytes and cyclic entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include <CoreServices/MacMemory.h>
#include "testing.h"

#include "foundation/UStackReader.h"
#include "foundation/UString.h"
#include "foundation/UZIMUniNamedArray.h"
#include "foundation/ZIM_globale.h"
#include "qm_test_support.h"

namespace {

// An item that records when the array disposes of it and deletes it.
struct ItemLog {
    int disposed = 0;
    int deleted = 0;
};

// Both counters sit in a log outside the item, so a test can still read them after the array has
// deleted the item.
class TrackedItem : public CZIMUniNamedArrayItem {
public:
    explicit TrackedItem(ItemLog& log) : mLog(log) {}
    ~TrackedItem() override { ++mLog.deleted; }
    void doDisposeArrayItemData() override { ++mLog.disposed; }

private:
    // Held by reference rather than by value: the destructor's count has to land in the test's own
    // struct, not in a member that ends with the item.
    ItemLog& mLog;
};

// An array that leaves its entries' data alone when it ends, as arrays that only refer to
// objects owned elsewhere do.
class NonOwningArray : public CZIMUniNamedArray {
public:
    // The argument 1 makes names match only in their exact case; 0 would accept any case.
    NonOwningArray() : CZIMUniNamedArray(1) {}
    // A derived destructor body runs before the base destructor, so the flag is already set when
    // the base part comes to its entries. Setting it anywhere after that would be too late.
    ~NonOwningArray() override { mKeepData = 1; }
};

// Collects the names by walking the array's own cursor, so it also resets any iteration in
// progress. SetupNextName puts the cursor before the first entry and NextName must succeed before
// each read: until then GetDataName(-1), the name at the cursor, is null, and a std::string cannot
// be built from null.
std::vector<std::string> NamesInOrder(CZIMUniNamedArray& array)
{
    std::vector<std::string> names;
    array.SetupNextName();
    while (array.NextName())
        names.emplace_back(array.GetDataName(-1));
    return names;
}

}  // namespace

TEST(NamedArray, CannotBeCopied)
{
    // A copy would share and free the same entry data twice.
    EXPECT_FALSE(std::is_copy_constructible_v<CZIMUniNamedArray>);
    EXPECT_FALSE(std::is_copy_assignable_v<CZIMUniNamedArray>);
}

// With exact case the order follows the character codes: 'B' is 0x42 and 'a' is 0x61, so "B" comes
// first although it was added last.
TEST(NamedArray, IteratesInNameOrder)
{
    CZIMUniNamedArray array(1);
    EXPECT_EQ(array.GetDataName(-1), nullptr) << "no name before the iteration starts";
    for (const char* n : {"b", "a", "c", "B"})
        ASSERT_TRUE(array.AddAsCString(T(n), T(n), 0));
    // SetupNextName does two things: it returns the number of entries and moves the cursor back
    // before the first one, which is why the current name is null again on the next line.
    EXPECT_EQ(array.SetupNextName(), 4);
    EXPECT_EQ(array.GetDataName(-1), nullptr);
    EXPECT_EQ(NamesInOrder(array), (std::vector<std::string>{"B", "a", "b", "c"}));
    // A position counts in name order, not in the order of adding: "B" is at 0 and "a" at 1,
    // although "b" was added first.
    EXPECT_STREQ(array.GetDataName(1), "a");
    // With four entries the valid positions are 0 to 3, so 4 is the first one past the end. A
    // position out of range answers null instead of failing, below the range as well as above it.
    EXPECT_EQ(array.GetData(4L), nullptr);
    EXPECT_EQ(array.GetData(-2L), nullptr);
}

TEST(NamedArray, CaseInsensitiveArrayFindsAnySpelling)
{
    // The argument 0 selects matching without case, which also governs the sort order: "A" lands
    // before "b" here because a comes before b, not because of its capital.
    CZIMUniNamedArray array(0);
    for (const char* n : {"b", "A", "c"})
        ASSERT_TRUE(array.AddAsCString(T(n), T(n), 0));
    EXPECT_EQ(NamesInOrder(array), (std::vector<std::string>{"A", "b", "c"}));
    ASSERT_NE(array.GetAsCString(T("a")), nullptr);
    // Each text equals its name as added, so reading "A" after asking for "a" shows that the
    // lookup found the entry and that the original spelling was kept.
    EXPECT_STREQ(array.GetAsCString(T("a"))->Get(), "A");
    EXPECT_TRUE(array.Exist(T("C")));

    CZIMUniNamedArray exact(1);
    exact.AddAsCString(T("A"), T("x"), 0);
    EXPECT_FALSE(exact.Exist(T("a")));
}

TEST(NamedArray, AddOnlyIfNewKeepsTheFirstTextOtherwiseStoresTwice)
{
    CZIMUniNamedArray array(1);
    EXPECT_TRUE(array.AddAsCString(T("n"), T("first"), 1));
    // The last argument 1 means only if new. The call still answers true when the name is already
    // there and nothing was stored, so the result cannot be used to tell whether the text was
    // taken.
    EXPECT_TRUE(array.AddAsCString(T("n"), T("second"), 1));
    EXPECT_EQ(array.SetupNextName(), 1);
    EXPECT_STREQ(array.GetAsCString(T("n"))->Get(), "first");

    // With 0 there is no check for an existing name, and the count goes from 1 to 2. Callers that
    // want one entry per name must pass 1 or use SetAsCString.
    EXPECT_TRUE(array.AddAsCString(T("n"), T("third"), 0));
    EXPECT_EQ(array.SetupNextName(), 2) << "a name added twice is stored twice";
}

TEST(NamedArray, StringsAndNumbers)
{
    CZIMUniNamedArray array(1);
    // For the setters the last argument says whether a missing name may be added. An existing
    // entry is overwritten either way, as the change from "v" to "w" with 0 shows.
    EXPECT_FALSE(array.SetAsCString(T("k"), T("v"), 0)) << "missing and not to be added";
    EXPECT_FALSE(array.Exist(T("k")));
    EXPECT_TRUE(array.SetAsCString(T("k"), T("v"), 1));
    EXPECT_TRUE(array.SetAsCString(T("k"), T("w"), 0));
    // Filled beforehand so that the test can tell an output that was written from one that was
    // left alone. A failed lookup must not leave an earlier value behind.
    CString out(T("stale"));
    EXPECT_TRUE(array.GetAsCString(T("k"), out));
    EXPECT_STREQ(out.Get(), "w");
    EXPECT_FALSE(array.GetAsCString(T("missing"), out));
    EXPECT_STREQ(out.Get(), "") << "emptied first";

    EXPECT_TRUE(array.SetAsLong(T("n"), -42, 1));
    EXPECT_EQ(array.GetAsLong(T("n"), 7), -42);
    // A number is stored as its decimal text, so the same entry answers both as the string "-42"
    // and as the long -42. The second argument of GetAsLong is the answer for a name that has no
    // number to give.
    EXPECT_STREQ(array.GetAsCString(T("n"))->Get(), "-42");
    EXPECT_EQ(array.GetAsLong(T("missing"), 7), 7);

    // Nothing is stored even though the last argument asks for adding; setter and getter both
    // answer 0, and the name must not appear in the array.
    EXPECT_EQ(array.SetAsXPressKoor(T("x"), 5, 1), 0);
    EXPECT_EQ(array.GetAsXPressKoor(T("x")), 0);
    EXPECT_FALSE(array.Exist(T("x")));
}

TEST(NamedArray, GettersAnswerOnlyTheirOwnKind)
{
    CZIMUniNamedArray array(1);
    CStackReader* stack = array.AddAsCStackReader(T("stack"));
    ASSERT_NE(stack, nullptr);
    ItemLog log;
    ASSERT_TRUE(array.AddZIMUniNamedArrayItem(T("item"), new TrackedItem(log)));
    ASSERT_TRUE(array.AddZIMUniNamedArray(T("nested")));
    ASSERT_TRUE(array.AddAsCString(T("text"), T("12"), 0));

    // The getter hands back the very object that AddAsCStackReader returned, so both pointers
    // refer to the one stack held by the entry.
    EXPECT_EQ(array.GetAsCStackReader(T("stack")), stack);
    EXPECT_EQ(array.GetAsCString(T("stack")), nullptr) << "a record stack is not a string";
    // GetAsLong reads through a string entry, so a stack falls back to the given default 9, while
    // the string "12" further down gives 12.
    EXPECT_EQ(array.GetAsLong(T("stack"), 9), 9);
    CString out;
    EXPECT_FALSE(array.GetAsCString(T("item"), out));
    EXPECT_EQ(array.GetAsCStackReader(T("text")), nullptr);
    EXPECT_EQ(array.GetAsZIMUniNamedArrayItem(T("text")), nullptr);
    EXPECT_NE(array.GetAsZIMUniNamedArrayItem(T("item")), nullptr);
    // A nested array is stored as an item too, so being an item is not enough: the getter must
    // also check that the item really is a named array.
    EXPECT_EQ(array.GetAsZIMUniNamedArray(T("item")), nullptr) << "an item that is not a named array";
    ASSERT_NE(array.GetAsZIMUniNamedArray(T("nested")), nullptr);
    EXPECT_EQ(array.GetAsLong(T("text"), 0), 12);
    // A null item is refused at the time of adding, so no entry is made for it.
    EXPECT_FALSE(array.AddZIMUniNamedArrayItem(T("null"), nullptr));
}

TEST(NamedArray, RecordsAreAlignedAndCarryTheirFields)
{
    CZIMUniNamedArray array(1);
    // The names are 1, 2, 3, 4 and 1 characters long, so the alignment check covers records that
    // belong to names of different lengths.
    for (const char* n : {"a", "bb", "ccc", "dddd", "e"})
        array.AddAsCString(T(n), T(n), 0);
    for (long i = 0; i < 5; ++i) {
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = array.GetData(i);
        ASSERT_NE(rec, nullptr);
        // The address must be a multiple of the record's alignment, or reading its fields would be
        // undefined. The name is printed to show which length broke the rule.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(rec) % alignof(ZIM_UNIVERSAL_NAMED_DATA_REC), 0u) << rec->name;
        EXPECT_EQ(rec->type, kZIMNamedData_CString);
        EXPECT_EQ(rec->value, 0);
    }
}

TEST(NamedArray, EntriesAreFreedByKind)
{
    // Taken before the inner block and compared after it: the array's destructor at the closing
    // brace has to bring the count back to this value.
    long handles = qm_testing::LiveHandleCount();
    ItemLog log;
    ItemLog nestedLog;
    {
        CZIMUniNamedArray array(1);
        array.AddAsCString(T("s"), T("text"), 0);
        CStackReader* stack = array.AddAsCStackReader(T("r"));
        ASSERT_NE(stack, nullptr);
        short ok = 0;
        // The length 4 covers the three letters and the closing zero byte.
        stack->AddElement(T("abc"), 4, 0x54455854, ok);  // 'TEXT'
        ZIM_UNIVERSAL_NAMED_DATA_REC block{};
        block.type = kZIMNamedData_Handle;
        // This test never disposes of the handle itself. Once AddData has accepted the record, the
        // array owns the block, and the final handle count shows that it was released.
        block.data = NewHandle(32);
        ASSERT_TRUE(array.AddData(T("h"), &block));
        array.AddZIMUniNamedArrayItem(T("i"), new TrackedItem(log));
        ASSERT_TRUE(array.AddZIMUniNamedArray(T("n")));
        // This item belongs to the nested array, two levels down. Its log can only change if
        // destroying the outer array also destroys the inner one with its entries.
        array.GetAsZIMUniNamedArray(T("n"))->AddZIMUniNamedArrayItem(T("deep"), new TrackedItem(nestedLog));
        EXPECT_GT(qm_testing::LiveHandleCount(), handles);

        // FreeData leaves a kind-1 record without data.
        ZIM_UNIVERSAL_NAMED_DATA_REC* rec = array.GetData(T("s"));
        // Set to something other than 0 so that the reset done by FreeData can be seen.
        rec->value = 5;
        array.FreeData(rec);
        // Looked up again by name because freeing the data does not remove the entry: the record
        // stays in the array, marked as freed, and the array's destructor still meets it
        // afterwards.
        rec = array.GetData(T("s"));
        EXPECT_EQ(rec->type, kZIMNamedData_Freed);
        EXPECT_EQ(rec->data, nullptr);
        EXPECT_EQ(rec->value, 0);
    }
    // An item gets both calls, doDisposeArrayItemData and the destructor, each exactly once; a
    // second count here would mean a double free.
    EXPECT_EQ(log.disposed, 1);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(nestedLog.deleted, 1) << "nested arrays are destroyed with their owner";
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles) << "strings, stacks and blocks are released";
}

TEST(NamedArray, SetAsCStringReplacesAnEntryOfAnotherKind)
{
    ItemLog log;
    long handles = qm_testing::LiveHandleCount();
    {
        CZIMUniNamedArray array(1);
        array.AddZIMUniNamedArrayItem(T("k"), new TrackedItem(log));
        // The entry exists, so the 0 for not adding does not stop the call: it turns the item
        // entry into a string entry under the same name.
        EXPECT_TRUE(array.SetAsCString(T("k"), T("now text"), 0));
        EXPECT_EQ(log.deleted, 1) << "the object is freed at once";
        EXPECT_EQ(array.GetData(T("k"))->type, kZIMNamedData_CString);
        EXPECT_STREQ(array.GetAsCString(T("k"))->Get(), "now text");
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles) << "the new string is freed with the array";
}

TEST(NamedArray, DeleteFreesTheEntryAndIgnoresMissingNames)
{
    ItemLog log;
    CZIMUniNamedArray array(1);
    array.AddZIMUniNamedArrayItem(T("a"), new TrackedItem(log));
    array.AddAsCString(T("b"), T("x"), 0);
    // Delete answers 0 for a missing name just as for a deleted one, so only Exist tells whether
    // an entry is there.
    EXPECT_EQ(array.Delete(T("missing")), 0);
    EXPECT_EQ(array.Delete(T("a")), 0);
    EXPECT_EQ(log.deleted, 1);
    EXPECT_FALSE(array.Exist(T("a")));
    EXPECT_EQ(NamesInOrder(array), (std::vector<std::string>{"b"}));
}

TEST(NamedArray, ReNameKeepsDataAndValue)
{
    CZIMUniNamedArray array(1);
    array.AddAsCString(T("old"), T("x"), 0);
    // Remembered to compare addresses later: renaming must carry over the same string object and
    // not a copy, so pointers taken before the renaming still match.
    CString* data = array.GetAsCString(T("old"));
    array.GetData(T("old"))->value = 77;
    EXPECT_FALSE(array.ReName(T("missing"), T("new")));
    EXPECT_TRUE(array.ReName(T("old"), T("new")));
    EXPECT_FALSE(array.Exist(T("old")));
    EXPECT_EQ(array.GetAsCString(T("new")), data);
    EXPECT_EQ(array.GetData(T("new"))->value, 77);
}

// A name longer than 256 characters is kept as its first 256: stored so, listed so, and found
// by those 256 characters or by the whole name alike.
TEST(NamedArray, NamesLongerThan256CharactersAreCutToTheirFirst256)
{
    // The lengths are 250 + 6 + 44 = 300, so character 256 is the 'g'. A cut one too short would
    // end in 'f' and one too long in 'z', which makes an error by one visible.
    const std::string name300 = std::string(250, 'a') + "bcdefg" + std::string(44, 'z');
    const std::string first256 = name300.substr(0, 256);
    CZIMUniNamedArray array(1);
    // Cleared first so that the 0 read afterwards proves that cutting a name is not reported as an
    // error.
    ZIM_ClearError();
    EXPECT_TRUE(array.AddAsCString(T(name300.c_str()), T("long"), 0));
    EXPECT_EQ(ZIM_GetError(), 0);
    ASSERT_EQ(array.SetupNextName(), 1);
    EXPECT_EQ(std::string(array.GetDataName(0)), first256);
    ASSERT_NE(array.GetAsCString(T(first256.c_str())), nullptr);
    EXPECT_STREQ(array.GetAsCString(T(first256.c_str()))->Get(), "long");
    EXPECT_EQ(array.GetAsCString(T(name300.c_str())), array.GetAsCString(T(first256.c_str())));
    // One character less is a different name: the lookup compares whole cut names and does not
    // accept a mere beginning.
    EXPECT_FALSE(array.Exist(T(first256.substr(0, 255).c_str())));

    // Another name alike in its first 256 characters is that same name.
    const std::string other = first256 + "other tail";
    EXPECT_TRUE(array.AddAsCString(T(other.c_str()), T("again"), 1));
    EXPECT_EQ(array.SetupNextName(), 1) << "only if new: the name is there";
    // The name is cut back to first256 before the lookup, so this replaces the existing text
    // although adding is not allowed.
    EXPECT_TRUE(array.SetAsCString(T(other.c_str()), T("set"), 0));
    EXPECT_STREQ(array.GetAsCString(T(first256.c_str()))->Get(), "set");

    // Every other way to name an entry takes the cut name too.
    ASSERT_NE(array.AddAsCStackReader(T((std::string(300, 's')).c_str())), nullptr);
    EXPECT_TRUE(array.AddZIMUniNamedArray(T((std::string(300, 'n')).c_str())));
    EXPECT_NE(array.GetAsZIMUniNamedArray(T(std::string(256, 'n').c_str())), nullptr);
    // Both arguments are cut: the 300 characters find the entry stored under 256, and the 260 'r'
    // become a name of 256.
    EXPECT_TRUE(array.ReName(T(name300.c_str()), T((std::string(260, 'r')).c_str())));
    EXPECT_FALSE(array.Exist(T(first256.c_str())));
    EXPECT_STREQ(array.GetAsCString(T(std::string(256, 'r').c_str()))->Get(), "set");
    EXPECT_EQ(array.Delete(T(std::string(400, 's').c_str())), 0);
    EXPECT_EQ(NamesInOrder(array), (std::vector<std::string>{std::string(256, 'n'), std::string(256, 'r')}));
}

TEST(NamedArray, KeepDataFlagLeavesEntriesAlive)
{
    ItemLog log;
    auto* item = new TrackedItem(log);
    {
        // The array only borrows the item, so the test still owns it and has to delete it at the
        // end.
        NonOwningArray array;
        array.AddZIMUniNamedArrayItem(T("ref"), item);
    }
    EXPECT_EQ(log.deleted, 0);
    EXPECT_EQ(log.disposed, 0);
    delete item;
}

TEST(NamedArray, DisposeDataEmptiesAndTheArrayStaysUsable)
{
    ItemLog log;
    CZIMUniNamedArray array(0);
    array.AddZIMUniNamedArrayItem(T("a"), new TrackedItem(log));
    array.AddAsCString(T("b"), T("x"), 0);
    array.DisposeData();
    EXPECT_EQ(log.deleted, 1);
    EXPECT_EQ(array.SetupNextName(), 0);
    // The suffix L picks the lookup by position; a plain 0 could also be taken as a null name.
    EXPECT_EQ(array.GetData(0L), nullptr);
    array.AddAsCString(T("C"), T("y"), 0);
    EXPECT_TRUE(array.Exist(T("c"))) << "the new index keeps the name order";
}

TEST(NamedArray, FailedAllocationAddsNothing)
{
    long handles = qm_testing::LiveHandleCount();
    {
        CZIMUniNamedArray array(1);
        // Makes just the next allocation fail. It is set back to 0 right after the call so that
        // the checks below run with a working allocator.
        qm_testing::FailNextAllocations(1);
        EXPECT_FALSE(array.AddAsCString(T("n"), T("text"), 0));
        qm_testing::FailNextAllocations(0);
        EXPECT_FALSE(array.Exist(T("n")));
        EXPECT_EQ(array.SetupNextName(), 0);
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), handles);
}

// ---------------------------------------------------------------------------------------
// $NAME$ substitution

namespace {
struct DollarCase {
    const char* text;
    const char* want;
};

// The names are stored together with their dollars, so the key is "$A$" and not "A".
void FillEntries(CZIMUniNamedArray& array, std::initializer_list<std::pair<const char*, const char*>> entries)
{
    for (const auto& e : entries)
        array.AddAsCString(T(e.first), T(e.second), 0);
}

// The substitution works in place on a CString, so the literal is copied into one first and the
// result is copied out before it ends.
std::string Substituted(CZIMUniNamedArray& array, const char* text)
{
    CString s(T(text));
    array.ReplaceDollarNameDollar(s);
    return s.Get();
}
}  // namespace

// All cases share one array, so a substitution must leave the entries as they are: "$A$" still has
// to give "x" after all the cases before it.
TEST(NamedArrayDollar, SubstitutesNamesOfTheFirstLine)
{
    CZIMUniNamedArray array(1);
    // The entry for "$B$" contains another name, so "$B$" first becomes "[$A$]" and then "[x]".
    // The empty text of "$E$" makes the name vanish, which differs from a name without an entry.
    FillEntries(array, {{"$A$", "x"}, {"$B$", "[$A$]"}, {"$D$", "p$$q"}, {"$E$", ""}});
    const DollarCase cases[] = {
        {"1$A$2$$3", "1x2$3"},
        {"$A$$A$", "$A$A$"},                     // the doubled dollar wins: no name
        {"$A$-$A$", "x-x"},
        {"a$Z$c", "a$Z$c"},                       // no entry: left alone
        {"$B$", "[x]"},                           // the substituted text is substituted again
        {"$D$", "p$q"},                           // a doubled dollar in an entry's text
        {"$A$\r$A$", "x\rx"},                     // a first-line name is replaced everywhere
        {"plain\r$A$", "plain\r$A$"},             // names only below the first line stay
        {"a$E$b", "ab"},
        {"$$A$$", "$A$"},                         // escaped dollars do not make a name
        {"\xA7\xA7$A$\xA7\xA7", "\xA7\xA7x\xA7\xA7"},  // 0xA7 bytes come back unchanged
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Substituted(array, c.text), c.want) << c.text;
}

TEST(NamedArrayDollar, OnlyStringEntriesAreUsed)
{
    CZIMUniNamedArray array(1);
    // The name exists but has no text to offer, so it must be treated like an unknown name and
    // stay in place.
    ASSERT_NE(array.AddAsCStackReader(T("$S$")), nullptr);
    EXPECT_EQ(Substituted(array, "a$S$b"), "a$S$b");
}

TEST(NamedArrayDollar, SelfReferenceAndCyclesEnd)
{
    struct CycleCase {
        std::initializer_list<std::pair<const char*, const char*>> entries;
        const char* text;
    };
    const CycleCase cases[] = {
        {{{"$A$", "$A$"}}, "$A$"},
        {{{"$A$", "<$A$>"}}, "$A$"},
        {{{"$A$", "$B$"}, {"$B$", "$A$"}}, "$A$"},
        {{{"$A$", "$A$x$A$"}}, "$A$"},  // doubles with every pass
    };
    for (const auto& c : cases) {
        CZIMUniNamedArray array(1);
        FillEntries(array, c.entries);
        CString s(T(c.text));
        array.ReplaceDollarNameDollar(s);  // returns at all: bounded
        // The last case grows fastest: "$A$" becomes "$A$x$A$", then holds four names, then eight.
        // The length must stay within 16 MiB, 16777216 characters, plus 16.
        EXPECT_LE(s.Len(), 16L * 1024 * 1024 + 16) << c.text;
    }

    CZIMUniNamedArray growing(1);
    // Every pass adds one pair of brackets: "$A$", "<$A$>", "<<$A$>>" and so on, so the brackets
    // at both ends show that several passes ran before the limit stopped them.
    FillEntries(growing, {{"$A$", "<$A$>"}});
    ZIM_ClearError();
    std::string result = Substituted(growing, "$A$");
    EXPECT_EQ(ZIM_GetError(), kZIMErr_ParamErr) << "an endless substitution is reported";
    EXPECT_EQ(result.substr(0, 3), "<<<");
    EXPECT_EQ(result.substr(result.size() - 3), ">>>");
    EXPECT_NE(result.find("$A$"), std::string::npos) << "the last reference is left in place";
}
