// test_res_handle.cpp — CResHandle against resource files on disk: lookups limited to the
// framework's file, adding, changing, writing, removing and releasing resources.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <Carbon/Carbon.h>

#include "foundation/UOS_Handle.h"
#include "qm_test_support.h"
#include "testing.h"

namespace {

// Held as the unsigned long that CResHandle is given, and cast to ResType for direct Resource
// Manager calls.
constexpr unsigned long kTEST = 0x54455354;  // 'TEST'

// Takes the length from the handle because the resources are stored without a terminating zero. A
// null handle gives a marker text, which keeps it distinct from an empty block.
std::string Bytes(COS_Handle& h)
{
    if (h.Get_OS_Handle() == nullptr)
        return "<none>";
    return std::string(*h.Get_OS_Handle(), static_cast<size_t>(GetHandleSize(h.Get_OS_Handle())));
}

// A framework file holding 'TEST' 128 "framework" named "Frame", and a second file of the
// caller holding 'TEST' 128 "other" and 'TEST' 200 "elsewhere". The caller's file is current.
class ResHandleTest : public ::testing::Test {
protected:
    // The live handle count is taken before a file is made, so whatever the test adds shows up in
    // TearDown. OpenBoth comes last because it needs both files on disk.
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qm_reshandle_", "/tmp"));
        mDir = mFolder.Path();
        mLive = qm_testing::LiveHandleCount();
        mFrameworkPath = mDir + "/framework.rsrc";
        mOtherPath = mDir + "/other.rsrc";
        // The name is a Pascal string, a length byte of 5 and then five letters. The literal is
        // split because the F of Frame is a hex digit and would otherwise join the escape, giving
        // 0x5F.
        MakeFile(mFrameworkPath, {{128, "framework"}}, "\x05" "Frame");
        MakeFile(mOtherPath, {{128, "other"}, {200, "elsewhere"}}, "");
        OpenBoth(3);
    }
    // Runs after the objects of the test body are gone. The files are closed before the count is
    // compared, since loaded resources are handles owned by their open file, and before the folder
    // is removed. Resetting gResNum and the allocation failures keeps them out of the next test.
    void TearDown() override
    {
        gResNum = 0;
        qm_testing::CloseAllResFiles();
        qm_testing::FailNextAllocations(0);
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive) << "a block leaked";
        mFolder.Remove();
    }
    // Builds a resource file through the Resource Manager itself, without CResHandle. An ASSERT
    // here leaves only this helper, not the calling test.
    void MakeFile(const std::string& path, std::initializer_list<std::pair<short, const char*>> items,
                  const char* firstName)
    {
        ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
        short ref = QMOpenResFileAtPath(path.c_str(), 3);
        const unsigned char* name = (const unsigned char*)firstName;
        for (auto& item : items) {
            Handle h = NewHandle(static_cast<Size>(strlen(item.second)));
            memcpy(*h, item.second, strlen(item.second));
            // AddResource puts the block into the current file, which is the one just opened. From
            // then on the resource map owns the handle, so it is not disposed here and goes when
            // the file closes.
            AddResource(h, kTEST, item.first, name);
            // Just the first resource of a file gets the name.
            name = nullptr;
        }
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    // The order matters: the file opened last becomes current, so the caller's file has to follow
    // the framework's. CResHandle searches the file named by gResNum.
    void OpenBoth(SInt8 frameworkPermission)
    {
        gResNum = QMOpenResFileAtPath(mFrameworkPath.c_str(), frameworkPermission);
        ASSERT_GT(gResNum, 0);
        mOther = QMOpenResFileAtPath(mOtherPath.c_str(), 3);
        ASSERT_GT(mOther, 0);
        ASSERT_EQ(CurResFile(), mOther);
    }
    void Reopen(SInt8 frameworkPermission = 3)
    {
        // Closing first makes later lookups load from disk instead of finding blocks still in
        // memory.
        qm_testing::CloseAllResFiles();
        OpenBoth(frameworkPermission);
    }
    // Reads past CResHandle to check its work independently. Get1Resource searches the current
    // file alone, hence the switch to gResNum; afterwards the caller's file is made current,
    // whatever was current before. The bytes are copied out and the handle stays with the resource
    // map.
    std::string FrameworkResource(short id)
    {
        UseResFile(gResNum);
        Handle h = Get1Resource(static_cast<ResType>(kTEST), id);
        UseResFile(mOther);
        return h == nullptr ? "<none>" : std::string(*h, static_cast<size_t>(GetHandleSize(h)));
    }

    qm_test::TempFolder mFolder;
    std::string mDir, mFrameworkPath, mOtherPath;
    short mOther = 0;
    long mLive = 0;
};

}  // namespace

