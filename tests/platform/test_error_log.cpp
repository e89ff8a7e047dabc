// test_error_log.cpp — the application's error log: entries as recorded, the walk, counts,
// recording on and off, the text forms for the clipboard and a string, the debug-log lines,
// and the error-list dialog.
#include <gtest/gtest.h>

#include <Carbon/Carbon.h>
#include "testing.h"

#include "foundation/UB_LLArray.h"
#include "foundation/UZIM_DebugLog.h"
#include "foundation/ZIM_globale.h"
#include "application_test_support.h"

using namespace app_test;

namespace {

// Collects what the debug-log sink is handed. The sink is a plain function without a context
// argument, so its text has to go through a variable outside the fixture; SetUp empties it so that
// one test does not see another's lines.
std::string gDebugLog;

void RecordDebugLine(const char* text)
{
    gDebugLog += text;
}

// Gives each test an application object that is already recording errors. Entries go in through
// AddErrorf or the foundation's ZIM_ functions and are read back through the walk, the counts, the
// nested arrays or the text forms, which must all agree on the same six values.
class ErrorLog : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        gDebugLog.clear();
        mApp = new TestProduct();
        mApp->StartErrorLog();
    }
    // Two errors, one warning and one entry of another kind, in this order.
    void RecordFour()
    {
        // Kind 100 is an error and 101 a warning. The values include the lowest 16-bit number,
        // -32768, and a "%d%%" that must come out as "50%", so sign, width and formatting are all
        // exercised.
        mApp->AddErrorf(100, "zim3/Zim/A", 12, -43, 29003, "missing %s", "a.tif");
        mApp->AddErrorf(101, "zim3/Zim/B", 7, 0, 29034, "slow");
        mApp->AddErrorf(102, "zim3/Zim/C", 1, 0, 0, "odd kind");
        mApp->AddErrorf(100, "zim3/Zim/D", 99, -32768, -1, "%d%%", 50);
    }
    struct Entry {
        long kind, line, osErr, zimErr;
        std::string file, message;
        // Compares all six fields, so one EXPECT_EQ covers a whole entry.
        bool operator==(const Entry& o) const
        {
            return kind == o.kind && line == o.line && osErr == o.osErr && zimErr == o.zimErr && file == o.file &&
                   message == o.message;
        }
    };
    // Steps the walk once. The numbers are written straight into e, the two texts through CString
    // and copied afterwards, so at the end of the walk e.file and e.message keep their previous
    // values.
    bool Next(Entry& e)
    {
        CString file, message;
        if (!mApp->NextError(e.kind, file, e.line, e.osErr, e.zimErr, message))
            return false;
        e.file = file.Get();
        e.message = message.Get();
        return true;
    }

    TestProduct* mApp = nullptr;
};

// The text RecordFour must produce. The label is padded to four characters, each entry ends in a
// space and a carriage return, and kind 102 is labelled "Warn" although it is not counted as a
// warning.
const char kEntriesText[] =
    "Err \tSrc:zim3/Zim/A\tLine:12\tOSErr:-43\tZIMErr:29003\tMsg:missing a.tif \r"
    "Warn\tSrc:zim3/Zim/B\tLine:7\tOSErr:0\tZIMErr:29034\tMsg:slow \r"
    "Warn\tSrc:zim3/Zim/C\tLine:1\tOSErr:0\tZIMErr:0\tMsg:odd kind \r"
    "Err \tSrc:zim3/Zim/D\tLine:99\tOSErr:-32768\tZIMErr:-1\tMsg:50% \r";

}  // namespace

TEST_F(ErrorLog, EntriesComeBackInRecordingOrder)
{
    RecordFour();
    mApp->SetupNextError();
    Entry e;
    ASSERT_TRUE(Next(e));
    EXPECT_EQ(e, (Entry{100, 12, -43, 29003, "zim3/Zim/A", "missing a.tif"}));
    ASSERT_TRUE(Next(e));
    EXPECT_EQ(e, (Entry{101, 7, 0, 29034, "zim3/Zim/B", "slow"}));
    // Counting restarts the walk at the first entry.
    EXPECT_EQ(mApp->CountErrors(100), 2);
    // Two entries had been read before the count, yet the next one is A again, so a caller must
    // not count in the middle of a walk it wants to finish.
    ASSERT_TRUE(Next(e));
    EXPECT_EQ(e.file, "zim3/Zim/A");
    ASSERT_TRUE(Next(e));
    ASSERT_TRUE(Next(e));
    EXPECT_EQ(e, (Entry{102, 1, 0, 0, "zim3/Zim/C", "odd kind"}));
    ASSERT_TRUE(Next(e));
    EXPECT_EQ(e, (Entry{100, 99, -32768, -1, "zim3/Zim/D", "50%"}));
    EXPECT_FALSE(Next(e));

    EXPECT_EQ(mApp->CountErrors(101), 1);
    EXPECT_EQ(mApp->CountErrors(102), 1);
    EXPECT_EQ(mApp->CountErrors(103), 0);
}

