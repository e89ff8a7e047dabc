// test_container_iterate.cpp — walking, searching, comparing, copying and dumping containers,
// and the tokenizer of record descriptions: the cursor-based iteration, counts, the order of
// items and containers, deep copies through the memory stream (whole or not at all, the
// stream flags untouched), the exact dump text, and the token codes.
#include "paths_test_support.h"

#include <string>
#include <vector>

#include "foundation/UB_LLArray.h"
#include "foundation/UB_LLArrayStrTok.h"
#include "foundation/UB_LLResArray.h"
#include "foundation/UFile.h"

using namespace paths_test;

namespace {

using qm_test::U;

// "id:tag" of every item, nested arrays and named sub-arrays in brackets.
std::string Shape(CB_LLArray* a)
{
    // Writes structure without values: "1:3 2:1000[5:5]" is an int32 with ID 1, then array item 2
    // holding a text with ID 5. Two containers with equal shapes can still hold different values,
    // so tests that care about values check them separately.
    std::string out;
    // Follows the item links and not NextItem, so a test can take a shape without setting up a
    // cursor first.
    for (CB_LLItem* item = a->GetFirst(); item != nullptr; item = item->GetNext()) {
        CX_LLTypeBase* typed = static_cast<CX_LLTypeBase*>(item);
        // The separator goes before an item that has a predecessor, so an empty container gives ""
        // and an empty nested one shows as "[]".
        if (!out.empty())
            out += " ";
        out += std::to_string(typed->GetID()) + ":" + std::to_string(typed->GetType());
        if (typed->GetType() == kZIMTag_Array)
            out += "[" + Shape(static_cast<CX_LLArray*>(typed)->GetValue<CB_LLArray*>()) + "]";
        if (typed->GetType() == kZIMTag_ResArray)
            out += "[" + Shape(static_cast<CX_LLResArray*>(typed)->GetValue<CB_LLResArray*>()) + "]";
    }
    return out;
}

// The container's stream form: two containers with the same bytes hold the same items.
std::string StreamBytes(CB_LLArray& a)
{
    // The checks are EXPECT because an ASSERT in googletest returns without a value and needs a
    // void function. After a failed write the test is marked as failed but still goes on to read
    // the stream.
    CStreamHandle stream(0);
    EXPECT_TRUE(stream.OpenWrite(nullptr));
    EXPECT_TRUE(a.WriteStream(stream));
    long size = stream.GetSize();
    char* p = stream.Lock();
    // The length is passed because the stream is binary; building the string from the pointer
    // alone would stop at the first zero byte.
    return std::string(p, static_cast<size_t>(size));
}

// One item of every kind, a nested array and a named sub-array.
void FillAllKinds(CB_LLArray& a)
{
    // Other tests pick these items by ID, for instance the lists of copied and refused IDs in the
    // CloneLinkedElement test and the path 1000, 11, 12 in the deep copy test. Changing an ID or a
    // kind here means changing those tests too.
    a.AddInt16(1, -2);
    a.AddUint16(2, 65535);
    a.AddInt32(3, -70000);
    a.AddUint32(4, 4000000000UL);
    a.InsCString(5, T("text"));
    a.InsCWString(7, U(u"wide\u00e4").data());
    CTmpHandle bytes(T("\x01\x02\x03"), 3);
    a.InsCStreamHandle(1500, bytes);
    a.InsXRect32(1501, 1, 2, 3, 4);
    a.InsXRectFix(1502, 65536, 0, -65536, 131072);
    // The second argument 1 makes the new array the current target, so the following adds land
    // inside it. The two AddEndArray calls below step out of array 11 and then out of array 1000;
    // with one missing, the named sub-array would end up inside array 1000.
    a.InsArray(1000, 1);
    a.AddInt32(10, 10);
    a.InsArray(11, 1);
    a.InsCString(12, T("deep"));
    a.AddEndArray();
    a.AddEndArray();
    // A named sub-array has no push argument: it becomes the target at once and needs its own
    // AddEndArray even when it stays empty.
    a.InsResArray(500, 77, T("named"));
    a.AddInt32(20, 20);
    a.AddEndArray();
}

// A chain of `levels` nested arrays below the top, each holding one int32 and the next.
void BuildChain(CB_LLArray& a, long levels)
{
    // With levels = 2 the top holds int32 0 and array 1000, that array holds int32 1 and array
    // 1001, and the innermost holds just int32 -1. In shape form this is "0:3 1000:1000[1:3
    // 1001:1000[-1:3]]".
    for (long i = 0; i < levels; ++i) {
        a.AddInt32(i, i);
        a.InsArray(1000 + i, 1);
    }
    a.AddInt32(-1, -1);
    // AddEndArray answers 0 once there is no pushed array left to leave, so the loop brings the
    // target back to the top whatever the depth.
    while (a.AddEndArray() != 0) {
    }
}

// Unlinked item of a tag that is no item kind.
typedef CX_LLType<CX_Type<CX_Value<long>, 42l>> UnknownKindItem;

}  // namespace

// --- Iteration -------------------------------------------------------------------------------

TEST(ContainerIteration, NextNameWalksFromTheCursorWithoutResettingIt)
{
    CB_LLArray a;
    a.AddInt32(1, 0);
    a.InsCString(2, T("x"));
    a.InsArray(3, 0);
    // NextName continues from wherever the cursor stands, so the walk has to be started here.
    a.SetupNextItem();
    long id = 0, tag = 0;
    ASSERT_EQ(a.NextName(id, &tag), 1);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(tag, kZIMTag_Int32);
    // The tag pointer is optional; with null the call still delivers the ID and moves on by one
    // item.
    ASSERT_EQ(a.NextName(id, nullptr), 1);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(a.NextName(id, &tag), 1);
    EXPECT_EQ(tag, kZIMTag_Array);
    EXPECT_EQ(a.NextName(id, &tag), 0);
    EXPECT_EQ(a.NextName(id, &tag), 0) << "the end stays the end until the caller restarts";
}

