// test_library_adapter.cpp — the library adapter over the layout host's open libraries: item
// names, placing a named item at a page position, storing the selection with its links made
// tags and placing it with the tags made links again, replacing and deleting by name, the
// copied items' size, and copying a page of another document file.
#include <algorithm>
#include <string>
#include <vector>

#include "InDocument.h"
#include "InFixedValue.h"
#include "InLayoutHelpers.h"
#include "InLibrary.h"
#include "layouthost/LHCommands.h"
#include "layouthost/LHDocumentFile.h"
#include "layouthost/LHInterface.h"
#include "layouthost/LHLibraries.h"
#include "layouthost/LHLinks.h"
#include "layouthost/LHSession.h"
#include "layouthost/LHTextModel.h"
#include "plugin_test_support.h"
#include "test_int_array.h"
#include "test_string.h"

namespace {

using plugin_test::TestIntArray;
using plugin_test::TestString;

// The text of the story a frame shows, its main text only.
std::u16string FrameText(lh::Database& db, lh::UID frame)
{
    // The span counts one position more than the wanted text, so the read stops one short of it.
    // Expected strings in the tests therefore carry no closing character.
    lh::UID story = db.Get(frame)->story;
    return lh::ReadText(db, story, 0, lh::MainThreadSpan(db, story) - 1);
}

// Positions pass through floating-point transforms before they are compared, so each edge gets a
// tolerance of 1e-6 instead of an exact match.
void ExpectNear(const lh::PMRect& got, const lh::PMRect& want)
{
    EXPECT_NEAR(got.left, want.left, 1e-6);
    EXPECT_NEAR(got.top, want.top, 1e-6);
    EXPECT_NEAR(got.right, want.right, 1e-6);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-6);
}

// Stand-ins for the text adapters' steps: a hidden link is the text "link", its tag "TAG".
std::vector<lh::UID> gTagged, gLinked;
// Answers 1 if at least one occurrence was exchanged and 0 if none was. The paragraphs are edited
// in place in the frame's own story, so a caller that must keep its text has to pass a duplicate.
short ReplaceIn(const lh::UIDRef& frame, const std::u16string& from, const std::u16string& to)
{
    lh::Object* story = frame.db->Get(frame.db->Get(frame.uid)->story);
    short found = 0;
    // Each paragraph is searched on its own, so a word split over two paragraphs is not found.
    // After an exchange the search goes on behind the inserted text: in "see link here" the match
    // at 4 becomes "TAG" and the next search starts at 7, so a replacement is not searched again.
    for (lh::Paragraph& p : story->paragraphs)
        for (size_t at = p.text.find(from); at != std::u16string::npos; at = p.text.find(from, at + to.size())) {
            p.text.replace(at, from.size(), to);
            found = 1;
        }
    return found;
}
short LinksToTags(const lh::UIDRef& frame)
{
    // The frame is recorded before the text is touched, so a test can tell which frame the adapter
    // passed in even when nothing in it matched.
    gTagged.push_back(frame.uid);
    return ReplaceIn(frame, u"link", u"TAG");
}
short TagsToLinks(const lh::UIDRef& frame)
{
    gLinked.push_back(frame.uid);
    return ReplaceIn(frame, u"TAG", u"link");
}