TEST_F(ErrorLog, EntryIsANestedArrayNamedAfterItsKind)
{
    mApp->AddErrorf(101, "zim3/Zim/B", 7, -39, 29034, "slow %ld", 3L);
    CB_LLArray* log = mApp->GetErrorLog();
    ASSERT_NE(log, nullptr);
    // An entry's ID is its kind and its payload is another array, which is why the item is cast
    // twice, first to read ID and type and then to reach the payload.
    CX_LLTypeBase* entry = static_cast<CX_LLTypeBase*>(log->GetFirst());
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetID(), 101);
    ASSERT_EQ(entry->GetType(), kZIMTag_Array);
    EXPECT_EQ(entry->GetNext(), nullptr);
    CB_LLArray* items = static_cast<CX_LLArray*>(entry)->GetPayload()->Get();
    // The expected ID and type of the items, in stored order: 200 file, 201 line, 202 OSErr, 203
    // ZIMErr, 204 message.
    const std::pair<long, long> want[] = {
        {200, kZIMTag_CString}, {201, kZIMTag_Int32}, {202, kZIMTag_Int32}, {203, kZIMTag_Int32}, {204, kZIMTag_CString},
    };
    CB_LLItem* item = items->GetFirst();
    for (const auto& w : want) {
        ASSERT_NE(item, nullptr) << w.first;
        EXPECT_EQ(static_cast<CX_LLTypeBase*>(item)->GetID(), w.first);
        EXPECT_EQ(static_cast<CX_LLTypeBase*>(item)->GetType(), w.second) << w.first;
        item = item->GetNext();
    }
    // After the five expected items the list must end, so an added field fails here.
    EXPECT_EQ(item, nullptr);
    EXPECT_STREQ(items->GetAsChar(200), "zim3/Zim/B");
    EXPECT_EQ(items->GetValue<long>(201, 0), 7);
    EXPECT_EQ(items->GetValue<long>(202, 0), -39);
    EXPECT_EQ(items->GetValue<long>(203, 0), 29034);
    EXPECT_STREQ(items->GetAsChar(204), "slow 3");
}

TEST_F(ErrorLog, RecordingSwitchesAndClearing)
{
    EXPECT_EQ(mApp->ExistErrorInLog(), 0);  // made on the first entry
    // Entries added while recording is off are dropped, not kept back for the next start.
    mApp->StopErrorLog();
    mApp->AddErrorf(100, "zim3/Zim/A", 1, 0, 0, "lost");
    EXPECT_EQ(mApp->ExistErrorInLog(), 0);
    EXPECT_EQ(mApp->CountErrors(100), 0);

    mApp->StartErrorLog();
    mApp->AddErrorf(100, "zim3/Zim/A", 1, 0, 0, "kept");
    mApp->StopErrorLog();
    mApp->AddErrorf(100, "zim3/Zim/A", 2, 0, 0, "lost");
    EXPECT_EQ(mApp->ExistErrorInLog(), 1);  // stopping keeps what was recorded
    EXPECT_EQ(mApp->CountErrors(100), 1);

    mApp->ClearErrors();
    EXPECT_EQ(mApp->ExistErrorInLog(), 0);
    mApp->AddErrorf(100, "zim3/Zim/A", 3, 0, 0, "still off");
    EXPECT_EQ(mApp->ExistErrorInLog(), 0);  // clearing leaves recording as it was

    mApp->StartErrorLog();
    mApp->AddErrorf(100, "zim3/Zim/A", 4, 0, 0, "first");
    mApp->StartErrorLog();  // starting again discards earlier entries
    EXPECT_EQ(mApp->CountErrors(100), 0);
    long kind, line, osErr, zimErr;
    CString file, message;
    // A walk over an emptied log ends at once, even without SetupNextError.
    EXPECT_EQ(mApp->NextError(kind, file, line, osErr, zimErr, message), 0);
}

