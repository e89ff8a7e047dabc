// What a picture record costs: a scan makes one record for each picture of the documents,
// most of whose texts stay empty until the search or the information fills them, so only
// the texts a record holds may take storage.
#include <gtest/gtest.h>

#include <memory>

#include "testing.h"

#include "IOS_PictureBox.h"
#include "foundation/OS_DatatypeConverter.h"
#include "qm_test_support.h"
#include "tracker/UPictureArray.h"

TEST(PictureRecordMemory, OnlyTheTextsARecordHoldsTakeStorage)
{
    const long before = qm_testing::LiveHandleCount();
    short preview = 1;
    short information = 1;
    {
        auto record = std::make_unique<CPictureArray>(11, 1, 0, static_cast<long>(kPictureStateMissing), &preview,
                                                      &information);
        EXPECT_EQ(qm_testing::LiveHandleCount(), before) << "a new record's texts are all empty";
        EXPECT_EQ(record->mPicPath.Len(), 0);
        EXPECT_STREQ(record->mModel.Get(), "");

        record->mPicPath.Set(T("Disk:Pictures:house.tif"));
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 1) << "the path the scan sets";
        record->mModel.Set(T("RGB"));
        record->mHeight.Set(ZIM_WSTR(u"12.5"));
        EXPECT_EQ(qm_testing::LiveHandleCount(), before + 3);
        EXPECT_STREQ(record->mModel.Get(), "RGB");
        EXPECT_STREQ(record->mHeight.GetUTF8(), "12.5");
    }
    EXPECT_EQ(qm_testing::LiveHandleCount(), before);
}