// The front document has two spreads: pages 1 and 2 (page 2 from x 595) and page 3. Two
// library files are open: "First" holds "Logo" (a frame from left 100, top 50, 150 wide and 30 high) and "Card";
// "Second" holds another "Logo" and "Extra".
class LibraryAdapter : public plugin_test::FreshHost {
protected:
    void SetUp() override
    {
        FreshHost::SetUp();
        // The order of the pair matters: the step run after placing comes first, the step run
        // before storing second. The hook is static and so shared by all adapters, which is why
        // TearDown empties it again.
        CInLibrary::sTextSteps = {TagsToLinks, LinksToTags};
        // The two lists are globals and outlive a test; without clearing them the size and
        // equality checks would see frames of an earlier test.
        gTagged.clear();
        gLinked.clear();
        ASSERT_TRUE(folder.Make("libadapter"));
        lh::Application& app = lh::Application::Get();
        lh::Database* scratch = app.NewDocument("scratch");
        // "First" has to be created before "Second": the tests count on that order for the list of
        // names and for which "Logo" is found first.
        first = NewLibrary("First", *scratch, {{"Logo", {100, 50, 250, 80}}, {"Card", {10, 10, 20, 20}}});
        second = NewLibrary("Second", *scratch, {{"Logo", {0, 0, 300, 300}}, {"Extra", {5, 5, 6, 6}}});
        // The scratch document goes before the front one is made. The stored items live on in the
        // libraries' own databases, and the tests that expect a document count of 1 rely on this
        // close.
        app.CloseDocument(scratch);

        db = app.NewDocument("front");
        lh::UID s1 = db->Root().spreads.front();
        // The new document already has a spread with its first page, so this call adds page 2
        // beside it, and the next one puts page 3 on a spread of its own.
        lh::AddPage(*db, s1, 595, 842);
        lh::AddPage(*db, lh::NewSpread(*db, false), 595, 842);
        layer = app.ViewOf(db)->ActiveSpreadLayer();
    }
    void TearDown() override
    {
        CInLibrary::sTextSteps = {};
        FreshHost::TearDown();
    }
    struct Stored {
        std::string name;
        lh::PMRect bounds;
    };
    // Builds the library through the host and not through the adapter, so the add and copy tests
    // do not depend on each other. The stored text is already in its tag form: item "Logo" holds
    // "Logo TAG", which reads "Logo link" once the adapter has placed it.
    lh::Library* NewLibrary(const std::string& name, lh::Database& from, const std::vector<Stored>& items)
    {
        std::string error;
        lh::Library* library = lh::CreateLibraryFile(folder.Path() + "/" + name + ".lhlib", &error);
        // A fatal ASSERT cannot be used here, since it needs a function that returns void.
        EXPECT_NE(library, nullptr) << error;
        lh::UID spreadLayer = lh::Application::Get().ViewOf(&from)->ActiveSpreadLayer();
        for (const Stored& s : items) {
            lh::UID frame = lh::CreateTextFrame(from, spreadLayer, s.bounds);
            from.Get(from.Get(frame)->story)->paragraphs = {{"Body", lh::UTF8ToWide(s.name + " TAG")}};
            lh::LibraryAssetID id = 0;
            EXPECT_EQ(library->StoreItems(from, {frame}, &id), lh::kSuccess);
            // The name can be set only now, because StoreItems is what hands out the asset's id.
            library->SetAssetName(id, s.name);
            library->UpdateAsset(id);
        }
        return library;
    }
    // Collects the boxes of the adapter's last copy. SetupNextCopyBox puts the walk back to its
    // start, so the helper can be called repeatedly, and a box of 0 ends it. The limit of 100
    // keeps a walk that never reaches 0 from hanging the test.
    std::vector<lh::UID> Copied()
    {
        std::vector<lh::UID> boxes;
        adapter.SetupNextCopyBox();
        for (long box = adapter.NextCopyBox(); box != 0 && boxes.size() < 100; box = adapter.NextCopyBox())
            boxes.push_back(static_cast<lh::UID>(box));
        return boxes;
    }
    static CInFixedValue Measure(double v)
    {
        CInFixedValue m;
        m.SetWithDouble(v);
        return m;
    }

    qm_test::TempFolder folder;
    // These pointers are borrowed from the host. Tests that close the libraries or the document do
    // not use them afterwards.
    lh::Library* first = nullptr;
    lh::Library* second = nullptr;
    lh::Database* db = nullptr;
    lh::UID layer = lh::kInvalidUID;
    CInLibrary adapter;
};

TEST_F(LibraryAdapter, ListsAndFindsItemNamesOfEveryOpenLibrary)
{
    TestString names;
    EXPECT_EQ(adapter.GetAllItemNames(&names), 0);
    // Each name is followed by a carriage return, the last one too. Names come library by library,
    // and a name held by two libraries is listed twice.
    EXPECT_EQ(names.Text(), "Logo\rCard\rLogo\rExtra\r");
    EXPECT_EQ(adapter.ExistItem(const_cast<char*>("Extra")), 1);
    // Names are compared with their case, so "extra" does not match "Extra".
    EXPECT_EQ(adapter.ExistItem(const_cast<char*>("extra")), 0);
    EXPECT_EQ(CInLayoutHelpers().GetLibraryCount(), 2);

    lh::CloseAllLibraries();
    TestString none;
    // With no library open, listing is an error, while asking for a name is simply answered with
    // 0.
    EXPECT_EQ(adapter.GetAllItemNames(&none), -1);
    EXPECT_EQ(none.Text(), "");
    EXPECT_EQ(adapter.ExistItem(const_cast<char*>("Logo")), 0);
}