TEST_F(ResHandleTest, LooksOnlyInTheFrameworkFileAndRestoresTheCallersFile)
{
    // Neither 0 nor 1, so the constructor must write the answer itself.
    short found = -1;
    // ID 128 exists in both files with different bytes, so the content tells which file was
    // searched.
    CResHandle here(kTEST, 128, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(here.IsResource(), 1);
    EXPECT_EQ(Bytes(here), "framework") << "the framework's file, not the caller's current one";
    EXPECT_EQ(CurResFile(), mOther);

    CResHandle elsewhere(kTEST, 200, found);
    EXPECT_EQ(found, 0) << "a resource held only by another open file is not found";
    EXPECT_EQ(elsewhere.Get_OS_Handle(), nullptr);
    EXPECT_EQ(elsewhere.IsResource(), 0);
    EXPECT_EQ(CurResFile(), mOther);

    // With the framework's file closed nothing is found, not even in the caller's file.
    gResNum = 0;
    CResHandle none(kTEST, 128, found);
    EXPECT_EQ(found, 0);
    // A nonzero number that belongs to no open file must fail like zero and still leave the
    // caller's file current.
    gResNum = 4321;
    CResHandle stale(kTEST, 128, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(CurResFile(), mOther);
}

TEST_F(ResHandleTest, AnswersNameAndAttributesOfItsResource)
{
    CResHandle h(kTEST, 128);
    // Room for the longest Pascal name, 255 characters, and a terminating zero.
    unsigned char name[256];
    h.GetCName(name);
    EXPECT_STREQ((char*)name, "Frame");
    EXPECT_EQ(h.GetAttr(), 0);
    h.SetAttr(resPurgeable);
    EXPECT_EQ(h.GetAttr(), resPurgeable);

    CResHandle missing(kTEST, 999);
    // The buffer still holds the earlier name, so an empty answer shows that it was overwritten.
    missing.GetCName(name);
    EXPECT_STREQ((char*)name, "");
    EXPECT_EQ(missing.GetAttr(), 0);
}

TEST_F(ResHandleTest, SizeConstructorAddsANewResourceThatUpdateWrites)
{
    short found = 0;
    {
        // No resource 300 exists yet, so the size form creates one of 5 bytes in the framework's
        // file, just enough for the text set below.
        CResHandle h(kTEST, 300, 5, found);
        ASSERT_EQ(found, 1);
        EXPECT_EQ(h.GetSize(), 5);
        ASSERT_TRUE(h.SetBytes((void*)"fresh", 5, 0));
        short ok = 0;
        h.Update(ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(CurResFile(), mOther);
    }
    Reopen();
    EXPECT_EQ(FrameworkResource(300), "fresh");
    EXPECT_EQ(FrameworkResource(128), "framework");
    UseResFile(mOther);
    EXPECT_EQ(Get1Resource(static_cast<ResType>(kTEST), 300), nullptr) << "added to the framework's file only";

    // The size 99 counts only for a new resource; here the block keeps the 9 bytes it was loaded
    // with.
    CResHandle existing(kTEST, 128, 99, found);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Bytes(existing), "framework") << "an existing resource is taken as it is";
}

TEST_F(ResHandleTest, ChangedBytesReachTheFileThroughChangeAndWrite)
{
    {
        CResHandle h(kTEST, 128);
        // Both texts are 9 bytes long, so the block is overwritten without a change of size.
        ASSERT_TRUE(h.SetBytes((void*)"rewritten", 9, 0));
        short ok = 0;
        // Change has to come before Write, because the Resource Manager writes a resource only
        // when it is marked as changed.
        h.Change(ok);
        EXPECT_EQ(ok, 1);
        h.Write(ok);
        EXPECT_EQ(ok, 1);
    }
    Reopen();
    EXPECT_EQ(FrameworkResource(128), "rewritten");
}

TEST_F(ResHandleTest, AddTakesAPlainBlockOnceAndWithItsName)
{
    // The framework's file has no resource 400, so the bytes set next go into a plain block that
    // Add can turn into a resource.
    CResHandle h(kTEST, 400);
    ASSERT_TRUE(h.SetBytes((void*)"named", 5, 0));
    short ok = 0;
    h.Add((unsigned char*)"\x04Nom!", ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(h.IsResource(), 1);
    // The refused call must not rename the resource either; the name read back after reopening is
    // still the first one.
    h.Add((unsigned char*)"\x01x", ok);
    EXPECT_EQ(ok, 0) << "already a resource";
    h.Update(ok);
    EXPECT_EQ(ok, 1);
    Reopen();
    CResHandle again(kTEST, 400);
    unsigned char name[256];
    again.GetCName(name);
    EXPECT_STREQ((char*)name, "Nom!");
    EXPECT_EQ(Bytes(again), "named");
}

TEST_F(ResHandleTest, RemoveKeepsTheBlockAndReleaseEndsIt)
{
    short ok = 0;
    {
        CResHandle h(kTEST, 128);
        h.Remove(ok);
        EXPECT_EQ(ok, 1);
        EXPECT_EQ(Bytes(h), "framework") << "the block stays with the object";
        UseResFile(gResNum);
        // Remove changes the map in memory, and this call carries the removal to disk before the
        // file is reopened.
        UpdateResFile(gResNum);
        UseResFile(mOther);
        h.Release(ok);  // no longer a resource: the block is disposed, not lost
        // The answer tells whether a resource was released, so it is 0 although the block itself
        // is gone.
        EXPECT_EQ(ok, 0);
        EXPECT_EQ(h.Get_OS_Handle(), nullptr);
    }
    Reopen();
    EXPECT_EQ(FrameworkResource(128), "<none>");
}

TEST_F(ResHandleTest, ReleaseHandsTheBlockBackToTheResourceMap)
{
    CResHandle h(kTEST, 128);
    short ok = 0;
    h.Release(ok);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(h.Get_OS_Handle(), nullptr);
    EXPECT_EQ(h.IsResource(), 0);
    h.Release(ok);
    EXPECT_EQ(ok, 0);
    h.Change(ok);
    EXPECT_EQ(ok, 0);
    h.Write(ok);
    EXPECT_EQ(ok, 0);
    h.Remove(ok);
    EXPECT_EQ(ok, 0);
    // Release gave up the loaded block, not the entry in the file, so the same ID can be loaded
    // again.
    CResHandle again(kTEST, 128);
    EXPECT_EQ(Bytes(again), "framework");
}

TEST_F(ResHandleTest, CopiesHoldTheirOwnBlockAndReleasingOneLeaksNothing)
{
    CResHandle h(kTEST, 128);
    CResHandle copy(h);
    EXPECT_NE(copy.Get_OS_Handle(), h.Get_OS_Handle());
    EXPECT_EQ(Bytes(copy), "framework");
    EXPECT_EQ(copy.GetType(), kTEST);
    EXPECT_EQ(copy.GetID(), 128);
    EXPECT_EQ(copy.IsResource(), 1);
    // The copy's block is separate from the one in the resource map, so its release must end that
    // block and leave h intact; the handle count in TearDown would show a leak.
    copy.Release();
    EXPECT_EQ(copy.Get_OS_Handle(), nullptr);
    EXPECT_EQ(Bytes(h), "framework");
}

TEST_F(ResHandleTest, FailedCreationsLeaveNoBlockBehind)
{
    Reopen(1);  // the framework's file read-only: nothing can be added
    // Set to 1 so that the failing constructor has to write the 0.
    short found = 1;
    {
        CResHandle h(kTEST, 500, 16, found);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(h.Get_OS_Handle(), nullptr);
    }
    // Writable again, so the next creation can fail only for want of memory.
    Reopen(3);
    qm_testing::FailNextAllocations(1);
    {
        CResHandle h(kTEST, 500, 16, found);
        EXPECT_EQ(found, 0);
        EXPECT_EQ(h.Get_OS_Handle(), nullptr);
    }
    // Loading an existing resource needs a block as well, so the lookup of 128 fails although the
    // file holds it.
    qm_testing::FailNextAllocations(1);
    CResHandle notLoaded(kTEST, 128, found);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(FrameworkResource(500), "<none>");
}

TEST_F(ResHandleTest, UpdateReportsAFailedAdd)
{
    Reopen(1);
    CResHandle h(kTEST, 600);
    ASSERT_TRUE(h.SetBytes((void*)"x", 1, 0));
    short ok = 1;
    // Update on a plain block first has to add it, which the read-only file refuses, so nothing is
    // written and the answer changes from 1 to 0.
    h.Update(ok);
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(h.IsResource(), 0);
    // No resource map took the block over, so it is freed here, before TearDown compares the
    // handle count.
    h.Free();
}
