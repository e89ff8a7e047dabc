// test_document_adapter.cpp — the document adapter over the layout host's documents: the walk
// and the front document by 32-bit handles, paths of new and saved documents, open, save and
// close, new documents with a page size, and PDF and PostScript export of page ranges.
#include <string>

#include "InDocument.h"
#include "layouthost/LHLayout.h"
#include "layouthost/LHSession.h"
#include "plugin_test_support.h"
#include "test_string.h"

namespace {

using plugin_test::TestString;

// Runs the document adapter against the layout host and real files in a temporary folder. Paths
// take two forms here: POSIX for reading the written bytes back, and the colon form for the
// adapter's own calls. Documents are named by their handles, with -1 standing for the front
// document, so which document is in front decides what many of the checks act on. Each test gets
// its own fixture, so a walk begun on the shared adapter member never carries over into another
// test.
class DocumentAdapter : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test writes
        // files without its folder.
        ASSERT_TRUE(mDir.Make("qm_docs_"));
    }
    std::string Path(const std::string& name) const { return mDir.Path() + "/" + name; }
    // The colon path in the system encoding, as the core hands paths over.
    static std::string Colon(const std::string& posix) { return plugin_test::ColonPathOf(posix).GrabCString(); }
    static std::string PathOf(CInDocument& docs, long doc)
    {
        // The string starts with a marker text, so a call that answers 0 without writing a path
        // shows up in the caller's comparison.
        TestString out("untouched");
        EXPECT_EQ(docs.GetDocPath(doc, &out), 0);
        return out.Text();
    }
    static size_t Count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping occurrences would count
        // too.
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    qm_test::TempFolder mDir;
    CInDocument docs;
};

TEST_F(DocumentAdapter, TheWalkAndTheFrontDocumentByHandle)
{
    lh::Application& app = lh::Application::Get();
    EXPECT_EQ(docs.CountDocs(), 0);
    EXPECT_EQ(docs.GetCurrentDoc(), -1);
    lh::Database* a = app.NewDocument("A");
    lh::Database* b = app.NewDocument("B");  // in front
    EXPECT_EQ(docs.CountDocs(), 2);
    EXPECT_EQ(docs.GetCurrentDoc(), b->Handle());
    // The second round starts after the first has run off the end, which shows that SetupNextDoc
    // rewinds a finished walk. The walk goes from the front document backwards, b before a, and
    // stays at -1 once it is past the last.
    for (int round = 0; round < 2; ++round) {
        docs.SetupNextDoc();
        EXPECT_EQ(docs.NextDoc(), b->Handle());
        EXPECT_EQ(docs.NextDoc(), a->Handle());
        EXPECT_EQ(docs.NextDoc(), -1);
        EXPECT_EQ(docs.NextDoc(), -1);
    }
    EXPECT_EQ(docs.SetCurrentDoc(a->Handle()), 0);
    EXPECT_EQ(app.FrontDocument(), a);
    EXPECT_EQ(docs.SetFrontMostDoc(-1), 0) << "-1 is the front document";

    // A handle of a closed document names nothing any more.
    long gone = b->Handle();
    EXPECT_EQ(docs.CloseDocument(gone), 0);
    EXPECT_EQ(docs.SetCurrentDoc(gone), -1);
    TestString out("untouched");
    EXPECT_EQ(docs.GetDocPath(gone, &out), -1);
    EXPECT_EQ(out.Text(), "untouched");
    EXPECT_EQ(docs.CloseDocument(gone), -1);
    // 0 is also the answer for a saved document, so it does not tell that the handle is alive.
    EXPECT_EQ(docs.IsDocumentNew(gone), 0);
    EXPECT_EQ(CInDocument::GetDocUIDRef(12345), nullptr);
}

