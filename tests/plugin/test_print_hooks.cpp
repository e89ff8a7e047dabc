// test_print_hooks.cpp — the print services: the pdfmark DOCINFO block written into the
// document set-up of a print job, and the PostScript export's file name for the job.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "InDocument.h"
#include "IndesignMain.h"
#include "PrtPrintInsertPsProcProvider.h"
#include "TolvanePrintSetupProvider.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHPrinting.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"

namespace {

// The block for three values as written out, line by line.
std::string Block(const std::string& name, const std::string& date, const std::string& user)
{
    // The values go in as they are given, so callers pass the expected text already escaped and in
    // Latin-1. The first PostScript line defines pdfmark as cleartomark where an interpreter lacks
    // it, which discards everything back to the opening bracket. Below language level 2 the << and
    // >> names are bound to [ and ].
    return "/pdfmark where {pop} {userdict /pdfmark /cleartomark load put} ifelse\r"
           "/languagelevel where {pop languagelevel} {1} ifelse\r"
           "2 lt { userdict (<<) cvn ([) cvn load put\r"
           "       userdict (>>) cvn (]) cvn load put\r"
           "     } if\r"
           "[ /PMS_Original_Doc (" + name + ")\r"
           "  /PMS_Creation_Date (" + date + ")\r"
           "  /PMS_Username_Long (" + user + ")\r"
           "/DOCINFO pdfmark\r";
}

TEST(PrintInsertPS, TheBlockCarriesTheThreeValuesAsPostScriptStrings)
{
    // With three empty values the finished block is 304 bytes long, six fewer than this constant.
    EXPECT_EQ(strlen(kPrtPSInsertString), 310u);
    struct Case {
        const char *name, *date, *user;
        std::string want;
    };
    // The last row holds percent signs, which must come out unchanged: a value is data and never a
    // format of its own.
    const Case cases[] = {
        {"", "", "", Block("", "", "")},
        {"Disk:a\\b.indd", "2026-01-02", "anna", Block("Disk:a\\\\b.indd", "2026-01-02", "anna")},
        // A backslash or an unbalanced parenthesis in any value would end or garble the string.
        {"x) /Evil true (", "d\\", "us\\er", Block("x\\) /Evil true \\(", "d\\\\", "us\\\\er")},
        // Mac Roman e-acute is Latin-1 0xE9; pi has no Latin-1 form.
        {"Caf\x8E \xB9", "", "J\x9Frg", Block("Caf\xE9 ?", "", "J\xFCrg")},
        {"%s%n", "%d", "%%", Block("%s%n", "%d", "%%")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrtPrintInsertPsProcProvider::FormatDocInfo(c.name, c.date, c.user), c.want) << c.name;
}

TEST(PrintInsertPS, LongValuesAreCutSoThatTheBlockStaysWhole)
{
    // The fixed text takes 304 of the 1023 bytes, which leaves 719 for all three values. The name
    // alone exceeds that, and the 600 parentheses do too once escaping doubles them to 1200.
    const std::string longName(2000, 'n'), longUser(900, 'u'), parens(600, '(');
    for (const std::string& date : {std::string("today"), std::string(3000, 'd')}) {
        std::string block = PrtPrintInsertPsProcProvider::FormatDocInfo(longName, date, longUser);
        EXPECT_LE(block.size(), 1023u);
        // The tail is 19 bytes, so this holds only if the block still ends with the closed last
        // string and the pdfmark call.
        EXPECT_EQ(block.rfind(")\r/DOCINFO pdfmark\r"), block.size() - 19);
    }
    // Escapes are never split from their character.
    std::string block = PrtPrintInsertPsProcProvider::FormatDocInfo(parens, parens, parens);
    EXPECT_LE(block.size(), 1023u);
    EXPECT_NE(block.find("(\\(\\("), std::string::npos);
    // Each step skips a whole two-character escape before looking for the next backslash. A cut in
    // the middle of a pair would leave a backslash before the closing parenthesis, and the
    // comparison would fail.
    for (size_t at = block.find("\\("); at != std::string::npos; at = block.find('\\', at + 2))
        EXPECT_EQ(block[at + 1], '(');
}

TEST(PrintInsertPS, OnlyTheDocumentSetUpsFirstInsertionWithAMainObjectGetsTheBlock)
{
    PrtPrintInsertPsProcProvider proc;
    std::string name;
    proc.GetInsertPSProcName(name);
    EXPECT_EQ(name, "ZmPsInject");
    struct Case {
        lh::DocumentSection section;
        unsigned long index;
        bool main;
        bool written;
    };
    // The first and last rows differ only in whether a main object exists.
    const Case cases[] = {
        {lh::kDocumentSetupSection, 0, true, true},   {lh::kDocumentSetupSection, 1, true, false},
        {lh::kPrologSection, 0, true, false},         {lh::kPageSetupSection, 0, true, false},
        {lh::kDocumentSetupSection, 0, false, false},
    };
    for (const Case& c : cases) {
        // Scoped to one pass, so the main object of one row is gone before the next row runs.
        std::unique_ptr<CIndesignMain> main;
        if (c.main)
            main = std::make_unique<CIndesignMain>();
        // Neither expected result is 7, so the check also proves that the call sets the flag when
        // it writes nothing.
        unsigned char done = 7;
        lh::InsertedBytes out, other;
        proc.PrintInsertPSProc(done, c.section, c.index, out, other, nullptr);
        EXPECT_EQ(done, c.written ? 1 : 0) << c.section << " " << c.index;
        EXPECT_EQ(out.Bytes(), c.written ? Block("", "", "") : std::string()) << c.section << " " << c.index;
        EXPECT_TRUE(other.Bytes().empty());
    }
}

// Registers both print services with a fresh host. They are handed over by address, so they are
// members and outlive TearDown.
class PrintJob : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        ASSERT_TRUE(mDir.Make("print"));
        main = std::make_unique<CIndesignMain>();
        lh::AddPrintInsertPSProc(&proc);
        lh::AddPrintSetupProvider(&setup);
        db = lh::Application::Get().NewDocument("Job");
        lh::AddPage(*db, db->Root().spreads.front(), 595, 842);
        lh::AddPage(*db, db->Root().spreads.front(), 595, 842);
    }
    void TearDown() override
    {
        // This flag is global; left set, it would redirect the print jobs of later tests.
        gTolvaneSavingPostScriptFile = 0;
        main.reset();
        FreshHost::TearDown();
    }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }

    qm_test::TempFolder mDir;
    std::unique_ptr<CIndesignMain> main;
    PrtPrintInsertPsProcProvider proc;
    TolvanePrintSetupProvider setup;
    lh::Database* db = nullptr;
};