TEST(ContainerIteration, NextArrayFindsArraysByIdOrAnyAndNextResArrayTheNamedOnes)
{
    // NextArray and NextCB_LLArray move the same cursor; the first hands out the array item, the
    // second the container inside it. ID 0 stands for any array, and the named sub-array 7 is
    // passed over even then.
    CB_LLArray a;
    // With 0 as second argument the array is not pushed. It is filled through the returned
    // pointer, and the next add goes to the outer container again.
    a.InsArray(5, 0)->AddInt32(1, 1);
    a.AddInt32(6, 0);
    a.InsResArray(7, 1, T("r"));
    // Without this the arrays 8 and 5 below would be put into the named sub-array, where the
    // search over the top level does not find them.
    a.AddEndArray();
    CB_LLArray* second = a.InsArray(8, 0);
    CB_LLArray* third = a.InsArray(5, 0);

    a.SetupNextItem();
    long found = 0;
    CX_LLArray* item = a.NextArray(0, &found);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(found, 5);
    EXPECT_EQ(a.NextCB_LLArray(0, &found), second);
    EXPECT_EQ(found, 8);
    EXPECT_EQ(a.NextCB_LLArray(0, nullptr), third);
    EXPECT_EQ(a.NextArray(0, nullptr), nullptr);

    a.SetupNextItem();
    EXPECT_EQ(a.NextArray(8, nullptr)->GetID(), 8) << "arrays with another ID are passed over";
    // The cursor already stands behind array 8 and just an array with ID 5 follows, so the search
    // runs to the end.
    EXPECT_EQ(a.NextCB_LLArray(8, nullptr), nullptr);

    a.SetupNextItem();
    CX_LLResArray* res = a.NextResArray();
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->GetID(), 7);
    EXPECT_EQ(a.NextResArray(), nullptr);
}

// --- Search and count ------------------------------------------------------------------------

TEST(ContainerSearch, CountItemsCountsNestedArraysButANamedSubArrayAsOne)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    a.AddInt32(2, 2);
    a.InsArray(10, 1);
    a.AddInt32(3, 3);
    a.AddInt32(4, 4);
    a.InsArray(20, 1);
    a.AddInt32(5, 5);
    a.AddEndArray();
    a.AddEndArray();
    // An array item counts itself as well as its contents: 1, 2, 10, 3, 4, 20 and 5 make seven.
    EXPECT_EQ(a.CountItems(), 7);

    a.InsResArray(30, 0, nullptr);
    a.AddInt32(31, 1);
    a.AddInt32(32, 2);
    a.AddEndArray();
    // The named sub-array adds one to the seven; its two items 31 and 32 are left out, otherwise
    // this would be 10.
    EXPECT_EQ(a.CountItems(), 8);

    // The caller's iteration goes on where it stood.
    a.SetupNextItem();
    a.NextItem();
    a.CountItems();
    long id = 0;
    a.NextName(id, nullptr);
    EXPECT_EQ(id, 2);
}

TEST(ContainerSearch, FindsAndDeletesTheItemOfANestedArrayAlsoWhileItIsTheTarget)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    CB_LLArray* nested = a.InsArray(2, 1);  // pushed: the current target
    a.AddInt32(3, 3);
    CB_LLArray other;

    // Leads from a container back to the item that holds it in the list. A container that is not
    // nested here, or null, gives null.
    CX_LLArray* item = a.FindCX_LLTypeToArray(nested);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetID(), 2);
    EXPECT_EQ(a.FindCX_LLTypeToArray(&other), nullptr);
    EXPECT_EQ(a.FindCX_LLTypeToArray(nullptr), nullptr);

    // The answer is 0 both here and for a container that is not found, so it does not tell whether
    // something was deleted; the shape afterwards does.
    EXPECT_EQ(a.DeleteCB_LLArray(nested), 0);
    EXPECT_EQ(Shape(&a), "1:3");
    a.AddInt32(4, 4);  // would write into the freed array if the target had not moved back
    EXPECT_EQ(Shape(&a), "1:3 4:3");
    EXPECT_EQ(a.DeleteCB_LLArray(&other), 0);
    EXPECT_EQ(Shape(&a), "1:3 4:3");
}

TEST(ContainerSearch, FindArrayWithStringMatchesTheTextItemExactlyAndLeavesTheCursorBehindIt)
{
    // The arguments are the ID of the text item, the text, the list to search and the ID the array
    // must have, with 0 for any. The arrays before the wanted one each miss in a different way, so
    // a search that stops too early gives a wrong pointer.
    CB_LLArray list;
    list.InsArray(9, 0)->AddInt32(2, 0);                   // no text item 1
    list.InsArray(9, 0)->InsCString(1, T("ABC"));          // other case
    list.InsArray(9, 0)->AddInt32(1, 5);                   // item 1 is no text
    CB_LLArray* wanted = list.InsArray(9, 0);
    wanted->InsCString(1, T("abc"));
    CB_LLArray* otherId = list.InsArray(8, 0);
    otherId->InsCString(1, T("abcd"));
    CB_LLArray* later = list.InsArray(9, 0);
    later->InsCString(1, T("abcd"));

    EXPECT_EQ(FindArrayWithString(1, T("abc"), &list, 0), wanted);
    EXPECT_EQ(list.NextCB_LLArray(0, nullptr), otherId) << "the cursor stays behind the found array";
    // The array with ID 8 holds "abcd" too and comes first, but the ID filter 9 passes it over.
    EXPECT_EQ(FindArrayWithString(1, T("abcd"), &list, 9), later);
    // This match lies before the one just found, so each search starts at the first array and not
    // at the cursor the previous search left behind.
    EXPECT_EQ(FindArrayWithString(1, T("abcd"), &list, 0), otherId);
    EXPECT_EQ(FindArrayWithString(1, T("xyz"), &list, 0), nullptr);
    EXPECT_EQ(FindArrayWithString(1, nullptr, &list, 0), nullptr);
    EXPECT_EQ(FindArrayWithString(1, T("abc"), nullptr, 0), nullptr);
}

// --- Comparison ------------------------------------------------------------------------------

