// test_ae_records.cpp — descriptor records (keyed items) and the coercion of a text record
// to styled text.
#include <gtest/gtest.h>

#include <string>

#include <Carbon/Carbon.h>
#include "AE/testing_ae.h"

TEST(AERecords, KeyedItemsReplaceAndReadBackAndCoerceToStyledText)
{
    AEDescList record;
    ASSERT_EQ(AECreateList(nullptr, 0, true, &record), noErr);
    EXPECT_EQ(record.descriptorType, typeAERecord);
    EXPECT_EQ(AEPutKeyPtr(&record, keyAEText, typeChar, "old", 3), noErr);
    EXPECT_EQ(AEPutKeyPtr(&record, keyAEText, typeChar, "hello", 5), noErr);
    long count = 0;
    EXPECT_EQ(AECountItems(&record, &count), noErr);
    EXPECT_EQ(count, 1) << "the keyword's item was replaced";
    char buffer[16] = {};
    Size size = 0;
    DescType type = 0;
    EXPECT_EQ(AEGetKeyPtr(&record, keyAEText, typeWildCard, &type, buffer, sizeof buffer, &size), noErr);
    EXPECT_EQ(std::string(buffer, static_cast<size_t>(size)), "hello");
    EXPECT_EQ(AEGetKeyPtr(&record, keyAEStyles, typeWildCard, &type, buffer, sizeof buffer, &size), errAEDescNotFound);

    AEDesc styled;
    EXPECT_EQ(AECoerceDesc(&record, typeStyledText, &styled), errAECoercionFail) << "no style entry yet";
    EXPECT_EQ(AEPutKeyPtr(&record, keyAEStyles, typeScrapStyles, nullptr, 0), noErr);
    ASSERT_EQ(AECoerceDesc(&record, typeStyledText, &styled), noErr);
    EXPECT_EQ(styled.descriptorType, typeStyledText);
    EXPECT_EQ(AEGetDescDataSize(&styled), 5);
    AEDisposeDesc(&styled);
    AEDisposeDesc(&record);

    AEDescList list;
    ASSERT_EQ(AECreateList(nullptr, 0, false, &list), noErr);
    EXPECT_EQ(AEPutKeyPtr(&list, keyAEText, typeChar, "x", 1), errAEWrongDataType) << "a list has no keywords";
    AEDisposeDesc(&list);
}