TEST_F(LibraryAdapter, CopyItemPlacesTheFirstItemOfTheNameAtTheGivenPagePosition)
{
    CInFixedValue x = Measure(30), y = Measure(40);
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Logo"), 2, &x, &y), 0);
    std::vector<lh::UID> copied = Copied();
    ASSERT_EQ(copied.size(), 1u);
    EXPECT_EQ(FrameText(*db, copied[0]), u"Logo link") << "the first library's, its tags made links";
    // Comparing the whole list shows that the link step ran exactly once, on the placed frame
    // itself.
    EXPECT_EQ(gLinked, copied);
    // Page 2 starts at x 595: the item's top-left corner lands 30 right and 40 down of it.
    ExpectNear(lh::PathBoundsInPasteboard(*db, copied[0]), {625, 40, 775, 70});

    CInFixedValue top, left, width, height;
    // The size is measured from the page and not from the pasteboard: the frame's left edge at 625
    // less the page's start at 595 gives 30. Note the argument order, top before left, whereas
    // CopyItem takes x before y.
    ASSERT_EQ(adapter.GetSize(&top, &left, &width, &height), 0);
    EXPECT_DOUBLE_EQ(top.GetAsDouble(), 40);
    EXPECT_DOUBLE_EQ(left.GetAsDouble(), 30);
    EXPECT_DOUBLE_EQ(width.GetAsDouble(), 150);
    EXPECT_DOUBLE_EQ(height.GetAsDouble(), 30);
    EXPECT_EQ(adapter.GetSize(&top, &left, &width, nullptr), -1);
}

TEST_F(LibraryAdapter, CopyItemToAMissingPageLeavesTheItemWhereTheHostPlacedIt)
{
    CInFixedValue x = Measure(30), y = Measure(40);
    // The document has three pages, so page 9 does not exist. The copy still counts as done, but x
    // and y go unused and the frame keeps the bounds it was stored with.
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Card"), 9, &x, &y), 0);
    std::vector<lh::UID> copied = Copied();
    ASSERT_EQ(copied.size(), 1u);
    ExpectNear(lh::PathBoundsInPasteboard(*db, copied[0]), {10, 10, 20, 20});
}

TEST_F(LibraryAdapter, AFailedCopyItemLeavesNothingAndGetSizeGivesZeros)
{
    CInFixedValue x = Measure(1), y = Measure(1);
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Card"), 1, &x, &y), 0);
    // The snapshot is taken after a successful copy, so the later comparisons show that the failed
    // calls neither add objects nor remove the earlier copy.
    lh::DatabaseContent before = db->Snapshot();
    EXPECT_EQ(adapter.CopyItem(const_cast<char*>("Nothing"), 1, &x, &y), -1);
    EXPECT_EQ(adapter.CopyItem(const_cast<char*>("Card"), 1, nullptr, &y), -1);
    EXPECT_EQ(db->Content().objects, before.objects);
    // A failed copy also empties the adapter's list of copied boxes; the boxes of the earlier
    // success are no longer handed out.
    EXPECT_TRUE(Copied().empty());
    // A failed copy leaves the host's error state: the sequence of a caller that holds it is
    // discarded as a whole, with the copy that went through before.
    lh::BeginCommandSequence("Caller");
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Card"), 1, &x, &y), 0);
    EXPECT_EQ(adapter.CopyItem(const_cast<char*>("Nothing"), 1, &x, &y), -1);
    EXPECT_NE(lh::EndCommandSequence(), lh::kSuccess);
    EXPECT_EQ(db->Content().objects, before.objects);
    // Starting from 7 proves that GetSize writes the zeros itself. Having nothing copied is not an
    // error, hence the result 0.
    CInFixedValue top = Measure(7), left = Measure(7), width = Measure(7), height = Measure(7);
    ASSERT_EQ(adapter.GetSize(&top, &left, &width, &height), 0);
    for (CInFixedValue* m : {&top, &left, &width, &height})
        EXPECT_EQ(m->GetAsDouble(), 0);
}

TEST_F(LibraryAdapter, GetSizeAfterTheDocumentClosedAnswersMinusOne)
{
    CInFixedValue x = Measure(1), y = Measure(1);
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Card"), 1, &x, &y), 0);
    lh::Application::Get().CloseDocument(db);
    CInFixedValue top, left, width, height;
    // The copied box belonged to the closed document, so there is nothing left to measure. This
    // differs from an empty copy list, which gives zeros and success.
    EXPECT_EQ(adapter.GetSize(&top, &left, &width, &height), -1);
}