TEST_F(DocumentAdapter, NewSavedOpenedAndClosed)
{
    long doc = 0;
    // Height comes before width: "500" and "300" give a page 300 wide and 500 high.
    EXPECT_EQ(docs.NewDocument(nullptr, const_cast<char*>("500"), const_cast<char*>("300"), 0, &doc), 0);
    lh::Database* db = CInDocument::GetDocUIDRef(doc);
    ASSERT_NE(db, nullptr);
    const lh::Object* page = db->Get(lh::AllPages(*db).front());
    EXPECT_EQ(page->width, 300);
    EXPECT_EQ(page->height, 500);
    EXPECT_EQ(docs.IsDocumentNew(doc), 1);
    EXPECT_EQ(PathOf(docs, doc), db->GetName()) << "a document never saved answers its name";
    EXPECT_EQ(docs.SaveDocument(doc), -1) << "nowhere to save yet";

    std::string target = Colon(Path("Saved.lhd"));
    EXPECT_EQ(docs.SaveDocumentAs(target.data(), doc), 0);
    EXPECT_EQ(docs.IsDocumentNew(doc), 0);
    EXPECT_EQ(PathOf(docs, -1), target);
    EXPECT_EQ(docs.SaveDocument(-1), 0);
    EXPECT_EQ(docs.CloseDocumentFlag(doc, 7), 0);
    EXPECT_EQ(docs.CountDocs(), 0);

    long opened = 0;
    EXPECT_EQ(docs.OpenDocument(target.data(), 0, &opened), 0);
    EXPECT_EQ(docs.GetCurrentDoc(), opened);
    EXPECT_EQ(PathOf(docs, opened), target);
    lh::Application& app = lh::Application::Get();
    EXPECT_TRUE(app.HasWindow(CInDocument::GetDocUIDRef(opened)));
    long hidden = 0;
    // The same file is opened a second time while the first opening is still there; only the new
    // handle is closed below.
    ASSERT_EQ(docs.OpenDocument(target.data(), 0x1, &hidden), 0);
    EXPECT_FALSE(app.HasWindow(CInDocument::GetDocUIDRef(hidden))) << "flag 0x1 opens no window";
    EXPECT_EQ(CInDocument::OpenView({CInDocument::GetDocUIDRef(hidden), lh::Database::kRootUID}), 0);
    EXPECT_TRUE(app.HasWindow(CInDocument::GetDocUIDRef(hidden)));
    EXPECT_EQ(CInDocument::OpenView({}), -1);
    EXPECT_EQ(docs.CloseDocument(hidden), 0);
    EXPECT_EQ(docs.OpenDocument(target.data(), 0, nullptr), -1) << "the core's call without a result";
    std::string missing = Colon(Path("none.lhd"));
    EXPECT_EQ(docs.OpenDocument(missing.data(), 0, &opened), -1);
    EXPECT_EQ(docs.NewDocument(nullptr, nullptr, nullptr, 0, nullptr), -1);

    // A name written decomposed (e and a combining acute) comes back composed, in Mac Roman.
    lh::Application::Get().NewDocument("Cafe\xCC\x81");
    EXPECT_EQ(PathOf(docs, -1), "Caf\x8E");
}

TEST_F(DocumentAdapter, ExportsOfPageRanges)
{
    lh::Database* db = lh::Application::Get().NewDocument("Five");
    lh::UID spread = db->Root().spreads.front();
    for (int i = 0; i < 4; ++i)
        lh::AddPage(*db, spread, 595, 842);
    struct Case {
        long first, last;
        short result;
        size_t pages;
    };
    // Numbers the output files across all calls of the lambda, so a refused export cannot find
    // bytes left by an earlier one.
    int n = 0;
    auto exportEach = [&](std::initializer_list<Case> cases) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.first) + ".." + std::to_string(c.last));
            std::string file = Path("out" + std::to_string(n++) + ".pdf");
            std::string colon = Colon(file);
            EXPECT_EQ(docs.ExportToPDF(-1, colon.data(), c.first, c.last), c.result);
            std::string bytes = qm_test::ReadFileBytes(file);
            if (c.result == 0)
                EXPECT_EQ(Count(bytes, "/Type /Page\n") + Count(bytes, "/Type /Page "), c.pages);
            else
                EXPECT_TRUE(bytes.empty());
        }
    };
    // With five pages, -1 to -1 is the whole document and 3 to 99 is cut to pages 3, 4 and 5. A
    // range that ends before it starts, starts past the last page or starts at 0 is refused and
    // leaves no bytes.
    exportEach({{-1, -1, 0, 5}, {3, 99, 0, 3}, {2, 2, 0, 1}, {3, 2, -1, 0}, {7, 9, -1, 0}, {0, 2, -1, 0},
                // Starting at the last page, to its end or beyond it.
                {5, 5, 0, 1}, {5, -1, 0, 1}, {5, 9, 0, 1}, {6, -1, -1, 0}});
    {
        SCOPED_TRACE("a document of one page");
        lh::Application::Get().NewDocument("One");
        exportEach({{-1, -1, 0, 1}, {1, 1, 0, 1}, {1, 3, 0, 1}, {-1, 1, 0, 1}, {2, -1, -1, 0}, {2, 2, -1, 0}});
        // The exports below pass -1, so the five-page document has to be in front again.
        lh::Application::Get().SetFrontDocument(db);
    }

    std::string ps = Colon(Path("out.ps"));
    // From page 4 to the end of five pages gives two pages, hence two "%%Page:" lines below; a
    // "%%Pages:" line would not match because of its s.
    EXPECT_EQ(docs.ExportToPostScript(-1, ps.data(), const_cast<char*>("[Default]"), 4, -1), 0);
    std::string bytes = qm_test::ReadFileBytes(Path("out.ps"));
    EXPECT_EQ(bytes.rfind("%!PS", 0), 0u);
    EXPECT_EQ(Count(bytes, "%%Page:"), 2u);
    // The global flag must be back at 0 once the export has returned.
    EXPECT_EQ(gTolvaneSavingPostScriptFile, 0);
    EXPECT_EQ(docs.ExportToPostScript(-1, ps.data(), const_cast<char*>("No such style"), 1, 1), -1);
    EXPECT_EQ(docs.ExportToPostScript(-1, ps.data(), nullptr, 1, 1), -1);
    EXPECT_EQ(docs.ExportToPostScript(-1, nullptr, const_cast<char*>("[Default]"), 1, 1), -1);
    EXPECT_EQ(docs.CopyCurboxToDocument(-1, 1, nullptr, nullptr), -1);
}

}  // namespace