TEST(ContainerCompare, CompareItemOrdersByTagThenValue)
{
    // The IDs serve as handles for the case table below, which names the two items of a comparison
    // by them.
    CB_LLArray a;
    a.AddInt16(1, -1);
    a.AddInt16(2, 1);
    a.AddUint16(3, 1);
    // Read as a signed 16-bit number 65535 would be -1 and sort below 1; the case {3, 4, -1} fails
    // if the sign gets in.
    a.AddUint16(4, 65535);
    a.AddInt32(5, -5);
    a.AddInt32(6, 5);
    // Above 1 as an unsigned number, but -2147483648 when read as signed 32-bit, which is why {7,
    // 8} expects -1.
    a.AddUint32(7, 0x80000000UL);
    a.AddUint32(8, 1);
    a.InsCString(9, T("a"));
    a.InsCString(10, T("b"));
    a.InsCWString(11, U(u"ab").data());
    a.InsCWString(12, U(u"abc").data());
    a.InsCWString(13, U(u"ab").data());
    // "abc" against "abcd" differs in size, "abc" against "abd" has equal sizes and is decided by
    // the third byte. Item 17 is made from the same handle as item 14, to have an equal blob in
    // another item.
    CTmpHandle three(T("abc"), 3);
    CTmpHandle four(T("abcd"), 4);
    CTmpHandle other(T("abd"), 3);
    a.InsCStreamHandle(14, three);
    a.InsCStreamHandle(15, four);
    a.InsCStreamHandle(16, other);
    a.InsCStreamHandle(17, three);
    a.InsXRect32(18, 1, 2, 3, 4);
    a.InsXRect32(19, 1, 2, 3, 4);
    a.InsXRectFix(20, 0, 0, 0, 0);
    a.InsXRectFix(21, 0, 0, 0, 0);
    a.InsResArray(22, 0, nullptr);
    a.AddEndArray();
    a.InsResArray(23, 0, nullptr);
    a.AddEndArray();
    a.InsArray(24, 0)->AddInt32(1, 1);
    a.InsArray(25, 0)->AddInt32(1, 1);
    a.InsArray(26, 0)->AddInt32(1, 2);

    // The fields a and b are item IDs, and want is the answer for a against b.
    struct Case {
        long a, b;
        short want;
    };
    const Case cases[] = {
        {9, 5, 1},      {5, 9, -1},     // a text is above an int32: tag 5 > tag 3
        {1, 2, -1},     {2, 1, 1},      {1, 1, 0},  // int16 signed
        {3, 4, -1},                     // uint16 unsigned
        {5, 6, -1},     {6, 6, 0},      // int32 signed
        {7, 8, -1},                     // uint32 ordered as signed 32-bit
        {9, 10, -1},    {10, 9, 1},
        {11, 12, -1},   {12, 11, 1},    {11, 13, 0},  // UTF-16 texts compared whole
        {14, 15, -1},   {15, 14, 1},    {14, 16, -1}, {14, 17, 0},  // blobs: size, then bytes
        {18, 19, -300}, {20, 21, -300}, {22, 23, -300},             // not comparable
        {24, 25, 0},    {25, 26, -1},                               // nested arrays
    };
    for (const Case& c : cases)
        EXPECT_EQ(a.CompareItem(a.GetItem(c.a), a.GetItem(c.b)), c.want) << c.a << " against " << c.b;
    // The answers -100 and -300 lie outside the order of -1, 0 and 1: the first says there is
    // nothing to compare, the second that the kind has no order. They are negative, so a caller
    // looking at the sign alone would take them for "smaller".
    EXPECT_EQ(a.CompareItem(nullptr, nullptr), -100);
    EXPECT_EQ(a.CompareItem(nullptr, a.GetItem(5)), -1);
    EXPECT_EQ(a.CompareItem(a.GetItem(5), nullptr), 1);
}

TEST(ContainerCompare, ContainersAreEqualWhateverTheOrderAndDifferForAnyItem)
{
    CB_LLArray a, b;
    // The second container gets the same items in reverse order, so a comparison that just walked
    // both lists side by side would find a difference at the first item.
    a.AddInt32(1, 5);
    a.InsCString(2, T("x"));
    a.InsArray(3, 0)->InsCString(1, T("deep"));
    b.InsArray(3, 0)->InsCString(1, T("deep"));
    b.InsCString(2, T("x"));
    b.AddInt32(1, 5);
    EXPECT_EQ(a.Compare(&b), 0);
    EXPECT_EQ(b.Compare(&a), 0);

    CB_LLArray c;
    c.AddInt32(1, 5);
    CB_LLArray d;
    d.AddInt32(1, 5);
    d.AddInt32(2, 6);
    // Item 1 of c has an equal partner in d, so matching the items of c alone would not notice
    // that d holds one more.
    EXPECT_NE(c.Compare(&d), 0) << "the signature check sees the extra item";
    EXPECT_NE(c.CompareNameType(&d), 0);

    CB_LLArray e;
    e.InsArray(3, 0)->InsCString(1, T("other"));
    e.InsCString(2, T("x"));
    e.AddInt32(1, 5);
    EXPECT_NE(a.Compare(&e), 0) << "a difference deep inside a nested array counts";
    EXPECT_NE(a.Compare(nullptr), 0);
}

TEST(ContainerCompare, SignaturesOfDifferentTagsAndIdsNeverRunTogether)
{
    // Tag and ID written one after the other would give "15007" for both containers.
    CB_LLArray a, b;
    CTmpHandle none;
    // With the separators the two signatures are "1500:7;" and "1:5007;", which stay apart, while
    // the digits alone would be the same.
    a.InsCStreamHandle(7, none);
    b.AddInt16(5007, 0);
    EXPECT_NE(a.CompareNameType(&b), 0);
    EXPECT_NE(a.Compare(&b), 0);

    CB_LLArray c, d;  // the same pairs in another order
    c.AddInt32(10, 0);
    c.AddInt32(2, 0);
    d.AddInt32(2, 0);
    d.AddInt32(10, 0);
    EXPECT_EQ(c.CompareNameType(&d), 0);
}