TEST_F(PrintJob, ThePrintedPostScriptCarriesTheBlockInItsDocumentSetUpOnce)
{
    main->DocInfoName() = "Report";
    std::string error;
    ASSERT_EQ(lh::PrintToPostScriptFile(*db, "[Default]", 1, 2, Path("job.ps"), &error), lh::kSuccess) << error;
    std::string ps = qm_test::ReadFileBytes(Path("job.ps"));
    EXPECT_EQ(ps.rfind("%!PS", 0), 0u);
    size_t setupAt = ps.find("%%BeginSetup\n");
    ASSERT_NE(setupAt, std::string::npos);
    const std::string block = Block("Report", "", "");
    // The marker with its newline is 13 bytes, so the block must follow it directly. The next
    // search starts one byte past that match and would find a second copy.
    EXPECT_EQ(ps.find(block), setupAt + 13);
    EXPECT_EQ(ps.find(block, setupAt + 14), std::string::npos);
    EXPECT_NE(ps.find("%%EndSetup"), std::string::npos);
}

TEST_F(PrintJob, TheDocumentAdaptersExportWritesToItsOwnFileThroughThePrintData)
{
    // The provider alone: the export's file replaces what the print dialog left.
    struct Case {
        int16_t saving;
        bool data;
        const char* want;
    };
    gTolvaneSavingPosScripFileName = plugin_test::ColonPathOf(Path("export.ps"));
    // With null print data the call must still report 1; the empty name in that row is never
    // compared.
    const Case cases[] = {{1, true, "export.ps"}, {0, true, "dialog.ps"}, {1, false, ""}};
    for (const Case& c : cases) {
        gTolvaneSavingPostScriptFile = c.saving;
        lh::PrintData data;
        data.SetPostScriptFile(Path("dialog.ps"));
        short result = 0;
        setup.AfterPrintUI(result, c.data ? &data : nullptr);
        EXPECT_EQ(result, 1);
        if (c.data)
            EXPECT_EQ(data.GetPostScriptFile(), Path(c.want));
    }

    // The whole export: the adapter's file gets the pages and the block.
    gTolvaneSavingPostScriptFile = 0;
    CInDocument docs;
    lh::HostString colon = plugin_test::ColonPathOf(Path("adapter.ps"));
    // The export takes a writable char pointer, hence a string of its own here.
    std::string file = colon.GrabCString();
    EXPECT_EQ(docs.ExportToPostScript(-1, file.data(), const_cast<char*>("[Default]"), 1, 1), 0);
    std::string ps = qm_test::ReadFileBytes(Path("adapter.ps"));
    EXPECT_NE(ps.find(Block("", "", "")), std::string::npos);
    // The export must leave the flag cleared, or the next ordinary print would go to the export's
    // file.
    EXPECT_EQ(gTolvaneSavingPostScriptFile, 0);
}

}  // namespace
