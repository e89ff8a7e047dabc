// test_global_helpers_paths.cpp — nested containers reached by id paths (reading creates the
// levels on the way) and the foundation's entry into the object factory.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "foundation/UB_LLArray.h"
#include "foundation/ZIM_ErrorCodes.h"
#include "foundation/ZIM_GlobalHelpers.h"

namespace {

// --- Id paths -----------------------------------------------------------------------------

TEST(IdPaths, ReadingCreatesTheLevelsOnTheWay)
{
    CB_LLArray prefs;
    // The trailing 0 ends the id path: 10 names a nested container, 20 the item inside it. Item 20
    // is absent, so the default 7 comes back.
    EXPECT_EQ(ZIM_ReadValueFromArrayf(7, &prefs, 10, 20, 0), 7);
    CB_LLArray* level = prefs.GetAsArray(10);
    ASSERT_NE(level, nullptr) << "the read left a nested container 10";
    EXPECT_EQ(level->GetItem(20), nullptr) << "the last id is only read";
    // A second read finds the same level rather than adding another.
    EXPECT_EQ(ZIM_ReadValueFromArrayf(8, &prefs, 10, 20, 0), 8);
    EXPECT_EQ(prefs.Count(), 1);

    EXPECT_STREQ(ZIM_ReadStringFromArrayf("none", &prefs, 30, 40, 0), "none");
    EXPECT_NE(prefs.GetAsArray(30), nullptr);
}

TEST(IdPaths, EmptyPathAnswers)
{
    CB_LLArray prefs;
    // With no id before the terminator, the find form answers the starting container itself, while
    // the reads below answer 0 and null instead of their defaults 7 and "none".
    EXPECT_EQ(ZIM_FindArrayf(&prefs, 0), &prefs);
    EXPECT_EQ(ZIM_ReadValueFromArrayf(7, &prefs, 0), 0);
    EXPECT_EQ(ZIM_ReadStringFromArrayf("none", &prefs, 0), nullptr);
    EXPECT_EQ(ZIM_WriteValueFromArrayf(5, &prefs, 0), 0);
    EXPECT_EQ(ZIM_WriteStringFromArrayf("x", &prefs, 0), 0);
    EXPECT_EQ(prefs.Count(), 0);
}

TEST(IdPaths, WriteValueAnswersThePreviousValue)
{
    CB_LLArray prefs;
    EXPECT_EQ(ZIM_WriteValueFromArrayf(5, &prefs, 1, 0), 5);  // nothing before: the new value
    EXPECT_EQ(ZIM_WriteValueFromArrayf(6, &prefs, 1, 0), 5);
    // The default -1 differs from both written values, so a missing item could not pass for the
    // stored 6.
    EXPECT_EQ(prefs.GetValue<long>(1, -1), 6);
    EXPECT_EQ(prefs.Count(), 1) << "the item is replaced, not added";
    EXPECT_EQ(ZIM_ReadValueFromArrayf(0, &prefs, 1, 0), 6);
}

TEST(IdPaths, NegativeIdsAndLongPathsArriveIntact)
{
    CB_LLArray prefs;
    // More ids than go in registers, written as int literals and negative numbers.
    EXPECT_EQ(ZIM_WriteValueFromArrayf(9, &prefs, 1, -2, 3, -4, 5, -6, 7, 0), 9);
    // The same path with long and int ids mixed, and 0L as terminator, must reach the item written
    // with plain ints.
    EXPECT_EQ(ZIM_ReadValueFromArrayf(0, &prefs, 1L, -2L, 3, -4, 5, -6, 7, 0L), 9);
    // Leaving out the last id, 7, gives the container that holds the item, not the item.
    CB_LLArray* deep = ZIM_FindArrayf(&prefs, 1, -2, 3, -4, 5, -6, 0);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->GetValue<long>(7, 0), 9);
    EXPECT_EQ(prefs.GetAsArray(1)->GetAsArray(-2)->GetAsArray(3), ZIM_FindArrayf(&prefs, 1, -2, 3, 0));
    short id = -4;
    // Nothing stood under -4, so the answer is the new value; -1 here is data, not an error code.
    EXPECT_EQ(ZIM_WriteValueFromArrayf(-1, &prefs, id, 0), -1);
    EXPECT_EQ(prefs.GetValue<long>(-4, 0), -1);
}

TEST(IdPaths, Texts)
{
    CB_LLArray prefs;
    // Unlike the value form, which answers the previous value, a text write answers 1 when it
    // stored the text and 0 for an empty path.
    EXPECT_EQ(ZIM_WriteStringFromArrayf("Helvetica", &prefs, 3, 4, 0), 1);
    EXPECT_STREQ(ZIM_ReadStringFromArrayf("none", &prefs, 3, 4, 0), "Helvetica");
    // The text replaces an item of another kind; a number item is no text.
    ZIM_WriteValueFromArrayf(12, &prefs, 3, 5, 0);
    EXPECT_STREQ(ZIM_ReadStringFromArrayf("none", &prefs, 3, 5, 0), "none");
    EXPECT_EQ(ZIM_WriteStringFromArrayf("twelve", &prefs, 3, 5, 0), 1);
    EXPECT_STREQ(ZIM_ReadStringFromArrayf("none", &prefs, 3, 5, 0), "twelve");
    // Items 4 and 5 only: replacing the number under 5 left no second item with that id.
    EXPECT_EQ(ZIM_FindArrayf(&prefs, 3, 0)->Count(), 2);
    // A text of digits reads as its number.
    ZIM_WriteStringFromArrayf("42", &prefs, 6, 0);
    EXPECT_EQ(ZIM_ReadValueFromArrayf(0, &prefs, 6, 0), 42);
}