// The order of two containers: the signature check orders the "tag:id;" texts of both sides,
// sorted as texts and joined, and the item check the first differing item. Each case is
// checked both ways round.
TEST(ContainerCompare, OrderOfContainersByTheirSignaturesAndItems)
{
    using Fill = void (*)(CB_LLArray&);
    // The lambdas below capture nothing and so convert to plain function pointers, which lets each
    // case carry the code that fills its two sides.
    struct Case {
        const char* what;
        Fill a, b;
        short nameType, compare;  // of a against b; b against a gives the opposite
    };
    // Signatures compare character by character. "3:10;" comes before "3:9;" because '1' is below
    // '9', "3:-1;" before "3:1;" because '-' is below the digits, and "1500:7;" before "1:5007;"
    // because '5' is below ':'. With one item fewer, "3:1;" is the beginning of "3:1;3:2;" and
    // therefore sorts first. Where the signature answer is 0 and the other -1, the items decided;
    // signatures inside a nested array do not enter that of the outer container.
    const Case cases[] = {
        {"both empty", [](CB_LLArray&) {}, [](CB_LLArray&) {}, 0, 0},
        {"equal, in another order",
         [](CB_LLArray& c) { c.AddInt32(1, 5); c.InsCString(2, T("x")); c.AddInt16(9, 1); },
         [](CB_LLArray& c) { c.AddInt16(9, 1); c.InsCString(2, T("x")); c.AddInt32(1, 5); }, 0, 0},
        {"the same signatures twice, in another order",
         [](CB_LLArray& c) { c.AddInt32(2, 0); c.AddInt32(2, 0); c.AddInt32(10, 0); },
         [](CB_LLArray& c) { c.AddInt32(10, 0); c.AddInt32(2, 0); c.AddInt32(2, 0); }, 0, 0},
        {"empty against one item", [](CB_LLArray&) {}, [](CB_LLArray& c) { c.AddInt32(1, 5); }, -1, -1},
        {"one item fewer",
         [](CB_LLArray& c) { c.AddInt32(1, 5); },
         [](CB_LLArray& c) { c.AddInt32(1, 5); c.AddInt32(2, 6); }, -1, -1},
        {"tag 1500 / ID 7 against tag 1 / ID 5007",
         [](CB_LLArray& c) { CTmpHandle none; c.InsCStreamHandle(7, none); },
         [](CB_LLArray& c) { c.AddInt16(5007, 0); }, -1, -1},
        {"IDs ordered as texts: 10 before 9",
         [](CB_LLArray& c) { c.AddInt32(10, 0); },
         [](CB_LLArray& c) { c.AddInt32(9, 0); }, -1, -1},
        {"tags ordered as texts: 1000 before 3",
         [](CB_LLArray& c) { c.InsArray(1, 0); },
         [](CB_LLArray& c) { c.AddInt32(1, 0); }, -1, -1},
        {"a negative ID before a positive one",
         [](CB_LLArray& c) { c.AddInt32(-1, 0); },
         [](CB_LLArray& c) { c.AddInt32(1, 0); }, -1, -1},
        {"twenty items, the last ID lower",
         [](CB_LLArray& c) { for (long id = 20; id >= 1; --id) c.AddInt32(id, 0); },
         [](CB_LLArray& c) { for (long id = 1; id <= 19; ++id) c.AddInt32(id, 0); c.AddInt32(21, 0); }, -1, -1},
        {"twenty items, equal in another order",
         [](CB_LLArray& c) { for (long id = 20; id >= 1; --id) c.AddInt32(id, id); },
         [](CB_LLArray& c) { for (long id = 1; id <= 20; ++id) c.AddInt32(id, id); }, 0, 0},
        {"the same signatures, a smaller value",
         [](CB_LLArray& c) { c.AddInt32(1, 5); c.AddInt32(2, 6); },
         [](CB_LLArray& c) { c.AddInt32(2, 6); c.AddInt32(1, 7); }, 0, -1},
        {"nested arrays, a smaller value inside",
         [](CB_LLArray& c) { c.InsArray(3, 0)->AddInt32(1, 1); },
         [](CB_LLArray& c) { c.InsArray(3, 0)->AddInt32(1, 2); }, 0, -1},
        {"nested arrays, other signatures inside",
         [](CB_LLArray& c) { c.InsArray(3, 0)->AddInt32(1, 1); },
         [](CB_LLArray& c) { c.InsArray(3, 0)->AddInt32(2, 1); }, 0, -1},
        {"nested arrays, equal in another order",
         [](CB_LLArray& c) {
             // The array is filled through the pointer, without a push, so no AddEndArray is
             // needed.
             CB_LLArray* n = c.InsArray(3, 0);
             n->AddInt32(1, 1);
             n->InsCString(20, T("t"));
         },
         [](CB_LLArray& c) {
             CB_LLArray* n = c.InsArray(3, 0);
             n->InsCString(20, T("t"));
             n->AddInt32(1, 1);
         },
         0, 0},
    };
    for (const Case& c : cases) {
        // Fresh containers for each case, since the fill functions add to what is there.
        CB_LLArray a, b;
        c.a(a);
        c.b(b);
        EXPECT_EQ(a.CompareNameType(&b), c.nameType) << c.what;
        // Negating gives the opposite order because the table holds just 0 and -1. A code such as
        // -300 would not fit in here, as it stands for no order at all.
        EXPECT_EQ(b.CompareNameType(&a), -c.nameType) << c.what << ", the other way round";
        EXPECT_EQ(a.Compare(&b), c.compare) << c.what;
        EXPECT_EQ(b.Compare(&a), -c.compare) << c.what << ", the other way round";
    }
}

TEST(ContainerCompare, EachItemNeedsAMatchOfItsOwnAndWideTextsMatchWhole)
{
    CB_LLArray twice, once;
    // Both sides have the signature "3:1;" twice, so the signature check cannot tell them apart
    // and the result rests on the matching of the items.
    twice.AddInt32(1, 5);
    twice.AddInt32(1, 5);
    once.AddInt32(1, 5);
    once.AddInt32(1, 6);
    EXPECT_NE(twice.Compare(&once), 0) << "two equal items cannot both match one item";
    EXPECT_NE(once.Compare(&twice), 0);

    CB_LLArray shorter, longer;
    shorter.InsCWString(1, U(u"ab").data());
    longer.InsCWString(1, U(u"abc").data());
    EXPECT_NE(shorter.Compare(&longer), 0);
    EXPECT_NE(longer.Compare(&shorter), 0);
}

// A container against one with its items in the same order: equal trees answer 0 at once,
// and anything else answers what the item-by-item matching answers.
TEST(ContainerCompare, ItemsInTheSameOrderAnswerAsTheMatchingDoes)
{
    auto tree = [](CB_LLArray& c, long deepValue) {
        c.AddInt16(1, -2);
        c.InsCString(5, T("text"));
        c.InsCWString(7, U(u"wide").data());
        CTmpHandle bytes(T("\x01\x02"), 2);
        c.InsCStreamHandle(1500, bytes);
        CB_LLArray* nested = c.InsArray(1000, 0);
        nested->AddInt32(10, 10);
        // The value that varies sits in array 11 inside array 1000, so two containers built with
        // different values agree in everything down to the second level.
        nested->InsArray(11, 0)->AddInt32(12, deepValue);
        c.AddInt32(20, 20);
    };
    CB_LLArray a, same, deeper;
    tree(a, 1);
    tree(same, 1);
    tree(deeper, 2);
    EXPECT_EQ(a.Compare(&same), 0);
    EXPECT_EQ(same.Compare(&a), 0);
    EXPECT_EQ(a.Compare(&deeper), -1) << "a smaller value two levels down";
    EXPECT_EQ(deeper.Compare(&a), 1);

    CB_LLArray withRect, itsCopy;  // kinds without an order are never equal, not even to a copy
    withRect.AddInt32(1, 5);
    withRect.InsXRect32(2, 1, 2, 3, 4);
    itsCopy.AddInt32(1, 5);
    itsCopy.InsXRect32(2, 1, 2, 3, 4);
    // The signatures are equal and the int32 items match, so the answer comes from the rectangles:
    // the code CompareItem gives for them is passed on as the answer for the containers.
    EXPECT_EQ(withRect.Compare(&itsCopy), -300);

    CB_LLArray twice, once;  // the same keys in the same order, but one item cannot match
    twice.AddInt32(1, 5);
    twice.AddInt32(1, 5);
    once.AddInt32(1, 5);
    once.AddInt32(1, 6);
    EXPECT_NE(twice.Compare(&once), 0);
    EXPECT_NE(once.Compare(&twice), 0);

    CB_LLArray crossed, straight;  // equal items of one key at each other's places
    crossed.AddInt32(1, 6);
    crossed.AddInt32(1, 5);
    straight.AddInt32(1, 5);
    straight.AddInt32(1, 6);
    // Side by side, 6 meets 5 and the quick way fails. The matching then pairs 6 with 6 and 5 with
    // 5, so the answer is still 0.
    EXPECT_EQ(crossed.Compare(&straight), 0);

    CB_LLArray outer, reordered;  // the same top level, another order inside
    CB_LLArray* in = outer.InsArray(3, 0);
    in->AddInt32(1, 1);
    in->InsCString(20, T("t"));
    CB_LLArray* inOther = reordered.InsArray(3, 0);
    inOther->InsCString(20, T("t"));
    inOther->AddInt32(1, 1);
    EXPECT_EQ(outer.Compare(&reordered), 0);
    EXPECT_EQ(reordered.Compare(&outer), 0);
}

