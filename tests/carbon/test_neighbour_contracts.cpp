// test_neighbour_contracts.cpp — what the window layer relies on of the layers below it:
// the foundation's growable array and scope objects, and the application object's host
// list and host interface.
#include "carbon_test_support.h"
#include "foundation/OS_DataHelpers.h"
#include "foundation/UB_Array.h"
#include "foundation/UPushResFile.h"
#include "platform/UIOS_ApplicationDefault.h"

TEST(FoundationContract, ArraysFindDeleteAndScopesPutTheResourceFileBack)
{
    CB_Array<void*> handlers(10);
    int a = 0, b = 0, c = 0;
    for (void* p : {static_cast<void*>(&a), static_cast<void*>(&b), static_cast<void*>(&c)})
        handlers.Add(p);
    EXPECT_EQ(handlers.Find(&b), 1);
    EXPECT_TRUE(handlers.Delete(1));
    EXPECT_EQ(handlers.CountItems(), 2);
    EXPECT_EQ(handlers.Find(&b), -1);
    EXPECT_EQ(handlers.Get(1), &c);

    short before = CurResFile();
    {
        CPushResFile push(0);
        EXPECT_EQ(CurResFile(), 0);
    }
    EXPECT_EQ(CurResFile(), before);
    EXPECT_EQ(OS_GetHi(OS_SetHiLo(7, 3)), 7);
}

TEST(PlatformContract, TheFirstHostAnswersTypeStatusAndPalettes)
{
    CIOS_ApplicationDefault standAlone;
    ZIM_SetApplicationObject(&standAlone);
    auto* host = static_cast<IOS_Application*>(ZIM_GetApplicationObject());
    ASSERT_EQ(host, &standAlone);
    EXPECT_EQ(host->AppGetType(), kZIMHostStandAlone);
    EXPECT_EQ(host->AppGetStatus() & 2, 0);   // a stand-alone host is never closing down
    EXPECT_EQ(host->AppGetWindowGroupRef(0, nullptr), nullptr);
    host->AppRemovePalette(0, nullptr);   // a stand-alone host has no palettes to give back
    ZIM_SetApplicationObject(nullptr);
    EXPECT_EQ(ZIM_GetApplicationObject(), nullptr);
}