// A caller with variable arguments of its own hands them on as a va_list.
long ReadThroughList(long deflt, CB_LLArray* array, ...)
{
    va_list ids;
    va_start(ids, array);
    // The value is kept in a local because va_end must run before this function returns.
    long value = ZIM_vReadValueFromArrayf(deflt, array, ids);
    va_end(ids);
    return value;
}

TEST(IdPaths, ListFormsTakeLongIds)
{
    CB_LLArray prefs;
    ZIM_WriteValueFromArrayf(77, &prefs, 8, -9, 0);
    // An ellipsis converts no int to long, so each id, the terminator included, carries the L
    // suffix to match what the list form reads.
    EXPECT_EQ(ReadThroughList(0, &prefs, 8L, -9L, 0L), 77);
    EXPECT_EQ(ReadThroughList(5, &prefs, 8L, -10L, 0L), 5);
    EXPECT_EQ(ReadThroughList(5, &prefs, 0L), 0);
}

// --- Object factory entry -------------------------------------------------------------------------

struct FactoryLog {
    int createCalls = 0;
    long lastId = 0;
    void* lastParam = nullptr;
    void* expandHost = nullptr;
    long expandId = 0;
    // Set by a test as the answer RecordingExpand gives; the other fields record what the hooks
    // received.
    void* expandAnswer = nullptr;
};
// The hooks are plain functions without a context argument, so they share their record with the
// tests through this global.
FactoryLog gLog;
// Only the addresses of these three matter: they serve as distinct objects to compare pointers
// with.
int gObject = 0;
int gHost = 0;
int gFurtherHost = 0;

void* RecordingFactory(long id, void* param)
{
    ++gLog.createCalls;
    gLog.lastId = id;
    gLog.lastParam = param;
    return id == 36 ? &gObject : nullptr;
}

void* RecordingExpand(void* firstHost, long id)
{
    gLog.expandHost = firstHost;
    gLog.expandId = id;
    return gLog.expandAnswer;
}

class ObjectFactoryEntry : public ::testing::Test {
protected:
    void SetUp() override { gLog = FactoryLog(); }
    void TearDown() override
    {
        // The hooks and the application object outlive a test, so they are cleared here, or the
        // next test would start with them still set.
        ZIM_SetCreateObjectHook(nullptr);
        ZIM_SetApplicationObject(nullptr);
        ZIM_SetExpandInterfaceFactoryHook(nullptr);
    }
};

TEST_F(ObjectFactoryEntry, WithoutApplicationObjectNobodyIsAsked)
{
    EXPECT_EQ(ZIM_CreateObject(36, nullptr), nullptr);
    EXPECT_EQ(ZIM_GetApplicationObject(), nullptr);
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(5), kZIMErr_Missing);
    EXPECT_EQ(gLog.createCalls, 0);
}

TEST_F(ObjectFactoryEntry, AsksTheApplicationObjectsFactory)
{
    ZIM_SetCreateObjectHook(RecordingFactory);
    int param = 0;
    EXPECT_EQ(ZIM_CreateObject(36, &param), &gObject);
    EXPECT_EQ(gLog.lastId, 36);
    EXPECT_EQ(gLog.lastParam, &param);
    EXPECT_EQ(ZIM_CreateObject(20, nullptr), nullptr);  // nobody makes it
    // The call for id 20 counts too: the factory was asked and answered null.
    EXPECT_EQ(gLog.createCalls, 2);
    // The application object ends: nobody is asked any more.
    ZIM_SetCreateObjectHook(nullptr);
    EXPECT_EQ(ZIM_CreateObject(36, nullptr), nullptr);
    EXPECT_EQ(gLog.createCalls, 2);
}

TEST_F(ObjectFactoryEntry, ExpandInterfaceFactory)
{
    ZIM_SetExpandInterfaceFactoryHook(RecordingExpand);
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(5), kZIMErr_Missing) << "no first host";
    EXPECT_EQ(gLog.expandHost, nullptr);

    ZIM_SetApplicationObject(&gHost);
    EXPECT_EQ(ZIM_GetApplicationObject(), &gHost);
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(5), kZIMErr_Missing) << "the host names none";
    // The error code is the same as without a host, so only the log shows that the hook was called
    // this time, with the application object as first host.
    EXPECT_EQ(gLog.expandHost, &gHost);
    EXPECT_EQ(gLog.expandId, 5);

    // Any non-null answer from the hook would do here; it turns the result from kZIMErr_Missing
    // into 0.
    gLog.expandAnswer = &gFurtherHost;
    EXPECT_EQ(ZIM_ExpandInterfaceFactory(6), 0);
    EXPECT_EQ(gLog.expandId, 6);
}

}  // namespace