// Taking the items of some IDs: the first of each is handed over unlinked, the others are
// deleted, and a handed item goes back where the adding operations put new items.
TEST(ContainerTake, FirstItemsAreHandedOverAndGoBackToTheCurrentTarget)
{
    // ID 1 occurs once as a text and once as an int32: taking goes by the ID, whatever the kind.
    CB_LLArray a;
    a.InsCString(1, T("first of 1"));
    a.AddInt32(2, 20);
    a.AddInt32(1, 10);
    a.AddInt32(3, 30);
    a.AddInt32(2, 21);
    const long ids[] = {1, 2, 4};
    CX_LLTypeBase* firsts[3];
    // The answers stand at the same index as the IDs. The array is not initialized before the
    // call, so the null checked below for ID 4 has to be written by the call itself.
    a.TakeAllItemsOf(ids, 3, firsts);
    ASSERT_NE(firsts[0], nullptr);
    ASSERT_NE(firsts[1], nullptr);
    EXPECT_EQ(firsts[2], nullptr) << "no item of that ID";
    EXPECT_EQ(firsts[0]->GetType(), kZIMTag_CString);
    EXPECT_EQ(firsts[1]->GetOwner(), nullptr);
    // 20 and not 21: the first item of the ID in list order is the one handed over, and it keeps
    // its value after being unlinked.
    EXPECT_EQ(CB_LLArray::ValueOf<long>(firsts[1], 0), 20);
    EXPECT_EQ(a.CountItems(), 1) << "the later items of the IDs are gone";

    // Pushed so that the next two additions can show the difference: item 2 goes into this array,
    // and item 1 goes to the end of the outer container after PopSubList. Once added, the items
    // belong to the list again and the test must not delete them.
    CB_LLArray* pushed = a.InsArray(9, 1);  // the current target now
    EXPECT_EQ(a.AddToTarget(firsts[1]), 1);
    EXPECT_EQ(pushed->GetValue<long>(2, 0), 20);
    a.PopSubList();
    EXPECT_EQ(a.AddToTarget(firsts[0]), 1);
    EXPECT_EQ(a.AddToTarget(nullptr), 0);
    std::vector<long> order;
    for (CB_LLItem* item = a.GetFirst(); item != nullptr; item = item->GetNext())
        order.push_back(static_cast<CX_LLTypeBase*>(item)->GetID());
    EXPECT_EQ(order, (std::vector<long>{3, 9, 1}));
}

// --- Copies ----------------------------------------------------------------------------------

TEST(ContainerCopy, CopyConstructorMakesAnIndependentDeepCopyOfEveryKind)
{
    CB_LLArray a;
    FillAllKinds(a);
    std::string before = StreamBytes(a);
    CB_LLArray copy(a);
    // A constructor has no return value, so a failed copy shows in this flag alone and callers
    // have to ask for it.
    EXPECT_FALSE(copy.IsConstructFailed());
    EXPECT_EQ(StreamBytes(copy), before);

    // Changes a text two arrays deep and the name of the sub-array, two places where a shallow
    // copy would still point at the source's data.
    a.GetAsArray(1000)->GetAsArray(11)->GetAsCString(12)->Set(T("changed"));
    a.GetAsResArray(500)->Get()->GetName().Set(T("renamed"));
    EXPECT_EQ(StreamBytes(copy), before) << "nothing is shared with the source";
    EXPECT_STREQ(copy.GetAsResArray(500)->Get()->GetName().Get(), "named");
    EXPECT_EQ(copy.GetAsResArray(500)->Get()->GetResType(), 77);
}

TEST(ContainerCopy, SetAndTheAssignmentsReplaceTheItemsAlsoFromInsideTheContainer)
{
    CB_LLArray a, src;
    a.AddInt32(1, 1);
    src.InsCString(2, T("two"));
    a.Set(&src);
    EXPECT_EQ(Shape(&a), "2:5");

    CB_LLArray b;
    b = src;
    EXPECT_EQ(Shape(&b), "2:5");
    CB_LLArray c;
    c.AddInt32(9, 9);
    // Assigning from a pointer replaces the items just as assigning from a container does; item 9
    // is gone.
    c = &src;
    EXPECT_EQ(Shape(&c), "2:5");

    a.Set(&a);
    EXPECT_EQ(Shape(&a), "2:5") << "a container set from itself keeps its items";
    a.Set(nullptr);
    EXPECT_EQ(Shape(&a), "2:5");

    // The source lies inside the container whose items are deleted first.
    CB_LLArray outer;
    outer.AddInt32(1, 1);
    CB_LLArray* inner = outer.InsArray(2, 0);
    inner->InsCString(3, T("kept"));
    inner->InsArray(4, 0)->AddInt32(5, 5);
    // The contents of inner move up a level and the item that held it disappears, so the pointer
    // must not be used after this call.
    outer.Set(inner);
    EXPECT_EQ(Shape(&outer), "3:5 4:1000[5:3]");
    EXPECT_STREQ(outer.GetAsChar(3), "kept");
}