TEST_F(ErrorLog, FoundationErrorsReachTheLogWhileTheObjectLives)
{
    // The free functions take no application object but land in its log, errors as kind 100 and
    // warnings as 101.
    ZIM_AddErrorf("zim3/Zim/E", 5, -36, 29000, "from %s", "below");
    ZIM_AddWarningf("zim3/Zim/E", 6, 0, 0, "warned");
    EXPECT_EQ(mApp->CountErrors(100), 1);
    EXPECT_EQ(mApp->CountErrors(101), 1);
    // Deleting the object must also detach it from the foundation's error functions, or the next
    // call would reach freed memory.
    delete mApp;
    ZIM_AddErrorf("zim3/Zim/E", 7, 0, 0, "nobody listens");  // no application object: ignored
}

TEST_F(ErrorLog, ClipboardAndStringForms)
{
    RecordFour();
    EXPECT_EQ(mApp->ErrorLogIntoClipboard(), 0);
    std::string clipboard;
    ASSERT_TRUE(qm_testing::ReadScrapFlavor(kScrapFlavorTypeText, clipboard));
    // sizeof counts the closing zero byte, so the clipboard must hold it as well.
    EXPECT_EQ(clipboard, std::string(kEntriesText, sizeof kEntriesText));  // with the terminator

    CString out;
    // Old contents show that the string is replaced, not appended to.
    out.Set(T("old text"));
    mApp->ErrorLogIntoString(out);
    std::string text = out.Get();
    // "%LF%TIME%LF", "%LFERRORS", "%LF======%LF", then the entries.
    const std::string head = "\r\rERRORS\r======\r";
    size_t at = text.find(head);
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text[0], '\r');
    EXPECT_GT(at, 1u);  // the time stands between the first two line ends
    // The first line end is at 0 and the next one is where head begins, so the time itself holds
    // no line end.
    EXPECT_EQ(text.find('\r', 1), at);
    EXPECT_EQ(text.substr(at + head.size()), kEntriesText);

    mApp->ClearErrors();
    mApp->ErrorLogIntoString(out);
    // With no entries the heading still comes out, and nothing follows it.
    EXPECT_EQ(std::string(out.Get()).substr(std::string(out.Get()).size() - head.size()), head);
}

TEST_F(ErrorLog, DebugLogLinesAreWrittenEvenWhileRecordingIsOff)
{
    ZIM_OpenDebugLogSink(RecordDebugLine);
    mApp->StopErrorLog();
    mApp->AddErrorf(100, "zim3/Zim/A", 12, -43, -2, "missing %s", "a.tif");
    // No separator stands between the ZIMErr number and the message, hence "-2missing".
    EXPECT_EQ(gDebugLog, "ERRORLOG file:zim3/Zim/A line:12 OSErr:-43 ZIMErr:-2missing a.tif\r");
    EXPECT_EQ(mApp->ExistErrorInLog(), 0);
    // Closed again so that later tests do not write into gDebugLog.
    ZIM_CloseDebugLogSink();
}

TEST_F(ErrorLog, ErrorListDialogOpensOnlyWithEntries)
{
    EXPECT_EQ(mApp->ShowErrorLog(), 0);
    mApp->AddErrorf(102, "zim3/Zim/C", 1, 0, 0, "neither error nor warning");
    // An entry that is neither error nor warning does not open the dialog, although the log is not
    // empty.
    EXPECT_EQ(mApp->ShowErrorLog(), 0);
    EXPECT_TRUE(gHooks.dialogs.empty());
    mApp->AddErrorf(101, "zim3/Zim/B", 1, 0, 0, "only a warning");
    EXPECT_EQ(mApp->ShowErrorLog(), 1);
    ASSERT_EQ(gHooks.dialogs.size(), 1u);
    EXPECT_EQ(gHooks.dialogs[0].dialogId, 30000);
    EXPECT_EQ(gHooks.dialogs[0].flags, 66);
    EXPECT_TRUE(gHooks.dialogs[0].params.empty());
}
