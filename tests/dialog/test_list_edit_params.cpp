// test_list_edit_params.cpp — the edit parameters of a list row's record: edited in place or as
// a duplicate, taken into the row (or a new row) or dropped, each record with one owner.
// Run under the sanitizer build, a record freed twice or left behind shows here.
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialog/UOS_DlogItem_Uni_List.h"
#include "dialog/UXArrayWapPara.h"
#include "foundation/UZIM_DebugLog.h"
#include "item_doubles.h"

namespace dlg_test {
namespace {

// A list of three records (key 1 = 10, 20, 30), each with two nested entries (id 7).
struct EditFixture : ::testing::Test {
    EditFixture()
    {
        CB_LLArray source;
        for (long v : {10L, 20L, 30L}) {
            CB_LLArray* record = source.InsArray(5, 0);
            record->AddInt32(1, v);
            record->InsArray(7, 0)->AddInt32(1, v + 1);
            record->InsArray(7, 0)->AddInt32(1, v + 2);
        }
        list.ReadListFromArray(&source, 5);
    }
    // Key 1 of each row's record, in row order.
    std::string Values()
    {
        std::string out;
        for (long r = 0; r < list.CountRows(); ++r) {
            CB_LLArray* record = list.GetRowDataAsArray(r);
            out += record != nullptr ? std::to_string(record->GetAsInt32(1)->Get()->Get()) + " " : "- ";
        }
        return out;
    }
    // Opens the debug log with every line it writes going into lines.
    static void OpenLogInto(std::vector<std::string>& lines)
    {
        static std::vector<std::string>* sink = nullptr;
        sink = &lines;
        ZIM_OpenDebugLogSink([](const char* text) { sink->push_back(text); });
    }
    FakeList list{nullptr, 1, 1};
};

using ListEditParams = EditFixture;

TEST_F(ListEditParams, AnEditTakenStaysInTheRowOneNotTakenIsDropped)
{
    list.SelOnlyThisRow(1, 0);
    {
        CXArrayWapPara para(&list, 1, -1);
        ASSERT_EQ(para.IsConstructFailed(), 0);
        EXPECT_EQ(para.GetRow(), 1) << "a negative row is the selected one";
        para.GetEditArray()->SetWithInt32(1, 21);
        para.Take(nullptr);
    }
    EXPECT_EQ(Values(), "10 21 30 ");

    {
        CXArrayWapPara fresh(4, &list);
        fresh.GetEditArray()->AddInt32(1, 40);
    }
    EXPECT_EQ(Values(), "10 21 30 ") << "a new record not taken adds no row";
    {
        CXArrayWapPara fresh(4, &list);
        fresh.GetEditArray()->AddInt32(1, 40);
        fresh.Take(nullptr);
    }
    EXPECT_EQ(Values(), "10 21 30 40 ");
    EXPECT_EQ(list.GetFirstSelectionOW(), 3) << "the new row is the only selected one";
    EXPECT_EQ(list.CountSelectedRows(), 1);
    EXPECT_EQ(list.GetDataKind(), kListData_Record) << "the list owns the new record";
}

// No selected row: the flag and, while the debug log is open, the one line that says where;
// no error code is recorded, with or without the log.
TEST_F(ListEditParams, WithoutASelectedRowConstructionFailsWithoutAnErrorCode)
{
    std::vector<std::string> lines;
    OpenLogInto(lines);
    ZIM_ClearError();
    CXArrayWapPara traced(&list, 1, -1);
    ZIM_CloseDebugLogSink();
    EXPECT_EQ(traced.IsConstructFailed(), 1);
    EXPECT_EQ(ZIM_GetError(), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("File: zim3/Zim/XDialog/UXArrayWapPara Line: ", 0), 0u) << lines[0];

    CXArrayWapPara para(&list, 1, -1);
    EXPECT_EQ(para.IsConstructFailed(), 1);
    EXPECT_EQ(ZIM_GetError(), 0);
}

// The copying variant still asks for its duplicate after the base found no row: nothing to
// copy is its own failure, recorded as kZIMErr_AspectOrNoSource and traced with its code after
// the base's line, with or without the log.
TEST_F(ListEditParams, WithoutASelectedRowTheCopyRecordsThatThereIsNothingToCopy)
{
    std::vector<std::string> lines;
    OpenLogInto(lines);
    ZIM_ClearError();
    {
        CXArrayCopyWapPara traced(&list, 1, -1);
        EXPECT_EQ(traced.IsConstructFailed(), 1);
        EXPECT_EQ(traced.GetEditArray(), nullptr);
    }
    ZIM_CloseDebugLogSink();
    EXPECT_EQ(ZIM_GetError(), kZIMErr_AspectOrNoSource);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("File: zim3/Zim/XDialog/UXArrayWapPara Line: ", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("iErr: \"29005\" in File: zim3/Zim/XDialog/UXArrayCopyWapPara Line: ", 0), 0u)
        << lines[1];
    EXPECT_EQ(lines[2].rfind("File: zim3/Zim/XDialog/UXArrayCopyWapPara Line: ", 0), 0u) << lines[2];

    ZIM_ClearError();
    CXArrayCopyWapPara copy(&list, 1, -1);
    EXPECT_EQ(copy.IsConstructFailed(), 1);
    EXPECT_EQ(ZIM_GetError(), kZIMErr_AspectOrNoSource);
    EXPECT_EQ(copy.DuplicateOrgData(nullptr), kZIMErr_AspectOrNoSource);
    EXPECT_EQ(Values(), "10 20 30 ") << "the list is left alone";
}

TEST_F(ListEditParams, ADuplicateLeavesTheRowAloneUntilTaken)
{
    {
        CXArrayCopyWapPara para(&list, 1, 0);
        ASSERT_EQ(para.IsConstructFailed(), 0);
        EXPECT_NE(para.GetEditArray(), list.GetRowDataAsArray(0));
        para.GetEditArray()->SetWithInt32(1, 99);
    }
    EXPECT_EQ(Values(), "10 20 30 ") << "an edit not taken changes nothing";

    // Taken with the redraw flag off: the row must hold the new record, not the freed one.
    for (short show : {short{1}, short{0}}) {
        {
            CXArrayCopyWapPara para(&list, show, 2);
            para.GetEditArray()->SetWithInt32(1, 31 + show);
            para.Take(nullptr);
        }
        EXPECT_EQ(list.GetRowDataAsArray(2)->GetAsInt32(1)->Get()->Get(), 31 + show) << show;
    }
}

TEST_F(ListEditParams, ASubListEditsTheDuplicatesEntries)
{
    FakeList entries(nullptr, 2, 1);
    {
        CXArrayCopyWapPara para(&list, 1, 0);
        para.DisplayData(&entries);
        ASSERT_EQ(entries.CountRows(), 2);
        entries.DeleteRow(0);
        para.Take(&entries);
        EXPECT_EQ(entries.GetRowData(0), 0) << "the entries went back to the record";
    }
    CB_LLArray* record = list.GetRowDataAsArray(0);
    record->SetupNextItem();
    CB_LLArray* entry = record->NextCB_LLArray(7, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetAsInt32(1)->Get()->Get(), 12);
    EXPECT_EQ(record->NextCB_LLArray(7, nullptr), nullptr) << "one entry left";

    // A new row edited through a duplicate.
    {
        CXArrayCopyWapPara fresh(5, &list);
        ASSERT_EQ(fresh.IsConstructFailed(), 0);
        fresh.GetEditArray()->AddInt32(1, 50);
        fresh.Take(nullptr);
    }
    EXPECT_EQ(Values(), "10 20 30 50 ");
}

}  // namespace
}  // namespace dlg_test