TEST(ContainerCopy, CopiedArrayItemsAreUnlinkedAndCarryTheirId)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    // Null asks for a copy of the container itself. The item made for it gets ID -1, as there is
    // no array item to take an ID from, and it belongs to the caller.
    CX_LLArray* self = a.GetCopyFromThis(nullptr);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->GetID(), -1);
    EXPECT_EQ(self->GetOwner(), nullptr);
    EXPECT_EQ(Shape(self->GetValue<CB_LLArray*>()), "1:3");

    CB_LLArray* nested = a.InsArray(7, 0);
    nested->InsCString(2, T("n"));
    // A container passed as the source also leads to ID -1, though it sits in item 7; just the
    // overload that takes the item carries the ID over.
    CX_LLArray* fromSrc = a.GetCopyFromThis(nested);
    ASSERT_NE(fromSrc, nullptr);
    EXPECT_EQ(fromSrc->GetID(), -1);
    EXPECT_EQ(Shape(fromSrc->GetValue<CB_LLArray*>()), "2:5");

    CX_LLArray* item = static_cast<CX_LLArray*>(a.GetItem(7));
    CX_LLArray* fromItem = a.GetCopyFromThis(item);
    ASSERT_NE(fromItem, nullptr);
    EXPECT_EQ(fromItem->GetID(), 7);
    CX_LLArray* cloned = Clone(item);
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetID(), 7);
    EXPECT_EQ(Clone(a.GetItem(1)), nullptr);
    EXPECT_EQ(Clone(nullptr), nullptr);

    EXPECT_EQ(a.AddToArray(fromItem), 1);  // the caller links what it was given
    EXPECT_EQ(Shape(&a), "1:3 7:1000[2:5] 7:1000[2:5]");
    // These three were never linked and are the test's to delete. fromItem is not among them
    // because AddToArray gave it to the container, and deleting it here would free it twice.
    delete self;
    delete fromSrc;
    delete cloned;
}

TEST(ContainerCopy, GetCopyFromArrayCopiesArraysOnlyAndMakesMissingOnesOnRequest)
{
    CB_LLArray a;
    a.InsArray(3, 0)->AddInt32(1, 1);
    a.AddInt32(4, 4);

    CX_LLArray* copy = a.GetCopyFromArray(3, 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetID(), 3);
    EXPECT_EQ(Shape(copy->GetValue<CB_LLArray*>()), "1:3");
    EXPECT_EQ(a.GetCopyFromArray(4, 1), nullptr) << "an item of another kind is not copied";
    EXPECT_EQ(a.GetCopyFromArray(9, 0), nullptr);
    // The second argument 1 asks for an empty array when the ID is not found. The new item is
    // handed to the caller and not linked, as the unchanged shape below shows.
    CX_LLArray* made = a.GetCopyFromArray(9, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetID(), 9);
    EXPECT_EQ(made->GetValue<CB_LLArray*>()->GetFirst(), nullptr);
    EXPECT_EQ(Shape(&a), "3:1000[1:3] 4:3");
    delete copy;
    delete made;
}

TEST(ContainerCopy, AddThisArrayAndSetAsArrayCopyWhatTheSourceHeldBeforehand)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    // The copy holds the one item the container had before the call. Were the new array linked
    // first and then filled, it would contain itself.
    EXPECT_EQ(a.AddThisArray(2, &a), 1);  // the source is the target the new array joins
    EXPECT_EQ(Shape(&a), "1:3 2:1000[1:3]");
    a.AddInt32(3, 3);
    EXPECT_EQ(Shape(&a), "1:3 2:1000[1:3] 3:3") << "AddThisArray does not push";

    CB_LLArray src;
    src.InsCString(5, T("five"));
    // Replaces the int32 with ID 1 by an array. The new item is put at the end and does not take
    // the old place, which is why the order becomes 2, 3, 1.
    EXPECT_EQ(a.SetAsArray(1, &src), 1);
    a.AddInt32(6, 6);  // lands in the new array: SetAsArray pushes it
    a.AddEndArray();
    EXPECT_EQ(Shape(&a), "2:1000[1:3] 3:3 1:1000[5:5 6:3]");

    // The source is the very array the first step deletes.
    EXPECT_EQ(a.SetAsArray(2, a.GetAsArray(2)), 1);
    // SetAsArray has pushed the array, so the target has to be moved back before the test goes on.
    a.AddEndArray();
    EXPECT_EQ(Shape(&a), "3:3 1:1000[5:5 6:3] 2:1000[1:3]");

    EXPECT_EQ(a.AddThisArray(8, nullptr), 0);
    // A null source is refused before the old item is deleted: int32 3 is still in the shape
    // below.
    EXPECT_EQ(a.SetAsArray(3, nullptr), 0);
    EXPECT_EQ(Shape(&a), "3:3 1:1000[5:5 6:3] 2:1000[1:3]");
}

TEST(ContainerCopy, CloneLinkedElementCopiesTheStreamableKindsOnly)
{
    CB_LLArray a;
    FillAllKinds(a);
    // The IDs are those of FillAllKinds: int32, uint32, both text kinds, the blob and the nested
    // array.
    const long copied[] = {3, 4, 5, 7, 1500, 1000};
    for (long id : copied) {
        CX_LLTypeBase* item = a.GetItem(id);
        CX_LLTypeBase* copy = CloneLinkedElement(item);
        ASSERT_NE(copy, nullptr) << id;
        EXPECT_EQ(copy->GetOwner(), nullptr);
        EXPECT_EQ(copy->GetID(), item->GetID());
        EXPECT_EQ(copy->GetType(), item->GetType());
        EXPECT_EQ(a.CompareItem(copy, item), 0) << id;
        delete copy;
    }
    // Both 16-bit kinds, the named sub-array and the two rectangle kinds. A copy of the whole
    // container does carry the named sub-array, so the refusal belongs to copying a single item.
    const long refused[] = {1, 2, 500, 1501, 1502};
    for (long id : refused)
        EXPECT_EQ(CloneLinkedElement(a.GetItem(id)), nullptr) << id;
    EXPECT_EQ(CloneLinkedElement(nullptr), nullptr);
    // The copy of this text was deleted in the loop, so an intact source shows that the two did
    // not share their data.
    EXPECT_STREQ(static_cast<CX_LLCString*>(a.GetItem(5))->GetPayload()->Get()->Get(), "text");
}

