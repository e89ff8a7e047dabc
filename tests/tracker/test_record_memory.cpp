// What a picture record costs: a scan makes one record for each picture of the documents,
// most of whose texts stay empty until the search or the information fills them. Each of its
// four 8-bit texts holds a small block from the start and grows it for its text; its four
// wide texts (the path, the new path, height and width) hold their room for 63 units from
// the start, so a short text set into them needs no further block.
#include <gtest/gtest.h>

#include <memory>

#include "testing.h"

#include "IOS_PictureBox.h"
#include "foundation/OS_DatatypeConverter.h"
#include "qm_test_support.h"
#include "tracker/UPictureArray.h"

TEST(PictureRecordMemory, EveryTextHoldsOneBlockFromTheStart)
{
    const long before = qm_testing::LiveHandleCount();
    short preview = 1;
    short information = 1;
    {
        auto record = std::make_unique<CPictureArray>(11, 1, 0, static_cast<long>(kPictureStateMissing), &preview,
                                                      &information);
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 8) << "the 8-bit and the wide texts' blocks";
        EXPECT_EQ(record->mPicPath.Len(), 0);
        EXPECT_STREQ(record->mModel.Get(), "");

        record->mPicPath.Set(T("Disk:Pictures:house.tif"));
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 8) << "the path the scan sets";
        record->mModel.Set(T("RGB"));
        record->mHeight.Set(ZIM_WSTR(u"12.5"));
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 8);
        EXPECT_STREQ(record->mModel.Get(), "RGB");
        EXPECT_STREQ(record->mHeight.GetUTF8(), "12.5");
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before);
}
