// test_printing.cpp — the PostScript print job: set-up providers hear it and may redirect or
// cancel it, and insertion procedures' PostScript lands at the start of each section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPrinting.h"
#include "layouthost/LHSession.h"
#include "lh_test_support.h"

namespace {

// Inserts "% <section> <index>" everywhere.
class Tagger final : public lh::PrintInsertPSProcProvider {
public:
    void GetInsertPSProcName(std::string& name) override { name = "Tagger"; }
    void PrintInsertPSProc(unsigned char& done, lh::DocumentSection section, unsigned long index, lh::XferBytes& out,
                           lh::XferBytes&, void*) override
    {
        // The text carries no line end, yet the test looks for one right after the tag, so the
        // print job has to supply it.
        std::string text = "% tag " + std::to_string(section) + " " + std::to_string(index);
        out.Write(text.data(), text.size());
        done = 1;
    }
};

// Notes the steps; after the print dialog, answers `answer` and points the job at `redirect`.
class Steps final : public lh::PrintSetupProvider {
public:
    std::vector<std::string> log;
    // Written over the dialog's result in AfterPrintUI: 1 lets the job go on, 0 cancels it.
    short answer = 1;
    std::string redirect;
    void StartPrintPub(lh::PrintData*) override { log.push_back("start"); }
    void AfterPrintUI(short& result, lh::PrintData* data) override
    {
        // The incoming result is logged before it is overwritten, so the log reads "after ui 1"
        // even when the answer is 0.
        log.push_back("after ui " + std::to_string(result));
        result = answer;
        // An empty redirect leaves the job with the path the caller asked for.
        if (!redirect.empty())
            data->SetPostScriptFile(redirect);
    }
    void BeforePrintLoop(lh::PrintData*) override { log.push_back("loop"); }
    void EndPrint(lh::PrintData*) override { log.push_back("end"); }
    void PrintErrorEvent(lh::ErrorCode err) override { log.push_back("error " + std::to_string(err)); }
};

class PrintingTest : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // folder.
        ASSERT_TRUE(dir.Make("lhprint"));
        db = lh::Application::Get().NewDocument("print");
        lh::AddPage(*db, db->Root().spreads.front(), 300, 400);
        lh::AddPage(*db, db->Root().spreads.front(), 300, 400);
        lh::AddPrintSetupProvider(&steps);
    }
    std::string Path(const std::string& name) const { return dir.Path() + "/" + name; }

    qm_test::TempFolder dir;
    lh::Database* db = nullptr;
    Steps steps;
    Tagger tagger;
};

TEST_F(PrintingTest, InsertionsOpenEachSectionOfTheOutput)
{
    lh::AddPrintInsertPSProc(&tagger);
    std::string error;
    ASSERT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 2, Path("a.ps"), &error), lh::kSuccess) << error;
    std::string ps = qm_test::ReadFileBytes(Path("a.ps"));
    // The tag must follow its section's opening line directly. Sections 0, 1 and 2 are the prolog,
    // the setup and the page setup; the index counts from 0, so the second page printed gives "%
    // tag 2 1".
    for (const char* want : {"%%BeginProlog\n% tag 0 0\n", "%%BeginSetup\n% tag 1 0\n", "%%BeginPageSetup\n% tag 2 0\n",
                             "%%BeginPageSetup\n% tag 2 1\n"})
        EXPECT_NE(ps.find(want), std::string::npos) << want;
    EXPECT_EQ(steps.log, (std::vector<std::string>{"start", "after ui 1", "loop", "end"}));

    // With the provider removed, the same document must print without a single tag.
    lh::RemovePrintInsertPSProc(&tagger);
    ASSERT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 1, Path("b.ps"), &error), lh::kSuccess) << error;
    EXPECT_EQ(qm_test::ReadFileBytes(Path("b.ps")).find("% tag"), std::string::npos);
}

TEST_F(PrintingTest, AProviderRedirectsOrCancelsTheJob)
{
    steps.redirect = Path("elsewhere.ps");
    std::string error;
    ASSERT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 1, Path("asked.ps"), &error), lh::kSuccess) << error;
    EXPECT_FALSE(qm_test::Exists(Path("asked.ps")));
    // rfind with position 0 matches at the very start or not at all, so this checks that the
    // redirected file opens as PostScript.
    EXPECT_EQ(qm_test::ReadFileBytes(Path("elsewhere.ps")).rfind("%!PS", 0), 0u);

    // The same Steps object stays registered for the next job, so its log and redirect must be
    // emptied first.
    steps.log.clear();
    steps.redirect.clear();
    steps.answer = 0;
    EXPECT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 1, Path("cancelled.ps"), &error), lh::kCancel);
    EXPECT_FALSE(qm_test::Exists(Path("cancelled.ps")));
    // A cancelled job skips "loop", but the provider still hears "end".
    EXPECT_EQ(steps.log, (std::vector<std::string>{"start", "after ui 1", "end"}));

    steps.log.clear();
    steps.answer = 1;
    // The folder does not exist, so the output cannot be written. The failure shows up after the
    // loop step: the provider hears the error between "loop" and "end".
    steps.redirect = Path("no/such/folder.ps");
    EXPECT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 1, Path("x.ps"), &error), lh::kFailure);
    EXPECT_EQ(steps.log, (std::vector<std::string>{"start", "after ui 1", "loop", "error 1", "end"}));
}

}  // namespace