TEST(ContainerCopy, ATreeTheStreamReaderRefusesIsNotCopiedAtAll)
{
    CB_LLArray deepest;  // as deep as the reader follows
    // Exactly at the limit, while the chain below goes one level further; together they pin down
    // on which side of the limit the refusal begins.
    BuildChain(deepest, kZIMStream_MaxNesting);
    CB_LLArray copy(deepest);
    EXPECT_FALSE(copy.IsConstructFailed());
    EXPECT_EQ(copy.CountItems(), deepest.CountItems());

    CB_LLArray tooDeep;
    BuildChain(tooDeep, kZIMStream_MaxNesting + 1);
    CB_LLArray failed(tooDeep);
    EXPECT_TRUE(failed.IsConstructFailed());
    EXPECT_EQ(failed.GetFirst(), nullptr) << "no half copy";
    EXPECT_EQ(tooDeep.GetCopyFromThis(nullptr), nullptr);

    CB_LLArray kept;
    kept.AddInt32(1, 1);
    kept.Set(&tooDeep);
    EXPECT_EQ(Shape(&kept), "1:3") << "a failed Set leaves the items as they were";
    // Unlike Set, a failed AddThisArray does change the container, so a caller that gets 0 may
    // find an empty array under the ID.
    EXPECT_EQ(kept.AddThisArray(2, &tooDeep), 0);
    EXPECT_EQ(Shape(&kept), "1:3 2:1000[]") << "the new array stays, empty";
}

TEST(ContainerCopy, CopiesLeaveTheProcessWideStreamFlagsAsTheyWere)
{
    CB_LLArray a;
    a.InsCString(1, T("x"));
    CTmpHandle bytes(T("ab"), 2);
    a.InsCStreamHandle(2, bytes);
    // The values differ from 0 so that a copy which cleared a flag, and did not put back what it
    // found, would be noticed.
    gZIM_StreamFlags = 1;
    gZIM_WriteStreamHeaderNeedPasswordVersion = 1;
    gZIM_LastStreamHeaderNeedPassword = 1;

    CB_LLArray copy(a);
    CX_LLArray* item = a.GetCopyFromThis(nullptr);
    CX_LLTypeBase* blob = CloneLinkedElement(a.GetItem(2));

    EXPECT_EQ(gZIM_StreamFlags, 1);
    EXPECT_EQ(gZIM_WriteStreamHeaderNeedPasswordVersion, 1);
    EXPECT_EQ(gZIM_LastStreamHeaderNeedPassword, 1);
    // The flags are process-wide and would change how later tests write their streams. They are
    // reset before the ASSERT lines, because a failing ASSERT leaves the test at once.
    gZIM_StreamFlags = 0;
    gZIM_WriteStreamHeaderNeedPasswordVersion = 0;
    gZIM_LastStreamHeaderNeedPassword = 0;
    EXPECT_EQ(copy.Compare(&a), 0);
    ASSERT_NE(item, nullptr);
    ASSERT_NE(blob, nullptr);
    delete item;
    delete blob;
}

TEST(ContainerCopy, ACopyThatRunsOutOfMemoryIsWholeOrNothing)
{
    CB_LLArray a;
    FillAllKinds(a);
    std::string whole = StreamBytes(a);
    long failed = 0;
    // The failure is set for one, two and three allocations in turn. A copy may survive some of
    // these, so each round accepts a whole copy or an empty one and nothing in between.
    for (long fail = 1; fail <= 3; ++fail) {
        qm_testing::FailNextAllocations(fail);
        CB_LLArray copy(a);
        // Switched off before the checks, which allocate memory themselves.
        qm_testing::FailNextAllocations(0);
        if (copy.IsConstructFailed()) {
            ++failed;
            EXPECT_EQ(copy.GetFirst(), nullptr) << fail;
        } else {
            EXPECT_EQ(StreamBytes(copy), whole) << fail;
        }
    }
    // If no round failed, the checks for an empty copy would never have run and the test would
    // prove nothing.
    EXPECT_GT(failed, 0) << "the memory stream could not grow";

    CB_LLArray kept;
    kept.AddInt32(1, 1);
    qm_testing::FailNextAllocations(1);
    kept.Set(&a);
    qm_testing::FailNextAllocations(0);
    EXPECT_EQ(Shape(&kept), "1:3");
}

// --- Dump ------------------------------------------------------------------------------------

class ContainerDumpTest : public PathsTest {
protected:
    // The dump of a as the file holds it.
    std::string DumpOf(CB_LLArray& a)
    {
        // The file is addressed by the colon path for CFile and by the ordinary path when its
        // bytes are read back; both names must stay the same.
        std::string colon = ColonOf("dump.txt");
        CFile file(T(colon.c_str()));
        file.Create(T("ZIM2"), T("TEXT"));
        EXPECT_EQ(file.Open(kZIMPerm_ReadWrite), 0);
        // Empties the file, because a test may dump more than once and the second dump can be
        // shorter than the first.
        file.SetEOF(0);
        EXPECT_EQ(a.Dump(file), 1);
        // Closed before the file is read again by its path, so that what was written has reached
        // it.
        file.Close();
        return ReadFileBytes(Path("dump.txt"));
    }
};

TEST_F(ContainerDumpTest, WritesOneLinePerItemWithNestedListsIndented)
{
    CB_LLArray a;
    a.AddInt32(5, -3);
    a.InsArray(6, 1);
    a.InsCString(7, T("a\tb"));
    a.AddEndArray();
    // Lines end in a carriage return alone, and a tab inside a text is written as backslash and t.
    // The contents of an array are indented by four spaces, and ArrayEnd stands at the level of
    // the array's own line.
    EXPECT_EQ(DumpOf(a), "[5](int32)-3\r[6](CB_LLArray)\r    [7](CString)a\\tb\rArrayEnd\r");
    EXPECT_EQ(gDumpTabSize, 0);
}

TEST_F(ContainerDumpTest, WritesEveryKindInItsOwnForm)
{
    CB_LLArray a;
    a.AddInt16(1, -2);
    a.AddUint16(2, 65535);
    a.AddUint32(4, 4000000000UL);
    // Line breaks inside a text are written as escapes, which keeps each item on one line of the
    // dump.
    a.InsCString(5, T("x\ry\nz"));
    a.InsCWString(7, U(u"\u00e4").data());
    // The dump names a blob by ID and kind but does not write its bytes.
    CTmpHandle bytes(T("ab"), 2);
    a.InsCStreamHandle(1500, bytes);
    // Four different numbers, so that the labels in the expected text show the order of the
    // arguments: top, left, bottom, right.
    a.InsXRect32(1501, 1, -2, 3, 4);
    a.InsResArray(500, 77, T("nm"));
    a.InsArray(8, 1);
    a.AddInt32(9, 9);
    a.AddEndArray();
    a.AddEndArray();
    // For a kind it does not know the dump gives the tag in place of the usual line, so 42 appears
    // and the item's ID 11 does not. The container takes over the new item.
    a.AddToArray(new UnknownKindItem(11));
    EXPECT_EQ(DumpOf(a),
              "[1](int16)-2\r"
              "[2](uint16)65535\r"
              "[4](uint32)4000000000\r"
              "[5](CString)x\\ry\\nz\r"
              "[7](CWString)\xC3\xA4\r"
              "[1500](CStreamHandle)\r"
              "[1501](xrect32)Top: 1,Left -2,Bottom 3,Right 4\r"
              "[500](CB_LLResArray) Type=77 Name=nm\r"
              "    [8](CB_LLArray)\r"
              "        [9](int32)9\r"
              "    ArrayEnd\r"
              "ArrayEnd\r"
              "Dump datatype not supported <42>\r");
    EXPECT_EQ(gDumpTabSize, 0);
}

