// resource_file_support.h — what the string-list and resource-record tests share: a fresh
// folder with a framework resource file built through the Resource Manager, gResNum pointed
// at it, and string lists made as containers in stream form.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <Carbon/Carbon.h>
#include "qm_test_support.h"
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UOS_Handle.h"
#include "foundation/UOS_StringResource.h"
#include "foundation/ZIM_FrameworkFolders.h"
#include "foundation/ZIM_StringLists.h"
#include "foundation/ZIM_globale.h"

namespace resource_test {

constexpr unsigned long kXSTR = 0x58535452;  // 'XSTR'
constexpr unsigned long kXBIN = 0x5842494E;  // 'XBIN'
constexpr unsigned long kXVER = 0x58564552;  // 'XVER'

// The container's stream form (header, items, end marker), as a resource holds it.
inline std::string StreamBytes(CB_LLArray& tree)
{
    CTmpHandle h;
    EXPECT_TRUE(h.SetBytesFrom_CB_LLArray(&tree));
    return std::string(*h.Get_OS_Handle(), static_cast<size_t>(h.GetSize()));
}

// One string of a list: its id and its texts by language number.
struct ListString {
    long id;
    std::vector<std::pair<long, const char*>> texts;
};

// The container of a string list: key 1 the list id, key 3 one entry per string with key 5
// the string id and key 6 the texts by language.
inline void FillStringList(CB_LLArray& list, long listID, const std::vector<ListString>& strings)
{
    list.AddInt32(1, listID);
    for (const ListString& s : strings) {
        CB_LLArray* entry = list.InsArray(3, 0);
        entry->AddInt32(5, s.id);
        CB_LLArray* texts = entry->InsArray(6, 0);
        for (auto& t : s.texts)
            texts->InsCString(t.first, T(t.second));
    }
}

inline std::string StringListBytes(long listID, const std::vector<ListString>& strings)
{
    CB_LLArray list;
    FillStringList(list, listID, strings);
    return StreamBytes(list);
}

struct Resource {
    unsigned long type;
    short id;
    std::string bytes;
};

// Returns the current language set by a test; removed with the hooks at the end of each test.
inline short& TestLanguage()
{
    static short language = 0;
    return language;
}
inline short CurrentTestLanguage()
{
    return TestLanguage();
}

// A temporary folder holding "framework.rsrc"; Open() writes the resources into it, opens it
// and makes it the framework's resource file. Every hook and setting the tests touch is
// reset afterwards, and no memory block may be left behind.
class ResourceFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mFolder.Make("qmresrec-"));
        mDir = mFolder.Path();
        mLive = qm_testing::LiveHandleCount();
        ZIM_ClearError();
    }
    void TearDown() override
    {
        ZIM_SetResourceTxtReplaceHook(nullptr);
        ZIM_SetCurrentLanguageHook(nullptr);
        ZIM_SetFrameworkFolders(nullptr);
        TestLanguage() = 0;
        gResNum = 0;
        qm_testing::CloseAllResFiles();
        EXPECT_EQ(qm_testing::LiveHandleCount(), mLive) << "a memory block leaked";
        mFolder.Remove();
    }

    // Writes a resource file at path holding the resources; it is closed again.
    void WriteResourceFile(const std::string& path, const std::vector<Resource>& resources)
    {
        ASSERT_EQ(QMCreateResFileAtPath(path.c_str()), noErr);
        short ref = QMOpenResFileAtPath(path.c_str(), 3);
        ASSERT_GT(ref, 0);
        for (const Resource& r : resources) {
            Handle h = NewHandle(static_cast<Size>(r.bytes.size()));
            ASSERT_NE(h, nullptr);
            if (!r.bytes.empty())
                memcpy(*h, r.bytes.data(), r.bytes.size());
            AddResource(h, r.type, r.id, nullptr);
            ASSERT_EQ(ResError(), noErr);
        }
        CloseResFile(ref);
        ASSERT_EQ(ResError(), noErr);
    }
    // The framework's resource file, holding the resources, opened read-only as gResNum.
    void OpenFramework(const std::vector<Resource>& resources)
    {
        std::string path = mDir + "/framework.rsrc";
        WriteResourceFile(path, resources);
        gResNum = QMOpenResFileAtPath(path.c_str(), 1);
        ASSERT_GT(gResNum, 0);
    }
    void UseLanguage(short language)
    {
        TestLanguage() = language;
        ZIM_SetCurrentLanguageHook(CurrentTestLanguage);
    }

    qm_test::TempFolder mFolder;
    std::string mDir;  // mFolder's path
    long mLive = 0;
};

}  // namespace resource_test
