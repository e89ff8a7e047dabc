// The Scrap Manager stand-in: flavours put once per clear, references that go stale at the
// next clear, partial reads.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include "testing.h"

namespace {

const ScrapFlavorType kPict = 0x50494354;  // 'PICT'

class Scrap : public ::testing::Test {
protected:
    void SetUp() override { qm_testing::ResetScrap(); }
    void TearDown() override { qm_testing::ResetScrap(); }
};

}  // namespace

TEST_F(Scrap, FlavoursArePutOncePerClearAndReadBack)
{
    ScrapRef scrap = nullptr;
    ASSERT_EQ(GetCurrentScrap(&scrap), noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 5, "hello"), noErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kScrapFlavorTypeText, kScrapFlavorMaskNone, 2, "no"), duplicateScrapFlavorErr);
    EXPECT_EQ(PutScrapFlavor(scrap, kPict, kScrapFlavorMaskNone, 3, nullptr), paramErr);

    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(scrap, kScrapFlavorTypeText, &size), noErr);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(GetScrapFlavorSize(scrap, kPict, &size), noTypeErr);

    char buf[8] = {};
    Size room = 3;
    EXPECT_EQ(GetScrapFlavorData(scrap, kScrapFlavorTypeText, &room, buf), noErr);
    EXPECT_EQ(room, 3) << "no more than the room given";
    EXPECT_STREQ(buf, "hel");
}

TEST_F(Scrap, AReferenceFromBeforeAClearIsRefused)
{
    ScrapRef before = nullptr;
    GetCurrentScrap(&before);
    ASSERT_EQ(ClearCurrentScrap(), noErr);
    Size size = 0;
    EXPECT_EQ(GetScrapFlavorSize(before, kScrapFlavorTypeText, &size), badScrapRefErr);
    EXPECT_EQ(PutScrapFlavor(before, kScrapFlavorTypeText, kScrapFlavorMaskNone, 1, "x"), badScrapRefErr);

    ScrapRef now = nullptr;
    GetCurrentScrap(&now);
    EXPECT_EQ(PutScrapFlavor(now, kScrapFlavorTypeText, kScrapFlavorMaskNone, 1, "x"), noErr);
}