TEST_F(LibraryAdapter, AddItemStoresTheSelectionWithTagsAndLeavesTheSelectionAsItWas)
{
    lh::UID frame = lh::CreateTextFrame(*db, layer, {100, 100, 300, 200});
    db->Get(db->Get(frame)->story)->paragraphs = {{"Body", u"see link here"}};
    ASSERT_EQ(lh::SelectItems(db, {frame}), lh::kSuccess);
    // Adding works on a temporary duplicate in the same document. The count of top-level items
    // shows afterwards that the duplicate has been removed.
    long itemsBefore = static_cast<long>(lh::TopLevelItems(*db, db->Root().spreads.front()).size());

    ASSERT_EQ(adapter.AddItem(const_cast<char*>("Note")), 0);
    ASSERT_EQ(first->AssetCount(), 3) << "stored in the first open library";
    const lh::LibraryAsset& stored = first->Assets().back();
    EXPECT_EQ(stored.name, "Note");
    EXPECT_EQ(FrameText(first->Items(), stored.items.at(0)), u"see TAG here");
    ASSERT_EQ(gTagged.size(), 1u);
    EXPECT_NE(gTagged[0], frame) << "the tags are made on a duplicate";
    EXPECT_EQ(FrameText(*db, frame), u"see link here");
    EXPECT_EQ(lh::CurrentSelection().items, std::vector<lh::UID>{frame});
    EXPECT_EQ(static_cast<long>(lh::TopLevelItems(*db, db->Root().spreads.front()).size()), itemsBefore);

    // The file holds it, and placing it makes the links again.
    lh::Library reread;
    std::string error;
    // Reading the bytes into a separate library checks what was written to disk, independent of
    // the open library's state in memory.
    ASSERT_EQ(reread.Read(qm_test::ReadFileBytes(first->GetPath()), &error), lh::kSuccess) << error;
    EXPECT_EQ(reread.Assets().back().name, "Note");
    CInFixedValue x = Measure(0), y = Measure(0);
    ASSERT_EQ(adapter.CopyItem(const_cast<char*>("Note"), 1, &x, &y), 0);
    EXPECT_EQ(FrameText(*db, Copied().at(0)), u"see link here");
}

TEST_F(LibraryAdapter, AddItemNeedsALibraryAndASelection)
{
    // Nothing is selected yet, although a library is open. The second half turns this round, with
    // a selection but no library, so each condition is shown to be needed by itself.
    EXPECT_EQ(adapter.AddItem(const_cast<char*>("Nothing chosen")), -1);
    EXPECT_EQ(first->AssetCount(), 2);
    lh::CloseAllLibraries();
    ASSERT_EQ(lh::SelectItems(db, {lh::CreateTextFrame(*db, layer, {0, 0, 10, 10})}), lh::kSuccess);
    EXPECT_EQ(adapter.AddItem(const_cast<char*>("No library")), -1);
}

TEST_F(LibraryAdapter, ReplaceAndDeleteActOnTheFirstItemOfTheName)
{
    lh::DeselectAll();
    // With an empty selection the store step fails, and the old item must survive that. A replace
    // therefore may not delete before the new item is stored.
    EXPECT_EQ(adapter.ReplaceItem(const_cast<char*>("Logo")), -1);
    EXPECT_EQ(first->AssetCount(), 2) << "a replace that stores nothing keeps the item";
    EXPECT_EQ(first->Assets()[0].name, "Logo");

    lh::UID frame = lh::CreateTextFrame(*db, layer, {0, 0, 10, 10});
    db->Get(db->Get(frame)->story)->paragraphs = {{"Body", u"new logo"}};
    ASSERT_EQ(lh::SelectItems(db, {frame}), lh::kSuccess);
    ASSERT_EQ(adapter.ReplaceItem(const_cast<char*>("Logo")), 0);
    ASSERT_EQ(first->AssetCount(), 2);
    // The replacement is appended and the old item removed, so "Card" moves up to index 0 and the
    // new "Logo" stands at index 1.
    EXPECT_EQ(first->Assets()[0].name, "Card");
    EXPECT_EQ(FrameText(first->Items(), first->Assets()[1].items.at(0)), u"new logo");
    EXPECT_EQ(FrameText(second->Items(), second->Assets()[0].items.at(0)), u"Logo TAG") << "the second library's stays";
    // Replacing needs an existing item of that name even when a selection is there to store, while
    // deleting an unknown name counts as success.
    EXPECT_EQ(adapter.ReplaceItem(const_cast<char*>("Unknown")), -1);

    EXPECT_EQ(adapter.DeleteItem(const_cast<char*>("Unknown")), 0);
    ASSERT_EQ(adapter.DeleteItem(const_cast<char*>("Logo")), 0);
    EXPECT_EQ(first->AssetCount(), 1);
    EXPECT_EQ(second->AssetCount(), 2);
    // The first library has no "Logo" left, so the same call now reaches the one in the second
    // library.
    ASSERT_EQ(adapter.DeleteItem(const_cast<char*>("Logo")), 0);
    EXPECT_EQ(second->AssetCount(), 1);
    EXPECT_EQ(adapter.ExistItem(const_cast<char*>("Logo")), 0);
}

