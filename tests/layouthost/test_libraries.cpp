// test_libraries.cpp — object libraries: storing chosen items as an asset and placing it in
// another document at the same spread position, the library file kept through every change
// and read back, and the reader's refusals of malformed files.
#include <string>
#include <vector>

#include "layouthost/LHInterface.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "lh_test_support.h"

namespace {

class Libraries : public lh_test::HostTest {
protected:
    void SetUp() override
    {
        HostTest::SetUp();
        ASSERT_TRUE(folder.Make("lhlib"));
        path = folder.Path() + "/Items.lhlib";
    }
    lh::Library* NewLibrary()
    {
        std::string error;
        lh::Library* library = lh::CreateLibraryFile(path, &error);
        EXPECT_NE(library, nullptr) << error;
        return library;
    }

    qm_test::TempFolder folder;
    std::string path;
};

TEST_F(Libraries, AStoredSelectionIsPlacedInAnotherDocumentWhereItStood)
{
    lh::Application& app = lh::Application::Get();
    lh::Database* source = app.NewDocument("source");
    lh::UID layer = app.ViewOf(source)->ActiveSpreadLayer();
    lh::UID text = lh::CreateTextFrame(*source, layer, {20, 30, 220, 130});
    source->Get(source->Get(text)->story)->paragraphs = {{"Body", u"Caption"}};
    lh::UID empty = lh::NewFrame(*source, source->Root().spreads.front(), source->Root().layers.front(), {300, 400, 350, 500});
    ASSERT_EQ(lh::SelectItems(source, {text, empty}), lh::kSuccess);

    lh::Library* library = NewLibrary();
    std::vector<lh::LibraryAssetID> ids;
    ASSERT_EQ(lh::StoreSelectionInLibrary(*library, &ids), lh::kSuccess);
    ASSERT_EQ(ids.size(), 1u);
    ASSERT_EQ(library->SetAssetName(ids[0], "Logo and caption"), lh::kSuccess);
    ASSERT_EQ(library->UpdateAsset(ids[0]), lh::kSuccess);

    // The file holds the change: a library opened afresh has the named asset.
    lh::CloseAllLibraries();
    std::string error;
    library = lh::OpenLibraryFile(path, &error);
    ASSERT_NE(library, nullptr) << error;
    EXPECT_EQ(lh::OpenLibraryFile(path, &error), library) << "an open library is answered as it is";
    ASSERT_EQ(library->AssetCount(), 1);
    EXPECT_EQ(library->Assets()[0].name, "Logo and caption");
    EXPECT_EQ(library->Assets()[0].items.size(), 2u);

    lh::Database* target = app.NewDocument("target");
    std::vector<lh::UID> placed;
    ASSERT_EQ(lh::PlaceAssetInView(*library, ids[0], *app.ViewOf(target), &placed), lh::kSuccess);
    ASSERT_EQ(placed.size(), 2u);
    lh_test::ExpectRectNear(lh::PathBoundsInPasteboard(*target, placed[0]), lh::PathBoundsInPasteboard(*source, text));
    lh::UID story = target->Get(placed[0])->story;
    EXPECT_EQ(lh::ReadText(*target, story, 0, 7), u"Caption");
    EXPECT_EQ(lh::CurrentSelection().items, placed);
}

TEST_F(Libraries, RemovingAnAssetTakesItsItemsOutOfTheFile)
{
    lh::Database* doc = lh::Application::Get().NewDocument("doc");
    lh::UID layer = lh::Application::Get().ViewOf(doc)->ActiveSpreadLayer();
    lh::UID a = lh::CreateTextFrame(*doc, layer, {0, 0, 10, 10});
    lh::UID b = lh::CreateTextFrame(*doc, layer, {20, 20, 30, 30});
    lh::Library* library = NewLibrary();
    lh::LibraryAssetID first = 0, second = 0;
    ASSERT_EQ(library->StoreItems(*doc, {a}, &first), lh::kSuccess);
    ASSERT_EQ(library->StoreItems(*doc, {b}, &second), lh::kSuccess);
    EXPECT_EQ(second, first + 1);
    lh::UID kept = library->AssetByID(second)->items[0];

    ASSERT_EQ(library->RemoveAsset(first), lh::kSuccess);
    EXPECT_EQ(library->RemoveAsset(first), lh::kFailure);
    lh::Library reread;
    std::string error;
    ASSERT_EQ(reread.Read(qm_test::ReadFileBytes(path), &error), lh::kSuccess) << error;
    ASSERT_EQ(reread.AssetCount(), 1);
    EXPECT_EQ(reread.Assets()[0].items, std::vector<lh::UID>{kept});
    EXPECT_EQ(lh::TopLevelItems(reread.Items(), reread.Items().Root().spreads.front()), std::vector<lh::UID>{kept});
}

TEST_F(Libraries, NamesWithSpacesEscapesAndAccentsSurviveTheFile)
{
    lh::Database* doc = lh::Application::Get().NewDocument("doc");
    lh::UID item = lh::CreateTextFrame(*doc, lh::Application::Get().ViewOf(doc)->ActiveSpreadLayer(), {0, 0, 10, 10});
    lh::Library* library = NewLibrary();
    lh::LibraryAssetID id = 0;
    ASSERT_EQ(library->StoreItems(*doc, {item}, &id), lh::kSuccess);
    const std::string name = "50% off \xC3\xA9t\xC3\xA9\n";
    library->SetAssetName(id, name);
    std::string written = library->Write();
    EXPECT_NE(written.find("asset 1 50%25%20off%20%C3%A9t%C3%A9%0A "), std::string::npos) << written;
    lh::Library reread;
    std::string error;
    ASSERT_EQ(reread.Read(written, &error), lh::kSuccess) << error;
    EXPECT_EQ(reread.Assets()[0].name, name);
    EXPECT_TRUE(lh::IsLibraryFile(path));
}

// A library document with frame 40 and a group 50 holding frame 51, on one spread.
const std::string kDocument =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<document name=\"L\" nextUID=\"100\">"
    "<layers><layer uid=\"10\" name=\"Layer 1\" visible=\"1\" locked=\"0\"/></layers>"
    "<spreads><spread uid=\"30\"><page uid=\"31\" w=\"595\" h=\"842\"/>"
    "<frame uid=\"40\" layer=\"10\" bounds=\"10 10 110 210\"/>"
    "<group uid=\"50\" layer=\"10\"><frame uid=\"51\" layer=\"10\" bounds=\"500 100 600 200\"/></group>"
    "</spread></spreads></document>\n";

struct BadLibrary {
    const char* what;
    std::string text;
    const char* error;  // a part of the error text
};

TEST(LibraryFile, RefusesMalformedFilesSayingWhereAndKeepsNothing)
{
    const BadLibrary cases[] = {
        {"empty file", "", "line 1: the file ends before its document"},
        {"other version", "LHLibrary 2\ndocument\n" + kDocument, "line 1: not a library file of version 1"},
        {"no document line", "LHLibrary 1\nasset 1 A 40\n", "line 3: the file ends"},
        {"asset without items", "LHLibrary 1\nasset 1 A\ndocument\n" + kDocument, "line 2: an asset line is"},
        {"id zero", "LHLibrary 1\nasset 0 A 40\ndocument\n" + kDocument, "line 2: asset id \"0\""},
        {"id beyond 32 bits", "LHLibrary 1\nasset 2147483648 A 40\ndocument\n" + kDocument, "asset id"},
        {"id twice", "LHLibrary 1\nasset 1 A 40\nasset 1 B 50\ndocument\n" + kDocument, "line 3: asset id 1 is taken"},
        {"cut escape", "LHLibrary 1\nasset 1 A%4 40\ndocument\n" + kDocument, "its name is not escaped UTF-8"},
        {"escape not UTF-8", "LHLibrary 1\nasset 1 %FF 40\ndocument\n" + kDocument, "its name is not escaped UTF-8"},
        {"item not a number", "LHLibrary 1\nasset 1 A 4x\ndocument\n" + kDocument, "item \"4x\" is not a UID"},
        {"item inside a group", "LHLibrary 1\nasset 1 A 51\ndocument\n" + kDocument, "item 51 is no top-level page item"},
        {"missing item", "LHLibrary 1\nasset 1 A 99\ndocument\n" + kDocument, "item 99 is no top-level page item"},
        {"item of two assets", "LHLibrary 1\nasset 1 A 40\nasset 2 B 40 50\ndocument\n" + kDocument, "item 40 is held by two"},
        {"bad document", "LHLibrary 1\ndocument\n<document", "document: "},
    };
    for (const BadLibrary& c : cases) {
        lh::Library library;
        std::string error;
        EXPECT_EQ(library.Read(c.text, &error), lh::kFailure) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(library.AssetCount(), 0) << c.what;
        EXPECT_TRUE(library.Items().Root().spreads.empty()) << c.what;
    }
    lh::Library library;
    std::string error;
    EXPECT_EQ(library.Read("LHLibrary 1\nasset 3 A 40 50\ndocument\n" + kDocument, &error), lh::kSuccess) << error;
}

}  // namespace