TEST_F(ContainerDumpTest, StartsAtTheIndentationItFindsAndNeverGoesBelowZero)
{
    CB_LLArray a;
    a.InsArray(1, 1);
    a.AddInt32(2, 2);
    a.AddEndArray();
    gDumpTabSize = 2;
    // Starting at 2, the nested item stands at 2 + 4 = 6 spaces, and the indentation comes back to
    // 2 at the end.
    EXPECT_EQ(DumpOf(a), "  [1](CB_LLArray)\r      [2](int32)2\r  ArrayEnd\r");
    EXPECT_EQ(gDumpTabSize, 2);
    gDumpTabSize = -3;  // no spaces for a negative indentation, and it ends at 0
    // Inside the array the indentation is -3 + 4 = 1, hence the single space. Going back gives 1 -
    // 4 = -3, which is held at 0, so a negative start value is not restored.
    EXPECT_EQ(DumpOf(a), "[1](CB_LLArray)\r [2](int32)2\rArrayEnd\r");
    EXPECT_EQ(gDumpTabSize, 0);
}

TEST_F(ContainerDumpTest, HidesThePasswordsOfTheRememberedDatabaseLogins)
{
    // The preferences keep the login dialogs' fields in array -4, the password as item -2.
    CB_LLArray prefs;
    prefs.InsArray(-4, 1);
    prefs.InsCString(-3, T("anna"));
    prefs.InsCString(-2, T("s3cret"));
    // The same ID again as a wide text, since both text kinds need the masking.
    prefs.InsCWString(-2, U(u"s3cret").data());
    prefs.AddEndArray();
    // The same item ID in another array is written in clear: the masking depends on the array's ID
    // together with the item's. In array -4 the item -3 stays readable as well.
    prefs.InsArray(-5, 1);
    prefs.InsCString(-2, T("visible"));
    prefs.AddEndArray();
    std::string dump = DumpOf(prefs);
    EXPECT_EQ(dump.find("s3cret"), std::string::npos) << dump;
    // The mask has eight stars for a password of six characters, so its length does not give away
    // that of the password.
    EXPECT_EQ(dump,
              "[-4](CB_LLArray)\r"
              "    [-3](CString)anna\r"
              "    [-2](CString)********\r"
              "    [-2](CWString)********\r"
              "ArrayEnd\r"
              "[-5](CB_LLArray)\r"
              "    [-2](CString)visible\r"
              "ArrayEnd\r");
}

TEST(ContainerDump, DumpToFileWritesNothing)
{
    CB_LLArray a;
    a.AddInt32(1, 1);
    // The answer is 1 although the path names a place the test has not set up, so callers cannot
    // read it as a sign that a file exists.
    EXPECT_EQ(a.DumpToFile(T("Nowhere:at:all.txt")), 1);
}

// --- Tokenizer -------------------------------------------------------------------------------

struct TokenCase {
    const char* text;
    // 4 is S+, 5 is S, 6 is L+, 7 is B+, 8 a number and 3 the closing bracket; "(+12)" begins with
    // a 2. 20000 is the end of the text and 20001 something that is no token.
    std::vector<short> codes;  // NextToken's answers in order
};

TEST(RecordTokenizer, ReadsTheCodesOfEachDescription)
{
    // Words need white space between them, so "S+)" is one unknown word, while a number ends at
    // the first character that is no digit: "12)" gives 8 and 3, "12ab" gives 8 and an unknown
    // word. At a comma the answer stays 20001 and the end is not reported, so a reading loop has
    // to stop at 20001 as well as at 20000.
    const TokenCase cases[] = {
        {"", {20000, 20000}},
        {"  12  ", {8, 20000}},
        {"S+ L+ (+12)", {4, 6, 2, 8, 3, 20000}},
        {"S B+\tS+\r\n)", {5, 7, 4, 3, 20000}},
        {"S+)", {20001, 20000}},  // one word
        {"L+(+", {20001, 20000}},
        {"s+", {20001}},          // case-sensitive
        {"S+,", {4, 20001, 20001, 20001}},
        {"12ab", {8, 20001, 20000}},
    };
    for (const TokenCase& c : cases) {
        // Asking again after the end is allowed; the first case reads 20000 twice from an empty
        // text.
        CB_LLArrayStrTok tok(T(c.text));
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(tok.NextToken(), c.codes[i]) << '"' << c.text << "\" token " << i;
    }
}

TEST(RecordTokenizer, PeeksWithoutMovingAndReadsNumbers)
{
    CB_LLArrayStrTok tok(T("S+ 42 L+ 99999999999"));
    EXPECT_EQ(tok.NextTokenType(), 4);
    EXPECT_EQ(tok.NextTokenType(), 4);
    EXPECT_EQ(tok.NextToken(), 4);
    EXPECT_EQ(tok.NextTokenType(), 8);
    // GetCurValue works on the text of the last token looked at, and peeking already fills that
    // text. The number is still unread, so GetNextValue below returns 42 once more.
    EXPECT_EQ(tok.GetCurValue(), 42) << "the token text is that of the peeked token";
    long value = 0;
    EXPECT_EQ(tok.GetNextValue(value), 1);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(tok.GetNextValue(value), 0) << "L+ is no number, and it is consumed";
    // A failed read leaves the caller's variable alone, so the return value must be checked to
    // tell an old number from a new one.
    EXPECT_EQ(value, 42);
    EXPECT_EQ(tok.GetNextValue(value), 1);
    EXPECT_EQ(value, 2147483647) << "saturated at the 32-bit range";
    EXPECT_EQ(tok.NextToken(), 20000);

    // Longer than the 255 characters that are kept, with one more word behind it: if the rest of
    // the digits were left in the input, the second token would be another number and not S.
    std::string longRun(300, '7');
    longRun += " S";
    CB_LLArrayStrTok runs(T(longRun.c_str()));
    EXPECT_EQ(runs.NextToken(), 8);
    EXPECT_EQ(strlen(runs.GetToken()), 255u) << "the text keeps 255 characters";
    EXPECT_EQ(runs.NextToken(), 5) << "the whole run was one token";

    // A null description reads like an empty one.
    CB_LLArrayStrTok none(nullptr);
    EXPECT_EQ(none.NextToken(), 20000);
}