TEST_F(LibraryAdapter, DocumentAdapterOpensALibraryFileAsALibrary)
{
    lh::CloseAllLibraries();
    CInDocument document;
    long handle = 0;
    // The adapter takes a writable char pointer, so the path is kept in a local string whose
    // buffer outlives the call.
    std::string colon = plugin_test::ColonPathOf(folder.Path() + "/Second.lhlib").GrabCString();
    ASSERT_EQ(document.OpenDocument(colon.data(), 0, &handle), 0);
    EXPECT_EQ(handle, 1) << "the library's own reference";
    ASSERT_EQ(lh::OpenLibraryCount(), 1);
    EXPECT_EQ(lh::OpenLibraryAt(0)->AssetCount(), 2);
    // The front document is still the only one: a library file is not counted among the documents.
    EXPECT_EQ(lh::Application::Get().DocumentCount(), 1);
    EXPECT_EQ(adapter.Open(nullptr, &handle), -1);
}

TEST_F(LibraryAdapter, CopiesThePageOfAnotherDocumentFileToTheFrontDocument)
{
    // Page 1 of the other document holds two frames; they arrive as two items, their joint
    // top-left corner at (top 100, left 50) of the front document's page.
    lh::Application& app = lh::Application::Get();
    lh::Database* other = app.NewDocument("other");
    lh::UID otherLayer = app.ViewOf(other)->ActiveSpreadLayer();
    // The two frames together span left 200 to 300 and top 300 to 400. Moving their joint corner
    // to left 50, top 100 shifts both by -150 and -200 and leaves the joint width at 100.
    lh::CreateTextFrame(*other, otherLayer, {200, 300, 260, 340});
    lh::CreateTextFrame(*other, otherLayer, {220, 320, 300, 400});
    std::string path = folder.Path() + "/Other.lhd";
    std::string error;
    ASSERT_EQ(app.SaveDocument(other, path, &error), lh::kSuccess) << error;
    // Closing the document makes the adapter open it from its file. The front document is then set
    // explicitly, because it is the target of the copy.
    app.CloseDocument(other);
    app.SetFrontDocument(db);

    std::string colon = plugin_test::ColonPathOf(path).GrabCString();
    CInFixedValue top = Measure(100), left = Measure(50);
    TestIntArray boxes;
    CInDocument document;
    ASSERT_EQ(document.CopyPageContentFromDocument(colon.data(), 1, 0, &top, &left, &boxes), 0);
    ASSERT_EQ(boxes.values.size(), 2u);
    EXPECT_EQ(app.DocumentCount(), 1) << "the other document is closed again";
    EXPECT_EQ(app.FrontDocument(), db);
    lh::UIDList pasted(db);
    for (long box : boxes.values) {
        // The returned boxes must be objects of the front document, not ids from the file they
        // were copied from.
        ASSERT_TRUE(db->Exists(static_cast<lh::UID>(box)));
        pasted.Append(static_cast<lh::UID>(box));
    }
    lh::PMRect joint = lh::PathBoundsInPasteboard(*db, pasted.At(0)).Union(lh::PathBoundsInPasteboard(*db, pasted.At(1)));
    // The position is checked to within one point, but the width to 1e-6: the copy may land
    // slightly off, yet the frames must keep their size and their distance from each other.
    EXPECT_NEAR(joint.left, 50, 1.0);
    EXPECT_NEAR(joint.top, 100, 1.0);
    EXPECT_NEAR(joint.Width(), 100, 1e-6);

    EXPECT_EQ(document.CopyPageContentFromDocument(const_cast<char*>("Root:nowhere:x.lhd"), 1, 0, &top, &left, &boxes), -1);
    // A library file opens no document to copy from; no open document is closed for it.
    std::string library = plugin_test::ColonPathOf(first->GetPath()).GrabCString();
    EXPECT_EQ(document.CopyPageContentFromDocument(library.data(), 1, 0, &top, &left, &boxes), -1);
    EXPECT_EQ(app.DocumentCount(), 1);
    EXPECT_EQ(app.FrontDocument(), db);
}

}  // namespace
